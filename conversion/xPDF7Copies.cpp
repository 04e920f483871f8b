// Image-only copies of documents: the selected document made non-searchable, and
// chosen pages extracted as images.
//
// Deliberately the pages the pack renders travel as 24-bit bitmaps, not as metafiles:
// the pack's metafile pages hold one bitmap each, so importing one (ImportEMFFromStream,
// which needs the document library's player) would only take the same pixels through
// the metafile converter, and without a registered image converter down to 256 colours.
#include <chrono>

#include "conversion/RangeSplit.h"
#include "conversion/xPDF.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"

namespace conversion {

using platform::StringToUtf8;

namespace {

int64_t TickMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TxPDF::MakeNonSearchable() {
  const int source = SelectedDocument();
  const int count = PageCount();
  const int64_t start = TickMs();
  TPdfEngineVerdict verdict = pevUnchecked;
  std::unique_ptr<TPdfiumDocument> pdfium;
  String copyName;
  int32_t pdfiumPages = 0, refused = 0;
  std::vector<uint8_t> stream;
  try {
    if (!FLoadedPdf.empty()) {
      try {
        verdict = ChoosePdfEngine(FLoadedPdf);
        if (verdict == pevPdfium) {
          copyName = ShadingCopyName();
          if (SaveToFile(StringToUtf8(copyName)) == 1)
            pdfium = std::make_unique<TPdfiumDocument>();
          else
            refused = 1;
        }
      } catch (const platform::Exception&) {
        verdict = pevUnchecked;
      }
    }
    const int target = NewDocument();
    SelectDocument(source);
    for (int i = 1; i <= count; ++i) {
      SelectDocument(source);
      SelectPage(i);
      const float w = static_cast<float>(PageWidth()), h = static_cast<float>(PageHeight());
      bool fromPdfium = false;
      if (pdfium) {
        fromPdfium = RenderPageToBmpStream(copyName, pdfium.get(), i, 300, stream);
        if (!fromPdfium) {
          refused = i;
          pdfium.reset();
        }
      }
      if (!fromPdfium) RenderPageToStream(300, i, platform::pdf::rtBmp, stream);
      SelectDocument(target);
      if (i > 1) NewPage();
      int id = AddImageFromStream(stream, 0);
      if (fromPdfium) {
        if (id != 0) {
          ++pdfiumPages;
        } else {
          refused = i;
          pdfium.reset();
          SelectDocument(source);
          RenderPageToStream(300, i, platform::pdf::rtBmp, stream);
          SelectDocument(target);
          id = AddImageFromStream(stream, 0);
        }
      }
      SelectPage(i);
      // The page takes its size first, so that the image lands inside it.
      SetPageDimensions(w, h);
      // Deliberately a page that could not be rendered stays blank: drawing the image
      // still selected would repeat an earlier page in its place.
      if (id != 0 && SelectImage(id) == 1) DrawImage(0, h, w, h);
    }
    SelectDocument(target);
    RemoveDocument(source);
  } catch (...) {
    pdfium.reset();
    DeleteShadingCopy(copyName);
    LogEngineDecision(u"MakeNonSearchable", u"", verdict, 1, count, pdfiumPages, refused, TickMs() - start);
    throw;
  }
  pdfium.reset();
  DeleteShadingCopy(copyName);
  LogEngineDecision(u"MakeNonSearchable", u"", verdict, 1, count, pdfiumPages, refused, TickMs() - start);
}

bool TxPDF::ExtractFilePagesEx2(const String& SourceFile, const String& Password, const String& DestFile,
                                const String& ExtractPages) {
  if (LoadFromFile(SourceFile, Password) != 1) return false;
  const int source = SelectedDocument();
  TRangeSplit split(PageCount());
  split.Analize(ExtractPages);
  TxPDF out;
  bool first = true;
  std::vector<uint8_t> stream;
  for (int p = 1; p <= PageCount(); ++p) {
    if (!split.Contains(p)) continue;
    SelectDocument(source);
    if (RenderPageToStream(150, p, platform::pdf::rtBmp, stream) != 1) return false;
    if (first)
      out.NewDocument();
    else
      out.NewPage();
    first = false;
    const int id = out.AddImageFromStream(stream, 0);
    if (id == 0) return false;
    out.SelectImage(id);
    // The image's size in pixels at 150 dpi, as points of the new page.
    const double w = out.ImageWidth(), h = out.ImageHeight();
    out.SetPageDimensions(w, h);
    out.DrawImage(0, h, w, h);
  }
  if (first) return false;
  return out.SaveToFile(StringToUtf8(DestFile)) == 1;
}

}  // namespace conversion
