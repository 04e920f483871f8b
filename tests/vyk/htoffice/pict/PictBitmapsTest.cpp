#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "tests/vyk/htoffice/pict/PictBuilder.h"
#include "tests/vyk/htoffice/pict/PictTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/pict/PictImage.h"

namespace tests::pict {
namespace {

// The picture of the Index-th image element, 32 bits a pixel: a picture without any
// transparency is written as RGB and read back without an alpha channel.
std::unique_ptr<vyk::THtBitmapData> PixelsOf(const std::string& Svg, size_t Index = 0) {
  std::unique_ptr<vyk::THtBitmapData> image = metafile::Picture(Svg, Index);
  if (image) image->Convertto32(nullptr);
  return image;
}

constexpr uint32_t kOpaque = 0xFF000000u;
uint32_t Expand5(uint32_t V) { return (V << 3) | (V >> 2); }

// One pixel-map layout: the reader must give back the pixels the rows hold.
struct TDepthCase {
  const char* Name;
  uint16_t Code;
  uint16_t PixelSize, PackType, Components;
  int16_t Width;
  uint16_t RowBytes;
  bool PixMap;
};

const TDepthCase kDepths[] = {
    {"bitsRect1", 0x0090, 1, 0, 1, 12, 2, false},
    {"packed1", 0x0098, 1, 0, 1, 64, 8, true},
    {"packed2", 0x0098, 2, 0, 1, 32, 8, true},
    {"packed4", 0x0098, 4, 0, 1, 16, 8, true},
    {"packed8", 0x0098, 8, 0, 1, 12, 12, true},
    {"unpacked8", 0x0098, 8, 0, 1, 4, 4, true},
    {"wide8", 0x0098, 8, 0, 1, 300, 300, true},
    {"packed16", 0x009A, 16, 0, 3, 8, 16, true},
    {"packType1of16", 0x009A, 16, 1, 3, 8, 16, true},
    {"planes32", 0x009A, 32, 4, 3, 9, 36, true},
    {"planesWithAlpha32", 0x009A, 32, 4, 4, 9, 36, true},
    {"packType2of32", 0x009A, 32, 2, 3, 9, 36, true},
    {"packType1of32", 0x009A, 32, 1, 3, 9, 36, true},
};

class PictDepths : public ::testing::TestWithParam<TDepthCase> {};

TEST_P(PictDepths, DecodeEveryPixel) {
  const TDepthCase& c = GetParam();
  const TConverterScope converter;
  const int height = 3;
  TPictBuilder::TPixMap p;
  p.Code = c.Code, p.Width = c.Width, p.Height = height, p.RowBytes = c.RowBytes, p.PixelSize = c.PixelSize;
  p.PackType = c.PackType, p.Components = c.Components, p.PixMap = c.PixMap, p.Top = 2, p.Left = 3;
  std::vector<uint32_t> expected;
  const int entries = c.PixelSize <= 8 ? 1 << c.PixelSize : 0;
  for (int i = 0; i < entries && c.PixMap; ++i)
    p.Palette.push_back(static_cast<uint32_t>((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i)));
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    if (c.PixelSize <= 8) {
      row.assign(c.RowBytes, 0);
      for (int x = 0; x < c.Width; ++x) {
        const int index = (x + 3 * y) % entries;
        row[x * c.PixelSize / 8] |= static_cast<uint8_t>(index << (8 - c.PixelSize - x * c.PixelSize % 8));
        // A bit map without pixel map: set bits black, clear bits white.
        expected.push_back(!c.PixMap ? (index ? kOpaque : 0xFFFFFFFFu) : kOpaque | p.Palette[index]);
      }
    } else if (c.PixelSize == 16) {
      for (int x = 0; x < c.Width; ++x) {
        const uint32_t r = x * 3 % 32, g = y * 7 % 32, b = (x + y) % 32;
        const uint16_t v = static_cast<uint16_t>(r << 10 | g << 5 | b);
        row.push_back(static_cast<uint8_t>(v >> 8)), row.push_back(static_cast<uint8_t>(v));
        expected.push_back(kOpaque | Expand5(r) << 16 | Expand5(g) << 8 | Expand5(b));
      }
    } else {
      std::vector<uint8_t> r, g, b;
      for (int x = 0; x < c.Width; ++x) {
        r.push_back(static_cast<uint8_t>(x * 20)), g.push_back(static_cast<uint8_t>(y * 50 + 1));
        b.push_back(static_cast<uint8_t>(x + y));
        expected.push_back(kOpaque | uint32_t{r.back()} << 16 | uint32_t{g.back()} << 8 | b.back());
      }
      if (c.PackType == 4) {  // planes: alpha (ignored), red, green, blue
        if (c.Components == 4) row.assign(c.Width, 0x11);
        for (const auto* plane : {&r, &g, &b}) row.insert(row.end(), plane->begin(), plane->end());
      } else {
        for (int x = 0; x < c.Width; ++x) {
          if (c.PackType != 2) row.push_back(0x22);
          row.push_back(r[x]), row.push_back(g[x]), row.push_back(b[x]);
        }
      }
    }
    p.Rows.push_back(row);
  }
  TPictBuilder pict(0, 0, 20, 400);
  pict.Bitmap(p).End();
  const std::string svg = Pict(pict.Bytes);
  EXPECT_NE(svg.find("<image x=\"3\" y=\"2\" width=\"" + std::to_string(c.Width) + "\" height=\"3\" "
                     "xlink:href=\"data:image/png;base64,"),
            std::string::npos)
      << svg.substr(0, 400);
  const std::unique_ptr<vyk::THtBitmapData> image = PixelsOf(svg);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Width(), c.Width);
  ASSERT_EQ(image->Height(), height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < c.Width; ++x)
      ASSERT_EQ(image->GetPixel(x, y), expected[static_cast<size_t>(y * c.Width + x)]) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Table, PictDepths, ::testing::ValuesIn(kDepths),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// An 8-bit picture of w x 1 pixels with the given palette and pixel values.
TPictBuilder::TPixMap Indexed(std::vector<uint32_t> Palette, std::vector<uint8_t> Row) {
  TPictBuilder::TPixMap p;
  p.Width = static_cast<int16_t>(Row.size()), p.Height = 1, p.RowBytes = static_cast<uint16_t>(Row.size());
  p.Palette = std::move(Palette);
  p.Rows = {std::move(Row)};
  return p;
}

TEST(PictBitmaps, ValuesPastTheColourTableAreBlack) {
  const TConverterScope converter;
  std::vector<uint32_t> palette(16, 0x00FF00);
  TPictBuilder b(0, 0, 10, 10);
  b.Bitmap(Indexed(palette, {0, 15, 16, 200, 255, 0, 0, 0})).End();
  const auto image = PixelsOf(Pict(b.Bytes));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel(1, 0), 0xFF00FF00u);
  for (int x : {2, 3, 4}) EXPECT_EQ(image->GetPixel(x, 0), kOpaque) << x;
}

TEST(PictBitmaps, ImagesOffReadsWithoutDrawing) {
  const TConverterScope converter;
  TPictBuilder b(0, 0, 10, 10);
  b.Bitmap(Indexed({0xFF0000}, std::vector<uint8_t>(8, 0))).Fore(255, 0, 0).Shape(0x0031, 0, 0, 1, 1).End();
  const std::string svg = Pict(b.Bytes, false);
  EXPECT_EQ(Body(svg), "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>");
}

// A document that serves its pictures by name takes opaque pixel maps as they are, in
// the order the picture draws them; a map with transparent pixels (rows that ended
// early) and one the namer leaves unnamed stay inline as PNG.
TEST(PictBitmaps, OpaquePixelMapsAreNamedByTheirOrdinal) {
  const TConverterScope converter;
  TPictBuilder b(0, 0, 10, 10);
  b.Bitmap(Indexed({0xFF0000, 0x00FF00}, {0, 1, 1, 0, 0, 0, 0, 0}));
  b.Bitmap(Indexed({0x0000FF, 0x00FF00}, {1, 0, 0, 0, 0, 0, 0, 0}));
  // Its only row claims 60 bytes of which two are there: the row is cut, its pixels
  // left transparent.
  b.Bitmap(Indexed({0x123456, 0x123456}, std::vector<uint8_t>(10, 1)));
  b.Bytes[b.Bytes.size() - 3] = 60;
  b.W8(1).W16(0).End();
  std::vector<size_t> ordinals;
  std::vector<uint32_t> firstPixels;
  const vyk::TPictPixelMapNamer namer = [&](size_t Ordinal, std::unique_ptr<vyk::THtBitmapData>& Pixels) {
    ordinals.push_back(Ordinal);
    firstPixels.push_back(Pixels->GetPixel(0, 0));
    if (Ordinal == 1) return platform::String();
    const auto taken = std::move(Pixels);
    return platform::String(u"named:") + platform::AsciiToString(std::to_string(Ordinal));
  };
  const std::string svg = platform::StringToUtf8(vyk::TPictImage::PictToHTML(b.Bytes, {}, {}, false, namer));
  EXPECT_EQ(ordinals, (std::vector<size_t>{0, 1})) << "the cut map is not offered";
  EXPECT_EQ(firstPixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u}));
  EXPECT_NE(svg.find("<image x=\"0\" y=\"0\" width=\"8\" height=\"1\" xlink:href=\"named:0\"/>"), std::string::npos)
      << svg;
  EXPECT_EQ(metafile::Count(svg, "<image"), 3u);
  EXPECT_EQ(metafile::Count(svg, "data:image/png;base64,"), 2u);
  const auto unnamed = PixelsOf(svg, 1);
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->GetPixel(0, 0), 0xFF00FF00u);
  // Without images nothing is offered.
  ordinals.clear();
  vyk::TPictImage::PictToHTML(b.Bytes, {}, {}, true, namer);
  EXPECT_TRUE(ordinals.empty());
}

// A packed row whose count is larger than the row allows stops the bitmap; the reader
// continues at the next copy of the same opcode and header, or ends the picture.
TEST(PictBitmaps, DamagedRowsResynchronise) {
  const TConverterScope converter;
  const auto bitmap = [](uint32_t Colour) { return Indexed({Colour, Colour}, std::vector<uint8_t>(10, 1)); };
  const auto damaged = [&](bool Again) {
    TPictBuilder b(0, 0, 10, 10);
    b.Bitmap(bitmap(0xFF0000));
    b.Bytes[b.Bytes.size() - 3] = 60;  // the only row's count (its data: 0xF7 0x01)
    b.W8(1).W16(0);
    if (Again) b.Bitmap(bitmap(0x0000FF));
    b.Fore(0, 255, 0).Shape(0x0031, 0, 0, 1, 1).End();
    return Pict(b.Bytes);
  };
  const std::string again = damaged(true);
  EXPECT_EQ(metafile::Count(again, "<image"), 2u) << again;
  const auto second = PixelsOf(again, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_NE(again.find("fill=\"#00ff00\""), std::string::npos);
  // Without another copy the picture ends after the damaged bitmap (drawn blank).
  const std::string alone = damaged(false);
  EXPECT_EQ(metafile::Count(alone, "<image"), 1u);
  EXPECT_EQ(alone.find("fill=\"#00ff00\""), std::string::npos);
}

// Bounds, colour tables and mask regions larger than the bytes left end the picture
// before anything is allocated.
TEST(PictBitmaps, LyingHeadersEndThePicture) {
  const TConverterScope converter;
  const std::vector<std::function<void(TPictBuilder&)>> liars = {
      // 30000 x 30000 pixels in a few bytes.
      [](TPictBuilder& b) { b.Op(0x0090).W16(4).Rect(0, 0, 30000, 30000).Rect(0, 0, 1, 1).Rect(0, 0, 1, 1).W16(0).W32(0); },
      // A colour table of 65536 entries.
      [](TPictBuilder& b) {
        b.Op(0x0098).W16(0x8008).Rect(0, 0, 1, 8).W16(0).W16(0).W32(0).W32(0).W32(0).W16(0).W16(8).W16(1).W16(8);
        b.W32(0).W32(0).W32(0).W32(0).W16(0).W16(0xFFFF).W32(0);
      },
      // A mask region past the end.
      [](TPictBuilder& b) { b.Op(0x0091).W16(2).Rect(0, 0, 1, 8).Rect(0, 0, 1, 8).Rect(0, 0, 1, 8).W16(0).W16(30000).W32(0); },
  };
  for (size_t i = 0; i < liars.size(); ++i) {
    TPictBuilder b(0, 0, 10, 10);
    b.Fore(255, 0, 0).Shape(0x0031, 0, 0, 1, 1);
    liars[i](b);
    b.Shape(0x0031, 5, 5, 6, 6).End();
    const std::string svg = Pict(b.Bytes);
    EXPECT_EQ(Body(svg), "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>") << i;
  }
}

TEST(PictBitmaps, PixelPatterns) {
  const TConverterScope converter;
  // A dither pattern gives its colour; a pixel pattern is read and dropped.
  TPictBuilder b(0, 0, 10, 10);
  b.Op(0x0012).W16(2).W32(0).W32(0).RGB(0x1200, 0x3400, 0x5600).Shape(0x0031, 0, 0, 1, 1);
  b.Op(0x0013).W16(1).W32(0).W32(0).W32(0).W16(0x8002).Rect(0, 0, 2, 8);
  b.W16(0).W16(0).W32(0).W32(0).W32(0).W16(0).W16(1).W16(1).W16(1).W32(0).W32(0).W32(0);
  b.W32(0).W16(0).W16(1).W16(0).RGB(0, 0, 0).W16(1).RGB(0xFFFF, 0xFFFF, 0xFFFF).W8(0xAA).W8(0).W8(0x55).W8(0);
  b.Shape(0x0031, 2, 2, 3, 3).End();
  EXPECT_EQ(Body(Pict(b.Bytes)),
            "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#123456\"/>"
            "<rect x=\"2\" y=\"2\" width=\"1\" height=\"1\" fill=\"#123456\"/>");
}

// --- QuickTime images ---

std::vector<uint8_t> JpegOf(int Width, int Height, uint32_t Colour) {
  vyk::THtBitmapData b(Width, Height, 32);
  b.Clear(0xFF000000u | Colour);
  vyk::THtBytes jpeg;
  EXPECT_TRUE(vyk::THtImageConverter().EncodeJPEG(b, jpeg));
  return jpeg;
}

std::string QuickTimePicture(const TQuickTime& Q, bool Images = true, bool TrailingCopy = false) {
  TPictBuilder p(0, 0, 50, 50);
  p.QuickTime(Q);
  if (TrailingCopy) {  // a 1-bit PackBitsRect
    TPictBuilder::TPixMap copy;
    copy.Width = 16, copy.Height = 2, copy.RowBytes = 2, copy.PixelSize = 1, copy.PixMap = false;
    copy.Rows = {{0xFF, 0}, {0, 0xFF}};
    p.Bitmap(copy);
  }
  p.Fore(0, 0, 255).Shape(0x0031, 0, 0, 1, 1).End();
  return Pict(p.Bytes, Images);
}

TEST(PictQuickTime, JpegImagesArePlacedByTheMatrix) {
  const TConverterScope converter;
  TQuickTime q;
  q.Data = JpegOf(4, 2, 0x00FF00);
  const std::string svg = QuickTimePicture(q, true, true);
  EXPECT_NE(svg.find("<image x=\"10\" y=\"5\" width=\"8\" height=\"2\" preserveAspectRatio=\"none\" "
                     "xlink:href=\"data:image/jpeg;base64," + metafile::Base64(q.Data) + "\"/>"),
            std::string::npos)
      << svg.substr(0, 300);
  // The copy QuickDraw puts after it for other readers is read without drawing.
  EXPECT_EQ(metafile::Count(svg, "<image"), 1u);
  EXPECT_NE(svg.find("fill=\"#0000ff\""), std::string::npos);
  EXPECT_EQ(metafile::XmlProblems(svg), "");
  // Images off: read, not drawn.
  EXPECT_EQ(metafile::Count(QuickTimePicture(q, false), "<image"), 0u);
}

TEST(PictQuickTime, APartOfTheImageIsClipped) {
  const TConverterScope converter;
  TQuickTime q;
  q.Data = JpegOf(4, 2, 0x00FF00);
  q.Src[1] = 1, q.Src[3] = 3;
  const std::string svg = QuickTimePicture(q);
  EXPECT_NE(svg.find("<g clip-path=\"url(#cl1)\"><image x=\"10\" y=\"5\" width=\"8\" height=\"2\""), std::string::npos)
      << svg.substr(0, 300);
  EXPECT_NE(svg.find("<clipPath id=\"cl1\"><path d=\"M12 5L16 5L16 7L12 7z\"/></clipPath>"), std::string::npos);
}

TEST(PictQuickTime, RawImagesBecomePng) {
  const TConverterScope converter;
  TQuickTime q;
  q.Codec = "raw ";
  q.A = 0x10000;
  for (int i = 0; i < 8; ++i) q.Data.insert(q.Data.end(), {static_cast<uint8_t>(i * 30), 0x40, 0x80});
  const std::string svg = QuickTimePicture(q);
  EXPECT_NE(svg.find("xlink:href=\"data:image/png;base64,"), std::string::npos) << svg.substr(0, 300);
  const auto image = PixelsOf(svg);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetPixel(3, 1), 0xFFD24080u);
}

std::string QuickTimeError(const TQuickTime& Q) {
  try {
    QuickTimePicture(Q);
  } catch (const platform::Exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(PictQuickTime, RefusalsAreTheOpcodeError) {
  const TConverterScope converter;
  TQuickTime rotated;
  rotated.Data = JpegOf(4, 2, 0);
  rotated.B = 0x100;
  EXPECT_EQ(QuickTimeError(rotated), "Opcode 33280");
  TQuickTime cut = rotated;
  cut.B = 0;
  std::vector<uint8_t>& jpeg = cut.Data;
  // Cut before the start of scan.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      jpeg.resize(i);
      break;
    }
  EXPECT_EQ(QuickTimeError(cut), "Opcode 33280");
  TQuickTime outside = rotated;
  outside.B = 0;
  outside.Src[2] = 3;  // below the image
  EXPECT_EQ(QuickTimeError(outside), "Opcode 33280");
  TQuickTime codec = outside;
  codec.Src[2] = 2;
  codec.Codec = "rle ";
  EXPECT_EQ(QuickTimeError(codec), "Opcode 33280");
  codec.Codec = "jpeg";
  EXPECT_EQ(QuickTimeError(codec), "no error");
}

TEST(PictQuickTime, PayloadChecks) {
  const std::vector<uint8_t> jpeg = JpegOf(3, 3, 0x123456);
  EXPECT_TRUE(vyk::IsCompleteJpeg(jpeg));
  EXPECT_FALSE(vyk::IsCompleteJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)));
  EXPECT_FALSE(vyk::IsCompleteJpeg(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));
  EXPECT_FALSE(vyk::IsCompleteJpeg(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  // A scan without a frame header before it.
  EXPECT_FALSE(vyk::IsCompleteJpeg(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}));
  // TIFF: a little-endian directory with width, length and strip offsets.
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
  for (uint16_t tag : {256, 257, 273}) tiff.insert(tiff.end(), {uint8_t(tag), uint8_t(tag >> 8), 3, 0, 1, 0, 0, 0, 5, 0, 0, 0});
  EXPECT_TRUE(vyk::IsTiffWithImage(tiff));
  std::vector<uint8_t> noStrips = tiff;
  noStrips[8 + 2 + 24] = 0x10;  // tag 273 becomes 272
  EXPECT_FALSE(vyk::IsTiffWithImage(noStrips));
  std::vector<uint8_t> zeroWidth = tiff;
  zeroWidth[8 + 2 + 8] = 0;
  EXPECT_FALSE(vyk::IsTiffWithImage(zeroWidth));
  EXPECT_FALSE(vyk::IsTiffWithImage(std::vector<uint8_t>(tiff.begin(), tiff.begin() + 20)));
}

}  // namespace
}  // namespace tests::pict
