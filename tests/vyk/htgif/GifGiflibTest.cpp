// Real GIF files (those the packages of scripts/setup.sh install under /usr/share, from
// tests/data/installed/gif.txt, and the fixtures made with ImageMagick
// by scripts/generate/gif_fixtures.sh) decode frame by frame to the pixels giflib
// reads, animations compose to ImageMagick's coalesced frames, and what the encoder
// writes decodes with giflib to the pixels it was given.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "tests/support/InstalledInputs.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htgif/GifTestSupport.h"

namespace vyk::giftest {
namespace {

struct TGiflibFrame {
  int Left, Top, Width, Height;
  TBytes Pixels;
  TGIFPalette Colors;
};

struct TMemoryInput {
  const TBytes* Bytes;
  size_t At = 0;
};

int ReadFromMemory(GifFileType* Gif, GifByteType* Buffer, int Count) {
  auto* in = static_cast<TMemoryInput*>(Gif->UserData);
  const size_t n = std::min<size_t>(static_cast<size_t>(Count), in->Bytes->size() - in->At);
  std::memcpy(Buffer, in->Bytes->data() + in->At, n);
  in->At += n;
  return static_cast<int>(n);
}

// giflib's frames (DGifSlurp puts interlaced rows in order), or an error text.
std::vector<TGiflibFrame> DecodeWithGiflib(const TBytes& Bytes, std::string& Error) {
  TMemoryInput input{&Bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  std::vector<TGiflibFrame> frames;
  if (!gif) {
    Error = "open failed";
    return frames;
  }
  if (DGifSlurp(gif) != GIF_OK) Error = "slurp failed: " + std::to_string(gif->Error);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    TGiflibFrame f{d.Left, d.Top, d.Width, d.Height, {}, {}};
    if (image.RasterBits) f.Pixels.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(d.Width) * d.Height);
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map)
      for (int k = 0; k < map->ColorCount; ++k)
        f.Colors.push_back({map->Colors[k].Red, map->Colors[k].Green, map->Colors[k].Blue});
    frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return frames;
}

std::vector<std::filesystem::path> GifFiles() {
  std::vector<std::filesystem::path> files = ::tests::InstalledInputs("gif.txt");
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(::tests::DataDir() / "gif", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const auto ext = it->path().extension().string();
    if ((ext == ".gif" || ext == ".GIF") && it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TBytes ReadBytes(const std::filesystem::path& File) {
  const std::string text = ::tests::ReadFileText(File);
  return TBytes(text.begin(), text.end());
}

std::vector<THtGIFFrame*> FramesWithPixels(THtGifImage& Image) {
  std::vector<THtGIFFrame*> frames;
  for (int32_t i = 0; i < Image.Frames()->Count(); ++i)
    if (!Image.Frames()->Frames(i)->Empty()) frames.push_back(Image.Frames()->Frames(i));
  return frames;
}

// The frames' bounds, pixels and colour tables against giflib's.
void ExpectSameAsGiflib(THtGifImage& Image, const TBytes& Bytes, const std::string& Label) {
  std::string error;
  const std::vector<TGiflibFrame> theirs = DecodeWithGiflib(Bytes, error);
  ASSERT_EQ(error, "") << Label;
  const std::vector<THtGIFFrame*> ours = FramesWithPixels(Image);
  ASSERT_EQ(ours.size(), theirs.size()) << Label;
  for (size_t i = 0; i < ours.size(); ++i) {
    const THtGIFFrame& f = *ours[i];
    const TGiflibFrame& g = theirs[i];
    const std::string where = Label + " frame " + std::to_string(i);
    EXPECT_EQ(Hex({}) + std::to_string(f.Left()) + "," + std::to_string(f.Top()) + " " + std::to_string(f.Width()) + "x" +
                  std::to_string(f.Height()),
              std::to_string(g.Left) + "," + std::to_string(g.Top) + " " + std::to_string(g.Width) + "x" +
                  std::to_string(g.Height))
        << where;
    ASSERT_EQ(static_cast<size_t>(f.DataSize()), g.Pixels.size()) << where;
    EXPECT_EQ(std::memcmp(f.Data(), g.Pixels.data(), g.Pixels.size()), 0) << where;
    const TGIFColorTable* table = f.ActiveColorTable();
    TGIFPalette colors(table->Data().begin(), table->Data().begin() + table->Count());
    EXPECT_TRUE(colors == g.Colors) << where << ": " << colors.size() << " colours, giflib " << g.Colors.size();
  }
}

// ImageMagick's coalesced frames as 8-bit RGBA, all frames one after another; empty with
// ImageMagick's complaint in Error when it could not make them. Debian's resource policy
// (a 1 GiB pixel cache) stops it on long animations of large frames, and the frames it
// writes then are not the animation's.
TBytes CoalesceWithImageMagick(const std::filesystem::path& File, std::string& Error) {
  const ::tests::TempDir dir;
  const std::string command =
      "convert '" + File.string() + "' -coalesce -depth 8 rgba:- 2>'" + (dir / "err.txt").string() + "'";
  TBytes out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.insert(out.end(), buffer, buffer + n);
  const int status = pclose(pipe.release());
  Error = ::tests::ReadFileText(dir / "err.txt");
  if (status != 0 || !Error.empty()) {
    if (Error.empty()) Error = "exit status " + std::to_string(status);
    out.clear();
  }
  return out;
}

TEST(GifGiflib, EveryGifDecodesToGiflibsFramesAndComposesLikeImageMagick) {
  const auto files = GifFiles();
  if (files.empty()) GTEST_SKIP() << "no GIF files";
  int animated = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const TBytes bytes = ReadBytes(file);
    THtGifImage image;
    ASSERT_NO_THROW(Load(image, bytes));
    ExpectSameAsGiflib(image, bytes, file.filename().string());
    const std::vector<THtGIFFrame*> frames = FramesWithPixels(image);
    if (frames.size() < 2) continue;
    ++animated;
    std::string magickError;
    const TBytes coalesced = CoalesceWithImageMagick(file, magickError);
    if (!magickError.empty()) {
      std::printf("%s: ImageMagick cannot coalesce it (%s); its frames are checked against giflib's only\n",
                  file.c_str(), magickError.substr(0, magickError.find('\n')).c_str());
      continue;
    }
    const size_t frameBytes = static_cast<size_t>(image.Width()) * image.Height() * 4;
    ASSERT_EQ(coalesced.size(), frameBytes * frames.size());
    int32_t index = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      while (image.Frames()->Frames(index) != frames[i]) ++index;
      image.SetFrameIndex(index);
      const auto* ours = reinterpret_cast<const uint32_t*>(image.Bitmap()->Bits().data());
      const uint8_t* theirs = coalesced.data() + i * frameBytes;
      int differences = 0;
      for (size_t p = 0; p < frameBytes / 4; ++p) {
        const uint32_t v = ours[p];
        const uint8_t* t = theirs + 4 * p;
        const bool painted = (v >> 24) == 0xFF;
        const bool same = painted ? (t[3] == 255 && t[0] == (v & 0xFF) && t[1] == ((v >> 8) & 0xFF) && t[2] == ((v >> 16) & 0xFF))
                                  : t[3] == 0;
        differences += same ? 0 : 1;
      }
      EXPECT_EQ(differences, 0) << "composed frame " << i;
    }
  }
  EXPECT_GE(animated, 4);  // the fixtures' animations at least
}

// Where a frame disposed to the background lay, the screen shows through: transparent
// when the file has no global table (and so no background colour), as ImageMagick
// composes it; the table's colour at alpha 0 when it has one.
TEST(GifGiflib, BackgroundDisposalWithoutAGlobalTableIsTransparent) {
  // Screen 4 x 1; frame 0 covers it and is disposed to the background; frame 1 covers
  // pixel 3. Tables of grey levels 0, 10, 20, 30, local to the frames without a global one.
  const auto frames = [](bool GlobalTable, bool TransparentNext) {
    const int local = GlobalTable ? 0 : 0x81;
    TGifBytes b;
    b.Header(4, 1, GlobalTable ? 4 : 0).GCE(2 << 2, 10, 0).Descriptor(0, 0, 4, 1, local);
    if (!GlobalTable) b.Raw({0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30});
    b.Pixels(4, 1, {1, 1, 2, 1}).GCE(TransparentNext ? 1 : 0, 10, 0).Descriptor(3, 0, 1, 1, local);
    if (!GlobalTable) b.Raw({0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30});
    return b.Pixels(1, 1, {3}).Trailer().B;
  };
  const struct {
    const char* Name;
    bool GlobalTable, TransparentNext;
    uint32_t Pixel0;  // once frame 1 is drawn
  } cases[] = {
      {"no global table", false, false, 0x00000000},
      {"no global table, transparent next frame", false, true, 0x00000000},
      {"a global table: its background colour, index 0, at alpha 0", true, false, 0x00000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes bytes = frames(c.GlobalTable, c.TransparentNext);
    THtGifImage image;
    Load(image, bytes);
    image.SetFrameIndex(1);
    const auto* ours = reinterpret_cast<const uint32_t*>(image.Bitmap()->Bits().data());
    EXPECT_EQ(ours[0], c.Pixel0);
    EXPECT_EQ(ours[3], 0xFF1E1E1Eu);
    ::tests::TempDir dir;
    const std::filesystem::path file = dir / "frames.gif";
    ::tests::WriteFileText(file, std::string(bytes.begin(), bytes.end()));
    std::string magickError;
    const TBytes coalesced = CoalesceWithImageMagick(file, magickError);
    ASSERT_EQ(magickError, "");
    ASSERT_EQ(coalesced.size(), 2u * 4 * 4);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(coalesced[16 + 4 * p + 3], 0) << "ImageMagick's pixel " << p;
  }
}

// What the encoder writes for a loaded file decodes with giflib to the same frames.
TEST(GifGiflib, RewrittenFilesDecodeWithGiflibToTheSamePixels) {
  for (const auto& file : GifFiles()) {
    SCOPED_TRACE(file.string());
    THtGifImage image;
    Load(image, ReadBytes(file));
    const TBytes written = Save(image);
    ExpectSameAsGiflib(image, written, file.filename().string() + " written");
  }
}

// Random pictures of every depth: long strings, full tables (clear codes) and, for 8
// bits, the 4096-entry limit, coded losslessly.
TEST(GifGiflib, EncodedRandomFramesDecodeLosslessly) {
  std::mt19937 random(12345);
  for (int bits = 1; bits <= 8; ++bits) {
    for (int smooth = 0; smooth < 2; ++smooth) {
      THtGifImage image;
      auto* frame = new THtGIFFrame(&image);
      for (int i = 0; i < (1 << bits); ++i) frame->ColorTable()->Add(static_cast<uint32_t>(i * 0x010203));
      frame->SetBounds(0, 0, 173, 151);
      frame->SetInterlaced(bits % 3 == 0);
      uint8_t* p = frame->Data();
      for (int64_t k = 0; k < frame->DataSize(); ++k)
        p[k] = static_cast<uint8_t>(smooth ? (k / 7 + (random() % 3 == 0)) % (1 << bits) : random() % (1 << bits));
      const TBytes written = Save(image);
      ExpectSameAsGiflib(image, written, "bits " + std::to_string(bits) + (smooth ? " smooth" : " noise"));
      THtGifImage again;
      Load(again, written);
      ASSERT_EQ(again.Frames()->Count(), 1);
      EXPECT_EQ(std::memcmp(again.Frames()->Frames(0)->Data(), p, static_cast<size_t>(frame->DataSize())), 0);
    }
  }
}

// A picture of 300 colours enters as at most 256, each pixel shown in the palette
// colour nearest to it (nearest mapping: dithering moves single pixels further to
// keep the areas' average).
TEST(GifGiflib, TrueColourPictureOf300ColoursReducesTo256) {
  TGifBitmap bitmap;
  bitmap.SetWidth(30);
  bitmap.SetHeight(20);
  std::vector<TGIFColor> source;
  for (int y = 0; y < 20; ++y) {
    uint8_t* row = bitmap.GetScanLine(y);
    for (int x = 0; x < 30; ++x) {
      const int i = y * 30 + x;
      const TGIFColor c{static_cast<uint8_t>((i % 10) * 28), static_cast<uint8_t>((i / 10 % 6) * 50),
                        static_cast<uint8_t>((i / 60) * 28)};
      row[3 * x] = c.Blue;
      row[3 * x + 1] = c.Green;
      row[3 * x + 2] = c.Red;
      source.push_back(c);
    }
  }
  THtGifImage image;
  image.SetDitherMode(dmNearest);
  THtGIFFrame* frame = image.Add(bitmap);
  EXPECT_EQ(frame->ColorTable()->Count(), 256);
  std::string error;
  const auto frames = DecodeWithGiflib(Save(image), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(frames.size(), 1u);
  const TGIFPalette& palette = frames[0].Colors;
  auto distance = [](TGIFColor A, TGIFColor B) {
    return (A.Red - B.Red) * (A.Red - B.Red) + (A.Green - B.Green) * (A.Green - B.Green) + (A.Blue - B.Blue) * (A.Blue - B.Blue);
  };
  std::set<std::tuple<int, int, int>> used;
  for (size_t k = 0; k < source.size(); ++k) {
    const TGIFColor c = palette.at(frames[0].Pixels[k]);
    used.insert({c.Red, c.Green, c.Blue});
    int nearest = 1 << 30;
    for (const TGIFColor& p : palette) nearest = std::min(nearest, distance(p, source[k]));
    EXPECT_EQ(distance(c, source[k]), nearest) << "pixel " << k;
  }
  EXPECT_LE(used.size(), 256u);
  EXPECT_GT(used.size(), 100u);
}

}  // namespace
}  // namespace vyk::giftest
