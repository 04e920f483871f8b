// The second way of making pages: each page is drawn with ordinary desktop drawing
// calls on a metafile canvas. A finished page is kept as compressed enhanced metafiles
// in memory; saving (or flushing the page) replays them onto the PDF canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarnel/PdfDocument.h"
#include "tarnel/PdfPage.h"
#include "vyk/htutils/Geometry.h"

namespace platform::graphics {
class TGraphics;
}

namespace tarnel {

class TPdfDocumentGDI;
class TPdfMetaFileCanvas;

class TPdfPageGDI : public TPdfPage {
 public:
  explicit TPdfPageGDI(TPdfDocument* ADoc);
  ~TPdfPageGDI() override;

  // The drawing surface, opened on first use at the screen's resolution; none without
  // a document.
  platform::graphics::TGraphics* VCLCanvas();
  // Its size in pixels, opening it when needed.
  vyk::TPoint VCLCanvasSize();
  bool CanvasOpen() const { return fVCLCurrentCanvas != nullptr; }
  // Closes the surface and keeps what was drawn, compressed. Harmless when closed.
  void Finish();
  // Each time the surface was opened and drawn on, one compressed metafile.
  const std::vector<std::vector<uint8_t>>& MetaFiles() const { return fVCLMetaFileCompressed; }
  // The metafiles as they were drawn, one after the other.
  std::vector<std::vector<uint8_t>> ExpandedMetaFiles() const;

 private:
  std::vector<std::vector<uint8_t>> fVCLMetaFileCompressed;
  vyk::TPoint fVCLCanvasSize{};
  std::unique_ptr<TPdfMetaFileCanvas> fVCLCurrentCanvas;
};

class TPdfDocumentGDI : public TPdfDocument {
 public:
  explicit TPdfDocumentGDI(bool AUseOutlines = false, uint32_t ACodePage = 0, bool APDFA1 = false,
                           std::unique_ptr<TPdfEncryption> AEncryption = nullptr);

  // Finishes the page being drawn first; the new page's content is written at the end
  // unless it is flushed.
  TPdfPage* AddPage() override;
  // The current page's drawing surface, or none.
  platform::graphics::TGraphics* VCLCanvas();
  vyk::TPoint VCLCanvasSize();

  // Replays every page's drawing and writes the file.
  void SaveToStream(platform::TStream& AStream, vyk::TDateTime ForceModDate = 0) override;
  // The page being drawn is replayed and written now, then what else is ready.
  void SaveToStreamDirectPageFlush(bool FlushCurrentPageNow = false) override;

  TPdfCanvasRenderMetaFileTextPositioning UseMetaFileTextPositioning() const { return fUseMetaFileTextPositioning; }
  void SetUseMetaFileTextPositioning(TPdfCanvasRenderMetaFileTextPositioning Value) {
    fUseMetaFileTextPositioning = Value;
  }
  TPdfCanvasRenderMetaFileTextClipping UseMetaFileTextClipping() const { return fUseMetaFileTextClipping; }
  void SetUseMetaFileTextClipping(TPdfCanvasRenderMetaFileTextClipping Value) { fUseMetaFileTextClipping = Value; }
  float KerningHScaleTop() const { return fKerningHScaleTop; }
  void SetKerningHScaleTop(float Value) { fKerningHScaleTop = Value; }
  float KerningHScaleBottom() const { return fKerningHScaleBottom; }
  void SetKerningHScaleBottom(float Value) { fKerningHScaleBottom = Value; }

 private:
  TPdfPageGDI* CurrentPageGDI() const;
  // Replays the metafile onto Page with the document's settings.
  void Replay(TPdfPageGDI& Page, std::span<const uint8_t> MetaFile);

  TPdfCanvasRenderMetaFileTextPositioning fUseMetaFileTextPositioning = tpSetTextJustification;
  TPdfCanvasRenderMetaFileTextClipping fUseMetaFileTextClipping = tcClipReference;
  float fKerningHScaleTop = 101.0f;
  float fKerningHScaleBottom = 99.0f;
};

}  // namespace tarnel
