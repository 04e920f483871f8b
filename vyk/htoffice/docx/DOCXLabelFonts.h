// Widths of short list labels in the installed fonts (or their stand-ins), in pixels at
// 96 per inch, for the label code that decides whether a label fits its indent.
#pragma once

#include <string_view>

namespace vyk {

// Text in Face at SizePt points; 0 for an empty face or text, a size not above 0, or a
// face that is neither installed nor drawn by a stand-in.
double DocxLabelTextWidth(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text);
// The width in the first family of a font-family list (quoted names allowed, commas
// between) that measures above 0; 0 when none does.
double DocxLabelTextWidthInFamilies(std::u16string_view Families, double SizePt, bool Bold, bool Italic,
                                    std::u16string_view Text);

}  // namespace vyk
