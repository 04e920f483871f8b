// Every sfnt, collection and WOFF file with TrueType outlines installed under
// /usr/share/fonts loads; written again as sfnt and as WOFF it gives FreeType the same
// glyphs, outlines and advances; and pruned to a sample text it still draws that text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

const fs::path kFontRoot = "/usr/share/fonts";
// Characters whose outlines are compared per face, spread over the whole cmap; every
// mapped character is still checked for the glyph it maps to.
constexpr size_t kOutlineSample = 400;
// Characters of the pruning sample text.
constexpr size_t kPruneSample = 40;
// Collections: WOFF (compressing every table) is written for this many faces.
constexpr uint32_t kWOFFFacesPerCollection = 2;

// sfnt, collection and WOFF files with TrueType (or no) outlines. Fonts with CFF
// outlines become TrueType fonts as they load; CFFInstalledFontsTest covers them.
bool IsSfntFile(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  char head[16] = {};
  if (!in.read(head, 16)) return false;
  std::string m(head, 4);
  if (m == "ttcf") {
    const uint32_t first = (uint32_t(uint8_t(head[12])) << 24) | (uint32_t(uint8_t(head[13])) << 16) |
                           (uint32_t(uint8_t(head[14])) << 8) | uint8_t(head[15]);
    in.seekg(first);
    char face[4] = {};
    if (!in.read(face, 4)) return false;
    return std::string(face, 4) != "OTTO";
  }
  if (m == "wOFF") m = std::string(head + 4, 4);
  return m == std::string("\0\1\0\0", 4) || m == "true";
}

std::vector<fs::path> InstalledFontFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(kFontRoot, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && IsSfntFile(it->path())) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> Saved(TOTFFont& Font, bool WOFF) {
  platform::TMemoryStream out;
  if (WOFF)
    Font.SaveToWOFF(out);
  else
    Font.SaveToStream(out);
  return out.Bytes();
}

// The glyphs of the original face and of a written copy, character by character.
void ExpectSameGlyphs(const FreeTypeFace& Original, const FreeTypeFace& Copy,
                      const std::vector<std::pair<FT_ULong, FT_UInt>>& Chars, const std::string& Label) {
  ASSERT_EQ(Copy.Error(), 0) << Label << ": FreeType cannot open the written font";
  ASSERT_EQ(Copy.Face()->num_glyphs, Original.Face()->num_glyphs) << Label;
  int mismatches = 0;
  for (const auto& [code, gid] : Chars) {
    const FT_UInt copyGid = FT_Get_Char_Index(Copy.Face(), code);
    if (copyGid != gid && ++mismatches <= 5) ADD_FAILURE() << Label << ": U+" << std::hex << code << " maps to " << copyGid << ", not " << gid;
  }
  for (const auto& [code, gid] : Spread(Chars, kOutlineSample))
    EXPECT_EQ(Copy.Glyph(gid), Original.Glyph(gid)) << Label << ": U+" << std::hex << code;
}

class InstalledFont : public ::testing::TestWithParam<fs::path> {};

TEST_P(InstalledFont, LoadsAndRoundTripsThroughFreeType) {
  const fs::path file = GetParam();
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const uint32_t faces = TOTFFont::FaceCount(bytes);
  FreeTypeLibrary ft;
  for (uint32_t face = 0; face < faces; ++face) {
    const std::string label = file.filename().string() + " #" + std::to_string(face);
    TOTFFont font;
    ASSERT_NO_THROW(font.LoadFromBytes(bytes, face)) << label;
    EXPECT_GT(font.GlyphCount(), 0u) << label;

    FreeTypeFace original(ft.Get(), bytes, static_cast<int>(face));
    ASSERT_EQ(original.Error(), 0) << label;
    const auto chars = MappedCharacters(original.Face());
    EXPECT_FALSE(chars.empty()) << label;

    ExpectSameGlyphs(original, FreeTypeFace(ft.Get(), Saved(font, false), 0), chars, label + " sfnt");
    if (faces == 1 || face < kWOFFFacesPerCollection)
      ExpectSameGlyphs(original, FreeTypeFace(ft.Get(), Saved(font, true), 0), chars, label + " WOFF");

    // Pruned to a sample text: its glyphs (with their components) stay, the rest go.
    const auto sample = Spread(chars, kPruneSample);
    if (font.glyf) {
      font.glyf->Glyphs[0].Used = true;
      for (const auto& [code, gid] : sample) font.glyf->Glyphs[gid].Used = true;
    }
    font.UpdateTables();
    const std::vector<uint8_t> pruned = Saved(font, false);
    FreeTypeFace prunedFace(ft.Get(), pruned, 0);
    ExpectSameGlyphs(original, prunedFace, sample, label + " pruned");
    if (font.glyf && chars.size() > 4 * kPruneSample) {
      const size_t kept = std::count_if(font.glyf->Glyphs.begin(), font.glyf->Glyphs.end(),
                                        [](const TOTFGlyph& g) { return !g.Empty; });
      EXPECT_LT(kept, font.glyf->Glyphs.size() / 2) << label << ": pruning kept most glyphs";
    }
  }
}

std::string FileTestName(const ::testing::TestParamInfo<fs::path>& Info) {
  std::string name = Info.param.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(Info.index);
}

INSTANTIATE_TEST_SUITE_P(Files, InstalledFont, ::testing::ValuesIn(InstalledFontFiles()), FileTestName);

// The font packages of the setup script are there, so the table above is not empty by
// accident.
TEST(InstalledFonts, SetupScriptFontsArePresent) {
  const fs::path pinned[] = {
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
      "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf",
      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
      "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
  };
  for (const fs::path& p : pinned) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_GE(InstalledFontFiles().size(), 300u);
}

}  // namespace
}  // namespace vyk::tests
