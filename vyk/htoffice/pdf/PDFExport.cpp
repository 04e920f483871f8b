/*
 * Builds one PDF document page by page: each RenderPage call appends a page and replays the
 * recorded drawing onto its canvas, and SavetoStream writes what has gathered so far, so it
 * belongs after the last page.
 */
#include "vyk/htoffice/pdf/PDFExport.h"

#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htpdf/PDFCanvas.h"

namespace vyk {

HT_PAGED_EXPORTER_CLASS_IMPL(THtPDFExport, THtPagedExporter);

THtPDFExport::THtPDFExport() : Document(TPDFDocument::CreateForExport()) {
  Document->FNotEmbeddedFonts = kPdfExportNotEmbeddedFonts;
}

THtPDFExport::~THtPDFExport() = default;

bool THtPDFExport::RenderPage(THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) {
  // The base class's answer is only passed back at the end; a false one does not keep the page out
  // of the document.
  const bool result = THtPagedExporter::RenderPage(AMeta, APageWidthPixels, APageHeightPixels);
  // Millimetres in single precision, as the page size is kept: 794 pixels are
  // 210.079 mm, which is 595.49999 points and rounds down.
  const auto width = static_cast<float>(APageWidthPixels * 25.4 / 96);
  const auto height = static_cast<float>(APageHeightPixels * 25.4 / 96);
  CurrentPage = Document->AddPage(width, height);
  THtPDFCanvas& canvas = *CurrentPage->Canvas;
  THtCanvasScene scene;
  // The scene is in pixels, unlike the millimetres given to AddPage.
  scene.Init(TRect{0, 0, APageWidthPixels, APageHeightPixels}, nullptr);
  scene.Scale = 1;
  canvas.BeginScene(scene);
  // Without a list the page stays in the document, with nothing played onto it.
  if (AMeta) AMeta->Play(&canvas, 1.0f);
  canvas.EndScene();
  return result;
}

void THtPDFExport::SavetoStream(platform::TStream& AStream) { Document->WritePDF(AStream); }

void RegisterPDFExport() { THtPagedExporter::RegisterExporter(THtPDFExport::FileFormat(), &THtPDFExport::ClassInfo); }

}  // namespace vyk
