/*
 * Turns the drawing events of a graphics object into metafile records. Each event is mapped by its
 * transformation M to device coordinates; what the writer can express goes out as a clip, path or
 * glyph record, and the rest passes through PixelsChanged, which copies the affected box from the
 * page's pixels. Those pixels must therefore already show the drawing when the event arrives.
 * Save, restore and clip events keep the writer's state in step with the graphics object.
 */
#include "platform/graphics/EmfRecorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/StrokeStyle.h"
#include "platform/graphics/Surface.h"
#include "platform/rtl/String.h"
#include "platform/text/FontFace.h"

namespace platform::graphics {

namespace {

// The top byte of the colour is its alpha; anything below 0xFF would need blending.
bool OpaqueSolid(const TPaint& Paint) { return Paint.Kind() == TPaintKind::Solid && (Paint.Color() >> 24) == 0xFF; }

bool AxisAligned(const TAffine& M) { return M.A12 == 0 && M.A21 == 0; }

// Even scale on both axes, no turn: widths and ems scale by A11.
bool EvenScale(const TAffine& M) { return AxisAligned(M) && M.A11 > 0 && M.A11 == M.A22; }

// The clamp keeps the value inside int32_t before the cast. Halves round away from zero: 2.5 gives
// 3, -2.5 gives -3.
int32_t Whole(double V) { return static_cast<int32_t>(std::lround(std::clamp(V, -1e9, 1e9))); }

TRectD MappedBounds(const TGraphicsPath& Path, const TAffine& M) { return Path.Bounds(&M); }

}  // namespace

void TEmfRecorder::StateSaved() { FWriter.SaveDC(); }

void TEmfRecorder::StateRestored(size_t Levels) {
  FWriter.RestoreDC(static_cast<int32_t>(std::min<size_t>(Levels, INT32_MAX)));
}

void TEmfRecorder::ClipReset() { FWriter.ResetClip(); }

void TEmfRecorder::ClipIntersected(const TRectD& R, const TAffine& M) {
  if (AxisAligned(M)) {
    // A negative scale swaps the corners: with A11 = -1 and no shift, X from 10 to 30 maps to -10
    // and -30, so min and max put the left edge at -30.
    const TPointD a = M.Map({R.X, R.Y}), b = M.Map({R.Right(), R.Bottom()});
    FWriter.IntersectClip({Whole(std::min(a.X, b.X)), Whole(std::min(a.Y, b.Y)), Whole(std::max(a.X, b.X)),
                           Whole(std::max(a.Y, b.Y))});
    return;
  }
  // A turned or skewed rectangle is no longer a box, so it is clipped as a path.
  TGraphicsPath rect;
  rect.AddRectangle(R);
  ClipIntersected(rect, M);
}

void TEmfRecorder::ClipIntersected(const TGraphicsPath& Path, const TAffine& M) {
  // Transform changes the path in place, and the caller's path is const.
  TGraphicsPath mapped = Path;
  mapped.Transform(M);
  FWriter.IntersectClip(mapped);
}

void TEmfRecorder::PathFilled(const TPaint& Paint, const TGraphicsPath& Path, const TAffine& M) {
  if (!OpaqueSolid(Paint)) {
    PixelsChanged(MappedBounds(Path, M));
    return;
  }
  TGraphicsPath mapped = Path;
  mapped.Transform(M);
  FWriter.FillPath(mapped, Paint.Color());
}

void TEmfRecorder::PathStroked(const TStrokeStyle& Style, const TGraphicsPath& Path, const TAffine& M) {
  const double width = Style.Width > 0 ? Style.Width * M.A11 : 0;
  if (!OpaqueSolid(Style.Paint) || Style.DashStyle != TDashStyle::Solid || Style.Inset || !EvenScale(M)) {
    const TRectD b = MappedBounds(Path, M);
    // Half the pen lies outside the path, plus one pixel of margin: a width of 4 gives k = 3, and
    // a box 10 wide grows to 16.
    const double k = width / 2 + 1;
    PixelsChanged({b.X - k, b.Y - k, b.Width + 2 * k, b.Height + 2 * k});
    return;
  }
  TGraphicsPath mapped = Path;
  mapped.Transform(M);
  FWriter.StrokePath(mapped, Style.Paint.Color(), Whole(width));
}

void TEmfRecorder::GlyphsDrawn(const TGraphicsFont& Font, std::span<const uint32_t> Glyphs,
                               std::span<const TPointD> Origins, const TPaint& Paint, const TAffine& M) {
  // Also guards the Origins[0] reads below.
  if (Glyphs.empty() || Origins.size() < Glyphs.size()) return;
  bool oneLine = true;
  for (const TPointD& o : Origins) oneLine = oneLine && o.Y == Origins[0].Y;
  const double em = Font.EmSize() * M.A11;
  if (!OpaqueSolid(Paint) || !EvenScale(M) || !oneLine || !Font.Face()) {
    double l = Origins[0].X, r = l;
    for (const TPointD& o : Origins) {
      l = std::min(l, o.X);
      r = std::max(r, o.X);
    }
    const double size = Font.EmSize();
    const TPointD a = M.Map({l - size, Origins[0].Y - 2 * size}), b = M.Map({r + 2 * size, Origins[0].Y + size});
    PixelsChanged({std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)});
    return;
  }
  std::vector<int32_t> x(Glyphs.size()), advances(Glyphs.size(), 0);
  for (size_t i = 0; i < Glyphs.size(); ++i) x[i] = Whole(M.Map(Origins[i]).X);
  // Steps are taken between rounded positions so that rounding errors do not add up: origins 0,
  // 10.4 and 20.8 become 0, 10 and 21, with advances 10 and 11. The last glyph keeps 0.
  for (size_t i = 0; i + 1 < Glyphs.size(); ++i) advances[i] = x[i + 1] - x[i];
  TEmfFont font;
  font.Face = platform::Utf8ToString(Font.Face()->FamilyName());
  font.Em = Whole(em);
  // Only two weights are written: a face of 600 or more, or one made bold, gives 700, and a face
  // of 500 gives 400.
  font.Weight = Font.MakeBold() || Font.Face()->Metrics().Weight >= 600 ? 700 : 400;
  font.Italic = Font.MakeOblique() || Font.Face()->Metrics().Italic;
  if (std::any_of(advances.begin(), advances.end(), [](int32_t a) { return a < 0; })) {
    // Glyphs placed backwards (right-to-left runs are drawn in visual order, so
    // this is rare): the records only move forwards.
    PixelsChanged({static_cast<double>(*std::min_element(x.begin(), x.end())) - em, M.Map(Origins[0]).Y - 2 * em,
                   static_cast<double>(*std::max_element(x.begin(), x.end()) - *std::min_element(x.begin(), x.end())) + 3 * em,
                   3 * em});
    return;
  }
  FWriter.Glyphs(x[0], Whole(M.Map(Origins[0]).Y), Glyphs, advances, font, Paint.Color());
}

void TEmfRecorder::PixelsChanged(const TRectD& DeviceBox) {
  // Edges round outwards so that partly covered pixels are included, then are cut to the surface:
  // X from 3.2 to 7.1 becomes 3 to 8.
  const TEmfRect box{std::max(0, static_cast<int32_t>(std::floor(std::max(DeviceBox.X, -1e9)))),
                     std::max(0, static_cast<int32_t>(std::floor(std::max(DeviceBox.Y, -1e9)))),
                     std::min(FPixels.Width(), static_cast<int32_t>(std::ceil(std::min(DeviceBox.Right(), 1e9)))),
                     std::min(FPixels.Height(), static_cast<int32_t>(std::ceil(std::min(DeviceBox.Bottom(), 1e9))))};
  // A box wholly off the surface ends up empty or reversed and writes no record.
  if (box.Right <= box.Left || box.Bottom <= box.Top) return;
  FWriter.Picture(box, FPixels, box, true);
}

}  // namespace platform::graphics
