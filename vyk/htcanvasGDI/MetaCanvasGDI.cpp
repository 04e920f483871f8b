#include "vyk/htcanvasGDI/MetaCanvasGDI.h"

#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDI/PageMetafileGDI.h"
#include "vyk/htcanvasGDI/PenGDI.h"
#include "vyk/htprinters/PrintPages.h"

namespace vyk {

namespace {

// The pen a record strokes with, when it keeps one of its own.
THtPen* RecordedPen(THtMetaCanvasRec* Rec) {
  if (auto* r = dynamic_cast<THtMetaRectRec*>(Rec)) return r->Pen.get();
  if (auto* r = dynamic_cast<THtMetaPathRec*>(Rec)) return r->Pen.get();
  if (auto* r = dynamic_cast<THtMetaLineRec*>(Rec)) return r->Pen.get();
  if (auto* r = dynamic_cast<THtMetaEllipseRec*>(Rec)) return r->Pen.get();
  if (auto* r = dynamic_cast<THtMetaTextExRec*>(Rec)) return r->Stroke.get();
  return nullptr;
}

}  // namespace

// --- pages ---

HT_PAGE_CLASS_IMPL(THtPageGDI, THtPageMeta);

THtPageGDI::~THtPageGDI() = default;

TObject* THtPageGDI::AsMetaFile() {
  if (MetaFile) return MetaFile.get();
  const TPoint size = HtMetafileSize(WidthMM, HeightMM, DPI);
  // Deliberately kept only once the whole page has played: a metafile cut short by a
  // failure is not handed out later as if it were the page.
  auto metafile = std::make_unique<THtPageMetafile>();
  metafile->Width = size.X;
  metafile->Height = size.Y;
  THtMetaList* list = Meta.get();
  metafile->Bytes = HtPlayToMetafile(WidthMM, HeightMM, DPI, WidthPx, HeightPx, [list](THtCanvas& Canvas) {
    if (list) list->Play(&Canvas, 1);
  });
  MetaFile = std::move(metafile);
  // Many pages turned into metafiles would otherwise keep a device pen per stroke.
  ReleaseRecordedPens();
  return MetaFile.get();
}

THtBytes THtPageGDI::AsMetaFileBytes() {
  AsMetaFile();
  return THtBytes(MetaFile->Bytes.begin(), MetaFile->Bytes.end());
}

void THtPageGDI::ReleaseRecordedPens() {
  if (!Meta) return;
  for (int32_t i = 0; i < Meta->Count(); ++i)
    if (auto* pen = dynamic_cast<THtPenGDI*>(RecordedPen(Meta->GetRec(i)))) pen->ReleaseHandle();
}

// --- class-level operations ---

THtCanvasClass THtMetaCanvasGDIClass::RefCanvas() const { return &THtCanvasGDI::ClassInfo; }

THtPageClass THtMetaCanvasGDIClass::PageClass() const { return &THtPageGDI::ClassInfo; }

// --- the canvas ---

HT_CANVAS_CLASS_IMPL(THtMetaCanvasGDI, THtMetaCanvas, THtMetaCanvasGDIClass);

bool THtMetaCanvasGDI::Print(void* PrintDialog, const String& Title) {
  THtMetaCanvasPrintSource source(*this);
  return HtPrintMeta(static_cast<THtPrintDialog*>(PrintDialog), source, Title, &THtCanvasGDI::ClassInfo,
                     &THtCanvasGDI::PrepareForPrinter);
}

}  // namespace vyk
