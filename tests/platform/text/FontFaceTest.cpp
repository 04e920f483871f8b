// Faces of installed files and of font bytes, their sharing, metrics, shaped advances
// and coverage runs. The faces are pinned by the Debian package files they come from.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/text/Coverage.h"
#include "platform/text/FontFace.h"
#include "platform/text/GlyphBitmap.h"

namespace platform::text {
namespace {

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

std::shared_ptr<const TFontFace> Installed(const std::string& File, int Index = 0) {
  const auto location = LocateInstalledFile(File, Index);
  return location ? TFontFace::OpenInstalled(*location) : nullptr;
}

std::vector<uint8_t> FileBytes(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TFontFace, InstalledFaceMetricsAndAdvances) {
  const auto face = Installed(kSans);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->FamilyName(), "Liberation Sans");
  EXPECT_TRUE(face->Installed());
  EXPECT_FALSE(face->Color());
  const TFaceMetrics& m = face->Metrics();
  EXPECT_EQ(m.UnitsPerEm, 2048);
  EXPECT_EQ(m.Ascent, 1854);
  EXPECT_EQ(m.Descent, 434);
  EXPECT_EQ(m.LineGap, 67);
  // "A" is 1366 units; the pair A V kerns.
  EXPECT_DOUBLE_EQ(face->Advance(u"A", 2048), 1366);
  EXPECT_LT(face->Advance(u"AV", 16), face->Advance(u"A", 16) + face->Advance(u"V", 16));
  EXPECT_DOUBLE_EQ(face->Advance(u"", 16), 0);
  EXPECT_TRUE(face->HasChar(U'A'));
  EXPECT_TRUE(face->HasChar(0x0416));
  EXPECT_FALSE(face->HasChar(0x4E2D));
}

// The ASCII coverage a face notes when it opens answers as its character map does:
// full Latin, a face with only some ASCII (digits, #, * and space), and one from memory.
TEST(TFontFace, AsciiCoverageIsTheCharacterMaps) {
  const auto emoji = Installed("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  const std::vector<uint8_t> bytes = FileBytes(kSerif);
  const std::shared_ptr<const TFontFace> faces[] = {Installed(kSans), emoji, TFontFace::FromMemory(bytes)};
  for (const auto& face : faces) {
    ASSERT_TRUE(face);
    int covered = 0;
    for (char32_t c = 0; c < 128; ++c) {
      EXPECT_EQ(face->HasChar(c), face->GlyphIndex(c) != 0) << face->FamilyName() << " " << int(c);
      EXPECT_EQ(face->HasGlyphsFor(std::u16string(1, char16_t(c))), face->HasChar(c));
      covered += face->HasChar(c);
    }
    EXPECT_GT(covered, 10) << face->FamilyName();
    EXPECT_EQ(covered == 95 || covered == 96, face != emoji) << face->FamilyName() << " " << covered;
  }
}

TEST(TFontFace, OpensOnlyListedFiles) {
  TFaceLocation forged;
  forged.File = "/etc/passwd";
  EXPECT_EQ(TFontFace::OpenInstalled(forged), nullptr);
  forged.File = "/usr/share/fonts/truetype/liberation2/../liberation2/LiberationSans-Regular.ttf";
  EXPECT_EQ(TFontFace::OpenInstalled(forged), nullptr);
}

TEST(TFontFace, SharesFacesUntilTheLastUserLetsGo) {
  auto a = Installed(kSans);
  auto b = Installed(kSans);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, Installed(kSerif));
  const std::vector<uint8_t> bytes = FileBytes(kSerif);
  auto m1 = TFontFace::FromMemory(bytes);
  auto m2 = TFontFace::FromMemory(bytes);
  ASSERT_TRUE(m1);
  EXPECT_EQ(m1, m2);
  EXPECT_FALSE(m1->Installed());
  EXPECT_EQ(m1->FamilyName(), "Liberation Serif");
  std::weak_ptr<const TFontFace> watch = m1;
  m1.reset();
  EXPECT_FALSE(watch.expired());
  m2.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(TFontFace, FacesOfOneCollectionShareOneMappingOfItsFile) {
  // Two faces of a CJK collection read one mapping of the file, so that the outline
  // tables they share are resident once; a face made from memory has no file bytes.
  const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  auto japanese = Installed(collection, 0);
  auto chinese = Installed(collection, 2);
  ASSERT_TRUE(japanese && chinese);
  ASSERT_NE(japanese, chinese);
  const std::span<const uint8_t> bytes = japanese->FileBytes();
  EXPECT_EQ(bytes.size(), std::filesystem::file_size(collection));
  EXPECT_EQ(bytes.data(), chinese->FileBytes().data());
  EXPECT_EQ(bytes.size(), chinese->FileBytes().size());
  EXPECT_EQ(std::memcmp(bytes.data(), "ttcf", 4), 0);
  // The mapping outlives the face it was made for while another face uses it.
  japanese.reset();
  EXPECT_EQ(chinese->FileBytes().data(), bytes.data());
  EXPECT_NE(chinese->GlyphIndex(0x4E2D), 0u);
  EXPECT_EQ(chinese->FamilyName(), "Noto Sans CJK SC");
  EXPECT_TRUE(TFontFace::FromMemory(FileBytes(kSerif))->FileBytes().empty());
}

TEST(TFontFace, RefusesBytesWithoutAFace) {
  const std::vector<uint8_t> junk(1000, 0x41);
  EXPECT_EQ(TFontFace::FromMemory(junk), nullptr);
  EXPECT_EQ(TFontFace::FromMemory({}), nullptr);
  std::vector<uint8_t> cut = FileBytes(kSans);
  cut.resize(200);
  EXPECT_EQ(TFontFace::FromMemory(cut), nullptr);
  EXPECT_EQ(TFontFace::FromMemory(FileBytes(kSans), 3), nullptr);
}

TEST(TFontFace, FreeTypeFaceOfTheSameBytes) {
  const auto face = TFontFace::FromMemory(FileBytes(kSans));
  ASSERT_TRUE(face);
  TFreeTypeFace ft = face->NewFreeTypeFace();
  ASSERT_TRUE(ft);
  EXPECT_EQ(ft.Handle()->units_per_EM, 2048);
  EXPECT_NE(FT_Get_Char_Index(ft.Handle(), 'A'), 0u);
  TFreeTypeFace moved = std::move(ft);
  EXPECT_FALSE(ft);
  EXPECT_TRUE(moved);
}

TEST(TSplitByCoverage, FallbackFacesHoldTheirCharacters) {
  const auto primary = Installed(kSans);
  ASSERT_TRUE(primary);
  const std::u16string text = u"Hi Жж Ωω שלום مرحبا 中文 😀 e\u0301!";
  const auto runs = SplitByCoverage(text, primary, {});
  ASSERT_FALSE(runs.empty());
  int32_t next = 0;
  bool arabicFallback = false, cjkFallback = false, emojiColour = false;
  for (const TCoverRun& run : runs) {
    EXPECT_EQ(run.Offset, next);
    next = run.Offset + run.Count;
    const std::u16string_view piece(text.data() + run.Offset, static_cast<size_t>(run.Count));
    EXPECT_TRUE(FaceHoldsText(*run.Face, piece)) << run.Face->FamilyName();
    EXPECT_EQ(run.Fallback, run.Face != primary);
    if (piece.find(u'م') != piece.npos) arabicFallback = run.Fallback;
    if (piece.find(u'中') != piece.npos) cjkFallback = run.Fallback;
    if (piece.find(u"😀") != piece.npos) emojiColour = run.Face->Color();
  }
  EXPECT_EQ(next, static_cast<int32_t>(text.size()));
  EXPECT_TRUE(arabicFallback);
  EXPECT_TRUE(cjkFallback);
  EXPECT_TRUE(emojiColour);
  // Latin, Cyrillic, Greek and Hebrew are Liberation's own.
  EXPECT_EQ(runs.front().Face, primary);
  EXPECT_GE(runs.front().Count, 14);
  EXPECT_TRUE(SplitByCoverage(u"", primary, {}).empty());
}

// A pick that splits other text while a split is under way: each split keeps its own
// clusters, and the outer one goes on where it was.
TEST(TSplitByFaces, ASplitInsideAPickKeepsBothTexts) {
  const auto primary = Installed(kSans);
  const auto serif = Installed(kSerif);
  ASSERT_TRUE(primary && serif);
  const std::u16string outer = u"ab中cd文e\u0301";
  std::vector<std::vector<TCoverRun>> inner;
  const auto runs = SplitByFaces(outer, primary, [&](std::u16string_view Cluster) {
    const std::u16string other = u"x" + std::u16string(Cluster) + u"yz\u0301";
    inner.push_back(SplitByFaces(other, primary, [&](std::u16string_view) { return serif; }));
    return serif;
  });
  // Latin for the primary face, each Han character to the pick's face.
  ASSERT_EQ(runs.size(), 5u);
  const int32_t offsets[] = {0, 2, 3, 5, 6}, counts[] = {2, 1, 2, 1, 2};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Offset, offsets[i]) << i;
    EXPECT_EQ(runs[i].Count, counts[i]) << i;
    EXPECT_EQ(runs[i].Face, i % 2 ? serif : primary) << i;
  }
  ASSERT_EQ(inner.size(), 2u);
  for (const auto& r : inner) {
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].Offset, 1);
    EXPECT_EQ(r[1].Count, 1);
    EXPECT_EQ(r[1].Face, serif);
    EXPECT_EQ(r[2].Count, 3) << "y, z and the accent joined to it";
  }
  // Afterwards, splits go on as before.
  EXPECT_EQ(SplitByFaces(u"a中b", primary, [&](std::u16string_view) { return serif; }).size(), 3u);
}

// Threads open, share, shape and drop the same faces at once.
// Placing keeps its shaping buffer between calls: a text placed after right-to-left
// text, reordering only, and a text too long to keep the buffer for, is placed as a
// run shaped on its own.
TEST(TFontFace, PlacementDoesNotDependOnEarlierTexts) {
  const auto face = Installed(kSans);
  ASSERT_TRUE(face);
  const std::u16string text = u"AVATAR office";
  TGlyphPlacement alone;
  face->ShapeRun(text, 0, int32_t(text.size()), false, {}, alone);
  ASSERT_GT(alone.Count(), 0u);
  const std::u16string longText(5000, u'W');
  TGlyphPlacement placed, other;
  for (int round = 0; round < 2; ++round) {
    face->PlaceText(u"\u05E9\u05DC\u05D5\u05DD abc", true, TShapeFeatures::KerningAndLigatures, other);
    face->PlaceText(u"AVATAR", false, TShapeFeatures::ReorderOnly, other);
    face->PlaceText(longText, false, TShapeFeatures::KerningAndLigatures, other);
    EXPECT_EQ(other.Count(), longText.size());
    face->PlaceText(text, false, TShapeFeatures::KerningAndLigatures, placed);
    EXPECT_EQ(placed.Glyphs, alone.Glyphs);
    EXPECT_EQ(placed.Advances, alone.Advances);
    EXPECT_EQ(placed.Clusters, alone.Clusters);
  }
}

TEST(TFontFace, SharedAcrossThreads) {
  const std::vector<uint8_t> bytes = FileBytes(kSerif);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        auto face = (i + t) % 2 ? TFontFace::FromMemory(bytes) : Installed(kSans);
        if (!face || face->Advance(u"Wave AV", 12) <= 0) ++failures;
        if (!face->HasChar(U'W')) ++failures;
        TFreeTypeFace ft = face->NewFreeTypeFace();
        if (!ft || FT_Get_Char_Index(ft.Handle(), 'W') == 0) ++failures;
        const auto runs = SplitByCoverage(u"a中b", face, {});
        if (runs.size() != 3) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// The colour emoji face's pictures come from its strike, not premultiplied; a face of
// outlines has none, and neither has a glyph without a picture or one past the bound.
TEST(TColorBitmapReader, ReadsAStrikesPicturesNotPremultiplied) {
  const auto emoji = Installed("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  ASSERT_TRUE(emoji && emoji->Color());
  TColorBitmapReader reader(*emoji);
  TColorGlyphBitmap bitmap;
  ASSERT_TRUE(reader.Read(emoji->GlyphIndex(0x1F4D6), 512, bitmap));
  EXPECT_EQ(bitmap.PixelsPerEm, 109);
  EXPECT_GT(bitmap.Width, 100);
  EXPECT_GT(bitmap.Height, 100);
  ASSERT_EQ(bitmap.Pixels.size(), 4u * size_t(bitmap.Width) * size_t(bitmap.Height));
  // The picture sits on the baseline: its top above it, its foot below.
  EXPECT_GT(bitmap.Top, 0);
  EXPECT_LT(bitmap.Top - bitmap.Height, 0);
  // Edge pixels half covered keep their full colour: a premultiplied channel never
  // passes its alpha.
  size_t opaque = 0, brighter = 0;
  for (size_t i = 0; i < bitmap.Pixels.size(); i += 4) {
    const uint8_t a = bitmap.Pixels[i + 3];
    opaque += a == 255;
    brighter += a > 0 && a < 255 && std::max({bitmap.Pixels[i], bitmap.Pixels[i + 1], bitmap.Pixels[i + 2]}) > a;
  }
  EXPECT_GT(opaque, 1000u);
  EXPECT_GT(brighter, 0u);
  EXPECT_FALSE(reader.Read(emoji->GlyphIndex(0x1F4D6), bitmap.Width - 1, bitmap));
  EXPECT_FALSE(reader.Read(emoji->GlyphIndex(' '), 512, bitmap));
  EXPECT_FALSE(reader.Read(0xFFFF, 512, bitmap));
  const auto sans = Installed(kSans);
  ASSERT_TRUE(sans);
  TColorBitmapReader outlines(*sans);
  EXPECT_FALSE(outlines.Read(sans->GlyphIndex('A'), 512, bitmap));
}

}  // namespace
}  // namespace platform::text
