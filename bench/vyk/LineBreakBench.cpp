// Breaking a long real document's text into lines 600 px wide: the text of the largest
// HTML manual (up to 1 MB) Debian installs under /usr/share/doc, its paragraphs kept as
// forced breaks. Ours: the flow's line breaker over the text element's line blocks
// (built once; every pass breaks, places and aligns every line, hanging spaces given
// back between passes as the own-block update does), text measured 8 px a character.
// Upper bound, not a peer: ICU's UAX #14 line-break iterator walking the same text,
// filling lines of 75 characters greedily at its break opportunities, which places
// nothing. Both report lines per second.
#include <benchmark/benchmark.h>

#include <unicode/ubrk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "bench/vyk/LibraryStartup.h"
#include "fuzz/TextRunsFuzzEntry.h"
#include "platform/rtl/String.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace {

constexpr uintmax_t kMaxFileBytes = 1024 * 1024;
constexpr float kWidth = 600;
// 600 px at 8 px a character.
constexpr int32_t kLineChars = 75;

// The text of the markup: tags dropped, block ends as line feeds, a few entities.
std::u16string TextOf(const std::string& Html) {
  std::string out;
  out.reserve(Html.size());
  for (size_t i = 0; i < Html.size();) {
    if (Html[i] == '<') {
      const size_t end = Html.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = Html.substr(i + 1, std::min<size_t>(end - i - 1, 8));
      std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      for (const char* block : {"/p", "br", "/li", "/h", "/pre", "/div", "/tr", "/dt", "/dd"})
        if (tag.rfind(block, 0) == 0) {
          out += '\n';
          break;
        }
      i = end + 1;
    } else if (Html[i] == '&') {
      const size_t end = Html.find(';', i);
      const std::string name = end == std::string::npos ? "" : Html.substr(i + 1, end - i - 1);
      const char* shown = name == "lt" ? "<" : name == "gt" ? ">" : name == "amp" ? "&" : name == "quot" ? "\"" : " ";
      out += shown;
      i = end == std::string::npos || end - i > 10 ? i + 1 : end + 1;
    } else {
      out += Html[i++];
    }
  }
  // One line feed between paragraphs: a run of them is a single forced break in the
  // text runs, and the iterator should see the same breaks.
  std::string folded;
  folded.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    folded += out[i];
    if (out[i] == '\n')
      while (i + 1 < out.size() && (out[i + 1] == '\n' || out[i + 1] == ' ' || out[i + 1] == '\t' || out[i + 1] == '\r'))
        ++i;
  }
  return platform::Utf8ToString(folded);
}

const std::u16string& ManualText() {
  static const std::u16string text = [] {
    namespace fs = std::filesystem;
    fs::path best;
    uintmax_t bestSize = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      if (!it->is_regular_file(ec) || (p.extension() != ".html" && p.extension() != ".htm")) continue;
      const uintmax_t size = fs::file_size(p, ec);
      if (!ec && size <= kMaxFileBytes && (size > bestSize || (size == bestSize && p < best))) {
        best = p;
        bestSize = size;
      }
    }
    if (best.empty()) return std::u16string();
    std::ifstream in(best, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return TextOf(s.str());
  }();
  return text;
}

// The manual's text as one pre-line paragraph, its boxes built once.
struct TParagraph {
  vyk::THtFontCollection Fonts{&fuzz::FixedPitchCanvasClass, false};
  std::unique_ptr<vyk::THtDocument> Doc = std::make_unique<vyk::THtDocument>();
  vyk::TElement* Owner = nullptr;
  vyk::TFlow* Flow = nullptr;

  explicit TParagraph(const std::u16string& Text) {
    using namespace vyk;
    Doc->CanvasClass = &fuzz::FixedPitchCanvasClass;
    Doc->FontCollection = &Fonts;
    Doc->Parse(u"<div style='white-space:pre-line'>x</div>");
    for (THtNode* n = Doc.get(); n && !Owner; n = n->NextNode())
      if (n->Tag() == u"div") Owner = TElement::From(n);
    TTextElement* t = HtAsTextElement(Owner->ChildNodes(0));
    t->SetContent(Text);
    Owner->EnsureSelfFlow();
    Flow = Owner->SelfFlow.get();
    Flow->Reset();
    t->CalcBoxes(Flow);
    Flow->UpdateMinMax();
    Owner->InnerWidth = kWidth;
  }

  // One pass; the number of lines.
  int64_t Break() {
    for (vyk::THtLineBlock* r = Flow->FirstBlock; r; r = r->NextBlock()) {
      if (r->LogicalWidth < 0) r->LogicalWidth = -r->LogicalWidth;
      r->HangMark = false;
    }
    Flow->Line = 0;
    Flow->Lines.assign(1, vyk::THtLineInfo());
    Flow->FirstNonPrintedBlock = Flow->FirstBlock;
    Flow->StartY = 0;
    Flow->CalcLines();
    return Flow->LineCount();
  }
};

void BM_LineBreaker(benchmark::State& state) {
  bench::StartLibrary();
  const std::u16string& text = ManualText();
  if (text.empty()) {
    state.SkipWithError("no HTML manual under /usr/share/doc");
    return;
  }
  TParagraph p(text);
  int64_t lines = 0;
  for (auto _ : state) {
    lines = p.Break();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
  state.counters["lines/s"] = benchmark::Counter(double(lines * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * 2));
}
BENCHMARK(BM_LineBreaker)->Unit(benchmark::kMillisecond);

void BM_IcuLineBreakIterator(benchmark::State& state) {
  const std::u16string& text = ManualText();
  if (text.empty()) {
    state.SkipWithError("no HTML manual under /usr/share/doc");
    return;
  }
  int64_t lines = 0;
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_LINE, "en", reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
    lines = 1;
    int32_t lineStart = 0, last = 0;
    for (int32_t p = ubrk_next(it); p != UBRK_DONE; p = ubrk_next(it)) {
      if (p - lineStart > kLineChars && last > lineStart) {
        lineStart = last;
        ++lines;
      }
      if (ubrk_getRuleStatus(it) >= UBRK_LINE_HARD && p < int32_t(text.size())) {
        lineStart = p;
        ++lines;
      }
      last = p;
    }
    ubrk_close(it);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
  state.counters["lines/s"] = benchmark::Counter(double(lines * state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * 2));
}
BENCHMARK(BM_IcuLineBreakIterator)->Unit(benchmark::kMillisecond);

}  // namespace
