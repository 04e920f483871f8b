// JBIG2 decoding of the corpus's images (tests/data/pdf/jbig2, the embedded streams
// scripts/generate/pdf_jbig2_corpus.sh takes from the corpus's bitmap-*.pdf files), in
// this process from bytes already in memory, beside jbig2dec's library on the same
// bytes:
//
//   Ours_Decode      TJBIG2Image::DecodeToBytes of the page (after its globals).
//   Jbig2dec_Decode  an embedded-stream context of libjbig2dec, the globals' context
//                    made first, then the page's data in, the page completed and out.
//
// Inputs: each image the decoder accepts whole (those with halftone regions, which it
// leaves white, are left out), and all of them in one run ("all").
// The goal reads side by side: Ours_Decode within 1.5 times Jbig2dec_Decode's time.
// Jbig2dec_Decode is built only where libjbig2dec0-dev is installed.
// Counter: MPixel/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vyk/htoffice/pdf/PDFJBIG2Image.h"

#ifdef TESSIVO_HAVE_JBIG2DEC
#include <cstdint>
#include <cstdio>
extern "C" {
#include <jbig2.h>
}
#endif

namespace {

namespace fs = std::filesystem;

struct TJbig2Input {
  std::string Name;
  vyk::THtBytes Page;
  vyk::THtBytes Globals;
  int64_t Pixels = 0;
};

vyk::THtBytes ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return vyk::THtBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The images our decoder takes, in name order.
std::vector<TJbig2Input> LoadInputs() {
  std::vector<TJbig2Input> inputs;
  const fs::path folder = fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "pdf" / "jbig2";
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".jb2" && e.path().filename().string().find(".globals") == std::string::npos)
        files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    TJbig2Input input;
    input.Name = file.stem().string();
    input.Page = ReadBytes(file);
    fs::path globals = file;
    globals.replace_extension(".globals.jb2");
    if (fs::exists(globals)) input.Globals = ReadBytes(globals);
    try {
      vyk::TJBIG2Image page;
      if (!input.Globals.empty()) page.Load(input.Globals);
      page.Load(input.Page);
      input.Pixels = int64_t{page.Width()} * page.Height();
      // Pictures with pattern or halftone segments, which only jbig2dec decodes, are
      // left out: our side would be timed skipping them.
      bool skipped = false;
      for (const auto& [number, segment] : page.Segments)
        skipped = skipped || (segment->Type() >= 16 && segment->Type() <= 23);
      if (skipped) continue;
    } catch (const std::exception&) {
      continue;
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

const std::vector<TJbig2Input>& Inputs() {
  static const std::vector<TJbig2Input> inputs = LoadInputs();
  return inputs;
}

void Ours(benchmark::State& State, std::vector<const TJbig2Input*> Run) {
  int64_t pixels = 0;
  for (auto _ : State) {
    for (const TJbig2Input* input : Run) {
      vyk::THtBytes bytes = vyk::TJBIG2Image::DecodeToBytes(input->Page, input->Globals.empty() ? nullptr : &input->Globals);
      benchmark::DoNotOptimize(bytes.data());
      pixels += input->Pixels;
    }
  }
  State.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

#ifdef TESSIVO_HAVE_JBIG2DEC
void QuietError(void*, const char*, Jbig2Severity, uint32_t) {}

void Jbig2dec(benchmark::State& State, std::vector<const TJbig2Input*> Run) {
  int64_t pixels = 0;
  for (auto _ : State) {
    for (const TJbig2Input* input : Run) {
      Jbig2GlobalCtx* globals = nullptr;
      if (!input->Globals.empty()) {
        Jbig2Ctx* g = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, QuietError, nullptr);
        jbig2_data_in(g, input->Globals.data(), input->Globals.size());
        globals = jbig2_make_global_ctx(g);
      }
      Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, globals, QuietError, nullptr);
      jbig2_data_in(ctx, input->Page.data(), input->Page.size());
      jbig2_complete_page(ctx);
      Jbig2Image* page = jbig2_page_out(ctx);
      benchmark::DoNotOptimize(page);
      if (page) jbig2_release_page(ctx, page);
      jbig2_ctx_free(ctx);
      if (globals) jbig2_global_ctx_free(globals);
      pixels += input->Pixels;
    }
  }
  State.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}
#endif

const bool kRegistered = [] {
  std::vector<std::pair<std::string, std::vector<const TJbig2Input*>>> runs;
  std::vector<const TJbig2Input*> all;
  for (const TJbig2Input& input : Inputs()) {
    runs.push_back({input.Name, {&input}});
    all.push_back(&input);
  }
  runs.push_back({"all", all});
  for (const auto& [name, run] : runs) {
    benchmark::RegisterBenchmark(("Ours_Decode/" + name).c_str(), Ours, run);
#ifdef TESSIVO_HAVE_JBIG2DEC
    benchmark::RegisterBenchmark(("Jbig2dec_Decode/" + name).c_str(), Jbig2dec, run);
#endif
  }
  return true;
}();

}  // namespace
