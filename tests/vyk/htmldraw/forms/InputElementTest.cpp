// Input elements: the kind from "type", button captions, the checked attribute and its
// parse order, radio groups across the document, :valid and :invalid, printed frames,
// natural sizes, painting through the canvas's control faces, and mouse toggling.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/forms/FormTestSupport.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/forms/InputElement.h"

namespace vyk::tests {
namespace {

TInputElement* Input(const TTestDocument& T, std::u16string_view Id) { return TInputElement::AsInput(T.ById(Id)); }

bool HasPseudo(TElement* E, TCSSPseudoClass P) { return (E->BaseStyle()->CurrentPC & CSSPseudoBit(P)) != 0; }

TEST(InputElement, KindFollowsTheLowerCasedType) {
  const struct {
    const char16_t* Type;
    TInputType Kind;
  } cases[] = {
      {u"CheckBox", itCheck}, {u"check", itCheck},  {u"RADIO", itRadio},   {u"email", itText},
      {u"tel", itText},       {u"password", itText}, {u"Submit", itButton}, {u"reset", itButton},
      {u"button", itButton},  {u"color", itButton},  {u"", itText},         {u"date", itText},
      {u"checkboxes", itText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Type));
    TTestDocument t(u"<input id=i type='" + String(c.Type) + u"'>");
    ASSERT_NE(Input(t, u"i"), nullptr);
    EXPECT_EQ(Input(t, u"i")->InputType, c.Kind);
  }
}

TEST(InputElement, ButtonCaptions) {
  const struct {
    const char16_t* Markup;
    const char* Caption;
  } cases[] = {
      {u"<input id=i type=submit>", "Submit"},
      {u"<input id=i type=RESET>", "Reset"},
      {u"<input id=i type=button>", ""},
      {u"<input id=i type=color>", ""},
      {u"<input id=i type=submit value=Send>", "Send"},
      // An attribute parsed after "value" keeps the caption.
      {u"<input id=i type=submit value=Send width=10>", "Send"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Markup));
    TTestDocument t(c.Markup);
    EXPECT_EQ(ElementU8(Input(t, u"i")->Value()), c.Caption);
  }
}

TEST(InputElement, CheckedAttributeAndItsParseOrder) {
  TTestDocument t(u"<input checked><input id=b type=text checked><input id=c type=radio checked>"
                  u"<input checked id=d>");
  TInputElement* a = TInputElement::AsInput(t.ByTag(u"input"));
  EXPECT_EQ(a->InputType, itCheck);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(HasPseudo(a, pcChecked));
  EXPECT_EQ(ElementU8(a->Value()), "true");
  // Attributes are parsed in name order: "id" comes after "checked".
  EXPECT_EQ(Input(t, u"d")->InputType, itText);
  EXPECT_TRUE(Input(t, u"d")->Checked());
  // "type" comes after "checked" and sets the kind back.
  TInputElement* b = Input(t, u"b");
  EXPECT_EQ(b->InputType, itText);
  EXPECT_TRUE(b->Checked());
  TInputElement* c = Input(t, u"c");
  EXPECT_EQ(c->InputType, itRadio);
  EXPECT_TRUE(c->Checked());
  // Parsed last, "checked" makes a text input a check box; any later attribute undoes it.
  b->ParseAttribute(u"checked", u"");
  EXPECT_EQ(b->InputType, itCheck);
  b->ParseAttribute(u"name", u"x");
  EXPECT_EQ(b->InputType, itText);
}

TEST(InputElement, RadioGroupSpansTheDocument) {
  TTestDocument t(
      u"<form><input id=a type=radio name=g checked><input id=o type=radio name=other checked></form>"
      u"<form><input id=b type=radio name=g><input id=x type=checkbox name=g checked></form>");
  TInputElement* a = Input(t, u"a");
  TInputElement* b = Input(t, u"b");
  b->SetChecked(true);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(ElementU8(b->GetAttribute(u"checked")), "true");
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(a->HasAttribute(u"checked"));
  EXPECT_FALSE(HasPseudo(a, pcChecked));
  // Every other checked input of the name, whatever its kind; other names stay.
  EXPECT_FALSE(Input(t, u"x")->Checked());
  EXPECT_TRUE(Input(t, u"o")->Checked());
  // Unchecking touches nobody else.
  a->SetChecked(true);
  a->SetChecked(false);
  EXPECT_FALSE(b->Checked());
  EXPECT_FALSE(a->Checked());
}

TEST(InputElement, RequiredEmptyTextIsInvalid) {
  const struct {
    const char16_t* Attrs;
    bool Invalid;
  } cases[] = {
      {u"required", true},
      {u"required value=x", false},
      {u"", false},
      {u"type=email required", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Attrs));
    TTestDocument t(u"<style>input:invalid { color: #ff0000 } input:valid { color: #008000 }</style><input id=i " +
                    String(c.Attrs) + u">");
    TInputElement* e = Input(t, u"i");
    t.Restyle();
    EXPECT_EQ(HasPseudo(e, pcInvalid), c.Invalid);
    EXPECT_EQ(HasPseudo(e, pcValid), !c.Invalid);
    EXPECT_EQ(e->BaseStyle()->TextColor(), c.Invalid ? 0xFFFF0000u : 0xFF008000u);
  }
}

TEST(InputElement, PrintedTextBoxesGetAGrayFrame) {
  const struct {
    const char16_t* Markup;
    bool Paged;
    float Border;
  } cases[] = {
      {u"<input id=i value=x>", true, 1},
      {u"<input id=i value=x border=0>", true, 0},
      {u"<input id=i value=x style='border: 3px solid red'>", true, 3},
      {u"<input id=i value=x>", false, 0},
      {u"<input id=i type=checkbox>", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Markup));
    TTestDocument t(c.Markup, [&](THtDocument& D) { D.Paged = c.Paged; });
    TElement* e = t.ById(u"i");
    t.Restyle();
    EXPECT_FLOAT_EQ(e->BorderTop, c.Border);
    if (c.Border == 1) { EXPECT_EQ(e->BaseStyle()->BorderColorOf(0), 0xFF808080u); }
  }
}

TEST(InputElement, NaturalSizes) {
  TTestDocument t(
      u"<input id=c type=checkbox><input id=r type=radio><input id=t style='font-size: 20px'>"
      u"<input id=b type=button><input id=s type=submit>");
  int32_t w = 0, h = 0;
  bool keep = false;
  for (const char16_t* id : {u"c", u"r"}) {
    ASSERT_TRUE(Input(t, id)->GetNaturalSize(w, h, keep));
    EXPECT_EQ(w, 14);
    EXPECT_EQ(h, 14);
    EXPECT_TRUE(keep);
  }
  ASSERT_TRUE(Input(t, u"t")->GetNaturalSize(w, h, keep));
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 24);
  EXPECT_FALSE(keep);
  // An empty caption leaves the 16 pixels of room; a caption adds its width.
  ASSERT_TRUE(Input(t, u"b")->GetNaturalSize(w, h, keep));
  EXPECT_EQ(w, 16);
  ASSERT_TRUE(Input(t, u"s")->GetNaturalSize(w, h, keep));
  EXPECT_GT(w, 16 + 30);
  // Laid out, a submit button is as wide as its caption, padding and border.
  t.Doc->CalcSize(400, 300);
  TElement* s = t.ById(u"s");
  EXPECT_GE(s->BorderRect().Right - s->BorderRect().Left, float(w));
}

TEST(InputElement, PaintsThroughTheControlFaces) {
  const struct {
    const char16_t* Markup;
    const char* Expect;  // a piece of the log, or "" for no call at all
  } cases[] = {
      {u"<input id=i type=checkbox checked>", "DrawCheck("},
      {u"<input id=i type=checkbox checked style='opacity: 0'>", ""},
      {u"<input id=i type=radio>", "DrawRadio("},
      {u"<input id=i type=radio style='appearance: none; background: red'>", ""},
      {u"<input id=i type=submit>", "DrawButton("},
      {u"<input id=i type=submit style='opacity: 0'>", ""},
      {u"<input id=i type=checkbox disabled>", "DrawCheck("},
      {u"<input id=i value=abc>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Markup));
    TFormDocument f(c.Markup);
    const std::string log = f.Paint(f.D.ById(u"i"));
    if (*c.Expect)
      EXPECT_TRUE(Has(log, c.Expect)) << log;
    else
      EXPECT_FALSE(Has(log, "Draw")) << log;
  }
  TFormDocument check(u"<input id=i type=checkbox checked disabled>");
  TElement* e = check.D.ById(u"i");
  const TRectF r = e->BorderRect();
  // The first line's rectangle, one pixel lower; checked, not active or hovered, disabled.
  char want[96];
  std::snprintf(want, sizeof want, "DrawCheck((%g,%g,%g,%g), 96, true false false true)", double(r.Left + 5),
                double(r.Top + 8), double(r.Right + 5), double(r.Bottom + 8));
  EXPECT_TRUE(Has(check.Paint(e, 5, 7), want)) << check.Paint(e, 5, 7) << want;
}

TEST(InputElement, PrintedTextShowsItsValueBelowTheTop) {
  TFormDocument f(u"<input id=i value='abc' style='font-size: 16px'>", true);
  f.D.Restyle();
  TElement* e = f.D.ById(u"i");
  const std::string log = f.Paint(e);
  // Three sixteenths of the font size below the rectangle's top (one pixel lower).
  const TRectF r = e->BorderRect();
  char want[96];
  std::snprintf(want, sizeof want, "DrawString(\"abc\", (%g,%g,", double(r.Left), double(r.Top + 1 + 3));
  EXPECT_TRUE(Has(log, want)) << log << want;
}

TEST(InputElement, ButtonCaptionIsCentred) {
  TFormDocument f(u"<input id=i type=button value=Go style='width: 100px; padding: 0; border: 0'>");
  TElement* e = f.D.ById(u"i");
  const std::string log = f.Paint(e);
  // The test canvas measures 10 units a character: (100 - 20) / 2 to the right.
  const TRectF r = e->BorderRect();
  char want[64];
  std::snprintf(want, sizeof want, "DrawString(\"Go\", (%g,", double(r.Left + 40));
  EXPECT_TRUE(Has(log, want)) << log;
}

TEST(InputElement, ReleaseTogglesUnlessReadOnlyOrDisabled) {
  const struct {
    const char16_t* Attrs;
    bool Toggles;
  } cases[] = {
      {u"type=checkbox", true},
      {u"type=checkbox readonly", false},
      {u"type=checkbox disabled", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Attrs));
    TTestDocument t(u"<input id=i " + String(c.Attrs) + u">");
    TInputElement* e = Input(t, u"i");
    e->DoMouseDown(1, 1, true);
    EXPECT_FALSE(e->Checked());
    e->DoMouseDown(1, 1, false);
    EXPECT_EQ(e->Checked(), c.Toggles);
    EXPECT_EQ(t.Doc->Changed, c.Toggles);
    e->DoMouseDown(1, 1, false);
    EXPECT_FALSE(e->Checked());
  }
  // A radio button only becomes checked.
  TTestDocument r(u"<input id=i type=radio>");
  Input(r, u"i")->DoMouseDown(1, 1, false);
  Input(r, u"i")->DoMouseDown(1, 1, false);
  EXPECT_TRUE(Input(r, u"i")->Checked());
}

TEST(InputElement, DisabledWithoutALiveControl) {
  TTestDocument t(u"<input id=i disabled><input id=j>");
  EXPECT_TRUE(Input(t, u"i")->Disabled());
  EXPECT_FALSE(Input(t, u"j")->Disabled());
  Input(t, u"j")->SetDisabled(true);
  EXPECT_TRUE(Input(t, u"j")->Disabled());
  EXPECT_EQ(Input(t, u"j")->Control(), nullptr);
}

TEST(InputElement, SizeBecomesAWidthInEm) {
  TTestDocument t(u"<input id=i size=10 style='font-size: 10px'><input id=j size='1;color:red'>");
  t.Doc->CalcSize(400, 300);
  EXPECT_FLOAT_EQ(t.ById(u"i")->InnerWidth, 100);
  // A value that would end the declaration adds nothing.
  EXPECT_NE(t.ById(u"j")->BaseStyle()->TextColor(), 0xFFFF0000u);
}

}  // namespace
}  // namespace vyk::tests
