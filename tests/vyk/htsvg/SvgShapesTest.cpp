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
  std::vector<std::string> Calls;
  void DrawArc(THtPen* Pen, float X, float Y, float w, float h, float StartAngle, float SweepAngle) override {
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
  template <class T>
  T* Shape(std::u16string_view Id) const {
    return dynamic_cast<T*>(ById(Id));
  }
};

// The calls painting Id makes on the raster canvas.
std::vector<std::string> PaintCalls(TShapeDocument& D, std::u16string_view Id) {
  ::tests::TGPSceneOf<TNotingCanvasGP> scene(200, 200);
  D.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  D.ById(Id)->Draw(nullptr, di);
  D.Doc->Surface = nullptr;
  return scene.Canvas.Calls;
}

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

}  // namespace
}  // namespace tests
}  // namespace vyk
