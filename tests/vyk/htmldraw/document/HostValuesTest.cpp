// What a host window gets of a document, without a widget toolkit: the scroll bars of
// overflowing boxes as values, and the form values list that writes back into inputs.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/FormValuesList.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/BaseInputElement.h"

namespace vyk::tests {
namespace {

// Laid out with 8 px characters and 20 px lines, shown in a host.
struct THostDoc : TTextRunsDocument {
  explicit THostDoc(const String& Html)
      : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>",
                          [](THtDocument& D) { D.HasHostControl = true; }) {
    Doc.Doc->Surface = &Canvas;
    Canvas.SetScaleFactor(1);
    Doc.Doc->CalcSize(800, 600);
  }
  ~THostDoc() { Doc.Doc->Surface = nullptr; }
  TElement* E(std::u16string_view Id) const { return Doc.ById(Id); }
  ::tests::TTestCanvas Canvas;
};

TEST(OverflowData, OffsetsAreClampedToTheBar) {
  THostDoc d(u"<div id=b style='height:40px;overflow:auto'>a<br>b<br>c<br>d<br>e</div>");
  int32_t repaints = 0;
  d.Doc.Doc->OnRepaint = [&](THtDocument*) { ++repaints; };
  TOverflowData o(d.E(u"b"));
  o.VBar.Max = 300;
  o.VBar.PageSize = 100;
  const struct {
    int32_t Value, Expected, Repaints;
  } cases[] = {{50, 50, 1}, {50, 50, 1}, {500, 200, 2}, {-7, 0, 3}, {200, 200, 4}};
  for (const auto& c : cases) {
    o.SetVOffset(c.Value);
    EXPECT_EQ(o.VOffset, c.Expected) << c.Value;
    EXPECT_EQ(o.VBar.Position, c.Expected) << c.Value;
    EXPECT_EQ(repaints, c.Repaints) << "a repaint only when the offset changed";
  }
  // A page larger than the range leaves nothing to scroll.
  o.HBar.Max = 100;
  o.HBar.PageSize = 150;
  o.SetHOffset(30);
  EXPECT_EQ(o.HOffset, 0);
}

// Records the handlers it is asked to run.
class TEventRecorder : public THtScriptAdapter {
 public:
  std::vector<std::string> Runs;
  void Run(TElement*, const String& EventName, const String& Code) override {
    Runs.push_back(ElementU8(EventName) + ":" + ElementU8(Code));
  }
};

TEST(OverflowData, TheHostMovingABarScrolls) {
  THostDoc d(u"<div id=b style='height:40px;overflow:auto' onscroll='moved()'>a<br>b<br>c<br>d<br>e</div>");
  TElement* b = d.E(u"b");
  ASSERT_TRUE(b->OverflowData());
  TOverflowData& o = *b->OverflowData();
  TEventRecorder adapter;
  d.Doc.Doc->ScriptAdapter = &adapter;
  ASSERT_EQ(o.VBar.Max, 100);
  ASSERT_EQ(o.VBar.PageSize, 40);
  o.VBar.Position = 35;
  d.Doc.Doc->NeedRepaint = false;
  o.Change();
  EXPECT_EQ(o.VOffset, 35);
  EXPECT_EQ(b->ScrollTop(), 35);
  EXPECT_TRUE(d.Doc.Doc->NeedRepaint);
  EXPECT_EQ(adapter.Runs, std::vector<std::string>{"scroll:moved()"});
  o.VBar.Position = 90;
  o.Change();
  EXPECT_EQ(o.VOffset, 60);
  d.Doc.Doc->ScriptAdapter = nullptr;
}

TEST(OverflowData, TheAutomaticBarShowsOnlyWhenThePageIsSmaller) {
  const struct {
    const char* Overflow;
    int32_t Page, Max;
    bool Shown;
  } cases[] = {{"auto", 100, 100, false}, {"auto", 99, 100, true}, {"scroll", 100, 100, true},
               {"hidden", 10, 100, false}, {"visible", 10, 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Overflow + std::to_string(c.Page));
    THostDoc d(u"<div id=b style='margin:0;width:100px;height:40px;overflow-y:" + platform::Utf8ToString(c.Overflow) +
               u"'>a</div>");
    TElement* b = d.E(u"b");
    TOverflowData o(b);
    o.VBar.Max = c.Max;
    o.VBar.PageSize = c.Page;
    o.Updatepos();
    EXPECT_EQ(o.VBar.Shown, c.Shown);
    EXPECT_FALSE(o.HBar.Shown);
    if (c.Shown) {
      // At the right edge of the border box, as high as the padding box.
      EXPECT_EQ(o.VBar.Left, 100 - 17);
      EXPECT_EQ(o.VBar.Top, 0);
      EXPECT_EQ(o.VBar.Height, 40);
    }
  }
}

TEST(OverflowData, BarsAreHiddenWhilePaged) {
  THostDoc d(u"<div id=b style='width:100px;height:40px;overflow:scroll'>a</div>");
  TOverflowData o(d.E(u"b"));
  o.Updatepos();
  EXPECT_TRUE(o.VBar.Shown);
  EXPECT_TRUE(o.HBar.Shown);
  // Both bars: the horizontal one leaves the corner to the vertical one.
  EXPECT_EQ(o.HBar.Width, 100 - 17);
  EXPECT_EQ(o.HBar.Top, 40 - 17);
  d.Doc.Doc->Paged = true;
  o.Updatepos();
  EXPECT_FALSE(o.VBar.Shown);
  EXPECT_FALSE(o.HBar.Shown);
}

TEST(FormValuesList, AValueGoesToEveryInputOfItsNameInAnyCase) {
  TTestDocument d(
      u"<form><input id=x name=City value=a><input id=y name=CITY value=b><input id=z name=zip value=c>"
      u"<input id=n value=d></form>");
  TFormValuesList list(d.Doc.get());
  list.Refill();
  ASSERT_EQ(list.Count(), 2);
  // One line a name: the last input of a name, in that input's spelling.
  EXPECT_EQ(ElementU8(list.Strings(0)), "CITY=b");
  EXPECT_EQ(ElementU8(list.Strings(1)), "zip=c");
  EXPECT_EQ(d.ById(u"x")->GetAttribute(u"value"), u"a") << "filling writes nothing back";
  list.SetValue(u"city", u"Oslo");
  const auto value = [&](std::u16string_view Id) {
    return ElementU8(static_cast<TBaseInputElement*>(d.ById(Id))->Value());
  };
  EXPECT_EQ(value(u"x"), "Oslo");
  EXPECT_EQ(value(u"y"), "Oslo");
  EXPECT_EQ(value(u"z"), "c");
  EXPECT_EQ(value(u"n"), "d");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(ElementU8(list.Values(u"CITY")), "Oslo");
  list.Put(1, u"ZIP=0150");
  EXPECT_EQ(value(u"z"), "0150");
  EXPECT_THROW(list.Put(5, u"a=b"), std::out_of_range);
}

TEST(FormValuesList, TheDocumentsListIsReadAfreshAndWritesItsInputs) {
  TTestDocument d(u"<input id=x name=City value=a><input id=y name=zip value=c><input id=n value=d>");
  const auto value = [&](std::u16string_view Id) {
    return ElementU8(static_cast<TBaseInputElement*>(d.ById(Id))->Value());
  };
  TFormValuesList* list = d.Doc->GetFormValues();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(ElementU8(list->Strings(0)), "City=a");
  static_cast<TBaseInputElement*>(d.ById(u"y"))->SetValue(u"0150");
  EXPECT_EQ(d.Doc->GetFormValues(), list) << "one list, refilled";
  EXPECT_EQ(ElementU8(list->Values(u"zip")), "0150");
  // Lines without "=" are skipped; names match in any case.
  d.Doc->SetFormValues({u"CITY=Oslo", u"nothing", u"zip=9"});
  EXPECT_EQ(value(u"x"), "Oslo");
  EXPECT_EQ(value(u"y"), "9");
  EXPECT_EQ(value(u"n"), "d");

  EXPECT_TRUE(d.Doc->FormValid());
  d.ById(u"y")->BaseStyle()->ApplyPseudoClass(pcInvalid, true);
  EXPECT_FALSE(d.Doc->FormValid());
}

}  // namespace
}  // namespace vyk::tests
