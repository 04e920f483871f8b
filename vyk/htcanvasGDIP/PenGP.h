// THtPenGP: the raster canvas's pen. It keeps the device-independent pen and mirrors
// every change into the stroke style the canvas strokes with (miter limit 5).
#pragma once

#include "platform/graphics/StrokeStyle.h"
#include "vyk/htcanvas/Pen.h"

namespace vyk {

class THtPenGP : public THtPen {
  HT_PEN_CLASS(THtPenGP)
 public:
  THtPenGP(uint32_t AColor, float AWidth);

  bool GetAlignInset() const override { return Pen.Inset; }
  void SetColor(uint32_t Value) override;
  void SetWidth(float Value) override;
  void SetAlignInset(bool Value) override;
  // hpsClear selects the pen's own dash pattern.
  void SetStyle(THtPenStyle Value) override;
  void SetLineJoin(THtLineJoin Value) override;
  // Both line ends; dashes keep flat ends.
  void SetLineCap(THtLineCap Value) override;
  void SetDashOffset(float Value) override;
  // The stroke style dashes with the stored pattern, each dash one width longer, and
  // takes square line ends; the pen's own pattern stays as stored.
  void SetDashes(std::span<const float> ADashes) override;
  // Relative lengths, as a replayed recording hands them over; stroked as above.
  void AssignDashes(std::span<const float> ADashes) override;

  platform::graphics::TStrokeStyle Pen;

 private:
  // Makes the stroke style dash with the pen's stored pattern, or draw its style.
  void DashesChanged();
};

}  // namespace vyk
