// Font names decoded into family, weight, stretch and slant, with and without the
// family-known hook; the weight of a font; its creation through a collection.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/vyk/htcanvas/FontTestSupport.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"

namespace vyk {
namespace {

using tests::TKnownFamilies;

std::string StyleText(THtFontStyles s) {
  static const char* kNames[] = {"bold",   "italic", "underline", "strikeout", "thin",     "ultralight",
                                 "light",  "medium", "semibold",  "extrabold", "black"};
  std::string out;
  for (int b = hfsBold; b <= hfsBlack; ++b)
    if (s.Contains(static_cast<THtFontStyle>(b))) out += (out.empty() ? "" : ",") + std::string(kNames[b]);
  return "{" + out + "}";
}

struct TDecodeCase {
  const char16_t* Name;
  std::set<std::u16string> Known;  // empty: no hook
  const char16_t* Family;
  std::string Style;
  THtFontStretch Stretch;
};

class TDecodeFontName : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(TDecodeFontName, Table) {
  const TDecodeCase& c = GetParam();
  TKnownFamilies known(c.Known, !c.Known.empty());
  String family;
  THtFontStyles style;
  THtFontStretch stretch = fsUndefined;
  THtFont::DecodeFontName(c.Name, family, style, stretch);
  EXPECT_EQ(family, c.Family);
  EXPECT_EQ(StyleText(style), c.Style);
  EXPECT_EQ(stretch, c.Stretch);
}

INSTANTIATE_TEST_SUITE_P(
    Suffixes, TDecodeFontName,
    ::testing::Values(
        TDecodeCase{u"Arial Black", {}, u"Arial", "{black}", fsStretchNormal},
        TDecodeCase{u"Arial Black", {u"Arial"}, u"Arial", "{black}", fsStretchNormal},
        TDecodeCase{u"Segoe UI Semibold Italic", {u"Segoe UI"}, u"Segoe UI", "{italic,semibold}", fsStretchNormal},
        TDecodeCase{u"Segoe UI Semibold Italic", {u"Segoe UI Semibold"}, u"Segoe UI", "{italic,semibold}",
                    fsStretchNormal},
        // Without the hook style words stay.
        TDecodeCase{u"Segoe UI Semibold Italic", {}, u"Segoe UI Semibold Italic", "{}", fsStretchNormal},
        // Neither the cut name nor its reductions are known.
        TDecodeCase{u"Foo-Regular", {u"Arial"}, u"Foo-Regular", "{}", fsStretchNormal},
        TDecodeCase{u"Arial Bold", {u"Arial"}, u"Arial", "{bold}", fsStretchNormal},
        // An installed family keeps its full name.
        TDecodeCase{u"Arial Bold", {u"Arial Bold"}, u"Arial Bold", "{}", fsStretchNormal},
        TDecodeCase{u"Arial Narrow Bold", {u"Arial"}, u"Arial", "{bold}", fsCondensed},
        TDecodeCase{u"Arial Narrow", {}, u"Arial", "{}", fsCondensed},
        TDecodeCase{u"Helvetica Light Oblique", {u"Helvetica"}, u"Helvetica", "{italic,light}", fsStretchNormal},
        TDecodeCase{u"Foo,BoldItalic", {u"Foo"}, u"Foo", "{bold,italic}", fsStretchNormal},
        TDecodeCase{u"Roboto Thin", {}, u"Roboto", "{thin}", fsStretchNormal},
        TDecodeCase{u"Fira Sans ExtraLight", {}, u"Fira Sans", "{ultralight}", fsStretchNormal},
        TDecodeCase{u"Open Sans SemiCondensed", {}, u"Open Sans", "{}", fsSemiCondensed},
        // The first matching stretch entry is " condensed" (untrimmed cut).
        TDecodeCase{u"X UltraCondensed", {}, u"X", "{}", fsUltraCondensed},
        // A suffix as long as the name does not count as a style suffix.
        TDecodeCase{u" bold", {u"x"}, u" bold", "{}", fsStretchNormal}));

TEST(THtFont, StripFamilyStyleSuffixNeedsTheHook) {
  String base;
  THtFontStyles style;
  EXPECT_FALSE(THtFont::StripFamilyStyleSuffix(u"Arial Bold", base, style));
  EXPECT_EQ(base, u"Arial Bold");
  TKnownFamilies known({u"Arial"});
  EXPECT_TRUE(THtFont::StripFamilyStyleSuffix(u"Arial Bold Italic", base, style));
  EXPECT_EQ(base, u"Arial");
  EXPECT_EQ(StyleText(style), "{bold,italic}");
  // Trailing blanks before the suffix go.
  style = {};
  EXPECT_TRUE(THtFont::StripFamilyStyleSuffix(u"Arial  -Italic", base, style));
  EXPECT_EQ(base, u"Arial");
}

struct TWeightCase {
  const char16_t* Name;
  THtFontStyles Style;
  int32_t Weight;
};

TEST(THtFont, Weight) {
  const TWeightCase cases[] = {
      {u"Arial", {hfsBold}, 700},
      {u"Arial Black", {hfsBold}, 900},  // the name's black makes it heavy
      {u"Arial", {hfsBold, hfsBlack}, 700},  // without the name it is not
      {u"Arial", {}, 400},
      {u"Arial", {hfsLight, hfsMedium}, 300},
      {u"Arial ExtraBold", {}, 800},
      {u"Arial ExtraBold", {hfsBold}, 800},
      {u"Arial Thin", {hfsItalic}, 100},
  };
  for (const TWeightCase& c : cases) {
    THtFont font(nullptr, c.Name, 16, c.Style);
    EXPECT_EQ(font.Weight(), c.Weight) << platform::StringToUtf8(c.Name);
  }
  THtFont heavy(nullptr, u"Arial Black", 16, {hfsBold});
  EXPECT_TRUE(heavy.NameHeavy());
  EXPECT_TRUE(heavy.HeavyBold());
  EXPECT_EQ(heavy.Name(), u"Arial Black");
  EXPECT_EQ(heavy.Family(), u"Arial");
}

TEST(THtFont, SetStyleKeepsTheNamesStyleAndWeight) {
  TKnownFamilies known({u"Segoe UI"});
  THtFont font(nullptr, u"Segoe UI Semibold Italic", 16, {});
  EXPECT_EQ(StyleText(font.NameStyle()), "{italic}");
  EXPECT_EQ(StyleText(font.NameWeight()), "{semibold}");
  EXPECT_EQ(font.Weight(), 600);
  font.SetStyle({hfsUnderline});
  EXPECT_EQ(StyleText(font.Style()), "{italic,underline,semibold}");
  font.SetStyle({hfsBold});
  EXPECT_EQ(font.Weight(), 700);
}

TEST(THtFont, CreatedThroughACollection) {
  THtFontCollection fonts(&tests::TTestCanvas::ClassInfo, false);
  fonts.Locale = u"ru-ru";
  THtFont* font = fonts.GetFont(u"serif", 24, {hfsItalic});
  EXPECT_EQ(font->ClassType(), &THtFont::ClassInfo);
  EXPECT_EQ(font->Owner(), &fonts);
  EXPECT_EQ(font->Name(), u"Times New Roman");
  EXPECT_EQ(font->Family(), u"Times New Roman");
  EXPECT_FLOAT_EQ(font->Size(), 18);
  EXPECT_FLOAT_EQ(font->Height(), 24);
  EXPECT_FLOAT_EQ(font->Scale(), 1);
  EXPECT_EQ(font->Locale(), u"ru-ru");
  EXPECT_EQ(font->FontKey(), u"serif|24|2");
  EXPECT_EQ(font->CanvasClass(), nullptr);
  TObject* meter = font;
  EXPECT_TRUE(font->CreateMeter(u"x", meter));
  EXPECT_EQ(meter, nullptr);
  EXPECT_TRUE(font->FallbackRunFaces(u"abc", 1, 3, nullptr).empty());
  THtFallbackMap map;
  EXPECT_FALSE(font->MeasureFallbackMap(u"abc", map));
  EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace vyk
