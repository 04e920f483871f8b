// line-clamp: an owner shows its first N lines that show something, nested paragraphs'
// lines included; the rest is hidden until the next pass, an owner of fixed height shows
// lines until it is full, paged output carries the count to the next page, and a laid
// out document paints "…" at the end of the last line shown.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineClamp.h"

namespace vyk::tests {
namespace {

const char16_t kClamp[] = u"display:-webkit-box;-webkit-box-orient:vertical;-webkit-line-clamp:";

// What a flow shows: its lines' text ("/" between lines), "*" after a line marked as the
// clamp's last, nested flows in brackets; hidden blocks left out.
std::string Shown(TFlow* F, int32_t Depth = 0, const THtLineBlock* From = nullptr) {
  std::string out;
  int32_t line = -1, guard = 0;
  for (const THtLineBlock* b = From ? From : F->FirstBlock; b && guard < 10000; b = b->NextBlock(), ++guard) {
    if (!b->Flags.Contains(trfHidden)) {
      if (line >= 0 && b->Line != line) {
        if (F->Lines[size_t(line)].ClampMark) out += "*";
        out += "/";
      }
      line = b->Line;
      if (b->Flags.Contains(trfBlock) && b->E && b->E->SelfFlow && Depth < 8)
        out += "[" + Shown(b->E->SelfFlow.get(), Depth + 1) + "]";
      else if (b->IsText())
        out += ElementU8(b->DisplayText());
    }
    if (b == F->LastBlock) break;
  }
  if (line >= 0 && line < F->LineCount() && F->Lines[size_t(line)].ClampMark) out += "*";
  return out;
}

int32_t HiddenCount(TFlow* F) {
  int32_t n = 0;
  for (const THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (b->Flags.Contains(trfHidden)) ++n;
    if (b == F->LastBlock) break;
  }
  return n;
}

// The flow laid out again from its first block not yet printed, as the own-block update
// does it: hanging spaces get their width back first.
void LayOutAgain(TFlow* F) {
  for (THtLineBlock* r = F->FirstBlock; r && r != F->LastBlock; r = r->NextBlock()) {
    if (r->LogicalWidth < 0 && r->HangMark) r->LogicalWidth = -r->LogicalWidth;
    r->HangMark = false;
  }
  F->Line = 0;
  F->Lines.assign(1, THtLineInfo());
  F->StartY = 0;
  F->CalcLines();
}

struct TClampCase {
  const char* Name;
  String Html;
  float Width;
  const char* Shown;
};

class LineClamp : public testing::TestWithParam<TClampCase> {};

TEST_P(LineClamp, Table) {
  const TClampCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(c.Width, u"owner", true);
  EXPECT_EQ(Shown(d.Flow()), c.Shown);
  // The next pass starts from a fully shown flow and cuts it the same way.
  d.Flow()->ClampRestore();
  EXPECT_EQ(HiddenCount(d.Flow()), 0);
  d.Break(c.Width, u"owner", true);
  EXPECT_EQ(Shown(d.Flow()), c.Shown);
}

String Clamped(const char16_t* Count, const char16_t* Inner, const char16_t* Style = u"") {
  return String(u"<div id=owner style='") + kClamp + Count + u";" + Style + u"'>" + Inner + u"</div>";
}

const TClampCase kClampCases[] = {
    // One word a line at 24 px.
    {"two of five lines", Clamped(u"2", u"ab cd ef gh ij"), 24, "ab /cd *"},
    {"more lines than the text has", Clamped(u"9", u"ab cd"), 24, "ab /cd"},
    {"not clamped without the box", u"<div id=owner style='-webkit-line-clamp:2'>ab cd ef</div>", 24, "ab /cd /ef"},
    {"clamp over two paragraphs", Clamped(u"3", u"<p id=a>ab cd</p><p id=b>ef gh ij kl</p><p>mn</p>"), 24,
     "[ab /cd]/[ef *]"},
    {"clamp ends with the first paragraph", Clamped(u"2", u"<p id=a>ab cd</p><p id=b>ef gh</p>"), 24, "[ab /cd*]"},
    // The first line holds only an empty inline block and a space: it is not counted.
    {"empty lines are not counted", Clamped(u"1", u"<b style='display:inline-block;width:0'></b> abcdefgh ij"), 24,
     " /abcdefgh *"},
};

INSTANTIATE_TEST_SUITE_P(Clamp, LineClamp, testing::ValuesIn(kClampCases), CaseName<TClampCase>);

TEST(LineClampCut, NothingAfterTheLastLineHidesNothing) {
  TBreakDocument d(Clamped(u"2", u"ab cd"));
  d.Break(24, u"owner", true);
  TFlow* f = d.Flow();
  EXPECT_EQ(HiddenCount(f), 0);
  EXPECT_EQ(f->Clamp().ClampCut, nullptr);
  EXPECT_FALSE(f->Clamp().ClampReached);
  EXPECT_EQ(f->Clamp().ClampCount, 2);
}

// A flow keeps clamp state only once line-clamp counts its lines: laying out and
// restoring an unclamped flow makes none, and a clamped one keeps what it hid until the
// next restore shows it again.
TEST(LineClampCut, OnlyAClampedFlowHoldsClampState) {
  TBreakDocument plain(u"<div id=owner>ab cd ef gh ij</div>");
  plain.Break(24, u"owner", true);
  plain.Flow()->ClampRestore();
  plain.Flow()->Reset();
  EXPECT_FALSE(plain.Flow()->HasClamp());
  EXPECT_EQ(plain.Flow()->Clamp().ClampLastLine, -1);
  TBreakDocument clamped(Clamped(u"2", u"ab cd ef gh ij"));
  clamped.Break(24, u"owner", true);
  TFlow* f = clamped.Flow();
  ASSERT_TRUE(f->HasClamp());
  const int32_t hidden = HiddenCount(f);
  ASSERT_GT(hidden, 0);
  EXPECT_EQ(int32_t(f->Clamp().ClampHidden.size()), hidden);
  f->ClampRestore();
  EXPECT_EQ(HiddenCount(f), 0);
  EXPECT_TRUE(f->Clamp().ClampHidden.empty());
}

TEST(LineClampCut, FixedHeightDelaysTheCutUntilItIsFull) {
  // Seven lines of 20 px in an owner 100 px tall clamped to 2: the mark goes on line 2,
  // lines show on until the fifth fills the height, the last two are hidden.
  TBreakDocument d(Clamped(u"2", u"ab cd ef gh ij kl mn", u"height:100px"));
  d.Break(24, u"owner", true);
  TElement* o = d.Owner();
  ASSERT_NE(o->SizeFlags & SizeFlagBit(sfFixedHeight), 0u);
  o->InnerHeight = 100;
  TFlow* f = d.Flow();
  LayOutAgain(f);
  EXPECT_EQ(Shown(f), "ab /cd */ef /gh /ij ");
  EXPECT_EQ(HiddenCount(f), 3);  // two words and the space between them
  // Without the fixed height the cut comes after line 2.
  TBreakDocument free(Clamped(u"2", u"ab cd ef gh ij kl mn"));
  free.Break(24, u"owner", true);
  EXPECT_EQ(Shown(free.Flow()), "ab /cd *");
}

// Paged: page 1 has room for 3 lines of 20 px; the clamp of 4 shows 1 more on page 2.
TEST(LineClampPaged, CountCarriesToTheNextPage) {
  TBreakDocument d(Clamped(u"4", u"ab cd ef gh ij kl"));
  d.Break(24, u"owner", true);
  TElement* o = d.Owner();
  THtDocument* doc = d.Doc.Doc.get();
  const float top = o->SurfaceTop() + o->InnerRect().Top;
  doc->Paged = true;
  doc->Page = 0;
  doc->FPageBottom = top + 60;
  doc->PageHeightPixels = 60;
  doc->PageHasInlineContent = true;
  o->SetFlag(efCompletelyDrawn, true, true, true, nullptr);
  TFlow* f = d.Flow();
  f->FirstNonPrintedBlock = f->FirstBlock;
  LayOutAgain(f);
  ASSERT_NE(f->LastBlocktoPrint, nullptr);
  EXPECT_EQ(ElementU8(f->LastBlocktoPrint->DisplayText()), "gh");
  EXPECT_EQ(f->Clamp().ClampShownOnPage, 3);
  EXPECT_EQ(HiddenCount(f), 0);

  // The next page starts where this one stopped, the layout of this page done.
  doc->Page = 1;
  doc->FPageBottom = top + 1000;
  f->FirstNonPrintedBlock = f->LastBlocktoPrint;
  o->SetFlag(efCompletelyDrawn, true, true, true, nullptr);
  LayOutAgain(f);
  EXPECT_EQ(f->Clamp().ClampShownBefore, 3);
  EXPECT_EQ(f->Clamp().ClampCount, 1);
  EXPECT_TRUE(f->Clamp().ClampReached);
  // The page shows "gh", marked; the rest is hidden.
  EXPECT_EQ(Shown(f, 0, f->FirstBlocktoPrint), "gh *");
  EXPECT_EQ(HiddenCount(f), 3);
  EXPECT_EQ(f->LastBlocktoPrint, nullptr);

  // The same page laid out again counts the same.
  LayOutAgain(f);
  EXPECT_EQ(f->Clamp().ClampShownBefore, 3);
  EXPECT_EQ(Shown(f, 0, f->FirstBlocktoPrint), "gh *");
}

struct TShowsCase {
  const char* Name;
  const char16_t* Html;
  bool Shows;
};

class BlockShows : public testing::TestWithParam<TShowsCase> {};

// The first block of the owner's chain.
TEST_P(BlockShows, Table) {
  const TShowsCase& c = GetParam();
  TBreakDocument d(c.Html);
  d.Break(800, u"owner", true);
  const THtLineBlock* b = d.Flow()->FirstBlock;
  while (b && b->Flags.Contains(trfHidden) && b != d.Flow()->LastBlock) b = b->NextBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(BlockShowsContent(b), c.Shows);
}

const TShowsCase kShowsCases[] = {
    {"word", u"<div id=owner>ab</div>", true},
    {"kept spaces", u"<div id=owner style='white-space:pre'>   <b>x</b></div>", false},
    {"empty inline mark", u"<div id=owner><span></span>x</div>", false},
    {"forced break", u"<div id=owner><br>x</div>", true},
    {"block box", u"<div id=owner><p>x</p></div>", true},
    {"out of flow", u"<div id=owner><b style='position:absolute'>x</b>y</div>", false},
    {"inline block of width", u"<div id=owner><b style='display:inline-block;width:5px'></b>y</div>", true},
};

INSTANTIATE_TEST_SUITE_P(Blocks, BlockShows, testing::ValuesIn(kShowsCases), CaseName<TShowsCase>);

// The recording canvas, painting text runs itself.
class TClampCanvasClass : public ::tests::TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  THtCanvasFlags GetFlags() const override { return {hcfSupportsSimpleLayouts}; }
};
class TClampCanvas : public ::tests::TTestCanvas {
  HT_CANVAS_CLASS(TClampCanvas, TClampCanvasClass)
};
HT_CANVAS_CLASS_IMPL(TClampCanvas, ::tests::TTestCanvas, TClampCanvasClass);

// A whole document laid out and painted: the clamp's last line ends in "…" and the lines
// after it are not painted.
TEST(LineClampDocument, PaintsTheEllipsis) {
  TTextRunsDocument d(String(u"<body style='margin:0'><div id=owner style='width:32px;") + kClamp +
                      u"2'>ab cd ef gh</div><p>zz</p></body>");
  THtDocument* doc = d.Doc.Doc.get();
  doc->CalcSize(300, 300);
  TFlow* f = d.Flow();
  ASSERT_GE(f->LineCount(), 2);
  EXPECT_TRUE(f->Lines[1].ClampMark);
  // Two lines of 20 px: the paragraph after the owner starts right below them.
  EXPECT_FLOAT_EQ(d.Owner()->OuterRect.Bottom - d.Owner()->OuterRect.Top, 40);
  TClampCanvas canvas;
  doc->Draw(&canvas, TRect{0, 0, 300, 300});
  const std::string log = canvas.TakeLog();
  EXPECT_TRUE(Has(log, "DrawString(\"ab \"")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"cd\xE2\x80\xA6\"")) << log;
  EXPECT_FALSE(Has(log, "DrawString(\"ef")) << log;
  EXPECT_FALSE(Has(log, "DrawString(\"gh")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"zz\", (0,56,")) << log;
}

}  // namespace
}  // namespace vyk::tests
