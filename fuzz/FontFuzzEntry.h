// Fuzz entry of the font toolkit's sfnt, collection and WOFF reader. Header-only,
// shared by the libFuzzer target and the test that replays the corpus. Any input either
// raises EHtFontException or loads; a loaded font is looked up, pruned, completed and
// written as sfnt and WOFF, and subset as the PDF route does it with its outlines
// deferred, and what was written must load again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace fuzz {

namespace detail {

// The font written, or nothing when the writer refuses it with the font error (a name
// table past 64 KB, say).
inline std::optional<std::vector<uint8_t>> FontWritten(vyk::TOTFFont& Font, bool WOFF) {
  platform::TMemoryStream out;
  try {
    if (WOFF)
      Font.SaveToWOFF(out);
    else
      Font.SaveToStream(out);
  } catch (const vyk::EHtFontException&) {
    return std::nullopt;
  }
  return out.Bytes();
}

// Loads what the toolkit wrote; a failure here is a fault, not a bad input.
inline std::string ReloadWritten(const std::optional<std::vector<uint8_t>>& Bytes, const char* What) {
  if (!Bytes) return {};
  try {
    vyk::TOTFFont again;
    platform::TMemoryStream in(*Bytes);
    again.LoadFromStreamOrWOFF(in);
  } catch (const vyk::EHtFontException& e) {
    return std::string("written ") + What + " does not load: " + e.what();
  }
  return {};
}

inline std::string ExerciseFont(vyk::TOTFFont& Font) {
  if (Font.cmap) {
    for (uint32_t code : {0u, 0x20u, 0x41u, 0xFFu, 0x3000u, 0xFFFFu, 0x1F600u, 0x10FFFFu}) Font.cmap->CharToGlyph(code);
    (void)Font.cmap->LastCode();
    for (size_t i = 0; i < Font.cmap->GetCount(); ++i) (void)Font.cmap->GetTable(i)->GlyphToChar(3);
    if (Font.cmap->GetCount() > 0) {
      vyk::THtLayout layout;
      Font.cmap->MapText(u"Az\xD83D\xDE00\xD800", 1, 5, layout);
      if (layout.Glyphs.size() != 4) return "MapText gave " + std::to_string(layout.Glyphs.size()) + " records";
      // Shaping as the PDF canvas shapes: Latin with accents to compose, Arabic with the
      // marks of a ligature, Indic syllables to reorder, joiners.
      for (const char16_t* text : {u"office cafe\u0301 AVATAR",
                                   u"\u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650 \u0644\u0627",
                                   u"\u0915\u093F \u0905\u0930\u094D\u0925 \u0915\u094D\u200D\u0937 \u092A\u094D\u0930",
                                   u"\u0995\u09CB \u0BA4\u0BCA \u0D7C\u0D4D\u0D15"}) {
        vyk::THtLayout shaped;
        Font.Layout(text, 16, shaped);
        Font.ApplyFeatures(shaped);
        for (const vyk::THtLayoutGlyph& g : shaped.Glyphs)
          if (g.Cluster >= std::u16string_view(text).size()) return "a shaped glyph's cluster past its text";
      }
    }
  }
  (void)Font.GetAdvance(0);
  (void)Font.GetAdvance(70000);
  if (Font.glyf) {
    try {
      Font.glyf->DecodeAll();
    } catch (const vyk::EHtFontException&) {
      // An outline whose contour ends do not fit its data: refused, as it should be.
    }
    size_t marked = 0;
    for (auto& g : Font.glyf->Glyphs) {
      (void)g.ComponentGlyphs();
      if (marked++ % 3 == 0) g.Used = true;
    }
  }
  try {
    Font.UpdateTables();
  } catch (const vyk::EHtFontException&) {
    // A composite past the last glyph or nested too deep: refused, as it should be.
  }
  std::string fault = ReloadWritten(FontWritten(Font, false), "sfnt");
  if (!fault.empty()) return fault;
  fault = ReloadWritten(FontWritten(Font, true), "WOFF");
  if (!fault.empty()) return fault;

  const std::vector<vyk::TOTFCodeRange> map = {{0x20, 0x7E, 1}, {0x1F600, 0x1F601, 3}};
  vyk::TOTFSourceMetrics source;
  source.FontName = u"Fuzz";
  source.Ascent = 800;
  source.Descent = -200;
  Font.CompleteTables(source, &map);
  return ReloadWritten(FontWritten(Font, false), "completed sfnt");
}

// The PDF route's program: outlines deferred (glyf's bytes kept unread, a CFF program
// built for the glyphs kept alone), a few glyphs kept, written; what was written must
// load again.
inline std::string ExerciseDeferredSubset(const std::vector<uint8_t>& Bytes, uint32_t Face) {
  vyk::TOTFFont font;
  font.DeferOutlines = true;
  try {
    platform::TMemoryStream in(Bytes);
    font.LoadFromStreamOrWOFF(in, Face);
    font.SubsetForPdf({0, 1, 3, 36, 70, 500, 65535});
  } catch (const vyk::EHtFontException&) {
    return {};  // refused on load, or charstrings that fail as they are built
  }
  return ReloadWritten(FontWritten(font, false), "subset sfnt");
}

inline std::string ExceptionText(const std::exception& E) {
  if (const auto* p = dynamic_cast<const platform::Exception*>(&E)) return platform::StringToUtf8(p->Message());
  return E.what();
}

}  // namespace detail

// Faces past the first of a collection are tried too, up to this many.
inline constexpr uint32_t kFontFuzzFaces = 3;

inline std::string FontForFuzzing(const uint8_t* Data, size_t Size) {
  const std::vector<uint8_t> bytes(Data, Data + Size);
  const uint32_t faces = std::min(vyk::TOTFFont::FaceCount(bytes), kFontFuzzFaces);
  for (uint32_t face = 0; face < faces; ++face) {
    try {
      vyk::TOTFFont font;
      font.DecodeOutlines = face == 0;
      try {
        platform::TMemoryStream in(bytes);
        font.LoadFromStreamOrWOFF(in, face);
      } catch (const vyk::EHtFontException&) {
        continue;  // a font the reader refuses, with its own error
      }
      std::string fault = detail::ExerciseFont(font);
      if (fault.empty() && face == 0) fault = detail::ExerciseDeferredSubset(bytes, face);
      if (!fault.empty()) return fault;
    } catch (const vyk::EHtFontException& e) {
      return std::string("font error after a good load: ") + e.what();
    } catch (const std::exception& e) {
      return "unexpected exception: " + detail::ExceptionText(e);
    }
  }
  return {};
}

}  // namespace fuzz
