/*
 * Converts between byte arrays and UTF-16 strings: Latin-1 both ways, strict UTF-8 decoding and
 * UTF-8 encoding. The decoder widens ASCII stretches through HtWidenAscii and takes longer
 * sequences apart one by one. The encoder looks code units up in two constant tables and starts
 * over through platform::StringToUtf8 when the text may hold surrogates. Where SSE2 is compiled
 * in, it handles whole blocks and leaves the rest to the scalar loops.
 */
#include "vyk/htutils/ByteConversions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyk {

namespace {

// U+00E9 gives 0xA9C3, that is C3 then A9 from the lowest byte up. HtStrToUTF8Bytes stores the
// word whole, so this order suits a little-endian machine.
constexpr uint32_t Utf8Packed(uint32_t c) {
  if (c < 0x80) return c;
  if (c < 0x800) return (0xC0 | (c >> 6)) | ((0x80 | (c & 0x3F)) << 8);
  return (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
}

// The limits must match those of Utf8Packed, because the encoder advances by this count over the
// bytes packed there.
constexpr uint8_t Utf8Count(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

}  // namespace

// The tables are made by the compiler: a run then only maps the pages of the code
// units its text uses, instead of writing all 320 kB at each start.
#define HT_UTF8_4(F, n) F(n), F(n + 1), F(n + 2), F(n + 3)
// Each level repeats the one below it four times at rising offsets, so the 64K macro lists F(0) to
// F(65535) in order and a code unit is its own table index.
#define HT_UTF8_16(F, n) HT_UTF8_4(F, n), HT_UTF8_4(F, n + 4), HT_UTF8_4(F, n + 8), HT_UTF8_4(F, n + 12)
#define HT_UTF8_64(F, n) HT_UTF8_16(F, n), HT_UTF8_16(F, n + 16), HT_UTF8_16(F, n + 32), HT_UTF8_16(F, n + 48)
#define HT_UTF8_256(F, n) HT_UTF8_64(F, n), HT_UTF8_64(F, n + 64), HT_UTF8_64(F, n + 128), HT_UTF8_64(F, n + 192)
#define HT_UTF8_1K(F, n) HT_UTF8_256(F, n), HT_UTF8_256(F, n + 256), HT_UTF8_256(F, n + 512), HT_UTF8_256(F, n + 768)
#define HT_UTF8_4K(F, n) HT_UTF8_1K(F, n), HT_UTF8_1K(F, n + 1024), HT_UTF8_1K(F, n + 2048), HT_UTF8_1K(F, n + 3072)
#define HT_UTF8_16K(F, n) HT_UTF8_4K(F, n), HT_UTF8_4K(F, n + 4096), HT_UTF8_4K(F, n + 8192), HT_UTF8_4K(F, n + 12288)
#define HT_UTF8_64K(F)                                                                                 \
  HT_UTF8_16K(F, 0u), HT_UTF8_16K(F, 16384u), HT_UTF8_16K(F, 32768u), HT_UTF8_16K(F, 49152u)

const uint32_t HtUtf8Bytes[65536] = {HT_UTF8_64K(Utf8Packed)};
const uint8_t HtUtf8Length[65536] = {HT_UTF8_64K(Utf8Count)};

#undef HT_UTF8_64K
#undef HT_UTF8_16K
#undef HT_UTF8_4K
#undef HT_UTF8_1K
#undef HT_UTF8_256
#undef HT_UTF8_64
#undef HT_UTF8_16
#undef HT_UTF8_4

void HtBytesToStrInto(const THtBytes& Bytes, String& S, int32_t First, int32_t Count) {
  const auto size = static_cast<int64_t>(Bytes.size());
  if (First < 0) First = 0;
  int64_t n = Count < 0 ? size - First : Count;
  // With 10 bytes, First 8 and Count 5 leave n = 2, while First 12 gives n = -2 and so an empty
  // string. The 64-bit sum cannot overflow, however large Count is.
  if (First + n > size) n = size - First;
  if (n <= 0) {
    S.clear();
    return;
  }
  S.resize(static_cast<size_t>(n));
  const uint8_t* src = Bytes.data() + First;
  char16_t* dst = S.data();
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    // Interleaving with zero bytes turns each byte into a 16-bit unit whose high half is 0.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(bytes, zero));
  }
#endif
  for (; i < n; ++i) dst[i] = src[i];
}

size_t HtWidenAscii(const uint8_t* Src, size_t Count, char16_t* Dst) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= Count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + i));
    // The mask collects the top bit of each of the 16 bytes. If one is set, nothing of this block
    // is stored and the scalar loop below finds the exact place to stop.
    if (_mm_movemask_epi8(bytes) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < Count && Src[i] < 0x80; ++i) Dst[i] = Src[i];
  return i;
}

bool HtDecodeWellFormedUtf8(const uint8_t* B, size_t N, String& Text) {
  // Decoded a piece at a time into a small buffer and appended: the result is written
  // once, not zero-filled first. A piece keeps room for the two units of a sequence.
  Text.clear();
  // No sequence yields more units than it has bytes (four bytes make two units), so N units are
  // enough for the whole result.
  Text.reserve(N);
  char16_t piece[1024];
  char16_t* out = piece;
  char16_t* const full = piece + std::size(piece) - 2;
  auto cont = [B](size_t i) { return (B[i] & 0xC0) == 0x80; };
  for (size_t i = 0; i < N;) {
    if (out >= full) {
      Text.append(piece, size_t(out - piece));
      out = piece;
    }
    const size_t ascii = HtWidenAscii(B + i, std::min(N - i, size_t(full - out)), out);
    i += ascii;
    out += ascii;
    if (i >= N) break;
    if (B[i] < 0x80) continue;  // the piece is full
    const uint8_t b = B[i];
    // C0 and C1 are refused as lead bytes because they could only begin overlong forms of ASCII.
    // In each branch the length test comes before the continuation tests, so a sequence cut short
    // at the end is never read past N.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < N && cont(i + 1)) {
      *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (B[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < N && cont(i + 1) && cont(i + 2) &&
               !(b == 0xE0 && B[i + 1] < 0xA0) && !(b == 0xED && B[i + 1] > 0x9F)) {
      *out++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((B[i + 1] & 0x3F) << 6) | (B[i + 2] & 0x3F));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && i + 3 < N && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
               !(b == 0xF0 && B[i + 1] < 0x90) && !(b == 0xF4 && B[i + 1] > 0x8F)) {
      // F0 9F 98 80 gives 0x1F600, stored as D83D DE00. The limits on the second byte keep cp
      // within 0x10000..0x10FFFF, so the subtraction below cannot wrap and both halves stay in
      // their surrogate ranges.
      const uint32_t cp = ((b & 0x07u) << 18) | ((B[i + 1] & 0x3Fu) << 12) | ((B[i + 2] & 0x3Fu) << 6) | (B[i + 3] & 0x3Fu);
      *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += 4;
    } else {
      return false;
    }
  }
  Text.append(piece, size_t(out - piece));
  return true;
}

String HtBytesToStr(const THtBytes& Bytes, int32_t First, int32_t Count) {
  String s;
  HtBytesToStrInto(Bytes, s, First, Count);
  return s;
}

THtBytes HtStrToBytes(std::u16string_view S) {
  THtBytes bytes(S.size());
  // U+0141 becomes 0x41, so only text up to U+00FF survives the way back through HtBytesToStr.
  for (size_t i = 0; i < S.size(); ++i) bytes[i] = static_cast<uint8_t>(S[i]);
  return bytes;
}

namespace {

// Surrogate-aware fallback, used only when the text may hold surrogates.
THtBytes Utf8WithSurrogates(std::u16string_view S) {
  const std::string utf8 = platform::StringToUtf8(S);
  return THtBytes(utf8.begin(), utf8.end());
}

}  // namespace

THtBytes HtStrToUTF8Bytes(std::u16string_view S) {
  THtBytes out;
  if (S.empty()) return out;
  // The last unit starts at 3 * (n - 1) at the latest, so its 4-byte store ends within 3 * n + 1.
  out.resize(S.size() * 3 + 1);  // one spare byte: every unit is stored as a 4-byte word
  uint8_t* dst = out.data();
  const char16_t* p = S.data();
  const size_t n = S.size();
  size_t i = 0;
  // Leading ASCII goes in pairs without the tables; an odd last unit is left to the loop below.
  while (i + 1 < n && p[i] < 0x80 && p[i + 1] < 0x80) {
    dst[0] = static_cast<uint8_t>(p[i]);
    dst[1] = static_cast<uint8_t>(p[i + 1]);
    dst += 2;
    i += 2;
  }
  unsigned highBits = 0;
  for (; i < n; ++i) {
    const char16_t c = p[i];
    // Every surrogate has a high byte of D8 to DF, so none goes unnoticed. Ordinary text can set
    // the same bits between its characters, as U+5000 and U+8800 do (50 | 88 = D8); that only
    // costs a second conversion.
    highBits |= c >> 8;
    const uint32_t packed = HtUtf8Bytes[c];
    std::memcpy(dst, &packed, 4);
    dst += HtUtf8Length[c];
  }
  // All bits of 0xD8 in the OR of the high bytes: a surrogate may have been seen.
  if ((highBits & 0xD8) == 0xD8) return Utf8WithSurrogates(S);
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

}  // namespace vyk
