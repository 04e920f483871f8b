// THtBitmapGP: the raster canvas's off-screen bitmap: 32-bit premultiplied pixels in
// bottom-up rows (the lowest row in memory is the picture's last), with a surface over
// them that scenes paint on. The bitmap is itself the target a scene names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/PaintTarget.h"
#include "vyk/htcanvas/Bitmap.h"

namespace platform::graphics {
class TSurface;
}

namespace vyk {

class THtCustomPath;

class THtBitmapGP : public THtBitmap, public platform::graphics::TPaintTarget {
  HT_BITMAP_CLASS(THtBitmapGP)
 public:
  // Bitmaps of more pixels than this are refused.
  static constexpr int64_t kMaxPixels = int64_t{1} << 28;

  THtBitmapGP(int32_t AWidth, int32_t AHeight, bool DIB);
  ~THtBitmapGP() override;

  int32_t GetWidth() override { return FWidth; }
  int32_t GetHeight() override { return FHeight; }
  // This bitmap, as the paint target a scene names.
  void* GetCanvas() override;
  // The lowest row in memory; none while the size is 0.
  void* GetBuffer() override;
  // Rectangles in picture rows and columns, clipped; the colour premultiplied.
  void FillRect(const TRect& R, uint32_t Color) override;
  // R of a paint target (surface, graphics object or bitmap) to (0, 0) of the bitmap.
  void CopyFromCanvas(void* Canvas, const TRect& R) override;
  // Into R of a paint target: blended at Alpha when AlphaBlend, else the pixels set
  // at R's rounded corner at their own size.
  void DrawOnCanvas(void* Canvas, const TRectF& R, uint8_t Alpha, bool AlphaBlend) override;
  // Keeps what fits of the content; a size of 0 leaves no pixels. Raises
  // platform::EInOutError for a size beyond kMaxPixels.
  void SetSize(int32_t NewWidth, int32_t NewHeight) override;

  // The move and line records of APath with rounded points, as the clip path the
  // caller goes on to use (ClipPath).
  void ApplyClipPath(const THtCustomPath& APath);
  // The whole content rescaled (linearly) into NewRect of the bitmap itself.
  void ScaleIntoRect(const TRectF& NewRect);

  // The surface over the pixels; none while the size is 0.
  platform::graphics::TSurface* Handle() const { return FSurface.get(); }
  // A scene painted into the bitmap.
  bool Valid = false;
  // Made by ApplyClipPath.
  platform::graphics::TGraphicsPath ClipPath;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint8_t> FBitmap;
  std::unique_ptr<platform::graphics::TSurface> FSurface;
};

// The surface a paint target draws on: a surface itself, a graphics object's target,
// a bitmap's surface; none for anything else.
platform::graphics::TSurface* HtSurfaceOf(platform::graphics::TPaintTarget* Target);

}  // namespace vyk
