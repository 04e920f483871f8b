/*
 * Turns raw border bytes into CSS shorthand text and keeps ordered name and value lists for it.
 * Brc80Css and CellBrcCss read the short layout, with width, type and colour index in bytes 0 to
 * 2, while BrcCss reads a longer one with the colour first, the width in byte 4 and the type in
 * byte 5. TableBordersCss cuts two short borders out of a table operand, formats them with
 * CellBrcCss and stores the results through SetWordCssValue.
 */
#include "vyk/htoffice/word/WordBorders.h"

#include <algorithm>

#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// brcType values ([MS-DOC] 2.9.17): 3 double, 6 dotted, 7-9 dashes; all others solid.
std::u16string_view StyleWord(uint8_t BrcType) {
  switch (BrcType) {
    case 3:
      return u"double";
    case 6:
      return u"dotted";
    case 7:
    case 8:
    case 9:
      return u"dashed";
    default:
      return u"solid";
  }
}

// A missing byte reads as 0, so an operand too short to hold a type falls into the "no border"
// case.
uint8_t At(std::span<const uint8_t> Bytes, size_t Index) { return Index < Bytes.size() ? Bytes[Index] : 0; }

}  // namespace

void SetWordCssValue(TWordCssList& List, std::u16string_view Name, const String& Value) {
  for (TCSSStyleSetRec& rec : List) {
    if (rec.Name == Name) {
      rec.Value = Value;
      return;
    }
  }
  List.push_back({String(Name), Value});
}

bool Brc80IsNil(std::span<const uint8_t> Operand) {
  return Operand.size() >= 2 && (Operand[1] == 0 || (Operand[0] == 0xFF && Operand[1] == 0xFF));
}

int32_t Brc80Space(std::span<const uint8_t> Operand) {
  if (Operand.size() < 4 || Brc80IsNil(Operand)) return 0;
  return Operand[3] & 0x1F;
}

String Brc80Css(const TWordProperty& Property) {
  const std::span<const uint8_t> op(Property.Operand);
  // Brc80IsNil answers false for a one-byte operand, so the type test through At is what rejects
  // it.
  if (At(op, 1) == 0 || Brc80IsNil(op)) return {};
  // Widths are eighths of a point with a floor of 2: 0 and 1 both give 0.25, and 6 gives 0.75.
  const double width = std::max<int32_t>(At(op, 0), 2) / 8.0;
  return String(StyleWord(At(op, 1))) + u" " + IcoColor(At(op, 2)) + u" " + HtFloatToStr(width, 2) + u"pt";
}

String BrcCss(std::span<const uint8_t> Brc) {
  const uint8_t type = At(Brc, 5);
  if (type == 0 || type == 255) return {};
  String css(StyleWord(type));
  if (At(Brc, 3) != 0)
    css += u" black";
  else
    css += u" " + RgbColorText(At(Brc, 0) | At(Brc, 1) << 8 | At(Brc, 2) << 16);
  // Art borders (64 and above) give their width in points, the others in eighths.
  if (type < 64)
    css += u" " + HtFloatToStr(At(Brc, 4) / 8.0, 2) + u"pt";
  else
    css += u" " + HtFloatToStr(At(Brc, 4), 1) + u"pt";
  return css;
}

String CellBrcCss(std::span<const uint8_t> Brc80) {
  const uint8_t type = At(Brc80, 1);
  if (type == 0 || (At(Brc80, 0) == 0xFF && type == 0xFF)) return {};
  String css(StyleWord(type));
  css += u" ";
  const String color = IcoColor(At(Brc80, 2));
  if (!color.empty()) css += color + u" ";
  return css + HtFloatToStr(std::max<int32_t>(At(Brc80, 0), 2) / 8.0, 2) + u"pt";
}

void TableBordersCss(const TWordProperty& Property, TWordCssList& List) {
  const std::span<const uint8_t> op(Property.Operand);
  const auto set = [&](size_t Offset, std::u16string_view A, std::u16string_view B) {
    // An operand that ends early skips the pair, leaving any values already in the list.
    if (Offset + 4 > op.size()) return;
    const String css = CellBrcCss(op.subspan(Offset, 4));
    if (css.empty()) return;
    SetWordCssValue(List, A, css);
    SetWordCssValue(List, B, css);
  };
  // Of the six Brc80 only the inside ones (horizontal at 16, vertical at 20) are used.
  set(16, u"border-top", u"border-bottom");
  set(20, u"border-left", u"border-right");
}

}  // namespace vyk
