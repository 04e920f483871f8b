// The OfficeArt shape model read from byte tables: shape containers, property tables,
// flags, colours, the Word vertical anchor, WordArt centring and text box frames.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/officeart/OfficeArtBytes.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeText.h"
#include "vyk/htoffice/ooxml/SystemColors.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/Colors.h"

namespace tests::office {
namespace {

using vyk::TOfficeArtOwnerKind;
using vyk::TOfficeArtProperty;
using vyk::TOfficeArtShape;
using vyk::TShapeVPositionAnchor;

struct TProp {
  uint16_t Id;
  int32_t Value;
};

// An entry is a 16-bit id followed by a 32-bit value, and the entry count goes into the instance
// field of the record header, where a reader finds how many entries to expect. Order and
// duplicates stay as given, which the tests with repeated ids rely on. Type wraps the same body as
// one of the further property tables, 0xF121 or 0xF122.
TOfficeArtBytes PropertyTable(std::initializer_list<TProp> Props, uint16_t Type = 0xF00B) {
  TOfficeArtBytes body;
  for (const TProp& p : Props) body.U16(p.Id).I32(p.Value);
  return B().Record(Type, static_cast<uint16_t>(Props.size()), 3, body);
}

// A shape read from the records of its container body.
std::unique_ptr<TOfficeArtShape> ReadShape(const TOfficeArtBytes& Records, vyk::TOfficeObject* Owner = nullptr) {
  auto shape = std::make_unique<TOfficeArtShape>(Owner, TOfficeArtOwnerKind::okPowerPoint);
  auto stream = Records.Stream();
  shape->ReadRecords(*stream, Records.Size());
  return shape;
}

// The type is set by hand after reading because the stream holds just a property table and no
// 0xF00A record, the one that carries a shape type.
std::unique_ptr<TOfficeArtShape> ShapeWith(std::initializer_list<TProp> Props, int32_t Type = 1) {
  auto shape = ReadShape(PropertyTable(Props));
  shape->ShapeType = Type;
  return shape;
}

// An owner that answers texts and colours of its own.
class TFakeOwner : public vyk::TOfficeObject {
 public:
  // The index is logged before it is looked at, so a test can tell a question that was never asked
  // from one answered with an empty text.
  vyk::TOfficeText GetText(int32_t Index) override {
    Asked.push_back(Index);
    vyk::TOfficeText t;
    if (Index == 7) {
      t.Text = u"owner text";
      t.ParagraphRuns.resize(1);
    }
    return t;
  }
  // Red sits in the low byte: 0x00563412 has red 0x12, green 0x34 and blue 0x56, which resolves to
  // the opaque 0xFF123456.
  uint32_t GetColor(int32_t Index) override { return Index == 3 ? 0x00563412u : 0; }
  std::vector<int32_t> Asked;
};

TEST(OfficeArtShape, ClientAnchorsOfBothSizesGiveThePixelRectangle) {
  // The atom holds top, left, right, bottom, and 6 units make a pixel: the second value, 720,
  // gives Left 120 and the first, 1440, gives Top 240. The large form below repeats the numbers in
  // 32 bits, so just the record length (8 or 16 bytes) tells the two apart.
  const auto small = ReadShape(B().Atom(0xF010, B().I16(1440).I16(720).I16(2880).I16(2160)));
  EXPECT_EQ(small->Anchor.Left, 120);
  EXPECT_EQ(small->Anchor.Top, 240);
  EXPECT_EQ(small->Anchor.Right, 480);
  EXPECT_EQ(small->Anchor.Bottom, 360);
  const auto large = ReadShape(B().Atom(0xF010, B().I32(1440).I32(720).I32(2880).I32(2160)));
  EXPECT_EQ(large->Anchor.Left, 120);
  EXPECT_EQ(large->Anchor.Top, 240);
  EXPECT_EQ(large->Anchor.Right, 480);
  EXPECT_EQ(large->Anchor.Bottom, 360);
  // Truncation toward zero.
  const auto negative = ReadShape(B().Atom(0xF010, B().I16(-7).I16(-7).I16(0).I16(0)));
  // -7 / 6 is about -1.17 and becomes -1; rounding down would give -2.
  EXPECT_EQ(negative->Anchor.Left, -1);
  EXPECT_EQ(negative->Anchor.Top, -1);
  // Another length leaves the anchor alone.
  const auto odd = ReadShape(B().Atom(0xF010, B().I16(600).I16(600).I16(600)));
  // Three 16-bit values make 6 bytes, which fits neither form. Had they been read as an anchor,
  // Left would be 600 / 6 = 100.
  EXPECT_EQ(odd->Anchor.Left, 0);
}

TEST(OfficeArtShape, ShapeRecordsFillTheirFields) {
  // The shape type 202 travels in the header's instance field, not in the body, which holds the id
  // and the flags. The unknown record 0x1234 stands before the property tables on purpose: they
  // are found only if the reader skips it by its full length.
  const auto records = B()
                           .Atom(0xF009, B().I32(1).I32(2).I32(3).I32(4))
                           .Record(0xF00A, 202, 2, B().U32(1025).U32(0x0400 | 0x40))
                           .Atom(0xF00F, B().I32(10).I32(20).I32(30).I32(40))
                           .Atom(0x1234, B().U32(99))
                           .Append(PropertyTable({{0x0181, 0x0000FF}}, 0xF121))
                           .Append(PropertyTable({{0x0301, 1030}}, 0xF122));
  const auto shape = ReadShape(records);
  EXPECT_EQ(shape->ShapeId, 1025u);
  EXPECT_EQ(shape->ShapeType, 202);
  EXPECT_TRUE(shape->IsBackground());
  EXPECT_EQ(shape->ShapeFlags & TOfficeArtShape::kFlagFlipH, TOfficeArtShape::kFlagFlipH);
  // Group rectangle and child anchor are stored left, top, right, bottom and taken over undivided,
  // unlike the client anchor with its own order and its units of a sixth of a pixel.
  EXPECT_EQ(shape->GroupRect.Left, 1);
  EXPECT_EQ(shape->GroupRect.Bottom, 4);
  EXPECT_EQ(shape->ChildAnchor.Top, 20);
  EXPECT_EQ(shape->ChildAnchor.Right, 30);
  // The entries of both further tables end up in the one property list, so a lookup such as
  // MasterShapeId need not know which table an entry came from.
  ASSERT_EQ(shape->Properties.size(), 2u);
  EXPECT_EQ(shape->MasterShapeId(), 1030);
}

TEST(OfficeArtShape, ClientDataFillsThePowerPointFields) {
  // The placeholder atom is a signed 32-bit position, a byte for the placement id, a byte for the
  // size and two bytes of filling. The two flags are bits of their bytes, 0x01 in the first atom
  // and 0x04 in the second.
  const auto data = B()
                        .Atom(0x0BC1, B().I32(17))
                        .Atom(0x0BC3, B().I32(-2).U8(13).U8(1).U8(0).U8(0))
                        .Atom(0x041F, B().U32(5))
                        .Atom(0x0BDB, B().U8(0x01))
                        .Atom(0x0BDC, B().U8(0x04));
  const auto shape = ReadShape(B().Container(0xF011, data));
  EXPECT_EQ(shape->OleObjectId, 17);
  EXPECT_EQ(shape->Placeholder.Position, -2);
  EXPECT_EQ(shape->Placeholder.PlacementId, 13);
  EXPECT_EQ(shape->Placeholder.Size, 1);
  EXPECT_TRUE(shape->ClientFlag1);
  EXPECT_TRUE(shape->ClientFlag2);
}

TEST(OfficeArtShape, LTxidTakesTheOwnersTextWhenTheShapeHasNone) {
  TFakeOwner owner;
  // The owner is asked while the records are being read, so it has to be passed in before
  // ReadRecords runs. The paragraph runs come over together with the text.
  const auto shape = ReadShape(PropertyTable({{0x0080, 7}}), &owner);
  EXPECT_EQ(shape->Text, u"owner text");
  EXPECT_EQ(shape->ParagraphRuns.size(), 1u);
  ASSERT_EQ(owner.Asked.size(), 1u);
  // A negative id asks nothing.
  TFakeOwner other;
  ReadShape(PropertyTable({{0x0080, -1}}), &other);
  EXPECT_TRUE(other.Asked.empty());
}

TEST(OfficeArtShape, IsHiddenAnswersByTheLastEntryGetBoolPropByTheLastWithUseBits) {
  // In a boolean property the low 16 bits are values and the high 16 bits say which of them are
  // set. The first entry sets bit 1 (use bit 17); the second has the value bit without its use
  // bit. IsHidden looks at the last entry alone and says no, while GetBoolProp passes over it and
  // finds 1.
  const auto shape = ShapeWith({{0x03BF, 0x00020002}, {0x03BF, 0x00000002}});
  EXPECT_FALSE(shape->IsHidden());
  EXPECT_EQ(shape->GetBoolProp(0x03BF, 1), 1);
  // No entry has use bit 19, so bit 3 is unset, and -1 keeps that apart from an explicit 0.
  EXPECT_EQ(shape->GetBoolProp(0x03BF, 3), -1);
  EXPECT_TRUE(ShapeWith({{0x03BF, 0x00020002}})->IsHidden());
  EXPECT_TRUE(ShapeWith({{0x03BF, 0x04000400}})->IsUserDrawn());
  EXPECT_TRUE(ShapeWith({{0x03BF, 0x00200020}})->IsBehindText());
  // Use bit 21 is on and value bit 5 is off: an explicit no.
  EXPECT_FALSE(ShapeWith({{0x03BF, 0x00200000}})->IsBehindText());
}

TEST(OfficeArtShape, WordArtByTypeAndGeometryTextFlag) {
  EXPECT_TRUE(ShapeWith({}, 150)->IsWordArt());
  EXPECT_FALSE(ShapeWith({}, 135)->IsWordArt());
  // Use bit 30 with value bit 14 off is an explicit no, and it outweighs a type that counts as
  // WordArt by itself.
  EXPECT_FALSE(ShapeWith({{0x00FF, 0x40000000}}, 150)->IsWordArt());
  EXPECT_TRUE(ShapeWith({{0x00FF, 0x40004000}}, 175)->IsWordArt());
  // Behind the text by the second rule: WordArt with fBehindDocument set by GetBoolProp.
  auto wordArt = ShapeWith({{0x03BF, 0x00200020}, {0x03BF, 0}}, 150);
  // The last entry is 0, so the last-entry rule alone would say no. GetBoolProp skips that entry
  // for lack of a use bit and finds the earlier 0x00200020. Once the type is 1 this second rule no
  // longer applies.
  EXPECT_TRUE(wordArt->IsBehindText());
  wordArt->ShapeType = 1;
  EXPECT_FALSE(wordArt->IsBehindText());
}

TEST(OfficeArtShape, ResolveColorByItsFlags) {
  const auto shape = ShapeWith({{0x0181, 0x000000FF}});
  // A top byte of 0xFF means no colour, whatever the lower bytes hold. The result 0 is fully
  // transparent, so it cannot be mistaken for opaque black, 0xFF000000.
  EXPECT_EQ(shape->ResolveColor(static_cast<int32_t>(0xFF123456u), nullptr), 0u);
  EXPECT_EQ(shape->ResolveColor(0x00563412, nullptr), 0xFF123456u);
  // With flag 0x10 the low byte is an index, and 0xF0 stands for the shape's own fill, here 0x0181
  // with the red 0xFF.
  EXPECT_EQ(shape->ResolveColor(0x100000F0, nullptr), 0xFFFF0000u);
  // Flag 0x08 leaves the colour to the owner's table, so without an owner there is nothing to look
  // up.
  EXPECT_EQ(shape->ResolveColor(0x08000003, nullptr), 0u);
  TFakeOwner owner;
  EXPECT_EQ(shape->ResolveColor(0x08000003, &owner), 0xFF123456u);
  // A system index of the platform's table, and an unknown high index as plain RGB.
  EXPECT_EQ(shape->ResolveColor(0x10000005, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(shape->ResolveColor(0x100000FA, nullptr), 0xFFFA0000u);
  // Line colour with the fill colour as fallback.
  EXPECT_EQ(shape->ResolveColor(0x100000F1, nullptr), 0xFFFF0000u);
  // The shape has no 0x01C0 entry: without a fallback id the answer is 0, with 0x0181 as fallback
  // it is the fill's red.
  EXPECT_EQ(shape->ColorProp(nullptr, 0x01C0), 0u);
  EXPECT_EQ(shape->ColorProp(nullptr, 0x01C0, 0x0181), 0xFFFF0000u);
  EXPECT_EQ(vyk::ColorRefToHtml(0x00563412), u"#123456");
}

TEST(OfficeArtShape, AColourNamingItselfEndsAtTheIndirectionLimit) {
  // The fill refers to the fill again, so following it never reaches an RGB value. The limit turns
  // this into 0, no colour, where an unbounded lookup would not end.
  const auto shape = ShapeWith({{0x0181, 0x100000F0}, {0x01C0, 0x100000F7}});
  EXPECT_EQ(shape->ColorProp(nullptr, 0x0181), 0u);
  EXPECT_EQ(shape->ResolveColor(0x100000F1, nullptr), 0u);
}

// The 30 named system colours of the DrawingML reader and the platform's indexes agree.
TEST(OfficeArtShape, SystemColourTableAgreesWithTheNamedColours) {
  // Index 25 is left out because the named colours have no counterpart for it.
  const std::pair<const char16_t*, int32_t> names[] = {
      {u"scrollBar", 0},        {u"background", 1},    {u"activeCaption", 2},     {u"inactiveCaption", 3},
      {u"menu", 4},             {u"window", 5},        {u"windowFrame", 6},       {u"menuText", 7},
      {u"windowText", 8},       {u"captionText", 9},   {u"activeBorder", 10},     {u"inactiveBorder", 11},
      {u"appWorkspace", 12},    {u"highlight", 13},    {u"highlightText", 14},    {u"btnFace", 15},
      {u"btnShadow", 16},       {u"grayText", 17},     {u"btnText", 18},          {u"inactiveCaptionText", 19},
      {u"btnHighlight", 20},    {u"3dDkShadow", 21},   {u"3dLight", 22},          {u"infoText", 23},
      {u"infoBk", 24},          {u"hotLight", 26},     {u"gradientActiveCaption", 27},
      {u"gradientInactiveCaption", 28}, {u"menuHighlight", 29}, {u"menuBar", 30}};
  for (const auto& [name, index] : names) {
    SCOPED_TRACE(platform::StringToUtf8(name));
    EXPECT_EQ(platform::LowerCase(vyk::HtColorToHTML(vyk::OfficeArtSystemColor(index))),
              platform::LowerCase(vyk::SystemColorToHex(name, u"")));
  }
  // 239 is 0xEF, just below the indexes that refer to the shape's own colours. An index the table
  // does not know yields opaque black.
  EXPECT_EQ(vyk::OfficeArtSystemColor(239), 0xFF000000u);
}

TEST(OfficeArtShape, VPositionAnchorTable) {
  struct TCase {
    int32_t RelV;  // -1: absent
    int32_t PosV;  // -1: absent
    TShapeVPositionAnchor Expected;
  };
  const TCase cases[] = {
      {-1, 3, TShapeVPositionAnchor::vaParagraph}, {1, 3, TShapeVPositionAnchor::vaBottomMargin},
      {1, 0, TShapeVPositionAnchor::vaPage},       {1, -1, TShapeVPositionAnchor::vaPage},
      {1, 2, TShapeVPositionAnchor::vaTopMargin},  {2, 3, TShapeVPositionAnchor::vaBottomMargin},
      {2, 1, TShapeVPositionAnchor::vaPage},       {3, 3, TShapeVPositionAnchor::vaParagraph},
      {4, 0, TShapeVPositionAnchor::vaLine},       {9, 0, TShapeVPositionAnchor::vaParagraph},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.RelV) + "/" + std::to_string(c.PosV));
    auto shape = ShapeWith({});
    // An absent property is not the same as a stored 0, so -1 leaves the entry out altogether.
    // That is how a missing 0x0391 beside a 0x0392 of 1 is shown to mean the page.
    if (c.RelV >= 0) shape->Properties.push_back({0x0392, c.RelV, {}});
    if (c.PosV >= 0) shape->Properties.push_back({0x0391, c.PosV, {}});
    EXPECT_EQ(shape->VPositionAnchor(), c.Expected);
  }
}

TEST(OfficeArtShape, SetRelativePositionCentresWordArtOnly) {
  auto shape = ShapeWith({{0x038F, 2}, {0x0390, 1}, {0x0391, 2}, {0x0392, 0}}, 150);
  shape->SetRelativePosition(1, 2, 3, 4);
  // The results are one above the stored 0x0390 (1) and 0x0392 (0), which leaves 0 free for a
  // shape that has no relative position.
  EXPECT_EQ(shape->HRelativeTo, 2);
  EXPECT_EQ(shape->VRelativeTo, 1);
  EXPECT_EQ(shape->RelativeD, 4);
  shape->ShapeType = 1;
  // The same shape is used again so that the second call has old values to clear: RelativeA must
  // go back to 0 and not keep the 1 from before.
  shape->SetRelativePosition(1, 2, 3, 4);
  EXPECT_EQ(shape->HRelativeTo, 0);
  EXPECT_EQ(shape->RelativeA, 0);
  // Here 0x038F is 1 in place of 2, and losing the horizontal centring is enough to drop the
  // vertical part too.
  auto notCentred = ShapeWith({{0x038F, 1}, {0x0390, 1}, {0x0391, 2}, {0x0392, 0}}, 150);
  notCentred->SetRelativePosition(1, 2, 3, 4);
  EXPECT_EQ(notCentred->HRelativeTo, 0);
}

TEST(OfficeArtShape, TextBoxFrameCss) {
  const auto plain = ShapeWith({});
  // The default insets are 5px above and below and 10px at the sides. In a box 10px high the
  // vertical pair would use up the whole height, so it falls to 0 while the side insets stay.
  EXPECT_EQ(vyk::TextBoxFrameCss(plain.get(), 0, 100, 30),
            u"box-sizing:border-box;padding:5px 10px 5px 10px;background-color:#ffffff;overflow-y:hidden;");
  EXPECT_EQ(vyk::TextBoxFrameCss(plain.get(), 0, 100, 10),
            u"box-sizing:border-box;padding:0px 10px 0px 10px;background-color:#ffffff;overflow-y:hidden;");
  EXPECT_EQ(vyk::TextBoxFrameCss(nullptr, 0, 100, 30), u"");
  // Vertical text, a half-transparent red fill, a grown box and no fill at all.
  const auto vertical = ShapeWith({{0x0088, 1}, {0x0181, 0xFF}, {0x0182, 0x8000}});
  // The opacity 0x8000 is half of 0x10000 and becomes the alpha byte 80 behind the colour.
  EXPECT_EQ(vyk::TextBoxFrameCss(vertical.get(), 2, 100, 30),
            u"box-sizing:border-box;padding:0px 0px 0px 0px;background-color:#ff000080;");
  const auto unfilled = ShapeWith({{0x00BF, 0x00020002}, {0x01BF, 0x00100000}, {0x0081, 190500}});
  // The left inset of 190500 is 20px at 9525 units a pixel and comes out as 19; likewise 10
  // becomes 9 and 5 becomes 4 in this call with 1 as second argument. 0x01BF has use bit 20
  // without its value bit, so no background is written.
  EXPECT_EQ(vyk::TextBoxFrameCss(unfilled.get(), 1, 100, 30), u"box-sizing:border-box;padding:4px 9px 4px 19px;");
  const auto picture = ShapeWith({{0x0180, 3}});
  // Fill type 3 is a picture, so no background colour is written. At a width of 10px the side
  // insets are the ones to go.
  EXPECT_EQ(vyk::TextBoxFrameCss(picture.get(), 0, 10, 30),
            u"box-sizing:border-box;padding:5px 0px 5px 0px;overflow-y:hidden;");
}

}  // namespace
}  // namespace tests::office
