/*
 * Recognises a byte-order mark, turns raw bytes into text in a given encoding, and measures a
 * UTF-8 sequence cut off at the end of a piece. The functions keep no state, so a caller that
 * reads by pieces measures the unfinished tail itself, holds those bytes back and decodes the
 * rest.
 */
#include "vyk/htoffice/text/TextEncoding.h"

#include <string_view>

#include "platform/rtl/CodePage.h"

namespace vyk {

TTextEncoding EncodingOfMark(const uint8_t* Bytes, size_t Count, size_t* MarkLength) {
  size_t length = 0;
  TTextEncoding encoding = TTextEncoding::None;
  if (Count >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
    encoding = TTextEncoding::UTF8;
    length = 3;
  } else if (Count >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
    encoding = TTextEncoding::UTF16LE;
    length = 2;
  } else if (Count >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF) {
    encoding = TTextEncoding::UTF16BE;
    length = 2;
  }
  if (MarkLength) *MarkLength = length;
  return encoding;
}

void AppendDecoded(TTextEncoding Encoding, const uint8_t* Bytes, size_t Count, String& Text) {
  const std::string_view bytes(reinterpret_cast<const char*>(Bytes), Count);
  switch (Encoding) {
    case TTextEncoding::UTF16LE:
    case TTextEncoding::UTF16BE: {
      const bool little = Encoding == TTextEncoding::UTF16LE;
      const size_t units = Count / 2;
      const size_t at = Text.size();
      Text.resize(at + units);
      // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
      for (size_t i = 0; i < units; ++i) {
        const uint8_t a = Bytes[2 * i], b = Bytes[2 * i + 1];
        Text[at + i] = static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
      }
      break;
    }
    case TTextEncoding::UTF8:
      Text += platform::Utf8ToString(bytes);
      break;
    case TTextEncoding::None:
    case TTextEncoding::Ansi:
      Text += platform::AnsiToString(bytes);
      break;
  }
}

size_t UnfinishedUtf8Tail(const uint8_t* Bytes, size_t Count) {
  // A sequence is at most four bytes: its lead is among the last four.
  size_t continuation = 0;
  while (continuation < Count && continuation < 3 && (Bytes[Count - 1 - continuation] & 0xC0) == 0x80)
    ++continuation;
  // No lead byte is in reach, so there is nothing to measure; empty input ends here too.
  if (continuation == Count) return 0;
  const uint8_t lead = Bytes[Count - 1 - continuation];
  if (lead < 0xC0) return 0;
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // For E2 82 one continuation byte is counted and the lead announces three, so the result is 2;
  // for E2 82 AC it is 0.
  return continuation + 1 < length ? continuation + 1 : 0;
}

}  // namespace vyk
