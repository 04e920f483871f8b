// The fuzz entry of the PDF writer's glyph logical text, shared by the libFuzzer target
// and the test that replays its corpus. Header-only so both can compile it. Answers the
// first broken invariant, empty when none; a font that does not load is not a fault.
//
// The bytes are a font (a document's own face). Every glyph is given its logical text
// through the character map's reverse and the substitution graph, the evidence choices
// are settled, and each text must stay within 8 units; text of several scripts is shown
// with the face as the HTML road shows it (shaped, cut where faces change); the file,
// which embeds the face, must then save.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFontTrueType.h"

namespace fuzz {

// Longer fonts are cut, and only the first glyphs are asked, so one input stays cheap.
inline constexpr size_t kGlyphTextFuzzMaxLength = size_t{1} << 20;
inline constexpr uint16_t kGlyphTextFuzzGlyphs = 2048;

inline std::string GlyphTextForFuzzing(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, std::min(Size, kGlyphTextFuzzMaxLength));
  try {
    auto face = platform::text::TFontFace::FromMemory(bytes);
    if (!face) return {};
    tarnel::TPdfDocument doc;
    doc.SetCompressionMethod(tarnel::cmNone);
    doc.SetUseUniscribe(true);
    doc.SetGlyphLogicalToUnicode(true);
    doc.SetShapeSimpleText(true);
    doc.AddPage();
    doc.AddTrueTypeFont("Fuzzed Face");
    tarnel::TPdfFontTrueType* font =
        tarnel::TPdfFontTrueType::CreateFromFace(&doc, doc.GetTrueTypeFontIndex("Fuzzed Face"), 0, {}, face);
    if (!font) return {};
    std::vector<uint16_t> glyphs(kGlyphTextFuzzGlyphs);
    for (uint16_t g = 0; g < kGlyphTextFuzzGlyphs; ++g) glyphs[g] = g;
    font->RecordGlyphsLogicalText(glyphs);
    font->ResolveGlyphChoices();
    for (uint16_t g : glyphs)
      if (font->GlyphLogicalText(g).size() > 8) return "a glyph text longer than 8 units";
    font->GetZwspGlyph();
    tarnel::TPdfCanvas& canvas = *doc.Canvas();
    canvas.SetPDFFont(font, 12);
    canvas.BeginText(std::u16string_view());
    canvas.ShowText(std::u16string_view(u"office AVATAR cafe\u0301 soft\u00ADly \u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F"));
    canvas.SetRightToLeftText(true);
    canvas.ShowText(std::u16string_view(u"\u0644\u0627 \u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650, \u05E9\u05DC\u05D5\u05DD."));
    canvas.SetRightToLeftText(false);
    canvas.EndText();
    platform::TMemoryStream out;
    doc.SaveToStream(out);
    if (out.Size() == 0) return "nothing saved";
  } catch (const tarnel::EPdfInvalidValue&) {
    // A font the writer refuses.
  } catch (const platform::Exception& e) {
    return "unexpected exception: " + platform::StringToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
