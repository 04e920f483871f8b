// The text-box and anchor tables of a Word file from hand-made table streams: stories
// cut to the text-box story, anchors matched to boxes by shape id, header anchors and
// boxes after the main ones, tables whose lengths and CPs lie; GetText for the shape
// reader; and what the shapes' text boxes read of the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/word/WordFileBuilder.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::TWordDocument;

// FibRgLw97 counts: ccpText, ccpFtn, ccpHdd, ccpTxbx, ccpHdrTxbx.
constexpr int32_t kCcpText = 10;
constexpr int32_t kCcpFtn = 2;
constexpr int32_t kCcpHdd = 3;
constexpr int32_t kCcpTxbx = 12;
constexpr int32_t kCcpHdrTxbx = 6;
// The text-box stories start after the main, footnote and header stories.
constexpr int32_t kStoryStart = kCcpText + kCcpFtn + kCcpHdd;

// An FTXBXS of 22 bytes with its lid at byte 14.
std::vector<uint8_t> Ftxbxs(uint32_t Lid) {
  std::vector<uint8_t> b(22, 0);
  PutDWord(b, 14, Lid);
  return b;
}

// An FSPA of 26 bytes: the shape id, the rectangle and the flags word.
std::vector<uint8_t> Fspa(uint32_t Spid, int32_t L, int32_t T, int32_t R, int32_t Bt, uint16_t Flags) {
  std::vector<uint8_t> b(26, 0);
  PutDWord(b, 0, Spid);
  PutDWord(b, 4, static_cast<uint32_t>(L));
  PutDWord(b, 8, static_cast<uint32_t>(T));
  PutDWord(b, 12, static_cast<uint32_t>(R));
  PutDWord(b, 16, static_cast<uint32_t>(Bt));
  PutWord(b, 20, Flags);
  return b;
}

// A PLC: the CPs, then the entries.
std::vector<uint8_t> Plc(const std::vector<int32_t>& Cps, const std::vector<std::vector<uint8_t>>& Entries) {
  std::vector<uint8_t> b;
  for (int32_t cp : Cps) PutDWord(b, b.size(), static_cast<uint32_t>(cp));
  for (const auto& e : Entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// FSPA flags: wr in bits 5-8, by in bits 3-4, bx in bits 1-2, fBelowText bit 14.
constexpr uint16_t Flags(int Wr, int By = 0, int Bx = 0, bool Below = false) {
  return static_cast<uint16_t>(Wr << 5 | By << 3 | Bx << 1 | (Below ? 1 << 14 : 0));
}

// A document whose table stream holds the tables placed, and whose text is one piece of
// the characters "0", "1", ... covering every story.
class TBoxDocument : public TWordDocument {
 public:
  std::vector<uint8_t> Table = std::vector<uint8_t>(8, 0);
  using TWordDocument::FindTextBoxAt;

  TBoxDocument() {
    FFib[0] = 0xEC;
    FFib[1] = 0xA5;
    FFibRgLw[3] = kCcpText;
    FFibRgLw[4] = kCcpFtn;
    FFibRgLw[5] = kCcpHdd;
    FFibRgLw[9] = kCcpTxbx;
    FFibRgLw[10] = kCcpHdrTxbx;
    String text;
    for (int32_t i = 0; i < kStoryStart + kCcpTxbx + kCcpHdrTxbx; ++i) text += static_cast<char16_t>(u'A' + i % 26);
    FText.AddBlock(0, static_cast<int32_t>(text.size()) - 1, 0, text, true, 0, -1);
  }
  // A table at the end of the table stream addressed by the pair; Lcb, when not 0, lies.
  void Place(int32_t Pair, const std::vector<uint8_t>& Bytes, uint32_t Lcb = 0) {
    FFibRgFcLcb[static_cast<size_t>(Pair)] = {static_cast<uint32_t>(Table.size()), Lcb ? Lcb : static_cast<uint32_t>(Bytes.size())};
    Table.insert(Table.end(), Bytes.begin(), Bytes.end());
  }
  void Read() {
    FTableStream = std::make_unique<platform::TMemoryStream>(Table);
    ReadTextBoxes();
  }
  // The story text of the 1-based positions.
  std::string Story(int32_t First, int32_t Last) const { return Utf8(FText.TextByCp(First, Last)); }
};

TEST(WordTextBoxes, StoriesAnchorsAndHeaderBoxes) {
  TBoxDocument doc;
  // Main boxes: 0..5 and 5..11 of the story, the last entry kept; header: 0..4.
  doc.Place(vyk::wfib::kPlcftxbxTxt, Plc({0, 5, 11}, {Ftxbxs(1025), Ftxbxs(1026)}));
  doc.Place(vyk::wfib::kPlcfHdrtxbxTxt, Plc({0, 4}, {Ftxbxs(2049)}));
  // Anchors: 1025 at CP 3 (square, paragraph, page), a shape with no box at 7, 1026
  // twice (the later values win), and the header box at header CP 2.
  doc.Place(vyk::wfib::kPlcSpaMom, Plc({3, 7, 8, 9, 0},
                                       {Fspa(1025, 150, 300, 1650, 900, Flags(2, 2, 1)), Fspa(3000, 0, 0, 15, 15, Flags(3)),
                                        Fspa(1026, 1, 2, 3, 4, Flags(1)), Fspa(1026, 10, 20, 30, 40, Flags(3, 0, 0, true))}));
  doc.Place(vyk::wfib::kPlcSpaHdr, Plc({2, 0}, {Fspa(2049, 0, 0, 1500, 750, Flags(4, 1))}));
  doc.Read();

  ASSERT_EQ(doc.FTextBoxes.size(), 3u);
  EXPECT_EQ(doc.FMainTextBoxCount, 2);
  const vyk::TWordTextBox& a = doc.FTextBoxes[0];
  EXPECT_EQ(a.ShapeId, 1025u);
  EXPECT_EQ(a.TextFirst, kStoryStart + 1);
  EXPECT_EQ(a.TextLast, kStoryStart + 5);
  EXPECT_EQ(Utf8(a.Text), doc.Story(kStoryStart + 1, kStoryStart + 5));
  EXPECT_EQ(a.AnchorCp, 3);
  EXPECT_EQ(a.XaLeft, 150);
  EXPECT_EQ(a.YaBottom, 900);
  EXPECT_EQ(a.WrapType, 2);
  EXPECT_EQ(a.VertRelation, 2);
  EXPECT_EQ(a.HorzRelation, 1);
  const vyk::TWordTextBox& b = doc.FTextBoxes[1];
  EXPECT_EQ(b.TextFirst, kStoryStart + 6);
  EXPECT_EQ(b.TextLast, kStoryStart + 11);
  EXPECT_EQ(b.AnchorCp, 9);
  EXPECT_EQ(b.XaLeft, 10);
  EXPECT_EQ(b.WrapType, 3);
  EXPECT_EQ(b.BelowText, 1);
  // Header boxes follow the main text boxes' story; their anchors the main and footnote stories.
  const vyk::TWordTextBox& h = doc.FTextBoxes[2];
  EXPECT_EQ(h.TextFirst, kStoryStart + kCcpTxbx + 1);
  EXPECT_EQ(h.TextLast, kStoryStart + kCcpTxbx + 4);
  EXPECT_EQ(h.AnchorCp, kCcpText + kCcpFtn + 2);
  // wr 4 reads as 0.
  EXPECT_EQ(h.WrapType, 0);
  EXPECT_EQ(h.VertRelation, 1);

  ASSERT_EQ(doc.FFloatPics.size(), 5u);
  EXPECT_EQ(doc.FFloatPics[1].ShapeId, 3000u);
  EXPECT_EQ(doc.FFloatPics[1].Cp, 7);
  EXPECT_EQ(doc.FFloatPics[4].Cp, kCcpText + kCcpFtn + 2);
  EXPECT_EQ(doc.FindFloatPic(8, 8), 2);
  EXPECT_EQ(doc.FindTextBoxAt(3), 0);
  EXPECT_EQ(doc.FindTextBoxAt(9), 1);
  EXPECT_EQ(doc.FindTextBoxAt(8), -1);
  EXPECT_EQ(doc.FindTextBoxAt(kCcpText + kCcpFtn + 2), 2);
  EXPECT_EQ(doc.FindTextBoxAt(0), -1);
}

TEST(WordTextBoxes, BoxesWithoutAnchorsAndSharedShapeIds) {
  TBoxDocument doc;
  // Two boxes of one shape id and one whose id no anchor names.
  doc.Place(vyk::wfib::kPlcftxbxTxt, Plc({0, 2, 4, 6}, {Ftxbxs(7), Ftxbxs(7), Ftxbxs(8)}));
  doc.Place(vyk::wfib::kPlcSpaMom, Plc({1, 2, 0}, {Fspa(7, 0, 0, 1, 1, Flags(2)), Fspa(7, 5, 5, 6, 6, Flags(1))}));
  doc.Read();
  ASSERT_EQ(doc.FTextBoxes.size(), 3u);
  EXPECT_EQ(doc.FTextBoxes[0].AnchorCp, 2);
  EXPECT_EQ(doc.FTextBoxes[0].XaLeft, 5);
  EXPECT_EQ(doc.FTextBoxes[1].AnchorCp, 0);
  EXPECT_EQ(doc.FTextBoxes[2].AnchorCp, 0);
  // A box that never got an anchor is not found at CP 0.
  EXPECT_EQ(doc.FindTextBoxAt(0), -1);
  EXPECT_EQ(doc.FindTextBoxAt(1), -1);
  EXPECT_EQ(doc.FindTextBoxAt(2), 0);
}

TEST(WordTextBoxes, LyingTablesGiveBoxesWithinTheStoryOrNone) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
    uint32_t Lcb;
    size_t Boxes;
    // The last box's story positions, relative to the story start.
    int32_t First, Last;
  };
  const TCase cases[] = {
      {"CPs past the story end", Plc({0, 500000, 0x7FFFFFFF}, {Ftxbxs(1), Ftxbxs(2)}), 0, 2, kCcpTxbx + 1, kCcpTxbx},
      {"a CP that goes back", Plc({6, 2, 9}, {Ftxbxs(1), Ftxbxs(2)}), 0, 2, 7, 9},
      {"negative CPs", Plc({-100, -5}, {Ftxbxs(1)}), 0, 1, 1, 0},
      // The entries would follow CPs past the stream.
      {"an lcb past the stream", Plc({0, 3}, {Ftxbxs(1)}), 0x7FFFFFF0, 0, 0, 0},
      {"an lcb of 4", Plc({0, 3}, {Ftxbxs(1)}), 4, 0, 0, 0},
      {"an lcb that holds no whole entry", Plc({0, 3}, {Ftxbxs(1)}), 29, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TBoxDocument doc;
    doc.Place(vyk::wfib::kPlcftxbxTxt, c.Bytes, c.Lcb);
    ASSERT_NO_THROW(doc.Read()) << c.What;
    ASSERT_EQ(doc.FTextBoxes.size(), c.Boxes) << c.What;
    if (c.Boxes == 0) continue;
    const vyk::TWordTextBox& box = doc.FTextBoxes.back();
    EXPECT_EQ(box.TextFirst, kStoryStart + c.First) << c.What;
    EXPECT_EQ(box.TextLast, kStoryStart + c.Last) << c.What;
    EXPECT_EQ(Utf8(box.Text), doc.Story(box.TextFirst, box.TextLast)) << c.What;
  }
  // An anchor table at fc 0 is no table; one whose lcb lies past the stream has no entries.
  TBoxDocument zero;
  zero.FFibRgFcLcb[vyk::wfib::kPlcSpaMom] = {0, 60};
  zero.Place(vyk::wfib::kPlcSpaHdr, Plc({1, 2}, {Fspa(9, 0, 0, 1, 1, 0)}));
  zero.Read();
  ASSERT_EQ(zero.FFloatPics.size(), 1u);
  EXPECT_EQ(zero.FFloatPics[0].ShapeId, 9u);
  TBoxDocument cut;
  cut.Place(vyk::wfib::kPlcSpaMom, Plc({1, 2}, {Fspa(9, 0, 0, 1, 1, 0)}), 4 + 60 * 30);
  cut.Read();
  EXPECT_TRUE(cut.FFloatPics.empty());
}

TEST(WordTextBoxes, GetTextAnswersTheBoxOfTheTextIdsHighWord) {
  TBoxDocument doc;
  doc.Place(vyk::wfib::kPlcftxbxTxt, Plc({0, 3, 6}, {Ftxbxs(1), Ftxbxs(2)}));
  doc.Place(vyk::wfib::kPlcfHdrtxbxTxt, Plc({0, 2}, {Ftxbxs(3)}));
  doc.Read();
  // Box 2's story of field instructions alone reads as one paragraph mark.
  doc.FTextBoxes[1].Text = u"\x13 PAGE \x15";
  struct TCase {
    int32_t TextId;
    bool Header;
    std::string Text;
    int32_t Current;
  };
  const TCase cases[] = {
      {0x00010000, false, doc.Story(kStoryStart + 1, kStoryStart + 3), 0},
      {0x00020005, false, "\r", 1},
      {0x00000007, false, "", -1},
      {0x00040000, false, "", -1},
      {static_cast<int32_t>(0xFFFF0000), false, "", -1},
      // In the header drawing, box 1 is the first header box.
      {0x00010000, true, doc.Story(kStoryStart + kCcpTxbx + 1, kStoryStart + kCcpTxbx + 2), 2},
      {0x00000000, true, "", -1},
  };
  for (const TCase& c : cases) {
    doc.FCurrentTextBox = 5;
    doc.FReadingHeaderDrawing = c.Header;
    const vyk::TOfficeText text = doc.GetText(c.TextId);
    EXPECT_EQ(Utf8(text.Text), c.Text) << std::hex << c.TextId;
    EXPECT_TRUE(text.ParagraphRuns.empty());
    EXPECT_TRUE(text.CharacterRuns.empty());
    EXPECT_EQ(doc.FCurrentTextBox, c.Current) << std::hex << c.TextId;
    EXPECT_EQ(doc.LastMatchedTextBox(), c.Current);
  }
}

TEST(WordTextBoxes, TheShapesTextBoxesReadTheDocumentsTables) {
  TBoxDocument doc;
  doc.Place(vyk::wfib::kPlcftxbxTxt, Plc({0, 3}, {Ftxbxs(1)}));
  doc.Read();
  vyk::IWordTextBoxDocument& boxes = doc;
  EXPECT_EQ(boxes.TextBoxCount(), 1);
  EXPECT_EQ(boxes.TextBoxFirstCp(1), kStoryStart + 1);
  EXPECT_EQ(boxes.TextBoxFirstCp(2), 0);
  EXPECT_EQ(Utf8(boxes.TextBoxRawText(1)), doc.Story(kStoryStart + 1, kStoryStart + 3));
  EXPECT_EQ(Utf8(boxes.TextBoxRawText(0)), "");
  const std::vector<vyk::TWordPiece>* pieces = boxes.Pieces();
  ASSERT_NE(pieces, nullptr);
  ASSERT_EQ(pieces->size(), 1u);
  EXPECT_EQ((*pieces)[0].CharCount, kStoryStart + kCcpTxbx + kCcpHdrTxbx);
  EXPECT_EQ((*pieces)[0].Shift, 0);
  // No paragraph table yet: the box is not rebuilt.
  EXPECT_EQ(boxes.ParagraphTable(), nullptr);
  std::vector<int32_t> positions;
  EXPECT_EQ(Utf8(boxes.StripFieldCodes(u"a\x13 x \x14" u"b\x15", positions)), "ab");
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 6}));
  vyk::TCSSStyleSet css;
  boxes.CharacterPropsToStyle(3, false, css);
  EXPECT_EQ(css.Count(), 0);
  EXPECT_EQ(Utf8(boxes.ParagraphPropsCss(-1)), "");
}

}  // namespace
}  // namespace tests::word
