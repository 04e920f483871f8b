#include "vyk/htcanvasGDIP/GPMeasure.h"

#include <memory>

#include "platform/graphics/GraphicsFont.h"
#include "platform/text/FallbackLayout.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

namespace vyk {

namespace {

struct TSharedMeasure {
  std::mutex Lock;
  std::unique_ptr<TGPMeasure> Measure;

  static TSharedMeasure& Get() {
    static TSharedMeasure instance;
    return instance;
  }
};

}  // namespace

TGPMeasure::TGPMeasure() { SetScale(1); }

void TGPMeasure::SetScale(float S) {
  if (S == 0 || S == fScale) return;
  fScale = S;
}

float TGPMeasure::Measure(std::u16string_view Text, THtFontGP& Font, bool RTL, float Scale) {
  std::lock_guard lock(FLock);
  SetScale(Scale);
  platform::text::TFaceRequest request;
  request.Weight = HtGPBold(Font.Style()) ? 700 : 400;
  request.Italic = Font.Style().Contains(hfsItalic);
  // Unhinted advances scale with the em, so the scale leaves the width alone.
  const auto runs = platform::text::LayOutWithFallback(Text, Font.Font->Face(), request, RTL);
  return static_cast<float>(static_cast<double>(platform::text::LineWidth(runs)) * Font.Height() / 1000);
}

TGPMeasure& SharedMeasure() {
  TSharedMeasure& shared = TSharedMeasure::Get();
  std::lock_guard lock(shared.Lock);
  if (!shared.Measure) shared.Measure = std::make_unique<TGPMeasure>();
  return *shared.Measure;
}

void FreeSharedMeasure() {
  TSharedMeasure& shared = TSharedMeasure::Get();
  std::lock_guard lock(shared.Lock);
  shared.Measure.reset();
}

}  // namespace vyk
