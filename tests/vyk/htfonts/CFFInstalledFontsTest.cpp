// The Type 1 and CFF fonts of the setup script's packages (URW base 35 as .t1 and as
// OpenType with CFF outlines, Noto CJK collections) load and become TrueType fonts that
// FreeType reads with the same characters, the same advances, and outlines within the
// quadratic approximation's tolerance of FreeType's reading of the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/FontManager.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

const fs::path kType1Folder = "/usr/share/fonts/type1/urw-base35";
const fs::path kOpenTypeFolder = "/usr/share/fonts/opentype/urw-base35";
const fs::path kNotoCJK[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"};
// Glyphs whose outlines are compared per face, spread over the mapped characters.
constexpr size_t kOutlineSample = 250;
// Font units an outline may move beyond the split's own error bound: points rounded to
// whole units, and the outlines compared through points one unit apart.
constexpr double kRoundingTolerance = 1.5;

std::vector<fs::path> FilesWithExtension(const fs::path& Folder, const std::string& Extension) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Folder))
    if (e.path().extension() == Extension) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> Saved(TOTFFont& Font) {
  platform::TMemoryStream out;
  Font.SaveToStream(out);
  return out.Bytes();
}

struct TGlyphCheck {
  int Compared = 0;
  int OutlineMismatches = 0;
  int AdvanceMismatches = 0;
  double WorstDistance = 0;  // beyond the split's error bound
};

// The glyph Gid of the copy against SourceGid of the source: advance and outline.
void CompareGlyph(const FreeTypeFace& Source, FT_UInt SourceGid, const FreeTypeFace& Copy, FT_UInt CopyGid,
                  TGlyphCheck& Check, const std::string& Label, bool CompareAdvance = true) {
  FT_Fixed a1 = 0, a2 = 0;
  FT_Get_Advance(Source.Face(), SourceGid, FT_LOAD_NO_SCALE, &a1);
  FT_Get_Advance(Copy.Face(), CopyGid, FT_LOAD_NO_SCALE, &a2);
  if (CompareAdvance && a1 != a2 && ++Check.AdvanceMismatches <= 3)
    ADD_FAILURE() << Label << " glyph " << SourceGid << ": advance " << a2 << ", source " << a1;
  const int flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  ASSERT_EQ(FT_Load_Glyph(Source.Face(), SourceGid, flags), 0) << Label;
  const auto a = OutlineSamples(Source.Face()->glyph->outline);
  const double bound = CubicSplitErrorBound(Source.Face()->glyph->outline);
  ASSERT_EQ(FT_Load_Glyph(Copy.Face(), CopyGid, flags), 0) << Label << " glyph " << CopyGid;
  const auto b = OutlineSamples(Copy.Face()->glyph->outline);
  const double d = OutlineDistance(a, b);
  Check.WorstDistance = std::max(Check.WorstDistance, d - bound);
  ++Check.Compared;
  if (d > bound + kRoundingTolerance && ++Check.OutlineMismatches <= 3)
    ADD_FAILURE() << Label << " glyph " << SourceGid << ": outline moved by " << d << " units, the split allows "
                  << bound;
}

// --- OpenType fonts with CFF outlines ---

void CheckOpenType(const fs::path& File, uint32_t Face) {
  const std::string label = File.filename().string() + " #" + std::to_string(Face);
  const std::vector<uint8_t> bytes = ReadBytes(File);
  TOTFFont font;
  ASSERT_NO_THROW(font.LoadFromBytes(bytes, Face)) << label;
  ASSERT_TRUE(font.IsTrueType()) << label;
  ASSERT_NE(font.glyf, nullptr) << label;
  ASSERT_NE(font.CFF, nullptr) << label;
  TCFFFont program;
  program.LoadCFF(font.CFF->Data);
  // Written without the CFF program, the font is TrueType only.
  font.DeleteTable(OTFTag("CFF "));
  const std::vector<uint8_t> copyBytes = Saved(font);

  FreeTypeLibrary ft;
  FreeTypeFace source(ft.Get(), bytes, int(Face));
  ASSERT_EQ(source.Error(), 0) << label;
  FreeTypeFace copy(ft.Get(), copyBytes, 0);
  ASSERT_EQ(copy.Error(), 0) << label << ": FreeType cannot open the TrueType font";
  EXPECT_TRUE(FT_IS_SFNT(copy.Face()) && !(copy.Face()->face_flags & FT_FACE_FLAG_CID_KEYED)) << label;
  ASSERT_EQ(copy.Face()->num_glyphs, source.Face()->num_glyphs) << label;
  EXPECT_EQ(copy.Face()->units_per_EM, source.Face()->units_per_EM) << label;

  // Glyph names from the charset and the standard strings, as FreeType reads them.
  if (!program.IsCID) {
    ASSERT_EQ(program.Glyphs.size(), size_t(source.Face()->num_glyphs)) << label;
    int nameMismatches = 0;
    for (FT_Long gid = 0; gid < source.Face()->num_glyphs; ++gid) {
      char name[64] = {};
      FT_Get_Glyph_Name(source.Face(), FT_UInt(gid), name, sizeof name);
      if (program.Glyphs[size_t(gid)].Name != name && ++nameMismatches <= 3)
        ADD_FAILURE() << label << " glyph " << gid << ": " << program.Glyphs[size_t(gid)].Name << ", FreeType " << name;
    }
  } else {
    EXPECT_FALSE(program.FDSelect.empty()) << label;
  }

  const auto chars = MappedCharacters(source.Face());
  ASSERT_FALSE(chars.empty()) << label;
  int mapMismatches = 0;
  for (const auto& [code, gid] : chars)
    if (FT_Get_Char_Index(copy.Face(), code) != gid && ++mapMismatches <= 3)
      ADD_FAILURE() << label << ": U+" << std::hex << code << " maps elsewhere";
  EXPECT_EQ(mapMismatches, 0) << label;
  EXPECT_EQ(MappedCharacters(copy.Face()).size(), chars.size()) << label;

  TGlyphCheck check;
  for (const auto& [code, gid] : Spread(chars, kOutlineSample)) CompareGlyph(source, gid, copy, gid, check, label);
  // Glyph 0's advance follows its charstring, which some fonts' hmtx contradicts.
  CompareGlyph(source, 0, copy, 0, check, label, false);
  EXPECT_EQ(check.OutlineMismatches, 0) << label << ", worst " << check.WorstDistance;
  EXPECT_EQ(check.AdvanceMismatches, 0) << label;
}

class InstalledCFFOpenType : public ::testing::TestWithParam<fs::path> {};

TEST_P(InstalledCFFOpenType, BecomesTrueTypeWithTheSameGlyphs) { CheckOpenType(GetParam(), 0); }

std::string FileTestName(const ::testing::TestParamInfo<fs::path>& Info) {
  std::string name = Info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(URW, InstalledCFFOpenType, ::testing::ValuesIn(FilesWithExtension(kOpenTypeFolder, ".otf")),
                         FileTestName);

// Two faces of each pinned collection (a CID-keyed font with several Font DICTs).
class InstalledCJKCollection : public ::testing::TestWithParam<std::pair<fs::path, uint32_t>> {};

TEST_P(InstalledCJKCollection, BecomesTrueTypeWithTheSameGlyphs) { CheckOpenType(GetParam().first, GetParam().second); }

std::vector<std::pair<fs::path, uint32_t>> CJKFaces() {
  std::vector<std::pair<fs::path, uint32_t>> faces;
  for (const fs::path& f : kNotoCJK) faces.insert(faces.end(), {{f, 0}, {f, 3}});
  return faces;
}

INSTANTIATE_TEST_SUITE_P(NotoCJK, InstalledCJKCollection, ::testing::ValuesIn(CJKFaces()),
                         [](const ::testing::TestParamInfo<std::pair<fs::path, uint32_t>>& Info) {
                           std::string name = Info.param.first.stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(Info.param.second);
                         });

// --- Type 1 fonts ---

class InstalledType1 : public ::testing::TestWithParam<fs::path> {};

TEST_P(InstalledType1, BecomesTrueTypeWithTheSameGlyphs) {
  const fs::path file = GetParam();
  const std::string label = file.filename().string();
  const std::vector<uint8_t> bytes = ReadBytes(file);
  TCFFFont source;
  ASSERT_NO_THROW(source.LoadType1(bytes)) << label;
  ASSERT_GT(source.CharStrings.size(), 1u) << label;
  EXPECT_EQ(source.GlyphIndex(".notdef"), 0) << label;
  // The reader of an embedded font hands over its code map: here the glyphs' own
  // Unicode values, or their encoding codes in a symbol font whose names have none.
  const size_t withUnicode = size_t(std::count_if(source.Glyphs.begin(), source.Glyphs.end(),
                                                  [](const TCFFGlyph& g) { return g.Unicode != 0; }));
  const bool symbolic = withUnicode * 2 < source.Glyphs.size();
  for (size_t gid = 1; gid < source.Glyphs.size(); ++gid)
    if (const uint16_t c = symbolic ? source.Glyphs[gid].Code : source.Glyphs[gid].Unicode; c != 0)
      source.CodeMap.push_back({c, c, uint32_t(gid)});
  std::sort(source.CodeMap.begin(), source.CodeMap.end(),
            [](const TOTFCodeRange& a, const TOTFCodeRange& b) { return a.First < b.First; });
  source.CodeMap.erase(std::unique(source.CodeMap.begin(), source.CodeMap.end(),
                                   [](const TOTFCodeRange& a, const TOTFCodeRange& b) { return a.First == b.First; }),
                       source.CodeMap.end());
  TOTFFont font;
  ASSERT_NO_THROW(font.BuildFromType1(source)) << label;
  const std::vector<uint8_t> copyBytes = Saved(font);

  FreeTypeLibrary ft;
  FreeTypeFace original(ft.Get(), bytes, 0);
  ASSERT_EQ(original.Error(), 0) << label;
  if (symbolic) {
    ASSERT_EQ(FT_Select_Charmap(original.Face(), FT_ENCODING_ADOBE_CUSTOM), 0) << label;
  }
  FreeTypeFace copy(ft.Get(), copyBytes, 0);
  ASSERT_EQ(copy.Error(), 0) << label << ": FreeType cannot open the TrueType font";
  ASSERT_EQ(copy.Face()->num_glyphs, FT_Long(source.CharStrings.size())) << label;

  // Every character the copy maps is a character the source maps, to the glyph of the
  // same name.
  const auto chars = MappedCharacters(copy.Face());
  EXPECT_GE(chars.size(), source.CodeMap.size()) << label;
  std::vector<std::pair<FT_UInt, FT_UInt>> pairs;  // source gid, copy gid
  int mapMismatches = 0;
  for (const auto& [code, gid] : chars) {
    const FT_UInt sourceGid = FT_Get_Char_Index(original.Face(), code);
    char name[64] = {};
    FT_Get_Glyph_Name(original.Face(), sourceGid, name, sizeof name);
    if ((sourceGid == 0 || source.Glyphs[gid].Name != name) && ++mapMismatches <= 3)
      ADD_FAILURE() << label << ": U+" << std::hex << code << " is " << source.Glyphs[gid].Name << ", source " << name;
    pairs.emplace_back(sourceGid, gid);
  }
  EXPECT_EQ(mapMismatches, 0) << label;
  // FreeType also maps the second code point of a few glyph names, which ours leave out.
  EXPECT_GE(chars.size() * 100, MappedCharacters(original.Face()).size() * 97) << label;

  TGlyphCheck check;
  for (const auto& [sourceGid, gid] : Spread(pairs, kOutlineSample))
    CompareGlyph(original, sourceGid, copy, gid, check, label);
  EXPECT_EQ(check.OutlineMismatches, 0) << label << ", worst " << check.WorstDistance;
  EXPECT_EQ(check.AdvanceMismatches, 0) << label;
  EXPECT_GT(check.Compared, 50) << label;
}

INSTANTIATE_TEST_SUITE_P(URW, InstalledType1, ::testing::ValuesIn(FilesWithExtension(kType1Folder, ".t1")),
                         FileTestName);

// Accented letters made by seac draw both their parts, the accent where FreeType puts
// it; the font is read as an installed one is (PFB and PFA files alike).
class InstalledType1Accents : public ::testing::TestWithParam<fs::path> {};

TEST_P(InstalledType1Accents, SeacDrawsBaseAndAccent) {
  const fs::path file = GetParam();
  const std::string label = file.filename().string();
  const std::vector<uint8_t> bytes = ReadBytes(file);
  TOTFFont font;
  ASSERT_NO_THROW(THtFontManager::LoadFontFile(font, THtFontFile(bytes))) << label;
  const std::vector<uint8_t> copyBytes = Saved(font);
  FreeTypeLibrary ft;
  FreeTypeFace original(ft.Get(), bytes, 0), copy(ft.Get(), copyBytes, 0);
  ASSERT_EQ(original.Error(), 0) << label;
  ASSERT_EQ(copy.Error(), 0) << label;
  TGlyphCheck check;
  struct TAccented {
    const char* Name;
    uint16_t Code, Base;  // the letter and its base letter
  };
  const TAccented accented[] = {{"Aacute", 0xC1, 'A'},    {"Agrave", 0xC0, 'A'},    {"Eacute", 0xC9, 'E'},
                                {"Ntilde", 0xD1, 'N'},    {"Odieresis", 0xD6, 'O'}, {"Scaron", 0x160, 'S'},
                                {"Zcaron", 0x17D, 'Z'},   {"aacute", 0xE1, 'a'},    {"aring", 0xE5, 'a'},
                                {"eacute", 0xE9, 'e'},    {"idieresis", 0xEF, 0x131}, {"ntilde", 0xF1, 'n'},
                                {"ocircumflex", 0xF4, 'o'}, {"scaron", 0x161, 's'}, {"udieresis", 0xFC, 'u'},
                                {"ydieresis", 0xFF, 'y'}, {"zcaron", 0x17E, 'z'}};
  auto contours = [&copy](FT_UInt Gid) {
    return FT_Load_Glyph(copy.Face(), Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0
               ? int(copy.Face()->glyph->outline.n_contours)
               : -1;
  };
  for (const TAccented& a : accented) {
    const FT_UInt sourceGid = FT_Get_Name_Index(original.Face(), const_cast<char*>(a.Name));
    const FT_UInt copyGid = font.cmap->CharToGlyph(a.Code);
    ASSERT_NE(sourceGid, 0u) << label << " " << a.Name;
    ASSERT_NE(copyGid, 0u) << label << " " << a.Name;
    // Both parts: more contours than the base letter alone.
    EXPECT_GT(contours(copyGid), contours(font.cmap->CharToGlyph(a.Base))) << label << " " << a.Name;
    CompareGlyph(original, sourceGid, copy, copyGid, check, label + " " + a.Name);
  }
  EXPECT_EQ(check.OutlineMismatches, 0) << label << ", worst " << check.WorstDistance;
  EXPECT_EQ(check.AdvanceMismatches, 0) << label;
}

INSTANTIATE_TEST_SUITE_P(URW, InstalledType1Accents,
                         ::testing::Values(kType1Folder / "NimbusRoman-Regular.t1", kType1Folder / "NimbusSans-Bold.t1",
                                           fs::path("/usr/share/fonts/X11/Type1/C059-Italic.pfb")),
                         FileTestName);

}  // namespace
}  // namespace vyk::tests
