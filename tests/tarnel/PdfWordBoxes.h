// The words of a PDF with where they stand (pdftotext -bbox), for tests that compare
// positions on paper.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {

struct TWord {
  double X = 0, Y = 0;
  std::string Text;
};

inline std::vector<TWord> Words(const std::filesystem::path& Pdf) {
  const std::string boxes = RunTool("pdftotext -bbox '" + Pdf.string() + "' -");
  std::vector<TWord> out;
  for (size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
    TWord w;
    double right = 0, bottom = 0;
    if (std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.X, &w.Y, &right,
                    &bottom) != 4)
      continue;
    const size_t open = boxes.find('>', at), close = boxes.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    w.Text = boxes.substr(open + 1, close - open - 1);
    out.push_back(w);
  }
  return out;
}

// The N-th (from 1) word Text in the text's order.
inline const TWord* Find(const std::vector<TWord>& Words, const std::string& Text, int32_t N = 1) {
  for (const TWord& w : Words)
    if (w.Text == Text && --N == 0) return &w;
  return nullptr;
}

}  // namespace tarnel::tests
