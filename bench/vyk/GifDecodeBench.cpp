// GIF decoding: the codec's THtGifImage beside giflib on the same set of real files
// (every GIF under /usr/share and the test fixtures), all read from memory. Each side
// reads every frame's colour indices and colour tables (ours LoadFromStream, giflib
// DGifSlurp); neither composes. Both report bytes of GIF data per second.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GifImage.h"

namespace {

using TBytes = std::vector<uint8_t>;

const std::vector<TBytes>& Files() {
  static const std::vector<TBytes> files = [] {
    std::vector<TBytes> list;
    for (const auto& folder :
         {std::filesystem::path("/usr/share"), std::filesystem::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "gif"}) {
      std::error_code ec;
      for (auto it = std::filesystem::recursive_directory_iterator(
               folder, std::filesystem::directory_options::skip_permission_denied, ec);
           it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->path().extension() != ".gif" || !it->is_regular_file(ec)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        list.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return list;
  }();
  return files;
}

int64_t TotalBytes() {
  int64_t total = 0;
  for (const TBytes& f : Files()) total += static_cast<int64_t>(f.size());
  return total;
}

void BM_VykGifDecode(benchmark::State& state) {
  bench::StartLibrary();
  std::vector<platform::TMemoryStream> streams;
  for (const TBytes& f : Files()) streams.emplace_back(f);
  for (auto _ : state) {
    for (platform::TMemoryStream& s : streams) {
      s.Seek(0, platform::SeekOrigin::Beginning);
      vyk::THtGifImage image;
      image.LoadFromStream(s);
      benchmark::DoNotOptimize(image.Frames()->Count());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes());
  state.counters["files"] = static_cast<double>(Files().size());
}
BENCHMARK(BM_VykGifDecode)->Unit(benchmark::kMillisecond);

struct TInput {
  const TBytes* Bytes;
  size_t At;
};

int ReadInput(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* in = static_cast<TInput*>(Gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), in->Bytes->size() - in->At);
  std::memcpy(Buffer, in->Bytes->data() + in->At, n);
  in->At += n;
  return static_cast<int>(n);
}

void BM_GiflibDecode(benchmark::State& state) {
  for (auto _ : state) {
    for (const TBytes& f : Files()) {
      TInput input{&f, 0};
      int error = 0;
      GifFileType* gif = DGifOpen(&input, ReadInput, &error);
      if (!gif) continue;
      DGifSlurp(gif);
      benchmark::DoNotOptimize(gif->ImageCount);
      DGifCloseFile(gif, &error);
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes());
  state.counters["files"] = static_cast<double>(Files().size());
}
BENCHMARK(BM_GiflibDecode)->Unit(benchmark::kMillisecond);

}  // namespace
