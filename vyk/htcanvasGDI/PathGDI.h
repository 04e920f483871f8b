// THtPathGDI: the reference canvas's path. Its figures follow the desktop path's
// joining rules (it is the raster canvas's path, less the half-unit shift that one
// gives rectangles); ending it collects the figures as whole points with their
// poly-draw kinds, which the canvas tests against the clip and draws two-point paths
// with. The record path is kept in step as in every path class.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vyk/htcanvasGDIP/PathGP.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtPathGDI : public THtPathGP {
  HT_PATH_CLASS(THtPathGDI)
 public:
  // The kinds of a collected point, as a poly-draw call takes them.
  static constexpr uint8_t kCloseFigure = 0x01;
  static constexpr uint8_t kLineTo = 0x02;
  static constexpr uint8_t kBezierTo = 0x04;
  static constexpr uint8_t kMoveTo = 0x06;

  explicit THtPathGDI(bool AForClip);

  // A path of the same use (clip or not) with the same figures.
  THtPath* Clone() const override;
  void Clear() override;
  // Horizontal and vertical lines end on the pixels their ends lie in the middle of.
  void AddLine(float x1, float y1, float x2, float y2) override;
  void LineTo(float X, float Y) override;
  void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width) override;
  void AddBeziers(std::span<const TPointF> Points) override;
  void AddPath(THtPath* APath) override;
  void Transform(const THtMatrixData& M) override;
  // Exactly the rectangle: aliased fills count pixel centres, so none is lost.
  void AddRectangle(float X, float Y, float w, float h) override;
  // Radii reaching half the box on both axes make an ellipse.
  void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) override;
  // Collects the figures into Points and PointTypes.
  void EndPath() override;

  // Ended, and nothing added since.
  bool Ended() const;
  // The non-zero winding rule: the fill mode asks for it and the even-odd flag is off.
  bool FillsWinding() const { return FFillModeWindings && !FEvenOdd; }
  // The figures as the desktop fills them: Path with the fill mode of FillsWinding.
  const platform::graphics::TGraphicsPath& GPath();
  // Whether the point (rounded to whole units) lies in the path's region.
  bool RegionContains(float X, float Y);

  // The first shape when it is a rectangle or rounded rectangle, so a device can draw
  // the path as that one shape: the edges as rounded, and the rectangle the device
  // records, whose right and bottom edges a clip path pushes one unit out (fCD).
  bool IsShape() const { return fIsRect || fIsRoundRect; }
  TRect DeviceRect() const { return {fRect.Left, fRect.Top, fRect.Right + fCD, fRect.Bottom + fCD}; }

  std::vector<TPoint> Points;
  std::vector<uint8_t> PointTypes;
  int32_t PointCount = 0;
  bool fHasCurves = false;
  bool fSealedClone = false;
  int32_t fCD = 0;
  bool fIsRect = false;
  bool fIsRoundRect = false;
  TRect fRect{};
  // Corner diameters of the rounded rectangle.
  int32_t fRadiusX = 0;
  int32_t fRadiusY = 0;

 private:
  // A figure other than the first shape was added.
  void NotAShape() { fIsRect = fIsRoundRect = false; }

  // A point of a figure that ends up elsewhere than its rounding: the ends of
  // horizontal and vertical lines go to the pixel whose centre they name.
  struct TSnap {
    size_t Figure = 0, Index = 0;
    TPoint To;
  };
  std::vector<TSnap> FSnaps;

  // Figure and point counts when the path was ended.
  size_t Signature() const;
  size_t FEndedAt = SIZE_MAX;
};

// A path of the reference canvas for a path of any class: the path itself, or one
// parsed from its record form with the same fill rules and transfer flag.
class THtPathGDIOf {
 public:
  explicit THtPathGDIOf(THtPath* Path);
  THtPathGDI* get() const { return FPath; }
  THtPathGDI* operator->() const { return FPath; }
  explicit operator bool() const { return FPath != nullptr; }

 private:
  THtPathGDI* FPath = nullptr;
  std::unique_ptr<THtPathGDI> FOwned;
};

}  // namespace vyk
