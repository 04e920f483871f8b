// A shared library for the external-routine tests: C exports of the kinds a script may
// call, and a place the host puts an object pointer for the library to give back.
#include <cstdint>

namespace {
void* stored = nullptr;
}

extern "C" {

__attribute__((visibility("default"))) int32_t AddThree(int32_t A, int32_t B, int32_t C) { return A + B + C; }

// Both texts compared with the ones the test sends; their lengths in the low bits.
__attribute__((visibility("default"))) int32_t CompareTexts(const char16_t* A, const char16_t* B) {
  static const char16_t kA[] = u"h\u00e9llo";
  static const char16_t kB[] = u"w\u00f6rld \u4e16";
  int32_t same = 1;
  int32_t n = 0;
  for (; A[n] || kA[n]; ++n)
    if (A[n] != kA[n]) same = 0;
  int32_t m = 0;
  for (; B[m] || kB[m]; ++m)
    if (B[m] != kB[m]) same = 0;
  return same * 10000 + n * 100 + m;
}

// Ten parameters: none may be dropped; each weighs by its position.
__attribute__((visibility("default"))) int32_t Weigh(int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t A5,
                                                     int32_t A6, int32_t A7, int32_t A8, int32_t A9, int32_t A10) {
  return A1 + 2 * A2 + 3 * A3 + 4 * A4 + 5 * A5 + 6 * A6 + 7 * A7 + 8 * A8 + 9 * A9 + 10 * A10;
}

__attribute__((visibility("default"))) int32_t Flags(int32_t B, uint16_t W, int32_t Y) {
  return B * 1000000 + W * 10 + Y;
}

__attribute__((visibility("default"))) void StoreObject(void* P) { stored = P; }
__attribute__((visibility("default"))) void* StoredObject() { return stored; }
}
