// THtMetaCanvasGDI: the recording canvas whose text measuring, fonts and drawing
// objects are the reference canvas's, so the widths a document is laid out with on it
// are the ones that reach its exported pages. Its pages (THtPageGDI) turn into enhanced
// metafiles by being played on the reference canvas, and it prints its pages through
// that canvas.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htcanvas/MetaCanvas.h"

namespace vyk {

class THtPageGDI : public THtPageMeta {
  HT_PAGE_CLASS(THtPageGDI)
 public:
  using THtPageMeta::THtPageMeta;
  ~THtPageGDI() override;

  // The page's metafile, made on the first call and kept with the page (the caller
  // does not free it). Raises what the replay raised; nothing is kept then.
  TObject* AsMetaFile() override;
  // The metafile's bytes.
  THtBytes AsMetaFileBytes() override;
  // The recorded pens drop their device pens; they make them again when next used.
  void ReleaseRecordedPens();

  std::unique_ptr<THtPageMetafile> MetaFile;
};

class THtMetaCanvasGDIClass : public THtMetaCanvasClassInfo {
 public:
  using THtMetaCanvasClassInfo::THtMetaCanvasClassInfo;

  // THtCanvasGDI, whatever the reference canvas setting says.
  THtCanvasClass RefCanvas() const override;
  THtPageClass PageClass() const override;
};

class THtMetaCanvasGDI : public THtMetaCanvas {
  HT_CANVAS_CLASS(THtMetaCanvasGDI, THtMetaCanvasGDIClass)
 public:
  // PrintDialog is a THtPrintDialog or none. True when a printer took pages.
  bool Print(void* PrintDialog, const String& Title) override;
};

}  // namespace vyk
