// An HTML manual from its file to laid-out boxes at the width of an A4 page (794 px):
// ours beside litehtml, on the Node.js "fs" API manual as Debian installs it
// (/usr/share/doc/nodejs/api/fs.html, about 650 KB, with the local sheets it links) and on
// every HTML manual installed under /usr/share/doc (up to 4 MB a file). Reported: the
// documents' bytes per second, and the heap's peak while one document is loaded, styled,
// laid out and alive, per byte of input (summed over the documents), counted by wrapping
// malloc for both sides alike.
//
// What each side does, per document and iteration:
// - BM_LayoutDocument / BM_LayoutCorpus: the viewport set to the page, then
//   THtDocument::LoadfromFile (the file read, its
//   encoding found, parsed into elements, its <style> elements and the local sheets it
//   links read and parsed, every element styled), then CalcSize(794, 1123): boxes built,
//   text shaped and measured through the platform's HarfBuzz layer with the fonts
//   fontconfig picks, lines broken, floats and positioned boxes placed. Then the document
//   is freed.
// - BM_LitehtmlDocument / BM_LitehtmlCorpus: the file read, then
//   litehtml::document::createFromString with our user-agent sheet as its master sheet
//   and the linked sheets read from the document's folder through import_css (gumbo
//   parsing, elements, every sheet parsed, selectors matched, styles applied), then
//   render(794): litehtml's block, inline, float, table and positioned layout. Its
//   container measures text as ours does: every run shaped by HarfBuzz with the font
//   fontconfig matches for the family, size, weight and style asked, faces and fonts kept
//   for the whole run. Nothing is drawn on either side.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <litehtml/litehtml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "bench/vyk/HeapAccounting.h"
#include "bench/vyk/LibraryStartup.h"
#include "bench/vyk/LitehtmlContainer.h"
#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPageWidth = 794, kPageHeight = 1123;
constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
const char kManual[] = "/usr/share/doc/nodejs/api/fs.html";

std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::vector<fs::path>& Corpus() {
  static const std::vector<fs::path> corpus = [] {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      if (it->is_regular_file(ec) && (p.extension() == ".html" || p.extension() == ".htm") &&
          fs::file_size(p, ec) <= kMaxFileBytes && !ec)
        files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    return files;
  }();
  return corpus;
}

int64_t TotalBytes(const std::vector<fs::path>& Files) {
  int64_t total = 0;
  std::error_code ec;
  for (const fs::path& p : Files) total += int64_t(fs::file_size(p, ec));
  return total;
}

// --- ours

void LayOut(const fs::path& File) {
  vyk::THtDocument doc;
  // The page width is known before loading, as litehtml's container answers it: the
  // style pass of the load then already tests media at that width.
  doc.ClientWidth = kPageWidth;
  doc.ClientHeight = kPageHeight;
  doc.LoadfromFile(platform::Utf8ToString(File.string()));
  doc.CalcSize(kPageWidth, kPageHeight);
  benchmark::DoNotOptimize(doc.ContentHeight);
}

// --- litehtml, measuring text with HarfBuzz over the fonts fontconfig matches

class TShapingContainer : public bench::TLitehtmlSilentContainer {
 public:
  explicit TShapingContainer(fs::path Folder)
      : TLitehtmlSilentContainer(kPageWidth, kPageHeight), FFolder(std::move(Folder)) {}
  ~TShapingContainer() {
    for (auto& f : FFonts) hb_font_destroy(f.second);
    for (auto& f : FFaces) hb_face_destroy(f.second);
  }

  litehtml::uint_ptr create_font(const litehtml::tchar_t* FaceName, int Size, int Weight, litehtml::font_style Italic,
                                 unsigned int, litehtml::font_metrics* Fm) override {
    const auto key = std::make_tuple(std::string(FaceName ? FaceName : ""), Size, Weight, int(Italic));
    hb_font_t*& font = FFonts[key];
    if (!font) {
      font = hb_font_create(Face(std::get<0>(key), Weight, Italic == litehtml::fontStyleItalic));
      hb_font_set_scale(font, Size * 64, Size * 64);
    }
    if (Fm) {
      hb_font_extents_t e{};
      hb_font_get_h_extents(font, &e);
      Fm->ascent = int(e.ascender / 64);
      Fm->descent = int(-e.descender / 64);
      Fm->height = Fm->ascent + Fm->descent + int(e.line_gap / 64);
      Fm->x_height = Size / 2;
      Fm->draw_spaces = false;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
  }
  int text_width(const litehtml::tchar_t* Text, litehtml::uint_ptr Font) override {
    hb_buffer_t* b = hb_buffer_create();
    hb_buffer_add_utf8(b, Text, -1, 0, -1);
    hb_buffer_guess_segment_properties(b);
    hb_shape(reinterpret_cast<hb_font_t*>(Font), b, nullptr, 0);
    unsigned int n = 0;
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
    int64_t w = 0;
    for (unsigned int i = 0; i < n; ++i) w += pos[i].x_advance;
    hb_buffer_destroy(b);
    return int(w / 64);
  }
  const litehtml::tchar_t* get_default_font_name() const override { return "serif"; }
  // Local sheets only, from the document's folder, as ours reads them.
  void import_css(litehtml::tstring& Text, const litehtml::tstring& Url, litehtml::tstring&) override {
    if (Url.find(':') != litehtml::tstring::npos || Url.empty() || Url[0] == '/') return;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(FFolder / Url, ec);
    if (!ec && fs::is_regular_file(p, ec)) Text = ReadFile(p);
  }
 private:
  // The face fontconfig matches for the first family of a CSS family list.
  hb_face_t* Face(const std::string& Families, int Weight, bool Italic) {
    std::string family = Families.substr(0, Families.find(','));
    family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return c == '"' || c == '\''; }),
                 family.end());
    const auto key = std::make_tuple(family, Weight >= 600, Italic);
    hb_face_t*& face = FFaces[key];
    if (face) return face;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, Weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
      face = hb_face_create(blob, unsigned(index));
      hb_blob_destroy(blob);
    } else {
      face = hb_face_get_empty();
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return face;
  }

  fs::path FFolder;
  std::map<std::tuple<std::string, bool, bool>, hb_face_t*> FFaces;
  std::map<std::tuple<std::string, int, int, int>, hb_font_t*> FFonts;
};

const litehtml::context& LitehtmlContext() {
  static const std::unique_ptr<litehtml::context> context = [] {
    auto c = std::make_unique<litehtml::context>();
    // litehtml ships no master sheet of its own in this package: it gets our
    // user-agent sheet, so both sides apply the same CSS.
    c->load_master_stylesheet(platform::StringToUtf8(vyk::UserAgentStyleText).c_str());
    return c;
  }();
  return *context;
}

void LitehtmlLayOut(const fs::path& File) {
  TShapingContainer container(File.parent_path());
  const std::string html = ReadFile(File);
  litehtml::document::ptr doc = litehtml::document::createFromString(
      html.c_str(), &container, const_cast<litehtml::context*>(&LitehtmlContext()));
  benchmark::DoNotOptimize(doc->render(kPageWidth));
}

// --- the runs

template <class Fn>
void Run(benchmark::State& state, const std::vector<fs::path>& Files, Fn LayOutOne) {
  bench::StartLibrary();
  if (Files.empty() || !fs::exists(Files.front())) {
    state.SkipWithError("the manuals are not installed");
    return;
  }
  // One run first, untimed: fonts opened, caches warm, files in the page cache.
  for (const fs::path& f : Files) LayOutOne(f);
  for (auto _ : state)
    for (const fs::path& f : Files) LayOutOne(f);
  // The heap's peak per document, once each, outside the timing.
  int64_t peak = 0;
  for (const fs::path& f : Files) peak += bench::MeasureHeap([&] { LayOutOne(f); }).Peak;
  const int64_t bytes = TotalBytes(Files);
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["documents"] = double(Files.size());
  state.counters["peak_heap_per_byte"] = double(peak) / double(std::max<int64_t>(bytes, 1));
}

const std::vector<fs::path>& Manual() {
  static const std::vector<fs::path> manual{kManual};
  return manual;
}

void BM_LayoutDocument(benchmark::State& state) { Run(state, Manual(), LayOut); }
BENCHMARK(BM_LayoutDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LitehtmlDocument(benchmark::State& state) { Run(state, Manual(), LitehtmlLayOut); }
BENCHMARK(BM_LitehtmlDocument)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LayoutCorpus(benchmark::State& state) { Run(state, Corpus(), LayOut); }
BENCHMARK(BM_LayoutCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LitehtmlCorpus(benchmark::State& state) { Run(state, Corpus(), LitehtmlLayOut); }
BENCHMARK(BM_LitehtmlCorpus)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
