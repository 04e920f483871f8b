// A 20-page PDF rendered at 150 dpi to PNG pages: through our road, and through
// poppler's own pdftoppm in the same run, so the two times print side by side.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "conversion/xPDF7.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 20;
constexpr int kDpi = 150;

// A work folder with the source PDF: text and shapes on every A4 page.
struct Fixture {
  fs::path dir;
  fs::path pdf;
  Fixture() {
    dir = fs::temp_directory_path() / ("pdf_render_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    pdf = dir / "source.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    for (int p = 1; p <= kPages; ++p) {
      cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
      cairo_rectangle(cr, 60, 60, 475, 120);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 11);
      for (int line = 0; line < 45; ++line) {
        cairo_move_to(cr, 60, 220 + line * 13);
        cairo_show_text(cr, "The quick brown fox jumps over the lazy dog, page after page, line after line.");
      }
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  ~Fixture() { fs::remove_all(dir); }
  void ClearOutput() const {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path() != pdf) fs::remove(e.path());
  }
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

void BM_OurRoad_PdfToPng150(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const std::u16string source = platform::Utf8ToString(f.pdf.string());
  const std::u16string target = platform::Utf8ToString((f.dir / "ours.png").string());
  for (auto _ : state) {
    if (!conversion::Convert_PDF_to_Image(source, target, false, 0, kDpi)) state.SkipWithError("conversion failed");
    state.PauseTiming();
    f.ClearOutput();
    state.ResumeTiming();
  }
  state.counters["pages"] = kPages;
}

void BM_Pdftoppm_PdfToPng150(benchmark::State& state) {
  const Fixture& f = TheFixture();
  const std::string command = "pdftoppm -r " + std::to_string(kDpi) + " -png '" + f.pdf.string() + "' '" +
                              (f.dir / "theirs").string() + "'";
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftoppm is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftoppm failed");
    state.PauseTiming();
    f.ClearOutput();
    state.ResumeTiming();
  }
  state.counters["pages"] = kPages;
}

BENCHMARK(BM_OurRoad_PdfToPng150)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pdftoppm_PdfToPng150)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
