// The path rules of EPUB books: which references point outside the book, how a
// package name is normalised, percent-decoded and compared, and the directory of one
// name seen from another. A normalised name never climbs above the package's root.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Empty, or data:, cid:, file:, //, http:// or https:// (letter case ignored).
bool IsExternalReference(std::u16string_view S);
// Backslashes become "/", "." and empty segments go, ".." drops the segment before it
// (nothing at the start); a trailing "/" stays. A name without "/" is unchanged.
String NormalizeZipPath(std::u16string_view Path);
// Runs of %XX decoded as UTF-8; a run that is no UTF-8 stays as written.
String PercentDecode(std::u16string_view Name);
// How many path segments, from the end, the two names share (letter case counts).
int32_t CommonTrailingSegments(std::u16string_view A, std::u16string_view B);
// The directory of Target seen from the directory Base: the leading directories both
// share (letter case ignored) go, and one "../" stands for each one left in Base.
String RelativeDirectory(std::u16string_view Base, std::u16string_view Target);

// Appends a book's style text to a style element's text: "</" is written "<\/" (the
// same in CSS), so that the book cannot end the element.
void AppendStyleText(String& Styles, std::u16string_view Text);

}  // namespace vyk
