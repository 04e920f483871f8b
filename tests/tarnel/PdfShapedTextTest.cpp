// The writer's text as the HTML road writes it (shaping on for every script, glyphs
// given their characters): kerning kept as adjustments of WinAnsi strings, ligatures and
// composed marks as glyph runs that copy back as their letters, characters a face lacks
// taken cluster by cluster from a fallback face, soft hyphens and bidi controls left
// out, right-to-left marks placed where the font attaches them. Fonts are pinned by file.
#include <gtest/gtest.h>

#include <regex>
#include <vector>
#include <string>

#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

struct TPin {
  const char* Family;
  const char* File;
};
constexpr TPin kLiberationSerif{"Liberation Serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};
constexpr TPin kNotoSerif{"Noto Serif", "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"};
constexpr TPin kNotoSansHebrew{"Noto Sans Hebrew", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"};
constexpr TPin kNaskh{"Noto Naskh Arabic", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"};

std::unique_ptr<TPdfDocument> NewDoc(bool SimpleText = true) {
  auto doc = std::make_unique<TPdfDocument>(false, 1252);
  doc->SetUseUniscribe(true);
  doc->SetGlyphLogicalToUnicode(true);
  doc->SetShapeSimpleText(SimpleText);
  doc->AddPage();
  return doc;
}

TPdfFontTrueType* Pinned(TPdfDocument& Doc, const TPin& Pin) {
  auto* font = dynamic_cast<TPdfFontTrueType*>(Doc.Canvas()->SetFont(Pin.Family, 10, 0));
  EXPECT_NE(font, nullptr) << Pin.Family;
  if (font) { EXPECT_EQ(font->Face().File(), Pin.File) << Pin.Family; }
  return font;
}

// The content written for Text shown with the pinned font, the font selection aside.
std::string Shown(TPdfDocument& Doc, const TPin& Pin, std::u16string_view Text, bool RTL = false) {
  if (!Pinned(Doc, Pin)) return {};
  TPdfCanvas& c = *Doc.Canvas();
  const std::string before = c.Contents()->Writer().ToPDFString();
  c.SetRightToLeftText(RTL);
  c.ShowText(Text);
  c.SetRightToLeftText(false);
  return c.Contents()->Writer().ToPDFString().substr(before.size());
}

struct TWrittenCase {
  const char* Name;
  const TPin* Font;
  std::u16string Text;
  bool SimpleText;
  std::string Expected;
};

void PrintTo(const TWrittenCase& C, std::ostream* Out) { *Out << C.Name; }

class SimpleText : public ::testing::TestWithParam<TWrittenCase> {};

TEST_P(SimpleText, IsWrittenAsTheShaperPlacesIt) {
  auto doc = NewDoc(GetParam().SimpleText);
  EXPECT_EQ(Shown(*doc, *GetParam().Font, GetParam().Text), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimpleText,
    ::testing::Values(
        // The font's kerning of A-V, V-A, A-T and T-A in 1/1000 em, as hb-shape gives it.
        TWrittenCase{"KerningInAWinAnsiString", &kLiberationSerif, u"AVATAR", true,
                     "[(A)129(V)129(A)111(T)80(AR)] TJ\n"},
        // Nothing to adjust: a plain string, as before.
        TWrittenCase{"UnkernedWordStaysAString", &kLiberationSerif, u"minimum", true, "(minimum) Tj\n"},
        // Without the document's simple-text shaping, the string of the desktop's road.
        TWrittenCase{"KerningOnlyWhenAsked", &kLiberationSerif, u"AVATAR", false, "(AVATAR) Tj\n"},
        TWrittenCase{"SoftHyphenLeftOutOnTheDesktopRoad", &kLiberationSerif, u"soft\u00ADly", false,
                     "(soft) Tj\n(ly) Tj\n"}),
    [](const ::testing::TestParamInfo<TWrittenCase>& I) { return std::string(I.param.Name); });

// One run of a word of any length is cut into words of the cache's length as it is
// written; each cut was looked for by reading the run to its end, the square of its
// length. The characters looked at are the run's, once, and the string is the run's.
TEST(SimpleText, ALongWordIsCutOnceWhereverItIsLong) {
  for (const size_t n : {1000u, 16000u}) {
    auto doc = NewDoc();
    const std::u16string text(n, u'a');
    const int64_t start = PdfWinAnsiWordSteps;
    const std::string written = Shown(*doc, kLiberationSerif, text);
    EXPECT_EQ(PdfWinAnsiWordSteps - start, int64_t(n));
    EXPECT_EQ(written, "(" + std::string(n, 'a') + ") Tj\n");
  }
  // Kerning where two cuts meet is kept: "AV" straddles the cut at 64.
  auto doc = NewDoc();
  const std::u16string text = std::u16string(63, u'x') + u"AV";
  EXPECT_EQ(Shown(*doc, kLiberationSerif, text), "[(" + std::string(63, 'x') + "A)129(V)] TJ\n");
}

// The soft hyphen shows only where layout broke the line (it draws a hyphen of its own
// there), the bidi marks never: the pieces around them are strings of their own.
TEST(SimpleText, SoftHyphenAndBidiMarksAreLeftOut) {
  auto doc = NewDoc();
  EXPECT_EQ(Shown(*doc, kLiberationSerif, u"soft\u00ADly\u200E"), "(soft) Tj\n(ly) Tj\n");
}

TEST(SimpleText, LigatureIsOneGlyphThatCopiesAsItsLetters) {
  auto doc = NewDoc();
  TPdfFontTrueType* font = Pinned(*doc, kNotoSerif);
  ASSERT_NE(font, nullptr);
  const std::string written = Shown(*doc, kNotoSerif, u"office");
  // A glyph run of the Unicode face: o, the ffi ligature, c, e.
  const std::vector<uint16_t> ids = ContentGlyphIds(written);
  ASSERT_EQ(ids.size(), 4u) << written;
  EXPECT_EQ(ids[0], font->GetGlyphOfChar(u'o'));
  EXPECT_EQ(font->GlyphLogicalText(ids[1]), u"ffi");
  EXPECT_EQ(ids[2], font->GetGlyphOfChar(u'c'));
}

TEST(SimpleText, DecomposedAccentIsTheComposedGlyph) {
  auto doc = NewDoc();
  TPdfFontTrueType* font = Pinned(*doc, kLiberationSerif);
  ASSERT_NE(font, nullptr);
  const std::string written = Shown(*doc, kLiberationSerif, u"cafe\u0301");
  // Four glyphs, the last the face's own e acute.
  const std::vector<uint16_t> ids = ContentGlyphIds(written);
  ASSERT_EQ(ids.size(), 4u) << written;
  EXPECT_EQ(ids[3], font->GetGlyphOfChar(u'\u00E9')) << written;
}

TEST(SimpleText, CharactersTheFaceLacksComeFromAFallbackFace) {
  auto doc = NewDoc();
  TPdfFontTrueType* hebrew = Pinned(*doc, kNotoSansHebrew);
  ASSERT_NE(hebrew, nullptr);
  ASSERT_FALSE(hebrew->Face().HasChar(u'o'));
  const std::string written = Shown(*doc, kNotoSansHebrew, u"office 123");
  // Not in the Hebrew face, which has no glyph for the letters and digits, and no glyph
  // 0; the space, which it has, in its own string.
  EXPECT_EQ(written.find("/" + hebrew->ShortCut() + " 10 Tf\n(office"), std::string::npos) << written;
  EXPECT_EQ(written.find("<0000"), std::string::npos) << written;
  EXPECT_NE(written.find("/" + hebrew->ShortCut() + " 10 Tf\n( ) Tj\n"), std::string::npos) << written;
  size_t faces = 0;
  for (size_t at = written.find(" Tf\n"); at != std::string::npos; at = written.find(" Tf\n", at + 1)) ++faces;
  EXPECT_GE(faces, 3u) << written;
  // The page keeps its font.
  EXPECT_EQ(doc->Canvas()->CurrentPage()->Font(), hebrew);
}

TEST(ShapedText, CommaTheHebrewFaceLacksComesFromTheHebrewLadder) {
  auto doc = NewDoc();
  TPdfFontTrueType* serif = dynamic_cast<TPdfFontTrueType*>(doc->Canvas()->SetFont("Noto Serif Hebrew", 10, 0));
  ASSERT_NE(serif, nullptr);
  ASSERT_FALSE(serif->Face().HasChar(u','));
  TPdfCanvas& c = *doc->Canvas();
  c.SetRightToLeftText(true);
  c.ShowText(std::u16string_view(u"\u05E1\u05E4\u05E8, \u05E4\u05E8\u05E7"));
  const std::string written = c.Contents()->Writer().ToPDFString();
  EXPECT_EQ(written.find("<0000"), std::string::npos) << written;
  // The comma's piece, in another face, comes between the two words' glyph runs of the
  // Hebrew face (its Unicode face), in display order.
  const std::regex selection("/(F[0-9]+) 10 Tf\n");
  std::vector<std::string> faces;
  for (auto it = std::sregex_iterator(written.begin(), written.end(), selection); it != std::sregex_iterator(); ++it)
    faces.push_back((*it)[1]);
  ASSERT_GE(faces.size(), 3u) << written;
  EXPECT_NE(faces[1], faces[2]) << written;
  EXPECT_NE(written.find("/" + faces[2] + " 10 Tf\n<"), std::string::npos) << written;
}

TEST(ShapedText, RightToLeftMarksArePlacedAndTheWordIsOneSpan) {
  auto doc = NewDoc();
  // Alef wasla, lam, lam, shadda with fatha, superscript alef, heh, kasra: the marks sit
  // where the font's mark attachment puts them on the ligature.
  const std::string written = Shown(*doc, kNaskh, u"\u0671\u0644\u0644\u064E\u0651\u0670\u0647\u0650", true);
  EXPECT_NE(written.find(" Ts\n"), std::string::npos) << written;
  EXPECT_NE(written.find("0 Ts\n"), std::string::npos) << written;
  EXPECT_NE(written.find("TJ\n"), std::string::npos) << written;
  // The whole word, last character first.
  EXPECT_NE(written.find("/Span<</ActualText<FEFF0650064706700651064E064406440671>>> BDC\n"), std::string::npos)
      << written;
}

}  // namespace
}  // namespace tarnel::tests
