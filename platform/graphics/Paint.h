// TPaint: what a shape or glyph is filled with: a colour, a linear gradient, a
// gradient from a centre point out to an ellipse, or a picture repeated as tiles. A
// paint is a value; copies share the pattern built from it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"

struct _cairo_pattern;

namespace platform::graphics {

class TSurface;

struct TGradientStop {
  double Offset = 0;  // 0 to 1
  uint32_t Color = 0;
};

enum class TPaintKind : uint8_t { Solid, Linear, Radial, Texture };

// How a gradient or a tile continues beyond its own area.
enum class TPaintExtend : uint8_t { None, Repeat, Pad };

class TPaint {
 public:
  // Opaque black.
  TPaint();
  explicit TPaint(uint32_t Color);
  ~TPaint();
  TPaint(const TPaint& Other);
  TPaint& operator=(const TPaint& Other);

  // A linear gradient over a rectangle at an angle (degrees, clockwise from the x axis,
  // kept as given whatever the rectangle's proportions): the first colour's line
  // touches the rectangle's corner that lies furthest back along that direction, the
  // last colour's line the corner furthest ahead, both square to it. Beyond them the
  // gradient repeats.
  static TPaint LinearInRect(const TRectD& R, double Angle, uint32_t StartColor, uint32_t EndColor);
  // From the centre point (the first stop) out to the ellipse in the box (the last
  // stop), everything under Transform; beyond the ellipse the last colour continues.
  static TPaint EllipseGradient(const TRectD& Box, TPointD Centre, const TAffine& Transform);
  // The picture in tiles of its own size from (0, 0), with a constant opacity.
  static TPaint Tiles(std::shared_ptr<const TSurface> Picture, double Opacity);

  TPaintKind Kind() const { return FKind; }
  uint32_t Color() const { return FColor; }
  // A solid paint of this colour (a gradient becomes solid).
  void SetColor(uint32_t Color);
  // Replaces a gradient's colours; stops are taken in order, offsets clamped to 0..1.
  void SetStops(std::vector<TGradientStop> Stops);
  const std::vector<TGradientStop>& Stops() const { return FStops; }
  // Maps the paint's own space into the user space it fills (the identity at first).
  void SetTransform(const TAffine& M);
  const TAffine& Transform() const { return FTransform; }
  void SetExtend(TPaintExtend Extend);

  // The pattern for drawing, built on first use after a change; owned by the paint.
  _cairo_pattern* Pattern() const;

 private:
  void Changed();

  TPaintKind FKind = TPaintKind::Solid;
  uint32_t FColor = 0xFF000000;
  std::vector<TGradientStop> FStops;
  // Linear: start and end point; radial: inner centre (radius 0), outer circle in the
  // unit space that FGeometry maps onto the ellipse.
  TPointD FStart, FEnd;
  TAffine FGeometry;
  TAffine FTransform;
  TPaintExtend FExtend = TPaintExtend::Pad;
  std::shared_ptr<const TSurface> FPicture;
  double FOpacity = 1;
  mutable _cairo_pattern* FPattern = nullptr;
};

}  // namespace platform::graphics
