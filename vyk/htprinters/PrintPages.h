// Printing paged documents: the pages of a source replayed one by one onto a canvas
// that draws on the current printer, in print order within the range the print
// dialog gives, disabled pages left out, the paper chosen from the document's page
// size and the orientation following each page's own.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"

namespace vyk {

using platform::String;

// What the printing needs of a paged document (a recording canvas and its pages).
class THtPrintSource {
 public:
  virtual ~THtPrintSource() = default;
  virtual int32_t PageCount() const = 0;
  // Page indexes in print order; empty: the pages in their own order.
  virtual std::vector<int32_t> PrintOrder() const { return {}; }
  virtual THtPage* Page(int32_t Index) const = 0;
  // The document's page set-up.
  virtual int32_t PageWidthPixels() const = 0;
  virtual int32_t PageHeightPixels() const = 0;
  virtual float PageWidthMM() const = 0;
  virtual float PageHeightMM() const = 0;
  // The document's fonts, none when it has no collection of its own.
  virtual THtFontCollection* FontCollection() const { return nullptr; }
  // Draws the page onto a canvas whose scene has begun.
  virtual void PlayPage(int32_t Index, THtCanvas& Canvas) = 0;
};

// The pages a recording canvas recorded, each played from its records.
class THtMetaCanvasPrintSource : public THtPrintSource {
 public:
  explicit THtMetaCanvasPrintSource(THtMetaCanvas& ACanvas) : FCanvas(ACanvas) {}

  int32_t PageCount() const override;
  std::vector<int32_t> PrintOrder() const override;
  THtPage* Page(int32_t Index) const override;
  int32_t PageWidthPixels() const override;
  int32_t PageHeightPixels() const override;
  float PageWidthMM() const override;
  float PageHeightMM() const override;
  THtFontCollection* FontCollection() const override;
  void PlayPage(int32_t Index, THtCanvas& Canvas) override;

 private:
  THtMetaCanvas& FCanvas;
};

// The print dialog: the pages it offers, what the user chose, and Execute, which
// shows it (false: cancelled).
struct THtPrintDialog {
  int32_t MinPage = 0;
  int32_t MaxPage = 0;
  int32_t FromPage = 0;
  int32_t ToPage = 0;
  int32_t Copies = 1;
  // The user chose a range of pages.
  bool PageRange = false;
  std::function<bool(THtPrintDialog&)> Execute;
};

// Readies a new canvas of a back end for a printer (the back end's own switches); the
// printing knows no back end, so each passes its own.
using THtPrintPreparation = void (*)(THtCanvas& Canvas);

// The pages printed on the current printer through a canvas of CanvasClass (the raster
// or the reference canvas), readied by Prepare when given; true when the printer took at least one job with pages:
// false when the dialog was cancelled, the printer did not start printing, there was
// no page to print or every job was refused. Dialog may be null; its Copies are
// printed as a job each.
bool HtPrintMeta(THtPrintDialog* Dialog, THtPrintSource& Source, const String& Title, THtCanvasClass CanvasClass,
                 THtPrintPreparation Prepare = nullptr);

}  // namespace vyk
