// The installed fonts through fontconfig and the stand-in table. The expected files
// are those of the Debian font packages that scripts/setup.sh installs.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/rtl/String.h"
#include "platform/text/FamilyStandIns.h"
#include "platform/text/FontMatch.h"

namespace platform::text {
namespace {

// The directories end in a slash, so that a file name can be appended directly.
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kCrosextra = "/usr/share/fonts/truetype/crosextra/";
constexpr const char* kNotoCJK = "/usr/share/fonts/opentype/noto/";

// One row of the table below: the family, weight and slant asked for, then the file and the face
// index within it that must be found.
struct TFaceCase {
  std::u16string_view Family;
  int Weight;
  bool Italic;
  std::string File;
  int Index;
};

class TFindFace : public ::testing::TestWithParam<TFaceCase> {};

// Runs once for each row. The request sets only weight and slant and leaves its other fields at
// their defaults, so a row with a collection gets its face index from the family name alone.
TEST_P(TFindFace, ResolvesToTheInstalledFile) {
  const TFaceCase& c = GetParam();
  TFaceRequest request;
  request.Weight = c.Weight;
  request.Italic = c.Italic;
  const auto face = FindFace(c.Family, request);
  ASSERT_TRUE(face) << StringToUtf8(c.Family);
  EXPECT_EQ(face->File, c.File);
  EXPECT_EQ(face->Index, c.Index);
  EXPECT_EQ(face->Italic, c.Italic);
  ASSERT_TRUE(face->Coverage);
  // Either a Latin letter or a Han character will do, so that text faces and CJK faces pass the
  // same check.
  EXPECT_TRUE(face->Coverage->Has(U'A') || face->Coverage->Has(0x4E00));
}

// The index counts from 0, so SimSun's 2 is the third face of its collection. "ARIAL" in capitals
// has to reach the same family as "Arial".
INSTANTIATE_TEST_SUITE_P(
    StandIns, TFindFace,
    ::testing::Values(TFaceCase{u"Arial", 400, false, std::string(kLiberation) + "LiberationSans-Regular.ttf", 0},
                      TFaceCase{u"ARIAL", 700, false, std::string(kLiberation) + "LiberationSans-Bold.ttf", 0},
                      TFaceCase{u"Arial", 400, true, std::string(kLiberation) + "LiberationSans-Italic.ttf", 0},
                      TFaceCase{u"Times New Roman", 700, true,
                                std::string(kLiberation) + "LiberationSerif-BoldItalic.ttf", 0},
                      TFaceCase{u"Courier New", 400, false, std::string(kLiberation) + "LiberationMono-Regular.ttf", 0},
                      TFaceCase{u"Calibri", 400, false, std::string(kCrosextra) + "Carlito-Regular.ttf", 0},
                      TFaceCase{u"Cambria", 700, false, std::string(kCrosextra) + "Caladea-Bold.ttf", 0},
                      // A family installed under its own name needs no table.
                      TFaceCase{u"Liberation Sans", 400, false, std::string(kLiberation) + "LiberationSans-Regular.ttf",
                                0},
                      // Collections: the face index picks the language's face.
                      TFaceCase{u"SimSun", 400, false, std::string(kNotoCJK) + "NotoSerifCJK-Regular.ttc", 2},
                      TFaceCase{u"Microsoft JhengHei", 400, false, std::string(kNotoCJK) + "NotoSansCJK-Regular.ttc",
                                3},
                      TFaceCase{u"MS Gothic", 400, false, std::string(kNotoCJK) + "NotoSansCJK-Regular.ttc", 5}));

TEST(TFamilyStandIns, EveryStandInIsInstalled) {
  // The packages of the setup script install every family the table names.
  for (const TFamilyStandIn& entry : FamilyStandIns()) {
    // FamilyInstalled answers true for the family that does the drawing and also for the name it
    // stands in for. FindFace then reports the drawing family, not the name it was asked for.
    EXPECT_TRUE(FamilyInstalled(Utf8ToString(entry.Installed))) << entry.Installed;
    EXPECT_TRUE(FamilyInstalled(entry.Family)) << StringToUtf8(entry.Family);
    const auto face = FindFace(entry.Family, {});
    ASSERT_TRUE(face) << StringToUtf8(entry.Family);
    EXPECT_EQ(face->Family, entry.Installed);
  }
  EXPECT_EQ(FindStandIn(u"times new roman")->Installed, "Liberation Serif");
  EXPECT_EQ(FindStandIn(u"Wingdings"), nullptr);
}

TEST(TFamilyStandIns, TellWhichFamiliesAStandInDraws) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"Times New Roman", true}, {u"times new roman", true}, {u"Tahoma", true},
      {u"Liberation Serif", false},  // installed under its own name
      {u"Wingdings", false},         // no stand-in
      {u"", false},
  };
  for (const auto& [family, standIn] : cases) EXPECT_EQ(FamilyDrawnByStandIn(family), standIn) << StringToUtf8(family);
}

TEST(TInstalledFamilies, ListsInstalledAndTableFamiliesOnce) {
  const auto& families = InstalledFamilies();
  // The order is checked first because the checks below rest on it: adjacent_find sees only
  // duplicates that lie side by side, and binary_search needs a sorted list.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  for (std::u16string_view name : {u"Arial", u"Calibri", u"Liberation Sans", u"DejaVu Sans", u"Noto Sans CJK JP"})
    EXPECT_TRUE(std::binary_search(families.begin(), families.end(), std::u16string(name))) << StringToUtf8(name);
  // Type 1 files take no part, so no family comes only from them.
  EXPECT_FALSE(FamilyInstalled(u"Wingdings"));
  EXPECT_FALSE(FamilyInstalled(u""));
  EXPECT_FALSE(FindFace(u"No Such Family", {}));
}

// The first usable face of Family in fontconfig's ranking of every installed font.
std::pair<std::string, int> RankedFirstOfAll(const std::string& Family, const TFaceRequest& Request) {
  // The pattern carries the same weight, slant, width and family as the request given to FindFace,
  // so that both rank by the same wishes.
  FcPattern* p = FcPatternCreate();
  // Fontconfig has a weight scale of its own: 400 becomes 80 and 700 becomes 200.
  FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(Request.Weight));
  FcPatternAddInteger(p, FC_SLANT, Request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(p, FC_WIDTH, Request.Width);
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off. With trimming, a font that adds no characters to those ranked
  // before it would be dropped, and the family looked for could be missing from the list.
  FcFontSet* sorted = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
  std::pair<std::string, int> first;
  // Ends at the first font that passes all the tests below, since its file name makes the pair
  // non-empty. If none passes, or there is no list, the pair stays empty and equals no real face.
  for (int i = 0; sorted && i < sorted->nfont && first.first.empty(); ++i) {
    FcPattern* font = sorted->fonts[i];
    FcBool scalable = FcFalse;
    FcChar8 *format = nullptr, *file = nullptr, *name = nullptr;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
      continue;
    const std::string f(reinterpret_cast<const char*>(format));
    // Leaves out the other formats, Type 1 among them, which the look-up under test doesn't offer
    // either.
    if (f != "TrueType" && f != "CFF") continue;
    bool ours = false;
    // A font may list several family names, for instance in different languages. Each is compared
    // without regard to case until one fits or fontconfig has no more.
    for (int n = 0; !ours && FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
      ours = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(Family.c_str())) == 0;
    if (!ours || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // The path is copied into a std::string here because file points into the font's pattern,
    // which goes away with the set below.
    first = {reinterpret_cast<const char*>(file), index};
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(p);
  return first;
}

// Every installed family's face for regular, bold and their italics is the one
// fontconfig ranks first of all installed fonts.
TEST(TFindFace, EveryFamilyResolvesAsTheRankingOfAllFonts) {
  // Counts the comparisons, so that a short or empty family list can't let the test pass without
  // having checked much.
  size_t checked = 0;
  for (const std::u16string& family : InstalledFamilies()) {
    // Such a family has no font of its own name for the ranking to find: "Arial" is drawn by
    // Liberation Sans, so the expected pair would be empty.
    if (FamilyDrawnByStandIn(family)) continue;
    for (int weight : {400, 700})
      for (bool italic : {false, true}) {
        TFaceRequest request;
        request.Weight = weight;
        request.Italic = italic;
        const auto face = FindFace(family, request);
        ASSERT_TRUE(face) << StringToUtf8(family);
        const auto expected = RankedFirstOfAll(StringToUtf8(family), request);
        EXPECT_EQ(std::make_pair(face->File, face->Index), expected) << StringToUtf8(family) << " " << weight << " " << italic;
        ++checked;
      }
  }
  // With four comparisons for each family, this asks for more than 100 families.
  EXPECT_GT(checked, 400u);
}

// A family named in other letter cases finds the same faces.
TEST(TFindFace, FamilyNamesMatchInAnyLetterCase) {
  size_t checked = 0;
  for (const std::u16string& family : InstalledFamilies()) {
    std::u16string upper = family, lower = family;
    // Only the ASCII letters are changed, by the 32 between the two cases: 'a' is 97 and 'A' is
    // 65. Other letters keep their case, so the test says nothing about them.
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    for (char16_t& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    TFaceRequest request;
    request.Weight = 700;
    const auto face = FindFace(family, request);
    ASSERT_TRUE(face) << StringToUtf8(family);
    for (const std::u16string& variant : {upper, lower}) {
      const auto other = FindFace(variant, request);
      ASSERT_TRUE(other) << StringToUtf8(variant);
      // File and index are compared together, as faces of one collection share the file and differ
      // only in the index.
      EXPECT_EQ(std::make_pair(other->File, other->Index), std::make_pair(face->File, face->Index))
          << StringToUtf8(variant);
    }
    ++checked;
  }
  EXPECT_GT(checked, 100u);
}

TEST(TFindFallbackFace, FindsAFaceHoldingTheCharacter) {
  // One character each of Hebrew, Arabic, Han, Hangul, Greek and Cyrillic.
  for (char32_t c : {U'\u05D0', U'\u0628', U'\u4E2D', U'\uD55C', U'\u03A9', U'\u0416'}) {
    const auto face = FindFallbackFace(c, {}, false);
    ASSERT_TRUE(face) << static_cast<uint32_t>(c);
    EXPECT_TRUE(face->Coverage->Has(c)) << face->File;
  }
  // The last argument is true here, and the face expected is the colour one.
  const auto emoji = FindFallbackFace(0x1F600, {}, true);
  ASSERT_TRUE(emoji);
  EXPECT_TRUE(emoji->Color);
  EXPECT_EQ(emoji->File, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  // Japanese text asks for the Japanese face of the collection.
  TFaceRequest japanese;
  // The character U+6F22 is used in Chinese and Korean as well as Japanese, so it can't decide
  // between the faces of the collection. The language has to.
  japanese.Lang = "ja";
  const auto kanji = FindFallbackFace(0x6F22, japanese, false);
  ASSERT_TRUE(kanji);
  EXPECT_NE(kanji->Family.find("JP"), std::string::npos) << kanji->Family;
  // An unassigned code point is held by nothing.
  EXPECT_FALSE(FindFallbackFace(0x10FFFD, {}, false));
}

TEST(TLocateInstalledFile, OnlyListedFiles) {
  const auto face = LocateInstalledFile(std::string(kLiberation) + "LiberationSans-Regular.ttf");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->Family, "Liberation Sans");
  EXPECT_EQ(face->Weight, 400);
  EXPECT_FALSE(LocateInstalledFile("/etc/passwd"));
  // The file holds a single face, so index 1 names nothing although the path is listed.
  EXPECT_FALSE(LocateInstalledFile(std::string(kLiberation) + "LiberationSans-Regular.ttf", 1));
  // This path leads to the same file as the one found above, but is spelled differently. A path
  // has to be given as it is listed.
  EXPECT_FALSE(LocateInstalledFile(std::string(kLiberation) + "../liberation2/LiberationSans-Regular.ttf"));
  // Type 1 outlines are not offered.
  EXPECT_FALSE(LocateInstalledFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"));
}

// The quick check that opening a face makes answers as the full look-up does.
TEST(TInstalledFileListed, AgreesWithLocateInstalledFile) {
  // The cases mix files that are found with ones that are refused for their index, their place,
  // their spelling or their format, so both answers are compared.
  const std::string sans = std::string(kLiberation) + "LiberationSans-Regular.ttf";
  const std::pair<std::string, int> cases[] = {
      {sans, 0},
      {sans, 1},
      {"/etc/passwd", 0},
      {std::string(kLiberation) + "../liberation2/LiberationSans-Regular.ttf", 0},
      {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", 0},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
  };
  for (const auto& [file, index] : cases)
    EXPECT_EQ(InstalledFileListed(file, index), LocateInstalledFile(file, index).has_value()) << file << " " << index;
  // Agreement alone would also hold if both look-ups refused everything, so one file has to be
  // accepted outright. The call leaves out the index, which must then stand for the first face.
  EXPECT_TRUE(InstalledFileListed(sans));
}

}  // namespace
}  // namespace platform::text
