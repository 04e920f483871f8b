// Stand-ins, over cairo, for the objects of the accelerated 2-D drawing interface the
// second canvas family draws through: render targets (a target bound to a device's
// pixels for each scene, or a device context drawing into a swap chain's back
// buffer), solid, gradient and bitmap brushes, and stroke styles.
//
// They keep that interface's rules where they differ from the graphics layer's
// desktop graphics object: pixel (i, j) has its centre at (i + 0.5, j + 0.5), so that
// aliased drawing takes a pixel whose centre lies inside the shape; clips and layers
// sit on one stack that the transform does not touch and must be popped in the order
// they were pushed; the transform and the antialias mode are plain settings of the
// target; named dashes are measured in stroke widths with their own caps; a target
// that lost its pixels says so when drawing ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/Paint.h"

struct _cairo;
struct _cairo_pattern;

namespace platform::graphics {
class TSurface;
}

namespace vyk {

using platform::com::HRESULT;
using platform::graphics::TAffine;
using platform::graphics::TPointD;
using platform::graphics::TRectD;
using platform::graphics::TRectI;
using platform::graphics::TSurface;

class TDXGeometry;
class TDWriteTextLayout;
struct TDWriteGlyphRun;

// Status codes, with the values of the interface these objects stand in for.
inline constexpr HRESULT kDXRecreateTarget = static_cast<HRESULT>(0x8899000C);
inline constexpr HRESULT kDXDeviceRemoved = static_cast<HRESULT>(0x887A0005);
inline constexpr HRESULT kDXWrongState = static_cast<HRESULT>(0x88990001);

enum class TDXAntialias : uint8_t { PerPrimitive, Aliased };
enum class TDXExtend : uint8_t { Clamp, Wrap, Mirror };
enum class TDXInterpolation : uint8_t { NearestNeighbor, Linear };
enum class TDXCap : uint8_t { Flat, Square, Round };
enum class TDXJoin : uint8_t { Miter, Bevel, Round };
enum class TDXDashStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

// A brush: a colour, a linear or radial gradient, or a bitmap; each with an opacity
// and a transform from its own space to the user space it fills. Shared between the
// owners that cache it.
class TDXBrush {
 public:
  enum class TKind : uint8_t { Solid, Linear, Radial, Bitmap };

  static std::shared_ptr<TDXBrush> Solid(uint32_t Color);
  // Stops in order; Mirror or Clamp beyond the ends.
  static std::shared_ptr<TDXBrush> Linear(TPointD Start, TPointD End, std::vector<platform::graphics::TGradientStop> Stops,
                                          TDXExtend Extend, const TAffine& Transform);
  // From Centre + OriginOffset (the first stop) out to the ellipse of the radii.
  static std::shared_ptr<TDXBrush> Radial(TPointD Centre, TPointD OriginOffset, double RadiusX, double RadiusY,
                                          std::vector<platform::graphics::TGradientStop> Stops, TDXExtend Extend,
                                          const TAffine& Transform);
  // The bitmap's pixel (i, j) covers (i, j) to (i + 1, j + 1) of the brush's space.
  static std::shared_ptr<TDXBrush> BitmapBrush(std::shared_ptr<const TSurface> Bitmap, TDXExtend ExtendX,
                                               TDXExtend ExtendY, TDXInterpolation Interpolation, double Opacity,
                                               const TAffine& Transform);

  ~TDXBrush();
  TDXBrush(const TDXBrush&) = delete;
  TDXBrush& operator=(const TDXBrush&) = delete;

  TKind Kind() const { return FKind; }
  uint32_t Color() const { return FColor; }
  void SetColor(uint32_t Value);
  double Opacity() const { return FOpacity; }
  void SetOpacity(double Value) { FOpacity = Value; }
  const TAffine& Transform() const { return FTransform; }
  void SetTransform(const TAffine& Value);
  const std::vector<platform::graphics::TGradientStop>& Stops() const { return FStops; }
  TPointD Start() const { return FStart; }
  TPointD End() const { return FEnd; }
  TDXExtend ExtendX() const { return FExtendX; }
  TDXExtend ExtendY() const { return FExtendY; }
  const TSurface* Bitmap() const { return FBitmap.get(); }

  // The pattern that paints the brush at opacity 1, built on first use; owned.
  _cairo_pattern* Pattern() const;

 private:
  TDXBrush() = default;
  void Changed();

  TKind FKind = TKind::Solid;
  uint32_t FColor = 0xFF000000;
  double FOpacity = 1;
  TAffine FTransform;
  std::vector<platform::graphics::TGradientStop> FStops;
  // Linear: start and end; radial: the centre and the radii in FEnd.
  TPointD FStart, FEnd, FOrigin;
  TDXExtend FExtendX = TDXExtend::Clamp, FExtendY = TDXExtend::Clamp;
  TDXInterpolation FInterpolation = TDXInterpolation::Linear;
  std::shared_ptr<const TSurface> FBitmap;
  mutable _cairo_pattern* FPattern = nullptr;
};

// How strokes end, join and dash. Dash lengths and the dash offset are in stroke
// widths; a named dash style has fixed lengths (dash 2 on 2 off, dot 0 on 2 off ...)
// that its dash cap lengthens by half a width at each end.
struct TDXStrokeStyle {
  TDXCap StartCap = TDXCap::Flat;
  TDXCap EndCap = TDXCap::Flat;
  TDXCap DashCap = TDXCap::Flat;
  TDXJoin LineJoin = TDXJoin::Miter;
  // Values below 1 count as 1.
  float MiterLimit = 10;
  TDXDashStyle DashStyle = TDXDashStyle::Solid;
  float DashOffset = 0;
  std::vector<float> Dashes;

  // The dash and gap lengths in widths; empty for a solid line.
  std::vector<float> Pattern() const;
};

// What a layer does with what is drawn inside it when it is popped: kept inside the
// content bounds and the geometric mask (under the mask transform), scaled by the
// opacity and by the alpha of the opacity brush.
struct TDXLayerParameters {
  TRectD ContentBounds{-4194304, -4194304, 8388608, 8388608};
  std::shared_ptr<const TDXGeometry> GeometricMask;
  TDXAntialias MaskAntialias = TDXAntialias::PerPrimitive;
  TAffine MaskTransform;
  double Opacity = 1;
  std::shared_ptr<const TDXBrush> OpacityBrush;
};

// A render target. A DC target draws into the pixels it is bound to for each scene; a
// device context draws into its target bitmap. Between BeginDraw and EndDraw drawing
// goes straight to the pixels (inside a layer, to the layer).
class TDXRenderTarget {
 public:
  enum class TKind : uint8_t { DCTarget, DeviceContext };

  explicit TDXRenderTarget(TKind Kind);
  ~TDXRenderTarget();
  TDXRenderTarget(const TDXRenderTarget&) = delete;
  TDXRenderTarget& operator=(const TDXRenderTarget&) = delete;

  TKind Kind() const { return FKind; }

  // A DC target: the pixels of Rect of Surface, (0, 0) at Rect's corner; E_INVALIDARG
  // without pixels.
  HRESULT BindDC(TSurface* Surface, const TRectI& Rect);
  // A device context: the bitmap it draws into; none to draw nowhere.
  void SetTarget(std::shared_ptr<TSurface> Bitmap);
  const std::shared_ptr<TSurface>& Target() const { return FBitmap; }
  // The pixels drawing goes to, and the device rectangle of them that is drawn.
  TSurface* Pixels() const;
  TRectI DrawnRect() const;

  void BeginDraw();
  // Pops what is still pushed (kDXWrongState then), and kDXRecreateTarget when the
  // pixels were lost.
  HRESULT EndDraw();
  bool Drawing() const { return FDrawing; }

  void SetTransform(const TAffine& M);
  const TAffine& Transform() const { return FTransform; }
  void SetAntialiasMode(TDXAntialias Mode);
  TDXAntialias AntialiasMode() const { return FAntialias; }

  // Every pixel inside the clips (or the whole layer) set to Color.
  void Clear(uint32_t Color);
  // The rectangle's device box (the box of its corners under the transform).
  void PushAxisAlignedClip(const TRectD& R, TDXAntialias Mode);
  void PopAxisAlignedClip();
  void PushLayer(const TDXLayerParameters& Parameters);
  void PopLayer();
  // What was pushed last, not yet popped.
  bool TopIsLayer() const;
  size_t PushedCount() const { return FStack.size(); }

  void FillRectangle(const TRectD& R, const TDXBrush& Brush);
  void DrawRectangle(const TRectD& R, const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style);
  void DrawLine(TPointD From, TPointD To, const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style);
  void FillEllipse(TPointD Centre, double RadiusX, double RadiusY, const TDXBrush& Brush);
  void DrawEllipse(TPointD Centre, double RadiusX, double RadiusY, const TDXBrush& Brush, float Width,
                   const TDXStrokeStyle& Style);
  void FillRoundedRectangle(const TRectD& R, double RadiusX, double RadiusY, const TDXBrush& Brush);
  void DrawRoundedRectangle(const TRectD& R, double RadiusX, double RadiusY, const TDXBrush& Brush, float Width,
                            const TDXStrokeStyle& Style);
  void FillGeometry(const TDXGeometry& Geometry, const TDXBrush& Brush);
  void DrawGeometry(const TDXGeometry& Geometry, const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style);
  // Source (the whole bitmap when none) into Dest.
  void DrawBitmap(const TSurface& Bitmap, const TRectD& Dest, double Opacity, TDXInterpolation Interpolation,
                  const TRectD* Source = nullptr);
  // The run's glyphs from its baseline origin (DXTargetText.cpp).
  void DrawGlyphRun(TPointD BaselineOrigin, const TDWriteGlyphRun& Run, const TDXBrush& Brush);
  // The layout's glyph runs in their drawing effects, or in Brush where a run has
  // none, and its strike-through lines, from the layout's top left corner at Origin.
  void DrawTextLayout(TPointD Origin, TDWriteTextLayout& Layout, const TDXBrush& Brush);
  // Source of the drawn pixels (device pixels of this target) into Into at At.
  HRESULT CopyFromRenderTarget(TSurface& Into, int32_t AtX, int32_t AtY, const TRectI& Source) const;

 private:
  struct TEntry {
    bool Layer = false;
    TDXLayerParameters Parameters;
    TAffine Transform;
  };

  // The context's matrix: the transform after the bound rectangle's offset.
  void ApplyTransform(const TAffine& M);
  // A context to draw on under the current transform; none outside a scene, without
  // pixels or under a transform that cannot be inverted.
  _cairo* Ready();
  // The context's path filled or stroked with the brush.
  void Fill(const TDXBrush& Brush);
  void Stroke(const TDXBrush& Brush, float Width, const TDXStrokeStyle& Style);
  // The transform and antialias mode again after the context restored its state.
  void Restored();

  TKind FKind;
  TSurface* FBound = nullptr;
  TRectI FBoundRect;
  std::shared_ptr<TSurface> FBitmap;
  _cairo* FContext = nullptr;
  bool FDrawing = false;
  TAffine FTransform;
  TDXAntialias FAntialias = TDXAntialias::PerPrimitive;
  std::vector<TEntry> FStack;
  bool FStateError = false;
};

}  // namespace vyk
