// The width of a line of text in an installed face, as the binary Office readers measure
// WordArt and similar text they stretch to a box.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace vyk {

// Pixels of Text in Face at SizePt points, bold and italic as given, through the
// installed face of that family or its stand-in; 0 when neither is installed or the
// text or the size is empty.
double GdiTextWidthPx(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text);

// GdiTextWidthPx and FontListTextWidthPx keeping the fonts they make, for many texts in
// few faces (a sheet's run-on texts).
class TTextWidths {
 public:
  TTextWidths();
  ~TTextWidths();
  double Px(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text);
  double ListPx(std::u16string_view List, double SizePt, bool Bold, bool Italic, std::u16string_view Text);

 private:
  struct TFonts;
  std::unique_ptr<TFonts> FFonts;
};

// The first non-zero width of Text among the faces of a CSS font-family list, left to
// right; a quoted entry runs to its matching quote, and an unclosed quote ends the list.
double FontListTextWidthPx(std::u16string_view List, double SizePt, bool Bold, bool Italic, std::u16string_view Text);
// The walk of FontListTextWidthPx with the measurement of one face given: the first
// non-zero Measure (face) of the list, 0 when none.
double FirstFamilyWidth(std::u16string_view List, const std::function<double(std::u16string_view)>& Measure);

}  // namespace vyk
