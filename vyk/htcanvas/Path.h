// THtPath: the abstract path of the drawing layer. Every back end has its own path
// class; painting code builds figures through these virtual operations, and the
// canvas's default shapes do the same through the canvas's path class. `Parse` builds
// a path from SVG path data; the class also carries the elliptic-arc geometry that
// every path class and the writers share (PathArcs.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtCustomPath;

using TPointFArray = std::vector<TPointF>;

// What an SVG arc becomes: nothing, a straight line to its end point, or cubic Bézier
// triples (the start point excluded).
enum TSvgArcKind : uint8_t {
  sakNone,
  sakLine,
  sakCurves,
};

// The path family's class reference: its virtual constructor and the class-level arc
// operations that a path class may replace.
class THtPathClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtPath* Create(bool AForClip) const = 0;
  // The geometric angle (radians, in [0, 2pi]) of the point with parametric angle Angle.
  virtual float XEllipse(float Angle, float Rx, float Ry) const;

  // The SVG arc from (X0, Y0) to (X, Y) as centre, start and sweep (geometric angles,
  // degrees), in single precision; radii too small for the chord are scaled up but not
  // answered. Calls XEllipse of this class.
  void CalcArc(float X0, float Y0, float X, float Y, float Rx, float Ry, float Phi, bool LargeFlag, bool SweepFlag,
               float& CX, float& CY, float& AStart, float& ASweep) const;
};

template <class T, class TInfo = THtPathClassInfo>
class THtPathClassOf final : public TInfo {
 public:
  using TInfo::TInfo;

  THtPath* Create(bool AForClip) const override { return new T(AForClip); }
};

// In a path class derived from THtPath (it must offer the constructor (AForClip)):
#define HT_PATH_CLASS(TName)                             \
 public:                                                 \
  static const ::vyk::THtPathClassOf<TName> ClassInfo;   \
  ::vyk::THtPathClass ClassType() const override { return &ClassInfo; }

#define HT_PATH_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtPathClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

// The operations marked abstract raise EAbstractError: every path class provides them.
class THtPath : public TObject {
 public:
  static const THtPathClassOf<THtPath> ClassInfo;
  virtual THtPathClass ClassType() const { return &ClassInfo; }

  // AForClip: the path is built to clip, not to paint.
  explicit THtPath(bool AForClip) : FForClip(AForClip) {}
  // Frees the record form unless it is the path itself.
  ~THtPath() override;

  // --- virtual operations, in slot order (XEllipse sits on the class reference) ---
  virtual bool GetFillModeWinding() const { return FFillModeWindings; }
  virtual void SetFillModeWinding(bool Value) { FFillModeWindings = Value; }
  virtual void SetEvenOdd(bool Value) { FEvenOdd = Value; }
  virtual void BeginPath() {}
  virtual void EndPath() {}
  virtual void Clear();                   // abstract
  virtual THtPath* Clone() const;         // abstract
  virtual void StartFigure() {}
  virtual void CloseFigure() {}
  // MoveTo(x1, y1), then LineTo(x2, y2).
  virtual void AddLine(float x1, float y1, float x2, float y2);
  // Angles in degrees, from the positive x axis towards the positive y axis, geometric
  // angles of the ellipse in the box (X, Y, w, h). Abstract.
  virtual void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width);
  // Four edges from the top-left corner round, without closing the figure.
  virtual void AddRectangle(float X, float Y, float w, float h);
  // Four edges and four quarter arcs; radii beyond half the box are reduced to it.
  virtual void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY);
  // Cubic triples (two control points, end point) from the current point.
  virtual void AddBeziers(std::span<const TPointF>) {}
  // Pairs (control point, end point), passed on as cubic triples.
  virtual void AddQBeziers(std::span<const TPointF> Points);
  virtual void AddPath(THtPath* APath);                         // abstract
  virtual void GetBounds(TRectF& R, const THtMatrixData* M);    // abstract
  virtual void Transform(const THtMatrixData& M);               // abstract
  virtual void MoveTo(float CX, float CY);                      // abstract
  virtual void LineTo(float X, float Y);                        // abstract
  // AddArc(X, Y, w, h, 0, 360, 1).
  virtual void AddEllipse(float X, float Y, float w, float h);
  // Appends the figures of SVG path data; never raises (PathParse.cpp).
  virtual void Parse(const String& s);
  virtual bool Empty() const { return false; }
  // The path text of the record form; empty without one.
  virtual String AsString() const;

  void AddRectangle(const TRectF& R) { AddRectangle(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
  void AddRoundRect(const TRectF& R, float RadiusX, float RadiusY) {
    AddRoundRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, RadiusX, RadiusY);
  }

  bool ForClip() const { return FForClip; }
  // A path read back from a page stream takes the flag it was written with.
  void SetForClip(bool Value) { FForClip = Value; }
  bool FillModeWinding() const { return GetFillModeWinding(); }
  bool EvenOdd() const { return FEvenOdd; }
  // The record form the back end keeps in step; the record path itself for a record path.
  THtCustomPath* CustomPath() const { return FCustomPath; }
  // Set on a clip path rebuilt from path text that lost records on the way.
  bool ClipTransferLossy() const { return FClipTransferLossy; }
  void SetClipTransferLossy(bool Value) { FClipTransferLossy = Value; }

  // --- class-level arc geometry (PathArcs.cpp) ---
  // The parametric angle (radians, in [0, 2pi]) of the point with geometric angle Angle.
  static float XCircle(float Angle, float Rx, float Ry);
  // The point at the parametric angle Angle (degrees) of the ellipse.
  static TPointF GetPositionForAngle(double Angle, const TPointF& Center, float RadiusX, float RadiusY);
  // The arc's start point followed by Bézier triples, one per quarter turn or less;
  // parametric angles in radians. A zero sweep leaves Pts alone.
  static void ArctoBezier(float CX, float CY, float RX, float RY, double StartAngle, double SweepAngle,
                          TPointFArray& Pts);
  // The SVG arc from (X0, Y0) to (X, Y) as cubic triples, ending exactly at (X, Y).
  static TSvgArcKind SvgArcToBeziers(double X0, double Y0, double X, double Y, double Rx, double Ry, double Phi,
                                     bool LargeFlag, bool SweepFlag, TPointFArray& Points);
  // Whether an unrotated SVG arc must take SvgArcToBeziers rather than CalcArc and an
  // arc of the radii as written (they would miss the end point by more than 0.1).
  static bool SvgArcRot0NeedsExact(double X0, double Y0, double X, double Y, double Rx, double Ry);

 protected:
  // What a clone keeps besides the figures: the clip use and the fill mode.
  void CopyUseAndFillMode(THtPath& Copy) const {
    Copy.FForClip = FForClip;
    Copy.FFillModeWindings = FFillModeWindings;
    Copy.FEvenOdd = FEvenOdd;
  }

  bool FForClip = false;
  bool FFillModeWindings = false;
  bool FEvenOdd = false;
  // Owned unless it is the path itself.
  THtCustomPath* FCustomPath = nullptr;
  bool FClipTransferLossy = false;
};

}  // namespace vyk
