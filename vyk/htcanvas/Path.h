// THtPath: the abstract path of the drawing layer. Every back end has its own path
// class; painting code builds figures through these virtual operations, and the
// canvas's default shapes do the same through the canvas's path class.
#pragma once

#include <span>

#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

// The path family's class reference: its virtual constructor.
class THtPathClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtPath* Create(bool AForClip) const = 0;
};

template <class T>
class THtPathClassOf final : public THtPathClassInfo {
 public:
  using THtPathClassInfo::THtPathClassInfo;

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

  // --- virtual operations, in slot order ---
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
  // Angles in degrees, from the positive x axis towards the positive y axis, of the
  // ellipse in the box (X, Y, w, h). Abstract.
  virtual void AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float Width);
  // Four edges from the top-left corner round, without closing the figure.
  virtual void AddRectangle(float X, float Y, float w, float h);
  // Four edges and four quarter arcs; only the corner boxes are clamped to the size.
  virtual void AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY);
  virtual void AddBeziers(std::span<const TPointF>) {}
  virtual void AddPath(THtPath* APath);                         // abstract
  virtual void GetBounds(TRectF& R, const THtMatrixData* M);    // abstract
  virtual void Transform(const THtMatrixData& M);               // abstract
  virtual void MoveTo(float CX, float CY);                      // abstract
  virtual void LineTo(float X, float Y);                        // abstract
  // AddArc(X, Y, w, h, 0, 360, 1).
  virtual void AddEllipse(float X, float Y, float w, float h);
  virtual bool Empty() const { return false; }

  void AddRectangle(const TRectF& R) { AddRectangle(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
  void AddRoundRect(const TRectF& R, float RadiusX, float RadiusY) {
    AddRoundRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, RadiusX, RadiusY);
  }

  bool ForClip() const { return FForClip; }
  bool FillModeWinding() const { return GetFillModeWinding(); }
  bool EvenOdd() const { return FEvenOdd; }

 protected:
  bool FForClip = false;
  bool FFillModeWindings = false;
  bool FEvenOdd = false;
};

}  // namespace vyk
