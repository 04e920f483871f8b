// The Unicode tables of the font unit: the script of every UTF-16 code with the
// OpenType script tags, and the Arabic joining type of every code. Loaded at the unit's
// start-up from the program's resources.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vyk {

struct TUnicodeScript {
  std::string_view Name;  // Unicode script name
  std::string_view Tag;   // OpenType script tag
  bool RightToLeft;
};

inline constexpr size_t kUnicodeScriptCount = 70;
extern const std::array<TUnicodeScript, kUnicodeScriptCount> UnicodeScripts;

// The tags as 32-bit values, first character in the low byte, in row order.
extern std::array<uint32_t, kUnicodeScriptCount> ScriptTags;
// The UnicodeScripts row of every UTF-16 code; 0 (Common) where none is given.
extern std::array<uint8_t, 65536> ScriptOfChar;
// The joining type letter of every UTF-16 code, U+FFFF included: D, R, L, C, U, T, and
// M for the Arabic marks; 0 where nothing is given.
extern std::array<char, 65536> JoiningType;

// A tag as ScriptTags holds it (first character in the low byte).
constexpr uint32_t ScriptTagValue(std::string_view Tag) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < Tag.size(); ++i) v |= uint32_t(uint8_t(Tag[i])) << (8 * i);
  return v;
}

void LoadUnicodeTables();

// The script row of a code point; 0 beyond the BMP.
inline uint8_t ScriptOf(uint32_t Code) { return Code < 0x10000 ? ScriptOfChar[Code] : 0; }
// The joining type of a code point; 0 beyond the table.
inline char JoiningTypeOf(uint32_t Code) { return Code < JoiningType.size() ? JoiningType[Code] : 0; }

}  // namespace vyk
