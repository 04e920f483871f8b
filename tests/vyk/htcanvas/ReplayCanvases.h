// Target canvases for replaying recorded pages, both logging like the test canvas:
// one whose object classes are exactly those a recording of the base classes holds
// (brush, pen, record path, font), and a foreign one whose every object class differs.
#pragma once

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Font.h"

namespace tests {

class TForeignBrush : public vyk::THtBrush {
  HT_BRUSH_CLASS(TForeignBrush)
 public:
  using THtBrush::THtBrush;
};

class TForeignPen : public vyk::THtPen {
  HT_PEN_CLASS(TForeignPen)
 public:
  using THtPen::THtPen;
};

class TForeignFont : public vyk::THtFont {
  HT_FONT_CLASS(TForeignFont, vyk::THtFontClassInfo)
 public:
  using THtFont::THtFont;
};

// The base classes, with the record path as path class.
class TSameCanvasClass : public TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  vyk::THtPathClass PathClass() const override;
};

class TSameCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TSameCanvas, TSameCanvasClass)
};

// Foreign brushes, pens and fonts; the test path. DrawString also logs which font
// measures the text.
class TForeignCanvasClass : public TTestCanvasClass {
 public:
  using TTestCanvasClass::TTestCanvasClass;
  vyk::THtBrushClass BrushClass() const override { return &TForeignBrush::ClassInfo; }
  vyk::THtPenClass PenClass() const override { return &TForeignPen::ClassInfo; }
  vyk::THtFontClass FontClass() const override { return &TForeignFont::ClassInfo; }
};

class TForeignCanvas : public TTestCanvas {
  HT_CANVAS_CLASS(TForeignCanvas, TForeignCanvasClass)
 public:
  void DrawString(const String& s, const TRectF& R, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle,
                  int32_t AFirstChar, int32_t ALength) override;
  void DrawStringEx(const String& s, const TRectF& R, vyk::THtFont* Font, const vyk::THtTextStyle& TextStyle,
                    std::span<const float> ASpacing, THtBrush* AFill, THtPen* AStroke, int32_t AFirstChar,
                    int32_t ALength) override;
};

// Makes AClass the reference canvas class while it lives, then puts the old one back.
class TRefCanvasScope {
 public:
  explicit TRefCanvasScope(vyk::THtCanvasClass AClass) : FSaved(vyk::HtRefCanvasClass) {
    vyk::HtRefCanvasClass = AClass;
  }
  ~TRefCanvasScope() { vyk::HtRefCanvasClass = FSaved; }
  TRefCanvasScope(const TRefCanvasScope&) = delete;
  TRefCanvasScope& operator=(const TRefCanvasScope&) = delete;

 private:
  vyk::THtCanvasClass FSaved;
};

// A scene covering (0, 0, 200, 200) at scale 1.
vyk::THtCanvasScene ReplayScene();

}  // namespace tests
