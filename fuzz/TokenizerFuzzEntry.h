// The HTML tokenizer's fuzz entry, shared by the libFuzzer target and the test that
// replays the corpus. Header-only so both can compile it without a library of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/HTMLTokenizer.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htmlpars/StringRec.h"

namespace fuzz {

// Input bytes as text: after a UTF-16LE byte-order mark the rest is read as UTF-16LE
// code units (so NULs and lone surrogates reach the tokenizer), else as UTF-8.
inline platform::String FuzzInputText(const uint8_t* Data, size_t Size) {
  if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xFE) {
    platform::String s;
    for (size_t i = 2; i + 1 < Size; i += 2) s += static_cast<char16_t>(Data[i] | (Data[i + 1] << 8));
    return s;
  }
  return platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
}

enum class TFuzzStrings { LikeParser, Always, Never };

// One pass; answers the first broken invariant, empty when none.
inline std::string TokenizePass(const platform::String& Text, bool XML, bool Browser, bool CaseSensitive,
                                TFuzzStrings Strings) {
  vyk::THtObjectDictionary tags(0, true, vyk::THtStringRec::KeyOf);
  vyk::THTMLTokenizer t(Text, CaseSensitive);
  t.XMLMode = XML;
  t.BrowserMode = Browser;
  t.TagList = &tags;
  const int64_t size = static_cast<int64_t>(Text.size());
  int64_t tokens = 0;
  int32_t lastEnd = t.Parser().Pos() - 1;
  try {
    for (;;) {
      bool allow = Strings == TFuzzStrings::Always ||
                   (Strings == TFuzzStrings::LikeParser && (!t.InTag || t.Token.CType == vyk::htEq));
      const bool more = t.NextToken(allow);
      if (t.AtEnd) break;
      const auto& k = t.Token;
      if (k.StartPos != lastEnd) return "token does not start where the last one ended";
      if (k.EndPos <= k.StartPos) return "token without progress";
      if (k.EndPos > size) return "token ends past the text";
      if (t.Parser().Pos() - 1 != k.EndPos) return "cursor is not at the token's end";
      if (++tokens > size + 1) return "more tokens than code units";
      lastEnd = k.EndPos;
      if (!more) {
        if (t.NextToken(true) || !t.AtEnd) return "a false answer left text behind";
        break;
      }
    }
  } catch (const vyk::EHtmlParserException&) {
    // The XML reading stops at a bad tag start, as the parser does.
    return XML ? std::string() : "raised outside XML mode";
  }
  if (t.NextToken(true) || !t.AtEnd) return "tokenizer does not stay at the end";
  return {};
}

// Runs the tokenizer over the input in its HTML, browser and XML readings.
inline std::string TokenizeForFuzzing(const uint8_t* Data, size_t Size) {
  const platform::String text = FuzzInputText(Data, Size);
  std::string fault = TokenizePass(text, false, false, false, TFuzzStrings::LikeParser);
  if (fault.empty()) fault = TokenizePass(text, false, true, true, TFuzzStrings::Always);
  if (fault.empty()) fault = TokenizePass(text, false, false, false, TFuzzStrings::Never);
  if (fault.empty()) fault = TokenizePass(text, true, false, true, TFuzzStrings::LikeParser);
  return fault;
}

}  // namespace fuzz
