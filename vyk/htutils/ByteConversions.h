// Byte and UTF-8 conversions of UTF-16 text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
using THtBytes = std::vector<uint8_t>;

// Each byte from index First (0-based) becomes the character of the same code
// (Latin-1); Count -1 means to the end.
void HtBytesToStrInto(const THtBytes& Bytes, String& S, int32_t First = 0, int32_t Count = -1);
String HtBytesToStr(const THtBytes& Bytes, int32_t First = 0, int32_t Count = -1);
// Widens the bytes from Src on while they are ASCII (below 0x80) into Dst; answers how
// many there were (Count when all are).
size_t HtWidenAscii(const uint8_t* Src, size_t Count, char16_t* Dst);
// Bytes that are well-formed UTF-8 throughout, decoded in one pass into Text; false at
// the first ill-formed sequence (Text is then undefined), for the caller's other way.
bool HtDecodeWellFormedUtf8(const uint8_t* Bytes, size_t Count, String& Text);
// The low byte of each character.
THtBytes HtStrToBytes(std::u16string_view S);
// UTF-8 of S; surrogate pairs become 4-byte forms, unpaired surrogates U+FFFD.
THtBytes HtStrToUTF8Bytes(std::u16string_view S);

// The UTF-8 tables, made by the compiler: for every code unit its bytes packed first byte
// lowest, and their count (1, 2 or 3; surrogates included as 3).
extern const uint32_t HtUtf8Bytes[65536];
extern const uint8_t HtUtf8Length[65536];

}  // namespace vyk
