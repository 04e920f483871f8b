// The table of embedded resources that the build generates (resources/CMakeLists.txt):
// one entry per resource, in name order.
#pragma once

#include <cstddef>

namespace platform {

struct TResourceEntry {
  const char* Name;
  const unsigned char* Begin;
  const unsigned char* End;
};

extern const TResourceEntry kResourceTable[];
extern const size_t kResourceCount;

}  // namespace platform
