// THtPDFExport: the library's own "PDF" exporter. Each recorded page is played onto
// the canvas of a page of a TPDFDocument made for writing, which then writes the
// file. The office readers' start-up registers it; the export engine's start-up,
// which runs later, registers its own exporter under the same name over it.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htcanvas/PagedExporter.h"

namespace vyk {

class TPDFDocument;
class TPDFPage;

// The fonts written by name only: readers are expected to have them.
inline constexpr char16_t kPdfExportNotEmbeddedFonts[] =
    u"Arial\r\nCourier New\r\nGeorgia\r\nImpact\r\nLucida Console\r\nRoman\r\nSymbol\r\nSegoe UI\r\nTahoma\r\n"
    u"Times New Roman\r\nTrebuchet\r\nVerdana\r\nWingDings";

class THtPDFExport : public THtPagedExporter {
  HT_PAGED_EXPORTER_CLASS(THtPDFExport)
 public:
  THtPDFExport();
  ~THtPDFExport() override;

  static String FileFormat() { return u"PDF"; }

  void BeginDocument() override {}
  void EndDocument() override {}
  // Adds and draws the page whatever the base answers; false means the export's time
  // budget is spent, and the caller decides whether to go on.
  bool RenderPage(THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) override;
  void SavetoStream(platform::TStream& AStream) override;

  std::unique_ptr<TPDFDocument> Document;
  TPDFPage* CurrentPage = nullptr;
};

// Office start-up: "PDF" is this exporter until another registers over it.
void RegisterPDFExport();

}  // namespace vyk
