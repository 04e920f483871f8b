#include "platform/graphics/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Surface.h"

namespace platform::graphics {

namespace {

cairo_extend_t CairoExtend(TPaintExtend E) {
  switch (E) {
    case TPaintExtend::None: return CAIRO_EXTEND_NONE;
    case TPaintExtend::Repeat: return CAIRO_EXTEND_REPEAT;
    case TPaintExtend::Pad: break;
  }
  return CAIRO_EXTEND_PAD;
}

cairo_matrix_t CairoMatrix(const TAffine& M) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, M.A11, M.A12, M.A21, M.A22, M.Dx, M.Dy);
  return m;
}

void AddStops(cairo_pattern_t* Pattern, const std::vector<TGradientStop>& Stops) {
  for (const TGradientStop& s : Stops)
    cairo_pattern_add_color_stop_rgba(Pattern, std::clamp(s.Offset, 0.0, 1.0), Red(s.Color), Green(s.Color),
                                      Blue(s.Color), Alpha(s.Color));
}

}  // namespace

TPaint::TPaint() = default;

TPaint::TPaint(uint32_t Color) : FColor(Color) {}

TPaint::~TPaint() {
  if (FPattern) cairo_pattern_destroy(FPattern);
}

TPaint::TPaint(const TPaint& Other)
    : FKind(Other.FKind),
      FColor(Other.FColor),
      FStops(Other.FStops),
      FStart(Other.FStart),
      FEnd(Other.FEnd),
      FGeometry(Other.FGeometry),
      FTransform(Other.FTransform),
      FExtend(Other.FExtend),
      FPicture(Other.FPicture),
      FOpacity(Other.FOpacity),
      FPattern(Other.FPattern ? cairo_pattern_reference(Other.FPattern) : nullptr) {}

TPaint& TPaint::operator=(const TPaint& Other) {
  if (this == &Other) return *this;
  TPaint copy(Other);
  std::swap(FKind, copy.FKind);
  std::swap(FColor, copy.FColor);
  std::swap(FStops, copy.FStops);
  std::swap(FStart, copy.FStart);
  std::swap(FEnd, copy.FEnd);
  std::swap(FGeometry, copy.FGeometry);
  std::swap(FTransform, copy.FTransform);
  std::swap(FExtend, copy.FExtend);
  std::swap(FPicture, copy.FPicture);
  std::swap(FOpacity, copy.FOpacity);
  std::swap(FPattern, copy.FPattern);
  return *this;
}

TPaint TPaint::LinearInRect(const TRectD& R, double Angle, uint32_t StartColor, uint32_t EndColor) {
  TPaint p;
  p.FKind = TPaintKind::Linear;
  const double a = Angle * M_PI / 180;
  const double dx = std::cos(a), dy = std::sin(a);
  // Half the rectangle's extent along the direction.
  const double half = (std::fabs(R.Width * dx) + std::fabs(R.Height * dy)) / 2;
  const double cx = R.X + R.Width / 2, cy = R.Y + R.Height / 2;
  p.FStart = {cx - dx * half, cy - dy * half};
  p.FEnd = {cx + dx * half, cy + dy * half};
  p.FStops = {{0, StartColor}, {1, EndColor}};
  p.FExtend = TPaintExtend::Repeat;
  p.FColor = StartColor;
  return p;
}

TPaint TPaint::EllipseGradient(const TRectD& Box, TPointD Centre, const TAffine& Transform) {
  TPaint p;
  p.FKind = TPaintKind::Radial;
  // The unit circle is the ellipse; the centre point is given where it is drawn.
  p.FGeometry = TAffine::Scaling(Box.Width / 2, Box.Height / 2)
                    .Then(TAffine::Translation(Box.X + Box.Width / 2, Box.Y + Box.Height / 2));
  p.FTransform = Transform;
  const TAffine toUnit = p.FGeometry.Then(Transform).Inverted();
  p.FStart = toUnit.Map(Centre);
  p.FEnd = {0, 0};
  p.FExtend = TPaintExtend::Pad;
  return p;
}

TPaint TPaint::Tiles(std::shared_ptr<const TSurface> Picture, double Opacity) {
  TPaint p;
  p.FKind = TPaintKind::Texture;
  p.FPicture = std::move(Picture);
  p.FOpacity = std::clamp(Opacity, 0.0, 1.0);
  p.FExtend = TPaintExtend::Repeat;
  return p;
}

void TPaint::Changed() {
  if (FPattern) cairo_pattern_destroy(FPattern);
  FPattern = nullptr;
}

void TPaint::SetColor(uint32_t Color) {
  FKind = TPaintKind::Solid;
  FColor = Color;
  Changed();
}

void TPaint::SetStops(std::vector<TGradientStop> Stops) {
  FStops = std::move(Stops);
  Changed();
}

void TPaint::SetTransform(const TAffine& M) {
  if (FKind == TPaintKind::Radial) {
    // The centre point stays where it was drawn.
    const TPointD centre = FGeometry.Then(FTransform).Map(FStart);
    FTransform = M;
    FStart = FGeometry.Then(FTransform).Inverted().Map(centre);
  } else {
    FTransform = M;
  }
  Changed();
}

void TPaint::SetExtend(TPaintExtend Extend) {
  FExtend = Extend;
  Changed();
}

_cairo_pattern* TPaint::Pattern() const {
  if (FPattern) return FPattern;
  cairo_pattern_t* pattern = nullptr;
  TAffine toUser = FTransform;
  switch (FKind) {
    case TPaintKind::Solid:
      pattern = cairo_pattern_create_rgba(Red(FColor), Green(FColor), Blue(FColor), Alpha(FColor));
      break;
    case TPaintKind::Linear:
      pattern = cairo_pattern_create_linear(FStart.X, FStart.Y, FEnd.X, FEnd.Y);
      AddStops(pattern, FStops);
      break;
    case TPaintKind::Radial:
      pattern = cairo_pattern_create_radial(FStart.X, FStart.Y, 0, 0, 0, 1);
      AddStops(pattern, FStops);
      toUser = FGeometry.Then(FTransform);
      break;
    case TPaintKind::Texture:
      if (FPicture && !FPicture->Empty() && FOpacity >= 1) {
        pattern = cairo_pattern_create_for_surface(FPicture->Handle());
      } else if (FPicture && !FPicture->Empty()) {
        // A tile with its opacity applied once.
        cairo_surface_t* faded =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FPicture->Width(), FPicture->Height());
        cairo_t* cr = cairo_create(faded);
        cairo_set_source_surface(cr, FPicture->Handle(), 0, 0);
        cairo_paint_with_alpha(cr, FOpacity);
        cairo_destroy(cr);
        pattern = cairo_pattern_create_for_surface(faded);
        cairo_surface_destroy(faded);
      } else {
        pattern = cairo_pattern_create_rgba(0, 0, 0, 0);
      }
      break;
  }
  if (FKind != TPaintKind::Solid && !toUser.Invertible()) {
    // A gradient squeezed to nothing paints nothing.
    cairo_pattern_destroy(pattern);
    pattern = cairo_pattern_create_rgba(0, 0, 0, 0);
  } else if (FKind != TPaintKind::Solid) {
    cairo_pattern_set_extend(pattern, CairoExtend(FExtend));
    cairo_matrix_t m = CairoMatrix(toUser.Inverted());
    cairo_pattern_set_matrix(pattern, &m);
  }
  FPattern = pattern;
  return FPattern;
}

}  // namespace platform::graphics
