// What the form element tests share: a document painting on the logging test canvas
// (10 units a character), and a canvas that also notes each string's colour.
#pragma once

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmldraw/element/ElementPaint.h"

namespace vyk::tests {

class TColorLogCanvas : public ::tests::TTestCanvas {
 public:
  void DrawString(const String& s, const TRectF& R, THtFont* Font, const THtTextStyle& Style, int32_t AFirstChar,
                  int32_t ALength) override {
    char color[16];
    std::snprintf(color, sizeof color, "#%08x", Style.Color);
    Log += std::string("color ") + color + (Style.RTL ? " rtl" : "") + "\n";
    TTestCanvas::DrawString(s, R, Font, Style, AFirstChar, ALength);
  }
};

// Markup laid out in a 400 x 300 view; Paged documents are styled as printed.
struct TFormDocument {
  explicit TFormDocument(const String& Html, bool Paged = false)
      : D(Html, [&](THtDocument& Doc) { Doc.Paged = Paged; }) {
    if (!Paged) D.Doc->CalcSize(400, 300);
    THtCanvasScene scene;
    scene.Init({0, 0, 400, 300}, &Canvas);
    Canvas.BeginScene(scene);
  }

  // The calls of painting E's inner content in its own layer, matrix queries left out.
  std::string Paint(TElement* E, float CX = 0, float CY = 0) {
    D.Doc->Surface = &Canvas;
    THtDrawInfo di;
    di.ZIndex = E->BaseStyle()->ZIndex;
    di.CX = CX;
    di.CY = CY;
    Canvas.TakeLog();
    E->DrawInnerElements(nullptr, di);
    D.Doc->Surface = nullptr;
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
  TColorLogCanvas Canvas;
};

inline bool Has(const std::string& Log, const std::string& Piece) { return Log.find(Piece) != std::string::npos; }

}  // namespace vyk::tests
