// Font test helpers: the family-known hook answering from a fixed set while an object
// lives.
#pragma once

#include <set>
#include <string>

#include "vyk/htcanvas/FontHooks.h"

namespace tests {

class TKnownFamilies {
 public:
  // With Install false the hook stays unset.
  explicit TKnownFamilies(std::set<std::u16string> Families, bool Install = true) {
    Set() = std::move(Families);
    if (Install) vyk::HtFamilyKnown = Known;
  }
  ~TKnownFamilies() {
    vyk::HtFamilyKnown = nullptr;
    Set().clear();
  }
  TKnownFamilies(const TKnownFamilies&) = delete;
  TKnownFamilies& operator=(const TKnownFamilies&) = delete;

 private:
  static std::set<std::u16string>& Set() {
    static std::set<std::u16string> families;
    return families;
  }
  static bool Known(std::u16string_view Family) { return !Family.empty() && Set().count(std::u16string(Family)) != 0; }
};

}  // namespace tests
