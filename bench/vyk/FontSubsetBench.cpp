// Subsetting each installed Latin font to a 200-character text: our font toolkit beside
// HarfBuzz's subsetter (hb-subset), on the same font bytes and the same characters.
//   Ours: reads the whole font (layout tables kept as bytes), marks the glyphs the text
//   maps to (with glyph 0 and the components of composites), drops every other outline
//   and writes an sfnt with glyph ids unchanged; every other table is written whole, as
//   the PDF writer embeds it. Fonts with CFF outlines (the URW fonts) become TrueType as
//   they load (every charstring run and turned into quadratic glyf outlines, which is
//   most of their time); the CFF program is then dropped and the glyf outlines pruned.
//   HarfBuzz: hb_subset_or_fail with its default flags (glyphs renumbered, every table
//   it knows subset, hinting kept) and the output blob made.
// Both report the output size (out_bytes) beside the input size (in_bytes).
#include <benchmark/benchmark.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace {

namespace fs = std::filesystem;

// The Latin font packages of the setup script.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/crosextra",
                                    "/usr/share/fonts/opentype/urw-base35"};
const char* const kDejaVuCore[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",  "DejaVuSansMono.ttf",
                                   "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};

// 200 code points of Latin text with accents, punctuation and digits.
const std::u32string& SampleText() {
  static const std::u32string text = [] {
    std::u32string s =
        U"Ve\u00F1 quick brown foxes jump over the lazy dog; \u00C9milie's caf\u00E9 serves na\u00EFve "
        U"cr\u00E8me br\u00FBl\u00E9e \u2014 \u201Cvoil\u00E0\u201D! Stra\u00DFe, \u00C6r\u00F8sk\u00F8bing, "
        U"\u0141\u00F3d\u017A, \u0160t\u011Bp\u00E1n & Zo\u00EB paid $1,234.56 (\u20AC7.89 or \u00A30.12) "
        U"on 2024-03-15 at 10:45? Yes: 100% sure [ok] {fine} <done> #42 @home ~ | ^ _ *";
    s.resize(200, U'.');
    return s;
  }();
  return text;
}

std::vector<fs::path> LatinFonts() {
  std::vector<fs::path> files;
  for (const char* folder : kFontFolders)
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".ttf" || e.path().extension() == ".otf") files.push_back(e.path());
  for (const char* name : kDejaVuCore) files.push_back(fs::path("/usr/share/fonts/truetype/dejavu") / name);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

size_t SubsetOurs(const std::vector<uint8_t>& Bytes) {
  vyk::TOTFFont font;
  font.RawLayoutTables = true;
  font.LoadFromBytes(Bytes);
  if (font.glyf) font.DeleteTable(vyk::OTFTag("CFF "));
  if (font.glyf && font.cmap) {
    auto& glyphs = font.glyf->Glyphs;
    glyphs[0].Used = true;
    for (char32_t c : SampleText()) {
      const uint16_t gid = font.cmap->CharToGlyph(c);
      if (gid < glyphs.size()) glyphs[gid].Used = true;
    }
    font.UpdateTables();
  }
  platform::TMemoryStream out;
  font.SaveToStream(out);
  return out.Bytes().size();
}

size_t SubsetHarfBuzz(const std::vector<uint8_t>& Bytes) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (char32_t c : SampleText()) hb_set_add(unicodes, c);
  hb_face_t* subset = hb_subset_or_fail(face, input);
  size_t size = 0;
  if (subset) {
    hb_blob_t* result = hb_face_reference_blob(subset);
    size = hb_blob_get_length(result);
    hb_blob_destroy(result);
    hb_face_destroy(subset);
  }
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return size;
}

template <size_t (*Subset)(const std::vector<uint8_t>&)>
void BM_Subset(benchmark::State& state, const fs::path& File) {
  bench::StartLibrary();
  const std::vector<uint8_t> bytes = ReadBytes(File);
  size_t out = 0;
  for (auto _ : state) {
    out = Subset(bytes);
    benchmark::DoNotOptimize(out);
  }
  state.counters["in_bytes"] = static_cast<double>(bytes.size());
  state.counters["out_bytes"] = static_cast<double>(out);
}

const bool kRegistered = [] {
  for (const fs::path& file : LatinFonts()) {
    const std::string name = file.filename().string();
    benchmark::RegisterBenchmark(("Ours/" + name).c_str(), BM_Subset<SubsetOurs>, file)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("HarfBuzz/" + name).c_str(), BM_Subset<SubsetHarfBuzz>, file)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
