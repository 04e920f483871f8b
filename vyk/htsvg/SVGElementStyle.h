// TSVGElementStyle: the computed style of every SVG element. The CSS engine parses and
// cascades SVG's presentation properties like any other; this class keeps the paint,
// dash, join, cap, fill-rule, text-anchor and baseline values as fields, and answers the
// opacities, the stroke width and the corner radii on demand, with SVG's own rules for
// inheritance. Also the small style helpers the SVG elements share: opacity clamping and
// the visibility tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/ElementStyle.h"

namespace vyk {

class TStyledHTMLNode;

enum THtTextAnchor : uint8_t { taStart, taEnd, taMiddle };
enum THtFillRule : uint8_t { frNonZero, frEvenOdd };
enum TSVGDominantBaseline : uint8_t { dbAuto, dbAlphabetic, dbCentral, dbMiddle };
enum TSVGShapeRendering : uint8_t { srDefault, srCrispEdges };

// A fill or stroke colour of 0 is "not set"; HtColorNone (0x1FFFFFFF) is "none".
class TSVGElementStyle : public TElementStyle {
 public:
  TSVGElementStyle();

  uint32_t Fill = 0;
  uint32_t Stroke = 0;
  // 0 without a declaration means black.
  uint32_t StopColor = 0;
  // Filled from attributes by the element; their lengths resolve against this style.
  TMeasure StopOffset;
  TMeasure X;
  TMeasure Y;
  TMeasure DX;
  TMeasure DY;
  TMeasure StrokeDashOffset;
  // The reference text of a url token (normally "#" and the id).
  String FillUrl;
  String StrokeUrl;
  float StopOpacity = 1;
  THtTextAnchor TextAnchor = taStart;
  THtFillRule FillRule = frNonZero;
  TSVGDominantBaseline DominantBaseline = dbAuto;
  // Dash and gap lengths in px; empty draws solid.
  std::vector<float> StrokeDashArray;
  THtLineJoin StrokeLineJoin = ljMiter;
  THtLineCap StrokeLineCap = lcFlat;
  TSVGShapeRendering ShapeRendering = srDefault;
  // Cached by the element after its style is computed.
  float FStrokeWidth = 1;
  float FStrokeOpacity = 1;
  // Handed down by a caller for one painting or measuring step (use instances, text):
  // a family that overrides font-family when not empty, a fill opacity when >= 0.
  String FUseFamily;
  float FHandedFillOpacity = -1;

  // --- overridden operations
  void ApplyValue(TCSSValue* Value, TCSSTokenSequence& TS) override;
  void Inherit(TBaseElementStyle* Parent) override;
  void Reset(bool ClearLastProps) override;
  String FontFamily() override;
  // Nothing starts on a paged surface; else the inherited transitions.
  int32_t ApplyTransitions() override;
  // The base test, then paint equality (hides the ground floor's: only SVG code compares
  // two SVG styles).
  bool SameAsLast(const TBaseElementStyle* Other, bool Force) const;

  // --- derived values
  float FillOpacity() const;
  float StrokeOpacity() const;
  // Percentages of the element's inner width; 1 px when none is declared.
  TMeasure StrokeWidth();
  // A length, auto (no flags) or initial (the attribute decides).
  TMeasure RadiusX();
  TMeasure RadiusY();
  void GetRadiusProp(TCSSProperty PropID, TMeasure& Res);
  float FontEm() const { return IntFontSize; }
  void SetFontEm(float AValue) { IntFontSize = AValue; }
};

// The element's style when it is an SVG style, else nil.
TSVGElementStyle* SvgStyleOf(TStyledHTMLNode* Element);

// X held within 0 to 1.
float SvgClamp01(float X);
// Hidden by visibility on the element or above it, up to the first element that
// declares visibility itself.
bool SvgHiddenByVisibility(TStyledHTMLNode* Element);
// The attribute text as it is, but "collapse" (any case, blanks around) reads "hidden".
String SvgVisibilityAttr(std::u16string_view Text);
// Some child makes itself visible, or a base-element child has such a child.
bool SvgHasVisibleChild(TStyledHTMLNode* Group);
// False under display none (on the group or above), else SvgHasVisibleChild.
bool SvgGroupHasVisibleChild(TStyledHTMLNode* Group);

}  // namespace vyk
