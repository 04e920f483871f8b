// Laying out and paging a 10,000-row, 8-column table at A4 (210 x 297 mm, default
// margins) onto the recording canvas, text measured 8 px a character with 20 px lines
// (the fixed-pitch canvas class of the text fuzz target). Ours: the table's column
// measuring and width distribution once, then on every page the slice of rows that fits
// (each row's cells laid out, header repeated) and the page painted.
// No outside peer is installed for this, so the comparison is with the same text laid
// out and paged as plain blocks: one div a row holding the row's 8 texts, through the
// same line breaker and paging driver. It measures what the table machinery adds over
// ordinary block flow on the same words. Both report rows per second and pages.
// A second pair pages a clipped box of long preformatted rich text, in a table cell and
// in the body.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "fuzz/TextRunsFuzzEntry.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace {

constexpr int32_t kRows = 10000;
constexpr int32_t kCols = 8;

std::string CellText(int32_t R, int32_t C) { return "r" + std::to_string(R) + "c" + std::to_string(C); }

std::u16string TableMarkup() {
  std::string s = "<body><table><thead><tr>";
  for (int32_t c = 0; c < kCols; ++c) s += "<th>col" + std::to_string(c) + "</th>";
  s += "</tr></thead><tbody>";
  for (int32_t r = 0; r < kRows; ++r) {
    s += "<tr>";
    for (int32_t c = 0; c < kCols; ++c) s += "<td>" + CellText(r, c) + "</td>";
    s += "</tr>";
  }
  return platform::Utf8ToString(s + "</tbody></table></body>");
}

std::u16string BlockMarkup() {
  std::string s = "<body><div>";
  for (int32_t c = 0; c < kCols; ++c) s += "col" + std::to_string(c) + " ";
  s += "</div>";
  for (int32_t r = 0; r < kRows; ++r) {
    s += "<div>";
    for (int32_t c = 0; c < kCols; ++c) s += CellText(r, c) + " ";
    s += "</div>";
  }
  return platform::Utf8ToString(s + "</body>");
}

// Parses Markup and pages it at A4 once per iteration (the parse is not timed).
void PageAtA4(benchmark::State& State, const std::u16string& Markup) {
  bench::StartLibrary();
  int32_t pages = 0;
  for (auto _ : State) {
    State.PauseTiming();
    vyk::THtFontCollection fonts(&fuzz::FixedPitchCanvasClass, false);
    auto doc = std::make_unique<vyk::THtDocument>();
    doc->CanvasClass = &fuzz::FixedPitchCanvasClass;
    doc->FontCollection = &fonts;
    doc->Parse(Markup);
    vyk::THtMetaCanvas canvas;
    doc->Surface = &canvas;
    State.ResumeTiming();
    doc->GeneratePagesForPrint(210, 297, false, 0);
    pages = canvas.PageCount();
    State.PauseTiming();
    doc->Surface = nullptr;
    doc.reset();
    State.ResumeTiming();
  }
  State.counters["pages"] = double(pages);
  State.counters["rows/s"] = benchmark::Counter(double(kRows) * double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_Table10000x8PagedA4(benchmark::State& State) {
  static const std::u16string markup = TableMarkup();
  PageAtA4(State, markup);
}
BENCHMARK(BM_Table10000x8PagedA4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainBlocks10000PagedA4(benchmark::State& State) {
  static const std::u16string markup = BlockMarkup();
  PageAtA4(State, markup);
}
BENCHMARK(BM_PlainBlocks10000PagedA4)->Unit(benchmark::kMillisecond)->Iterations(3);

// A clipped box of long rich text, as sheets once wrote a cell's text cut at a band's
// edge: a div with a width, white-space: pre and overflow: hidden around 10,000 lines of
// two spans each. Inside a table cell the row goes on over some 180 pages; each page
// used to walk the whole row for pictures (quadratic in the lines). The same div in the
// body is the comparison.
std::u16string ClippedRichText() {
  std::string s = "<div style='width:300px; white-space:pre; overflow:hidden'>";
  for (int32_t i = 0; i < kRows; ++i)
    s += "<span style='color:#800000'>line " + std::to_string(i) + " </span><span style='font-weight:bold'>bold " +
         std::to_string(i) + "</span> tail\n";
  return platform::Utf8ToString(s + "</div>");
}

void BM_ClippedPreText10000LinesInACellPagedA4(benchmark::State& State) {
  static const std::u16string markup =
      u"<body><table style='table-layout:fixed; width:600px'><tr><td style='white-space:pre'>x</td>"
      u"<td style='white-space:pre'>" +
      ClippedRichText() + u"</td></tr></table></body>";
  PageAtA4(State, markup);
}
BENCHMARK(BM_ClippedPreText10000LinesInACellPagedA4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClippedPreText10000LinesPagedA4(benchmark::State& State) {
  static const std::u16string markup = u"<body>" + ClippedRichText() + u"</body>";
  PageAtA4(State, markup);
}
BENCHMARK(BM_ClippedPreText10000LinesPagedA4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
