#include "tarnel/PdfFont.h"

#include <memory>

#include "tarnel/PdfObjects.h"
#include "tarnel/PdfXref.h"
#include "tarnel/StandardFontMetrics.h"

namespace tarnel {

namespace {

constexpr std::string_view kStandardNames[12] = {
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

}  // namespace

TPdfFont::TPdfFont(TPdfXref* AXref, std::string_view AName) : fName(AName) {
  SetData(AXref->Add(std::make_unique<TPdfDictionary>(AXref)));
}

uint16_t TPdfFont::GetAnsiCharWidth(std::string_view, int32_t) const { return 0; }

uint16_t TPdfFontWinAnsi::GetAnsiCharWidth(std::string_view AText, int32_t APos) const {
  if (APos < 1 || static_cast<size_t>(APos) > AText.size()) return fDefaultWidth;
  const auto code = static_cast<uint8_t>(AText[static_cast<size_t>(APos - 1)]);
  if (code < 32 || !fWinAnsiWidth) return fDefaultWidth;
  return (*fWinAnsiWidth)[code - 32];
}

TPdfFontType1::TPdfFontType1(TPdfXref* AXref, std::string_view AName, const TPdfStandardMetrics* WidthArray)
    : TPdfFontWinAnsi(AXref, AName) {
  FData->AddItem("Type", std::string_view("Font"));
  FData->AddItem("Subtype", std::string_view("Type1"));
  FData->AddItem("Encoding", std::string_view("WinAnsiEncoding"));
  FData->AddItem("FirstChar", 32);
  FData->AddItem("LastChar", 255);
  FData->AddItem("BaseFont", AName);
  fFirstChar = 32;
  fLastChar = 255;
  fWinAnsiWidth = std::make_unique<TWidthTable>();
  if (WidthArray) {
    // Standard fonts are measured here, never described in the file (ISO 32000-1,
    // 9.6.2.2: their widths are known to every reader).
    fAscent = WidthArray->Ascent;
    fDescent = WidthArray->Descent;
    fDefaultWidth = 0;
    std::copy(std::begin(WidthArray->Widths), std::end(WidthArray->Widths), fWinAnsiWidth->begin());
  } else {
    fDefaultWidth = 600;
    fAscent = 833;
    fDescent = -300;
    fWinAnsiWidth->fill(600);
  }
}

std::string_view StandardFontName(int32_t Family, int32_t Style) {
  if (Family < 0 || Family > 2) Family = 0;
  return kStandardNames[Family * 4 + (Style & 3)];
}

const TPdfStandardMetrics* StandardFontMetrics(int32_t Family, int32_t Style) {
  if (Family < 0 || Family > 1) return nullptr;
  return &kStandardFontMetrics[Family * 4 + (Style & 3)];
}

}  // namespace tarnel
