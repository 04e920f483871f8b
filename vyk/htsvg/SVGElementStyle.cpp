/*
 * Keeps SVG presentation values as fields on the style and works out the remaining ones from the
 * declarations when asked. ApplyValue lets the base class handle a declaration first, then decodes
 * it into paint, dash, join, cap and text fields; Inherit copies the parent's fields as the
 * starting point, and Reset restores the paint and line defaults. Opacities, stroke width and
 * corner radii are looked up on demand, because their result depends on the element, its ancestors
 * or the exact tokens. The free functions at the end walk the element tree to answer visibility
 * questions. Calls into the SVG elements go through SvgElementHooks, whose entries are tested
 * before use.
 */
#include "vyk/htsvg/SVGElementStyle.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgHooks.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Kept in the order of TSVGDominantBaseline, because the index found here is cast to that enum.
// The "db" prefix is passed separately, so the CSS word "middle" meets the entry "dbMiddle".
constexpr std::u16string_view kDominantBaselineNames[] = {u"dbAuto", u"dbAlphabetic", u"dbCentral", u"dbMiddle"};
// Nesting of parentheses a radius declaration may have before it is ignored.
constexpr int32_t kMaxRadiusParenDepth = 100;

// A null node or an unset hook answers false, so Inherit then leaves zoom and wrapping alone and
// SvgHasVisibleChild does not descend.
bool IsSvgBaseElement(const THtNode* Node) {
  return Node && SvgElementHooks.IsSvgBaseElement && SvgElementHooks.IsSvgBaseElement(Node);
}

bool IsTextNode(TStyledHTMLNode* Node) { return Node->Tag().empty() || Node->IsText(); }

bool KeywordIn(std::u16string_view Name, std::initializer_list<std::u16string_view> Keywords) {
  for (std::u16string_view k : Keywords)
    if (platform::SameText(Name, k)) return true;
  return false;
}

// The reference text of a url: the url token's text, or the string of url("...").
bool ReadUrlToken(const TCSSTokenSequence& TS, String& Url) {
  const TCSSToken* t = TS.T;
  if (t->CType == ctURI) {
    Url = String(t->Name);
    return true;
  }
  // The quoted form comes as a function token followed by a string token, so the next index is
  // checked against the list size before it is read. Url stays untouched when the result is false.
  if (t->CType == ctFunction && platform::SameText(t->Name, u"url") && TS.FPTokens &&
      TS.Index + 1 < static_cast<int32_t>(TS.FPTokens->size()) &&
      (*TS.FPTokens)[static_cast<size_t>(TS.Index + 1)].CType == ctString) {
    Url = String((*TS.FPTokens)[static_cast<size_t>(TS.Index + 1)].Name);
    return true;
  }
  return false;
}

// The measure of one style alone for stroke-width, percentages of its element's width.
void OwnStrokeWidth(TSVGElementStyle& S, TMeasure& M) {
  // The width is that of S's own element. When StrokeWidth climbs to an ancestor, a percentage
  // there is therefore taken of the ancestor, not of the element that asked.
  TStyledHTMLNode* e = S.FElement;
  S.GetMeasureProp(cspStrokeWidth, M, e ? &e->InnerWidth : nullptr, true);
}

}  // namespace

TSVGElementStyle::TSVGElementStyle() {
  for (TMeasure* m : {&StopOffset, &X, &Y, &DX, &DY, &StrokeDashOffset}) m->Init(this);
}

TSVGElementStyle* SvgStyleOf(TStyledHTMLNode* Element) {
  // dynamic_cast gives null both for a style of another class and for a null BaseStyle, so callers
  // have one case to test.
  return Element ? dynamic_cast<TSVGElementStyle*>(Element->BaseStyle()) : nullptr;
}

void TSVGElementStyle::ApplyValue(TCSSValue* Value, TCSSTokenSequence& TS) {
  TElementStyle::ApplyValue(Value, TS);
  if (!Value || !Value->Prop || !TS.T) return;
  const TCSSToken& t = *TS.T;
  // A declared inherit keeps what Inherit copied; the engine's inherit marker never
  // becomes a paint colour.
  const bool inherit = Value->IsInherit;
  switch (Value->Prop->ID) {
    case cspClipPath:
      if (FElement && SvgElementHooks.SetClipPathId) {
        const std::u16string_view text = t.Name;
        const size_t hash = text.find(u'#');
        // The id is what follows the first "#": "#clip1" gives "clip1". Text without "#" is passed
        // whole.
        SvgElementHooks.SetClipPathId(FElement, String(hash == std::u16string_view::npos ? text : text.substr(hash + 1)));
      }
      break;
    case cspDominantBaseline: {
      int32_t ordinal = -1;
      if (t.CType == ctIdent && HtStrToEnum(u"db", t.Name, kDominantBaselineNames, ordinal))
        DominantBaseline = static_cast<TSVGDominantBaseline>(ordinal);
      break;
    }
    case cspFill: {
      if (inherit) break;
      String url;
      if (ReadUrlToken(TS, url)) {
        // A url leaves the colour in Fill as it was, whereas the stroke case sets Stroke to 0. A
        // readable colour clears the url in both cases, and an unreadable one changes neither
        // field.
        FillUrl = url;
      } else if (uint32_t c = 0; TS.ReadColor(c) && c != CSSCachedInherit) {
        Fill = c;
        FillUrl.clear();
      }
      break;
    }
    case cspFillRule:
      FillRule = t.CType == ctIdent && t.Name == u"evenodd" ? frEvenOdd : frNonZero;
      break;
    case cspStroke: {
      if (inherit) break;
      String url;
      if (ReadUrlToken(TS, url)) {
        StrokeUrl = url;
        Stroke = 0;
      } else if (uint32_t c = 0; TS.ReadColor(c) && c != CSSCachedInherit) {
        Stroke = c;
        StrokeUrl.clear();
      }
      break;
    }
    case cspStopColor:
      if (uint32_t c = 0; !inherit && TS.ReadColor(c) && c != CSSCachedInherit) StopColor = c;
      break;
    case cspStopOpacity:
      // A percentage gives its number, not a fraction.
      if (t.CType == ctNumber || t.CType == ctPercentage || t.CType == ctDimension) StopOpacity = t.AsFloat;
      break;
    case cspStrokeDasharray:
      // The index is held at 0 or above before the cast, since a negative one would become a huge
      // size_t. A word such as "none" is not a dash length, so the reader empties the list and the
      // stroke is solid.
      if (!inherit && TS.FPTokens)
        SvgReadDashArray(*TS.FPTokens, static_cast<size_t>(std::max(TS.Index, 0)), StrokeDashArray);
      break;
    case cspStrokeDashoffset:
      if (!inherit) {
        StrokeDashOffset.Decode(TS);
        // Inherit may have left the parent's style in this measure; without this line a length
        // declared here would still be tied to the parent.
        StrokeDashOffset.Style = this;
      }
      break;
    case cspStrokeLinejoin:
      StrokeLineJoin = t.Name == u"bevel" ? ljBevel : (t.Name == u"round" ? ljRound : ljMiter);
      break;
    case cspStrokeLinecap:
      StrokeLineCap = t.Name == u"square" ? lcSquare : (t.Name == u"round" ? lcRound : lcFlat);
      break;
    case cspShapeRendering:
      ShapeRendering = t.Name == u"crispEdges" ? srCrispEdges : srDefault;
      break;
    case cspTextAnchor:
      TextAnchor = t.Name == u"end" ? taEnd : (t.Name == u"middle" ? taMiddle : taStart);
      break;
    default:
      break;  // stroke-width and the opacities are read on demand
  }
}

void TSVGElementStyle::Inherit(TBaseElementStyle* Parent) {
  TElementStyle::Inherit(Parent);
  if (auto* p = dynamic_cast<TSVGElementStyle*>(Parent)) {
    // The marker itself is not copied down: if the parent still holds it, this style keeps its own
    // value.
    if (p->Fill != CSSCachedInherit) Fill = p->Fill;
    if (p->Stroke != CSSCachedInherit) Stroke = p->Stroke;
    StrokeDashOffset = p->StrokeDashOffset;  // the parent's lengths resolve against it
    FillUrl = p->FillUrl;
    StrokeUrl = p->StrokeUrl;
    TextAnchor = p->TextAnchor;
    FillRule = p->FillRule;
    DominantBaseline = p->DominantBaseline;
    StrokeDashArray = p->StrokeDashArray;
    StrokeLineJoin = p->StrokeLineJoin;
    StrokeLineCap = p->StrokeLineCap;
    ShapeRendering = p->ShapeRendering;
  }
  // SVG content never wraps and is not zoomed by CSS zoom.
  if (IsSvgBaseElement(FElement) && WhiteSpace == wsNormal) {
    Zoom = 1;
    WhiteSpace = wsNowrap;
  }
}

void TSVGElementStyle::Reset(bool ClearLastProps) {
  TElementStyle::Reset(ClearLastProps);
  StopOpacity = 1;
  Stroke = 0;
  // 0 is the "not set" mark here, distinct from HtColorNone, which is an explicit "none".
  Fill = 0;
  StrokeDashArray.clear();
  StrokeLineJoin = ljMiter;
  StrokeLineCap = lcFlat;
}

String TSVGElementStyle::FontFamily() { return FUseFamily.empty() ? TElementStyle::FontFamily() : FUseFamily; }

int32_t TSVGElementStyle::ApplyTransitions() {
  // Pages drawn by a paged surface keep every value where the cascade put it.
  TElement* e = Element();
  THtDocument* d = e ? e->Document : nullptr;
  // A result of 0 reports that no transition was started. A missing element, document or surface
  // falls through to the base class.
  if (d && d->Surface && d->Surface->Paged()) return 0;
  return TElementStyle::ApplyTransitions();
}

bool TSVGElementStyle::SameAsLast(const TBaseElementStyle* Other, bool Force) const {
  const bool same = TElementStyle::SameAsLast(Other, Force);
  // With Force the base answer is final and paint is not compared.
  if (!same || Force) return same;
  const auto* o = dynamic_cast<const TSVGElementStyle*>(Other);
  if (!o) return false;
  // StrokeWidth is not a const method, hence the casts; the opacity readers are const and need
  // none.
  auto* self = const_cast<TSVGElementStyle*>(this);
  auto* other = const_cast<TSVGElementStyle*>(o);
  return Fill == o->Fill && Stroke == o->Stroke && FillOpacity() == o->FillOpacity() &&
         self->StrokeWidth().FValue == other->StrokeWidth().FValue && StrokeOpacity() == o->StrokeOpacity();
}

float TSVGElementStyle::FillOpacity() const {
  // The unset value is -1, so a handed-down 0 counts and makes the fill fully transparent.
  if (FHandedFillOpacity >= 0) return FHandedFillOpacity;
  float v = 1;
  // Deliberately no lower clamp here: painting clamps (SvgClamp01).
  if (GetNumberProp(cspFillOpacity, v, true)) return std::min(v, 1.0f);
  return 1;
}

float TSVGElementStyle::StrokeOpacity() const {
  float v = 1;
  // NaN needs its own test, as it would pass the comparison with 0 below and be returned. Values
  // above 1 are returned unclamped.
  if (!GetNumberProp(cspStrokeOpacity, v, true) || std::isnan(v)) return 1;
  if (v == 0) {
    // Only a plain 0 hides the stroke; 0% and functions that come to 0 do not.
    const PCSSValue decl = FindProp(cspStrokeOpacity, true);
    if (!decl || decl->Tokens.size() != 1 || decl->Tokens[0].CType != ctNumber) return 1;
  }
  return v;
}

TMeasure TSVGElementStyle::StrokeWidth() {
  TMeasure m;
  // A negative width takes the SVG parent's, walking up without recursion.
  for (TSVGElementStyle* s = this;;) {
    OwnStrokeWidth(*s, m);
    // Stops when nothing is declared or the width is not negative. With -2 on a child and 5 on its
    // parent, the first pass reads -2, the second reads 5, and 5 is returned.
    if (m.Flags.Contains(mfInitial) || !(m.FValue < 0)) break;
    TStyledHTMLNode* parent = s->FElement ? s->FElement->StyledParent() : nullptr;
    TSVGElementStyle* ps = SvgStyleOf(parent);
    // At the top of the SVG styles a negative width has nothing left to borrow, so it is treated
    // as undeclared and becomes 1 px below.
    if (!ps) {
      m.Flags = TMeasureFlags{mfInitial};
      m.FMUnit = muPX;
      break;
    }
    s = ps;
  }
  if (m.Flags.Contains(mfInitial)) {
    m.FValue = 1;
    m.FMUnit = muPX;
    // Marked as a definite length, and Calc is dropped so that an expression left from the lookup
    // cannot outweigh the 1.
    m.Flags = TMeasureFlags{mfNotAuto};
    m.Calc = nullptr;
  }
  return m;
}

TMeasure TSVGElementStyle::RadiusX() {
  TMeasure m;
  GetRadiusProp(cspRx, m);
  return m;
}

TMeasure TSVGElementStyle::RadiusY() {
  TMeasure m;
  GetRadiusProp(cspRy, m);
  return m;
}

void TSVGElementStyle::GetRadiusProp(TCSSProperty PropID, TMeasure& Res) {
  // Radii are read without inheritance and without a percentage base; SvgStyleRadius supplies the
  // base later.
  GetMeasureProp(PropID, Res, nullptr, false);
  const PCSSValue v = LocalProp(PropID);
  if (!v) return;
  // An unknown word counts as no declaration, so the attribute decides.
  if (!v->Tokens.empty() && v->Tokens[0].CType == ctIdent &&
      !KeywordIn(v->Tokens[0].Name, {u"auto", u"initial", u"inherit", u"unset", u"revert", u"revert-layer"})) {
    Res.Flags = TMeasureFlags{mfInitial};
    return;
  }
  int32_t depth = 0;
  for (const TCSSToken& t : v->Tokens) {
    if (t.CType == ctOpenPar || t.CType == ctFunction) {
      // 100 open levels are accepted and the 101st discards the declaration. A function token
      // counts as a level because it includes its opening parenthesis.
      if (++depth > kMaxRadiusParenDepth) {
        Res.Flags = TMeasureFlags{mfInitial};
        return;
      }
    } else if (t.CType == ctClosePar && depth > 0) {
      --depth;
    }
  }
  // A declared auto can arrive flagged as initial. Clearing the flags makes SvgStyleRadius answer
  // -2 (auto) instead of -1, which keeps SvgResolveRadius from falling back to the attribute.
  if (Res.Flags.Contains(mfInitial) && !v->Measure.Calc && v->Measure.GetAuto()) Res.Flags = {};
}

// NaN fails both comparisons and comes back as NaN.
float SvgClamp01(float X) { return X < 0 ? 0 : (X > 1 ? 1 : X); }

bool SvgHiddenByVisibility(TStyledHTMLNode* Element) {
  for (TStyledHTMLNode* e = Element; e; e = e->StyledParent()) {
    TBaseElementStyle* s = e->BaseStyle();
    if (!s) continue;
    // Tested before the declaration check, because the element that declares visibility may itself
    // be the hidden one. A declared "visible" under a hidden parent ends the walk with false.
    if (s->Visibility == cvHidden) return true;
    if (s->PropertySet.Contains(cspVisibility)) return false;
  }
  return false;
}

String SvgVisibilityAttr(std::u16string_view Text) {
  return platform::SameText(SvgStrip(Text), u"collapse") ? String(u"hidden") : String(Text);
}

bool SvgHasVisibleChild(TStyledHTMLNode* Group) {
  // Depth first with an explicit stack: documents may nest deeply.
  std::vector<TStyledHTMLNode*> stack{Group};
  while (!stack.empty()) {
    TStyledHTMLNode* g = stack.back();
    stack.pop_back();
    // A null group gives -1 and skips the loop, so a null argument answers false.
    for (int32_t i = g ? g->Count() - 1 : -1; i >= 0; --i) {
      TStyledHTMLNode* c = HtAsStyledNode(g->ChildNodes(i));
      if (!c || IsTextNode(c)) continue;
      TBaseElementStyle* s = c->BaseStyle();
      // The property must be declared on the child; a merely inherited "visible" does not count.
      if (s && s->PropertySet.Contains(cspVisibility) && s->Visibility == cvVisible) return true;
      if (IsSvgBaseElement(c)) stack.push_back(c);
    }
  }
  return false;
}

bool SvgGroupHasVisibleChild(TStyledHTMLNode* Group) {
  // Display none on an ancestor removes the whole subtree, and a child's visibility cannot bring
  // it back, so it is checked first.
  for (TStyledHTMLNode* e = Group; e; e = e->StyledParent())
    if (e->BaseStyle() && e->BaseStyle()->Display() == dsNone) return false;
  return SvgHasVisibleChild(Group);
}

}  // namespace vyk
