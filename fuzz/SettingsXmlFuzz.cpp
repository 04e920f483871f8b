// libFuzzer target for the settings file's XML reader: any bytes must read into an
// intact tree, write out and read back without raising.
#include <cstdio>
#include <cstdlib>

#include "fuzz/SettingsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::XmlRoundTripForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "settings reader rule broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
