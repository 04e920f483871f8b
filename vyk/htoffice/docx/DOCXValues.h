// Value conversions of the DOCX reader: WordprocessingML lengths (twips, eighths of a
// point, half-points), colours, widths and style ids to CSS text. Every property
// converter goes through these, so all round and format the same way. CSS values are
// built only from parsed numbers, parsed colours and escaped names: no document text
// reaches a declaration as it stands.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
class THtNode;

// The element's w:val as a CSS colour: "auto" is black, anything else goes through the
// colour parser; empty for a colour the parser cannot read.
String DocxColorValue(const THtNode* Element);
// An on/off element's w:val that turns it off: "0", "none", "false" or "off".
bool DocxIsOff(std::u16string_view Value);
// N in decimal digits.
String DocxDecimal(int64_t N);
// A whole decimal number; 0 for any other text.
int32_t DocxWholeNumber(std::u16string_view Text);
// The side a border or margin child stands for (w:start is left, w:end right); empty
// for any other tag.
std::u16string_view DocxSideOf(std::u16string_view Tag);
// A length in whole twips: "<points>pt" (points rounded, halves to even) or a whole
// number; 0 for anything else.
int32_t DocxTwips(std::u16string_view Text);
// DocxTwips of Text over Divisor with at most one decimal; a negative length is 0
// unless AllowNegative.
String DocxTwipsToPt(std::u16string_view Text, int32_t Divisor, bool AllowNegative);
// A line height in twips (or "<n>pt") as "<points>pt"; empty when it gives no height.
String DocxExactLineHeight(std::u16string_view Text);
// The CSS line height of an "atLeast" line rule: the greater of that height and a single
// line (1.2 times the font size); empty where Text is no height.
String DocxAtLeastLineHeight(std::u16string_view Text);
// A section length ("<n>pt" or twips) in whole pixels.
int32_t SectionLengthPx(std::u16string_view Text);
// The part of a style class name after "s_": "_" for a space, "_" and the hexadecimal
// code for every other character that cannot stand in a CSS identifier.
String DocxStyleIdToClass(std::u16string_view StyleId);
// The counter style page numbers of a number format (ST_NumberFormat: "upperRoman",
// "arabicAbjad" ...) print in: "upper-roman", "arabic-abjad" ...; "decimal" for
// decimal, empty for a format pages do not count in here (they print decimal).
String DocxPageNumberStyle(std::u16string_view Format);
// A highlight name (the 16 of the highlight palette, case-sensitive) or CSS colour text
// as a colour; 1 when it does not parse.
uint32_t DocxHighlightColor(std::u16string_view Name);
// The CSS width of a w:w / w:type element; empty when none applies.
String DocxWidthValue(const THtNode* Element);
// A decimal number followed by "%" (digits, at most one point inside).
bool DocxIsPercentText(std::u16string_view Text);
// " <colour> <width>pt" of a border element (w:color, w:sz in eighths of a point);
// the colour is left out when it cannot be read, so the border takes the text colour.
String DocxBorderColorWidth(const THtNode* Element);
// A font name of a document as the inside of a single-quoted CSS font-family value.
String DocxFontFamilyText(std::u16string_view Name);

}  // namespace vyk
