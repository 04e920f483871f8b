// The corner-radius readers of SvgAttrValues.h that need the SVG style; kept apart so
// that the attribute readers stand on the CSS engine alone.
#include "vyk/htsvg/SvgAttrValues.h"

#include <algorithm>

#include "vyk/htmlcss/Measure.h"
#include "vyk/htsvg/SVGElementStyle.h"

namespace vyk {

float SvgStyleRadius(TSVGElementStyle& Style, bool Vertical, float ReferenceSize) {
  TMeasure m = Vertical ? Style.RadiusY() : Style.RadiusX();
  if (m.Flags.Contains(mfInitial) || m.Flags.Contains(mfInherit)) return -1;
  if (m.GetAuto()) return -2;
  float base = ReferenceSize;
  if (m.FMUnit == muPercent || m.Calc) {
    if (base < 0) {
      if (!m.Calc) return -1;
      // A calc() that needs the missing base has no value; one that does not keeps it.
      float probe = 0;
      m.Parent = &probe;
      const float at0 = SvgMeasurePxClamped(m);
      probe = 1000;
      const float at1000 = SvgMeasurePxClamped(m);
      if (at0 != at1000) return -1;
      base = 0;
    }
    m.Parent = &base;
  }
  const float px = SvgMeasurePxClamped(m);
  return px < 0 ? -1 : px;
}

bool SvgResolveRadius(TSVGElementStyle& Style, const TSvgLengthAttr& Attr, bool Vertical, float ReferenceSize,
                      float& Px) {
  Px = 0;
  const float r = SvgStyleRadius(Style, Vertical, ReferenceSize);
  if (r >= 0) {
    Px = r;
    return true;
  }
  if (r == -2 || !Attr.Present) return false;
  if (!Attr.Valid) return true;  // unreadable text: a radius of 0
  if (Attr.Invalid) return false;
  if (Attr.Unit == muPercent) {
    if (ReferenceSize < 0) return false;
    Px = std::min(Attr.Value * ReferenceSize / 100, kSvgMaxLength);
    return true;
  }
  TMeasure m;
  m.Init(&Style);
  m.FMUnit = Attr.Unit;
  m.SetValue(Attr.Value);
  Px = SvgMeasurePxClamped(m);
  return true;
}

}  // namespace vyk
