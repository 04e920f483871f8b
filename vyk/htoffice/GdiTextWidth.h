// The width of a line of text in an installed face, as the binary Office readers measure
// WordArt and similar text they stretch to a box.
#pragma once

#include <string_view>

namespace vyk {

// Pixels of Text in Face at SizePt points, bold and italic as given, through the
// installed face of that family or its stand-in; 0 when neither is installed or the
// text or the size is empty.
double GdiTextWidthPx(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text);

}  // namespace vyk
