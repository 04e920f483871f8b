// Transforms, the printer resolution, locale code pages, the family enumeration, font
// tables in host order and the faces of font collections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/FontFace.h"
#include "platform/text/TextDevice.h"
#include "tarnel/WriterSupport.h"

namespace tarnel::tests {
namespace {

struct TCombineCase {
  const char* Name;
  TXForm First, Second, Product;
};

class WriterSupportCombine : public ::testing::TestWithParam<TCombineCase> {};

TEST_P(WriterSupportCombine, FirstThenSecond) {
  const TCombineCase& c = GetParam();
  TXForm out;
  CombineTransform(out, c.First, c.Second);
  const float got[] = {out.eM11, out.eM12, out.eM21, out.eM22, out.eDx, out.eDy};
  const float want[] = {c.Product.eM11, c.Product.eM12, c.Product.eM21, c.Product.eM22, c.Product.eDx, c.Product.eDy};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
  // The product may land on either operand.
  TXForm first = c.First;
  CombineTransform(first, first, c.Second);
  EXPECT_NEAR(first.eDx, c.Product.eDx, 1e-5);
  EXPECT_NEAR(first.eM21, c.Product.eM21, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterSupportCombine,
    ::testing::Values(TCombineCase{"Identity", {}, {}, {}},
                      TCombineCase{"ScaleThenMove", {2, 0, 0, 3, 0, 0}, {1, 0, 0, 1, 10, 20}, {2, 0, 0, 3, 10, 20}},
                      TCombineCase{"MoveThenScale", {1, 0, 0, 1, 10, 20}, {2, 0, 0, 3, 0, 0}, {2, 0, 0, 3, 20, 60}},
                      TCombineCase{"MoveThenQuarterTurn", {1, 0, 0, 1, 5, 0}, {0, 1, -1, 0, 0, 0}, {0, 1, -1, 0, 0, 5}},
                      TCombineCase{"Skews", {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {25, 28, 57, 64, 100, 112}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(WriterSupport, IdentityAndScaleOffset) {
  TXForm t{2, 9, 9, 3, 4, 5};
  float sx, sy, dx, dy;
  TransformScaleOffset(&t, sx, sy, dx, dy);
  EXPECT_EQ(sx * 1000 + sy * 100 + dx * 10 + dy, 2000 + 300 + 40 + 5);
  TransformScaleOffset(nullptr, sx, sy, dx, dy);
  EXPECT_EQ(sx * 1000 + sy * 100 + dx * 10 + dy, 1000 + 100);
  IdentityTransform(t);
  EXPECT_EQ(t.eM11 + t.eM22, 2);
  EXPECT_EQ(t.eM12 + t.eM21 + t.eDx + t.eDy, 0);
}

TEST(WriterSupport, NoPrinterMeans300DotsPerInch) {
  // A print service that cannot be reached lists no printer.
  const char* saved = std::getenv("CUPS_SERVER");
  const std::string previous = saved ? saved : "";
  setenv("CUPS_SERVER", "/nonexistent/tessivo-cups.sock", 1);
  const vyk::TPoint resolution = DefaultPrinterResolution();
  if (saved)
    setenv("CUPS_SERVER", previous.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  EXPECT_EQ(resolution.X, 300);
  EXPECT_EQ(resolution.Y, 300);
}

struct TLocaleCase {
  uint32_t Locale;
  uint32_t CodePage;
};

class WriterSupportLocale : public ::testing::TestWithParam<TLocaleCase> {};

TEST_P(WriterSupportLocale, DefaultAnsiCodePage) {
  EXPECT_EQ(LocaleAnsiCodePage(GetParam().Locale), GetParam().CodePage);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterSupportLocale,
    ::testing::Values(TLocaleCase{0x0409, 1252}, TLocaleCase{0x0407, 1252}, TLocaleCase{0x0411, 932},
                      TLocaleCase{0x0804, 936}, TLocaleCase{0x1004, 936}, TLocaleCase{0x0404, 950},
                      TLocaleCase{0x0C04, 950}, TLocaleCase{0x0412, 949}, TLocaleCase{0x0419, 1251},
                      TLocaleCase{0x0405, 1250}, TLocaleCase{0x0408, 1253}, TLocaleCase{0x041F, 1254},
                      TLocaleCase{0x040D, 1255}, TLocaleCase{0x0401, 1256}, TLocaleCase{0x3801, 1256},
                      TLocaleCase{0x0425, 1257}, TLocaleCase{0x042A, 1258}, TLocaleCase{0x041E, 874},
                      TLocaleCase{0x081A, 1250}, TLocaleCase{0x0C1A, 1251}, TLocaleCase{0x082C, 1251},
                      TLocaleCase{0x042C, 1254}, TLocaleCase{0x0439, 1252}, TLocaleCase{0x0000, 1252},
                      TLocaleCase{0xFFFFFFFF, 1252}));

TEST(WriterSupport, FamilyEnumerationTakesDeviceAndTrueTypeFamiliesOnce) {
  std::vector<std::string> list;
  const std::pair<std::u16string, int32_t> families[] = {
      {u"Arial", kTrueTypeFontType},      {u"Arial", kTrueTypeFontType},
      {u"@MS Gothic", kTrueTypeFontType}, {u"Courier", 1},
      {u"Printer Font", kDeviceFontType}, {u"\u5B8B\u4F53", kTrueTypeFontType},
      {u"Arial", kTrueTypeFontType},      {u"Raster", 3}};
  for (const auto& [name, type] : families) EXPECT_EQ(FontFamilyEnumCallback(name, type, list), 1);
  EXPECT_EQ(list, (std::vector<std::string>{"Arial", "Printer Font", "\xE5\xAE\x8B\xE4\xBD\x93", "Arial"}));

  std::vector<std::string> installed;
  EnumInstalledFontFamilies(installed);
  EXPECT_NE(std::find(installed.begin(), installed.end(), "DejaVu Sans"), installed.end());
  EXPECT_NE(std::find(installed.begin(), installed.end(), "Liberation Sans"), installed.end());
}

TEST(WriterSupport, FontTablesComeInHostOrderWithAWordToSpare) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto face = platform::text::TFontFace::FromMemory(bytes);
  ASSERT_TRUE(face);
  platform::text::TTextDevice dc;
  EXPECT_TRUE(ReadFontTableWords(dc, "head").empty());
  dc.Select(
      std::make_shared<platform::text::TDeviceFont>(platform::text::TLogFont{u"DejaVu Sans"}, face, u"DejaVu Sans"));
  const std::vector<uint16_t> head = ReadFontTableWords(dc, "head");
  const std::span<const uint8_t> raw = face->TableData("head");
  ASSERT_EQ(head.size(), raw.size() / 2 + 1);
  EXPECT_EQ(head[0], 1);       // version 1.0
  EXPECT_EQ(head[6], 0x5F0F);  // the magic number 0x5F0F3CF5
  EXPECT_EQ(head[7], 0x3CF5);
  EXPECT_EQ(head[9], face->Metrics().UnitsPerEm);
  EXPECT_EQ(head.back(), 0);
  EXPECT_TRUE(ReadFontTableWords(dc, "zzzz").empty());

  uint16_t words[] = {0x0102, 0xA0B0};
  SwapWordsInPlace(words, 2);
  EXPECT_EQ(words[0], 0x0201);
  EXPECT_EQ(words[1], 0xB0A0);
}

struct TCollectionCase {
  const char* Family;
  int32_t FaceCount;
  bool Found;
  uint16_t Index;
};

class WriterSupportCollection : public ::testing::TestWithParam<TCollectionCase> {};

TEST_P(WriterSupportCollection, FaceIndexByFamily) {
  const TCollectionCase& c = GetParam();
  uint16_t index = 99;
  EXPECT_EQ(CollectionFaceIndex(c.Family, index, c.FaceCount), c.Found);
  EXPECT_EQ(index, c.Found ? c.Index : 99);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterSupportCollection,
    ::testing::Values(TCollectionCase{"MS PGothic", 2, true, 1}, TCollectionCase{"MS PGothic", 1, false, 0},
                      TCollectionCase{"ms pgothic", 3, true, 1},
                      TCollectionCase{
                          "\xEF\xBD\x8D\xEF\xBD\x93 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", 2,
                          true, 1},
                      TCollectionCase{"Batang", 1, true, 0}, TCollectionCase{"Dotum", 4, true, 2},
                      TCollectionCase{"GungsuhChe", 4, true, 3}, TCollectionCase{"GungsuhChe", 3, false, 0},
                      TCollectionCase{"MingLiU_HKSCS-ExtB", 3, true, 2}, TCollectionCase{"Cambria Math", 2, true, 1},
                      TCollectionCase{"Arial", 5, false, 0}, TCollectionCase{"MS PGothic ", 2, false, 0}));

}  // namespace
}  // namespace tarnel::tests
