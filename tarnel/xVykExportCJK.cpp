// TxHtTarnelExportCJK: Han characters are shared by Chinese, Japanese and Korean, so
// the language is decided from the whole document before the first page is drawn;
// every page then falls back to the same families.
#include <algorithm>

#include "tarnel/PdfDocument.h"
#include "tarnel/ScriptFontLadder.h"
#include "tarnel/xVyk.h"
#include "vyk/htcanvas/MetaImageRecords.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htutils/UnitScan.h"

namespace tarnel {

HT_PAGED_EXPORTER_CLASS_IMPL(TxHtTarnelExportCJK, THtTarnelExport);

namespace {

bool DrawsPictures(const vyk::THtMetaList& List) {
  for (int32_t i = 0; i < List.Count(); ++i)
    if (const vyk::THtMetaCanvasRec* rec = List.GetRec(i); rec && rec->IsImage()) return true;
  return false;
}

}  // namespace

void TxHtTarnelExportCJK::BeginDocument() {
  THtTarnelExport::BeginDocument();
  FDeferred = true;
  FPages.clear();
  FCount = 0;
}

bool TxHtTarnelExportCJK::RenderPage(vyk::THtMetaList* AMeta, int32_t APageWidthPixels, int32_t APageHeightPixels) {
  if (!FDeferred) return THtTarnelExport::RenderPage(AMeta, APageWidthPixels, APageHeightPixels);
  if (size_t(FCount) == FPages.size()) FPages.resize(size_t(2) * size_t(FCount) + 16);
  FPages[size_t(FCount)] = {AMeta, APageWidthPixels, APageHeightPixels};
  ++FCount;
  return true;
}

String TxHtTarnelExportCJK::CollectWideText() const {
  // Enough text to tell the languages apart; a huge document decides on its first part.
  constexpr size_t kMaxChars = 0x100000;
  String text;
  for (int32_t p = 0; p < FCount; ++p) {
    const vyk::THtMetaList* list = FPages[size_t(p)].Meta;
    if (!list) continue;
    for (int32_t i = 0; i < list->Count(); ++i) {
      vyk::THtMetaCanvasRec* any = list->GetRec(i);
      if (!any || !any->IsText()) continue;
      auto* rec = static_cast<vyk::THtMetaTextRec*>(any);
      if (vyk::HtFirstUnitAbove(rec->Text, 0x10FF) == rec->Text.size()) continue;  // none at or above U+1100
      text += rec->Text;
      text += u' ';
    }
    if (text.size() >= kMaxChars) break;
  }
  return text;
}

void TxHtTarnelExportCJK::EndDocument() {
  try {
    if (FDeferred) {
      FDeferred = false;
      const TZvCJKHint hint = CJKHintOfText(CollectWideText());
      if (hint != zvHintNone && FPDF) FPDF->SetCJKHint(hint);
      for (int32_t p = 0; p < FCount; ++p) {
        const TxHtTarnelKeptPage& page = FPages[size_t(p)];
        // The page on which the time budget ran out is still drawn, and is the last.
        const bool more = THtTarnelExport::RenderPage(page.Meta, page.W, page.H);
        if (ReleaseDrawnPages && page.Meta && !DrawsPictures(*page.Meta)) page.Meta->Clear();
        if (!more) break;
      }
    }
  } catch (...) {
    FPages.clear();
    FCount = 0;
    THtTarnelExport::EndDocument();
    throw;
  }
  FPages.clear();
  FCount = 0;
  THtTarnelExport::EndDocument();
}

}  // namespace tarnel
