// Hand-made sprms and property lists for the tests of the Word translators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace tests::word {

inline std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

// A sprm with a 16-bit operand (signed values as their two's complement).
inline vyk::TWordProperty Word(uint16_t Code, int32_t V) {
  return {Code, {static_cast<uint8_t>(V & 0xFF), static_cast<uint8_t>((V >> 8) & 0xFF)}};
}
inline vyk::TWordProperty Byte(uint16_t Code, uint8_t V) { return {Code, {V}}; }
inline vyk::TWordPropertyList List(std::vector<vyk::TWordProperty> Props) {
  vyk::TWordPropertyList list;
  list.Props = std::move(Props);
  return list;
}

}  // namespace tests::word
