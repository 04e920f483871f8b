// The CSS of an XLS workbook's cell formats: an XF record with its FONT record and its
// XFEXT extension becomes the declarations of one class ([MS-XLS] 2.4.353, 2.4.122,
// 2.4.355). Every value the records give is a number turned into CSS here, so nothing
// of the file's text reaches a rule except a font name, which is escaped.
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/SheetPrint.h"

#include <algorithm>
#include <cmath>
#include "vyk/htoffice/sheets/ExcelText.h"
#include "vyk/htoffice/sheets/SheetCss.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// The unit is attached here, so callers pass bare pixel counts and a negative count would keep its
// sign.
String Px(int64_t V) { return platform::AsciiToString(std::to_string(V)) + u"px"; }

// The thin, medium, dashed, dotted and thick lines of BIFF styles 1..5.
constexpr TBiffLine kPlainLines[5] = {
    {u"solid", u"1px"}, {u"solid", u"2px"}, {u"dashed", u"1px"}, {u"dotted", u"1px"}, {u"solid", u"3px"}};

// Styles 1 to 5 come from the table above, so style 5 reads entry 4, a solid 3px line. Style 0 and
// those above 5 go to BiffLineStyle; callers skip a line whose Style comes back empty.
TBiffLine SideLine(int32_t Style) {
  return Style >= 1 && Style <= 5 ? kPlainLines[Style - 1] : BiffLineStyle(Style);
}

// XFEXT property types ([MS-XLS] 2.5.108).
constexpr uint16_t kExtCellFill = 4;
constexpr uint16_t kExtIndent = 18;
// An XFEXT property's header: type and size.
constexpr size_t kExtHeader = 4;

}  // namespace

// The parent index is the upper 12 bits of the word at byte 4; the low four bits are other flags
// and are shifted out. A word of 0xFFF5 gives 0xFFF.
uint16_t TExcelDocument::XFParent(const TExcelRecord& XF) { return static_cast<uint16_t>(XF.Word(4) >> 4); }

// The flag is bit 25 of the four bytes at 14. Long reads missing bytes as 0, so a record too short
// to hold the flag answers false.
bool TExcelDocument::XFHasExt(const TExcelRecord& XF) { return (XF.Long(14) >> 25 & 1) != 0; }

String TExcelDocument::ColorHTML(int64_t Index) const {
  // Indexes 0 to 7 make this negative and fall through to the default palette, as do indexes past
  // the last PALETTE entry.
  const int64_t at = Index - 8;
  if (at >= 0 && at < static_cast<int64_t>(FPalette.size())) return HtColorToHTML(FPalette[static_cast<size_t>(at)]);
  return IndexedColorHTML(Index);
}

// The height at byte 0 is in twips, 15 to a pixel, so 240 becomes 16px. Properties the font does
// not call for are left unset rather than written as normal.
void TExcelDocument::FontToCss(const TExcelRecord& Font, TCSSStyleSet& Css) {
  Css.SetValue(u"font-size", Px(TwipsToPx(Font.Word(0))));
  const uint16_t grbit = Font.Word(2);
  if (grbit & 0x02) Css.SetValue(u"font-style", u"italic");
  if (grbit & 0x08) Css.SetValue(u"text-decoration", u"line-through");
  if (grbit & 0x20) Css.SetValue(u"text-shadow", u"2px 2px 2px #555");
  // An index outside both palettes yields an empty string, and the font then declares no colour at
  // all.
  const String color = ColorHTML(Font.Word(4));
  if (!color.empty()) Css.SetValue(u"color", color);
  if (Font.Word(6) >= 700) Css.SetValue(u"font-weight", u"bold");
  if (Font.Byte(10) != 0) Css.SetValue(u"text-decoration", u"underline");
  switch (Font.Word(8)) {
    case 1:
      Css.SetValue(u"vertical-align", u"super");
      break;
    case 2:
      Css.SetValue(u"vertical-align", u"sub");
      break;
    default:
      break;
  }
  const String name = FontName(Font);
  if (!name.empty()) Css.SetValue(u"font-family", u"'" + CssEscapeFontFamily(name, false) + u"'");
}

// The two layouts differ by one byte: BIFF8 has a flag byte at 15 and its characters from 16,
// while BIFF5 starts the characters at 15, in the workbook's code page. Bit 0 of the flag byte
// selects two-byte characters.
String TExcelDocument::FontName(const TExcelRecord& Font) const {
  String name;
  const size_t size = Font.Data.size();
  if (FIsBiff8) {
    const size_t cch = Font.Byte(14);
    if (Font.Byte(15) & 1) {
      // Both bytes of a character must lie inside the body. Word would return 0 past the end, so
      // without this bound a cut-off record would add null characters to the name.
      for (size_t i = 0; i < cch && 16 + 2 * i + 1 < size; ++i) name += static_cast<char16_t>(Font.Word(16 + 2 * i));
    } else {
      name = XlsByteString(Font.Data, 16, static_cast<int64_t>(cch), true, 0);
    }
  } else {
    name = XlsByteString(Font.Data, 15, Font.Byte(14), false, FCodePage);
  }
  return name;
}

float TExcelDocument::DigitWidthPx() const {
  const TExcelRecord* font = FontByIndex(0);
  // A body under 2 bytes has no height field, so it is treated like a missing font.
  if (!font || font->Data.size() < 2) return SheetDigitPx(0, u"");
  // Twips become points here: a height of 200 is 10.0.
  return SheetDigitPx(font->Word(0) / 20.0, FontName(*font));
}

// The XF's own indentation and fill are set before ApplyXFExt, which sets the same properties from
// the extension. Keep that order, so that the extension has the later word.
void TExcelDocument::XFToCss(int32_t Index, TCSSStyleSet& Css) {
  const TExcelRecord* found = XFRecord(Index);
  if (!found) return;
  const TExcelRecord& xf = *found;
  // Horizontal alignment by alc: general and left write nothing; fill is written
  // deliberately with its semicolon, as the class sheet has always written it.
  static constexpr std::u16string_view kHorizontal[8] = {u"", u"", u"center", u"right", u"center;", u"justify"};
  static constexpr std::u16string_view kVertical[8] = {u"top", u"middle", u"bottom"};
  // Three fields share this byte: horizontal alignment in bits 0 to 2, wrapping in bit 3, vertical
  // alignment in bits 4 to 6. 0x1A gives center, pre-wrap and middle. Both tables have 8 entries,
  // so every 3-bit value is in range and those not listed are empty and write nothing.
  const uint8_t align = xf.Byte(6);
  if (!kHorizontal[align & 7].empty()) Css.SetValue(u"text-align", kHorizontal[align & 7]);
  Css.SetValue(u"white-space", align & 8 ? u"pre-wrap" : u"nowrap");
  if (!kVertical[align >> 4 & 7].empty()) Css.SetValue(u"vertical-align", kVertical[align >> 4 & 7]);
  // The indent level is the low four bits, 10 pixels a level: level 3 gives 30px, and level 0
  // writes nothing.
  if (const int32_t indent = xf.Byte(8) & 0x0F) Css.SetValue(u"padding-left", Px(indent * 10));

  // Left, right, top, bottom.
  static constexpr std::u16string_view kSides[4] = {u"left", u"right", u"top", u"bottom"};
  // Each byte packs two sides, the first in its low four bits: 0x21 at byte 10 means style 1 on
  // the left and 2 on the right.
  const int32_t styles[4] = {xf.Byte(10) & 0x0F, xf.Byte(10) >> 4, xf.Byte(11) & 0x0F, xf.Byte(11) >> 4};
  // Each word likewise packs two colours, one from bit 0 and the other from bit 7.
  const int32_t colors[4] = {xf.Word(12) & 0x3F, xf.Word(12) >> 7 & 0x3F, xf.Word(14) & 0x3F, xf.Word(14) >> 7 & 0x3F};
  bool same = true;
  // The single border declaration needs all four sides to agree in both style and colour; one
  // differing side sends all of them to the per-side branch.
  for (int i = 1; i < 4; ++i) same = same && styles[i] == styles[0] && colors[i] == colors[0];
  if (same) {
    const TBiffLine line = SideLine(styles[0]);
    if (!line.Style.empty())
      Css.SetValue(u"border", String(line.Style) + u" " + String(line.Width) + u" " + ColorHTML(colors[0]));
  } else {
    // Every styled side first gets black. The loop after this one sets the same property for sides
    // with a colour index, so index 0 leaves the black in place.
    for (int i = 0; i < 4; ++i) {
      const String side = u"border-" + String(kSides[i]);
      const TBiffLine line = SideLine(styles[i]);
      if (!line.Style.empty()) {
        Css.SetValue(side + u"-style", line.Style);
        Css.SetValue(side + u"-width", line.Width);
      }
      if (styles[i] > 0) Css.SetValue(side + u"-color", u"black");
    }
    for (int i = 0; i < 4; ++i)
      if (colors[i] != 0) Css.SetValue(u"border-" + String(kSides[i]) + u"-color", ColorHTML(colors[i]));
  }

  // This word is the upper half of the dword XFHasExt reads, so the extension flag is bit 9 here
  // and the fill pattern starts at bit 10. 0x0600 therefore means extended, with pattern 1.
  const uint16_t fill = xf.Word(16);
  // Any non-zero pattern in these bits is shown as a plain background in the colour from the low
  // seven bits of the next word.
  if ((fill >> 10 & 0x1F) != 0) Css.SetValue(u"background-color", ColorHTML(xf.Word(18) & 0x7F));
  if (XFHasExt(xf))
    if (const TExcelRecord* ext = XFExtRecord(Index)) ApplyXFExt(*ext, fill, Css);
  if (const TExcelRecord* font = FontByIndex(xf.Word(0))) FontToCss(*font, Css);
}

// The property count stands at byte 18 and the properties follow from byte 20, each with its own
// size. Properties of other types are stepped over.
void TExcelDocument::ApplyXFExt(const TExcelRecord& Ext, uint16_t FillPattern, TCSSStyleSet& Css) {
  const size_t size = Ext.Data.size();
  const uint32_t count = Ext.Word(18);
  size_t at = 20;
  // The count comes from the file, so the walk also stops once a whole header no longer fits in
  // the body.
  for (uint32_t i = 0; i < count && at + kExtHeader <= size; ++i) {
    const uint16_t type = Ext.Word(at);
    const size_t cb = Ext.Word(at + 2);
    // A size that does not cover its header or runs past the record ends the walk.
    if (cb < kExtHeader || at + cb > size) break;
    const size_t data = at + kExtHeader;
    // 1024 is bit 10, where the pattern begins, so an XF without a pattern takes no background
    // from its extension.
    if (type == kExtCellFill && FillPattern >= 1024) {
      const uint16_t kind = Ext.Word(data);
      // The tint is signed: read as unsigned, a darkening value would turn into a large positive
      // one. -16384 becomes about -0.5 in the theme branch, the only one using it.
      const int16_t tint = static_cast<int16_t>(Ext.Word(data + 2));
      const uint32_t value = Ext.Long(data + 4);
      if (kind == 1) {
        Css.SetValue(u"background-color", IndexedColorHTML(value));
      } else if (kind == 2) {
        // The value holds red in its lowest byte, while HtColorToHTML is given ARGB. Swapping and
        // forcing the alpha turns 0x000000FF into 0xFFFF0000, opaque red.
        Css.SetValue(u"background-color", HtColorToHTML(HtSwapRB(value) | 0xFF000000u));
      } else if (kind == 3 && value < FThemeColors.size()) {
        Css.SetValue(u"background-color", HtColorToHTML(ApplyTint(FThemeColors[value], tint / 32767.0)));
      }
    } else if (type == kExtIndent) {
      // Extension indents count 6 pixels a level, unlike the 10 of the XF's own field: level 5
      // gives 30px.
      Css.SetValue(u"padding-left", Px(int64_t{Ext.Word(data)} * 6));
    }
    // The size includes the header and was checked to be at least 4, so each pass moves forward; a
    // property at 20 with size 20 leads to 40.
    at += cb;
  }
}

}  // namespace vyk
