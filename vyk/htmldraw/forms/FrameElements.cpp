/*
 * Implements field sets, frames, labels and comments, and registers the form element classes by
 * tag. A field set finds its legend during layout and later clips its border around it. A frame
 * set keeps parsed measures in Rows and pixel sizes in Sizes, the latter indexed by counting frame
 * children only; a frame resized by the user reports to its parent set, which shifts the
 * difference to the next frame. Labels look their target up anew for each press or hover, so a
 * changed "for" takes effect at once.
 */
#include "vyk/htmldraw/forms/FrameElements.h"

#include <cmath>
#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/forms/InputElement.h"
#include "vyk/htmldraw/forms/SelectElement.h"
#include "vyk/htmldraw/forms/TextAreaElement.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TFieldSetElement, TElement);
HT_NODE_CLASS_IMPL(TFrameElement, TElement);
HT_NODE_CLASS_IMPL(TFrameSetElement, TFrameElement);
HT_NODE_CLASS_IMPL(THtLabelElement, TElement);
HT_NODE_CLASS_IMPL(THtCommentElement, TElement);

// --- field sets

TElement* TFieldSetElement::Legend() {
  // The kept legend counts only while it is still a child.
  if (FLegend && FLegend->Parent() != this) FLegend = nullptr;
  return FLegend;
}

// The only place that searches for a legend. It has to run before painting: LegendGap reads just
// the kept pointer, and without it the border is drawn closed.
void TFieldSetElement::CalcBoxes(TFlow* Flow) {
  if (!Legend())
    for (int32_t i = 0; i < Count() && !FLegend; ++i)
      if (THtNode* n = ChildNodes(i); n && n->Tag() == u"legend") FLegend = From(n);
  TElement::CalcBoxes(Flow);
}

void TFieldSetElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  // The legend is a positioned child: the layer passes paint it.
  TElement::DrawInnerElements(Flow, DI);
}

bool TFieldSetElement::LegendGap(float& G1, float& G2) {
  TElement* legend = Legend();
  TBaseElementStyle* ls = legend ? legend->BaseStyle() : nullptr;
  TBaseElementStyle* s = BaseStyle();
  if (!ls || !s || ls->Display() == dsNone) return false;
  TMeasure left;
  ls->LeftOffset(left);
  auto* container = legend->Container;
  if (container) left.Parent = &container->InnerWidth;
  // A set left offset wins over the right one and gives a gap exactly as wide as the legend.
  if (!left.GetAuto()) {
    G1 = float(left.Px());
    G2 = G1 + legend->CalcWidth();
    return true;
  }
  const float start = s->CalculatedDirection == cdRTL ? FPaddingRight : FPaddingLeft;
  TMeasure right;
  ls->RightOffset(right);
  if (container) right.Parent = &container->InnerWidth;
  const float r = right.GetAuto() ? 0 : float(right.Px());
  // The legend is measured from the right, with 3 units of air on each side. With InnerWidth 300,
  // BorderLeft 2, padding 10, no right offset and a legend 80 wide, G2 is 315 and G1 is 229, a gap
  // of 86.
  G2 = InnerWidth + BorderLeft + start - r + 3;
  G1 = G2 - legend->CalcWidth() - 6;
  return true;
}

void TFieldSetElement::DrawBorder(const THtDrawInfo& DI) {
  float g1 = 0, g2 = 0;
  THtCanvas* c = Document ? Document->Surface : nullptr;
  // With no surface or no displayed legend the whole border is painted unclipped.
  if (!c || !LegendGap(g1, g2)) return TElement::DrawBorder(DI);
  TRectF r = BorderRect();
  r = {r.Left + DI.CX, r.Top + DI.CY, r.Right + DI.CX, r.Bottom + DI.CY};
  const float h = Legend()->CalcHeight();
  // Everything but the legend's span of the top edge, down to the legend's bottom.
  std::unique_ptr<THtPath> path(c->ClassType()->PathClass()->Create(false));
  // The outline runs 100 units outside the border box, so the clip takes nothing from the other
  // edges; between g1 and g2 it dips to the legend's bottom.
  path->MoveTo(r.Left - 100, r.Top - 100);
  path->LineTo(r.Left + g1, r.Top - 100);
  path->LineTo(r.Left + g1, r.Top + h);
  path->LineTo(r.Left + g2, r.Top + h);
  path->LineTo(r.Left + g2, r.Top - 100);
  path->LineTo(r.Right + 100, r.Top - 100);
  path->LineTo(r.Right + 100, r.Bottom + 100);
  path->LineTo(r.Left - 100, r.Bottom + 100);
  path->CloseFigure();
  path->EndPath();
  // The clip must not outlast this border, so the state is restored on the exception path as well.
  c->SaveState();
  try {
    c->IntersectClip(path.get());
    TElement::DrawBorder(DI);
  } catch (...) {
    c->RestoreState();
    throw;
  }
  c->RestoreState();
}

// --- frames

void TFrameElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  if (Param == u"src")
    SetContent(String(Value));
  else
    TElement::ParseAttribute(Param, Value);
}

// The caller passes the size from before the resize; when neither side changed, the set is not
// disturbed.
void TFrameElement::NoteUserResize(int32_t OldW, int32_t OldH) {
  const int32_t w = GetUserWidth(), h = GetUserHeight();
  if (w == OldW && h == OldH) return;
  if (THtNode* p = Parent(); p && p->ClassType()->InheritsFrom(&TFrameSetElement::ClassInfo))
    static_cast<TFrameSetElement*>(p)->UpdateSize(this, w, h);
}

void TFrameSetElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  if (Param == u"rows")
    ParseSizes(String(Value), true);
  else if (Param == u"cols")
    ParseSizes(String(Value), false);
  else
    TFrameElement::ParseAttribute(Param, Value);
}

// "rows" and "cols" share one list and one direction flag, so the attribute parsed last replaces
// the other's values.
void TFrameSetElement::ParseSizes(const String& Text, bool AsRows) {
  IsRows = AsRows;
  Rows.clear();
  TStringParser parser(Text);
  String item;
  // Every read moves on by at least one unit, so the text's length bounds the loop.
  for (size_t guard = 0; guard <= Text.size() && parser.ReadParam(item); ++guard) {
    if (item.empty()) continue;
    TMeasure m;
    m.Parse(item);
    m.Style = BaseStyle();
    // The measure holds the address of this element's own field, so it is usable only while the
    // element exists.
    m.Parent = AsRows ? &InnerHeight : &InnerWidth;
    Rows.push_back(m);
  }
}

int32_t TFrameSetElement::FrameIndex(TElement* Frame) {
  int32_t index = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* n = ChildNodes(i);
    // Frame sets derive from frames, so a nested set takes an index too. Text between frames does
    // not: for text, frame, text, frame the two frames are 0 and 1.
    if (n && n->ClassType()->InheritsFrom(&TFrameElement::ClassInfo)) ++index;
    if (n == Frame) return index;
  }
  return -1;
}

int32_t TFrameSetElement::FrameSize(TElement* Frame) {
  const int32_t i = FrameIndex(Frame);
  return i >= 0 && size_t(i) < Sizes.size() ? Sizes[size_t(i)] : 0;
}

// Sums the sizes before Frame along the set's direction, so with rows it is a top offset. Sizes
// 100, 200, 300 put the third frame at 300; a child that is not found gives 0.
int32_t TFrameSetElement::FrameLeft(TElement* Frame) {
  const int32_t i = FrameIndex(Frame);
  int32_t left = 0;
  for (int32_t k = 0; k < i && size_t(k) < Sizes.size(); ++k) left += Sizes[size_t(k)];
  return left;
}

void TFrameSetElement::UpdateSize(TElement* Frame, int32_t W, int32_t H) {
  // The bound below is compared as signed: with Sizes empty, an unsigned size minus one would wrap
  // and let the index through.
  const int32_t i = FrameIndex(Frame);
  // The last frame has no neighbour to give or take.
  if (i < 0 || int64_t(i) >= int64_t(Sizes.size()) - 1) return;
  const int32_t s = IsRows ? H : W;
  if (s == 0) return;
  // The neighbour is adjusted first, while the old size is still there. Sizes 100 and 200 with s =
  // 130 become 130 and 170, and the sum stays 300.
  Sizes[size_t(i) + 1] += Sizes[size_t(i)] - s;
  Sizes[size_t(i)] = s;
}

// --- labels

void THtLabelElement::StyleChanged(bool ForceRecalc) {
  TElement::StyleChanged(ForceRecalc);
  if (Document) Document->NeedRepaint = true;
}

TElement* THtLabelElement::Target() {
  const String id = GetAttribute(u"for");
  if (id.empty()) return From(FindNode(u"input"));
  if (!Document) return nullptr;
  // Walks the whole document from its root, so the target may lie outside the label; among
  // duplicate ids the first one reached wins.
  for (THtNode* n = Document; n; n = n->NextNode())
    if (n->Attributes() && n->GetAttribute(u"id") == id) return From(n);
  return nullptr;
}

void THtLabelElement::DoMouseDown(int32_t, int32_t, bool Down) {
  TInputElement* target = TInputElement::AsInput(Target());
  TBaseElementStyle* ts = target ? target->BaseStyle() : nullptr;
  if (!ts) return;
  const bool active = (ts->CurrentPC & CSSPseudoBit(pcActive)) != 0;
  // Passes on changes only: a second press on an active input, or a release of one that was not
  // pressed, stops here.
  if (Down == active) return;
  // The label's own coordinates would miss the input, so the click is placed at the corner of its
  // first rectangle.
  const TRectF r = target->Rects(0);
  target->DoMouseDown(int32_t(std::nearbyint(target->RealLeft() + r.Left)),
                      int32_t(std::nearbyint(target->RealTop() + r.Top)), Down);
}

void THtLabelElement::SyncHover() {
  TElement* target = Target();
  if (!target || !target->BaseStyle() || !BaseStyle()) return;
  // Copies the bit both ways, so the target also loses hover when the label does. Unlike a press,
  // this works on a target that is not an input.
  target->BaseStyle()->ApplyPseudoClass(pcHover, (BaseStyle()->CurrentPC & CSSPseudoBit(pcHover)) != 0);
}

// --- comments

void THtCommentElement::CreateStyle() {
  TElement::CreateStyle();
  // Set after the base call, which creates the style being changed.
  if (BaseStyle()) BaseStyle()->FDisplay = dsNone;
}

// --- start-up

namespace {

int32_t gFormsStarted = 0;

}  // namespace

void InitializeHtmlForms() {
  // Only the call that finds the counter at zero registers. Two starts need two finishes before a
  // further start registers again.
  if (gFormsStarted++ > 0) return;
  // A later registration of a tag replaces an earlier one.
  RegisterElementClass(u"frameset", &TFrameSetElement::ClassInfo);
  RegisterElementClass(u"frame", &TFrameElement::ClassInfo);
  RegisterElementClass(u"label", &THtLabelElement::ClassInfo);
  RegisterElementClass(u"!", &THtCommentElement::ClassInfo);
  RegisterElementClass(u"fieldset", &TFieldSetElement::ClassInfo);
  RegisterElementClass(u"input", &TInputElement::ClassInfo);
  RegisterElementClass(u"select", &TSelectElement::ClassInfo);
  RegisterElementClass(u"textarea", &TTextAreaElement::ClassInfo);
}

void FinalizeHtmlForms() {
  // Registered classes stay in the table; the test keeps surplus calls from taking the counter
  // below zero.
  if (gFormsStarted > 0) --gFormsStarted;
}

}  // namespace vyk
