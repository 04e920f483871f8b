#include "vyk/htoffice/GdiTextWidth.h"

#include <cmath>
#include <memory>
#include <optional>

#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"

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

}  // namespace vyk
