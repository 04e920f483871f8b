// THtMetaCanvasGP: the raster canvas's recording canvas. Its pages are recorded pages,
// measured and answered through the raster canvas, and it prints them by playing each
// page's records onto the printer through a raster canvas.
#pragma once

#include "vyk/htcanvas/MetaCanvas.h"

namespace vyk {

struct THtPrintDialog;

class THtMetaCanvasGPClass : public THtMetaCanvasClassInfo {
 public:
  using THtMetaCanvasClassInfo::THtMetaCanvasClassInfo;

  // THtCanvasGP, whatever the reference canvas setting says.
  THtCanvasClass RefCanvas() const override;
  // THtPageMeta.
  THtPageClass PageClass() const override;
  // Source's pages in its print order and the dialog's range, on the current printer.
  bool PrintMeta(THtPrintDialog* PrintDialog, THtMetaCanvas& Source, const String& Title) const;
};

class THtMetaCanvasGP : public THtMetaCanvas {
  HT_CANVAS_CLASS(THtMetaCanvasGP, THtMetaCanvasGPClass)
 public:
  // PrintDialog is a THtPrintDialog or none. True when a printer took pages.
  bool Print(void* PrintDialog, const String& Title) override;
};

}  // namespace vyk
