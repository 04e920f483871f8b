// The painting entry of every element: whether it is painted at all (visibility,
// backface, culling against the view of paged output), relative blocks shifted across
// page breaks, named link targets, the page-area clip of page-fixed elements, the
// element's transform, and the hand-over to the box painters. Also the opacity and
// hidden-ancestor tests the inner painting uses for runs.
#include <cmath>
#include <limits>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/SVGCanvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/Attributes.h"

namespace vyk {

namespace {

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

TDisplayStyle DisplayOf(TElement* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline; }

// The flow's remaining lines count as printed.
void EmptyPrintRange(TElement* E) {
  if (E->SelfFlow) E->SelfFlow->FirstNonPrintedBlock = E->SelfFlow->LastBlocktoPrint;
}

// A relatively positioned in-flow block without transform, in paged output from page
// FromPage on: its top offset in px against the container's inner height.
bool RelBlockTop(TElement* E, int32_t FromPage, float& Top) {
  TBaseElementStyle* s = E->BaseStyle();
  THtDocument* d = E->Document;
  // Anything but a plain in-flow block is ruled out, as the callers move the whole box by its top
  // offset and nothing else.
  if (!s || !d || !d->Paged || d->Page < FromPage || s->Position() != epRelative || E->IsOutOfFlow() ||
      s->HasTransform() || (s->Display() != dsBlock && s->Display() != dsListItem))
    return false;
  TMeasure m;
  s->TopOffset(m);
  if (m.GetAuto()) return false;
  // The measure borrows the container's inner height as its base for this one conversion and gets
  // its old base back afterwards. A top of -10% in a container 500 high gives -50.
  const float* base = E->Container ? &E->Container->InnerHeight : nullptr;
  const float* old = m.Parent;
  if (base) m.Parent = base;
  Top = m.PxF();
  m.Parent = old;
  return true;
}

bool RectInView(TElement* E, const TRectF& R) {
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  // Without a canvas there is nothing to cull against, so the rectangle counts as visible.
  return !c || c->DocumentRectInView(R);
}

// Walks E's printed blocks; Last keeps going to the end and answers the last rectangle.
bool RelBlockLine(TElement* E, float CX, float CY, int32_t Depth, bool Last, TRectF& Out) {
  TFlow* f = E->SelfFlow.get();
  // The depth limit ends the search in deeply nested blocks, which then count as having no line.
  if (!f || Depth > 11) return false;
  const TRectF inner = E->InnerRect();
  // Origin of this block's content. It is passed on as CX and CY of the nested blocks, so each
  // level adds just its own inner corner, shift and scrolling.
  float ox = CX + inner.Left, oy = CY + inner.Top + E->VDelta;
  if (E->OverflowData()) {
    ox -= float(E->OverflowData()->HOffset);
    oy -= float(E->OverflowData()->VOffset);
  }
  bool found = false;
  // LastBlocktoPrint is the end of the range and not part of it.
  for (THtLineBlock* b = f->FirstBlocktoPrint; b && b != f->LastBlocktoPrint; b = b->NextBlock()) {
    if (b->Flags.Contains(trfHidden)) continue;
    // A line needs text of some width to count. Out is written just when one is found, so a
    // fruitless search in a nested block leaves an earlier result standing.
    if (b->Flags.Contains(trfText) && b->LogicalWidth > 0) {
      Out = Shifted(LineBlockRect(b), ox, oy);
      found = true;
      if (!Last) return true;
    } else if (b->Flags.Contains(trfBlock) && !b->Flags.Contains(trfOutofFlow) && b->E && b->E != E) {
      TBaseElementStyle* s = b->E->BaseStyle();
      // The search goes down into in-flow blocks without a transform, since for these adding
      // offsets is enough to place a line.
      if (s && (s->Display() == dsBlock || s->Display() == dsListItem) && !b->E->IsOutOfFlow() &&
          (s->Position() == epStatic || s->Position() == epRelative) && !s->HasTransform() &&
          RelBlockLine(b->E, ox, oy, Depth + 1, Last, Out)) {
        found = true;
        if (!Last) return true;
      }
    }
  }
  return found;
}

}  // namespace

bool RelBlockFirstLine(TElement* E, const THtDrawInfo& DI, int32_t Depth, TRectF& R) {
  return RelBlockLine(E, DI.CX, DI.CY, Depth, false, R);
}

bool RelBlockLastLine(TElement* E, const THtDrawInfo& DI, int32_t Depth, TRectF& R) {
  return RelBlockLine(E, DI.CX, DI.CY, Depth, true, R);
}

float RelBlockDrop(TElement* E, const THtDrawInfo& DI) {
  float top = 0;
  // A negative top has pulled the block up, which can lift its first line off the page it belongs
  // to. Offsets larger than the page are left alone.
  if (!RelBlockTop(E, 1, top) || top >= 0 || -top > E->Document->PageBottom()) return 0;
  TRectF line;
  if (!RelBlockFirstLine(E, DI, 0, line) || RectInView(E, line)) return 0;
  // The shift is undone just when that brings the line into view. With a top of -30, a line at -20
  // to -5 is outside, but at 10 to 25 it is inside, so 30 is returned and Draw adds it to CY.
  return RectInView(E, Shifted(line, 0, -top)) ? -top : 0;
}

float RelBlockDownDrop(TElement* E, const THtDrawInfo& DI) {
  float top = 0;
  if (!RelBlockTop(E, 0, top) || top <= 0 || top > E->Document->PageBottom() || !E->SelfFlow) return 0;
  // A cheap test before the lines are walked: if the content rectangle is out of view, no shift is
  // needed. Out-of-flow descendants may lie outside that rectangle, so the test is skipped for
  // them.
  if (!E->HasFlag(efHasOutOfFlowElements) &&
      !RectInView(E, Shifted(E->SelfFlow->ContentRect, DI.CX + E->InnerRect().Left, DI.CY + E->InnerRect().Top)))
    return 0;
  TRectF line;
  if (!RelBlockLastLine(E, DI, 0, line) || RectInView(E, line)) return 0;
  // The mirror case of RelBlockDrop: a positive top has pushed the last line off the page, and the
  // negative result draws the block at its unshifted place.
  return RectInView(E, Shifted(line, 0, -top)) ? -top : 0;
}

bool IsPagedRootPositioned(TElement* E) {
  THtDocument* d = E->Document;
  // Holds for the document itself or the html element directly below it. Draw exempts such a root
  // from culling.
  if (!d || !d->Paged || (E != d && !(E->Tag() == u"html" && E->GetParent() == d))) return false;
  const TElementPosition p = E->BaseStyle() ? E->BaseStyle()->Position() : epStatic;
  return p == epAbsolute || p == epFixed;
}

bool UnderPagedRootPositioned(TElement* E) {
  for (TElement* e = E; e; e = e->GetParent())
    if (IsPagedRootPositioned(e)) return true;
  return false;
}

float PlainOpacity(TBaseElementStyle* S) {
  if (!S) return 1;
  float o = S->Opacity();
  if (S->PropertySet.Contains(cspOpacity)) {
    // Only a single number counts as declared.
    const PCSSValue v = S->LocalProp(cspOpacity);
    int32_t numbers = 0, others = 0;
    if (v)
      for (const TCSSToken& t : v->Tokens) {
        if (t.CType == ctSpace) continue;
        (t.CType == ctNumber ? numbers : others)++;
      }
    // A declaration such as "0.5 0.3" has two numbers and counts as opaque, and so does one with
    // no number or with any other token beside it. Spaces do not matter.
    if (numbers != 1 || others != 0) o = 1;
  }
  return std::isnan(o) ? 1 : o;
}

float RunOpacity(TElement* E, TElement* RunElement) {
  float r = E->BaseStyle() ? E->BaseStyle()->CalculatedOpacity : 1;
  float product = 1;
  // Collects the inline ancestors strictly between the run's element and E. The walk ends at the
  // first one that is not inline.
  for (TElement* a = RunElement ? RunElement->GetParent() : nullptr; a && a != E; a = a->GetParent()) {
    if (DisplayOf(a) != dsInline) break;
    product *= std::clamp(PlainOpacity(a->BaseStyle()), 0.f, 1.f);
  }
  // Text layouts fade their runs themselves. Asked only when it matters: every group of
  // runs of every page comes by here, and the canvas's flags are not a field.
  if (product == 1) return r;
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  if (c && c->ClassType()->GetFlags().Contains(hcfSupportsTextLayouts)) return r;
  // E at 0.8 with two inline ancestors of 0.5 each gives 0.8 * 0.25 = 0.2. A canvas with text
  // layouts gets 0.8 and applies the rest itself.
  return r * product;
}

bool IsInheritedHidden(TElement* E) {
  for (TElement* e = E; e; e = e->GetParent()) {
    TBaseElementStyle* s = e->BaseStyle();
    // The nearest declaration decides, starting with E itself, so a visible element inside a
    // hidden one is not hidden.
    if (s && s->PropertySet.Contains(cspVisibility)) return s->Visibility == cvHidden;
  }
  return false;
}

void DrawLinkTargets(TElement* E) {
  THtDocument* d = E->Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c) return;
  // Every drawn element comes by here on every page; most have neither: the values
  // are looked at where they stand.
  const THtAttributes* attrs = E->Attributes();
  if (!attrs || attrs->Count() == 0) return;
  // The result points into the attribute list and holds as long as the list is not changed. An
  // empty value counts as missing.
  const auto value = [attrs](std::u16string_view Name) -> const String* {
    int32_t at = 0;
    if (!attrs->Find(Name, at)) return nullptr;
    const String& v = attrs->GetValue(at);
    return v.empty() ? nullptr : &v;
  };
  const String* id = value(u"id");
  const String* name = E->Tag() == u"a" ? value(u"name") : nullptr;
  if (!id && !name) return;
  const bool svg = dynamic_cast<THtSVGCanvas*>(c) != nullptr;
  // An anchor whose name equals its id would give the same target twice, so the name is dropped.
  // On an SVG canvas just the id is used.
  if (svg || (name && id && *name == *id)) name = nullptr;
  if (!id && !name) return;
  // One target per line the element covers, where it lies on the surface.
  const int32_t start = E->StartLine(), end = E->EndLine();
  const float dx = E->SurfaceLeft(), dy = E->SurfaceTop();
  for (int32_t line = start; line <= end; ++line) {
    // Rects counts from the element's own first line, while line is an index into the container's
    // flow. The two must not be mixed up.
    TRectF r = E->Rects(line - start);
    // An empty inline rectangle takes its line's top in the container's flow.
    if (!svg && r.Bottom == r.Top && DisplayOf(E) == dsInline) {
      TElement* cont = TElement::From(E->Container);
      if (cont && cont->SelfFlow && line >= 0 && line < cont->SelfFlow->LineCount())
        r.Top = r.Bottom = cont->SelfFlow->Lines[size_t(line)].Y;
    }
    r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    if (id) c->DrawLink(r, *id, true);
    if (name) c->DrawLink(r, *name, true);
  }
}

bool TElement::BoxInView(float CX, float CY) {
  THtDocument* d = Document;
  // These cases, like running blocks below, count as visible without looking at a rectangle.
  if (!d || !d->Surface || this == d->BodyElement) return true;
  TBaseElementStyle* s = BaseStyle();
  if (s && s->Position() == epRunning) return true;
  TRectF r = Shifted(BorderRect(), CX, CY);
  if (s && s->PropertySet.Contains(cspBoxShadow)) {
    const TElementShadow sh = s->BoxShadow();
    if (!sh.IsEmpty()) {
      TElementShadow m = sh;
      const float grow = std::fabs(m.Blur.PxF()) + std::fabs(m.Spread.PxF());
      const float dx = m.OffsetX.PxF(), dy = m.OffsetY.PxF();
      // The box grows by blur and spread on all sides and by the offset on the side it points to.
      // Offsets of 5 and -3 with blur 10 and spread 2 add 12 on the left, 15 on top, 17 on the
      // right and 12 below.
      r = {r.Left + std::min(0.f, dx) - grow, r.Top + std::min(0.f, dy) - grow, r.Right + std::max(0.f, dx) + grow,
           r.Bottom + std::max(0.f, dy) + grow};
    }
  }
  return d->Surface->DocumentRectInView(r);
}

bool TElement::InView() { return BoxInView(SurfaceLeft(), SurfaceTop()); }

bool BoxInViewBand(TElement* E, float CX, float CY) {
  if (DisplayOf(E) == dsInline) return false;
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  if (!c) return true;
  const TRectF r = Shifted(E->BorderRect(), CX, CY);
  // The rectangle is stretched far up and down, so in effect just the horizontal position is
  // tested: whether the box could show on some page above or below.
  return c->DocumentRectInView({r.Left, r.Top - 1000000, r.Right, r.Bottom + 1000000});
}

void TElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  if (d->BeforeElementDraw) d->BeforeElementDraw(this, DI);
  // The offsets are changed on a copy, so the caller can go on with its own for the next element.
  THtDrawInfo di = DI;
  if (s->Position() == epRelative) {
    // The page-break shift comes before AdjustDrawInfo, so that the anchor published there already
    // includes it and absolute descendants move with the block. The downward case is tried when
    // the upward one gives 0.
    float shift = RelBlockDrop(this, di);
    if (shift == 0) shift = RelBlockDownDrop(this, di);
    di.CY += shift;
  }
  AdjustDrawInfo(di);
  // The flag set on the next line keeps an element that spans several pages from registering its
  // targets again. This stands before the visibility tests, so a hidden element can still be
  // linked to.
  if (d->Paged && !HasFlag(efDrawn)) DrawLinkTargets(this);
  SetFlag(efDrawn, true);
  const TDisplayStyle display = s->Display();
  const bool backHidden = s->PropertySet.Contains(cspBackfaceVisibility) && s->BackfaceHidden() &&
                          (display != dsInline || IsReplacedElement());
  bool drawn = false, contentsOnly = false;
  if (!FHiddenByVisibility) {
    drawn = s->Visibility == cvVisible;
  } else if (FHasVisibleDescendant && display != dsInline && ClassType() == &TElement::ClassInfo) {
    drawn = contentsOnly = true;
  }
  if (!drawn || (s->Position() == epRunning && !d->Paged) || backHidden) {
    // An unpainted element must not leave lines waiting for a later page, so its range is closed
    // before leaving.
    EmptyPrintRange(this);
    HideBoxes();
    return;
  }
  // Culling is limited to boxes that clip on both axes. In any other box the content may stick out
  // and be visible although the box is not.
  if (s->OverflowX() == eoHidden && s->OverflowY() == eoHidden && !BoxInView(di.CX, di.CY) &&
      !IsPagedRootPositioned(this)) {
    if (!d->Paged || d->Page < 0 || !SelfFlow) return;
    // A box off to the side would not show on any page, so its print range is left untouched.
    if (!BoxInViewBand(this, di.CX, di.CY)) return;
    // The first page that culls the box just leaves its mark, as the box may still show on a later
    // one. If a mark of another page is already there, the remaining lines count as printed.
    // Completely drawn elements and table cells do not wait for that.
    if (HasFlag(efCompletelyDrawn) || HasFlag(efTableCell) ||
        (SelfFlow->CullSkippedPage != 0 && !d->MarkIsThisPage(SelfFlow->CullSkippedPage)))
      EmptyPrintRange(this);
    SelfFlow->CullSkippedPage = d->PageMark();
    return;
  }
  const bool pageFixed = IsPageFixed();
  THtCanvas* c = d->Surface;
  // The saved state is restored at the end under the same condition. No return may be added in
  // between, or the clip would stay in force for the elements that follow.
  if (pageFixed && c) {
    c->SaveState();
    c->IntersectClip(d->FPageContentRect);
  }
  const bool plainInline = display == dsInline && !IsReplacedElement() && !s->HasTransform();
  // Plain inline elements skip the transform, and RestoreTransform below is skipped for them too,
  // so the calls stay paired. If ApplyTransform answers false, nothing is painted.
  if (plainInline || ApplyTransform(di.CX, di.CY)) {
    // Keeps the first page on which the element was painted; -1 means none yet.
    if (d->Paged && StartPage == -1) StartPage = d->Page;
    TElement* parent = GetParent();
    // Opacity multiplies down the tree: 0.5 inside a parent at 0.8 gives 0.4. The parent's value
    // must be worked out before its children are drawn. An element without a styled parent starts
    // from the document's opacity.
    const float above = parent && parent->BaseStyle() ? parent->BaseStyle()->CalculatedOpacity : d->Opacity;
    s->CalculatedOpacity = s->Opacity() * above;
    FContentsOnly = contentsOnly;
    if (display == dsInline) {
      // An inline element is painted just in the pass for its own z-index, so it is not drawn
      // again in the passes for other layers.
      if (di.ZIndex == s->ZIndex) DrawInline(Flow, di);
    } else if (display == dsTable || display == dsInlineTable) {
      DrawTable(Flow, di);
    } else {
      DrawBlock(Flow, di);
    }
    FContentsOnly = false;
    if (!plainInline) RestoreTransform();
  }
  if (pageFixed && c) c->RestoreState();
}

}  // namespace vyk
