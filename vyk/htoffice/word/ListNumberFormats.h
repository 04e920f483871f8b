// The number formats of Word list levels (an nfc value, shared by the Word binary and
// RTF readers) as CSS list styles.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

// The CSS list-style-type keyword of a number format code; "none" for codes without one.
platform::String ListNfcToCss(int32_t Nfc);

}  // namespace vyk
