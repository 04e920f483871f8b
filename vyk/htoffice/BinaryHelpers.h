// Small readers the binary office readers share: the flags of a Word file information
// block ([MS-DOC] 2.5.2, FibBase) and text in a Windows code page or in ASCII.
#pragma once

#include <cstdint>
#include <span>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

// Bits 8 (fEncrypted), 9 (fWhichTblStm) and 14 (fFarEast) of the flags word at offset
// 10, as 0 or 1; 0 when the block is shorter.
int32_t FibEncrypted(std::span<const uint8_t> Fib);
int32_t FibWhichTableStream(std::span<const uint8_t> Fib);
int32_t FibFarEast(std::span<const uint8_t> Fib);
// The block's identifier (its first 16-bit value) is below 0xA5EC.
bool FibBeforeWord97(std::span<const uint8_t> Fib);

// Count bytes (fewer at the stream's end) decoded in that Windows code page; 0 is the
// system's ANSI code page (windows-1252).
String ReadCodePageString(platform::TStream& Stream, int32_t Count, int32_t CodePage);
// Count bytes from Index (clipped to the bytes there are) as ASCII: a byte above 0x7F is "?".
String AsciiBytesToString(std::span<const uint8_t> Bytes, int32_t Index, int32_t Count);

}  // namespace vyk
