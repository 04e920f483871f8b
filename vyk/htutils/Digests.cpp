/*
 * Encodes and decodes Base64, hashes with MD5 and CRC-32 and runs the RC4 stream cipher. The
 * Base64 encoders share one core, Base64Into, which fills a buffer that its caller has already
 * sized and padded with '='; the line-broken forms cut that flat text afterwards. RC4 keeps its
 * progress in a THtRC4State, so HtRC4Init must come before the first HtRC4Crypt. MD5 is left to
 * the platform library, while CRC-32 reads a table built at compile time.
 */
#include "vyk/htutils/Digests.h"

#include <string>

#include "platform/rtl/Digest.h"
#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

constexpr char16_t Base64Alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

String EncodeWithLineBreaks(const uint8_t* Data, size_t Len) {
  THtBytes bytes(Data, Data + Len);
  const String flat = HtBase64Encode(bytes);
  constexpr size_t LineLength = 76;
  String out;
  out.reserve(flat.size() + flat.size() / LineLength * 2);
  for (size_t i = 0; i < flat.size(); i += LineLength) {
    // The break goes before each line but the first, so the text never ends in one: 58 bytes give
    // 80 characters, written as 76, CR LF and 4.
    if (i > 0) out += u"\r\n";
    out.append(flat, i, LineLength);
  }
  return out;
}

int Base64Value(char16_t C) {
  if (C >= u'A' && C <= u'Z') return C - u'A';
  if (C >= u'a' && C <= u'z') return C - u'a' + 26;
  if (C >= u'0' && C <= u'9') return C - u'0' + 52;
  if (C == u'+') return 62;
  if (C == u'/') return 63;
  return -1;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each entry is what eight one-bit steps do to its index, so HtStrCRC32 can take a whole byte
    // per lookup.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Built by the compiler: nothing to set up at start-up.
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

}  // namespace

namespace {

// One line of Base64 into Out, sized 4 x ceil(n / 3) and filled with '='.
template <class Char>
void Base64Into(const THtBytes& Bytes, Char* o) {
  const size_t n = Bytes.size();
  size_t i = 0;
  for (; i + 3 <= n; i += 3, o += 4) {
    const uint32_t v = (Bytes[i] << 16) | (Bytes[i + 1] << 8) | Bytes[i + 2];
    o[0] = static_cast<Char>(Base64Alphabet[v >> 18]);
    o[1] = static_cast<Char>(Base64Alphabet[(v >> 12) & 63]);
    o[2] = static_cast<Char>(Base64Alphabet[(v >> 6) & 63]);
    o[3] = static_cast<Char>(Base64Alphabet[v & 63]);
  }
  // The '=' places are not written here; they stay from the caller's fill. The single byte 0x4D
  // gives indexes 19 and 16, which is "TQ" before two '='.
  if (n - i == 1) {
    o[0] = static_cast<Char>(Base64Alphabet[Bytes[i] >> 2]);
    o[1] = static_cast<Char>(Base64Alphabet[(Bytes[i] & 3) << 4]);
  } else if (n - i == 2) {
    // 0x4D 0x61 gives indexes 19, 22 and 4, which is "TWE" before one '='.
    const uint32_t v = (Bytes[i] << 8) | Bytes[i + 1];
    o[0] = static_cast<Char>(Base64Alphabet[v >> 10]);
    o[1] = static_cast<Char>(Base64Alphabet[(v >> 4) & 63]);
    o[2] = static_cast<Char>(Base64Alphabet[(v << 2) & 63]);
  }
}

}  // namespace

String HtBase64Encode(const THtBytes& Bytes) {
  String out((Bytes.size() + 2) / 3 * 4, u'=');
  Base64Into(Bytes, out.data());
  return out;
}

void HtBase64EncodeAppend(const THtBytes& Bytes, std::string& Out) {
  const size_t at = Out.size();
  Out.resize(at + (Bytes.size() + 2) / 3 * 4, '=');
  // The address is taken after the resize, which may move the buffer.
  Base64Into(Bytes, Out.data() + at);
}

String HtBase64EncodeBytesNet(const THtBytes& Bytes) { return EncodeWithLineBreaks(Bytes.data(), Bytes.size()); }

String HtBase64EncodeStr(std::u16string_view S) {
  const std::string utf8 = platform::StringToUtf8(S);
  return EncodeWithLineBreaks(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}

THtBytes HtBase64Decode(std::u16string_view S) {
  THtBytes out;
  out.reserve(S.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  for (char16_t c : S) {
    if (c == u'=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A final group of two or three characters carries one or two bytes.
  if (count == 2) {
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
    // 0x4D. A single leftover character has only 6 bits and is dropped.
    out.push_back(static_cast<uint8_t>(bits >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return out;
}

THtMD5Digest HtMD5(const THtBytes& Bytes) { return HtMD5(Bytes.data(), Bytes.size()); }

THtMD5Digest HtMD5(const uint8_t* Data, size_t Len) {
  THtMD5Digest digest{};
  // A failure raises instead of returning the zeroed digest.
  if (!platform::Md5Digest(Data, Len, digest))
    throw platform::Exception(std::string_view("MD5 is not available from the cryptography library"));
  return digest;
}

void HtRC4Init(THtRC4State& State, const uint8_t* Key, int32_t KeyLen) {
  for (int i = 0; i < 256; ++i) State.S[i] = static_cast<uint8_t>(i);
  // Deliberately tolerant of an empty key: it mixes as if every key byte were 0.
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    const uint8_t k = KeyLen > 0 && Key ? Key[i % KeyLen] : 0;
    j = static_cast<uint8_t>(j + State.S[i] + k);
    std::swap(State.S[i], State.S[j]);
  }
  State.I = 0;
  State.J = 0;
}

void HtRC4Crypt(THtRC4State& State, uint8_t* Buffer, size_t Len) {
  uint8_t i = static_cast<uint8_t>(State.I), j = static_cast<uint8_t>(State.J);
  uint8_t* s = State.S;
  for (size_t n = 0; n < Len; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    Buffer[n] ^= s[static_cast<uint8_t>(s[i] + s[j])];
  }
  // Storing the positions back lets the next call go on: 10 bytes and then 6 give the same result
  // as 16 at once. As XOR undoes itself, the same key stream from a fresh HtRC4Init also decrypts.
  State.I = i;
  State.J = j;
}

void HtRC4CryptBytes(THtRC4State& State, THtBytes& Bytes) { HtRC4Crypt(State, Bytes.data(), Bytes.size()); }

uint32_t HtStrCRC32(const char16_t* P) {
  uint32_t crc = 0xFFFFFFFFu;
  if (!P) return crc;
  // U+0141 and 'A' (0x41) hash alike, as their low bytes are equal.
  for (; *P; ++P) crc = CrcTable[(crc ^ static_cast<uint8_t>(*P)) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace vyk
