// Symbol fonts in word-processing and presentation documents: their names, their
// character maps to real Unicode characters (the text shows when the font is not
// installed), spans that name the font around symbol characters, and the script class
// of characters and texts (a document's Latin or complex-script font).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// 224 code points, for font codes 0x20..0xFF; 0 for none.
using TSymbolFontTable = const char32_t*;

// The Unicode character of a Symbol-font character, in its private-use form
// (U+F020..U+F0FF) or its plain form (0x20..0xFF); any other character unchanged.
char16_t SymbolToUnicode(char16_t Code);
// The names of the symbol fonts (symbol, wingdings, webdings ...), letter case ignored.
bool IsSymbolFontName(std::u16string_view Name);
// The table of Wingdings 2, Wingdings 3, Webdings, or Monotype Sorts and ZapfDingbats
// (one table): the name is cut at its first comma, stripped of quotes and trimmed first.
// None for any other font.
TSymbolFontTable SymbolFontTable(std::u16string_view FontName);
// The font code of a character: U+F020..U+F0FF less 0xF000, 33..159 and 161..255
// themselves, else 0.
int32_t SymbolCode(char16_t Ch);
// Text with the characters of a symbol font that has a table replaced by their
// Unicode characters, while the font is known not to be installed; else Text itself.
String SymbolFontToUnicodeText(std::u16string_view FontName, const String& Text);
// One symbol character in a span that names its font: codes below 256 as their
// private-use form.
String SymbolCharSpan(std::u16string_view FontName, int32_t Code);
// Text holds a symbol character and otherwise nothing above the space.
bool IsSymbolOnlyText(std::u16string_view FontName, std::u16string_view Text);
// The whole text in one span that names its font, its symbol characters as
// character references.
String SymbolTextSpan(std::u16string_view FontName, std::u16string_view Text);
// The private-use codes that show as empty boxes.
bool IsSymbolBoxSlot(char16_t Ch);
// Text with its Symbol-font private-use codes (U+F020..U+F0FF) as what they show: the
// box slots as U+25A1, the others through SymbolToUnicode; other characters unchanged.
// For text in a font that is not a symbol font, where no installed face draws them.
String SymbolPrivateUseToUnicode(std::u16string_view Text);
// The text of a run in FontName, a font that is no symbol font and is known not to be
// installed, whose characters above the space are all private-use codes of printable
// ASCII (U+F021..U+F07E, as Word stores the text of a font without Unicode, a barcode
// font's "*1621563*"): those codes as the characters they were typed as; else Text
// itself. No face draws the private-use codes, which showed as empty boxes.
String NonUnicodeFontText(std::u16string_view FontName, std::u16string_view Text);
// 0 neutral, 1 regular, 2 complex script.
int32_t CharScriptClass(char16_t Ch);
// The class of the first character that is not neutral before the first field start
// (U+0013); 1 when there is none.
int32_t TextScriptClass(std::u16string_view Text);

}  // namespace vyk
