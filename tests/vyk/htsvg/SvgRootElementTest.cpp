// The svg root's natural size from width, height and viewBox, its picture caps with
// their report, nested viewports and the mapping of points into user units.
#include <gtest/gtest.h>

#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk::tests {
namespace {

struct TSized {
  int32_t W = 0, H = 0;
  bool Ratio = false;
  double VX = 0, VY = 0;
};

TSized NaturalSize(TSVGElement* Root) {
  TSized s;
  Root->GetNaturalSize(s.W, s.H, s.Ratio);
  s.VX = Root->VXRatio;
  s.VY = Root->VYRatio;
  return s;
}

TEST(SvgRootElement, NaturalSizes) {
  const struct {
    const char* Attrs;
    int32_t W, H;
    double VX, VY;
    bool Ratio;
  } cases[] = {
      {"viewBox='0 0 200 100'", 200, 100, 1, 1, true},
      {"viewBox='0 0 200 100' data-zv-svgcap=150", 150, 75, 0.75, 0.75, false},
      {"viewBox='0 0 200 100' data-zv-svgcap=300", 200, 100, 1, 1, true},
      {"viewBox='0 0 200 100' data-zv-svgcap=x", 200, 100, 1, 1, true},
      {"", 300, 150, 1, 1, true},
      {"width=400 viewBox='0 0 200 100'", 400, 200, 2, 2, true},
      {"height=50 viewBox='0 0 200 100'", 100, 50, 0.5, 0.5, true},
      {"width=400 height=100 viewBox='0 0 200 100'", 400, 100, 1, 1, true},
      {"width=400 height=100 viewBox='0 0 200 100' preserveAspectRatio='xMidYMid slice'", 400, 100, 2, 2, true},
      {"width=400 height=100 viewBox='0 0 200 100' preserveAspectRatio=none", 400, 100, 2, 1, true},
      {"width=40 height=30", 40, 30, 1, 1, true},
  };
  for (const auto& c : cases) {
    TSvgDocument d(std::string("<svg ") + c.Attrs + "></svg>");
    const TSized s = NaturalSize(d.Root);
    EXPECT_EQ(s.W, c.W) << c.Attrs;
    EXPECT_EQ(s.H, c.H) << c.Attrs;
    EXPECT_DOUBLE_EQ(s.VX, c.VX) << c.Attrs;
    EXPECT_DOUBLE_EQ(s.VY, c.VY) << c.Attrs;
    EXPECT_EQ(s.Ratio, c.Ratio) << c.Attrs;
    EXPECT_EQ(d.Doc->SvgPageCapCount, c.Ratio ? 0 : 1) << c.Attrs;
  }
}

TEST(SvgRootElement, CapReports) {
  TSvgDocument d("<svg viewBox='0 0 200 100' data-zv-svgcap=150></svg>");
  NaturalSize(d.Root);
  EXPECT_EQ(d.Doc->SvgPageCapCount, 1);
  EXPECT_EQ(d.Doc->SvgPageCapInfo, u"200x100 px -> 150x75 px (viewBox without a size, page 150x150)");
  // A second layout shrinks again but is not counted again.
  EXPECT_EQ(NaturalSize(d.Root).W, 150);
  EXPECT_EQ(d.Doc->SvgPageCapCount, 1);

  const auto paged = [](THtDocument& Doc) {
    Doc.ImgPageCapWidth = 800;
    Doc.ImgPageCapHeight = 600;
  };
  TSvgDocument tall("<svg viewBox='0 0 400 1200'></svg>", paged);
  const TSized s = NaturalSize(tall.Root);
  EXPECT_EQ(s.W, 200);
  EXPECT_EQ(s.H, 600);
  EXPECT_DOUBLE_EQ(s.VX, 0.5);
  EXPECT_EQ(tall.Doc->SvgPageCapInfo, u"400x1200 px -> 200x600 px (page 800x600)");
  // Only the height is compared with the page.
  TSvgDocument wide("<svg viewBox='0 0 2000 500'></svg>", paged);
  EXPECT_EQ(NaturalSize(wide.Root).W, 2000);
  EXPECT_EQ(wide.Doc->SvgPageCapCount, 0);
  // A declared height is held to the cap height by the maximum height already.
  TSvgDocument given("<svg width=400 height=1200></svg>", paged);
  EXPECT_EQ(NaturalSize(given.Root).H, 600);
  // Nested roots are never capped.
  TSvgDocument nested("<svg width=400 height=500><svg id=n width=100 height=1200></svg></svg>", paged);
  auto* n = static_cast<TSVGElement*>(nested.ById(u"n"));
  EXPECT_EQ(NaturalSize(n).H, 1200);
}

TEST(SvgRootElement, NestedSizesAgainstTheParentViewport) {
  const struct {
    const char* Attrs;
    int32_t W;
  } cases[] = {{"width=50%", 150}, {"width=auto", 300}, {"", 300}, {"width=120", 120}, {"width=2in", 192}};
  for (const auto& c : cases) {
    TSvgDocument d(std::string("<svg viewBox='0 0 300 150' width=600><svg id=n height=10 ") + c.Attrs +
                   "></svg></svg>");
    auto* n = static_cast<TSVGElement*>(d.ById(u"n"));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->IsNestedSvg());
    EXPECT_EQ(NaturalSize(n).W, c.W) << c.Attrs;
  }
}

TEST(SvgRootElement, ViewportUserSizeAndPoints) {
  TSvgDocument d("<svg width=400 height=100 viewBox='10 20 200 100'></svg>");
  d.Root->ApplyNaturalSize();
  float uw, uh;
  d.Root->ViewportUserSize(uw, uh);
  EXPECT_FLOAT_EQ(uw, 200);
  EXPECT_FLOAT_EQ(uh, 100);
  // Centred: 100 px on the left; then user units from the viewBox origin.
  TPointF p{100 + 50, 30};
  d.Root->PointToLocal(p);
  EXPECT_FLOAT_EQ(p.X, 60);
  EXPECT_FLOAT_EQ(p.Y, 50);
  // A sliced picture is centred too: half its overhang above the box.
  TSvgDocument sliced("<svg width=200 height=100 viewBox='0 0 100 100' preserveAspectRatio='xMidYMid slice'></svg>");
  sliced.Root->ApplyNaturalSize();
  p = {100, 0};
  sliced.Root->PointToLocal(p);
  EXPECT_FLOAT_EQ(p.X, 50);
  EXPECT_FLOAT_EQ(p.Y, 25);
  TSvgDocument plain("<svg width=40 height=30></svg>");
  plain.Root->ApplyNaturalSize();
  plain.Root->ViewportUserSize(uw, uh);
  EXPECT_FLOAT_EQ(uw, 40);
  EXPECT_FLOAT_EQ(uh, 30);
}

TEST(SvgRootElement, UserResizeBecomesAttributes) {
  TSvgDocument d("<svg width=40 height=30></svg>");
  d.Doc->SizingElement = d.Root;
  d.Doc->FSizingUserWidth = 120;
  d.Root->ApplyUserSize();
  d.Doc->SizingElement = nullptr;
  EXPECT_EQ(d.Root->GetAttribute(u"width"), u"120");
  EXPECT_EQ(d.Root->GetAttribute(u"height"), u"30");
}

TEST(SvgRootElement, StatisticsCountPrimitives) {
  TSvgDocument d("<svg><g><g></g><stop></stop></g><defs></defs></svg>");
  TSVGStats stats;
  stats.Paths = 7;
  d.Root->GetStats(stats);
  EXPECT_EQ(stats.Primitives, 4);
  EXPECT_EQ(stats.Paths, 0);
}

TEST(SvgRootElement, LaysOutItsSubtreeLazily) {
  TTestDocument d(u"<svg width=40 height=30><g id=g fill=red></g></svg>");
  auto* root = static_cast<TSVGElement*>(d.ByTag(u"svg"));
  auto* g = static_cast<TSVGBaseElement*>(d.ById(u"g"));
  EXPECT_FALSE(root->ChildBoxesDone);
  EXPECT_NE(g->SvgStyle()->Fill, 0xFFFF0000u);
  root->EnsureChildBoxes(nullptr);
  EXPECT_TRUE(root->ChildBoxesDone);
  EXPECT_EQ(g->SvgStyle()->Fill, 0xFFFF0000u);
}

// The HTML of a foreign object is laid out by the root: on first paint (or when a use
// needs the geometry) in a screen document, and with the document in a paged one,
// where the root's own layout keeps its box and then lays the foreign objects out.
constexpr char16_t kForeign[] =
    u"<svg width=300 height=120 viewBox='0 0 300 120'><rect width=300 height=120 fill='#ddf'/>"
    u"<g><foreignObject id=fo x=10 y=20 width=280 height=60><div id=d style='font-size:20px'>Foreign HTML text</div>"
    u"</foreignObject></g></svg>";

TEST(SvgRootElement, LaysOutItsForeignObjectsOnFirstPaint) {
  TTestDocument d(kForeign);
  d.Doc->CalcSize(TRectF{0, 0, 794, 600});
  auto* root = static_cast<TSVGElement*>(d.ByTag(u"svg"));
  TElement* div = d.ById(u"d");
  EXPECT_FALSE(root->NeedsEagerLayout());
  EXPECT_EQ(div->OuterRect.Bottom - div->OuterRect.Top, 0);
  root->EnsureChildBoxes(nullptr);
  EXPECT_EQ(div->OuterRect.Right - div->OuterRect.Left, 280);
  EXPECT_GT(div->OuterRect.Bottom - div->OuterRect.Top, 20);
  TTextElement* text = TTestDocument::TextIn(div);
  ASSERT_NE(text, nullptr);
  ASSERT_GT(text->LineBlocks.Count(), 0);
  EXPECT_GT(text->LineBlocks.GetBlock(0)->LogicalWidth, 20);
}

TEST(SvgRootElement, APagedRootLaysOutItsForeignObjectsWithTheDocument) {
  TTestDocument d(kForeign, [](THtDocument& Doc) { Doc.Paged = true; });
  d.Doc->CalcSize(TRectF{0, 0, 794, 600});
  auto* root = static_cast<TSVGElement*>(d.ByTag(u"svg"));
  EXPECT_TRUE(root->NeedsEagerLayout());
  EXPECT_FALSE(root->ChildBoxesDone);
  TElement* div = d.ById(u"d");
  EXPECT_GT(div->OuterRect.Bottom - div->OuterRect.Top, 20);
  // The root keeps the picture's box; its own flow's content is that box.
  root->CalcLayout();
  EXPECT_EQ(root->OuterRect.Right - root->OuterRect.Left, 300);
  EXPECT_EQ(root->OuterRect.Bottom - root->OuterRect.Top, 120);
  ASSERT_NE(root->SelfFlow, nullptr);
  EXPECT_EQ(root->SelfFlow->ContentRect.Right, 300);
  EXPECT_EQ(root->SelfFlow->ContentRect.Bottom, 120);
}

// The root's coordinate and mouse slots: a nested root starts at its enclosing root's
// origin, the children's origin is the one the viewport mapping sets up, points outside
// the box (through the canvas's matrix) hit nothing, the mouse walk stops outside the box
// and marks the root inside it, a picture counts one text position and does not scroll.
TEST(SvgRootElement, CoordinateAndMouseSlots) {
  TTestDocument d(u"<p>text</p><svg id=outer width=100 height=60><svg id=inner x=10 y=5 width=40 height=20></svg></svg>");
  d.Doc->CalcSize(TRectF{0, 0, 794, 600});
  auto* outer = static_cast<TSVGElement*>(d.ById(u"outer"));
  outer->EnsureChildBoxes(nullptr);
  auto* inner = static_cast<TSVGElement*>(d.ById(u"inner"));
  inner->ApplyNaturalSize();
  ASSERT_TRUE(inner->Nested);
  EXPECT_EQ(inner->SurfaceLeft(), 0);
  EXPECT_EQ(inner->SurfaceTop(), 0);
  EXPECT_EQ(outer->SurfaceLeft(), outer->RealLeft());
  EXPECT_EQ(outer->SurfaceTop(), outer->RealTop());
  float x = 30, y = 40;
  outer->AddClientOrigin(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  const TRectF box = outer->OuterRect;
  EXPECT_FALSE(outer->ContainsPoint(box.Right + 2, box.Top + 1, 0, 0, false, false));
  EXPECT_FALSE(outer->ContainsPoint(box.Left + 1, box.Bottom + 2, 0, 0, false, false));
  EXPECT_FALSE(outer->ContainsPoint(box.Left + 1, box.Top + 1, 500, 0, false, false));
  EXPECT_FALSE(outer->HasFlag(efHasOutOfFlowElements));
  outer->MouseMove(int32_t(box.Right) + 5, int32_t(box.Top), 0, false, THtDrawInfo{});
  EXPECT_FALSE(outer->HasFlag(efHasOutOfFlowElements));
  outer->MouseMove(int32_t(box.Left) + 1, int32_t(box.Top) + 1, 0, false, THtDrawInfo{});
  EXPECT_TRUE(outer->HasFlag(efHasOutOfFlowElements));
  EXPECT_EQ(outer->AbsolutePositionDelta(), 1);
  outer->MouseWheel(0, -120, TPoint{1, 1});
  EXPECT_EQ(outer->OuterRect.Top, box.Top);
}

// The root's own re-sizing: as a replaced element only, an inline-block of indefinite
// width takes its max-content width (the picture's natural width); no container is
// stamped as changed and the children keep the boxes they have; the answer is the new
// right edge.
TEST(SvgRootElement, RecalcBoxWidthSizesTheRootAsAReplacedElementOnly) {
  TTestDocument d(u"<p><svg id=s style='display:inline-block; padding:0 3px' viewBox='0 0 200 100' height=50>"
                  u"<g id=g></g></svg></p>");
  d.Doc->CalcSize(TRectF{0, 0, 794, 600});
  auto* root = static_cast<TSVGElement*>(d.ById(u"s"));
  root->EnsureChildBoxes(nullptr);
  TElement* g = d.ById(u"g");
  const TRectF kept{1, 2, 3, 4};
  g->OuterRect = kept;
  root->SizeFlags &= ~SizeFlagBit(sfDefiniteWidth);
  root->InnerWidth = 7;
  d.Doc->StampingOn = true;
  const int64_t stamp = d.Doc->ContentStamp;
  TElement* asElement = root;
  const float right = asElement->RecalcBoxWidth();
  EXPECT_EQ(d.Doc->ContentStamp, stamp);
  EXPECT_EQ(root->InnerWidth, root->MaxContentWidth());
  EXPECT_EQ(root->InnerWidth, 100);  // 200 user units at the height's scale of 0.5
  EXPECT_EQ(right, root->OuterRect.Right);
  EXPECT_FLOAT_EQ(root->OuterRect.Right - root->OuterRect.Left, 106);
  EXPECT_EQ(g->OuterRect.Left, kept.Left);
  EXPECT_EQ(g->OuterRect.Right, kept.Right);
}

// Painting places the scroll bars of every displayed element (the document's walk), but
// an svg root passes it on to its subtree only while a selection reaches an end element.
TEST(SvgRootElement, UpdatePositionsReachesTheSubtreeOnlyWithASelection) {
  TTestDocument d(u"<div id=o style='width:50px;height:50px;overflow-y:scroll'>x</div>"
                  u"<svg id=s width=40 height=30><g id=g style='overflow-y:scroll'></g></svg>",
                  [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; });
  d.Doc->CalcSize(TRectF{0, 0, 200, 200});
  auto* root = static_cast<TSVGElement*>(d.ById(u"s"));
  root->EnsureChildBoxes(nullptr);
  const auto barsOf = [](TElement* E) {
    E->EditOverflowData() = std::make_unique<TOverflowData>();
    E->OverflowData()->Element = E;
    E->OverflowData()->VBar.Max = 1000;
    E->OverflowData()->VBar.PageSize = 10;
    return E->OverflowData();
  };
  TElement* div = d.ById(u"o");
  TElement* g = d.ById(u"g");
  TOverflowData* outside = barsOf(div);
  TOverflowData* inside = barsOf(g);
  ASSERT_EQ(div->BaseStyle()->OverflowY(), eoScroll);
  ASSERT_EQ(g->BaseStyle()->OverflowY(), eoScroll);
  ::tests::TGPScene scene(200, 200);
  d.Doc->Draw(&scene.Canvas, TRect{0, 0, 200, 200});
  EXPECT_TRUE(outside->VBar.Shown);
  EXPECT_FALSE(inside->VBar.Shown);
  d.Doc->EnableSelection = true;
  d.Doc->Selection = std::make_unique<TDocSelection>(d.Doc.get());
  d.Doc->Selection->StartElement = d.Doc->Selection->EndElement = TTestDocument::TextIn(div);
  root->UpdatePositions();
  EXPECT_TRUE(inside->VBar.Shown);
}

}  // namespace
}  // namespace vyk::tests
