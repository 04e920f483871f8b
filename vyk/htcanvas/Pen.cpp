#include "vyk/htcanvas/Pen.h"

#include <cmath>
#include <utility>

namespace vyk {

constinit const THtPenClassOf<THtPen> THtPen::ClassInfo{"THtPen", nullptr};

void THtPen::SetDashes(std::span<const float> ADashes) {
  const float width = GetWidth();
  TSingleArray relative;  // ADashes may be a view of Dashes itself
  if (width > 0) {
    relative.reserve(ADashes.size());
    for (float d : ADashes) relative.push_back(d / width);
  }
  Dashes = std::move(relative);
}

void THtPen::AssignDashes(std::span<const float> ADashes) { Dashes.assign(ADashes.begin(), ADashes.end()); }

TSingleArray THtPen::AbsoluteDashes() const {
  const float width = GetWidth();
  TSingleArray out;
  if (!(width > 0)) return out;
  out.reserve(Dashes.size());
  for (float d : Dashes) out.push_back(d * width);
  return out;
}

void THtPen::Assign(const THtPen& ASource) {
  SetColor(ASource.GetColor());
  SetWidth(ASource.GetWidth());
  SetLineJoin(ASource.GetLineJoin());
  SetLineCap(ASource.GetLineCap());
  SetStyle(ASource.GetStyle());
  SetDashOffset(ASource.GetDashOffset());
  Mode = ASource.Mode;
  SetSvgStroke(ASource.FSvgStroke);
  // Deliberately also when the source has none: a solid source must not leave this
  // pen with its old pattern.
  const TSingleArray dashes = ASource.AbsoluteDashes();
  if (!ASource.Dashes.empty() || !Dashes.empty()) SetDashes(dashes);
}

THtPen* THtPen::Clone() const {
  THtPen* p = ClassType()->Create(GetColor(), GetWidth());
  p->SetLineJoin(GetLineJoin());
  p->SetLineCap(GetLineCap());
  p->SetStyle(FPenStyle);
  p->SetDashOffset(GetDashOffset());
  p->Mode = Mode;
  p->SetSvgStroke(FSvgStroke);
  if (!Dashes.empty()) p->SetDashes(AbsoluteDashes());
  return p;
}

bool HtPenDashPattern(const THtPen& APen, TSingleArray& ADashes, float& AOffset) {
  ADashes.clear();
  AOffset = 0;
  const size_t n = APen.Dashes.size();
  const float w = APen.Width();
  if (n == 0 || !(w > 0)) return false;
  double sum = 0;
  for (float d : APen.Dashes) {
    if (!(d >= 0) || !std::isfinite(d)) return false;
    sum += static_cast<float>(d * w);
  }
  if (!(sum > 0)) return false;
  const size_t count = n % 2 ? 2 * n : n;
  ADashes.reserve(count);
  for (size_t j = 0; j < count; ++j) ADashes.push_back(APen.Dashes[j % n] * w);
  const float offset = APen.DashOffset();
  if (!std::isfinite(offset)) {
    ADashes.clear();
    return false;
  }
  if (n % 2) sum *= 2;
  double g = offset - std::trunc(offset / sum) * sum;
  if (g < 0) g += sum;
  if (!(g >= 0) || !(g < sum)) g = 0;
  AOffset = static_cast<float>(g);
  return true;
}

}  // namespace vyk
