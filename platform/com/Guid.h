// 16-byte globally unique identifiers and their braced text form.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/rtl/String.h"

namespace platform::com {

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend bool operator==(const GUID&, const GUID&) = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
String GUIDToString(const GUID& guid);
// Accepts the braced form in either case; nullopt for anything else.
std::optional<GUID> StringToGUID(std::u16string_view text);

}  // namespace platform::com
