// TGraphics: a drawing context on a surface, standing in for a desktop graphics
// object: a world transform, a clip, smoothing, compositing and interpolation modes,
// all saved and restored together by tokens, and fills, strokes, pictures and glyph
// runs through cairo.
//
// Pixels cover whole units: pixel (i, j) spans i to i + 1 and j to j + 1. Anti-aliased
// drawing covers what the geometry covers, so a filled rectangle on whole coordinates
// covers whole pixels and a one-unit line needs half-unit coordinates to cover one
// column. Aliased drawing (smoothing off) and clipping take a pixel when its centre
// falls inside, the centres counted on whole coordinates as the desktop's aliased
// drawing counts them: a line on x = 10 is column 10, a clip from 9.5 to 14.5 keeps
// columns 10 to 14. Pictures map their edges onto pixel edges.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/PaintTarget.h"

struct _cairo;

namespace platform::graphics {

class TSurface;
class TPaint;
class TGraphicsPath;
class TGraphicsFont;
struct TStrokeStyle;

enum class TSmoothing : uint8_t { None, AntiAlias, AntiAlias8x8 };

// A corner of a shaded triangle: its place in user space and its colour, each channel
// 0 to 0xFF00 as a desktop's gradient vertices carry them.
struct TMeshVertex {
  double X = 0, Y = 0;
  uint16_t Red = 0, Green = 0, Blue = 0;
};

// Three indexes into the vertices.
struct TMeshTriangle {
  uint32_t A = 0, B = 0, C = 0;
};
enum class TCompositing : uint8_t { SourceOver, SourceCopy };
enum class TInterpolation : uint8_t { Default, Bilinear, HighQuality, NearestNeighbor };

// A 5 x 5 matrix applied to a picture's straight colours (row vector r, g, b, a, 1,
// values 0 to 1) while it is drawn.
struct TColorMatrix {
  float M[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};

  // The identity except, at most, the alpha scale M[3][3].
  bool OnlyScalesAlpha() const;
};

// Told of what a graphics object draws, after it drew it, in its own terms with the
// transform that applied: a metafile writer follows a drawing so.
class TGraphicsListener {
 public:
  virtual ~TGraphicsListener() = default;
  virtual void StateSaved() = 0;
  // Levels saved states were dropped.
  virtual void StateRestored(size_t Levels) = 0;
  virtual void ClipReset() = 0;
  virtual void ClipIntersected(const TRectD& R, const TAffine& M) = 0;
  virtual void ClipIntersected(const TGraphicsPath& Path, const TAffine& M) = 0;
  virtual void PathFilled(const TPaint& Paint, const TGraphicsPath& Path, const TAffine& M) = 0;
  virtual void PathStroked(const TStrokeStyle& Style, const TGraphicsPath& Path, const TAffine& M) = 0;
  virtual void GlyphsDrawn(const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                           std::span<const TPointD> Origins, const TPaint& Paint, const TAffine& M) = 0;
  // Any other drawing: the device box whose pixels it may have changed.
  virtual void PixelsChanged(const TRectD& DeviceBox) = 0;
};

class TGraphics : public TPaintTarget {
 public:
  // Draws on Target, which outlives it; no clip, the identity transform, smoothing on.
  explicit TGraphics(TSurface& Target);
  ~TGraphics() override;
  TGraphics(const TGraphics&) = delete;
  TGraphics& operator=(const TGraphics&) = delete;

  TSurface& Target() const { return FTarget; }

  // --- state ---
  // A token for Restore; the state comprises transform, clip and modes.
  uint32_t Save();
  // Returns to the state saved under Token, dropping every state saved after it; an
  // unknown token changes nothing.
  void Restore(uint32_t Token);
  void SetTransform(const TAffine& M);
  const TAffine& Transform() const { return FState.Transform; }
  // Removes the clip, except device rectangles kept by SetDeviceClip.
  void ResetClip();
  void SetClip(const TRectD& R);
  void IntersectClip(const TRectD& R);
  void IntersectClip(const TGraphicsPath& Path);
  // Limits drawing to the union of device rectangles; with Keep the limit stays
  // through ResetClip and SetClip, as a device's own clip region does.
  void IntersectDeviceClip(std::span<const TRectI> Rects, bool Keep);
  // Leaves the device rectangle R out of the clip from now on.
  void ExcludeDeviceClip(const TRectI& R);
  // Whether a clip is set (device rectangles kept by IntersectDeviceClip do not
  // count).
  bool HasClip() const { return FState.Clipped; }
  // The box of what the clip and the surface let through, in user space; empty when
  // nothing can be drawn.
  TRectD ClipExtents() const;
  void SetSmoothing(TSmoothing Value);
  TSmoothing Smoothing() const { return FState.Smoothing; }
  void SetCompositing(TCompositing Value);
  TCompositing Compositing() const { return FState.Compositing; }
  void SetInterpolation(TInterpolation Value);
  TInterpolation Interpolation() const { return FState.Interpolation; }

  // --- drawing ---
  // Replaces every pixel inside the clip with Color.
  void Clear(uint32_t Color);
  void FillPath(const TPaint& Paint, const TGraphicsPath& Path);
  void StrokePath(const TStrokeStyle& Style, const TGraphicsPath& Path);
  void FillRectangle(const TPaint& Paint, const TRectD& R);
  // Source (in the picture's pixels) into Dest, through Colors when given.
  void DrawImage(const TSurface& Picture, const TRectD& Source, const TRectD& Dest,
                 const TColorMatrix* Colors = nullptr);
  // What a recording surface (TSurface::Recording) keeps, its origin at the user
  // space's origin: drawn as it was recorded, so a vector target keeps it as vectors.
  void DrawRecording(const TSurface& Recording);
  // R shaded from From at its left (top when Vertical) to To at its right (bottom),
  // opaque, with aliased edges.
  void GradientFillRect(const TRectD& R, uint32_t From, uint32_t To, bool Vertical);
  // Each triangle shaded between the colours of its corners, opaque, with aliased
  // edges; an index beyond the vertices leaves its triangle out.
  void GradientFillTriangles(std::span<const TMeshVertex> Vertices, std::span<const TMeshTriangle> Triangles);
  // Drawing goes into a layer of its own until PopLayerThroughStroke ...
  void PushLayer();
  // ... which puts the layer's drawing where Style strokes Path, and nowhere else.
  void PopLayerThroughStroke(const TStrokeStyle& Style, const TGraphicsPath& Path);
  // Glyphs with their origins on the baseline.
  void DrawGlyphs(const TGraphicsFont& Font, std::span<const uint32_t> Glyphs, std::span<const TPointD> Origins,
                  const TPaint& Paint);

  // Adds the outlines of the glyphs, each at its origin on the baseline, to Path, in
  // the current user space. Glyphs far outside the surface may be left out.
  void AddGlyphOutlines(TGraphicsPath& Path, const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                        std::span<const TPointD> Origins);

  _cairo* Handle() const { return FContext; }

  // Told of everything drawn from now on; none to stop. It must outlive the drawing.
  void SetListener(TGraphicsListener* Listener) { FListener = Listener; }

 private:
  // The listener to tell of drawing: none inside a layer, whose drawing reaches the
  // target only when the layer is put down.
  bool Drawing() const { return FListener && FLayers == 0; }
  // The device box of R under the transform.
  TRectD DeviceBox(const TRectD& R) const;

  struct TState {
    TAffine Transform;
    TSmoothing Smoothing = TSmoothing::AntiAlias;
    TCompositing Compositing = TCompositing::SourceOver;
    TInterpolation Interpolation = TInterpolation::Default;
    bool Clipped = false;
  };

  // The transform with pixel centres counted on whole coordinates (Centred) or not.
  void ApplyMatrix(bool Centred);
  // The transform for drawing at the current smoothing.
  void PrepareDrawing();
  void ClipToDeviceRects(std::span<const TRectI> Rects);
  void ApplyStroke(const TStrokeStyle& Style);

  TSurface& FTarget;
  _cairo* FContext;
  TState FState;
  std::vector<TState> FSaved;
  std::vector<TRectI> FDeviceClip;
  bool FHasDeviceClip = false;
  int32_t FLayers = 0;
  TGraphicsListener* FListener = nullptr;
};

}  // namespace platform::graphics
