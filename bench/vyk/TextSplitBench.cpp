// Text splitting beside ICU's line-break iterator on the same text: SplitString cuts
// the text into classified runs with their break hints; the iterator only walks the
// break opportunities of UAX #14. Both read every character once.
#include <benchmark/benchmark.h>

#include <unicode/ubrk.h>

#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/TextRun.h"

namespace {

// About 40 KB of mixed Latin, Cyrillic, numbers, punctuation and some CJK.
std::u16string SampleText() {
  const std::u16string paragraph =
      u"The quick brown fox, don't you know, jumps over 1,234.56 lazy dogs (well-known fact!) "
      u"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
      u"\u043C\u044F\u0433\u043A\u0438\u0445 \u0431\u0443\u043B\u043E\u043A. \u4E2D\u6587\u6587\u672C\u3002"
      u"See http://example.com/a?b=1\u2014or not.\r\n";
  std::u16string text;
  while (text.size() < 40000) text += paragraph;
  return text;
}

void BM_SplitString(benchmark::State& state) {
  bench::StartLibrary();
  const std::u16string text = SampleText();
  for (auto _ : state) {
    vyk::THtTextRuns runs;
    vyk::THtCanvas::ClassInfo.SplitString(text, &runs, &vyk::THtTextRun::ClassInfo, false);
    benchmark::DoNotOptimize(runs.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_SplitString);

void BM_IcuLineBreaks(benchmark::State& state) {
  const std::u16string text = SampleText();
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_LINE, "en", reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
    int32_t breaks = 0;
    for (int32_t p = ubrk_first(it); p != UBRK_DONE; p = ubrk_next(it)) ++breaks;
    ubrk_close(it);
    benchmark::DoNotOptimize(breaks);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_IcuLineBreaks);

}  // namespace
