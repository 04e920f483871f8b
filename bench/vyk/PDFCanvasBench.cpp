// A 100-page text-and-image document written to PDF in memory: through our PDF canvas
// and through cairo's PDF surface, on the same pages.
//   Ours: each page drawn on a THtPDFCanvas (text shaped by our font toolkit, glyphs
//   and their moves written into the content stream), then the file written by the
//   tests' small PDF file writer: Type 0 fonts with the TrueType programs pruned to
//   the glyphs drawn, ToUnicode maps, the picture once as an image XObject, streams
//   deflated.
//   cairo: the same lines shaped by the same font toolkit (so that both sides shape),
//   shown as glyph runs of a FreeType face on a PDF surface, the picture painted from
//   an image surface on every page; cairo subsets and deflates as it always does.
// Both report the file size (bytes) and the pages per second. With PDF_CANVAS_BENCH_OUT
// set to a folder, the two files are left there to look at.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "tests/vyk/htpdf/PDFTestDocument.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFFont.h"

namespace {

using namespace vyk;

constexpr int kPages = 100;
constexpr int kPageWidth = 816, kPageHeight = 1056;  // Letter at 96 pixels an inch
constexpr int kLines = 40;
constexpr float kTextSize = 14, kHeadingSize = 22;
constexpr float kLineStep = 20;
const char* const kRegularFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";

std::vector<uint8_t> ReadFile(const char* Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<uint8_t>& FontBytes(bool Bold) {
  static const std::vector<uint8_t> regular = ReadFile(kRegularFont), bold = ReadFile(kBoldFont);
  return Bold ? bold : regular;
}

// Line i of page p: words from a fixed list, so every run writes the same document.
std::u16string LineText(int Page, int Line) {
  static const char16_t* const kWords[] = {u"document", u"canvas", u"glyph", u"stream", u"page", u"font",
                                           u"layout", u"vector", u"image", u"table", u"offset", u"writer",
                                           u"quick", u"brown", u"jumps", u"over", u"lazy", u"AVATAR"};
  std::u16string s;
  uint32_t h = static_cast<uint32_t>(Page * 7919 + Line * 104729);
  while (s.size() < 90) {
    h = h * 1103515245u + 12345u;
    if (!s.empty()) s += u' ';
    s += kWords[(h >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

struct TLine {
  bool Heading;
  float X, Top;
  std::u16string Text;
};

std::vector<TLine> PageLines(int Page) {
  std::vector<TLine> lines;
  lines.push_back({true, 48, 40, u"Chapter " + std::u16string(1, char16_t(u'A' + Page % 26)) + u": page text"});
  for (int l = 0; l < kLines; ++l) lines.push_back({false, 48, 300 + l * kLineStep, LineText(Page, l)});
  return lines;
}

void KeepFile(const char* Name, const std::vector<uint8_t>& File) {
  if (const char* folder = std::getenv("PDF_CANVAS_BENCH_OUT"))
    std::ofstream(std::string(folder) + "/" + Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
}

void BM_OurPDFCanvas(benchmark::State& State) {
  bench::StartLibrary();
  size_t size = 0;
  for (auto _ : State) {
    vyk::tests::TPDFTestDocument doc;
    doc.Fonts.FontFileSource = [](std::u16string_view, THtFontStyles Style) {
      return FontBytes(Style.Contains(hfsBold));
    };
    THtBrush band(0xFFE8EEF8);
    for (int p = 0; p < kPages; ++p) {
      THtPDFCanvas& c = doc.AddPage(kPageWidth, kPageHeight);
      c.FillRectangle(&band, 40, 30, kPageWidth - 80, 36);
      for (const TLine& line : PageLines(p)) {
        THtTextStyle style;
        style.Color = line.Heading ? 0xFF203060 : 0xFF000000;
        const float size = line.Heading ? kHeadingSize : kTextSize;
        THtFont* font = doc.Fonts.GetFont(u"Arial", size, line.Heading ? THtFontStyles{hfsBold} : THtFontStyles{});
        c.DrawString(line.Text, TRectF{line.X, line.Top, kPageWidth - 48.0f, line.Top + size * 1.2f}, font, style, 1,
                     -1);
      }
      c.EndScene();
    }
    const std::vector<uint8_t> file = doc.Save();
    size = file.size();
    KeepFile("ours.pdf", file);
    benchmark::DoNotOptimize(file.data());
  }
  State.counters["bytes"] = static_cast<double>(size);
  State.counters["pages_per_second"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* out = static_cast<std::vector<uint8_t>*>(Closure);
  out->insert(out->end(), Data, Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_CairoPDFSurface(benchmark::State& State) {
  bench::StartLibrary();
  FT_Library library;
  FT_Init_FreeType(&library);
  size_t size = 0;
  for (auto _ : State) {
    std::vector<uint8_t> file;
    // The same shaping as ours: the font toolkit lays each line out.
    TOTFFont regular, bold;
    regular.LoadFromBytes(FontBytes(false));
    bold.LoadFromBytes(FontBytes(true));
    FT_Face regularFace, boldFace;
    FT_New_Memory_Face(library, FontBytes(false).data(), static_cast<FT_Long>(FontBytes(false).size()), 0,
                       &regularFace);
    FT_New_Memory_Face(library, FontBytes(true).data(), static_cast<FT_Long>(FontBytes(true).size()), 0, &boldFace);
    cairo_font_face_t* regularCairo = cairo_ft_font_face_create_for_ft_face(regularFace, 0);
    cairo_font_face_t* boldCairo = cairo_ft_font_face_create_for_ft_face(boldFace, 0);
    // Points: the pixels of our pages times 0.75.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(AppendBytes, &file, kPageWidth * 0.75,
                                                                   kPageHeight * 0.75);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.75, 0.75);
    std::vector<cairo_glyph_t> glyphs;
    for (int p = 0; p < kPages; ++p) {
      cairo_set_source_rgb(cr, 0xE8 / 255.0, 0xEE / 255.0, 0xF8 / 255.0);
      cairo_rectangle(cr, 40, 30, kPageWidth - 80, 36);
      cairo_fill(cr);
      for (const TLine& line : PageLines(p)) {
        TOTFFont& font = line.Heading ? bold : regular;
        const float size = line.Heading ? kHeadingSize : kTextSize;
        THtLayout layout;
        font.Layout(line.Text, size, layout);
        font.ApplyFeatures(layout);
        glyphs.clear();
        float pen = 0;
        const float baseline = line.Top + font.Ascent(size);
        for (const THtLayoutGlyph& g : layout.Glyphs) {
          glyphs.push_back({g.Glyph, line.X + pen + g.XOffset, baseline - g.YOffset});
          pen += g.Advance;
        }
        cairo_set_font_face(cr, line.Heading ? boldCairo : regularCairo);
        cairo_set_font_size(cr, size);
        if (line.Heading)
          cairo_set_source_rgb(cr, 0x20 / 255.0, 0x30 / 255.0, 0x60 / 255.0);
        else
          cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
      }
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(regularCairo);
    cairo_font_face_destroy(boldCairo);
    FT_Done_Face(regularFace);
    FT_Done_Face(boldFace);
    size = file.size();
    KeepFile("cairo.pdf", file);
    benchmark::DoNotOptimize(file.data());
  }
  FT_Done_FreeType(library);
  State.counters["bytes"] = static_cast<double>(size);
  State.counters["pages_per_second"] = benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_OurPDFCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPDFSurface)->Unit(benchmark::kMillisecond);

}  // namespace
