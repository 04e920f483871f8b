// The plain text of the installed PDF manuals (tests/vyk/htoffice/pdf/PDFTestSupport.h):
//
//   Ours_Text            TPDFDocument in text mode on bytes already in memory: the
//                        document loaded and AsText of every page.
//   Poppler_PageText     poppler-glib in this process on the same bytes: the document
//                        opened and poppler_page_get_text of every page.
//   Pdftotext_Process    pdftotext -enc UTF-8 as a whole process on the (unpacked) file,
//                        its text read from its output: start-up included.
//
// The goal reads side by side: Ours_Text no slower than Poppler_PageText on each file.
// Counters: pages and words (blank-separated) of the text each side gives.
#include <benchmark/benchmark.h>
#include <poppler.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "bench/vyk/PdfManuals.h"
#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace {

constexpr int kManualCount = bench::kPdfManualCount;

struct TText {
  int64_t Pages = 0;
  int64_t Words = 0;
};

int64_t WordCount(const std::string& Text) {
  std::istringstream in(Text);
  int64_t n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

void IgnoreWarning(const platform::String&) {}

TText OursText(const vyk::THtBytes& Data) {
  vyk::TPDFDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(Data);
  const std::string text = platform::StringToUtf8(doc.AsText(nullptr));
  return {doc.PageCount(), WordCount(text)};
}

TText PopplerText(const vyk::THtBytes& Data) {
  GBytes* bytes = g_bytes_new_static(Data.data(), Data.size());
  PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  TText result;
  std::string text;
  if (doc) {
    result.Pages = poppler_document_get_n_pages(doc);
    for (int i = 0; i < result.Pages; ++i) {
      PopplerPage* page = poppler_document_get_page(doc, i);
      if (!page) continue;
      if (char* t = poppler_page_get_text(page)) {
        text += t;
        text += '\n';
        g_free(t);
      }
      g_object_unref(page);
    }
    g_object_unref(doc);
  }
  g_bytes_unref(bytes);
  result.Words = WordCount(text);
  return result;
}

// The manual as a plain file pdftotext can open: unpacked once into the temporary folder.
std::filesystem::path PlainManual(int Index, const vyk::THtBytes& Data) {
  const std::filesystem::path source(tests::pdf::kPdfManuals[Index]);
  if (source.extension() != ".gz") return source;
  const std::filesystem::path plain = std::filesystem::temp_directory_path() / ("tessivo-bench-" + source.stem().string());
  if (!std::filesystem::exists(plain))
    std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  return plain;
}

TText PdftotextProcess(const std::filesystem::path& File) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdftotext -enc UTF-8 '" + File.string() + "' - 2>/dev/null").c_str(), "r"), pclose);
  if (pipe) {
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, n);
  }
  int64_t pages = 0;
  for (const char c : text) pages += c == '\f';
  return {pages, WordCount(text)};
}

template <class Run>
void Measure(benchmark::State& state, Run&& F) {
  const int index = static_cast<int>(state.range(0));
  const auto data = bench::PdfManual(index);
  if (!data) {
    state.SkipWithError((std::string(tests::pdf::kPdfManuals[index]) + " is not installed").c_str());
    return;
  }
  bench::StartLibrary();
  vyk::PdfPageWarningSink = IgnoreWarning;
  vyk::PdfWarningSink = IgnoreWarning;
  TText text;
  for (auto _ : state) {
    text = F(index, *data);
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(std::filesystem::path(tests::pdf::kPdfManuals[index]).filename().string());
  state.counters["pages"] = static_cast<double>(text.Pages);
  state.counters["words"] = static_cast<double>(text.Words);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data->size()));
}

void BM_Ours_Text(benchmark::State& state) {
  Measure(state, [](int, const vyk::THtBytes& Data) { return OursText(Data); });
}
void BM_Poppler_PageText(benchmark::State& state) {
  Measure(state, [](int, const vyk::THtBytes& Data) { return PopplerText(Data); });
}
void BM_Pdftotext_Process(benchmark::State& state) {
  Measure(state, [](int Index, const vyk::THtBytes& Data) { return PdftotextProcess(PlainManual(Index, Data)); });
}

BENCHMARK(BM_Ours_Text)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Poppler_PageText)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond);
// The work is another process's: wall-clock time.
BENCHMARK(BM_Pdftotext_Process)->DenseRange(0, kManualCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
