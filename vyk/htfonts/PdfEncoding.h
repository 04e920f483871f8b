// TPDFEncoding: the five standard PDF encodings as shared code maps (code to Unicode
// value, with the glyph name), built once at the font unit's start-up.
#pragma once

namespace vyk {

class THtCMap;

class TPDFEncoding {
 public:
  // Shared maps: callers never free them.
  static THtCMap* StandardEncoding();
  static THtCMap* WinAnsiEncoding();
  static THtCMap* MacRomanEncoding();
  static THtCMap* PDFDocEncoding();
  static THtCMap* SymbolEncoding();
};

void BuildPdfEncodings();
void FreePdfEncodings();

}  // namespace vyk
