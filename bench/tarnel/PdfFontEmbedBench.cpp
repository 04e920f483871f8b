// A 2,000-character text, half Latin in Noto Sans and half Chinese in Noto Sans CJK SC
// (1,000 different ideographs), written on one A4 page as a PDF file in memory by the
// export engine's document beside cairo's PDF surface. Both sides draw the same glyphs
// at the same places (40 lines of 50 characters, 12 points), embed both fonts as
// subsets (cairo as CFF for the CJK face, ours as TrueType outlines made from it), and
// deflate their streams. The counter "bytes" is the file's size.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontMatch.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"

namespace {

// Builds one fixed text and writes it as a complete PDF through two independent paths, returning
// the file size from each. Text() prepares the strings and faces once, and both writers read them
// from there. WriteOurs() composes the page's content operators by hand and registers the
// characters it uses with the fonts; WriteCairo() positions glyphs and lets cairo do the rest.
// Both start at a baseline of 800 points and step down 19 a line, so the 40th line sits at 800 -
// 39 * 19 = 59.
constexpr int kPerLine = 50;
constexpr double kSize = 12;

struct TText {
  std::u16string Latin, Han;
  std::shared_ptr<const platform::text::TFontFace> LatinFace, HanFace;
  platform::text::TFaceLocation LatinFile, HanFile;
};

const TText& Text() {
  static const TText text = [] {
    TText t;
    t.LatinFile = *platform::text::FindFace(u"Noto Sans", {});
    t.HanFile = *platform::text::FindFace(u"Noto Sans CJK SC", {});
    t.LatinFace = platform::text::TFontFace::OpenInstalled(t.LatinFile);
    t.HanFace = platform::text::TFontFace::OpenInstalled(t.HanFile);
    const std::u16string_view sample =
        u"The quick brown fox jumps over the lazy dog; 0123456789 (Façade, naïve, coöperate). ";
    while (t.Latin.size() < 1000) t.Latin += sample;
    // The loop above appends whole samples and overshoots; the cut leaves exactly 20 full lines.
    t.Latin.resize(1000);
    // Steps of 7 from U+4E00 never repeat a character, and those the face has no glyph for (index
    // 0) are passed over. Without gaps the last one is 0x4E00 + 999 * 7 = U+6951.
    for (char16_t c = 0x4E00; t.Han.size() < 1000; c = static_cast<char16_t>(c + 7))
      if (t.HanFace->GlyphIndex(c)) t.Han += c;
    return t;
  }();
  return text;
}

size_t WriteOurs() {
  const TText& t = Text();
  tarnel::TPdfDocument doc;
  doc.SetEmbeddedTTF(true);
  doc.AddPage();
  tarnel::TPdfCanvas* canvas = doc.Canvas();
  auto* latin = tarnel::TPdfFontTrueType::Create(&doc, doc.GetTrueTypeFontIndex("Noto Sans"), 0, {});
  auto* han = tarnel::TPdfFontTrueType::Create(&doc, doc.GetTrueTypeFontIndex("Noto Sans CJK SC"), 0, {});
  tarnel::TPdfFontTrueType* hanUnicode = han->CreateUnicodeFont();
  latin->SetContentUsed(true);
  hanUnicode->SetContentUsed(true);
  // The content stream selects a font by its shortcut name, so the page's font list must hold the
  // same names.
  canvas->PageFontList()->AddItem(latin->ShortCut(), latin->Data());
  canvas->PageFontList()->AddItem(hanUnicode->ShortCut(), hanUnicode->Data());
  tarnel::TPdfWrite& out = canvas->Contents()->Writer();
  double y = 800;
  for (size_t from = 0; from < t.Latin.size(); from += kPerLine, y -= 19) {
    const std::string line = platform::StringToAnsi(std::u16string_view(t.Latin).substr(from, kPerLine));
    // Characters are registered with the font as they are written, since they are drawn through
    // raw operators here. The cast keeps codes above 127 from turning negative where char is
    // signed.
    for (char c : line) tarnel::TPdfFont::AddUsedWinAnsiChar(latin, static_cast<uint8_t>(c));
    // Every line is its own BT/ET block, which resets the text position, so Td takes page
    // coordinates and not an offset from the previous line.
    out.Add("BT /").Add(latin->ShortCut()).Add(" 12 Tf 30 ").Add(std::to_string(static_cast<int>(y)));
    out.Add(" Td <").AddHex(line).Add("> Tj ET\n");
  }
  // y carries on from the Latin loop: the first Chinese line is at 800 - 20 * 19 = 420.
  for (size_t from = 0; from < t.Han.size(); from += kPerLine, y -= 19) {
    out.Add("BT /").Add(hanUnicode->ShortCut()).Add(" 12 Tf 30 ").Add(std::to_string(static_cast<int>(y))).Add(" Td <");
    for (char16_t c : std::u16string_view(t.Han).substr(from, kPerLine)) {
      // Used characters are recorded on han, although the stream selects hanUnicode. The returned
      // index leads to the glyph that GetCidOf needs, so this step comes first.
      const int32_t at = han->FindOrAddUsedWideChar(c);
      out.AddHex4(han->GetCidOf(c, han->UsedWide(at).Glyph));
    }
    out.Add("> Tj ET\n");
  }
  platform::TMemoryStream stream;
  doc.SaveToStream(stream, 45356.5);
  return stream.Bytes().size();
}

// Cairo hands over the file in pieces; each is appended to the string behind Closure.
cairo_status_t Append(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

// The FreeType faces are borrowed: the caller opens and closes them.
size_t WriteCairo(FT_Face Latin, FT_Face Han) {
  const TText& t = Text();
  std::string out;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(Append, &out, 595, 842);
  // A fixed date keeps the output from varying with the clock.
  cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATE_DATE, "2024-03-05T12:00:00Z");
  cairo_t* cr = cairo_create(pdf);
  cairo_font_face_t* latin = cairo_ft_font_face_create_for_ft_face(Latin, 0);
  cairo_font_face_t* han = cairo_ft_font_face_create_for_ft_face(Han, 0);
  cairo_set_font_size(cr, kSize);
  // Cairo measures y downwards from the top, PDF upwards from the bottom, hence 842 - 800 = 42 for
  // the same baseline.
  double y = 842 - 800;
  auto show = [&](cairo_font_face_t* Face, const platform::text::TFontFace& Metrics, std::u16string_view Line) {
    cairo_set_font_face(cr, Face);
    std::vector<cairo_glyph_t> glyphs;
    double x = 30;
    for (char16_t c : Line) {
      // Glyph numbers come from the platform face but are drawn with the FreeType one; they agree
      // because both are opened from the same file and face index.
      const uint32_t g = Metrics.GlyphIndex(c);
      glyphs.push_back({g, x, y});
      x += Metrics.GlyphAdvance(g, kSize);
    }
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    y += 19;
  };
  for (size_t from = 0; from < t.Latin.size(); from += kPerLine)
    show(latin, *t.LatinFace, std::u16string_view(t.Latin).substr(from, kPerLine));
  for (size_t from = 0; from < t.Han.size(); from += kPerLine)
    show(han, *t.HanFace, std::u16string_view(t.Han).substr(from, kPerLine));
  cairo_destroy(cr);
  // Finishing the surface writes out what is still pending, so the size of out is complete only
  // after this.
  cairo_surface_finish(pdf);
  cairo_surface_destroy(pdf);
  cairo_font_face_destroy(latin);
  cairo_font_face_destroy(han);
  return out.size();
}

void BM_EmbedOurs(benchmark::State& State) {
  // Builds the text before timing starts, so the font search in Text() is not measured.
  Text();
  size_t bytes = 0;
  for (auto _ : State) benchmark::DoNotOptimize(bytes = WriteOurs());
  State.counters["bytes"] = static_cast<double>(bytes);
}

void BM_EmbedCairo(benchmark::State& State) {
  const TText& t = Text();
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face latin, han;
  // Opened once outside the loop, so the timed part leaves out loading these faces.
  FT_New_Face(library, t.LatinFile.File.c_str(), t.LatinFile.Index, &latin);
  FT_New_Face(library, t.HanFile.File.c_str(), t.HanFile.Index, &han);
  size_t bytes = 0;
  for (auto _ : State) benchmark::DoNotOptimize(bytes = WriteCairo(latin, han));
  State.counters["bytes"] = static_cast<double>(bytes);
  FT_Done_Face(latin);
  FT_Done_Face(han);
  FT_Done_FreeType(library);
}

BENCHMARK(BM_EmbedOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmbedCairo)->Unit(benchmark::kMillisecond);

}  // namespace
