// Values the drawing layer passes around: points, rectangles, affine matrices and
// colours. Colours are 0xAARRGGBB words with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>

namespace platform::graphics {

struct TPointD {
  double X = 0, Y = 0;
};

struct TRectD {
  double X = 0, Y = 0, Width = 0, Height = 0;

  double Right() const { return X + Width; }
  double Bottom() const { return Y + Height; }
};

// Device pixels: left and top inclusive, right and bottom exclusive.
struct TRectI {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Points map as row vectors: (x, y) becomes (x a11 + y a21 + dx, x a12 + y a22 + dy).
struct TAffine {
  double A11 = 1, A12 = 0, A21 = 0, A22 = 1, Dx = 0, Dy = 0;

  static TAffine Translation(double X, double Y) { return {1, 0, 0, 1, X, Y}; }
  static TAffine Scaling(double X, double Y) { return {X, 0, 0, Y, 0, 0}; }
  // Degrees, clockwise on a y-down surface.
  static TAffine Rotation(double Degrees);

  TPointD Map(TPointD P) const { return {P.X * A11 + P.Y * A21 + Dx, P.X * A12 + P.Y * A22 + Dy}; }
  // This, then Next.
  TAffine Then(const TAffine& Next) const;
  bool Invertible() const;
  // The identity when the matrix cannot be inverted.
  TAffine Inverted() const;
  bool IsIdentity() const { return A11 == 1 && A12 == 0 && A21 == 0 && A22 == 1 && Dx == 0 && Dy == 0; }
};

inline double Alpha(uint32_t Color) { return static_cast<double>(Color >> 24) / 255; }
inline double Red(uint32_t Color) { return static_cast<double>((Color >> 16) & 0xFF) / 255; }
inline double Green(uint32_t Color) { return static_cast<double>((Color >> 8) & 0xFF) / 255; }
inline double Blue(uint32_t Color) { return static_cast<double>(Color & 0xFF) / 255; }

}  // namespace platform::graphics
