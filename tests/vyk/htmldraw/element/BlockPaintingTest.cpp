// The painting entry and block painting as the canvas sees them: which boxes paint,
// in which order, with which clips, and what paging learns from it.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

using ::tests::TTestCanvas;

void PlaceBox(TElement* E, float X, float Y, float W, float H) {
  E->OuterRect = {X, Y, X + W, Y + H};
  E->MarginLeft = E->MarginTop = E->MarginRight = E->MarginBottom = 0;
  E->InnerWidth = W;
  E->InnerHeight = H;
}

// Shadows are logged only: their pixels are the canvas's business.
class TShadowLogCanvas : public TTestCanvas {
 public:
  void DrawShadow(THtPath*, const THtShadowProps& Props) override {
    Log += "DrawShadow(" + std::string(Props.Inset ? "inset" : "outer") + ")\n";
  }
};

// A document painting on a recording canvas with a 200 x 200 view.
struct TPainted {
  explicit TPainted(const String& Html) : D(Html) {
    THtCanvasScene scene;
    scene.Init({0, 0, 200, 200}, &Canvas);
    Canvas.BeginScene(scene);
    D.Doc->Surface = &Canvas;
    Canvas.TakeLog();
  }
  ~TPainted() { D.Doc->Surface = nullptr; }

  // The calls of drawing E in its own z-layer, without matrix queries.
  std::string Draw(const char16_t* Id) {
    TElement* e = D.ById(Id);
    THtDrawInfo di;
    di.ZIndex = e->BaseStyle()->ZIndex;
    Canvas.TakeLog();
    e->Draw(nullptr, di);
    std::string out, line;
    for (char ch : Canvas.TakeLog()) {
      line += ch;
      if (ch != '\n') continue;
      if (line != "CurrentMatrix\n") out += line;
      line.clear();
    }
    return out;
  }

  TTestDocument D;
  TShadowLogCanvas Canvas;
};

bool Has(const std::string& Log, const std::string& Piece) { return Log.find(Piece) != std::string::npos; }

TEST(BlockPainting, HiddenBlockPaintsItsVisibleChildOnly) {
  TPainted p(
      u"<div id=o style='visibility:hidden;background:#ff0000'><div id=i "
      u"style='visibility:visible;background:#0000ff'></div></div>"
      u"<span id=s style='visibility:hidden;background:#ff0000'><b style='visibility:visible;background:#00ff00'>x</b>"
      u"</span>");
  PlaceBox(p.D.ById(u"o"), 0, 0, 100, 50);
  PlaceBox(p.D.ById(u"i"), 10, 10, 20, 20);
  const std::string log = p.Draw(u"o");
  EXPECT_FALSE(Has(log, "#ffff0000")) << log;
  EXPECT_TRUE(Has(log, "FillRectangle(brush #ff0000ff, 10 10 20 20)")) << log;
  EXPECT_FALSE(p.D.ById(u"o")->FContentsOnly);  // only while it paints
  // A hidden inline parent is not painted at all.
  EXPECT_EQ(p.Draw(u"s"), "");
}

TEST(BlockPainting, RunningElementIsNotPaintedOnScreen) {
  TPainted p(u"<div id=h style='position:running(header);background:#ff0000'></div>");
  PlaceBox(p.D.ById(u"h"), 0, 0, 100, 20);
  EXPECT_EQ(p.Draw(u"h"), "");
  p.D.Doc->Paged = true;
  p.D.Doc->FPageBottom = 1000;
  EXPECT_TRUE(Has(p.Draw(u"h"), "#ffff0000"));
}

TEST(BlockPainting, OpacityZeroMarksTheSubtreeDrawn) {
  TPainted p(u"<div id=o style='opacity:0;background:#ff0000'><p id=c>x</p></div><div id=v "
             u"style='opacity:0.001;background:#ff0000'></div>");
  PlaceBox(p.D.ById(u"o"), 0, 0, 100, 50);
  PlaceBox(p.D.ById(u"v"), 0, 0, 100, 50);
  EXPECT_EQ(p.Draw(u"o"), "");
  EXPECT_TRUE(p.D.ById(u"o")->HasFlag(efCompletelyDrawn));
  EXPECT_TRUE(p.D.ById(u"c")->HasFlag(efCompletelyDrawn));
  EXPECT_TRUE(Has(p.Draw(u"v"), "FillRectangle("));
  EXPECT_FALSE(p.D.ById(u"v")->HasFlag(efCompletelyDrawn));
}

TEST(BlockPainting, ShadowsAroundTheBackground) {
  TPainted p(u"<div id=in style='box-shadow:inset 2px 2px 4px #000;background:#ff0000'></div>"
             u"<div id=out style='box-shadow:2px 2px 4px #000;background:#ff0000'></div>"
             u"<div id=row style='box-shadow:2px 2px 4px #000;background:#ff0000'></div>");
  for (const char16_t* id : {u"in", u"out", u"row"}) PlaceBox(p.D.ById(id), 10, 10, 50, 30);
  p.D.ById(u"row")->BaseStyle()->FDisplay = dsTableRow;  // no table model lays rows out yet
  const std::string in = p.Draw(u"in");
  ASSERT_TRUE(Has(in, "DrawShadow(")) << in;
  EXPECT_LT(in.find("FillRectangle(brush #ffff0000"), in.find("DrawShadow(")) << in;
  const std::string out = p.Draw(u"out");
  ASSERT_TRUE(Has(out, "FillRectangle(brush #ffff0000")) << out;
  EXPECT_LT(out.find("DrawShadow("), out.find("FillRectangle(brush #ffff0000")) << out;
  // Table rows get neither.
  const std::string row = p.Draw(u"row");
  EXPECT_FALSE(Has(row, "DrawShadow(") || Has(row, "#ffff0000")) << row;
}

TEST(BlockPainting, Outlines) {
  TPainted p(u"<div id=o style='outline:2px solid #00ff00;outline-offset:3px'></div>"
             u"<div id=d style='outline:2px double #00ff00'></div>"
             u"<div id=r style='outline:1px dashed #00ff00;border-radius:4px'></div>");
  for (const char16_t* id : {u"o", u"d", u"r"}) PlaceBox(p.D.ById(id), 10, 10, 50, 30);
  const std::string o = p.Draw(u"o");
  EXPECT_TRUE(Has(o, "DrawRectangle(pen #ff00ff00 w2, 7 7 56 36)")) << o;
  const std::string d = p.Draw(u"d");
  EXPECT_TRUE(Has(d, "DrawRectangle(pen #ff00ff00 w2, 10 10 50 30)")) << d;
  const std::string r = p.Draw(u"r");
  EXPECT_TRUE(Has(r, "RoundRect(pen #ff00ff00 w1 style1, (10,10,60,40), 4 4)")) << r;
  // The canvas's pen is left solid.
  EXPECT_EQ(p.Canvas.GetPen(0xFF000000u, 1)->Style(), hpsSolid);
}

TEST(BlockPainting, OverflowClips) {
  TPainted p(u"<div id=x style='overflow-x:hidden;padding:5px'><div id=c style='background:#0000ff'></div></div>"
             u"<div id=z style='overflow:hidden;height:0'><div id=c2 style='background:#0000ff'></div></div>");
  TElement* x = p.D.ById(u"x");
  PlaceBox(x, 0, 0, 100, 50);
  x->BorderLeft = x->BorderRight = 2;
  PlaceBox(p.D.ById(u"c"), 5, 5, 10, 10);
  const std::string log = p.Draw(u"x");
  // One axis hidden: the other spans a million pixels both ways.
  EXPECT_TRUE(Has(log, "IntersectClip((2,-1000000,98,1000000))")) << log;
  EXPECT_TRUE(Has(log, "FillRectangle(brush #ff0000ff")) << log;
  EXPECT_EQ(p.Canvas.StateStackIndex(), -1);
  // A clipping box of height 0 paints no contents on screen.
  PlaceBox(p.D.ById(u"z"), 0, 0, 100, 0);
  PlaceBox(p.D.ById(u"c2"), 5, 5, 10, 10);
  EXPECT_FALSE(Has(p.Draw(u"z"), "#ff0000ff"));
}

TEST(BlockPainting, ClipRectCutsAnAbsoluteBoxAndItsBackground) {
  // CSS 2 11.1.2: offsets from the border box's top left; auto is the box's own edge;
  // commas or spaces; a static box and a value that is no rect() are not cut.
  TPainted p(u"<div id=a style='position:absolute;background:#0000ff;clip:rect(0px,48px,48px,0px)'></div>"
             u"<div id=b style='position:absolute;background:#0000ff;clip:rect(5px auto auto 10px)'></div>"
             u"<div id=n style='position:absolute;background:#0000ff;clip:rect(0px,0px,0px,0px)'></div>"
             u"<div id=s style='background:#0000ff;clip:rect(0px,0px,0px,0px)'></div>"
             u"<div id=x style='position:absolute;background:#0000ff;clip:auto'></div>");
  for (const char16_t* id : {u"a", u"b", u"n", u"s", u"x"}) PlaceBox(p.D.ById(id), 10, 20, 96, 96);
  const std::string a = p.Draw(u"a");
  EXPECT_TRUE(Has(a, "SaveState\nIntersectClip((10,20,58,68))\nSetSmoothingMode(false)\nFillRectangle(brush #ff0000ff")) << a;
  const std::string b = p.Draw(u"b");
  EXPECT_TRUE(Has(b, "IntersectClip((20,25,106,116))")) << b;
  const std::string n = p.Draw(u"n");
  EXPECT_TRUE(Has(n, "IntersectClip((10,20,10,20))")) << n;
  EXPECT_FALSE(Has(p.Draw(u"s"), "IntersectClip")) << p.Draw(u"s");
  EXPECT_FALSE(Has(p.Draw(u"x"), "IntersectClip")) << p.Draw(u"x");
  EXPECT_EQ(p.Canvas.StateStackIndex(), -1);
}

TEST(BlockPainting, ZeroScalePaintsNothingAndRestoresThePageClip) {
  TPainted p(u"<div id=f style='position:fixed;transform:scale(0);background:#ff0000'></div>");
  THtDocument* d = p.D.Doc.get();
  d->Paged = true;
  d->FPageContentRect = {0, 0, 150, 150};
  PlaceBox(p.D.ById(u"f"), 0, 0, 100, 50);
  // The link target is recorded the first time; the page clip is undone.
  EXPECT_EQ(p.Draw(u"f"), "DrawLink((0,0,100,50), \"f\", true)\nSaveState\nIntersectClip((0,0,150,150))\nRestoreState\n");
  EXPECT_EQ(p.Canvas.StateStackIndex(), -1);
}

// A flow holding one text block at the given place of E's content box.
struct TOneLine {
  TOneLine(TElement* E, float Top, float Height) {
    E->EnsureSelfFlow();
    Block.E = E;
    Block.Flags.Include(trfText);
    Block.Left = 0;
    Block.Top = Top;
    Block.LogicalWidth = 50;
    Block.LogicalHeight = Height;
    E->SelfFlow->FirstBlocktoPrint = &Block;
    E->SelfFlow->LastBlocktoPrint = nullptr;
    Flow = E->SelfFlow.get();
  }
  ~TOneLine() {
    Flow->FirstBlocktoPrint = Flow->LastBlocktoPrint = Flow->FirstNonPrintedBlock = nullptr;
    Block.E = nullptr;
  }
  THtLineBlock Block;
  TFlow* Flow;
};

TEST(BlockPainting, RelativeBlockDropsOntoTheNextPage) {
  TPainted p(u"<div id=r style='position:relative;top:-40px;background:#ff0000'></div>"
             u"<div id=down style='position:relative;top:40px;background:#ff0000'></div>");
  THtDocument* d = p.D.Doc.get();
  d->Paged = true;
  d->Page = 1;
  d->FPageBottom = 200;
  TElement* r = p.D.ById(u"r");
  PlaceBox(r, 0, -60, 100, 100);
  {
    // Its first line ends just above the page top: 40 px lower it shows.
    TOneLine line(r, 20, 16);
    EXPECT_EQ(RelBlockDrop(r, THtDrawInfo()), 40);
    const std::string log = p.Draw(u"r");
    // Drawn 40 px lower (-20 to 80), then clamped to the page top.
    EXPECT_TRUE(Has(log, "FillRectangle(brush #ffff0000, 0 0 100 80)")) << log;
    // A line already in view needs no drop.
    line.Block.Top = 70;
    EXPECT_EQ(RelBlockDrop(r, THtDrawInfo()), 0);
  }
  // Before page 1, or on screen, nothing drops.
  d->Page = 0;
  {
    TOneLine line(r, 20, 16);
    EXPECT_EQ(RelBlockDrop(r, THtDrawInfo()), 0);
  }
  // A positive top whose last line falls below the page moves up by it.
  TElement* down = p.D.ById(u"down");
  PlaceBox(down, 0, 150, 100, 100);
  TOneLine line(down, 60, 16);  // 210 to 226: just below the page
  down->SelfFlow->ContentRect = {0, 0, 100, 100};
  EXPECT_EQ(RelBlockDownDrop(down, THtDrawInfo()), -40);
}

TEST(BlockPainting, CulledClippingBoxHoldsPagingBackOnePage) {
  TPainted p(u"<div id=c style='overflow:auto;background:#ff0000'><p>x</p></div>"
             u"<div id=h style='overflow:hidden;background:#ff0000'><p>x</p></div>");
  THtDocument* d = p.D.Doc.get();
  d->Paged = true;
  d->Page = 4;
  for (const char16_t* id : {u"c", u"h"}) {
    SCOPED_TRACE(ElementU8(id));
    TElement* c = p.D.ById(id);
    // Above the page and beside it: neither the box nor its column is in view.
    PlaceBox(c, 300, -400, 100, 100);
    TOneLine line(c, 0, 10);
    THtLineBlock last;
    c->SelfFlow->LastBlocktoPrint = &last;
    d->Page = 4;
    if (std::u16string_view(id) == u"h") {
      // The entry culls a box hidden both ways that is out of the page's column at once.
      EXPECT_EQ(p.Draw(id), "DrawLink((300,-400,400,-300), \"h\", true)\n");
      EXPECT_EQ(c->SelfFlow->CullSkippedPage, 0);
      // In the column but above the page: held back like a clipped block.
      PlaceBox(c, 0, -400, 100, 100);
    }
    const std::string first = p.Draw(id);
    EXPECT_FALSE(Has(first, "Fill")) << first;
    EXPECT_EQ(c->SelfFlow->CullSkippedPage, 7);
    EXPECT_EQ(c->SelfFlow->FirstNonPrintedBlock, nullptr);
    // On the next page its remaining lines count as printed.
    d->Page = 5;
    EXPECT_FALSE(Has(p.Draw(id), "Fill"));
    EXPECT_EQ(c->SelfFlow->FirstNonPrintedBlock, &last);
    EXPECT_EQ(c->SelfFlow->CullSkippedPage, 8);
    c->SelfFlow->LastBlocktoPrint = nullptr;
  }
}

TEST(BlockPainting, OpacityAndVisibilityHelpers) {
  TTestDocument d(u"<div id=o style='opacity:0.5'><span style='opacity:0.5'><b id=b>x</b></span>"
                  u"<div style='opacity:0.5'><u id=u>y</u></div></div>"
                  u"<div style='visibility:hidden'><p><span id=h>z</span></p></div>");
  TElement* o = d.ById(u"o");
  o->BaseStyle()->CalculatedOpacity = 0.5f;
  EXPECT_FLOAT_EQ(RunOpacity(o, d.ById(u"b")), 0.25f);
  EXPECT_FLOAT_EQ(RunOpacity(o, d.ById(u"u")), 0.5f);  // only inline ancestors count
  EXPECT_TRUE(IsInheritedHidden(d.ById(u"h")));
  EXPECT_FALSE(IsInheritedHidden(d.ById(u"b")));
}

// The targets recorded, in order: each call's name and the top of its rectangle.
std::vector<std::pair<std::string, float>> TargetsOf(const std::string& Log) {
  std::vector<std::pair<std::string, float>> out;
  static const std::regex kLink("DrawLink\\(\\([-0-9.]+,([-0-9.]+),[-0-9.]+,[-0-9.]+\\), \"([^\"]*)\", true\\)");
  for (auto it = std::sregex_iterator(Log.begin(), Log.end(), kLink); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[2].str(), std::stof((*it)[1].str())});
  return out;
}

// Laid out in a narrow box 100 px down, each anchor wraps over two lines and records one
// target per line at that line's top on the surface; a name equal to the id is not
// recorded twice.
TEST(BlockPainting, NamedTargetsOncePerLine) {
  TPainted p(u"<div style='padding-top:100px'><div style='width:40px;font:16px/20px sans-serif'>"
             u"<a id=same name=same>xxx yyy</a> <a id=one name=two>zzz www</a></div></div>");
  p.D.Doc->CalcSize(TRectF{0, 0, 200, 400});
  p.D.Doc->Paged = true;
  p.D.Doc->FPageBottom = 1000;
  const auto same = TargetsOf(p.Draw(u"same"));
  const auto two = TargetsOf(p.Draw(u"one"));
  ASSERT_EQ(same.size(), 2u);
  ASSERT_EQ(two.size(), 4u);
  const float top = same[0].second;
  EXPECT_GE(top, 100.0f);
  EXPECT_LT(top, 120.0f);
  const std::vector<std::pair<std::string, float>> expected{{"same", top}, {"same", top + 20}};
  EXPECT_EQ(same, expected);
  const std::vector<std::pair<std::string, float>> expectedTwo{
      {"one", top + 40}, {"two", top + 40}, {"one", top + 60}, {"two", top + 60}};
  EXPECT_EQ(two, expectedTwo);
  // Only the first time.
  EXPECT_FALSE(Has(p.Draw(u"one"), "DrawLink"));
}

// A target is an element's non-empty id, and an anchor's non-empty name.
TEST(BlockPainting, TargetsAreIdsAndAnchorNames) {
  TPainted p(u"<div id=w style='font:16px/20px sans-serif'><a name=only>x</a> <span id=sp name=no>y</span> "
             u"<a id='' name=nm>z</a> <b class=c>v</b> <a id=ia name=''>u</a> <i>t</i></div>");
  p.D.Doc->CalcSize(TRectF{0, 0, 200, 400});
  p.D.Doc->Paged = true;
  p.D.Doc->FPageBottom = 1000;
  std::vector<std::string> names;
  for (const auto& [name, top] : TargetsOf(p.Draw(u"w"))) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"w", "only", "sp", "nm", "ia"}));
}

TEST(BlockPainting, InlineBackgroundPerLine) {
  TPainted p(u"<p><span id=s style='background:rgba(255,0,0,0.5);border:2px solid #000'>a b c</span></p>");
  TElement* s = p.D.ById(u"s");
  PlaceBox(s, 10, 0, 40, 58);
  s->BorderLeft = s->BorderRight = s->BorderTop = s->BorderBottom = 2;
  s->LineBlocks.Clear();
  for (int32_t line = 0; line < 3; ++line) {
    THtLineBlock* b = s->LineBlocks.CreateBlock(s);
    b->Line = line;
    b->Left = 10;
    b->Top = float(line) * 20;
    b->LogicalWidth = 40;
    b->LogicalHeight = 18;
  }
  p.Canvas.TakeLog();
  THtDrawInfo di;
  di.CX = 5;
  s->FillBackground(di);
  const std::string log = p.Canvas.TakeLog();
  // Three rectangles, each inset by half the border.
  EXPECT_TRUE(Has(log, "FillRectangle(brush #80ff0000, 16 1 38 16)")) << log;
  EXPECT_TRUE(Has(log, "FillRectangle(brush #80ff0000, 16 21 38 16)")) << log;
  EXPECT_TRUE(Has(log, "FillRectangle(brush #80ff0000, 16 41 38 16)")) << log;
}

TEST(BlockPainting, BodyBackgroundCoversTheView) {
  TPainted p(u"<body style='background:#00ff00;margin:8px'><p>x</p></body>");
  TElement* body = p.D.Doc->BodyElement;
  PlaceBox(body, 0, 0, 200, 30);
  body->MarginLeft = body->MarginTop = body->MarginRight = 8;
  p.Canvas.TakeLog();
  body->FillBackground(THtDrawInfo());
  EXPECT_TRUE(Has(p.Canvas.TakeLog(), "Clear(#ff00ff00)"));
  // On pages it fills from the body's margins down to the page bottom.
  p.D.Doc->Paged = true;
  p.D.Doc->FPageBottom = 150;
  p.D.Doc->OuterRect = {0, 0, 200, 400};
  body->FillBackground(THtDrawInfo());
  const std::string log = p.Canvas.TakeLog();
  EXPECT_TRUE(Has(log, "FillRectangle(brush #ff00ff00, 8 8 184 142)")) << log;
}

TEST(BlockPainting, TextOverBackgroundClippedToText) {
  TTestDocument d(
      u"<div id=g style='background:linear-gradient(#ff0000, #ff0000);-webkit-background-clip:text'>"
      u"<span id=t style='color:rgba(0,0,255,0.5)'>x</span><span id=o style='color:#0000ff'>y</span></div>");
  PlaceBox(d.ById(u"g"), 0, 0, 100, 20);
  EXPECT_TRUE(BackgroundClippedToText(d.ById(u"g")));
  uint32_t c = 0;
  ASSERT_TRUE(AdjustedTextColor(d.ById(u"t"), c));
  EXPECT_EQ(c, 0xFF7F0080u);  // half blue over the gradient's red
  EXPECT_FALSE(AdjustedTextColor(d.ById(u"o"), c));  // opaque text keeps its colour
}

TEST(BlockPainting, BoundingRectThroughTheTransform) {
  TPainted p(u"<div id=r style='transform:rotate(90deg)'><i id=i>x</i></div>");
  TElement* r = p.D.ById(u"r");
  PlaceBox(r, 0, 0, 100, 50);
  ASSERT_TRUE(r->ApplyTransform(0, 0));
  const TRectF b = r->GetBoundingClientRect();
  EXPECT_NEAR(b.Left, 25, 1e-3f);
  EXPECT_NEAR(b.Top, -25, 1e-3f);
  EXPECT_NEAR(b.Right, 75, 1e-3f);
  EXPECT_NEAR(b.Bottom, 75, 1e-3f);
  // An untransformed child keeps no matrix of its own and reads its parent's.
  TElement* i = p.D.ById(u"i");
  PlaceBox(i, 0, 0, 10, 10);
  ASSERT_TRUE(i->ApplyTransform(0, 0));
  EXPECT_EQ(i->MJoint(), nullptr);
  EXPECT_NEAR(i->GetBoundingClientRect().Left, 65, 1e-3f);
  r->RestoreTransform();
}

TEST(BlockPainting, DesignerSelectionAndHandles) {
  TPainted p(u"<div id=z style='overflow:hidden'></div><div id=r style='resize:both;overflow:auto'></div>");
  THtDocument* d = p.D.Doc.get();
  d->HighlightCurrentBlock = true;
  d->EnableResize = true;
  TElement* z = p.D.ById(u"z");
  PlaceBox(z, 10, 10, 50, 0);
  z->SetFlag(efDesignerSelected, true);
  // Transparent: no marks at all.
  d->DesignerSelectionColor = 0x00FF0000u;
  EXPECT_EQ(p.Draw(u"z"), "");
  // A clipping box of height 0 paints nothing of its own, but its frame.
  d->DesignerSelectionColor = 0xFF0000FFu;
  EXPECT_EQ(p.Draw(u"z"), "GetPen(#800000ff, 1)\nSetSmoothingMode(false)\nDrawRectangle(pen #800000ff w1, 10 10 50 0)\n"
                          "  DrawPath(pen #800000ff w1, [M 10 10 L 60 10 L 60 10 L 10 10 L 10 10])\n"
                          "SetSmoothingMode(true)\n");
  TElement* r = p.D.ById(u"r");
  PlaceBox(r, 10, 10, 50, 40);
  r->SetFlag(efDesignerSelected, true);
  const std::string log = p.Draw(u"r");
  // Four side and four corner handles around a frame, no tint for a resizable box.
  size_t handles = 0;
  for (size_t at = log.find("FillRectangle(brush #50"); at != std::string::npos; at = log.find("FillRectangle(brush #50", at + 1))
    ++handles;
  EXPECT_EQ(handles, 8u) << log;
  EXPECT_FALSE(Has(log, "#100000ff")) << log;
  EXPECT_TRUE(Has(log, "FillRectangle(brush #50")) << log;
  // A dragged top-left handle moves the frame's top-left corner.
  d->SizingElement = r;
  d->SizingHandle = 1;
  d->FSizingUserWidth = 80;
  d->FSizingUserHeight = 60;
  const TRectF s = SizingRect(r);
  EXPECT_EQ(s.Left, -20);
  EXPECT_EQ(s.Top, -10);
  EXPECT_EQ(s.Right, 60);
  d->SizingElement = nullptr;
}

// In the designer grid a hovered table frames the cells that lack a border on some side;
// a cell of the table's selected column shows as selected instead.
TEST(BlockPainting, CellGridFrameAndSelectedColumn) {
  TPainted p(u"<table id=t><tr><td id=b style='border:1px solid'>x</td><td id=n>y</td></tr></table>");
  THtDocument* d = p.D.Doc.get();
  TElement* b = p.D.ById(u"b");
  TElement* n = p.D.ById(u"n");
  PlaceBox(b, 0, 0, 20, 20);
  PlaceBox(n, 20, 0, 20, 20);
  const std::string frame = "#a0e0e0ff";
  EXPECT_FALSE(Has(p.Draw(u"n"), frame));  // no designer grid
  d->DesignerGrid = true;
  EXPECT_FALSE(Has(p.Draw(u"n"), frame));  // the table is not hovered
  ASSERT_NE(HtAsTableCell(n), nullptr);
  ASSERT_NE(HtAsTableCell(n)->Table(), nullptr);
  ASSERT_EQ(HtAsTableCell(n)->Col, 1);
  p.D.ById(u"t")->BaseStyle()->CurrentPC |= CSSPseudoBit(pcHover);
  const std::string log = p.Draw(u"n");
  EXPECT_TRUE(Has(log, "DrawRectangle(pen " + frame + " w1, 19.5 -.5 21 21)")) << log;
  EXPECT_FALSE(Has(p.Draw(u"b"), frame));  // bordered on every side
  auto* table = static_cast<TTableElement*>(p.D.ById(u"t"));
  table->SelectedColumn = 1;
  d->DesignerSelectionColor = 0xFF0000FFu;
  d->HighlightCurrentBlock = true;
  const std::string selected = p.Draw(u"n");
  EXPECT_FALSE(Has(selected, frame)) << selected;
  EXPECT_TRUE(Has(selected, "FillRectangle(brush #100000ff, 21 1 18 18)")) << selected;
  EXPECT_FALSE(Has(p.Draw(u"b"), "#100000ff"));  // column 0 is not selected
}

// InView asks BoxInView at the element's own surface position: a box inside the
// 200 x 200 view is in view, one placed past it is not.
TEST(BlockPainting, InViewAtTheSurfacePosition) {
  TPainted p(u"<div id=a></div>");
  TElement* a = p.D.ById(u"a");
  PlaceBox(a, 10, 10, 30, 30);
  EXPECT_TRUE(a->InView());
  EXPECT_EQ(a->InView(), a->BoxInView(a->SurfaceLeft(), a->SurfaceTop()));
  PlaceBox(a, 500, 500, 30, 30);
  EXPECT_FALSE(a->InView());
}

}  // namespace
}  // namespace vyk::tests
