// Blocks split across pages keep account of the height spent on earlier pages; which
// boxes take part; page selectors; the orientation asked of the next page; line clamp.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk::tests {

// Replaced content, as an image is.
class TReplacedBox : public TElement {
  HT_NODE_CLASS(TReplacedBox)

 public:
  // Makes LineClampLines give 0 for the x-replaced case in LineClampApplies, whose style asks for
  // two lines.
  bool IsReplacedElement() override { return true; }
};
HT_NODE_CLASS_IMPL(TReplacedBox, TElement);

namespace {

// A paged document whose element "b" has its own flow and is placed with its content
// box starting at Top; the page's content ends at 1000.
struct TPagedBlock {
  // The markup must hold an element with id "b". The paging fields are set before its flow and
  // size flags are prepared, and Page 0 is the first page. Tests then move from page to page by
  // changing Doc.Doc->Page.
  explicit TPagedBlock(const String& Html) : Doc(Html) {
    Doc.Doc->Paged = true;
    Doc.Doc->Page = 0;
    Doc.Doc->FPageBottom = 1000;
    B = Doc.ById(u"b");
    B->EnsureSelfFlow();
    B->CalcSizeFlags(true);
  }
  // Stands in for layout: it sets the outer box and lets CalcRects derive the inner ones.
  // InnerHeight is written last, so the given Height holds whatever CalcRects computed.
  void Place(float Top, float Height) {
    B->OuterRect = {0, Top, 500, Top + Height};
    B->CalcRects();
    B->InnerHeight = Height;
  }
  TTestDocument Doc;
  // Points into the tree owned by Doc, so it is valid only as long as this object is.
  TElement* B;
};

TEST(PagedSlices, SliceOnOnePageIsSpentOnTheNext) {
  TPagedBlock p(u"<div id=b style='height:1000px'>x</div>");
  TElement* b = p.B;
  ASSERT_TRUE(b->PagedHeightRestApplies());
  p.Place(700, 1000);
  b->StartPage = 0;  // first drawn on this page
  EXPECT_EQ(b->PagedHeightUsed(), 0);
  b->RecordPagedHeightSlice();
  // The content starts at 700 and the page ends at 1000, so 300 of the 1000 pixels are spent here.
  EXPECT_EQ(b->PagingMarks().FPagedHeightSlice, 300);
  // The slice carries the mark of the page it was recorded on. That is how PagedHeightUsed can
  // tell a slice of this page from one that is due to be added.
  EXPECT_EQ(b->PagingMarks().FPagedSlicePage, p.Doc.Doc->PageMark());

  p.Doc.Doc->Page = 1;
  // The page turn is what moves the slice into the used height. On page 0 the same call gave 0.
  EXPECT_EQ(b->PagedHeightUsed(), 300);
  // What is left for this page: the definite height less what earlier pages took.
  EXPECT_EQ(b->InnerHeight - b->PagedHeightUsed(), 700);
  // Asked again on the same page, the slice is not added twice.
  EXPECT_EQ(b->PagedHeightUsed(), 300);
  // A slice recorded on this page counts from the next one on.
  b->OuterRect = {0, -300, 500, 400};
  b->CalcRects();
  b->InnerHeight = 700;
  // The box now runs from -300 to 400 and ends above the page bottom, so the slice is the whole
  // remaining 700 and not the distance to 1000.
  b->RecordPagedHeightSlice();
  EXPECT_EQ(b->PagingMarks().FPagedHeightSlice, 700);
  EXPECT_EQ(b->PagedHeightUsed(), 300);
  p.Doc.Doc->Page = 2;
  // 300 from the first page plus 700 from the second: the definite height is used up.
  EXPECT_EQ(b->PagedHeightUsed(), 1000);
}

TEST(PagedSlices, MinHeightTakesPartWithoutHeight) {
  TPagedBlock p(u"<div id=b style='min-height:1000px'>x</div>");
  EXPECT_TRUE(p.B->PagedHeightRestApplies());
  p.Place(700, 1000);
  p.B->StartPage = 0;
  p.B->RecordPagedHeightSlice();
  p.Doc.Doc->Page = 1;
  // The same sum as for a fixed height: 1000 less the 300 spent between 700 and the page bottom.
  EXPECT_EQ(p.B->MinHeight() - p.B->PagedHeightUsed(), 700);
}

TEST(PagedSlices, NoSliceWithinHalfAPixelOrWhenDrawnWhole) {
  TPagedBlock p(u"<div id=b style='height:1000px'>x</div>");
  TElement* b = p.B;
  b->StartPage = 0;
  p.Place(999.6f, 1000);  // 0.4 px above the page bottom
  // A leftover mark, so that the zero below proves the call clears it and not merely that nothing
  // was written.
  b->EditPagingMarks().FPagedSlicePage = 9;
  b->RecordPagedHeightSlice();
  EXPECT_EQ(b->PagingMarks().FPagedSlicePage, 0);
  p.Place(400, 1000);
  // At 400 there would be 600 pixels to record. The flag alone prevents it, because a box drawn
  // whole has nothing to continue.
  b->SetFlag(efCompletelyDrawn, true);
  b->RecordPagedHeightSlice();
  EXPECT_EQ(b->PagingMarks().FPagedSlicePage, 0);
  p.Doc.Doc->Page = 1;
  // With no slice recorded, the page turn adds nothing.
  EXPECT_EQ(b->PagedHeightUsed(), 0);
}

TEST(PagedSlices, StartingPageRestartsTheAccount) {
  TPagedBlock p(u"<div id=b style='height:1000px'>x</div>");
  TElement* b = p.B;
  // An account left from an earlier layout. If it survived a fresh start, the box would lose 250
  // pixels of its height.
  b->EditPagingMarks().FPagedHeightUsed = 250;
  b->EditPagingMarks().FPagedHeightPage = 1;
  b->StartPage = -1;  // not drawn yet: starts here
  EXPECT_TRUE(b->StartsOnCurrentPage());
  EXPECT_EQ(b->PagedHeightUsed(), 0);
  // The query also writes: it resets the stored height and does not just answer 0.
  EXPECT_EQ(b->PagingMarks().FPagedHeightUsed, 0);
  p.Doc.Doc->Page = 3;
  b->StartPage = 2;
  EXPECT_FALSE(b->StartsOnCurrentPage());
  p.Doc.Doc->Paged = false;
  // Without paging an element counts as starting here, even though StartPage 2 and Page 3 still
  // differ.
  EXPECT_TRUE(b->StartsOnCurrentPage());
}

TEST(PagedSlices, WhichBoxesKeepARest) {
  // A box takes part with a definite height or a min-height above zero, in ordinary horizontal
  // block flow. Columns, floats, absolute boxes and flex containers around it rule it out, as do
  // its own float, columns, vertical writing or inline display. Relative positioning does not.
  const struct {
    const char16_t* Html;
    bool Applies;
  } cases[] = {
      {u"<div id=b style='height:100px'>x</div>", true},
      {u"<div id=b style='height:100px;position:relative'>x</div>", true},
      {u"<div id=b style='min-height:0'>x</div>", false},
      {u"<div id=b>x</div>", false},
      {u"<div style='column-count:2'><div id=b style='height:100px'>x</div></div>", false},
      {u"<div style='float:left'><div id=b style='height:100px'>x</div></div>", false},
      {u"<div style='position:absolute'><div id=b style='height:100px'>x</div></div>", false},
      {u"<div style='display:flex'><div id=b style='height:100px'>x</div></div>", false},
      {u"<div id=b style='height:100px;float:left'>x</div>", false},
      // A clipping box splits unclipped, so its height continues.
      {u"<div id=b style='height:100px;overflow:hidden'>x</div>", true},
      {u"<div id=b style='height:100px;column-count:2'>x</div>", false},
      {u"<div id=b style='height:100px;writing-mode:vertical-rl'>x</div>", false},
      {u"<span id=b style='height:100px'>x</span>", false},
  };
  for (const auto& c : cases) {
    TPagedBlock p(c.Html);
    EXPECT_EQ(p.B->PagedHeightRestApplies(), c.Applies) << ElementU8(c.Html);
  }
  TPagedBlock plain(u"<div id=b style='height:100px'>x</div>");
  // The same box as in the first row of the table, so paging is the only difference.
  plain.Doc.Doc->Paged = false;
  EXPECT_FALSE(plain.B->PagedHeightRestApplies());
  TPagedBlock body(u"<body id=b style='height:100px'>x</body>");
  // The body is left out although its height is definite.
  EXPECT_FALSE(body.B->PagedHeightRestApplies());
}

TEST(PagedSlices, ClippedBoxesSplitUnclippedUntilDrawnWhole) {
  // Every overflow value here except visible makes the box split unclipped. Sticky positioning
  // keeps that, absolute positioning cancels it.
  const struct {
    const char16_t* Style;
    bool Splits;
  } cases[] = {
      {u"overflow:hidden", true},         {u"overflow:auto", true},
      {u"overflow:scroll", true},         {u"overflow:visible", false},
      {u"overflow:hidden;position:sticky", true},
      {u"overflow:hidden;position:absolute", false},
  };
  for (const auto& c : cases) {
    TPagedBlock p(String(u"<div id=b style='") + c.Style + u"'>x</div>");
    EXPECT_EQ(p.B->PagedSplitUnclipped(), c.Splits) << ElementU8(c.Style);
  }
  TPagedBlock p(u"<div id=b style='overflow:hidden'>x</div>");
  p.B->SetFlag(efCompletelyDrawn, true);
  // The drawn-whole flag counts only together with the start page. With both on page 0 the box
  // fits there and can be clipped normally.
  p.B->StartPage = 0;
  EXPECT_FALSE(p.B->PagedSplitUnclipped());  // drawn whole on the page it starts on
  p.Doc.Doc->Page = 1;
  EXPECT_TRUE(p.B->PagedSplitUnclipped());  // its end on a later page
}

TEST(PagedSlices, PageSelectors) {
  // DocPage counts from zero, so "odd" matches 0, 2 and 4. A plain number is compared with
  // ForcedPage, also from zero: "3" needs 2 there and ignores DocPage 7. "3 on" matches from 2
  // upwards. "last" needs the final page, "last-" any page but that one.
  const struct {
    const char16_t* Page;
    int32_t DocPage, ForcedPage;
    bool Last;
    bool Applies;
  } cases[] = {
      {u"", 5, 0, false, true},
      {u"odd", 0, 0, false, true},    {u"odd", 1, 0, false, false},  {u"odd", 2, 0, false, true},
      {u"odd", 4, 0, false, true},    {u"even", 1, 0, false, true},  {u"even", 2, 0, false, false},
      {u"first", 0, 0, false, true},  {u"first", 1, 0, false, false},
      {u"3", 7, 2, false, true},      {u"3", 7, 1, false, false},    {u"3", 7, 3, false, false},
      {u"last", 3, 0, true, true},    {u"last", 3, 0, false, false},
      {u"last-", 3, 0, false, true},  {u"last-", 3, 0, true, false},
      {u"3 on", 7, 1, false, false},  {u"3 on", 7, 2, false, true},  {u"3 on", 7, 5, false, true},
  };
  for (const auto& c : cases) {
    // The empty selector leaves the style without a page property, and such an element applies on
    // any page.
    const String style = *c.Page ? String(u"page:") + c.Page : String();
    TPagedBlock p(u"<div id=b style='" + style + u"'>x</div>");
    p.Doc.Doc->Page = c.DocPage;
    p.Doc.Doc->ForcedPage = c.ForcedPage;
    // The document's own drawn flag is what marks the last page.
    p.Doc.Doc->SetFlag(efCompletelyDrawn, c.Last);
    EXPECT_EQ(p.B->PageRuleApplies(0), c.Applies)
        << ElementU8(c.Page) << " page " << c.DocPage << " forced " << c.ForcedPage;
  }
  // The first page of a numbering that starts later.
  TPagedBlock p(u"<div id=b style='page:first'>x</div>");
  p.Doc.Doc->Page = 2;
  // The argument is the index where numbering starts. Page 2 less 2 is 0, so "first" matches,
  // while in the table above, counted from 0, page 1 already fails.
  EXPECT_TRUE(p.B->PageRuleApplies(2));
}

TEST(PagedSlices, NextPageOrientationFromAttributes) {
  // data-orientation wins when both attributes are present. An unknown word gives the default, not
  // an error.
  const struct {
    const char16_t* Attrs;
    TCSSOrientation Result;
  } cases[] = {
      {u"orientation=landscape", coLandscape},
      {u"data-orientation=landscape", coLandscape},
      {u"orientation=landscape data-orientation=portrait", coPortrait},
      {u"orientation=sideways", coDefault},
      {u"", coDefault},
  };
  for (const auto& c : cases) {
    // The answer is stored on the document, so a new one per case keeps an orientation from
    // leaking into the next.
    TTestDocument doc(String(u"<div id=b ") + c.Attrs + u">x</div>");
    doc.ById(u"b")->ReadPageOrientation();
    EXPECT_EQ(doc.Doc->NextPageOrientation, c.Result) << ElementU8(c.Attrs);
  }
}

TEST(PagedSlices, LineClampApplies) {
  // Ends at the colon of the last property, so each case appends the line count and then any
  // declarations that should cancel the clamp.
  const String clamp = u"display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:";
  const struct {
    String Html;
    int32_t Lines;
  } cases[] = {
      {u"<div id=b style='" + clamp + u"2'>x</div>", 2},
      {u"<div id=b style='" + clamp + u"none'>x</div>", 0},
      {u"<div id=b style='" + clamp + u"2;column-count:2'>x</div>", 0},
      {u"<div id=b style='" + clamp + u"2;writing-mode:vertical-rl'>x</div>", 0},
      {u"<x-replaced id=b style='" + clamp + u"2'>x</x-replaced>", 0},
      {u"<div id=b>x</div>", 0},
  };
  for (const auto& c : cases) {
    TTestDocument doc(c.Html, [](THtDocument&) { RegisterElementClass(u"x-replaced", &TReplacedBox::ClassInfo); });
    TElement* b = doc.ById(u"b");
    // Without a flow of its own an element gives 0 anyway, and the rows expecting 0 would pass for
    // the wrong reason.
    b->EnsureSelfFlow();
    EXPECT_EQ(b->LineClampLines(), c.Lines) << ElementU8(c.Html);
  }
  // A flex container or a table with the clamp keeps every line; without a flow of its
  // own nothing is clamped.
  TTestDocument doc(u"<div id=b style='" + clamp + u"2'>x</div>");
  TElement* b = doc.ById(u"b");
  EXPECT_EQ(b->LineClampLines(), 0);
  b->EnsureSelfFlow();
  for (const TDisplayStyle d : {dsFlex, dsInlineFlex, dsTable, dsInline}) {
    // Changes the display in place, so the flow and the clamp value stay the same and the display
    // alone explains the zero.
    b->BaseStyle()->FDisplay = d;
    EXPECT_EQ(b->LineClampLines(), 0) << DisplayName(d);
  }
  b->BaseStyle()->FDisplay = dsListItem;
  // A list item clamps like a block. Getting 2 again also shows that the loop left the clamp
  // itself intact.
  EXPECT_EQ(b->LineClampLines(), 2);
}

TEST(PagedSlices, FixedAndPositionedContainerChains) {
  TTestDocument doc(u"<div style='position:fixed'><p id=f>x</p></div><div style='position:absolute'><p id=a>x</p></div>"
                    u"<div style='position:relative'><p id=r>x</p></div><p id=s>x</p>");
  // A fixed container counts as positioned too, an absolute one is not fixed, and a relative one
  // is neither. The elements asked are the paragraphs inside, so both answers come from the
  // ancestors.
  const struct {
    const char16_t* Id;
    bool Fixed, Positioned;
  } cases[] = {{u"f", true, true}, {u"a", false, true}, {u"r", false, false}, {u"s", false, false}};
  for (const auto& c : cases) {
    TElement* e = doc.ById(c.Id);
    EXPECT_EQ(e->InFixedBlock(), c.Fixed) << ElementU8(c.Id);
    EXPECT_EQ(e->InPositionedBlock(), c.Positioned) << ElementU8(c.Id);
  }
}

}  // namespace
}  // namespace vyk::tests
