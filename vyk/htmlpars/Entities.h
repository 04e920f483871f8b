// The named character references of HTML, by name and by code point.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htdictionary.h"

namespace vyk {

// The names of all rows, one after another (generated).
extern const char16_t HtEntityNames[];

// A row holds its name as a place in HtEntityNames rather than a pointer, so that the
// table needs no relocation when the program loads and stays in read-only pages that
// a process reading no entity never touches.
struct THtmlEntity {
  uint16_t NameStart;   // in HtEntityNames
  uint8_t NameLength;
  bool Bare;            // also a reference without its ';' (for the names of old HTML)
  uint32_t Value;       // the first code point of the reference
  uint32_t Second;      // the second code point of a reference that gives two; 0 when none

  // Without '&' and ';'.
  std::u16string_view Name() const { return {HtEntityNames + NameStart, NameLength}; }
};

constexpr int32_t HtEntityCount = 2125;
// The longest name, without '&' and ';' ("CounterClockwiseContourIntegral").
constexpr int32_t HtEntityMaxName = 31;
// The longest name that may stand without its ';'.
constexpr int32_t HtEntityMaxBareName = 6;
// WHATWG HTML's named references, one row per name, in the standard's order (generated).
extern const THtmlEntity HtEntityTable[HtEntityCount];

// Name to row, case-sensitive.
class THtEntityDictionary : public THtPointerDictionary {
 public:
  THtEntityDictionary();
  // The code point of the name in the buffer, 0 when it is not a name.
  uint32_t FindEntity(const char16_t* P, int32_t Count) const;
  // The row of the name in the buffer; null when it is not a name.
  const THtmlEntity* FindRow(const char16_t* P, int32_t Count) const;
  uint32_t FindEntity(std::u16string_view Name) const {
    return FindEntity(Name.data(), static_cast<int32_t>(Name.size()));
  }
};

// Code point to row, for encoding; the first name in table order wins.
class THtEntityReverseDictionary : public THtIdPointerDictionary {
 public:
  THtEntityReverseDictionary();
  const THtmlEntity* FindEntity(uint32_t CodePoint) const;
};

// The two tables, built on first use once the markup module has started (a process
// that reads no entity never builds them); null before its start-up and after its
// shut-down.
const THtEntityDictionary* HtEntities();
const THtEntityReverseDictionary* HtEntitiesReverse();

// The markup module's start-up makes the tables available; its shut-down frees them.
void HtCreateEntityTables();
void HtFreeEntityTables();

}  // namespace vyk
