// Text elements painting their blocks on a recording canvas: the text, the selection
// and search backgrounds, the spell marks, the touch selection markers and the
// magnifier (8 px a UTF-16 unit, lines 20 px, font size 16 px).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/PaintLog.h"
#include "tests/vyk/htmldraw/ShadowRecordingCanvas.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"
#include "vyk/htutils/ColorUtils.h"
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
  THtLineBlock* B(int32_t I) const { return T()->LineBlocks.GetBlock(I); }
  std::string Draw() {
    Canvas.TakeLog();
    T()->Draw(Flow(), THtDrawInfo());
    return Canvas.TakeLog();
  }
  void Select(int32_t From, int32_t To) {
    T()->SetTextFlagBit(tfInSelection, true);
    T()->SetSelection(From, To);
  }
  TDocSelection* Sel() {
    if (!Doc.Doc->Selection) Doc.Doc->Selection = std::make_unique<TDocSelection>(Doc.Doc.get());
    return Doc.Doc->Selection.get();
  }

  TShadowRecordingCanvas Canvas;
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

// Painting spell-checks the words of a box laid out anew: the checker is asked for each
// word once, and its answer marks the runs.
TEST(TextPaint, PaintingSpellChecksNewRuns) {
  TTextRunsDocument d(u"<body style='margin:0'><p id=owner>good bda</p></body>");
  std::vector<std::string> asked;
  d.Doc.Doc->SpellChecking = true;
  d.Doc.Doc->OnSpellCheck = [&](TElement*, const String& Word) {
    asked.push_back(ElementU8(Word));
    return Word == u"good";
  };
  d.Doc.Doc->CalcSize(400, 300);
  ::tests::TTestCanvas canvas;
  d.Doc.Doc->Draw(&canvas, TRect{0, 0, 400, 300});
  EXPECT_EQ(asked, (std::vector<std::string>{"good", "bda"}));
  EXPECT_TRUE(d.Owner()->HasFlag(efSpellChecked));
  TTextElement* t = d.Text();
  EXPECT_FALSE(t->LineBlocks.GetBlock(0)->Flags.Contains(trfSpellIncorrect));
  EXPECT_TRUE(t->LineBlocks.GetBlock(t->LineBlocks.Count() - 1)->Flags.Contains(trfSpellIncorrect));
  // Painted again without a new layout, nothing is asked again.
  d.Doc.Doc->Draw(&canvas, TRect{0, 0, 400, 300});
  EXPECT_EQ(asked.size(), 2u);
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
  EXPECT_EQ(p.T()->TextStyle->Color, p.T()->PenColor(HtCompositeOver(text, 0xFF0000FFu)));
  // Text with no clipped background keeps its own colour.
  TTextElement* plain = TTestDocument::TextIn(p.Doc.ById(u"plain"));
  plain->Draw(p.Doc.ById(u"plain")->SelfFlow.get(), THtDrawInfo());
  EXPECT_EQ(plain->TextStyle->Color, plain->PenColor(0xFF00FF00u));
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

// What follows the first occurrence of From in Log, up to the first occurrence of To after it.
std::string Between(const std::string& Log, const std::string& From, const std::string& To) {
  const size_t a = Log.find(From);
  if (a == std::string::npos) return {};
  const size_t b = Log.find(To, a);
  return Log.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// A marker's caret rectangle: before character 4 of "abcdef", 10 px wide, 16 px tall.
const TRectF kCaret{24, 0, 34, 16};

struct TMarkerCase {
  const char* Name;
  bool Left;
  float Scale;
  THtSelectHandleStyle Style;
  // The handle's two discs, and the caret line with the handle's point.
  const char* Outer;
  const char* Inner;
};

class SelectionMarker : public testing::TestWithParam<TMarkerCase> {};

TEST_P(SelectionMarker, HandleAndLine) {
  const TMarkerCase& c = GetParam();
  TPaintedText p(u"<div id=owner>abcdef</div>");
  p.Doc.Doc->SelectHandleStyle = c.Style;
  p.Canvas.SetScaleFactor(c.Scale);
  TDocSelection* sel = p.Sel();
  sel->LeftPoint = sel->RightPoint = TPointF{-1, -1};
  p.Canvas.TakeLog();
  DrawSelectionMarker(p.T(), kCaret, c.Left, false, THtDrawInfo());
  const std::string log = p.Canvas.TakeLog();
  // A round handle 8 px below the caret (its size shrinks with the square root of the
  // scale), then the caret line down to the handle's centre.
  const std::string outer = "FillEllipse(brush #a09090fe, " + std::string(c.Outer) + ")";
  char inner[64];
  std::snprintf(inner, sizeof inner, "FillEllipse(brush #%08x, %s)", HtLightenColor(0xA09090FEu, 60), c.Inner);
  EXPECT_TRUE(Has(log, outer)) << log;
  EXPECT_TRUE(Has(log, inner)) << log;
  EXPECT_TRUE(Has(log, "DrawLine(pen #a09090fe w2, 24 0 24 24)")) << log;
  EXPECT_LT(log.find("FillEllipse("), log.find("DrawLine(")) << log;
  EXPECT_EQ(CountOf(log, "FillPath(brush #ffffffff"), 0u) << "no magnifier unless tracking";
  // The handle's point in document coordinates, on the marker's side only.
  const TPointF mine = c.Left ? sel->LeftPoint : sel->RightPoint;
  const TPointF other = c.Left ? sel->RightPoint : sel->LeftPoint;
  EXPECT_EQ(mine.X, 24);
  EXPECT_EQ(mine.Y, 24);
  EXPECT_EQ(other.X, -1);
}

const TMarkerCase kMarkerCases[] = {
    {"left", true, 1, shPlatform, "16 16 16 16", "19 19 5 5"},
    {"right", false, 1, shPlatform, "16 16 16 16", "19 19 5 5"},
    {"windows style", true, 1, shWindows, "16 16 16 16", "19 19 5 5"},
    // 8 / sqrt(2) = 5.66 rounds to 6, 8 / sqrt(4) = 4.
    {"scale two", false, 2, shPlatform, "18 18 12 12", "20 20 4 4"},
    {"scale four", true, 4, shPlatform, "20 20 8 8", "21 21 3 3"},
};

INSTANTIATE_TEST_SUITE_P(Text, SelectionMarker, testing::ValuesIn(kMarkerCases), CaseName<TMarkerCase>);

TEST(TextPaint, ADraggedMarkerShowsTheMagnifierAboveIt) {
  // Low enough on the page for the lens above the line to be in view.
  TPaintedText p(u"<div id=owner style='margin-top:60px'>abcdef</div>");
  TDocSelection* sel = p.Sel();
  sel->StartElement = sel->EndElement = p.T();
  sel->StartPos = 2;
  sel->EndPos = 4;
  p.Doc.Doc->TouchMarkerTracking = tmRight;
  p.Canvas.TakeLog();
  DrawSelectionMarker(p.T(), TRectF{24, 60, 34, 76}, false, true, THtDrawInfo());
  const std::string log = p.Canvas.TakeLog();
  // R widened by 30 px each side: 70 x 16 from (-6, 60). The lens is 140 x 32 from
  // (-6 - 35, 60 - 32 - 10); its frame 3 px larger all round, corners of radius 5.
  EXPECT_EQ(::tests::RectText(p.Canvas.Shadow.R), "(-44,15,102,53)");
  EXPECT_EQ(p.Canvas.Shadow.Color, 0xFF808080u);
  EXPECT_EQ(p.Canvas.Shadow.HOffset, 3);
  EXPECT_EQ(p.Canvas.Shadow.VOffset, 3);
  EXPECT_EQ(p.Canvas.Shadow.Blur, 4);
  EXPECT_EQ(p.Canvas.Shadow.MaxBorderRadius, 5);
  // White inside, a grey frame, the shadow; then the line inside the frame's clip at
  // 1.5 times its size, the caret point (24, 60) moved to (24, 60 - 32 - 5); then the
  // marker's handle over it all.
  const size_t fill = log.find("FillPath(brush #ffffffff"), frame = log.find("DrawPath(pen #ffaaaaaa w1"),
               shadow = log.find("DrawShadow("), save = log.find("SaveState"), clip = log.find("IntersectClip("),
               matrix = log.find("MatrixTransform((1.5,0,0,1.5,-12,-67), add)"),
               text = log.find("DrawString(\"abcdef\", (0,60,48,80)"), restore = log.find("RestoreState"),
               handle = log.find("FillEllipse(");
  for (size_t at : {fill, frame, shadow, save, clip, matrix, text, restore, handle})
    ASSERT_NE(at, std::string::npos) << log;
  EXPECT_TRUE(fill < frame && frame < shadow && shadow < save && save < clip && clip < matrix && matrix < text &&
              text < restore && restore < handle)
      << log;
  // The fill, the frame, the shadow and the clip are the same rounded box.
  const std::string path = Between(log.substr(fill), "[M ", "]");
  EXPECT_FALSE(path.empty()) << log;
  EXPECT_EQ(CountOf(log, path), 4u) << log;
  EXPECT_TRUE(Has(path, "[M -39 15 L 97 15 A 92 15 10 10 270 90")) << path;
}

struct TMagnifiedCase {
  const char* Name;
  const char16_t* Html;
  // The selection (both ends in the "sel" element's text) and the marker dragged.
  int32_t StartPos, EndPos;
  THtTouchMarker Tracking;
  // Every text the lens paints, in order, and its fills.
  const char* Texts;
  const char* Fills;
};

class MagnifiedLine : public testing::TestWithParam<TMagnifiedCase> {};

TEST_P(MagnifiedLine, Texts) {
  const TMagnifiedCase& c = GetParam();
  TPaintedText p(c.Html);
  TTextElement* t = TTestDocument::TextIn(p.Doc.ById(u"sel"));
  ASSERT_NE(t, nullptr);
  TDocSelection* sel = p.Sel();
  sel->StartElement = sel->EndElement = t;
  sel->StartPos = c.StartPos;
  sel->EndPos = c.EndPos;
  p.Doc.Doc->TouchMarkerTracking = c.Tracking;
  // R as the dragged marker gives it: the caret rectangle widened by 30 px each side.
  const bool left = c.Tracking == tmLeft;
  const TPointF caret = t->CharPoint(left ? c.StartPos : c.EndPos, !left);
  p.Canvas.TakeLog();
  DrawMagnifier(t, TRectF{caret.X - 30, caret.Y, caret.X + 40, caret.Y + 16}, p.Flow(), THtDrawInfo());
  const std::string lens = Between(p.Canvas.TakeLog(), "MatrixTransform(", "RestoreState");
  std::string texts;
  for (size_t at = lens.find("DrawString("); at != std::string::npos; at = lens.find("DrawString(", at + 1)) {
    const size_t end = lens.find(", font", at);
    texts += (texts.empty() ? "" : " | ") + lens.substr(at + 11, end - at - 11);
  }
  EXPECT_EQ(texts, c.Texts) << lens;
  EXPECT_EQ(Fills(lens), c.Fills) << lens;
}

const char16_t* const kTwoLines =
    u"<div id=owner style='margin-top:60px;width:40px'><span id=sel>abc def</span></div>";

const TMagnifiedCase kMagnifiedCases[] = {
    // The caret inside an inline-block: the whole outer line, the box painted once with
    // its background and its own text, each run where it stands in the document.
    {"nested own flow",
     u"<div id=owner style='margin-top:60px'>ab <span id=ib style='display:inline-block;background:#cfe'>"
     u"<span id=sel>cd</span></span> ef</div><div>next</div>",
     1, 2, tmRight, "\"ab \", (0,60,16,80) | \"cd\", (24,60,40,80) | \" ef\", (48,60,64,80)", "24 60 16 20"},
    // The caret before an inline-block: the box is painted once, not again run by run.
    {"across an inline-block",
     u"<div id=owner style='margin-top:60px'><span id=sel>ab </span><span style='display:inline-block;background:#cfe'>"
     u"cd</span> ef</div>",
     1, 2, tmRight, "\"ab \", (0,60,16,80) | \"cd\", (24,60,40,80) | \" ef\", (48,60,64,80)", "24 60 16 20"},
    // One element over two lines: the dragged end's line, whichever end it is.
    {"right end on the second line", kTwoLines, 2, 6, tmRight, "\"abc def\", (0,80,24,100)", ""},
    {"left end on the first line", kTwoLines, 2, 6, tmLeft, "\"abc def\", (0,60,24,80)", ""},
};

INSTANTIATE_TEST_SUITE_P(Text, MagnifiedLine, testing::ValuesIn(kMagnifiedCases), CaseName<TMagnifiedCase>);

}  // namespace
}  // namespace vyk::tests
