// Style sheet text to a searchable style sheet: ours beside litehtml's style-sheet parser
// on Bootstrap's style sheet as Debian installs it (libjs-bootstrap5, about 230 KB). All
// cases report bytes of the UTF-8 file per second, and the heap a parsed sheet holds at
// its peak per byte of the file and the heap blocks one parse takes.
//
// What each side does:
// - BM_CSSSheetParse: from UTF-16 text, TCSSStyleSheet::Parse: every rule read with its
//   selectors (weighed and filed into the id, tag, class, attribute and pseudo-class
//   maps), every declaration checked and decoded, shorthands compiled into longhands,
//   @media preludes parsed into queries.
// - BM_CSSSheetParseFromUtf8: the same, with the conversion of the file's UTF-8 to
//   UTF-16 first.
// - BM_LitehtmlSheetParse: litehtml::css::parse_stylesheet (rules split, selectors and
//   declarations built, shorthands expanded, media lists parsed) followed by
//   sort_selectors, which puts its selectors in cascade order as our filing does.
//
// Both sides build the sheet from scratch and destroy it in every iteration. The work is
// not the same: litehtml (0.6) keeps each declaration as a text string in a map per rule
// and reads numbers, colours and keywords only when it computes styles, where ours
// tokenizes and decodes every value here and keeps every declaration as written (for
// the text form) and compiled into longhands (for the cascade; a longhand compiled to
// itself is the declared value). Ours does more.
#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>

#include <string>
#include <thread>

#include "bench/vyk/BootstrapSheet.h"
#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace {

using bench::HaveSheet;
using bench::SheetUtf8;

// The heap one more run of Parse takes, as counters. It runs on a thread of its own: the
// blocks a thread keeps from one sheet for the next would otherwise hide a sheet's memory.
template <class Fn>
void CountHeap(benchmark::State& State, Fn&& Parse) {
  bench::THeapUse use;
  std::thread([&] { use = bench::MeasureHeap(Parse); }).join();
  State.counters["peak_bytes_per_byte"] = static_cast<double>(use.Peak) / static_cast<double>(SheetUtf8().size());
  State.counters["heap_blocks"] = static_cast<double>(use.Allocations);
}

void BM_CSSSheetParse(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveSheet(state)) return;
  const platform::String text = platform::Utf8ToString(SheetUtf8());
  int32_t sections = 0;
  for (auto _ : state) {
    vyk::TCSSStyleSheet sheet;
    sheet.Parse(text);
    sections = sheet.Sections().Count();
    benchmark::DoNotOptimize(sections);
  }
  state.counters["rules"] = sections;
  CountHeap(state, [&] {
    vyk::TCSSStyleSheet sheet;
    sheet.Parse(text);
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SheetUtf8().size()));
}
BENCHMARK(BM_CSSSheetParse)->Unit(benchmark::kMillisecond);

void BM_CSSSheetParseFromUtf8(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveSheet(state)) return;
  for (auto _ : state) {
    vyk::TCSSStyleSheet sheet;
    sheet.Parse(platform::Utf8ToString(SheetUtf8()));
    benchmark::DoNotOptimize(sheet.Sections().Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SheetUtf8().size()));
}
BENCHMARK(BM_CSSSheetParseFromUtf8)->Unit(benchmark::kMillisecond);

void BM_LitehtmlSheetParse(benchmark::State& state) {
  if (!HaveSheet(state)) return;
  const std::string& text = SheetUtf8();
  size_t selectors = 0;
  for (auto _ : state) {
    litehtml::css sheet;
    sheet.parse_stylesheet(text.c_str(), "", nullptr, nullptr);
    sheet.sort_selectors();
    selectors = sheet.selectors().size();
    benchmark::DoNotOptimize(selectors);
  }
  state.counters["selectors"] = static_cast<double>(selectors);
  CountHeap(state, [&] {
    litehtml::css sheet;
    sheet.parse_stylesheet(text.c_str(), "", nullptr, nullptr);
    sheet.sort_selectors();
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LitehtmlSheetParse)->Unit(benchmark::kMillisecond);

}  // namespace
