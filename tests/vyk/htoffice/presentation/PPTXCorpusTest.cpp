// The presentations of the real-document corpus (../shared/corpus/pptx, beside the source
// tree): each opens with as many masters, layouts and slides as its own lists give
// (corpus-counts.txt, written by scripts/generate/pptx_corpus_counts.py from the
// packages' XML), or refuses with the reader's EHtOfficeFileCorrupted; and every colour
// of its theme resolves to valid CSS colour text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "tests/vyk/htoffice/ooxml/OOTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/Colors.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

fs::path PptxCorpus() { return CorpusDir() / "pptx"; }

std::map<std::string, std::string> ExpectedCounts() {
  std::map<std::string, std::string> rows;
  std::ifstream in(DataDir() / "office" / "pptx" / "corpus-counts.txt");
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) rows[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return rows;
}

bool IsCssColor(const std::u16string& Text) {
  if (Text.size() == 7 || Text.size() == 9) {
    if (Text[0] != u'#') return false;
    for (size_t i = 1; i < Text.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(Text[i] < 128 ? Text[i] : 'x'))) return false;
    return true;
  }
  return vyk::HtNamedColor(Text) != 0;
}

// Every element of the theme that holds a colour element, resolved through Part.
void CheckThemeColours(vyk::TPPTXSlide& Part, const vyk::THtXMLNode* Node, const std::string& File, int& Count) {
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const auto* child = static_cast<const vyk::THtXMLNode*>(Node->GetNode(i));
    const std::u16string& tag = child->Tag();
    if (tag == u"a:srgbClr" || tag == u"a:schemeClr" || tag == u"a:prstClr" || tag == u"a:sysClr") {
      const std::u16string color = Part.NodeColor(Node, u"#4472C4", true, false);
      EXPECT_TRUE(color.empty() || IsCssColor(color)) << File << ": " << platform::StringToUtf8(color);
      ++Count;
      break;
    }
  }
  for (int32_t i = 0; i < Node->Count(); ++i)
    CheckThemeColours(Part, static_cast<const vyk::THtXMLNode*>(Node->GetNode(i)), File, Count);
}

TEST(PPTXCorpus, EveryPresentationOpensOrRefuses) {
  const auto expected = ExpectedCounts();
  ASSERT_FALSE(expected.empty());
  int files = 0, colours = 0;
  for (const auto& entry : fs::directory_iterator(PptxCorpus())) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext != ".pptx" && ext != ".pptm") continue;
    ++files;
    const auto row = expected.find(name);
    ASSERT_NE(row, expected.end()) << name << " has no row in corpus-counts.txt";
    vyk::TPPTXDocument doc;
    doc.SetTextMode(true);
    try {
      doc.LoadFromFile(platform::Utf8ToString(entry.path().string()));
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      EXPECT_EQ(row->second, "refused") << name << ": " << e.what();
      continue;
    }
    std::ostringstream got;
    got << doc.Masters.size() << " " << doc.Layouts.size() << " " << doc.SlideCount();
    EXPECT_EQ(got.str(), row->second) << name;
    EXPECT_EQ(doc.TOC.size(), size_t(doc.SlideCount())) << name;
    vyk::TPPTXSlide loose(&doc, u"p:");
    vyk::TPPTXSlide& part = doc.SlideCount() > 0 ? *doc.GetSlide(0) : loose;
    if (doc.ThemeXml) CheckThemeColours(part, doc.ThemeXml.get(), name, colours);
  }
  EXPECT_EQ(files, int(expected.size()));
  // The corpus themes hold colours to check.
  EXPECT_GT(colours, 100);
}

}  // namespace
}  // namespace tests::office
