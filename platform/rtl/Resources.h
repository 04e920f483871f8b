// Resources by name: data files embedded in the program at build time (resources/).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace platform {

// A resource asked for that the program does not hold.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// The bytes of the resource, or an empty span with false when there is none. Names
// compare exactly; the bytes live as long as the program.
bool FindResource(std::string_view Name, std::span<const uint8_t>& Bytes);
// The bytes of the resource; raises EResNotFound "Resource <name> not found".
std::span<const uint8_t> LoadResource(std::string_view Name);

}  // namespace platform
