// Form elements with a host that lends live controls (a stand-in toolkit): which
// elements get which control, values and states read through it, and the options a
// select marks when its choice changes. Paged documents and check boxes get none.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/forms/FormControl.h"
#include "vyk/htmldraw/forms/InputElement.h"
#include "vyk/htmldraw/forms/InternalListBox.h"
#include "vyk/htmldraw/forms/SelectElement.h"
#include "vyk/htmldraw/forms/TextAreaElement.h"

namespace vyk::tests {
namespace {

class TFakeControl : public THtFormControl {
 public:
  explicit TFakeControl(THtFormControlKind AKind) : Kind(AKind) {}
  String Text() const override { return FText; }
  void SetText(const String& Value) override { FText = Value; }
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool Value) override { FEnabled = Value; }
  bool Visible() const override { return FVisible; }
  void SetVisible(bool Value) override { FVisible = Value; }
  bool Focused() const override { return FFocused; }
  void SetFocus() override { FFocused = true; }
  TRect Bounds() const override { return FBounds; }
  void SetBounds(const TRect& Value) override { FBounds = Value; }
  void SetItems(const std::vector<String>& Items) override { FItems = Items; }
  int32_t ItemIndex() const override { return FIndex; }
  void SetItemIndex(int32_t Value) override {
    FIndex = Value;
    if (Value >= 0 && size_t(Value) < FItems.size()) FText = FItems[size_t(Value)];
  }
  void SetMultiSelect(bool Value) override { FMulti = Value; }
  bool MultiSelect() const override { return FMulti; }
  int32_t ItemCount() const override { return int32_t(FItems.size()); }
  String ItemText(int32_t Index) const override {
    return Index >= 0 && size_t(Index) < FItems.size() ? FItems[size_t(Index)] : String();
  }
  bool Selected(int32_t Index) const override { return FChosen.count(Index) != 0; }
  void SetSelected(int32_t Index, bool Value) override {
    if (Value)
      FChosen.insert(Index);
    else
      FChosen.erase(Index);
  }

  void SetDropDownCount(int32_t Value) override { FDropDownCount = Value; }
  int32_t DropDownCount() const override { return FDropDownCount; }
  void SetDropDownList() override { FDropDownList = true; }
  void SetSingleBorder(bool Value) override { FSingleBorder = Value; }
  bool SingleBorder() const override { return FSingleBorder; }
  void SetBevelNone() override { FBevelNone = true; }
  bool BevelNone() const override { return FBevelNone; }
  void AddItem(const String& Item) override { FItems.push_back(Item); }
  void SetFontName(const String& Value) override { FFontName = Value; }
  String FontName() const override { return FFontName; }
  void SetFontSize(int32_t Value) override { FFontSize = Value; }
  int32_t FontSize() const override { return FFontSize; }
  void SetFontHeight(int32_t Value) override { FFontHeight = Value; }
  int32_t FontHeight() const override { return FFontHeight; }

  THtFormControlKind Kind;
  int32_t FDropDownCount = 8;
  bool FDropDownList = false, FSingleBorder = true, FBevelNone = false;
  String FFontName;
  int32_t FFontSize = 0, FFontHeight = 0;
  String FText;
  bool FEnabled = true, FVisible = true, FFocused = false;
  TRect FBounds{0, 0, 100, 22};
  std::vector<String> FItems;
  int32_t FIndex = -1;
  bool FMulti = false;
  std::set<int32_t> FChosen;
};

// The stand-in toolkit while the object lives.
struct THost {
  THost() : Saved(FormControlSeams()) {
    FormControlSeams().Create = [](TElement*, THtFormControlKind Kind) -> std::unique_ptr<THtFormControl> {
      return std::make_unique<TFakeControl>(Kind);
    };
  }
  ~THost() { FormControlSeams() = Saved; }
  THtFormControlSeams Saved;
};

// A select's list box is the element's TInternalListBox over the host's.
TFakeControl* Fake(THtFormControl* C) {
  if (auto* list = dynamic_cast<TInternalListBox*>(C)) return static_cast<TFakeControl*>(list->ListBox());
  return static_cast<TFakeControl*>(C);
}

struct THostedDocument {
  explicit THostedDocument(const String& Html, bool Paged = false)
      : T(Html, [&](THtDocument& D) {
          D.HasHostControl = true;
          D.Paged = Paged;
        }) {
    if (!Paged) T.Doc->CalcSize(400, 300);
  }
  THost Host;
  TTestDocument T;
};

TEST(FormHost, InputsGetControlsByTheExactType) {
  THostedDocument d(
      u"<input id=t value=abc><input id=n type=number><input id=d type=date><input id=D type=DATE>"
      u"<input id=h type=time><input id=c type=checkbox><input id=b type=submit>");
  const struct {
    const char16_t* Id;
    int Kind;  // -1: no control
  } cases[] = {{u"t", fckEdit}, {u"n", fckNumber}, {u"d", fckDate}, {u"D", fckEdit},
               {u"h", fckTime}, {u"c", -1},        {u"b", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Id));
    TInputElement* e = TInputElement::AsInput(d.T.ById(c.Id));
    if (c.Kind < 0) {
      EXPECT_EQ(e->Control(), nullptr);
      continue;
    }
    ASSERT_NE(e->Control(), nullptr);
    EXPECT_EQ(int(Fake(e->Control())->Kind), c.Kind);
    // Made hidden; painting shows it.
    EXPECT_FALSE(e->Control()->Visible());
  }
  TInputElement* t = TInputElement::AsInput(d.T.ById(u"t"));
  EXPECT_EQ(ElementU8(t->Value()), "abc");
  t->Control()->SetText(u"typed");
  EXPECT_EQ(ElementU8(t->Value()), "typed");
  t->ControlChange();
  EXPECT_EQ(ElementU8(t->GetAttribute(u"value")), "typed");
  t->SetValue(u"set");
  EXPECT_EQ(ElementU8(t->Control()->Text()), "set");
  EXPECT_EQ(ElementU8(t->GetAttribute(u"value")), "set");
  t->SetDisabled(true);
  EXPECT_FALSE(t->Control()->Enabled());
  EXPECT_TRUE(t->Disabled());
  // The natural height is the control's.
  int32_t w = 0, h = 0;
  bool keep = true;
  ASSERT_TRUE(t->GetNaturalSize(w, h, keep));
  EXPECT_EQ(h, 22);
}

TEST(FormHost, FocusStatesFollowTheControl) {
  THostedDocument d(u"<form id=f><input id=t></form>");
  TInputElement* t = TInputElement::AsInput(d.T.ById(u"t"));
  TElement* focused = nullptr;
  d.T.Doc->OnControlMouseUp = [&](TElement* E) { focused = E; };
  t->ControlEnter();
  EXPECT_EQ(focused, t);
  // Keys pressed in the live edit go to the host unchanged.
  uint16_t seenKey = 0;
  d.T.Doc->OnControlKeyDown = [&](TElement* E, uint16_t& Key, uint32_t Shift) {
    EXPECT_EQ(E, t);
    EXPECT_EQ(Shift, 4u);
    seenKey = Key;
    Key = 0;
  };
  uint16_t key = 13;
  t->ControlKeyDown(key, 4);
  EXPECT_EQ(seenKey, 13);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(t->BaseStyle()->CurrentPC & CSSPseudoBit(pcFocus));
  EXPECT_TRUE(d.T.ById(u"f")->BaseStyle()->CurrentPC & CSSPseudoBit(pcFocusWithin));
  t->ControlExit();
  EXPECT_FALSE(t->BaseStyle()->CurrentPC & CSSPseudoBit(pcFocus));
  EXPECT_FALSE(d.T.ById(u"f")->BaseStyle()->CurrentPC & CSSPseudoBit(pcFocusWithin));
  t->Focus();
  EXPECT_FALSE(t->Focused());
  t->Control()->SetVisible(true);
  t->Focus();
  EXPECT_TRUE(t->Focused());
}

TEST(FormHost, PagedDocumentsGetNoControls) {
  THostedDocument d(u"<input id=t value=abc><textarea id=a>x</textarea><select id=s></select>", true);
  d.T.Restyle();
  EXPECT_EQ(TInputElement::AsInput(d.T.ById(u"t"))->Control(), nullptr);
  auto* a = dynamic_cast<TTextAreaElement*>(d.T.ById(u"a"));
  EXPECT_TRUE(a->SelfDrawn());
  EXPECT_EQ(a->Control(), nullptr);
}

TEST(FormHost, TextAreaUsesAMemo) {
  THostedDocument d(u"<textarea id=a cols=10 rows=3 style='font-size: 10px'>one<b>x</b>two</textarea>");
  auto* a = dynamic_cast<TTextAreaElement*>(d.T.ById(u"a"));
  ASSERT_NE(a->Control(), nullptr);
  EXPECT_EQ(Fake(a->Control())->Kind, fckMemo);
  EXPECT_FALSE(a->SelfDrawn());
  // The content is raw text; the size comes from cols and rows.
  EXPECT_EQ(ElementU8(a->Value()), "one<b>x</b>two");
  const TRect b = a->Control()->Bounds();
  EXPECT_EQ(b.Right - b.Left, 50);
  EXPECT_EQ(b.Bottom - b.Top, 30);
  EXPECT_EQ(a->FCols, 10);
  EXPECT_EQ(a->FRows, 3);
  a->SetValue(u"new");
  EXPECT_EQ(ElementU8(a->Control()->Text()), "new");
  a->SetDisabled(true);
  EXPECT_TRUE(a->Disabled());
}

TEST(FormHost, SelectChoiceMarksItsOptions) {
  THostedDocument d(
      u"<select id=s><option value=a>A</option><option value=b selected>B</option><option>C</option></select>"
      u"<select id=l size=2><option>x</option></select>");
  auto* s = dynamic_cast<TSelectElement*>(d.T.ById(u"s"));
  ASSERT_NE(s->Control(), nullptr);
  EXPECT_EQ(Fake(s->Control())->Kind, fckComboBox);
  EXPECT_EQ(Fake(dynamic_cast<TSelectElement*>(d.T.ById(u"l"))->Control())->Kind, fckListBox);
  EXPECT_EQ(ElementU8(s->Value()), "b");
  s->Control()->SetItemIndex(0);
  s->ControlChange();
  EXPECT_EQ(ElementU8(s->Value()), "a");
  EXPECT_TRUE(s->OptionNode(0)->HasAttribute(u"selected"));
  EXPECT_FALSE(s->OptionNode(1)->HasAttribute(u"selected"));
  // An option without a value answers the control's text.
  s->Control()->SetItemIndex(2);
  EXPECT_EQ(ElementU8(s->Value()), "C");
  s->SetValue(u"b");
  EXPECT_EQ(s->Control()->ItemIndex(), 1);
}

// A list box with multiple selection starts from the options marked selected and
// answers the values of every chosen item, joined by commas.
TEST(FormHost, MultipleListBoxJoinsItsChoices) {
  THostedDocument d(
      u"<select id=m size=3 multiple><option value=a selected>A</option><option value=b>B</option>"
      u"<option value=c selected>C</option></select>");
  auto* m = dynamic_cast<TSelectElement*>(d.T.ById(u"m"));
  ASSERT_NE(m->Control(), nullptr);
  TFakeControl* f = Fake(m->Control());
  EXPECT_EQ(f->Kind, fckListBox);
  EXPECT_TRUE(f->FMulti);
  EXPECT_EQ(f->FChosen, (std::set<int32_t>{0, 2}));
  EXPECT_EQ(ElementU8(m->Value()), "a,c");
  f->SetSelected(1, true);
  f->SetSelected(0, false);
  EXPECT_EQ(ElementU8(m->Value()), "b,c");
  // The joined value names no option: none stays marked after the change.
  m->ControlChange();
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(m->OptionNode(i)->HasAttribute(u"selected")) << i;
  f->FChosen.clear();
  EXPECT_EQ(ElementU8(m->Value()), "");
  // A list box scrolled to its end selects its last item.
  m->ScrolltoBottom();
  EXPECT_EQ(f->FIndex, 2);
}

// The live controls of a select as the design builds them: a drop-down of 20 rows that
// only chooses, or a list box "size" rows of the font high; the computed font family and
// its size in points; a border only where the style draws none; "border=0" without
// bevel; the document told of each control; a user's choice runs the change; items
// appended by code reach the control.
TEST(FormHost, SelectControlsAreBuiltAsTheDesignSays) {
  std::vector<TObject*> created;
  TTestDocument t(u"<select id=s style='font: 20px Arial'><option value=1>one</option><option value=3>three</option>"
                  u"</select>"
                  u"<select id=l size=3 style='font-size: 12px'><option>a</option></select>"
                  u"<select id=b size=2 border=0><option>a</option></select>"
                  u"<select id=f size=2 style='border: 2px solid red'><option>a</option></select>",
                  [&](THtDocument& D) {
                    D.HasHostControl = true;
                    D.AfterControlCreated = [&](TElement*, TObject* C) { created.push_back(C); };
                  });
  THost host;
  t.Doc->CalcSize(400, 300);
  auto* s = dynamic_cast<TSelectElement*>(t.ById(u"s"));
  auto* l = dynamic_cast<TSelectElement*>(t.ById(u"l"));
  ASSERT_TRUE(s->Control() && l->Control());
  EXPECT_EQ(s->FComboBox, s->Control());
  EXPECT_EQ(s->FListBox, nullptr);
  EXPECT_EQ(l->FComboBox, nullptr);
  EXPECT_EQ(static_cast<THtFormControl*>(l->FListBox), l->Control());
  TFakeControl* combo = Fake(s->Control());
  EXPECT_EQ(combo->FDropDownCount, 20);
  EXPECT_TRUE(combo->FDropDownList);
  EXPECT_EQ(ElementU8(combo->FFontName), "Arial");
  EXPECT_EQ(combo->FFontSize, 15);  // 20 px at 96 to the inch
  TFakeControl* list = Fake(l->Control());
  const TRect lb = list->Bounds();
  EXPECT_EQ(lb.Bottom - lb.Top, 36);  // 3 rows of 12 px
  EXPECT_EQ(list->FFontHeight, 12);
  EXPECT_TRUE(list->FSingleBorder);
  EXPECT_FALSE(Fake(dynamic_cast<TSelectElement*>(t.ById(u"b"))->Control())->FSingleBorder);
  EXPECT_TRUE(Fake(dynamic_cast<TSelectElement*>(t.ById(u"b"))->Control())->FBevelNone);
  // The style's border takes the list box's own away at the next style pass.
  EXPECT_TRUE(Fake(dynamic_cast<TSelectElement*>(t.ById(u"f"))->Control())->FSingleBorder);
  t.Restyle();
  EXPECT_FALSE(Fake(dynamic_cast<TSelectElement*>(t.ById(u"f"))->Control())->FSingleBorder);
  EXPECT_TRUE(list->FSingleBorder);
  ASSERT_EQ(created.size(), 4u);
  EXPECT_EQ(created[0], s->Control());
  // Laid out at the natural width: the widest option text plus 24.
  EXPECT_FLOAT_EQ(s->InnerWidth, float(s->FWidestText + 24));
  // The user's choice: the toolkit's change event.
  combo->SetItemIndex(1);
  ASSERT_TRUE(combo->OnChange);
  combo->OnChange();
  EXPECT_TRUE(s->OptionNode(1)->HasAttribute(u"selected"));
  s->AddString(u"four", u"4");
  EXPECT_EQ(combo->FItems.size(), 3u);
  EXPECT_EQ(ElementU8(combo->FItems.back()), "four");
}

}  // namespace
}  // namespace vyk::tests
