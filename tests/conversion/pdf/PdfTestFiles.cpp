/*
 * Builds the PDFs that the conversion tests read, either by drawing pages with cairo or by writing
 * raw objects followed by a cross-reference table. The page-count overload of MakePdf only makes a
 * list of default sizes for the drawing overload, and MakeFormPdf composes object texts whose
 * numbering and offsets WriteRawPdf supplies. The order of the object list therefore fixes the
 * numbers that references such as "5 0 R" rely on.
 */
#include "tests/conversion/pdf/PdfTestFiles.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/String.h"

namespace tests::pdf {

void MakePdf(const std::filesystem::path& file, const std::vector<PageSpec>& pages, bool shading) {
  // An empty list throws std::out_of_range here, before cairo holds anything. The first size goes
  // to the surface itself, which is why the loop resizes from the second page on.
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), pages.at(0).width, pages.at(0).height);
  cairo_t* cr = cairo_create(surface);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The new size has to be set before anything is drawn on the page.
    if (i > 0) cairo_pdf_surface_set_size(surface, pages[i].width, pages[i].height);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 72, 72, 72, 72);
    cairo_fill(cr);
    if (shading && i == 0) {
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 180, 190, 180);
      cairo_pattern_add_color_stop_rgb(g, 0, 0, 0, 1);
      cairo_pattern_add_color_stop_rgb(g, 1, 0, 1, 0);
      cairo_set_source(cr, g);
      // A stroke, not a rectangle fill: cairo paints filled rectangles with a bare
      // shading operator, but strokes through a type 2 pattern.
      cairo_set_line_width(cr, 20);
      cairo_move_to(cr, 0, 180);
      cairo_line_to(cr, 190, 182);
      cairo_stroke(cr);
      cairo_pattern_destroy(g);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    // The default page gives min(400, 832) = 400; a page 200 high gives 190, so the text stays on
    // it.
    cairo_move_to(cr, 10, std::min(400.0, pages[i].height - 10));
    const std::string text = "Page " + std::to_string(i + 1);
    cairo_show_text(cr, text.c_str());
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it and before the
  // surface is released.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) throw std::runtime_error("cairo could not write " + file.string());
}

void MakePdf(const std::filesystem::path& file, int pageCount, bool shading) {
  MakePdf(file, std::vector<PageSpec>(static_cast<size_t>(pageCount)), shading);
}

void MakeFormPdf(const std::filesystem::path& file) {
  // 26 bytes with the newline, which is the /Length written below.
  const std::string appearance = "0 0 1 rg 0 0 200 200 re f\n";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [5 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 200 200] /P 3 0 R /F 4 /AP << /N 6 0 R >> >>",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] /Length " + std::to_string(appearance.size()) +
          " >>\nstream\n" + appearance + "endstream",
  };
  WriteRawPdf(file, objects);
}

void WriteRawPdf(const std::filesystem::path& file, const std::vector<std::string>& objects) {
  std::ostringstream out;
  out << "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The position before "n 0 obj" is written is the offset the table must give for that object.
    offsets.push_back(static_cast<size_t>(out.tellp()));
    out << (i + 1) << " 0 obj\n" << objects[i] << "\nendobj\n";
  }
  const size_t xref = static_cast<size_t>(out.tellp());
  out << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // A table entry is 20 bytes long, including the blank before the newline: 10 digits, 5 digits,
    // the letter and the separators.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out << line;
  }
  out << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
  std::ofstream(file, std::ios::binary) << out.str();
}

std::u16string U16(const std::filesystem::path& p) { return platform::Utf8ToString(p.string()); }

}  // namespace tests::pdf
