#include "vyk/htcanvasDX/BrushDX.h"

#include "vyk/htcanvasDX/DXTarget.h"

namespace vyk {

HT_BRUSH_CLASS_IMPL(THtBrushDX, THtBrush);

THtBrushDX::THtBrushDX(uint32_t AColor) : THtBrush(AColor) {}

THtBrushDX::THtBrushDX(const TRectF& R, uint32_t StartColor, uint32_t EndColor, float AAngle, const TRectF& AFillRect)
    : THtBrush(R, StartColor, EndColor, AAngle, AFillRect) {}

THtBrushDX::THtBrushDX(float AOffsetX, float AOffsetY, float ACx, float ACy, float AFX, float AFY, float ARadius,
                       const THtMatrixData& AMatrix)
    : THtBrush(AOffsetX, AOffsetY, ACx, ACy, AFX, AFY, ARadius, AMatrix) {}

THtBrushDX::~THtBrushDX() = default;

}  // namespace vyk
