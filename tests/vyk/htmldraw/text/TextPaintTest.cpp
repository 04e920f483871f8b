// Text elements painting their blocks on a recording canvas: the text, the selection
// and search backgrounds and the spell marks (8 px a UTF-16 unit, lines 20 px).
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Colors.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

struct TPaintedText : TTextRunsDocument {
  explicit TPaintedText(const String& Html) : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>") {
    Doc.Doc->CalcSize(800, 600);
    THtCanvasScene scene;
    scene.Init({0, 0, 800, 600}, &Canvas);
    Canvas.BeginScene(scene);
    Doc.Doc->Surface = &Canvas;
  }
  ~TPaintedText() { Doc.Doc->Surface = nullptr; }
  TTextElement* T() const { return TTestDocument::TextIn(Owner()); }
  THtLineBlock* B(int32_t I) const { return T()->LineBlocks->GetBlock(I); }
  std::string Draw() {
    Canvas.TakeLog();
    T()->Draw(Flow(), THtDrawInfo());
    return Canvas.TakeLog();
  }
  void Select(int32_t From, int32_t To) {
    T()->SetTextFlagBit(tfInSelection, true);
    T()->SelStart = From;
    T()->SelEnd = To;
  }

  TTestCanvas Canvas;
};

// The fills a log holds, "x y w h" each, in order.
std::string Fills(const std::string& Log) {
  std::string out;
  for (size_t at = Log.find("FillRectangle("); at != std::string::npos; at = Log.find("FillRectangle(", at + 1)) {
    const size_t open = Log.find(", ", at) + 2, close = Log.find(')', open);
    out += (out.empty() ? "" : " | ") + Log.substr(open, close - open);
  }
  return out;
}

TEST(TextPaint, EveryShownBlockIsDrawnFromItsCharacters) {
  TPaintedText p(u"<div id=owner>ab cd</div>");
  const std::string log = p.Draw();
  EXPECT_TRUE(p.T()->HasFlag(efDrawn));
  EXPECT_TRUE(Has(log, "DrawString(\"ab cd\", (0,0,16,20), font, 1 2)")) << log;
  EXPECT_TRUE(Has(log, "DrawString(\"ab cd\", (24,0,40,20), font, 4 2)")) << log;
  EXPECT_FALSE(Has(log, "1 1)")) << "the space is blank: no call";
  EXPECT_EQ(Fills(log), "");
}

TEST(TextPaint, BlankTextPaintsNothingButIsDrawn) {
  TPaintedText p(u"<div id=owner>ab</div>");
  p.T()->SetContent(u"   ");
  p.Doc.Doc->CalcSize(800, 600);
  p.T()->SetFlag(efDrawn, false);
  const std::string log = p.Draw();
  EXPECT_TRUE(p.T()->HasFlag(efDrawn));
  EXPECT_EQ(CountOf(log, "DrawString("), 0u) << log;
}

struct TSelectCase {
  const char* Name;
  bool Rtl;
  int32_t From, To;
  // The selection background: "x y w h", or empty for none.
  const char* Fill;
};

class TextSelectionBackground : public testing::TestWithParam<TSelectCase> {};

TEST_P(TextSelectionBackground, Fill) {
  const TSelectCase& c = GetParam();
  TPaintedText p(u"<div id=owner>abcdef</div>");
  p.B(0)->Bidi = c.Rtl ? bdRTL : bdLTR;
  p.Select(c.From, c.To);
  const std::string log = p.Draw();
  EXPECT_EQ(Fills(log), c.Fill) << log;
  EXPECT_EQ(CountOf(log, "DrawString("), 1u);
}

const TSelectCase kSelectCases[] = {
    {"ltr middle", false, 2, 3, "8 0 16 20"},
    {"ltr to the end", false, 3, 6, "16 0 32 20"},
    {"ltr whole", false, 1, 6, "0 0 48 20"},
    // Right to left: the characters after the selection's end lie to its left.
    {"rtl from the middle to the end", true, 3, 6, "0 0 32 20"},
    {"rtl start of the text", true, 1, 3, "24 0 24 20"},
    {"rtl middle", true, 2, 3, "24 0 16 20"},
    {"one pixel or less is no fill", false, 7, 9, ""},
};

INSTANTIATE_TEST_SUITE_P(Text, TextSelectionBackground, testing::ValuesIn(kSelectCases), CaseName<TSelectCase>);

TEST(TextPaint, SelectionColourAndHiddenSelection) {
  TPaintedText p(u"<div id=owner>abcdef</div>");
  p.Select(2, 3);
  const std::string log = p.Draw();
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%08x", HtSystemColorByName(u"highlight") & 0x40FFFFFFu);
  EXPECT_TRUE(Has(log, colour)) << log << " " << colour;
  p.Doc.Doc->HideSelection = true;
  const std::string hidden = p.Draw();
  EXPECT_EQ(Fills(hidden), "") << hidden;
  EXPECT_EQ(CountOf(hidden, "DrawString("), 1u) << "the text is still painted";
}

TEST(TextPaint, SearchHitOverTwoBlocks) {
  TPaintedText p(u"<div id=owner>abc def</div>");
  // The document keeps the search text in lower case; the text is matched ignoring case.
  p.Doc.Doc->SetHighlightText(u"C d");
  const std::string log = p.Draw();
  // "abc" from its "c" to its end, the whole space, and "d" of "def", each one pixel wider.
  EXPECT_EQ(Fills(log), "16 0 10 20 | 24 0 10 20 | 32 0 9 20") << log;
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%08x", 0xFFFFEF80u);
  EXPECT_TRUE(Has(log, colour)) << log;
  p.T()->SetContent(u"ABC DEF");
  p.Doc.Doc->CalcSize(800, 600);
  EXPECT_EQ(Fills(p.Draw()), "16 0 10 20 | 24 0 10 20 | 32 0 9 20");
  p.Doc.Doc->SetHighlightText(u"xyz");
  EXPECT_EQ(Fills(p.Draw()), "");
}

TEST(TextPaint, SpellMarksOnlyOnMisspeltBlocks) {
  TPaintedText p(u"<div id=owner>ab cd</div>");
  p.Doc.Doc->SpellChecking = true;
  EXPECT_EQ(CountOf(p.Draw(), "DrawWavyLine("), 0u);
  p.B(2)->Flags.Include(trfSpellIncorrect);
  const std::string log = p.Draw();
  EXPECT_EQ(CountOf(log, "DrawWavyLine("), 1u) << log;
  EXPECT_TRUE(Has(log, "DrawWavyLine(24 19.5 40 19.5")) << log;
  p.Doc.Doc->SpellChecking = false;
  EXPECT_EQ(CountOf(p.Draw(), "DrawWavyLine("), 0u);
}

// The run painter reaches the same marks through its hooks.
TEST(TextPaint, RunPainterHooks) {
  TPaintedText p(u"<div id=owner>abc</div>");
  TTextPaintSeams& seams = TextPaintSeams();
  ASSERT_NE(seams.DrawHighlight, nullptr);
  ASSERT_NE(seams.DrawSearchHighlight, nullptr);
  ASSERT_NE(seams.DrawSpellMark, nullptr);
  p.Select(1, 1);
  p.Canvas.TakeLog();
  seams.DrawHighlight(p.T(), p.B(0), TPointF{100, 50});
  EXPECT_EQ(Fills(p.Canvas.TakeLog()), "100 50 8 20");
}

}  // namespace
}  // namespace vyk::tests
namespace vyk::tests {
namespace {

TEST(TextPaint, TextOverABackgroundClippedToItTakesTheCompositedColour) {
  TPaintedText p(u"<div id=owner style='background:#0000ff;-webkit-background-clip:text;"
                 u"color:rgba(255,0,0,0.5)'>ab</div><div id=plain style='color:#00ff00'>cd</div>");
  p.Draw();
  const uint32_t text = p.Owner()->BaseStyle()->TextColor();
  ASSERT_EQ(text >> 24, 0x80u) << "half transparent";
  EXPECT_EQ(p.T()->TextStyle.Color, p.T()->PenColor(HtCompositeOver(text, 0xFF0000FFu)));
  // Text with no clipped background keeps its own colour.
  TTextElement* plain = TTestDocument::TextIn(p.Doc.ById(u"plain"));
  plain->Draw(p.Doc.ById(u"plain")->SelfFlow.get(), THtDrawInfo());
  EXPECT_EQ(plain->TextStyle.Color, plain->PenColor(0xFF00FF00u));
}

}  // namespace
}  // namespace vyk::tests
