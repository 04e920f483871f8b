// The second canvas family's text: fonts handed over from memory (collections built
// lazily, lookups by name and style, fragments, retiring), fonts resolved against the
// installed faces with their metrics and script fallback, measuring with its cache,
// the typographies, text objects and drawing. Faces are pinned by the Debian package
// files they come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>

#include "platform/graphics/Surface.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/text/FontFace.h"
#include "tests/vyk/htcanvas/FontTestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/CanvasDXModule.h"
#include "vyk/htcanvasDX/DXCustomFonts.h"
#include "vyk/htcanvasDX/DXWrite.h"
#include "vyk/htcanvasDX/FontDX.h"
#include "vyk/htcanvasDX/TextDX.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {
namespace {

using platform::graphics::TSurface;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

const std::string kFonts = "/usr/share/fonts/truetype/";
const std::string kSans = kFonts + "liberation2/LiberationSans-Regular.ttf";
const std::string kSansBold = kFonts + "liberation2/LiberationSans-Bold.ttf";
const std::string kSerif = kFonts + "liberation2/LiberationSerif-Regular.ttf";
const std::string kSerifItalic = kFonts + "liberation2/LiberationSerif-Italic.ttf";
const std::string kTahoma = kFonts + "dejavu/DejaVuSansCondensed.ttf";

using tests::FileBytes;

THtFontStyles Styles(std::initializer_list<THtFontStyle> List) {
  THtFontStyles s;
  for (auto f : List) s.Include(f);
  return s;
}

struct TDXFonts {
  std::unique_ptr<THtFontCollection> Collection{THtCanvasDX::ClassInfo.CreateFontCollection()};

  THtFontDX* Get(const String& Family, float Size, THtFontStyles Style = {}) {
    return static_cast<THtFontDX*>(Collection->GetFont(Family, Size, Style));
  }
};

void Add(TDXCustomFonts& Fonts, const String& Name, const std::vector<uint8_t>& Bytes, THtFontStyles Style = {}) {
  platform::TMemoryStream stream(THtBytes(Bytes.begin(), Bytes.end()));
  Fonts.AddFontStream(Name, stream, Style);
}

// --- fonts from memory ---

TEST(TDXCustomFonts, TheSameBytesUnderOneNameAreOneFontAndUnderTwoNamesShareTheirBytes) {
  const auto sans = FileBytes(kSans);
  ASSERT_FALSE(sans.empty());
  TDXCustomFonts fonts;
  Add(fonts, u"Foo", sans);
  Add(fonts, u"Foo", sans);
  EXPECT_EQ(fonts.FontList.Count(), 1);
  Add(fonts, u"Bar", sans);
  ASSERT_EQ(fonts.FontList.Count(), 2);
  TObject* foo = nullptr;
  TObject* bar = nullptr;
  ASSERT_TRUE(fonts.FontList.TryGetValue(u"foo|0", foo));
  ASSERT_TRUE(fonts.FontList.TryGetValue(u"bar|0", bar));
  EXPECT_EQ(static_cast<TDXCustomFont*>(foo)->Data, static_cast<TDXCustomFont*>(bar)->Data);
}

// Every installed family is found by its name in any case of its ASCII letters, at the
// first index that bears the name; names that are not installed are not found.
TEST(TDWriteSystemFonts, FamiliesAreFoundByTheirNamesInAnyCase) {
  const std::shared_ptr<TDWriteFontCollection> system = DWriteFactory().GetSystemFontCollection();
  ASSERT_TRUE(system);
  const uint32_t count = system->GetFontFamilyCount();
  ASSERT_GT(count, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    const std::u16string name = system->GetFontFamily(i)->GetFamilyNames()[0].Name;
    uint32_t first = 0;
    while (!platform::SameText(system->GetFontFamily(first)->GetFamilyNames()[0].Name, name)) ++first;
    std::u16string upper = name;
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    for (const std::u16string& asked : {name, upper}) {
      uint32_t index = UINT32_MAX;
      bool exists = false;
      system->FindFamilyName(asked, index, exists);
      EXPECT_TRUE(exists) << platform::StringToUtf8(asked);
      EXPECT_EQ(index, first) << platform::StringToUtf8(asked);
    }
  }
  for (const char16_t* missing : {u"No Such Family Here", u"Liberation Sansé", u""}) {
    uint32_t index = 0;
    bool exists = true;
    system->FindFamilyName(missing, index, exists);
    EXPECT_FALSE(exists) << platform::StringToUtf8(missing);
    EXPECT_EQ(index, UINT32_MAX);
  }
}

TEST(TDXCustomFonts, FontsAddedBeforeALookupFormOneCollectionAndALaterOneASecond) {
  TDXCustomFonts fonts;
  Add(fonts, u"One", tests::RenamedLiberationFont(kSans));
  Add(fonts, u"Two", tests::RenamedLiberationFont(kSerif));
  Add(fonts, u"Three", FileBytes(kTahoma));
  std::shared_ptr<TDWriteFontCollection> collection;
  EXPECT_TRUE(fonts.HasFont(u"Two", {}, collection));
  EXPECT_EQ(fonts.CollectionList.size(), 1u);
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->GetFontFamilyCount(), 3u);
  uint32_t index = 0;
  bool exists = false;
  collection->FindFamilyName(u"Xiberation Serif", index, exists);
  EXPECT_TRUE(exists);
  collection->FindFamilyName(u"Liberation Serif", index, exists);
  EXPECT_FALSE(exists) << "the family is read from the bytes, not from the installed fonts";
  Add(fonts, u"Four", FileBytes(kSerifItalic));
  EXPECT_TRUE(fonts.HasFont(u"Four", {}, collection));
  EXPECT_EQ(fonts.CollectionList.size(), 2u);
  EXPECT_EQ(collection->GetFontFamilyCount(), 1u);
  // A lookup without new fonts builds nothing.
  EXPECT_TRUE(fonts.HasFont(u"One", {}, collection));
  EXPECT_EQ(fonts.CollectionList.size(), 2u);
}

struct TLookupCase {
  const char16_t* Added;
  THtFontStyles AddedStyle;
  const char16_t* Asked;
  THtFontStyles AskedStyle;
  bool Found;
  // Whether the installed-family hook knows Foo: style words come off a name only
  // for a family it knows.
  bool FooKnown = false;
};

class TDXCustomFontLookup : public testing::TestWithParam<TLookupCase> {};

TEST_P(TDXCustomFontLookup, FindsByNameFamilyAndStyle) {
  const TLookupCase& c = GetParam();
  tests::TKnownFamilies known({u"Foo"}, c.FooKnown);
  TDXCustomFonts fonts;
  Add(fonts, c.Added, tests::RenamedLiberationFont(kSans), c.AddedStyle);
  std::shared_ptr<TDWriteFontCollection> collection;
  EXPECT_EQ(fonts.HasFont(c.Asked, c.AskedStyle, collection), c.Found);
  EXPECT_EQ(collection != nullptr, c.Found);
}

INSTANTIATE_TEST_SUITE_P(Table, TDXCustomFontLookup,
                         testing::Values(TLookupCase{u"Foo", {}, u"Foo", {}, true},
                                         TLookupCase{u"Foo", {}, u"foo", {}, true},
                                         // Any style of the name when none matches.
                                         TLookupCase{u"Foo", Styles({hfsItalic}), u"Foo", {}, true},
                                         TLookupCase{u"Foo", {}, u"Bar", {}, false},
                                         // "Foo Bold" is Foo's name with a style word.
                                         TLookupCase{u"Foo", {}, u"Foo Bold", {}, true, true},
                                         TLookupCase{u"Foo", Styles({hfsItalic}), u"Foo Bold", {}, true, true},
                                         TLookupCase{u"Foo", {}, u"Foo Bold", {}, false, false}));

TEST(TDXCustomFonts, ANameWithAStyleWordFindsTheFamilysFontAndNoOther) {
  tests::TKnownFamilies known({u"Foo"});
  TDXCustomFonts fonts;
  Add(fonts, u"Bar", tests::RenamedLiberationFont(kSerif));
  std::shared_ptr<TDWriteFontCollection> bar;
  ASSERT_TRUE(fonts.HasFont(u"Bar", {}, bar));
  Add(fonts, u"Foo", tests::RenamedLiberationFont(kSans));
  std::shared_ptr<TDWriteFontCollection> found;
  ASSERT_TRUE(fonts.HasFont(u"Foo Bold", {}, found));
  EXPECT_NE(found, bar);
  uint32_t index = 0;
  bool exists = false;
  found->FindFamilyName(u"Xiberation Sans", index, exists);
  EXPECT_TRUE(exists) << "Foo's bytes, not Bar's";
}

TEST(THtFontDX, AFamilyNamedWithABoldWordIsTheFamilyInItsBoldFace) {
  tests::TKnownFamilies known({u"Foo"});
  TDXFonts fonts;
  const auto regular = tests::RenamedLiberationFont(kSans);
  const auto bold = tests::RenamedLiberationFont(kSansBold);
  platform::TMemoryStream regularStream(THtBytes(regular.begin(), regular.end()));
  platform::TMemoryStream boldStream(THtBytes(bold.begin(), bold.end()));
  fonts.Collection->AddFontStream(u"Foo", regularStream, {});
  fonts.Collection->AddFontStream(u"Foo", boldStream, Styles({hfsBold}));
  THtFontDX* named = fonts.Get(u"Foo Bold", 20);
  ASSERT_TRUE(named->Font);
  EXPECT_EQ(named->Family(), u"Foo");
  EXPECT_TRUE(named->Style().Contains(hfsBold));
  EXPECT_EQ(named->Font->FamilyName(), u"Xiberation Sans");
  EXPECT_EQ(named->Font->Weight(), 700);
  EXPECT_FALSE(named->Font->SimulateBold()) << "the bold face's own bytes";
  THtFontDX* plain = fonts.Get(u"Foo", 20);
  ASSERT_TRUE(plain->Font);
  EXPECT_EQ(plain->Font->Weight(), 400);
  EXPECT_NE(named->Font->Face(), plain->Font->Face());
}

TEST(TDWriteFontResource, ServesFragmentsInsideTheBytesOnly) {
  TDXCustomFont font;
  font.Data = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4});
  TDWriteFontResource resource(&font);
  struct TCase {
    uint64_t Offset, Size;
    bool Ok;
  } cases[] = {{0, 4, true}, {3, 1, true}, {1, 2, true}, {4, 0, false}, {3, 2, false}, {0, 5, false},
               {UINT64_MAX, 2, false}};
  for (const TCase& c : cases) {
    const void* start = nullptr;
    void* context = nullptr;
    const HRESULT hr = resource.ReadFileFragment(start, c.Offset, c.Size, context);
    EXPECT_EQ(hr >= 0, c.Ok) << c.Offset << "+" << c.Size;
    if (c.Ok) EXPECT_EQ(*static_cast<const uint8_t*>(start), font.Data->at(c.Offset));
    else EXPECT_EQ(start, nullptr);
  }
  uint64_t size = 0;
  EXPECT_GE(resource.GetFileSize(size), 0);
  EXPECT_EQ(size, 4u);
  TDWriteFontResource none(nullptr);
  EXPECT_LT(none.GetFileSize(size), 0);
}

TEST(TDXCustomFonts, ACollectionIsFreedOnceEveryFontInItIsRetired) {
  TDXCustomFonts fonts;
  Add(fonts, u"One", tests::RenamedLiberationFont(kSans));
  Add(fonts, u"Two", tests::RenamedLiberationFont(kSerif));
  std::shared_ptr<TDWriteFontCollection> collection;
  ASSERT_TRUE(fonts.HasFont(u"One", {}, collection));
  const size_t loaders = DWriteFactory().RegisteredLoaderCount();
  fonts.RetireFont(u"one|0");
  EXPECT_FALSE(fonts.HasFont(u"One", {}, collection));
  fonts.FreeRetired();
  EXPECT_EQ(fonts.CollectionList.size(), 1u) << "Two still uses it";
  EXPECT_EQ(fonts.FRetired.size(), 1u);
  fonts.RetireFont(u"two|0");
  fonts.FreeRetired();
  EXPECT_TRUE(fonts.CollectionList.empty());
  EXPECT_TRUE(fonts.FRetired.empty());
  EXPECT_EQ(DWriteFactory().RegisteredLoaderCount(), loaders - 2) << "the collection's loaders are unregistered";
}

TEST(THtDXFontCollection, ADocumentFontIsFoundByItsFamilyAndJoinsTheInstalledFamiliesWhileItsFaceLives) {
  TDXFonts fonts;
  const auto bytes = tests::RenamedLiberationFont(kSans);
  platform::TMemoryStream stream(THtBytes(bytes.begin(), bytes.end()));
  fonts.Collection->AddFontStream(u"Webby", stream, {});
  THtFontDX* font = fonts.Get(u"Webby", 20);
  ASSERT_TRUE(font->Font);
  EXPECT_EQ(font->Font->FamilyName(), u"Xiberation Sans");
  EXPECT_FALSE(font->Font->Face()->Installed());
  EXPECT_TRUE(HtDXInstalledFamilies()->Contains(u"webby"));
  EXPECT_TRUE(THtCanvasDX::ClassInfo.HasFont(u"Webby"));
  TObject* stored = nullptr;
  ASSERT_TRUE(fonts.Collection->Faces->TryGetValue(u"webby|0", stored));
  auto* face = static_cast<THtFontFace*>(stored);
  EXPECT_TRUE(fonts.Collection->FaceAvailable(face, 0, 0));
  fonts.Collection->ReleaseFace(face);
  EXPECT_FALSE(fonts.Collection->FaceAvailable(face, 0, 0));
  EXPECT_FALSE(HtDXInstalledFamilies()->Contains(u"webby"));
  // The same bytes again make a new font: the retired one is not found.
  platform::TMemoryStream again(THtBytes(bytes.begin(), bytes.end()));
  fonts.Collection->RemoveFace(face);
  fonts.Collection->AddFontStream(u"Webby", again, {});
  auto* dx = static_cast<THtDXFontCollection*>(fonts.Collection.get());
  std::shared_ptr<TDWriteFontCollection> collection;
  EXPECT_TRUE(dx->CustomFontsIfMade()->HasFont(u"Webby", {}, collection));
  EXPECT_EQ(dx->CustomFontsIfMade()->CollectionList.size(), 2u);
}

// --- fonts ---

TEST(THtFontDX, ResolvesInstalledFamiliesAndReadsTheirMetricsInPixels) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 32);
  ASSERT_TRUE(font->Font);
  EXPECT_EQ(font->Font->Face()->File(), kSans);
  const TDWriteFontMetrics m = font->Font->GetMetrics();
  ASSERT_EQ(m.designUnitsPerEm, 2048);
  EXPECT_FLOAT_EQ(font->Ascent, m.ascent / 2048.0f * 32);
  EXPECT_FLOAT_EQ(font->Descent, m.descent / 2048.0f * 32);
  EXPECT_EQ(font->UnderlineHeight, std::max(1, static_cast<int32_t>(m.underlineThickness / 2048.0f * 32)));
  // The space's design advance.
  EXPECT_NEAR(font->SpaceWidth, 569 / 2048.0 * 32, 1e-3);
  EXPECT_GT(font->XHeightRatio(), 0.5f);
  EXPECT_LT(font->XHeightRatio(), 0.55f);
  EXPECT_FALSE(font->IsTimes);
  EXPECT_TRUE(fonts.Get(u"Times New Roman", 12)->IsTimes);
}

TEST(THtFontDX, AListOfFamiliesIsLookedUpByItsPartBeforeTheLastComma) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Times New Roman,Nonesuch", 16);
  ASSERT_TRUE(font->Font);
  EXPECT_EQ(font->Font->Face()->File(), kSerif);
}

TEST(THtFontDX, AFontOfHeightZeroHasNoMetrics) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 0);
  EXPECT_EQ(font->Height(), 0);
  EXPECT_EQ(font->Ascent, 0);
  EXPECT_EQ(font->SpaceWidth, 0);
}

struct TFallbackCase {
  const char* Name;
  const char16_t* Family;
  bool Italic;
  const char16_t* Text;
  // The runs: offset, count and family ("" for the font's own face).
  std::vector<std::tuple<int32_t, int32_t, String>> Runs;
  // The file the first fallback face comes from.
  std::string File;
};

class THtFontDXFallback : public testing::TestWithParam<TFallbackCase> {};

TEST_P(THtFontDXFallback, SplitsTextIntoFacesByScript) {
  const TFallbackCase& c = GetParam();
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(c.Family, 20, c.Italic ? Styles({hfsItalic}) : THtFontStyles{});
  const String text = c.Text;
  TObject* meter = nullptr;
  ASSERT_TRUE(font->CreateMeter(text, meter));
  std::unique_ptr<TObject> owned(meter);
  const THtRunFaces runs = font->FallbackRunFaces(text, 1, static_cast<int32_t>(text.size()), meter);
  ASSERT_EQ(runs.size(), c.Runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Offs, std::get<0>(c.Runs[i])) << i;
    EXPECT_EQ(runs[i].Count, std::get<1>(c.Runs[i])) << i;
    EXPECT_EQ(runs[i].Family, std::get<2>(c.Runs[i])) << i;
  }
  if (c.File.empty()) return;
  // The fallback family resolves to the pinned file.
  THtFontDX* fallback = fonts.Get(std::get<2>(c.Runs.back()), 20, c.Italic ? Styles({hfsItalic}) : THtFontStyles{});
  ASSERT_TRUE(fallback->Font);
  EXPECT_EQ(fallback->Font->Face()->File().substr(0, c.File.size()), c.File);
}

INSTANTIATE_TEST_SUITE_P(
    Table, THtFontDXFallback,
    testing::Values(
        TFallbackCase{"Latin", u"Arial", false, u"Plain text", {{0, 10, u""}}, ""},
        // Hebrew goes to Times New Roman first, upright or italic (Calibri's stand-in
        // has no Hebrew; Arial's has, and keeps it).
        TFallbackCase{"HebrewInArial", u"Arial", false, u"\u05E9\u05DC\u05D5\u05DD", {{0, 4, u""}}, ""},
        TFallbackCase{"Hebrew", u"Calibri", false, u"ab \u05E9\u05DC\u05D5\u05DD", {{0, 3, u""}, {3, 4, u"Times New Roman"}},
                      kSerif},
        TFallbackCase{"HebrewItalic", u"Calibri", true, u"\u05E9\u05DC\u05D5\u05DD", {{0, 4, u"Times New Roman"}},
                      kSerifItalic},
        // Arabic: the Times New Roman stand-in has no Arabic, so upright fonts go on to
        // Tahoma; italic fonts go to Tahoma alone, whose oblique stand-in has no Arabic
        // either, so Tahoma's upright face takes it, the face the PDF writer draws it in.
        TFallbackCase{"Arabic", u"Arial", false, u"\u0645\u0631\u062D\u0628\u0627", {{0, 5, u"Tahoma"}},
                      kFonts + "dejavu/DejaVuSansCondensed"},
        TFallbackCase{"ArabicItalic", u"Arial", true, u"x\u0645\u0631\u062D\u0628\u0627",
                      {{0, 1, u""}, {1, 5, u"Tahoma"}}, kFonts + "dejavu/DejaVuSansCondensed"},
        // Emoji in emoji presentation go to the colour face though DejaVu Sans has plain
        // glyphs for the smirk and the heart; the heart with the text selector stays.
        TFallbackCase{"EmojiPresentation", u"DejaVu Sans", false, u"a\U0001F60F\u2764\uFE0Fb\u2764\uFE0E",
                      {{0, 1, u""}, {1, 4, u"Noto Color Emoji"}, {5, 3, u""}}, ""},
        // A subdivision flag's tag characters go with its black flag.
        TFallbackCase{"SubdivisionFlag", u"DejaVu Sans", false,
                      u"a\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
                      {{0, 1, u""}, {1, 14, u"Noto Color Emoji"}}, kFonts + "noto/NotoColorEmoji"}),
    [](const testing::TestParamInfo<TFallbackCase>& Info) { return std::string(Info.param.Name); });

TEST(ScriptFontFallback, MapsHebrewAndArabicRangesByKind) {
  const auto upright = ScriptFontFallback(0);
  const auto italic = ScriptFontFallback(1);
  ASSERT_TRUE(upright && italic);
  ASSERT_GE(upright->Mappings().size(), 1u);
  const TDWriteFallbackMapping& both = upright->Mappings()[0];
  EXPECT_EQ(both.Ranges.size(), 7u);
  EXPECT_EQ(both.Families, (std::vector<std::u16string>{u"Times New Roman", u"Tahoma"}));
  ASSERT_GE(italic->Mappings().size(), 2u);
  EXPECT_EQ(italic->Mappings()[0].Ranges.size(), 2u);
  EXPECT_EQ(italic->Mappings()[0].Families, (std::vector<std::u16string>{u"Times New Roman", u"Tahoma"}));
  EXPECT_EQ(italic->Mappings()[1].Ranges.size(), 5u);
  EXPECT_EQ(italic->Mappings()[1].Families, (std::vector<std::u16string>{u"Tahoma"}));
  EXPECT_EQ(ScriptFontFallback(1), italic) << "made once";
}

// --- measuring ---

THtTextStyle Spaced(float LetterSpacing) {
  THtTextStyle style;
  style.LetterSpacing = LetterSpacing;
  return style;
}

TEST(THtCanvasDXMeasure, MeasuresOnceAndAddsTheLetterSpacingPerCharacter) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 40);
  const String text = u"ab\u00ADcd-measure-once";
  const int64_t before = HtDXMeasureLayoutCount();
  const float first = THtCanvasDX::ClassInfo.MeasureString(text, font, Spaced(0), 1, 1, 2);
  EXPECT_EQ(HtDXMeasureLayoutCount(), before + 1);
  const float second = THtCanvasDX::ClassInfo.MeasureString(text, font, Spaced(2), 1, 1, 2);
  EXPECT_EQ(HtDXMeasureLayoutCount(), before + 1) << "the second measure comes from the cache";
  EXPECT_FLOAT_EQ(second, first + 4);
  // HarfBuzz's own width of "ab" in the pinned face.
  EXPECT_NEAR(first, tests::HarfBuzzUnits(kSans, u"ab") * 40 / 1000.0, 0.05);
  // A soft hyphen counts as absent.
  EXPECT_FLOAT_EQ(THtCanvasDX::ClassInfo.MeasureString(text, font, Spaced(0), 1, 1, 5),
                  THtCanvasDX::ClassInfo.MeasureString(u"abcd", font, Spaced(0), 1, 1, 4));
  EXPECT_EQ(THtCanvasDX::ClassInfo.MeasureString(text, font, Spaced(0), 1, 1, 0), 0);
}

TEST(THtCanvasDXMeasure, AnItalicTimesFontMeasuresAStraightQuoteAsACurlyOne) {
  TDXFonts fonts;
  const THtTextStyle style;
  THtFontDX* italic = fonts.Get(u"Times New Roman", 40, Styles({hfsItalic}));
  THtFontDX* upright = fonts.Get(u"Times New Roman", 40);
  const auto measure = [&](THtFontDX* Font, const String& S) {
    return THtCanvasDX::ClassInfo.MeasureString(S, Font, style, 1, 1, -1);
  };
  ASSERT_NE(measure(upright, u"\""), measure(upright, u"\u201C")) << "the faces draw the two differently";
  EXPECT_EQ(measure(italic, u"\""), measure(italic, u"\u201C"));
}

TEST(THtCanvasDXMeasure, ThePrintCanvasAndTheFontClassAreTheFamilys) {
  EXPECT_EQ(THtCanvasDX::ClassInfo.FontClass(), &THtFontDX::ClassInfo);
  EXPECT_STREQ(THtCanvasDX::ClassInfo.PrintCanvasClass()->ClassName, "THtMetaCanvasDX");
  TFastStringList families;
  THtCanvasDX::ClassInfo.GetFonts(families);
  bool liberation = false;
  for (int32_t i = 0; i < families.Count(); ++i) liberation = liberation || families.Get(i) == u"Liberation Sans";
  EXPECT_TRUE(liberation);
}

// --- typographies ---

std::vector<std::pair<std::string, uint32_t>> FeaturesOf(const TDWriteTypography& T) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (uint32_t i = 0; i < T.GetFontFeatureCount(); ++i) {
    TDWriteFontFeature f;
    T.GetFontFeature(i, f);
    std::string tag;
    for (int k = 0; k < 4; ++k) tag += static_cast<char>((f.nameTag >> (8 * k)) & 0xFF);
    out.emplace_back(tag, f.parameter);
  }
  return out;
}

TEST(TypographyForFont, PutsTheFontsFeaturesBeforeTheDefaultsItDoesNotName) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 12);
  font->FontFeatureSettings = {u"kern=0", u"auto=1", u"abc=1", u"smcp", u"liga=x"};
  EXPECT_EQ(FeaturesOf(*TypographyForFont(*font)),
            (std::vector<std::pair<std::string, uint32_t>>{{"kern", 0},
                                                           {"smcp", 1},
                                                           {"liga", 1},
                                                           {"lnum", 0},
                                                           {"pnum", 0},
                                                           {"onum", 0},
                                                           {"tnum", 0},
                                                           {"clig", 1},
                                                           {"calt", 1},
                                                           {"ccmp", 1},
                                                           {"locl", 0}}));
  font->FontFeatureSettings.clear();
  EXPECT_EQ(TypographyForFont(*font), DefaultTypography());
  EXPECT_EQ(DefaultTypography()->GetFontFeatureCount(), 10u);
  EXPECT_EQ(EditorTypography()->GetFontFeatureCount(), 0u);
}

// --- text objects and drawing ---

TEST(THtTextObjectDX, AdjacentUnderlinesOfOneColourMergeAndOnlyJustificationAligns) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 16);
  TDXScene s(200, 40);
  std::unique_ptr<THtTextObject> object(
      s.Canvas.CreateTextObject(u"one two three", font, THtTextStyle{}, {0, 0, 200, 40}, 1, 13));
  auto* dx = static_cast<THtTextObjectDX*>(object.get());
  ASSERT_TRUE(dx->Layout);
  dx->SetStyle(Styles({hfsUnderline}), 1, 3, 0xFF0000FF, tsSolid);
  dx->SetStyle(Styles({hfsUnderline}), 4, 4, 0xFF0000FF, tsSolid);
  dx->SetStyle(Styles({hfsUnderline}), 8, 6, 0xFFFF0000, tsSolid);
  dx->SetStyle(Styles({hfsBold}), 1, 3, 0, tsSolid);
  ASSERT_EQ(dx->Underlines.size(), 2u);
  EXPECT_EQ(dx->Underlines[0].ustart, 1);
  EXPECT_EQ(dx->Underlines[0].ulength, 7);
  EXPECT_EQ(dx->Underlines[1].ustart, 8);
  dx->SetAlignment(thCenter);
  EXPECT_EQ(dx->Layout->GetTextAlignment(), TDWriteTextAlignment::Leading);
  dx->SetAlignment(thJustify);
  EXPECT_EQ(dx->Layout->GetTextAlignment(), TDWriteTextAlignment::Justified);
}

int64_t InkPixels(const TSurface& S) {
  int64_t ink = 0;
  for (int32_t y = 0; y < S.Height(); ++y)
    for (int32_t x = 0; x < S.Width(); ++x) ink += tests::StraightPixel(S, x, y) != 0xFFFFFFFF;
  return ink;
}

TEST(THtCanvasDXText, OpacityZeroDrawsNothingAndUnderlinesAreDrawnForBlankText) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 20, Styles({hfsUnderline}));
  THtTextStyle style;
  style.Color = 0xFF000000;
  style.DecorationColor = 0xFF000000;
  {
    TDXScene s(120, 40);
    s.Canvas.Clear(0xFFFFFFFF);
    style.Opacity = 0;
    s.Canvas.DrawString(u"Hidden", {0, 0, 120, 30}, font, style, 1, -1);
    s.End();
    EXPECT_EQ(InkPixels(s.Surface), 0);
  }
  {
    TDXScene s(120, 40);
    s.Canvas.Clear(0xFFFFFFFF);
    style.Opacity = 1;
    s.Canvas.DrawString(u"   ", {0, 0, 120, 30}, font, style, 1, -1);
    s.End();
    // One line across, UnderlineHeight high.
    EXPECT_GE(InkPixels(s.Surface), 110 * font->UnderlineHeight);
    EXPECT_LE(InkPixels(s.Surface), 122 * (font->UnderlineHeight + 1));
  }
  {
    // Half opacity: grey text, and the brush is opaque again afterwards.
    TDXScene s(120, 40);
    s.Canvas.Clear(0xFFFFFFFF);
    style.Opacity = 0.5f;
    THtFontDX* plain = fonts.Get(u"Arial", 20);
    s.Canvas.DrawString(u"Half", {0, 0, 120, 30}, plain, style, 1, -1);
    style.Opacity = 1;
    s.Canvas.DrawString(u"I", {100, 0, 120, 30}, plain, style, 1, -1);
    s.End();
    uint8_t darkestHalf = 255, darkestFull = 255;
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 60; ++x) darkestHalf = std::min<uint8_t>(darkestHalf, tests::StraightPixel(s.Surface, x, y) & 0xFF);
      for (int32_t x = 100; x < 120; ++x)
        darkestFull = std::min<uint8_t>(darkestFull, tests::StraightPixel(s.Surface, x, y) & 0xFF);
    }
    EXPECT_NEAR(darkestHalf, 128, 3);
    EXPECT_EQ(darkestFull, 0);
  }
}

TEST(THtCanvasDXText, DrawnTextLiesWhereItWasMeasured) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 24);
  THtTextStyle style;
  style.Color = 0xFF000000;
  const String text = u"Measure";
  const float w = THtCanvasDX::ClassInfo.MeasureString(text, font, style, 1, 1, -1);
  TDXScene s(200, 40);
  s.Canvas.Clear(0xFFFFFFFF);
  s.Canvas.DrawString(text, {10, 5, 10 + w, 35}, font, style, 1, -1);
  s.End();
  int32_t left = 200, right = -1;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x)
      if (tests::StraightPixel(s.Surface, x, y) != 0xFFFFFFFF) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(left, 9);
  EXPECT_LE(left, 13);
  EXPECT_LE(right, 10 + w + 1);
  EXPECT_GE(right, 10 + w - 4);
}

// The centres of the dark runs of row Y: the stems of a row of "I" glyphs.
std::vector<double> StemCentres(const TSurface& S, int32_t Y) {
  std::vector<double> centres;
  double weight = 0, moment = 0;
  for (int32_t x = 0; x <= S.Width(); ++x) {
    const double dark = x < S.Width() ? 255 - (tests::StraightPixel(S, x, Y) & 0xFF) : 0;
    if (dark > 8) {
      weight += dark;
      moment += dark * x;
    } else if (weight > 0) {
      centres.push_back(moment / weight);
      weight = moment = 0;
    }
  }
  return centres;
}

struct TSpacingCase {
  const char* Name;
  float LetterSpacing;
  std::vector<float> Spacing;
  bool BidiOverride;
  // How far the second and third stems move from where plain text puts them.
  double Second, Third;
};

class THtCanvasDXSpacing : public testing::TestWithParam<TSpacingCase> {};

TEST_P(THtCanvasDXSpacing, WidensTheAdvancesAfterTheCharacters) {
  const TSpacingCase& c = GetParam();
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 40);
  const auto stems = [&](float LetterSpacing, std::span<const float> Spacing, bool BidiOverride) {
    THtTextStyle style;
    style.Color = 0xFF000000;
    style.LetterSpacing = LetterSpacing;
    if (BidiOverride) style.UnicodeBidi = ubBidiOverride;
    TDXScene s(200, 50);
    s.Canvas.Clear(0xFFFFFFFF);
    s.Canvas.DrawStringEx(u"III", {10, 0, 190, 50}, font, style, Spacing, nullptr, nullptr, 1, -1);
    s.End();
    return StemCentres(s.Surface, 25);
  };
  const std::vector<double> plain = stems(0, {}, false);
  const std::vector<double> spaced = stems(c.LetterSpacing, c.Spacing, c.BidiOverride);
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(spaced.size(), 3u);
  EXPECT_NEAR(spaced[0], plain[0], 0.1);
  EXPECT_NEAR(spaced[1] - plain[1], c.Second, 0.1);
  EXPECT_NEAR(spaced[2] - plain[2], c.Third, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, THtCanvasDXSpacing,
    testing::Values(TSpacingCase{"PerCharacter", 0, {0, 1, 2}, false, 1, 3},
                    TSpacingCase{"Letter", 2, {}, false, 2, 4},
                    TSpacingCase{"Both", 2, {0, 1, 2}, false, 3, 7},
                    // Past the array's end nothing is added.
                    TSpacingCase{"ShortArray", 0, {0, 3}, false, 3, 3},
                    // Glyph by glyph under a bidi override, with the same spacing.
                    TSpacingCase{"Override", 0, {}, true, 0, 0},
                    TSpacingCase{"OverridePerCharacter", 2, {0, 1, 2}, true, 3, 7}),
    [](const testing::TestParamInfo<TSpacingCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDXText, ABidiOverrideDrawsRightToLeftLettersInTheirStoredOrder) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 40);
  // Alef is narrower than shin: which comes first shows in the first stroke's place.
  const String text = u"\u05E9\u05D0";
  // How many pixels of the columns up to shin's advance differ clearly from shin drawn alone.
  const auto unlikeShin = [&](TCSSUnicodeBidi Bidi) {
    THtTextStyle style;
    style.Color = 0xFF000000;
    style.UnicodeBidi = Bidi;
    TDXScene s(200, 50);
    s.Canvas.Clear(0xFFFFFFFF);
    s.Canvas.DrawStringEx(text, {10, 0, 190, 50}, font, style, {}, nullptr, nullptr, 1, -1);
    s.End();
    TDXScene shin(200, 50);
    shin.Canvas.Clear(0xFFFFFFFF);
    shin.Canvas.DrawStringEx(u"\u05E9", {10, 0, 190, 50}, font, style, {}, nullptr, nullptr, 1, -1);
    shin.End();
    const auto columns = static_cast<int32_t>(10 + THtCanvasDX::ClassInfo.MeasureString(u"\u05E9", font, style, 1, 1, -1));
    int32_t unlike = 0;
    for (int32_t x = 0; x < columns; ++x)
      for (int32_t y = 0; y < 50; ++y) {
        const int32_t a = tests::StraightPixel(s.Surface, x, y) & 0xFF, b = tests::StraightPixel(shin.Surface, x, y) & 0xFF;
        unlike += std::abs(a - b) > 64;
      }
    return unlike;
  };
  // A few pixels of antialiasing may differ where the glyphs are drawn as one run.
  EXPECT_LE(unlikeShin(ubBidiOverride), 8) << "stored order, left to right: shin first";
  EXPECT_GT(unlikeShin(ubNormal), 100) << "right to left: alef first on the left";
}

TEST(THtCanvasDXText, AnExtendedStringWithoutAFillTakesTheTextColourNotTheLastOneDrawn) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 30);
  THtTextStyle style;
  style.Color = 0xFF0000FF;
  TDXScene s(120, 40);
  s.Canvas.Clear(0xFFFFFFFF);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFFFF0000), 100, 0, 20, 40);
  s.Canvas.DrawStringEx(u"Ink", {0, 0, 100, 40}, font, style, {}, nullptr, nullptr, 1, -1);
  s.End();
  int64_t blue = 0, red = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const uint32_t p = tests::StraightPixel(s.Surface, x, y);
      blue += p == 0xFF0000FF;
      red += ((p >> 16) & 0xFF) > 128 && (p & 0xFF) < 128;
    }
  EXPECT_GT(blue, 50);
  EXPECT_EQ(red, 0);
}

// An outline without a fill (SVG fill none) draws the glyphs' outlines only: the middle
// of a thick stem stays white, where the filled glyph is blue; with a fill both show.
TEST(THtCanvasDXText, AnOutlineWithoutAFillLeavesTheGlyphsOpen) {
  TDXFonts fonts;
  THtFontDX* font = fonts.Get(u"Arial", 80);
  THtTextStyle style;
  style.Color = 0xFF000000;
  const auto draw = [&](bool Fill, bool Stroke) {
    auto s = std::make_unique<TDXScene>(120, 100);
    s->Canvas.Clear(0xFFFFFFFF);
    THtPen* pen = s->Canvas.GetPen(0xFFFF0000, 1);
    THtBrush* brush = Fill ? s->Canvas.GetBrush(0xFF0000FF) : nullptr;
    s->Canvas.DrawStringEx(u"I", {10, 0, 110, 100}, font, style, {}, brush, Stroke ? pen : nullptr, 1, -1);
    s->End();
    return s;
  };
  const auto plain = draw(false, false);
  const std::vector<double> stems = StemCentres(plain->Surface, 50);
  ASSERT_EQ(stems.size(), 1u);
  const auto mid = static_cast<int32_t>(stems[0]);
  // The stem's middle column over rows 30 to 59, and the red pixels of the whole picture.
  const auto count = [&](const TSurface& S, const std::function<bool(uint32_t)>& Inside) {
    int32_t inside = 0, red = 0;
    for (int32_t y = 30; y < 60; ++y) inside += Inside(tests::StraightPixel(S, mid, y));
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 120; ++x) {
        const uint32_t p = tests::StraightPixel(S, x, y);
        red += ((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
      }
    return std::pair<int32_t, int32_t>{inside, red};
  };
  const auto white = [](uint32_t P) { return (P & 0xFF) > 230 && ((P >> 8) & 0xFF) > 230 && ((P >> 16) & 0xFF) > 230; };
  const auto blue = [](uint32_t P) { return (P & 0xFF) > 200 && ((P >> 16) & 0xFF) < 60; };
  const auto outline = count(draw(false, true)->Surface, white);
  const auto filled = count(draw(true, true)->Surface, blue);
  EXPECT_EQ(outline.first, 30) << "the stem's middle is filled";
  EXPECT_GT(outline.second, 40);
  EXPECT_EQ(filled.first, 30);
  EXPECT_GT(filled.second, 40);
}

// --- start-up ---

TEST(EnableDirectXCanvas, SetsTheFamilyUpAndLeavesTheRasterCanvasTheDefaultHere) {
  EXPECT_TRUE(DirectXCanvasUsable());
  EXPECT_FALSE(HtMakeDirectXCanvasDefault);
  EXPECT_EQ(HtDefaultCanvasClass, &THtCanvasGP::ClassInfo);
  const THtCanvasClass kept = HtDefaultCanvasClass;
  EXPECT_TRUE(SetUpDirectXCanvas(true));
  EXPECT_EQ(HtDefaultCanvasClass, &THtCanvasDX::ClassInfo);
  HtDefaultCanvasClass = kept;
  EXPECT_TRUE(SetUpDirectXCanvas(false));
  EXPECT_EQ(HtDefaultCanvasClass, kept);
}

}  // namespace
}  // namespace vyk
