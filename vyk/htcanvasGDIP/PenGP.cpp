#include "vyk/htcanvasGDIP/PenGP.h"

namespace vyk {

using platform::graphics::TDashStyle;
using platform::graphics::TLineCap;
using platform::graphics::TLineJoin;
using platform::graphics::TPaint;

HT_PEN_CLASS_IMPL(THtPenGP, THtPen);

namespace {

TDashStyle DashStyleOf(THtPenStyle Style) {
  switch (Style) {
    case hpsDash: return TDashStyle::Dash;
    case hpsDot: return TDashStyle::Dot;
    case hpsDashDot: return TDashStyle::DashDot;
    case hpsDashDotDot: return TDashStyle::DashDotDot;
    case hpsClear: return TDashStyle::Custom;
    case hpsSolid: break;
  }
  return TDashStyle::Solid;
}

}  // namespace

THtPenGP::THtPenGP(uint32_t AColor, float AWidth) : THtPen(AColor, AWidth) {
  Pen.Paint = TPaint(AColor);
  Pen.Width = AWidth;
  Pen.MiterLimit = 5;
}

void THtPenGP::SetColor(uint32_t Value) {
  THtPen::SetColor(Value);
  Pen.Paint.SetColor(Value);
}

void THtPenGP::SetWidth(float Value) {
  THtPen::SetWidth(Value);
  Pen.Width = Value;
}

void THtPenGP::SetAlignInset(bool Value) { Pen.Inset = Value; }

void THtPenGP::SetStyle(THtPenStyle Value) {
  THtPen::SetStyle(Value);
  Pen.DashStyle = DashStyleOf(Value);
}

void THtPenGP::SetLineJoin(THtLineJoin Value) {
  THtPen::SetLineJoin(Value);
  Pen.Join = Value == ljBevel ? TLineJoin::Bevel : Value == ljRound ? TLineJoin::Round : TLineJoin::Miter;
}

void THtPenGP::SetLineCap(THtLineCap Value) {
  THtPen::SetLineCap(Value);
  const TLineCap cap = Value == lcSquare ? TLineCap::Square : Value == lcRound ? TLineCap::Round : TLineCap::Flat;
  Pen.StartCap = Pen.EndCap = cap;
  Pen.DashCap = TLineCap::Flat;
}

void THtPenGP::SetDashOffset(float Value) {
  THtPen::SetDashOffset(Value);
  Pen.DashOffset = Value;
}

void THtPenGP::SetDashes(std::span<const float> ADashes) {
  THtPen::SetDashes(ADashes);
  DashesChanged();
}

void THtPenGP::AssignDashes(std::span<const float> ADashes) {
  THtPen::AssignDashes(ADashes);
  DashesChanged();
}

void THtPenGP::DashesChanged() {
  if (Dashes.empty()) {
    // Deliberately back to the style's own pattern: a pen whose dashes were taken away
    // must not go on drawing the old ones.
    Pen.DashPattern.clear();
    Pen.DashStyle = DashStyleOf(FPenStyle);
    return;
  }
  Pen.StartCap = Pen.EndCap = TLineCap::Square;
  Pen.DashCap = TLineCap::Flat;
  // Deliberately a copy: the pen's own relative pattern stays as the caller set it.
  Pen.DashPattern.assign(Dashes.begin(), Dashes.end());
  for (size_t i = 0; i < Pen.DashPattern.size(); i += 2) Pen.DashPattern[i] += 1;
  Pen.DashStyle = TDashStyle::Custom;
}

}  // namespace vyk
