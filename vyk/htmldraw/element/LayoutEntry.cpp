// The element's layout entry and the footnote searches of paged output. Footnotes inside
// a multi-column block or a table row raise the page's bottom margin only when the line
// builder meets them, after part of the content was placed above where the page now
// ends. These two containers therefore repeat their pass with footnote height taken off
// the page in advance, and keep the reserve that leaves the least overflow.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LayoutPass.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// Passes one search runs at most: no reserve, the measured footnote height, the height
// measured under that reserve, and a re-run of the best of them.
constexpr int32_t kMaxFootnoteTrials = 4;
// Overflow this small counts as none.
constexpr float kOverflowSlack = 0.5f;

bool PositionedOut(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

bool Floated(const TBaseElementStyle* S) { return S->Float() != fNone; }

// Every element ancestor below the document has one of the displays Allowed holds and
// is neither floated nor positioned out of flow.
template <class Allowed>
bool AncestorsPlainBlocks(TElement* E, Allowed A) {
  for (TElement* p = E->GetParent(); p && p != E->Document; p = p->GetParent()) {
    const TBaseElementStyle* s = p->BaseStyle();
    if (!s || !A(s->Display()) || Floated(s) || PositionedOut(s)) return false;
  }
  return true;
}

// The in-flow, unclipped, horizontal element of paged output a search may run on.
bool SearchableInPage(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  return s && E->HasFlag(efCompletelyDrawn) && !E->HasFlag(efVertical) && !E->InFixedBlock() && !PositionedOut(s) &&
         !Floated(s) && !E->InPositionedBlock();
}

bool PagedOutsideTrials(const THtDocument* D) { return D && D->Paged && D->Page >= 0 && D->FootNoteTrialDepth == 0; }

bool IsTable(THtNode* N) {
  TElement* e = TElement::From(N);
  if (!e || e->IsText()) return false;
  if (OfClassNamed(e, "TTableElement")) return true;
  const TBaseElementStyle* s = e->BaseStyle();
  return s && (s->Display() == dsTable || s->Display() == dsInlineTable);
}

// The first node after N's subtree in document order.
THtNode* AfterSubtree(THtNode* N) {
  for (; N; N = N->Parent())
    if (N->NextSibling()) return N->NextSibling();
  return nullptr;
}

// A line's bottom in its flow; a block line is taken down to its box's border bottom.
float LineBottom(const THtLineInfo& L) {
  float bottom = L.Y + L.Height;
  if (L.IsBlock && L.FirstBox && L.FirstBox->E) {
    TElement* e = L.FirstBox->E;
    const TRectF b = e->BorderRect();
    bottom = std::min(bottom, L.Y + std::max(0.0f, e->MarginTop) + (b.Bottom - b.Top));
  }
  return bottom;
}

// How far the content of the page being made reaches below the flow's top.
float PrintedContentHeight(TFlow* F) {
  THtLineBlock* first = F->FirstBlocktoPrint;
  const int32_t lines = F->LineCount();
  if (!first || first->Line < 0 || first->Line >= lines) return F->ContentBottom;
  int32_t last = first->Line;
  for (THtLineBlock* b = first; b && b != F->LastBlocktoPrint; b = b->NextBlock())
    if (b->Line >= 0 && b->Line < lines) last = std::max(last, b->Line);
  float bottom = LineBottom(F->Lines[size_t(first->Line)]);
  for (int32_t i = first->Line + 1; i <= last; ++i) bottom = std::max(bottom, LineBottom(F->Lines[size_t(i)]));
  return bottom;
}

float ContentTop(TElement* E) { return E->SurfaceTop() + E->InnerRect().Top; }

// What a pass changes of one flow's line building.
struct TFlowState {
  TFlow* Flow = nullptr;
  int32_t Line = 0;
  size_t LineCount = 0;
  bool HasLine = false;
  THtLineInfo LineCopy;
  int32_t IndentLine = -1;

  explicit TFlowState(TFlow* F) : Flow(F), Line(F->Line), LineCount(F->Lines.size()), IndentLine(F->IndentLine) {
    HasLine = Line >= 0 && size_t(Line) < LineCount;
    if (HasLine) LineCopy = F->Lines[size_t(Line)];
  }
  void Restore() const {
    Flow->Line = Line;
    Flow->Lines.resize(std::max<size_t>(LineCount, 1));
    if (HasLine) Flow->Lines[size_t(Line)] = LineCopy;
    Flow->IndentLine = IndentLine;
  }
};

// The search of one container. The multi-column block also tests for blocks that span
// its columns, which no reserve can help.
class TFootnoteSearch {
 public:
  TFootnoteSearch(TElement* Owner, const THtLayoutPass& Pass, bool Columns)
      : FOwner(Owner), FPass(Pass), FColumns(Columns), D(Owner->Document) {}

  bool Run() {
    Save();
    try {
      return Search();
    } catch (...) {
      // Deliberately more than letting the failed trial's reserve go: the document and
      // the flows go back to how the search found them, element margins included, so
      // that no margin a pass changed stays changed without its undo note.
      if (FTrials > 0) Restore();
      CutUndoList();
      throw;
    }
  }

 private:
  struct TTrial {
    bool Result = false;
    int32_t Measured = 0;
    float Overflow = 0;
  };

  void Save() {
    FBottomMargin = D->PageMargins[2];
    FFootNoteUsed = D->FFootNoteUsed;
    FFootNotes = D->FPageFootNotes.size();
    FUndoCount = D->FMarginUndo.size();
    FReplacedCount = D->ReplacedPageBreakCount;
    FReplacedInfo = D->ReplacedPageBreakInfo;
    FForcedPage = D->FNextForcedPage;
    if (FColumns) {
      if (FOwner->SelfFlow) FFlows.emplace_back(FOwner->SelfFlow.get());
    } else {
      for (int32_t i = 0; i < FOwner->Count(); ++i) {
        TElement* c = TElement::From(FOwner->ChildNodes(i));
        const TBaseElementStyle* s = c ? c->BaseStyle() : nullptr;
        if (c && s && s->Display() != dsNone && c->SelfFlow && ExactlyOfClassNamed(c, "TTableCell")) {
          FCells.push_back(c);
          FFlows.emplace_back(c->SelfFlow.get());
        }
      }
    }
    for (TElement* p = FOwner->GetParent(); p; p = p->GetParent())
      if (p->HasFlag(efCompletelyDrawn)) FDrawnAncestors.push_back(p);
  }

  void Restore() {
    D->UndoMargins(int32_t(FUndoCount));
    D->PageMargins[2] = FBottomMargin;
    D->FFootNoteUsed = FFootNoteUsed;
    if (D->FPageFootNotes.size() > FFootNotes) D->FPageFootNotes.resize(FFootNotes);
    if (D->FFootNoteWindows.size() > FFootNotes) D->FFootNoteWindows.resize(FFootNotes);
    D->ReplacedPageBreakCount = FReplacedCount;
    D->ReplacedPageBreakInfo = FReplacedInfo;
    for (const TFlowState& f : FFlows) f.Restore();
    FOwner->SetFlag(efCompletelyDrawn, true);
    for (TElement* p : FDrawnAncestors) p->SetFlag(efCompletelyDrawn, true);
  }

  void CutUndoList() {
    if (D->FMarginUndo.size() > FUndoCount) D->FMarginUndo.resize(FUndoCount);
  }

  bool BreakTaken() const { return D->FNextForcedPage != FForcedPage; }

  // One pass with Reserve pixels of footnote area taken off the page in advance.
  TTrial Trial(int32_t Reserve) {
    ++FTrials;
    D->FFootNoteReserve = Reserve;
    D->PageMargins[2] += Reserve;
    ++D->FootNoteTrialDepth;
    // Whatever the pass does, the reserve no footnote used goes back to the page.
    struct TEndTrial {
      THtDocument* D;
      ~TEndTrial() {
        --D->FootNoteTrialDepth;
        D->PageMargins[2] -= D->FFootNoteReserve;
        D->FFootNoteReserve = 0;
      }
    };
    TTrial t;
    {
      const TEndTrial end{D};
      t.Result = FPass();
    }
    t.Measured = D->FFootNoteUsed - FFootNoteUsed;
    t.Overflow = ContentBottom() - D->PageBottom();
    return t;
  }

  float ContentBottom() {
    float bottom = ContentTop(FOwner);
    if (FColumns) return FOwner->SelfFlow ? bottom + PrintedContentHeight(FOwner->SelfFlow.get()) : bottom;
    for (TElement* c : FCells)
      if (c->SelfFlow) bottom = std::max(bottom, ContentTop(c) + PrintedContentHeight(c->SelfFlow.get()));
    return bottom;
  }

  // Blocks of the page being made that span the columns; Accept clears their span.
  bool Spanning(bool Accept) {
    TFlow* f = FOwner->SelfFlow.get();
    if (!f) return false;
    bool hit = false;
    for (THtLineBlock* b = f->FirstBlocktoPrint; b && b != f->LastBlocktoPrint; b = b->NextBlock()) {
      if (!b->Flags.Contains(trfBlock) || !b->E || !b->E->FSpansColumns) continue;
      if (!Accept) return true;
      b->E->FSpansColumns = false;
      hit = true;
    }
    return hit;
  }
  // The layout of the last trial may count (no spanning block in a multi-column one).
  bool Acceptable() { return !FColumns || !Spanning(true); }

  bool Finish(bool Result) {
    CutUndoList();
    return Result;
  }

  bool Search() {
    TTrial t = Trial(0);
    const int32_t m1 = t.Measured;
    if (m1 <= 0 || BreakTaken() || D->LayoutTimedOut || t.Overflow <= kOverflowSlack ||
        (FColumns && (Spanning(false) || FOwner->HasNestedTable())))
      return Finish(t.Result);
    int32_t best = 0;
    float bestOverflow = t.Overflow;
    Restore();
    t = Trial(m1);
    const int32_t m2 = t.Measured;
    int32_t current = m1;
    if (BreakTaken()) return Finish(t.Result);
    if (Acceptable() && t.Overflow < bestOverflow) {
      best = m1;
      bestOverflow = t.Overflow;
    }
    if (best == m1 && 0 < m2 && m2 < m1) {
      Restore();
      t = Trial(m2);
      current = m2;
      if (BreakTaken()) return Finish(t.Result);
      if (Acceptable() && (t.Overflow <= kOverflowSlack || t.Overflow <= bestOverflow)) best = m2;
    }
    if (current != best && FTrials < kMaxFootnoteTrials) {
      Restore();
      t = Trial(best);
    }
    return Finish(t.Result);
  }

  TElement* FOwner;
  THtLayoutPass FPass;
  bool FColumns;
  THtDocument* D;
  int32_t FTrials = 0;
  int32_t FBottomMargin = 0;
  int32_t FFootNoteUsed = 0;
  size_t FFootNotes = 0;
  size_t FUndoCount = 0;
  int32_t FReplacedCount = 0;
  String FReplacedInfo;
  int32_t FForcedPage = 0;
  std::vector<TFlowState> FFlows;
  std::vector<TElement*> FCells;
  std::vector<TElement*> FDrawnAncestors;
};

}  // namespace

bool TElement::CalcLayout() {
  const TBaseElementStyle* s = BaseStyle();
  if (s && (s->PropertySet.Contains(cspColumnCount) || s->PropertySet.Contains(cspColumnWidth)) &&
      FootnoteColumnsApply())
    return CalcLayoutFootnoteColumns();
  return CalcLayoutPass();
}

bool TElement::FootnoteColumnsApply() {
  const TBaseElementStyle* s = BaseStyle();
  if (!PagedOutsideTrials(Document) || !s || !SelfFlow || !SearchableInPage(this) || IsReplacedElement()) return false;
  if (s->Display() != dsBlock && s->Display() != dsListItem) return false;
  if (ColumnCount() < 2) return false;
  if (!AncestorsPlainBlocks(this, [](TDisplayStyle D) { return D == dsBlock || D == dsListItem; })) return false;
  THtLineBlock* b = SelfFlow->FirstNonPrintedBlock;
  while (b && b->Flags.Contains(trfHidden)) b = b->NextBlock();
  return !(b && b->Flags.Contains(trfBlock) && b->E && b->E->FSpansColumns);
}

bool TElement::CalcLayoutFootnoteColumns() {
  const THtLayoutPass pass = THtLayoutPass::Of<TElement, &TElement::CalcLayoutPass>(this);
  if (!Document) return pass();
  return TFootnoteSearch(this, pass, true).Run();
}

bool TElement::FootnoteCellsApply() {
  if (!PagedOutsideTrials(Document) || !Document->HasFootNotes || !SearchableInPage(this)) return false;
  if (!AncestorsPlainBlocks(this, [](TDisplayStyle D) {
        return D == dsBlock || D == dsTable || D == dsTableRowGroup || D == dsListItem;
      }))
    return false;
  return RowHasFootnote();
}

bool TElement::CalcLayoutFootnoteCells(const THtLayoutPass& APass) {
  if (!Document) return APass();
  return TFootnoteSearch(this, APass, false).Run();
}

bool TElement::HasNestedTable() {
  THtNode* stop = AfterSubtree(this);
  for (THtNode* n = this; n && n != stop; n = n->NextNode())
    if (IsTable(n)) return true;
  return false;
}

bool TElement::RowHasFootnote() {
  THtNode* stop = AfterSubtree(this);
  bool footnote = false;
  for (THtNode* n = this; n && n != stop; n = n->NextNode()) {
    if (IsTable(n)) return false;
    if (TElement* e = TElement::From(n); e && !e->IsText() && e->BaseStyle() && e->BaseStyle()->Float() == fFootNote)
      footnote = true;
  }
  return footnote;
}

}  // namespace vyk
