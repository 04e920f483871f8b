#include "tests/vyk/htcanvas/FaceCanvas.h"

#include <algorithm>

#include "platform/text/Coverage.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/FastStringList.h"

namespace tests {

using namespace vyk;

HT_CANVAS_CLASS_IMPL(TFaceCanvas, THtCanvas, TFaceCanvasClass);
HT_FONT_CLASS_IMPL(TFaceFont, THtFont, TFaceFontClass);

THtStringList* TFaceCanvasClass::AllFonts() const {
  static THtStringList fonts(1024, false);
  return &fonts;
}

void TFaceCanvasClass::GetFonts(TFastStringList& List) const {
  for (const std::u16string& family : platform::text::InstalledFamilies()) List.Add(family);
}

THtFontClass TFaceCanvasClass::FontClass() const { return &TFaceFont::ClassInfo; }

float TFaceCanvasClass::MeasureString(const String& s, THtFont* Font, const THtTextStyle&, float Scale,
                                      int32_t AFirstChar, int32_t ALength) const {
  auto* font = dynamic_cast<TFaceFont*>(Font);
  const int64_t first = std::max(AFirstChar, 1) - 1;
  if (!font || first >= static_cast<int64_t>(s.size())) return 0;
  const int64_t available = static_cast<int64_t>(s.size()) - first;
  const int64_t count = ALength < 0 ? available : std::min<int64_t>(ALength, available);
  return font->Advance(std::u16string_view(s).substr(static_cast<size_t>(first), static_cast<size_t>(count))) * Scale;
}

TFaceFont::TFaceFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
    : THtFont(AOwner, AFamily, AHeight, AStyle) {
  if (auto location = platform::text::FindFace(FFamily, Request())) Face = platform::text::TFontFace::OpenInstalled(*location);
  if (Face) SpaceWidth = static_cast<float>(Face->Advance(u" ", FHeight));
}

platform::text::TFaceRequest TFaceFont::Request() const {
  platform::text::TFaceRequest request;
  request.Weight = Weight();
  request.Italic = FStyle.Contains(hfsItalic);
  return request;
}

float TFaceFont::Advance(std::u16string_view Text) const {
  if (!Face) return 0;
  double width = 0;
  for (const auto& run : platform::text::SplitByCoverage(Text, Face, Request()))
    width += run.Face->Advance(Text.substr(static_cast<size_t>(run.Offset), static_cast<size_t>(run.Count)), FHeight);
  return static_cast<float>(width);
}

THtRunFaces TFaceFont::FallbackRunFaces(const String& s, int32_t Start, int32_t Count, TObject*) {
  THtRunFaces faces;
  if (!Face) return faces;
  const std::u16string_view text = std::u16string_view(s).substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Count));
  float x = 0;
  for (const auto& run : platform::text::SplitByCoverage(text, Face, Request())) {
    THtRunFace face;
    face.Offs = run.Offset;
    face.Count = run.Count;
    if (run.Fallback) face.Family = platform::Utf8ToString(run.Face->FamilyName());
    face.Color = run.Face->Color();
    face.X = x;
    face.W = static_cast<float>(
        run.Face->Advance(text.substr(static_cast<size_t>(run.Offset), static_cast<size_t>(run.Count)), FHeight));
    x += face.W;
    faces.push_back(std::move(face));
  }
  return faces;
}

THtFont* TFacePainter::FallbackFont(const THtFallbackSeg& Seg, const String&, int32_t& Face) {
  Face = -1;
  THtFont* font = FMeter->Owner()->GetFont(Seg.Family, FMeter->Height(), FMeter->Style());
  return static_cast<TFaceFont*>(font)->Face ? font : nullptr;
}

bool TFacePainter::CanRender(THtFont* Font, int32_t, const String& Text) {
  auto* font = static_cast<TFaceFont*>(Font);
  return font->Face && platform::text::FaceHoldsText(*font->Face, Text);
}

float TFacePainter::MeasurePiece(THtFont* Font, int32_t, bool, const String& Text) {
  auto* font = static_cast<TFaceFont*>(Font);
  return font->Face ? static_cast<float>(font->Face->Advance(Text, font->Height())) : 0;
}

}  // namespace tests
