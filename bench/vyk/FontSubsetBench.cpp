// The TrueType programs the PDF canvas embeds, beside HarfBuzz's subsetter (hb-subset)
// making the same subset, on the installed fonts; and the load time of a CJK face with
// CFF outlines, converted at load (as before) or when its outlines are needed.
//
// Subsets, both sides on the same font bytes and the same glyphs: the glyphs a
// 200-character Latin text and 40 CJK characters map to through the font's cmap (given
// to HarfBuzz as glyph ids), .notdef's outline kept, glyph ids renumbered, hinting kept,
// and only the tables a PDF file reads of an embedded TrueType program (head, hhea,
// maxp, hmtx, loca, glyf, cvt, fpgm, prep): HarfBuzz is told to drop every other table
// the font has.
//   Ours: TOTFFont loaded with the layout tables as bytes and CFF outlines deferred,
//   TOTFFont::SubsetForPdf, then the sfnt written (checksums included). A font with CFF
//   outlines has the kept glyphs' charstrings run into TrueType glyf outlines.
//   HarfBuzz: hb_subset_or_fail and the output blob made. A font with CFF outlines
//   keeps them as a subset CFF table.
// Cases per face report in_bytes and out_bytes; the Sizes case subsets every installed
// TrueType face with outlines once on both sides and reports the median and largest
// size ratio (ours over HarfBuzz's), naming the largest, and the ratio of the CJK face
// Droid Sans Fallback.
//
// CJK load: the Simplified Chinese face of Noto Sans CJK Regular (CFF, in a collection).
//   Converting: TOTFFont::LoadFromBytes as before, every charstring built into glyf.
//   Deferred: the same with DeferOutlines (metrics, cmap and layout tables from the file).
//   HarfBuzz: hb_face_create and hb_font_create, then the glyph of one character.
#include <benchmark/benchmark.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"

namespace {

namespace fs = std::filesystem;

const char* const kTrueTypeRoot = "/usr/share/fonts/truetype";
const char* const kTimedFolders[] = {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/crosextra",
                                     "/usr/share/fonts/opentype/urw-base35"};
const char* const kDejaVuCore[] = {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"};
const char* const kCJKTrueType = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char* const kCJKCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr uint32_t kCJKSimplifiedFace = 2;

constexpr std::array<uint32_t, 9> kPdfTables = {vyk::OTFTag("head"), vyk::OTFTag("hhea"), vyk::OTFTag("maxp"),
                                                vyk::OTFTag("hmtx"), vyk::OTFTag("loca"), vyk::OTFTag("glyf"),
                                                vyk::OTFTag("cvt "), vyk::OTFTag("fpgm"), vyk::OTFTag("prep")};

// 200 code points of Latin text with accents, punctuation and digits, and 40 CJK ones.
const std::u32string& SampleText() {
  static const std::u32string text = [] {
    std::u32string s =
        U"Ve\u00F1 quick brown foxes jump over the lazy dog; \u00C9milie's caf\u00E9 serves na\u00EFve "
        U"cr\u00E8me br\u00FBl\u00E9e \u2014 \u201Cvoil\u00E0\u201D! Stra\u00DFe, \u00C6r\u00F8sk\u00F8bing, "
        U"\u0141\u00F3d\u017A, \u0160t\u011Bp\u00E1n & Zo\u00EB paid $1,234.56 (\u20AC7.89 or \u00A30.12) "
        U"on 2024-03-15 at 10:45? Yes: 100% sure [ok] {fine} <done> #42 @home ~ | ^ _ *";
    s.resize(200, U'.');
    s += U"\u4E2D\u6587\u5B57\u4F53\u65E5\u672C\u8A9E\u306E\u6587\u5B57\u6587\u5316\u4EBA\u6C11\u56FD\u5BB6"
         U"\u5927\u5B66\u4E0A\u6D77\u5317\u4EAC\u5E74\u6708\u65E5\u65F6\u95F4\u3002\uFF0C\u3001\u300C\u300D"
         U"\u3042\u3044\u3046\u3048\u304A\u30A2\u30A4\u30A6";
    return s;
  }();
  return text;
}

std::vector<uint8_t> ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32At(const std::vector<uint8_t>& B, size_t At) {
  return (uint32_t(B[At]) << 24) | (uint32_t(B[At + 1]) << 16) | (uint32_t(B[At + 2]) << 8) | B[At + 3];
}

struct TFace {
  fs::path File;
  uint32_t Index = 0;
};

// The glyphs the sample maps to through the font's cmap, glyph 0 first.
std::vector<uint16_t> SampleGlyphs(const vyk::TOTFFont& Font) {
  std::vector<uint16_t> glyphs{0};
  if (!Font.cmap) return glyphs;
  for (char32_t c : SampleText())
    if (const uint16_t g = Font.cmap->CharToGlyph(c)) glyphs.push_back(g);
  std::sort(glyphs.begin(), glyphs.end());
  glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
  return glyphs;
}

size_t SubsetOurs(const std::vector<uint8_t>& Bytes, uint32_t Index, const std::vector<uint16_t>& Glyphs) {
  vyk::TOTFFont font;
  font.RawLayoutTables = true;
  font.DeferOutlines = true;
  font.LoadFromBytes(Bytes, Index);
  // A face without TrueType or CFF outlines (bitmap colour glyphs) makes no program.
  if (font.SubsetForPdf(Glyphs).empty()) return 0;
  platform::TMemoryStream out;
  font.SaveToStream(out);
  return out.Bytes().size();
}

size_t SubsetHarfBuzz(const std::vector<uint8_t>& Bytes, uint32_t Index, const std::vector<uint16_t>& Glyphs) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, Index);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  for (uint16_t g : Glyphs) hb_set_add(glyphs, g);
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  hb_tag_t tags[64];
  unsigned count = 64;
  hb_face_get_table_tags(face, 0, &count, tags);
  // A CFF program stays: HarfBuzz subsets it, it does not turn it into glyf outlines.
  for (unsigned i = 0; i < count; ++i)
    if (std::find(kPdfTables.begin(), kPdfTables.end(), tags[i]) == kPdfTables.end() && tags[i] != HB_TAG('C', 'F', 'F', ' '))
      hb_set_add(drop, tags[i]);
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

std::vector<uint16_t> GlyphsOf(const std::vector<uint8_t>& Bytes, uint32_t Index) {
  vyk::TOTFFont font;
  font.RawLayoutTables = true;
  font.DeferOutlines = true;
  font.LoadFromBytes(Bytes, Index);
  return SampleGlyphs(font);
}

template <size_t (*Subset)(const std::vector<uint8_t>&, uint32_t, const std::vector<uint16_t>&)>
void BM_Subset(benchmark::State& state, const TFace& Face) {
  bench::StartLibrary();
  const std::vector<uint8_t> bytes = ReadBytes(Face.File);
  const std::vector<uint16_t> glyphs = GlyphsOf(bytes, Face.Index);
  size_t out = 0;
  for (auto _ : state) {
    out = Subset(bytes, Face.Index, glyphs);
    benchmark::DoNotOptimize(out);
  }
  state.counters["in_bytes"] = static_cast<double>(bytes.size());
  state.counters["out_bytes"] = static_cast<double>(out);
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
}

// Every TrueType face installed (collections: each face), once on both sides.
void BM_Sizes(benchmark::State& state) {
  bench::StartLibrary();
  std::vector<TFace> faces;
  for (const auto& e : fs::recursive_directory_iterator(kTrueTypeRoot)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".ttf" && ext != ".ttc") continue;
    const std::vector<uint8_t> bytes = ReadBytes(e.path());
    for (uint32_t i = 0; i < vyk::TOTFFont::FaceCount(bytes); ++i) faces.push_back({e.path(), i});
  }
  std::sort(faces.begin(), faces.end(), [](const TFace& a, const TFace& b) { return a.File < b.File; });
  std::vector<double> ratios;
  double cjk = 0, worstOurs = 0, worstTheirs = 0;
  std::string worst;
  for (auto _ : state) {
    ratios.clear();
    for (const TFace& f : faces) {
      const std::vector<uint8_t> bytes = ReadBytes(f.File);
      if (bytes.size() >= 12 && U32At(bytes, 0) == vyk::OTFTag("ttcf") && f.Index >= vyk::TOTFFont::FaceCount(bytes))
        continue;
      std::vector<uint16_t> glyphs;
      size_t ours = 0, theirs = 0;
      try {
        glyphs = GlyphsOf(bytes, f.Index);
        ours = SubsetOurs(bytes, f.Index, glyphs);
      } catch (const std::exception&) {
        continue;  // a face the toolkit refuses (bitmap-only colour emoji, say)
      }
      theirs = SubsetHarfBuzz(bytes, f.Index, glyphs);
      if (!ours || !theirs) continue;
      const double r = double(ours) / double(theirs);
      ratios.push_back(r);
      if (f.File == kCJKTrueType) cjk = r;
      if (r >= *std::max_element(ratios.begin(), ratios.end())) {
        worstOurs = double(ours), worstTheirs = double(theirs);
        worst = f.File.filename().string();
      }
    }
  }
  state.SetLabel("largest: " + worst);
  std::sort(ratios.begin(), ratios.end());
  state.counters["faces"] = static_cast<double>(ratios.size());
  state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["largest_ratio"] = ratios.empty() ? 0 : ratios.back();
  state.counters["largest_ours"] = worstOurs;
  state.counters["largest_theirs"] = worstTheirs;
  state.counters["cjk_ratio"] = cjk;
}

void BM_LoadCJK(benchmark::State& state, bool Defer) {
  bench::StartLibrary();
  const std::vector<uint8_t> bytes = ReadBytes(kCJKCollection);
  for (auto _ : state) {
    vyk::TOTFFont font;
    font.DeferOutlines = Defer;
    font.LoadFromBytes(bytes, kCJKSimplifiedFace);
    benchmark::DoNotOptimize(font.cmap->CharToGlyph(U'\u6587'));
  }
}

void BM_LoadCJKHarfBuzz(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ReadBytes(kCJKCollection);
  for (auto _ : state) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, kCJKSimplifiedFace);
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, 0x6587, &glyph);
    benchmark::DoNotOptimize(glyph);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
}

const bool kRegistered = [] {
  std::vector<TFace> timed;
  for (const char* folder : kTimedFolders)
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".ttf" || e.path().extension() == ".otf") timed.push_back({e.path(), 0});
  for (const char* name : kDejaVuCore) timed.push_back({fs::path("/usr/share/fonts/truetype/dejavu") / name, 0});
  std::sort(timed.begin(), timed.end(), [](const TFace& a, const TFace& b) { return a.File < b.File; });
  timed.push_back({kCJKTrueType, 0});
  timed.push_back({kCJKCollection, kCJKSimplifiedFace});
  for (const TFace& f : timed) {
    const std::string name = f.File.filename().string() + (f.Index ? "#" + std::to_string(f.Index) : "");
    benchmark::RegisterBenchmark(("Subset/Ours/" + name).c_str(), BM_Subset<SubsetOurs>, f)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Subset/HarfBuzz/" + name).c_str(), BM_Subset<SubsetHarfBuzz>, f)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Sizes/EveryTrueTypeFace", BM_Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadCJK/Ours/Converting", BM_LoadCJK, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadCJK/Ours/Deferred", BM_LoadCJK, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LoadCJK/HarfBuzz", BM_LoadCJKHarfBuzz)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
