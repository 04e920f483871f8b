// Text on the render target: glyph runs filled with a brush, and layouts drawn through
// a renderer of the target's own.
#include <cairo.h>

#include <vector>

#include "platform/graphics/GraphicsFont.h"
#include "vyk/htcanvasDX/DXTarget.h"
#include "vyk/htcanvasDX/DXWriteLayout.h"

namespace vyk {

namespace {

// The runs of a layout onto the target, each in its effect's brush or the default one.
class TTargetRenderer : public IDWTextRenderer {
 public:
  // Both references must outlive the renderer; DrawTextLayout keeps it on its own stack for the
  // length of one Layout.Draw call.
  TTargetRenderer(TDXRenderTarget& ATarget, const TDXBrush& ABrush) : FTarget(ATarget), FBrush(ABrush) {}

  bool IsPixelSnappingDisabled(void*) override { return false; }
  TAffine GetCurrentTransform(void*) override { return FTarget.Transform(); }
  float GetPixelsPerDip(void*) override { return 1; }
  HRESULT DrawGlyphRun(void*, float X, float Y, TDWriteMeasuringMode, const TDWriteGlyphRun& Run,
                       const TDWriteGlyphRunDescription&, const std::shared_ptr<TDXBrush>& Effect) override {
    // The run's own effect brush wins; a run without one takes the brush given to DrawTextLayout.
    FTarget.DrawGlyphRun({X, Y}, Run, Effect ? *Effect : FBrush);
    return 0;
  }
  HRESULT DrawUnderline(void*, float, float, float, const std::shared_ptr<TDXBrush>&) override { return 0; }
  HRESULT DrawStrikethrough(void*, float X, float Y, const TDWriteStrikethrough& S,
                            const std::shared_ptr<TDXBrush>& Effect) override {
    // S.offset places the middle of the line relative to the baseline, so half the thickness is
    // taken off to get the top edge: Y 20, offset -5 and thickness 2 fill from 14 to 16.
    FTarget.FillRectangle({X, Y + S.offset - S.thickness / 2, S.width, S.thickness}, Effect ? *Effect : FBrush);
    return 0;
  }
  HRESULT DrawInlineObject(void*, float, float) override { return 0; }

 private:
  TDXRenderTarget& FTarget;
  const TDXBrush& FBrush;
};

}  // namespace

void TDXRenderTarget::DrawGlyphRun(TPointD BaselineOrigin, const TDWriteGlyphRun& Run, const TDXBrush& Brush) {
  // Written as !(size > 0) so that a NaN size is turned away too. Ready() comes last, so the
  // context is prepared only for a run that has something to draw.
  if (Run.glyphIndices.empty() || !Run.fontFace || !(Run.fontEmSize > 0) || !Ready()) return;
  cairo_font_face_t* face = Run.fontFace->DrawFont().FontFace();
  if (!face) return;
  const std::vector<TPointD> origins = DWriteGlyphOrigins(Run, BaselineOrigin.X, BaselineOrigin.Y);
  std::vector<cairo_glyph_t> glyphs(origins.size());
  // The array is sized by the origins but also indexes the run's glyphs, so there must not be more
  // origins than glyph indices.
  for (size_t g = 0; g < glyphs.size(); ++g) glyphs[g] = {Run.glyphIndices[g], origins[g].X, origins[g].Y};
  // The save and restore bracket only the font settings. In cairo the current path is not part of
  // the saved state, so the outlines added below are still there for Fill after the restore.
  cairo_save(FContext);
  cairo_set_font_face(FContext, face);
  cairo_set_font_size(FContext, Run.fontEmSize);
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting the outlines and metrics are not fitted to the pixel grid, so the glyphs stay
  // at the origins computed above.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(FContext, options);
  cairo_font_options_destroy(options);
  cairo_glyph_path(FContext, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_restore(FContext);
  // Text keeps its own antialiasing whatever the target's mode for shapes is.
  const cairo_antialias_t shapes = cairo_get_antialias(FContext);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_GRAY);
  Fill(Brush);
  cairo_set_antialias(FContext, shapes);
}

void TDXRenderTarget::DrawTextLayout(TPointD Origin, TDWriteTextLayout& Layout, const TDXBrush& Brush) {
  TTargetRenderer renderer(*this, Brush);
  Layout.Draw(nullptr, renderer, static_cast<float>(Origin.X), static_cast<float>(Origin.Y));
}

}  // namespace vyk
