#include "vyk/htoffice/GdiTextWidth.h"

#include <cmath>
#include <memory>
#include <optional>

#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

double GdiTextWidthPx(std::u16string_view Face, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  if (Face.empty() || Text.empty() || !(SizePt > 0) || !std::isfinite(SizePt)) return 0;
  platform::text::TFaceRequest request;
  request.Weight = Bold ? 700 : 400;
  request.Italic = Italic;
  const std::optional<platform::text::TFaceLocation> location = platform::text::FindFace(Face, request);
  if (!location) return 0;
  const std::shared_ptr<const platform::text::TFontFace> face = platform::text::TFontFace::OpenInstalled(*location);
  if (!face) return 0;
  return face->Advance(Text, SizePt * 96 / 72);
}

double FirstFamilyWidth(std::u16string_view List, const std::function<double(std::u16string_view)>& Measure) {
  size_t i = 0;
  while (i < List.size()) {
    while (i < List.size() && (List[i] == u' ' || List[i] == u'\t')) ++i;
    if (i >= List.size()) break;
    String face;
    size_t next = 0;
    if (List[i] == u'"' || List[i] == u'\'') {
      const size_t close = List.find(List[i], i + 1);
      if (close == std::u16string_view::npos) break;
      face = String(List.substr(i + 1, close - i - 1));
      next = List.find(u',', close + 1);
    } else {
      next = List.find(u',', i);
      face = HtTrim(List.substr(i, next == std::u16string_view::npos ? std::u16string_view::npos : next - i));
    }
    if (const double w = Measure(face); w != 0) return w;
    if (next == std::u16string_view::npos) break;
    i = next + 1;
  }
  return 0;
}

double FontListTextWidthPx(std::u16string_view List, double SizePt, bool Bold, bool Italic, std::u16string_view Text) {
  return FirstFamilyWidth(List, [&](std::u16string_view Face) { return GdiTextWidthPx(Face, SizePt, Bold, Italic, Text); });
}

}  // namespace vyk
