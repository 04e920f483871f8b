// THtPenGDI: the reference canvas's pen. Beside the device-independent pen it keeps the
// device pen it strokes with: a geometric pen of the rounded width with the pen's
// caps and joins, and its dashes as whole device pixels for the scale they were built
// for. Every change marks the device pen stale; it is rebuilt when next asked for.
#pragma once

#include <optional>

#include "platform/graphics/StrokeStyle.h"
#include "vyk/htcanvas/Pen.h"

namespace vyk {

class THtPenGDI : public THtPen {
  HT_PEN_CLASS(THtPenGDI)
 public:
  THtPenGDI(uint32_t AColor, float AWidth);

  void SetColor(uint32_t Value) override;
  void SetWidth(float Value) override;
  void SetStyle(THtPenStyle Value) override;
  void SetLineJoin(THtLineJoin Value) override;
  void SetLineCap(THtLineCap Value) override;
  void SetDashOffset(float Value) override;
  void SetDashes(std::span<const float> ADashes) override;
  void AssignDashes(std::span<const float> ADashes) override;
  void Assign(const THtPen& ASource) override;
  THtPen* Clone() const override;

  // The device pen, rebuilt first when stale; none for a pen without width or dashes,
  // which strokes with the device's own one-pixel pen.
  const platform::graphics::TStrokeStyle* PenHandle();
  void RebuildPen();
  // Drops the device pen; it is rebuilt when next asked for.
  void ReleaseHandle();
  // A device pen is held (what a device would count as one of its objects).
  bool HoldsHandle() const { return FPen.has_value(); }

  // The device scale (|m11| + |m12|) the dash lengths were built for.
  float FScale = 1;
  bool FPenStale = true;

 private:
  std::optional<platform::graphics::TStrokeStyle> FPen;
};

}  // namespace vyk
