// The HTTP client's reading of responses for fuzzing: the charset a content type names
// and the decoding of the body by it. The input's first line is the content type, the
// rest the body's bytes. Shared by the libFuzzer target and the test that replays its
// corpus; a non-empty answer names the rule that broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/String.h"
#include "vyk/htinet/HtInetClient.h"
#include "vyk/htmlpars/Charsets.h"

namespace fuzz {

// Content types longer than this add nothing for the fuzzer but time.
inline constexpr size_t kMaxFuzzContentType = 1024;

inline std::string InetResponseForFuzzing(const uint8_t* Data, size_t Size) {
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  const size_t lineEnd = input.find('\n');
  const std::string_view typeBytes = input.substr(0, std::min(lineEnd, kMaxFuzzContentType));
  const std::string body(lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1));
  try {
    const platform::String type = platform::Utf8ToString(typeBytes);
    const platform::String charset = vyk::ContentTypeCharset(type);
    if (charset.find(u';') != platform::String::npos) return "the charset holds a semicolon";
    if (!charset.empty() && (charset.front() == u' ' || charset.back() == u' ')) return "the charset is not trimmed";
    if (platform::LowerCase(charset) != charset) return "the charset is not in lower case";
    if (platform::LowerCase(type).find(charset) == platform::String::npos) return "the charset is not the type's";
    const platform::String text = vyk::HtDecodeResponseText(body, charset);
    const vyk::THtCharsetEncoding* encoding = charset.empty() ? nullptr : vyk::HtEncodingForLabel(charset);
    if (encoding && encoding->CodePage == 65001) {
      if (text != platform::Utf8ToString(body)) return "a UTF-8 label does not decode as UTF-8";
    } else if (!encoding || encoding->CodePage == 1252 || encoding->CodePage == 0) {
      // The ANSI code page keeps every byte.
      if (platform::StringToAnsi(text) != body) return "the ANSI decoding lost bytes";
    }
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return "an unpaired high surrogate";
        ++i;
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        return "an unpaired low surrogate";
      }
    }
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
