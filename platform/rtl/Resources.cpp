#include "platform/rtl/Resources.h"

#include <algorithm>
#include <string>

#include "platform/rtl/ResourceTable.h"

namespace platform {

bool FindResource(std::string_view Name, std::span<const uint8_t>& Bytes) {
  const TResourceEntry* end = kResourceTable + kResourceCount;
  const TResourceEntry* it = std::lower_bound(kResourceTable, end, Name, [](const TResourceEntry& e, std::string_view n) {
    return std::string_view(e.Name) < n;
  });
  if (it == end || std::string_view(it->Name) != Name) {
    Bytes = {};
    return false;
  }
  Bytes = std::span<const uint8_t>(it->Begin, static_cast<size_t>(it->End - it->Begin));
  return true;
}

std::span<const uint8_t> LoadResource(std::string_view Name) {
  std::span<const uint8_t> bytes;
  if (!FindResource(Name, bytes)) throw EResNotFound("Resource " + std::string(Name) + " not found");
  return bytes;
}

}  // namespace platform
