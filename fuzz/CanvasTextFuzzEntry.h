// The fuzz entries of the canvas's text readers (text splitting, hyphenation
// dictionaries), shared by the libFuzzer targets and the test that replays their
// corpora. Each answers the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htcanvas/TextRun.h"

namespace fuzz {

// The bytes as little-endian UTF-16 code units, lone surrogates and all; the first
// byte's low bit asks for Hangul breaking. Every code unit is in exactly one run, no
// run is empty or splits a surrogate pair, and only the splitter's flags are set.
inline std::string SplitStringForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size == 0) return {};
  const bool hangul = Data[0] & 1;
  std::u16string text;
  for (size_t i = 1; i + 1 < Size; i += 2) text += static_cast<char16_t>(Data[i] | Data[i + 1] << 8);
  vyk::THtTextRuns runs;
  vyk::THtCanvas::ClassInfo.SplitString(text, &runs, &vyk::THtTextRun::ClassInfo, hangul);
  const vyk::THtTextRunFlags allowed{vyk::trfSpace,      vyk::trfBlank,     vyk::trfBreakBefore,
                                     vyk::trfBreakAfter, vyk::trfLineBreak, vyk::trfTab};
  int64_t next = 1;
  for (int32_t i = 0; i < runs.Count(); ++i) {
    const vyk::THtTextRun* run = runs.GetRun(i);
    if (run->Start != next) return "run " + std::to_string(i) + " does not start where the last one ended";
    if (run->Count <= 0) return "empty run " + std::to_string(i);
    if ((run->Flags.Bits() & ~allowed.Bits()) != 0) return "a layout flag set by splitting";
    if (run->Bidi > vyk::bdRTL) return "direction class out of range";
    next += run->Count;
    const size_t end = static_cast<size_t>(next - 1);
    if (end > text.size()) return "run past the end of the text";
    if (end < text.size() && end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF && text[end] >= 0xDC00 &&
        text[end] <= 0xDFFF)
      return "surrogate pair split between runs";
  }
  if (next != static_cast<int64_t>(text.size()) + 1) return "runs do not cover the text";
  return {};
}

// The bytes as a hyphenation dictionary of a Russian language, then every word of its
// text through the Russian rule: break positions rise and fall inside the word.
inline std::string HyphenationForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::THtLanguage language(u"ru");
  platform::TMemoryStream stream(std::vector<uint8_t>(Data, Data + Size));
  language.LoadHyphenationfromStream(stream);
  const std::u16string text = platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find_first_of(u" \r\n-", begin);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string word = text.substr(begin, end - begin);
    const vyk::TCardinalArray positions = vyk::HtRussianHyphenation(word);
    uint32_t last = 1;
    for (uint32_t p : positions) {
      if (p <= last || p >= word.size()) return "break position " + std::to_string(p) + " out of order or place";
      last = p;
    }
    (void)language.GetHyphenationPositions(word);
    begin = end + 1;
  }
  return {};
}

}  // namespace fuzz
