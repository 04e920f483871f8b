// Small text routines over CSS that the office readers share: font-family values, CSS
// lengths in points, one property's value in a style text, class lists, blank texts,
// style attributes, the style-chain guard of the DOCX style walk and the DOCX setting of
// separate even and odd headers (the font-name escapes are in CssEscape). Plain
// functions; they keep no state.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class THtNode;

// The double quote, & ' ; < > \ { }, every character below 32 and DEL.
bool NeedsCssEscape(char16_t C);
// The first family name of a font-family value; empty for an unclosed or empty quote.
String FirstFontFamily(std::u16string_view Value);
// A length in pt or px as points (px at 0.75pt); false for a sign, a blank inside, an
// exponent, another unit, or a zero written without a point.
bool ParseCssPoints(std::u16string_view Value, double& Points);
// The value of the last declaration of that property (case-sensitive, the whole name),
// trimmed; empty when absent.
String CssPropValue(std::u16string_view StyleText, std::u16string_view Name);
// Only TAB, LF, CR and blanks (true for the empty text).
bool IsBlankText(std::u16string_view Text);
// The node is a footnote float ("float:footnote" style) and the text holds nothing but
// the auto-number mark 2, blanks and no-break spaces.
bool IsFootnoteFloatBlank(const THtNode* Node, std::u16string_view Text);
// The word is a whole blank-separated item of the list.
bool HasClassWord(std::u16string_view List, std::u16string_view Word);
// Appends declarations to the node's "style", with a ";" between when the old text needs one.
void AppendStyle(THtNode* Node, std::u16string_view Declarations);
// The node is the start or one of Visited[0..High]: a basedOn chain that comes back stops.
bool IsInStyleChain(const THtNode* Start, std::span<const THtNode* const> Visited, int32_t High, const THtNode* Node);
// The settings part (its root; null: none) asks for separate even and odd headers:
// w:evenAndOddHeaders present and its w:val not exactly "0", "false" or "off".
bool DocxEvenAndOddHeaders(const THtNode* Settings);

}  // namespace vyk
