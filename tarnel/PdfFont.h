// The fonts of a file. TPdfFont is what pages and the canvas use of any font: its PDF
// name, the short resource name the document gives it, its metrics and the 8-bit codes
// page content used. TPdfFontWinAnsi adds widths for the WinAnsi codes 32..255;
// TPdfFontType1 is a standard font (Times, Helvetica, Courier), named, never embedded
// and measured with built-in metrics. TrueType fonts are in PdfFontTrueType.h.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tarnel/PdfCatalog.h"

namespace tarnel {

class TPdfFontTrueType;
class TPdfXref;
struct TPdfStandardMetrics;

class TPdfFont : public TPdfDictionaryWrapper {
 public:
  // A new font dictionary, registered as an indirect object of AXref.
  TPdfFont(TPdfXref* AXref, std::string_view AName);

  const std::string& Name() const { return fName; }
  // "F0", "F1" ... as the document registers the font; empty before.
  const std::string& ShortCut() const { return fShortCut; }
  void SetShortCut(std::string_view Value) { fShortCut = Value; }
  bool Unicode() const { return fUnicode; }
  // The family's index in the document's installed list plus one; 0 for a standard font.
  int32_t TrueTypeFontsIndex() const { return fTrueTypeFontsIndex; }
  int32_t FirstChar() const { return fFirstChar; }
  int32_t LastChar() const { return fLastChar; }
  uint16_t DefaultWidth() const { return fDefaultWidth; }
  int32_t Ascent() const { return fAscent; }
  int32_t Descent() const { return fDescent; }
  bool ContentUsed() const { return fContentUsed; }
  void SetContentUsed(bool Value) { fContentUsed = Value; }
  const std::bitset<256>& WinAnsiUsed() const { return fWinAnsiUsed; }

  // Marks a code as drawn; nothing without a font.
  static void AddUsedWinAnsiChar(TPdfFont* AFont, uint8_t aChar) {
    if (AFont) AFont->fWinAnsiUsed[aChar] = true;
  }
  // The codes below 128 whose bits are set in Low (0 to 63) and High (64 to 127).
  static void AddUsedAsciiChars(TPdfFont* AFont, uint64_t Low, uint64_t High) {
    if (AFont && (Low | High)) AFont->fWinAnsiUsed |= std::bitset<256>(Low) | std::bitset<256>(High) << 64;
  }

  // The width in thousandths of an em of the byte at APos (from 1) of AText; 0 here.
  virtual uint16_t GetAnsiCharWidth(std::string_view AText, int32_t APos) const;
  // Completes the font when the document is saved; standard fonts have nothing to add.
  virtual void PrepareForSaving() {}
  // The font as a TrueType font, none for other fonts: asked for every text shown,
  // where a cast costs a library call.
  virtual TPdfFontTrueType* AsTrueType() { return nullptr; }

 protected:
  std::string fName;
  std::string fShortCut;
  int32_t fFirstChar = 0;
  int32_t fLastChar = 0;
  uint16_t fDefaultWidth = 0;
  int32_t fAscent = 0;
  int32_t fDescent = 0;
  bool fUnicode = false;
  int32_t fTrueTypeFontsIndex = 0;
  std::bitset<256> fWinAnsiUsed;
  bool fContentUsed = false;
};

class TPdfFontWinAnsi : public TPdfFont {
 public:
  using TPdfFont::TPdfFont;

  // From the width table for codes 32 and up, else the default width.
  uint16_t GetAnsiCharWidth(std::string_view AText, int32_t APos) const override;

 protected:
  // Codes 32..255.
  using TWidthTable = std::array<uint16_t, 224>;
  std::unique_ptr<TWidthTable> fWinAnsiWidth;
};

class TPdfFontType1 : public TPdfFontWinAnsi {
 public:
  // WidthArray: the face's metrics, or none for a fixed-pitch face of width 600.
  TPdfFontType1(TPdfXref* AXref, std::string_view AName, const TPdfStandardMetrics* WidthArray);
};

// The standard faces: family 0 Times, 1 Helvetica, 2 Courier; style bit 0 bold, bit 1
// italic.
std::string_view StandardFontName(int32_t Family, int32_t Style);
// The metrics of a Times or Helvetica face, none for Courier.
const TPdfStandardMetrics* StandardFontMetrics(int32_t Family, int32_t Style);

}  // namespace tarnel
