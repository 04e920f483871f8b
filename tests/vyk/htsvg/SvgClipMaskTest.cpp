// Clip paths and masks: the clip geometry with its transforms, which masks reduce to a
// clip and which are refused, the mask region, and the syntax tests of plain geometry.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htsvg/SvgMasks.h"
#include "vyk/htsvg/SvgShapes.h"
#include "vyk/htsvg/SvgUse.h"

namespace vyk::tests {
namespace {

using platform::graphics::TSurface;

// Selects the raster canvas class through the base's setup callback, so that drawing ends in
// pixels the tests can read back.
struct TGPDocument : TSvgDocument {
  explicit TGPDocument(const std::string& Html)
      : TSvgDocument(Html, [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; }) {}
};

// The svg root drawn on a white raster canvas.
std::unique_ptr<TSurface> Draw(const std::string& Svg, int32_t W = 120, int32_t H = 120) {
  TGPDocument d(Svg);
  ::tests::TGPScene scene(W, H);
  // Opaque white is the colour that Painted takes for untouched, so the shapes drawn through here
  // need some other fill.
  scene.Canvas.Clear(0xFFFFFFFF);
  // The document only borrows the canvas. The scene is destroyed before the document, so the
  // pointer is cleared again once drawing is done.
  d.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  d.Root->Draw(nullptr, di);
  d.Doc->Surface = nullptr;
  scene.End();
  // The scene is local to this function, so the caller gets a copy of its pixels.
  return scene.Surface.Copy();
}

// A half-covered edge pixel counts as painted too, so the tests probe points well away from the
// edges.
bool Painted(const TSurface& S, int32_t X, int32_t Y) { return ::tests::StraightPixel(S, X, Y) != 0xFFFFFFFF; }

// Whether the mask of the element Id (a shape) applies; the element's box is its geometry.
bool MaskApplies(const std::string& Defs, const std::string& Shape = "<rect id=t x=10 y=10 width=50 height=50 "
                                                                     "mask='url(#m)'></rect>",
                 const std::string& Root = "<svg width=120 height=120>") {
  // The shape comes after the defs and must carry the id t, which is how it is found below.
  TGPDocument d(Root + "<defs>" + Defs + "</defs>" + Shape + "</svg>");
  auto* e = d.Base(u"t");
  // A missing element gives the same answer as a refused mask, so markup without an element t
  // would satisfy a row that expects false.
  if (!e) return false;
  // Nothing is drawn here, so a rect gets its outer box by hand. Elements of other types, such as
  // the image used further down, keep the box they have.
  if (auto* r = dynamic_cast<TSVGRectElement*>(e)) r->OuterRect = r->Geometry();
  ::tests::TGPScene scene(120, 120);
  d.Doc->Surface = &scene.Canvas;
  const bool applied = e->ApplyMask();
  // A mask that applies leaves a saved canvas state behind for the caller to restore; after a
  // refusal there is nothing to undo.
  if (applied) scene.Canvas.RestoreState();
  d.Doc->Surface = nullptr;
  return applied;
}

TEST(SvgClipPath, TransformsOfTheClipPathAndItsGroups) {
  // The clipPath's translation moves its rect; a group inside adds its children without
  // any transform.
  auto s = Draw("<svg width=120 height=120><clipPath id=c transform='translate(50 0)'>"
                "<rect width=20 height=20></rect><g transform='translate(0 50)'><rect x=0 y=0 width=20 height=20>"
                "</rect></g></clipPath><rect width=120 height=120 fill=red clip-path='url(#c)'></rect></svg>");
  // The first rect covers 0..20 and moves by 50 to 50..70, which takes in x = 60.
  EXPECT_TRUE(Painted(*s, 60, 10));
  // This point lies in the group's rect at its own coordinates, moved neither by the group nor by
  // the clipPath.
  EXPECT_TRUE(Painted(*s, 10, 10));
  // The group's translation alone would open the clip at (10, 60), and both translations together
  // at (60, 60).
  EXPECT_FALSE(Painted(*s, 10, 60));
  EXPECT_FALSE(Painted(*s, 60, 60));
  EXPECT_FALSE(Painted(*s, 100, 100));
}

TEST(SvgClipPath, ChildTransformsAndUnion) {
  auto s = Draw("<svg width=120 height=120><clipPath id=c><rect width=20 height=20 transform='translate(10 70)'>"
                "</rect><circle cx=60 cy=30 r=20></circle><circle cx=80 cy=30 r=20></circle></clipPath>"
                "<rect width=120 height=120 fill=blue clip-path='url(#c)'></rect></svg>");
  // The rect's own translation puts it at 10..30 by 70..90. The point (5, 5) checked next would be
  // inside only if that translation were dropped.
  EXPECT_TRUE(Painted(*s, 20, 80));
  EXPECT_FALSE(Painted(*s, 5, 5));
  // Where the two circles overlap the clip stays open.
  EXPECT_TRUE(Painted(*s, 70, 30));
  // The point is about 31.6 away from both centres, beyond the radius of 20.
  EXPECT_FALSE(Painted(*s, 70, 60));
}

TEST(SvgMask, WhiteRectangleWithinTheDefaultRegion) {
  // The stroke reaches 20 beyond the 50..150 box; the default region ends 10 beyond it.
  auto s = Draw("<svg width=200 height=200><mask id=m><rect width=200 height=200 fill=white></rect></mask>"
                "<rect x=50 y=50 width=100 height=100 fill=red stroke=blue stroke-width=40 mask='url(#m)'>"
                "</rect></svg>",
                200, 200);
  EXPECT_TRUE(Painted(*s, 100, 100));
  // The box is 100 wide and the default region adds a tenth on each side, giving 40..160. The
  // stroke spans 30..170, so x = 45 shows stroke, while 35 and 165 are cut off although the stroke
  // reaches them.
  EXPECT_TRUE(Painted(*s, 45, 100));
  EXPECT_FALSE(Painted(*s, 35, 100));
  EXPECT_FALSE(Painted(*s, 165, 100));
  // The mask's content clips as well.
  auto t = Draw("<svg width=120 height=120><mask id=m><rect x=20 y=20 width=20 height=20 fill=white></rect></mask>"
                "<rect width=120 height=120 fill=red mask='url(#m)'></rect></svg>");
  // The mask's rect covers 20..40 both ways, so x = 30 is inside and x = 50 is not.
  EXPECT_TRUE(Painted(*t, 30, 30));
  EXPECT_FALSE(Painted(*t, 50, 30));
}

// A mask applies when its shapes come down to a plain clip, which makes painting order matter.
// Black at x = 40 misses the white 0..30 and changes nothing, but at x = 20 it would cut into it,
// and the mask is refused. The same overlap with the black drawn first is accepted, since the
// white covers it. Black alone leaves nothing to show and is refused.
TEST(SvgMask, WhatConverts) {
  // The two path rows trace the same square in opposite directions. Where it overlaps the white
  // rect, opposite turns would cancel under the nonzero rule and punch a hole in the union, so
  // just one direction converts.
  const struct {
    // Gray, red and partial opacity stand for partly open masks, which a clip cannot express. With
    // mask-type alpha the colour no longer matters, so the red rect passes. Style properties count
    // as well: stroke-width without a stroke is harmless, but a filter is refused even when it is
    // none.
    const char* Defs;
    // False also covers masks with nothing visible to contribute. One hidden rect beside a visible
    // one is simply skipped, but visibility=hidden inherited from a group around the mask hides
    // its only shape.
    bool Applies;
  } cases[] = {
      {"<mask id=m><rect width=30 height=30 fill=white></rect></mask>", true},
      {"<mask id=m><rect width=30 height=30 fill=white></rect><rect x=40 width=30 height=30 fill=black></rect></mask>",
       true},
      {"<mask id=m><rect width=30 height=30 fill=white></rect><rect x=20 width=30 height=30 fill=black></rect></mask>",
       false},
      {"<mask id=m><rect width=30 height=30 fill=black></rect><rect x=20 width=30 height=30 fill=white></rect></mask>",
       true},
      {"<mask id=m><rect width=30 height=30 fill=black></rect></mask>", false},
      // Without a fill a shape is black.
      {"<mask id=m><rect width=30 height=30 fill=white></rect><rect x=20 width=30 height=30></rect></mask>", false},
      {"<mask id=m><circle cx=30 cy=30 r=20 fill=white></circle><circle cx=45 cy=30 r=20 fill=white></circle></mask>",
       true},
      {"<mask id=m><rect width=30 height=30 fill=white></rect><path d='M10 10 V40 H40 V10 Z' fill=white></path>"
       "</mask>",
       false},
      {"<mask id=m><rect width=30 height=30 fill=white></rect><path d='M10 10 H40 V40 H10 Z' fill=white></path>"
       "</mask>",
       true},
      {"<mask id=m><rect width=30 height=30 fill=white stroke=black></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=white fill-opacity=0.5></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=gray></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=red></rect></mask>", false},
      {"<mask id=m style='mask-type: alpha'><rect width=30 height=30 fill=red></rect></mask>", true},
      {"<mask id=m><rect width=30 height=30 style='fill: white; stroke-width: 2'></rect></mask>", true},
      {"<mask id=m><rect width=30 height=30 style='fill: white; filter: none'></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=white style='font-family: \"A\"'></rect></mask>", false},
      {"<mask id=m maskContentUnits=objectBoundingBox><rect width=1 height=1 fill=white></rect></mask>", false},
      {"<mask id=m style='font-family: \"A\"'><rect width=30 height=30 fill=white></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=white opacity=0.5></rect></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=white transform='rotate(45 10 10)'></rect></mask>", true},
      {"<mask id=m><rect width=30 height=30 fill=white transform='rotate(45 10)'></rect></mask>", false},
      {"<mask id=m><rect width='50%' height=30 fill=white></rect></mask>", false},
      {"<mask id=m><rect width=1e7 height=30 fill=white></rect></mask>", false},
      {"<mask id=m><text>a</text></mask>", false},
      {"<mask id=m><rect width=30 height=30 fill=white></rect><rect x=40 width=30 height=30 fill=white "
       "visibility=hidden></rect></mask>",
       true},
      {"<g visibility=hidden><mask id=m><rect width=30 height=30 fill=white></rect></mask></g>", false},
      {"<switch><mask id=m><rect width=30 height=30 fill=white></rect></mask></switch>", false},
      {"<mask id=m maskUnits=userSpaceOnUse x=0 y=0 width='50%' height='1e8'><rect width=30 height=30 fill=white>"
       "</rect></mask>",
       false},
      // A use of one plain shape adds it where the use puts it.
      {"<rect id=r width=30 height=30></rect><mask id=m><use href=#r fill=white></use></mask>", true},
      {"<rect id=r width=30 height=30 fill=white></rect><mask id=m><use href=#r x=5 y=5></use></mask>", true},
      {"<rect id=r width=30 height=30></rect><mask id=m><use href=#r></use></mask>", false},
      {"<rect id=r width=30 height=30 stroke=red></rect><mask id=m><use href=#r fill=white></use></mask>", false},
      {"<rect id=r width=30 height=30></rect><mask id=m><use href=#r fill=white stroke=red></use></mask>", false},
      {"<rect id=r width=30 height=30></rect><mask id=m><use href=#r fill=white x='10%'></use></mask>", false},
      {"<rect id=r width=30 height=30 opacity=0.5></rect><mask id=m><use href=#r fill=white></use></mask>", false},
      {"<g id=r><rect width=30 height=30></rect></g><mask id=m><use href=#r fill=white></use></mask>", false},
      {"<text id=r>a</text><mask id=m><use href=#r fill=white></use></mask>", false},
      {"<mask id=m><use href=#missing fill=white></use></mask>", false},
  };
  // In the rows with a use, the fill may come from the use or from its target, and with neither
  // the shape is black and refused. A stroke on either side, a percentage offset, opacity on the
  // target, or a target that is a group, a text or absent refuses the mask too.
  for (const auto& c : cases) EXPECT_EQ(MaskApplies(c.Defs), c.Applies) << c.Defs;
}

TEST(SvgMask, UseInTheMaskPlacesItsShape) {
  auto s = Draw("<svg width=120 height=120><defs><rect id=r width=30 height=30></rect></defs>"
                "<mask id=m><use href=#r x=40 y=40 fill=white></use></mask>"
                "<rect width=120 height=120 fill=blue mask='url(#m)'></rect></svg>");
  // The use moves the 30 by 30 rect to 40..70. The point (20, 20) would be painted if the offset
  // were ignored, and (80, 80) lies beyond the moved rect.
  EXPECT_TRUE(Painted(*s, 50, 50));
  EXPECT_FALSE(Painted(*s, 20, 20));
  EXPECT_FALSE(Painted(*s, 80, 80));
}

// An image's mask region comes from its picture's box, known when both sides are given.
TEST(SvgMask, ImageRegionNeedsBothSides) {
  // The white rect is larger than the image, so the two cases differ only in whether the image's
  // height is given.
  const std::string defs = "<mask id=m><rect width=200 height=200 fill=white></rect></mask>";
  const std::string png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
  EXPECT_TRUE(MaskApplies(defs, "<image id=t x=10 y=10 width=40 height=20 mask='url(#m)' href='" + png + "'></image>"));
  EXPECT_FALSE(MaskApplies(defs, "<image id=t x=10 y=10 width=40 mask='url(#m)' href='" + png + "'></image>"));
}

// The walk up from a mask copied by a use goes on at the copied target.
TEST(SvgMask, HiddenThroughTheCopiedTarget) {
  // A switch around the mask's group hides it, and a plain g in the same place does not, which
  // makes the wrapper the one difference between the two rounds.
  for (const auto& [wrap, hidden] : {std::pair{"switch", true}, std::pair{"g", false}}) {
    const std::string w = wrap;
    // The use copies only the group a. The wrapper stays behind in the first svg, so it can be
    // found only by continuing from the copied target to that target's own ancestors.
    TGPDocument d("<svg><" + w + "><g id=a><mask id=m><rect width=9 height=9 fill=white></rect></mask></g></" + w +
                  "></svg><svg id=second><use id=u href=#a></use></svg>");
    auto* second = static_cast<TSVGElement*>(d.ById(u"second"));
    // Prepares the children of the second svg, so that the use has made its copy before
    // CopiedTarget is checked.
    second->EnsureChildBoxes(nullptr);
    auto* use = dynamic_cast<TSVGUseElement*>(d.ById(u"u"));
    ASSERT_NE(use, nullptr);
    ASSERT_NE(use->CopiedTarget, nullptr) << wrap;
    THtNode* copied = nullptr;
    // Goes forward in document order from the use to the node that repeats the id m. The original
    // carries the same id and is excluded by comparing pointers.
    for (THtNode* n = use; n && !copied; n = n->NextNode())
      if (n->GetAttribute(u"id") == u"m" && n != d.ById(u"m")) copied = n;
    ASSERT_NE(copied, nullptr) << wrap;
    EXPECT_EQ(MaskHidden(copied), hidden) << wrap;
  }
}

TEST(SvgMask, NestingDepth) {
  // The mask is the same single white rect at every depth, so only the number of groups around it
  // can change the answer.
  const auto nested = [](int Levels) {
    std::string s = "<mask id=m>";
    for (int i = 0; i < Levels; ++i) s += "<g>";
    s += "<rect width=30 height=30 fill=white></rect>";
    for (int i = 0; i < Levels; ++i) s += "</g>";
    return s + "</mask>";
  };
  // Eight groups are the deepest nesting accepted; the ninth refuses the whole mask.
  EXPECT_TRUE(MaskApplies(nested(8)));
  EXPECT_FALSE(MaskApplies(nested(9)));
}

TEST(SvgMask, CssMaskOverridesTheAttribute) {
  const std::string defs = "<mask id=m><rect width=30 height=30 fill=white></rect></mask>";
  // A mask property in the style wins over the attribute even when its value is none, so no mask
  // is left to apply. The same goes for the -webkit- shorthand, whereas mask-type alone leaves the
  // attribute in force.
  EXPECT_FALSE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)' style='mask-image: none'></rect>"));
  EXPECT_FALSE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)' style='-webkit-mask: none'></rect>"));
  EXPECT_TRUE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)' style='mask-type: alpha'></rect>"));
}

// A percentage radius refers to sqrt((w * w + h * h) / 2), which equals the side only in a square
// viewport: at 60 by 60 the radius is 30 - 0.5 = 29.5. At 60 by 80 the reference would be about
// 70.7, and the mask is refused. A viewBox refuses it as well, even one that matches the size.
TEST(SvgMask, SquareViewportCalcRadius) {
  const std::string defs = "<mask id=m><circle cx=30 cy=30 r='calc(50% - 0.5px)' fill=white></circle></mask>";
  EXPECT_TRUE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)'></rect>", "<svg width=60 height=60>"));
  EXPECT_FALSE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)'></rect>", "<svg width=60 height=80>"));
  EXPECT_FALSE(MaskApplies(defs, "<rect id=t width=50 height=50 mask='url(#m)'></rect>",
                           "<svg width=60 height=60 viewBox='0 0 60 60'>"));
}

// An empty text takes Default times Reference, so 1.2 * 200 = 240. A Reference of -1 means the
// size is not known, which fails whatever depends on it, the default included. In box units a
// number or a percentage is a share of the box, and a length in px is refused.
TEST(SvgMask, Lengths) {
  const struct {
    const char* Text;
    bool BoxUnits;
    float Default, Reference;
    bool Ok;
    float Value;
  } cases[] = {
      {"", true, -0.1f, 1, true, -0.1f},   {"", false, 1.2f, 200, true, 240}, {"", false, 1.2f, -1, false, 0},
      {"50%", false, 1.2f, 200, true, 100}, {"50%", false, 1.2f, -1, false, 0}, {"10mm", false, 0, 200, true, 37.795277f},
      {"0.25", true, 0, 1, true, 0.25f},   {"25%", true, 0, 1, true, 0.25f},  {"2px", true, 0, 1, false, 0},
  };
  for (const auto& c : cases) {
    // Starting from -99 shows that a failed call still sets the value to 0.
    float v = -99;
    EXPECT_EQ(MaskLength(platform::Utf8ToString(c.Text), c.BoxUnits, c.Default, c.Reference, v), c.Ok) << c.Text;
    EXPECT_NEAR(v, c.Value, 1e-3) << c.Text;
  }
}

TEST(SvgMask, SyntaxTests) {
  // rotate takes one or three arguments, never two, and a blank text is a valid empty transform. A
  // comma between functions is refused here, although SvgCompactTransformText drops one.
  for (const char* t : {"rotate(45 10 10)", "translate(10) scale(2)", "matrix(1,0,0,1,0,0)", " skewX(10) ", ""})
    EXPECT_TRUE(TransformSyntax(platform::Utf8ToString(t))) << t;
  for (const char* t : {"rotate(45 10)", "skewX(10, 20)", "translate(10),scale(2)", "translate(1,)", "foo(1)",
                        "scale(1e40)", "translate(10"})
    EXPECT_FALSE(TransformSyntax(platform::Utf8ToString(t))) << t;
  // Coordinates must come in pairs, so three numbers fail, while an empty list passes.
  for (const char* t : {"1,2 3,4", "", " +1 -2e1", "1 2,3 4"}) EXPECT_TRUE(PointsSyntax(platform::Utf8ToString(t))) << t;
  for (const char* t : {"1,2 3", "1,2 a", "1e50 2"}) EXPECT_FALSE(PointsSyntax(platform::Utf8ToString(t))) << t;
  // The sign is ignored: -12345678 is reported for its eight integer digits, while the seven of
  // 1234567.5 pass. The written form counts rather than the value, since 0.000001e-40 is reported
  // although it is tiny.
  for (const char* t : {"1e7", "0.000001e-40", "10000000", "-12345678"})
    EXPECT_TRUE(HighMagnitude(platform::Utf8ToString(t))) << t;
  for (const char* t : {"1234567.5", "0", "0.0000001", "5e-3"}) EXPECT_FALSE(HighMagnitude(platform::Utf8ToString(t))) << t;
  // Stricter than SvgParseLengthAttr, which reads "+4" and "8q"; here a plus sign and the q unit
  // are refused, yet auto and an empty text pass.
  for (const char* t : {"10", "2.5px", "-3e2%", "auto", "", "4em"}) EXPECT_TRUE(ValidLength(platform::Utf8ToString(t))) << t;
  for (const char* t : {"1.", "+1", "5 px", "1q", "px"}) EXPECT_FALSE(ValidLength(platform::Utf8ToString(t))) << t;
  // The minus needs blanks on both sides and a px length after it; the first operand may be a
  // percentage or px.
  for (const char* t : {"calc(50% - 0.5px)", "calc( 10px - 2px )"})
    EXPECT_TRUE(CalcPxDifference(platform::Utf8ToString(t))) << t;
  for (const char* t : {"calc(50% + 0.5px)", "calc(50%-0.5px)", "calc(1234567% - 1px)", "calc(50% - 1em)"})
    EXPECT_FALSE(CalcPxDifference(platform::Utf8ToString(t))) << t;
  for (const char* t : {"", "fill: red; stroke: none", "transform: rotate(4deg)"})
    EXPECT_TRUE(BalancedStyleText(platform::Utf8ToString(t))) << t;
  // Quotes, backslashes, square brackets and braces are refused outright. Round ones must pair up
  // within one declaration, so "a: (b; c)" fails on the semicolon inside them.
  for (const char* t : {"a: 'b'", "a: b)", "a: (b; c)", "a: (b", "a: [b]", "a: {b}", "a: \\b"})
    EXPECT_FALSE(BalancedStyleText(platform::Utf8ToString(t))) << t;
}

}  // namespace
}  // namespace vyk::tests
