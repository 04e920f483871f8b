// LZX decoding of whole help files: every entry of a help file read by the library's
// reader (its directory, then each entry, the compressed section decoded block by block
// through the reset table) beside libmspack's help-file reader extracting every entry
// into memory, in the same program. Files: the help files chmcmd compiled for the tests
// (tests/data/office/chm) and those of the corpus (../shared/corpus/chm, or
// TESSIVO_CORPUS/chm). libmspack 0.11 refuses to open chmcmd's files: those cases of it
// are skipped. Both report the entry bytes they gave per second. Goal: ours no slower.
#include <benchmark/benchmark.h>
#include <mspack.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/chm/CHMDocument.h"

namespace {

namespace fs = std::filesystem;

struct THelpFile {
  fs::path Path;
  std::string Bytes;
};

const std::vector<THelpFile>& HelpFiles() {
  static const std::vector<THelpFile> files = [] {
    std::vector<THelpFile> out;
    const fs::path corpus = std::getenv("TESSIVO_CORPUS") ? fs::path(std::getenv("TESSIVO_CORPUS")) / "chm"
                                                          : fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "chm";
    for (const fs::path& dir : {fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "office" / "chm", corpus}) {
      if (!fs::is_directory(dir)) continue;
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".chm") found.push_back(e.path());
      std::sort(found.begin(), found.end());
      for (const fs::path& p : found) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        out.push_back({p, s.str()});
      }
    }
    return out;
  }();
  return files;
}

void BM_OursHelpFile(benchmark::State& State) {
  const THelpFile& file = HelpFiles()[static_cast<size_t>(State.range(0))];
  int64_t bytes = 0;
  for (auto _ : State) {
    auto* stream = new platform::TMemoryStream(std::vector<uint8_t>(file.Bytes.begin(), file.Bytes.end()));
    vyk::TCHMDocument doc(stream, true, u"bench.chm");
    doc.Load();
    bytes = 0;
    for (const platform::String& key : doc.EntryKeys()) bytes += static_cast<int64_t>(doc.ReadEntryByName(key).size());
    benchmark::DoNotOptimize(bytes);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
  State.SetLabel(file.Path.filename().string());
}

// libmspack's file system over memory: the help file is read from its bytes and every
// entry is written into one buffer, overwritten each time.
struct TMemoryFile {
  const std::string* Source = nullptr;  // a file being read
  std::string* Sink = nullptr;          // a file being written
  off_t Position = 0;
};

struct TMemorySystem {
  mspack_system System{};
  const std::string* Source = nullptr;
  std::string Sink;
};

TMemorySystem* SystemOf(mspack_system* S) { return reinterpret_cast<TMemorySystem*>(S); }

mspack_file* MemoryOpen(mspack_system* Self, const char*, int Mode) {
  auto* f = new TMemoryFile;
  if (Mode == MSPACK_SYS_OPEN_READ) {
    f->Source = SystemOf(Self)->Source;
  } else {
    f->Sink = &SystemOf(Self)->Sink;
    f->Sink->clear();
  }
  return reinterpret_cast<mspack_file*>(f);
}
void MemoryClose(mspack_file* F) { delete reinterpret_cast<TMemoryFile*>(F); }
int MemoryRead(mspack_file* F, void* Buffer, int Bytes) {
  auto* f = reinterpret_cast<TMemoryFile*>(F);
  if (!f->Source || Bytes < 0) return -1;
  const off_t left = static_cast<off_t>(f->Source->size()) - f->Position;
  const int n = static_cast<int>(std::max<off_t>(0, std::min<off_t>(left, Bytes)));
  std::memcpy(Buffer, f->Source->data() + f->Position, static_cast<size_t>(n));
  f->Position += n;
  return n;
}
int MemoryWrite(mspack_file* F, void* Buffer, int Bytes) {
  auto* f = reinterpret_cast<TMemoryFile*>(F);
  if (!f->Sink || Bytes < 0) return -1;
  f->Sink->append(static_cast<const char*>(Buffer), static_cast<size_t>(Bytes));
  return Bytes;
}
int MemorySeek(mspack_file* F, off_t Offset, int Mode) {
  auto* f = reinterpret_cast<TMemoryFile*>(F);
  const off_t size = f->Source ? static_cast<off_t>(f->Source->size()) : static_cast<off_t>(f->Sink->size());
  const off_t to = Mode == MSPACK_SYS_SEEK_START ? Offset : Mode == MSPACK_SYS_SEEK_CUR ? f->Position + Offset : size + Offset;
  if (to < 0 || to > size) return -1;
  f->Position = to;
  return 0;
}
off_t MemoryTell(mspack_file* F) { return reinterpret_cast<TMemoryFile*>(F)->Position; }
void MemoryMessage(mspack_file*, const char*, ...) {}
void* MemoryAlloc(mspack_system*, size_t Bytes) { return std::malloc(Bytes); }
void MemoryFree(void* P) { std::free(P); }
void MemoryCopy(void* Src, void* Dest, size_t Bytes) { std::memmove(Dest, Src, Bytes); }

void BM_LibmspackHelpFile(benchmark::State& State) {
  const THelpFile& file = HelpFiles()[static_cast<size_t>(State.range(0))];
  State.SetLabel(file.Path.filename().string());
  TMemorySystem memory;
  memory.System = {MemoryOpen, MemoryClose, MemoryRead, MemoryWrite, MemorySeek, MemoryTell,
                   MemoryMessage, MemoryAlloc, MemoryFree, MemoryCopy, nullptr};
  memory.Source = &file.Bytes;
  int64_t bytes = 0;
  for (auto _ : State) {
    mschm_decompressor* chmd = mspack_create_chm_decompressor(&memory.System);
    mschmd_header* header = chmd->open(chmd, "bench.chm");
    if (!header) {
      mspack_destroy_chm_decompressor(chmd);
      return State.SkipWithError("libmspack does not open this help file");
    }
    bytes = 0;
    for (mschmd_file* f = header->files; f; f = f->next) {
      if (f->length == 0) continue;
      if (chmd->extract(chmd, f, "entry") == MSPACK_ERR_OK) bytes += static_cast<int64_t>(memory.Sink.size());
    }
    for (mschmd_file* f = header->sysfiles; f; f = f->next)
      if (f->length && chmd->extract(chmd, f, "entry") == MSPACK_ERR_OK) bytes += static_cast<int64_t>(memory.Sink.size());
    chmd->close(chmd, header);
    mspack_destroy_chm_decompressor(chmd);
    benchmark::DoNotOptimize(bytes);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}

void EachFile(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < static_cast<int>(HelpFiles().size()); ++i) B->Arg(i);
  B->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OursHelpFile)->Apply(EachFile);
BENCHMARK(BM_LibmspackHelpFile)->Apply(EachFile);

}  // namespace
