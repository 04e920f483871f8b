// The base element's attributes, declared values, transforms and lookups, the module's
// registrations, and the svg root's sizes, caps and viewport mapping.
#include <gtest/gtest.h>

#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htsvg/SvgAttrValues.h"

namespace vyk::tests {
namespace {

// The stored id comes without the url() wrapper or the hash, and text after the closing bracket is
// dropped: "url(#c) x" gives "c". The word "none" is kept as if it were an id, and it is
// ResolveClipPath that leaves the element null for it.
TEST(SvgBaseElement, ClipPathValues) {
  const struct {
    const char* Value;
    const char16_t* Id;
  } cases[] = {{"url(#c)", u"c"}, {"#c", u"c"}, {"none", u"none"}, {"url(#c) x", u"c"}};
  for (const auto& c : cases) {
    TSvgDocument d(std::string("<svg><clipPath id=c></clipPath><g id=t clip-path='") + c.Value + "'></g></svg>");
    TSVGBaseElement* g = d.Base(u"t");
    ASSERT_NE(g, nullptr) << c.Value;
    EXPECT_EQ(g->FClipPathId, c.Id) << c.Value;
    g->ResolveClipPath();
    // The cast to string_view makes this a comparison of characters. Id is a plain pointer, and ==
    // on two pointers would compare addresses instead.
    EXPECT_EQ(g->FClipElement != nullptr, std::u16string_view(c.Id) == u"c") << c.Value;
  }
}

TEST(SvgBaseElement, AttributesIntoStyle) {
  // Visibility is read without regard to case or outer blanks, and "collapse" ends up as hidden.
  // x1=9 follows x=5 in the markup, so an x1 that wrote to X would leave 9 there.
  TSvgDocument d("<svg><g id=t visibility=' Collapse ' x=5 x1=9 y=7 fill=red stroke-width=3 "
                 "font-family='Noto Sans'></g><g id=u visibility=visible></g></svg>");
  TSVGElementStyle* s = d.Base(u"t")->SvgStyle();
  EXPECT_EQ(s->Visibility, cvHidden);
  EXPECT_EQ(d.Base(u"u")->SvgStyle()->Visibility, cvVisible);
  // Only the one-letter names go straight into the position.
  EXPECT_FLOAT_EQ(s->X.FValue, 5);
  EXPECT_FLOAT_EQ(s->Y.FValue, 7);
  EXPECT_EQ(s->Fill, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(s->FStrokeWidth, 3);
  EXPECT_EQ(s->FontFamily(), u"Noto Sans");
  // With x1 alone X stays at 0, so x1 does not serve as a fallback for a missing x either.
  TSvgDocument d2("<svg><g id=t x1=9></g></svg>");
  EXPECT_FLOAT_EQ(d2.Base(u"t")->SvgStyle()->X.FValue, 0);
}

// A declaration in the style attribute beats the presentation attribute, which counts only when
// the style names no such property. Within the style the last declaration wins, even over an
// earlier !important: blue !important followed by green gives green. Values come back trimmed, in
// lower case and without the important mark, and fill-opacity is not taken for fill.
TEST(SvgBaseElement, DeclaredValues) {
  const struct {
    const char* Attrs;
    const char16_t* Fill;
  } cases[] = {
      {"fill=red style='fill: blue !important; /* fill: pink */ fill: green'", u"green"},
      {"fill=' RED '", u"red"},
      {"fill=red style='stroke: blue'", u"red"},
      {"style='fill:blue /* open'", u"blue"},
      {"style='fill-opacity: 1; fill : Navy ! important'", u"navy"},
  };
  for (const auto& c : cases) {
    TSvgDocument d(std::string("<svg><g id=t ") + c.Attrs + "></g></svg>");
    EXPECT_EQ(DeclaredValue(d.Base(u"t"), u"fill"), c.Fill) << c.Attrs;
  }
  // The text around a comment is joined with no blank put in: a, b and d become "abd". The last
  // comment is not closed, so it runs to the end and takes the e with it.
  EXPECT_EQ(StripCssComments(u"a/*x*/b/*c*/d/*e"), u"abd");
}

// The class of a node depends on where it stands as well as on its tag. A pattern under svg or g
// becomes a TSVGDefsElement, while the same tag under a div stays a plain TElement.
TEST(SvgBaseElement, ChildClasses) {
  TSvgDocument d("<svg><pattern id=p></pattern><mask id=m></mask><a id=a></a><linearGradient id=l>"
                 "<stop id=s></stop></linearGradient><radialGradient id=r></radialGradient><clipPath id=c></clipPath>"
                 "<g><mask id=gm></mask><pattern id=gp></pattern></g><text><mask id=tm></mask></text></svg>"
                 "<div><pattern id=hp></pattern></div>");
  const struct {
    const char16_t* Id;
    const THtNodeClassInfo* Class;
  } cases[] = {{u"p", &TSVGDefsElement::ClassInfo},  {u"m", &TSVGDefsElement::ClassInfo},
               {u"a", &TSVGAElement::ClassInfo},     {u"l", &TSVGDefsElement::ClassInfo},
               {u"s", &TSVGBaseElement::ClassInfo},  {u"r", &TSVGDefsElement::ClassInfo},
               {u"c", &TSVGClipPathElement::ClassInfo}, {u"gm", &TSVGDefsElement::ClassInfo},
               {u"gp", &TSVGDefsElement::ClassInfo}, {u"hp", &TElement::ClassInfo}};
  for (const auto& c : cases) {
    THtNode* n = d.ById(c.Id);
    ASSERT_NE(n, nullptr) << platform::StringToUtf8(c.Id);
    // ClassInfo addresses are compared, so the node must be of exactly this class; one derived
    // from it would fail.
    EXPECT_EQ(n->ClassType(), c.Class) << platform::StringToUtf8(c.Id);
  }
  EXPECT_EQ(d.ByTag(u"svg")->ClassType(), &TSVGElement::ClassInfo);
  // Under text a mask is looked up in the table like any tag.
  EXPECT_NE(d.ById(u"tm")->ClassType(), &TSVGDefsElement::ClassInfo);
}

TEST(SvgModule, Registrations) {
  const TCSSPropRec* r = FindPropRec(u"fill-opacity");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PropType, cptNumber);
  // 1 is full opacity, so an element that declares no fill-opacity is filled opaquely.
  EXPECT_EQ(r->InitialValue, 1);
  for (const char16_t* tag : {u"linearGradient", u"radialGradient", u"clipPath", u"defs", u"g", u"switch", u"stop"})
    EXPECT_NE(ElementClassTable()->GetElementClass(tag), &TElement::ClassInfo) << platform::StringToUtf8(tag);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"clipPath"), &TSVGClipPathElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"switch"), &TSVGGElement::ClassInfo);
  // SvgElementHooks is global state shared by the whole program. A test that replaces one of its
  // entries has to put the old value back, or this check and the code that calls the hooks would
  // see the replacement.
  EXPECT_NE(SvgElementHooks.IsSvgBaseElement, nullptr);
}

TEST(SvgBaseElement, DegenerateTransformPaintsNothing) {
  TSvgDocument d("<svg><g id=t transform='scale(0, 1)'></g><g id=u transform='scale(2, 1)'></g>"
                 "<g id=v transform='matrix(1 2 2 4 0 0)'></g></svg>");
  // scale(0, 1) has the determinant 0 * 1 = 0 and flattens everything onto a line. ApplyTransform
  // reports this by returning false, and a caller has to test the result before it paints.
  EXPECT_FALSE(d.Base(u"t")->ApplyTransform(0, 0));
  // The matrix must really hold the scale. If the attribute had been ignored, the matrix would be
  // the identity and the true expected next would prove nothing.
  EXPECT_NE(d.Base(u"u")->M().Flags, mfIdentity);
  EXPECT_TRUE(d.Base(u"u")->ApplyTransform(0, 0));
}

// Whether a gradient can be found depends on what hides it. A group with display:none does not
// matter, and neither does a plain defs, although its content is not painted. A nested svg with
// display:none or a defs with display=none makes the gradients inside unreachable.
TEST(SvgBaseElement, GradientLookupThroughHiddenAncestors) {
  TSvgDocument d("<svg><g style='display:none'><linearGradient id=a></linearGradient></g>"
                 "<svg style='display:none'><linearGradient id=b></linearGradient></svg>"
                 "<defs><linearGradient id=c></linearGradient></defs>"
                 "<defs display=none><linearGradient id=e></linearGradient></defs>"
                 "<g id=n></g><circle id=ci></circle></svg>");
  THtNode* from = d.ById(u"n");
  EXPECT_NE(FindGradientById(from, u"a"), nullptr);
  EXPECT_EQ(FindGradientById(from, u"b"), nullptr);
  EXPECT_NE(FindGradientById(from, u"c"), nullptr);
  EXPECT_EQ(FindGradientById(from, u"e"), nullptr);
  // The id exists but belongs to a circle. The lookup answers null for an element that is not a
  // gradient, so callers need not check the tag again.
  EXPECT_EQ(FindGradientById(from, u"ci"), nullptr);
}

// Hidden visibility, unlike display:none, does not end the walk at the group. The children are
// still visited: c sets itself visible and is drawn, while uc inherits hidden and is not.
TEST(SvgBaseElement, HiddenGroupWithVisibleChild) {
  TSvgDocument d("<svg><g id=t visibility=hidden><g id=c visibility=visible></g></g>"
                 "<g id=u visibility=hidden><g id=uc></g></g></svg>");
  THtDrawInfo di;
  d.Base(u"t")->Draw(nullptr, di);
  d.Base(u"u")->Draw(nullptr, di);
  EXPECT_TRUE(d.Base(u"c")->HasFlag(efDrawn));
  EXPECT_FALSE(d.Base(u"uc")->HasFlag(efDrawn));
}

// The base element's layout, restyle and mouse slots: a shape is laid out by its own
// geometry (the layout answers true and moves nothing), a restyle goes through the root,
// and the mouse walk marks the element as having content outside its box.
TEST(SvgBaseElement, LayoutRestyleAndMouseSlots) {
  // Declared ahead of the document, so that it exists while the markup is parsed and is destroyed
  // only after the document.
  TStandInRect rects;
  TSvgDocument d("<svg width=100 height=100><rect id=r x=5 y=6 width=20 height=10/><g id=g fill=red></g></svg>");
  TSVGBaseElement* r = d.Base(u"r");
  TSVGBaseElement* g = d.Base(u"g");
  // A copy of the box and not a reference, as CalcLayout could otherwise change both sides of the
  // comparison.
  const TRectF box = r->OuterRect;
  EXPECT_TRUE(r->CalcLayout());
  EXPECT_EQ(r->OuterRect.Left, box.Left);
  EXPECT_EQ(r->OuterRect.Right, box.Right);
  EXPECT_EQ(g->SvgStyle()->Fill, 0xFFFF0000u);
  // The order matters: first the new attribute, then the mark that the style changed, then the
  // recalculation. The declared blue must win over the fill=red attribute, which is still on the
  // element.
  g->SetAttribute(u"style", u"fill: blue");
  g->StyleChanged(true);
  g->RecalcStyle();
  EXPECT_EQ(g->SvgStyle()->Fill, 0xFF0000FFu);
  // The flag has to be clear beforehand, or finding it set after MouseMove would not show that the
  // mouse walk set it.
  EXPECT_FALSE(r->HasFlag(efHasOutOfFlowElements));
  r->MouseMove(1, 1, 0, false, THtDrawInfo{});
  EXPECT_TRUE(r->HasFlag(efHasOutOfFlowElements));
}

// Nothing animates on a paged surface: a transition that starts on the screen does not
// start when the document's surface pages.
TEST(SvgElementStyle, TransitionsStartOnlyOffPagedSurfaces) {
  for (const bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "paged surface" : "screen");
    THtDocument doc(&THtMetaCanvas::ClassInfo, false);
    doc.Parse(u"<style>svg{transition:opacity 1s}.half{opacity:.5}</style><svg id=s width=10 height=10></svg>");
    ASSERT_NE(doc.Surface, nullptr);
    // Paging begins after the parse, which has to leave a surface behind, and before the class
    // changes, so the whole restyle runs on a paged surface.
    if (paged) doc.Surface->BeginPaging(210, 297, 96, coDefault);
    ASSERT_EQ(doc.Surface->Paged(), paged);
    TElement* svg = nullptr;
    for (THtNode* n = &doc; n && !svg; n = n->NextNode())
      if (n->Tag() == u"svg") svg = TElement::From(n);
    ASSERT_NE(svg, nullptr);
    // The class half takes the opacity from its initial 1 to .5, which is the change covered by
    // the svg rule's transition. Without a changed value no transition would start on the screen
    // either.
    svg->SetAttribute(u"class", u"half");
    svg->SetStyleClass(u"half");
    svg->StyleChanged(true);
    doc.CalcStyle(doc.Styles.get());
    // One property changes, so exactly one animation is expected on the screen.
    EXPECT_EQ(doc.FAnimations.size(), paged ? 0u : 1u);
  }
}

}  // namespace
}  // namespace vyk::tests
