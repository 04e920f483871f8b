/*
 * Encodes the text once, at construction, into the bytes the base stream holds.
 */
#include "platform/rtl/StringStream.h"

namespace platform {

namespace {

std::vector<uint8_t> MarkedUtf8(const String& Text) {
  const std::string utf8 = StringToUtf8(Text);
  std::vector<uint8_t> bytes{0xEF, 0xBB, 0xBF};
  bytes.insert(bytes.end(), utf8.begin(), utf8.end());
  return bytes;
}

}  // namespace

// The base is built first, so the text is encoded before it is moved away.
TStringStream::TStringStream(String text) : TMemoryStream(MarkedUtf8(text)), FText(std::move(text)) {}

}  // namespace platform
