// Real HTML: the manuals Debian packages install under /usr/share/doc, read document
// by document by our HTML loader and by libxml2's HTML parser. Both start from the
// file's bytes in memory and decode them once by what they declare (ours through
// THtmlNode::LoadFromBytes: byte order mark, meta prescan, UTF-8, else the ANSI code
// page, with meta charsets heeded while parsing; libxml2 by its own sniffing), build the
// whole tree and free it. Reported: bytes of input per second, the heap's peak while a
// document is read and its tree is alive, per byte of input (summed over the corpus),
// and the allocations per MB, counted by wrapping malloc for both sides alike.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace {

// Keeps a run to seconds.
constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr uintmax_t kMaxCorpusBytes = 96 * 1024 * 1024;

struct TDocument {
  std::string Bytes;
};

const std::vector<TDocument>& Corpus() {
  static const std::vector<TDocument> corpus = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      if (it->is_regular_file(ec) && (p.extension() == ".html" || p.extension() == ".htm")) files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    std::vector<TDocument> docs;
    uintmax_t total = 0;
    for (const fs::path& p : files) {
      const uintmax_t size = fs::file_size(p, ec);
      if (ec || size == 0 || size > kMaxFileBytes || total + size > kMaxCorpusBytes) continue;
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      docs.push_back({s.str()});
      total += size;
    }
    return docs;
  }();
  return corpus;
}

int64_t CorpusBytes() {
  int64_t total = 0;
  for (const TDocument& d : Corpus()) total += static_cast<int64_t>(d.Bytes.size());
  return total;
}

// Runs Read over every document; answers the summed heap peaks above the level
// before each document and the allocations made.
template <class ReadFn>
bench::THeapUse ReadCorpus(ReadFn&& Read) {
  bench::THeapUse total;
  for (const TDocument& d : Corpus()) {
    const bench::THeapUse use = bench::MeasureHeap([&] { Read(d.Bytes); });
    total.Peak += use.Peak;
    total.Allocations += use.Allocations;
  }
  return total;
}

template <class ReadFn>
void RunCorpus(benchmark::State& state, ReadFn&& Read) {
  if (Corpus().empty()) {
    state.SkipWithError("no HTML manuals under /usr/share/doc");
    return;
  }
  bench::THeapUse use;
  for (auto _ : state) use = ReadCorpus(Read);
  const int64_t bytes = CorpusBytes();
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["corpus_MB"] = mb;
  state.counters["documents"] = static_cast<double>(Corpus().size());
  state.counters["peak_MB_per_MB"] = static_cast<double>(use.Peak) / static_cast<double>(bytes);
  state.counters["allocs_per_MB"] = static_cast<double>(use.Allocations) / mb;
}

void BM_VykHtmlCorpus(benchmark::State& state) {
  bench::StartLibrary();
  RunCorpus(state, [](const std::string& Bytes) {
    auto root = std::make_unique<vyk::THtmlNode>();
    uint32_t codePage = 0;
    benchmark::DoNotOptimize(root->LoadFromBytes(Bytes, codePage));
    benchmark::DoNotOptimize(root->Count());
  });
}
BENCHMARK(BM_VykHtmlCorpus)->Unit(benchmark::kMillisecond);

void BM_Libxml2HtmlCorpus(benchmark::State& state) {
  RunCorpus(state, [](const std::string& Bytes) {
    htmlDocPtr tree = htmlReadMemory(Bytes.data(), static_cast<int>(Bytes.size()), nullptr, nullptr,
                                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  });
}
BENCHMARK(BM_Libxml2HtmlCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
