// libFuzzer target of password-protected packages: open any compound file through the package base (fuzz/EncryptedPackageFuzzEntry.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz/EncryptedPackageFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string fault = fuzz::EncryptedPackageForFuzzing(Data, Size);
  if (!fault.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
