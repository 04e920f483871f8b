// Code-page conversions. The system's "ANSI" code page is Windows-1252; its five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value and back, so any byte string survives a decode and encode unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/String.h"

namespace platform {

constexpr int kAnsiCodePage = 1252;

String AnsiToString(std::string_view bytes);
// Characters the code page cannot hold become "?".
std::string StringToAnsi(std::u16string_view text);

// Equality of two ANSI strings ignoring letter case (the code page's own letters
// included, e.g. 0xC9 and 0xE9), as a fixed English locale compares them.
bool AnsiSameText(std::string_view a, std::string_view b);
// Lower-case form of an ANSI string under the same rule.
std::string AnsiLowerCase(std::string_view text);

// General conversions by Windows code-page number (1252, 1251, 932, 65001 = UTF-8,
// 1200/1201 = UTF-16 LE/BE, 28591 ...). Unknown code pages raise EInOutError;
// undecodable bytes become U+FFFD, unencodable characters "?".
// Decoding also knows the pages ICU lacks that glibc's iconv has (1361 Johab, 10017 Mac
// Ukrainian); encoding knows ICU's pages only.
String DecodeCodePage(int codePage, std::string_view bytes);
std::string EncodeCodePage(int codePage, std::u16string_view text);

// A decoder that stays open for one code page, for callers that decode many short ranges.
class TCodePageDecoder {
 public:
  // Null when the code page is not known.
  static std::unique_ptr<TCodePageDecoder> Open(int codePage);
  ~TCodePageDecoder();
  TCodePageDecoder(const TCodePageDecoder&) = delete;
  TCodePageDecoder& operator=(const TCodePageDecoder&) = delete;

  int CodePage() const { return codePage_; }
  // Undecodable bytes become U+FFFD.
  String Decode(std::string_view bytes);

 private:
  struct Impl;
  TCodePageDecoder(int codePage, std::unique_ptr<Impl> impl);
  int codePage_;
  std::unique_ptr<Impl> impl_;
};

bool IsKnownCodePage(int codePage);
// The non-raising form: an unknown code page decodes to nothing.
String DecodeCodePageOrEmpty(int codePage, std::string_view bytes);
// True when the code page is known and every byte gave exactly one character (a
// double-byte pair, which gives one character for two bytes, does not).
bool DecodeCodePageOneToOne(int codePage, std::string_view bytes, String& out);

}  // namespace platform
