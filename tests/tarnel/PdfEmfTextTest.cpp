// Text records of a replayed metafile: word spacing and horizontal scaling that make
// the PDF text as wide as the record's advances, alignment, escapement, underline,
// clipping and backgrounds, glyph runs, records that lie about their strings and
// advances, and a whole file read back with pdftotext and drawn with pdftoppm. The
// font is the setup script's Liberation Sans, answering to "Arial", pinned by file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/text/FontFace.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocument.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfFontTrueType.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfPage.h"
#include "tarnel/PdfWrite.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"

namespace tarnel::tests {
namespace {

using ::tests::metafile::Pt;
using ::tests::metafile::PutU32;
using ::tests::metafile::Rectl;
using ::tests::metafile::Rgb;
using ::tests::metafile::TBytes;
using ::tests::metafile::TEmf;

constexpr const char* kArialFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct TTextRecord {
  int32_t X = 0, Y = 0;
  std::u16string Text;
  std::vector<uint32_t> Dx;  // empty: the record carries none
  uint32_t Options = 0;
  U_RECTL Rect = Rectl(0, 0, 0, 0);
  U_RECTL Bounds = Rectl(0, 0, 0, 0);
};

void AddText(TEmf& Emf, const TTextRecord& T) {
  std::vector<uint16_t> units(T.Text.begin(), T.Text.end());
  std::vector<uint32_t> dx = T.Dx;
  dx.resize(units.size(), 0);
  char* t = emrtext_set(Pt(T.X, T.Y), static_cast<uint32_t>(units.size()), 2, units.data(), T.Options, T.Rect, dx.data());
  char* record = U_EMREXTTEXTOUTW_set(T.Bounds, U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t));
  std::free(t);
  if (T.Dx.empty()) std::memset(record + 72, 0, 4);  // offDx
  Emf.Add(record);
}

// An 8-bit record of the document's code page.
void AddTextA(TEmf& Emf, int32_t X, int32_t Y, std::string_view Bytes) {
  std::string bytes(Bytes);
  std::vector<uint32_t> dx(bytes.size(), 10);
  char* t = emrtext_set(Pt(X, Y), static_cast<uint32_t>(bytes.size()), 1, bytes.data(), 0, Rectl(0, 0, 0, 0), dx.data());
  Emf.Add(U_EMREXTTEXTOUTA_set(Rectl(0, 0, 0, 0), U_GM_COMPATIBLE, 1, 1, reinterpret_cast<PU_EMRTEXT>(t)));
  std::free(t);
}

void Font(TEmf& Emf, int32_t Height, int32_t Escapement = 0, bool Underline = false, bool StrikeOut = false,
          std::u16string_view Face = u"Arial") {
  U_LOGFONT lf{};
  lf.lfHeight = Height;
  lf.lfEscapement = Escapement;
  lf.lfWeight = 400;
  lf.lfUnderline = Underline;
  lf.lfStrikeOut = StrikeOut;
  const std::u16string face(Face);
  for (size_t i = 0; i < face.size(); ++i) lf.lfFaceName[i] = face[i];
  Emf.Add(U_EMREXTCREATEFONTINDIRECTW_set(1, reinterpret_cast<const char*>(&lf), nullptr));
  Emf.Add(U_EMRSELECTOBJECT_set(1));
}

std::unique_ptr<TPdfDocument> NewDoc(bool Shaping = false) {
  auto doc = std::make_unique<TPdfDocument>(false, 1252);
  doc->SetUseUniscribe(Shaping);
  doc->SetCompressionMethod(cmNone);
  doc->AddPage();
  return doc;
}

std::string Content(TPdfDocument& Doc) { return Doc.Canvas()->Contents()->Writer().ToPDFString(); }

std::string Replay(TPdfDocument& Doc, const TEmf& Emf, TPdfMetaFileReplayArgs Args = {}) {
  const TBytes bytes = Emf.Bytes();
  PdfEmfReplay(*Doc.Canvas(), bytes, Args);
  if (auto* font = dynamic_cast<TPdfFontTrueType*>(Doc.Canvas()->CurrentPage()->Font())) {
    EXPECT_EQ(font->Face().File(), kArialFile);
  }
  return Content(Doc);
}

// The width of the text in Arial at the size, in logical units of the default replay
// (0.75 pt a unit), rounded as the replay rounds it.
int32_t NaturalWidth(std::u16string_view Text, float Size) {
  auto doc = NewDoc();
  doc->Canvas()->SetFont("Arial", Size);
  return static_cast<int32_t>(std::nearbyint(doc->Canvas()->UnicodeTextWidth(Text) / 0.75f));
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(PdfEmfText, WordSpacingMakesUpTheAdvances) {
  const int32_t natural = NaturalWidth(u"a b", 12);
  // Ten units more than the font's width, on one blank: 10 x 0.75 pt of word spacing.
  TEmf emf;
  Font(emf, -16);
  AddText(emf, {100, 100, u"a b", {11, 10, static_cast<uint32_t>(natural - 11)}});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  const size_t tw = c.find("7.5 Tw\n"), et = c.find("ET\n"), reset = c.find("0 Tw\n");
  ASSERT_NE(tw, std::string::npos) << c;
  ASSERT_NE(reset, std::string::npos) << c;
  EXPECT_LT(tw, c.find("BT\n")) << c;
  EXPECT_GT(reset, et) << c;
  EXPECT_NE(c.find("/F0 12 Tf\n"), std::string::npos) << c;
  EXPECT_EQ(c.find("Tz"), std::string::npos) << c;
}

TEST(PdfEmfText, HorizontalScalingOutsideTheKerningBand) {
  // 10 a and 20 i of Arial at 100 units: exactly 1000 units wide.
  const std::u16string text = u"aaaaaaaaaaiiiiiiiiiiiiiiiiiiii";
  ASSERT_EQ(NaturalWidth(text, 75), 1000);
  TPdfMetaFileReplayArgs args;
  args.TextPositioning = tpKerningFromAveragePosition;
  const auto widths = [&](uint32_t Sum) {
    std::vector<uint32_t> dx(text.size(), Sum / 30);
    dx.back() += Sum - Sum / 30 * 30;
    return dx;
  };
  TEmf within, beyond;
  Font(within, -100);
  Font(beyond, -100);
  AddText(within, {0, 200, text, widths(1005)});
  AddText(beyond, {0, 200, text, widths(1100)});
  auto a = NewDoc(), b = NewDoc();
  const std::string kept = Replay(*a, within, args), scaled = Replay(*b, beyond, args);
  EXPECT_EQ(kept.find("Tz"), std::string::npos) << kept;
  const size_t on = scaled.find("110 Tz\n"), off = scaled.find("100 Tz\n");
  ASSERT_NE(on, std::string::npos) << scaled;
  ASSERT_NE(off, std::string::npos) << scaled;
  EXPECT_LT(on, scaled.find("BT\n"));
  EXPECT_GT(off, scaled.find("ET\n"));
}

TEST(PdfEmfText, AlignmentAndEscapement) {
  // Centred on (300, 100) with advances summing to 200: the text starts at 200, that
  // is 150 pt, on the baseline at 842 - 75.
  TEmf centred;
  Font(centred, -16);
  centred.Add(U_EMRSETTEXTALIGN_set(6 | 24));
  AddText(centred, {300, 100, u"abc", {60, 70, 70}});
  auto a = NewDoc();
  const std::string c = Replay(*a, centred);
  EXPECT_NE(c.find("150 767 Td\n"), std::string::npos) << c;

  // Escapement 900: a text matrix turned by 90 degrees, and no "Td".
  TEmf turned;
  Font(turned, -16, 900);
  turned.Add(U_EMRSETTEXTALIGN_set(24));
  AddText(turned, {300, 100, u"abc", {10, 10, 10}});
  auto b = NewDoc();
  const std::string t = Replay(*b, turned);
  EXPECT_NE(t.find("0 1 -1 0 225 767 Tm\n"), std::string::npos) << t;
  EXPECT_EQ(t.find("Td"), std::string::npos) << t;

  // Top alignment puts the baseline one ascent below the reference point.
  TEmf top;
  Font(top, -16);
  AddText(top, {0, 0, u"abc", {10, 10, 10}});
  auto d = NewDoc();
  const std::string p = Replay(*d, top);
  // Liberation Sans: a Windows ascent of 1854 / 2048 em, 14 of 16 units.
  EXPECT_NE(p.find("0 831.5 Td\n"), std::string::npos) << p;
}

TEST(PdfEmfText, UnderlineIsOneStrokeBelowTheBaseline) {
  TEmf emf;
  Font(emf, -16, 0, true);
  emf.Add(U_EMRSETTEXTALIGN_set(24));
  emf.Add(U_EMRSETTEXTCOLOR_set(Rgb(255, 0, 0)));
  AddText(emf, {100, 100, u"ab", {20, 20}});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  // The baseline is at 767; the line 1.5 pt below it, 0.8 pt wide, in the text's colour.
  EXPECT_EQ(Count(c, "S\n"), 1u) << c;
  EXPECT_NE(c.find("1 0 0 RG\n"), std::string::npos) << c;
  EXPECT_NE(c.find("0.8 w\n"), std::string::npos) << c;
  EXPECT_NE(c.find("75 765.5 m\n105 765.5 l\nS\n"), std::string::npos) << c;
  EXPECT_NE(c.find("1 0 0 rg\n"), std::string::npos) << c;
}

TEST(PdfEmfText, StrikeOutIsAThirdOfTheSizeAbove) {
  TEmf emf;
  Font(emf, -16, 0, false, true);
  emf.Add(U_EMRSETTEXTALIGN_set(24));
  AddText(emf, {100, 100, u"ab", {20, 20}});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  EXPECT_NE(c.find("75 771 m\n105 771 l\nS\n"), std::string::npos) << c;
}

TEST(PdfEmfText, ClippingAndBackground) {
  const auto replay = [](TPdfCanvasRenderMetaFileTextClipping Clipping, uint32_t Options, bool Brush) {
    TEmf emf;
    Font(emf, -16);
    if (Brush) emf.Brush(2, Rgb(0, 0, 255));
    AddText(emf, {10, 10, u"ab", {20, 20}, Options, Rectl(10, 10, 50, 30)});
    TPdfMetaFileReplayArgs args;
    args.TextClipping = Clipping;
    auto doc = NewDoc();
    return Replay(*doc, emf, args);
  };
  const std::string clipped = replay(tcClipReference, 0, false);
  EXPECT_NE(clipped.find("re\nh\nW\nn\n"), std::string::npos) << clipped;
  EXPECT_LT(clipped.find("W\n"), clipped.find("BT\n")) << clipped;
  EXPECT_EQ(replay(tcNeverClip, 0, false).find("W\n"), std::string::npos);
  // An opaque record fills its rectangle with the brush inside the clip, then the text.
  const std::string opaque = replay(tcClipReference, U_ETO_OPAQUE, true);
  EXPECT_NE(opaque.find("W\nn\n0 0 1 rg\n"), std::string::npos) << opaque;
  EXPECT_NE(opaque.find("re\nf\n"), std::string::npos) << opaque;
  // Without a brush, no background.
  EXPECT_EQ(replay(tcClipReference, U_ETO_OPAQUE, false).find("re\nf\n"), std::string::npos);
}

TEST(PdfEmfText, ClipSourcesByMode) {
  struct TCase {
    TPdfCanvasRenderMetaFileTextClipping Clipping;
    bool Bounds, ClipRect;
    bool Clipped;
  };
  const TCase cases[] = {
      {tcClipReference, true, true, false}, {tcClipExplicit, true, false, true}, {tcClipExplicit, false, true, false},
      {tcAlwaysClip, false, true, true},    {tcAlwaysClip, false, false, false}, {tcNeverClip, true, true, false},
  };
  for (const TCase& k : cases) {
    TEmf emf;
    Font(emf, -16);
    // A region copied in (mode 5) puts a clip rectangle in force.
    if (k.ClipRect) emf.Raw(U_EMR_EXTSELECTCLIPRGN, ::tests::metafile::TRaw().U32(0).U32(5).B);
    TTextRecord t{10, 10, u"ab", {20, 20}};
    if (k.Bounds) t.Bounds = Rectl(10, 10, 60, 30);
    AddText(emf, t);
    TPdfMetaFileReplayArgs args;
    args.TextClipping = k.Clipping;
    auto doc = NewDoc();
    const std::string c = Replay(*doc, emf, args);
    EXPECT_EQ(c.find("W\n") != std::string::npos, k.Clipped)
        << int(k.Clipping) << " bounds " << k.Bounds << " clip " << k.ClipRect << "\n" << c;
  }
}

TEST(PdfEmfText, ShapingMeasuresAndSpacesLetters) {
  // With shaping the advances of plain text are not followed, except for letter-spaced
  // text, placed one character at a time, and text the font would make much wider.
  const int32_t natural = NaturalWidth(u"abcd", 12);
  const uint32_t each = static_cast<uint32_t>(natural / 4);
  const auto replay = [](std::vector<uint32_t> Dx) {
    TEmf emf;
    Font(emf, -16);
    emf.Add(U_EMRSETTEXTALIGN_set(24));
    AddText(emf, {100, 100, u"abcd", std::move(Dx)});
    auto doc = NewDoc(true);
    return Replay(*doc, emf);
  };
  const std::string spaced = replay({each + 10, each + 10, each + 10, each + 10});
  EXPECT_EQ(Count(spaced, "BT\n"), 4u) << spaced;
  EXPECT_NE(spaced.find("75 767 Td\n"), std::string::npos) << spaced;
  EXPECT_NE(spaced.find(std::to_string((100 + each + 10) * 3 / 4)), std::string::npos) << spaced;
  EXPECT_EQ(spaced.find("Tz"), std::string::npos) << spaced;

  const std::string plain = replay({each, each, each, static_cast<uint32_t>(natural) - 3 * each});
  EXPECT_EQ(Count(plain, "BT\n"), 1u) << plain;
  EXPECT_EQ(plain.find("Tz"), std::string::npos) << plain;

  const uint32_t half = each / 2;
  const std::string narrow = replay({half, half, half, half});
  EXPECT_EQ(Count(narrow, "BT\n"), 1u) << narrow;
  EXPECT_NE(narrow.find(" Tz\n"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("100 Tz\n"), std::string::npos) << narrow;
}

TEST(PdfEmfText, AnUnknownFaceDrawsInTheSubstitute) {
  auto probe = NewDoc();
  auto* arial = dynamic_cast<TPdfFontTrueType*>(probe->Canvas()->SetFont("Arial", 12));
  ASSERT_NE(arial, nullptr);
  const uint16_t a = arial->GetGlyphOfChar(u'a');
  TEmf emf;
  Font(emf, -16, 0, false, false, u"No Such Face At All");
  AddText(emf, {10, 10, std::u16string(1, static_cast<char16_t>(a)), {20}, U_ETO_GLYPH_INDEX});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  EXPECT_NE(c.find("TJ\n"), std::string::npos) << c;

  // The metrics of the font made, and the face put in the place of an unknown one.
  TPdfEnum e(doc->Canvas());
  TPdfEnumObject known, unknown, cell;
  known.LogFont.FaceName = u"Arial";
  known.LogFont.Height = -16;
  unknown.LogFont = known.LogFont;
  unknown.LogFont.FaceName = u"No Such Face At All";
  cell.LogFont = known.LogFont;
  cell.LogFont.Height = 17;
  for (TPdfEnumObject* o : {&known, &unknown, &cell}) e.CreateFont(*o);
  // Liberation Sans: a Windows ascent and descent of 1854 and 434 of 2048.
  EXPECT_EQ(known.FontSpec.ascent, 14);
  EXPECT_EQ(known.FontSpec.descent, 3);
  EXPECT_EQ(known.FontSpec.cell, 16);
  EXPECT_EQ(known.FontSpec.realface, 0);
  EXPECT_EQ(known.LogFont.PitchAndFamily & 1, 1);
  EXPECT_EQ(unknown.FontSpec.realface, doc->GetTrueTypeFontIndex("Arial") + 1);
  EXPECT_EQ(unknown.FontSpec.ascent, 14);
  // A positive height is the cell: less its internal leading.
  EXPECT_EQ(cell.FontSpec.ascent + cell.FontSpec.descent, 17);
  EXPECT_EQ(cell.FontSpec.cell, 15);
}

TEST(PdfEmfText, UpdateCurrentPositionMovesOnByTheText) {
  TEmf emf;
  Font(emf, -16);
  emf.Add(U_EMRSETTEXTALIGN_set(24 | 1));
  emf.Add(U_EMRMOVETOEX_set(Pt(40, 100)));
  AddText(emf, {0, 0, u"ab", {20, 20}});
  AddText(emf, {0, 0, u"cd", {20, 20}});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  EXPECT_NE(c.find("30 767 Td\n"), std::string::npos) << c;
  EXPECT_NE(c.find("60 767 Td\n"), std::string::npos) << c;
}

TEST(PdfEmfText, GlyphRunsArePlacedByTheirAdvances) {
  auto probe = NewDoc();
  auto* arial = dynamic_cast<TPdfFontTrueType*>(probe->Canvas()->SetFont("Arial", 12));
  ASSERT_NE(arial, nullptr);
  const uint16_t a = arial->GetGlyphOfChar(u'a'), b = arial->GetGlyphOfChar(u'b');
  TEmf emf;
  Font(emf, -16);
  emf.Add(U_EMRSETTEXTALIGN_set(24));
  AddText(emf, {100, 100, std::u16string{static_cast<char16_t>(a), static_cast<char16_t>(b)}, {20, 20},
                U_ETO_GLYPH_INDEX});
  auto doc = NewDoc();
  const std::string c = Replay(*doc, emf);
  // 20 units are 15 pt, 1250 thousandths of the 12 pt em; the glyphs are wider apart
  // than the font's own 556.
  EXPECT_NE(c.find("TJ\n"), std::string::npos) << c;
  EXPECT_NE(c.find("75 767 Td\n"), std::string::npos) << c;
}

TEST(PdfEmfText, LyingStringsAndAdvances) {
  // A string beyond the record ends the replay; advances beyond it are not used.
  TEmf longString;
  Font(longString, -16);
  AddText(longString, {0, 0, u"abc", {10, 10, 10}});
  TBytes bytes = longString.Bytes();
  // The text record is the last before EOF (20 bytes); its character count is at 44.
  const size_t record = bytes.size() - 20 - (36 + 40 + 8 + 12);
  ASSERT_EQ(::tests::metafile::GetU32(bytes, record), uint32_t{U_EMR_EXTTEXTOUTW});
  PutU32(bytes, record + 44, 0x7FFFFFFF);
  auto doc = NewDoc();
  EXPECT_THROW(PdfEmfReplay(*doc->Canvas(), bytes, {}), EPdfInvalidValue);

  TBytes farDx = longString.Bytes();
  PutU32(farDx, record + 72, 0xFFFFFFF0);
  auto doc2 = NewDoc();
  EXPECT_NO_THROW(PdfEmfReplay(*doc2->Canvas(), farDx, {}));
  EXPECT_NE(Content(*doc2).find("Tj\n"), std::string::npos);
}

// The text seeds of the fuzz corpus: the plain ones draw, the lying ones end the replay.
TEST(PdfEmfText, CorpusTextSeeds) {
  const struct {
    const char* Name;
    bool Draws, Refused;
  } cases[] = {{"text-plain", true, false},           {"text-ansi", true, false},
               {"text-count-past-record", false, true}, {"text-string-past-record", false, true},
               {"text-dx-past-record", true, false},  {"text-pdy-short-dx", true, false},
               {"text-huge-dx", true, false},          {"text-glyphs-huge-dx", true, false}};
  for (const auto& k : cases) {
    const std::string file =
        ::tests::ReadFileText(::tests::DataDir() / "fuzz" / "emfreplay" / (std::string(k.Name) + ".bin"));
    const TBytes bytes(file.begin(), file.end());
    auto doc = NewDoc();
    bool refused = false;
    try {
      PdfEmfReplay(*doc->Canvas(), bytes, {});
    } catch (const EPdfInvalidValue&) {
      refused = true;
    }
    const std::string c = Content(*doc);
    EXPECT_EQ(refused, k.Refused) << k.Name;
    EXPECT_EQ(c.find("T") != std::string::npos && c.find("ET\n") != std::string::npos, k.Draws) << k.Name << "\n" << c;
    EXPECT_EQ(c.substr(c.size() - 2), "Q\n") << k.Name;
  }
}

// A page of metafile text: pdftotext reads it back in order, and pdftoppm draws the
// words where the record placed them.
TEST(PdfEmfText, ReadBackAndDrawn) {
  if (platform::process::FindProgram("pdftotext").empty() || platform::process::FindProgram("pdftoppm").empty())
    GTEST_SKIP() << "poppler-utils missing";
  TEmf emf(Rectl(0, 0, 599, 399));
  Font(emf, -24);
  emf.Add(U_EMRSETTEXTALIGN_set(24));
  AddText(emf, {20, 60, u"Hello metafile", {}});
  AddText(emf, {20, 120, u"spaced words here", {}});
  Font(emf, -24, 0, true);
  emf.Add(U_EMRSETTEXTCOLOR_set(Rgb(200, 0, 0)));
  AddText(emf, {20, 180, u"underlined", {}});
  AddTextA(emf, 300, 60, "caf\xE9");
  auto doc = NewDoc();
  const TBytes bytes = emf.Bytes();
  PdfEmfReplay(*doc->Canvas(), bytes, {});
  ::tests::TempDir dir;
  const auto pdf = dir / "text.pdf";
  ASSERT_TRUE(doc->SaveToFile(pdf));
  const std::string text = RunTool("pdftotext -q '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Hello metafile\n"), std::string::npos) << text;
  EXPECT_LT(text.find("Hello metafile"), text.find("spaced words here")) << text;
  EXPECT_LT(text.find("spaced words here"), text.find("underlined")) << text;
  EXPECT_NE(text.find("caf\u00e9"), std::string::npos) << text;
  EXPECT_EQ(QpdfProblems(pdf), "");
  // At 72 dpi the underline of the red word runs 2.25 pt below its baseline, 842 - 707.
  RunTool("pdftoppm -r 72 -x 0 -y 130 -W 120 -H 12 '" + pdf.string() + "' '" + (dir / "page").string() + "'");
  const std::string ppm = ::tests::ReadFileText(dir / "page-1.ppm");
  const std::string head = "P6\n120 12\n255\n";
  ASSERT_EQ(ppm.substr(0, head.size()), head);
  const auto red = [&](int X, int Y) {
    const auto* p = reinterpret_cast<const uint8_t*>(ppm.data() + head.size() + (Y * 120 + X) * 3);
    return p[0] > 150 && p[1] < 90 && p[2] < 90;
  };
  int underline = 0;
  for (int x = 17; x < 97; ++x) underline += red(x, 7) || red(x, 8);
  EXPECT_GE(underline, 78);
  EXPECT_FALSE(red(110, 7) || red(110, 8));
}

}  // namespace
}  // namespace tarnel::tests
