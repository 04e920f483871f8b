// Base64, MD5, RC4 and the CRC-32 string hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using platform::String;

// RFC 4648 Base64 in one line: 4 x ceil(n / 3) characters.
String HtBase64Encode(const THtBytes& Bytes);
// The same text in 8 bits, appended to Out.
void HtBase64EncodeAppend(const THtBytes& Bytes, std::string& Out);
// Base64 in lines of 76 characters separated by CR LF.
String HtBase64EncodeBytesNet(const THtBytes& Bytes);
// HtBase64EncodeBytesNet over the UTF-8 bytes of S.
String HtBase64EncodeStr(std::u16string_view S);
// Characters outside the alphabet (line breaks among them) are skipped; decoding ends at
// the first '='.
THtBytes HtBase64Decode(std::u16string_view S);

using THtMD5Digest = std::array<uint8_t, 16>;
// MD5 (RFC 1321) of the whole array.
THtMD5Digest HtMD5(const THtBytes& Bytes);
THtMD5Digest HtMD5(const uint8_t* Data, size_t Len);

// RC4 permutation with the positions of its key stream.
struct THtRC4State {
  uint8_t S[256];
  uint32_t I, J;
};

// The RC4 key schedule over Key[0..KeyLen-1], repeated cyclically.
void HtRC4Init(THtRC4State& State, const uint8_t* Key, int32_t KeyLen);
// XORs the next Len bytes of the key stream into Buffer; successive calls continue the stream.
void HtRC4Crypt(THtRC4State& State, uint8_t* Buffer, size_t Len);
void HtRC4CryptBytes(THtRC4State& State, THtBytes& Bytes);

// CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF, no final inversion) over the low byte of
// each code unit of a zero-terminated text; 0xFFFFFFFF for no text. A hash for names,
// not a checksum of stored data.
uint32_t HtStrCRC32(const char16_t* P);

}  // namespace vyk
