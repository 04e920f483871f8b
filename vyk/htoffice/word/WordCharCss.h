// Character properties of the Word binary format ([MS-DOC] 2.6.1 character sprms)
// written into a style set the caller owns: fonts, sizes, colours, emphasis resolved by
// Word's toggle rules (0x81: the opposite of the style's value), decorations, capitals,
// shadows, highlight, character borders and letter spacing. Each call adds to, replaces
// or removes what earlier calls (the style's, the paragraph mark's) left in the set.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TWordDocument;
struct TCSSStyleSet;
struct TWordFont;
struct TWordPropertyList;

// The toggle context comes from Doc's FParaLevelChars, FRunLevelChars, FEmptyCellChars
// and the five FInherited... fields.
void WordCharPropsToCss(const TWordPropertyList& Props, TWordDocument& Doc, TCSSStyleSet& Css);
// The paragraph-level toggle states that runs resolve against.
void InheritedToggles(const TCSSStyleSet& Css, bool& Bold, bool& Italic, bool& Shadow, bool& Caps, bool& Hidden);
// The font-family value of a font-table entry ("'Arial', Arial, sans-serif"); empty for
// an index outside the table.
String FontFamilyCss(const TWordDocument& Doc, int32_t FontIndex);
String FontFamilyCss(const TWordFont& Font);

}  // namespace vyk
