// The paging driver onto a recording canvas: the sheet it settles, the pages it makes and
// when it stops, and the error that ends a run that would not.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htmlcss/DrawnMarkLog.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk::tests {
namespace {

// Each page starts with every node of the document marked completely drawn; after the
// first page only the nodes whose mark went, or that came into the tree, are marked
// again. A node hung on the tree but in no child list (as generated boxes are) is left
// as the walk down the child lists leaves it.
TEST(Paging, EveryPageStartsWithTheWholeTreeMarkedDrawn) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(5) + u"<div id=hidden style='display:none'><span id=inner></span></div>");
  TElement* hidden = doc.ById(u"hidden");
  TElement* inner = doc.ById(u"inner");
  auto* early = new TElement();  // made before paging, put into the tree after the first page
  doc.Doc->BeginPaging(kSheetW, kSheetH, false, 0);
  ASSERT_TRUE(doc.Doc->NextPage(0));
  ASSERT_TRUE(inner->HasFlag(efCompletelyDrawn));
  inner->SetFlag(efCompletelyDrawn, false);
  auto* fresh = new TElement();
  hidden->Add(fresh);
  hidden->Add(early);
  early->SetFlag(efCompletelyDrawn, false);  // as it was made
  auto* hung = new TElement();
  hung->SetParent(hidden);
  ASSERT_TRUE(doc.Doc->NextPage(0));
  EXPECT_TRUE(inner->HasFlag(efCompletelyDrawn));
  EXPECT_TRUE(fresh->HasFlag(efCompletelyDrawn));
  EXPECT_TRUE(early->HasFlag(efCompletelyDrawn));
  EXPECT_FALSE(hung->HasFlag(efCompletelyDrawn)) << "no walk down the child lists reaches it";
  // Taken out again, a node keeps what it has; one cleared meanwhile is marked once it is
  // back in the tree.
  hidden->GetNodes()->RemoveItem(fresh);
  fresh->SetFlag(efCompletelyDrawn, false);
  doc.Doc->NextPage(0);
  EXPECT_FALSE(fresh->HasFlag(efCompletelyDrawn));
  hidden->Add(fresh);
  doc.Doc->EndPaging();
  delete hung;
  // The next run starts with the whole walk again.
  fresh->SetFlag(efCompletelyDrawn, false);
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_TRUE(fresh->HasFlag(efCompletelyDrawn));
}

TEST(Paging, LoggedNodesAreFoundInLongListsFromWhereTheLastPageLeftOff) {
  // The check that a logged node is still in its parent's list searched the list from the
  // front on every page: a long body cost its length times its pages.
  constexpr int32_t kBlocks = 400;
  String blocks;
  for (int32_t i = 0; i < kBlocks; ++i) blocks += u"<div style='height:50px'>x</div>";
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'>" + blocks + u"</body>");
  const int64_t start = HtDrawnMarkSearchSteps;
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const int32_t pages = doc.Canvas.PageCount();
  ASSERT_GE(pages, kBlocks / 6);
  EXPECT_LE(HtDrawnMarkSearchSteps - start, 20 * pages);
  for (int32_t i = 0; i < kBlocks; i += 37)
    EXPECT_TRUE(TElement::From(doc.Doc->Body()->ChildNodes(i))->HasFlag(efCompletelyDrawn)) << i;
}

// Out-of-flow boxes are placed after each page's pass. Those of the blocks finished on
// earlier pages were placed again on every page: a document of n such blocks cost n
// times its pages. They are passed over now, and stay where a full placing puts them.
TEST(Paging, OutOfFlowBoxesOfFinishedBlocksAreNotPlacedAgainOnEveryPage) {
  for (const int32_t blocks : {100, 400}) {
    String body;
    for (int32_t i = 0; i < blocks; ++i)
      body += u"<div style='position:relative; height:50px'><span style='position:absolute; left:7px; top:" +
              platform::AsciiToString(std::to_string(i % 9)) + u"px'>x</span>" +
              u"<i style='position:relative; left:3px'>y</i></div>";
    TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'>" + body + u"</body>");
    const int64_t start = HtOutOfFlowSteps;
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    const int64_t steps = HtOutOfFlowSteps - start;
    const int32_t pages = doc.Canvas.PageCount();
    ASSERT_GE(pages, blocks / 6) << blocks;
    // Each page looks at its own blocks and their boxes, and at the parents on the way.
    EXPECT_LE(steps, 4 * blocks + 10 * pages) << blocks << " blocks, " << pages << " pages";
    std::vector<TRectF> placed;
    for (int32_t i = 0; i < blocks; ++i)
      placed.push_back(TElement::From(doc.Doc->Body()->ChildNodes(i)->ChildNodes(0))->BorderRect());
    doc.Doc->PositionOutOfFlow();
    for (int32_t i = 0; i < blocks; i += 7) {
      const TRectF again = TElement::From(doc.Doc->Body()->ChildNodes(i)->ChildNodes(0))->BorderRect();
      EXPECT_EQ(again.Left, placed[size_t(i)].Left) << i;
      EXPECT_EQ(again.Top, placed[size_t(i)].Top) << i;
    }
  }
}

// Each section drawn for the first time looked for itself along the whole chain of the
// sections before it (to never link into a loop): a document of n sections, a PDF
// reader's pages among them, walked n times n links. Only a section drawn before can be
// on the chain.
TEST(Paging, ASectionDrawnForTheFirstTimeDoesNotWalkTheChain) {
  String body;
  for (int32_t i = 0; i < 300; ++i) body += u"<doc-section margins='0 0 0 0'></doc-section><div style='height:250px'>x</div>";
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'>" + body + u"</body>");
  const int64_t start = HtSectionChainSteps;
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  ASSERT_GE(doc.Canvas.PageCount(), 250);
  EXPECT_LE(HtSectionChainSteps - start, 300);
  // Each section still links to the one before it.
  for (int32_t i = 2; i < 600; i += 2 * 37) {
    auto* section = static_cast<TPageBreakElement*>(TElement::From(doc.Doc->Body()->ChildNodes(i)));
    EXPECT_EQ(section->FPrevSection, TElement::From(doc.Doc->Body()->ChildNodes(i - 2))) << i;
  }
}

TEST(Paging, BlocksFillPagesOneAfterTheOther) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(5));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.Canvas.PageCount(), 3);
  EXPECT_EQ(doc.Doc->Page, 2);
  // Each page's content starts at its top margin.
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 11@115", "12@15 13@115", "14@15"}));
  EXPECT_EQ(doc.Doc->PageWidthPixels, 384);
  EXPECT_EQ(doc.Doc->PageHeightPixels, 288);
  EXPECT_EQ(doc.Doc->ClientHeight, 258);
}

// Blocks of text through the real line breaker and its paged placement: every block
// lands whole on one page, in order.
TEST(Paging, TheLineBreakerMovesTextBlocksThatCrossThePageBottom) {
  String html = u"<body style='margin:0'>";
  for (int32_t i = 0; i < 12; ++i)
    html += platform::Utf8ToString("<div style='font-size:40px; line-height:50px; background: rgb(" +
                                   std::to_string(10 + i) + ",0,0)'>x</div>");
  TPagedDocument doc(html + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  // 258 px of page hold five 50 px lines; the sixth would end at 300.
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 11@65 12@115 13@165 14@215",
                                                        "15@15 16@65 17@115 18@165 19@215", "20@15 21@65"}));
}

// An inline box broken across pages paints its pieces on every page it has lines on,
// each page's pieces only (the lines laid out for other pages are not this page's).
TEST(Paging, AnInlineBoxBrokenAcrossPagesPaintsItsPiecesOnEachPage) {
  String words;
  for (int32_t i = 0; i < 24; ++i) words += u"xx ";
  TPagedDocument doc(u"<body style='margin:0'><div style='height:150px; background: rgb(10,0,0)'></div>"
                     u"<div style='font-size:40px; line-height:50px'>s <span style='background: rgb(77,0,0)'>" +
                     words + u"</span> e</div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  // 258 px of page: two 50 px lines under the 150 px block, the rest on the next page;
  // each piece is the text's content area on its line.
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 77@167 77@217", "77@17 77@67"}));
}

// Paging plain text leaves its marks on no element: the records for marks, layers and
// listeners are made only for the elements that get one, here the body's layer list as
// a stacking context.
TEST(Paging, PlainTextPagesWithoutRareData) {
  String html = u"<body style='margin:0'>";
  for (int32_t i = 0; i < 12; ++i) html += u"<div style='font-size:40px; line-height:50px'>x <b>y</b></div>";
  TPagedDocument doc(html + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  ASSERT_EQ(doc.Canvas.PageCount(), 3);
  int32_t elements = 0;
  for (THtNode* n = doc.Doc->NextNode(); n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    if (!e) continue;
    ++elements;
    EXPECT_EQ(e->HasElementRareData(), e->HasFlag(efStackingContext)) << platform::StringToUtf8(e->Tag());
    EXPECT_FALSE(e->HasNodeRareData()) << platform::StringToUtf8(e->Tag());
    EXPECT_EQ(e->PagingMarks().FMarginBreakPage, 0);
  }
  EXPECT_TRUE(doc.Doc->BodyElement->HasElementRareData());
  EXPECT_EQ(doc.Doc->BodyElement->ElementRareData().FZLayers, (std::vector<int32_t>{0}));
  EXPECT_GT(elements, 36);
}

// While lines are built only atomic, floating and out-of-flow boxes take the processed
// mark, and only elements that are no text get generated boxes: the preparation of a
// layout pass leaves text's first blocks and rare records alone. Checked after the
// screen layout and after every page, with boxes of each kind taking the mark.
TEST(Paging, TextRunsNeverTakeTheProcessedMark) {
  String html = u"<style>q::before{content:'<'} q::after{content:'>'}</style><body style='margin:0'>";
  for (int32_t i = 0; i < 8; ++i)
    html += u"<p style='font-size:20px'>a <span style='display:inline-block'>b</span> c<br>d<wbr>e "
            u"<span style='float:left;width:20px'>f</span> <span style='position:absolute'>g</span> "
            u"<q>h</q> <span style='position:relative;top:2px'>i</span><img width=9 height=9> j</p>"
            u"<pre>k\n l</pre><table><tr><td>m</td></tr></table>";
  TPagedDocument doc(html + u"</body>");
  int32_t texts = 0, marked = 0;
  const auto check = [&](const char* When) {
    for (THtNode* n = doc.Doc->NextNode(); n; n = n->NextNode()) {
      TElement* e = TElement::From(n);
      if (!e) continue;
      const bool text = HtAsTextElement(e) != nullptr;
      for (int32_t i = 0; i < e->LineBlocks.Count(); ++i) {
        const bool processed = e->LineBlocks.GetBlock(i)->Flags.Contains(trfProcessed);
        if (text) {
          EXPECT_FALSE(processed) << When << " " << platform::StringToUtf8(e->Content());
        } else if (processed) {
          ++marked;
        }
      }
      if (text) {
        ++texts;
        EXPECT_FALSE(e->HasNodeRareData() && (e->Before() || e->After())) << When;
      }
    }
  };
  doc.Doc->CalcSize(384, 288);
  check("screen");
  doc.Doc->BeginPaging(kSheetW, kSheetH, false, 0);
  check("begin");
  int32_t pages = 0;
  while (doc.Doc->NextPage(0) && ++pages < 40) check("page");
  doc.Doc->EndPaging();
  EXPECT_GT(pages, 2);
  EXPECT_GT(texts, 100);
  EXPECT_GT(marked, 10);
}

// Empty blocks of a set height through the real line breaker: nothing in them can split,
// so the block crossing the page bottom moves to the next page whole; one taller than a
// page stays where it starts and is cut.
TEST(Paging, EmptyBlocksCrossingThePageBottomMoveWhole) {
  TPagedDocument doc(Blocks(5));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 11@115", "12@15 13@115", "14@15"}));
  TPagedDocument tall(u"<body style='margin:0'><div style='height:50px; background: rgb(1,0,0)'></div>"
                      u"<div style='height:700px; background: rgb(2,0,0)'></div></body>");
  tall.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(Colours(tall.PageFills()[0]), "1 2");
}

// A page that holds only empty boxes is no empty page: the text after them still gets its
// page.
TEST(Paging, APageOfEmptyBoxesDoesNotEndPaging) {
  String html = Blocks(5);
  html.resize(html.size() - 7);  // "</body>"
  TPagedDocument doc(html + u"<div style='height:20px; background: rgb(30,0,0)'>z</div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 11@115", "12@15 13@115", "14@15 30@115"}));
  EXPECT_EQ(doc.PageTexts(), (std::vector<std::string>{"", "", "z"}));
}

// Blocks of a set height with a line of text: the one crossing the page bottom shows its
// first 58 px and its text there, and the other 42 px, without its text again, at the
// top of the next page.
TEST(Paging, ASetHeightCrossingThePageBottomGoesOnOnTheNextPage) {
  String html = u"<body style='margin:0'>";
  for (int32_t i = 0; i < 5; ++i)
    html += platform::Utf8ToString("<div style='height:100px; background: rgb(" + std::to_string(10 + i) + ",0,0)'>" +
                                   std::string(1, char('a' + i)) + "</div>");
  TPagedDocument doc(html + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@15 11@115 12@215", "12@15 13@57 14@157"}));
  EXPECT_EQ(doc.PageTexts(), (std::vector<std::string>{"a|b|c", "d|e"}));
}

// A sheet linked from a file beside the document sizes the root on screen, and its print
// rule does once the document pages (em on the root counts from the initial 16 px).
TEST(Paging, ALinkedSheetSizesTheRootForPrint) {
  HtGlobal();
  ::tests::TempDir dir;
  std::filesystem::create_directories(dir / "assets");
  ::tests::WriteFileText(dir / "assets" / "style.css",
                         "html { font-size: 10px } @media print { html { height: auto; font-size: .75em } }");
  ::tests::WriteFileText(dir / "page.html",
                         "<html><head><link rel=stylesheet href=\"assets/style.css\"></head><body><p id=p>x</p></body></html>");
  THtDocument doc;
  THtMetaCanvas canvas;
  doc.LoadfromFile(platform::Utf8ToString((dir / "page.html").string()));
  TElement* root = nullptr;
  for (THtNode* n = &doc; n && !root; n = n->NextNode())
    if (n->Tag() == u"html") root = TElement::From(n);
  ASSERT_TRUE(root && root->BaseStyle());
  EXPECT_FLOAT_EQ(root->BaseStyle()->FontSize().FValue, 10);
  doc.Surface = &canvas;
  doc.GeneratePagesForPrint(210, 297, false, 0);
  doc.Surface = nullptr;
  EXPECT_FLOAT_EQ(root->BaseStyle()->FontSize().FValue, 12);
  EXPECT_FLOAT_EQ(doc.BodyElement->BaseStyle()->FontSize().FValue, 12);
}

TEST(Paging, PageRuleMarginsMoveTheCut) {
  TBlockPager pager;
  // 258 px between the default margins hold two 90 px blocks, the whole sheet three.
  TPagedDocument framed(Blocks(5, 90));
  framed.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(framed.PageFills(), (std::vector<std::string>{"10@15 11@105", "12@15 13@105", "14@15"}));
  TPagedDocument doc(u"<style>@page { margin: 0 }</style>" + Blocks(5, 90));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"10@0 11@90 12@180", "13@0 14@90"}));
}

TEST(Paging, OneFittingDocumentMakesOnePage) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(2));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.Canvas.PageCount(), 1);
  EXPECT_TRUE(doc.Doc->HasFlag(efCompletelyDrawn));
  EXPECT_TRUE(doc.Doc->FFootNoteCarry.empty());
}

TEST(Paging, SheetFromSectionsRulesAndCaller) {
  struct TCase {
    const char16_t* Html;
    TCSSOrientation Orientation;
    float CallerW, CallerH;
    float W, H;
  };
  const TCase cases[] = {
      {u"<p>x</p>", coDefault, 0, 0, 210, 297},
      {u"<p>x</p>", coLandscape, 0, 0, 297, 210},
      {u"<p>x</p>", coLandscape, 210, 297, 297, 210},
      // The caller's size wins over the document's own.
      {u"<doc-section size='A5'></doc-section>", coDefault, 100, 150, 100, 150},
      {u"<doc-section size='A5 landscape'></doc-section>", coDefault, 0, 0, 210, 148},
      {u"<style>@page { size: letter }</style>", coDefault, 0, 0, 215.9f, 279.4f},
  };
  for (const TCase& c : cases) {
    TPagedDocument doc(c.Html);
    doc.Doc->FOrientation = c.Orientation;
    doc.Doc->BeginPaging(c.CallerW, c.CallerH, false, 0);
    EXPECT_NEAR(doc.Doc->PageWidthMM, c.W, 0.01) << ElementU8(c.Html);
    EXPECT_NEAR(doc.Doc->PageHeightMM, c.H, 0.01) << ElementU8(c.Html);
    EXPECT_EQ(doc.Doc->Page, -1);
    EXPECT_TRUE(doc.Doc->Paged);
    EXPECT_EQ(doc.Doc->Media, cmPrint);
    EXPECT_EQ(doc.Canvas.PageCount(), 1);
    doc.Doc->EndPaging();
  }
}

TEST(Paging, FitInOnePageShrinksTheFontScaleAtMostToHalf) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(1, 100000));
  doc.Doc->BeginPaging(kSheetW, kSheetH, true, 0);
  // 0.95 fourteen times: the first scale not above 0.5.
  EXPECT_NEAR(doc.Doc->FontScale, 0.48767f, 0.00001f);
  doc.Doc->EndPaging();

  TPagedDocument small(Blocks(1, 50));
  small.Doc->BeginPaging(kSheetW, kSheetH, true, 0);
  EXPECT_EQ(small.Doc->FontScale, 1);
  small.Doc->EndPaging();
}

TEST(Paging, RefusedFirstPageLeavesTheOpenedPageEmpty) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(5));
  std::vector<int32_t> asked;
  doc.Doc->OnNewPage = [&](THtDocument*, int32_t Page) {
    asked.push_back(Page);
    return false;
  };
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(asked, std::vector<int32_t>{0});
  EXPECT_EQ(doc.Canvas.PageCount(), 1);
  EXPECT_EQ(doc.PageFills(), std::vector<std::string>{""});
}

TEST(Paging, PageCountDigitsGrowOnTheTenthPage) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(20));
  std::vector<int32_t> digits;
  doc.Doc->OnNewPage = [&](THtDocument* D, int32_t) {
    digits.push_back(D->PageCountDigits);
    return true;
  };
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  ASSERT_EQ(doc.Canvas.PageCount(), 10);
  EXPECT_EQ(digits[8], 1);
  EXPECT_EQ(digits[9], 2);
}

TEST(Paging, TrailingPageWithoutContentIsDroppedOnlyWhenAsked) {
  for (const bool drop : {false, true}) {
    // The second pass places nothing.
    TBlockPager pager([](TFlow* F) {
      if (F->Owner->Document->Page == 1) F->Owner->Document->PageHasBlockContent = false;
    });
    TPagedDocument doc(Blocks(3));
    doc.Doc->DropTrailingContentlessPage = drop;
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    EXPECT_EQ(doc.Canvas.PageCount(), drop ? 1 : 2);
  }
}

TEST(Paging, PageCountPlaceholderIsReplacedWhenPagingEnds) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(5));
  doc.Doc->BeforeElementDraw = [&](TElement* E, const THtDrawInfo&) {
    if (E->GetAttribute(u"id") == u"b0" || E->GetAttribute(u"id") == u"b4") {
      THtTextStyle style;
      style.Color = 0xFF000000u;
      doc.Canvas.DrawString(u"page of $$|$#", TRectF{0, 0, 100, 20}, nullptr, style, 0, -1);
    }
  };
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < doc.Canvas.PageCount(); ++i) {
    auto* page = dynamic_cast<THtPageMeta*>(doc.Canvas.GetPage(i));
    for (int32_t j = 0; j < page->Meta->Count(); ++j)
      if (auto* t = dynamic_cast<THtMetaTextRec*>(page->Meta->GetRec(j))) texts.push_back(ElementU8(t->Text));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"page of 3", "page of 3"}));
}

// A run whose passes from the second page on claim content yet print nothing.
TEST(Paging, PagesWithoutProgressEndWithAnError) {
  TBlockPager pager([](TFlow* F) {
    THtDocument* d = F->Owner->Document;
    if (d->Page >= 1 && F->Owner == d->BodyElement) {
      F->LastBlocktoPrint = F->FirstBlocktoPrint;
      F->Owner->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
      d->PageHasBlockContent = true;
    }
  });
  TPagedDocument doc(Blocks(5));
  doc.Doc->PagerWitness = true;
  try {
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    FAIL() << "paging ended by itself";
  } catch (const platform::Exception& e) {
    EXPECT_NE(e.Message().find(u"made no progress on 3 pages in a row"), String::npos) << ElementU8(e.Message());
  }
  EXPECT_GE(doc.Doc->PagesWithoutProgress, 3);
  // Paging was closed: the pages made stay.
  EXPECT_FALSE(doc.Doc->FPageBoxMedia);
  // The second page repeats the first one's state, and so do the next two.
  EXPECT_EQ(doc.Canvas.PageCount(), 4);
}

// From the second page on, the body's flow claims content but stops at its block
// Page mod Period, so the pages go round a cycle of that many start blocks.
std::function<void(TFlow*)> CyclingBodyFlow(int32_t Period) {
  return [Period](TFlow* F) {
    THtDocument* d = F->Owner->Document;
    if (d->Page < 1 || F->Owner != d->BodyElement) return;
    THtLineBlock* stop = F->FirstBlock;
    for (int32_t i = d->Page % Period; i > 0 && stop; --i) stop = stop->NextBlock();
    F->LastBlocktoPrint = stop;
    F->Owner->SetFlag(efCompletelyDrawn, false, true, false, nullptr);
    d->PageHasBlockContent = true;
  };
}

// Runs whose passes from the second page on claim content while the body's flow goes
// round a cycle of start blocks (the first block, then the next ones, then the first
// again), so that no page repeats the page just before it.
TEST(Paging, PagesGoingRoundACycleEndWithAnError) {
  struct TCase {
    int32_t Period;
    int32_t Pages;  // the first page, one round to reach the cycle, then three repeats
  };
  for (const TCase c : {TCase{2, 6}, TCase{3, 7}, TCase{8, 12}}) {
    TBlockPager pager(CyclingBodyFlow(c.Period));
    TPagedDocument doc(Blocks(12));
    doc.Doc->PagerWitness = true;
    try {
      doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
      FAIL() << "paging ended by itself, period " << c.Period;
    } catch (const platform::Exception& e) {
      EXPECT_NE(e.Message().find(u"made no progress on 3 pages in a row"), String::npos) << ElementU8(e.Message());
    }
    EXPECT_EQ(doc.Canvas.PageCount(), c.Pages) << "period " << c.Period;
    // No page equalled the page before it: the witness counts none.
    EXPECT_EQ(doc.Doc->PagesWithoutProgress, 0) << "period " << c.Period;
  }
}

// A cycle longer than the pages remembered is left to the page cap.
TEST(Paging, ACycleLongerThanThePagesRememberedRunsToTheCap) {
  constexpr int32_t kPeriod = int32_t(THtDocument::kPagerCycleWindow) + 1;
  TBlockPager pager(CyclingBodyFlow(kPeriod));
  TPagedDocument doc(Blocks(12));
  doc.Doc->MaxPages = 40;
  try {
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    FAIL() << "paging ended by itself";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Paging stopped: the document needs more than 40 pages (page 40)");
  }
}

TEST(Paging, PageCapEndsARunWithAnError) {
  TBlockPager pager;
  TPagedDocument doc(Blocks(20));
  doc.Doc->MaxPages = 4;
  try {
    doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    FAIL() << "paging passed the cap";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Paging stopped: the document needs more than 4 pages (page 4)");
  }
  EXPECT_EQ(doc.Canvas.PageCount(), 4);
  // Under the cap the same document pages through.
  TPagedDocument again(Blocks(20));
  again.Doc->MaxPages = 10;
  EXPECT_NO_THROW(again.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0));
}

TEST(Paging, MediaSizesFollowThePageBox) {
  TPagedDocument doc(u"<p>x</p>");
  doc.Doc->DeviceWidth = 0;
  doc.Doc->BeginPaging(kSheetW, kSheetH, false, 0);
  EXPECT_TRUE(doc.Doc->FPageBoxMedia);
  EXPECT_EQ(doc.Doc->PagedMediaWidth(), 354);
  EXPECT_EQ(doc.Doc->PagedMediaHeight(), 258);
  EXPECT_EQ(doc.Doc->PagedMediaDeviceWidth(), 384);
  EXPECT_EQ(doc.Doc->PagedMediaDeviceHeight(), 288);
  doc.Doc->EndPaging();
  EXPECT_FALSE(doc.Doc->FPageBoxMedia);
  EXPECT_EQ(doc.Doc->PagedMediaDeviceHeight(), 0);
}

TEST(Paging, NoCanvasIsAnError) {
  TTestDocument doc(u"<p>x</p>");
  EXPECT_THROW(doc.Doc->GeneratePagesForPrint(0, 0, false, 0), platform::Exception);
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

TEST(Paging, RunningBandsAreDrawnOnEveryPageAndWidenTheMargins) {
  TBlockPager pager;
  TPagedDocument doc(u"<div style='position: running(heading); height: 30px; background: rgb(50,0,0)'></div>"
                     u"<div style='position: running(footer); height: 40px; background: rgb(60,0,0)'></div>" +
                     Blocks(5));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.Doc->PageMargins[0], 30);
  EXPECT_EQ(doc.Doc->PageMargins[2], 40);
  // 288 - 70 = 218 px: still two blocks a page, below the header band; every page draws
  // both bands first. Where a band lands on the sheet is the element drawing's business.
  const std::vector<std::string> fills = doc.PageFills();
  ASSERT_EQ(fills.size(), 3u);
  const std::string firsts[] = {"10@30", "12@30", "14@30"};
  for (size_t i = 0; i < fills.size(); ++i) {
    EXPECT_EQ(Colours(fills[i]).substr(0, 6), "60 50 ") << fills[i];
    EXPECT_NE(fills[i].find(firsts[i]), std::string::npos) << fills[i];
  }
  // Laying the bands out is no page content of their own.
  EXPECT_TRUE(doc.Doc->PageHasBlockContent);
}

// A band holding a table taller than the page margin: the body starts below the header
// band and ends above the footer band on every page, the first too. Before the first
// page the tables' marks were still cleared from the layout before paging, so each read
// as cut off at the page foot and was measured by its first row alone: the body started
// 20 px down, under the header's tall second row.
TEST(Paging, BandTablesTallerThanTheMarginsPushTheBodyAway) {
  const String html =
      u"<style>body { margin: 0 } td { padding: 0 }</style>"
      u"<div style='position: running(heading)'><table style='border-collapse: collapse'>"
      u"<tr><td><div style='width: 50px; height: 20px; background: rgb(70,0,0)'></div></td></tr>"
      u"<tr><td><div style='width: 50px; height: 60px; background: rgb(71,0,0)'></div></td></tr></table></div>"
      u"<div style='position: running(footer)'><table style='border-collapse: collapse'>"
      u"<tr><td><div style='width: 50px; height: 10px; background: rgb(80,0,0)'></div></td></tr>"
      u"<tr><td><div style='width: 50px; height: 30px; background: rgb(81,0,0)'></div></td></tr></table></div>" +
      Blocks(5, 80);
  TFixedPitchPages d(html);
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(d.Doc.Doc->PageMargins[0], 80);
  EXPECT_EQ(d.Doc.Doc->PageMargins[2], 40);
  // 288 - 80 - 40 = 168 px: two 80 px blocks a page, the first at the header's foot; the
  // footer band's rows end at the sheet's foot.
  EXPECT_EQ(d.Doc.PageFills(), (std::vector<std::string>{"80@248 81@258 70@0 71@20 10@80 11@160",
                                                          "80@248 81@258 70@0 71@20 12@80 13@160",
                                                          "80@248 81@258 70@0 71@20 14@80"}));
}

// The positioned boxes of a footnote are drawn with it at the page foot: before, a
// relative span and an absolute block inside a note were drawn on no page.
TEST(Paging, AFootnotesPositionedBoxesAreDrawnWithIt) {
  TFixedPitchPages d(u"<style>body { margin: 0 }</style><div>a<span style='float:footnote'>n "
                     u"<span style='position: relative'>R</span><div style='position: relative; height: 20px'>"
                     u"<div style='position: absolute; left: 5px; top: 0'>A</div></div></span> b</div>");
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = d.Doc.PageTexts();
  ASSERT_EQ(pages.size(), 1u);
  for (const char* text : {"|R|", "|A"}) EXPECT_NE(pages[0].find(text), std::string::npos) << text << " in " << pages[0];
}

// A table in a footnote is laid out whole, as the note is: before, the note was laid out
// against the page bottom from the foot area's place, and the table placed none of its
// rows (its cells were drawn nowhere).
TEST(Paging, ATableInAFootnoteIsDrawnWithIt) {
  TFixedPitchPages d(u"<style>body { margin: 0 }</style><div>a<span style='float:footnote'>n<table><tr><td>C1</td>"
                     u"<td>C2</td></tr><tr><td>C3</td><td>C4</td></tr></table>m</span> b</div>");
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, 2 * kSheetH, false, 0);
  const std::vector<std::string> pages = d.Doc.PageTexts();
  ASSERT_GE(pages.size(), 1u);
  EXPECT_EQ(pages[0].rfind("a|1| b|1|n|C1|C2|C3|C4", 0), 0u) << pages[0];
  std::string all;
  for (const std::string& p : pages) all += p + "|";
  EXPECT_NE(all.find("|m|"), std::string::npos) << all;
  EXPECT_EQ(all.find("a|", 1), std::string::npos) << "the body once: " << all;
}

// A footnote longer than the foot areas of several pages goes on alone on the pages after
// the body's end: the body is not laid out and drawn again there. Before, each such page
// started the body over.
TEST(Paging, ANoteCarriedPastTheBodysEndGoesOnAlone) {
  String note;
  for (int32_t i = 0; i < 120; ++i) note += u"<div>w</div>";
  TFixedPitchPages d(u"<style>body { margin: 0 }</style><div>a<span style='float:footnote'>" + note +
                     u"</span> b</div>");
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = d.Doc.PageTexts();
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages[0].rfind("a|", 0), 0u) << pages[0];
  size_t notes = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) {
      EXPECT_EQ(pages[p].find("a|"), std::string::npos) << "page " << p + 1 << ": " << pages[p];
    }
    for (size_t at = pages[p].find('w'); at != std::string::npos; at = pages[p].find('w', at + 1)) ++notes;
  }
  EXPECT_EQ(notes, 120u);
}

// A note that fits the foot area stays whole. Before, its height was read from the body's
// pass, where its table had not been laid out whole (66 px where it takes 90), and the
// note was cut on the small sheet: its last line went to a page of its own.
TEST(Paging, ANoteWithATableThatFitsIsNotCut) {
  TFixedPitchPages d(u"<style>body { margin: 0 }</style><div>a<span style='float:footnote'>n<table><tr><td>C1</td>"
                     u"<td>C2</td></tr><tr><td>C3</td><td>C4</td></tr></table>m</span> b</div>");
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(d.Doc.PageTexts(), std::vector<std::string>{"a|1| b|1|n|C1|C2|C3|C4|m"});
}

// A block-level note goes to the foot area as an inline one does, also nested in a block
// of its own or holding blocks (the reader's foot frames).
TEST(Paging, ABlockLevelFootnoteStandsInTheFootArea) {
  struct TCase {
    const char16_t* Body;
    const char* Page;
  };
  for (const TCase& c : {
           TCase{u"<div>a</div><div style='float:footnote'>n</div><div>b</div>", "a|1|b|1|n"},
           {u"<div>a</div><div><div style='float:footnote'><div>f1</div><div>f2</div></div></div><div>b</div>",
            "a|1|b|1|f1|f2"},
           {u"<div style='float:footnote'><div>f1</div><div>f2</div></div><div>b</div>", "1|b|1|f1|f2"},
           {u"<style>.f:before, .f:after {content:none; counter-increment:none}</style><div>a</div><div>"
            u"<div class=f style='float:footnote;margin-left:0'><div style='margin-left:24px;width:192px'>"
            u"<div>f1</div><div>f2</div></div></div></div><div>b</div>",
            "a|b|f1|f2"},
       }) {
    TFixedPitchPages d(u"<style>body { margin: 0 }</style>" + String(c.Body));
    d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    EXPECT_EQ(d.Doc.PageTexts(), std::vector<std::string>{c.Page}) << platform::StringToUtf8(c.Body);
  }
}

// A fixed box at the bottom (the reader's bottom-aligned drawings) stands on the bottom of
// the area it is aligned to: the text area's (258 px tall from 15 px down, so a 30 px box
// starts at 243), or the sheet's (288 px) for one at the sheet's edge. Before, one drawn
// on the sheet but aligned to the margin started at 273, past the area and the page.
TEST(Paging, ABottomAnchoredBoxStandsOnItsAreasBottom) {
  struct TCase {
    const char* Attrs;
    const char* Fills;
  };
  for (const TCase& c : {
           TCase{"", "60@35 50@243"},
           {" data-vyk-sheet-fixed=1", "60@35 50@243"},
           {" data-vyk-sheet-fixed=1 data-vyk-sheet-edge=1", "60@35 50@258"},
       }) {
    TFixedPitchPages d(u"<style>body { margin: 0 }</style><div>a</div><div" + platform::Utf8ToString(c.Attrs) +
                       u" style='position:fixed; bottom:0; left:0; width:40px; height:30px; background: rgb(50,0,0)'>"
                       u"</div><div style='height:20px; background: rgb(60,0,0)'></div>");
    d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
    EXPECT_EQ(d.Doc.PageFills(), std::vector<std::string>{c.Fills}) << c.Attrs;
  }
}

// Body content is laid out before paging starts, when there is no page yet: its page
// counter printed 0 on every page. Each line shows the page it is drawn on, two-digit
// numbers too, and a running band keeps showing its own page.
TEST(Paging, PageCountersInTheBodyShowThePageTheyAreDrawnOn) {
  String html = u"<style>.pn::before { content: counter(page) } body { margin: 0 }</style>"
                u"<div style='position: running(heading)'>h<span class=pn></span></div>";
  for (int32_t i = 0; i < 130; ++i) html += u"<div>L<span class=pn></span></div>";
  TFixedPitchPages d(html);
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = d.Doc.PageTexts();
  ASSERT_GE(pages.size(), 11u);
  for (size_t p = 0; p < pages.size(); ++p) {
    // "h|n|L|n|L|n...": the band, then the page's lines, each with its number.
    const std::string n = std::to_string(p + 1);
    std::vector<std::string> texts;
    for (size_t from = 0;;) {
      const size_t bar = pages[p].find('|', from);
      texts.push_back(pages[p].substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    ASSERT_GE(texts.size(), 4u) << pages[p];
    for (size_t i = 0; i < texts.size(); i += 2) {
      EXPECT_EQ(texts[i], i == 0 ? "h" : "L") << "page " << n;
      EXPECT_EQ(texts[i + 1], n) << "page " << n << ", text " << i;
    }
  }
  EXPECT_EQ(d.Doc.Doc->FPageNumberBoxes.size(), 130u) << "the band's box is styled with its band";
}

// More boxes than one page makes again: those still waiting past the bound are made
// again on later pages, before they are drawn, and the ones drawn are not looked at
// again (each page used to make every waiting box again).
TEST(Paging, PageCountersBeyondOnePagesBoundStillShowTheirPage) {
  const size_t lines = THtDocument::kMaxPageNumberRefreshes + 100;
  String html = u"<style>.pn::before { content: counter(page) } body { margin: 0 }</style>";
  for (size_t i = 0; i < lines; ++i) html += u"<div>L<span class=pn></span></div>";
  TFixedPitchPages d(html);
  d.Doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = d.Doc.PageTexts();
  ASSERT_GT(pages.size() * 12, lines / 2);
  for (size_t p = pages.size() - 3; p < pages.size(); ++p)
    EXPECT_EQ(pages[p].substr(0, 3 + std::to_string(p + 1).size()), "L|" + std::to_string(p + 1) + "|") << pages[p];
  // Only the last page's boxes are still ahead of the first one not painted.
  EXPECT_GT(d.Doc.Doc->FPageNumberFirst, lines - 30);
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

// Three 50 px text blocks (rgb 10, 11, 12) in a body that also holds one out-of-flow
// box of rgb 50: the body paints its layers one after the other, and each in-flow block
// is recorded once, the out-of-flow box once where it shows.
struct TOutOfFlowCase {
  const char* Name;
  const char* Style;
  const char* Fills;
};

String OutOfFlowDocument(const TOutOfFlowCase& C) {
  String html = u"<body style='margin:0'><div style='" + platform::Utf8ToString(C.Style) +
                u"; height:30px; width:30px; background: rgb(50,0,0)'></div>";
  for (int32_t i = 0; i < 3; ++i)
    html += platform::Utf8ToString("<div style='font-size:40px; line-height:50px; background: rgb(" +
                                   std::to_string(10 + i) + ",0,0)'>x</div>");
  return html + u"</body>";
}

const TOutOfFlowCase kOutOfFlowCases[] = {
    // The band is drawn first, in the widened top margin; the blocks follow below it.
    {"RunningHeading", "position: running(heading)", "50@30 10@30 11@80 12@130"},
    // In its own layer above the blocks, 200 px below the content top.
    {"Absolute", "position: absolute; top: 200px", "10@15 11@65 12@115 50@215"},
    {"AbsoluteStatic", "position: absolute; left: 40px", "10@15 11@65 12@115 50@15"},
    {"Relative", "position: relative; top: 5px", "10@45 11@95 12@145 50@20"},
    {"ZIndexBelow", "position: absolute; z-index: -1; top: 10px", "50@25 10@15 11@65 12@115"},
};

class TOutOfFlowPaged : public testing::TestWithParam<TOutOfFlowCase> {};

TEST_P(TOutOfFlowPaged, InFlowBlocksAreRecordedOnce) {
  TPagedDocument doc(OutOfFlowDocument(GetParam()));
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageFills(), std::vector<std::string>{GetParam().Fills});
}

INSTANTIATE_TEST_SUITE_P(Boxes, TOutOfFlowPaged, testing::ValuesIn(kOutOfFlowCases),
                         [](const testing::TestParamInfo<TOutOfFlowCase>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace vyk::tests
