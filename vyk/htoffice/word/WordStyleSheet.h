// The Word style sheet's records as the model keeps them: each style's StdfBase bytes,
// its name and its UPXs as one property list (the style-sheet reader fills them).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

struct TWordStyleItem {
  std::array<uint8_t, 10> Base{};
  std::array<uint8_t, 8> Post2000{};
  String Name;
  // A paragraph style's paragraph UPX (read with its istd), then its character UPX.
  TWordPropertyList Props;

  // The style identifier: the low 12 bits of the first word.
  int32_t Sti() const { return Base[0] | (Base[1] & 0x0F) << 8; }
  // From the stk: 0 paragraph, 1 character, 4 table, 5 numbering.
  int32_t StyleGroup() const;
  // The base style, -1 for none (0x0FFF).
  int32_t IstdBase() const;
  int32_t Cupx() const { return Base[4] & 0x0F; }
};

struct TWordStyleSheet {
  std::array<uint8_t, 18> Stshif{};
  std::vector<TWordStyleItem> Styles;
  // The default fonts of Stshif (ftcAsci, ftcFE).
  int32_t DefaultFontAscii = 0;
  int32_t DefaultFontFarEast = 0;

  // Istd when it names a style, else -1.
  int32_t ValidIndex(int32_t Istd) const { return Istd >= 0 && static_cast<size_t>(Istd) < Styles.size() ? Istd : -1; }
};

}  // namespace vyk
