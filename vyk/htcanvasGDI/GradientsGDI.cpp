#include "vyk/htcanvasGDI/GradientsGDI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/PathGDI.h"

namespace vyk {

using platform::graphics::TGraphics;
using platform::graphics::TMeshTriangle;
using platform::graphics::TMeshVertex;
using platform::graphics::TRectD;
using platform::graphics::TSurface;

namespace {

// Radial gradients are drawn as this many ellipses.
constexpr int32_t kRadialBands = 48;
// The focal ellipses are drawn at this radius and scaled down.
constexpr double kFocalUnit = 16384;
constexpr int32_t kColorTableSize = 257;

int32_t Round(double V) { return HtRoundToInt(V); }

uint32_t Channel(uint32_t Color, int Shift) { return (Color >> Shift) & 0xFF; }

size_t StopCount(const THtBrush& Brush) { return Brush.GradientColors.size(); }

bool StopsUsable(const THtBrush& Brush) {
  return !Brush.GradientColors.empty() && Brush.GradientPositions.size() >= Brush.GradientColors.size();
}

// The stop colour at T; Interpolate gets the neighbouring stops and the fraction.
template <class TInterpolate>
uint32_t StopColorAt(const THtBrush& Brush, double T, TInterpolate&& Interpolate) {
  const auto& c = Brush.GradientColors;
  const auto& p = Brush.GradientPositions;
  const size_t n = StopCount(Brush);
  if (n == 0) return 0;
  if (T <= p[0]) return c[0];
  for (size_t j = 0; j + 1 < n; ++j) {
    if (!(T <= p[j + 1])) continue;
    if (p[j + 1] <= p[j]) return c[j + 1];
    return Interpolate(c[j], c[j + 1], (T - p[j]) / (static_cast<double>(p[j + 1]) - p[j]));
  }
  return c[n - 1];
}

uint32_t Mix(uint32_t A, uint32_t B, double F, int Shift) {
  const double a = Channel(A, Shift), b = Channel(B, Shift);
  return static_cast<uint32_t>(std::clamp(Round(a + (b - a) * F), 0, 255)) << Shift;
}

}  // namespace

bool IsObliqueGradient(const THtBrush& Brush) { return Brush.ExactGeometry || (Brush.Angle != 90 && Brush.Angle != 180); }

bool FocalOutsideCircle(const THtBrush& Brush) {
  if (Brush.Kind != hbRadial || !Brush.ExactGeometry) return false;
  const double dx = static_cast<double>(Brush.FX) - Brush.CX, dy = static_cast<double>(Brush.FY) - Brush.CY;
  return dx * dx + dy * dy >= static_cast<double>(Brush.Radius) * Brush.Radius;
}

bool HasTranslucentStops(const THtBrush& Brush) {
  return std::any_of(Brush.GradientColors.begin(), Brush.GradientColors.end(), [](uint32_t c) { return (c >> 24) < 0xFF; });
}

uint32_t RadialBandColor(const THtBrush& Brush, double T) {
  return StopColorAt(Brush, T, [](uint32_t A, uint32_t B, double F) {
    return 0xFF000000 | Mix(A, B, F, 16) | Mix(A, B, F, 8) | Mix(A, B, F, 0);
  });
}

uint32_t GradientColorAt(const THtBrush& Brush, double T) {
  return StopColorAt(Brush, T, [](uint32_t A, uint32_t B, double F) {
    return Mix(A, B, F, 24) | Mix(A, B, F, 16) | Mix(A, B, F, 8) | Mix(A, B, F, 0);
  });
}

void FillGradientBands(TGraphics& G, const THtBrush& Brush, const TRect& R) {
  const size_t n = std::min(Brush.GradientColors.size(), Brush.GradientPositions.size());
  const bool vertical = Brush.Angle == 180;
  const float height = static_cast<float>(R.Bottom - R.Top), width = static_cast<float>(R.Right - R.Left);
  for (size_t i = 0; i + 1 < n; ++i) {
    const float p0 = Brush.GradientPositions[i], p1 = Brush.GradientPositions[i + 1];
    TRectD band;
    if (vertical) {
      const int32_t y0 = R.Top + Round(p0 * height), y1 = R.Top + Round(p1 * height);
      band = {static_cast<double>(R.Left), static_cast<double>(y0), static_cast<double>(width), static_cast<double>(y1) - y0};
    } else {
      const int32_t x0 = R.Left + Round(p0 * width), x1 = R.Left + Round(p1 * width);
      band = {static_cast<double>(x0), static_cast<double>(R.Top), static_cast<double>(x1) - x0, static_cast<double>(height)};
    }
    G.GradientFillRect(band, Brush.GradientColors[i], Brush.GradientColors[i + 1], vertical);
  }
}

bool FillObliqueGradient(TGraphics& G, const THtBrush& Brush, const TRect& R) {
  const size_t n = Brush.GradientColors.size();
  if (n < 2 || Brush.GradientPositions.size() < n) return false;
  const TRectF line = Brush.CalcGradientRect();
  const double dx = static_cast<double>(line.Right) - line.Left, dy = static_cast<double>(line.Bottom) - line.Top;
  const double len = std::hypot(dx, dy);
  if (!(len > 0)) return false;
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    s[i] = std::min(static_cast<double>(Brush.GradientPositions[i]), 1.0) * len;
    if (i > 0) s[i] = std::max(s[i], s[i - 1]);
  }
  const std::array<double, 4> cx = {static_cast<double>(R.Left), static_cast<double>(R.Right),
                                    static_cast<double>(R.Right), static_cast<double>(R.Left)};
  const std::array<double, 4> cy = {static_cast<double>(R.Top), static_cast<double>(R.Top),
                                    static_cast<double>(R.Bottom), static_cast<double>(R.Bottom)};
  std::array<double, 4> p{};
  double pmin = 1e30, pmax = -1e30;
  for (int i = 0; i < 4; ++i) {
    p[static_cast<size_t>(i)] = dx / len * (cx[static_cast<size_t>(i)] - line.Left) + dy / len * (cy[static_cast<size_t>(i)] - line.Top);
    pmin = std::min(pmin, p[static_cast<size_t>(i)]);
    pmax = std::max(pmax, p[static_cast<size_t>(i)]);
  }
  struct TBand {
    double A, B;
    uint32_t CA, CB;
  };
  std::vector<TBand> bands;
  const auto& colors = Brush.GradientColors;
  bands.push_back({pmin - 1, s[0], colors[0], colors[0]});
  for (size_t i = 0; i + 1 < n; ++i) bands.push_back({s[i], s[i + 1], colors[i], colors[i + 1]});
  bands.push_back({s[n - 1], pmax + 1, colors[n - 1], colors[n - 1]});

  std::vector<TMeshVertex> vertices;
  std::vector<TMeshTriangle> triangles;
  for (const TBand& band : bands) {
    if (band.A >= band.B) continue;
    int32_t diff = 0;
    for (int shift : {16, 8, 0})
      diff = std::max(diff, std::abs(static_cast<int32_t>(Channel(band.CA, shift)) - static_cast<int32_t>(Channel(band.CB, shift))));
    int32_t m = (diff + 7) / 8;
    if (m > (band.B - band.A) / 2) m = static_cast<int32_t>(std::trunc((band.B - band.A) / 2));
    const int32_t slices = std::max(m, 1);
    for (int32_t k = 1; k <= slices; ++k) {
      const double u = k == 1 ? band.A : band.A + (band.B - band.A) * (k - 1) / m;
      const double w = k == slices ? band.B : band.A + (band.B - band.A) * k / m;
      const size_t first = vertices.size();
      const auto add = [&](double X, double Y, double V) {
        const double f = (V - band.A) / (band.B - band.A);
        TMeshVertex v;
        v.X = Round(X);
        v.Y = Round(Y);
        const auto ch = [&](int Shift) {
          const double a = Channel(band.CA, Shift), b = Channel(band.CB, Shift);
          return static_cast<uint16_t>(std::clamp(Round((a + (b - a) * f) * 256), 0, 0xFFFF));
        };
        v.Red = ch(16);
        v.Green = ch(8);
        v.Blue = ch(0);
        vertices.push_back(v);
      };
      const auto edge = [&](size_t I, size_t J, double V) {
        const double t = (V - p[I]) / (p[J] - p[I]);
        add(cx[I] + (cx[J] - cx[I]) * t, cy[I] + (cy[J] - cy[I]) * t, V);
      };
      for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        if (u <= p[i] && p[i] <= w) add(cx[i], cy[i], p[i]);
        if (p[j] > p[i]) {
          if (p[i] < u && u < p[j]) edge(i, j, u);
          if (p[i] < w && w < p[j]) edge(i, j, w);
        } else {
          if (p[j] < w && w < p[i]) edge(i, j, w);
          if (p[j] < u && u < p[i]) edge(i, j, u);
        }
      }
      const size_t count = vertices.size() - first;
      for (size_t k2 = 1; count >= 3 && k2 + 1 < count; ++k2)
        triangles.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(first + k2),
                             static_cast<uint32_t>(first + k2 + 1)});
    }
  }
  if (triangles.empty()) return false;
  G.GradientFillTriangles(vertices, triangles);
  return true;
}

// --- the canvas's radial and per-pixel fills ---

void THtCanvasGDI::FillRadialEllipses(THtBrush* Brush, THtPathGDI& Path) {
  if (!StopsUsable(*Brush)) return;
  TRectF b;
  Path.GetBounds(b, nullptr);
  const float bw = b.Right - b.Left, bh = b.Bottom - b.Top;
  if (!(bw > 0) || !(bh > 0)) return;
  // Deliberately the centre itself, as every canvas takes it: the offset is where the
  // brush's box began, and a path elsewhere does not move the gradient.
  const double cx = Brush->CX;
  const double cy = Brush->CY;
  const double r = Brush->Radius > 0 ? Brush->Radius : std::hypot(bw, bh) / 2;
  const uint32_t token = SaveDC();
  ClipToPath(Path);
  const TRect box = HtRectFToRect(b);
  SelectDCBrush(RadialBandColor(*Brush, 1));
  DCRectangle(box.Left - 1, box.Top - 1, box.Right + 2, box.Bottom + 2);
  if (!Brush->ExactGeometry) {
    for (int32_t k = kRadialBands; k >= 1; --k) {
      const double rk = r * k / kRadialBands;
      SelectDCBrush(RadialBandColor(*Brush, (k - 0.5) / kRadialBands));
      DCEllipse(Round(cx - rk), Round(cy - rk), Round(cx + rk), Round(cy + rk));
    }
  } else {
    const THtMatrixData& m = Brush->Matrix();
    const double s = Brush->Radius / kFocalUnit;
    const platform::graphics::TAffine focal{m.a11() * s, m.a12() * s, m.a21() * s, m.a22() * s,
                                            static_cast<double>(m.a11()) * Brush->CX + static_cast<double>(m.a21()) * Brush->CY + m.a31(),
                                            static_cast<double>(m.a12()) * Brush->CX + static_cast<double>(m.a22()) * Brush->CY + m.a32()};
    if (s != 0 && focal.Invertible()) {
      FCanvasHandle->SetTransform(focal.Then(FCanvasHandle->Transform()));
      for (int32_t k = kRadialBands; k >= 1; --k) {
        const double shrink = 1 - static_cast<double>(k) / kRadialBands;
        const int32_t ox = Round((static_cast<double>(Brush->FX) - Brush->CX) / s * shrink);
        const int32_t oy = Round((static_cast<double>(Brush->FY) - Brush->CY) / s * shrink);
        const int32_t t = Round(static_cast<double>(k) / kRadialBands * kFocalUnit);
        SelectDCBrush(RadialBandColor(*Brush, (k - 0.5) / kRadialBands));
        DCEllipse(ox - t, oy - t, ox + t, oy + t);
      }
    }
  }
  RestoreDC(token);
}

void THtCanvasGDI::FillGradientBitmap(THtBrush* Brush, THtPathGDI& Path, bool Radial) {
  if (!StopsUsable(*Brush)) return;
  TRectF b;
  Path.GetBounds(b, nullptr);
  const float bw = b.Right - b.Left, bh = b.Bottom - b.Top;
  if (!(bw > 0) || !(bh > 0)) return;
  TRect r = HtRectFToRect(b);
  r.Right += 2;
  r.Bottom += 2;
  TRect c;
  if (GetNormalClipBox(c, 4) == rkError) c = r;
  const TRect in{std::max(r.Left, c.Left), std::max(r.Top, c.Top), std::min(r.Right, c.Right), std::min(r.Bottom, c.Bottom)};
  const int32_t w = in.Right - in.Left, h = in.Bottom - in.Top;
  if (w <= 0 || h <= 0) return;

  const float centreX = Brush->CX, centreY = Brush->CY;
  const float radius = Brush->Radius > 0 ? Brush->Radius : static_cast<float>(std::hypot(bw, bh) / 2);
  const float r2 = radius * radius;
  const bool vertical = Brush->Angle == 180;
  const int32_t origin = vertical ? r.Top : r.Left;
  int32_t extent = vertical ? r.Bottom - r.Top : r.Right - r.Left;
  if (extent == 0) extent = 1;
  bool oblique = IsObliqueGradient(*Brush);
  TRectF line{};
  double gdx = 0, gdy = 0, glen2 = 0;
  if (oblique) {
    line = Brush->CalcGradientRect();
    gdx = static_cast<double>(line.Right) - line.Left;
    gdy = static_cast<double>(line.Bottom) - line.Top;
    glen2 = gdx * gdx + gdy * gdy;
    oblique = glen2 > 0;
  }
  const bool focal = Radial && Brush->ExactGeometry;
  double i11 = 0, i12 = 0, i21 = 0, i22 = 0, i31 = 0, i32 = 0, fdx = 0, fdy = 0, A = 0;
  if (focal) {
    const THtMatrixData& m = Brush->Matrix();
    const double det = static_cast<double>(m.a11()) * m.a22() - static_cast<double>(m.a12()) * m.a21();
    if (det == 0) return;
    i11 = m.a22() / det;
    i12 = -m.a12() / det;
    i21 = -m.a21() / det;
    i22 = m.a11() / det;
    i31 = -(m.a31() * i11 + m.a32() * i21);
    i32 = -(m.a31() * i12 + m.a32() * i22);
    fdx = static_cast<double>(Brush->CX) - Brush->FX;
    fdy = static_cast<double>(Brush->CY) - Brush->FY;
    A = fdx * fdx + fdy * fdy - static_cast<double>(Brush->Radius) * Brush->Radius;
  }

  uint32_t table[kColorTableSize];
  for (int32_t i = 0; i < kColorTableSize; ++i) {
    const uint32_t color = GradientColorAt(*Brush, i / 256.0);
    const uint32_t a = color >> 24;
    table[i] = a << 24 | ((color >> 16 & 0xFF) * a / 255) << 16 | ((color >> 8 & 0xFF) * a / 255) << 8 | (color & 0xFF) * a / 255;
  }

  TSurface pixels(w, h);
  if (pixels.Empty()) return;
  pixels.Flush();
  for (int32_t j = 0; j < h; ++j) {
    auto* row = reinterpret_cast<uint32_t*>(pixels.Rows() + static_cast<ptrdiff_t>(j) * pixels.Stride());
    const int32_t y = in.Top + j;
    for (int32_t k = 0; k < w; ++k) {
      const int32_t x = in.Left + k;
      double t = 0;
      if (focal) {
        const double px = x + 0.5, py = y + 0.5;
        const double u = px * i11 + py * i21 + i31 - Brush->FX, v = px * i12 + py * i22 + i32 - Brush->FY;
        const double g = u * fdx + v * fdy, hh = u * u + v * v, l = g * g - A * hh;
        if (A < 0) {
          t = (g - std::sqrt(std::max(l, 0.0))) / A;
        } else if (A > 0) {
          if (l < 0) {
            row[k] = 0;
            continue;
          }
          t = (g + std::sqrt(l)) / A;
          if (t < 0) {
            row[k] = 0;
            continue;
          }
        } else if (g > 0) {
          t = hh / (2 * g);
        } else {
          row[k] = 0;
          continue;
        }
      } else if (Radial) {
        const float ddx = static_cast<float>(x) - centreX, ddy = static_cast<float>(y) - centreY;
        const float d2 = ddx * ddx + ddy * ddy;
        t = d2 >= r2 ? 1.0 : std::sqrt(static_cast<double>(d2 / r2));
      } else if (oblique) {
        t = ((x + 0.5 - line.Left) * gdx + (y + 0.5 - line.Top) * gdy) / glen2;
      } else {
        t = static_cast<double>((vertical ? y : x) - origin) / extent;
      }
      row[k] = table[Round(std::clamp(t, 0.0, 1.0) * 256)];
    }
  }
  pixels.MarkDirty();
  const uint32_t token = SaveDC();
  ClipToPath(Path);
  FCanvasHandle->DrawImage(pixels, {0, 0, static_cast<double>(w), static_cast<double>(h)},
                           {static_cast<double>(in.Left), static_cast<double>(in.Top), static_cast<double>(w),
                            static_cast<double>(h)});
  RestoreDC(token);
}

}  // namespace vyk
