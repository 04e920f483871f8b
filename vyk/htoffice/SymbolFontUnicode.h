// What a symbol font's characters mean in Unicode (Symbol by its table, Wingdings by
// its code map, Wingdings 2 and 3 by theirs). Deliberately whether or not a face of
// the name is installed: the stand-ins (Standard Symbols PS for Symbol) lack the
// private-use codes Word stores (U+F0B7 for its bullet), which then draw blank, and the
// meaning draws the same in any face that has it.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The Unicode character FontName shows for Ch (U+F020..U+F0FF, or the same code below
// 256 as Word stores it in a symbol-font run); 0 when the font or the code has none.
char32_t SymbolFontUnicode(std::u16string_view FontName, char16_t Ch);
// A label in a symbol font as what it shows: its characters
// above the space as Unicode references (one without a meaning as a bullet) in a span
// of a face that has them. Empty for any other font or a text of spaces.
String SymbolTextUnicodeSpan(std::u16string_view FontName, std::u16string_view Text);
// The face that draws a mapped symbol character.
std::u16string_view SymbolUnicodeFace(char32_t Ch);
// A bullet's character as text in the bullet's colour: the geometric shapes whose default
// is emoji presentation (Wingdings' round bullet maps to U+26AB) become their text twins
// (U+25CF), which a colour emoji face does not draw black; any other stays.
char32_t TextBulletCharacter(char32_t Ch);

}  // namespace vyk
