// Decimal digits from a table of the hundred two-digit pairs, written backwards into
// a scratch area; shared by the text builders and the number formatters.
#pragma once

#include <cstdint>

namespace vyk::detail {

inline constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the magnitude's digits so that they end just before End; answers the first.
template <class Char>
inline Char* WriteDigitsBackward(Char* End, uint64_t Magnitude) {
  Char* p = End;
  while (Magnitude >= 100) {
    const unsigned pair = static_cast<unsigned>(Magnitude % 100) * 2;
    Magnitude /= 100;
    *--p = static_cast<Char>(kDigitPairs[pair + 1]);
    *--p = static_cast<Char>(kDigitPairs[pair]);
  }
  if (Magnitude >= 10) {
    const unsigned pair = static_cast<unsigned>(Magnitude) * 2;
    *--p = static_cast<Char>(kDigitPairs[pair + 1]);
    *--p = static_cast<Char>(kDigitPairs[pair]);
  } else {
    *--p = static_cast<Char>('0' + Magnitude);
  }
  return p;
}

// Writes a signed value at Out (room for 20 units); answers the length. The
// magnitude is taken as unsigned, so the most negative value is written exactly.
template <class Char>
inline int WriteInt(Char* Out, int64_t Value) {
  Char scratch[20];
  Char* end = scratch + 20;
  const bool negative = Value < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  Char* first = WriteDigitsBackward(end, magnitude);
  int n = 0;
  if (negative) Out[n++] = static_cast<Char>('-');
  while (first < end) Out[n++] = *first++;
  return n;
}

}  // namespace vyk::detail
