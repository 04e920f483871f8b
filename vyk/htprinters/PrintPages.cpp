#include "vyk/htprinters/PrintPages.h"

#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/print/Printer.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htprinters/Printers.h"

namespace vyk {

using platform::print::TPrinter;

namespace {

constexpr float kPaperTolerance = 1;
// Device pages are laid out for 96 pixels an inch.
constexpr float kLayoutDPI = 96;

// A canvas of the class made ready for the printer: the raster canvas prints, the
// reference canvas draws plainly (no anti-aliased road) on a device that may not blend.
std::unique_ptr<THtCanvas> PrinterCanvas(THtCanvasClass Class, THtFontCollection* Fonts,
                                         std::unique_ptr<THtFontCollection>& Own) {
  std::unique_ptr<THtCanvas> canvas(Class->Create());
  if (auto* gp = dynamic_cast<THtCanvasGP*>(canvas.get())) gp->SetPrinting(true);
  if (auto* gdi = dynamic_cast<THtCanvasGDI*>(canvas.get())) {
    gdi->FAllowGDIP = false;
    gdi->PrintMode = true;
  }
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

}  // namespace

bool HtPrintMeta(THtPrintDialog* Dialog, THtPrintSource& Source, const String& Title, THtCanvasClass CanvasClass) {
  const std::vector<int32_t> order = Source.PrintOrder();
  int32_t from = 1;
  int32_t to = order.empty() ? Source.PageCount() : static_cast<int32_t>(order.size());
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
  }
  ChoosePaper(Source);
  TPrinter& printer = TPrinter::Current();
  printer.Title = Title.empty() ? String(u"Unnamed") : Title;
  to = std::min(to, order.empty() ? Source.PageCount() : static_cast<int32_t>(order.size()));
  if (!printer.BeginDoc()) return false;
  std::unique_ptr<THtFontCollection> fonts;
  std::unique_ptr<THtCanvas> canvas = PrinterCanvas(CanvasClass, Source.FontCollection(), fonts);
  bool printedInJob = false;
  // Deliberately only pages a printer took count: a document without pages, or whose
  // jobs were refused, has not been printed.
  bool sent = false;
  try {
    for (int32_t i = std::max(from, 1) - 1; i <= to - 1; ++i) {
      const int32_t index = order.empty() ? i : order[static_cast<size_t>(i)];
      THtPage* page = index >= 0 && index < Source.PageCount() ? Source.Page(index) : nullptr;
      if (!page || page->Disabled) continue;
      const int16_t wanted = page->Orientation == coLandscape ? platform::print::kLandscape : platform::print::kPortrait;
      if (page->Orientation != coDefault && printer.DeviceMode().Orientation != wanted) {
        // A new job in the page's orientation, which begins with this page.
        if (printedInJob)
          sent = printer.EndDoc() || sent;
        else
          printer.Abort();
        THtPrinter::SetOrientation(page->Orientation == coLandscape ? poLandscape : poPortrait);
        if (!printer.BeginDoc()) return sent;
        printedInJob = false;
      } else if (printedInJob) {
        printer.NewPage();
      }
      THtCanvasScene scene;
      scene.Init({0, 0, printer.PageWidth(), printer.PageHeight()},
                 static_cast<platform::graphics::TPaintTarget*>(printer.Canvas()));
      // The page's pixels onto the printer's: its own resolution to the printer's.
      const float pageDPI = page->DPI > 0 ? static_cast<float>(page->DPI) : kLayoutDPI;
      scene.Scale = static_cast<float>(printer.LogPixels()) / pageDPI;
      canvas->BeginScene(scene);
      Source.PlayPage(index, *canvas);
      canvas->EndScene();
      printedInJob = true;
    }
  } catch (...) {
    if (printedInJob)
      printer.EndDoc();
    else
      printer.Abort();
    throw;
  }
  if (printedInJob)
    sent = printer.EndDoc() || sent;
  else
    printer.Abort();
  return sent;
}

}  // namespace vyk
