// The "control" element without a widget toolkit: the host lends a control as a value,
// the element hands it its attributes as properties, sizes and places it, and writes its
// state back into the markup.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/document/ControlElement.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

// A control with one property of each kind and a font.
std::unique_ptr<THtHostedControl> EditControl() {
  auto c = std::make_unique<THtHostedControl>();
  c->HasFont = true;
  c->Bounds = {0, 0, 80, 21};
  // Each entry gives the name, the kind, the members an enumeration accepts and the starting text.
  // No starting value equals the one in kControl, so a test can tell an applied attribute from an
  // untouched property.
  c->Properties = {{u"Caption", pkText, {}, u""},
                   {u"Tag", pkInteger, {}, u"0"},
                   {u"Align", pkEnumeration, {u"alNone", u"alClient"}, u"alNone"},
                   {u"Ratio", pkFloat, {}, u"0"},
                   {u"Big", pkInt64, {}, u"0"}};
  return c;
}

// The hooks capture this while the base is still being built, so they must not fire before the
// body runs: Asked, Created and Canvas do not exist until then. The body sets Surface and Paged
// before CalcSize, so that the layout sees both.
struct TControlDoc : TTextRunsDocument {
  TControlDoc(const String& Html, bool Host, bool Paged = false)
      : TTextRunsDocument(u"<body style='margin:0'>" + Html + u"</body>", [&](THtDocument& D) {
          D.HasHostControl = Host;
          D.OnCreateControl = [this](THtDocument*, TElement* E, std::unique_ptr<THtHostedControl>& C) {
            Asked.push_back(ElementU8(E->GetAttribute(u"name")));
            C = EditControl();
          };
          D.AfterControlCreated = [this](TElement*, TObject* C) { Created.push_back(static_cast<THtHostedControl*>(C)); };
        }) {
    Doc.Doc->Surface = &Canvas;
    Doc.Doc->Paged = Paged;
    Doc.Doc->CalcSize(800, 600);
  }
  // Canvas is a member and is destroyed before the base that holds the document, so the document
  // has to let go of it here.
  ~TControlDoc() { Doc.Doc->Surface = nullptr; }
  // The cast is unchecked: the id must belong to a control element. The first test compares
  // ClassType before it relies on it.
  TControlElement* C(std::u16string_view Id = u"c") const { return static_cast<TControlElement*>(Doc.ById(Id)); }
  ::tests::TTestCanvas Canvas;
  std::vector<std::string> Asked;
  std::vector<THtHostedControl*> Created;
};

// The spellings exercise the conversions: names differ in case from the properties, al-client
// stands for alClient, 1,5 uses a decimal comma, big does not fit 32 bits, and bogus matches no
// property.
const String kControl =
    u"<control id=c name=c1 caption='Hi there' tag=42 align=al-client ratio='1,5' big=-9000000000 bogus=x "
    u"style='width:120px;height:30px'>not <b>laid</b> out</control>";

TEST(ControlElement, TheHostsControlTakesTheAttributes) {
  TControlDoc d(kControl, true);
  TControlElement* e = d.C();
  ASSERT_EQ(e->ClassType(), &TControlElement::ClassInfo);
  ASSERT_EQ(d.Asked, std::vector<std::string>{"c1"});
  ASSERT_NE(e->Control, nullptr);
  EXPECT_EQ(d.Created, std::vector<THtHostedControl*>{e->Control});
  EXPECT_TRUE(e->FOwnsControl);
  EXPECT_EQ(ElementU8(e->Name), "c1");
  THtHostedControl& c = *e->Control;
  EXPECT_TRUE(c.HasParent);
  EXPECT_FALSE(c.Visible) << "a control made for the element is hidden until placed";
  EXPECT_EQ(ElementU8(c.Property(u"caption")->Value), "Hi there");
  EXPECT_EQ(ElementU8(c.Property(u"Tag")->Value), "42");
  // The value stored is the member's own spelling, not the al-client of the markup.
  EXPECT_EQ(ElementU8(c.Property(u"Align")->Value), "alClient");
  EXPECT_EQ(ElementU8(c.Property(u"Ratio")->Value), "1.5");
  EXPECT_EQ(ElementU8(c.Property(u"Big")->Value), "-9000000000");
  // The CSS size, the font at 0.75 pt a pixel, and the height remembered.
  EXPECT_EQ(c.Bounds.Right - c.Bounds.Left, 120);
  EXPECT_EQ(c.Bounds.Bottom - c.Bounds.Top, 30);
  // 16 pixels times 0.75 gives 12.
  EXPECT_EQ(c.FontSize, 12);
  EXPECT_EQ(e->FControlHeight, 30);
  // The children are no content.
  TTextElement* t = TTestDocument::TextIn(e);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->LineBlocks.Count() == 0);
  // The values start out different from the expected ones, so the checks below fail if the call
  // leaves width or keep unwritten.
  int32_t w = 0, h = 0;
  bool keep = true;
  EXPECT_TRUE(e->GetNaturalSize(w, h, keep));
  EXPECT_EQ(w, 120);
  EXPECT_FALSE(keep);
}

TEST(ControlElement, InertWithoutAHostOrWhilePaged) {
  for (const bool paged : {false, true}) {
    // No host; or a host, but paged.
    TControlDoc d(kControl, paged, paged);
    EXPECT_TRUE(d.Asked.empty());
    EXPECT_EQ(d.C()->Control, nullptr);
    int32_t w = 1, h = 1;
    bool keep = true;
    EXPECT_FALSE(d.C()->GetNaturalSize(w, h, keep));
  }
}

// Refusal takes two forms: an unknown property or enumeration member returns false, while text
// that is no number for a numeric property throws. In both the old value stays.
TEST(ControlElement, PropertyTextIsConvertedByKind) {
  std::unique_ptr<THtHostedControl> c = EditControl();
  // A name that is no member is not applied; one that is not published sets nothing.
  EXPECT_FALSE(c->SetPropertyText(u"align", u"al-nowhere"));
  EXPECT_EQ(ElementU8(c->Property(u"Align")->Value), "alNone");
  EXPECT_FALSE(c->SetPropertyText(u"color", u"red"));
  // The dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  EXPECT_TRUE(c->SetPropertyText(u"tag", u"$1F"));
  EXPECT_EQ(ElementU8(c->Property(u"Tag")->Value), "31");
  EXPECT_TRUE(c->SetPropertyText(u"ratio", u"-2.25"));
  EXPECT_EQ(ElementU8(c->Property(u"Ratio")->Value), "-2.25");
  // 3000000000 is a well-formed number but exceeds 2147483647, the largest 32-bit value, so an
  // integer property refuses it as it refuses letters, a unit or an empty text.
  for (const char16_t* bad : {u"x", u"", u"12px", u"3000000000"}) {
    EXPECT_THROW(c->SetPropertyText(u"tag", bad), platform::EConvertError) << ElementU8(bad);
  }
  EXPECT_THROW(c->SetPropertyText(u"ratio", u"1.2.3"), platform::EConvertError);
  EXPECT_EQ(ElementU8(c->Property(u"Tag")->Value), "31");
}

TEST(ControlElement, PlacedOverTheContentBoxUnlessWithinAPixel) {
  TControlDoc d(u"<div style='padding-left:10px'>" + kControl + u"</div>", true);
  TControlElement* e = d.C();
  ASSERT_NE(e->Control, nullptr);
  e->UpdatePositions();
  // A reference to the control's live bounds: assigning to it in the loop below displaces the
  // control, and reading it afterwards shows what UpdatePositions did.
  TRect& b = e->Control->Bounds;
  const int32_t left = e->DeviceInnerLeft(), top = e->DeviceInnerTop();
  EXPECT_EQ(left, 10);
  EXPECT_EQ(b.Left, left);
  EXPECT_EQ(b.Top, top);
  EXPECT_EQ(b.Right - b.Left, 120);
  EXPECT_EQ(b.Bottom - b.Top, 30);
  EXPECT_TRUE(e->Control->Visible);
  const struct {
    int32_t DX, DW;
    // DX shifts the left edge and DW changes the width. {-1, 1} puts only the left edge one pixel
    // out and is left alone; {0, -2} keeps the left edge but makes the width 118, so the control
    // is placed again.
    bool Moved;
  } cases[] = {{1, 0, false}, {-1, 1, false}, {2, 0, true}, {0, -2, true}};
  for (const auto& c : cases) {
    b = {left + c.DX, top, left + c.DX + 120 + c.DW, top + 30};
    e->UpdatePositions();
    // Every case starts out of place, so the exact position can only come from a move; a tolerated
    // offset stays as it was set.
    EXPECT_EQ(b.Left == left && b.Right == left + 120, c.Moved) << c.DX << " " << c.DW;
  }
  // Hidden boxes hide the control.
  e->HideBoxes();
  EXPECT_FALSE(e->Control->Visible);
}

TEST(ControlElement, MarkupCarriesTheControlsState) {
  TControlDoc d(kControl, true);
  TControlElement* e = d.C();
  ASSERT_NE(e->Control, nullptr);
  // The state is changed on the control alone. Serialising has to fetch it, replacing al-client in
  // the markup by alNone, while bogus keeps its text because no property answers to it.
  e->Control->Property(u"Caption")->Value = u"Bye";
  e->Control->Property(u"Align")->Value = u"alNone";
  const std::string html = ElementU8(e->OuterHTML());
  EXPECT_NE(html.find("caption=\"Bye\""), std::string::npos) << html;
  EXPECT_NE(html.find("align=\"alNone\""), std::string::npos) << html;
  EXPECT_NE(html.find("bogus=\"x\""), std::string::npos) << html;
}

}  // namespace
}  // namespace vyk::tests
