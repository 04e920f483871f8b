#include "vyk/htcanvasDX/ImageDX.h"

#include "platform/graphics/Surface.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvasGDIP/ImageGP.h"

namespace vyk {

HT_IMAGE_CLASS_IMPL(THtImageDX, THtImage);

THtImageDX::THtImageDX() = default;

THtImageDX::~THtImageDX() = default;

platform::TStream* THtImageDX::GetStream() { return FStream.get(); }

void THtImageDX::LoadFromBytes(const THtBytes& ABytes) {
  THtImage::LoadFromBytes(ABytes);
  if (ABytes.empty()) return;
  FStream = std::make_unique<platform::TMemoryStream>(ABytes);
  if (ImageFormat == ifSVG) return;
  const std::unique_ptr<THtBitmapData> data = DecodeBitmapData(ABytes);
  if (!data) return;
  std::shared_ptr<platform::graphics::TSurface> pixels = HtSurfaceFromBitmapData(*data);
  if (!pixels) return;
  Width = pixels->Width();
  Height = pixels->Height();
  Source = std::move(pixels);
  D2DBitmap.reset();
  Loaded = true;
}

}  // namespace vyk
