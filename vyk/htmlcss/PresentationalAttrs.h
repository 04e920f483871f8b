// Readers of presentational HTML attribute values (align, font size, width, height,
// face) that decide the CSS text an attribute becomes, and the named page sizes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"

namespace vyk {

using platform::String;

struct TPageSize {
  std::u16string_view Name;
  float Width;   // mm
  float Height;  // mm
};

constexpr int32_t PageSizeCount = 13;
// The named page sizes; callers find a row by its exact (case-sensitive) name.
extern const TPageSize PageSizes[PageSizeCount];

// The millimetre size of row Index (0 .. PageSizeCount - 1); false outside the table.
bool PageSizeByIndex(int32_t Index, float& Width, float& Height);
// Index of the row named exactly Name; -1 when there is none.
int32_t PageSizeIndex(std::u16string_view Name);

// By the first letter (any case): c center, j justify, r right, x xcenter; else left.
THAlign AlignAttrKind(std::u16string_view Value);
// The font-size keyword of a font element's size attribute; empty when it has no digits.
String FontSizeAttrToKeyword(std::u16string_view Value);
// The CSS text of a width (IsWidth) or height attribute on Tag; empty: no declaration.
// Tags that take no presentational length get Value unchanged.
String PresentationalLengthToCSS(std::u16string_view Value, std::u16string_view Tag, bool IsWidth);
// The font-family text of a face attribute: a list of quoted names and generic families.
String FontFamilyFromFace(std::u16string_view Face);

// Whether attribute text can stand as a declaration value without changing the structure
// of the CSS around it: no ; { } ( ) quotes, backslash, ! or comment opener.
bool CSSAttrValueIsInert(std::u16string_view Value);
// Value as a CSS string in Quote (' or "), with the quote, backslash and line breaks
// escaped so that the string cannot end early.
String CSSQuotedString(std::u16string_view Value, char16_t Quote);

// The url() value of a background attribute: the address in double quotes, with quotes,
// parentheses, backslashes and control characters percent-encoded, so that nothing in it
// can end the url() early.
String CSSAttrURL(std::u16string_view Value);

}  // namespace vyk
