// Footnotes read from hand-made PLCs over a text of main and footnote stories: the
// references' CPs, the stories' cleaned texts, PLCs whose lengths claim more than they
// hold, and the corpus files' footnotes standing after their references in the body.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htoffice/OfficeTextHelpers.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using Bytes = std::vector<uint8_t>;

// The main story (ccpText characters), then the footnote stories in one block.
class TNoteDocument : public vyk::TWordDocument {
 public:
  TNoteDocument(const std::u16string& Main, const std::u16string& Notes) {
    FFib[0] = static_cast<uint8_t>(kWord97Ident);
    FFib[1] = static_cast<uint8_t>(kWord97Ident >> 8);
    FFibRgLw[3] = static_cast<int32_t>(Main.size());
    const std::u16string all = Main + Notes;
    FText.AddBlock(0x800, 0x800 + 2 * static_cast<int32_t>(all.size()) - 1, 0, all, false, 0,
                   static_cast<int32_t>(all.size()));
  }
  // The reference PLC (CPs, then 2-byte FRDs) at 0 and the text PLC after it; the lcbs
  // as given, or the true ones.
  void SetPlcs(const std::vector<uint32_t>& Refs, const std::vector<uint32_t>& Texts, uint32_t LcbRef = 0,
               uint32_t LcbTxt = 0, int32_t RefPair = vyk::wfib::kPlcffndRef, int32_t TxtPair = vyk::wfib::kPlcffndTxt) {
    Bytes b;
    for (uint32_t cp : Refs) PutDWord(b, b.size(), cp);
    for (size_t i = 0; i + 1 < Refs.size(); ++i) PutWord(b, b.size(), static_cast<uint32_t>(i + 1));
    const uint32_t refSize = static_cast<uint32_t>(b.size());
    for (uint32_t cp : Texts) PutDWord(b, b.size(), cp);
    FFibRgFcLcb[RefPair] = {0, LcbRef ? LcbRef : refSize};
    FFibRgFcLcb[TxtPair] = {refSize, LcbTxt ? LcbTxt : static_cast<uint32_t>(4 * Texts.size())};
    FTableStream = std::make_unique<platform::TMemoryStream>(std::move(b));
  }
};

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

// Two footnotes: one with a field whose instruction goes and result stays, one plain.
const std::u16string kMain = u"Body\x02 and\x02.\r";
const std::u16string kNotes = u"\x02 Note \x13 PAGE \x14" u"1\x15\r\x02 Two\r\r";

TEST(WordFootnotes, ReferencesAndCleanedStories) {
  TNoteDocument doc(kMain, kNotes);
  doc.SetPlcs({4, 9, 12}, {0, 18, 24, 25});
  doc.ReadFootnotes();
  ASSERT_EQ(doc.FFootnotes.size(), 2u);
  EXPECT_EQ(doc.FFootnotes[0].RefCp, 4);
  EXPECT_EQ(doc.FFootnotes[0].TextFirst, 13);
  EXPECT_EQ(doc.FFootnotes[0].TextLast, 30);
  EXPECT_EQ(Utf8(doc.FFootnotes[0].Text), "\x02 Note 1\r");
  EXPECT_EQ(doc.FFootnotes[1].RefCp, 9);
  EXPECT_EQ(Utf8(doc.FFootnotes[1].Text), "\x02 Two\r");
  EXPECT_EQ(Utf8(vyk::StripFootnoteText(u"a\x13 REF x \x14" u"b\x15\x07" u"c")), "abc");
}

TEST(WordFootnotes, TextBoxTextsAreCleanedInCellMode) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"\x13 FORMTEXT \x15", "\r"},
      {u"\x13 PAGE \x14" u"3\x15\r", "3\r"},
      {u"", ""},
  };
  for (const auto& [text, cleaned] : cases) EXPECT_EQ(Utf8(vyk::StripTextBoxText(text)), cleaned);
  // Cell mode keeps what the footnote cleaning drops.
  EXPECT_EQ(Utf8(vyk::StripTextBoxText(u"a\x07" u"b")), Utf8(vyk::StripWordFieldCodes(u"a\x07" u"b", true)));
}

TEST(WordFootnotes, PlcsThatClaimTooMuch) {
  struct TCase {
    const char* What;
    std::vector<uint32_t> Refs, Texts;
    uint32_t LcbRef, LcbTxt;
    size_t Notes;
  };
  const TCase cases[] = {
      // The FRDs and the text PLC read as references; the three story ends decide.
      {"a reference count past the stream", {4, 9, 12}, {0, 18, 24, 25}, 0x7FFFFFF0, 0, 3},
      {"a text count past the stream", {4, 9, 12}, {0, 18, 24, 25}, 0, 0x7FFFFFF0, 2},
      // More references than text CPs: the texts decide.
      {"fewer story ends", {4, 9, 12}, {0, 18}, 0, 0, 1},
      {"a reference lcb below one CP", {4, 9, 12}, {0, 18, 24, 25}, 3, 0, 0},
      // An lcb of 10 holds one reference; the text lcb cut to one CP gives no story end.
      {"one reference", {4, 9, 12}, {0, 18, 24, 25}, 10, 0, 1},
      {"one text CP", {4, 9, 12}, {0, 18, 24, 25}, 0, 4, 0},
  };
  for (const TCase& c : cases) {
    TNoteDocument doc(kMain, kNotes);
    doc.SetPlcs(c.Refs, c.Texts, c.LcbRef, c.LcbTxt);
    doc.ReadFootnotes();
    EXPECT_EQ(doc.FFootnotes.size(), c.Notes) << c.What;
  }
  // A story CP far past the text keeps its reference and has no text; a reversed one is empty.
  TNoteDocument doc(kMain, kNotes);
  doc.SetPlcs({4, 9, 12}, {0x7FFFFFFE, 18, 2});
  doc.ReadFootnotes();
  ASSERT_EQ(doc.FFootnotes.size(), 2u);
  EXPECT_EQ(doc.FFootnotes[0].RefCp, 4);
  EXPECT_TRUE(doc.FFootnotes[0].Text.empty());
  EXPECT_TRUE(doc.FFootnotes[1].Text.empty());
}

TEST(WordFootnotes, TheBodyShowsTheTextAfterItsReference) {
  const std::filesystem::path file = CorpusDir() / "doc" / "document_footnote.doc";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  vyk::TWordDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(file.string()));
  ASSERT_FALSE(doc.FFootnotes.empty());
  const std::string html = Utf8(doc.GetHTML());
  const size_t note = html.find("float:footnote");
  ASSERT_NE(note, std::string::npos) << html;
  EXPECT_NE(html.find(Utf8(doc.FFootnotes[0].Text).substr(1, 10), note), std::string::npos) << html;
}

// The endnote story follows the main, footnote, header and comment stories.
TEST(WordEndnotes, ReadFromTheirOwnStory) {
  const std::u16string main = u"Body\x02 and\x02.\r";
  const std::u16string footnote = u"\x02 F\r";
  const std::u16string header = u"Head\r\r";
  const std::u16string comment = u"\x05 C\r";
  const std::u16string endnotes = u"\x02 End \x13 PAGE \x14" u"2\x15\r\x02 a\rb\r\r";
  TNoteDocument doc(main, footnote + header + comment + endnotes);
  doc.FFibRgLw[4] = static_cast<int32_t>(footnote.size());
  doc.FFibRgLw[5] = static_cast<int32_t>(header.size());
  doc.FFibRgLw[7] = static_cast<int32_t>(comment.size());
  doc.SetPlcs({4, 9, 12}, {0, 17, 23, 24}, 0, 0, vyk::wfib::kPlcfendRef, vyk::wfib::kPlcfendTxt);
  doc.ReadFootnotes();
  EXPECT_TRUE(doc.FFootnotes.empty());
  doc.ReadEndnotes();
  ASSERT_EQ(doc.FEndnotes.size(), 2u);
  EXPECT_EQ(doc.FEndnotes[0].RefCp, 4);
  EXPECT_EQ(Utf8(doc.FEndnotes[0].Text), "\x02 End 2\r");
  EXPECT_EQ(doc.FEndnotes[1].RefCp, 9);
  EXPECT_EQ(Utf8(doc.FEndnotes[1].Text), "\x02 a\rb\r");
  EXPECT_EQ(Utf8(vyk::TWordDocument::EndnoteNumber(0)), "i");
  EXPECT_EQ(Utf8(vyk::TWordDocument::EndnoteNumber(3)), "iv");
}

// Its reference shows the number and its text follows the body behind it.
TEST(WordEndnotes, TheirTextFollowsTheBody) {
  const std::filesystem::path file = CorpusDir() / "doc" / "document_endingnote.doc";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  vyk::TWordDocument doc;
  doc.LoadFromFile(platform::Utf8ToString(file.string()));
  ASSERT_EQ(doc.FEndnotes.size(), 1u);
  const std::string html = Utf8(doc.GetHTML());
  const size_t reference = html.find(">i</sup><span style=\"white-space:normal;line-height:18.4px;\">, text.");
  const size_t block = html.find("<div class=\"endnotes\" style=\"margin-top:1em\"><div><sup");
  ASSERT_NE(reference, std::string::npos) << html;
  ASSERT_NE(block, std::string::npos) << html;
  EXPECT_LT(reference, block);
  EXPECT_NE(html.find("> Ending note text</span></div></div></div>", block), std::string::npos) << html;
}

}  // namespace
}  // namespace tests::word
