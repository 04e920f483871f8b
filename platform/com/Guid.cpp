#include "platform/com/Guid.h"

namespace platform::com {

namespace {

void AppendHex(String& out, uint64_t value, int digits) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool ReadHex(std::u16string_view text, size_t pos, int digits, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(text[pos + i]);
    if (v < 0) return false;
    value = value << 4 | static_cast<uint64_t>(v);
  }
  return true;
}

}  // namespace

String GUIDToString(const GUID& guid) {
  String out = u"{";
  AppendHex(out, guid.Data1, 8);
  out.push_back(u'-');
  AppendHex(out, guid.Data2, 4);
  out.push_back(u'-');
  AppendHex(out, guid.Data3, 4);
  out.push_back(u'-');
  AppendHex(out, guid.Data4[0], 2);
  AppendHex(out, guid.Data4[1], 2);
  out.push_back(u'-');
  for (int i = 2; i < 8; ++i) AppendHex(out, guid.Data4[i], 2);
  out.push_back(u'}');
  return out;
}

std::optional<GUID> StringToGUID(std::u16string_view text) {
  // {12345678-1234-1234-1234-123456789012}
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
      text[19] != u'-' || text[24] != u'-')
    return std::nullopt;
  GUID guid{};
  uint64_t v;
  if (!ReadHex(text, 1, 8, v)) return std::nullopt;
  guid.Data1 = static_cast<uint32_t>(v);
  if (!ReadHex(text, 10, 4, v)) return std::nullopt;
  guid.Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(text, 15, 4, v)) return std::nullopt;
  guid.Data3 = static_cast<uint16_t>(v);
  static const size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, v)) return std::nullopt;
    guid.Data4[i] = static_cast<uint8_t>(v);
  }
  return guid;
}

}  // namespace platform::com
