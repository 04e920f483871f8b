/*
 * Gives an svg element its style, its size and its own coordinate system, and puts off the layout
 * of its children until they are needed. GetNaturalSize turns CSS sizes, attributes and view box
 * into a pixel size and the scales VXRatio and VYRatio, which painting and PointToLocal then
 * share, so it has to run before them. Child styles and boxes are held back until ChildBoxesDone
 * is set, by EnsureChildBoxes or the first Draw in view; a paged document with a foreign object
 * inside is the exception. A nested svg takes its place from left and top, sizes itself by its
 * attributes against the viewport around it, and escapes the page cap.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgUse.h"
#include "vyk/htsvg/SvgPaintServers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGElement, TElement);

namespace {

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

bool IsBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

// Reads up to four numbers separated by blanks and at most one comma; missing ones are 0.
void ReadViewBox(std::u16string_view Text, double (&V)[4]) {
  size_t pos = 0;
  for (double& v : V) {
    v = 0;
    if (!SvgReadNumberAt(Text, pos, v)) {
      v = 0;
      break;
    }
  }
}

int32_t Round(double X) { return int32_t(std::lround(X)); }

}  // namespace

// A name of the style text followed by ":", at the start or after a blank or ";".
bool StyleTextDeclares(std::u16string_view Text, std::u16string_view Name) {
  // Only the text is lowered, so Name must be passed in lower case.
  const String lower = SvgLowerAscii(String(Text));
  if (lower.size() < Name.size()) return false;
  for (size_t i = 0; i + Name.size() <= lower.size(); ++i) {
    if (lower.compare(i, Name.size(), Name) != 0) continue;
    if (i > 0 && !IsBlank(lower[i - 1]) && lower[i - 1] != u';') continue;
    size_t j = i + Name.size();
    while (j < lower.size() && IsBlank(lower[j])) ++j;
    // Looking for fill in "fill-opacity: 1" matches at 0, but a hyphen follows instead of a colon,
    // so the search goes on.
    if (j < lower.size() && lower[j] == u':') return true;
  }
  return false;
}

// Tells a black that nobody chose from one set by the element: there must be no fill attribute,
// none in the style text, and no declared value other than black itself.
bool FillIsDefaultBlack(THtNode* E, TSVGElementStyle* S) {
  if (S->Fill != 0xFF000000u || E->HasAttribute(u"fill") || StyleTextDeclares(E->GetAttribute(u"style"), u"fill"))
    return false;
  const String declared = DeclaredValue(E, u"fill");
  return declared.empty() || declared == u"black";
}

TSVGElement::TSVGElement() : TElement(TElementStyleMode::Parent) { CreateStyle(); }

TSVGElement::~TSVGElement() = default;

// The cast relies on CreateStyle: FStyle must hold a TSVGElementStyle and nothing else.
TSVGElementStyle* TSVGElement::SvgStyle() const { return static_cast<TSVGElementStyle*>(FStyle.get()); }

void TSVGElement::CreateStyle() {
  FStyle = std::make_unique<TSVGElementStyle>();
  FStyle->FElement = this;
}

// Gives links, patterns and masks inside an svg their SVG classes and leaves other tags to the
// common lookup. An empty tag gets no class.
THtNodeClass TSVGElement::GetElementClass(std::u16string_view Tag, THtNode* ARoot) {
  if (Tag.empty()) return nullptr;
  if (SvgSameText(Tag, u"a")) return &TSVGAElement::ClassInfo;
  if (SvgSameText(Tag, u"pattern") || SvgSameText(Tag, u"mask")) return &TSVGDefsElement::ClassInfo;
  return TElement::GetElementClass(Tag, ARoot);
}

// Looks at the direct parent only, unlike CapBox, which searches all ancestors.
bool TSVGElement::IsNestedSvg() const {
  return Is(Parent(), TSVGBaseElement::ClassInfo) || Is(Parent(), TSVGElement::ClassInfo);
}

// Presentation attributes are turned into CSS declarations, so the cascade treats them like other
// styles. Names are matched in lower case, and the base class still receives every attribute as
// written.
void TSVGElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  static constexpr std::u16string_view kDeclared[] = {
      u"display",      u"opacity",        u"fill",           u"fill-opacity",    u"fill-rule",         u"font-size",
      u"shape-rendering", u"stroke",      u"stroke-width",   u"stroke-opacity",  u"stroke-linejoin",
      u"stroke-linecap", u"stroke-dashoffset", u"stroke-dasharray", u"transform", u"text-anchor"};
  const String name = SvgLowerAscii(String(Name));
  if (std::find(std::begin(kDeclared), std::end(kDeclared), name) != std::end(kDeclared)) {
    AddVirtualCSS2(name, String(Value));
  } else if (name == u"font-family") {
    AddVirtualCSS(u"font-family: '" + String(Value) + u"'");
  } else if (name == u"visibility") {
    AddVirtualCSS2(name, SvgVisibilityAttr(Value));
  } else if (name == u"offset") {
    SvgStyle()->StopOffset.Parse(Value);
  } else if (name == u"x") {
    // The position of a nested svg travels as left and top, which PlaceNested reads back.
    AddVirtualCSS2(u"left", String(Value));
  } else if (name == u"y") {
    AddVirtualCSS2(u"top", String(Value));
  } else if (name == u"preserveaspectratio") {
    // Only the scaling rule is kept. The alignment part of the value is not stored, as ViewOffsets
    // centres the picture.
    if (Value == u"none") PreserveAspect = paNone;
    else if (Value.ends_with(u"slice")) PreserveAspect = paSlice;
    else PreserveAspect = paMeet;
  } else if (name == u"viewbox") {
    HasViewBox = true;
    double v[4];
    ReadViewBox(Value, v);
    // Stored as edges rather than sizes: "10 20 100 50" becomes 10, 20, 110, 70.
    ViewBox = {float(v[0]), float(v[1]), float(v[0] + v[2]), float(v[1] + v[3])};
  }
  TElement::ParseAttribute(Name, Value);
}

// --- style

bool TSVGElement::CalcStyle(TCSSStyleSheet* Sheet) {
  const bool result = TElement::CalcStyle(Sheet);
  // Cleared on every pass, so an svg that is no longer nested does not keep modes from an earlier
  // one.
  WidthMode = HeightMode = 0;
  if (IsNestedSvg()) {
    TBaseElementStyle* s = BaseStyle();
    TMeasure w, h;
    s->Width(w);
    s->Height(h);
    ReadSizeAttribute(u"width", w, WidthMode, WidthAttr);
    ReadSizeAttribute(u"height", h, HeightMode, HeightAttr);
    // Where the attribute wins, the CSS property is deleted and ResolveAttributeSizes supplies the
    // size later. The CSS values had to be read first, for the comparison in ReadSizeAttribute.
    TCSSproperties drop;
    if (WidthMode) drop.Include(cspWidth);
    if (HeightMode) drop.Include(cspHeight);
    if (WidthMode || HeightMode) s->DeleteProps(drop);
  }
  return result;
}

// Chooses who decides one dimension: mode 0 leaves it to CSS, mode 1 takes the attribute as a
// fixed length, mode 2 takes it as a percentage of the surrounding viewport.
void TSVGElement::ReadSizeAttribute(std::u16string_view Name, TMeasure& Css, uint8_t& Mode, TMeasure& Attr) {
  Mode = 0;
  Attr = TMeasure();
  Attr.Init(BaseStyle());
  const String text = HtTrim(GetAttribute(Name));
  if (!text.empty() && !SvgSameText(text, u"auto")) Attr.Parse(text);
  // An attribute that is still auto after parsing counts as 100%.
  if (Attr.GetAuto()) {
    Attr.Parse(u"100%");
    Mode = 2;
    return;
  }
  if (Attr.FMUnit == muPercent) {
    Mode = 2;
    return;
  }
  if (Attr.FMUnit == muNone) Attr.FMUnit = muPX;
  // When CSS already gives the same fixed length, mode 0 stays and the property is kept.
  if (Css.GetAuto() || Css.Relative() || std::fabs(Css.PxF() - Attr.PxF()) > 0.001f) Mode = 1;
}

void TSVGElement::ResolveAttributeSizes(TMeasure& W, TMeasure& H, bool& HeightAuto) {
  // -1 stands for an unknown viewport; a percentage then leaves the CSS measure untouched. With a
  // known one, 50% of 400 gives 200.
  float uw = -1, uh = -1;
  ViewportSize(this, uw, uh);
  const auto resolve = [&](uint8_t Mode, TMeasure& Attr, TMeasure& Target, float User) {
    if (Mode == 1) Target.SetPx(Attr.PxF());
    else if (Mode == 2 && User >= 0)
      Target.SetPx(Attr.FValue * User / 100);
  };
  resolve(WidthMode, WidthAttr, W, uw);
  resolve(HeightMode, HeightAttr, H, uh);
  // Judged afresh, since H may just have received a pixel value.
  if (HeightMode) HeightAuto = H.GetAuto();
}

void TSVGElement::NormalizeComputedStyle() {
  TElement::NormalizeComputedStyle();
  if (IsNestedSvg()) InheritNestedPaint();
}

// Lets the parent's paint through where the nested svg merely carries defaults. Such properties
// are dropped from the set of those given on this element.
void TSVGElement::InheritNestedPaint() {
  TSVGElementStyle* s = SvgStyle();
  TSVGElementStyle* parent = SvgStyleOf(static_cast<TStyledHTMLNode*>(Parent()));
  if (!s || !parent) return;
  const String styleText = GetAttribute(u"style");
  TCSSproperties drop;
  if (s->PropertySet.Contains(cspFill) && FillIsDefaultBlack(this, s) && parent->Fill != 888) {
    drop.Include(cspFill);
    s->Fill = parent->Fill;
  }
  // An opacity of exactly 1 that neither an attribute nor the style text names is taken for the
  // default. Any other value stays.
  const auto opacity = [&](TCSSProperty Prop, std::u16string_view Name, float Value) {
    if (s->PropertySet.Contains(Prop) && !HasAttribute(Name) && !StyleTextDeclares(styleText, Name) && Value == 1)
      drop.Include(Prop);
  };
  opacity(cspFillOpacity, u"fill-opacity", s->FillOpacity());
  opacity(cspStrokeOpacity, u"stroke-opacity", s->StrokeOpacity());
  s->DeleteProps(drop);
}

void TSVGElement::UpdateStyleFlags() {
  TElement::UpdateStyleFlags();
  if (TSVGElementStyle* s = SvgStyle()) {
    // The width is cached in pixels with negative values raised to 0.
    TMeasure w = s->StrokeWidth();
    s->FStrokeWidth = std::max(0.f, w.PxF());
    s->FStrokeOpacity = s->StrokeOpacity();
  }
}

// --- sizes

bool TSVGElement::HeightIsAuto(TMeasure& H) {
  if (H.GetAuto()) return true;
  // A percentage height counts as auto unless the container's height is definite. Absolute and
  // fixed boxes are exempt and keep their percentage.
  if (H.FMUnit != muPercent) return false;
  TBaseElementStyle* s = BaseStyle();
  if (s->Position() == epAbsolute || s->Position() == epFixed) return false;
  TStyledHTMLNode* cb = Container;
  return !(cb && cb != this && Is(cb, TElement::ClassInfo) && (cb->SizeFlags & (1u << sfDefiniteHeight)));
}

// Gives the room an outermost svg may take within A by B, less the stacked deltas. False means
// there is no cap: for a limit that is not positive, or for an svg inside another one.
bool TSVGElement::CapBox(float A, float B, float& CW, float& CH) {
  CW = A;
  CH = B;
  if (A <= 0 || B <= 0) return false;
  // The answer (1 outermost, 2 inside another svg) is kept after the first search, so the element
  // must already be in its place in the tree.
  if (OutermostState == 0) {
    OutermostState = 1;
    for (THtNode* p = Parent(); p; p = p->Parent())
      if (Is(p, TSVGElement::ClassInfo) || Is(p, TSVGBaseElement::ClassInfo)) {
        OutermostState = 2;
        break;
      }
  }
  if (OutermostState == 2) {
    CW = CH = 0;
    return false;
  }
  float dx = 0, dy = 0;
  if (StackedDeltas(dx, dy)) {
    CW = ShrinkByAtMostHalf(CW, dx);
    CH = ShrinkByAtMostHalf(CH, dy);
  }
  return CW > 0 && CH > 0;
}

bool TSVGElement::PageCapSize(float& CW, float& CH) {
  CW = CH = 0;
  if (!Document) return false;
  return CapBox(Document->ImgPageCapWidth, Document->ImgPageCapHeight, CW, CH);
}

float TSVGElement::MaxHeight() {
  float h = TElement::MaxHeight();
  float cw, ch;
  // Holds explicit heights to the page; ApplyPageCap then catches heights that come from the view
  // box or the default.
  if (PageCapSize(cw, ch)) h = std::min(h, ch);
  return h;
}

// Shrinks a picture that is too tall, keeping its proportions; width alone does not trigger it.
// With a cap of 500, 400 by 1000 becomes 200 by 500, and the scales are halved so that the content
// shrinks with the box.
void TSVGElement::ApplyPageCap(int32_t& W, int32_t& H, bool& HasRatio) {
  float cw, ch;
  if (W <= 0 || H <= 0 || !PageCapSize(cw, ch) || float(H) <= ch) return;
  const double f = ch / H;
  W = std::max(1, int32_t(W * f));
  H = std::max(1, int32_t(H * f));
  VXRatio *= f;
  VYRatio *= f;
  HasRatio = false;
  // The size can be computed repeatedly, so each element is counted and reported once.
  if (!CapReported && Document) {
    CapReported = true;
    ++Document->SvgPageCapCount;
    char buf[160];
    // W and H are already reduced here, hence the division by f for the size before the cap.
    std::snprintf(buf, sizeof buf, "%dx%d px -> %dx%d px (page %dx%d)", Round(W / f), Round(H / f), W, H, Round(cw),
                  Round(ch));
    Document->SvgPageCapInfo = platform::AsciiToString(buf);
  }
}

// Used only when neither size is given. The attribute sets a square limit but only the width is
// compared: with 600 and no deltas, 1200 by 300 becomes 600 by 150.
void TSVGElement::ApplyAttributeCap(int32_t& W, int32_t& H, bool& HasRatio) {
  if (W <= 0 || H <= 0) return;
  int32_t n = 0;
  if (!HtTryStrToInt(GetAttribute(u"data-zv-svgcap"), n) || n <= 0) return;
  float cw, ch;
  if (!CapBox(float(n), float(n), cw, ch) || float(W) <= cw) return;
  const double g = cw / W;
  const int32_t w0 = W, h0 = H;
  W = std::max(1, int32_t(W * g));
  H = std::max(1, int32_t(H * g));
  VXRatio *= g;
  VYRatio *= g;
  HasRatio = false;
  if (!CapReported && Document) {
    CapReported = true;
    ++Document->SvgPageCapCount;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%dx%d px -> %dx%d px (viewBox without a size, page %dx%d)", w0, h0, W, H,
                  Round(cw), Round(ch));
    Document->SvgPageCapInfo = platform::AsciiToString(buf);
  }
}

// W and H leave out the zoom, which ApplyNaturalSize adds, whereas the two scales already include
// it.
bool TSVGElement::GetNaturalSize(int32_t& W, int32_t& H, bool& HasRatio) {
  HasRatio = true;
  NaturalSizeDone = true;
  if (Parent()) Nested = IsNestedSvg();
  TBaseElementStyle* s = BaseStyle();
  TMeasure w, h;
  s->Width(w);
  s->Height(h);
  bool hAuto = HeightIsAuto(h);
  // Must precede the tests for auto below, because it can turn an auto size into a fixed one.
  if (WidthMode || HeightMode) ResolveAttributeSizes(w, h, hAuto);
  const bool wSet = !w.GetAuto();
  const float maxW = MaxWidth(), maxH = MaxHeight();
  const float zoom = s->Zoom;
  // Without a view box, one user unit is one zoomed pixel, and missing sizes become 300 by 150.
  if (!HasViewBox) {
    VXRatio = VYRatio = zoom;
    W = std::min(w.Px(), Round(maxW));
    H = std::min(h.Px(), Round(maxH));
    if (!wSet) W = 300;
    if (hAuto) H = 150;
  } else {
    const double vbw = ViewBox.Right - ViewBox.Left, vbh = ViewBox.Bottom - ViewBox.Top;
    VXRatio = vbw > 0 && wSet ? std::min(w.PxF(), maxW) * zoom / vbw : 1;
    VYRatio = vbh > 0 && !hAuto ? std::min(h.PxF(), maxH) * zoom / vbh : 1;
    // With only the height given, its scale serves both ways: a 100 by 50 view box at height 100
    // and zoom 1 has scale 2 and width 200.
    if (!wSet && !hAuto) {
      VXRatio = VYRatio;
      W = int32_t(vbw * VXRatio);
      H = h.Px();
    } else if (wSet && hAuto) {
      VYRatio = VXRatio;
      H = int32_t(vbh * VYRatio);
      W = std::min(w.Px(), Round(maxW));
    } else if (!wSet && hAuto) {
      // With no size at all, the view box is taken as pixels at scale 1, subject to the attribute
      // cap.
      W = int32_t(vbw);
      H = int32_t(vbh);
      VXRatio = VYRatio = 1;
      ApplyAttributeCap(W, H, HasRatio);
    } else {
      W = std::min(w.Px(), Round(maxW));
      H = std::min(h.Px(), Round(maxH));
    }
    // Separate scales of 2 and 4 become 2 for meet and 4 for slice; with none they stay apart and
    // the picture is stretched.
    if (PreserveAspect == paMeet) VXRatio = VYRatio = std::min(VXRatio, VYRatio);
    else if (PreserveAspect == paSlice)
      VXRatio = VYRatio = std::max(VXRatio, VYRatio);
  }
  // Comes after the scales are final, since it multiplies them by the same factor as the size.
  ApplyPageCap(W, H, HasRatio);
  if (SelfFlow) {
    SelfFlow->MinWidth = std::min(float(W), SelfFlow->MinWidth);
    SelfFlow->MaxContentWidth = float(W);
  }
  return true;
}

// Writes the scaled natural size into the box. The left and top edges stay, and right and bottom
// are derived from them.
void TSVGElement::ApplyNaturalSize() {
  int32_t w = 0, h = 0;
  bool ratio = false;
  if (!GetNaturalSize(w, h, ratio)) return;
  const float scale = BaseStyle()->Zoom * (Document ? Document->FontScale : 1.f);
  SizeFlags |= (1u << sfDefiniteWidth) | (1u << sfDefiniteHeight);
  InnerWidth = ContentWidth = float(w) * scale;
  InnerHeight = ContentHeight = float(h) * scale;
  OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
  OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
}

// The size of the viewport in user units: the view box if it has an area, else the inner size with
// zoom and font scale taken out, else -1 for unknown.
void TSVGElement::ViewportUserSize(float& UW, float& UH) {
  const float vbw = ViewBox.Right - ViewBox.Left, vbh = ViewBox.Bottom - ViewBox.Top;
  const float scale = BaseStyle()->Zoom * (Document ? Document->FontScale : 1.f);
  if (HasViewBox && vbw > 0 && vbh > 0) {
    UW = vbw;
    UH = vbh;
  } else if (NaturalSizeDone && scale > 0) {
    UW = InnerWidth / scale;
    UH = InnerHeight / scale;
  } else {
    UW = UH = -1;
  }
}

// --- lazy layout of the subtree

bool TSVGElement::HasForeignObject() {
  // Searched once; 1 means none was found, 2 that there is one.
  if (ForeignObjectState == 0) {
    ForeignObjectState = 1;
    for (THtNode* n = NextNode(); n && n->HasAsParent(this); n = n->NextNode())
      if (SvgSameText(n->Tag(), u"foreignobject")) {
        ForeignObjectState = 2;
        break;
      }
  }
  return ForeignObjectState == 2;
}

bool TSVGElement::NeedsEagerLayout() { return Document && Document->Paged && HasForeignObject(); }

bool TSVGElement::CalcChildStyles(TCSSStyleSheet* Sheet) {
  // Until ChildBoxesDone is set this does nothing, which is what makes the layout lazy.
  if (!ChildBoxesDone && !NeedsEagerLayout()) return false;
  return TElement::CalcChildStyles(Sheet);
}

void TSVGElement::CalcChildBoxes(TFlow* Flow) {
  if (!ChildBoxesDone && !NeedsEagerLayout()) return;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = TElement::From(ChildNodes(i));
    if (!c || c->Tag().empty() || (c->BaseStyle() && c->BaseStyle()->Display() == dsNone)) continue;
    c->CalcBoxes(Flow);
  }
}

// Styles come first because the boxes are computed from them. Without a flow from outside, the
// svg's own one is created.
void TSVGElement::LayoutChildren(TFlow* Flow) {
  if (!Count()) return;
  CalcChildStyles(Document ? Document->Styles.get() : nullptr);
  if (!SelfFlow && !Flow) EnsureSelfFlow();
  CalcChildBoxes(SelfFlow ? SelfFlow.get() : Flow);
}

void TSVGElement::EnsureChildBoxes(TFlow* Flow) {
  if (ChildBoxesDone) return;
  // The size has to exist before the children are laid out within it.
  if (!NaturalSizeDone) ApplyNaturalSize();
  // Set before LayoutChildren, because CalcChildStyles and CalcChildBoxes otherwise return without
  // doing anything.
  ChildBoxesDone = true;
  LayoutChildren(Flow);
  LayoutForeignObjects();
}

void TSVGElement::LayoutForeignObjects() {
  // Depth first, not into a foreign object: its own layout places what it holds.
  for (THtNode* n = NextNode(); n && n != this && n->HasAsParent(this);) {
    if (Is(n, TSVGForeignObject::ClassInfo)) {
      static_cast<TSVGForeignObject*>(n)->CalcLayout();
      // Continues with the next sibling, or that of the nearest ancestor below this svg. NextNode
      // would descend into the foreign object's own children.
      THtNode* next = n->NextSibling();
      for (THtNode* up = n->Parent(); !next && up && up != this; up = up->Parent()) next = up->NextSibling();
      n = next;
      continue;
    }
    n = n->NextNode();
  }
}

bool TSVGElement::CalcLayout() {
  const TRectF outer = OuterRect;
  const bool result = TElement::CalcLayout();
  // The layout placed the box; its size is the picture's, whatever the pass made of it.
  OuterRect = outer;
  CalcRects();
  if (SelfFlow) SelfFlow->ContentRect = {0, 0, outer.Right - outer.Left, outer.Bottom - outer.Top};
  LayoutForeignObjects();
  return result;
}

// --- painting

bool TSVGElement::PointInBox(float DX, float DY) {
  if (!Document || !Document->Surface) return true;
  const TRectF r{OuterRect.Left + DX, OuterRect.Top + DY, OuterRect.Right + DX, OuterRect.Bottom + DY};
  return Document->Surface->DocumentRectInView(r);
}

bool TSVGElement::HasComplexTransform() {
  return BaseStyle()->HasTransform() && M().Flags != mfIdentity && M().Flags != mfTranslation;
}

// The position is set, not added, and the size is carried over, so calling this from both Draw and
// DrawInnerElements does not move the box twice.
void TSVGElement::PlaceNested() {
  if (!Nested || HasComplexTransform()) return;
  TBaseElementStyle* s = BaseStyle();
  TMeasure left, top;
  s->LeftOffset(left);
  s->TopOffset(top);
  const float w = OuterRect.Right - OuterRect.Left, h = OuterRect.Bottom - OuterRect.Top;
  if (!left.GetAuto()) OuterRect.Left = left.PxF();
  if (!top.GetAuto()) OuterRect.Top = top.PxF();
  OuterRect.Right = OuterRect.Left + w;
  OuterRect.Bottom = OuterRect.Top + h;
  CalcRects();
}

void TSVGElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  if (DI.ZIndex != BaseStyle()->ZIndex) return;
  if (!ChildBoxesDone && !NaturalSizeDone && !Flow && !SelfFlow) ApplyNaturalSize();
  THtDrawInfo di = DI;
  AdjustDrawInfo(di);
  // An outermost svg out of view stops here, before its children are laid out. Paged documents and
  // nested ones go on regardless.
  if (!(Document && Document->Paged) && !Nested && !PointInBox(di.CX, di.CY)) return;
  if (!ChildBoxesDone) {
    ChildBoxesDone = true;
    LayoutChildren(Flow);
    LayoutForeignObjects();
  }
  if (Nested) PlaceNested();
  // The budget covers one outermost picture; a nested svg goes on using what is left of it.
  if (!Nested) SvgResetUseBudget();
  // The thread's tile count starts at 0 for this svg and is put back afterwards, on an exception
  // too, so that drawing it leaves an enclosing count unchanged.
  const double saved = SvgThreadPatternTiles();
  SetSvgThreadPatternTiles(0);
  try {
    // The base receives the original DI; the adjusted copy served the view test only.
    TElement::Draw(Flow, DI);
  } catch (...) {
    SetSvgThreadPatternTiles(saved);
    throw;
  }
  SetSvgThreadPatternTiles(saved);
}

void TSVGElement::ViewOffsets(float& OX, float& OY) {
  OX = OY = 0;
  if (!HasViewBox) return;
  // Centred both ways, a sliced picture too (its overhang splits evenly between the
  // two sides).
  const double vbw = ViewBox.Right - ViewBox.Left, vbh = ViewBox.Bottom - ViewBox.Top;
  // With an inner width of 200 and a view box 100 wide, scale 1 gives an offset of 50 and scale 3
  // gives -50.
  OX = float((InnerWidth - vbw * VXRatio) / 2);
  OY = float((InnerHeight - vbh * VYRatio) / 2);
}

void TSVGElement::DrawInnerElements(TFlow*, const THtDrawInfo& DI) {
  if (Nested) PlaceNested();
  THtMatrixData m;
  m.Reset();
  float ox, oy;
  ViewOffsets(ox, oy);
  // The order matters: the view box corner goes to 0, then the scale is applied, then the result
  // moves to the inner box. With corner 10, scale 2 and inner edge 100, x = 15 becomes 5, 10 and
  // finally 110.
  if (HasViewBox) m.Translate(-ViewBox.Left, -ViewBox.Top);
  if (VXRatio != 1 || VYRatio != 1) m.Scale(float(VXRatio), float(VYRatio));
  const TRectF inner = InnerRect();
  m.Translate(DI.CX + inner.Left + ox, DI.CY + inner.Top + oy);
  THtCanvas* c = Document ? Document->Surface : nullptr;
  const bool saved = m.Flags != mfIdentity && c;
  if (saved) {
    c->SaveState();
    c->MatrixTransform(m, true);
    // A missing joint matrix starts as a copy of the parent's, or as identity, before this svg's
    // mapping is multiplied in.
    if (!MJoint()) {
      TElement* parent = GetParent();
      THtCustomMatrix* above = parent ? parent->JointMatrix() : nullptr;
      EditMJoint() = std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0);
      if (above) MJoint()->Assign(*above);
    }
    MJoint()->MultiplyData(m);
  }
  THtDrawInfo di = DI;
  // The matrix already contains the offsets, so passing them on would shift the children twice.
  di.CX = di.CY = di.ACX = di.ACY = 0;
  try {
    if (Count()) {
      EnsureSelfFlow();
      di.ZIndex = 0;
      for (int32_t i = 0; i < Count(); ++i) {
        TElement* child = TElement::From(ChildNodes(i));
        if (!child || child->Tag().empty() || (child->BaseStyle() && child->BaseStyle()->Display() == dsNone))
          continue;
        child->Draw(SelfFlow.get(), di);
      }
    }
  } catch (...) {
    // Keeps saves and restores on the canvas paired when a child throws.
    if (saved) c->RestoreState();
    throw;
  }
  if (saved) c->RestoreState();
}

// Undoes the mapping of DrawInnerElements for a point: with inner edge 100, view box corner 10 and
// scale 2, x = 110 becomes 10, then 30, then 15. A zero scale is left out to avoid dividing by it.
void TSVGElement::PointToLocal(TPointF& P) {
  THtMatrixData pm;
  pm.Reset();
  const TRectF inner = InnerRect();
  P.X -= inner.Left;
  P.Y -= inner.Top;
  if (HasViewBox) {
    float ox, oy;
    ViewOffsets(ox, oy);
    P.X -= ox;
    P.Y -= oy;
    pm.Translate(float(ViewBox.Left * VXRatio), float(ViewBox.Top * VYRatio));
  }
  if ((VXRatio != 1 || VYRatio != 1) && VXRatio != 0 && VYRatio != 0)
    pm.Scale(float(1 / VXRatio), float(1 / VYRatio));
  P = pm.TransformPoint(P);
}

// The user's size is written into the attributes before the base class applies its part; values of
// 0 or less change nothing.
void TSVGElement::ApplyUserSize() {
  if (const int32_t w = GetUserWidth(); w > 0) SetAttribute(u"width", platform::AsciiToString(std::to_string(w)));
  if (const int32_t h = GetUserHeight(); h > 0) SetAttribute(u"height", platform::AsciiToString(std::to_string(h)));
  TElement::ApplyUserSize();
}

float TSVGElement::RecalcBoxWidth() {
  const float dx = InnerDeltaX() + OuterDeltaX(), dy = InnerDeltaY() + OuterDeltaY();
  CalcReplacedSize(dx, dy, TStyledHTMLNode::MinWidth(), MaxWidth());
  const TBaseElementStyle* s = BaseStyle();
  const TDisplayStyle d = s ? s->Display() : dsInline;
  if ((d == dsInlineBlock || d == dsInlineFlex) && !(SizeFlags & SizeFlagBit(sfDefiniteWidth)))
    InnerWidth = MaxContentWidth();
  OuterRect.Right = OuterRect.Left + InnerWidth + dx;
  return OuterRect.Right;
}

// Positions are refreshed only while the document has a selection with an end element.
void TSVGElement::UpdatePositions() {
  if (Document && Document->EnableSelection && Document->Selection && Document->Selection->EndElement)
    TElement::UpdatePositions();
}

// A nested svg is placed in its parent's coordinates, so it reports no surface offset of its own.
float TSVGElement::SurfaceLeft() { return Nested ? 0 : TElement::SurfaceLeft(); }

float TSVGElement::SurfaceTop() { return Nested ? 0 : TElement::SurfaceTop(); }

void TSVGElement::AddClientOrigin(float& X, float& Y) {
  TElement::AddClientOrigin(X, Y);
  // Whatever the base class added is discarded: client coordinates start at 0 here.
  X = Y = 0;
}

bool TSVGElement::ContainsPoint(float X, float Y, float DX, float DY, bool SelfOnly, bool Clipped) {
  TRectF r{OuterRect.Left + DX, OuterRect.Top + DY, OuterRect.Right + DX, OuterRect.Bottom + DY};
  // The box is taken through the canvas's current matrix so that it can be compared with the
  // point. A miss ends the test before the base class is asked.
  if (Document && Document->Surface)
    if (const THtMatrixData* m = Document->Surface->CurrentMatrix()) r = m->TransformRect(r);
  if (X < r.Left || X > r.Right || Y < r.Top || Y > r.Bottom) return false;
  return TElement::ContainsPoint(X, Y, DX, DY, SelfOnly, Clipped);
}

void TSVGElement::MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) {
  const float x = float(X), y = float(Y);
  // A pointer outside the box is ignored, so the base class sees only moves within it.
  if (x < OuterRect.Left + DI.CX || x > OuterRect.Right + DI.CX || y < OuterRect.Top + DI.CY ||
      y > OuterRect.Bottom + DI.CY)
    return;
  SetFlag(efHasOutOfFlowElements, true);
  TElement::MouseMove(X, Y, State, Outside, DI);
}

void TSVGElement::GetStats(TSVGStats& Stats) {
  // Starts from zero, then lets each direct child of the SVG base class add its share.
  Stats = TSVGStats();
  for (int32_t i = 0; i < Count(); ++i)
    if (Is(ChildNodes(i), TSVGBaseElement::ClassInfo)) static_cast<TSVGBaseElement*>(ChildNodes(i))->GetStats(Stats);
}

}  // namespace vyk
