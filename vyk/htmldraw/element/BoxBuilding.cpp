// Box building: before lines are built, every element settles its used size as far as
// it is known, resets its own flow, builds its generated boxes and children into the
// right flows, settles its min-content and max-content widths and adds its own runs to
// the flow of its container: one run for a block-level or atomic box, a start mark, the
// children's runs and an end mark for a non-replaced inline element.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// A null node answers false, so callers can pass Container without checking it first.
bool HasSize(const TStyledHTMLNode* N, TCSSSizeFlag F) { return N && (N->SizeFlags & SizeFlagBit(F)); }
void AddSize(TStyledHTMLNode* N, TCSSSizeFlag F) { N->SizeFlags |= SizeFlagBit(F); }

// A node that is null or has no style counts as dsBlock, so its children are treated as sitting in
// a block container.
TDisplayStyle DisplayOfNode(const TStyledHTMLNode* N) {
  return N && N->BaseStyle() ? N->BaseStyle()->Display() : dsBlock;
}

// Just left and right count here. Another value, such as the footnote one, takes the non-float
// paths in this file.
bool Floated(const TBaseElementStyle* S) { return S->Float() == fLeft || S->Float() == fRight; }

// Inline-level boxes with a block inside: their baseline comes from their own content.
bool InlineBox(TDisplayStyle D) { return D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable; }

// Percentages, auto and calc() are resolved against something not yet known.
bool RelativeMeasure(TMeasure& M) { return M.GetAuto() || M.Relative() || M.Calc != nullptr; }

// No image element class exists yet; the tag stands for it.
bool IsImageElement(const TElement* E) { return E->Tag() == u"img"; }

// The element's run at Index (0: the block run or start mark, 1: the end mark), reused
// from the last build or made.
THtLineBlock* ReuseRun(TElement* E, int32_t Index) {
  // One run is made per call whatever Index is, so index 0 has to be asked for before index 1, as
  // CalcInlineMarks does with its start and end marks.
  if (E->LineBlocks.Count() > Index) return E->LineBlocks.GetBlock(Index);
  return E->LineBlocks.CreateBlock(E);
}

// A replaced run or an inline mark starts again: no flags, bidi scope unknown.
THtLineBlock* FreshRun(TElement* E, int32_t Index) {
  THtLineBlock* run = ReuseRun(E, Index);
  run->Flags = THtTextRunFlags();
  run->BidiScope = bsUnknown;
  return run;
}

// The font of the element's own style, from the document's font collection.
THtFont* StyleFont(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  THtDocument* doc = E->Document;
  THtFontCollection* fonts = doc ? doc->GetFontCollection() : nullptr;
  // Null means the metrics cannot be had; InlineFontMetrics turns that into a line height and
  // ascent of 0.
  if (!s || !fonts) return nullptr;
  return fonts->GetFontForLocale(s->FontFamily(), s->IntFontSize * s->Zoom * doc->FontScale, s->TextStyle(),
                                 doc->FontLocale);
}

// A null Flow is accepted: the run is still sized and kept by its element, it just joins no flow.
void AddToFlow(TFlow* Flow, THtLineBlock* Run) {
  if (Flow) Flow->AddBlock(Run);
}

}  // namespace

// Gives null for a null node, a non-element or an element without a flow of its own, and AddToFlow
// accepts that null.
TFlow* HtFlowOf(TStyledHTMLNode* N) {
  TElement* e = TElement::From(N);
  return e ? e->SelfFlow.get() : nullptr;
}

// --- entry points

void TElement::CalcBoxes(TFlow* Flow) {
  if (HasFlag(efDestroying)) return;
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const TRunWidthScope keptWidths;
  const TFamilyMemoScope families;
  // Has to come before the builders, which read and extend these flags, and before the children,
  // which look at the flags of their container.
  CalcSizeFlags(true);
  // A cell of a one-column table spans its whole table: a definite container fixes its width.
  if (TTableCell* cell = HtAsTableCell(this); cell && HasSize(Container, sfDefiniteWidth))
    if (TTableElement* table = cell->Table(); table && table->ColCount == 1) AddSize(this, sfDefiniteWidth);
  // Cleared on each build, because CalcDefiniteHeight falls back to ContentHeight for an auto
  // height. During box building such a box therefore starts from 0, raised to its min-height, and
  // not from the height of the last layout.
  ContentWidth = 0;
  ContentHeight = 0;
  const TDisplayStyle d = s->Display();
  // CalcChildBoxes already sorts out hidden children; this catches hidden boxes reached directly,
  // such as generated ones. They add no run to any flow.
  if (d == dsNone) return;
  if (d == dsInline)
    CalcInlineBoxes(Flow);
  else
    CalcBlockBoxes(Flow);
  SetFlag(efSpellChecked, false);
}

// Flow is the element's own flow when a block calls this, and the container's flow when an inline
// element does. That is how the runs of nested inline elements end up side by side in one flow.
void TElement::CalcChildBoxes(TFlow* Flow) {
  const bool budget = Document && Document->LayoutBudgetMS != 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // Checked before each child, so a spent budget leaves the remaining children without a new
    // build while those already built stay in the flow.
    if (budget && Document->LayoutBudgetSpent()) return;
    TElement* c = From(ChildNodes(i));
    if (!c) continue;
    if (DisplayOfNode(c) == dsNone)
      c->HideBoxes();
    else
      c->CalcBoxes(Flow);
  }
}

void TElement::HideBoxes() {
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = From(ChildNodes(i))) c->HideBoxes();
}

// An inline-level picture stands on its bottom margin edge (CSS 2 10.8.1); its block is
// the border box.
float TElement::ReplacedAscent(const THtLineBlock* B) {
  // A middle-aligned block reports half its height. Otherwise the bottom margin moves the
  // baseline: height 100 with a margin of 10 gives 110, and with a margin of -120 the result stops
  // at 0.
  return B->VAlign == vaMiddle ? B->LogicalHeight / 2 : std::max(0.0f, B->LogicalHeight + MarginBottom);
}

// The answer for an element without a picture of its own. Returning false makes CalcReplacedSize
// keep the sizes from the style and CalcReplacedInlineBox start from 0 by 0.
bool TElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  W = H = 0;
  KeepAspect = false;
  return false;
}

void TElement::CalcElementHeight() { CalcDefiniteHeight(); }

// --- block-level and atomic boxes

// Paged, an empty block whose set height (or min-height) in pixels is taller than the
// page's content area gets an own flow too: its height then goes on on the next pages as
// a block with content does. Shorter empty blocks keep moving to the next page whole.
bool TElement::SplitsEmptyOnPages(TBaseElementStyle* S) {
  if (!S || !Document || !Document->Paged || IsReplacedElement()) return false;
  const TDisplayStyle d = S->Display();
  if (d != dsBlock && d != dsListItem) return false;
  const THtDocument* doc = Document;
  // With a page of 1000 and margins of 50 and 50 the content area is 900. An empty block of 1200px
  // then gets a flow, while one of exactly 900px does not, as the test is strictly greater.
  const float page = doc->PageHeightPixels - float(doc->PageMargins[0]) - float(doc->PageMargins[2]);
  if (page <= 0) return false;
  TMeasure height, minHeight;
  S->Height(height);
  S->MinHeight(minHeight);
  // Auto and relative heights are ruled out first, since only a height that stands by itself can
  // be compared with the page.
  const auto taller = [page](TMeasure M) { return !M.GetAuto() && !M.Relative() && M.PxF() > page; };
  return taller(height) || (S->PropertySet.Contains(cspMinHeight) && taller(minHeight));
}

// The order matters: the element's own width and flags come first because the children read them,
// then the children fill the flow, then the min and max widths are taken from that flow, and last
// the run is sized from the result.
void TElement::CalcBlockBoxes(TFlow* Flow) {
  TBaseElementStyle* s = BaseStyle();
  if (HasFloatMap()) NodeRareData().FFloatMap->Reset();
  if (!SelfFlow && (ChildNodeList() || ((Before() || After()) && !IsImageElement(this)) || SplitsEmptyOnPages(s)))
    SelfFlow = std::make_unique<TFlow>(this);
  // A new flow is reset too: its text indent (and an inside marker's room) is read there.
  if (SelfFlow) SelfFlow->Reset();

  const float dx = InnerDeltaX() + OuterDeltaX();
  const float dy = InnerDeltaY() + OuterDeltaY();
  const float minW = MinWidth();
  const float maxW = MaxWidth();
  // CalcDefiniteWidth takes a zero width of a flex item in a row as a request for the max-content
  // width. Without this it would keep the width left by an earlier layout.
  if (IsFlexItem()) InnerWidth = 0;
  // Runs for non-replaced boxes too: it settles width and height from the style and places
  // OuterRect, and adds the natural size only where GetNaturalSize supplies one.
  CalcReplacedSize(dx, dy, minW, maxW);

  const TDisplayStyle d = s->Display();
  const TElementPosition pos = s->Position();
  // A width that is known inside a container of fixed width is fixed as well. Table cells are left
  // out here.
  if (HasSize(this, sfDefiniteWidth) && HasSize(Container, sfFixedWidth) && !HasFlag(efTableCell))
    AddSize(this, sfFixedWidth);
  const TDisplayStyle cd = DisplayOfNode(Container);
  // An ordinary block in a container of fixed width fills that container, so its width is known
  // before its content is. Flex items, positioned boxes and floats find their width in other ways
  // and do not inherit the flags.
  if (HasSize(Container, sfFixedWidth) && (d == dsBlock || d == dsListItem) && cd != dsFlex && cd != dsInlineFlex &&
      pos != epAbsolute && pos != epFixed && pos != epRunning && !Floated(s)) {
    AddSize(this, sfFixedWidth);
    AddSize(this, sfDefiniteWidth);
  }

  // The generated box before, the children and the generated box after are built in this order
  // because runs are appended to the flow as they come.
  if (TElement* b = From(Before())) b->CalcBoxes(HtFlowOf(b->Container));
  if (Count() > 0) CalcChildBoxes(SelfFlow.get());
  // With no Flow given, a generated box is built only if this element is its container.
  if (TElement* a = From(After()); a && (Flow || a->Container == this)) a->CalcBoxes(HtFlowOf(a->Container));
  // Must follow the children, as it reads the widths their runs have brought into the flow.
  CalcMinMaxWidth(minW, maxW);
  // An inline-level box of unknown width starts at its max-content width, which is known only now.
  if ((d == dsInlineBlock || d == dsInlineFlex) && !HasSize(this, sfDefiniteWidth)) InnerWidth = MaxContentWidth();
  // Set a second time because InnerWidth may have changed since CalcReplacedSize placed the
  // rectangle.
  OuterRect.Right = OuterRect.Left + InnerWidth + dx;

  THtLineBlock* run = ReuseRun(this, 0);
  run->UpdateFlags();
  // The run can be one reused from the last build, so the state it still carries from there is
  // cleared before it joins the flow again.
  run->Flags.Exclude(trfProcessed);
  run->BidiScope = bsUnknown;
  if (IsAtomicInline(run)) run->Bidi = ObjectBidiClass(run);
  run->SetXSize(CalcWidth());
  run->VAlign = s->VerticalAlign();
  // A float is never narrower than its min-content width, even when the calculated width is
  // smaller.
  if (Floated(s)) run->SetXSize(std::max(run->XSize(), MinContentWidth()));
  // The run gets its height here only if that is fixed. An inline-level box counts its inner
  // height, InnerDeltaY and the two borders, while other boxes take the whole of dy.
  if (HasSize(this, sfFixedHeight))
    run->SetYSize(InlineBox(d) ? InnerHeight + InnerDeltaY() + BorderTop + BorderBottom : InnerHeight + dy);

  if (InlineBox(d) || d == dsTableCell) {
    run->Start = 1;
    run->Count = 1;
    const TWhiteSpace ws = s->WhiteSpace;
    // These white-space values allow wrapping, so a line may break on either side of the box.
    // Under the remaining values the box sticks to its neighbours.
    if (ws == wsNormal || ws == wsPreLine || ws == wsPreWrap) {
      run->Flags.Include(trfBreakBefore);
      run->Flags.Include(trfBreakAfter);
    }
    // With no content of its own to give a baseline, the ascent comes from the box: a height of 50
    // with a top border of 1 and a top margin of 4 gives 45, or 22.5 when aligned to the middle.
    if (IsReplacedElement() || d == dsInlineTable || Count() == 0) {
      run->Ascent = std::max(0.0f, run->LogicalHeight - BorderTop - MarginTop);
      if (run->VAlign == vaMiddle) run->Ascent /= 2;
    } else {
      // With content inside, what lies below it is taken off as well as the top margin: height
      // 100, bottom padding 10, bottom border 1 and margins of 5 and 5 give 79.
      run->Ascent = std::max(0.0f, run->LogicalHeight - PaddingBottom - MarginBottom - BorderBottom - MarginTop);
    }
  } else {
    run->Ascent = run->LogicalHeight;
  }
  AddToFlow(Flow, run);

  // The float widens the min-content width of its block container: a min-content width of 80 with
  // dx 20 asks for at least 100, and a fixed width of 200 for at least 220.
  if (Floated(s))
    if (TFlow* f = HtFlowOf(BlockContainer())) {
      f->MinWidth = std::max(f->MinWidth, MinContentWidth() + dx);
      if (HasSize(this, sfFixedWidth)) f->MinWidth = std::max(f->MinWidth, InnerWidth + dx);
    }
}

// Settles the style's sizes first, fills the missing ones from the natural size, then applies the
// ratio, the maximum and last the minimum. defW and defH remember which sides the style decided,
// so that the ratio changes only the other side.
float TElement::CalcReplacedSize(float DX, float DY, float MinW, float MaxW) {
  const bool defW = CalcDefiniteWidth(DX, MinW, MaxW);
  const bool defH = CalcDefiniteHeight();
  int32_t nw = 0, nh = 0;
  bool keep = false;
  if (GetNaturalSize(nw, nh, keep)) {
    TBaseElementStyle* s = BaseStyle();
    const float scale = s->Zoom * (Document ? Document->FontScale : 1.0f);
    AddSize(this, sfDefiniteWidth);
    AddSize(this, sfDefiniteHeight);
    if (!defW) {
      TMeasure width;
      s->Width(width);
      // A width that is set but could not be resolved takes the natural width for the time being
      // and is not marked as fixed. Only a true auto width outside a flex container makes the
      // natural width final.
      if (!width.GetAuto() || IsFlexItem()) {
        if (!HasSize(this, sfFixedWidth)) InnerWidth = float(nw) * scale;
      } else {
        InnerWidth = float(nw) * scale;
        AddSize(this, sfFixedWidth);
      }
    }
    if (!defH) {
      InnerHeight = float(nh) * scale;
      TMeasure height;
      s->Height(height);
      if (height.GetAuto()) AddSize(this, sfFixedHeight);
    }
    // One decided side scales the other: a natural 400 by 200 with a width of 100 gets a height of
    // 50. The zero tests keep an empty picture from dividing by zero.
    if (keep) {
      if (defW && !defH && nw != 0) InnerHeight = float(double(InnerWidth) * nh / nw);
      if (defH && !defW && nh != 0) InnerWidth = float(double(InnerHeight) * nw / nh);
    }
    // A limit shrinks the other side too unless the style decided it: 400 by 200 with a maximum
    // width of 100 becomes 100 by 50. The height is checked afterwards, so it is tested with the
    // value already scaled.
    if (InnerWidth >= MaxW) {
      InnerWidth = MaxW;
      if (keep && !defH && nw != 0) InnerHeight = float(double(InnerWidth) * nh / nw);
    }
    if (InnerHeight >= MaxHeight()) {
      InnerHeight = MaxHeight();
      if (keep && !defW && nh != 0) InnerWidth = float(double(InnerHeight) * nw / nh);
    }
    // Applied last, so a minimum beats a maximum, and without the ratio, so a minimum can distort
    // the picture.
    InnerWidth = std::max(InnerWidth, MinW);
    InnerHeight = std::max(InnerHeight, MinHeight());
    ContentWidth = InnerWidth;
    ContentHeight = InnerHeight;
  }
  OuterRect.Right = OuterRect.Left + InnerWidth + DX;
  OuterRect.Bottom = OuterRect.Top + InnerHeight + DY;
  // On a first build there is no run yet; CalcBlockBoxes makes it later and sets its outer width.
  if (LineBlocks.Count() > 0) {
    THtLineBlock* run = LineBlocks.GetBlock(0);
    run->LogicalWidth = InnerWidth;
    run->LogicalHeight = InnerHeight;
  }
  return OuterRect.Bottom;
}

void TElement::CalcMinMaxWidth(float MinW, float MaxW) {
  TBaseElementStyle* s = BaseStyle();
  const TDisplayStyle d = s->Display();
  // Tables, rows and inline tables leave here with their widths untouched.
  if (d == dsTable || d == dsTableRow || d == dsInlineTable) return;
  TFlow* f = SelfFlow.get();
  if (f) {
    f->UpdateMinMax();
    // Kept before the style's width and min-width raise MinWidth below, so it holds the need of
    // the content alone.
    f->FlexPureMin = f->MinWidth;
  }
  TMeasure width;
  s->Width(width);
  // With a width fixed in absolute units the box asks for at least that width: a width of 300
  // around content that needs 120 gives a MinWidth of 300. A relative width cannot do this, as its
  // base may still change.
  if (HasSize(this, sfFixedWidth) && !HasFlag(efTableCell) && !IsFlexItem() && !RelativeMeasure(width)) {
    if (f) {
      f->MaxContentWidth = std::max(MinContentWidth(), f->MaxContentWidth);
      f->MinWidth = std::max(InnerWidth, f->MinWidth);
    } else {
      // Without a flow, MaxContentWidth answers with ContentWidth, so the set width is stored
      // there.
      ContentWidth = float(width.Px());
    }
  } else if (f) {
    f->MinWidth = std::max({MinW, f->MinWidth, MinContentWidth()});
    f->MaxContentWidth = std::max(MinContentWidth(), f->MaxContentWidth);
  }
  TMeasure maxWidth;
  s->MaxWidth(maxWidth);
  // The maximum caps only the max-content width; MinWidth stays as it is. A relative maximum is
  // skipped because its base is not known here.
  if (f && !RelativeMeasure(maxWidth)) f->MaxContentWidth = std::min(MaxW, f->MaxContentWidth);
}

// --- inline boxes

float TElement::InlineMarkWidth(bool AEnd) {
  // Gives the same sums that CalcInlineMarks puts on the two marks, so the two places have to
  // change together. An element without children has a start mark of width 0 but keeps the width
  // of its end mark.
  const bool rtl = BaseStyle() && BaseStyle()->CalculatedDirection == cdRTL;
  if (AEnd) return MarginRight + BorderRight + (rtl ? FPaddingLeft : FPaddingRight);
  if (Count() == 0) return 0;
  return MarginLeft + BorderLeft + (rtl ? FPaddingRight : FPaddingLeft);
}

void TElement::CalcInlineBoxes(TFlow* Flow) {
  // An inline element puts its runs into the flow of its container. A flow left from a time when
  // it was a block would still be read by MaxContentWidth and MinContentWidth.
  SelfFlow.reset();
  if (IsReplacedElement())
    CalcReplacedInlineBox(Flow);
  else
    CalcInlineMarks(Flow);
  if (TElement* a = From(After())) a->CalcBoxes(HtFlowOf(a->Container));
}

void TElement::CalcReplacedInlineBox(TFlow* Flow) {
  TBaseElementStyle* s = BaseStyle();
  const float minW = MinWidth(), maxW = MaxWidth();
  const float minH = MinHeight(), maxH = MaxHeight();
  // The minimum is applied outermost and so wins when it is larger than the maximum: W 50, maximum
  // 80 and minimum 100 give 100.
  const auto clampW = [&](float W) { return std::max(std::min(W, maxW), minW); };
  const auto clampH = [&](float H) { return std::max(std::min(H, maxH), minH); };
  int32_t nw = 0, nh = 0;
  bool keep = false;
  float ratio = 1, naturalW = 0, naturalH = 0;
  InnerWidth = InnerHeight = 0;
  if (GetNaturalSize(nw, nh, keep)) {
    const float scale = s->Zoom * (Document ? Document->FontScale : 1.0f);
    naturalW = float(nw) * scale;
    naturalH = float(nh) * scale;
    // Stays at 1 when the natural height is 0, which avoids the division.
    if (nh > 0.01) ratio = float(nw) / float(nh);
    InnerWidth = clampW(naturalW);
    InnerHeight = clampH(naturalH);
  }
  TMeasure width, height;
  s->Width(width);
  s->Height(height);
  const bool defW = HasSize(this, sfDefiniteWidth), defH = HasSize(this, sfDefiniteHeight);
  // With both sides given the natural ratio plays no part. A side that is not definite, such as a
  // percentage of an unknown base, keeps the clamped natural size from above.
  if (!width.GetAuto() && !height.GetAuto()) {
    float w = width.PxF(), h = height.PxF();
    if (s->BoxSizing() == bsBorderbox) {
      w -= InnerDeltaX();
      h -= InnerDeltaY();
    }
    if (defW) InnerWidth = clampW(w);
    if (defH) InnerHeight = clampH(h);
  } else if (!width.GetAuto()) {
    if (defW) InnerWidth = clampW(float(width.Px()));
    // The height follows the width: a ratio of 2 and a width of 100 give 50, which is then held
    // within the height limits.
    if (keep && ratio != 0) InnerHeight = clampH(InnerWidth / ratio);
  } else if (!height.GetAuto()) {
    if (defH) InnerHeight = clampH(float(height.Px()));
    if (keep) InnerWidth = InnerHeight * ratio;
  } else if (keep && ratio != 0) {
    // Neither size given: a limit on one side scales the other side with it.
    if (InnerWidth != naturalW)
      InnerHeight = clampH(InnerWidth / ratio);
    else if (InnerHeight != naturalH)
      InnerWidth = clampW(InnerHeight * ratio);
  }
  ContentWidth = InnerWidth;
  ContentHeight = InnerHeight;
  THtLineBlock* run = FreshRun(this, 0);
  run->Start = 1;
  run->Count = 1;
  run->SetXSize(InnerWidth + InnerDeltaX() + OuterDeltaX());
  run->SetYSize(InnerHeight + InnerDeltaY() + OuterDeltaY());
  // The whole outer height lies above the baseline, so the picture stands on it with its bottom
  // margin edge.
  run->Ascent = run->LogicalHeight;
  run->VAlign = s->VerticalAlign();
  run->Bidi = bdNeutral;
  AddToFlow(Flow, run);
}

// Adds the start mark, then the children's runs, then the end mark to the container's flow, so the
// content can wrap over several lines with that of its neighbours. Left margin, border and padding
// live in the width of the start mark, the right ones in that of the end mark.
void TElement::CalcInlineMarks(TFlow* Flow) {
  TBaseElementStyle* s = BaseStyle();
  const bool rtl = s->CalculatedDirection == cdRTL;
  THtLineBlock* start = FreshRun(this, 0);
  start->Bidi = bdNeutral;
  start->VAlign = s->VerticalAlign();
  if (Count() > 0) {
    float lineHeight = 0, ascent = 0;
    // Reads the first child, so it may be called only when there is one.
    InlineFontMetrics(lineHeight, ascent);
    InnerHeight = lineHeight;
    start->SetXSize(MarginLeft + BorderLeft + (rtl ? FPaddingRight : FPaddingLeft));
    start->SetYSize(InnerHeight);
    TMeasure height;
    s->Height(height);
    start->Ascent = HasSize(this, sfFixedHeight) && !height.GetAuto() ? float(height.Px()) : ascent + BorderTop;
  } else {
    start->SetXSize(0);
    start->SetYSize(0);
    start->Ascent = 0;
  }
  start->Flags.Include(trfInlineStart);
  // Keeps the start mark together with what follows, so it cannot be left alone at the end of a
  // line.
  start->Flags.Include(trfProhibitRightBreak);
  AddToFlow(Flow, start);

  if (TElement* b = From(Before())) {
    TStyledHTMLNode* c = b->Container;
    // An inline container has no flow, so the generated box goes into the flow one level further
    // up. Another container may not have made its flow yet, so it is made first.
    if (DisplayOfNode(c) == dsInline) {
      b->CalcBoxes(c ? HtFlowOf(c->Container) : nullptr);
    } else if (TElement* ce = From(c)) {
      ce->EnsureSelfFlow();
      b->CalcBoxes(ce->SelfFlow.get());
    }
  }
  CalcChildBoxes(Flow);

  THtLineBlock* end = FreshRun(this, 1);
  end->SetXSize(MarginRight + BorderRight + (rtl ? FPaddingLeft : FPaddingRight));
  // Copied from the start mark, so both ends of the element have the same height, baseline and
  // alignment in their lines.
  end->SetYSize(start->YSize());
  end->Ascent = start->Ascent;
  end->VAlign = start->VAlign;
  end->Flags.Include(trfInlineEnd);
  end->Bidi = bdNeutral;
  AddToFlow(Flow, end);
}

void TElement::InlineFontMetrics(float& LineHeight, float& Ascent) {
  THtFont* font;
  if (TTextElement* t = HtAsTextElement(ChildNodes(0))) {
    // The font has to be applied before t->Font is read. Only when the first child is not text
    // does the element's own style decide.
    t->ApplyFont(1, false);
    font = t->Font;
  } else {
    font = StyleFont(this);
  }
  LineHeight = font ? font->LineHeight : 0;
  Ascent = font ? font->Ascent : 0;
}

// --- min-content and max-content widths

float TElement::MaxContentWidth() {
  // A vertical element does not use the width of its flow and answers with ContentWidth, as does
  // one without a flow.
  if (SelfFlow && !HasFlag(efVertical)) return SelfFlow->MaxContentWidth;
  return ContentWidth;
}

float TElement::MinContentWidth() {
  const bool flow = SelfFlow && !HasFlag(efVertical);
  // A cell answers with the need of its content alone; its own width style is not looked at here.
  if (HasFlag(efTableCell)) return flow ? SelfFlow->MinWidth : 0;
  TBaseElementStyle* s = BaseStyle();
  if (!s) return 0;
  TMeasure width;
  s->Width(width);
  // A relative width cannot count as a minimum, so the content decides, or without a flow the
  // width already fixed, or 0.
  if (RelativeMeasure(width)) {
    if (flow) return SelfFlow->MinWidth;
    if (IsReplacedElement() && HasSize(this, sfFixedWidth)) return ContentWidth;
    return HasSize(this, sfFixedWidth) ? InnerWidth : 0;
  }
  // Turns the set width into a content width: a border-box width of 200 with paddings of 10 and
  // borders of 1 on each side gives 178. Content that needs more still wins in the last line.
  float w = width.PxF();
  if (s->BoxSizing() == bsBorderbox)
    w -= FPaddingLeft + FPaddingRight + BorderLeft + BorderRight;
  else if (s->BoxSizing() == bsPaddingbox)
    w -= FPaddingLeft + FPaddingRight;
  return flow ? std::max(w, SelfFlow->MinWidth) : w;
}

}  // namespace vyk
