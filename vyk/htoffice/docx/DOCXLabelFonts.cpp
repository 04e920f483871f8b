#include "vyk/htoffice/docx/DOCXLabelFonts.h"

#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

double DocxLabelTextWidth(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  if (Face.empty() || Text.empty() || !(SizePt > 0)) return 0;
  return GdiTextWidthPx(Face, SizePt, Bold, Italic, Text);
}

double DocxLabelTextWidthInFamilies(std::u16string_view Families, double SizePt, bool Bold, bool Italic,
                                    std::u16string_view Text) {
  double width = 0;
  std::u16string_view rest = Families;
  while (width == 0 && !rest.empty()) {
    while (!rest.empty() && (rest.front() == u' ' || rest.front() == u'\t')) rest.remove_prefix(1);
    if (rest.empty()) break;
    size_t comma;
    if (rest.front() == u'\'' || rest.front() == u'"') {
      const size_t close = rest.find(rest.front(), 1);
      if (close == std::u16string_view::npos) break;
      width = DocxLabelTextWidth(rest.substr(1, close - 1), SizePt, Bold, Italic, Text);
      comma = rest.find(u',', close + 1);
    } else {
      comma = rest.find(u',');
      width = DocxLabelTextWidth(HtTrim(rest.substr(0, comma)), SizePt, Bold, Italic, Text);
    }
    if (comma == std::u16string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return width;
}

}  // namespace vyk
