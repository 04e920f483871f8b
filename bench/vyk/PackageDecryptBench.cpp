// Opening password-protected OOXML packages: the package base's decryption (key
// stretching, the verifier check and the package's segments, then the zip directory)
// beside msoffcrypto-tool's decryption of the same files, the peer the tests check the
// decrypted entries against. Ours runs in this process; the peer is a Python program,
// so it is timed as a whole process, and Msoffcrypto_Startup gives what starting it and
// importing its modules alone takes. The files: a real agile package (SHA-512, AES-256,
// 100000 rounds), a real standard one (SHA-1, AES-128, 50000 rounds) and the agile
// fixture (1234 rounds), where the package's own decryption counts most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htoffice/ooxml/OODocument.h"

namespace {

namespace fs = std::filesystem;

struct TCase {
  fs::path File;
  const char* Password;
};

const TCase kCases[] = {
    {fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "xlsx" / "poifs_60320-protected.xlsx", "Test001!!"},
    {fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx" / "document_bug53475-password-is-solrcell.docx",
     "solrcell"},
    {fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "office" / "ooxml" / "agile-sha512.docx", "fixture-pass"},
};

std::vector<uint8_t> Bytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_Ours(benchmark::State& state) {
  bench::StartLibrary();
  const TCase& c = kCases[state.range(0)];
  const std::vector<uint8_t> bytes = Bytes(c.File);
  if (bytes.empty()) return state.SkipWithError("no such file");
  state.SetLabel(c.File.filename().string());
  size_t entries = 0;
  for (auto _ : state) {
    vyk::TOODocument doc;
    doc.SetTextMode(true);
    doc.Password = platform::Utf8ToString(c.Password);
    doc.LoadFromBytes(bytes);
    entries = static_cast<size_t>(doc.Package->Count());
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}

void TimedCommand(benchmark::State& state, const std::string& Command) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(Command.c_str()) != 0) return state.SkipWithError(("failed: " + Command).c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_Msoffcrypto(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  if (!fs::exists(c.File)) return state.SkipWithError("no such file");
  state.SetLabel(c.File.filename().string());
  const fs::path out = fs::temp_directory_path() / ("tessivo-bench-decrypt-" + std::to_string(::getpid()));
  TimedCommand(state, "msoffcrypto-tool -p '" + std::string(c.Password) + "' '" + c.File.string() + "' '" + out.string() +
                          "' >/dev/null 2>&1");
  fs::remove(out);
}

void BM_Msoffcrypto_Startup(benchmark::State& state) {
  TimedCommand(state, "/usr/bin/python3 -c 'import msoffcrypto, msoffcrypto.format.ooxml' >/dev/null 2>&1");
}

}  // namespace

BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Msoffcrypto)->DenseRange(0, 2)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Msoffcrypto_Startup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
