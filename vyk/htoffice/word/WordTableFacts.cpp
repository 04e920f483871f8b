// Facts of a table row's properties: its row CSS, cell padding, left offset, alignment
// and right-to-left geometry ([MS-DOC] 2.6.5 table sprms); and the cell shading of the
// row being built.
#include <algorithm>
#include <cstdlib>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordBorders.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kTFCantSplit90 = 0x3403;
constexpr uint16_t kTFCantSplit = 0x3619;
constexpr uint16_t kTFBiDi = 0x560B;
constexpr uint16_t kTDyaRowHeight = 0x9407;
constexpr uint16_t kTTableBorders80 = 0xD605;
constexpr uint16_t kTDxaGapHalf = 0x9602;
constexpr uint16_t kTDxaLeft = 0x9601;
constexpr uint16_t kTCellPaddingDefault = 0xD634;
constexpr uint16_t kTCellPadding = 0xD632;
constexpr uint16_t kTJc90 = 0x5400;
constexpr uint16_t kTJc = 0x548A;
constexpr uint16_t kTDxaAbs = 0x940E;
constexpr uint16_t kTPc = 0x360D;
}  // namespace sprm

// Cell padding beyond 22 inches is not believed.
constexpr int32_t kMaxCellPadding = 31680;

// The entry's signed word when it holds two bytes at least.
bool WordValue(const TWordProperty* P, int32_t& Value) {
  // A missing or too short operand leaves Value as it was, so callers rely on the default they set
  // beforehand.
  if (!P || P->Operand.size() < 2) return false;
  Value = static_cast<int16_t>(P->AsWord());
  return true;
}

bool RtlTable(const TWordPropertyList& List) {
  const TWordProperty* bidi = List.Find(sprm::kTFBiDi);
  return bidi && bidi->IsOne();
}

// The first cell boundary of sprmTDefTable (after the cell count).
int32_t FirstBoundary(const TWordProperty& Def) { return static_cast<int16_t>(Def.Byte(1) | Def.Byte(2) << 8); }

}  // namespace

String TWordPropertyList::TableRowCss() const {
  TWordCssList list;
  for (const TWordProperty& p : Props) {
    if (p.Group() != 4) continue;
    switch (p.Sprm) {
      case sprm::kTFCantSplit90:
      case sprm::kTFCantSplit:
        // A flag that is present but switched off writes nothing, rather than writing the opposite
        // value.
        if (p.IsOne()) SetWordCssValue(list, u"page-break-inside", u"avoid");
        break;
      case sprm::kTFBiDi:
        if (p.IsOne()) SetWordCssValue(list, u"direction", u"rtl");
        break;
      case sprm::kTDyaRowHeight: {
        // Exact and at-least heights alike.
        const int16_t v = static_cast<int16_t>(p.AsWord());
        // Zero stands for an automatic height and writes no rule. The height is signed in the
        // record, and taking the absolute value makes -300 and 300 twips come out as the same CSS
        // height.
        if (v != 0)
          SetWordCssValue(list, u"height", PxText(std::abs(TwipsToPx(v))));
        break;
      }
      case sprm::kTTableBorders80:
        TableBordersCss(p, list);
        break;
      default:
        break;
    }
  }
  String css;
  for (const TCSSStyleSetRec& rec : list)
    if (!rec.Value.empty()) css += rec.Name + u":" + rec.Value + u";";
  return css;
}

// Gives the padding of one cell in twips and tells whether the row states any. Three sources are
// laid over each other from general to specific: half the cell gap for left and right, then the
// row's default padding, then the padding of a cell range. Each one overwrites just the sides it
// names, so the order of the two loops matters.
bool TWordPropertyList::TableCellPadding(int32_t Cell, int32_t& Top, int32_t& Left, int32_t& Bottom,
                                         int32_t& Right) const {
  Top = Left = Bottom = Right = 0;
  bool any = false;
  int32_t gap = 0;
  if (WordValue(Find(sprm::kTDxaGapHalf), gap)) {
    // A negative gap counts as zero but still counts as stated padding, so the result is true.
    Left = Right = std::max(gap, 0);
    any = true;
  }
  const auto apply = [&](const TWordProperty& p) {
    // The operand holds the first cell, the cell limit, a mask of sides, the width's unit and the
    // width. Unit 3 is twips; a width in another unit is passed over.
    if (p.Operand.size() < 6 || p.Byte(3) != 3) return;
    const uint16_t width = static_cast<uint16_t>(p.Byte(4) | p.Byte(5) << 8);
    const int32_t v = width < kMaxCellPadding ? width : kMaxCellPadding;
    // The mask may name several sides at once: 10 is 2 + 8, so a width of 108 sets Left and Right
    // to 108 and keeps Top and Bottom.
    const uint8_t sides = p.Byte(2);
    if (sides & 1) Top = v;
    if (sides & 2) Left = v;
    if (sides & 4) Bottom = v;
    if (sides & 8) Right = v;
    any = true;
  };
  for (const TWordProperty& p : Props)
    if (p.Sprm == sprm::kTCellPaddingDefault) apply(p);
  // The cell range excludes its limit: first 1 and limit 3 cover cells 1 and 2. The default
  // padding above ignores these two bytes.
  for (const TWordProperty& p : Props)
    if (p.Sprm == sprm::kTCellPadding && p.Operand.size() >= 2 && Cell >= p.Byte(0) && Cell < p.Byte(1)) apply(p);
  return any;
}

// The table's left margin in twips, or false when something other than an offset places the table.
// CloseTableRow goes on to TableAlign after a false result, which is why a nonzero justification
// is refused here.
bool TWordPropertyList::TableLeftOffset(bool Floating, int32_t& Offset) const {
  Offset = 0;
  const TWordProperty* def = TableDef();
  if (!def || def->Operand.size() < 3) return false;
  int32_t jc = 0;
  if ((WordValue(Find(sprm::kTJc90), jc) && jc != 0) || (WordValue(Find(sprm::kTJc), jc) && jc != 0)) return false;
  if (Floating) {
    int32_t abs = 0;
    // These four values name positions (centred, right, inside, outside) and are not distances, so
    // they give no offset.
    if (WordValue(Find(sprm::kTDxaAbs), abs) && (abs == -4 || abs == -8 || abs == -12 || abs == -16)) return false;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    // Without padding sprms the cell's default left padding (0.08 inch, 45 twips) is assumed.
    Offset = TableCellPadding(0, top, left, bottom, right) ? -left : -45;
    return true;
  }
  if (Find(sprm::kTPc)) return false;
  int32_t dxaLeft = 0;
  // Both parts are signed: a first boundary of -108 without a left indent gives -108, which moves
  // the table out into the margin.
  Offset = FirstBoundary(*def) + (WordValue(Find(sprm::kTDxaLeft), dxaLeft) ? dxaLeft : 0);
  return true;
}

int32_t TWordPropertyList::TableAlign() const {
  int32_t jc = 0;
  // The older justification is read only when the newer one holds no word. If neither does, jc
  // keeps its 0.
  if (!WordValue(Find(sprm::kTJc), jc)) WordValue(Find(sprm::kTJc90), jc);
  if (jc != 1 && jc != 2) return 0;
  if (jc == 2 && RtlTable(*this)) return 0;
  return jc;
}

// Placement for a right-to-left table, with Left in twips. Both outputs are zeroed first, so a
// left-to-right table returns false with zeros, and a justification other than 1 or 2 is reported
// as 0.
bool TWordPropertyList::TableRtlGeometry(int32_t& Jc, int32_t& Left) const {
  Jc = Left = 0;
  if (!RtlTable(*this)) return false;
  int32_t jc = 0;
  if (WordValue(Find(sprm::kTJc90), jc) && (jc == 1 || jc == 2)) Jc = jc;
  const TWordProperty* def = TableDef();
  if (def && def->Operand.size() > 2) Left = FirstBoundary(*def);
  int32_t dxaLeft = 0;
  if (WordValue(Find(sprm::kTDxaLeft), dxaLeft)) Left += dxaLeft;
  return true;
}

namespace {

// Each td child of Row takes the next Size-byte record of the operand.
template <typename TColors>
void ShadeCells(THtNode* Row, const TWordProperty& Property, size_t Size, TColors Colors) {
  if (!Row) return;
  const std::vector<uint8_t>& op = Property.Operand;
  size_t at = 0;
  for (int32_t i = 0; i < Row->Count(); ++i) {
    THtNode* cell = Row->GetNode(i);
    // Text between the cells takes no record, so records stay in step with the td elements.
    if (!cell || cell->Tag() != u"td") continue;
    if (op.size() < at + 2) break;
    uint8_t record[10] = {};
    // A short last record is filled up with zeros: with Size 10 and 14 bytes, the second cell gets
    // 4 real bytes and 6 zeros. Size must not exceed the 10 bytes of the buffer.
    std::copy_n(op.begin() + static_cast<std::ptrdiff_t>(at), std::min(Size, op.size() - at), record);
    at += Size;
    String style = cell->GetAttribute(u"style");
    for (const String& color : Colors(std::span<const uint8_t>(record, Size)))
      if (!color.empty()) style += u"background: " + color + u";";
    cell->SetAttr(u"style", style);
  }
}

}  // namespace

void TWordDocument::CellShd80Css(const TWordProperty& Property) {
  // FNode must be the tr when this runs; CloseTableRow calls it at that point of its climb.
  ShadeCells(FNode, Property, 2, [](std::span<const uint8_t> R) {
    const uint16_t shd = static_cast<uint16_t>(R[0] | R[1] << 8);
    // Bits 0 to 4 are the fore colour, 5 to 9 the back colour and the upper six the pattern:
    // 0x0446 gives 6, 2 and 1. An index of 31 counts as no colour.
    const uint32_t fore = shd & 0x1F;
    const uint32_t back = (shd >> 5) & 0x1F;
    const uint16_t ipat = static_cast<uint16_t>(shd >> 10);
    // A pattern of a known colour shows as its share of it over the back colour (white
    // when automatic), as ShdColor draws the newer records.
    const int32_t share = ShadingPatternShare(ipat);
    uint32_t foreRef = 0;
    uint32_t backRef = 0xFFFFFF;
    if (share >= 0 && back != 31 && IcoColorRef(fore, foreRef)) {
      IcoColorRef(back, backRef);
      return std::vector<String>{RgbColorText(BlendShading(foreRef, backRef, share))};
    }
    // The back colour comes last, so a valid one wins.
    return std::vector<String>{fore != 31 ? IcoColor(fore) : String(), back != 31 ? IcoColor(back) : String()};
  });
}

void TWordDocument::CellShdCss(const TWordProperty& Property) {
  ShadeCells(FNode, Property, 10, [](std::span<const uint8_t> R) { return std::vector<String>{ShdColor(R)}; });
}

}  // namespace vyk
