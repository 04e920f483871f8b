// Real XML: every .xml file under /usr/share/xml and /usr/share/mime (ISO code lists,
// fontconfig and D-Bus files, the shared MIME database and its per-type files), read
// file by file from its bytes into a whole tree and freed. Ours: THtXMLNode from a
// stream of the bytes with no encoding given, as the office readers read their parts
// (the text decoded once, then the XML-mode parser and the node tree). libxml2:
// xmlReadMemory building its document tree, then xmlFreeDoc. Reported: bytes of input
// per second, the heap's peak per byte of input (summed over the files) and the
// allocations per MB, counted by wrapping malloc for both sides alike.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htxml/XMLNode.h"

namespace {

constexpr uintmax_t kMaxFileBytes = 8 * 1024 * 1024;

const std::vector<std::string>& Corpus() {
  static const std::vector<std::string> corpus = [] {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* root : {"/usr/share/xml", "/usr/share/mime"})
      for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".xml") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> docs;
    for (const fs::path& p : files) {
      const uintmax_t size = fs::file_size(p, ec);
      if (ec || size < 3 || size > kMaxFileBytes) continue;
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      docs.push_back(s.str());
    }
    return docs;
  }();
  return corpus;
}

template <class ReadFn>
void RunCorpus(benchmark::State& state, ReadFn&& Read) {
  if (Corpus().empty()) {
    state.SkipWithError("no XML files under /usr/share/xml or /usr/share/mime");
    return;
  }
  bench::THeapUse use;
  for (auto _ : state) {
    use = {};
    for (const std::string& doc : Corpus()) {
      const bench::THeapUse one = bench::MeasureHeap([&] { Read(doc); });
      use.Peak += one.Peak;
      use.Allocations += one.Allocations;
    }
  }
  int64_t bytes = 0;
  for (const std::string& doc : Corpus()) bytes += static_cast<int64_t>(doc.size());
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.counters["corpus_MB"] = mb;
  state.counters["files"] = static_cast<double>(Corpus().size());
  state.counters["peak_MB_per_MB"] = static_cast<double>(use.Peak) / static_cast<double>(bytes);
  state.counters["allocs_per_MB"] = static_cast<double>(use.Allocations) / mb;
}

void BM_VykXmlCorpus(benchmark::State& state) {
  bench::StartLibrary();
  RunCorpus(state, [](const std::string& Doc) {
    platform::TMemoryStream stream(std::vector<uint8_t>(Doc.begin(), Doc.end()));
    const auto root = vyk::THtXMLNode::CreateFromStream(stream, vyk::heDefault, false);
    benchmark::DoNotOptimize(root->Count());
  });
}
BENCHMARK(BM_VykXmlCorpus)->Unit(benchmark::kMillisecond);

void BM_Libxml2XmlCorpus(benchmark::State& state) {
  RunCorpus(state, [](const std::string& Doc) {
    xmlDocPtr tree = xmlReadMemory(Doc.data(), static_cast<int>(Doc.size()), "corpus.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  });
}
BENCHMARK(BM_Libxml2XmlCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
