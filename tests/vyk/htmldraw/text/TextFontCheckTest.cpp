// A whole style pass asks the layout to look at a text node's font again (tfFontChanged)
// only when something the font follows may have changed; each case changes one such
// thing between two passes and checks that the node is asked, and that the font it then
// gets follows the change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk::tests {
namespace {

constexpr std::u16string_view kFontsPage =
    u"<div id=g style='font-family: Arial'><p id=p style='font-size: 20px'>text</p>"
    u"<p id=q style='font-size: 30px'>other</p></div><p id=r>plain</p>";

struct TFontCheckCase {
  const char* Name;
  // The element whose first text is watched.
  std::u16string_view Owner;
  // Changes one thing; may answer the node to watch from then on.
  std::function<TTextElement*(TTestDocument&, TTextElement*)> Change;
  bool Asked;
};

// Styles E and its subtree again in the next whole pass, as a change to E does.
void Restyle(TTestDocument& D, std::u16string_view Id, std::u16string_view Style) {
  TElement* e = D.ById(Id);
  e->SetAttribute(u"style", String(Style));
  e->SetFlag(efStyleCalculated, false);
}

void PrintTo(const TFontCheckCase& C, std::ostream* OS) { *OS << C.Name; }

class TextFontCheck : public testing::TestWithParam<TFontCheckCase> {};

TEST_P(TextFontCheck, AsksAgainWhenWhatTheFontFollowsChanged) {
  const TFontCheckCase& c = GetParam();
  TTestDocument d{String(kFontsPage)};
  std::unique_ptr<THtFontCollection> ownFonts;
  TTextElement* t = TTestDocument::TextIn(d.ById(c.Owner));
  ASSERT_NE(t, nullptr);
  t->ApplyFont(1, false);
  ASSERT_FALSE(t->HasTextFlag(tfFontChanged));
  if (TTextElement* moved = c.Change(d, t)) t = moved;
  if (std::string_view(c.Name) == "FontCollection") {
    ownFonts.reset(d.Doc->GetCanvasClass()->CreateFontCollection());
    d.Doc->FontCollection = ownFonts.get();
  }
  d.Doc->CalcStyle(d.Doc->Styles.get());
  EXPECT_EQ(t->HasTextFlag(tfFontChanged), c.Asked);
  t->ApplyFont(1, false);
  ASSERT_NE(t->Font, nullptr);
  TBaseElementStyle* s = t->BaseStyle();
  EXPECT_FLOAT_EQ(t->Font->Height(), s->IntFontSize * d.Doc->FontScale);
  EXPECT_EQ(ElementU8(t->Font->Name()), ElementU8(d.Doc->CustomFontFaceName(s->FontFamily(), s->TextStyle())));
  d.Doc->FontCollection = nullptr;
}

const TFontCheckCase kFontCheckCases[] = {
    {"NothingChanged", u"p", [](TTestDocument&, TTextElement*) { return nullptr; }, false},
    {"ParentRestyled", u"p",
     [](TTestDocument& D, TTextElement*) {
       Restyle(D, u"p", u"font-size: 25px");
       return nullptr;
     },
     true},
    {"AncestorRestyled", u"p",
     [](TTestDocument& D, TTextElement*) {
       Restyle(D, u"g", u"font-family: 'Courier New'");
       return nullptr;
     },
     true},
    {"MovedToAnotherParent", u"p",
     [](TTestDocument& D, TTextElement* T) {
       D.ById(u"q")->AppendChild(T);
       return T;
     },
     true},
    {"FontScale", u"p",
     [](TTestDocument& D, TTextElement*) {
       D.Doc->FontScale = 2;
       return nullptr;
     },
     true},
    {"DefaultFontName", u"r",
     [](TTestDocument& D, TTextElement*) {
       D.Doc->FDefaultFontName = u"Courier New";
       return nullptr;
     },
     true},
    {"FontLocale", u"p",
     [](TTestDocument& D, TTextElement*) {
       D.Doc->FontLocale = u"ja-JP";
       return nullptr;
     },
     true},
    {"DocumentFontsRegistered", u"p",
     [](TTestDocument& D, TTextElement*) {
       ++D.Doc->FCustomFontLoads;
       return nullptr;
     },
     true},
    {"FontCollection", u"p", [](TTestDocument&, TTextElement*) { return nullptr; }, true},
    {"StyledOutsideAWholePass", u"p",
     [](TTestDocument& D, TTextElement* T) {
       D.ById(u"p")->CalcStyle(D.Doc->Styles.get());
       T->ApplyFont(1, false);
       return nullptr;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextFontCheck, testing::ValuesIn(kFontCheckCases),
                         [](const testing::TestParamInfo<TFontCheckCase>& I) { return std::string(I.param.Name); });

}  // namespace
}  // namespace vyk::tests
