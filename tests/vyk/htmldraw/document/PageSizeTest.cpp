// The sheet of paged output: size words from a section or @page, the margins from @page and
// the section's attributes, and header and footer bands that may widen them.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/document/PageBreakElement.h"

namespace vyk::tests {
namespace {

// At 96 px to the inch one pixel is about 0.2646 mm. The table needs it because a length goes
// through whole pixels: 100mm is 377.95 px, taken as 378, which is 100.0125 mm and so misses a
// plain 100 by more than the 0.001 tolerance.
constexpr float kMMPerPx = 25.4f / 96;

// Words goes to GetPageBounds; the other fields are the state expected afterwards on a document
// whose sheet was 50 by 60 mm before the call.
struct TSheetCase {
  const char16_t* Words;
  float Width, Height;
  TCSSOrientation Orientation;
  bool Fit;
};

class PageBoundsWords : public ::testing::TestWithParam<TSheetCase> {};

// The starting sheet of 50 by 60 matches no named size, so a side that the words leave alone shows
// up: "100mm" keeps the height of 60, and "landscape" merely swaps the two to 60 by 50. Print
// media and paging must be on after every case, even when the words name no size.
TEST_P(PageBoundsWords, SetTheSheet) {
  const TSheetCase& c = GetParam();
  TTestDocument doc(u"<p>x</p>");
  doc.Doc->PageWidthMM = 50;
  doc.Doc->PageHeightMM = 60;
  doc.Doc->GetPageBounds(coDefault, c.Words);
  EXPECT_NEAR(doc.Doc->PageWidthMM, c.Width, 0.001);
  EXPECT_NEAR(doc.Doc->PageHeightMM, c.Height, 0.001);
  EXPECT_EQ(doc.Doc->Orientation(), c.Orientation);
  EXPECT_EQ(doc.Doc->FitInOnePage, c.Fit);
  EXPECT_EQ(doc.Doc->Media, cmPrint);
  EXPECT_TRUE(doc.Doc->Paged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageBoundsWords,
    ::testing::Values(TSheetCase{u"A4 landscape", 297, 210, coLandscape, false},
                      TSheetCase{u"a4", 210, 297, coPortrait, false},
                      // "fit" in the orientation's place is taken as the orientation word.
                      TSheetCase{u"A4 fit", 210, 297, coPortrait, false},
                      TSheetCase{u"A4 portrait fit", 210, 297, coPortrait, true},
                      // Lengths are taken in whole pixels: 378 and 567.
                      TSheetCase{u"100mm 150mm", 378 * kMMPerPx, 567 * kMMPerPx, coPortrait, false},
                      TSheetCase{u"100mm", 378 * kMMPerPx, 60, coPortrait, false},
                      TSheetCase{u"letter landscape", 279.4f, 215.9f, coLandscape, false},
                      // Not a size: the sheet stays and the word is the orientation.
                      TSheetCase{u"landscape", 60, 50, coLandscape, false}));

// The lower-case "a4" leaves the 100 by 150 sheet untouched here, although GetPageBounds accepts
// the same word. Named sizes are compared exactly because they are whole millimetres and skip the
// pixel rounding that lengths go through.
TEST(PageBounds, ApplyPageSizeMatchesNamesExactly) {
  TTestDocument doc(u"<p>x</p>");
  doc.Doc->PageWidthMM = 100;
  doc.Doc->PageHeightMM = 150;
  doc.Doc->ApplyPageSize(u"a4");
  EXPECT_EQ(doc.Doc->PageWidthMM, 100);
  EXPECT_EQ(doc.Doc->PageHeightMM, 150);
  doc.Doc->ApplyPageSize(u"A4 landscape");
  EXPECT_EQ(doc.Doc->PageWidthMM, 297);
  EXPECT_EQ(doc.Doc->PageHeightMM, 210);
  EXPECT_EQ(doc.Doc->Orientation(), coLandscape);
}

// With coDefault and no size words, the @page rule alone decides: A5 is 148 by 210, turned to 210
// by 148. The second call runs on the same document, so it also shows that the first result does
// not stick.
TEST(PageBounds, PageRuleSizeAndCallerOrientation) {
  TTestDocument doc(u"<style>@page { size: A5 landscape }</style><p>x</p>");
  doc.Doc->GetPageBounds(coDefault, String());
  EXPECT_EQ(doc.Doc->PageWidthMM, 210);
  EXPECT_EQ(doc.Doc->PageHeightMM, 148);
  EXPECT_EQ(doc.Doc->Orientation(), coLandscape);
  // The size text wins over the rule, the caller's orientation over both.
  doc.Doc->GetPageBounds(coPortrait, u"A4 landscape");
  // The words give 297 by 210; the caller's portrait turns the sheet back to 210 by 297, so the
  // orientation swaps the sides as well as setting the flag.
  EXPECT_EQ(doc.Doc->Orientation(), coPortrait);
  EXPECT_EQ(doc.Doc->PageWidthMM, 210);
  EXPECT_EQ(doc.Doc->PageHeightMM, 297);
  // The temporary @page element is gone again.
  for (THtNode* n = doc.Doc.get(); n; n = n->NextNode()) EXPECT_NE(n->Tag(), u"@page");
}

TEST(PageMargins, DefaultPageRuleAndSectionAttributes) {
  TTestDocument plain(u"<p>x</p>");
  plain.Doc->CalcPageMargins(false);
  EXPECT_EQ(std::vector<int32_t>(plain.Doc->PageMargins, plain.Doc->PageMargins + 4),
            (std::vector<int32_t>{15, 15, 15, 15}));

  // PageMargins runs top, right, bottom, left. Three lengths leave out the left side, which copies
  // the right one: 20.
  TTestDocument rule(u"<style>@page { margin: 10px 20px 30px }</style><p>x</p>");
  rule.Doc->CalcPageMargins(false);
  EXPECT_EQ(std::vector<int32_t>(rule.Doc->PageMargins, rule.Doc->PageMargins + 4),
            (std::vector<int32_t>{10, 20, 30, 20}));

}

// The section's "margins" as CSS's margin shorthand reads its lengths. Two lengths gave
// top and right only (this pinned {38, 76, 0, 0}): a message's page touched the paper's
// left edge.
TEST(PageMargins, FewerLengthsStandForTheSidesAsCssSays) {
  // Lengths become whole pixels: 10mm is 37.8 px, so 38, and 20mm is 75.6 px, so 76. Explicit
  // zeros must stay 0 and not fall back to the default of 15.
  const struct {
    const char16_t* Margins;
    std::vector<int32_t> Sides;  // top, right, bottom, left
  } kCases[] = {
      {u"10mm", {38, 38, 38, 38}},
      {u"10mm 20mm", {38, 76, 38, 76}},
      {u"0.5in 0.5in", {48, 48, 48, 48}},
      {u"1px 2px 3px", {1, 2, 3, 2}},
      {u"1px 2px 3px 4px", {1, 2, 3, 4}},
      {u"  1px   2px  ", {1, 2, 1, 2}},
      {u"0 0 0 0", {0, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Margins));
    TTestDocument section(u"<doc-section id=s margins='" + String(c.Margins) + u"'></doc-section><p>x</p>");
    // The section is assigned by hand because the test calls CalcPageMargins directly instead of
    // paging. The static_cast is unchecked and relies on doc-section elements being built as
    // TPageBreakElement.
    section.Doc->FDocSection = static_cast<TPageBreakElement*>(section.ById(u"s"));
    section.Doc->CalcPageMargins(false);
    EXPECT_EQ(std::vector<int32_t>(section.Doc->PageMargins, section.Doc->PageMargins + 4), c.Sides);
  }
}

TEST(PageMargins, EvenPagesTakeTheirOwnMargins) {
  TTestDocument doc(u"<doc-section id=s margins='1px 2px 3px 4px' margins-even='5px 6px 7px 8px'></doc-section>");
  doc.Doc->FDocSection = static_cast<TPageBreakElement*>(doc.ById(u"s"));
  // Page counts from 0, so 0 is the first sheet and takes the plain margins, while 1 is the
  // second, even sheet and takes margins-even.
  doc.Doc->Page = 0;
  doc.Doc->CalcPageMargins(true);
  EXPECT_EQ(doc.Doc->PageMargins[3], 4);
  doc.Doc->Page = 1;
  doc.Doc->CalcPageMargins(true);
  EXPECT_EQ(std::vector<int32_t>(doc.Doc->PageMargins, doc.Doc->PageMargins + 4),
            (std::vector<int32_t>{5, 6, 7, 8}));
}

// A sheet 280 px wide leaves 250 px of text between the default margins.
constexpr float kNarrowSheetMM = 280 * 25.4f / 96;

// The text width is 280 - 15 - 15 = 250 px. Bands of 40 and 60 px exceed the default 15 and
// replace it; a 300 px footer is taller than 250 and is refused.
TEST(PageMargins, BandsWidenTheMarginsUnlessTallerThanTheTextIsWide) {
  const auto bands = [](const char16_t* FooterHeight) {
    return String(u"<div id=h style='position: running(heading); height: 40px'></div>"
                  u"<div id=f style='position: running(footer); height: ") +
           FooterHeight + u"'></div><p>x</p>";
  };
  const auto paged = [](THtDocument& D) { D.Paged = true; };
  TTestDocument fits(bands(u"60px"), paged);
  ASSERT_EQ(fits.Doc->FRunningElements.size(), 2u);
  fits.Doc->CalcSize(800, 600);
  // Set after CalcSize so that the bands are judged against the 280 px sheet and not the 800 px
  // layout width.
  fits.Doc->PageWidthMM = kNarrowSheetMM;
  fits.Doc->CalcPageMargins(false);
  EXPECT_EQ(fits.Doc->PageMargins[0], 40);
  EXPECT_EQ(fits.Doc->PageMargins[2], 60);
  EXPECT_FALSE(fits.Doc->HFRunawayFooter);

  TTestDocument runaway(bands(u"300px"), paged);
  runaway.Doc->CalcSize(800, 600);
  runaway.Doc->PageWidthMM = kNarrowSheetMM;
  runaway.Doc->CalcPageMargins(false);
  EXPECT_EQ(runaway.Doc->PageMargins[0], 40);
  // The refused footer leaves the default 15 in place while the heading's 40 still applies: each
  // band is judged by itself.
  EXPECT_EQ(runaway.Doc->PageMargins[2], 15);
  EXPECT_TRUE(runaway.Doc->HFRunawayFooter);
  EXPECT_EQ(runaway.Doc->HFRunawayCount, 1);
  EXPECT_EQ(runaway.Doc->HFRunawayInfo,
            u"footer band 300 px > text width 250 px (sheet 280 px): not applied to the page margin");
}

// The bottom margin is neither 80 nor the sum of 130. At 210 mm the sheet is about 794 px wide, so
// neither footer is too tall for the text width and the 50 comes purely from which one is chosen.
TEST(PageMargins, OnlyTheLaterOfTwoFootersIsMeasured) {
  TTestDocument doc(u"<div style='position: running(footer); height: 80px'></div>"
                    u"<div style='position: running(footer); height: 50px'></div>",
                    [](THtDocument& D) { D.Paged = true; });
  doc.Doc->CalcSize(800, 600);
  doc.Doc->PageWidthMM = 210;
  doc.Doc->CalcPageMargins(false);
  EXPECT_EQ(doc.Doc->PageMargins[2], 50);
}

TEST(PageMargins, MarkedHeadingChildAsksForMoreTopMargin) {
  TTestDocument doc(u"<div id=h style='position: running(heading); height: 20px'>"
                    u"<div id=c data-vyk-hf-reach=90 style='position: absolute'></div></div>",
                    [](THtDocument& D) { D.Paged = true; });
  TElement* c = doc.ById(u"c");
  // No layout runs in this test, so the child's box is written directly. Its bottom edge, 70, lies
  // below the 20 px heading and under the limit of 90 from the attribute, so 70 is returned.
  c->OuterRect = {0, 0, 10, 70};
  EXPECT_EQ(doc.Doc->HeadingReach(doc.ById(u"h")), 70);
  EXPECT_EQ(doc.Doc->HFReachCount, 1);
  EXPECT_EQ(doc.Doc->HFReachInfo, u"marked child of the heading reaches 70 px (limit 90 px): asked of the top margin");
  // A reach at or beyond its limit is not asked for.
  c->OuterRect = {0, 0, 10, 95};
  EXPECT_EQ(doc.Doc->HeadingReach(doc.ById(u"h")), 0);
}

// The result is 800 - 15 - 15 = 770, worked out from the default margins and not from the 99
// planted on the right. That 99 must still be there afterwards, so asking for the width leaves the
// current page's margins as they were.
TEST(PageMargins, TextWidthNowKeepsTheMargins) {
  TTestDocument doc(u"<p>x</p>");
  doc.Doc->PageWidthPixels = 800;
  doc.Doc->PageMargins[1] = 99;
  EXPECT_EQ(doc.Doc->TextWidthNow(), 770);
  EXPECT_EQ(doc.Doc->PageMargins[1], 99);
}

}  // namespace
}  // namespace vyk::tests
