// The flex memo and its fuse, container stamps, the unpaged fit of a flex container on
// a page, box re-sizing and the count of the characters recorded pages show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htmldraw/text/FlexMemo.h"

namespace vyk::tests {
namespace {

// The tests lay small documents out in an 800 by 600 view, then set the document's layout state by
// hand and call the flex memo, the unpaged page fit, the container stamping and the box width
// function directly. What happened is read back from run counters on the document and from element
// geometry. The paged and seen-text tests go through a recording canvas instead and look at its
// text records or count their characters. Because the state lives in shared document fields, order
// matters: counters are cleared before the flex calls they measure, and paging is switched on
// after the first layout and off again at the end.
struct TLaidOut : TTextRunsDocument {
  explicit TLaidOut(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
  }
  THtDocument* D() const { return Doc.Doc.get(); }
  TElement* E(std::u16string_view Id) const { return Doc.ById(Id); }
  // A borrowed pointer, owned by the element. The id must exist, since the lookup result is
  // dereferenced unchecked.
  TFlow* F(std::u16string_view Id) const { return E(Id)->SelfFlow.get(); }
  // What the layout driver does before a run.
  void StartRun() const {
    // Moving the generation marks a new run, so a call repeated with the same input runs the
    // layout again instead of being answered from the run before.
    ++D()->LayoutGeneration;
    D()->FlexMemoCalls = D()->FlexLineRuns = D()->FlexLineRunsSkipped = 0;
    D()->FlexMemoOn = !D()->Paged;
    // Cleared so that a test can see the memo itself switch stamping on.
    D()->StampingOn = false;
  }
};

// The fixed 100 px item leaves the rest to b, so b shows which container width the layout used:
// 200 px of 300, or 150 px after the container is set to 250.
const char16_t* kFlex = u"<div id=f style='display:flex;width:300px'><div id=a style='width:100px'>a</div>"
                        u"<div id=b style='flex-grow:1'>b</div></div>";

// Every change below raises exactly one of the two counters, which tells a real layout run from an
// answer out of the memo. The counters add up until StartRun, so the expected values depend on the
// order of the steps.
TEST(FlexMemo, FuseZeroAnswersAnUnchangedRepeat) {
  TLaidOut d(kFlex);
  // With a fuse of 0 the second identical call is already answered. With the default fuse it would
  // run.
  d.D()->SetFlexMemoFuse(0);
  d.StartRun();
  TFlow* f = d.F(u"f");
  EXPECT_TRUE(CalcFlexLinesMemo(f, false));
  EXPECT_TRUE(CalcFlexLinesMemo(f, false));
  EXPECT_EQ(d.D()->FlexLineRuns, 1);
  EXPECT_EQ(d.D()->FlexLineRunsSkipped, 1);
  // Stamping has to be on before the update below, because the moved stamp is what tells the memo
  // that the content changed.
  EXPECT_TRUE(d.D()->StampingOn);
  // A box inside is updated: the container's stamp moves and the layout runs again.
  d.E(u"a")->UpdateOwnBlock(false, false);
  CalcFlexLinesMemo(f, false);
  EXPECT_EQ(d.D()->FlexLineRuns, 2);
  EXPECT_EQ(d.D()->FlexLineRunsSkipped, 1);
  // Any changed input runs it again too.
  d.E(u"f")->InnerWidth = 250;
  CalcFlexLinesMemo(f, false);
  EXPECT_EQ(d.D()->FlexLineRuns, 3);
  EXPECT_NEAR(d.E(u"b")->CalcWidth(), 150, 0.01) << "the layout saw the new width";
  CalcFlexLinesMemo(f, true);
  EXPECT_EQ(d.D()->FlexLineRuns, 4) << "measuring is another input";
  // A new layout run forgets the memo.
  d.StartRun();
  // The arguments equal those of the call before, so the new run alone explains why the layout
  // runs again.
  CalcFlexLinesMemo(f, true);
  EXPECT_EQ(d.D()->FlexLineRuns, 1);
  EXPECT_EQ(d.D()->FlexLineRunsSkipped, 0);
}

// -1 is how an unset fuse reads, and a negative value is stored as unset: -5 reads back as -1.
TEST(FlexMemo, FuseReadsBackAndDefaults) {
  TLaidOut d(kFlex);
  EXPECT_EQ(d.D()->FlexMemoFuse(), -1);
  d.D()->SetFlexMemoFuse(7);
  EXPECT_EQ(d.D()->FlexMemoFuse(), 7);
  d.D()->SetFlexMemoFuse(-5);
  EXPECT_EQ(d.D()->FlexMemoFuse(), -1);
  // Unset, the 200000 default holds: repeats run.
  d.StartRun();
  for (int i = 0; i < 3; ++i) CalcFlexLinesMemo(d.F(u"f"), false);
  EXPECT_EQ(d.D()->FlexLineRuns, 3);
  EXPECT_EQ(d.D()->FlexLineRunsSkipped, 0);
}

// Two separate switches hold the memo back, and each is tried with the other one in its permitting
// state.
TEST(FlexMemo, NeverAnswersWhilePagedOrOutsideALayoutRun) {
  TLaidOut d(kFlex);
  d.D()->SetFlexMemoFuse(0);
  d.StartRun();
  // Set after StartRun, which would otherwise have turned FlexMemoOn off too and hidden which of
  // the two refuses.
  d.D()->Paged = true;
  for (int i = 0; i < 3; ++i) CalcFlexLinesMemo(d.F(u"f"), false);
  EXPECT_EQ(d.D()->FlexLineRuns, 3);
  d.D()->Paged = false;
  d.D()->FlexMemoOn = false;
  for (int i = 0; i < 2; ++i) CalcFlexLinesMemo(d.F(u"f"), false);
  // The three paged calls plus these two, as the counter is not cleared in between.
  EXPECT_EQ(d.D()->FlexLineRuns, 5);
  EXPECT_EQ(d.D()->FlexLineRunsSkipped, 0);
}

// The memo changes no result: a document laid out with the fuse at 0 (the memo answering
// wherever it may) has the geometry of one laid out without it.
TEST(FlexMemo, SameGeometryWithTheMemo) {
  // Nested rows and a column make inner containers be laid out as part of outer ones. The box s
  // takes 100 px of 400, p grows to 300, and in it r gets the 250 px beside q.
  const char16_t* html = u"<div id=o style='display:flex;width:400px'><div id=p style='flex-grow:1;display:flex'>"
                         u"<div id=q style='width:50px'>q</div><div id=r style='flex-grow:2'>rr rr</div></div>"
                         u"<div id=s style='width:100px;display:flex;flex-direction:column'>s<div id=t>t</div></div>"
                         u"</div>";
  TLaidOut plain(html);
  TLaidOut memo(html);
  memo.D()->SetFlexMemoFuse(0);
  // The constructor laid the document out before the fuse was set, so a second layout is needed
  // for the memo to take part.
  memo.D()->CalcSize(800, 600);
  EXPECT_EQ(memo.D()->FlexMemoOn, false) << "the driver clears the flag after the run";
  // Without flex runs the comparison below would prove nothing about the memo.
  EXPECT_GT(memo.D()->FlexLineRuns, 0);
  for (const char16_t* id : {u"o", u"p", u"q", u"r", u"s", u"t"}) {
    const TRectF a = plain.E(id)->OuterRect, b = memo.E(id)->OuterRect;
    EXPECT_EQ(a.Left, b.Left) << ElementU8(id);
    EXPECT_EQ(a.Top, b.Top) << ElementU8(id);
    EXPECT_EQ(a.Right, b.Right) << ElementU8(id);
    EXPECT_EQ(a.Bottom, b.Bottom) << ElementU8(id);
  }
}

// One call takes a single new number from the document and writes it to each ancestor up to the
// document, leaving out the element it starts from.
TEST(StampContainers, EveryContainerTakesTheNewStamp) {
  TLaidOut d(u"<div id=x><div id=y><div id=z>z</div></div></div>");
  const int64_t before = d.D()->ContentStamp;
  StampContainers(d.E(u"z"));
  EXPECT_EQ(d.D()->ContentStamp, before + 1);
  EXPECT_EQ(d.E(u"y")->ContentStamp, before + 1);
  EXPECT_EQ(d.E(u"x")->ContentStamp, before + 1);
  // The qualified name reads the stamp the document carries as an element, apart from the
  // document's own counter checked above.
  EXPECT_EQ(d.D()->TElement::ContentStamp, before + 1);
  EXPECT_NE(d.E(u"z")->ContentStamp, before + 1) << "not the element itself";
}

TEST(RecalcBoxWidth, InlineBlockTakesItsMaxContentAndKeepRightHolds) {
  TLaidOut d(u"<div style='width:30px'><div id=ib style='display:inline-block'>abc def</div></div>");
  TElement* e = d.E(u"ib");
  // A wrong width is planted so that the 56 below must come from a new calculation. It is seven
  // characters of 8 px.
  e->InnerWidth = 5;
  RecalcBoxWidth(e);
  EXPECT_EQ(e->InnerWidth, 56) << "the max-content width, not the 30 px the container offers";
  EXPECT_EQ(e->CalcWidth(), 56);
  // An edge far from the natural width: with the flag set the box keeps its right side and comes
  // out 300 px wide instead of 56.
  e->OuterRect.Right = e->OuterRect.Left + 300;
  e->FKeepBoxRight = true;
  RecalcBoxWidth(e);
  EXPECT_EQ(e->CalcWidth(), 300);
  EXPECT_FALSE(e->FKeepBoxRight) << "one-shot";
  // The flag was used up by the call before, so the same call now returns to the content width.
  RecalcBoxWidth(e);
  EXPECT_EQ(e->CalcWidth(), 56);
}

// A flex container laid out unpaged, then asked to fit on a page whose bottom lies
// Below px under its content end.
struct TFitCase {
  const char* Name;
  // How far the content end lies past the page bottom, in pixels. 0 means they meet.
  float Below;
  bool Kept;
};

// Carries no state of its own. The instantiated cases run as Flex/FlexFit, apart from the plain
// FlexFit tests further down.
class FlexFit : public testing::TestWithParam<TFitCase> {};

TEST_P(FlexFit, KeptWithinHalfAPixel) {
  const TFitCase& c = GetParam();
  TLaidOut d(u"<div id=f style='display:flex;width:300px'><div id=a style='height:40px'>a</div>"
             u"<div>b</div></div>");
  THtDocument* doc = d.D();
  TFlow* f = d.F(u"f");
  // The fit relies on the unpaged layout from the constructor having recorded a content bottom.
  ASSERT_TRUE(f->FlexBottomSet);
  f->FirstNonPrintedBlock = f->FirstBlock;
  doc->Paged = true;
  doc->PageHeightPixels = 1000;
  // The item is 40 px high, so 0.5 gives a bottom of 39.5 and is kept, while 0.7 gives 39.3 and is
  // dropped.
  doc->FPageBottom = 40 - c.Below;
  // A state the attempt must put back when it drops its layout.
  f->Lines.assign(3, THtLineInfo());
  // These values differ from what the layout produces, so finding them afterwards shows a restore
  // and not a coincidence.
  f->Line = 2;
  f->CurY = 77;
  f->ContentBottom = 88;
  bool result = false;
  // Starts at neither expected value, so both outcomes prove that the call wrote it: -1 when the
  // fit is kept, 40 when it is dropped.
  float needed = 0;
  EXPECT_EQ(FlexFitOnPage(f, false, result, &needed), c.Kept);
  EXPECT_EQ(needed, c.Kept ? -1 : 40) << "the unpaged height of a dropped fit";
  EXPECT_EQ(doc->FlexFitTried, 1);
  EXPECT_EQ(doc->FlexFitKept, c.Kept ? 1 : 0);
  EXPECT_TRUE(doc->Paged);
  // The fit lays out with paging suspended, and the nesting count must be level again whether the
  // layout is kept or not.
  EXPECT_EQ(doc->UnpagedFitDepth, 0);
  if (c.Kept) {
    EXPECT_TRUE(result);
    // The single line of the kept layout replaces the three planted ones.
    EXPECT_EQ(f->LineCount(), 1);
    EXPECT_EQ(f->ContentBottom, 40);
    // The page now counts as having content, which lets later containers wait for the next page.
    EXPECT_TRUE(doc->PageHasBlockContent);
  } else {
    EXPECT_EQ(f->LineCount(), 3);
    EXPECT_EQ(f->Line, 2);
    EXPECT_EQ(f->CurY, 77);
    EXPECT_EQ(f->ContentBottom, 88);
  }
  doc->Paged = false;
}

// The half pixel itself still fits, so the limit is inclusive.
const TFitCase kFitCases[] = {{"fits exactly", 0, true}, {"half a pixel below", 0.5f, true},
                              {"0.7 px below", 0.7f, false}, {"far below", 20, false}};

INSTANTIATE_TEST_SUITE_P(Flex, FlexFit, testing::ValuesIn(kFitCases), CaseName<TFitCase>);

TEST(FlexFit, RefusedOutsidePagingAndForPositionedOwners) {
  TLaidOut d(u"<div id=f style='display:flex;width:300px'><div>a</div></div>"
             u"<div id=g style='display:flex;width:300px;float:left'><div>a</div></div>");
  // Starts true so that the refusal is seen to write false.
  bool result = true;
  EXPECT_FALSE(FlexFitOnPage(d.F(u"f"), false, result));
  EXPECT_FALSE(result);
  d.D()->Paged = true;
  // The page has far more room than either container needs, so the refusals below cannot come from
  // height.
  d.D()->FPageBottom = 1000;
  d.D()->PageHeightPixels = 1000;
  d.F(u"g")->FirstNonPrintedBlock = d.F(u"g")->FirstBlock;
  EXPECT_FALSE(FlexFitOnPage(d.F(u"g"), false, result)) << "floated";
  // The container f is neither floated nor too tall, which leaves the spent work as the reason.
  d.D()->FitWork = 300001;
  d.F(u"f")->FirstNonPrintedBlock = d.F(u"f")->FirstBlock;
  EXPECT_FALSE(FlexFitOnPage(d.F(u"f"), false, result)) << "work spent";
  // A refusal comes before the attempt is counted, so the counter tells tried fits from those
  // ruled out.
  EXPECT_EQ(d.D()->FlexFitTried, 0);
  d.D()->Paged = false;
}

// --- flex containers in paged output

// The text records of every page as "page:text@left,top", a sheet of 384 x 288 px with
// 15 px margins (258 px of body).
std::string PagedText(const String& Html) {
  TTextRunsDocument d(Html);
  THtMetaCanvas canvas;
  // The canvas is declared after the document and destroyed before it, so the pointer must be
  // cleared once the pages are made.
  d.Doc.Doc->Surface = &canvas;
  // The sheet is given in millimetres: 101.6 is 4 inches or 384 px at 96 px per inch, and 76.2 is
  // 3 inches or 288 px.
  d.Doc.Doc->GeneratePagesForPrint(101.6f, 76.2f, false, 0);
  d.Doc.Doc->Surface = nullptr;
  std::string out;
  for (int32_t p = 0; p < canvas.PageCount(); ++p) {
    auto* page = dynamic_cast<THtPageMeta*>(canvas.GetPage(p));
    // A page of another type casts to null and is skipped, as are records that are not text. Pages
    // are numbered from 1 in the output, and coordinates lose their fraction.
    for (int32_t j = 0; page && j < page->Meta->Count(); ++j)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(page->Meta->GetRec(j)))
        out += (out.empty() ? "" : " ") + std::to_string(p + 1) + ":" + platform::StringToUtf8(t->Text) + "@" +
               std::to_string(int(t->R.Left)) + "," + std::to_string(int(t->R.Top));
  }
  return out;
}

struct TPagedFlexCase {
  const char* Name;
  const char16_t* Html;
  // Expected records in recording order, which need not be reading order: in the reversed column
  // C1 comes first although it stands below C2.
  const char* Text;
};

class PagedFlex : public testing::TestWithParam<TPagedFlexCase> {};

// A document paged from the start (as a conversion to PDF is) keeps its flex rows.
TEST_P(PagedFlex, ItemsKeepTheirRow) { EXPECT_EQ(PagedText(GetParam().Html), GetParam().Text); }

// The positions follow from 8 px characters and 20 px lines: a two-letter item is 16 px wide, so
// the next one starts at 16, and a block after a one-line row starts at 20.
const TPagedFlexCase kPagedFlexCases[] = {
    {"row at the top", u"<body style='margin:0'><div style='display:flex'><div>F1</div><div style='flex:1'>F2</div>"
                       u"</div><div>after</div></body>",
     "1:F1@0,0 1:F2@16,0 1:after@0,20"},
    {"row under a block", u"<body style='margin:0'><div style='height:100px'>top</div><div style='display:flex'>"
                          u"<div style='width:50px;height:40px'>F1</div><div>F2</div></div></body>",
     "1:top@0,0 1:F1@0,100 1:F2@50,100"},
    // 28 px are left under the block: the 40 px row starts the next page whole.
    {"row past the page bottom", u"<body style='margin:0'><div style='height:230px'>top</div>"
                                 u"<div style='display:flex'><div style='height:40px'>F1</div><div>F2</div></div>"
                                 u"<div>after</div></body>",
     "1:top@0,0 2:F1@0,0 2:F2@16,0 2:after@0,40"},
    {"column", u"<body style='margin:0'><div style='display:flex;flex-direction:column-reverse;width:100px'>"
               u"<div>C1</div><div>C2</div></div></body>",
     "1:C1@0,20 1:C2@0,0"},
};

INSTANTIATE_TEST_SUITE_P(Flex, PagedFlex, testing::ValuesIn(kPagedFlexCases), CaseName<TPagedFlexCase>);

TEST(FlexFit, WaitsForTheNextPageOnlyWhenAWholePageHoldsIt) {
  TLaidOut d(u"<div id=f style='display:flex;width:300px'><div style='height:40px'>a</div></div>");
  THtDocument* doc = d.D();
  TFlow* f = d.F(u"f");
  f->FirstNonPrintedBlock = f->FirstBlock;
  doc->Paged = true;
  doc->Page = 0;
  doc->PageHeightPixels = 100;
  // Two margins of 10 leave 80 px of the 100 px page, so 80 can wait for a whole page and 81
  // cannot.
  doc->PageMargins[0] = doc->PageMargins[2] = 10;
  doc->PageHasBlockContent = doc->PageHasInlineContent = false;
  EXPECT_FALSE(WaitForNextPage(f, 40)) << "the first content of a page stays";
  // From here on the page is no longer empty, so the height decides.
  doc->PageHasBlockContent = true;
  EXPECT_FALSE(WaitForNextPage(f, 81)) << "taller than the page body";
  // Planted so that the reset of the position can be seen below.
  f->CurY = 12;
  EXPECT_TRUE(WaitForNextPage(f, 80));
  // The range to print ends where it starts, so the whole container is left for the next page.
  EXPECT_EQ(f->LastBlocktoPrint, f->FirstNonPrintedBlock);
  // The element must not count as drawn while its content is still to come.
  EXPECT_FALSE(d.E(u"f")->HasFlag(efCompletelyDrawn));
  EXPECT_EQ(f->LineCount(), 1);
  EXPECT_EQ(f->CurY, 0);
  EXPECT_EQ(f->ContentBottom, 0);
  doc->Paged = false;
}

// --- seen text

class SeenText : public testing::Test {
 protected:
  SeenText() {
    Canvas = std::make_unique<THtMetaCanvas>();
    // Opens the first page, which the tests then reach as page 0.
    Canvas->BeginPaging(210, 297, 96, coPortrait);
    Doc.Doc->Surface = Canvas.get();
  }
  // The canvas is declared last and destroyed first, so the document must let go of it before the
  // members go.
  ~SeenText() override { Doc.Doc->Surface = nullptr; }

  // The cast is unchecked and relies on the pages of this canvas being THtPageMeta.
  THtMetaList* Page(int32_t I) { return static_cast<THtPageMeta*>(Canvas->GetPage(I))->Meta.get(); }
  void Text(THtMetaList* L, const String& S, const TRectF& R) {
    L->Add(new THtMetaTextRec(S, R, Runs.Fonts.GetFont(u"Arial", 10, {}), THtTextStyle()));
  }

  // Declared before Doc, which is a reference into it and is bound in this order.
  TTextRunsDocument Runs{u"<p>x</p>"};
  TTestDocument& Doc = Runs.Doc;
  std::unique_ptr<THtMetaCanvas> Canvas;
};

TEST_F(SeenText, CountsVisibleCharacters) {
  Text(Page(0), u"a b", {0, 0, 30, 10});
  EXPECT_EQ(Doc.Doc->SeenTextLength(), 2);
  // Controls, no-break spaces and zero-width spaces are not seen.
  Text(Page(0), u"\t\u00A0c\u200Bd\u0001", {0, 20, 30, 30});
  // The letters c and d add two to the earlier two. The escape takes four hex digits, so the d
  // after it is a character of its own.
  EXPECT_EQ(Doc.Doc->SeenTextLength(), 4);
  Canvas->NewPage(coPortrait);
  Text(Page(1), u"xyz", {0, 0, 30, 10});
  EXPECT_EQ(Doc.Doc->SeenTextLength(), 7) << "summed over pages";
}

// The expected sum is made of beside, moved and free. Each word left out fails against the clip's
// top or bottom edge.
TEST_F(SeenText, ClipsAndTransforms) {
  THtMetaList* p = Page(0);
  p->Add(new THtMetaStateRec(true));
  // The clip covers 100 to 200 vertically. A record ending at 99 or starting at 201 misses it, and
  // one reaching in by 0.4 px does not count either. The record beside it horizontally is counted,
  // since its vertical range lies inside.
  p->Add(new THtMetaClipRec({0, 100, 200, 200}, nullptr));
  Text(p, u"above", {0, 50, 100, 99});
  Text(p, u"below", {0, 201, 100, 220});
  Text(p, u"touch", {0, 90, 100, 100.4f});
  Text(p, u"beside", {300, 150, 400, 170});
  // Moved down by 100 into the clip.
  THtMatrixData down = HtIdentityMatrix();
  // The translation carries the range 50 to 70 to 150 to 170, so the record must be tested after
  // the matrix is applied.
  down.Translate(0, 100);
  p->Add(new THtMetaMatrixRec(down));
  Text(p, u"moved", {0, 50, 100, 70});
  // Restoring drops the clip and the matrix together. With the clip still in force the text at the
  // top would be lost.
  p->Add(new THtMetaStateRec(false));
  // The clip is gone after the restore.
  Text(p, u"free", {0, 0, 100, 10});
  EXPECT_EQ(Doc.Doc->SeenTextLength(), 6 + 5 + 4);
}

TEST(SeenTextNoSurface, IsZero) {
  TTestDocument d(u"<p>x</p>");
  // With no canvas there are no recorded pages, and the count must be 0 without touching the null
  // surface.
  d.Doc->Surface = nullptr;
  EXPECT_EQ(d.Doc->SeenTextLength(), 0);
}

}  // namespace
}  // namespace vyk::tests
