// The text of a Word 97 document through its piece table: 8-bit and 16-bit pieces,
// property entries before the table, a CLX without one, and tables that lie about
// their sizes; the main story as plain paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using vyk::TWordDocument;

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

std::unique_ptr<TWordDocument> Load(const TWordFileBuilder& B, bool TextMode = true) {
  auto doc = std::make_unique<TWordDocument>();
  doc->SetTextMode(TextMode);
  doc->LoadFromBytes(B.Build());
  return doc;
}

// The CLX at 0x100 of the table stream.
void SetClx(TWordFileBuilder& B, const std::vector<uint8_t>& Clx) {
  B.Table.resize(0x100, 0);
  B.Table.insert(B.Table.end(), Clx.begin(), Clx.end());
  B.Pairs[vyk::wfib::kClx] = {0x100, static_cast<uint32_t>(Clx.size())};
}

std::vector<uint8_t> Utf16(const std::u16string& S) {
  std::vector<uint8_t> b;
  for (char16_t c : S) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

TEST(WordPieceTable, AnEightBitPieceIsReadAtHalfItsFcInCodePage1252) {
  TWordFileBuilder b;
  b.Lid = 1049;  // Russian: the document code page is 1251
  b.Bytes.push_back({0x1200, {'A', 0x80, 0xC0}});
  SetClx(b, Clx({}, {0, 3}, {0x40000000 | 0x2400}));
  auto doc = Load(b);
  EXPECT_EQ(doc->FCodePage, 1251);
  ASSERT_EQ(doc->FText.Blocks.size(), 1u);
  const vyk::TWordTextBlock& block = *doc->FText.Blocks[0];
  EXPECT_EQ(block.FcStart, 0x1200);
  EXPECT_EQ(block.FcEnd, 0x1203);
  EXPECT_EQ(block.CpStart, 0);
  EXPECT_EQ(block.Length, 3);
  EXPECT_TRUE(block.Compressed);
  EXPECT_EQ(block.Shift, 0);
  EXPECT_EQ(Utf8(block.Text), "A\u20AC\u00C0");
  EXPECT_EQ(Utf8(doc->AsText(nullptr)), "A\u20AC\u00C0 ");
}

TEST(WordPieceTable, PropertyEntriesAreSteppedOverAndPiecesKeepTheirOrder) {
  TWordFileBuilder b;
  b.Bytes.push_back({0x1000, Utf16(u"\u0416xy")});
  b.Bytes.push_back({0x0A00, {'a', 'b'}});
  // Two Prc entries; the second piece lies before the first in the stream.
  SetClx(b, Clx({{0x01, 0x08, 0x00}, {0x35, 0x08}}, {0, 3, 5}, {0x1000, 0x40000000 | 0x1400}));
  auto doc = Load(b);
  ASSERT_EQ(doc->FText.Blocks.size(), 2u);
  // Blocks sort by FcEnd, the links keep CP order.
  EXPECT_EQ(doc->FText.Blocks[0]->FcStart, 0x0A00);
  EXPECT_EQ(doc->FText.Blocks[1]->FcStart, 0x1000);
  EXPECT_EQ(doc->FText.Blocks[1]->FcEnd, 0x1006);
  EXPECT_EQ(doc->FText.Blocks[1]->Shift, 1);
  EXPECT_EQ(Utf8(doc->FText.First->Text), "\u0416xy");
  EXPECT_EQ(doc->FText.First->Next->CpStart, 3);
  EXPECT_EQ(Utf8(doc->FText.Last->Text), "ab");
  // The text in CP order, as the document reads.
  EXPECT_EQ(Utf8(doc->AsText(nullptr)), "\u0416xy ab ");
}

TEST(WordPieceTable, ACLXWithoutAPieceTableIsOneBlockFromFcMinToFcMac) {
  TWordFileBuilder b;
  b.FcMin = 0x800;
  b.FcMac = 0x805;
  b.Bytes.push_back({0x800, {'H', 'e', 'l', 'l', 'o'}});
  SetClx(b, {0x01, 0x01, 0x00, 0x00, 0x07, 0x02});
  auto doc = Load(b);
  ASSERT_EQ(doc->FText.Blocks.size(), 1u);
  EXPECT_EQ(doc->FText.Blocks[0]->FcStart, 0x800);
  EXPECT_EQ(doc->FText.Blocks[0]->FcEnd, 0x804);
  EXPECT_EQ(doc->FText.Blocks[0]->Length, 5);
  EXPECT_EQ(Utf8(doc->FText.Blocks[0]->Text), "Hello");
  // fcMac below fcMin reads nothing.
  b.FcMac = 0x700;
  auto reversed = Load(b);
  ASSERT_EQ(reversed->FText.Blocks.size(), 1u);
  EXPECT_TRUE(reversed->FText.Blocks[0]->Text.empty());
}

TEST(WordPieceTable, NoCLXBytesOrOnlyPropertyEntriesGiveNoText) {
  TWordFileBuilder b;
  b.FcMin = 0x800;
  b.FcMac = 0x805;
  b.Bytes.push_back({0x800, {'H', 'e', 'l', 'l', 'o'}});
  EXPECT_TRUE(Load(b)->FText.Blocks.empty());
  // A Prc whose grpprl runs past the CLX's end.
  SetClx(b, {0x01, 0x40, 0x00, 0x02});
  EXPECT_TRUE(Load(b)->FText.Blocks.empty());
  // The CLX past the table stream's end.
  b.Pairs[vyk::wfib::kClx] = {0x10000, 40};
  EXPECT_TRUE(Load(b)->FText.Blocks.empty());
}

TEST(WordPieceTable, ALyingPieceTableGivesWhatLiesInsideItsBytes) {
  TWordFileBuilder b;
  b.Bytes.push_back({0x800, {'a', 'b', 'c', 'd'}});
  // lcb claims 1000 pieces: their Pcds would lie past the CLX, so none is read.
  SetClx(b, Clx({}, {0, 2, 4}, {0x40001000, 0x40001004}, 4 + 12 * 1000));
  EXPECT_TRUE(Load(b)->FText.Blocks.empty());
  // A piece that ends before it starts gives no block; one past the stream reads what is there.
  SetClx(b, Clx({}, {0, 2, 1, 5}, {0x40001000, 0x40001004, 0x40001006}));
  auto doc = Load(b);
  ASSERT_EQ(doc->FText.Blocks.size(), 2u);
  EXPECT_EQ(Utf8(doc->FText.First->Text), "ab");
  EXPECT_EQ(Utf8(doc->FText.Last->Text), "d");
  // A 16-bit piece claiming 2^30 characters at the stream's end reads the bytes that
  // exist, and claims no more characters than the stream has bytes.
  SetClx(b, Clx({}, {0, 0x40000000}, {0x800}));
  auto huge = Load(b);
  ASSERT_EQ(huge->FText.Blocks.size(), 1u);
  EXPECT_EQ(Utf8(huge->FText.Blocks[0]->Text), "\u6261\u6463");
  EXPECT_EQ(huge->FText.Blocks[0]->Length, 0x804);
  EXPECT_EQ(huge->FText.Blocks[0]->FcEnd, 0x800 + 2 * 0x804);
  // Two pieces that both claim the whole stream: the second gets what the first left.
  SetClx(b, Clx({}, {0, 0x800, 0x1000}, {0x40001000, 0x40001000}));
  auto twice = Load(b);
  ASSERT_EQ(twice->FText.Blocks.size(), 2u);
  EXPECT_EQ(twice->FText.Last->Length, 4);
  EXPECT_EQ(Utf8(twice->FText.Last->Text), "abcd");
}

TEST(WordPieceTable, PiecesInAnotherOrderThanTheirFcsMakeTheStoryInCpOrder) {
  TWordFileBuilder b;
  b.Bytes.push_back({0x800, {'w', 'o', 'r', 'l', 'd', '\r', 'N'}});
  b.Bytes.push_back({0x900, {'H', 'e', 'l', 'l', 'o', ' '}});
  b.RgLw[3] = 12;
  SetClx(b, Clx({}, {0, 6, 13}, {0x40000000 | 0x1200, 0x40000000 | 0x1000}));
  EXPECT_EQ(Utf8(Load(b)->AsText(nullptr)), "Hello  world\rN ");
}

TEST(WordPieceTable, AtMost262144PiecesAreRead) {
  TWordFileBuilder b;
  const size_t n = 262144 + 100;
  std::vector<uint32_t> cps(n + 1, 0);
  cps.back() = 1;
  std::vector<uint32_t> fcs(n, 0x40000000 | 0x1000);
  b.Bytes.push_back({0x800, {'z'}});
  SetClx(b, Clx({}, cps, fcs));
  // 3 MB of table: 4096-byte sectors, so that one FAT sector addresses it.
  tests::office::TCompoundFileBuilder cfb;
  cfb.SectorShift = 12;
  cfb.Add(u"WordDocument", b.WordStream());
  cfb.Add(u"1Table", b.Table);
  auto doc = std::make_unique<TWordDocument>();
  doc->SetTextMode(true);
  doc->LoadFromBytes(cfb.Build());
  ASSERT_EQ(doc->FText.Blocks.size(), 262144u);
  // The last piece, the only one with a character, lies past the limit.
  EXPECT_EQ(Utf8(doc->AsText(nullptr)), std::string(262144, ' '));
}

TEST(WordPieceTable, TheMainStoryConvertsParagraphByParagraph) {
  TWordFileBuilder b;
  const std::u16string text = u"Tom & Jerry\rPage \x13 PAGE \x14" u"3\x15\ra\x07" u"b\x07\x07\rNote";
  b.Bytes.push_back({0x1000, Utf16(text)});
  b.RgLw[3] = static_cast<uint32_t>(text.size() - 5);  // ccpText: the footnote story is not part of it
  SetClx(b, Clx({}, {0, static_cast<uint32_t>(text.size())}, {0x1000}));
  // Paragraphs end at every mark: CR, and the cell marks (7) of a table the reader does not see.
  std::vector<uint32_t> bounds = {0x1000};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'\r' || text[i] == 7) bounds.push_back(static_cast<uint32_t>(0x1000 + 2 * (i + 1)));
  bounds.push_back(static_cast<uint32_t>(0x1000 + 2 * text.size()));
  b.AddParagraphs(bounds, 40, 16);
  auto doc = Load(b, false);
  // Field instructions are dropped (a PAGE field's cached number too), lone cell marks with no table open are ordinary
  // paragraphs, and the story ends with the main text (the last cell mark).
  EXPECT_EQ(Utf8(doc->GetHTML()),
            "<div class=\"part docbody\"><div>Tom &amp; Jerry&nbsp;</div><div>Page <span class=\"pagenum\"></span>&nbsp;</div><div>a</div><div>b</div>"
            "<div></div></div>");
}

// A fast-saved file: the text reads "Alpha\rBeta\rGamma\r", but "pha\rBeta\r" was saved
// later, past the rest, and the "x" of the first save is in no piece. The paragraph and
// character pages follow the bytes; the body follows the text, the first paragraph whole
// and the bold run on its word (in the order of the bytes, four paragraphs).
TEST(WordPieceTable, AFastSavedBodyFollowsTheText) {
  TWordFileBuilder b;
  b.Bytes.push_back({0x800, {'A', 'l', 'x', '\r', 'G', 'a', 'm', 'm', 'a', '\r'}});
  b.Bytes.push_back({0x900, {'p', 'h', 'a', '\r', 'B', 'e', 't', 'a', '\r'}});
  b.RgLw[3] = 17;
  b.AddParagraphs({0x800, 0x804, 0x80A, 0x904, 0x909}, 2, 16);
  b.Pages.push_back({3, ChpxPage({0x800, 0x904, 0x908, 0x909}, {0, 0xF0, 0}, {{0xF0, {0x35, 0x08, 0x01}}})});
  b.AddBte(12, 48, {3});
  SetClx(b, Clx({}, {0, 2, 11, 17}, {0x40000000 | 0x1000, 0x40000000 | 0x1200, 0x40000000 | 0x1008}));
  auto doc = Load(b, false);
  ASSERT_EQ(doc->FParaRuns.size(), 3u);
  EXPECT_EQ(Utf8(doc->GetHTML()),
            "<div class=\"part docbody\"><div>Alpha&nbsp;</div><div><span style=\"font-weight:bold;\">Beta</span>&nbsp;"
            "</div><div>Gamma&nbsp;</div></div>");
  // Text pasted twice: two pieces hold the same bytes, and each gives its paragraph.
  TWordFileBuilder twice;
  twice.Bytes.push_back({0x800, {'a', 'b', '\r'}});
  twice.RgLw[3] = 6;
  twice.AddParagraphs({0x800, 0x803}, 2, 16);
  SetClx(twice, Clx({}, {0, 3, 6}, {0x40000000 | 0x1000, 0x40000000 | 0x1000}));
  EXPECT_EQ(Utf8(Load(twice, false)->GetHTML()), "<div class=\"part docbody\"><div>ab&nbsp;</div><div>ab&nbsp;</div></div>");
}

}  // namespace
}  // namespace tests::word
