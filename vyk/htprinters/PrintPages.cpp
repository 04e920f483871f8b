#include "vyk/htprinters/PrintPages.h"

#include <algorithm>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printer.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htprinters/Printers.h"

namespace vyk {

using platform::print::TPrinter;

namespace {

constexpr float kPaperTolerance = 1;
// Device pages are laid out for 96 pixels an inch.
constexpr float kLayoutDPI = 96;
// A print dialog asking for more copies gets these.
constexpr int32_t kMaxCopies = 999;

// A canvas of the class, made ready for the printer by the back end's own preparation.
std::unique_ptr<THtCanvas> PrinterCanvas(THtCanvasClass Class, THtPrintPreparation Prepare, THtFontCollection* Fonts,
                                         std::unique_ptr<THtFontCollection>& Own) {
  std::unique_ptr<THtCanvas> canvas(Class->Create());
  if (Prepare) Prepare(*canvas);
  if (Fonts) {
    // The document's own fonts, copied into a collection of the printing canvas.
    Own.reset(Class->CreateFontCollection());
    Own->ImportFonts(Fonts);
    canvas->SetFontCollection(Own.get());
  }
  return canvas;
}

// Paper and orientation for the document's page set-up.
void ChoosePaper(const THtPrintSource& Source) {
  const bool landscape = Source.PageHeightPixels() < Source.PageWidthPixels();
  const float w = landscape ? Source.PageHeightMM() : Source.PageWidthMM();
  const float h = landscape ? Source.PageWidthMM() : Source.PageHeightMM();
  uint16_t id = 0;
  float pw = 0, ph = 0;
  if (THtPrinter::HasPaperSize(w, h, id, pw, ph, kPaperTolerance))
    THtPrinter::SetPaperSize(id);
  else if (THtPrinter::SupportsCustomPaperSize())
    THtPrinter::SetCustomPaperSize(w, h);
  THtPrinter::SetOrientation(landscape ? poLandscape : poPortrait);
}

// One copy of the pages from..to (1-based, of the print order): a job, and a new job
// wherever a page asks for another orientation. True when a printer took a job with
// pages; Stopped when a job could not begin.
bool PrintCopy(TPrinter& Printer, THtPrintSource& Source, const std::vector<int32_t>& Order, int32_t From, int32_t To,
               THtCanvas& Canvas, bool& Stopped) {
  if (!Printer.BeginDoc()) {
    Stopped = true;
    return false;
  }
  bool printedInJob = false;
  // Deliberately only pages a printer took count: a document without pages, or whose
  // jobs were refused, has not been printed.
  bool sent = false;
  try {
    for (int32_t i = std::max(From, 1) - 1; i <= To - 1; ++i) {
      const int32_t index = Order.empty() ? i : Order[static_cast<size_t>(i)];
      THtPage* page = index >= 0 && index < Source.PageCount() ? Source.Page(index) : nullptr;
      if (!page || page->Disabled) continue;
      const int16_t wanted = page->Orientation == coLandscape ? platform::print::kLandscape : platform::print::kPortrait;
      if (page->Orientation != coDefault && Printer.DeviceMode().Orientation != wanted) {
        // A new job in the page's orientation, which begins with this page.
        if (printedInJob)
          sent = Printer.EndDoc() || sent;
        else
          Printer.Abort();
        THtPrinter::SetOrientation(page->Orientation == coLandscape ? poLandscape : poPortrait);
        if (!Printer.BeginDoc()) {
          Stopped = true;
          return sent;
        }
        printedInJob = false;
      } else if (printedInJob) {
        Printer.NewPage();
      }
      THtCanvasScene scene;
      scene.Init({0, 0, Printer.PageWidth(), Printer.PageHeight()},
                 static_cast<platform::graphics::TPaintTarget*>(Printer.Canvas()));
      // The page's pixels onto the printer's: its own resolution to the printer's.
      const float pageDPI = page->DPI > 0 ? static_cast<float>(page->DPI) : kLayoutDPI;
      scene.Scale = static_cast<float>(Printer.LogPixels()) / pageDPI;
      Canvas.BeginScene(scene);
      Source.PlayPage(index, Canvas);
      Canvas.EndScene();
      printedInJob = true;
    }
  } catch (...) {
    if (printedInJob)
      Printer.EndDoc();
    else
      Printer.Abort();
    throw;
  }
  if (printedInJob)
    sent = Printer.EndDoc() || sent;
  else
    Printer.Abort();
  return sent;
}

}  // namespace

int32_t THtMetaCanvasPrintSource::PageCount() const { return FCanvas.PageCount(); }

std::vector<int32_t> THtMetaCanvasPrintSource::PrintOrder() const { return FCanvas.PrintOrder; }

THtPage* THtMetaCanvasPrintSource::Page(int32_t Index) const { return FCanvas.GetPage(Index); }

int32_t THtMetaCanvasPrintSource::PageWidthPixels() const { return FCanvas.PageWidthPixels(); }

int32_t THtMetaCanvasPrintSource::PageHeightPixels() const { return FCanvas.PageHeightPixels(); }

float THtMetaCanvasPrintSource::PageWidthMM() const { return FCanvas.PageWidthMM(); }

float THtMetaCanvasPrintSource::PageHeightMM() const { return FCanvas.PageHeightMM(); }

THtFontCollection* THtMetaCanvasPrintSource::FontCollection() const { return FCanvas.FontCollection(); }

void THtMetaCanvasPrintSource::PlayPage(int32_t Index, THtCanvas& Canvas) {
  if (auto* page = dynamic_cast<THtPageMeta*>(FCanvas.GetPage(Index)); page && page->Meta) page->Meta->Play(&Canvas, 1);
}

bool HtPrintMeta(THtPrintDialog* Dialog, THtPrintSource& Source, const String& Title, THtCanvasClass CanvasClass,
                 THtPrintPreparation Prepare) {
  const std::vector<int32_t> order = Source.PrintOrder();
  int32_t from = 1;
  int32_t to = order.empty() ? Source.PageCount() : static_cast<int32_t>(order.size());
  int32_t copies = 1;
  if (Dialog) {
    Dialog->MinPage = 1;
    Dialog->FromPage = 1;
    Dialog->MaxPage = to;
    Dialog->ToPage = to;
    if (!Dialog->Execute || !Dialog->Execute(*Dialog)) return false;
    if (Dialog->PageRange) {
      from = Dialog->FromPage;
      to = Dialog->ToPage;
    }
    copies = std::clamp(Dialog->Copies, 1, kMaxCopies);
  }
  TPrinter& printer = TPrinter::Current();
  printer.Title = Title.empty() ? String(u"Unnamed") : Title;
  to = std::min(to, order.empty() ? Source.PageCount() : static_cast<int32_t>(order.size()));
  std::unique_ptr<THtFontCollection> fonts;
  std::unique_ptr<THtCanvas> canvas = PrinterCanvas(CanvasClass, Prepare, Source.FontCollection(), fonts);
  bool sent = false;
  // A job per copy; a printer that cannot begin one ends the copies.
  for (; copies > 0; --copies) {
    // Each copy starts in the document's orientation, whatever its pages turned to.
    ChoosePaper(Source);
    bool stopped = false;
    sent = PrintCopy(printer, Source, order, from, to, *canvas, stopped) || sent;
    if (stopped) break;
  }
  return sent;
}

}  // namespace vyk
