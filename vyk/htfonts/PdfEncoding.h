// TPDFEncoding: the five standard PDF encodings as shared code maps (code to Unicode
// value, with the glyph name), built together on the first ask for any of them: a
// process that reads no PDF font never builds them.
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

// Builds the maps now when they are not built yet (the accessors do it themselves).
void BuildPdfEncodings();
// Frees them at the font unit's shut-down; a later ask builds them again.
void FreePdfEncodings();

}  // namespace vyk
