// Markdown to HTML: the library's parser beside cmark's cmark_markdown_to_html (libcmark,
// CommonMark) on the same text: every Markdown file of the real-document corpus
// (../shared/corpus/md, or TESSIVO_CORPUS/md), joined with blank lines and repeated to
// 1 MB. Both report bytes of the UTF-8 text per second. Ours is measured twice: the
// parser on the decoded text (the work that compares with cmark's), and the whole reader
// from the file's bytes (decoding, the parser, the part around the fragment). Goal: at
// most twice cmark's time.
#include <benchmark/benchmark.h>
#include <cmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htmarkdown/MDParser.h"
#include "vyk/htoffice/markdown/MarkDownDocument.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusMarkdown() {
  if (const char* dir = std::getenv("TESSIVO_CORPUS")) return fs::path(dir) / "md";
  return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "md";
}

const std::string& Document() {
  static const std::string doc = [] {
    std::vector<fs::path> files;
    if (fs::is_directory(CorpusMarkdown()))
      for (const auto& e : fs::directory_iterator(CorpusMarkdown())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string joined;
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      joined += s.str() + "\n\n";
    }
    std::string out;
    constexpr size_t kTarget = 1024 * 1024;
    while (!joined.empty() && out.size() < kTarget) out += joined;
    out.resize(std::min(out.size(), kTarget));
    return out;
  }();
  return doc;
}

bool HaveDocument(benchmark::State& state) {
  if (!Document().empty()) return true;
  state.SkipWithError("no corpus Markdown files");
  return false;
}

void BM_VykMarkdownParser(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveDocument(state)) return;
  const platform::String text = platform::Utf8ToString(Document());
  for (auto _ : state) benchmark::DoNotOptimize(vyk::TMDParser::Convert(text).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_VykMarkdownParser)->Unit(benchmark::kMillisecond);

void BM_VykMarkdownReaderFromBytes(benchmark::State& state) {
  bench::StartLibrary();
  if (!HaveDocument(state)) return;
  const vyk::THtBytes bytes(Document().begin(), Document().end());
  for (auto _ : state) benchmark::DoNotOptimize(vyk::TMarkDownDocument::ClassInfo.BytestoHTML(bytes, nullptr).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_VykMarkdownReaderFromBytes)->Unit(benchmark::kMillisecond);

void BM_CmarkMarkdownToHtml(benchmark::State& state) {
  if (!HaveDocument(state)) return;
  const std::string& doc = Document();
  for (auto _ : state) {
    char* html = cmark_markdown_to_html(doc.data(), doc.size(), CMARK_OPT_UNSAFE);
    benchmark::DoNotOptimize(html);
    std::free(html);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_CmarkMarkdownToHtml)->Unit(benchmark::kMillisecond);

}  // namespace
