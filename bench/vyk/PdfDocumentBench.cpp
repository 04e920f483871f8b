// Opening the installed PDF manuals (tests/vyk/htoffice/pdf/PDFTestSupport.h) as
// documents and walking their pages and outlines, in this process from bytes already
// in memory:
//
//   Ours_Open   TPDFDocument: the header, the cross-reference chain, the catalog, the
//               page tree into the page list (each page measured, its Contents and
//               Resources resolved), the outline into the table of contents with its
//               destinations; then each page's size and resources read back.
//   Qpdf_Open   libqpdf on the same bytes: processMemoryFile, every page
//               (QPDFPageDocumentHelper::getAllPages) with its inherited MediaBox,
//               Contents and Resources, and the whole outline (QPDFOutlineDocumentHelper)
//               with each item's title and destination page.
//
// The goal reads side by side: Ours_Open no slower than Qpdf_Open on each file.
// Counters: pages and outline entries (the same on both sides), peak_MiB (the heap held
// at most during one run above the level before it) and allocations (per run).
#define POINTERHOLDER_TRANSITION 4  // qpdf: no PointerHolder compatibility
#include <benchmark/benchmark.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <filesystem>
#include <string>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/PdfManuals.h"
#include "bench/vyk/LibraryStartup.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace {

constexpr int kManualCount = bench::kPdfManualCount;

struct TWalk {
  int64_t Pages = 0;
  int64_t Entries = 0;
  double Area = 0;
};

TWalk OursOpen(const vyk::THtBytes& Data) {
  vyk::TPDFDocument doc;
  // Text mode: no image service is needed to read the structure.
  doc.TextMode = true;
  doc.LoadFromBytes(Data);
  TWalk walk;
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    const vyk::TPDFPage& page = *doc.Pages(i);
    walk.Area += static_cast<double>(page.Width) * page.Height;
    benchmark::DoNotOptimize(page.GetResources());
    ++walk.Pages;
  }
  for (const vyk::THtTOCRec& entry : doc.TOC) {
    benchmark::DoNotOptimize(entry.Link.size());
    ++walk.Entries;
  }
  return walk;
}

void WalkOutline(std::vector<QPDFOutlineObjectHelper> Items, TWalk& Walk) {
  for (QPDFOutlineObjectHelper& item : Items) {
    benchmark::DoNotOptimize(item.getTitle());
    benchmark::DoNotOptimize(item.getDestPage());
    ++Walk.Entries;
    WalkOutline(item.getKids(), Walk);
  }
}

TWalk QpdfOpen(const vyk::THtBytes& Data) {
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("manual", reinterpret_cast<const char*>(Data.data()), Data.size());
  TWalk walk;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
    const QPDFObjectHandle::Rectangle box = page.getAttribute("/MediaBox", false).getArrayAsRectangle();
    walk.Area += (box.urx - box.llx) * (box.ury - box.lly) * 16 / 9;
    benchmark::DoNotOptimize(page.getAttribute("/Resources", false));
    benchmark::DoNotOptimize(page.getObjectHandle().getKey("/Contents"));
    ++walk.Pages;
  }
  QPDFOutlineDocumentHelper outlines(q);
  WalkOutline(outlines.getTopLevelOutlines(), walk);
  return walk;
}

template <class Open>
void Measure(benchmark::State& state, Open&& F) {
  const int index = static_cast<int>(state.range(0));
  const auto data = bench::PdfManual(index);
  if (!data) {
    state.SkipWithError((std::string(tests::pdf::kPdfManuals[index]) + " is not installed").c_str());
    return;
  }
  bench::StartLibrary();
  TWalk walk;
  for (auto _ : state) {
    walk = F(*data);
    benchmark::DoNotOptimize(walk);
  }
  const bench::THeapUse heap = bench::MeasureHeap([&] { walk = F(*data); });
  state.SetLabel(std::filesystem::path(tests::pdf::kPdfManuals[index]).filename().string());
  state.counters["pages"] = static_cast<double>(walk.Pages);
  state.counters["entries"] = static_cast<double>(walk.Entries);
  state.counters["peak_MiB"] = static_cast<double>(heap.Peak) / (1 << 20);
  state.counters["allocations"] = static_cast<double>(heap.Allocations);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data->size()));
}

void BM_Ours_Open(benchmark::State& state) { Measure(state, OursOpen); }
void BM_Qpdf_Open(benchmark::State& state) { Measure(state, QpdfOpen); }

BENCHMARK(BM_Ours_Open)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qpdf_Open)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
