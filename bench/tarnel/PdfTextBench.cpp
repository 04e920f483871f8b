// 100 A4 pages of mixed-script text written as a PDF file in memory, by the export
// engine's canvas beside cairo's PDF surface fed by HarfBuzz, from the same lines in
// the same fonts: per page 40 lines cycling through Latin, Arabic, Hebrew, Devanagari,
// Thai and Chinese sample sentences at 12 points.
//  - Ours: the document shapes complex and right-to-left lines (HarfBuzz, ICU bidi),
//    routes the rest, gives shaped glyphs their text (ToUnicode, ActualText) and embeds
//    subset fonts; it writes each page when it is finished.
//  - cairo: each line shaped by HarfBuzz (hb-ft over the same font file) and shown with
//    cairo_show_glyphs on a PDF surface, which subsets and embeds the fonts too.
// The counter "bytes" is the file's size.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <hb-ft.h>
#include <hb.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"

namespace {

constexpr int kPages = 100;
constexpr int kLines = 40;
constexpr double kSize = 12;
constexpr double kDate = 45356.5;

struct TSample {
  const char* Family;
  const char* File;
  const char16_t* Text;
};

const TSample kSamples[] = {
    {"Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     u"The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs."},
    {"Noto Sans Arabic", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 \u0647\u0630\u0627 \u0646\u0635 "
     u"\u0644\u0644\u062A\u062C\u0631\u0628\u0629 \u0641\u064A \u0627\u0644\u0643\u062A\u0627\u0628\u0629"},
    {"Noto Sans Hebrew", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
     u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4\u05D5 \u05D8\u05E7\u05E1\u05D8 "
     u"\u05DC\u05D1\u05D3\u05D9\u05E7\u05D4"},
    {"Noto Sans Devanagari", "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u092F\u0939 \u090F\u0915 "
     u"\u092A\u0930\u0940\u0915\u094D\u0937\u093E \u0939\u0948"},
    {"Noto Sans Thai", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
     u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E0A\u0E32\u0E27\u0E42\u0E25\u0E01 "
     u"\u0E19\u0E35\u0E48\u0E04\u0E37\u0E2D\u0E02\u0E49\u0E2D\u0E04\u0E27\u0E32\u0E21"},
    {"Droid Sans Fallback", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
     u"\u4F60\u597D\u4E16\u754C\uFF0C\u8FD9\u662F\u4E00\u6BB5\u6D4B\u8BD5\u6587\u5B57\u3002"},
};

double LineY(int Line) { return 800 - Line * 19.0; }

void BM_TextOurs(benchmark::State& State) {
  size_t bytes = 0;
  for (auto _ : State) {
    tarnel::TPdfDocument doc(false, 1252);
    doc.SetUseUniscribe(true);
    doc.SetGlyphLogicalToUnicode(true);
    doc.SetEmbeddedTTF(true);
    platform::TMemoryStream out;
    doc.SaveToStreamDirectBegin(out, kDate);
    for (int page = 0; page < kPages; ++page) {
      doc.AddPage();
      tarnel::TPdfCanvas& c = *doc.Canvas();
      for (int line = 0; line < kLines; ++line) {
        const TSample& s = kSamples[(page + line) % std::size(kSamples)];
        c.SetFont(s.Family, kSize);
        c.BeginText(s.Text);
        c.MoveTextPoint(40, static_cast<float>(LineY(line)));
        c.ShowText(std::u16string_view(s.Text));
        c.EndText();
      }
      doc.SaveToStreamDirectPageFlush();
    }
    doc.SaveToStreamDirectEnd();
    bytes = static_cast<size_t>(out.Size());
  }
  State.counters["bytes"] = static_cast<double>(bytes);
}

cairo_status_t CountBytes(void* Closure, const unsigned char*, unsigned int Length) {
  *static_cast<size_t*>(Closure) += Length;
  return CAIRO_STATUS_SUCCESS;
}

struct TCairoFont {
  FT_Face Face = nullptr;
  cairo_font_face_t* CairoFace = nullptr;
  hb_font_t* HbFont = nullptr;
};

void BM_TextCairoHarfBuzz(benchmark::State& State) {
  FT_Library library;
  FT_Init_FreeType(&library);
  size_t bytes = 0;
  for (auto _ : State) {
    bytes = 0;
    std::vector<TCairoFont> fonts(std::size(kSamples));
    for (size_t i = 0; i < fonts.size(); ++i) {
      FT_New_Face(library, kSamples[i].File, 0, &fonts[i].Face);
      fonts[i].CairoFace = cairo_ft_font_face_create_for_ft_face(fonts[i].Face, 0);
      fonts[i].HbFont = hb_ft_font_create_referenced(fonts[i].Face);
      hb_font_set_scale(fonts[i].HbFont, 1000 * 64, 1000 * 64);
    }
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(CountBytes, &bytes, 595, 842);
    cairo_t* cr = cairo_create(surface);
    hb_buffer_t* buffer = hb_buffer_create();
    std::vector<cairo_glyph_t> glyphs;
    for (int page = 0; page < kPages; ++page) {
      for (int line = 0; line < kLines; ++line) {
        const size_t which = static_cast<size_t>(page + line) % std::size(kSamples);
        const TCairoFont& font = fonts[which];
        const std::u16string_view text(kSamples[which].Text);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), 0,
                            static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font.HbFont, buffer, nullptr, 0);
        unsigned int count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        glyphs.resize(count);
        const double scale = kSize / (1000.0 * 64);
        double x = 40, y = 842 - LineY(line);
        for (unsigned int g = 0; g < count; ++g) {
          glyphs[g] = {info[g].codepoint, x + pos[g].x_offset * scale, y - pos[g].y_offset * scale};
          x += pos[g].x_advance * scale;
        }
        cairo_set_font_face(cr, font.CairoFace);
        cairo_set_font_size(cr, kSize);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(count));
      }
      cairo_show_page(cr);
    }
    hb_buffer_destroy(buffer);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    for (TCairoFont& font : fonts) {
      hb_font_destroy(font.HbFont);
      cairo_font_face_destroy(font.CairoFace);
    }
  }
  State.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_TextOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextCairoHarfBuzz)->Unit(benchmark::kMillisecond);
