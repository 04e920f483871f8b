// TFastRawString: the byte twin of TFastString, mostly for UTF-8 and PDF text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vyk/htutils/TextChunks.h"

namespace vyk {

class TFastRawString : public detail::TChunkChain<char> {
 public:
  explicit TFastRawString(int32_t ADelta = 65535) : TChunkChain(ADelta) {}

  TFastRawString& Add(std::string_view s) {
    if (!s.empty()) Append(s.data(), static_cast<int32_t>(s.size()));
    return *this;
  }
  TFastRawString& Add(const void* Src, int32_t Len) {
    if (Len > 0) Append(static_cast<const char*>(Src), Len);
    return *this;
  }
  TFastRawString& AddChar(char c) {
    *Reserve(1) = c;
    Commit(1);
    return *this;
  }
  TFastRawString& Add2Char(char c1, char c2) {
    char* d = Reserve(2);
    d[0] = c1;
    d[1] = c2;
    Commit(2);
    return *this;
  }
  TFastRawString& AddSpaces(int32_t SpaceCount);
  TFastRawString& AddInt(int32_t Value);
  // UTF-8 of UTF-16 text; unpaired surrogates become U+FFFD.
  TFastRawString& AddUTF8(std::u16string_view s);

  bool StartsWith(std::string_view s) const { return StartsWithUnits(s.data(), static_cast<int32_t>(s.size())); }
  int32_t PosOf(std::string_view s) const { return PosOfUnits(s.data(), static_cast<int32_t>(s.size())); }

  void ToString(std::string& s) const;
  // The same bytes; std::string carries no code page, UTF-8 is implied.
  void ToUTF8String(std::string& s) const { ToString(s); }
  std::string AsString() const {
    std::string s;
    ToString(s);
    return s;
  }
  std::vector<uint8_t> AsBytes() const;
};

}  // namespace vyk
