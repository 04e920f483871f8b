// CSS text to tokens: our tokenizer over Bootstrap's style sheet as Debian installs it
// (libjs-bootstrap5, about 230 KB), beside litehtml's style-sheet parser on the same
// text. All cases report bytes of the UTF-8 file per second.
//
// What each side does:
// - BM_CSSTokenize: from UTF-16 text, every token with its value and unit, kept in an
//   array (spaces skipped) as the parser keeps them.
// - BM_CSSTokenizeFromUtf8: the same, with the conversion of the file's UTF-8 to UTF-16
//   that every style sheet read from a file pays first.
// - BM_LitehtmlParseStylesheet: litehtml has no separate tokenizer; its parser splits the
//   text into rules and builds selectors and declarations from it. That is more work than
//   tokenizing, so its figure bounds its tokenizing speed from below.
#include <benchmark/benchmark.h>
#include <litehtml/litehtml.h>

#include <string>

#include "bench/vyk/BootstrapSheet.h"
#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace {

using bench::HaveSheet;
using bench::SheetUtf8;

const platform::String& SheetUtf16() {
  static const platform::String text = platform::Utf8ToString(SheetUtf8());
  return text;
}

size_t Tokenize(const platform::String& Text, vyk::TCSSTokens& Tokens) {
  Tokens.clear();
  vyk::TCSSTokenizer t(Text, true);
  while (t.Next())
    if (t.Token.CType != vyk::ctSpace) Tokens.push_back(t.Token);
  return Tokens.size();
}

void BM_CSSTokenize(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveSheet(state)) return;
  const platform::String& text = SheetUtf16();
  vyk::TCSSTokens tokens;
  for (auto _ : state) benchmark::DoNotOptimize(Tokenize(text, tokens));
  state.counters["tokens"] = static_cast<double>(tokens.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SheetUtf8().size()));
}
BENCHMARK(BM_CSSTokenize)->Unit(benchmark::kMillisecond);

void BM_CSSTokenizeFromUtf8(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveSheet(state)) return;
  vyk::TCSSTokens tokens;
  for (auto _ : state) benchmark::DoNotOptimize(Tokenize(platform::Utf8ToString(SheetUtf8()), tokens));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SheetUtf8().size()));
}
BENCHMARK(BM_CSSTokenizeFromUtf8)->Unit(benchmark::kMillisecond);

void BM_LitehtmlParseStylesheet(benchmark::State& state) {
  if (!HaveSheet(state)) return;
  const std::string& text = SheetUtf8();
  size_t selectors = 0;
  for (auto _ : state) {
    litehtml::css sheet;
    sheet.parse_stylesheet(text.c_str(), "", nullptr, nullptr);
    selectors = sheet.selectors().size();
    benchmark::DoNotOptimize(selectors);
  }
  state.counters["selectors"] = static_cast<double>(selectors);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LitehtmlParseStylesheet)->Unit(benchmark::kMillisecond);

}  // namespace
