// The element's layout pass: the preparation of a series of passes, the margins, the
// pass itself (shrink-to-fit width, place at the own line block) and the own-block
// update that reports size and baseline to the parent's line; the scroll bars and the
// vertical alignment of cells; the out-of-flow walk; and the container-query marks.
#include "vyk/htmldraw/element/ElementLayout.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

TElementLayoutSeams& ElementLayoutSeams() {
  static TElementLayoutSeams seams;
  return seams;
}

bool HtCalcLines(TFlow* Flow, bool MeasureOnly) {
  const TElementLayoutSeams& seams = ElementLayoutSeams();
  return !Flow || !seams.CalcLines || seams.CalcLines(Flow, MeasureOnly);
}

namespace {

float RoundEven(float X) { return float(HtRoundHalfEven(double(X))); }

bool HasGeneral(const TBaseElementStyle* S, TCSSGeneralProperty P) {
  return S && (S->GeneralProps & CSSGeneralBit(P));
}

bool HasSize(const TStyledHTMLNode* N, TCSSSizeFlag F) { return (N->SizeFlags & SizeFlagBit(F)) != 0; }

bool TableRowish(TDisplayStyle D) { return D == dsTableRow || D == dsTableRowGroup || D == dsTableCell; }

bool InlineLevel(TDisplayStyle D) {
  return D == dsInline || D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable;
}

bool AtomicInline(TDisplayStyle D) { return D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable; }

bool PositionedOut(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

bool Floats(const TBaseElementStyle* S) { return S->Float() == fLeft || S->Float() == fRight; }

bool Scrolls(TElementOverflow O) { return O == eoScroll || O == eoAuto; }

}  // namespace

bool StartsBlockContext(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!E->Parent() || !s) return true;
  switch (s->Display()) {
    case dsInlineBlock:
    case dsTable:
    case dsTableRow:
    case dsTableCell:
    case dsFlex:
    case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      break;
  }
  return PositionedOut(s) || Floats(s) || s->OverflowX() != eoVisible || s->OverflowY() != eoVisible ||
         E->Tag() == u"body";
}

namespace {

// The unrounded px of the computed height; 0 for auto.
float ComputedHeightPx(TBaseElementStyle* S) {
  TMeasure h;
  S->Height(h);
  return h.GetAuto() ? 0 : h.PxF();
}

bool InsideTable(const TStyledHTMLNode* C) {
  const TBaseElementStyle* s = C ? C->BaseStyle() : nullptr;
  return s && (s->Display() == dsTable || s->Display() == dsTableRow || s->Display() == dsInlineTable);
}

// A table cell is at least as tall as its row (or table) leaves it.
void StretchCellToRow(TElement* E, float OuterDeltaY, float InnerDeltaY) {
  if (!E->HasFlag(efTableCell) || !InsideTable(E->Container)) return;
  E->InnerHeight = std::max(E->InnerHeight, E->Container->InnerHeight - OuterDeltaY - InnerDeltaY);
}

// Some ancestor is positioned out of flow: its boxes are not cut by the page.
bool InPositionedBox(TElement* E) {
  for (TElement* p = E->GetParent(); p; p = p->GetParent())
    if (p->BaseStyle() && PositionedOut(p->BaseStyle())) return true;
  return false;
}

// Block boxes looked into for a last line box; deeper ones are left out.
constexpr int kMaxBaselineNesting = 32;

bool OverflowClipped(TBaseElementStyle* S) {
  return S && (S->OverflowX() != eoVisible || S->OverflowY() != eoVisible);
}

// CSS 2 10.8.1: the baseline of F's last line box that holds in-flow content (text, a
// picture, an inline-level box, a line break), from the top of F's content box. A
// block box of the same formatting context is looked into. False when there is none.
bool LastLineBaseline(TFlow* F, float& Baseline, int Depth) {
  if (!F || !F->FirstBlock || F->LineCount() == 0 || Depth > kMaxBaselineNesting) return false;
  for (THtLineBlock* b = F->LastBlock; b; b = b->PreviousBlock()) {
    const THtTextRunFlags& fl = b->Flags;
    const bool skipped = fl.Contains(trfOutofFlow) || fl.Contains(trfInlineStart) || fl.Contains(trfInlineEnd);
    if (!skipped && fl.Contains(trfBlock)) {
      TElement* c = b->E;
      TBaseElementStyle* cs = c ? c->BaseStyle() : nullptr;
      const TDisplayStyle d = cs ? cs->Display() : dsNone;
      if (c && !c->IsReplacedElement() && (d == dsBlock || d == dsListItem) && !OverflowClipped(cs) &&
          LastLineBaseline(c->SelfFlow.get(), Baseline, Depth + 1)) {
        Baseline += c->InnerRect().Top;
        return true;
      }
    } else if (!skipped && (!fl.Contains(trfBlank) || fl.Contains(trfLineBreak))) {
      const int32_t index = b->Line < 0 || b->Line >= F->LineCount() ? F->LineCount() - 1 : b->Line;
      const THtLineInfo& line = F->Lines[size_t(index)];
      Baseline = line.Y + line.Ascent;
      return true;
    }
    if (b == F->FirstBlock) break;
  }
  return false;
}

// The baseline of an inline-level box from the top of its border box (CSS 2 10.8.1):
// its last line box's, never below the box; at its bottom margin edge when it has no
// line box with content or clips its overflow (pictures answer for themselves).
float AtomicAscent(TElement* E, THtLineBlock* B) {
  if (E->IsReplacedElement()) return E->ReplacedAscent(B);
  const float bottomMarginEdge = std::max(0.0f, B->LogicalHeight + E->MarginBottom);
  float baseline = 0;
  if (OverflowClipped(E->BaseStyle()) || !LastLineBaseline(E->SelfFlow.get(), baseline, 0)) return bottomMarginEdge;
  return std::min(B->LogicalHeight, baseline + E->PaddingTop + E->BorderTop);
}

}  // namespace

// --- preparation and margins

void TElement::BeforeCalcLayout() { PrepareLayout(nullptr); }

void TElement::PrepareLayout(const TElement* Twin) {
  StartPage = -1;
  // The progress mark, the armed split and the last slice stay.
  if (HasElementRareData()) {
    TElementPagingMarks& marks = EditPagingMarks();
    marks.FFloatPageMark = 0;
    marks.FFloatDeferPage = 0;
    marks.FMarginBreakPage = 0;
    marks.FFloatSplitPage = 0;
    marks.FFloatMovedPage = 0;
    marks.FRelDropPage = 0;
    marks.FPagedHeightUsed = 0;
    marks.FPagedHeightPage = 0;
    marks.FPagedSlicePage = 0;
    marks.FBreakAfterPage = 0;
  }
  FSpansColumns = false;
  SetFlag(efPBBeforeProcessed, false);
  SetFlag(efPBAfterProcessed, false);
  TBaseElementStyle* s = BaseStyle();
  const bool margins = s && HasGeneral(s, cgMargin) && !TableRowish(s->Display());
  if (margins && Twin) {
    // Twin's margins are the style's, turned by Twin's writing mode: turned back, they
    // are what the style gives this element too.
    const bool turned = Twin->HasFlag(efVertical);
    const float px[4] = {turned ? Twin->MarginLeft : Twin->MarginTop, turned ? Twin->MarginBottom : Twin->MarginRight,
                         turned ? Twin->MarginRight : Twin->MarginBottom, turned ? Twin->MarginTop : Twin->MarginLeft};
    SetAreaMargins(px, s->Display() != dsInline);
  } else if (margins) {
    ReadAreaMargins();
  } else {
    MarginTop = MarginRight = MarginBottom = MarginLeft = 0;
  }
  if (s && s->MarginOfContainer) FMarginBase = s->MarginBaseWidth();
  if (TFlow* f = SelfFlow.get()) {
    f->ClampRestore();
    // Hidden blocks at the end of the chain are dropped.
    while (f->LastBlock && f->LastBlock->Flags.Contains(trfHidden)) {
      THtLineBlock* previous = f->LastBlock->PreviousBlock();
      f->LastBlock = previous;
      if (previous) previous->SetNextBlock(nullptr);
    }
    if (!f->LastBlock) f->FirstBlock = nullptr;
    f->ForgetRealTail();
    f->RelPassPage = 0;
    f->FirstNonPrintedBlock = f->FirstBlock;
    f->ForgetPageUndo();
    f->Line = 0;
    f->Lines.assign(1, THtLineInfo());
    float height = 0;
    if (s) {
      TMeasure lh;
      s->LineHeight(lh);
      height = lh.PxF();
    }
    f->Lines[0].Height = height;
    f->CurX = float(f->TextIndent);
    const float band = std::max(1.0f, height);
    f->Lines[0].LeftOffset = int32_t(HtRoundHalfEven(double(GetLeft(0, band)) + f->TextIndent));
    f->Lines[0].RightOffset = int32_t(HtRoundHalfEven(double(GetRight(0, band))));
    f->ContentBottom = 0;
    f->StartY = 0;
    f->CurY = VDelta + f->StartY;
  }
  // Text runs never carry the processed mark (only atomic, floating and out-of-flow
  // boxes take it) and text has no generated boxes: a long page of text is spared a
  // look at every text's first block and rare record.
  if (HtAsTextElement(this)) {
    for (int32_t i = 0; i < Count(); ++i)
      if (TElement* c = From(ChildNodes(i)); c && !(c->BaseStyle() && c->BaseStyle()->Display() == dsNone))
        c->BeforeCalcLayout();
    return;
  }
  if (THtLineBlock* b = FirstRun()) b->Flags.Exclude(trfProcessed);
  if (TElement* b = From(Before())) b->BeforeCalcLayout();
  // A text child reads this element's style: the margins just read serve it as they are.
  // Nothing the children's preparation writes moves these margins or what they are read
  // from. Text elements keep the base preparation (none overrides it).
  const TElement* twin = margins ? this : nullptr;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = From(ChildNodes(i));
    if (!c || (c->BaseStyle() && c->BaseStyle()->Display() == dsNone)) continue;
    if (twin && c->BaseStyle() == s && HtAsTextElement(c))
      c->PrepareLayout(twin);
    else
      c->BeforeCalcLayout();
  }
  if (TElement* a = From(After())) a->BeforeCalcLayout();
}

void TElement::ReadAreaMargins() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !HasGeneral(s, cgMargin) || TableRowish(s->Display())) return;
  const auto px = [s](int32_t Side) {
    TMeasure m;
    s->MarginOf(Side, m);
    return m.GetAuto() ? 0.0f : m.PxF();
  };
  const bool block = s->Display() != dsInline;
  const float sides[4] = {block ? px(0) : 0, px(1), block ? px(2) : 0, px(3)};
  SetAreaMargins(sides, block);
}

void TElement::SetAreaMargins(const float* Px, bool Block) {
  if (Block) {
    MarginTop = Px[0];
    MarginBottom = Px[2];
  }
  MarginRight = Px[1];
  MarginLeft = Px[3];
  if (HasFlag(efVertical)) {
    std::swap(MarginTop, MarginLeft);
    std::swap(MarginBottom, MarginRight);
  }
}

void TElement::ReadContainerMargins() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->MarginOfContainer || !HasGeneral(s, cgMargin) || TableRowish(s->Display()) || Container == this ||
      IsPageFixed())
    return;
  const float base = s->MarginBaseWidth();
  if (std::fabs(base - FMarginBase) <= 0.01f) return;
  FMarginBase = base;
  ReadAreaMargins();
}

// --- the pass

bool TElement::CalcLayoutPass() {
  SetFlag(efVMProcessed, false);
  TBaseElementStyle* s = BaseStyle();
  THtLineBlock* b = FirstRun();
  if (!s || s->Display() == dsInline || s->Display() == dsNone || !b) return true;
  if (Document && Document->LayoutBudgetSpent()) return true;
  CalcSizeFlags(true);
  if (HasGeneral(s, cgMargin) && IsPageFixed()) ReadAreaMargins();
  ReadContainerMargins();
  const float idx = InnerDeltaX(), odx = OuterDeltaX(), idy = InnerDeltaY(), ody = OuterDeltaY();
  VDelta = 0;
  const float minW = TStyledHTMLNode::MinWidth();
  const float maxW = MaxWidth();
  if (SelfFlow && SelfFlow->FirstBlock && Document && Document->Paged) SelfFlow->ClearProcessedMarks();

  // Shrink-to-fit of positioned and floated boxes whose width is not settled yet.
  const TElementPosition pos = s->Position();
  if (!HasSize(this, sfDefiniteWidth) && (pos == epAbsolute || pos == epFixed || Floats(s))) {
    TMeasure width, left, right;
    s->Width(width);
    s->LeftOffset(left);
    s->RightOffset(right);
    if (!width.GetAuto() && (left.GetAuto() || right.GetAuto())) {
      InnerWidth = (Container ? Container->InnerWidth : 0) - odx - idx;
      if (pos == epAbsolute || pos == epFixed) {
        if (!left.GetAuto()) InnerWidth -= left.PxF();
        if (!right.GetAuto()) InnerWidth -= right.PxF();
      }
      InnerWidth = std::max(std::min(std::min(MaxContentWidth(), InnerWidth), maxW), minW);
      SizeFlags |= SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
    }
  }

  const TDisplayStyle d = s->Display();
  if (d == dsTable || d == dsTableRow || d == dsTableRowGroup || d == dsTableCell || d == dsInlineTable ||
      pos == epRunning) {
    if (d == dsTableCell) InnerHeight = std::max(InnerHeight, ComputedHeightPx(s));
  } else {
    OffsetRects(b->Left - OuterRect.Left, b->Top - OuterRect.Top);
    CalcReplacedSize(idx + odx, idy + ody, minW, maxW);
  }
  return UpdateOwnBlock(true, true);
}

// --- the own block

bool TElement::UpdateOwnBlock(bool ResetFloats, bool Settle) {
  THtLineBlock* b = FirstRun();
  TBaseElementStyle* s = BaseStyle();
  if (!b || !s) return true;
  const TElementLayoutSeams& seams = ElementLayoutSeams();
  if (seams.StampContainers) seams.StampContainers(this);
  const float idx = InnerDeltaX(), odx = OuterDeltaX(), idy = InnerDeltaY();
  float ody = OuterDeltaY();
  TFlow* f = SelfFlow.get();

  // Hanging white space gets its width back.
  if (f) f->RestoreHangingSpace(Document && Document->Paged);

  const TDisplayStyle d = s->Display();
  const auto blockHeight = [&] {
    return InlineLevel(d) ? InnerHeight + idy + BorderTop + BorderBottom : CalcHeight();
  };
  b->SetXSize(CalcWidth());
  StretchCellToRow(this, ody, idy);
  b->SetYSize(blockHeight());

  // A shrink-to-fit box of auto width grows to its longest unbreakable piece.
  if (f && (d == dsInlineBlock || d == dsFlex || d == dsInlineFlex) && !PositionedOut(s) && !Floats(s) &&
      s->OverflowX() == eoVisible && InEachColumn(this, f->MinWidth) > InnerWidth) {
    TMeasure width;
    s->Width(width);
    if (width.GetAuto()) {
      InnerWidth = InlineBlockFitWidth(InEachColumn(this, f->MinWidth), TStyledHTMLNode::MinWidth(), MaxWidth());
      OuterRect.Right = OuterRect.Left + InnerWidth + idx + odx;
    }
  }

  if (!IsText() && (d == dsBlock || d == dsTable || d == dsTableRow || d == dsTableRowGroup || d == dsListItem ||
                    d == dsFlex) &&
      !StartsBlockContext(this))
    OffsetRects(b->Left - OuterRect.Left, b->Top - OuterRect.Top);

  bool result = true;
  bool restApplies = false;
  const bool ownContent = f && d != dsTableRow && d != dsTableRowGroup && d != dsTable && d != dsInlineTable &&
                          !IsReplacedElement();
  if (ownContent) {
    ContentHeight = 0;
    CalcRects();
    if (ResetFloats) {
      if (HasFloatMap()) FloatMap()->Reset();
      if ((IsText() || !StartsBlockContext(this)) && Container && Container != this && Container->HasFloatMap())
        FloatMap()->ImportContainerFloats();
    }
    result = HtCalcLines(f, !Settle);
    ody = OuterDeltaY();
    if (Settle) {
      ContentHeight = std::max(ContentHeight, f->ContentBottom);
      if (s->OverflowX() != eoHidden) ContentWidth = std::max(ContentWidth, float(f->ContentWidth));
      const bool definiteHeight = HasSize(this, sfDefiniteHeight);
      if (!definiteHeight)
        InnerHeight = ContentHeight;
      else if (d == dsTableCell)
        InnerHeight = std::max(ContentHeight, ComputedHeightPx(s) - idy);
      StretchCellToRow(this, ody, idy);
      restApplies = PagedHeightRestApplies();
      const float used = restApplies ? PagedHeightUsed() : 0;
      const float maxH = MaxHeight();
      const float minH = TStyledHTMLNode::MinHeight();
      if (used > 0) {
        if (definiteHeight) InnerHeight = std::max(InnerHeight - used, std::min(ContentHeight, InnerHeight));
        InnerHeight = std::max(std::min(InnerHeight, maxH), minH - used);
      } else {
        InnerHeight = std::max(std::min(InnerHeight, maxH), minH);
      }
      if (PagedSplitUnclipped())
        InnerHeight = std::max(InnerHeight, ContentHeight);
      if (!definiteHeight) InnerHeight = AspectRatioMinHeight(InnerHeight);
    }
  }
  OuterRect.Bottom = OuterRect.Top + InnerHeight + idy + ody;
  if (HasFlag(efVertical) && !HasSize(this, sfFixedWidth)) OuterRect.Right = OuterRect.Left + InnerWidth + idx + odx;
  CalcRects();
  if (restApplies) RecordPagedHeightSlice();
  b->SetYSize(blockHeight());

  if (AtomicInline(d)) {
    b->Ascent = AtomicAscent(this, b);
  } else if (d != dsTableRowGroup) {
    b->SetXSize(CalcWidth());
    if (b->Flags.Contains(trfBlock)) b->Ascent = b->LogicalHeight;
  }
  if (d == dsTableCell || HasFlag(efTableCell)) UpdateVAlign();

  // A vertical bar that comes or goes changes the room for the lines: once more.
  const int32_t barWidth = VScrollBarWidth();
  UpdateScrollBars();
  if (VScrollBarWidth() != barWidth) {
    CalcRects();
    HtCalcLines(f, !Settle);
  }
  if (f) {
    TRectF& r = f->ContentRect;
    r.Left = LeftDelta() + std::min(0.0f, r.Left);
    r.Top = TopDelta() + std::min(0.0f, r.Top);
    r.Right = std::max(CalcWidth(), r.Right + RightDelta());
    r.Bottom = std::max(CalcHeight(), r.Bottom + BottomDelta());
  }
  return result;
}

void TElement::UpdateScrollBars() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
  if ((Scrolls(ox) || Scrolls(oy)) && !OverflowData() && Document && Document->HasHostControl) {
    EditOverflowData() = std::make_unique<TOverflowData>();
    OverflowData()->Element = this;
    SetFlag(efHasOverflow, true);
  }
  TOverflowData* o = OverflowData();
  if (!o) return;
  o->VVisible = o->HVisible = false;
  const auto setPage = [](TOverflowScrollBar& Bar, int32_t Page) {
    Bar.PageSize = 0;
    Bar.LargeChange = std::max(1, Page);
    Bar.PageSize = Page;
  };
  const int32_t outerH = std::max(0, int32_t(RoundEven(CalcHeight())));
  if (ContentHeight > InnerHeight && Scrolls(oy)) {
    const int32_t v = std::max(0, int32_t(RoundEven(InnerHeight)));
    setPage(o->VBar, v);
    o->VBar.Max = int32_t(RoundEven(std::max(float(v), ContentHeight)));
    o->VVisible = true;
  } else if (Scrolls(oy)) {
    o->VBar.PageSize = 0;
    o->VBar.LargeChange = std::max(1, int32_t(RoundEven(InnerHeight)));
    o->VBar.Max = outerH;
    o->VBar.PageSize = outerH;
    o->VVisible = oy == eoScroll;
  }
  float w = CalcWidth() - OuterDeltaX();
  if (o->VVisible && o->VBar.Max > o->VBar.PageSize) w -= float(o->VBar.Width);
  // A pixel of slack: rounding of the content must not bring up a bar.
  if ((ContentWidth - 1 > w && ox == eoAuto) || ox == eoScroll) {
    const int32_t content = int32_t(RoundEven(ContentWidth));
    o->HBar.PageSize = 0;
    o->HBar.LargeChange = std::max(0, content);
    o->HBar.Max = std::max(0, content);
    o->HBar.PageSize = std::max(1, std::min(int32_t(RoundEven(CalcWidth())), content));
    o->HVisible = true;
    if (o->VVisible) setPage(o->VBar, std::max(0, int32_t(RoundEven(InnerHeight - float(o->HBar.Height)))));
  } else {
    o->HBar.Max = o->HBar.PageSize;
  }
}

void TElement::UpdateVAlign() {
  CalcRects();
  if (THtLineBlock* b = FirstRun()) {
    switch (b->VAlign) {
      // Unlike middle, baseline keeps the content at the top here: the row moves it down
      // to the baseline its cells share (CSS 2.1 17.5.3).
      case vaBaseLine:
        VDelta = 0;
        break;
      case vaMiddle:
        VDelta = (InnerHeight - ContentHeight) / 2;
        break;
      case vaBottom:
        VDelta = InnerHeight - ContentHeight;
        break;
      default:
        VDelta = 0;
    }
  }
  if (!Document || !Document->Paged) return;
  const float pageBottom = Document->PageBottom();
  if (pageBottom <= InnerHeight) VDelta = 0;
  if (VDelta < 0) VDelta = 0;
  if (VDelta > 0 && !HasFlag(efCompletelyDrawn)) VDelta = 0;
  if (VDelta > 0 && GetParent() && !GetParent()->HasFlag(efCompletelyDrawn) && !InPositionedBox(this)) {
    const float room = pageBottom - (SurfaceTop() + InnerRect().Top) - ContentHeight;
    if (VDelta > room + 0.5f) VDelta = std::max(0.0f, room);
  }
}

// --- after the pass

void TElement::PositionOutOfFlow() {
  if (TBaseElementStyle* s = BaseStyle(); s && PositionedOut(s)) PositionFromLine(nullptr);
  if (TElement* b = From(Before())) b->PositionOutOfFlow();
  if (HasFlag(efHasOutOfFlowElements))
    for (int32_t i = 0; i < Count(); ++i) {
      TElement* c = From(ChildNodes(i));
      TBaseElementStyle* s = c ? c->BaseStyle() : nullptr;
      if (!s || c->IsText() || s->Display() == dsNone) continue;
      if (c->HasFlag(efHasOutOfFlowElements) || PositionedOut(s) || s->Float() != fNone) c->PositionOutOfFlow();
    }
  if (TElement* a = From(After())) a->PositionOutOfFlow();
}

namespace {

// What a subtree holds that is placed against something outside it.
enum TOutOfFlowReach : int32_t {
  orNone,
  // Absolute boxes whose containing block lies outside: placed again while that block grows.
  orAncestor,
  // Fixed and running boxes: placed on every page.
  orEveryPage,
};

}  // namespace

thread_local constinit int64_t HtOutOfFlowSteps = 0;

int32_t TElement::PositionOutOfFlowOfPage() {
  ++HtOutOfFlowSteps;
  int32_t reach = orNone;
  TBaseElementStyle* own = BaseStyle();
  if (own && PositionedOut(own)) {
    PositionFromLine(nullptr);
    reach = own->Position() == epAbsolute ? orAncestor : orEveryPage;
  }
  if (TElement* b = From(Before())) reach = std::max(reach, b->PositionOutOfFlowOfPage());
  if (HasFlag(efHasOutOfFlowElements) && Document) {
    int32_t first = 0;
    THtDocument::TOutOfFlowResume& resume = Document->FOutOfFlowResume[this];
    if (resume.Count > 0 && resume.Count <= Count() && ChildNodes(resume.Count - 1) == resume.Last) first = resume.Count;
    bool leading = true;
    // Past the first child this page left unfinished, the children in flow wait for the
    // pages that lay them out; the out-of-flow ones among them are placed as before.
    bool reached = true;
    for (int32_t i = first; i < Count(); ++i) {
      TElement* c = From(ChildNodes(i));
      TBaseElementStyle* s = c ? c->BaseStyle() : nullptr;
      int32_t inner = orNone;
      if (s && !c->IsText() && s->Display() != dsNone &&
          ((reached && c->HasFlag(efHasOutOfFlowElements)) || PositionedOut(s) || s->Float() != fNone))
        inner = c->PositionOutOfFlowOfPage();
      if (c && !c->HasFlag(efCompletelyDrawn) && s && !PositionedOut(s) && s->Float() == fNone) reached = false;
      // A positioned child is the containing block of the absolute boxes inside it.
      if (inner == orAncestor && s && s->Position() != epStatic && !PositionedOut(s)) inner = orNone;
      reach = std::max(reach, inner);
      // Finished on this page with nothing placed against the outside: its boxes stay
      // where they are on the pages after.
      if (leading && (!c || (c->HasFlag(efCompletelyDrawn) && inner == orNone))) {
        resume.Count = i + 1;
        resume.Last = ChildNodes(i);
      } else {
        leading = false;
      }
    }
  }
  if (TElement* a = From(After())) reach = std::max(reach, a->PositionOutOfFlowOfPage());
  return reach;
}

void TElement::CheckContainerQueries(bool Reset, bool& Changed) {
  // Iterative: documents can be deeper than the stack allows.
  std::vector<TElement*> stack{this};
  while (!stack.empty()) {
    TElement* e = stack.back();
    stack.pop_back();
    const TStyledNodeRareData& rare = e->NodeRareData();
    if (Reset) {
      if (e->HasNodeRareData()) e->EnsureNodeRareData().CQReadMask = 0;
    } else if (rare.CQReadMask) {
      const auto moved = [](float Read, float Now) {
        return Now > 0.5f && std::fabs(double(Read - Now)) > 0.51;
      };
      if (((rare.CQReadMask & 1) && moved(rare.CQReadW, e->InnerWidth)) ||
          ((rare.CQReadMask & 2) && moved(rare.CQReadH, e->InnerHeight))) {
        Changed = true;
        return;
      }
    }
    for (int32_t i = e->Count() - 1; i >= 0; --i)
      if (TElement* c = From(e->ChildNodes(i))) stack.push_back(c);
  }
}

}  // namespace vyk
