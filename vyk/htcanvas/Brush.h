// THtBrush: what a canvas fills with: a solid colour, a linear or radial gradient, or
// an image. Back ends derive their own brush to keep a device object in step through
// the virtual setters.
#pragma once

#include <cstdint>

#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

enum THtBrushKind : uint8_t {
  hbSolid,
  hbGradient,
  hbRadial,
  hbImage,
};

// The brush family's class reference: its virtual constructors.
class THtBrushClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtBrush* Create(uint32_t AColor) const = 0;
  virtual THtBrush* CreateGradient(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle,
                                   const TRectF& AFillRect) const = 0;
  virtual THtBrush* CreateRadialGradient(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY,
                                         float ARadius, const THtMatrixData& AMatrix) const = 0;
};

template <class T>
class THtBrushClassOf final : public THtBrushClassInfo {
 public:
  using THtBrushClassInfo::THtBrushClassInfo;

  THtBrush* Create(uint32_t AColor) const override { return new T(AColor); }
  THtBrush* CreateGradient(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle,
                           const TRectF& AFillRect) const override {
    return new T(R, StartColor, EndColor, AAngle, AFillRect);
  }
  THtBrush* CreateRadialGradient(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY,
                                 float ARadius, const THtMatrixData& AMatrix) const override {
    return new T(AOffsetX, AOffsetY, ACx, ACy, AFX, AFY, ARadius, AMatrix);
  }
};

// In a brush class derived from THtBrush (it must offer the three constructors):
#define HT_BRUSH_CLASS(TName)                                  \
 public:                                                       \
  static const ::vyk::THtBrushClassOf<TName> ClassInfo;        \
  ::vyk::THtBrushClass ClassType() const override { return &ClassInfo; }

#define HT_BRUSH_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtBrushClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtBrush : public TObject {
 public:
  static const THtBrushClassOf<THtBrush> ClassInfo;
  virtual THtBrushClass ClassType() const { return &ClassInfo; }

  // A solid brush.
  explicit THtBrush(uint32_t AColor);
  // A linear gradient along R (used as the gradient line only with ExactGeometry) over
  // AFillRect. The two colours are not kept: stops come from SetGradientColors.
  THtBrush(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle, const TRectF& AFillRect);
  // A radial gradient.
  THtBrush(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
           const THtMatrixData& AMatrix);

  // --- virtual operations, in slot order (the constructors sit on the class reference) ---
  virtual uint32_t GetColor() const { return FColor; }
  virtual void SetColor(uint32_t Value) { FColor = Value; }
  virtual void SetMatrix(const THtMatrixData& Value) { FMatrix = Value; }
  // Takes the stops, adding one at 0 and one at 1 when they are missing.
  virtual void SetGradientColors(const TSingleArray& Positions, const TCardinalArray& Colors);
  // A brush of the same class with the same description, without the image.
  virtual THtBrush* Clone() const;

  uint32_t Color() const { return GetColor(); }
  const THtMatrixData& Matrix() const { return FMatrix; }

  // The gradient line: (Left, Top) is its start point, (Right, Bottom) its end point.
  TRectF CalcGradientRect() const;
  // The colour of the linear gradient at a point; brings Angle to 0 or more.
  uint32_t CalcGradientColor(float X, float Y);

  THtBrushKind Kind = hbSolid;
  float OffsetX = 0, OffsetY = 0;
  float CX = 0, CY = 0;
  float FX = 0, FY = 0;
  float Radius = 0;
  // Degrees.
  float Angle = 0;
  TRectF GradientRect;
  TRectF FillRect;
  TCardinalArray GradientColors;
  TSingleArray GradientPositions;
  // Not owned.
  THtImage* Image = nullptr;
  bool ExactGeometry = false;

 protected:
  uint32_t FColor = 0;
  THtMatrixData FMatrix;
};

}  // namespace vyk
