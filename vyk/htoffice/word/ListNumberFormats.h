// The number formats of Word list levels (an nfc value, shared by the Word binary and
// RTF readers) as CSS list styles.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

// N written in the number format: Roman numerals (1 upper, 2 lower) for 1..3999, letters
// in bijective base 26 (1 A, 26 Z, 27 AA; lower case for 4, 58 and 60) for N >= 1,
// decimal otherwise and for every other code.
platform::String FormatListNumber(int32_t Nfc, int64_t N);

// The CSS list-style-type keyword of a number format code; "none" for codes without one.
platform::String ListNfcToCss(int32_t Nfc);

}  // namespace vyk
