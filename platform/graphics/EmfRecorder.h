// TEmfRecorder: follows a graphics object drawing on a page's pixels and writes the
// drawing as enhanced-metafile records. Opaque solid fills, plain strokes under an
// even scale, glyph runs on one baseline and rectangle or path clips become vector
// records; everything else (gradients, pictures, translucent or dashed drawing) becomes
// a bitmap record of the drawn pixels it changed, laid over white.
#pragma once

#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Graphics.h"

namespace platform::graphics {

class TEmfRecorder : public TGraphicsListener {
 public:
  // Pixels is the surface the graphics object draws on; both outlive the recorder.
  TEmfRecorder(TEmfWriter& Writer, TSurface& Pixels) : FWriter(Writer), FPixels(Pixels) {}

  void StateSaved() override;
  void StateRestored(size_t Levels) override;
  void ClipReset() override;
  void ClipIntersected(const TRectD& R, const TAffine& M) override;
  void ClipIntersected(const TGraphicsPath& Path, const TAffine& M) override;
  void PathFilled(const TPaint& Paint, const TGraphicsPath& Path, const TAffine& M) override;
  void PathStroked(const TStrokeStyle& Style, const TGraphicsPath& Path, const TAffine& M) override;
  void GlyphsDrawn(const TGraphicsFont& Font, std::span<const uint32_t> Glyphs, std::span<const TPointD> Origins,
                   const TPaint& Paint, const TAffine& M) override;
  void PixelsChanged(const TRectD& DeviceBox) override;

 private:
  TEmfWriter& FWriter;
  TSurface& FPixels;
};

}  // namespace platform::graphics
