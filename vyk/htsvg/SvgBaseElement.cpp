/*
 * Gives SVG elements their common behaviour: attributes turn into style declarations or stored
 * ids, transforms are joined with those of the ancestors, and groups paint and answer hits through
 * their children. Parsing keeps just the id of a clip path, filter or mask; the clip element is
 * looked up once an svg container is known. A group paints by Draw, then ApplyTransform, then
 * DrawInline, and the canvas states saved on the way are restored in reverse order. The free
 * functions at the end walk up the parent chain to find viewport sizes, percentage references,
 * declared values and gradients.
 */
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgIdLookup.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGBaseElement, TElement);
HT_NODE_CLASS_IMPL(TSVGGElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGAElement, TSVGGElement);
HT_NODE_CLASS_IMPL(TSVGDefsElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGClipPathElement, TSVGBaseElement);
// Not derived from TSVGBaseElement, so the loops here that test for that class (AddToPath,
// BoxForUse, GetStats, group hit tests) pass it by, while DrawInline, which takes any TElement,
// still paints it.
HT_NODE_CLASS_IMPL(TSVGForeignObject, TElement);

namespace {

// A null node belongs to no class, so results of Parent() and ChildNodes() can be passed in
// unchecked.
bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

// Text nodes are told apart by their empty tag alone.
bool IsTextNode(const THtNode* N) { return N->Tag().empty(); }

bool DisplayNone(THtNode* N) {
  auto* s = static_cast<TStyledHTMLNode*>(N);
  return Is(N, TStyledHTMLNode::ClassInfo) && s->BaseStyle() && s->BaseStyle()->Display() == dsNone;
}

// The text after the first "#" (all of it without one), cut before the first ")".
String IdAfterHash(std::u16string_view Value) {
  // For "url(#clip1)" the hash is at 4, which leaves "clip1)", and the cut at the parenthesis
  // gives "clip1". A bare "#clip1" or "clip1" gives the same id.
  const size_t hash = Value.find(u'#');
  std::u16string_view id = hash == std::u16string_view::npos ? Value : Value.substr(hash + 1);
  if (const size_t close = id.find(u')'); close != std::u16string_view::npos) id = id.substr(0, close);
  return String(id);
}

// True when one of the two axis vectors has shrunk to nothing, as in scale(0, 2), whose first pair
// is 0, 0. Such an element covers no area, and ApplyTransform refuses to paint it.
bool Degenerate(const THtMatrixData& M) {
  return SvgNearlyEqual(std::fabs(M.Data[0]) + std::fabs(M.Data[1]), 0) ||
         SvgNearlyEqual(std::fabs(M.Data[2]) + std::fabs(M.Data[3]), 0);
}

// Sets the joint matrix of E to its parent's joint matrix times its own. It starts again from the
// parent's value or from identity, so repeated calls do not accumulate; the parent's joint matrix
// has to be up to date first.
void JoinWithAncestors(TElement* E) {
  TElement* parent = E->GetParent();
  THtCustomMatrix* above = parent ? parent->JointMatrix() : nullptr;
  if (!E->MJoint()) E->EditMJoint() = std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0);
  if (above) E->MJoint()->Assign(*above);
  else E->MJoint()->Reset();
  E->MJoint()->MultiplyData(E->M());
}

// Every presentation attribute that becomes a declaration as it is written.
constexpr std::u16string_view kDeclared[] = {
    u"display",      u"fill",         u"fill-opacity",     u"fill-rule",         u"font-size",
    u"font-weight",  u"font-style",   u"opacity",      u"stroke",           u"stroke-width",      u"stroke-opacity",
    u"stop-color",   u"stop-opacity", u"stroke-dasharray", u"stroke-dashoffset", u"stroke-linejoin",
    u"stroke-linecap", u"shape-rendering", u"transform",   u"text-anchor"};

}  // namespace

bool SvgNearlyEqual(double A, double B) {
  const double small = std::min(std::fabs(A), std::fabs(B));
  return std::fabs(A - B) <= std::max(1e-4, 1e-4 * small);
}

// --- TSVGBaseElement

TSVGBaseElement::TSVGBaseElement() : TElement(TElementStyleMode::Parent) { CreateStyle(); }

TSVGBaseElement::~TSVGBaseElement() = default;

// The static cast relies on CreateStyle, which puts a TSVGElementStyle into FStyle during
// construction. Storing another style type there would make every use of this accessor undefined.
TSVGElementStyle* TSVGBaseElement::SvgStyle() const { return static_cast<TSVGElementStyle*>(FStyle.get()); }

void TSVGBaseElement::CreateStyle() {
  FStyle = std::make_unique<TSVGElementStyle>();
  FStyle->FElement = this;
}

// Chooses the class for a child with the given tag; this element is the prospective parent, which
// is why its own tag matters for masks.
THtNodeClass TSVGBaseElement::GetElementClass(std::u16string_view Tag, THtNode* ARoot) {
  if (SvgSameText(Tag, u"a")) return &TSVGAElement::ClassInfo;
  // Patterns and masks share the defs class, whose CalcStyle forces display none, so the normal
  // painting walk skips them and their content is reached by reference.
  if (SvgSameText(Tag, u"pattern")) return &TSVGDefsElement::ClassInfo;
  // A mask under text is text content, not a container.
  if (SvgSameText(Tag, u"mask") && !Tag.empty() && !SvgSameText(this->Tag(), u"text") &&
      !SvgSameText(this->Tag(), u"tspan"))
    return &TSVGDefsElement::ClassInfo;
  return TElement::GetElementClass(Tag, ARoot);
}

// Takes the nearest svg ancestor as container, or the document when there is none. The font size
// is refreshed only when the container really changed.
void TSVGBaseElement::FindContainer() {
  TStyledHTMLNode* old = Container;
  TStyledHTMLNode* found = nullptr;
  for (THtNode* p = Parent(); p; p = p->Parent())
    if (Is(p, TSVGElement::ClassInfo)) {
      found = static_cast<TStyledHTMLNode*>(p);
      break;
    }
  Container = found ? found : static_cast<TStyledHTMLNode*>(Document);
  if (Container != old) UpdateFontSize();
  // The first attempt to turn the stored id into an element. If it finds nothing, ApplyClipPath
  // tries again at paint time.
  if (found && !FClipPathId.empty() && !FClipElement) ResolveClipPath();
}

// Harmless to call repeatedly: once an element has been found it is kept and no further search is
// made.
void TSVGBaseElement::ResolveClipPath() {
  if (!Container || !Is(Container, TSVGElement::ClassInfo) || FClipPathId.empty() || FClipElement) return;
  FClipElement = SvgFindElementById(this, u"clippath", FClipPathId);
}

void TSVGBaseElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TElement::ParseAttribute(Name, Value);
  if (Name == u"clip-path") {
    FClipPathId = IdAfterHash(Value);
  } else if (Name == u"filter") {
    FFilterId = IdAfterHash(Value);
  } else if (Name == u"mask") {
    // Stricter than the two ids above: only the url(#id) form is accepted, so a bare "#m" leaves
    // the id empty and the element unmasked.
    FMaskId = SvgUrlId(Value);
  } else if (std::find(std::begin(kDeclared), std::end(kDeclared), Name) != std::end(kDeclared)) {
    // Going through declarations lets the cascade weigh the attribute against style sheets, and
    // lets later code such as HasTransform see it as ordinary style.
    AddVirtualCSS2(String(Name), String(Value));
  } else if (Name == u"font-family") {
    // The quotes keep a family name with blanks together, so Open Sans becomes the single string
    // 'Open Sans'.
    AddVirtualCSS2(String(Name), u"'" + String(Value) + u"'");
  } else if (Name == u"visibility") {
    AddVirtualCSS2(String(Name), SvgVisibilityAttr(Value));
  } else if (Name == u"dx") {
    // Offsets and positions from here on are written straight into the style's own measures and
    // take no part in the cascade.
    SvgStyle()->DX.Parse(Value);
  } else if (Name == u"dy") {
    SvgStyle()->DY.Parse(Value);
  } else if (Name == u"offset") {
    SvgStyle()->StopOffset.Parse(Value);
  } else if (Name == u"x") {
    SvgStyle()->X.Parse(Value);
  } else if (Name == u"y") {
    SvgStyle()->Y.Parse(Value);
  }
}

// This answer makes CalcLayout stop at once; a subclass that returns false gets the ordinary
// TElement layout instead.
bool TSVGBaseElement::IsReplacedElement() { return true; }

bool TSVGBaseElement::CalcLayout() {
  // Shapes are placed by their own geometry; only containers run a layout pass.
  if (IsReplacedElement()) return true;
  return TElement::CalcLayout();
}

// Does nothing when the container is no element. The comparison with this keeps an element that is
// its own container from calling itself without end.
void TSVGBaseElement::RecalcStyle() {
  // The root styles its subtree; an element of it restyles through the root.
  if (TElement* c = TElement::From(Container); c && c != this) c->RecalcStyle();
}

void TSVGBaseElement::MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) {
  // Hit by geometry, which may lie outside every box: the walk looks inside always.
  SetFlag(efHasOutOfFlowElements, true);
  TElement::MouseMove(X, Y, State, Outside, DI);
}

void TSVGBaseElement::CalcBoxes(TFlow* Flow) {
  // Block 0 is reused when an earlier pass left one, so repeated layout does not pile up blocks.
  // Its processed mark is cleared because the block enters the flow anew.
  THtLineBlock* block = LineBlocks.Count() ? LineBlocks.GetBlock(0) : LineBlocks.CreateBlock(this);
  // Out of the flow: an SVG element takes no room among the page's lines.
  block->Flags.Exclude(trfProcessed);
  block->Flags.Include(trfOutofFlow);
  if (Flow) Flow->AddBlock(block);
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = TElement::From(ChildNodes(i)); c && !IsTextNode(c)) c->CalcBoxes(Flow);
}

// Passes the call down to SVG children, leaving out definitions, clip paths and elements that are
// not renderable, since none of these are painted where they stand.
void TSVGBaseElement::BoxForUse() {
  if (!Count() || Is(this, TSVGDefsElement::ClassInfo) || Is(this, TSVGClipPathElement::ClassInfo) ||
      !IsRenderable())
    return;
  for (int32_t i = 0; i < Count(); ++i)
    if (Is(ChildNodes(i), TSVGBaseElement::ClassInfo)) static_cast<TSVGBaseElement*>(ChildNodes(i))->BoxForUse();
}

// Looks at the element's own display and at clip paths between it and the svg root. A display of
// none on some other ancestor is not noticed here.
bool TSVGBaseElement::IsRenderable() {
  if (BaseStyle() && BaseStyle()->Display() == dsNone) return false;
  for (THtNode* p = Parent(); p && !Is(p, TSVGElement::ClassInfo); p = p->Parent())
    if (Is(p, TSVGClipPathElement::ClassInfo)) return false;
  return true;
}

void TSVGBaseElement::NormalizeComputedStyle() {
  TElement::NormalizeComputedStyle();
  TSVGElementStyle* s = SvgStyle();
  // SVG content paints in document order, as the loop in DrawInline does; a stacking level from a
  // style sheet must not lift an element out of it.
  s->ZIndex = 0;
  // Any display but none renders an SVG element alike; block or table boxes would
  // leave the SVG painting.
  if (s->FDisplay != dsNone) s->FDisplay = dsInline;
  if (PCSSValue filter = s->Filter()) {
    // The reference text (normally "#" and the id) without its first character.
    const std::u16string_view ref = filter->Tokens.empty() ? std::u16string_view() : filter->Tokens[0].Name.view();
    // "#blur" gives "blur". A text of one character or none is kept as it is, because nothing
    // would follow the first character.
    FFilterId = String(ref.size() > 1 ? ref.substr(1) : ref);
  } else if (GetParent() && GetParent()->ClassType() == &TSVGGElement::ClassInfo) {
    // The exact class comparison means that a plain group hands its filter on to its children
    // while a derived class such as the a element does not. The group must have been normalised
    // before the child for its id to be current.
    FFilterId = static_cast<TSVGBaseElement*>(GetParent())->FFilterId;
  }
}

void TSVGBaseElement::UpdateStyleFlags() {
  TElement::UpdateStyleFlags();
  TSVGElementStyle* s = SvgStyle();
  if (s->HasTransform()) {
    // The matrix is worked out here, with the style, so that code running before the first paint,
    // such as hit mapping, has one. ApplyTransform joins it with the ancestors again when
    // painting.
    CalcTransformMatrix(0, 0);
    if (M().Flags != mfIdentity) JoinWithAncestors(this);
  }
  TMeasure width = s->StrokeWidth();
  // Width and opacity are cached as plain numbers; a negative stroke width is held at 0.
  s->FStrokeWidth = std::max(0.f, width.PxF());
  s->FStrokeOpacity = s->StrokeOpacity();
}

// False means that nothing should be painted. True does not prove that a canvas state was saved:
// an identity matrix returns early, so the caller must test the matrix flags before it restores,
// as TSVGGElement::Draw does.
bool TSVGBaseElement::ApplyTransform(float CX, float CY) {
  bool result = true;
  TSVGElementStyle* s = SvgStyle();
  // With a transition the matrix can change between two paints, so it is calculated afresh;
  // otherwise the one from UpdateStyleFlags is used.
  if (s->PropertySet.Contains(cspTransition)) result = CalcTransformMatrix(CX, CY);
  if (M().Flags == mfIdentity) return result;
  // Leaves before SaveState, so the caller has nothing to restore after a refusal.
  if (Degenerate(M())) return false;
  JoinWithAncestors(this);
  if (THtCanvas* c = Canvas()) {
    c->SaveState();
    c->MatrixTransform(M(), true);
  }
  return true;
}

TPointF TSVGBaseElement::GetTransformOrigin(float, float) { return SvgTransformOrigin(this); }

// The origin's keywords name edges and the middle of the outer rectangle; percentages
// refer to its rounded size.
TPointF SvgTransformOrigin(TElement* E) {
  TTransform t;
  E->BaseStyle()->GetTransform(t, true);
  const TRectF& r = E->OuterRect;
  // The keyword flags are tested before the unit, so a keyword wins whatever number the measure
  // holds. With Start 10 and End 110, center gives (10 + 110) / 2 = 60.
  const auto axis = [](TMeasure& M, float Start, float End, TMeasureFlag Low, TMeasureFlag High) -> float {
    if (M.Flags.Contains(Low)) return Start;
    if (M.Flags.Contains(High)) return End;
    if (M.Flags.Contains(mfCenter)) return (Start + End) / 2;
    if (M.FMUnit == muPercent) return M.FValue * std::round(End - Start) / 100;
    return M.PxF();
  };
  return {axis(t.OriginX, r.Left, r.Right, mfLeft, mfRight), axis(t.OriginY, r.Top, r.Bottom, mfTop, mfBottom)};
}

void TSVGBaseElement::DrawInline(TFlow*, const THtDrawInfo& DI) {
  // Both calls answer true only when they have saved a canvas state, and the two tests after the
  // loop depend on that. The clip is set first, so the mask narrows an area that is already
  // clipped.
  const bool clipped = ApplyClipPath();
  const bool masked = ApplyMask();
  THtCanvas* c = Canvas();
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* child = TElement::From(ChildNodes(i));
    // Definitions drop out here, because their display is forced to none. Text nodes are no shapes
    // and are passed over too.
    if (!child || IsTextNode(child) || DisplayNone(child)) continue;
    child->Draw(SelfFlow.get(), DI);
  }
  if (masked && c) c->RestoreState();
  if (clipped && c) c->RestoreState();
}

// An element that has not been drawn, is not visible or has been dragged away cannot be hit. The
// geometric test comes last, after these cheap ones.
bool TSVGBaseElement::HitTest(float X, float Y, bool SelfOnly, bool Outside) {
  if (BaseStyle() && BaseStyle()->Display() == dsNone) return false;
  if (!HasFlag(efDrawn) || !HasFlag(efVisible) || HasFlag(efDragMoved)) return false;
  return ContainsPoint(X, Y, 0, 0, SelfOnly, Outside);
}

bool TSVGBaseElement::ContainsPoint(float, float, float, float, bool, bool) { return false; }

// Collects the shapes of SVG children without applying any transform at this level;
// AddElementToClip is where matrices of a clip path's children come in.
void TSVGBaseElement::AddToPath(THtPath* Path) {
  for (int32_t i = 0; i < Count(); ++i)
    if (Is(ChildNodes(i), TSVGBaseElement::ClassInfo)) static_cast<TSVGBaseElement*>(ChildNodes(i))->AddToPath(Path);
}

// Counts this element and its SVG descendants, so a group adds one for itself besides its shapes.
void TSVGBaseElement::GetStats(TSVGStats& Stats) {
  ++Stats.Primitives;
  for (int32_t i = 0; i < Count(); ++i)
    if (Is(ChildNodes(i), TSVGBaseElement::ClassInfo)) static_cast<TSVGBaseElement*>(ChildNodes(i))->GetStats(Stats);
}

// Null without a document or while the document has no surface; callers must test it.
THtCanvas* TSVGBaseElement::Canvas() const { return Document ? Document->Surface : nullptr; }

// The path class comes from the canvas in use so that path and canvas fit together; without a
// canvas the base class supplies one. The caller owns the result.
THtPath* TSVGBaseElement::NewPath() {
  THtCanvas* c = Canvas();
  return (c ? c->ClassType()->PathClass() : THtCanvas::ClassInfo.PathClass())->Create(false);
}

// --- group painting

void TSVGGElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  // A copy, because AdjustDrawInfo changes it and the caller's information has to stay as it was
  // for the siblings.
  THtDrawInfo di = DI;
  AdjustDrawInfo(di);
  // Must come before efDrawn is set below: the flag limits link targets to the first drawing in a
  // paged document.
  if (Document && Document->Paged && !HasFlag(efDrawn)) DrawLinkTargets(this);
  SetFlag(efDrawn, true);
  bool paint = true;
  TSVGElementStyle* s = SvgStyle();
  // Visibility can be turned on again further down, so a hidden group is still walked when it
  // holds a visible child.
  if (s->Visibility == cvHidden) paint = SvgGroupHasVisibleChild(this);
  if (s->Position() == epRunning && !(Document && Document->Paged)) paint = false;
  if (!paint) {
    // Moves the flow's print position past the skipped blocks, as if they had been dealt with.
    if (SelfFlow) SelfFlow->FirstNonPrintedBlock = SelfFlow->LastBlocktoPrint;
    return;
  }
  bool transformed = false;
  if (s->HasTransform()) {
    if (!ApplyTransform(di.CX, di.CY)) return;
    // ApplyTransform saves no state for an identity matrix, and restoring without a save would
    // undo a state that belongs to an ancestor.
    transformed = M().Flags != mfIdentity;
  }
  // -1 stands for not yet placed, so the first page the group is painted on is kept.
  if (Document && Document->Paged && StartPage == -1) StartPage = Document->Page;
  DrawInline(Flow, di);
  if (transformed) RestoreTransform();
}

void TSVGGElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  if (SvgStyle()->Visibility == cvHidden) return;
  TElement::DrawInnerElements(Flow, DI);
}

// A group has no area of its own, so a test for itself alone fails. Children are tried from last
// to first because later ones are painted on top.
bool TSVGGElement::ContainsPoint(float X, float Y, float, float, bool SelfOnly, bool Outside) {
  if (SelfOnly || !Count()) return false;
  // Children map the point through their own transforms.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (Is(ChildNodes(i), TSVGBaseElement::ClassInfo) &&
        static_cast<TSVGBaseElement*>(ChildNodes(i))->HitTest(X, Y, SelfOnly, Outside))
      return true;
  return false;
}

// --- defs

bool TSVGDefsElement::CalcStyle(TCSSStyleSheet* Sheet) {
  bool result = false;
  // When the style was already processed the cascade is not run again, and FCascadeNone keeps its
  // earlier value.
  if (HasFlag(efSelfStyleProcessed)) {
    SetFlag(efStyleCalculated, true);
  } else {
    const bool before = HasFlag(efStyleCalculated);
    result = TSVGBaseElement::CalcStyle(Sheet);
    // Recorded on the first calculation only and before the assignment below; afterwards the
    // display could be the forced none rather than what the cascade said.
    if (!before) FCascadeNone = BaseStyle()->Display() == dsNone;
  }
  // Forced after the cascade, so no style sheet can make definitions paint in place.
  BaseStyle()->FDisplay = dsNone;
  return result;
}

// --- foreignObject

void TSVGForeignObject::FindContainer() {
  TStyledHTMLNode* old = Container;
  TStyledHTMLNode* found = nullptr;
  for (THtNode* p = Parent(); p && !found; p = p->Parent())
    if (Is(p, TSVGElement::ClassInfo)) found = static_cast<TStyledHTMLNode*>(p);
  Container = found ? found : static_cast<TStyledHTMLNode*>(Document);
  if (Container != old) UpdateFontSize();
}

void TSVGForeignObject::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TElement::ParseAttribute(Name, Value);
  // The position becomes left and top rather than SVG measures, because CalcStyle makes the
  // element absolutely positioned and the ordinary box layout then places it.
  if (Name == u"display" || Name == u"font-size" || Name == u"opacity" || Name == u"transform" ||
      Name == u"text-anchor")
    AddVirtualCSS2(String(Name), String(Value));
  else if (Name == u"font-family") AddVirtualCSS2(String(Name), u"'" + String(Value) + u"'");
  else if (Name == u"visibility") AddVirtualCSS2(String(Name), SvgVisibilityAttr(Value));
  else if (Name == u"x") AddVirtualCSS2(u"left", String(Value));
  else if (Name == u"y") AddVirtualCSS2(u"top", String(Value));
}

TPointF TSVGForeignObject::GetTransformOrigin(float, float) { return SvgTransformOrigin(this); }

void TSVGForeignObject::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  // The svg root has set up the user space already.
  THtDrawInfo di = DI;
  // Keeping the offsets would shift the content a second time.
  di.CX = di.CY = 0;
  TElement::DrawInnerElements(Flow, di);
}

bool TSVGForeignObject::CalcStyle(TCSSStyleSheet* Sheet) {
  const bool result = TElement::CalcStyle(Sheet);
  if (TBaseElementStyle* s = BaseStyle()) {
    // Set after the cascade so that style sheets cannot change it; left and top from the x and y
    // attributes depend on this position.
    s->FPosition = epAbsolute;
    s->ZIndex = 0;
  }
  return result;
}

// --- shared functions

TPointF SvgUnmapped(TElement* E, float X, float Y) {
  // Takes a point from the parent's space into the element's own. Under translate(10, 0) the point
  // 15, 5 becomes 5, 5. A matrix without an inverse leaves the point unchanged.
  if (E->M().Flags == mfIdentity) return {X, Y};
  // Inverted on a copy, since the element's matrix is still needed for painting.
  THtMatrixData inverse = E->M();
  if (!inverse.Inverse()) return {X, Y};
  return inverse.TransformPoint(TPointF{X, Y});
}

// Without an svg ancestor both sizes stay -1, which callers read as no reference for percentages.
// The search starts at the parent, so a nested svg is measured against the outer one.
void ViewportSize(THtNode* Element, float& W, float& H) {
  W = H = -1;
  for (THtNode* p = Element ? Element->Parent() : nullptr; p; p = p->Parent())
    if (Is(p, TSVGElement::ClassInfo)) {
      static_cast<TSVGElement*>(p)->ViewportUserSize(W, H);
      return;
    }
}

// Like ViewportSize, except that a symbol with a readable viewBox also ends the search.
void PercentReferenceSize(THtNode* Element, float& W, float& H) {
  W = H = -1;
  bool symbolsStop = true;
  for (THtNode* p = Element ? Element->Parent() : nullptr; p; p = p->Parent()) {
    if (Is(p, TSVGElement::ClassInfo)) {
      static_cast<TSVGElement*>(p)->ViewportUserSize(W, H);
      return;
    }
    // Once the walk has left a clip path or mask, symbols further up no longer count and the svg
    // viewport decides.
    if (Is(p, TSVGClipPathElement::ClassInfo) || (Is(p, TSVGDefsElement::ClassInfo) && SvgSameText(p->Tag(), u"mask")))
      symbolsStop = false;
    if (symbolsStop && SvgSameText(p->Tag(), u"symbol") && p->HasAttribute(u"viewBox")) {
      const String vb = p->GetAttribute(u"viewBox");
      size_t pos = 0;
      double v[4] = {0, 0, 0, 0};
      int32_t n = 0;
      while (n < 4 && SvgReadNumberAt(vb, pos, v[n])) ++n;
      // viewBox="0 0 24 12" gives 24 and 12. With fewer than four numbers the symbol is ignored
      // and the walk goes on.
      if (n == 4) {
        W = float(v[2]);
        H = float(v[3]);
        return;
      }
    }
  }
}

// 25% of a reference of 200 is 50. A negative reference means unknown, and the measure's own px
// value is used then.
float PercentOf(TMeasure& Measure, float Reference) {
  if (Measure.FMUnit == muPercent && Reference >= 0) return Measure.FValue * Reference / 100;
  return Measure.PxF();
}

String StripCssComments(std::u16string_view Text) {
  String out;
  size_t pos = 0;
  while (pos < Text.size()) {
    const size_t open = Text.find(u"/*", pos);
    if (open == std::u16string_view::npos) {
      out += Text.substr(pos);
      break;
    }
    out += Text.substr(pos, open - pos);
    const size_t close = Text.find(u"*/", open + 2);
    if (close == std::u16string_view::npos) break;
    pos = close + 2;
  }
  return out;
}

// Reads the attribute and the style attribute, not style sheets. A declaration in the style
// attribute replaces the attribute, and a later one replaces an earlier one, because the callback
// returns false and the walk continues. Values come back in lower case, so callers compare with
// lower-case words.
String DeclaredValue(THtNode* Node, std::u16string_view Name) {
  String result = SvgLowerAscii(HtTrim(Node->GetAttribute(Name)));
  const String style = StripCssComments(SvgLowerAscii(Node->GetAttribute(u"style")));
  SvgEachDeclaration(style, [&](const String& name, std::u16string_view text) {
    if (name != Name) return false;
    String value = HtTrim(text);
    // "none !important" becomes "none"; the importance itself has no effect here.
    if (const size_t bang = value.find(u'!'); bang != String::npos) value = HtTrim(value.substr(0, bang));
    result = value;
    return false;
  });
  return result;
}

THtNode* FindGradientById(THtNode* Node, std::u16string_view Id) {
  if (!Node) return nullptr;
  THtNode* g = SvgFindByIdCached(Node->Root(), u"", Id);
  // The id is searched under any tag and the tag checked afterwards, so an id found on another
  // kind of element gives null.
  if (!g || !(SvgSameText(g->Tag(), u"lineargradient") || SvgSameText(g->Tag(), u"radialgradient"))) return nullptr;
  for (THtNode* p = g->Parent(); p; p = p->Parent()) {
    // A group with display none does not disable the gradients inside it; other ancestors do.
    if (SvgSameText(p->Tag(), u"g")) continue;
    if (DeclaredValue(p, u"display") == u"none") return nullptr;
    // The computed display of a defs element is always none and says nothing, so for those only
    // the declared value above counts.
    if (!Is(p, TSVGDefsElement::ClassInfo) && DisplayNone(p)) return nullptr;
  }
  return g;
}

}  // namespace vyk
