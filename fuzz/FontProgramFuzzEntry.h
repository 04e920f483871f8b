// Fuzz entries of the font toolkit's Type 1 and CFF program readers. Header-only, shared
// by the libFuzzer targets and the test that replays their corpora. Any input either
// raises one of the toolkit's errors (the interpreter's or the font error) or loads; a
// loaded program becomes a TrueType font, which is written and must load again with the
// same glyph count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFFont.h"

namespace fuzz {

namespace detail {

inline std::string BuildAndReload(vyk::TCFFFont& Program) {
  // A code map as a PDF reader hands over: the glyphs' own Unicode values.
  for (size_t gid = 0; gid < Program.Glyphs.size() && gid < 0xFFFF; ++gid)
    if (const uint16_t u = Program.Glyphs[gid].Unicode; u != 0) Program.CodeMap.push_back({u, u, uint32_t(gid)});
  std::sort(Program.CodeMap.begin(), Program.CodeMap.end(),
            [](const vyk::TOTFCodeRange& a, const vyk::TOTFCodeRange& b) { return a.First < b.First; });
  Program.CodeMap.erase(std::unique(Program.CodeMap.begin(), Program.CodeMap.end(),
                                    [](const vyk::TOTFCodeRange& a, const vyk::TOTFCodeRange& b) {
                                      return a.First == b.First;
                                    }),
                        Program.CodeMap.end());
  vyk::TOTFFont font;
  try {
    font.BuildFromType1(Program);
  } catch (const platform::Exception&) {
    return {};  // a charstring the machine refuses, with its error
  }
  platform::TMemoryStream out;
  try {
    font.SaveToStream(out);
  } catch (const vyk::EHtFontException&) {
    return {};  // the writer refuses it with the font error (names past 64 KB, say)
  }
  try {
    vyk::TOTFFont again;
    again.LoadFromBytes(out.Bytes());
    if (again.GlyphCount() != Program.CharStrings.size())
      return "written font holds " + std::to_string(again.GlyphCount()) + " glyphs, not " +
             std::to_string(Program.CharStrings.size());
  } catch (const platform::Exception& e) {
    return std::string("written font does not load: ") + e.what();
  }
  return {};
}

template <class F>
std::string Guarded(F Load) {
  try {
    vyk::TCFFFont program;
    try {
      Load(program);
    } catch (const platform::Exception&) {
      return {};  // refused with the toolkit's own error
    }
    return BuildAndReload(program);
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
}

}  // namespace detail

inline std::string Type1ForFuzzing(const uint8_t* Data, size_t Size) {
  return detail::Guarded([&](vyk::TCFFFont& P) { P.LoadType1(std::vector<uint8_t>(Data, Data + Size)); });
}

inline std::string CFFForFuzzing(const uint8_t* Data, size_t Size) {
  return detail::Guarded([&](vyk::TCFFFont& P) { P.LoadCFF(Data, Size); });
}

}  // namespace fuzz
