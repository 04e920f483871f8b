// Inner painting and what it stands on, as the canvas sees it: list markers, paged
// relative runs, text fitting, joined text groups with hyphens and ellipses, the paged
// print range and box shadows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LineBlockPainting.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;
using ::tests::TTestCanvasClass;

// The recording canvas, painting text runs itself (10 px a character).
class TRunCanvasClass : public TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  THtCanvasFlags GetFlags() const override { return {hcfSupportsSimpleLayouts}; }
};

// Shadows are logged only: their pixels are the canvas's business.
class TRunCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TRunCanvas, TRunCanvasClass)
 public:
  void DrawShadow(THtPath*, const THtShadowProps& Props) override {
    Log += "DrawShadow\n";
    Shadow = Props;
  }
  THtShadowProps Shadow;
};
HT_CANVAS_CLASS_IMPL(TRunCanvas, TTestCanvas, TRunCanvasClass);

// Markup whose element "owner" holds text laid out by hand: each text descendant's runs
// go into the owner's flow, 10 px a character, 20 px a line; painting goes to a
// recording canvas with a 200 x 200 view.
struct TRunsPainted {
  explicit TRunsPainted(const String& Html) : T(Html) {
    THtCanvasScene scene;
    scene.Init({0, 0, 200, 200}, &Canvas);
    Canvas.BeginScene(scene);
    T.Doc.Doc->Surface = &Canvas;
    TElement* o = T.Owner();
    o->OuterRect = {0, 0, 200, 100};
    o->MarginLeft = o->MarginTop = o->MarginRight = o->MarginBottom = 0;
    o->InnerWidth = 200;
    o->InnerHeight = 100;
    TFlow* f = T.Flow();
    f->Reset();
    for (THtNode* n = o->NextNode(); n && n != o->NextSibling(); n = n->NextNode())
      if (TTextElement* t = HtAsTextElement(n)) t->CalcBoxes(f);
    f->UpdateMinMax();
    f->ContentRect = {0, 0, 200, 100};
    // Runs whose text starts a new line (a "|" in place of the break) move down.
    float x = 0;
    int32_t line = 0;
    f->Lines.assign(1, THtLineInfo());
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock()) {
      const String text = b->DisplayText();
      if (text == u"|") {
        b->Flags.Include(trfHidden);
        f->Lines.push_back(THtLineInfo());
        ++line;
        x = 0;
      }
      if (f->Lines[size_t(line)].FirstBox == nullptr) f->Lines[size_t(line)].FirstBox = b;
      b->Line = line;
      b->Left = x;
      b->Top = float(line) * 20;
      b->LogicalHeight = 20;
      if (b->Flags.Contains(trfText)) b->LogicalWidth = text == u"|" ? 0 : 10 * float(text.size());
      x += b->LogicalWidth;
    }
  }
  ~TRunsPainted() { T.Doc.Doc->Surface = nullptr; }

  std::string Paint(const THtDrawInfo& DI = THtDrawInfo()) {
    Canvas.TakeLog();
    T.Owner()->DrawInnerElements(nullptr, DI);
    return Canvas.TakeLog();
  }
  THtLineBlock* Block(int32_t Index) {
    THtLineBlock* b = T.Flow()->FirstBlock;
    while (b && Index-- > 0) b = b->NextBlock();
    return b;
  }

  TTextRunsDocument T;
  TRunCanvas Canvas;
};

TEST(InnerPainting, PlainLineIsOneCallJustifiedOnePerWord) {
  TRunsPainted plain(u"<div id=owner>aa bb cc</div>");
  const std::string one = plain.Paint();
  EXPECT_EQ(CountOf(one, "DrawString("), 1u) << one;
  EXPECT_TRUE(Has(one, "DrawString(\"aa bb cc\", (0,0,80,20), font, 1 -1)")) << one;
  TRunsPainted justified(u"<div id=owner style='text-align:justify'>aa bb cc</div>");
  const std::string words = justified.Paint();
  EXPECT_EQ(CountOf(words, "DrawString("), 3u) << words;
  EXPECT_TRUE(Has(words, "DrawString(\"aa\", (0,0,20,20)")) << words;
  // Word spacing paints word by word too.
  TRunsPainted spaced(u"<div id=owner style='word-spacing:4px'>aa bb cc</div>");
  EXPECT_EQ(CountOf(spaced.Paint(), "DrawString("), 3u);
}

// A justified line's spaces are wider than the font's: each word paints where its own
// run stands, not after its space at the font's width, so a word that goes on in the
// run of another element ("en" + "frentar") shows no gap where the runs meet.
TEST(InnerPainting, JustifiedWordsPaintAtTheirOwnRuns) {
  TRunsPainted p(u"<div id=owner style='text-align:justify'>aa bb<span>cc</span> dd</div>");
  // Widen the two spaces by 10 px each, as justification does.
  float x = 0;
  for (THtLineBlock* b = p.T.Flow()->FirstBlock; b; b = b->NextBlock()) {
    b->Left = x;
    if (b->Flags.Contains(trfSpace) && b->Flags.Contains(trfText)) b->LogicalWidth = 20;
    x += b->LogicalWidth;
  }
  const std::string log = p.Paint();
  EXPECT_TRUE(Has(log, "DrawString(\"aa\", (0,0,20,20)")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"bbcc\", (40,0,80,20)")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"dd\", (100,0,120,20)")) << log;
  EXPECT_FALSE(Has(log, "DrawString(\" ")) << log;
}

// The run painter knows the owner's inherited visibility once and stops each run's walk
// up at the owner: the letters painted are those of the text elements that are not
// hidden by the nearest declared visibility, wherever it is declared.
TEST(InnerPainting, HiddenRunsAsTheirInheritedVisibilitySays) {
  const char16_t* cases[] = {
      u"<div id=owner>a<span style='visibility:hidden'>b<span style='visibility:visible'>c</span>d</span>e</div>",
      u"<div id=owner style='visibility:hidden'>a<span>b</span><span style='visibility:visible'>c</span>d</div>",
      u"<div style='visibility:hidden'><div id=owner>a<span style='visibility:visible'>b</span>c</div></div>",
      u"<div style='visibility:hidden'><div style='visibility:visible'><div id=owner>a<span>b</span></div></div></div>",
      u"<div id=owner>a<span>b<span style='visibility:hidden'>c</span></span>d</div>",
  };
  for (const char16_t* html : cases) {
    TRunsPainted p(html);
    std::string expected;
    for (THtLineBlock* b = p.T.Flow()->FirstBlock; b; b = b->NextBlock())
      if (TTextElement* t = HtAsTextElement(b->E); t && b->Flags.Contains(trfText) && !IsInheritedHidden(t))
        expected += platform::StringToUtf8(b->DisplayText());
    std::string painted;
    const std::string log = p.Paint();
    for (size_t at = 0; (at = log.find("DrawString(\"", at)) != std::string::npos;) {
      at += 12;
      painted += log.substr(at, log.find('"', at) - at);
    }
    EXPECT_EQ(painted, expected) << platform::StringToUtf8(html) << "\n" << log;
  }
}

TEST(InnerPainting, BlendedSelectionIsOneRectanglePerGroup) {
  TRunsPainted p(u"<div id=owner>abc def</div>");
  THtDocument* d = p.T.Doc.Doc.get();
  d->BlendedSelection = true;
  TTextElement* t = p.T.Text();
  t->SetTextFlagBit(tfInSelection, true);
  t->SetSelection(2, 5);  // "bc d"
  const std::string log = p.Paint();
  EXPECT_EQ(CountOf(log, "DrawString("), 1u) << log;
  ASSERT_EQ(d->SelectionRects.size(), 1u);
  const TRectF r = d->SelectionRects[0];
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Right, 50);
  EXPECT_EQ(r.Bottom, 20);
  // A hidden selection is not painted.
  d->SelectionRects.clear();
  d->HideSelection = true;
  p.Paint();
  EXPECT_TRUE(d->SelectionRects.empty());
}

TEST(InnerPainting, TextShadowAfterTheText) {
  TRunsPainted p(u"<div id=owner style='text-shadow:2px 3px 1px #ff0000'>ab</div>");
  const std::string log = p.Paint();
  const size_t text = log.find("DrawString(\"ab\""), shadow = log.find("DrawTextShadow(\"ab\"");
  ASSERT_NE(text, std::string::npos) << log;
  ASSERT_NE(shadow, std::string::npos) << log;
  EXPECT_LT(text, shadow);
  EXPECT_TRUE(Has(log, "2 3 1, #ffff0000)")) << log;
}

TEST(InnerPainting, LinesAndTabsSplitGroups) {
  TRunsPainted p(u"<div id=owner style='white-space:pre'>ab\tcd|ef</div>");
  const std::string log = p.Paint();
  EXPECT_TRUE(Has(log, "DrawString(\"ab\"")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"ef\", (0,20,20,40)")) << log;
}

// A space run from a line feed in the source keeps its character: painted, it is a
// space like a carriage return or a tab, never a missing-glyph box.
TEST(InnerPainting, LineFeedsCarriageReturnsAndTabsPaintAsSpaces) {
  for (const char16_t* html : {u"<div id=owner>ab\ncd</div>", u"<div id=owner>ab\rcd</div>",
                               u"<div id=owner>ab\r\ncd</div>"}) {
    TRunsPainted p(html);
    const std::string log = p.Paint();
    EXPECT_TRUE(Has(log, "DrawString(\"ab cd\"")) << log;
  }
}

TEST(InnerPainting, SoftHyphenPaintsADash) {
  TRunsPainted p(u"<div id=owner>abc</div>");
  p.Block(0)->Flags.Include(trfHyphen);
  EXPECT_TRUE(Has(p.Paint(), "DrawString(\"abc-\", (0,0,40,20)"));
  // Right to left: no extra room for it.
  p.Block(0)->Bidi = bdRTL;
  EXPECT_TRUE(Has(p.Paint(), "DrawString(\"abc-\", (0,0,30,20)"));
}

TEST(InnerPainting, EllipsisOnlyPastTheEdge) {
  const struct {
    float Width;
    const char* Painted;
  } cases[] = {
      {50, "\"abcde\""},       // ends exactly at the edge
      {49.995f, "\"abcde\""},  // within the tolerance
      {45, "\"abc\xE2\x80\xA6\""},
      {12, "\"a\xE2\x80\xA6\""},  // nothing fits: the first letter still shows
      {5, "\"abcde\""},           // no room for the ellipsis itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    TRunsPainted p(u"<div id=owner style='overflow:hidden;text-overflow:ellipsis;white-space:nowrap'>abcde</div>");
    p.T.Owner()->InnerWidth = c.Width;
    const std::string log = p.Paint();
    EXPECT_TRUE(Has(log, std::string("DrawString(") + c.Painted)) << log;
  }
}

TEST(InnerPainting, NothingAfterTheEllipsisOnItsLine) {
  TRunsPainted p(u"<div id=owner style='overflow:hidden;text-overflow:ellipsis;white-space:nowrap'>abcdef"
                 u"<span style='font-size:30px'>gh</span></div>");
  p.T.Owner()->InnerWidth = 45;
  const std::string log = p.Paint();
  EXPECT_EQ(CountOf(log, "DrawString("), 1u) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"abc\xE2\x80\xA6\"")) << log;
}

TEST(InnerPainting, OverflowEllipsisGivesWayOnlyToAClampThatApplies) {
  const String clip = u"overflow:hidden;text-overflow:ellipsis;white-space:nowrap;";
  const String clamp = u"display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:2;";
  const struct {
    String Style;
    const char* Painted;
  } cases[] = {
      {clip, "\"abc\xE2\x80\xA6\""},
      {clip + clamp, "\"abcde\""},  // the clamp closes its own last line
      {clip + clamp + u"column-count:2", "\"abc\xE2\x80\xA6\""},  // a clamp that cannot apply
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Style));
    TRunsPainted p(u"<div id=owner style='" + c.Style + u"'>abcde</div>");
    p.T.Owner()->InnerWidth = 45;
    const std::string log = p.Paint();
    EXPECT_TRUE(Has(log, std::string("DrawString(") + c.Painted)) << log;
  }
}

TEST(InnerPainting, LineClampMarksItsLastLine) {
  TRunsPainted p(u"<div id=owner>ab cd|ef</div>");
  TFlow* f = p.T.Flow();
  f->Lines[0].ClampMark = true;
  const std::string log = p.Paint();
  // The text fits, but nothing visible follows on its line: "…" closes it.
  EXPECT_TRUE(Has(log, "DrawString(\"ab cd\xE2\x80\xA6\"")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"ef\"")) << log;
}

TEST(InnerPainting, PagedPrintRange) {
  TRunsPainted p(u"<div id=owner>aa bb|cc dd</div>");
  THtDocument* d = p.T.Doc.Doc.get();
  d->Paged = true;
  d->FPageBottom = 200;
  TFlow* f = p.T.Flow();
  // An empty range paints nothing and leaves the print position alone.
  THtLineBlock* marker = p.Block(1);
  f->FirstBlocktoPrint = f->LastBlocktoPrint = p.Block(3);
  f->FirstNonPrintedBlock = marker;
  EXPECT_FALSE(Has(p.Paint(), "DrawString("));
  EXPECT_EQ(f->FirstNonPrintedBlock, marker);
  // The first line only: painted, and the print position moves to the end of the range.
  f->FirstBlocktoPrint = f->FirstBlock;
  p.T.Owner()->SetFlag(efCompletelyDrawn, true, false, true, nullptr);
  const std::string log = p.Paint();
  EXPECT_TRUE(Has(log, "DrawString(\"aa bb\"")) << log;
  EXPECT_FALSE(Has(log, "\"cc")) << log;
  EXPECT_EQ(f->FirstNonPrintedBlock, p.Block(3));
  f->FirstBlocktoPrint = f->LastBlocktoPrint = f->FirstNonPrintedBlock = nullptr;
}

TEST(InnerPainting, ContentOutOfViewTwoPagesRunningCountsAsPrinted) {
  TRunsPainted p(u"<div id=owner>aa</div>");
  THtDocument* d = p.T.Doc.Doc.get();
  d->Paged = true;
  d->Page = 7 - 3;  // page mark 7
  TFlow* f = p.T.Flow();
  THtLineBlock end;
  f->FirstBlocktoPrint = f->FirstBlock;
  f->LastBlocktoPrint = &end;
  f->ContentRect = {0, -500, 200, -400};
  EXPECT_FALSE(Has(p.Paint(), "Draw"));
  EXPECT_EQ(f->CullSkippedPage, 7);
  EXPECT_EQ(f->FirstNonPrintedBlock, nullptr);
  d->Page = 8 - 3;  // page mark 8
  EXPECT_FALSE(Has(p.Paint(), "Draw"));
  EXPECT_EQ(f->FirstNonPrintedBlock, &end);
  f->FirstBlocktoPrint = f->LastBlocktoPrint = f->FirstNonPrintedBlock = nullptr;
}

TEST(InnerPainting, ListMarkerTexts) {
  TTestDocument d(u"<ol start=5><li>a<li>b<li id=c>c</ol><ol start=x><li>a<li>b<li id=x>c</ol>"
                  u"<ol start=5 dir=rtl><li>a<li>b<li id=r>c</ol><ul><li id=u style='list-style-type:upper-roman'>u</ul>");
  EXPECT_EQ(ElementU8(ListMarkerText(d.ById(u"c"))), "7.");
  EXPECT_EQ(ElementU8(ListMarkerText(d.ById(u"x"))), "3.");
  EXPECT_EQ(ElementU8(ListMarkerText(d.ById(u"r"))), ".7");
  EXPECT_EQ(ElementU8(ListMarkerText(d.ById(u"u"))), "I.");
}

TEST(InnerPainting, ListMarkerPlacement) {
  TRunsPainted p(u"<ol start=5 id=owner dir=rtl><li>a<li>b<li id=r>c</ol>");
  TElement* r = p.T.Doc.ById(u"r");
  r->OuterRect = {0, 0, 100, 20};
  r->MarginLeft = r->MarginTop = r->MarginRight = r->MarginBottom = 0;
  r->InnerWidth = 100;
  r->InnerHeight = 20;
  r->EnsureSelfFlow();
  THtLineBlock first;
  r->SelfFlow->FirstBlock = &first;
  r->SelfFlow->Lines[0].Height = 20;
  p.Canvas.TakeLog();
  DrawListMarker(r, THtDrawInfo());
  const std::string log = p.Canvas.TakeLog();
  // ".7" (20 px) ends 20 px beyond the item's width, moved 5 px further for its width over 15.
  EXPECT_TRUE(Has(log, "DrawString(\".7\", (105,")) << log;
  r->SelfFlow->FirstBlock = nullptr;
  // A disc without lines sits 10 px before the content, centred on its height.
  r->BaseStyle()->CalculatedDirection = cdLTR;
  TElement* u = r;
  u->AddVirtualCSS(u"list-style-type:disc");
  p.T.Doc.Restyle();
  p.Canvas.TakeLog();
  DrawListMarker(u, THtDrawInfo());
  const std::string disc = p.Canvas.TakeLog();
  EXPECT_TRUE(Has(disc, "FillEllipse(brush #ff000000, -10 7.5 5 5)")) << disc;
}

TEST(InnerPainting, ListMarkerOnlyWhereTheFirstLinePrints) {
  TRunsPainted p(u"<ul><li id=owner>aa|bb</li></ul>");
  THtDocument* d = p.T.Doc.Doc.get();
  TElement* li = p.T.Owner();
  EXPECT_TRUE(FirstBlockPrinted(li));  // on screen
  EXPECT_TRUE(Has(p.Paint(), "FillEllipse("));
  d->Paged = true;
  d->FPageBottom = 200;
  TFlow* f = p.T.Flow();
  f->FirstBlocktoPrint = f->FirstBlock;
  EXPECT_TRUE(FirstBlockPrinted(li));
  EXPECT_TRUE(Has(p.Paint(), "FillEllipse("));
  // The second page starts at the second line: no marker there.
  f->FirstBlocktoPrint = p.Block(2);
  EXPECT_FALSE(FirstBlockPrinted(li));
  const std::string second = p.Paint();
  EXPECT_FALSE(Has(second, "FillEllipse(")) << second;
  EXPECT_TRUE(Has(second, "DrawString(\"bb\"")) << second;
  f->FirstBlocktoPrint = f->LastBlocktoPrint = f->FirstNonPrintedBlock = nullptr;
}

TEST(InnerPainting, RelativeSpanMovesBackOncePerPage) {
  TRunsPainted p(u"<div id=owner><span id=s style='position:relative;top:-30px'>x</span></div>");
  THtDocument* d = p.T.Doc.Doc.get();
  d->Paged = true;
  d->Page = 5 - 3;  // page mark 5
  d->FPageBottom = 200;
  TFlow* f = p.T.Flow();
  THtLineBlock* run = nullptr;
  for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock())
    if (b->Flags.Contains(trfText)) run = b;
  ASSERT_NE(run, nullptr);
  run->Top = -25;  // shows from -25 to -5: above the page, 30 px lower it shows
  f->FirstBlocktoPrint = f->FirstBlock;
  TElement* carrier = nullptr;
  EXPECT_EQ(RelativeTopOffset(run, carrier), -30);
  EXPECT_EQ(carrier, p.T.Doc.ById(u"s"));
  RestoreRaisedRuns(p.T.Owner(), THtDrawInfo());
  EXPECT_EQ(run->Top, 5);
  EXPECT_EQ(carrier->PagingMarks().FRelDropPage, 5);
  RestoreRaisedRuns(p.T.Owner(), THtDrawInfo());
  EXPECT_EQ(run->Top, 5);  // once per page
  d->Page = 6 - 3;  // page mark 6
  RestoreRaisedRuns(p.T.Owner(), THtDrawInfo());
  EXPECT_EQ(run->Top, 5);  // in view now: stays
  // On the first page nothing moves.
  d->Page = 0;
  run->Top = -25;
  RestoreRaisedRuns(p.T.Owner(), THtDrawInfo());
  EXPECT_EQ(run->Top, -25);
  f->FirstBlocktoPrint = nullptr;
}

// Painting restores the raised and the lowered runs from one walk over the print
// range: the runs end where the two passes, one after the other, leave them.
TEST(InnerPainting, ShiftedRunsInOneWalkAsInTwo) {
  struct TCase {
    const char16_t* Html;
    // The tops of the text runs, in order, before the passes.
    std::vector<float> Tops;
    // Some run moves on the first page, on a later one.
    bool MovesFirst, MovesLater;
  };
  const std::vector<TCase> cases = {
      {u"<div id=owner>a<span id=s style='position:relative;top:-30px'>x</span>b</div>", {0, -25, 0}, false, true},
      {u"<div id=owner>a<span id=s style='position:relative;top:40px'>x</span>b</div>", {0, 210, 0}, true, true},
      {u"<div id=owner><span style='position:relative;top:-30px'>x</span>a"
       u"<span style='position:relative;top:40px'>y</span><span style='position:relative;top:40px'>z</span></div>",
       {-25, 0, 210, 170}, true, true},
      {u"<div id=owner><span style='position:relative;top:-30px'>x</span>"
       u"<span style='position:relative;top:40px'>y</span></div>",
       {40, 100}, false, false},
      {u"<div id=owner>plain text only</div>", {0}, false, false},
  };
  const auto prepare = [](TRunsPainted& P, const TCase& C, int32_t Page) {
    THtDocument* d = P.T.Doc.Doc.get();
    d->Paged = true;
    d->Page = Page;
    d->FPageBottom = 200;
    TFlow* f = P.T.Flow();
    f->FirstBlocktoPrint = f->FirstBlock;
    size_t i = 0;
    for (THtLineBlock* b = f->FirstBlock; b; b = b->NextBlock())
      if (b->Flags.Contains(trfText) && i < C.Tops.size()) b->Top = C.Tops[i++];
    EXPECT_EQ(i, C.Tops.size());
  };
  const auto tops = [](TRunsPainted& P) {
    std::string out;
    for (THtLineBlock* b = P.T.Flow()->FirstBlock; b; b = b->NextBlock())
      if (b->Flags.Contains(trfText)) out += std::to_string(b->Top) + " ";
    return out;
  };
  for (size_t k = 0; k < cases.size(); ++k)
    for (const int32_t page : {0, 2}) {
      TRunsPainted one(cases[k].Html), two(cases[k].Html);
      prepare(one, cases[k], page);
      prepare(two, cases[k], page);
      const std::string before = tops(one);
      // Twice: the second call on the same page raises nothing more.
      for (int round = 0; round < 2; ++round) {
        RestoreShiftedRuns(one.T.Owner(), THtDrawInfo());
        if (page >= 1) RestoreRaisedRuns(two.T.Owner(), THtDrawInfo());
        RestoreLoweredRuns(two.T.Owner(), THtDrawInfo());
        EXPECT_EQ(tops(one), tops(two)) << k << " page " << page << " round " << round;
      }
      EXPECT_EQ(tops(one) != before, page == 0 ? cases[k].MovesFirst : cases[k].MovesLater) << k << " page " << page;
      one.T.Flow()->FirstBlocktoPrint = two.T.Flow()->FirstBlocktoPrint = nullptr;
    }
}

TEST(InnerPainting, TextFitKeepsClustersWhole) {
  THtCanvasClass m = &TTestCanvas::ClassInfo;
  const THtTextStyle style;
  EXPECT_EQ(HtTextFitCount(u"abcde", 35, m, nullptr, style), 3);
  EXPECT_EQ(HtTextFitCount(u"abcde", 100, m, nullptr, style), 5);
  EXPECT_EQ(HtTextFitCount(u"abcde", 5, m, nullptr, style), 0);
  // The width ends between "e" and its accent: cut before the "e".
  EXPECT_EQ(HtTextFitCount(u"abe\u0301", 35, m, nullptr, style), 2);
  EXPECT_EQ(HtFirstClusterLength(u"e\u0301x"), 2);
  EXPECT_EQ(HtFirstClusterLength(u"\U0001F600x"), 2);
  EXPECT_EQ(HtFirstClusterLength(u"a"), 1);
  EXPECT_EQ(HtFirstClusterLength(u""), 0);
}

TEST(InnerPainting, TextPredicates) {
  EXPECT_TRUE(HtIsWhiteSpaceText(u" \u00A0\u2003"));
  EXPECT_FALSE(HtIsWhiteSpaceText(u""));
  EXPECT_FALSE(HtIsWhiteSpaceText(u" a"));
  EXPECT_TRUE(HtIsRTLRun(u"\u05D0\u05D1 "));
  EXPECT_FALSE(HtIsRTLRun(u"\u05D0 b"));  // no two in a row
  bool mirrored = false;
  EXPECT_TRUE(HtNeutralOnlyText(u"(!", mirrored));
  EXPECT_TRUE(mirrored);
  EXPECT_TRUE(HtNeutralOnlyText(u"!.", mirrored));
  EXPECT_FALSE(mirrored);
  EXPECT_FALSE(HtNeutralOnlyText(u"!", mirrored));
  EXPECT_FALSE(HtNeutralOnlyText(u"a.", mirrored));
}

TEST(InnerPainting, MisplacedNeutralRuns) {
  TRunsPainted p(u"<div id=owner>!! ;;</div>");
  THtLineBlock* first = p.Block(0);
  THtLineBlock* last = p.Block(2);
  // Laid one after the other: in place.
  EXPECT_FALSE(HtRtlMisplaced(first, last, 0, 10, u"!! ;;"));
  // Reordered: the last run on the left, the first on the right.
  last->Left = 0;
  first->Left = 30;
  EXPECT_TRUE(HtRtlMisplaced(first, last, 0, 10, u"!! ;;"));
  // Only neutral text is asked about.
  EXPECT_FALSE(HtRtlMisplaced(first, last, 0, 10, u"ab cd"));
}

TEST(InnerPainting, TrailingBlanksAndTextBeyond) {
  TRunsPainted p(u"<div id=owner>ab cd </div>");
  // ab, " ", cd, " ": a blank run of width is trailing only when nothing shown follows.
  for (int32_t i : {1, 3}) {
    THtLineBlock* b = p.Block(i);
    b->Flags.Include(trfBlank);
    b->Flags.Exclude(trfHidden);
    b->LogicalWidth = 10;
  }
  EXPECT_FALSE(IsTrailingBlank(p.Block(1)));
  EXPECT_TRUE(IsTrailingBlank(p.Block(3)));
  EXPECT_TRUE(HtTextRunBeyond(p.Block(0), 0, 35));   // "cd" ends at 50
  EXPECT_FALSE(HtTextRunBeyond(p.Block(0), 0, 50));
  EXPECT_TRUE(HtLineHasVisibleText(p.Block(1), 0));
  EXPECT_FALSE(HtLineHasVisibleText(p.Block(3), 0));
}

TEST(InnerPainting, ShadowOnAThinBoxIsNotPainted) {
  TRunsPainted p(u"<div id=owner style='box-shadow:2px 2px 4px #000'></div>");
  TElement* o = p.T.Owner();
  o->OuterRect = {0, 0, 100, 1};
  p.Canvas.TakeLog();
  o->DrawShadow(THtDrawInfo());
  EXPECT_EQ(p.Canvas.TakeLog(), "");
  o->OuterRect = {0, 0, 100, 10};
  o->DrawShadow(THtDrawInfo());
  EXPECT_TRUE(Has(p.Canvas.TakeLog(), "DrawShadow\n"));
}

// Paged, the shadow of a box in normal flow starts no higher than the page's top margin
// area (the document's top delta): a box continued from the page before is cut there,
// one lower on the page keeps its own top.
TEST(InnerPainting, PagedShadowStartsAtItsBoxOrThePageTop) {
  TRunsPainted p(u"<div id=owner style='box-shadow:10px 10px 0 #f00'></div>");
  THtDocument* d = p.T.Doc.Doc.get();
  d->MarginTop = 15;
  d->Paged = true;
  TElement* o = p.T.Owner();
  const struct {
    float Top, Bottom;
    float ShadowTop;
  } cases[] = {{300, 360, 300}, {-50, 360, 15}, {15, 40, 15}, {16.5f, 40, 16.5f}};
  for (const auto& c : cases) {
    o->OuterRect = {100, c.Top, 300, c.Bottom};
    p.Canvas.TakeLog();
    o->DrawShadow(THtDrawInfo());
    ASSERT_TRUE(Has(p.Canvas.TakeLog(), "DrawShadow\n")) << c.Top;
    EXPECT_EQ(p.Canvas.Shadow.R.Top, c.ShadowTop) << c.Top;
    EXPECT_EQ(p.Canvas.Shadow.R.Bottom, c.Bottom) << c.Top;
  }
  d->Paged = false;
}

TEST(InnerPainting, BlurFilterOverTheBorderBox) {
  TRunsPainted p(u"<div id=owner style='filter:blur(3px)'></div>");
  p.Canvas.TakeLog();
  DrawFilterBlur(p.T.Owner(), THtDrawInfo());
  const std::string log = p.Canvas.TakeLog();
  EXPECT_TRUE(Has(log, "BlurRect((0,0,200,100), ")) << log;
  EXPECT_TRUE(Has(log, ", 3)")) << log;
}

}  // namespace
}  // namespace vyk::tests
