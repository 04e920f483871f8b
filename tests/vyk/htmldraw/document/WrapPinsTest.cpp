// Wrap pins: a table pulled up beside paragraphs is recorded with the lines it covers, and
// on paper its area is reserved beside them when its first line is placed.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmldraw/document/PagingUtils.h"

namespace vyk::tests {
namespace {

TEST(WrapPinGaps, LeftAndRightBounded) {
  TTestDocument doc(u"<table id=a data-vyk-wrap-pin='12,300'></table><table id=b data-vyk-wrap-pin='12'></table>"
                    u"<table id=c data-vyk-wrap-pin='-5,x'></table><table id=d data-vyk-wrap-pin=' 7 , 9 '></table>");
  const std::tuple<const char16_t*, float, float> cases[] = {{u"a", 12, 200}, {u"b", 0, 0}, {u"c", 0, 0}, {u"d", 7, 9}};
  for (const auto& [id, dl, dr] : cases) {
    float l = -1, r = -1;
    WrapPinGaps(doc.ById(id), l, r);
    EXPECT_EQ(l, dl) << ElementU8(id);
    EXPECT_EQ(r, dr) << ElementU8(id);
  }
}

// Two 20 px paragraphs, then the table pulled up 40 px beside them (the third line).
String Pinned(const char16_t* Top = u"-40px", const char16_t* After = u"") {
  return String(u"<body style='margin:0'><div id=o>"
                u"<p id=a style='height:20px; margin:0'></p><p id=b style='height:20px; margin:0'></p>"
                u"<table id=t data-vyk-wrap-pin='12,300' style='display:block; height:40px; position:relative; top:") +
         Top + u"'></table>" + After + u"</div></body>";
}

struct TPinCase {
  explicit TPinCase(const String& Html) : Doc(Html) {
    Doc.Doc->CalcSize(400, 600);
    O = Doc.ById(u"o");
    T = Doc.ById(u"t");
  }
  // What the line builder does when it places the table on the third line.
  void Record() {
    TFlow* f = O->SelfFlow.get();
    f->Line = 2;
    T->OuterRect = {0, 0, 100, 40};
    Doc.Doc->FMeasuringWrapPins = true;
    Doc.Doc->RecordWrapPin(f, T);
    Doc.Doc->FMeasuringWrapPins = false;
  }
  TBlockPager Pager;
  TTestDocument Doc;
  TElement* O;
  TElement* T;
};

TEST(RecordWrapPin, PinsTheTableToTheLinesItCovers) {
  TPinCase c(Pinned());
  c.Record();
  ASSERT_EQ(c.Doc.Doc->FWrapPins.size(), 1u);
  const THtWrapPin& p = c.Doc.Doc->FWrapPins[0];
  EXPECT_EQ(p.M, c.T);
  EXPECT_EQ(p.Cont, c.O);
  EXPECT_EQ(p.Anchor, c.Doc.ById(u"a"));
  EXPECT_EQ(p.D, 0);
  EXPECT_EQ(p.Span, 40);
  EXPECT_EQ(p.W0, c.O->InnerWidth);
  EXPECT_EQ(p.DL, 12);
  EXPECT_EQ(p.DR, 200);
  EXPECT_FALSE(p.Active);
  // Only while measuring.
  c.Doc.Doc->FWrapPins.clear();
  c.Doc.Doc->RecordWrapPin(c.O->SelfFlow.get(), c.T);
  EXPECT_TRUE(c.Doc.Doc->FWrapPins.empty());
}

TEST(RecordWrapPin, TablesThatDoNotQualify) {
  // Pulled up less than 8 px; followed by another table; floated.
  for (const String& html : {Pinned(u"-7px"), Pinned(u"-40px", u"<table></table>"),
                             Pinned(u"-40px; float: left")}) {
    TPinCase c(html);
    c.Record();
    EXPECT_TRUE(c.Doc.Doc->FWrapPins.empty()) << ElementU8(html);
  }
}

TEST(ApplyWrapPins, ReservesTheTablesAreaWhenItsFirstLineIsPlaced) {
  TPinCase c(Pinned());
  c.Record();
  THtDocument* d = c.Doc.Doc.get();
  TFlow* f = c.O->SelfFlow.get();
  // Not on paper yet.
  EXPECT_EQ(d->ApplyWrapPins(f, c.Doc.ById(u"a"), 0), -1);
  EXPECT_FALSE(d->WrapPinOn(c.T));
  d->Paged = true;
  d->Page = 0;
  d->FPageBottom = 1000;
  c.O->FloatMap()->Reset();
  EXPECT_EQ(d->ApplyWrapPins(f, c.Doc.ById(u"a"), 10), -1);
  EXPECT_TRUE(d->WrapPinOn(c.T));
  EXPECT_EQ(d->FWrapPins[0].BandTop, 10);
  // The table sits left: a left area of its right edge and the right gap.
  EXPECT_EQ(c.O->FloatMap()->Left.WidthAt(10, 50), 300);
  EXPECT_EQ(d->ApplyWrapPins(f, c.T, 50), 0);
  d->ForgetWrapPins(c.O);
  EXPECT_FALSE(d->WrapPinOn(c.T));

  // On paper 0.6 px narrower than measured: no pin.
  c.O->FloatMap()->Reset();
  c.O->InnerWidth -= 0.6f;
  d->ApplyWrapPins(f, c.Doc.ById(u"a"), 10);
  EXPECT_FALSE(d->WrapPinOn(c.T));
  c.O->InnerWidth += 0.6f;
  // Too near the page bottom for the table and 24 px: no pin.
  d->FPageBottom = 100;
  d->ApplyWrapPins(f, c.Doc.ById(u"a"), 10);
  EXPECT_FALSE(d->WrapPinOn(c.T));
}

TEST(MeasureWrapPins, LeavesTheDocumentAsItFoundIt) {
  TPinCase c(Pinned());
  THtDocument* d = c.Doc.Doc.get();
  d->PageWidthPixels = 400;
  d->PageHeightPixels = 500;
  d->PageMargins[2] = 33;
  d->ClientWidth = 123;
  int32_t sizeChanges = 0;
  d->OnSizeChanged = [&](THtDocument*) { ++sizeChanges; };
  d->FWrapPins.push_back({});
  d->MeasureWrapPins();
  EXPECT_TRUE(d->FWrapPins.empty());
  EXPECT_EQ(d->PageHeightPixels, 500);
  EXPECT_EQ(d->PageMargins[2], 33);
  EXPECT_EQ(d->ClientWidth, 123);
  EXPECT_FALSE(d->FMeasuringWrapPins);
  EXPECT_EQ(sizeChanges, 0);
  ASSERT_TRUE(d->OnSizeChanged);
}

TEST(MeasureWrapPins, NothingOnceAQuarterOfTheBudgetIsSpent) {
  for (const uint32_t spent : {200u, 300u}) {
    TPinCase c(Pinned());
    THtDocument* d = c.Doc.Doc.get();
    int32_t layouts = 0;
    d->OnSizeChanged = nullptr;
    d->SetLayoutBudgetMS(1000);
    d->FLayoutBudgetStart -= spent;
    d->PageWidthPixels = 400;
    d->ClientHeight = 600;
    // Each measuring layout changes the width the paragraphs see.
    TBlockPager counting([&](TFlow* F) {
      if (F->Owner == c.O) ++layouts;
    });
    d->MeasureWrapPins();
    EXPECT_EQ(layouts > 0, spent == 200u) << spent;
  }
}

}  // namespace
}  // namespace vyk::tests
