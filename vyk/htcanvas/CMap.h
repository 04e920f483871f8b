// THtCMap: character codes to values through code ranges (PDF CMaps, font encodings,
// CID maps), and THtBaseFont, the least a font description offers the font toolkit.
// The lookup core only: building, sorting with the direct table of the lowest codes,
// finding and decoding one code.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// Codes CStart..CEnd map to CBase + (code - CStart), or a single code to Ligature.
struct THtCMapRec {
  uint32_t CStart = 0;
  uint32_t CEnd = 0;
  uint32_t CBase = 0;
  String Name;
  String Ligature;
};
using PCMAPRec = THtCMapRec*;
using THtCMAPRecs = std::vector<THtCMapRec>;

class THtCMap : public TObject {
 public:
  THtCMap();

  // Appends a range; the list may be out of order until Sort.
  void AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, std::u16string_view ALigature = {},
              std::u16string_view AName = {});
  // Orders the ranges by CStart and builds the direct table.
  void Sort();
  void Clear();
  // The range holding C, or null (a binary search assumes sorted ranges that do not
  // overlap).
  const THtCMapRec* Find(uint32_t C) const;
  // C mapped through its range; C itself without a range when IsIdentity, else 0.
  uint32_t Decode(uint32_t C) const;
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  const THtCMAPRecs& List() const { return FList; }

  THtCMAPRecs FList;
  std::array<int32_t, 256> FMap;
  uint32_t FMapLow = 0;
  uint32_t FMapHi = 0;
  bool IsIdentity = false;
  int32_t CIDShift = 0;
  int32_t CodeSpaceBytes = 1;
};

// A font description: names and metrics (1/1000 em), and the font's code map.
class THtBaseFont : public TObject {
 public:
  virtual int32_t GetGlyphCount() { return 0; }
  virtual int32_t GetWidths(int32_t) { return 0; }
  virtual uint32_t UnicodetoGID(uint32_t) { return 0; }
  virtual uint16_t GIDtoUnicode(uint16_t) { return 0; }
  virtual uint16_t GIDtoCID(uint16_t) { return 0; }
  virtual THtCMap* ToUnicode() { return nullptr; }

  String FontName;
  String FamilyName;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  int32_t ItalicAngle = 0;
  int32_t MissingWidth = 0;
  THtFontStyles Style;
  int32_t FirstChar = 0;
  int32_t LastChar = 0;
  bool IsTrueType = false;
};

}  // namespace vyk
