// Selects, field sets, frame sets, frames, labels and comments, and the form module's
// registrations.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vyk/htmldraw/forms/FormTestSupport.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/forms/FrameElements.h"
#include "vyk/htmldraw/forms/InputElement.h"
#include "vyk/htmldraw/forms/SelectElement.h"
#include "vyk/htmldraw/forms/TextAreaElement.h"

namespace vyk::tests {
namespace {

// Checks form elements parsed from markup with no live host control, so values, sizes and painting
// come from the elements' own lists and styles. A test finds an element by id, casts it with As,
// then reads its public fields or calls its methods. Checks that need computed styles or sizes run
// Restyle, CalcSize or a TFormDocument first, and painting checks search the canvas log as text.
// One test changes the global tag registrations and must put them back, because later tests parse
// the same tags.
template <class T>
T* As(TElement* E) {
  // A null element or one of another class gives null, and the class check comes first so that the
  // cast is valid. Callers that dereference the result at once rely on the id naming an element of
  // class T.
  return E && E->ClassType()->InheritsFrom(&T::ClassInfo) ? static_cast<T*>(E) : nullptr;
}

TEST(FormElements, TagsGetTheirClasses) {
  TTestDocument t(
      u"<frameset id=fs><frame id=f></frameset><label id=l>x</label><!-- note --><fieldset id=s></fieldset>"
      u"<input id=i><select id=e></select><textarea id=t></textarea>");
  const struct {
    const char16_t* Id;
    THtNodeClass Class;
  } cases[] = {
      {u"fs", &TFrameSetElement::ClassInfo}, {u"f", &TFrameElement::ClassInfo},  {u"l", &THtLabelElement::ClassInfo},
      {u"s", &TFieldSetElement::ClassInfo},  {u"i", &TInputElement::ClassInfo},  {u"e", &TSelectElement::ClassInfo},
      {u"t", &TTextAreaElement::ClassInfo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Id));
    ASSERT_NE(t.ById(c.Id), nullptr);
    // Compares the exact class, so an element that fell back to a base class fails here.
    EXPECT_EQ(t.ById(c.Id)->ClassType(), c.Class);
  }
  // Comments take no space and paint nothing.
  TElement* comment = nullptr;
  // The comment has no id to look up, so the walk starts at the document node and stops at the
  // first node tagged "!".
  for (THtNode* n = t.Doc.get(); n && !comment; n = n->NextNode())
    if (n->Tag() == u"!") comment = TElement::From(n);
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->ClassType(), &THtCommentElement::ClassInfo);
  EXPECT_EQ(comment->BaseStyle()->Display(), dsNone);
}

TEST(FormElements, LaterRegistrationReplacesTheEarlier) {
  // The module starts once; starting again registers nothing anew.
  RegisterElementClass(u"label", &TElement::ClassInfo);
  InitializeHtmlForms();
  TTestDocument plain(u"<label id=l>x</label>");
  // If the second start had registered the tags again, this would be THtLabelElement. EXPECT lets
  // the test go on to the restoring calls below even when it fails; ASSERT would return before
  // them.
  EXPECT_EQ(plain.ById(u"l")->ClassType(), &TElement::ClassInfo);
  FinalizeHtmlForms();
  // Registrations outlive the document, so the label class is put back here. Without it, later
  // tests in the same process would get plain TElement labels.
  RegisterElementClass(u"label", &THtLabelElement::ClassInfo);
  TTestDocument back(u"<label id=l>x</label>");
  EXPECT_EQ(back.ById(u"l")->ClassType(), &THtLabelElement::ClassInfo);
}

TEST(SelectElement, OptionsAndTheLastSelectedWins) {
  TTestDocument t(
      u"<select id=s><option value=a>Alpha</option><option selected>B<b>eta</b></option>"
      u"<optgroup><option value=g selected>Gamma</option></optgroup><option value=d selected>Delta</option>"
      u"</select><select id=n size=3><option>x</option></select>");
  TSelectElement* s = As<TSelectElement>(t.ById(u"s"));
  // The markup has four options, but the one inside the optgroup is not listed. The indexes are 0
  // for Alpha, 1 for B and 2 for Delta.
  ASSERT_EQ(s->FValues.size(), 3u);
  EXPECT_EQ(ElementU8(s->FValues[1]), "");
  // An option's text is kept as its inner markup, tags included, and an option without a value
  // attribute does not borrow that text in FValues.
  EXPECT_EQ(ElementU8(s->FTexts[1]), "B<b>eta</b>");
  // Entries 1 and 2 are both marked selected, and the later one wins.
  EXPECT_EQ(s->FSelectedIndex, 2);
  EXPECT_EQ(ElementU8(s->DisplayValue()), "Delta");
  EXPECT_TRUE(s->FDropDown);
  EXPECT_FALSE(As<TSelectElement>(t.ById(u"n"))->FDropDown);
  // The value writer picks the option by value; an unknown value selects none.
  s->SetValue(u"a");
  EXPECT_EQ(ElementU8(s->DisplayValue()), "Alpha");
  s->SetValue(u"zz");
  EXPECT_EQ(s->FSelectedIndex, -1);
  EXPECT_EQ(ElementU8(s->DisplayValue()), "");
  // Without a live control the value reads empty.
  EXPECT_EQ(ElementU8(s->Value()), "");
  // Options added by code join the lists; new markup rebuilds them.
  s->AddString(u"Epsilon", u"");
  EXPECT_EQ(ElementU8(s->FValues.back()), "Epsilon");
  // The new option follows the three listed ones at index 3, so the option in the optgroup takes
  // no index here either. Its text serves as the value both in the list and in the node's
  // attribute.
  EXPECT_EQ(s->OptionNode(3)->GetAttribute(u"value"), u"Epsilon");
  s->SetInnerHTML(u"<option>one</option><option selected value=2>two</option>");
  // Two, not six: the old entries are dropped before the new markup is read.
  EXPECT_EQ(s->FValues.size(), 2u);
  EXPECT_EQ(ElementU8(s->DisplayValue()), "two");
}

// :checked matches the selected option of a select (the last one marked) and every
// marked option of a multiple select; the marks are read again with new markup.
TEST(SelectElement, CheckedMatchesTheSelectedOptions) {
  TTestDocument t(
      u"<style>option { color: blue } option:checked { color: red }</style>"
      u"<select id=s><option id=a>One<option id=b selected>Two<option id=c selected>Three</select>"
      u"<select id=m multiple><option id=d selected>One<option id=e>Two<option id=f selected>Three</select>");
  // Unselected options are blue by the first rule, so opaque red can only come from the :checked
  // rule.
  const auto checked = [&](std::u16string_view Id) { return t.ById(Id)->BaseStyle()->TextColor() == 0xFFFF0000u; };
  EXPECT_FALSE(checked(u"a"));
  // This option is marked too, but in a single select the later mark on "c" takes the selection
  // away from it.
  EXPECT_FALSE(checked(u"b"));
  EXPECT_TRUE(checked(u"c"));
  EXPECT_TRUE(checked(u"d"));
  EXPECT_FALSE(checked(u"e"));
  EXPECT_TRUE(checked(u"f"));
  As<TSelectElement>(t.ById(u"s"))->SetInnerHTML(u"<option id=g selected>Four<option id=h>Five");
  // The colours are read from computed styles, so the styles are computed again after the markup
  // changes.
  t.Restyle();
  EXPECT_TRUE(checked(u"g"));
  EXPECT_FALSE(checked(u"h"));
}

TEST(SelectElement, PrintedSelectShowsTheChosenText) {
  TFormDocument f(u"<select id=s style='font-size: 10px'><option>one</option><option selected>t&amp;wo</option></select>",
                  true);
  // A paged TFormDocument skips CalcSize, so the styles are computed here before any border or
  // rectangle is read.
  f.D.Restyle();
  TElement* s = f.D.ById(u"s");
  // A gray frame unless "border" is "0" or the style has one.
  EXPECT_FLOAT_EQ(s->BorderTop, 1);
  const TRectF r = s->InnerRect();
  char want[64];
  // The text starts one unit inside the inner rectangle, with the entity decoded. The pattern
  // stops after the top coordinate, which leaves the right and bottom edges unchecked.
  std::snprintf(want, sizeof want, "DrawString(\"t&wo\", (%g,%g,", double(r.Left + 1), double(r.Top + 1));
  const std::string log = f.Paint(s);
  EXPECT_TRUE(Has(log, want)) << log << want;
  // On screen, without a live control, nothing is painted.
  TFormDocument screen(u"<select id=s><option selected>one</option></select>");
  EXPECT_FALSE(Has(screen.Paint(screen.D.ById(u"s")), "DrawString"));
  TFormDocument framed(u"<select id=s border=0><option>x</option></select>", true);
  framed.D.Restyle();
  EXPECT_FLOAT_EQ(framed.D.ById(u"s")->BorderTop, 0);
}

TEST(SelectElement, NaturalSizeWithoutALiveControl) {
  TTestDocument t(
      u"<select id=s style='font-size: 10px'><option>abc</option><option>abcdefgh</option></select>"
      u"<select id=m style='font-size: 10px; max-width: 40px'><option>abcdefgh</option></select>");
  t.Restyle();
  TSelectElement* s = As<TSelectElement>(t.ById(u"s"));
  THtFont* font = s->GetStyle()->GetFont();
  const float widest = t.Doc->GetCanvasClass()->MeasureString(u"abcdefgh", font, HtDefaultTextStyle(), 1, 1, -1);
  EXPECT_EQ(s->FWidestText, int32_t(std::ceil(widest)));
  int32_t w = 0, h = 0;
  // Starts as true so that the false expected below proves the call wrote it.
  bool keep = true;
  ASSERT_TRUE(s->GetNaturalSize(w, h, keep));
  EXPECT_FALSE(keep);
  EXPECT_EQ(w, s->FWidestText + 24);
  EXPECT_EQ(h, 14);
  ASSERT_TRUE(As<TSelectElement>(t.ById(u"m"))->GetNaturalSize(w, h, keep));
  // The max-width caps the result: exactly 40 instead of the text width plus 24.
  EXPECT_EQ(w, 40);
}

TEST(FieldSetElement, LegendOpensTheTopBorder) {
  const struct {
    const char16_t* LegendStyle;
    bool Positioned;
  } cases[] = {
      {u"left: 30px", true},
      {u"left: auto; right: auto", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.LegendStyle));
    TTestDocument t(u"<fieldset id=f style='width: 200px; border: 2px solid black; padding: 0 10px'>"
                    u"<legend id=l style='" +
                    String(c.LegendStyle) + u"; width: 200px'>Title</legend>text</fieldset>");
    // LegendGap works from laid-out widths and borders, so layout has to run first.
    t.Doc->CalcSize(400, 300);
    auto* f = As<TFieldSetElement>(t.ById(u"f"));
    TElement* legend = t.ById(u"l");
    ASSERT_NE(f, nullptr);
    float g1 = 0, g2 = 0;
    ASSERT_TRUE(f->LegendGap(g1, g2));
    EXPECT_EQ(f->Legend(), legend);
    if (c.Positioned) {
      EXPECT_FLOAT_EQ(g1, 30);
      EXPECT_FLOAT_EQ(g2, 30 + legend->CalcWidth());
    } else {
      // As wide as the content box: from 3 pixels before it to 3 after it.
      EXPECT_FLOAT_EQ(legend->CalcWidth(), f->InnerWidth);
      // With a border of 2, padding of 10 and an inner width of 200, the gap runs from 2 + 10 - 3
      // = 9 to 12 + 200 + 3 = 215.
      EXPECT_FLOAT_EQ(g1, f->BorderLeft + 10 - 3);
      EXPECT_FLOAT_EQ(g2, f->BorderLeft + 10 + f->InnerWidth + 3);
    }
  }
  TTestDocument none(u"<fieldset id=f>text</fieldset>");
  float g1 = 0, g2 = 0;
  EXPECT_FALSE(As<TFieldSetElement>(none.ById(u"f"))->LegendGap(g1, g2));
}

TEST(FieldSetElement, BorderIsClippedAroundTheLegend) {
  TFormDocument f(u"<fieldset id=f style='width: 200px; border: 2px solid black'><legend style='left: 30px'>"
                  u"Title</legend>text</fieldset>");
  auto* fs = As<TFieldSetElement>(f.D.ById(u"f"));
  // DrawBorder is called directly here, not through TFormDocument::Paint, so the test lends the
  // canvas to the document itself and takes it back afterwards.
  f.D.Doc->Surface = &f.Canvas;
  THtDrawInfo di;
  // Drops whatever was logged while the document was set up, so the log below holds only the
  // border's calls.
  f.Canvas.TakeLog();
  fs->DrawBorder(di);
  f.D.Doc->Surface = nullptr;
  const std::string log = f.Canvas.TakeLog();
  const TRectF r = fs->BorderRect();
  char gap[96];
  // One side of the clip path: a vertical line at the gap's left edge, 30 from the border's left,
  // running from 100 above the border's top down to the legend's height below it.
  std::snprintf(gap, sizeof gap, "L %g %g L %g %g", double(r.Left + 30), double(r.Top - 100), double(r.Left + 30),
                double(r.Top + fs->Legend()->CalcHeight()));
  EXPECT_TRUE(Has(log, "SaveState")) << log;
  EXPECT_TRUE(Has(log, gap)) << log << gap;
  // The state is restored so that the clip does not reach later drawing.
  EXPECT_TRUE(Has(log, "RestoreState")) << log;
  // Without a legend the border is not clipped.
  TFormDocument plain(u"<fieldset id=f style='border: 2px solid black'>text</fieldset>");
  plain.D.Doc->Surface = &plain.Canvas;
  plain.Canvas.TakeLog();
  plain.D.ById(u"f")->DrawBorder(di);
  plain.D.Doc->Surface = nullptr;
  EXPECT_FALSE(Has(plain.Canvas.TakeLog(), "IntersectClip"));
}

TEST(FrameSetElement, RowsAndColsLists) {
  TTestDocument t(u"<frameset id=s rows='10%, *,200'><frame id=a src='a.html'></frameset>");
  auto* s = As<TFrameSetElement>(t.ById(u"s"));
  ASSERT_EQ(s->Rows.size(), 3u);
  EXPECT_TRUE(s->IsRows);
  EXPECT_EQ(s->Rows[0].FMUnit, muPercent);
  EXPECT_TRUE(s->Rows[1].GetAuto());
  EXPECT_FLOAT_EQ(s->Rows[2].FValue, 200);
  // Parent points at the frame set's own inner height, the length a percentage row such as 10% is
  // measured against; for columns it is the inner width.
  EXPECT_EQ(s->Rows[0].Parent, &s->InnerHeight);
  s->ParseAttribute(u"cols", u"50%,50%");
  // The new list replaces the rows and turns the direction round; nothing is appended to the three
  // old entries.
  EXPECT_EQ(s->Rows.size(), 2u);
  EXPECT_FALSE(s->IsRows);
  EXPECT_EQ(s->Rows[0].Parent, &s->InnerWidth);
  // Broken lists read what they can and end.
  for (const char16_t* odd : {u"", u",,", u"((", u"1)2", u"(,)"}) {
    s->ParseAttribute(u"rows", odd);
    // Only an upper bound is checked, since the main point is that parsing each broken list comes
    // to an end.
    EXPECT_LE(s->Rows.size(), 1u) << ElementU8(odd);
  }
  // A frame keeps its "src" as text and loads nothing.
  EXPECT_EQ(ElementU8(t.ById(u"a")->Content()), "a.html");
}

TEST(FrameSetElement, SizesAndResizing) {
  TTestDocument t(u"<frameset id=s cols='*,*,*'><frame id=a><p id=p>x</p><frame id=b><frame id=c></frameset>"
                  u"<frame id=out>");
  auto* s = As<TFrameSetElement>(t.ById(u"s"));
  TElement* a = t.ById(u"a");
  TElement* b = t.ById(u"b");
  TElement* c = t.ById(u"c");
  EXPECT_EQ(s->FrameIndex(b), 1);
  // The paragraph lies inside the first frame, so it answers that frame's index; a node outside
  // the frame set answers -1.
  EXPECT_EQ(s->FrameIndex(t.ById(u"p")), 0);
  EXPECT_EQ(s->FrameIndex(t.ById(u"out")), -1);
  // Empty sizes answer 0 and resizing changes nothing.
  EXPECT_EQ(s->FrameSize(b), 0);
  EXPECT_EQ(s->FrameLeft(c), 0);
  s->UpdateSize(a, 150, 0);
  EXPECT_TRUE(s->Sizes.empty());
  // A resize takes the difference from the next frame and keeps the sum at 600: "a" going from 100
  // to 150 shrinks "b" from 200 to 150. The last frame has no next one to take from, so "c"
  // changes nothing, and neither does a width of 0.
  const struct {
    const char16_t* Frame;
    int32_t W;
    std::vector<int32_t> Expect;
  } cases[] = {
      {u"a", 150, {150, 150, 300}},
      {u"b", 250, {100, 250, 250}},
      {u"c", 50, {100, 200, 300}},
      {u"a", 0, {100, 200, 300}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(ElementU8(k.Frame));
    s->Sizes = {100, 200, 300};
    // The height of 999 must have no effect, because this frame set is divided into columns.
    s->UpdateSize(t.ById(k.Frame), k.W, 999);
    EXPECT_EQ(s->Sizes, k.Expect);
  }
  s->Sizes = {100, 200, 300};
  EXPECT_EQ(s->FrameSize(b), 200);
  // The left edge is the sum of the sizes before the frame: 100 + 200 = 300.
  EXPECT_EQ(s->FrameLeft(c), 300);
  EXPECT_EQ(s->FrameLeft(a), 0);
  // A user resize (the frame being sized) reaches the frame set.
  auto* frame = As<TFrameElement>(a);
  t.Doc->SizingElement = frame;
  // The sizes before the change are kept because NoteUserResize is given the old ones and compares
  // them with the current ones.
  const int32_t oldW = frame->GetUserWidth(), oldH = frame->GetUserHeight();
  frame->SetUserWidth(120);
  frame->NoteUserResize(oldW, oldH);
  EXPECT_EQ(s->Sizes, (std::vector<int32_t>{120, 180, 300}));
  // The old width passed now equals the current 120, so there is no change to pass on and the
  // sizes stay as they are.
  frame->NoteUserResize(120, 0);
  EXPECT_EQ(s->Sizes, (std::vector<int32_t>{120, 180, 300}));
  t.Doc->SizingElement = nullptr;
}

TEST(LabelElement, TargetsAndForwardedClicks) {
  TTestDocument t(
      u"<label id=for for=box>Box</label><input id=box type=checkbox>"
      u"<label id=in>Inner <input id=inner type=checkbox></label>"
      u"<label id=none for=missing>None <input type=checkbox></label><label id=empty>Empty</label>");
  const struct {
    const char16_t* Label;
    const char16_t* Target;
  } cases[] = {{u"for", u"box"}, {u"in", u"inner"}, {u"none", nullptr}, {u"empty", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Label));
    auto* l = As<THtLabelElement>(t.ById(c.Label));
    ASSERT_NE(l, nullptr);
    // A "for" that names no element gives no target, even though that label holds an input; the
    // inner input counts only when "for" is absent.
    EXPECT_EQ(l->Target(), c.Target ? t.ById(c.Target) : nullptr);
    // Press and release also run on the labels without a target, which must cope with having
    // nothing to forward to.
    l->DoMouseDown(0, 0, true);
    l->DoMouseDown(0, 0, false);
  }
  auto* box = TInputElement::AsInput(t.ById(u"box"));
  // A release is forwarded only to an active target.
  EXPECT_FALSE(box->Checked());
  box->BaseStyle()->ApplyPseudoClass(pcActive, true);
  As<THtLabelElement>(t.ById(u"for"))->DoMouseDown(0, 0, false);
  EXPECT_TRUE(box->Checked());
  // Hover passes to the target.
  auto* in = As<THtLabelElement>(t.ById(u"in"));
  in->BaseStyle()->ApplyPseudoClass(pcHover, true);
  in->SyncHover();
  EXPECT_TRUE(t.ById(u"inner")->BaseStyle()->CurrentPC & CSSPseudoBit(pcHover));
  in->BaseStyle()->ApplyPseudoClass(pcHover, false);
  // The second call must also take the hover away: SyncHover copies the label's state both when it
  // is set and when it is cleared.
  in->SyncHover();
  EXPECT_FALSE(t.ById(u"inner")->BaseStyle()->CurrentPC & CSSPseudoBit(pcHover));
}

}  // namespace
}  // namespace vyk::tests
