// Fax-image decoding, in this process from coded bytes already in memory, beside
// libtiff's own fax decoder on the same bytes:
//
//   Ours_Decode     TPDFCCITTFaxDecoder over the strip with the parameters a PDF would
//                   give it (K, Columns, Rows, BlackIs1), into one output whose storage
//                   each run reuses.
//   Ours_DecodeNewOutput  the same into a new output each run, as a PDF picture decodes.
//   Libtiff_Decode  TIFFReadEncodedStrip of the same strip in its TIFF file, opened
//                   from memory once; each run decodes the strip again.
//
// Inputs: the fax fixtures (tests/data/pdf/fax, scripts/generate/pdf_fax_fixtures.sh)
// in Group 4, Group 3 and Group 3 two-dimensional coding, and an A4 page at 300 dpi of
// text-like blocks that libtiff compresses as Group 4 when the program starts.
// The goal reads side by side: Ours_Decode no slower than Libtiff_Decode on each input.
// Counter: MPixel/s.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"

namespace {

namespace fs = std::filesystem;

// A TIFF file held in memory, read through libtiff's client procedures.
struct TMemoryTiff {
  std::vector<uint8_t> Bytes;
  toff_t At = 0;
};

tmsize_t MemoryRead(thandle_t H, void* Buffer, tmsize_t Size) {
  auto* m = static_cast<TMemoryTiff*>(H);
  const tmsize_t n = std::min<tmsize_t>(Size, static_cast<tmsize_t>(m->Bytes.size() - std::min<size_t>(m->At, m->Bytes.size())));
  if (n > 0) std::memcpy(Buffer, m->Bytes.data() + m->At, static_cast<size_t>(n));
  m->At += static_cast<toff_t>(std::max<tmsize_t>(n, 0));
  return n;
}
tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t MemorySeek(thandle_t H, toff_t Offset, int Whence) {
  auto* m = static_cast<TMemoryTiff*>(H);
  m->At = Whence == SEEK_SET ? Offset : Whence == SEEK_CUR ? m->At + Offset : m->Bytes.size() + Offset;
  return m->At;
}
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t H) { return static_cast<TMemoryTiff*>(H)->Bytes.size(); }
int MemoryMap(thandle_t, void**, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, void*, toff_t) {}

struct TFaxInput {
  std::string Name;
  std::unique_ptr<TMemoryTiff> File;
  std::vector<uint8_t> Strip;
  uint32_t Width = 0, Height = 0;
  int32_t K = 0;
};

// A4 at 300 dpi: rows of word-like black blocks, as a scanned page of text codes.
std::string WriteTextPage(const fs::path& File) {
  const uint32_t width = 2480, height = 3508;
  TIFF* tiff = TIFFOpen(File.c_str(), "w");
  if (!tiff) return "cannot write " + File.string();
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<uint8_t> row((width + 7) / 8);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  std::vector<std::pair<uint32_t, uint32_t>> words;
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    const uint32_t line = y % 50;
    if (line == 0) {
      words.clear();
      for (uint32_t x = 150; x < width - 150;) {
        const uint32_t w = 20 + next() % 120;
        words.emplace_back(x, std::min(x + w, width - 150));
        x += w + 15 + next() % 20;
      }
    }
    if (line >= 10 && line < 38)
      for (const auto& [from, to] : words)
        for (uint32_t x = from; x < to; ++x)
          if ((x + y) % 7 != 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  return {};
}

std::vector<TFaxInput>& Inputs() {
  static std::vector<TFaxInput> inputs = [] {
    std::vector<TFaxInput> list;
    TIFFSetWarningHandler(nullptr);
    const fs::path folder = fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "pdf" / "fax";
    const fs::path page = fs::temp_directory_path() / ("tessivo-fax-page-" + std::to_string(getpid()) + ".tif");
    WriteTextPage(page);
    std::vector<std::pair<std::string, fs::path>> files;
    for (const char* name : {"noise", "gradient", "wide"})
      for (const char* kind : {"g4", "g3", "g3-2d"})
        files.emplace_back(std::string(name) + "-" + kind, folder / (std::string(name) + "-" + kind + ".tif"));
    files.emplace_back("text-page-g4", page);
    for (const auto& [name, path] : files) {
      TFaxInput input;
      input.Name = name;
      input.File = std::make_unique<TMemoryTiff>();
      std::ifstream in(path, std::ios::binary);
      input.File->Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      TIFF* tiff = TIFFClientOpen("fax", "r", input.File.get(), MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                  MemorySize, MemoryMap, MemoryUnmap);
      if (!tiff) continue;
      uint16_t compression = 0;
      uint32_t options = 0;
      TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &input.Width);
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &input.Height);
      TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
      if (compression == COMPRESSION_CCITTFAX3) TIFFGetField(tiff, TIFFTAG_GROUP3OPTIONS, &options);
      float yres = 72;
      TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres);
      input.K = compression == COMPRESSION_CCITTFAX4 ? -1 : (options & GROUP3OPT_2DENCODING ? (yres > 150 ? 4 : 2) : 0);
      input.Strip.resize(static_cast<size_t>(TIFFRawStripSize(tiff, 0)));
      TIFFReadRawStrip(tiff, 0, input.Strip.data(), static_cast<tmsize_t>(input.Strip.size()));
      TIFFClose(tiff);
      list.push_back(std::move(input));
    }
    fs::remove(page);
    return list;
  }();
  return inputs;
}

// One decode of the input into Data, with the parameters a PDF would give.
void DecodeInto(const TFaxInput& In, vyk::THtBytes& Data) {
  vyk::TPDFCCITTFaxDecoder decoder(nullptr);
  decoder.FK = In.K;
  decoder.FColumns = static_cast<int32_t>(In.Width);
  decoder.FRows = static_cast<int32_t>(In.Height);
  decoder.FBlackIs1 = true;
  decoder.Decode(In.Strip, Data);
}

void SetRate(benchmark::State& State, const TFaxInput& In) {
  State.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(In.Width) * In.Height / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void OursDecode(benchmark::State& State, size_t Index) {
  const TFaxInput& in = Inputs()[Index];
  // As libtiff's strip buffer below: one output, its storage reused by each decode.
  vyk::THtBytes data;
  for (auto _ : State) {
    DecodeInto(in, data);
    benchmark::DoNotOptimize(data.data());
  }
  if (data.size() < (in.Width + 7) / 8 * in.Height) State.SkipWithError("short output");
  SetRate(State, in);
}

// As a PDF picture decodes: a new output for each picture.
void OursDecodeNewOutput(benchmark::State& State, size_t Index) {
  const TFaxInput& in = Inputs()[Index];
  for (auto _ : State) {
    vyk::THtBytes data;
    DecodeInto(in, data);
    benchmark::DoNotOptimize(data.data());
  }
  SetRate(State, in);
}

void LibtiffDecode(benchmark::State& State, size_t Index) {
  TFaxInput& in = Inputs()[Index];
  in.File->At = 0;
  TIFF* tiff = TIFFClientOpen("fax", "r", in.File.get(), MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                              MemoryMap, MemoryUnmap);
  if (!tiff) {
    State.SkipWithError("libtiff cannot open the input");
    return;
  }
  std::vector<uint8_t> out(static_cast<size_t>(TIFFStripSize(tiff)));
  for (auto _ : State) {
    const tmsize_t n = TIFFReadEncodedStrip(tiff, 0, out.data(), static_cast<tmsize_t>(out.size()));
    benchmark::DoNotOptimize(n);
  }
  TIFFClose(tiff);
  SetRate(State, in);
}

const bool kRegistered = [] {
  for (size_t i = 0; i < Inputs().size(); ++i) {
    benchmark::RegisterBenchmark(("Ours_Decode/" + Inputs()[i].Name).c_str(), OursDecode, i);
    benchmark::RegisterBenchmark(("Libtiff_Decode/" + Inputs()[i].Name).c_str(), LibtiffDecode, i);
    benchmark::RegisterBenchmark(("Ours_DecodeNewOutput/" + Inputs()[i].Name).c_str(), OursDecodeNewOutput, i);
  }
  return true;
}();

}  // namespace
