// Where an element's coordinate space lies in the document and on the surface, and the
// element style's var() references, font family, x-height and background alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/FontHooks.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/BaseInputElement.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

// A font whose x-height ratio the test sets.
class TRatioFont : public THtFont {
  HT_FONT_CLASS(TRatioFont, THtFontClassInfo)

 public:
  // Shared by all fonts of this class, so a test that sets it puts it back to 0 at its end.
  static inline float Ratio = 0;
  TRatioFont(THtFontCollection* AOwner, const String& AFamily, float AHeight, THtFontStyles AStyle)
      : THtFont(AOwner, AFamily, AHeight, AStyle) {}
  float XHeightRatio() const override { return Ratio; }
};
inline constinit const THtFontClassOf<TRatioFont, THtFontClassInfo> TRatioFont::ClassInfo{"TRatioFont",
                                                                                         &THtFont::ClassInfo};

// Installed families: "Beta" and "Narrow Condensed" only.
class TFewFontsCanvasClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;
  // No canvas can be made from this class; the documents here need it just for its font class and
  // its list of installed names.
  THtCanvas* Create() const override { return nullptr; }
  THtFontClass FontClass() const override { return &TRatioFont::ClassInfo; }
  // The comparison is exact, including case and spaces.
  bool HasFont(std::u16string_view Name) const override { return Name == u"Beta" || Name == u"Narrow Condensed"; }
};
inline const TFewFontsCanvasClass FewFontsCanvasClass{"TFewFontsCanvas", &THtCanvas::ClassInfo};

// Installed families: the one the test names.
class TOneFontCanvasClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;
  // Static, and so shared between tests. Those that change it end by setting "Alpha" again, which
  // the others start from.
  static inline String Installed = u"Alpha";
  THtCanvas* Create() const override { return nullptr; }
  THtFontClass FontClass() const override { return &TRatioFont::ClassInfo; }
  bool HasFont(std::u16string_view Name) const override { return Name == Installed; }
  // Ten pixels a character, taken from the length alone: 5 gives 50, and a negative length counts
  // as 0. Neither the text nor the font matters.
  float MeasureString(const String&, THtFont*, const THtTextStyle&, float, int32_t, int32_t ALength) const override {
    return float(std::max(ALength, 0)) * 10;
  }
};
inline const TOneFontCanvasClass OneFontCanvasClass{"TOneFontCanvas", &THtCanvas::ClassInfo};

namespace tests {
namespace {

// --- RealLeft, RealTop

TEST(ElementPosition, WithoutAContainerTheTopIsZero) {
  TTestDocument d(u"<div id=f style='position:fixed'>x</div><div id=s>y</div>");
  d.Doc->FDocOffsetX = 5;
  d.Doc->FDocOffsetY = 7;
  TElement* f = d.ById(u"f");
  TElement* s = d.ById(u"s");
  // Taken away by hand. The document's horizontal offset then still moves the fixed box, to -5,
  // but its top stays 0 despite the offset of 7, and the static box stays at 0 both ways.
  f->Container = s->Container = nullptr;
  EXPECT_EQ(f->RealTop(), 0);
  EXPECT_EQ(s->RealTop(), 0);
  EXPECT_EQ(f->RealLeft(), -5);
  EXPECT_EQ(s->RealLeft(), 0);
  EXPECT_EQ(d.Doc->RealTop(), 0);
  EXPECT_EQ(d.Doc->RealLeft(), 0);
}

TEST(ElementPosition, AutoOffsetAbsoluteBoxFollowsTheNearestBlock) {
  TTestDocument d(
      u"<div id=c style='position:relative'><div id=p>"
      u"<span id=a style='position:absolute'>x</span><span id=b style='position:absolute;left:3px'>y</span>"
      u"</div></div>");
  TElement* c = d.ById(u"c");
  // The rectangles are set directly, without a layout: c lies at 10, 20 in its own space and p at
  // 30, 40 within c.
  TElement* p = d.ById(u"p");
  c->OuterRect = TRectF{10, 20, 300, 200};
  p->OuterRect = TRectF{30, 40, 200, 100};
  p->Container = c;
  // Both spans have c as their container, although p is their parent. For a, with its offsets
  // auto, p's position is added as well.
  for (const char16_t* id : {u"a", u"b"}) d.ById(id)->Container = c;
  const float base = c->RealLeft();
  // Both offsets auto: the static position inside #p's padding box.
  EXPECT_FLOAT_EQ(d.ById(u"a")->RealLeft(), base + 10 + 30);
  EXPECT_FLOAT_EQ(d.ById(u"a")->RealTop(), c->RealTop() + 20 + 40);
  // An offset set: the containing block's padding box.
  EXPECT_FLOAT_EQ(d.ById(u"b")->RealLeft(), base + 10);
}

TEST(ElementPosition, FloatsGetTheContainersShiftOnlyInCells) {
  // A table's own cell, and an element displayed as a cell outside a table.
  for (const char16_t* html :
       {u"<table><tr><td id=cell><span id=fc style='float:left'>x</span><span id=ic>y</span></td></tr></table>",
        u"<div id=cell style='display:table-cell'><span id=fc style='float:left'>x</span><span id=ic>y</span></div>"}) {
    SCOPED_TRACE(ElementU8(html));
    TTestDocument d(String(html) + u"<div id=blk><span id=fb style='float:left'>z</span><span id=ib>w</span></div>");
    TElement* cell = d.ById(u"cell");
    // The two markups mark a cell in different ways, a flag or the display value, and either has
    // to be there for the shift to mean anything.
    ASSERT_TRUE(cell->HasFlag(efTableCell) || cell->BaseStyle()->Display() == dsTableCell);
    TElement* blk = d.ById(u"blk");
    // The same shift on both containers, so a difference between the cases comes from the kind of
    // container. Inline content gets the 5 px in both, a float just in the cell.
    cell->VDelta = blk->VDelta = 5;
    const struct {
      const char16_t* Id;
      TElement* Container;
      float Shift;
    } cases[] = {{u"fc", cell, 5}, {u"ic", cell, 5}, {u"fb", blk, 0}, {u"ib", blk, 5}};
    for (const auto& k : cases) {
      TElement* e = d.ById(k.Id);
      e->Container = k.Container;
      // The origin without the shift; what RealTop returns beyond it is compared with the expected
      // 5 or 0.
      const float base = k.Container->RealTop() + k.Container->OuterRect.Top + k.Container->TopDelta();
      EXPECT_FLOAT_EQ(e->RealTop() - base, k.Shift) << ElementU8(k.Id);
    }
  }
}

TEST(ElementPosition, ScrollAndDragMoveTheOrigin) {
  TTestDocument d(u"<div id=c><div id=r style='position:relative'>x</div></div>");
  TElement* c = d.ById(u"c");
  TElement* r = d.ById(u"r");
  r->Container = c;
  // Read before any scrolling, as the values the later ones are measured from.
  const float left = r->RealLeft(), top = r->RealTop();
  c->EditOverflowData() = std::make_unique<TOverflowData>();
  // Scrolling the container by 5 and 7 moves the content the other way, so the origin drops by
  // these amounts.
  c->OverflowData()->HOffset = 5;
  c->OverflowData()->VOffset = 7;
  EXPECT_FLOAT_EQ(r->RealLeft(), left - 5);
  EXPECT_FLOAT_EQ(r->RealTop(), top - 7);
  EXPECT_EQ(c->ScrollLeft(), 5);
  EXPECT_EQ(c->ScrollTop(), 7);
  d.Doc->DragX = 3;
  d.Doc->DragY = 4;
  // Being dragged is not enough: the distance counts only once efDragMoved is set too. Together
  // with the scrolling the origin then moves by -5 + 3 across and -7 + 4 down.
  r->SetFlag(efDrag, true);
  EXPECT_FLOAT_EQ(r->RealLeft(), left - 5);  // not moved yet
  r->SetFlag(efDragMoved, true);
  EXPECT_FLOAT_EQ(r->RealLeft(), left - 5 + 3);
  EXPECT_FLOAT_EQ(r->RealTop(), top - 7 + 4);
}

// A running heading hangs above the page's content by the top margin and a running footer lies at
// the page's bottom, both less the document's offset. The footer's place in the document depends
// on Paged, while its place on the surface is checked before that is set.
TEST(ElementPosition, RunningBandsAndFixedBoxesOnTheSurface) {
  TTestDocument d(
      u"<div id=h style='position:running(heading)'>h</div><div id=foot style='position:running(footer)'>f</div>"
      u"<div id=fx style='position:fixed'>x</div>");
  THtDocument* doc = d.Doc.get();
  // The indexes used here are 0 for the top margin, 2 for the bottom one and 3 for the left one.
  doc->PageMargins[0] = 30;
  doc->PageMargins[2] = 40;
  doc->PageMargins[3] = 20;
  doc->PageHeightPixels = 1000;
  doc->FDocOffsetX = 2;
  doc->FDocOffsetY = 3;
  TElement* h = d.ById(u"h");
  TElement* foot = d.ById(u"foot");
  ASSERT_EQ(foot->BaseStyle()->Position(), epRunning);
  // The name of the running block matters, as the footer is placed from the bottom of the page and
  // the heading from the top.
  ASSERT_EQ(foot->BaseStyle()->RunningBlock(), u"footer");
  EXPECT_FLOAT_EQ(h->RealTop(), -30 - 3);
  EXPECT_FLOAT_EQ(h->RealLeft(), -20);
  // Not paged: the footer keeps its place in the flow, less the offset.
  TElement* c = TElement::From(foot->Container);
  EXPECT_FLOAT_EQ(foot->RealTop(), c->RealTop() + c->OuterRect.Top + c->TopDelta() + c->VDelta - 3);
  // 1000 less the bottom margin of 40, the offset of 3 and the top margin of 30 is 927, the same
  // number that RealTop gives once the document is paged.
  EXPECT_FLOAT_EQ(foot->SurfaceTop(), 1000 - 40 - 3 - 30);
  doc->Paged = true;
  EXPECT_FLOAT_EQ(foot->RealTop(), 1000 - 40 - 30 - 3);
  // On the surface the horizontal offset of 2 is taken off as well, which RealLeft above leaves
  // out for the heading.
  EXPECT_FLOAT_EQ(h->SurfaceLeft(), -2 - 20);
  EXPECT_FLOAT_EQ(h->SurfaceTop(), -3 - 30);
  EXPECT_FLOAT_EQ(d.ById(u"fx")->SurfaceLeft(), -2);
  EXPECT_FLOAT_EQ(d.ById(u"fx")->SurfaceTop(), -3);
}

TEST(ElementPosition, JointMatrixComesFromTheNearestAncestor) {
  TTestDocument d(u"<div id=a><div id=b><p id=p>x</p></div></div>");
  TElement* p = d.ById(u"p");
  p->InheritJointMatrix();
  ASSERT_TRUE(p->MJoint());
  // No ancestor has a matrix yet, and p still gets one of its own, the identity, rather than none.
  EXPECT_TRUE(p->MJoint()->IsIdentity());
  // Set on the grandparent, with nothing set on b between them, so the walk has to go on past the
  // parent. The matrix p got from the first call is replaced by the second.
  d.ById(u"a")->EditMJoint() = std::make_unique<THtCustomMatrix>(2, 0, 0, 2, 5, 6);
  p->InheritJointMatrix();
  EXPECT_EQ(p->MJoint()->Matrix.a11(), 2);
  EXPECT_EQ(p->MJoint()->Matrix.Data[4], 5);
}

TEST(ElementPosition, InputBaseIsAReplacedElementWithoutValue) {
  TBaseInputElement input;
  // The base class keeps neither the value nor the disabled state, so both setters leave the
  // getters as they were.
  input.SetValue(u"typed");
  input.SetDisabled(true);
  EXPECT_EQ(input.Value(), u"");
  EXPECT_EQ(input.DisplayValue(), u"");
  EXPECT_FALSE(input.Disabled());
  EXPECT_TRUE(input.IsReplacedElement());
}

// --- var()

// A style whose custom properties come from a table.
class TTableStyle : public TElementStyle {
 public:
  // The names are stored without their dashes, as the lookup gets them: "size" stands for --size.
  // The map compares exactly, so --SIZE is found only because the name arrives in lower case.
  std::map<String, TCSSTokens> Vars;
  // Tokens points into the map, so the entry must stay there while the walk reads it. A missing
  // name gives false and a null pointer, and Reg is null in both cases, as no property here is
  // registered.
  bool FindVariable(std::u16string_view Name, const TCSSTokens*& Tokens, const TCSSPropReg*& Reg) override {
    Reg = nullptr;
    const auto at = Vars.find(String(Name));
    Tokens = at == Vars.end() ? nullptr : &at->second;
    return Tokens != nullptr;
  }
};

// Returns the names of the tokens left after ResolveVars, joined by spaces. They are read through
// the sequence, from its current index, because resolving can leave it on other tokens than the
// ones it was given.
std::string Resolved(TTableStyle& Style, const String& Text) {
  TCSSTokens tokens = CSSValueTokens(Text);
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  Style.ResolveVars(ts);
  std::string out;
  for (int32_t i = ts.Index; ts.FPTokens && i < int32_t(ts.FPTokens->size()); ++i)
    out += (out.empty() ? "" : " ") + ElementU8(std::u16string_view((*ts.FPTokens)[size_t(i)].Name));
  return out;
}

TEST(ElementStyle, VarReferencesFollowChainsAndStopAtCycles) {
  TTestDocument d(u"<div id=a>x</div>");
  TTableStyle style;
  // The lookup needs an element with a document; the style at the end of the test has none.
  style.FElement = d.ById(u"a");
  style.Vars[u"x"] = CSSValueTokens(u"var(--y)");
  style.Vars[u"y"] = CSSValueTokens(u"var(--x)");
  style.Vars[u"size"] = CSSValueTokens(u"var(--inner)");
  style.Vars[u"inner"] = CSSValueTokens(u"4px");
  EXPECT_EQ(Resolved(style, u"var(--size)"), "4px");
  EXPECT_EQ(Resolved(style, u"var(--SIZE)"), "4px");
  // --x, then --y, whose value names --x again: the walk stops at that name.
  EXPECT_EQ(Resolved(style, u"var(--x)"), "--x )");
  EXPECT_EQ(Resolved(style, u"var(--missing, 10px)"), "10px");
  // With neither a value nor a fallback the reference is left unresolved, and the sequence stands
  // at the name inside the brackets.
  EXPECT_EQ(Resolved(style, u"var(--missing)"), "--missing )");
  // A chain of 20 names stops after the sixteenth.
  for (int32_t i = 0; i < 20; ++i)
    style.Vars[u"v" + String(1, char16_t(u'a' + i))] = CSSValueTokens(u"var(--v" + String(1, char16_t(u'a' + i + 1)) + u")");
  // --va is the first name and --vp the sixteenth, whose value names --vq. That one is in the
  // table too, so it is the limit that ends the walk and not a missing entry.
  EXPECT_EQ(Resolved(style, u"var(--va)"), "--vq )");
  // Without a document nothing is looked up: the fallback stands.
  TTableStyle loose;
  // The same table as before, so the fallback is taken for want of a document and not of a value.
  loose.Vars = style.Vars;
  EXPECT_EQ(Resolved(loose, u"var(--size, 2px)"), "2px");
}

// --- fonts

// A document on Class, with a font collection of its own.
template <const auto* Class>
struct TClassFontsDocument : TTestDocument {
  THtFontCollection Fonts{Class, false};
  explicit TClassFontsDocument(const String& Html)
      : TTestDocument(Html, [this](THtDocument& D) {
          D.CanvasClass = Class;
          D.FontCollection = &Fonts;
        }) {}
  // Asks the style again at each call, so a test sees a changed hook or changed installed fonts
  // without restyling the document.
  String Family(std::u16string_view Id) const { return ById(Id)->GetStyle()->FontFamily(); }
};
using TFewFontsDocument = TClassFontsDocument<&FewFontsCanvasClass>;
using TOneFontDocument = TClassFontsDocument<&OneFontCanvasClass>;

// Mode 2 (no family of the list installed) answers "Stand-in", mode 1 (a narrow face)
// "Wide"; mode 0 nothing.
String StandIn(std::span<const String>, int32_t, int32_t Mode) {
  return Mode == 2 ? String(u"Stand-in") : Mode == 1 ? String(u"Wide") : String();
}

TEST(ElementStyle, FontFamilyTakesTheFirstInstalledEntry) {
  TFewFontsDocument d(
      u"<p id=a style='font-family: Alpha, Beta, Gamma'>x</p><p id=b style='font-family: Alpha, Gamma'>y</p>"
      u"<p id=i style='font-family: inherit'>z</p><p id=n style='font-family: \"Narrow Condensed\", Beta'>w</p>"
      u"<div style='font-family: Beta'><p id=init style='font-family: initial'>v</p></div>");
  EXPECT_EQ(d.Family(u"a"), u"Beta");
  EXPECT_EQ(d.Family(u"b"), u"Gamma");  // none installed: the last one
  EXPECT_EQ(d.Family(u"i"), d.Doc->FDefaultFontName);
  // The surrounding div sets Beta, but initial goes back to the document's default and not to the
  // parent's family.
  EXPECT_EQ(d.Family(u"init"), d.Doc->FDefaultFontName);
  EXPECT_EQ(d.Family(u"n"), u"Narrow Condensed");
  // The hook is global, so it has to be put back. The checks between here and there are EXPECTs,
  // which go on after a failure, so the restoring line is reached.
  const THtFamilyStandInProc saved = HtFamilyStandIn;
  HtFamilyStandIn = StandIn;
  // Beta is installed and not narrow, so the hook answers nothing and the first installed entry
  // stands.
  EXPECT_EQ(d.Family(u"a"), u"Beta");
  EXPECT_EQ(d.Family(u"b"), u"Stand-in");
  // An installed family can still be replaced: the hook is asked about the narrow face in mode 1
  // and answers "Wide".
  EXPECT_EQ(d.Family(u"n"), u"Wide");
  HtFamilyStandIn = saved;
}

// Inside a scope each list keeps its own answer, per document and canvas class, and a
// hook set meanwhile counts; once the last scope closes the fonts are asked again.
TEST(ElementStyle, FamilyMemoAnswersPerListDocumentAndHook) {
  const String html =
      u"<p id=a style='font-family: Alpha, Beta, Gamma'>x</p><p id=b style='font-family: Alpha, Gamma'>y</p>"
      u"<p id=c style='font-family: Alpha,Beta,Gamma'>z</p>";
  TFewFontsDocument few(html);
  // The same lists on a class where Alpha is the installed family, so an answer passed from one
  // document to the other would show as a wrong name.
  TOneFontDocument one(html);
  const THtFamilyStandInProc saved = HtFamilyStandIn;
  {
    const TFamilyMemoScope outer;
    EXPECT_EQ(few.Family(u"a"), u"Beta");
    EXPECT_EQ(few.Family(u"b"), u"Gamma");
    // This list differs from the first one just in its missing spaces and gets the same answer.
    EXPECT_EQ(few.Family(u"c"), u"Beta");
    EXPECT_EQ(one.Family(u"a"), u"Alpha");
    EXPECT_EQ(few.Family(u"a"), u"Beta");
    HtFamilyStandIn = StandIn;
    EXPECT_EQ(few.Family(u"b"), u"Stand-in");
    HtFamilyStandIn = saved;
    EXPECT_EQ(few.Family(u"b"), u"Gamma");
    EXPECT_EQ(one.Family(u"a"), u"Alpha");
    {
      // An inner scope shares the outer one's answers and leaves them to it.
      const TFamilyMemoScope inner;
      // Changing the installed fonts is not noticed while a scope is open: Alpha stays the answer
      // here and after the inner scope has closed.
      TOneFontCanvasClass::Installed = u"Gamma";
      EXPECT_EQ(one.Family(u"a"), u"Alpha");
    }
    EXPECT_EQ(one.Family(u"a"), u"Alpha");
  }
  // The last scope is closed, so the list Alpha, Beta, Gamma is asked again and finds Gamma.
  EXPECT_EQ(one.Family(u"a"), u"Gamma");
  TOneFontCanvasClass::Installed = u"Alpha";
  EXPECT_EQ(one.Family(u"a"), u"Alpha");
}

// Box building resolves a family list once per walk: a list or installed fonts changed
// between two walks give the new face.
TEST(ElementStyle, BoxBuildingTakesAFamilyChangedBetweenWalks) {
  TOneFontDocument d(u"<p id=a style='font-family: Alpha, Beta'>x</p>");
  TElement* a = d.ById(u"a");
  TTextElement* t = TTestDocument::TextIn(a);
  ASSERT_NE(t, nullptr);
  // One walk restyles the document, builds the boxes into a new flow and returns the family of the
  // font the text element then holds. The text element is the same one in all walks, so a font
  // kept from an earlier walk would show.
  const auto walk = [&] {
    d.Restyle();
    TFlow flow(a);
    a->CalcBoxes(&flow);
    return t->Font ? t->Font->Name() : String();
  };
  EXPECT_EQ(walk(), u"Alpha");
  // The list stays as it was and the installed font changes. The third walk changes both.
  TOneFontCanvasClass::Installed = u"Beta";
  EXPECT_EQ(walk(), u"Beta");
  a->SetAttribute(u"style", u"font-family: Gamma, Alpha");
  TOneFontCanvasClass::Installed = u"Gamma";
  EXPECT_EQ(walk(), u"Gamma");
  TOneFontCanvasClass::Installed = u"Alpha";
}

TEST(ElementStyle, ExHeightRatioKeepsOnlyPlausibleRatios) {
  TFewFontsDocument d(u"<p id=a style='font-size:20px'>x</p>");
  TElementStyle* s = d.ById(u"a")->GetStyle();
  const struct {
    float Font, Ratio;
  } cases[] = {{0.95f, 0.5f}, {0.1f, 0.5f}, {0.6f, 0.6f}, {0, 0.5f}};
  for (const auto& k : cases) {
    TRatioFont::Ratio = k.Font;
    // Zero stands for a ratio not known yet, so resetting it makes the style ask the font again.
    s->FExRatio = 0;
    EXPECT_FLOAT_EQ(s->ExHeightRatio(), k.Ratio) << k.Font;
  }
  // Known once, kept.
  TRatioFont::Ratio = 0.6f;
  s->FExRatio = 0;
  s->ExHeightRatio();
  // The font now answers 0.3, but the style has already stored 0.6 and does not ask again.
  TRatioFont::Ratio = 0.3f;
  EXPECT_FLOAT_EQ(s->ExHeightRatio(), 0.6f);
  TRatioFont::Ratio = 0;
}

// The font carries the surface's scale against its resolution: 1 without a surface,
// 2 on a 96 dpi surface drawn at twice the size, 1 again at 192 dpi.
TEST(ElementStyle, FontTakesTheCanvasScale) {
  TFewFontsDocument d(u"<p id=a style='font-size:20px'>x</p>");
  TElement* a = d.ById(u"a");
  THtFont* font = a->GetStyle()->GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->Scale(), 1);
  THtMetaCanvas canvas;
  d.Doc->Surface = &canvas;
  canvas.SetDPI(96);
  canvas.SetScaleFactor(2);
  // The font is fetched anew each time, since the scale depends on the canvas at that moment: a
  // factor of 2 at 96 dpi gives 2, and at 192 dpi the doubled resolution brings it back to 1.
  EXPECT_FLOAT_EQ(a->GetStyle()->GetFont()->Scale(), 2);
  canvas.SetDPI(192);
  EXPECT_FLOAT_EQ(a->GetStyle()->GetFont()->Scale(), 1);
  // The canvas is declared after the document and destroyed before it, so the pointer has to go
  // first.
  d.Doc->Surface = nullptr;
}

TEST(ElementStyle, OpacityScalesTheBackgroundAlpha) {
  // The opacity is held between 0 and 1, so 1.5 leaves the colour unchanged and -1 clears the
  // alpha. Halves round to the even number: alpha 1 at 0.5 is 0.5 and becomes 0, alpha 3 is 1.5
  // and becomes 2. The colour channels stay as they are, even at alpha 0.
  const struct {
    uint32_t Color;
    float Opacity;
    uint32_t Result;
  } cases[] = {{0x80FF0000u, 0.5f, 0x40FF0000u},
               {0xFF00FF00u, 1.5f, 0xFF00FF00u},
               {0x0100000Fu, 0.5f, 0x0000000Fu},
               {0x0300000Fu, 0.5f, 0x0200000Fu},
               {0x80123456u, -1, 0x00123456u}};
  for (const auto& k : cases) EXPECT_EQ(HtScaleAlpha(k.Color, k.Opacity), k.Result) << std::hex << k.Color;
}

}  // namespace
}  // namespace tests
}  // namespace vyk
