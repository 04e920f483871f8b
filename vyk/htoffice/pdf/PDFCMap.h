// TPDFCMap: the reader's code map. Builds a simple font's map from its /Encoding
// dictionary (a base encoding plus Differences), decodes shown strings through a map
// into a TPDFLine, and writes a map as a ToUnicode CMap when the document writes PDF.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>

#include "vyk/htcanvas/CMap.h"

namespace vyk {

class TCFFFont;
class THtPDFWriter;
class TPDFDictionary;
class TPDFLine;

// What building an encoding map needs to know of its font.
struct TPDFEncodingFont {
  // /LastChar; 0 when absent.
  int32_t LastChar = 0;
  // Subtype Type1.
  bool IsType1 = false;
  bool HasFontProgram = false;
  // The embedded program when it was read as a CFF font (Type 1 or bare CFF).
  const TCFFFont* CFFProgram = nullptr;
};

enum class TPDFLigatures : uint8_t { Plain, Expand };

class TPDFCMap : public THtCMap {
 public:
  TPDFCMap() = default;
  // The map of a simple font's /Encoding dictionary.
  TPDFCMap(const TPDFDictionary& EncodingDict, const TPDFEncodingFont& Font);

  // Appends the characters and codes of Bytes to Run; CodeBytes is 1 or 2.
  void DecodeCodes(std::span<const uint8_t> Bytes, TPDFLine& Run, int32_t CodeBytes,
                   TPDFLigatures UseLigatures) const {
    DecodeCodes(*this, Bytes, Run, CodeBytes, UseLigatures);
  }
  // The same through any code map (an output map is a plain one). With two bytes per
  // code, a first byte in SingleByteCodes is a code of its own.
  static void DecodeCodes(const THtCMap& Map, std::span<const uint8_t> Bytes, TPDFLine& Run, int32_t CodeBytes,
                          TPDFLigatures UseLigatures, const std::bitset<256>* SingleByteCodes = nullptr);
  // Only the records without a ligature and with a value, sorted.
  std::unique_ptr<TPDFCMap> CopyWithoutLigatures() const;

  // 2 WinAnsiEncoding, 3 MacRomanEncoding, else 0.
  uint8_t EncodingKind = 0;
  // Set by the CMap stream parser.
  bool FClusterText = false;
};

// A ToUnicode CMap blocks at most this many entries per bfrange or bfchar list.
inline constexpr int32_t kToUnicodeBlockEntries = 100;

// Writes Map as a ToUnicode CMap program.
void WriteToUnicodeCMap(const THtCMap& Map, THtPDFWriter& Writer);

}  // namespace vyk
