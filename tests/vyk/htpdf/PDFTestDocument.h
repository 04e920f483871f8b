// A small PDF file writer over the PDF canvas, for the tests and the benchmark: pages
// drawn on THtPDFCanvas objects sharing one font collection and image list become a
// whole file with Type 0 fonts (TrueType programs pruned to the glyphs drawn, widths,
// ToUnicode maps), image XObjects, axial and radial shadings and link annotations.
// Streams are compressed unless told otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htpdf/PDFCanvas.h"
#include "vyk/htpdf/PDFFontCollection.h"

namespace vyk::tests {

class TPDFTestDocument {
 public:
  TPDFTestDocument();
  ~TPDFTestDocument();

  // A page of Width x Height CSS pixels with its scene begun; owned by the document.
  THtPDFCanvas& AddPage(int32_t Width, int32_t Height);
  // The whole file. Call once, after every page's EndScene.
  std::vector<uint8_t> Save();

  THtPDFFontCollection Fonts;
  THtObjectList Images{true};
  bool Compress = true;

 private:
  struct TPage {
    int32_t Width, Height;
    std::unique_ptr<THtPDFCanvas> Canvas;
  };
  std::vector<TPage> FPages;
};

// The file's text as a string of bytes (tests look for operators and keys in it).
inline std::string PdfText(const std::vector<uint8_t>& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

}  // namespace vyk::tests
