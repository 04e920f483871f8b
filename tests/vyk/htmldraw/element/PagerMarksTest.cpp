// Page marks and their ages, and the two fingerprints of paged layout: what folds into
// them, in which order, and what leaves them unchanged.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {

// An element whose paging fingerprint is its own, as a table's is.
class TFixedMarkElement : public TElement {
  HT_NODE_CLASS(TFixedMarkElement)

 public:
  int64_t PagerStateMark() override { return 1000; }
};
HT_NODE_CLASS_IMPL(TFixedMarkElement, TElement);

namespace {

uint64_t Identity(const void* P) { return uint64_t(reinterpret_cast<uintptr_t>(P)); }

TEST(PagerMarks, MarkAges) {
  struct TCase {
    int32_t Page, Mark, Age;
  };
  const TCase cases[] = {
      {0, 0, 0}, {7, 0, 0},   // unset whatever the page
      {0, 3, 1}, {0, 2, 2},   // page 0: its own mark and the one before
      {4, 7, 1}, {4, 6, 2},   // a later page
      {4, 5, 3}, {4, 1, 3},   // older pages
      {4, 8, 3}, {4, -7, 3},  // a later page's mark, and a value no page has
  };
  THtDocument d;
  for (const TCase& c : cases) {
    d.Page = c.Page;
    EXPECT_EQ(d.MarkAge(c.Mark), c.Age) << "page " << c.Page << " mark " << c.Mark;
  }
  d.Page = 4;
  EXPECT_EQ(d.PageMark(), 7);
  EXPECT_TRUE(d.MarkIsThisPage(7));
  EXPECT_TRUE(d.MarkIsPreviousPage(6));
  EXPECT_FALSE(d.MarkIsPreviousPage(7));
}

TEST(PagerMarks, UnsetElementHasNoFingerprint) {
  TTestDocument doc(u"<div id=a></div>");
  TElement* a = doc.ById(u"a");
  EXPECT_EQ(a->PagerStateMark(), 0);
  EXPECT_EQ(a->PagedPendingMark(), 0);
}

TEST(PagerMarks, UsedHeightRoundsHalvesToEven) {
  TTestDocument doc(u"<div id=a></div>");
  TElement* a = doc.ById(u"a");
  const struct {
    float Used;
    int64_t Mark;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {2.4f, 2}, {2.6f, 3}, {-2.5f, -2}};
  for (const auto& c : cases) {
    a->EditPagingMarks().FPagedHeightUsed = c.Used;
    EXPECT_EQ(a->PagerStateMark(), c.Mark) << c.Used;
  }
}

TEST(PagerMarks, StateMarkFoldsFlowMarksAndHeightInOrder) {
  TTestDocument doc(u"<div id=a></div>");
  THtDocument* d = doc.Doc.get();
  d->Paged = true;
  d->Page = 4;  // this page's mark 7, the previous page's 6
  TElement* a = doc.ById(u"a");
  a->EnsureSelfFlow();
  THtLineBlock pending;
  a->SelfFlow->CullSkippedPage = 7;
  a->SelfFlow->FirstNonPrintedBlock = &pending;
  a->EditPagingMarks().FFloatPageMark = 6;
  a->EditPagingMarks().FFloatProgressMark = 1234567;
  a->EditPagingMarks().FFloatDeferPage = 5;
  a->EditPagingMarks().FFloatSplitPage = 0;
  a->EditPagingMarks().FFloatMovedPage = 7;
  a->EditPagingMarks().FMarginBreakPage = 6;
  a->EditPagingMarks().FPagedHeightPage = 9;
  a->EditPagingMarks().FPagedSlicePage = 7;
  a->EditPagingMarks().FPagedHeightUsed = 10.5f;
  // Written out: 31^9 a + 31^8 b + ... + 31 j + k over the ten values.
  const uint64_t values[] = {1 + 31 * Identity(&pending), 2, 1234567, 3, 0, 1, 2, 3, 1, 10};
  uint64_t expected = 0, power = 1;
  for (int i = 9; i >= 0; --i) {
    expected += values[i] * power;
    power *= 31;
  }
  const int64_t mark = a->PagerStateMark();
  EXPECT_EQ(uint64_t(mark), expected);

  // The float split arm and the relative drop page take no part.
  a->EditPagingMarks().FFloatSplitArmed = true;
  a->EditPagingMarks().FRelDropPage = 7;
  EXPECT_EQ(a->PagerStateMark(), mark);
  // Only a page turn: the marks age, and the fingerprint moves with them.
  d->Page = 5;
  const int64_t next = a->PagerStateMark();
  EXPECT_NE(next, mark);
  d->Page = 6;
  EXPECT_NE(a->PagerStateMark(), next);
}

TEST(PagerMarks, ProgressLeavesCompletelyDrawnSubtreesOut) {
  TTestDocument doc(u"<div id=p><div id=a><div id=in></div></div><div id=b></div></div>");
  TElement* p = doc.ById(u"p");
  TElement* a = doc.ById(u"a");
  TElement* b = doc.ById(u"b");
  a->EditPagingMarks().FPagedHeightUsed = 5;
  b->EditPagingMarks().FPagedHeightUsed = 7;
  // Nothing drawn yet: the whole mark, (0 * 31 + 5 * 31 + 0) * 31 + 7 (a folds its child).
  EXPECT_EQ(p->PagerProgressMark(), 4812);
  EXPECT_EQ(p->PagerProgressMark(), p->PagerStateMark());
  // A finished subtree leaves the progress mark, not the whole one.
  a->SetFlag(efCompletelyDrawn, true, false, true, nullptr);
  EXPECT_EQ(p->PagerProgressMark(), 7);
  EXPECT_EQ(p->PagerStateMark(), 4812);
  doc.ById(u"in")->EditPagingMarks().FPagedHeightUsed = 3;
  EXPECT_EQ(p->PagerProgressMark(), 7);
  // What is still to be drawn moves it.
  b->EditPagingMarks().FPagedHeightUsed = 9;
  EXPECT_EQ(p->PagerProgressMark(), 9);
}

TEST(PagerMarks, ChildrenFoldInDocumentOrderThroughTheirOwnMarks) {
  TTestDocument doc(u"<div id=p><x-mark id=m1></x-mark><div id=c></div><x-mark id=m2></x-mark></div>",
                    [](THtDocument&) { RegisterElementClass(u"x-mark", &TFixedMarkElement::ClassInfo); });
  TElement* p = doc.ById(u"p");
  TElement* c = doc.ById(u"c");
  ASSERT_EQ(p->Count(), 3);
  c->EditPagingMarks().FPagedHeightUsed = 5;
  // ((0 * 31 + 1000) * 31 + 5) * 31 + 1000: the marked children answer their own.
  EXPECT_EQ(p->PagerStateMark(), (1000 * 31 + 5) * 31 + 1000);

  // The pending fingerprint asks every flow, the marked children's too.
  THtLineBlock b1, b2;
  p->EnsureSelfFlow();
  p->SelfFlow->FirstNonPrintedBlock = &b1;
  TElement* m2 = doc.ById(u"m2");
  m2->EnsureSelfFlow();
  m2->SelfFlow->FirstNonPrintedBlock = &b2;
  EXPECT_EQ(uint64_t(p->PagedPendingMark()), Identity(&b1) * 31 * 31 * 31 + Identity(&b2));
  m2->SelfFlow->FirstNonPrintedBlock = nullptr;
  EXPECT_EQ(uint64_t(p->PagedPendingMark()), Identity(&b1) * 31 * 31 * 31);
}

}  // namespace
}  // namespace vyk::tests
