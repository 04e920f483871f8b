// Font size with keyword and monospace sizing, the first font family, and the line
// height, in standards and quirks mode.
#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk::tests {
namespace {

struct TSizeCase {
  const char16_t* Html;
  bool Quirks;
  float Size;
};

std::ostream& operator<<(std::ostream& os, const TSizeCase& c) {
  return os << StyleU8(c.Html) << (c.Quirks ? " (quirks)" : "");
}

class FontSizes : public testing::TestWithParam<TSizeCase> {};

TEST_P(FontSizes, ComputeToTheStatedPixels) {
  const TSizeCase& c = GetParam();
  TComputedDocument doc(c.Html, u"", c.Quirks ? TRenderMode::Quirks : TRenderMode::Standards);
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->IsQuirks(), c.Quirks);
  EXPECT_FLOAT_EQ(e->BaseStyle()->IntFontSize, c.Size);
}

const TSizeCase kSizeCases[] = {
    {u"<div style='font-size:20px'><p id=a style='font-size:150%'>x</p></div>", false, 30},
    {u"<p id=a style='font-size:150%'>x</p>", false, 24},
    {u"<div style='font-size:20px'><p id=a style='font-size:inherit'>x</p></div>", false, 20},
    {u"<div style='font-size:10px'><p id=a style='font-size:2em'>x</p></div>", false, 20},
    {u"<p id=a style='font-size:larger'>x</p>", false, 19.2f},
    {u"<p id=a style='font-size:large'>x</p>", false, 18},
    // Monospace: the keyword size of the parent's keyword, or 13/16 of a keyword-derived size.
    {u"<div><p id=a style='font-family:monospace'>x</p></div>", false, 13},
    {u"<div style='font-size:large'><p id=a style='font-family:monospace'>x</p></div>", false, 16},
    {u"<p id=a style='font-family:monospace;font-size:2em'>x</p>", false, 26},
    {u"<div style='font-size:16px'><p id=a style='font-family:monospace;font-size:2em'>x</p></div>", false, 32},
    {u"<div style='font-size:16px'><p id=a style='font-family:monospace'>x</p></div>", false, 16},
    {u"<p id=a style='font-family:monospace;font-size:20px'>x</p>", false, 20},
    {u"<p id=a style='font-family:monospace, serif'>x</p>", false, 16},
    {u"<p id=a style='font-family:monospace;font-size:x-small'>x</p>", false, 10},
    {u"<p id=a style='font-family:monospace;font-size:x-small'>x</p>", true, 9},
    {u"<p id=a style='font-family:monospace;font-size:xxx-large'>x</p>", true, 40},
    {u"<p id=a style='font-family:monospace;font-size:xxx-large'>x</p>", false, 39},
    // Leaving monospace scales a keyword-derived size back up.
    {u"<pre style='font-family:monospace'><span id=a style='font-family:serif;font-size:100%'>x</span></pre>", false,
     16},
    {u"<pre style='font-family:monospace'><span id=a style='font-family:serif'>x</span></pre>", false, 16},
    {u"<pre style='font-family:monospace'><span id=a style='font-family:inherit'>x</span></pre>", false, 13},
};

INSTANTIATE_TEST_SUITE_P(Documents, FontSizes, testing::ValuesIn(kSizeCases));

// rem is the root element's font size; on the root's own font-size it is the initial size.
TEST(FontSizeRem, CountsAgainstTheRootElement) {
  const struct {
    const char16_t* Css;
    const char16_t* Id;
    const char16_t* Property;
    const char* Expected;
  } cases[] = {
      {u"html { font-size: 1rem } p { font-size: 2rem }", u"html", u"font-size", "16"},
      {u"html { font-size: 1rem } p { font-size: 2rem }", u"body", u"font-size", "16"},
      {u"html { font-size: 1rem } p { font-size: 2rem }", u"p", u"font-size", "32"},
      {u"html { font-size: 2rem } p { font-size: 1rem }", u"html", u"font-size", "32"},
      {u"html { font-size: 2rem } p { font-size: 1rem }", u"p", u"font-size", "32"},
      {u"html { font-size: 62.5% } p { font-size: 1.6rem }", u"p", u"font-size", "16"},
      {u"html { font-size: 10px } body { font-size: 1.5rem } p { font-size: 2em }", u"p", u"font-size", "30"},
      {u"html { font-size: calc(1rem + 2px) } p { font-size: 1rem }", u"p", u"font-size", "18"},
      {u"html { font-size: 1rem } p { margin-top: 1.5rem }", u"p", u"margin-top", "24"},
      {u"html { font-size: 12px; margin-left: 2rem }", u"html", u"margin-left", "24"},
  };
  for (const auto& c : cases) {
    TComputedDocument doc(u"<html id=html><body id=body><p id=p>x</p></body></html>", c.Css);
    EXPECT_EQ(ComputedValue(doc.ById(c.Id), c.Property), c.Expected) << StyleU8(c.Css) << " " << StyleU8(c.Id);
  }
  // The root's, not the parent's.
  TComputedDocument nested(u"<div id=a style='font-size:2rem'><p id=b style='font-size:1rem'>x</p></div>");
  EXPECT_EQ(ComputedValue(nested.ById(u"a"), u"font-size"), "32");
  EXPECT_EQ(ComputedValue(nested.ById(u"b"), u"font-size"), "16");
}

TEST(FontSizeState, KeywordIndexFixedAndMonospace) {
  TComputedDocument doc(
      u"<div id=a style='font-size:small'><p id=b style='font-size:3cqw'>x</p>"
      u"<p id=c style='font-family:monospace'>y<b id=e>e</b></p><p id=d style='font-size:12px'>z<b id=f>f</b></p>"
      u"<b id=g>g</b></div><b id=h>h</b>",
      u"", TRenderMode::Standards);
  EXPECT_EQ(doc.ById(u"a")->BaseStyle()->FFontState, 128 + 3);
  EXPECT_EQ(doc.ById(u"b")->BaseStyle()->FFontState, 128 + 64);
  EXPECT_EQ(doc.ById(u"c")->BaseStyle()->FFontState, 128 + 32 + 3);
  EXPECT_FLOAT_EQ(doc.ById(u"c")->BaseStyle()->IntFontSize, 12);
  EXPECT_EQ(doc.ById(u"d")->BaseStyle()->FFontState, 128 + 64);
  // Declaring neither size nor family takes the parent's size and whole state.
  for (const auto& [child, parent] : {std::pair{u"e", u"c"}, {u"f", u"d"}, {u"g", u"a"}}) {
    EXPECT_EQ(doc.ById(child)->BaseStyle()->FFontState, doc.ById(parent)->BaseStyle()->FFontState) << StyleU8(child);
    EXPECT_FLOAT_EQ(doc.ById(child)->BaseStyle()->IntFontSize, doc.ById(parent)->BaseStyle()->IntFontSize);
  }
  EXPECT_EQ(doc.ById(u"h")->BaseStyle()->FFontState, 128 + 4);
  EXPECT_FLOAT_EQ(doc.ById(u"h")->BaseStyle()->IntFontSize, 16);
  // A container-relative size was turned into px before the keyword handling.
  TMeasure m;
  doc.ById(u"b")->BaseStyle()->FontSize(m);
  EXPECT_EQ(m.FMUnit, muPX);
  EXPECT_EQ(m.Calc, nullptr);
}

TEST(FontFamilyName, FirstFamilyOnly) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"<p id=a style='font-family: Times New Roman, serif'>x</p>", "Times New Roman"},
      {u"<p id=a style=\"font-family: 'Courier New', monospace\">x</p>", "Courier New"},
      {u"<div style='font-family: Georgia'><p id=a>x</p></div>", "Georgia"},
      // Nothing declared: the document's default font.
      {u"<p id=a style='font-family: inherit'>x</p>", "Times New Roman"},
      {u"<p id=a>x</p>", "Times New Roman"},
  };
  for (const auto& [html, expected] : cases) {
    TComputedDocument doc(html);
    EXPECT_EQ(StyleU8(doc.ById(u"a")->BaseStyle()->FontFamily()), expected) << StyleU8(html);
  }
}

struct TLineCase {
  const char16_t* Html;
  bool Quirks;
  float Lifted, NoLift;  // unitless factor, or px when Px
  bool Px;
};

std::ostream& operator<<(std::ostream& os, const TLineCase& c) {
  return os << StyleU8(c.Html) << (c.Quirks ? " (quirks)" : "");
}

class LineHeights : public testing::TestWithParam<TLineCase> {};

float LineValue(TMeasure& M, bool Px) {
  if (Px) return M.PxF();
  EXPECT_EQ(M.FMUnit, muNone);
  return M.FValue;
}

TEST_P(LineHeights, AnswerTheStatedValues) {
  const TLineCase& c = GetParam();
  TComputedDocument doc(c.Html, u"", c.Quirks ? TRenderMode::Quirks : TRenderMode::Standards);
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  TMeasure lifted, plain;
  e->BaseStyle()->LineHeight(lifted);
  e->BaseStyle()->LineHeightNoLift(plain);
  EXPECT_FLOAT_EQ(LineValue(lifted, c.Px), c.Lifted);
  EXPECT_FLOAT_EQ(LineValue(plain, c.Px), c.NoLift);
}

const TLineCase kLineCases[] = {
    {u"<p><span id=a style='line-height:0.9'>x</span></p>", false, 1.2f, 0.9f, false},
    {u"<p id=a style='line-height:0.9'>x</p>", false, 0.9f, 0.9f, false},
    {u"<p><span id=a style='line-height:0.9'>x</span></p>", true, 0.9f, 0.9f, false},
    // The shorthand reaches the style as its longhands: a block keeps its 1.1.
    {u"<p id=a style='font: 12px/1.1 Arial'>x</p>", false, 1.1f, 1.1f, false},
    {u"<p><span id=a style='font: 12px/1.1 Arial'>x</span></p>", false, 1.2f, 1.1f, false},
    {u"<p id=a style='font: 12px/1.1 Arial'>x</p>", true, 1.1f, 1.1f, false},
    {u"<p id=a style='font: 12px Arial; line-height: 2'>x</p>", false, 2, 2, false},
    {u"<p id=a>x</p>", false, 1.2f, 1.2f, false},
    {u"<p id=a style='line-height: normal'>x</p>", false, 1.2f, 1.2f, false},
    {u"<p id=a style='font-size:20px; line-height:150%'>x</p>", false, 30, 30, true},
    // An ancestor's line height is evaluated against the element's own font size.
    {u"<div style='line-height:2em'><p id=a style='font-size:10px'>x</p></div>", false, 20, 20, true},
    {u"<div style='line-height:1.5'><p><b id=a>x</b></p></div>", false, 1.5f, 1.5f, false},
    // In quirks mode an inline element looks no further than its first block ancestor.
    {u"<div style='line-height:1.5'><p><b id=a>x</b></p></div>", true, 1.2f, 1.2f, false},
    {u"<div style='line-height:1.5'><p id=a>x</p></div>", true, 1.5f, 1.5f, false},
};

INSTANTIATE_TEST_SUITE_P(Documents, LineHeights, testing::ValuesIn(kLineCases));

}  // namespace
}  // namespace vyk::tests
