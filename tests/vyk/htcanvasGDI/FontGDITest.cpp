// The reference canvas's fonts and their collection: which styles make a bold device
// font, when a font meters its text by faces, the x-height ratio, the families the
// collection knows and the private fonts it installs once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "vyk/htcanvasGDI/FontCollectionGDI.h"
#include "vyk/htcanvasGDIP/GPPrivateFonts.h"

namespace tests {
namespace {

using vyk::THtFontCollectionGDI;
using vyk::THtFontGDI;
using vyk::THtFontStyles;

THtFontStyles Styles(std::initializer_list<vyk::THtFontStyle> List) {
  THtFontStyles s;
  for (auto f : List) s.Include(f);
  return s;
}

std::vector<uint8_t> FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(THtFontGDI, WeightsThatMakeABoldFont) {
  TGdiFonts fonts;
  struct TCase {
    vyk::THtFontStyle Style;
    int32_t Weight;
  };
  for (const TCase& c : {TCase{vyk::hfsSemibold, 400}, TCase{vyk::hfsBold, 700}, TCase{vyk::hfsExtrabold, 700},
                         TCase{vyk::hfsBlack, 700}}) {
    THtFontGDI* font = fonts.Get(u"Arial", 20, Styles({c.Style}));
    EXPECT_EQ(font->Font->LogFont().Weight, c.Weight) << static_cast<int>(c.Style);
  }
  // Liberation Sans Bold is installed: no bold is made up for it.
  EXPECT_TRUE(fonts.Get(u"Arial", 20, Styles({vyk::hfsBold}))->Font->Face()->File().ends_with("-Bold.ttf"));
}

TEST(THtFontGDI, TallCellsFitTheEm) {
  TGdiFonts fonts;
  // Noto Sans Myanmar: a cell of 1324 + 860 thousandths, no typographic-metrics flag.
  THtFontGDI* font = fonts.Get(u"Noto Sans Myanmar", 20);
  ASSERT_TRUE(font->Font->Face()->File().ends_with("NotoSansMyanmar-Regular.ttf"));
  EXPECT_FLOAT_EQ(font->Ascent, 20.0f * 1324 / 2184);
  EXPECT_FLOAT_EQ(font->Descent, 20.0f * 860 / 2184);
  EXPECT_FLOAT_EQ(font->LineHeight, 20);
  EXPECT_FLOAT_EQ(font->Ascent + font->Descent, 20);
  EXPECT_EQ(font->FTallCellAscent, 1324);
  EXPECT_FLOAT_EQ(font->FDrawShift, font->Ascent - 1324 * 0.02f);
  vyk::TObject* meter = nullptr;
  EXPECT_FALSE(font->CreateMeter(u"abc", meter));
  // An ordinary cell keeps its own metrics.
  EXPECT_EQ(fonts.Get(u"Arial", 20)->FTallCellAscent, 0);
}

TEST(THtFontGDI, MetersTurnOffForRightToLeftText) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  vyk::TObject* meter = reinterpret_cast<vyk::TObject*>(font);
  EXPECT_TRUE(font->CreateMeter(u"plain text", meter));
  EXPECT_EQ(meter, nullptr);
  EXPECT_FALSE(font->CreateMeter(u"abc \u05D0", meter));
  EXPECT_FALSE(font->CreateMeter(u"\u0661\u0662", meter));  // Arabic-Indic digits
  EXPECT_FALSE(font->CreateMeter(u"", meter));
  THtFontGDI* none = fonts.Get(u"Arial", 0);
  EXPECT_FALSE(none->CreateMeter(u"abc", meter));
}

TEST(THtFontGDI, XHeightRatioFromTheFace) {
  TGdiFonts fonts;
  // Liberation Sans: OS/2 version 3, sxHeight 1082 of 2048 units.
  EXPECT_FLOAT_EQ(fonts.Get(u"Arial", 20)->XHeightRatio(), 1082.0f / 2048);
  // DejaVu Sans has an OS/2 table of version 1, without an x-height.
  EXPECT_EQ(fonts.Get(u"DejaVu Sans", 20)->XHeightRatio(), 0);
}

TEST(THtFontCollectionGDI, FamiliesByName) {
  THtFontCollectionGDI fonts(&vyk::THtCanvasGDI::ClassInfo, false);
  EXPECT_TRUE(fonts.HasFamily(u"Liberation Sans"));
  EXPECT_TRUE(fonts.HasFamily(u"dejavu sans"));
  EXPECT_FALSE(fonts.HasFamily(u"No Such Family Anywhere"));
  EXPECT_FALSE(fonts.HasFamily(u""));
  // Private fonts count under the name they were given, up to 31 characters.
  const std::u16string name31(31, u'q'), name32(32, u'q');
  for (const std::u16string& name : {name31, name32}) {
    platform::TMemoryStream bytes(FileBytes(kDejaVuSans));
    fonts.AddFontStream(name, bytes, {});
  }
  EXPECT_TRUE(fonts.HasFamily(name31));
  EXPECT_FALSE(fonts.HasFamily(name32));
}

TEST(THtFontCollectionGDI, TheSameBytesInstallOnce) {
  THtFontCollectionGDI fonts(&vyk::THtCanvasGDI::ClassInfo, false);
  const std::vector<uint8_t> sans = FileBytes(kDejaVuSans), serif = FileBytes(kLiberationSerif);
  for (int i = 0; i < 2; ++i) {
    platform::TMemoryStream bytes(sans);
    fonts.AddFontStream(u"Doc Face", bytes, {});
  }
  ASSERT_TRUE(fonts.PrivateFonts);
  EXPECT_EQ(fonts.PrivateFonts->FontNames.size(), 1u);
  // Other bytes for the face in use: an extra face, installed beside it.
  platform::TMemoryStream other(serif);
  fonts.AddFontStream(u"doc face", other, {});
  EXPECT_EQ(fonts.PrivateFonts->FontNames.size(), 2u);
  // Bytes that are no font: refused, and the face is forgotten, so a good font for
  // that key installs afterwards.
  platform::TMemoryStream junk(std::vector<uint8_t>(200, 0x42));
  EXPECT_THROW(fonts.AddFontStream(u"Junk Face", junk, {}), std::exception);
  EXPECT_FALSE(fonts.HasFamily(u"Junk Face"));
  platform::TMemoryStream good(sans);
  fonts.AddFontStream(u"Junk Face", good, {});
  EXPECT_TRUE(fonts.HasFamily(u"Junk Face"));
  // A missing file is skipped quietly.
  fonts.AddFontFile(u"Gone", u"/nonexistent/font.ttf", {});
  EXPECT_FALSE(fonts.HasFamily(u"Gone"));
}

}  // namespace
}  // namespace tests
