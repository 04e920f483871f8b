// The encodings of plain text files: what a byte-order mark at the start names, and
// the decoding of bytes in each of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

enum class TTextEncoding : uint8_t {
  None,  // not chosen yet
  UTF8,
  UTF16LE,
  UTF16BE,
  Ansi,  // the system's ANSI code page
};

// The encoding a byte-order mark at the start of the bytes names (None without one);
// MarkLength receives the mark's length in bytes.
TTextEncoding EncodingOfMark(const uint8_t* Bytes, size_t Count, size_t* MarkLength = nullptr);

// Appends the text of the bytes in that encoding. UTF-16 code units are copied as they
// are, so that a pair cut between two pieces joins again in the text; an odd last byte
// is dropped. Bad UTF-8 becomes U+FFFD.
void AppendDecoded(TTextEncoding Encoding, const uint8_t* Bytes, size_t Count, String& Text);

// The length of an unfinished UTF-8 sequence at the end of the bytes (a lead byte and
// fewer continuation bytes than it announces), 0 when the bytes end whole.
size_t UnfinishedUtf8Tail(const uint8_t* Bytes, size_t Count);

}  // namespace vyk
