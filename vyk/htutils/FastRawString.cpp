/*
 * Adds spaces, integers and UTF-16 text turned into UTF-8 to a chain of byte chunks, and copies
 * the whole chain out as a string or a byte vector. Writers that fill the chain directly ask
 * Reserve for room, write there and then record what they used, by Commit or by setting the tail's
 * Used. Readers size the target by TotalLength before CopyTo fills it.
 */
#include "vyk/htutils/FastRawString.h"

#include "vyk/htutils/DigitWriter.h"

namespace vyk {

TFastRawString& TFastRawString::AddSpaces(int32_t SpaceCount) {
  if (SpaceCount <= 0) return *this;
  char* d = Reserve(SpaceCount);
  std::memset(d, ' ', static_cast<size_t>(SpaceCount));
  Commit(SpaceCount);
  return *this;
}

TFastRawString& TFastRawString::AddInt(int32_t Value) {
  if (Value >= 0 && Value < 10) return AddChar(static_cast<char>('0' + Value));
  char buffer[21];
  const int n = detail::WriteInt(buffer, Value);
  Append(buffer, n);
  return *this;
}

TFastRawString& TFastRawString::AddUTF8(std::u16string_view s) {
  if (s.empty()) return *this;
  const int32_t n = static_cast<int32_t>(s.size());
  // Three bytes a unit is the worst case: a lone unit takes up to 3, and a surrogate pair takes 4
  // where its two units reserve 6.
  auto* d = reinterpret_cast<unsigned char*>(Reserve(n * 3));
  const char16_t* p = s.data();
  int32_t i = 0;
  while (i < n) {
    if (i + 1 < n && p[i] < 0x80 && p[i + 1] < 0x80) {
      d[0] = static_cast<unsigned char>(p[i]);
      d[1] = static_cast<unsigned char>(p[i + 1]);
      d += 2;
      i += 2;
      continue;
    }
    uint32_t c = p[i++];
    if (c < 0x80) {
      *d++ = static_cast<unsigned char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i < n && p[i] >= 0xDC00 && p[i] <= 0xDFFF) {
        // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written F0 9F 98 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (p[i++] - 0xDC00u);
        d[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        d[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        d[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        d[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        d += 4;
        continue;
      }
      c = 0xFFFD;  // unpaired surrogate
    }
    if (c < 0x800) {
      d[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      d[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      d += 2;
    } else {
      d[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      d[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      d[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      d += 3;
    }
  }
  // The byte count is known only now, so Used is set from the end pointer instead of committing
  // the whole reservation.
  FTail->Used = static_cast<int32_t>(reinterpret_cast<char*>(d) - FTail->Buffer);
  return *this;
}

void TFastRawString::ToString(std::string& s) const {
  s.resize(static_cast<size_t>(TotalLength()));
  CopyTo(s.data());
}

std::vector<uint8_t> TFastRawString::AsBytes() const {
  std::vector<uint8_t> bytes(static_cast<size_t>(TotalLength()));
  CopyTo(reinterpret_cast<char*>(bytes.data()));
  return bytes;
}

}  // namespace vyk
