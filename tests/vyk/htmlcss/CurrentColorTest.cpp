// currentColor wherever a colour is accepted: read as a colour, and put in as the
// element's text colour where the colour is used (its parent's for color itself).
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmlpars/Colors.h"

namespace vyk::tests {
namespace {

std::string Used(TStyledHTMLNode* E, const std::string& Name) {
  TBaseElementStyle* s = E->BaseStyle();
  if (Name == "color") return CSSHexColor(s->TextColor());
  if (Name == "background-color") return CSSHexColor(s->BackgroundColor());
  if (Name == "border-top-color") return CSSHexColor(s->BorderColorOf(0));
  if (Name == "border-left-color") return CSSHexColor(s->BorderColorOf(3));
  if (Name == "outline-color") return CSSHexColor(s->OutlineColor());
  if (Name == "box-shadow") return CSSHexColor(s->BoxShadow().Color);
  if (Name == "text-shadow") return CSSHexColor(s->TextShadow().Color);
  if (Name == "column-rule") return CSSHexColor(s->ColumnRule().Color);
  if (Name == "text-decoration-color") return CSSHexColor(s->TextDecorationColor());
  if (Name == "gradient") {
    std::string out;
    for (const TGradientStop& stop : s->GetBackground()->Gradient.Stops) out += CSSHexColor(stop.Color) + " ";
    return out;
  }
  return "(unknown)";
}

struct TCurrentColorCase {
  const char16_t* Html;
  const char16_t* Css;
  const char* Accessor;
  const char* Expected;
};

// The element's colour is #112233 wherever it is set. Before, each currentColor
// declaration was dropped: the value below it in the cascade (or none) was used.
const TCurrentColorCase kCases[] = {
    {u"<p id=a style='color: #112233; background-color: currentColor'>x</p>", u"", "background-color", "FF112233"},
    {u"<p id=a>x</p>", u"p { background-color: red } p { color: #112233; background-color: CurrentColor }",
     "background-color", "FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; border: 1px solid red } p { border-top-color: currentcolor }",
     "border-top-color", "FF112233"},
    {u"<p id=a style='color: #112233; border: 1px solid currentColor'>x</p>", u"", "border-left-color", "FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; border: 1px solid red; border-color: currentColor }", "border-left-color",
     "FF112233"},
    {u"<p id=a>x</p>", u"p { color: #112233; outline: 1px solid red } p { outline-color: currentColor }",
     "outline-color", "FF112233"},
    {u"<p id=a style='color: #112233; outline: 2px dotted currentColor'>x</p>", u"", "outline-color", "FF112233"},
    {u"<p id=a style='color: #112233; box-shadow: 2px 3px currentColor'>x</p>", u"", "box-shadow", "FF112233"},
    {u"<p id=a style='color: #112233; text-shadow: currentColor 1px 1px'>x</p>", u"", "text-shadow", "FF112233"},
    {u"<p id=a style='color: #112233; column-rule: 1px solid currentColor'>x</p>", u"", "column-rule", "FF112233"},
    {u"<p id=a style='color: #112233; text-decoration-color: currentColor'>x</p>", u"", "text-decoration-color",
     "FF112233"},
    {u"<p id=a style='color: #112233; background-image: linear-gradient(currentColor, red)'>x</p>", u"", "gradient",
     "FF112233 FFFF0000 "},
    // The element's own colour, not the colour where the value was declared.
    {u"<div style='color: #445566; text-shadow: 1px 1px currentColor'><p id=a style='color: #112233'>x</p></div>",
     u"", "text-shadow", "FF112233"},
    // On color itself it is the parent's colour.
    {u"<div style='color: #112233'><p id=a style='color: currentColor'>x</p></div>", u"", "color", "FF112233"},
    {u"<div style='color: #112233'><p id=a>x</p></div>", u"p { color: red } p { color: currentColor }", "color",
     "FF112233"},
};

class CurrentColor : public ::testing::TestWithParam<TCurrentColorCase> {};

TEST_P(CurrentColor, IsTheElementsColour) {
  const TCurrentColorCase& c = GetParam();
  TComputedDocument doc(c.Html, c.Css);
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Used(e, c.Accessor), c.Expected) << StyleU8(c.Html) << " " << StyleU8(c.Css);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentColor, ::testing::ValuesIn(kCases));

TEST(CurrentColor, ReadsAsAColourInAnyCase) {
  for (const char16_t* text : {u"currentcolor", u"currentColor", u"CURRENTCOLOR"}) {
    const TCSSTokens tokens = CSSValueTokens(text);
    TCSSTokenSequence ts;
    ts.InitStore(tokens);
    uint32_t color = 7;
    EXPECT_TRUE(ts.ReadColor(color)) << StyleU8(text);
    EXPECT_EQ(color, HtColorCurrent) << StyleU8(text);
  }
  // Not a colour name for the HTML attribute readers.
  EXPECT_EQ(HtParseColor(u"currentColor"), 1u);
}

}  // namespace
}  // namespace vyk::tests
