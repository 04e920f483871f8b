/*
 * Expands LZW data by rebuilding the encoder's string table while it reads. Decode sets the 256
 * one-byte strings, then writes the string of each code and adds an entry made of the previous
 * string and the first byte of the current one. Code width, threshold and next free code belong
 * together and go back together in Clear. Output is replaced only on success.
 */
#include "vyk/htoffice/pdf/LZWDecoder.h"

#include <algorithm>

namespace vyk {

void TLZWDecoder::Clear() {
  FWidth = 9;
  FThreshold = 511;
  FNextCode = 258;
}

TPDFFilterResult TLZWDecoder::Decode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit) {
  for (int32_t c = 0; c < 256; ++c) {
    FSuffix[c] = FFirst[c] = static_cast<uint8_t>(c);
    FPrefix[c] = 0;
    FLength[c] = 1;
  }
  Clear();
  THtBytes out(std::min(Limit, std::max<size_t>(4096, Input.size() * 3)));
  size_t written = 0;
  const uint8_t* p = Input.data();
  const uint8_t* end = p + Input.size();
  uint32_t bits = 0;
  int32_t held = 0;
  // The previous string's code; -1 when there is none.
  int32_t previous = -1;
  for (;;) {
    while (held < FWidth && p < end) {
      // At most 11 bits are left over before a byte comes in, so 19 are the most in use; older
      // bits above them are masked off below.
      bits = bits << 8 | *p++;
      held += 8;
    }
    if (held < FWidth) break;
    const int32_t code = static_cast<int32_t>(bits >> (held - FWidth)) & ((1 << FWidth) - 1);
    held -= FWidth;
    if (code == 257) break;
    if (code == 256) {
      Clear();
      previous = -1;
      continue;
    }
    // The entry's string: a byte, a string of the table, or (any other code) the
    // previous string followed by its own first byte.
    const bool inTable = code < 256 || code < FNextCode;
    if (!inTable && previous < 0) return TPDFFilterResult::Failed;
    // With codes 65 and 258 right after a clear, 258 is not in the table yet: the source is 65,
    // the bytes 65 65 are written, and entry 258 becomes that string.
    const int32_t source = inTable ? code : previous;
    const size_t length = FLength[source] + (inTable ? 0 : 1);
    if (written + length > Limit) return TPDFFilterResult::TooLarge;
    if (written + length > out.size()) out.resize(std::min(Limit, std::max(written + length, out.size() * 2)));
    int32_t k = source;
    // The prefix chain runs from the last byte to the first, so the string is filled from its end.
    for (size_t i = FLength[source]; i-- > 0;) {
      out[written + i] = FSuffix[k];
      k = FPrefix[k];
    }
    const uint8_t first = FFirst[source];
    if (!inTable) out[written + length - 1] = first;
    written += length;
    int32_t current = code;
    if (previous >= 0) {
      // A full table takes no more strings; no code of 12 bits can name them.
      if (FNextCode < kTableSize) {
        FSuffix[FNextCode] = first;
        FPrefix[FNextCode] = static_cast<uint16_t>(previous);
        FFirst[FNextCode] = FFirst[previous];
        FLength[FNextCode] = FLength[previous] + 1;
        if (!inTable) current = FNextCode;
        ++FNextCode;
        // The width grows one entry early: when FNextCode becomes 511, codes turn 10 bits wide and
        // the threshold moves to 1023.
        if (FNextCode >= FThreshold && FWidth < 12) {
          ++FWidth;
          FThreshold = FThreshold * 2 + 1;
        }
      } else if (!inTable) {
        current = previous;
      }
    }
    previous = current;
  }
  out.resize(written);
  if (out.capacity() - written > written / 4 + 4096) out.shrink_to_fit();
  Output = std::move(out);
  return TPDFFilterResult::Done;
}

}  // namespace vyk
