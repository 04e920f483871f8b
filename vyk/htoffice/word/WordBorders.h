// Border values of the Word binary format's border structures ([MS-DOC] 2.9.16 Brc80,
// 2.9.15 Brc) written as CSS border shorthands, and the inside borders of a table's
// border array. The readers never fail: a short operand gives no border.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

// name=value entries in the order they were first set; setting again replaces in place.
using TWordCssList = std::vector<TCSSStyleSetRec>;
void SetWordCssValue(TWordCssList& List, std::u16string_view Name, const String& Value);

// At least 2 bytes, and brcType 0 or the first two bytes both 0xFF.
bool Brc80IsNil(std::span<const uint8_t> Operand);
// dptSpace in points; 0 for a short or nil operand.
int32_t Brc80Space(std::span<const uint8_t> Operand);
// A paragraph border from a Brc80: "solid #000000 .5pt"; empty for none.
String Brc80Css(const TWordProperty& Property);
// A cell border from an 8-byte Brc: "solid #ff0000 .75pt"; empty for none.
String BrcCss(std::span<const uint8_t> Brc);
// A cell or table border from a Brc80: "dashed .25pt"; empty for none.
String CellBrcCss(std::span<const uint8_t> Brc80);
// border-top/-bottom from the inside-horizontal Brc80 of a sprmTTableBorders80 operand,
// border-left/-right from the inside-vertical one.
void TableBordersCss(const TWordProperty& Property, TWordCssList& List);

}  // namespace vyk
