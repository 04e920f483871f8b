/*
 * Checks how SVG style properties get from markup to the values that drawing uses. Each test
 * passes a small document to the fixture's Styled, which builds it and answers the style of the
 * element with id "t"; other elements of that document are then reached through Style. The
 * document owns the styles, so the next Styled call ends the life of pointers from the one before.
 * The SVG element classes are replaced by one test class under two tags, and a hook tells which
 * tag counts as a base element. That hook is shared state, saved before and restored after each
 * test.
 */
#include "vyk/htsvg/SVGElementStyle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgHooks.h"

namespace vyk {

// An element with the SVG style, standing in for the SVG element classes: "svgroot" is
// an svg root, "svgshape" a base element.
class TTestSvgElement : public TElement {
  HT_NODE_CLASS(TTestSvgElement)
 public:
  // The element's constructor would make the ground floor's style: this class makes its own.
  TTestSvgElement() : TElement(TElementStyleMode::Parent) { CreateStyle(); }
  // Runs from the constructor, where a virtual call reaches this class's version and not that of a
  // descendant. The element owns the style, and FElement is the plain pointer back.
  void CreateStyle() override {
    FStyle = std::make_unique<TSVGElementStyle>();
    FStyle->FElement = this;
  }
};
HT_NODE_CLASS_IMPL(TTestSvgElement, TElement);

namespace {

using tests::TTestDocument;

// The root's tag is left out on purpose, so a test can see what is done for base elements alone,
// such as turning off wrapping.
bool TestIsBase(const THtNode* Node) { return Node->Tag() == u"svgshape"; }

class SVGElementStyleTest : public ::testing::Test {
 protected:
  // The SVG module's start-up registered its properties.
  static void SetUpTestSuite() {
    // Both tags create the same class, so the two kinds of element differ in nothing but the
    // answer of TestIsBase. This runs once for the whole suite.
    RegisterElementClass(u"svgroot", &TTestSvgElement::ClassInfo);
    RegisterElementClass(u"svgshape", &TTestSvgElement::ClassInfo);
  }
  void SetUp() override {
    // The copy has to be taken before the hook is replaced, or TearDown would put the test's own
    // hook back. The other hooks stay as they were.
    Saved = SvgElementHooks;
    SvgElementHooks.IsSvgBaseElement = TestIsBase;
  }
  void TearDown() override { SvgElementHooks = Saved; }

  // The style of the element with id "t" in a document of Body.
  TSVGElementStyle* Styled(const std::string& Body) {
    // Widens Body character by character, which is right for ASCII text only. The assignment frees
    // the previous document and with it the styles read from it.
    Doc = std::make_unique<TTestDocument>(platform::String(Body.begin(), Body.end()));
    return SvgStyleOf(Doc->ById(u"t"));
  }
  TSVGElementStyle* Style(std::u16string_view Id) const { return SvgStyleOf(Doc->ById(Id)); }

  std::unique_ptr<TTestDocument> Doc;
  TSvgElementHooks Saved;
};

TEST_F(SVGElementStyleTest, DashArrays) {
  // Lengths are expected in pixels at 96 to the inch: 1in is 96, 1pt is 96 / 72 = 1.33, 1pc is 16
  // and 2mm is 7.56. One entry in percent or em makes the whole list empty, so "5 10%" does not
  // keep its 5.
  struct TCase {
    const char* Value;
    std::vector<float> Expected;
  } cases[] = {
      {"5, 10", {5, 10}},
      {"2mm 1in", {2 * 96 / 25.4f, 96}},
      {"1pt,1pc 2cm 3px", {96.0f / 72, 16, 2 * 96 / 2.54f, 3}},
      {"5 10%", {}},
      {"none", {}},
      {"1em 2", {}},
  };
  for (const TCase& c : cases) {
    TSVGElementStyle* s = Styled(std::string("<svgroot><svgshape id=t style='stroke-dasharray: ") + c.Value +
                                 "'></svgshape></svgroot>");
    ASSERT_NE(s, nullptr);
    // Must be an assertion, since the loop below indexes the style's list by the expected size.
    ASSERT_EQ(s->StrokeDashArray.size(), c.Expected.size()) << c.Value;
    for (size_t i = 0; i < c.Expected.size(); ++i) EXPECT_NEAR(s->StrokeDashArray[i], c.Expected[i], 1e-3) << c.Value;
  }
  // Inherited by children; a child's own declaration replaces it.
  Styled("<svgroot style='stroke-dasharray: 1 2'><svgshape id=t></svgshape>"
         "<svgshape id=u style='stroke-dasharray: 3'></svgshape></svgroot>");
  EXPECT_EQ(Style(u"t")->StrokeDashArray, (std::vector<float>{1, 2}));
  EXPECT_EQ(Style(u"u")->StrokeDashArray, (std::vector<float>{3}));
}

// A paint is either a colour or a reference, held in two fields. Setting one clears the other,
// whether the older value came from the same element, a style sheet or the parent.
TEST_F(SVGElementStyleTest, FillAndStrokeReferences) {
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t style='fill: url(#g); fill: red'></svgshape></svgroot>");
  EXPECT_EQ(s->Fill, 0xFFFF0000u);
  EXPECT_TRUE(s->FillUrl.empty());
  s = Styled("<svgroot><svgshape id=t style='fill: red; fill: url(#g)'></svgshape></svgroot>");
  // The cascade keeps the last declaration only: the reference, over no colour.
  EXPECT_EQ(s->FillUrl, u"#g");
  s = Styled("<style>svgshape { fill: red }</style><svgroot><svgshape id=t style='fill: url(#g)'></svgshape>"
             "</svgroot>");
  EXPECT_EQ(s->FillUrl, u"#g");
  s = Styled("<svgroot style='stroke: blue'><svgshape id=t style='stroke: url(#g)'></svgshape></svgroot>");
  EXPECT_EQ(s->StrokeUrl, u"#g");
  // The inherited blue is wiped to 0 when the child names a reference, so the parent's colour does
  // not linger beside it.
  EXPECT_EQ(s->Stroke, 0u);
  s = Styled("<svgroot style='stroke: url(#g)'><svgshape id=t style='stroke: lime'></svgshape></svgroot>");
  EXPECT_EQ(s->Stroke, 0xFF00FF00u);
  EXPECT_TRUE(s->StrokeUrl.empty());
  s = Styled("<svgroot><svgshape id=t style='fill: none'></svgshape></svgroot>");
  EXPECT_EQ(s->Fill, HtColorNone);
}

TEST_F(SVGElementStyleTest, KeywordsAndInheritance) {
  // The root declares values that differ from the defaults, so an inherited value on t cannot be
  // mistaken for an unset one. u then repeats some keywords in the wrong case or with an unknown
  // word.
  Styled("<svgroot style='text-anchor: end; fill-rule: evenodd; stroke-linejoin: round; stroke-linecap: square; "
         "shape-rendering: crispEdges; dominant-baseline: central; fill: blue'>"
         "<svgshape id=t></svgshape><svgshape id=u style='text-anchor: start; fill-rule: EvenOdd; "
         "stroke-linejoin: Round; dominant-baseline: bogus; shape-rendering: crispedges'></svgshape></svgroot>");
  TSVGElementStyle* t = Style(u"t");
  EXPECT_EQ(t->TextAnchor, taEnd);
  EXPECT_EQ(t->FillRule, frEvenOdd);
  EXPECT_EQ(t->StrokeLineJoin, ljRound);
  EXPECT_EQ(t->StrokeLineCap, lcSquare);
  EXPECT_EQ(t->ShapeRendering, srCrispEdges);
  EXPECT_EQ(t->DominantBaseline, dbCentral);
  EXPECT_EQ(t->Fill, 0xFF0000FFu);
  TSVGElementStyle* u = Style(u"u");
  EXPECT_EQ(u->TextAnchor, taStart);
  // A mismatch here does not mean inheriting: "EvenOdd" falls back to the default nonzero although
  // the parent has evenodd. The line join and shape rendering below do the same, unlike the
  // baseline.
  EXPECT_EQ(u->FillRule, frNonZero);     // compared exactly
  EXPECT_EQ(u->StrokeLineJoin, ljMiter);
  EXPECT_EQ(u->DominantBaseline, dbCentral);  // an unknown keyword keeps the inherited one
  EXPECT_EQ(u->ShapeRendering, srDefault);
  // SVG content does not wrap; the root is no base element.
  EXPECT_EQ(u->WhiteSpace, wsNowrap);
  EXPECT_EQ(Style(u"t")->Zoom, 1);
  // The root has the same style class, but the hook does not count it as a base element, so its
  // white space stays normal.
  EXPECT_EQ(SvgStyleOf(Doc->ByTag(u"svgroot"))->WhiteSpace, wsNormal);
}

TEST_F(SVGElementStyleTest, StopValues) {
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t style='stop-opacity: 50%; stop-color: #102030'></svgshape>"
                               "</svgroot>");
  // The declaration reaches the style as CSS alpha (a fraction), so 50% is a half.
  EXPECT_FLOAT_EQ(s->StopOpacity, 0.5f);
  // The colour is stored with alpha in the top byte. #102030 names none, so it becomes opaque, and
  // the 50% is kept apart in StopOpacity.
  EXPECT_EQ(s->StopColor, 0xFF102030u);
}

TEST_F(SVGElementStyleTest, Opacities) {
  struct TCase {
    const char* Style;
    // Both results are checked in each row, so a declaration for one opacity is also shown to
    // leave the other at 1.
    float Fill, Stroke;
  } cases[] = {
      // The CSS engine reads opacities as CSS alpha values (clamped to 0..1, percentages
      // as fractions) before the style sees them.
      {"fill-opacity: 2", 1, 1},
      {"fill-opacity: -0.5", 0, 1},
      {"fill-opacity: 40%", 0.4f, 1},
      {"stroke-opacity: 0", 1, 0},
      {"stroke-opacity: 0%", 1, 0},
      {"stroke-opacity: calc(0)", 1, 0},
      {"stroke-opacity: 0.25", 1, 0.25f},
      {"", 1, 1},
  };
  for (const TCase& c : cases) {
    TSVGElementStyle* s =
        Styled(std::string("<svgroot><svgshape id=t style='") + c.Style + "'></svgshape></svgroot>");
    EXPECT_FLOAT_EQ(s->FillOpacity(), c.Fill) << c.Style;
    EXPECT_FLOAT_EQ(s->StrokeOpacity(), c.Stroke) << c.Style;
  }
  TSVGElementStyle* s = Styled("<svgroot style='stroke-opacity: 0'><svgshape id=t style='fill-opacity: 0.5'>"
                               "</svgshape></svgroot>");
  EXPECT_FLOAT_EQ(s->StrokeOpacity(), 0);  // inherited
  // A handed opacity takes precedence over the declared 0.5. Zero is a real value here and does
  // not mean that nothing was handed over.
  s->FHandedFillOpacity = 0;
  EXPECT_FLOAT_EQ(s->FillOpacity(), 0);
  EXPECT_FLOAT_EQ(SvgClamp01(-0.5f), 0);
  EXPECT_FLOAT_EQ(SvgClamp01(1.5f), 1);
  EXPECT_FLOAT_EQ(SvgClamp01(0.25f), 0.25f);
}

TEST_F(SVGElementStyleTest, NegativeStrokeWidths) {
  // A negative width is treated as not declared, so the parent's width applies: 4 for t. For deep
  // the parent declares nothing itself and passes on the 2.5 it inherited. With no SVG parent to
  // ask, the width is 1.
  Styled("<svgroot style='stroke-width: 4'><svgshape id=t style='stroke-width: -3'></svgshape></svgroot>"
         "<svgroot id=root style='stroke-width: -3'></svgroot>"
         "<svgroot style='stroke-width: 2.5'><svgshape><svgshape id=deep style='stroke-width: -1'></svgshape>"
         "</svgshape></svgroot><svgroot id=none></svgroot>");
  EXPECT_FLOAT_EQ(Style(u"t")->StrokeWidth().PxF(), 4);
  EXPECT_FLOAT_EQ(Style(u"root")->StrokeWidth().PxF(), 1);  // the parent has no SVG style
  EXPECT_FLOAT_EQ(Style(u"deep")->StrokeWidth().PxF(), 2.5f);
  EXPECT_FLOAT_EQ(Style(u"none")->StrokeWidth().PxF(), 1);
}

// mfInitial marks a radius without a usable declaration. "auto" is a declaration and clears the
// flag, while "foo" cannot be read and leaves it set, just as for a property that is not there.
TEST_F(SVGElementStyleTest, RadiusDeclarations) {
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t style='rx: 5px; ry: auto'></svgshape></svgroot>");
  TMeasure rx = s->RadiusX();
  EXPECT_FALSE(rx.Flags.Contains(mfInitial));
  EXPECT_FLOAT_EQ(rx.PxF(), 5);
  const TMeasure ry = s->RadiusY();
  EXPECT_FALSE(ry.Flags.Contains(mfInitial));
  EXPECT_TRUE(ry.GetAuto());
  s = Styled("<svgroot><svgshape id=t style='rx: foo'></svgshape></svgroot>");
  EXPECT_TRUE(s->RadiusX().Flags.Contains(mfInitial));
  EXPECT_TRUE(s->RadiusY().Flags.Contains(mfInitial));  // nothing declared
  // The brackets balance: calc( and 101 more are opened and 102 are closed. It is the depth that
  // makes the value unusable, and it then counts as undeclared.
  std::string deep = "calc(";
  for (int i = 0; i < 101; ++i) deep += "(";
  deep += "1px";
  for (int i = 0; i < 102; ++i) deep += ")";
  s = Styled("<svgroot><svgshape id=t style='rx: " + deep + "'></svgshape></svgroot>");
  EXPECT_TRUE(s->RadiusX().Flags.Contains(mfInitial));
}

TEST_F(SVGElementStyleTest, RadiusResolution) {
  // Css is the declaration, Attr the presentation attribute, and Reference the length that
  // percentages refer to, where -1 means there is none. Found and Px are the expected answer.
  struct TCase {
    const char* Css;
    const char* Attr;  // nil: no attribute
    float Reference;
    bool Found;
    float Px;
  } cases[] = {
      {"", "50%", 200, true, 100},
      {"rx: auto", "50%", 200, false, 0},
      {"", "4foo", 200, true, 0},
      {"", nullptr, 200, false, 0},
      {"", "-3", 200, false, 0},
      {"", "2mm", 200, true, 2 * 96 / 25.4f},
      {"", "50%", -1, false, 0},
      {"", "4lh", 200, false, 0},
      {"rx: 5px", "50%", 200, true, 5},
      {"rx: 10%", "7", 300, true, 30},
      {"rx: 10%", "7", -1, true, 7},
      {"rx: calc(10px + 0%)", "7", -1, true, 10},
      {"rx: calc(10px + 10%)", "7", -1, true, 7},
      {"rx: calc(10px + 10%)", "7", 100, true, 20},
      {"rx: -4px", "7", 100, true, 7},
      {"rx: 1e30px", nullptr, 100, true, kSvgMaxLength},
  };
  // A usable declaration wins over the attribute: 10% of 300 is 30 although the attribute says 7.
  // The attribute takes over when the declaration is negative or needs a reference that is
  // lacking, so calc(10px + 10%) gives 20 against 100 but 7 against -1. With 0% no reference is
  // needed and the result is 10. "auto" is final and does not fall back to the attribute.
  for (const TCase& c : cases) {
    TSVGElementStyle* s =
        Styled(std::string("<svgroot><svgshape id=t style='") + c.Css + "'></svgshape></svgroot>");
    const TSvgLengthAttr attr = c.Attr ? SvgParseLengthAttr(platform::String(c.Attr, c.Attr + std::strlen(c.Attr)))
                                       : TSvgLengthAttr{};
    // The odd start value shows that SvgResolveRadius sets px even when it finds nothing, since
    // those rows expect 0.
    float px = -99;
    EXPECT_EQ(SvgResolveRadius(*s, attr, false, c.Reference, px), c.Found) << c.Css << " / " << (c.Attr ? c.Attr : "-");
    EXPECT_NEAR(px, c.Px, 1e-3) << c.Css << " / " << (c.Attr ? c.Attr : "-");
  }
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t style='ry: 3px'></svgshape></svgroot>");
  // The second argument picks the axis, true for ry and false for rx. An undeclared radius answers
  // -1, which cannot be confused with a real radius of 0.
  EXPECT_FLOAT_EQ(SvgStyleRadius(*s, true, 10), 3);
  EXPECT_FLOAT_EQ(SvgStyleRadius(*s, false, 10), -1);
}

TEST_F(SVGElementStyleTest, TransformTextToMatrix) {
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t></svgshape></svgroot>");
  // The rightmost function acts on the point first. For translate(10 20) scale(2), the point (1,
  // 1) is doubled and then moved to (12, 22); in the other order it is moved to (11, 21) and then
  // doubled to (22, 42). Empty or unreadable text gives the identity.
  struct TCase {
    const char16_t* Text;
    TPointF In, Out;
  } cases[] = {
      {u"translate(10 20) scale(2)", {1, 1}, {12, 22}},
      {u"scale(2) translate(10, 20)", {1, 1}, {22, 42}},
      {u"rotate(90)", {1, 0}, {0, 1}},
      {u"translate(5px)", {0, 0}, {5, 0}},
      {u"translateY(4)", {0, 0}, {0, 4}},
      {u"scaleX(3) scaleY(2)", {1, 1}, {3, 2}},
      {u"matrix(1 0 0 1 5 6) translate(1)", {0, 0}, {5, 6}},
      {u"translate(1) matrix(1,0,0,1,5,6)", {0, 0}, {6, 6}},
      {u"translateZ(30)", {1, 1}, {1, 1}},
      // The transform reader gives a skew as its matrix.
      {u"skewX(45)", {1, 1}, {2, 1}},
      {u"", {3, 4}, {3, 4}},
      {u"bogus(", {3, 4}, {3, 4}},
  };
  for (const TCase& c : cases) {
    const TPointF p = SvgTransformTextToMatrix(s, c.Text).TransformPoint(c.In);
    // Compared with a tolerance, as the cosine of 90 degrees is not exactly zero in floating
    // point.
    EXPECT_NEAR(p.X, c.Out.X, 1e-4) << platform::StringToUtf8(c.Text);
    EXPECT_NEAR(p.Y, c.Out.Y, 1e-4) << platform::StringToUtf8(c.Text);
  }
}

TEST_F(SVGElementStyleTest, VisibilityHelpers) {
  // Visibility is inherited but can be turned on again further down, so a hidden group may still
  // have something to draw. The cases cover a visible child, a visible grandchild, a child that
  // just inherits "hidden", and a visible child below a root with display: none.
  Styled("<svgroot><svgshape id=g style='visibility: hidden'><svgshape id=t style='visibility: visible'></svgshape>"
         "<svgshape id=h></svgshape></svgshape></svgroot>"
         "<svgroot style='display: none'><svgshape id=n style='visibility: hidden'>"
         "<svgshape style='visibility: visible'></svgshape></svgshape></svgroot>"
         "<svgroot><svgshape id=nested style='visibility: hidden'><svgshape><svgshape style='visibility: visible'>"
         "</svgshape></svgshape></svgshape><svgshape id=plain style='visibility: hidden'>x<svgshape></svgshape>"
         "</svgshape></svgroot>");
  // The cast is not checked, so an id used here has to belong to a styled element.
  auto el = [&](std::u16string_view Id) { return static_cast<TStyledHTMLNode*>(Doc->ById(Id)); };
  EXPECT_TRUE(SvgGroupHasVisibleChild(el(u"g")));
  // The two helpers part on this group: its child is visible by its own style, but the root is not
  // displayed. SvgGroupHasVisibleChild takes that into account and SvgHasVisibleChild does not.
  EXPECT_FALSE(SvgGroupHasVisibleChild(el(u"n")));
  EXPECT_TRUE(SvgHasVisibleChild(el(u"n")));
  // The visible element is a grandchild below a shape that is hidden itself, so the search must go
  // on past hidden children.
  EXPECT_TRUE(SvgGroupHasVisibleChild(el(u"nested")));
  EXPECT_FALSE(SvgGroupHasVisibleChild(el(u"plain")));
  EXPECT_TRUE(SvgHiddenByVisibility(el(u"h")));
  EXPECT_FALSE(SvgHiddenByVisibility(el(u"t")));
  // The attribute is trimmed and read without regard to case, and "collapse" counts as hidden.
  EXPECT_EQ(SvgVisibilityAttr(u" Collapse "), u"hidden");
  EXPECT_EQ(SvgVisibilityAttr(u"visible"), u"visible");
}

TEST_F(SVGElementStyleTest, UseFamilyOverridesTheFontFamily) {
  TSVGElementStyle* s = Styled("<svgroot><svgshape id=t style='font-family: Arial'></svgshape></svgroot>");
  EXPECT_EQ(s->FontFamily(), u"Arial");
  // Set after the style was computed, so FontFamily() must look at FUseFamily at each call and
  // prefer it to the declared family.
  s->FUseFamily = u"Courier New";
  EXPECT_EQ(s->FontFamily(), u"Courier New");
}

}  // namespace
}  // namespace vyk
