#include "vyk/htcanvasGDI/PenGDI.h"

#include <cmath>

#include "vyk/htutils/Numbers.h"

namespace vyk {

using platform::graphics::TDashStyle;
using platform::graphics::TLineCap;
using platform::graphics::TLineJoin;
using platform::graphics::TPaint;
using platform::graphics::TStrokeStyle;

HT_PEN_CLASS_IMPL(THtPenGDI, THtPen);

namespace {

TDashStyle DashStyleOf(THtPenStyle Style) {
  switch (Style) {
    case hpsDash: return TDashStyle::Dash;
    case hpsDot: return TDashStyle::Dot;
    case hpsDashDot: return TDashStyle::DashDot;
    case hpsDashDotDot: return TDashStyle::DashDotDot;
    case hpsSolid:
    case hpsClear: break;
  }
  return TDashStyle::Solid;
}

}  // namespace

THtPenGDI::THtPenGDI(uint32_t AColor, float AWidth) : THtPen(AColor, AWidth) {}

void THtPenGDI::SetColor(uint32_t Value) {
  THtPen::SetColor(Value);
  FPenStale = true;
}

void THtPenGDI::SetWidth(float Value) {
  THtPen::SetWidth(Value);
  FPenStale = true;
}

void THtPenGDI::SetStyle(THtPenStyle Value) {
  THtPen::SetStyle(Value);
  FPenStale = true;
}

void THtPenGDI::SetLineJoin(THtLineJoin Value) {
  THtPen::SetLineJoin(Value);
  FPenStale = true;
}

void THtPenGDI::SetLineCap(THtLineCap Value) {
  THtPen::SetLineCap(Value);
  FPenStale = true;
}

void THtPenGDI::SetDashOffset(float Value) {
  THtPen::SetDashOffset(Value);
  FPenStale = true;
}

void THtPenGDI::SetDashes(std::span<const float> ADashes) {
  THtPen::SetDashes(ADashes);
  FPenStale = true;
}

void THtPenGDI::AssignDashes(std::span<const float> ADashes) {
  THtPen::AssignDashes(ADashes);
  FPenStale = true;
}

void THtPenGDI::Assign(const THtPen& ASource) {
  THtPen::Assign(ASource);
  FPenStale = true;
}

THtPen* THtPenGDI::Clone() const {
  auto* copy = new THtPenGDI(FColor, FWidth);
  copy->Assign(*this);
  copy->FScale = FScale;
  return copy;
}

const TStrokeStyle* THtPenGDI::PenHandle() {
  if (FPenStale) RebuildPen();
  return FPen ? &*FPen : nullptr;
}

void THtPenGDI::ReleaseHandle() {
  if (!FPen) return;
  FPen.reset();
  FPenStale = true;
}

void THtPenGDI::RebuildPen() {
  FPenStale = false;
  FPen.reset();
  const int64_t width = HtRound(FWidth);
  TSingleArray dashes;
  float offset = 0;
  const bool dashed = HtPenDashPattern(*this, dashes, offset);
  if (width <= 0 && !dashed && FPenStyle == hpsSolid) return;
  TStrokeStyle pen;
  pen.Paint = TPaint(FColor);
  // A width below one draws one device pixel, as a geometric pen of width 0 does.
  pen.Width = static_cast<double>(std::max<int64_t>(width, 0));
  pen.Join = FLineJoin == ljBevel ? TLineJoin::Bevel : FLineJoin == ljRound ? TLineJoin::Round : TLineJoin::Miter;
  const TLineCap cap = FLineCap == lcSquare ? TLineCap::Square : FLineCap == lcRound ? TLineCap::Round : TLineCap::Flat;
  pen.StartCap = pen.EndCap = pen.DashCap = cap;
  if (dashed) {
    // Whole device pixels at the scale the pen is used at; every dash at least one.
    // The pattern is kept in widths, a width of 0 being one device pixel.
    const double scale = FScale > 0 ? FScale : 1;
    const double unit = pen.Width > 0 ? pen.Width : 1 / scale;
    pen.DashStyle = TDashStyle::Custom;
    for (size_t i = 0; i < dashes.size(); ++i) {
      int64_t pixels = HtRound(static_cast<double>(dashes[i]) * scale);
      if (i % 2 == 0) pixels = std::max<int64_t>(pixels, 1);
      pen.DashPattern.push_back(static_cast<double>(pixels) / scale / unit);
    }
    pen.DashOffset = static_cast<double>(offset) / unit;
  } else {
    pen.DashStyle = DashStyleOf(FPenStyle);
  }
  FPen = std::move(pen);
}

}  // namespace vyk
