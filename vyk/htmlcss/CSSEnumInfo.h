// What the CSS engine knows of an enumeration at run time: its name and its member
// names in ordinal order. Keyword properties refer to one of these to map keywords to
// members.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vyk {

struct TCSSEnumInfo {
  std::u16string_view Name;
  std::span<const std::u16string_view> Members;

  constexpr int32_t Count() const { return static_cast<int32_t>(Members.size()); }
  // The member's name, empty for an ordinal outside the enumeration.
  constexpr std::u16string_view MemberName(int32_t Ordinal) const {
    return Ordinal >= 0 && Ordinal < Count() ? Members[static_cast<size_t>(Ordinal)] : std::u16string_view();
  }
};

}  // namespace vyk
