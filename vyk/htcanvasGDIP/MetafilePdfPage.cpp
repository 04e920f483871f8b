#include "vyk/htcanvasGDIP/MetafilePdfPage.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <memory>

#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace vyk {

namespace {

// Canvas pixels are CSS pixels: 96 to the inch, 72 points.
constexpr double kPointsPerPixel = 0.75;
// Pages larger than this (in points, about 14 metres) are not made.
constexpr double kMaxPageSide = 40000;

cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::vector<uint8_t>*>(Closure)->insert(static_cast<std::vector<uint8_t>*>(Closure)->end(), Data,
                                                       Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

// The picture, when the bytes load as a metafile the canvases play.
std::unique_ptr<THtImage> LoadPicture(const std::vector<uint8_t>& Bytes) {
  std::unique_ptr<THtImage> image(THtCanvasGP::ClassInfo.ImageClass()->CreateFromData(THtBytes(Bytes)));
  if (!image || image->ImageFormat != ifMetafile || !image->IsLoaded() || !image->IsVector || image->Width <= 0 ||
      image->Height <= 0)
    return nullptr;
  return image;
}

}  // namespace

bool HtMetafileSizePt(const std::vector<uint8_t>& Bytes, double& Width, double& Height) {
  const std::unique_ptr<THtImage> image = LoadPicture(Bytes);
  if (!image) return false;
  Width = image->Width * kPointsPerPixel;
  Height = image->Height * kPointsPerPixel;
  return true;
}

bool HtMetafilePdfPage(const std::vector<uint8_t>& Bytes, double PageWidth, double PageHeight, double Left,
                       double Top, double Width, double Height, std::vector<uint8_t>& Pdf) {
  Pdf.clear();
  if (!(PageWidth > 0 && PageHeight > 0 && PageWidth <= kMaxPageSide && PageHeight <= kMaxPageSide)) return false;
  if (!(std::isfinite(Left) && std::isfinite(Top) && Width > 0 && Height > 0 && std::isfinite(Width) &&
        std::isfinite(Height)))
    return false;
  const std::unique_ptr<THtImage> image = LoadPicture(Bytes);
  if (!image) return false;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(AppendBytes, &Pdf, PageWidth, PageHeight);
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    return false;
  }
  // The canvas draws in pixels.
  cairo_surface_set_device_scale(pdf, kPointsPerPixel, kPointsPerPixel);
  {
    const auto w = static_cast<int32_t>(std::ceil(PageWidth / kPointsPerPixel));
    const auto h = static_cast<int32_t>(std::ceil(PageHeight / kPointsPerPixel));
    const std::unique_ptr<platform::graphics::TSurface> page = platform::graphics::TSurface::OverVectorSurface(pdf, w, h);
    THtCanvasGP canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, w, h}, static_cast<platform::graphics::TPaintTarget*>(page.get()));
    canvas.BeginScene(scene);
    const auto px = [](double Points) { return static_cast<float>(Points / kPointsPerPixel); };
    canvas.DrawImage(image.get(), {px(Left), px(Top), px(Left + Width), px(Top + Height)}, 1);
    canvas.EndScene();
  }
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  if (!ok) Pdf.clear();
  return ok && !Pdf.empty();
}

}  // namespace vyk
