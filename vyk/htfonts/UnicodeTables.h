// The Unicode tables of the font unit: the script of every UTF-16 code with the
// OpenType script tags, and the Arabic joining type of every code. The two code tables
// are read from the program's resources on first use (ScriptOf, JoiningTypeOf,
// EnsureUnicodeTables), so a process that shapes no text never fills their 128 kB.
#pragma once

#include <array>
#include <atomic>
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

// A tag as ScriptTags holds it (first character in the low byte).
constexpr uint32_t ScriptTagValue(std::string_view Tag) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < Tag.size(); ++i) v |= uint32_t(uint8_t(Tag[i])) << (8 * i);
  return v;
}

// The tags as 32-bit values, first character in the low byte, in row order.
extern const std::array<uint32_t, kUnicodeScriptCount> ScriptTags;
// The UnicodeScripts row of every UTF-16 code; 0 (Common) where none is given. Read
// through ScriptOf, or after EnsureUnicodeTables.
extern std::array<uint8_t, 65536> ScriptOfChar;
// The joining type letter of every UTF-16 code, U+FFFF included: D, R, L, C, U, T, and
// M for the Arabic marks; 0 where nothing is given. Read through JoiningTypeOf, or after
// EnsureUnicodeTables.
extern std::array<char, 65536> JoiningType;

// Fills the two code tables from the resources (again, when called twice).
void LoadUnicodeTables();
// Fills them once, on first need; safe from any thread.
void EnsureUnicodeTables();

namespace detail {
extern std::atomic<bool> UnicodeTablesLoaded;
}

// The script row of a code point; 0 beyond the BMP.
inline uint8_t ScriptOf(uint32_t Code) {
  if (!detail::UnicodeTablesLoaded.load(std::memory_order_acquire)) EnsureUnicodeTables();
  return Code < 0x10000 ? ScriptOfChar[Code] : 0;
}
// The joining type of a code point; 0 beyond the table.
inline char JoiningTypeOf(uint32_t Code) {
  if (!detail::UnicodeTablesLoaded.load(std::memory_order_acquire)) EnsureUnicodeTables();
  return Code < JoiningType.size() ? JoiningType[Code] : 0;
}

}  // namespace vyk
