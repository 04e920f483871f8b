// The use and symbol elements: href resolution, copies of targets found elsewhere in the
// document with their bounds, the symbol viewport, paint and font pushed into referenced
// content and given back, and nested references that would multiply without end.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htsvg/SvgInherit.h"
#include "vyk/htsvg/SvgText.h"
#include "vyk/htsvg/SvgUse.h"

namespace vyk::tests {
namespace {

struct TUseDocument : TGPSvgDocument {
  using TGPSvgDocument::TGPSvgDocument;
  TSVGUseElement* Use(std::u16string_view Id) const { return dynamic_cast<TSVGUseElement*>(ById(Id)); }
};

// Drops the alpha byte, so that samples compare with plain colours such as 0xFF0000; untouched
// background reads 0xFFFFFF.
uint32_t Rgb(const platform::graphics::TSurface& S, int32_t X, int32_t Y) { return ::tests::StraightPixel(S, X, Y) & 0xFFFFFF; }

// N itself is counted along with its whole subtree, and the tag must match exactly.
int32_t CountTagged(THtNode* N, std::u16string_view Tag) {
  int32_t n = N->Tag() == Tag;
  for (int32_t i = 0; i < N->Count(); ++i) n += CountTagged(N->ChildNodes(i), Tag);
  return n;
}

TEST(SvgUse, HrefBeatsAnyPrefixedHref) {
  // A plain href wins in either attribute order, and any prefix serves when it is absent or empty.
  // The last three cases resolve to nothing: an id that does not exist, the use itself, and the
  // group that encloses it, which would contain its own reference.
  const struct {
    const char* Attrs;
    const char16_t* Target;
  } cases[] = {
      {R"(href="#a" xlink:href="#b")", u"a"},
      {R"(xlink:href="#b" href="#a")", u"a"},
      {R"(xlink:href="#b")", u"b"},
      {R"(other:href="#b")", u"b"},
      {R"(href="" xlink:href="#b")", u"b"},
      {R"(href="#missing")", nullptr},
      {R"(href="#u")", nullptr},
      {R"(href="#g")", nullptr},
  };
  for (const auto& c : cases) {
    TUseDocument d(std::string(R"(<svg><rect id=a width=5 height=5></rect><rect id=b width=5 height=5></rect>)"
                               R"(<g id=g><use id=u )") +
                   c.Attrs + "></use></g></svg>");
    TSVGUseElement* u = d.Use(u"u");
    ASSERT_NE(u, nullptr) << c.Attrs;
    u->ResolveHref();
    if (!c.Target) {
      EXPECT_EQ(u->Target, nullptr) << c.Attrs;
      continue;
    }
    ASSERT_NE(u->Target, nullptr) << c.Attrs;
    EXPECT_EQ(u->Target->GetAttribute(u"id"), c.Target) << c.Attrs;
    // Target and use stand in the same svg here, so the search never has to leave it.
    EXPECT_FALSE(u->FoundOutsideScope) << c.Attrs;
  }
}

TEST(SvgUse, TargetInAnotherSvgIsCopiedOnce) {
  // The target lies in the first svg and the use in the second, which is what makes the use take a
  // copy as its child instead of only pointing at the target.
  TUseDocument d(R"(<svg width=50 height=50><g id=a fill="#00ff00"><rect width=20 height=20></rect></g></svg>)"
                 R"(<svg width=50 height=50><use id=u href="#a" x=10></use></svg>)");
  auto* second = static_cast<TSVGElement*>(d.ByTag(u"svg", 1));
  // The document's constructor boxes only the first svg root; the second has to be boxed here
  // before its use holds a copy.
  second->EnsureChildBoxes(nullptr);
  TSVGUseElement* u = d.Use(u"u");
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->FoundOutsideScope);
  EXPECT_EQ(u->CopiedTarget, d.ById(u"a"));
  ASSERT_EQ(u->Count(), 1);
  EXPECT_EQ(u->ChildNodes(0)->Tag(), u"g");
  EXPECT_EQ(CountTagged(u, u"rect"), 1);
  // Another style pass does not copy again.
  d.Restyle();
  // Normalizing again is the step that could append a second copy. The use must keep its one
  // child, and the document its two rects: the original and the copy.
  u->NormalizeComputedStyle();
  EXPECT_EQ(u->Count(), 1);
  EXPECT_EQ(CountTagged(d.Doc.get(), u"rect"), 2);
}

TEST(SvgUse, CopiesLeaveStyleScriptAndLinkOut) {
  // Tag names match in any letter case, and a "<" inside a script does not end it. A link goes
  // without an end tag, and a self-closed style takes nothing after it along. The name must match
  // as a whole, so stylesheet stays, and a style that is never closed is left as it is.
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"<g><style>rect{fill:red}</style><rect/></g>", "<g><rect/></g>"},
      {"<g><SCRIPT type=x>a<b</SCRIPT><rect/></g>", "<g><rect/></g>"},
      {"<g><link rel=stylesheet href=x.css><rect/></g>", "<g><rect/></g>"},
      {"<g><style/><rect/></g>", "<g><rect/></g>"},
      {"<g><stylesheet>keep</stylesheet></g>", "<g><stylesheet>keep</stylesheet></g>"},
      {"<g><style>open", "<g><style>open"},
      {"<g><style>a</style><style>b</style>x</g>", "<g>x</g>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ElementU8(SvgStripElements(String(platform::Utf8ToString(c.In)))), c.Out) << c.In;
}

TEST(SvgUse, CopiesStopAtNineEnclosingCopiesAndAtTheSameTarget) {
  // Eight enclosing copies still allow another one and nine refuse it. An enclosing copy of the
  // same target refuses at once, whatever the depth.
  const struct {
    int Enclosing;
    bool SameTargetAbove;
    bool Refused;
  } cases[] = {{0, false, false}, {8, false, false}, {9, false, true}, {1, true, true}, {3, true, true}};
  for (const auto& c : cases) {
    std::string html = "<svg><rect id=t></rect><rect id=o></rect>";
    // These uses have no href, so they copy nothing themselves; the loop further down sets
    // CopiedTarget by hand to imitate nested copies.
    for (int i = 0; i < c.Enclosing; ++i) html += "<use>";
    html += "<use id=inner></use>";
    for (int i = 0; i < c.Enclosing; ++i) html += "</use>";
    html += "</svg>";
    TUseDocument d(html);
    TSVGUseElement* inner = d.Use(u"inner");
    ASSERT_NE(inner, nullptr);
    THtNode* t = d.ById(u"t");
    int depth = 0;
    for (THtNode* p = inner->Parent(); p; p = p->Parent())
      if (auto* u = dynamic_cast<TSVGUseElement*>(p)) {
        ++depth;
        // Only the outermost use gets t, the others get o. With three enclosing uses the match is
        // the third parent up, so a check of the nearest one alone would miss it.
        u->CopiedTarget = c.SameTargetAbove && depth == c.Enclosing ? t : d.ById(u"o");
      }
    EXPECT_EQ(depth, c.Enclosing);
    EXPECT_EQ(inner->IsRecursive(t), c.Refused) << c.Enclosing << " " << c.SameTargetAbove;
  }
}

TEST(SvgSymbol, ViewBoxMapsOntoTheUseSize) {
  // A 10 by 10 viewBox in 100 by 50 scales by min(10, 5) = 5, is 50 wide and is centred with (100
  // - 50) / 2 = 25 to its left. With slice the scale is 10, the height becomes 100, and YMax moves
  // it up by 50. In the last case 50% of the svg's 200 gives 100, and the missing height takes the
  // svg's full 100.
  const struct {
    const char* ViewBox;
    const char* Aspect;
    const char* Size;
    bool Draws;
    float W, H, SX, SY, DX, DY;
  } cases[] = {
      {"0 0 10 10", "", "width=100 height=50", true, 100, 50, 5, 5, 25, 0},
      {"0 0 10 10", "xMinYMax slice", "width=100 height=50", true, 100, 50, 10, 10, 0, -50},
      {"0 0 10 10", "none", "width=100 height=50", true, 100, 50, 10, 5, 0, 0},
      {"5 5 10 10", "xMaxYMid", "width=100 height=50", true, 100, 50, 5, 5, 50, 0},
      {"0 0 10 10", "", "width=0 height=50", false, 0, 50, 1, 1, 0, 0},
      {"0 0 0 10", "", "width=100 height=50", false, 100, 50, 1, 1, 0, 0},
      {"", "", "width=100 height=50", true, 100, 50, 1, 1, 0, 0},
      {"0 0 10 20", "", "width=50%", true, 100, 100, 5, 5, 25, 0},
  };
  for (const auto& c : cases) {
    std::string sym = std::string("<symbol id=s") + (*c.ViewBox ? std::string(" viewBox=\"") + c.ViewBox + "\"" : "") +
                      (*c.Aspect ? std::string(" preserveAspectRatio=\"") + c.Aspect + "\"" : "") + "></symbol>";
    TUseDocument d("<svg width=200 height=100>" + sym + "<use id=u href=#s " + c.Size + "></use></svg>");
    auto* s = dynamic_cast<TSVGSymbolElement*>(d.ById(u"s"));
    ASSERT_NE(s, nullptr);
    THtMatrixData m;
    float w = 0, h = 0;
    // A use of width 0 or a viewBox of width 0 means nothing is to be drawn, and the result is not
    // looked at further. A symbol with no viewBox at all does draw, at scale 1.
    EXPECT_EQ(d.Use(u"u")->SymbolViewport(s, m, w, h), c.Draws) << c.ViewBox << " " << c.Size;
    if (!c.Draws) continue;
    EXPECT_FLOAT_EQ(w, c.W) << c.ViewBox << " " << c.Aspect;
    EXPECT_FLOAT_EQ(h, c.H) << c.ViewBox << " " << c.Aspect;
    // The viewBox corner gives the offset, and a point one unit further gives the scale. Mapping
    // 0,0 instead would mix the two: in the "5 5 10 10" case x becomes 5x + 25, so the corner
    // lands on 50 but 0 lands on 25.
    const TPointF origin = m.TransformPoint(TPointF{s->ViewBox.Left, s->ViewBox.Top});
    const TPointF unit = m.TransformPoint(TPointF{s->ViewBox.Left + 1, s->ViewBox.Top + 1});
    EXPECT_NEAR(unit.X - origin.X, c.SX, 1e-4) << c.ViewBox << " " << c.Aspect;
    EXPECT_NEAR(unit.Y - origin.Y, c.SY, 1e-4) << c.ViewBox << " " << c.Aspect;
    EXPECT_NEAR(origin.X, c.DX, 1e-4) << c.ViewBox << " " << c.Aspect;
    EXPECT_NEAR(origin.Y, c.DY, 1e-4) << c.ViewBox << " " << c.Aspect;
  }
}

TEST(SvgSymbol, DrawsOnlyThroughAUse) {
  // Each sample lies 5 pixels inside the place where a 20 by 20 rect would show. A symbol painted
  // where it stands, or the red one painted despite its empty viewBox, would therefore colour a
  // pixel that has to be white.
  auto s = PaintSvgMarkup(u"<svg width=100 height=60>"
                          u"<symbol id=s><rect width=20 height=20 fill='#0000ff'></rect></symbol>"
                          u"<symbol id=z viewBox='0 0 0 10'><rect width=20 height=20 fill='#ff0000'></rect></symbol>"
                          u"<use href=#s x=50 y=30></use><use href=#z x=0 y=30></use></svg>");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(*s, 5, 5), 0xFFFFFFu);    // the symbol where it stands
  EXPECT_EQ(Rgb(*s, 55, 35), 0x0000FFu);  // unscaled at the use's place
  EXPECT_EQ(Rgb(*s, 5, 35), 0xFFFFFFu);   // an empty viewBox draws nothing
}

TEST(SvgUseInherit, KindsThatArePushed) {
  // A kind is pushed when the use declares a value that can be handed on and the target declares
  // none of its own. Not handed on are inherit, an opacity in percent, from an attribute or from
  // style, and a width with a unit that is no length, such as 2s; .5 and 2px are.
  const struct {
    const char* UseAttrs;
    const char* TargetAttrs;
    TSvgPaintKind Kind;
    bool Pushed;
  } cases[] = {
      {"fill=red", "", spFill, true},
      {"fill=red", "fill=blue", spFill, false},
      {"fill=inherit", "", spFill, false},
      {"fill-opacity=0.5", "", spFillOp, true},
      {"fill-opacity=50%", "", spFillOp, false},
      {"style='fill-opacity: 50%'", "", spFillOp, false},
      {"style='fill-opacity: .5'", "", spFillOp, true},
      {"fill-opacity=0.5", "fill-opacity=0.2", spFillOp, false},
      {"stroke-width=2", "", spStrokeW, true},
      {"stroke-width=2px", "", spStrokeW, true},
      {"stroke-width=2s", "", spStrokeW, false},
      {"stroke=green", "", spStroke, true},
      {"stroke-linecap=round", "", spCap, true},
      {"stroke-dasharray='4 2'", "", spDash, true},
      {"stroke-dasharray='4 2'", "stroke-dasharray='1'", spDash, false},
      {"fill-rule=evenodd", "", spRule, true},
  };
  for (const auto& c : cases) {
    TUseDocument d(std::string("<svg><defs><path id=t d='M0 0H5V5z' ") + c.TargetAttrs + "></path></defs><use id=u href=#t " +
                   c.UseAttrs + "></use></svg>");
    TSVGUseElement* u = d.Use(u"u");
    const TSvgPaintKinds k = SvgPaintKinds(u->SvgStyle(), d.ById(u"t"));
    // Only the kind under test is looked at; the set may hold others.
    EXPECT_EQ(SvgHasKind(k, c.Kind), c.Pushed) << c.UseAttrs << " / " << c.TargetAttrs;
  }
}

TEST(SvgUseInherit, PaintIsPushedForTheDrawingAndGivenBack) {
  const std::string html =
      "<svg width=100 height=40><defs><rect id=t width=20 height=20></rect>"
      "<g id=g fill='#0000ff'><rect id=inner width=20 height=20></rect></g></defs>"
      "<use id=u href=#t fill='#ff0000'></use><use href=#g x=40 fill='#ff0000'></use></svg>";
  auto s = PaintSvgMarkup(String(platform::Utf8ToString(html)));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(*s, 10, 10), 0xFF0000u);  // the rect takes the use's fill
  EXPECT_EQ(Rgb(*s, 50, 10), 0x0000FFu);  // the group keeps its own, and so do its children
  // After the drawing every style has its own values back.
  TUseDocument d(html);
  auto* target = d.Base(u"t");
  auto* inner = d.Base(u"inner");
  const uint32_t targetFill = target->SvgStyle()->Fill, innerFill = inner->SvgStyle()->Fill;
  ::tests::TGPScene scene(100, 40);
  d.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  d.Root->Draw(nullptr, di);
  // The scene goes out of scope before the document, which must not keep the address of its
  // canvas.
  d.Doc->Surface = nullptr;
  EXPECT_EQ(target->SvgStyle()->Fill, targetFill);
  EXPECT_EQ(inner->SvgStyle()->Fill, innerFill);
  // Handing over an opacity has its own field besides the fill, and that must be back at -1 as
  // well.
  EXPECT_EQ(target->SvgStyle()->FHandedFillOpacity, -1);
}

TEST(SvgUseInherit, FontReachesTextThatCanStillBeLaidOut) {
  TUseDocument d("<svg width=200 height=100 font-size=10><defs><text id=t y=20>Hi</text></defs>"
                 "<text id=here y=40>Yo</text><use id=u href=#t font-size=30></use></svg>");
  auto* t = dynamic_cast<TSVGTextElement*>(d.ById(u"t"));
  auto* here = d.ById(u"here");
  ASSERT_NE(t, nullptr);
  // Text inside defs is not laid out with the root's boxes, so its state is still 1; the text
  // outside is at 2 once CalcBoxes has run. PushFont goes by this difference.
  EXPECT_EQ(TextLayoutState(t), 1);
  here->CalcBoxes(nullptr);
  EXPECT_EQ(TextLayoutState(here), 2);
  TSvgFontSaves saves;
  PushFont(d.Use(u"u")->SvgStyle(), t, saves);
  EXPECT_FALSE(saves.empty());
  EXPECT_FLOAT_EQ(t->SvgStyle()->FontEm(), 30);
  // The layout has to happen between PushFont and RestoreFont: it uses the font that is in the
  // style at that moment, as the 30 at the start of FontKey shows.
  t->BoxForUse();
  EXPECT_TRUE(t->LaidOutForUse);
  EXPECT_EQ(t->FontKey.substr(0, 3), u"30|");
  // saves holds what PushFont replaced, and giving it back returns the size to the 10 that comes
  // from the svg.
  RestoreFont(saves);
  EXPECT_FLOAT_EQ(t->SvgStyle()->FontEm(), 10);
  // Text laid out where it stands is not touched.
  TSvgFontSaves none;
  // This text already has its layout, so a new font would no longer match its boxes; nothing is
  // changed and the list of saves stays empty.
  PushFont(d.Use(u"u")->SvgStyle(), here, none);
  EXPECT_TRUE(none.empty());
}

// Ten levels of ten references each: drawn by reference, the drawing stops once the
// budget of use drawings is spent; copied across svg fragments, the copies stop at the
// fragment's element bound.
std::string Laughs(bool Split) {
  // Level 0 is a single rect and each group refers ten times to the level below, so l10 stands for
  // 10 to the power of 10 rects. Without a limit neither drawing nor copying would end in
  // reasonable time.
  std::string defs = "<rect id=l0 width=1 height=1 fill='#ff0000'></rect>";
  for (int level = 1; level <= 10; ++level) {
    defs += "<g id=l" + std::to_string(level) + ">";
    for (int i = 0; i < 10; ++i) defs += "<use href=#l" + std::to_string(level - 1) + "></use>";
    defs += "</g>";
  }
  // With the definitions in one svg and the use in another, references have to be copied; in a
  // single svg they are only followed.
  if (Split) return "<svg width=10 height=10><defs>" + defs + "</defs></svg><svg width=10 height=10><use href=#l10></use></svg>";
  return "<svg width=10 height=10><defs>" + defs + "</defs><use href=#l10></use></svg>";
}

TEST(SvgUse, NestedReferencesEndWithinTheBudget) {
  auto s = PaintSvgMarkup(String(platform::Utf8ToString(Laughs(false))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Rgb(*s, 0, 0), 0xFF0000u);  // the first of the copies was drawn
  // The count can still be read after the drawing; 0 shows that the budget ended it and not the
  // end of the references.
  EXPECT_EQ(SvgUseDrawsLeft(), 0);
}

TEST(SvgUse, NestedCopiesEndAndDrawWithinTheBudget) {
  TUseDocument d(Laughs(true));
  auto* second = static_cast<TSVGElement*>(d.ByTag(u"svg", 1));
  second->EnsureChildBoxes(nullptr);
  // More than zero proves that copying did start, so the upper bound is not met merely because
  // nothing happened.
  EXPECT_GT(second->UseCopiedElements, 0);
  EXPECT_LE(second->UseCopiedElements, kSvgUseCopyElements);
  // The markup itself has 10 levels of 10 uses and the one in the second svg, 101 in all; the rest
  // of the 111 is a margin.
  EXPECT_LE(CountTagged(d.Doc.get(), u"use"), kSvgUseCopyElements + 111);
  ::tests::TGPScene scene(10, 10);
  d.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  second->Draw(nullptr, di);
  d.Doc->Surface = nullptr;
  // The copies that were made still hold references enough to use up the budget, so the drawing
  // needs its own limit besides the one on copies.
  EXPECT_EQ(SvgUseDrawsLeft(), 0);
}

// Two large targets, each copied into its own use: the second copy would pass the
// fragment's bound and is refused.
TEST(SvgUse, CopiesStopAtTheFragmentBound) {
  // One group fits within the bound and two do not. If the bound were 1000, n would be 600: the
  // first copy takes 601 elements with its g, and the second would bring the sum to 1202.
  const int32_t n = kSvgUseCopyElements * 3 / 5;
  std::string a = "<g id=a>", b = "<g id=b>";
  for (int32_t i = 0; i < n; ++i) a += "<rect/>", b += "<rect/>";
  TUseDocument d("<svg>" + a + "</g>" + b + "</g></svg><svg><use id=ua href=#a></use><use id=ub href=#b></use></svg>");
  auto* second = static_cast<TSVGElement*>(d.ByTag(u"svg", 1));
  second->EnsureChildBoxes(nullptr);
  EXPECT_NE(d.Use(u"ua")->CopiedTarget, nullptr);
  EXPECT_FALSE(d.Use(u"ua")->Recursive);
  EXPECT_EQ(d.Use(u"ub")->CopiedTarget, nullptr);
  // Recursive also marks a copy refused for its size; there is no cycle in this markup.
  EXPECT_TRUE(d.Use(u"ub")->Recursive);
  EXPECT_EQ(d.Use(u"ub")->Count(), 0);
  // The n rects and the g around them. The refused copy adds nothing, not even a part of its
  // elements.
  EXPECT_EQ(second->UseCopiedElements, n + 1);
}

}  // namespace
}  // namespace vyk::tests
