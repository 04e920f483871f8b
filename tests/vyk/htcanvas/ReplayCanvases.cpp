#include "tests/vyk/htcanvas/ReplayCanvases.h"

#include "vyk/htcanvas/CustomPath.h"

namespace tests {

using namespace vyk;

HT_BRUSH_CLASS_IMPL(TForeignBrush, THtBrush);
HT_PEN_CLASS_IMPL(TForeignPen, THtPen);
HT_FONT_CLASS_IMPL(TForeignFont, THtFont, THtFontClassInfo);
HT_CANVAS_CLASS_IMPL(TSameCanvas, TTestCanvas, TSameCanvasClass);
HT_CANVAS_CLASS_IMPL(TForeignCanvas, TTestCanvas, TForeignCanvasClass);

THtPathClass TSameCanvasClass::PathClass() const { return &THtCustomPath::ClassInfo; }

namespace {

std::string MeasureNote(const THtCanvas& Canvas, const THtFont* Font) {
  std::string s = std::string(" font ") + Font->ClassType()->ClassName;
  s += Canvas.MeasureFont ? std::string(" measured by ") + Canvas.MeasureFont->ClassType()->ClassName : "";
  return s + "\n";
}

}  // namespace

void TForeignCanvas::DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                int32_t AFirstChar, int32_t ALength) {
  TTestCanvas::DrawString(s, R, Font, TextStyle, AFirstChar, ALength);
  Log += MeasureNote(*this, Font);
}

void TForeignCanvas::DrawStringEx(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& TextStyle,
                                  std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke,
                                  int32_t AFirstChar, int32_t ALength) {
  TTestCanvas::DrawStringEx(s, R, Font, TextStyle, ASpacing, AFill, AStroke, AFirstChar, ALength);
  Log += MeasureNote(*this, Font);
}

THtCanvasScene ReplayScene() {
  THtCanvasScene scene;
  scene.Init({0, 0, 200, 200}, nullptr);
  return scene;
}

}  // namespace tests
