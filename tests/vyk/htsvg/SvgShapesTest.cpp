// The rect, ellipse, circle and path elements: attributes, radii, boxes, painting calls
// and hit tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htsvg/SvgShapes.h"

namespace vyk {

// The raster canvas, noting which shape operations painting calls.
class TNotingCanvasGP : public THtCanvasGP {
 public:
  // Entries stand in call order, and each is noted before the call is forwarded to the base class,
  // so a test can compare the whole list and also catch a surplus call.
  std::vector<std::string> Calls;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override {
    // The sweep is noted in ten-thousandths of a degree with the rest cut off. A sweep just short
    // of a full turn then reads 3599999, where exactly 360 degrees would read 3600000.
    Calls.push_back("DrawArc " + std::to_string(int(SweepAngle * 10000)));
    THtCanvasGP::DrawArc(Pen, X, Y, w, h, StartAngle, SweepAngle);
  }
  void DrawEllipse(THtPen* Pen, float X, float Y, float w, float h) override {
    Calls.push_back("DrawEllipse");
    THtCanvasGP::DrawEllipse(Pen, X, Y, w, h);
  }
  void FillRectangle(THtBrush* Brush, float X, float Y, float w, float h) override {
    Calls.push_back("FillRectangle");
    THtCanvasGP::FillRectangle(Brush, X, Y, w, h);
  }
  void FillPath(THtBrush* Brush, THtPath* Path) override {
    Calls.push_back("FillPath");
    THtCanvasGP::FillPath(Brush, Path);
  }
  void DrawPath(THtPen* Pen, THtPath* Path) override {
    Calls.push_back("DrawPath");
    THtCanvasGP::DrawPath(Pen, Path);
  }
};

namespace tests {
namespace {

// A document on the raster canvas class, so that paths are of its path class.
struct TShapeDocument : TSvgDocument {
  explicit TShapeDocument(const std::string& Html)
      : TSvgDocument(Html, [](THtDocument& D) { D.CanvasClass = &THtCanvasGP::ClassInfo; }) {}
  // Gives null both for an id that is not in the document and for an element of another class, so
  // a null check on the result covers both mistakes.
  template <class T>
  T* Shape(std::u16string_view Id) const {
    return dynamic_cast<T*>(ById(Id));
  }
};

// The calls painting Id makes on the raster canvas.
std::vector<std::string> PaintCalls(TShapeDocument& D, std::u16string_view Id) {
  ::tests::TGPSceneOf<TNotingCanvasGP> scene(200, 200);
  // The scene's canvas reaches the element only through the document's Surface, as Draw itself is
  // given no canvas here. The scene lives on this function's stack, so Surface has to be cleared
  // before returning or it would point to a destroyed canvas.
  D.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  D.ById(Id)->Draw(nullptr, di);
  D.Doc->Surface = nullptr;
  return scene.Canvas.Calls;
}

// A single given radius serves both axes, and each radius is held to half of its side: rx=50 on a
// 40 by 20 rect gives 20 and 10. A negative radius counts as none, so rx=-2 leaves the corners
// square.
TEST(SvgRect, CornerRadii) {
  const struct {
    const char* Attrs;
    float RX, RY;
  } cases[] = {
      {"width=40 height=20 rx=5", 5, 5},       {"width=40 height=20 ry=4", 4, 4},
      {"width=40 height=20 rx=50", 20, 10},    {"width=40 height=20 rx=3 ry=6", 3, 6},
      {"width=40 height=20", 0, 0},            {"width=40 height=20 rx=-2", 0, 0},
  };
  for (const auto& c : cases) {
    TShapeDocument d(std::string("<svg width=100 height=100><rect id=r ") + c.Attrs + "></rect></svg>");
    auto* r = d.Shape<TSVGRectElement>(u"r");
    ASSERT_NE(r, nullptr) << c.Attrs;
    float rx, ry;
    r->RectRadii(r->Geometry(), rx, ry);
    EXPECT_FLOAT_EQ(rx, c.RX) << c.Attrs;
    EXPECT_FLOAT_EQ(ry, c.RY) << c.Attrs;
  }
}


// The declarations the element's attributes added (as presentational hints while parsing).
std::string Virtual(TElement* E) {
  // A declaration may sit in either string, so both are joined and a search finds it wherever it
  // was put.
  return platform::StringToUtf8(E->NodeRareData().FHintSelfStyle + E->NodeRareData().FVirtualSelfStyle);
}

// A calc() radius is handed on as a style declaration, while a plain number stays in the element's
// raw radius field and adds no declaration. Missing closing brackets are supplied on the way:
// 'calc(1px + (2px' lacks two and arrives as 'calc(1px + (2px))'.
TEST(SvgRect, CalcRadiusGoesToTheCssEngine) {
  TShapeDocument d("<svg width=100 height=100><rect id=a width=40 height=20 rx='calc(2px + 3px)'></rect>"
                   "<rect id=b width=40 height=20 ry='calc(1px + (2px'></rect><rect id=c width=40 height=20 rx=4>"
                   "</rect></svg>");
  auto* a = d.Shape<TSVGRectElement>(u"a");
  EXPECT_NE(Virtual(a).find("rx: calc(2px + 3px)"), std::string::npos) << Virtual(a);
  EXPECT_NE(Virtual(d.ById(u"b")).find("ry: calc(1px + (2px))"), std::string::npos) << Virtual(d.ById(u"b"));
  EXPECT_EQ(Virtual(d.ById(u"c")).find("rx"), std::string::npos);
  float rx, ry;
  // The computed 2px + 3px comes back as 5, and the missing ry copies it just as it does for a
  // plain number.
  a->RectRadii(a->Geometry(), rx, ry);
  EXPECT_FLOAT_EQ(rx, 5);
  EXPECT_FLOAT_EQ(ry, 5);
  EXPECT_FLOAT_EQ(d.Shape<TSVGRectElement>(u"c")->FRawRX, 4);
}

// The rect spans 10 to 110 across and 10 to 60 down, and a stroke of 10 reaches 5 to each side of
// the edge. The left band is therefore 5 to 15: x=7 and x=12 hit and x=4 misses. The middle at
// 60,35 hits only with a fill, and y=64 still lies within the lower band that ends at 65.
TEST(SvgRect, HitTestByStrokeBand) {
  TShapeDocument d("<svg width=200 height=200><rect id=s x=10 y=10 width=100 height=50 fill=none stroke=black "
                   "stroke-width=10></rect><rect id=f x=10 y=10 width=100 height=50 fill=red stroke=black "
                   "stroke-width=10></rect></svg>");
  const struct {
    const char16_t* Id;
    float X, Y;
    bool Hit;
  } cases[] = {{u"s", 7, 30, true},  {u"s", 12, 30, true}, {u"s", 60, 35, false}, {u"s", 4, 30, false},
               {u"f", 60, 35, true}, {u"f", 6, 30, true},  {u"f", 4, 30, false},  {u"f", 60, 64, true}};
  for (const auto& c : cases) {
    auto* r = d.Shape<TSVGRectElement>(c.Id);
    // No layout is run for the rect here, so its box is set by hand. It is the bare geometry
    // without the stroke, yet points in the outer half of the band must still hit.
    r->OuterRect = r->Geometry();
    EXPECT_EQ(r->ContainsPoint(c.X, c.Y, 0, 0, false, false), c.Hit) << c.X << "," << c.Y;
    // With the last argument set, each of these points misses, including those that have just hit.
    EXPECT_FALSE(r->ContainsPoint(c.X, c.Y, 0, 0, false, true));
  }
}

TEST(SvgEllipse, RadiiAndBoxes) {
  TShapeDocument d("<svg width=200 height=100><circle id=c cx=50 cy=40 r=10></circle>"
                   "<circle id=cr cx=50 cy=40 rx=10></circle><ellipse id=e cx=20 cy=30 rx=8></ellipse>"
                   "<ellipse id=p cx='50%' cy='50%' rx=10 ry=5></ellipse></svg>");
  auto* c = d.Shape<TSVGCircleElement>(u"c");
  ASSERT_NE(c, nullptr);
  TMeasure w;
  // A circle keeps its radius as the style's width, whether it was written as r or, as for the
  // second circle below, as rx.
  c->BaseStyle()->Width(w);
  EXPECT_FLOAT_EQ(w.PxF(), 10);
  // This sets the radii as well as the box, which is the centre plus and minus the radius: the
  // left edge is 50 - 10 = 40 and the bottom 40 + 10 = 50.
  c->CalcBoxes(nullptr);
  EXPECT_FLOAT_EQ(c->FRX, 10);
  EXPECT_FLOAT_EQ(c->FRY, 10);
  EXPECT_FLOAT_EQ(c->OuterRect.Left, 40);
  EXPECT_FLOAT_EQ(c->OuterRect.Bottom, 50);
  auto* cr = d.Shape<TSVGCircleElement>(u"cr");
  cr->BaseStyle()->Width(w);
  EXPECT_FLOAT_EQ(w.PxF(), 10);
  auto* e = d.Shape<TSVGEllipseElement>(u"e");
  e->CalcBoxes(nullptr);
  EXPECT_FLOAT_EQ(e->FRX, 8);
  EXPECT_FLOAT_EQ(e->FRY, 8);  // ry copies rx
  // A percentage centre is a share of the viewport in the clip geometry.
  THtCustomPath path(false);
  // Half of the 200 by 100 viewport puts the centre at 100,50. The bounds are compared with a
  // tolerance of 0.5 because the outline is made of curves.
  d.Shape<TSVGEllipseElement>(u"p")->AddToPath(&path);
  TRectF b;
  path.GetBounds(b, nullptr);
  EXPECT_NEAR((b.Left + b.Right) / 2, 100, 0.5);
  EXPECT_NEAR((b.Top + b.Bottom) / 2, 50, 0.5);
}

TEST(SvgEllipse, HitTests) {
  TShapeDocument d("<svg width=200 height=200><ellipse id=f cx=50 cy=50 rx=20 ry=10 fill=red></ellipse>"
                   "<ellipse id=s cx=50 cy=50 rx=20 ry=10 fill=none stroke=black stroke-width=4></ellipse>"
                   "<ellipse id=z cx=50 cy=50 rx=0 ry=0 fill=red></ellipse>"
                   "<ellipse id=zs cx=50 cy=50 rx=0 ry=0 fill=red stroke=black stroke-width=4></ellipse></svg>");
  const struct {
    const char16_t* Id;
    float X, Y;
    bool Hit;
  } cases[] = {{u"f", 50, 50, true},  {u"f", 69, 50, true},  {u"f", 68, 58, false}, {u"s", 50, 50, false},
               {u"s", 70, 50, true},  {u"s", 71, 50, true},  {u"s", 73, 50, false}, {u"z", 50, 50, false},
               {u"zs", 50, 50, true}, {u"zs", 51.5f, 51.5f, true}, {u"zs", 53, 50, false}};
  for (const auto& c : cases) {
    auto* e = d.Shape<TSVGEllipseElement>(c.Id);
    e->CalcBoxes(nullptr);
    EXPECT_EQ(e->ContainsPoint(c.X, c.Y, 0, 0, false, false), c.Hit)
        << platform::StringToUtf8(c.Id) << " " << c.X << "," << c.Y;
  }
}

// A dashed outline is drawn as an arc that stops just short of the full turn, a solid one as an
// ellipse. The lists hold one entry each, which also shows that fill=none causes no fill call.
TEST(SvgEllipse, DashedStrokeIsAnArc) {
  TShapeDocument d("<svg width=200 height=200><ellipse id=d cx=50 cy=50 rx=20 ry=10 fill=none stroke=black "
                   "stroke-dasharray='4 2'></ellipse><circle id=s cx=50 cy=50 r=20 fill=none stroke=black>"
                   "</circle></svg>");
  EXPECT_EQ(PaintCalls(d, u"d"), std::vector<std::string>{"DrawArc 3599999"});
  EXPECT_EQ(PaintCalls(d, u"s"), std::vector<std::string>{"DrawEllipse"});
}

TEST(SvgPath, FillRuleBuildsAndRebuilds) {
  TShapeDocument d("<svg width=200 height=200><path id=p fill-rule=evenodd d='M0 0 H50 V50 H0 Z'></path>"
                   "<path id=n d='M0 0 H50 V50 H0 Z'></path></svg>");
  auto* p = d.Shape<TSVGPathElement>(u"p");
  EXPECT_EQ(p->SvgStyle()->FillRule, frEvenOdd);
  // Building the path fixes the fill rule in it and records which rule was used, so that a later
  // change of style can be noticed.
  p->EnsurePath();
  EXPECT_EQ(p->FBuiltFillRule, frEvenOdd);
  EXPECT_FALSE(p->BasePath->FillModeWinding());
  EXPECT_TRUE(p->BasePath->EvenOdd());
  p->AddVirtualCSS(u"fill-rule: nonzero");
  // The test does not call EnsurePath again after this, so restyling itself has to bring the built
  // path in line with the new rule.
  d.Restyle();
  EXPECT_EQ(p->SvgStyle()->FillRule, frNonZero);
  EXPECT_EQ(p->FBuiltFillRule, frNonZero);
  EXPECT_TRUE(p->BasePath->FillModeWinding());
  auto* n = d.Shape<TSVGPathElement>(u"n");
  n->EnsurePath();
  EXPECT_EQ(n->FBuiltFillRule, frNonZero);
  EXPECT_FLOAT_EQ(n->OuterRect.Right, 50);
}

TEST(SvgPath, PaintingCalls) {
  TShapeDocument d("<svg width=200 height=200><path id=r d='M10 10 H60 V40 H10 Z' fill=red></path>"
                   "<path id=t d='M10 10 L60 10 L30 40 Z' fill=red></path>"
                   "<path id=l d='M10 10 H100' fill=red stroke=red stroke-width=4></path>"
                   "<path id=s d='M10 10 L60 10 L30 40 Z' fill=red stroke=red stroke-width=4></path>"
                   "<pattern id=pt width=4 height=4 patternUnits=userSpaceOnUse><rect width=2 height=2></rect>"
                   "</pattern><path id=eo fill-rule=evenodd fill='url(#pt)' d='M0 0 H50 V50 H0 Z M10 10 H20 V20 H10 Z'>"
                   "</path></svg>");
  // FIsRect is read only after the path has been built. The other paths are painted without this
  // call, so painting needs no preparation by its caller.
  d.Shape<TSVGPathElement>(u"r")->EnsurePath();
  EXPECT_TRUE(d.Shape<TSVGPathElement>(u"r")->FIsRect);
  EXPECT_EQ(PaintCalls(d, u"r"), std::vector<std::string>{"FillRectangle"});
  EXPECT_EQ(PaintCalls(d, u"t"), std::vector<std::string>{"FillPath"});
  // A straight path shows only its stroke, though it has the fill's colour.
  EXPECT_EQ(PaintCalls(d, u"l"), (std::vector<std::string>{"FillPath", "DrawPath"}));
  // A stroke of the fill's colour still reaches half its width beyond the fill.
  EXPECT_EQ(PaintCalls(d, u"s"), (std::vector<std::string>{"FillPath", "DrawPath"}));
  // An even-odd pattern fill of two sub-paths is left out.
  EXPECT_TRUE(PaintCalls(d, u"eo").empty());
}

TEST(SvgPath, HitTests) {
  TShapeDocument d("<svg width=200 height=200><path id=f d='M10 10 H50 V50 H10 Z' fill=red></path>"
                   "<path id=s d='M10 10 L100 10' fill=none stroke=black stroke-width=0.5></path></svg>");
  auto* s = d.Shape<TSVGPathElement>(u"s");
  // The tolerance is at least 2 wide.
  EXPECT_TRUE(s->ContainsPoint(50, 10.9f, 0, 0, false, false));
  // A width of 2 leaves 1 on either side of the line at y=10: 10.9 is 0.9 away and hits, 12.5 is
  // 2.5 away and misses.
  EXPECT_FALSE(s->ContainsPoint(50, 12.5f, 0, 0, false, false));
  EXPECT_FALSE(s->ContainsPoint(50, 30, 0, 0, false, true));
  auto* f = d.Shape<TSVGPathElement>(u"f");
  EXPECT_TRUE(f->ContainsPoint(20.2f, 20.2f, 0, 0, false, false));
  EXPECT_FALSE(f->ContainsPoint(60, 20, 0, 0, false, false));
  // This has to be the last question before the geometry is replaced, because its whole-pixel
  // point 10,10 is the one the cache must hold.
  EXPECT_TRUE(f->ContainsPoint(10.2f, 10.2f, 0, 0, false, false));
  // Without geometry a new point misses, but the same whole-pixel point answers from
  // the cache.
  f->BasePath.reset(d.Doc->GetCanvasClass()->PathClass()->Create(false));
  EXPECT_TRUE(f->ContainsPoint(10.4f, 10.4f, 0, 0, false, false));
  // Pixel 20,20 did hit earlier, but later questions have replaced it in the cache, so it is
  // tested afresh against the empty path.
  EXPECT_FALSE(f->ContainsPoint(20.4f, 20.4f, 0, 0, false, false));
}

TEST(SvgPath, Stats) {
  TShapeDocument d("<svg width=200 height=200><path id=p d='M0 0 L10 0 C 10 5 5 10 0 10 Z'></path></svg>");
  auto* p = d.Shape<TSVGPathElement>(u"p");
  TSVGStats unbuilt;
  p->GetStats(unbuilt);
  EXPECT_EQ(unbuilt.Primitives, 1);
  EXPECT_EQ(unbuilt.Paths, 1);
  EXPECT_EQ(unbuilt.Polygons, 0);
  // One point each for the move and the line, three for the curve and one for closing make 6. The
  // count taken before the path is built must equal the one taken afterwards.
  EXPECT_EQ(unbuilt.Points, 1 + 1 + 3 + 1);
  p->EnsurePath();
  TSVGStats built;
  p->GetStats(built);
  EXPECT_EQ(built.Points, unbuilt.Points);
}

TEST(SvgPath, AddsItselfToPathsOfAnyClass) {
  TShapeDocument d("<svg width=200 height=200><path id=p d='M10 10 H50 V50 H10 Z'></path></svg>");
  auto* p = d.Shape<TSVGPathElement>(u"p");
  // The recording path is of another class than the document's own paths, while the second target
  // below is of the same class. Both ways of adding must give the same outline.
  THtCustomPath record(false);
  p->AddToPath(&record);
  TRectF b;
  record.GetBounds(b, nullptr);
  EXPECT_FLOAT_EQ(b.Left, 10);
  EXPECT_FLOAT_EQ(b.Bottom, 50);
  std::unique_ptr<THtPath> same(THtCanvasGP::ClassInfo.PathClass()->Create(false));
  p->AddToPath(same.get());
  same->GetBounds(b, nullptr);
  EXPECT_FLOAT_EQ(b.Right, 50);
}

// The table is compared by the address of each ClassInfo, so a circle registered with the
// ellipse's class would fail here.
TEST(SvgShapes, Registered) {
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"rect"), &TSVGRectElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"ellipse"), &TSVGEllipseElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"circle"), &TSVGCircleElement::ClassInfo);
  EXPECT_EQ(ElementClassTable()->GetElementClass(u"path"), &TSVGPathElement::ClassInfo);
}

}  // namespace
}  // namespace tests
}  // namespace vyk
