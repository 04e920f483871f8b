// Shaping Latin text of a line's, a paragraph's and a document's length, and a long
// Arabic text: our layout (cmap, GSUB, advances, kern and GPOS from the font's tables)
// beside HarfBuzz's hb_shape on the same font file and text. Both sides map characters,
// substitute (ligatures, joining forms), and set advances and positions with kerning
// applied; the times include that work only (fonts are loaded once outside the loop).
// Each run is shaped whole, as one call: a line (70 characters), a paragraph (700), a
// document (20,000).
#include <benchmark/benchmark.h>

#include <hb.h>

#include <fstream>
#include <string>
#include <vector>

#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace {

std::vector<uint8_t> ReadFontFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::u16string Repeat(const std::u16string& Unit, size_t Length) {
  std::u16string s;
  while (s.size() < Length) s += Unit;
  return s;
}

const std::u16string kLatinUnit = u"The office flows fifty AVATAR kerning Te Yo, quick brown fox. ";
const std::u16string kLatinLine = Repeat(kLatinUnit, 70).substr(0, 70);
const std::u16string kLatinParagraph = Repeat(kLatinUnit, 700).substr(0, 700);
const std::u16string kLatin = Repeat(kLatinUnit, 20000);
const std::u16string kArabic =
    Repeat(u"\u0628\u064A\u062A \u0643\u062A\u0628 \u0644\u0627 \u0633\u0644\u0627\u0645 \u0628\u0643\u0645 "
           u"\u0646\u0639\u0645 \u0641\u064A ",
           20000);

struct TFont {
  explicit TFont(const char* Path) : Bytes(ReadFontFile(Path)) {
    Ours.LoadFromBytes(Bytes);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    Hb = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  std::vector<uint8_t> Bytes;
  vyk::TOTFFont Ours;
  hb_font_t* Hb;
};

TFont& Latin() {
  static TFont f("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  return f;
}
TFont& Arabic() {
  static TFont f("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf");
  return f;
}

void Ours(benchmark::State& State, TFont& F, const std::u16string& Text) {
  vyk::LoadUnicodeTables();
  vyk::THtLayout layout;
  for (auto _ : State) {
    F.Ours.Layout(Text, 16, layout);
    F.Ours.ApplyFeatures(layout);
    benchmark::DoNotOptimize(layout.Glyphs.data());
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

void HarfBuzz(benchmark::State& State, TFont& F, const std::u16string& Text) {
  hb_buffer_t* buf = hb_buffer_create();
  for (auto _ : State) {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(Text.data()), static_cast<int>(Text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(F.Hb, buf, nullptr, 0);
    benchmark::DoNotOptimize(hb_buffer_get_length(buf));
  }
  hb_buffer_destroy(buf);
  State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
}

void BM_LatinLineOurLayout(benchmark::State& S) { Ours(S, Latin(), kLatinLine); }
void BM_LatinLineHarfBuzz(benchmark::State& S) { HarfBuzz(S, Latin(), kLatinLine); }
void BM_LatinParagraphOurLayout(benchmark::State& S) { Ours(S, Latin(), kLatinParagraph); }
void BM_LatinParagraphHarfBuzz(benchmark::State& S) { HarfBuzz(S, Latin(), kLatinParagraph); }
void BM_LatinOurLayout(benchmark::State& S) { Ours(S, Latin(), kLatin); }
void BM_LatinHarfBuzz(benchmark::State& S) { HarfBuzz(S, Latin(), kLatin); }
void BM_ArabicOurLayout(benchmark::State& S) { Ours(S, Arabic(), kArabic); }
void BM_ArabicHarfBuzz(benchmark::State& S) { HarfBuzz(S, Arabic(), kArabic); }

BENCHMARK(BM_LatinLineOurLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatinLineHarfBuzz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatinParagraphOurLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatinParagraphHarfBuzz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatinOurLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatinHarfBuzz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArabicOurLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArabicHarfBuzz)->Unit(benchmark::kMillisecond);

}  // namespace
