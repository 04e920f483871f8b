// Token and string helpers shared by the settings store and the conversion services.
// Tokens are maximal runs of non-delimiters, numbered from 1; there are no empty
// tokens. Each function has a UTF-16 form and, for the settings store's 8-bit model,
// a byte form.
#pragma once

#include <bitset>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace base {

// A set of 8-bit character codes; a UTF-16 character above 255 is never in it.
class TCharSet {
 public:
  TCharSet() = default;
  TCharSet(std::initializer_list<char> chars) {
    for (char c : chars) FBits.set(static_cast<unsigned char>(c));
  }
  bool Contains(char16_t c) const { return c <= 0xFF && FBits.test(c); }
  bool Contains(char c) const { return FBits.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> FBits;
};

int TokenPos(std::u16string_view s, int n, const TCharSet& delims);
int TokenPos(std::string_view s, int n, const TCharSet& delims);
int TokenCount(std::u16string_view s, const TCharSet& delims);
int TokenCount(std::string_view s, const TCharSet& delims);
std::u16string GetToken(std::u16string_view s, int n, const TCharSet& delims);
std::string GetToken(std::string_view s, int n, const TCharSet& delims);

void TrimCharSet(std::u16string& s, const TCharSet& delims);
void TrimCharSet(std::string& s, const TCharSet& delims);
std::u16string TrimCharArray(std::u16string_view s, std::u16string_view chars);
std::string TrimCharArray(std::string_view s, std::string_view chars);
bool CharInArray(char16_t c, std::u16string_view chars);

// Mode 0 appends, 1 prepends, 2 centres (an odd remainder goes to the front).
void PadString(std::u16string& s, char16_t c, int len, int mode);

std::u16string ReplaceAll(std::u16string_view s, std::u16string_view oldText, std::u16string_view newText);
std::string ReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);

// ASCII-only case folding; every other character compares exactly.
bool TextEquals(std::u16string_view a, std::u16string_view b);
bool TextEquals(std::string_view a, std::string_view b);
bool TextInArray(std::u16string_view s, std::span<const std::u16string_view> items);
bool TextInArray(std::u16string_view s, std::initializer_list<std::u16string_view> items);
// The same answer as a byte (1 or 0), for callers that need one.
unsigned char TextInArrayByte(std::u16string_view s, std::span<const std::u16string_view> items);

}  // namespace base
