// The raster canvas's text: fonts and their metrics, glyph placement at an em of 1000
// against HarfBuzz's own shaping, measuring with letter spacing, the string path for
// text the glyph font lacks, decorations, and private fonts that only their own
// collection sees. Faces are pinned by the Debian package files they come from.
#include <gtest/gtest.h>

#include <hb.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/graphics/GraphicsFont.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/text/FontFace.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/FontGP.h"
#include "vyk/htcanvasGDIP/GPFontCollection.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"
#include "vyk/htcanvasGDIP/PenGP.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"

namespace vyk {
namespace {

using tests::HarfBuzzUnits;

const std::string kFonts = "/usr/share/fonts/truetype/";
const std::string kSans = kFonts + "liberation2/LiberationSans-Regular.ttf";
const std::string kSerif = kFonts + "liberation2/LiberationSerif-Regular.ttf";
const std::string kMono = kFonts + "liberation2/LiberationMono-Regular.ttf";
const std::string kDejaVu = kFonts + "dejavu/DejaVuSans.ttf";
const std::string kCarlito = kFonts + "crosextra/Carlito-Regular.ttf";

using tests::FileBytes;

// A canvas that shows the buffers of its last glyph run.
class TProbeCanvas : public THtCanvasGP {
 public:
  using THtCanvasGP::FCharPlacement;
  using THtCanvasGP::FGPos;
  THtPen* OwnPen() const { return FPen.get(); }
};

// A font collection of the raster canvas, with the fonts it makes.
struct TFonts {
  std::unique_ptr<THtFontCollection> Collection{THtCanvasGP::ClassInfo.CreateFontCollection()};

  THtFontGP* Get(const String& Family, float Size, THtFontStyles Style = {}) {
    return static_cast<THtFontGP*>(Collection->GetFont(Family, Size, Style));
  }
  THtGPFontCollection& GP() { return static_cast<THtGPFontCollection&>(*Collection); }
};

THtFontStyles Styles(std::initializer_list<THtFontStyle> List) {
  THtFontStyles s;
  for (auto f : List) s.Include(f);
  return s;
}

TEST(THtFontGP, InstalledFamiliesAndTheirMetrics) {
  TFonts fonts;
  THtFontGP* arial = fonts.Get(u"Arial", 20);
  // Arial stands on Liberation Sans, pinned by its file.
  EXPECT_EQ(arial->GDIFont->File(), kSans);
  EXPECT_EQ(arial->Font->Face()->File(), kSans);
  EXPECT_EQ(arial->Family(), u"Arial");
  EXPECT_FALSE(arial->Custom);
  EXPECT_FALSE(arial->Fixed);
  EXPECT_FLOAT_EQ(arial->Size(), 15);
  // Liberation Sans: cell 1854 + 434 units, line spacing 2355, post underline -67,
  // strike-out 530, at 20 pixels to 2048 units.
  EXPECT_NEAR(arial->Ascent, 1854 * 20 / 2048.0, 1e-4);
  EXPECT_NEAR(arial->Descent, 434 * 20 / 2048.0, 1e-4);
  EXPECT_NEAR(arial->LineHeight, 2355 * 20 / 2048.0, 1e-4);
  EXPECT_NEAR(arial->ExternalLeading, 67 * 20 / 2048.0, 1e-4);
  EXPECT_NEAR(arial->UnderlinePosition, 67 * 20 / 2048.0, 1e-4);
  EXPECT_NEAR(arial->StrikeoutPosition, -530 * 20 / 2048.0, 1e-4);
  EXPECT_FLOAT_EQ(arial->EMHeight, 20);
  // The space: the advance of "Z Z" less that of "ZZ", measured by the canvas.
  // The space is 569 of 2048 units: 278 at an em of 1000.
  EXPECT_NEAR(arial->SpaceWidth, 278 * 20 / 1000.0, 1e-4);
  EXPECT_EQ(arial->SpaceWidth, arial->FixedCharWidth);
  THtFontGP* mono = fonts.Get(u"Courier New", 20);
  EXPECT_EQ(mono->GDIFont->File(), kMono);
  EXPECT_TRUE(mono->Fixed);
  EXPECT_FLOAT_EQ(mono->Ascent, std::ceil(1705 * 20 / 2048.0f));
  // A family nothing stands for becomes Arial.
  THtFontGP* unknown = fonts.Get(u"No Such Family Anywhere", 20);
  EXPECT_EQ(unknown->Family(), u"Arial");
  EXPECT_EQ(unknown->Font->Face()->File(), kSans);
}

TEST(THtFontGP, StylesChooseBothFaces) {
  TFonts fonts;
  THtFontGP* font = fonts.Get(u"Arial", 16, Styles({hfsBold}));
  EXPECT_TRUE(font->Font->Face()->File().ends_with("LiberationSans-Bold.ttf"));
  const auto* before = font->Font.get();
  font->ApplyStyle(Styles({hfsBold, hfsUnderline}));
  EXPECT_EQ(font->Font.get(), before);
  font->ApplyStyle(Styles({hfsItalic}));
  EXPECT_NE(font->Font.get(), before);
  EXPECT_TRUE(font->Font->Face()->File().ends_with("LiberationSans-Italic.ttf"));
  // Semibold is bold for drawing, not for the glyph font; extra bold the other way.
  THtFontGP* semi = fonts.Get(u"Arial", 16, Styles({hfsSemibold}));
  EXPECT_TRUE(semi->Font->Face()->File().ends_with("Bold.ttf"));
  EXPECT_FALSE(semi->GDIFontBold);
  EXPECT_EQ(semi->GDIFont->File(), kSans);
  THtFontGP* extra = fonts.Get(u"Arial", 16, Styles({hfsExtrabold}));
  EXPECT_EQ(extra->Font->Face()->File(), kSans);
  EXPECT_TRUE(extra->GDIFontBold);
}

struct TAdvanceCase {
  std::string File;
  const char16_t* Family;
  const char16_t* Text;
};

class THtCanvasGPAdvances : public testing::TestWithParam<TAdvanceCase> {};

// Kerning and ligatures on: the measured width is HarfBuzz's at 1000 units, scaled.
TEST_P(THtCanvasGPAdvances, EqualHarfBuzzAtAThousandUnits) {
  const TAdvanceCase& c = GetParam();
  TFonts fonts;
  THtFontGP* font = fonts.Get(c.Family, 24);
  ASSERT_EQ(font->GDIFont->File(), c.File);
  const float measured = THtCanvasGP::ClassInfo.MeasureString(c.Text, font, HtDefaultTextStyle(), 1, 1, -1);
  EXPECT_NEAR(measured, HarfBuzzUnits(c.File, c.Text) * 24 / 1000.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, THtCanvasGPAdvances,
                         testing::Values(TAdvanceCase{kSans, u"Arial", u"AVAWAY To"},
                                         TAdvanceCase{kSans, u"Arial", u"Hello, World! 0123"},
                                         TAdvanceCase{kSerif, u"Times New Roman", u"Wave office"},
                                         TAdvanceCase{kDejaVu, u"DejaVu Sans", u"office flow"},
                                         TAdvanceCase{kCarlito, u"Calibri", u"affiliate Tŷ"},
                                         TAdvanceCase{kDejaVu, u"DejaVu Sans", u"Жук Ωμέγα"}));

TEST(THtCanvasGP, PlacementWithAndWithoutKerningAndLigatures) {
  const auto location = platform::text::LocateInstalledFile(kDejaVu);
  ASSERT_TRUE(location);
  const auto face = platform::text::TFontFace::OpenInstalled(*location);
  THtCharPlacement full, plain;
  // "ffi" becomes one glyph with ligatures on; in editor mode every character keeps its own.
  EXPECT_EQ(THtCanvasGP::PlaceGlyphs(*face, u"office", 6, full, false, false), 4);
  EXPECT_EQ(full.GlyphIndices, (std::vector<int32_t>{0, 1, 1, 1, 2, 3}));
  EXPECT_EQ(THtCanvasGP::PlaceGlyphs(*face, u"office", 6, plain, false, true), 6);
  THtCharPlacement kerned, unkerned;
  THtCanvasGP::PlaceGlyphs(*face, u"AV", 2, kerned, false, false);
  THtCanvasGP::PlaceGlyphs(*face, u"AV", 2, unkerned, false, true);
  EXPECT_LT(kerned.CharWidths[0], unkerned.CharWidths[0]);
  // Right to left: the last character's glyph comes first.
  THtCharPlacement hebrew;
  const auto sans = platform::text::TFontFace::OpenInstalled(*platform::text::LocateInstalledFile(kSans));
  ASSERT_EQ(THtCanvasGP::PlaceGlyphs(*sans, u"שלום", 4, hebrew, true, false), 4);
  EXPECT_EQ(hebrew.GlyphIndices, (std::vector<int32_t>{3, 2, 1, 0}));
  // A character the face lacks: no placement.
  THtCharPlacement cjk;
  EXPECT_EQ(THtCanvasGP::PlaceGlyphs(*sans, u"a中b", 3, cjk, false, false), -1);
}

TEST(THtCanvasGP, MeasuredWidthIncludesTheDrawnLetterSpacing) {
  TFonts fonts;
  THtFontGP* font = fonts.Get(u"Arial", 20);
  tests::TGPSceneOf<TProbeCanvas> scene(200, 40);
  auto* canvas = &scene.Canvas;
  THtTextStyle style;
  style.LetterSpacing = 2;
  style.Color = 0xFF000000;
  canvas->DrawString(u"Wave!", {10, 5, 190, 35}, font, style, 1, -1);
  ASSERT_EQ(canvas->FGPos.size(), 5u);
  int64_t first4 = 0;
  for (int i = 0; i < 4; ++i) first4 += canvas->FCharPlacement.CharWidths[static_cast<size_t>(i)];
  EXPECT_NEAR(canvas->FGPos[4].X - canvas->FGPos[0].X, first4 * 20 / 1000.0 + 8, 1e-3);
  const float plain = THtCanvasGP::ClassInfo.MeasureString(u"Wave!", font, HtDefaultTextStyle(), 1, 1, -1);
  const float spaced = THtCanvasGP::ClassInfo.MeasureString(u"Wave!", font, style, 1, 1, -1);
  // The spacing after every glyph, the last one too (it once left the last one out, so a
  // letter-spaced span and the span after it met without the spacing).
  EXPECT_NEAR(spaced - plain, 10, 1e-4);
  // A run drawn where the measured one ends keeps the spacing from its last glyph.
  const double drawn = canvas->FGPos[4].X - canvas->FGPos[0].X + canvas->FCharPlacement.CharWidths[4] * 20 / 1000.0;
  EXPECT_NEAR(spaced, drawn + 2, 1e-3);
  // A no-break space measures as a space; line ends too.
  EXPECT_FLOAT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"a\u00A0b", font, style, 1, 1, -1),
                  THtCanvasGP::ClassInfo.MeasureString(u"a b", font, style, 1, 1, -1));
  EXPECT_FLOAT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"a\nb", font, style, 1, 1, -1),
                  THtCanvasGP::ClassInfo.MeasureString(u"a b", font, style, 1, 1, -1));
  // Ranges are 1-based; beyond the text nothing is measured.
  EXPECT_FLOAT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"xxWave!", font, HtDefaultTextStyle(), 1, 3, 5), plain);
  EXPECT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"abc", font, style, 1, 9, 2), 0);
  EXPECT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"", font, style, 1, 1, -1), 0);
}

TEST(THtCanvasGP, TextTheGlyphFontLacksTakesTheStringPath) {
  TFonts fonts;
  THtFontGP* font = fonts.Get(u"Arial", 20);
  // Measured by the string path: Latin from Liberation, the ideograph from a CJK face.
  const float width = THtCanvasGP::ClassInfo.MeasureString(u"a中b", font, HtDefaultTextStyle(), 1, 1, -1);
  const float latin = THtCanvasGP::ClassInfo.MeasureString(u"ab", font, HtDefaultTextStyle(), 1, 1, -1);
  EXPECT_NEAR(width - latin, 20, 0.5);  // an ideograph is one em wide
  tests::TGPScene scene(120, 40);
  THtTextStyle style;
  style.Color = 0xFF000000;
  scene.Canvas.DrawString(u"a中b", {10, 5, 110, 35}, font, style, 1, -1);
  scene.End();
  // The ideograph is drawn between the two letters (about 21 to 41).
  int inked = 0;
  for (int y = 5; y < 35; ++y)
    for (int x = 24; x < 38; ++x) inked += (scene.Surface.Pixel(x, y) >> 24) > 128;
  EXPECT_GT(inked, 20);
  // A fixed-pitch font measures on the string path by its character width.
  THtFontGP* mono = fonts.Get(u"Courier New", 20);
  EXPECT_FLOAT_EQ(THtCanvasGP::ClassInfo.MeasureString(u"a中b", mono, HtDefaultTextStyle(), 1, 1, -1),
                  3 * mono->FixedCharWidth);
}

TEST(THtCanvasGP, DottedUnderlineAndTheReusablePen) {
  TFonts fonts;
  THtFontGP* font = fonts.Get(u"Arial", 40, Styles({hfsUnderline}));
  tests::TGPSceneOf<TProbeCanvas> scene(300, 60);
  auto* canvas = &scene.Canvas;
  THtTextStyle style;
  style.Color = 0xFF000000;
  style.DecorationColor = 0xFFFF0000;
  style.DecorationStyle = tsDotted;
  canvas->DrawString(u"Under", {0, 0, 200, 50}, font, style, 1, -1);
  ASSERT_NE(canvas->OwnPen(), nullptr);
  EXPECT_FLOAT_EQ(canvas->OwnPen()->Width(), 3);  // ceil(40 / 18)
  EXPECT_EQ(canvas->OwnPen()->Style(), hpsSolid);
  scene.End();
  // Red dots along the underline, one position below the baseline.
  const int y = static_cast<int>(std::lround(font->Ascent + font->UnderlinePosition));
  int red = 0;
  for (int x = 0; x < 200; ++x) red += tests::StraightPixel(scene.Surface, x, y) == 0xFFFF0000;
  EXPECT_GT(red, 40);
  EXPECT_LT(red, 160);
}

TEST(TGPPrivateFonts, FoundOnlyThroughTheirCollection) {
  const std::vector<uint8_t> bytes = tests::RenamedLiberationFont(kSerif);
  TFonts own, other;
  platform::TMemoryStream stream(bytes);
  own.Collection->KeepFontData = true;
  own.Collection->AddFontStream(u"Xiberation Serif", stream, {});
  ASSERT_NE(own.GP().PrivateFonts, nullptr);
  EXPECT_EQ(own.GP().PrivateFonts->GetFamilyNames(), std::vector<String>{u"Xiberation Serif"});
  THtFontGP* mine = own.Get(u"XIBERATION SERIF", 20);
  EXPECT_TRUE(mine->Custom);
  EXPECT_EQ(mine->Family(), u"Xiberation Serif");
  EXPECT_FALSE(mine->Font->Face()->Installed());
  EXPECT_EQ(mine->GDIFont, mine->Font->Face());
  EXPECT_FLOAT_EQ(mine->MinCharWidth, 20.0f / 3);
  // Another collection does not see it: the family falls back to Arial.
  THtFontGP* theirs = other.Get(u"Xiberation Serif", 20);
  EXPECT_FALSE(theirs->Custom);
  EXPECT_EQ(theirs->Family(), u"Arial");
  // The same widths as the file it was made from.
  EXPECT_NEAR(THtCanvasGP::ClassInfo.MeasureString(u"Wave office", mine, HtDefaultTextStyle(), 1, 1, -1),
              HarfBuzzUnits(kSerif, u"Wave office") * 20 / 1000.0, 1e-3);
  // Kept bytes travel to another collection.
  TObject* custom = nullptr;
  ASSERT_TRUE(own.Collection->CustomFonts.TryGetValue(u"xiberation serif|0", custom));
  EXPECT_EQ(static_cast<THtCustomFontGP*>(custom)->FamilyName, u"Xiberation Serif");
  other.Collection->ImportFonts(own.Collection.get());
  THtFontGP* imported = other.Get(u"Xiberation Serif", 21);
  EXPECT_TRUE(imported->Custom);
}

TEST(TGPPrivateFonts, AFontIsFoundByItsRegistrationOrItsFamily) {
  const std::vector<uint8_t> bytes = tests::RenamedLiberationFont(kSans);
  TFonts fonts;
  platform::TMemoryStream a(bytes), b(bytes), empty;
  fonts.Collection->AddFontStream(u"webfont", a, {});
  fonts.Collection->AddFontStream(u"xiberation", b, {});
  fonts.Collection->AddFontStream(u"nothing", empty, {});
  EXPECT_EQ(fonts.GP().PrivateFonts->FontNames.size(), 2u);
  // "webfont" is neither the family nor part of it, but the font was registered under
  // it: a web font's family is the name its rule gives.
  THtFontGP* web = fonts.Get(u"webfont", 20);
  EXPECT_TRUE(web->Custom);
  EXPECT_EQ(web->Family(), u"Xiberation Sans");
  EXPECT_NE(web->DocumentFace(), nullptr);
  // "xiberation" lies inside the lower-cased "xiberation sans"; asked in capitals it is
  // found by its registration.
  EXPECT_TRUE(fonts.Get(u"xiberation", 20)->Custom);
  EXPECT_TRUE(fonts.Get(u"XIBERATION", 21)->Custom);  // another size: the cache ignores case
  // A name nothing was registered under draws an installed face.
  EXPECT_FALSE(fonts.Get(u"nothing", 20)->Custom);
  EXPECT_EQ(fonts.Get(u"nothing", 20)->DocumentFace(), nullptr);
  // Only a regular face: bold and italic are made from it.
  THtFontGP* bold = fonts.Get(u"xiberation", 20, Styles({hfsBold}));
  EXPECT_TRUE(bold->Custom);
  EXPECT_TRUE(bold->Font->MakeBold());
  // Without kept bytes nothing is imported.
  TFonts other;
  other.Collection->ImportFonts(fonts.Collection.get());
  EXPECT_EQ(other.GP().PrivateFonts, nullptr);
}

TEST(TGPPrivateFonts, FontsFromFiles) {
  tests::TempDir dir;
  const auto file = dir / "renamed.ttf";
  const std::vector<uint8_t> bytes = tests::RenamedLiberationFont(kSans);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  TGPPrivateFonts fonts;
  TGPPrivateFontData* data = fonts.AddFont(u"Xiberation Sans", {}, platform::Utf8ToString(file.string()));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->FFontFile, platform::Utf8ToString(file.string()));
  EXPECT_EQ(data->FFontDataSize, static_cast<int64_t>(bytes.size()));
  EXPECT_NE(fonts.GetFont(u"Xiberation Sans", {}), nullptr);
  EXPECT_EQ(fonts.AddFont(u"missing", {}, platform::Utf8ToString((dir / "none.ttf").string())), nullptr);
  const auto text = dir / "text.ttf";
  std::ofstream(text) << "not a font";
  EXPECT_EQ(fonts.AddFont(u"text", {}, platform::Utf8ToString(text.string())), nullptr);
  EXPECT_EQ(fonts.FontNames.size(), 1u);
  // Through a collection: the base reads the file and hands its bytes on.
  TFonts collection;
  collection.Collection->AddFontFile(u"Xiberation Sans", platform::Utf8ToString(file.string()), {});
  EXPECT_TRUE(collection.Get(u"Xiberation Sans", 12)->Custom);
}

// Two threads measure through the string path's shared measuring object at once.
TEST(THtCanvasGP, MeasuringFromTwoThreads) {
  TFonts a, b;
  THtFontGP* fa = a.Get(u"Arial", 16);
  THtFontGP* fb = b.Get(u"Times New Roman", 16);
  const float wa = THtCanvasGP::ClassInfo.MeasureString(u"x中y", fa, HtDefaultTextStyle(), 1, 1, -1);
  const float wb = THtCanvasGP::ClassInfo.MeasureString(u"x中y", fb, HtDefaultTextStyle(), 2, 1, -1);
  std::atomic<int> wrong{0};
  auto run = [&](THtFontGP* font, float expected, float scale) {
    for (int i = 0; i < 200; ++i)
      if (THtCanvasGP::ClassInfo.MeasureString(u"x中y", font, HtDefaultTextStyle(), scale, 1, -1) != expected) ++wrong;
  };
  std::thread t1(run, fa, wa, 1.0f), t2(run, fb, wb, 2.0f);
  t1.join();
  t2.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vyk
