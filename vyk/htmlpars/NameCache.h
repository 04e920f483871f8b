// A small cache in front of a parser's name dictionary (THtObjectDictionary of
// THtStringRec): a name met recently is found again without hashing. Records stay
// valid while their dictionary lives, which holds them until it is freed.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/StringRec.h"

namespace vyk {

class THtNameCache {
 public:
  // The shared string of Name (not empty) in List, added to List when new.
  const platform::String& Intern(THtObjectDictionary& List, std::u16string_view Name) {
    return InternRecord(List, Name).Value;
  }
  // The record of Name (not empty) in List, added to List when new.
  const THtStringRec& InternRecord(THtObjectDictionary& List, std::u16string_view Name) {
    if (&List != FList) {
      for (auto& slot : FSlots) slot = nullptr;
      FList = &List;
    }
    const THtStringRec*& slot = FSlots[(Name.size() * 31 + Name.front() * 7 + Name.back()) % kSlots];
    if (slot && slot->Value.size() == Name.size() &&
        std::memcmp(slot->Value.data(), Name.data(), Name.size() * sizeof(char16_t)) == 0)
      return *slot;
    TObject* hit = nullptr;
    if (!List.TryGetValue(Name, hit)) hit = List.AddObject(new THtStringRec(platform::String(Name)));
    slot = static_cast<const THtStringRec*>(hit);
    return *slot;
  }

 private:
  static constexpr size_t kSlots = 64;
  const THtObjectDictionary* FList = nullptr;
  const THtStringRec* FSlots[kSlots] = {};
};

}  // namespace vyk
