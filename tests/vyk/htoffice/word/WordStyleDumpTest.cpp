// Corpus files with styles and lists, and the styles.doc fixture, as readable dumps: their style sheet, list tables
// and default size, and the first elements of the body with their classes, inline
// styles and texts, followed by the font classes of the style sheet. doc-styles.dump
// holds them. doc-body.dump holds the sections and the whole body tree, every
// attribute included, of the body.doc fixture. TESSIVO_WRITE_MANIFEST=1 rewrites both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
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

// An element and its children, with its class and style, or with every attribute.
void Element(vyk::THtNode* Node, int32_t Depth, int32_t& Left, std::ostringstream& Out, bool AllAttributes = false) {
  if (Left <= 0) return;
  --Left;
  Out << std::string(2 * static_cast<size_t>(Depth), ' ');
  if (Node->Tag().empty()) {
    Out << "\"" << Text(Node->Content()) << "\"\n";
    return;
  }
  Out << platform::StringToUtf8(Node->Tag());
  if (AllAttributes) {
    if (const vyk::THtAttributes* attributes = Node->Attributes())
      for (const vyk::THtAttribute& a : attributes->List())
        Out << " " << platform::StringToUtf8(a.Name) << "=" << platform::StringToUtf8(a.Value);
  } else {
    for (const char16_t* name : {u"class", u"style"}) {
      const platform::String v = Node->GetAttribute(name);
      if (!v.empty()) Out << " " << platform::StringToUtf8(platform::String(name)) << "=" << platform::StringToUtf8(v);
    }
  }
  Out << "\n";
  for (int32_t i = 0; i < Node->Count(); ++i) Element(Node->GetNode(i), Depth + 1, Left, Out, AllAttributes);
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

// The body of LibreOffice's body.doc (scripts/generate/word_doc_fixtures.sh): the first
// heading as h1 and the second as h2; the words deleted inside a paragraph gone; the
// paragraph whose text alone is deleted left empty (LibreOffice keeps its mark); the
// paragraph whose mark alone is deleted joined to the next; the text frame as a placed
// box in its anchor paragraph (LibreOffice draws it lower, below that paragraph); the
// landscape section's marker, with its size and margins, before the paragraph that
// holds the first section's mark.
TEST(WordBodyDump, GeneratedFixtureBody) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  vyk::TWordDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "word" / "body.doc").string()));
  std::ostringstream out;
  for (const vyk::TWordSection& s : doc.FSections)
    out << "section cp " << s.CpStart << ".." << s.CpEnd << " break " << s.BreakCode << " page " << s.PageWidthPx << "x"
        << s.PageHeightPx << " margins " << s.LeftPx << " " << s.TopPx << " " << s.RightPx << " " << s.BottomPx << "\n";
  ASSERT_NE(doc.FBodyNode, nullptr);
  out << "body\n";
  int32_t left = 1000;
  for (int32_t i = 0; i < doc.FBodyNode->Count(); ++i) Element(doc.FBodyNode->GetNode(i), 1, left, out, true);
  const std::string dump = out.str();
  EXPECT_EQ(doc.FSections.size(), 2u);
  EXPECT_EQ(dump.find("removed words"), std::string::npos);
  EXPECT_EQ(dump.find("A whole deleted paragraph"), std::string::npos);
  EXPECT_NE(dump.find("\"A mark deleted \"\n    \"joins two paragraphs.\\u00A0\""), std::string::npos);
  const fs::path file = DataDir() / "office" / "word" / "doc-body.dump";
  const char* write = std::getenv("TESSIVO_WRITE_MANIFEST");
  if (write && std::string(write) == "1") std::ofstream(file) << dump;
  EXPECT_EQ(dump, ReadFileText(file));
}

}  // namespace
}  // namespace tests::word
