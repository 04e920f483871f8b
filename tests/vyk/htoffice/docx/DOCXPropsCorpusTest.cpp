// Every property container (w:rPr, w:pPr, w:tcPr, w:tblPr, w:trPr) of the main and
// style parts of the real-document corpus (../shared/corpus/docx) and of the fixtures
// goes through both routes without an exception, writes only declarations the reader
// built, and every declaration text parses in tinycss2 without an error. Also replays
// the corpus of the property converters' fuzz entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/DocxPropsFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;

bool IsContainer(const platform::String& Tag) {
  return Tag == u"w:rPr" || Tag == u"w:pPr" || Tag == u"w:tcPr" || Tag == u"w:tblPr" || Tag == u"w:trPr";
}

struct TWalk {
  vyk::TDOCXDocument* Doc;
  std::set<std::string>* Texts;
  std::vector<std::string>* Faults;
  std::string File;
  int64_t Containers = 0;

  void Visit(const vyk::THtNode* Node) {
    if (!Node) return;
    for (int32_t i = 0; i < Node->Count(); ++i) {
      const vyk::THtNode* child = Node->GetNode(i);
      if (IsContainer(child->Tag())) {
        ++Containers;
        if (std::string fault = fuzz::DocxContainerFault(child, *Doc); !fault.empty())
          Faults->push_back(File + ": " + fault);
        for (bool isPara : {false, true}) {
          vyk::TCSSStyleSet set;
          vyk::TDOCXNode::ParseStyle(child, set, Doc, isPara);
          Texts->insert(platform::StringToUtf8(set.AsString()));
        }
        Texts->insert(platform::StringToUtf8(Doc->PropsToCSS(child)));
      }
      Visit(child);
    }
  }
};

std::vector<fs::path> Packages() {
  std::vector<fs::path> files;
  for (const fs::path& dir : {CorpusDir() / "docx", DataDir() / "office" / "docx"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& item : fs::directory_iterator(dir))
      if (item.path().extension() == ".docx") files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DOCXPropsCorpus, EveryContainerThroughBothRoutesParsesInTinycss2) {
  std::set<std::string> texts;
  std::vector<std::string> faults;
  int64_t containers = 0;
  int packages = 0;
  for (const fs::path& file : Packages()) {
    vyk::TDOCXDocument doc;
    try {
      doc.LoadFromFile(platform::Utf8ToString(file.string()));
    } catch (const platform::EInOutError&) {
      // Damaged or protected: the corpus test holds what each of these must do.
      continue;
    }
    ++packages;
    TWalk walk{&doc, &texts, &faults, file.filename().string()};
    try {
      walk.Visit(doc.DocumentXml.get());
      walk.Visit(doc.StylesXml.get());
    } catch (const std::exception& e) {
      faults.push_back(walk.File + " raised: " + e.what());
    }
    containers += walk.Containers;
  }
  EXPECT_GE(packages, 100);
  EXPECT_GE(containers, 10000);
  for (const std::string& fault : faults) ADD_FAILURE() << fault;

  EXPECT_EQ(TinycssRefusals(texts, "docx-props"), "");
}

TEST(DocxPropsFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "docx-props", fuzz::DocxPropsForFuzzing), 10);
}

TEST(DocxPropsFuzzCorpus, TheInvariantCatchesWhatTheReaderNeverWrites) {
  EXPECT_EQ(fuzz::DocxDeclarationFault(u"color:#ff0000;font-family:'a\\3b b';"), "");
  EXPECT_NE(fuzz::DocxDeclarationFault(u"width:0;background:url(http://x/)pt;"), "");
  EXPECT_NE(fuzz::DocxDeclarationFault(u"font-family:'a\\'b';"), "");
  EXPECT_NE(fuzz::DocxDeclarationFault(u"color:red}body{x:y;"), "");
  EXPECT_NE(fuzz::DocxDeclarationFault(u"color:red"), "");
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::DocxPropsForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::DocxPropsForFuzzing(nothing, 1), "");
}

}  // namespace
}  // namespace tests::office
