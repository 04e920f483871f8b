// PNG rows embedded as the file deflates them: which files qualify (8-bit RGB, not
// interlaced, no transparency, whole chunks and rows), and a picture that goes in so
// listed and drawn as one that takes the decoding road.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/imaging/NativePicture.h"
#include "tarnel/PdfPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htutils/Digests.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Put32(Bytes& B, uint32_t V) {
  for (int s = 24; s >= 0; s -= 8) B.push_back(uint8_t(V >> s));
}

void Chunk(Bytes& Png, const char* Type, const Bytes& Data) {
  Put32(Png, uint32_t(Data.size()));
  Bytes typed(Type, Type + 4);
  typed.insert(typed.end(), Data.begin(), Data.end());
  Png.insert(Png.end(), typed.begin(), typed.end());
  Put32(Png, uint32_t(crc32(crc32(0, nullptr, 0), typed.data(), uInt(typed.size()))));
}

struct TPngSpec {
  uint8_t ColorType = 2, Depth = 8, Interlace = 0;
  bool Transparent = false;  // a tRNS chunk
  int ExtraRowBytes = 0;     // rows deflated longer (+) or shorter (-) than the picture
  bool SplitRows = false;    // the rows in two IDAT chunks
  bool BadCrc = false;       // the last IDAT's checksum wrong
  bool Ended = true;         // an IEND chunk
};

// A 6 x 4 picture of a colour ramp; the odd rows of an RGB picture are stored with the
// Sub filter.
Bytes MakePng(const TPngSpec& S) {
  const int w = 6, h = 4;
  const int samples = S.ColorType == 2 ? 3 : S.ColorType == 6 ? 4 : 1;
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    // The Sub filter keeps the difference to the sample a pixel to the left.
    const bool sub = S.ColorType == 2 && y % 2 == 1;
    raw.push_back(sub ? 1 : 0);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < samples; ++c) {
        const auto value = [&](int X) { return uint8_t(c == 3 ? 255 : 20 + 21 * X + 7 * c + 40 * y); };
        raw.push_back(uint8_t(value(x) - (sub && x > 0 ? value(x - 1) : 0)));
      }
  }
  if (S.ExtraRowBytes > 0) raw.insert(raw.end(), size_t(S.ExtraRowBytes), 0);
  if (S.ExtraRowBytes < 0) raw.resize(raw.size() - size_t(-S.ExtraRowBytes));
  uLongf size = compressBound(uLong(raw.size()));
  Bytes deflated(size);
  compress2(deflated.data(), &size, raw.data(), uLong(raw.size()), 6);
  deflated.resize(size);
  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr.insert(ihdr.end(), {S.Depth, S.ColorType, 0, 0, S.Interlace});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "pHYs", Bytes{0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1});
  if (S.Transparent) Chunk(png, "tRNS", Bytes{0, 20, 0, 20, 0, 20});
  const size_t half = S.SplitRows ? deflated.size() / 2 : deflated.size();
  Chunk(png, "IDAT", Bytes(deflated.begin(), deflated.begin() + ptrdiff_t(half)));
  if (S.SplitRows) Chunk(png, "IDAT", Bytes(deflated.begin() + ptrdiff_t(half), deflated.end()));
  if (S.BadCrc) png.back() ^= 1;
  if (S.Ended) Chunk(png, "IEND", {});
  return png;
}

TEST(PngDeflatedRows, OnlyWholeOpaqueEightBitRgbRowsGoInAsTheyAre) {
  struct TCase {
    const char* Name;
    TPngSpec Spec;
    bool Direct;
  } cases[] = {
      {"rgb", {}, true},
      {"rgb in two chunks", {.SplitRows = true}, true},
      {"rgba", {.ColorType = 6}, false},
      {"grey", {.ColorType = 0}, false},
      {"16 bits", {.Depth = 16}, false},
      {"interlaced", {.Interlace = 1}, false},
      {"transparent colour", {.Transparent = true}, false},
      {"rows too long", {.ExtraRowBytes = 3}, false},
      {"rows too short", {.ExtraRowBytes = -3}, false},
      {"bad checksum", {.BadCrc = true}, false},
      {"no end", {.Ended = false}, false},
  };
  for (const TCase& c : cases) {
    const Bytes png = MakePng(c.Spec);
    TPngDeflatedRows rows;
    EXPECT_EQ(PngDeflatedRgbRows(png, rows), c.Direct) << c.Name;
    if (!c.Direct) continue;
    EXPECT_EQ(rows.Width, 6) << c.Name;
    EXPECT_EQ(rows.Height, 4) << c.Name;
    uLongf size = 4 * 19;
    Bytes inflated(size);
    ASSERT_EQ(uncompress(inflated.data(), &size, rows.Data.data(), uLong(rows.Data.size())), Z_OK) << c.Name;
    EXPECT_EQ(size, 4u * 19u) << c.Name;
  }
  TPngDeflatedRows rows;
  const Bytes png = MakePng({});
  for (size_t cut : {size_t(0), size_t(8), size_t(20), png.size() - 13})
    EXPECT_FALSE(PngDeflatedRgbRows(std::span(png).first(cut), rows)) << cut;
}

// Pictures with an alpha channel but no pixel of transparency (a PICT pixel map, a
// TIFF page) are written as RGB: their rows go in as they are, with the same colours.
// A single translucent pixel keeps the alpha and the decoding road.
TEST(PngDeflatedRows, OpaquePicturesWithAlphaAreWrittenAsRgbRows) {
  namespace img = platform::imaging;
  for (const uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
    img::TNativePicture p;
    p.Width = 3;
    p.Height = 2;
    p.Format = img::TNativeFormat::Argb32;
    p.Stride = img::NativeStride(p.Width, p.Format);
    // Blue, green, red, alpha.
    p.Pixels = {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF, 0x90, 0x80, 0x70, 0xFF,
                0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, alpha};
    std::vector<uint8_t> png;
    ASSERT_TRUE(img::EncodeNativePng(p, png));
    ASSERT_GT(png.size(), 25u);
    const bool opaque = alpha == 255;
    EXPECT_EQ(png[25], opaque ? 2 : 6) << "the colour type";
    TPngDeflatedRows rows;
    EXPECT_EQ(PngDeflatedRgbRows(png, rows), opaque);
    img::TNativePicture back;
    ASSERT_TRUE(img::DecodeNativePng(png.data(), png.size(), back));
    ASSERT_EQ(back.Format, opaque ? img::TNativeFormat::Rgb24 : img::TNativeFormat::Argb32);
    const int step = opaque ? 3 : 4;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int c = 0; c < step; ++c)
          EXPECT_EQ(back.Row(y)[step * x + c], p.Row(y)[4 * x + c]) << x << "," << y << " " << c;
  }
}

std::string Base64Of(const Bytes& B) { return platform::StringToUtf8(vyk::HtBase64Encode(B)); }

// The pdfimages columns of a picture but its stored size and ratio.
std::string ImageRows(const fs::path& Pdf) {
  std::istringstream list(RunTool("pdfimages -list '" + Pdf.string() + "'"));
  std::string line, out;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string f;
    std::vector<std::string> all;
    while (fields >> f) all.push_back(f);
    if (all.size() > 2) all.resize(all.size() - 2);
    for (const std::string& a : all) out += a + " ";
    out += "\n";
  }
  return out;
}

// The RGB picture goes in as its rows; the same pixels with an opaque alpha channel take
// the decoding road: pdfimages lists the two alike, and the pages draw the same.
TEST(PngDeflatedRows, APictureAsItsRowsIsListedAndDrawnAsADecodedOne) {
  const ::tests::TempDir dir;
  const auto convert = [&](const Bytes& Png, const std::string& Name) {
    ::tests::WriteFileText(dir / (Name + ".html"),
                           "<p>Rows</p><img style=\"width:120px;height:80px\" src=\"data:image/png;base64," +
                               Base64Of(Png) + "\">");
    EXPECT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString((dir / (Name + ".html")).string()),
                                          platform::Utf8ToString((dir / (Name + ".pdf")).string())));
    EXPECT_EQ(QpdfProblems(dir / (Name + ".pdf")), "");
    RunTool("pdftoppm -png -r 60 '" + (dir / (Name + ".pdf")).string() + "' '" + (dir / Name).string() + "'");
    return PngRgb(dir / (Name + "-1.png"));
  };
  const std::vector<uint8_t> direct = convert(MakePng({}), "direct");
  const std::vector<uint8_t> decoded = convert(MakePng({.ColorType = 6}), "decoded");
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(direct, decoded);
  EXPECT_EQ(ImageRows(dir / "direct.pdf"), ImageRows(dir / "decoded.pdf"));
  EXPECT_EQ(ImageCount(dir / "direct.pdf"), 1u);
  // Only the first went in as its rows.
  const std::string rows = RunTool("qpdf --decode-level=none --object-streams=disable '" + (dir / "direct.pdf").string() + "' -");
  EXPECT_NE(rows.find("/Predictor 15"), std::string::npos);
  const std::string decodedRows =
      RunTool("qpdf --decode-level=none --object-streams=disable '" + (dir / "decoded.pdf").string() + "' -");
  EXPECT_EQ(decodedRows.find("/Predictor 15"), std::string::npos);
}

}  // namespace
}  // namespace tarnel::tests
