// LoadPDFFont: a font resource of the page content becomes a TPDFFont: its kind, its
// embedded program, its widths, the way its codes become text, its metrics, and the
// family name and style the page HTML draws it in.
#pragma once

namespace vyk {

class TPDFDictionary;
class TPDFDocument;
class TPDFFont;
class TPDFPage;

// The font of FontDict, loaded once and kept by the document (its table holds the
// numbered ones). Raises what the font's constructor raises for a damaged dictionary.
// What it recovers from is reported as a warning of Page (of the document without one).
TPDFFont* LoadPDFFont(TPDFDocument& Document, TPDFDictionary& FontDict, const TPDFPage* Page = nullptr);

}  // namespace vyk
