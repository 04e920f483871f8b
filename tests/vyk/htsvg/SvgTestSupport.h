// Documents with inline SVG for the SVG element tests, and a stand-in rectangle that
// paints its box through the base element's fill and stroke operations (the shape
// classes come later; the stand-in is registered only while a test needs it).
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgElements.h"

namespace vyk {

class TTestSvgRect : public TSVGBaseElement {
  HT_NODE_CLASS(TTestSvgRect)

 public:
  void CalcBoxes(TFlow* Flow) override {
    TSVGBaseElement::CalcBoxes(Flow);
    const auto num = [&](std::u16string_view Name) {
      const String v = GetAttribute(Name);
      return v.empty() ? 0.f : std::stof(platform::StringToUtf8(v));
    };
    OuterRect = {num(u"x"), num(u"y"), num(u"x") + num(u"width"), num(u"y") + num(u"height")};
  }
  void BoxForUse() override { CalcBoxes(nullptr); }
  // Corner by corner: the path's own rectangle follows the pixel grid of its canvas.
  void AddToPath(THtPath* Path) override {
    const TRectF& r = OuterRect;
    Path->MoveTo(r.Left, r.Top);
    Path->LineTo(r.Right, r.Top);
    Path->LineTo(r.Right, r.Bottom);
    Path->LineTo(r.Left, r.Bottom);
    Path->CloseFigure();
  }
  void Draw(TFlow* Flow, const THtDrawInfo& DI) override {
    THtCanvas* c = Document ? Document->Surface : nullptr;
    if (!c) return;
    SetFlag(efDrawn, true);
    bool transformed = false;
    if (SvgStyle()->HasTransform()) {
      if (!ApplyTransform(DI.CX, DI.CY)) return;
      transformed = M().Flags != mfIdentity;
    }
    std::unique_ptr<THtPath> path(c->ClassType()->PathClass()->Create(false));
    AddToPath(path.get());
    path->EndPath();
    if (THtBrush* b = FillBrush(SvgStyle()->CalculatedOpacity, OuterRect)) {
      if (!FillImageBrushRect(b)) {
        b->FillRect = OuterRect;
        c->FillPath(b, path.get());
      }
    } else if (!SvgStyle()->FillUrl.empty()) {
      FillPatternRect(Flow, DI);
    }
    if (THtPen* p = StrokePen(SvgStyle()->CalculatedOpacity)) c->DrawPath(p, path.get());
    else StrokeWithGradient(OuterRect, path.get());
    if (transformed) RestoreTransform();
  }
};

namespace tests {

// Registers the stand-in rectangle for "rect" and gives the previous class back.
class TStandInRect {
 public:
  TStandInRect() : FOld(ElementClassTable()->GetElementClass(u"rect")) {
    RegisterElementClass(u"rect", &TTestSvgRect::ClassInfo);
  }
  ~TStandInRect() { RegisterElementClass(u"rect", FOld); }

 private:
  THtNodeClass FOld;
};

// A document of Html whose first svg root has styled and boxed its subtree.
struct TSvgDocument : TTestDocument {
  explicit TSvgDocument(const std::string& Html, const std::function<void(THtDocument&)>& Setup = {})
      : TTestDocument(String(Html.begin(), Html.end()), Setup) {
    if ((Root = static_cast<TSVGElement*>(ByTag(u"svg")))) Root->EnsureChildBoxes(nullptr);
  }
  TSVGBaseElement* Base(std::u16string_view Id) const { return dynamic_cast<TSVGBaseElement*>(ById(Id)); }
  TSVGElement* Root = nullptr;
};

// The same on the raster canvas class, so that paths are of its path class.
struct TGPSvgDocument : TSvgDocument {
  explicit TGPSvgDocument(const std::string& Html);
};

// The first svg root of a document made of Markup, drawn at its natural size on a white
// raster canvas; nil without an svg root. Dir, when not empty, receives NAME.png.
std::unique_ptr<platform::graphics::TSurface> PaintSvgMarkup(const String& Markup,
                                                             const std::function<void(THtDocument&)>& Setup = {},
                                                             const std::string& Dir = {}, const std::string& Name = {});

}  // namespace tests
}  // namespace vyk
