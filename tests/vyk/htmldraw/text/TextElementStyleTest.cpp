// A text node's style pass: the colours and spacings it takes from the style it shares
// with its parent must be the ones that style answers, however they are declared.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk::tests {
namespace {

// Parses small HTML pages and checks the text style each text node ends up with against two
// references. The first test walks the nodes in document order and compares colour, decoration
// colour and spacings with the answers of the node's base style, in light and dark mode. The
// second recomputes each node's style on its own and expects the same bits, so a style taken from
// a sibling must equal one read alone. Both tests run over the one case table.
struct TTextStyleCase {
  const char* Name;
  std::u16string_view Html;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type for failures to show the name instead of raw bytes.
void PrintTo(const TTextStyleCase& C, std::ostream* OS) { *OS << C.Name; }

class TextElementStyle : public testing::TestWithParam<TTextStyleCase> {};

// Takes the getter as a member pointer, so one helper reads either spacing. An auto measure counts
// as 0, the value the text style is expected to hold then.
float SpacingOf(TBaseElementStyle* S, void (TBaseElementStyle::*Read)(TMeasure&)) {
  TMeasure m;
  (S->*Read)(m);
  return m.GetAuto() ? 0 : m.PxF();
}

TEST_P(TextElementStyle, TakesWhatItsStyleAnswers) {
  for (bool dark : {false, true}) {
    TTestDocument doc(String(GetParam().Html), [dark](THtDocument& D) { D.DarkMode = dark; });
    int32_t texts = 0;
    for (THtNode* n = doc.Doc.get(); n; n = n->NextNode()) {
      TTextElement* t = HtAsTextElement(n);
      // Blank texts are skipped here; the count checked after the loop keeps a page without any
      // other text from passing unnoticed.
      if (!t || HtIsBlank(t->Content())) continue;
      ++texts;
      TBaseElementStyle* s = t->BaseStyle();
      ASSERT_NE(s, nullptr);
      const std::string where = ElementU8(t->Content()) + (dark ? " (dark)" : "");
      EXPECT_EQ(t->TextStyle->Color, t->PenColor(s->TextColor())) << where;
      EXPECT_EQ(t->TextStyle->DecorationColor, s->TextDecorationColor()) << where;
      EXPECT_EQ(t->TextStyle->LetterSpacing, SpacingOf(s, &TBaseElementStyle::LetterSpacing)) << where;
      EXPECT_EQ(t->TextStyle->WordSpacing, SpacingOf(s, &TBaseElementStyle::WordSpacing)) << where;
    }
    EXPECT_GT(texts, 0);
  }
}

// Text children of one element take the text style the first of them read: each must
// hold what it would read alone, on the first pass and on a full pass again.
TEST_P(TextElementStyle, SiblingsHoldWhatTheyWouldReadAlone) {
  TTestDocument doc(String(GetParam().Html));
  for (int32_t pass = 0; pass < 2; ++pass) {
    if (pass == 1) doc.Restyle();
    int32_t texts = 0;
    for (THtNode* n = doc.Doc.get(); n; n = n->NextNode()) {
      TTextElement* t = HtAsTextElement(n);
      // Blank texts are compared too, unlike in the test above.
      if (!t) continue;
      ++texts;
      // Must be a copy: CalcStyle may change the style behind the pointer, and a reference could
      // then compare the new values with themselves.
      const THtTextStyle taken = *t->TextStyle;
      t->CalcStyle(doc.Doc->Styles.get());
      EXPECT_TRUE(HtSameTextStyleBits(taken, *t->TextStyle)) << ElementU8(t->Content()) << " (pass " << pass << ")";
    }
    EXPECT_GT(texts, 0);
  }
}

// The expected values come from the style, not from this table. In SpacingsInEmFromAnAncestor, CSS
// resolves 0.1em at the 20px div, so the 10px paragraph inherits 2px, not 1px.
const TTextStyleCase kTextStyleCases[] = {
    {"SiblingsAroundColouredElements",
     u"<p style='color:#102030'>one <span style='color:#405060'>two</span> three <b style='color:red'>four</b> "
     u"five</p>"},
    {"SiblingsAroundSpacedElements",
     u"<p style='letter-spacing:1px'>one <span style='letter-spacing:3px; word-spacing:2em'>two</span> three</p>"},
    {"SiblingsAroundDirectionAndWritingChanges",
     u"<div dir='rtl'>one <span dir='ltr' style='unicode-bidi:embed'>two</span> three "
     u"<span style='text-overflow:ellipsis'>four</span> five</div>"},
    {"SiblingsAroundGeneratedContent",
     u"<style>q::before{color:red; content:'x'} i::after{content:'y'; letter-spacing:4px}</style>"
     u"<p style='color:blue'>one <q>two</q> three <i>four</i> five</p>"},
    {"SiblingsAroundBreaks", u"<p style='color:green'>one<br>two<wbr>three<br>four</p>"},
    {"SiblingsAroundTables",
     u"<div style='color:#334455'>one <table><tr><td style='color:red'>cell</td></tr></table> two</div>"},
    {"SiblingsAroundReplacedElements",
     u"<p style='word-spacing:5px'>one <img alt='picture' src='missing.png'> two <input value='v'> three</p>"},
    {"NothingDeclared", u"<p>plain</p>"},
    {"ColourFromAnAncestor", u"<div style='color:#123456'><p><span>deep</span> shallow</p></div>"},
    {"OwnDecorationColour", u"<p style='color:green; text-decoration-color:#ff0000'>own</p>"},
    {"DecorationColourCurrentColor",
     u"<div style='color:blue'><p style='text-decoration-color:currentColor'>current</p></div>"},
    {"ColourInherit", u"<div style='color:#abcdef'><p style='color:inherit'>inherited</p></div>"},
    {"SpacingsInPx", u"<p style='letter-spacing:2px; word-spacing:3px'>in px</p>"},
    {"SpacingsInEmFromAnAncestor",
     u"<div style='font-size:20px; letter-spacing:0.1em'><p style='font-size:10px'>em <b>bold</b></p></div>"},
    {"SpacingsOnlyOnOneBranch", u"<p style='word-spacing:4px'>spaced</p><p>unspaced</p>"},
};

// The names become part of the test names, so each must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, TextElementStyle, testing::ValuesIn(kTextStyleCases),
                         [](const testing::TestParamInfo<TTextStyleCase>& I) { return std::string(I.param.Name); });

}  // namespace
}  // namespace vyk::tests
