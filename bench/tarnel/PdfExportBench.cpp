// The library's own PDF exporter (THtPDFExport) beside the export engine's
// (THtTarnelExport) on the same 50 recorded pages: each page a title, 40 lines of body
// text in two sizes, a bold line, a few filled and outlined boxes, a gradient band and a
// link. A run renders every page and writes the file to memory; counters: pages/s and
// the file's size (kB). The ratio of the two is the one the note reports.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Startup.h"
#include "tarnel/HtTarnelExport.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/Units.h"
#include "vyk/Units.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htoffice/pdf/PDFExport.h"

namespace {

using namespace vyk;

// Records one set of pages a single time through a canvas, then replays that recording into a
// fresh exporter in every timed iteration. Recorded() drives the preparation: it starts the units
// through StartBoth(), makes the fonts and lets DrawPage() fill the pages in order. Export() is
// shared by both benchmarks, so they differ in the exporter class alone and read the same page
// metas.
constexpr int kPages = 50;
// A4 in pixels at the 96 dpi given to BeginPaging: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 =
// 1122.5, rounded up.
constexpr int32_t kWidth = 794, kHeight = 1123;

void StartBoth() {
  // The initialiser of a static runs once, so later calls do not initialise the units again.
  static const bool started = [] {
    auto* list = new platform::StartupList();
    list->Add(vyk::StartupUnits());
    list->Add(tarnel::StartupUnits());
    list->Initialize();
    return true;
  }();
  (void)started;
}

struct TRecorded {
  THtFontCollection Fonts{&THtCanvas::ClassInfo, false};
  std::unique_ptr<THtMetaCanvas> Canvas = std::make_unique<THtMetaCanvas>();
  // i counts from 0 and must stay below kPages; the cast relies on GetPage handing out THtPageMeta
  // objects.
  THtMetaList& Page(int i) { return *static_cast<THtPageMeta*>(Canvas->GetPage(i))->Meta; }
};

void DrawPage(THtCanvas& C, int Page, THtFont* Title, THtFont* Body, THtFont* Small, THtFont* Bold) {
  THtTextStyle style;
  style.Color = 0xFF101010;
  C.DrawString(u"Chapter " + platform::Utf8ToString(std::to_string(Page + 1)) + u": recorded pages",
               TRectF{60, 50, 740, 80}, Title, style, 1, -1);
  for (int i = 0; i < 40; ++i) {
    THtFont* font = i % 8 == 7 ? Small : Body;
    // The last line (i = 39) spans 958 to 976, clear of the bold line at 1000.
    C.DrawString(u"The quick brown fox jumps over the lazy dog, and the page goes on with more words.",
                 TRectF{60, 100.f + i * 22, 740, 118.f + i * 22}, font, style, 1, -1);
  }
  C.DrawString(u"A bold line of emphasis", TRectF{60, 1000, 740, 1020}, Bold, style, 1, -1);
  for (int i = 0; i < 4; ++i) {
    // Left edges fall at 60, 230, 400 and 570, so the last box ends at 720, inside the right
    // margin of 740.
    C.FillRectangle(C.GetBrush(0xFFE0E8F0), 60.f + i * 170, 1030, 150, 30);
    C.DrawRectangle(C.GetPen(0xFF405060, 1), 60.f + i * 170, 1030, 150, 30);
  }
  THtBrush gradient(TRectF{0, 0, 680, 0}, 0, 0, 90, TRectF{60, 1070, 740, 1080});
  gradient.SetGradientColors({0, 1}, {0xFF2040C0, 0xFFC04020});
  C.FillRectangle(&gradient, 60, 1070, 680, 10);
  C.DrawLink(TRectF{60, 50, 400, 80}, u"https://example.org/chapter", false);
}

TRecorded& Recorded() {
  static TRecorded* pages = [] {
    StartBoth();
    HtRefCanvasClass = &THtCanvas::ClassInfo;
    auto* p = new TRecorded;
    THtFont* title = p->Fonts.GetFont(u"Arial", 24, {});
    THtFont* body = p->Fonts.GetFont(u"Times New Roman", 13, {});
    THtFont* small = p->Fonts.GetFont(u"DejaVu Sans", 10, {});
    THtFontStyles bold;
    bold.Include(hfsBold);
    THtFont* boldFont = p->Fonts.GetFont(u"Arial", 13, bold);
    p->Canvas->BeginPaging(210, 297, 96, coPortrait);
    for (int i = 0; i < kPages; ++i) {
      // Page 0 is drawn straight after BeginPaging; a NewPage there would shift the index that
      // Page(i) uses.
      if (i) p->Canvas->NewPage(coPortrait);
      DrawPage(*p->Canvas, i, title, body, small, boldFont);
    }
    p->Canvas->EndPaging();
    return p;
  }();
  return *pages;
}

template <class TExporter>
void Export(benchmark::State& State) {
  // Fetched ahead of the loop, which keeps start-up and recording out of the measured time.
  TRecorded& pages = Recorded();
  size_t size = 0;
  for (auto _ : State) {
    TExporter exporter;
    exporter.BeginDocument();
    for (int i = 0; i < kPages; ++i) exporter.RenderPage(&pages.Page(i), kWidth, kHeight);
    exporter.EndDocument();
    platform::TMemoryStream out;
    exporter.SavetoStream(out);
    size = static_cast<size_t>(out.Size());
  }
  // Pages over all iterations, divided by the elapsed time: 10 iterations in 2 s give 250.
  State.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(State.iterations()) * kPages, benchmark::Counter::kIsRate);
  State.counters["kB"] = static_cast<double>(size) / 1024;
}

void BM_OwnExporter(benchmark::State& State) { Export<THtPDFExport>(State); }
void BM_EngineExporter(benchmark::State& State) { Export<tarnel::THtTarnelExport>(State); }

BENCHMARK(BM_OwnExporter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineExporter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnExporter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineExporter)->Unit(benchmark::kMillisecond);

}  // namespace
