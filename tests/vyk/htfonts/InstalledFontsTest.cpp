// Every sfnt, collection and WOFF file installed under /usr/share/fonts loads; written
// again as sfnt and as WOFF it gives FreeType the same glyphs, outlines and advances; and
// pruned to a sample text it still draws that text.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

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

std::vector<uint8_t> ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool IsSfntFile(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  char magic[4] = {};
  if (!in.read(magic, 4)) return false;
  const std::string m(magic, 4);
  return m == std::string("\0\1\0\0", 4) || m == "true" || m == "OTTO" || m == "ttcf" || m == "wOFF";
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

class FreeTypeFace {
 public:
  FreeTypeFace(FT_Library Library, const std::vector<uint8_t>& Bytes, int Index) : FBytes(Bytes) {
    FError = FT_New_Memory_Face(Library, FBytes.data(), static_cast<FT_Long>(FBytes.size()), Index, &FFace);
    if (!FError && !FFace->charmap) FT_Select_Charmap(FFace, FT_ENCODING_UNICODE);
  }
  ~FreeTypeFace() {
    if (!FError) FT_Done_Face(FFace);
  }
  FT_Error Error() const { return FError; }
  FT_Face Face() const { return FFace; }

  // The glyph's outline and advance in font units, as text; the error when it fails.
  std::string Glyph(FT_UInt Gid) const {
    FT_Fixed advance = 0;
    const FT_Error advanceError = FT_Get_Advance(FFace, Gid, FT_LOAD_NO_SCALE, &advance);
    std::string s = "advance " + (advanceError ? "error " + std::to_string(advanceError) : std::to_string(advance));
    const FT_Error e = FT_Load_Glyph(FFace, Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (e) return s + " outline error " + std::to_string(e);
    const FT_Outline& o = FFace->glyph->outline;
    s += " contours";
    for (int i = 0; i < o.n_contours; ++i) s += " " + std::to_string(o.contours[i]);
    s += " points";
    for (int i = 0; i < o.n_points; ++i)
      s += " " + std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + (o.tags[i] & 1 ? "" : "~");
    return s;
  }

 private:
  std::vector<uint8_t> FBytes;
  FT_Face FFace = nullptr;
  FT_Error FError = 0;
};

// Every character the face maps, with its glyph.
std::vector<std::pair<FT_ULong, FT_UInt>> MappedCharacters(FT_Face Face) {
  std::vector<std::pair<FT_ULong, FT_UInt>> chars;
  if (!Face->charmap) return chars;
  FT_UInt gid = 0;
  for (FT_ULong c = FT_Get_First_Char(Face, &gid); gid != 0; c = FT_Get_Next_Char(Face, c, &gid))
    chars.emplace_back(c, gid);
  return chars;
}

template <class T>
std::vector<T> Spread(const std::vector<T>& All, size_t Count) {
  if (All.size() <= Count) return All;
  std::vector<T> some;
  for (size_t i = 0; i < Count; ++i) some.push_back(All[i * (All.size() - 1) / (Count - 1)]);
  return some;
}

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() { FT_Init_FreeType(&FLibrary); }
  ~FreeTypeLibrary() { FT_Done_FreeType(FLibrary); }
  FT_Library Get() const { return FLibrary; }

 private:
  FT_Library FLibrary = nullptr;
};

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
