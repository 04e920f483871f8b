// A PDF page's drawing to SVG, in this process from bytes already in memory, on the
// path-only fixtures (tests/data/pdf, scripts/generate/pdf_path_fixtures.py), the
// corpus file colors.pdf and a page of 20,000 small filled and stroked paths:
//
//   Ours_Svg      TPDFDocument: the document opened, each page's content run through
//                 the content processor into the page's svg element (WriteSVG).
//   Poppler_Svg   poppler-glib on the same bytes: the document opened, each page
//                 rendered on a cairo SVG surface written to memory, as pdftocairo -svg
//                 does.
//
// The goal reads side by side: Ours_Svg no slower than Poppler_Svg on each input.
// Counters: pages and svg_KiB (the markup written per run) on both sides.
#include <benchmark/benchmark.h>
#include <cairo-svg.h>
#include <poppler.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"

namespace {

namespace fs = std::filesystem;

// A one-page file of N squares, alternately filled and stroked, in N/100 colours.
vyk::THtBytes ManyPaths(int N) {
  std::string content;
  for (int i = 0; i < N; ++i) {
    const int x = i % 100 * 6, y = i / 100 * 4 % 780;
    if (i % 100 == 0) content += std::to_string((i / 100) % 10 / 10.0) + " 0.2 0.5 rg ";
    content += std::to_string(x) + " " + std::to_string(y) + " 4 3 re " + (i % 2 ? "f " : "S ");
  }
  std::string file = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  for (size_t i = 0; i < 4; ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return vyk::THtBytes(file.begin(), file.end());
}

struct TInput {
  const char* Name;
  std::shared_ptr<const vyk::THtBytes> Data;
};

const std::vector<TInput>& Inputs() {
  static const std::vector<TInput> inputs = [] {
    const fs::path data = fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "pdf";
    const fs::path corpus = fs::path(TESSIVO_SOURCE_DIR) / ".." / "shared" / "corpus" / "pdf";
    return std::vector<TInput>{
        {"paths-cairo", tests::pdf::ReadPdfFile(data / "paths-cairo.pdf")},
        {"paths-spaces", tests::pdf::ReadPdfFile(data / "paths-spaces.pdf")},
        {"colors", tests::pdf::ReadPdfFile(corpus / "colors.pdf")},
        {"many-paths", std::make_shared<const vyk::THtBytes>(ManyPaths(20000))},
    };
  }();
  return inputs;
}

void OursSvg(benchmark::State& State) {
  bench::StartLibrary();
  const TInput& input = Inputs()[static_cast<size_t>(State.range(0))];
  if (!input.Data) return State.SkipWithError("input not found");
  State.SetLabel(input.Name);
  int64_t pages = 0, chars = 0;
  for (auto _ : State) {
    vyk::TPDFDocument doc;
    doc.LoadFromBytes(*input.Data);
    pages = doc.PageCount();
    chars = 0;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      vyk::TFastString svg(65536);
      doc.Pages(i)->WriteSVG(svg);
      chars += svg.TotalLength();
    }
  }
  State.counters["pages"] = static_cast<double>(pages);
  State.counters["svg_KiB"] = static_cast<double>(chars) / 1024;
}

cairo_status_t CountBytes(void* Closure, const unsigned char*, unsigned int Length) {
  *static_cast<int64_t*>(Closure) += Length;
  return CAIRO_STATUS_SUCCESS;
}

void PopplerSvg(benchmark::State& State) {
  const TInput& input = Inputs()[static_cast<size_t>(State.range(0))];
  if (!input.Data) return State.SkipWithError("input not found");
  State.SetLabel(input.Name);
  int64_t pages = 0, bytes = 0;
  for (auto _ : State) {
    GBytes* data = g_bytes_new_static(input.Data->data(), input.Data->size());
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
    pages = doc ? poppler_document_get_n_pages(doc) : 0;
    bytes = 0;
    for (int i = 0; i < pages; ++i) {
      PopplerPage* page = poppler_document_get_page(doc, i);
      double w = 0, h = 0;
      poppler_page_get_size(page, &w, &h);
      cairo_surface_t* surface = cairo_svg_surface_create_for_stream(CountBytes, &bytes, w, h);
      cairo_t* cr = cairo_create(surface);
      poppler_page_render(page, cr);
      cairo_destroy(cr);
      cairo_surface_finish(surface);
      cairo_surface_destroy(surface);
      g_object_unref(page);
    }
    if (doc) g_object_unref(doc);
    g_bytes_unref(data);
  }
  State.counters["pages"] = static_cast<double>(pages);
  State.counters["svg_KiB"] = static_cast<double>(bytes) / 1024;
}

BENCHMARK(OursSvg)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(PopplerSvg)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
