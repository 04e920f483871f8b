// TFastString: the append-only UTF-16 text builder every writer of the library uses.
// Text goes into a chain of chunks and is joined once, when asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <iosfwd>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/TextChunks.h"

namespace vyk {

using platform::String;

class TFastString : public detail::TChunkChain<char16_t> {
 public:
  // ADelta: the least capacity of a new chunk, in characters.
  explicit TFastString(int32_t ADelta = 65535) : TChunkChain(ADelta) {}

  // Free for the writer's use; the builder never reads it.
  String Charset;

  TFastString& Add(std::u16string_view s) {
    if (!s.empty()) Append(s.data(), static_cast<int32_t>(s.size()));
    return *this;
  }
  TFastString& Add(const char16_t* Src, int64_t L) {
    if (L > 0) Append(Src, static_cast<int32_t>(L));
    return *this;
  }
  // ASCII text, each byte one character (text kept 8-bit until it is written).
  TFastString& AddAscii(std::string_view s) {
    char16_t block[256];
    for (size_t at = 0; at < s.size(); at += std::size(block)) {
      const size_t n = std::min(std::size(block), s.size() - at);
      for (size_t i = 0; i < n; ++i) block[i] = static_cast<unsigned char>(s[at + i]);
      Append(block, static_cast<int32_t>(n));
    }
    return *this;
  }
  TFastString& AddChar(char16_t c) {
    *Reserve(1) = c;
    Commit(1);
    return *this;
  }
  TFastString& Add2Char(char16_t c1, char16_t c2) {
    char16_t* d = Reserve(2);
    d[0] = c1;
    d[1] = c2;
    Commit(2);
    return *this;
  }
  TFastString& AddSpaces(int32_t SpaceCount);
  // Decimal text of the value.
  TFastString& Add(int64_t Value);
  TFastString& Add(int32_t Value) { return Add(static_cast<int64_t>(Value)); }
  // A character is not a number: use AddChar.
  TFastString& Add(char16_t) = delete;
  // At most Digits decimals, point separator, no exponent, trailing zeros cut; a 0
  // before the point only with Zero.
  TFastString& Add(double Value, int64_t Digits, bool Zero);
  // Value escaped as the content of a JSON string, without the quotes.
  TFastString& AddJSON(std::u16string_view Value);
  TFastString& Prepend(std::u16string_view s);
  // Appends ASource's text, taking over its chunks unless copying is cheaper; a source
  // that is taken over is left empty.
  TFastString& Grab(TFastString& ASource);

  void DeletefromEnd(int32_t ACount);
  void TrimTrailingBlanks();
  void TrimTrailingSpaces();

  bool StartsWith(std::u16string_view s) const {
    return StartsWithUnits(s.data(), static_cast<int32_t>(s.size()));
  }
  bool EndsWith(std::u16string_view s) const { return EndsWithUnits(s.data(), static_cast<int32_t>(s.size())); }
  int32_t PosOf(std::u16string_view s) const { return PosOfUnits(s.data(), static_cast<int32_t>(s.size())); }
  char16_t LastChar() const { return LastUnit(); }

  void ToString(String& s) const;
  String AsString() const {
    String s;
    ToString(s);
    return s;
  }
  // From the 1-based StartPos to the end; 1 or less gives the whole text.
  void ToStringFrom(String& s, int32_t StartPos) const;
  // TotalLength characters, no terminator.
  void SavetoBuffer(char16_t* ABuffer) const { CopyTo(ABuffer); }
  // UTF-16 little-endian, no byte-order mark.
  void SavetoStream(std::ostream& AStream) const;

 private:
  void TrimTrailing(bool Blanks);
};

}  // namespace vyk
