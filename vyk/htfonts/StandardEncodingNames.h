// The glyph names of the Adobe StandardEncoding, the built-in encoding of Type 1 fonts
// that name no encoding of their own. Generated data, read without locks.
#pragma once

#include <cstdint>

namespace vyk {

namespace glyph_tables {
extern const char* const kStandardEncoding[256];  // null where the code has no name
}  // namespace glyph_tables

// The glyph name of a StandardEncoding code, null when the code has none.
const char* StandardEncodingName(int32_t Code);

}  // namespace vyk
