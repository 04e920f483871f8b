// Real PDF files made for the tests: cairo draws the pages; a hand-written file
// carries a form field.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tests::pdf {

struct PageSpec {
  double width = 595;
  double height = 842;
};

// Each page holds "Page <n>" (at 10, 400 from the top, or 10 above the bottom) and a red square at the top left (72..144 pt); with
// `shading` page 1 also strokes a line with a linear gradient, which cairo writes as a type 2 pattern.
void MakePdf(const std::filesystem::path& file, const std::vector<PageSpec>& pages, bool shading);
void MakePdf(const std::filesystem::path& file, int pageCount, bool shading);

// One page (200 x 200 pt) with a text field widget whose appearance fills it blue,
// and a second plain page.
void MakeFormPdf(const std::filesystem::path& file);

// Writes objects 1..n (object 1 the catalog) with a correct cross-reference table.
void WriteRawPdf(const std::filesystem::path& file, const std::vector<std::string>& objects);

// The path in UTF-16, as the conversion services take it.
std::u16string U16(const std::filesystem::path& p);

}  // namespace tests::pdf
