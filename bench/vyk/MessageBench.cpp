// Outlook messages: the library's reader beside msgconvert (Debian
// libemail-outlook-message-perl, a whole process as it is run) on every message of the
// real-document corpus (../shared/corpus/msg, or TESSIVO_CORPUS/msg), one pass over the
// whole folder per iteration. Ours reads each message and writes its page, converting
// the attachments it can read; msgconvert writes each as an EML file, one process a
// message. Both report the
// bytes of the message files per second. Goal: faster than msgconvert.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/msg/OutlookMessage.h"

namespace {

namespace fs = std::filesystem;

fs::path CorpusMessages() {
  if (const char* dir = std::getenv("TESSIVO_CORPUS")) return fs::path(dir) / "msg";
  return fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "msg";
}

struct TMessageFile {
  fs::path Path;
  std::vector<uint8_t> Bytes;
};

const std::vector<TMessageFile>& Messages() {
  static const std::vector<TMessageFile> files = [] {
    std::vector<TMessageFile> out;
    if (fs::is_directory(CorpusMessages()))
      for (const auto& e : fs::directory_iterator(CorpusMessages())) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const std::string b = s.str();
        out.push_back({e.path(), std::vector<uint8_t>(b.begin(), b.end())});
      }
    std::sort(out.begin(), out.end(), [](const TMessageFile& A, const TMessageFile& B) { return A.Path < B.Path; });
    return out;
  }();
  return files;
}

int64_t FolderBytes() {
  int64_t n = 0;
  for (const TMessageFile& f : Messages()) n += static_cast<int64_t>(f.Bytes.size());
  return n;
}

void BM_OutlookMessageReader(benchmark::State& state) {
  bench::StartLibrary();
  if (Messages().empty()) return state.SkipWithError("no corpus messages");
  for (auto _ : state) {
    size_t chars = 0;
    for (const TMessageFile& f : Messages()) {
      vyk::TOutlookMessage m;
      m.TextMode = true;
      try {
        m.LoadFromBytes(f.Bytes);
        chars += m.GetHTML().size();
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(state.iterations() * FolderBytes());
}
BENCHMARK(BM_OutlookMessageReader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Msgconvert(benchmark::State& state) {
  if (Messages().empty()) return state.SkipWithError("no corpus messages");
  if (std::system("command -v msgconvert >/dev/null 2>&1") != 0)
    return state.SkipWithError("msgconvert is not installed (scripts/setup.sh)");
  const fs::path dir = fs::temp_directory_path() / ("tessivo-msgbench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // One process a message, as it is run: a message it cannot read ends only its own.
  std::string command = "cd '" + dir.string() + "' && for f in";
  for (const TMessageFile& f : Messages()) command += " '" + f.Path.string() + "'";
  command += "; do msgconvert \"$f\" >/dev/null 2>&1; done";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  fs::remove_all(dir);
  state.SetBytesProcessed(state.iterations() * FolderBytes());
}
// Wall time: the work is in the child processes. A pass takes seconds: a few suffice.
BENCHMARK(BM_Msgconvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
