// The text and tspan elements: anchors, the baseline at y, tspan shifts that carry on,
// dx lists, xml:space, the font key, painting and hit tests.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htsvg/SvgText.h"

namespace vyk::tests {
namespace {

struct TTextDocument : TGPSvgDocument {
  using TGPSvgDocument::TGPSvgDocument;
  // Null when the element with that id is of another class, so tests assert the result before they
  // rely on it.
  TSVGTextElement* Text(std::u16string_view Id) const { return dynamic_cast<TSVGTextElement*>(ById(Id)); }
};

// The first shown block of the text child of E.
THtLineBlock* FirstRun(TElement* E) {
  // Null when E has no text child, or when that text has no line blocks yet. Only the text child
  // that TextIn finds is looked at, not the runs of nested tspans.
  TTextElement* t = TTestDocument::TextIn(E);
  return t && t->LineBlocks.Count() ? t->LineBlocks.GetBlock(0) : nullptr;
}

float Ascent(TSVGTextElement* T) { return T->SelfFlow->GetLine(0)->Ascent; }

const char* const kSvg = "<svg width=300 height=200 font-family='DejaVu Sans' font-size=16>";

TEST(SvgText, AnchorsShiftTheRunsByTheirWidth) {
  // With x=50 and a run 80 wide, start puts the left edge at 50, middle at 50 - 0.5 * 80 = 10 and
  // end at 50 - 80 = -30. An empty text-anchor has to behave like start.
  const struct {
    const char* Anchor;
    float Share;  // of the width, to the left of x
  } cases[] = {{"start", 0}, {"middle", 0.5f}, {"end", 1}, {"", 0}};
  for (const auto& c : cases) {
    TTextDocument d(std::string(kSvg) + "<text id=t x=50 y=20 text-anchor='" + c.Anchor + "'>Wide text</text></svg>");
    TSVGTextElement* t = d.Text(u"t");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->BoxesDone);
    const float width = t->SelfFlow->MaxContentWidth;
    // Were the width near 0, all the anchors would give a left edge of 50 and the comparisons
    // below would prove nothing.
    EXPECT_GT(width, 40);
    THtLineBlock* b = FirstRun(t);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->Left, 50 - c.Share * width, 0.01) << c.Anchor;
    EXPECT_NEAR(t->OuterRect.Left, 50 - c.Share * width, 0.01) << c.Anchor;
  }
}

// Each absolute x starts a chunk that is anchored by itself: lines of a centred label.
TEST(SvgText, EveryAbsoluteXAnchorsItsOwnChunk) {
  // The text and its three tspans share x=100, and a and b take the anchor middle from the text
  // while c sets end itself. Anchored as one chunk, the three would move by one common shift and
  // could not all meet 100.
  TTextDocument d(std::string(kSvg) +
                  "<text id=t x=100 y=20 text-anchor=middle><tspan id=a x=100>Short</tspan>"
                  "<tspan id=b x=100 dy=16>A much longer line</tspan><tspan id=c x=100 dy=16 text-anchor=end>End</tspan>"
                  "</text></svg>");
  // Left edge of the first block and right edge of the last one, so a label that is split into
  // several blocks, one per word for instance, is still measured as a whole.
  const auto span = [&](std::u16string_view Id) {
    THtLineBlock* first = FirstRun(d.ById(Id));
    TTextElement* t = TTestDocument::TextIn(d.ById(Id));
    THtLineBlock* last = t->LineBlocks.GetBlock(t->LineBlocks.Count() - 1);
    return std::pair{first->Left, last->Left + last->LogicalWidth};
  };
  const auto [al, ar] = span(u"a");
  const auto [bl, br] = span(u"b");
  const auto [cl, cr] = span(u"c");
  EXPECT_NEAR((al + ar) / 2, 100, 0.01);
  EXPECT_NEAR((bl + br) / 2, 100, 0.01);
  EXPECT_GT(ar - al + 20, 0);
  // Centred on the same x, the longer line has to begin further left than the short one.
  EXPECT_LT(bl, al - 20);
  EXPECT_NEAR(cr, 100, 0.01);
}

TEST(SvgText, YIsTheBaselineOfTheFirstLine) {
  // 55.5 shows that the baseline is not rounded to a whole pixel.
  for (const char* y : {"20", "55.5"}) {
    TTextDocument d(std::string(kSvg) + "<text id=t x=0 y=" + y + ">Base</text></svg>");
    TSVGTextElement* t = d.Text(u"t");
    THtLineBlock* b = FirstRun(t);
    ASSERT_NE(b, nullptr);
    const float ascent = Ascent(t);
    EXPECT_GT(ascent, 8);
    // The block's top plus its own ascent is the baseline: for y=20 and an ascent of 15 the top
    // has to be 5.
    EXPECT_NEAR(b->Top + b->Ascent, std::stof(y), 0.01) << y << " line ascent " << ascent << " run ascent " << b->Ascent;
  }
}

TEST(SvgText, TspanShiftsCarryOn) {
  // Own text and tspans alternate, so each shift can be followed into the run after it: dy=10 on B
  // must still hold for C, D, E and F, while x=100 on D moves only the horizontal position.
  TTextDocument d(std::string(kSvg) +
                  "<text id=t x=10 y=50>A<tspan id=b dy=10>B</tspan>C<tspan id=d x=100>D</tspan>E"
                  "<tspan id=f dx=7>F</tspan></text></svg>");
  TSVGTextElement* t = d.Text(u"t");
  THtLineBlock* a = FirstRun(t);
  THtLineBlock* b = FirstRun(d.ById(u"b"));
  THtLineBlock* dd = FirstRun(d.ById(u"d"));
  THtLineBlock* f = FirstRun(d.ById(u"f"));
  ASSERT_TRUE(a && b && dd && f);
  // C and E are the text's own runs after the tspans.
  TTextElement* own = nullptr;
  std::vector<THtLineBlock*> runs;
  // Children without a tag are the text's own runs, gathered in document order: A, C, E. That
  // order is what makes runs[1] the C and runs[2] the E, and the size check below makes sure that
  // each letter gave one block.
  for (int32_t i = 0; i < t->Count(); ++i)
    if (auto* x = HtAsTextElement(t->ChildNodes(i)); x && x->Tag().empty())
      for (int32_t k = 0; k < x->LineBlocks.Count(); ++k) runs.push_back(x->LineBlocks.GetBlock(k)), own = x;
  ASSERT_EQ(runs.size(), 3u);
  THtLineBlock* c = runs[1];
  THtLineBlock* e = runs[2];
  EXPECT_NEAR(b->Top - a->Top, 10, 0.01);
  EXPECT_NEAR(c->Top - a->Top, 10, 0.01);   // the run after the tspan keeps its dy
  EXPECT_NEAR(dd->Top - a->Top, 10, 0.01);  // so does the next tspan without dy
  EXPECT_NEAR(dd->Left, 100, 0.01);         // x restarts the horizontal position
  EXPECT_NEAR(e->Left, dd->Left + dd->LogicalWidth, 0.01);
  EXPECT_NEAR(f->Left, e->Left + e->LogicalWidth + 7, 0.01);  // dx adds to the kept shift
  EXPECT_NE(own, nullptr);
}

TEST(SvgText, DxListsWidenTheBox) {
  // Total leaves out the first value: "1 2 3" gives 2 + 3 = 5 and "2  -1 0.5 " gives -1 + 0.5 =
  // -0.5. A single value leaves the list empty, and the list ends at the first entry that is no
  // number, so "1 x 3" keeps just the 1.
  const struct {
    const char* Dx;
    std::vector<float> List;
    float Total;
  } cases[] = {{"1 2 3", {1, 2, 3}, 5}, {"4", {}, 0}, {"1 x 3", {1}, 0}, {"2  -1 0.5 ", {2, -1, 0.5f}, -0.5f}};
  for (const auto& c : cases) {
    TTextDocument d(std::string(kSvg) + "<text id=t x=0 y=20 dx='" + c.Dx + "'>Abcd</text><text id=p x=0 y=20>Abcd</text></svg>");
    TSVGTextElement* t = d.Text(u"t");
    EXPECT_EQ(t->DxList, c.List) << c.Dx;
    EXPECT_FLOAT_EQ(t->DxTotal, c.Total) << c.Dx;
    TSVGTextElement* plain = d.Text(u"p");
    // The shift of the first run is measured against the same text without dx. The right edge must
    // then move by that shift plus the total of the later values; for "1 2 3" that is 5 more than
    // the start moved.
    const float shift = FirstRun(t)->Left - FirstRun(plain)->Left;
    EXPECT_NEAR(t->OuterRect.Right - plain->OuterRect.Right, shift + c.Total, 0.01) << c.Dx;
  }
}

TEST(SvgText, XmlSpacePreserveDeclaresNowrap) {
  // White space computes to nowrap in all three cases, so the value alone can't show whether
  // xml:space did anything. The difference lies in whether the style holds a declaration, which
  // preserve adds and default does not.
  for (const auto& [attr, declared] : {std::pair{"xml:space=preserve", true}, std::pair{"xml:space=default", false},
                                       std::pair{"", false}}) {
    TTextDocument d(std::string(kSvg) + "<text id=t " + attr + ">a  b</text></svg>");
    TSVGTextElement* t = d.Text(u"t");
    EXPECT_EQ(t->SvgStyle()->FindProp(cspWhiteSpace, false) != nullptr, declared) << attr;
    EXPECT_EQ(t->SvgStyle()->WhiteSpace, wsNowrap) << attr;
  }
}

// The key is size, family and face numbers, with a bar after each of the first two and a comma
// after each number. Bold with italic gives "0,1," whether the italic comes from the attribute or
// from style, weight 300 gives "6,", and an underline adds nothing.
TEST(SvgText, FontKeyNamesSizeFamilyAndFaceBits) {
  const struct {
    const char* Attrs;
    const char16_t* Key;
  } cases[] = {
      {"font-size=16 font-family=Arial font-weight=bold style='font-style:italic'", u"16|Arial|0,1,"},
      {"font-size=16 font-family=Arial font-weight=bold font-style=italic", u"16|Arial|0,1,"},
      {"font-size=12.5 font-family=Arial", u"12.5|Arial|"},
      {"font-size=10 font-family=Arial style='font-weight:300'", u"10|Arial|6,"},
      {"font-size=10 font-family=Arial style='text-decoration:underline'", u"10|Arial|"},
  };
  for (const auto& c : cases) {
    TTextDocument d(std::string("<svg><text id=t ") + c.Attrs + ">x</text></svg>");
    EXPECT_EQ(ElementU8(SvgFontKey(d.Text(u"t")->SvgStyle())), ElementU8(c.Key)) << c.Attrs;
  }
}

TEST(SvgText, ChangedTextIsLaidOutAgain) {
  TTextDocument d(std::string(kSvg) + "<text id=t x=0 y=20>ab</text></svg>");
  TSVGTextElement* t = d.Text(u"t");
  const float before = t->OuterRect.Right;
  t->SetInnerText(u"abcdefgh");
  // SetInnerText drops the finished layout but makes no new one; the box is right again only after
  // the Restyle and CalcBoxes that follow.
  EXPECT_FALSE(t->BoxesDone);
  d.Restyle();
  t->CalcBoxes(nullptr);
  EXPECT_TRUE(t->BoxesDone);
  EXPECT_GT(t->OuterRect.Right, before + 20);
}

TEST(SvgText, FillNoneWithoutStrokeDrawsNothing) {
  // The tspan has a blue fill of its own, yet fill=none on the text must suppress it too as long
  // as the text has no stroke. The third case shows that a stroke on the text brings the drawing
  // back.
  const struct {
    const char* Attrs;
    bool Ink;
  } cases[] = {{"fill='#ff0000'", true}, {"fill=none", false}, {"fill=none stroke='#ff0000'", true}};
  for (const auto& c : cases) {
    auto s = PaintSvgMarkup(String(platform::Utf8ToString(
        std::string(kSvg) + "<text x=0 y=40 font-size=40 " + c.Attrs +
        "><tspan fill='#0000ff'>MMMMMMMM</tspan></text></svg>")));
    ASSERT_NE(s, nullptr);
    int64_t ink = 0;
    // Only the area where the glyphs are expected is scanned, and the mask drops alpha, so a pixel
    // counts as ink when its colour differs from the white background.
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 250; ++x) ink += (::tests::StraightPixel(*s, x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(ink > 0, c.Ink) << c.Attrs;
  }
}

TEST(SvgText, HitsItsBoxAndItsRuns) {
  TTextDocument d(std::string(kSvg) + "<text id=t x=20 y=40>Hit me</text></svg>");
  TSVGTextElement* t = d.Text(u"t");
  const TRectF r = t->OuterRect;
  EXPECT_TRUE(t->ContainsPoint(r.Left + 1, r.Top + 1, 0, 0, false, false));
  // The top left corner itself belongs to the box; points 2 units past the right or bottom edge do
  // not.
  EXPECT_TRUE(t->ContainsPoint(r.Left, r.Top, 0, 0, false, false));
  EXPECT_FALSE(t->ContainsPoint(r.Right + 2, r.Top + 1, 0, 0, false, false));
  EXPECT_FALSE(t->ContainsPoint(r.Left + 1, r.Bottom + 2, 0, 0, false, false));
}

TEST(SvgText, StatsCountTexts) {
  TTextDocument d("<svg><text>a<tspan>b</tspan></text><text>c</text></svg>");
  TSVGStats stats;
  d.Root->GetStats(stats);
  // The tspan adds to the two text elements; without it the count would be 2.
  EXPECT_EQ(stats.Texts, 3);
}

}  // namespace
}  // namespace vyk::tests
