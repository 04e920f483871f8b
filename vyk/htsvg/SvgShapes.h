// The SVG shapes: rect, ellipse, circle and path. Each reads its geometry attributes,
// adds its outline to clip paths and masks, paints with the base element's fill and
// stroke operations and answers hit tests by geometry.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"

namespace vyk {

class TSVGRectElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGRectElement)

 public:
  // rx and ry as plain numbers: the geometry of object-bounding-box clip paths.
  float FRawRX = 0;
  float FRawRY = 0;
  TSvgLengthAttr FRXLength;
  TSvgLengthAttr FRYLength;

  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  // The rectangle's box is made when it paints.
  void CalcBoxes(TFlow*) override {}
  void AddToPath(THtPath* Path) override;

  // x, y, width and height in px.
  TRectF Geometry();
};

class TSVGEllipseElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGEllipseElement)

 public:
  bool FBoxesDone = false;
  float FRX = 0;
  float FRY = 0;
  TSvgLengthAttr FRXLength;
  TSvgLengthAttr FRYLength;

  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  void CalcBoxes(TFlow* Flow) override;
  void AddToPath(THtPath* Path) override;
  void BoxForUse() override;

  // An ellipse's radii from rx and ry (one alone serves both); a circle keeps RX, RY.
  void ResolveEllipseRadii(float& RX, float& RY);
};

// The radius lives in the style's width and height.
class TSVGCircleElement : public TSVGEllipseElement {
  HT_NODE_CLASS(TSVGCircleElement)

 public:
  void ParseAttribute(std::u16string_view Name, std::u16string_view Value) override;
};

class TSVGPathElement : public TSVGBaseElement {
  HT_NODE_CLASS(TSVGPathElement)

 public:
  ~TSVGPathElement() override;

  // The last point tested and its answer.
  float FLastHitX = 0;
  float FLastHitY = 0;
  bool FLastHitResult = false;
  bool FLastHitValid = false;
  THtFillRule FBuiltFillRule = frNonZero;
  // The built path is one axis-aligned rectangle.
  bool FIsRect = false;
  // Made on first need; its bounds are OuterRect.
  std::unique_ptr<THtPath> BasePath;

  // (Re)builds BasePath from "d" (polylines read "points").
  virtual void BuildPath();
  void ParsePath(const String& APath);
  void EnsurePath();

  using TSVGBaseElement::ParseAttributes;
  void ParseAttributes(THtmlParser* HP) override;
  void DrawInline(TFlow* Flow, const THtDrawInfo& DI) override;
  bool ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Outside) override;
  void CalcBoxes(TFlow*) override {}
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  void AddToPath(THtPath* Path) override;
  void GetStats(TSVGStats& Stats) override;
};

}  // namespace vyk
