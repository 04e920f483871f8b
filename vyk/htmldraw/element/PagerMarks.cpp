// Fingerprints of paged layout: the pager compares PagerStateMark from one page to the
// next to notice pages on which nothing advanced, and the line builder compares
// PagedPendingMark to see whether the unprinted content of a subtree moved. Only
// equality carries meaning; the folding wraps around in 64 bits.
#include <cmath>
#include <cstdint>

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// h * 31 + v, wrapping.
uint64_t Fold(uint64_t H, uint64_t V) { return H * 31u + V; }

uint64_t IdentityOf(const void* P) { return uint64_t(reinterpret_cast<uintptr_t>(P)); }

// Halves to even, held inside the 64-bit range (a value beyond it, or NaN, is no height).
uint64_t RoundedHeight(float V) {
  const double r = HtRoundHalfEven(double(V));
  if (!(std::fabs(r) < 9.0e18)) return 0;
  return uint64_t(int64_t(r));
}

// Calls F for each child element in order. The pager folds its marks after every page,
// and a long body has thousands of children, mostly drawn ones it only steps over: the
// child list is read straight, not a call per child.
template <typename TFn>
void ForEachChildElement(const THtNode* Parent, TFn&& F) {
  const THtNodeList* list = Parent->ChildNodeList();
  if (!list) return;
  HtPagerMarkSteps += int64_t(list->List().size());
  for (TObject* o : list->List())
    if (THtNode* n = static_cast<THtNode*>(o); n && (n->ClassBits & kHtNodeElement)) F(static_cast<TElement*>(n));
}

}  // namespace

thread_local constinit int64_t HtPagerMarkSteps = 0;

uint64_t TElement::OwnPagerState() const {
  const THtDocument* d = Document;
  const auto age = [d](int32_t Mark) -> uint64_t {
    if (d) return uint64_t(d->MarkAge(Mark));
    return Mark == 0 ? 0 : 3;
  };
  uint64_t h = 0;
  if (SelfFlow) h = age(SelfFlow->CullSkippedPage) + 31u * IdentityOf(SelfFlow->FirstNonPrintedBlock);
  const TElementPagingMarks& m = PagingMarks();
  h = Fold(h, age(m.FFloatPageMark));
  h = Fold(h, uint64_t(m.FFloatProgressMark));
  for (const int32_t mark : {m.FFloatDeferPage, m.FFloatSplitPage, m.FFloatMovedPage, m.FMarginBreakPage,
                             m.FPagedHeightPage, m.FPagedSlicePage})
    h = Fold(h, age(mark));
  return Fold(h, RoundedHeight(m.FPagedHeightUsed));
}

int64_t TElement::PagerStateMark() {
  uint64_t h = OwnPagerState();
  ForEachChildElement(this, [&h](TElement* C) { h = Fold(h, uint64_t(C->PagerStateMark())); });
  return int64_t(h);
}

int64_t TElement::PagerProgressMark() {
  uint64_t h = OwnPagerState();
  ForEachChildElement(this, [&h](TElement* C) {
    if (!C->HasFlag(efCompletelyDrawn)) h = Fold(h, uint64_t(C->PagerProgressMark()));
  });
  return int64_t(h);
}

int64_t TElement::PagedPendingMark() {
  uint64_t h = SelfFlow ? IdentityOf(SelfFlow->FirstNonPrintedBlock) : 0;
  ForEachChildElement(this, [&h](TElement* C) { h = Fold(h, uint64_t(C->PagedPendingMark())); });
  return int64_t(h);
}

}  // namespace vyk
