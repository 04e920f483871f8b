// Corpus files with styles and lists, and the styles.doc fixture, as readable dumps: their style sheet, list tables
// and default size, and the first elements of the body with their classes, inline
// styles and texts, followed by the font classes of the style sheet. doc-styles.dump
// holds them; TESSIVO_WRITE_MANIFEST=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMaxElements = 40;
constexpr size_t kMaxText = 60;

std::string Text(const platform::String& S) {
  std::string out;
  for (char16_t c : S.substr(0, kMaxText)) {
    if (c < 32 || c == 0xA0 || (c >= 0xE000 && c <= 0xF8FF)) {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += platform::StringToUtf8(platform::String(1, c));
    }
  }
  return out + (S.size() > kMaxText ? "..." : "");
}

void Element(vyk::THtNode* Node, int32_t Depth, int32_t& Left, std::ostringstream& Out) {
  if (Left <= 0) return;
  --Left;
  Out << std::string(2 * static_cast<size_t>(Depth), ' ');
  if (Node->Tag().empty()) {
    Out << "\"" << Text(Node->Content()) << "\"\n";
    return;
  }
  Out << platform::StringToUtf8(Node->Tag());
  for (const char16_t* name : {u"class", u"style"}) {
    const platform::String v = Node->GetAttribute(name);
    if (!v.empty()) Out << " " << platform::StringToUtf8(platform::String(name)) << "=" << platform::StringToUtf8(v);
  }
  Out << "\n";
  for (int32_t i = 0; i < Node->Count(); ++i) Element(Node->GetNode(i), Depth + 1, Left, Out);
}

std::string Dump(vyk::TWordDocument& Doc) {
  std::ostringstream s;
  const vyk::TWordStyleSheet& sheet = Doc.FStyleSheet;
  s << "styles " << sheet.Styles.size() << " fonts " << sheet.DefaultFontAscii << "/" << sheet.DefaultFontFarEast
    << " default size " << Doc.DefaultFontSizeHps() << (Doc.DefaultSize10Applies() ? " (10pt rule)" : "") << "\n";
  for (size_t i = 0; i < std::min<size_t>(sheet.Styles.size(), 12); ++i) {
    const vyk::TWordStyleItem& st = sheet.Styles[i];
    s << "  style " << i << " sti " << st.Sti() << " group " << st.StyleGroup() << " base " << st.IstdBase() << " \""
      << platform::StringToUtf8(st.Name) << "\" sprms " << st.Props.Props.size() << "\n";
  }
  s << "lists " << Doc.FLists.size() << " levels " << Doc.FListLevels.size() << " overrides " << Doc.FListOverrides.size()
    << "\n";
  for (size_t i = 0; i < std::min<size_t>(Doc.FLists.size(), 6); ++i) {
    const vyk::TWordListFormat& list = Doc.FLists[i];
    s << "  list " << list.Lsid() << (list.SimpleList() ? " simple" : "");
    if (const vyk::TLVLF* level = Doc.FindLevelOfList(&list, 0))
      s << " level 0 start " << level->StartAt() << " nfc " << int(level->Nfc()) << " text \"" << Text(level->Text) << "\"";
    s << "\n";
  }
  for (size_t i = 0; i < std::min<size_t>(Doc.FListOverrides.size(), 6); ++i) {
    const vyk::TWordListOverrideData& o = Doc.FListOverrides[i];
    s << "  override " << o.Lsid << " levels " << o.Levels.size() << (o.List ? "" : " no list") << "\n";
  }
  if (Doc.FBodyNode) {
    s << "body\n";
    int32_t left = kMaxElements;
    for (int32_t i = 0; i < Doc.FBodyNode->Count(); ++i) Element(Doc.FBodyNode->GetNode(i), 1, left, s);
  }
  if (Doc.FStyleIndexer) s << "classes\n" << platform::StringToUtf8(Doc.FStyleIndexer->AsCSS());
  return s.str();
}

TEST(WordStyleDump, CorpusFilesWithStylesAndLists) {
  const fs::path dir = CorpusDir() / "doc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus";
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::ostringstream out;
  for (const char* name : {"document_Lists.doc", "document_simple-list.doc", "document_capitalized.doc",
                           "document_Word95.doc"}) {
    vyk::TWordDocument doc;
    doc.LoadFromFile(platform::Utf8ToString((dir / name).string()));
    out << "== " << name << "\n" << Dump(doc);
  }
  // LibreOffice's small capitals, complex-script size and based style
  // (scripts/generate/word_doc_fixtures.sh).
  vyk::TWordDocument fixture;
  fixture.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "word" / "styles.doc").string()));
  out << "== styles.doc\n" << Dump(fixture);
  const fs::path dump = DataDir() / "office" / "word" / "doc-styles.dump";
  const char* write = std::getenv("TESSIVO_WRITE_MANIFEST");
  if (write && std::string(write) == "1") std::ofstream(dump) << out.str();
  EXPECT_EQ(out.str(), ReadFileText(dump));
}

}  // namespace
}  // namespace tests::word
