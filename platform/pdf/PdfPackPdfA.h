// PDF/A copies of documents: Ghostscript's pdfwrite rewrites the document, then the
// sRGB output intent, the conformance level and the document's producer are put in
// with qpdf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::pdf {

struct TPdfAMode {
  int part = 0;           // 1, 2 or 3
  char conformance = 0;   // 'B' or 'U'
};

// The pack's mode numbers: 2 (PDF/A-1b), 201 (2b), 202 (2u), 301 and 302 (3b), 303 (3u).
bool PdfAModeFromNumber(int mode, TPdfAMode& out);

// True when Ghostscript is on PATH and the sRGB profile can be read.
bool PdfAConverterAvailable();

// The document's bytes as a PDF/A file of the mode. producer, when not empty,
// stays the document's producer. False when any step fails, among them a U level
// whose fonts do not all map to Unicode.
bool ConvertToPdfA(const std::vector<uint8_t>& pdf, const TPdfAMode& mode, const std::string& producer,
                   std::vector<uint8_t>& out);

}  // namespace platform::pdf
