// The recording canvas of the second family (THtMetaCanvasDX): pages are recorded
// with this family's measuring and fonts, so right-to-left text is shaped and falls
// back as this family lays it out; its pages (THtPageDX) have no metafile form, and
// it prints them through the raster canvas's page printing. THtSVGCanvasDX is the SVG
// canvas measuring with this family.
#pragma once

#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/SVGCanvas.h"

namespace vyk {

class THtPageDX : public THtPageMeta {
  HT_PAGE_CLASS(THtPageDX)
 public:
  using THtPageMeta::THtPageMeta;
};

class THtMetaCanvasDXClass : public THtMetaCanvasClassInfo {
 public:
  using THtMetaCanvasClassInfo::THtMetaCanvasClassInfo;

  // THtCanvasDX, whatever the reference canvas setting says.
  THtCanvasClass RefCanvas() const override;
  THtPageClass PageClass() const override;
};

class THtMetaCanvasDX : public THtMetaCanvas {
  HT_CANVAS_CLASS(THtMetaCanvasDX, THtMetaCanvasDXClass)
 public:
  // PrintDialog is a THtPrintDialog or none. True when a printer took pages.
  bool Print(void* PrintDialog, const String& Title) override;
};

class THtSVGCanvasDXClass : public THtSVGCanvasClassInfo {
 public:
  using THtSVGCanvasClassInfo::THtSVGCanvasClassInfo;

  THtCanvasClass RefCanvas() const override;
};

class THtSVGCanvasDX : public THtSVGCanvas {
  HT_CANVAS_CLASS(THtSVGCanvasDX, THtSVGCanvasDXClass)
};

}  // namespace vyk
