// Bitmap records of the metafile converter: every record kind places its bitmap in
// its destination box; DIBs of every depth decode to the same pixels; raster
// operations make the neutral colour transparent; SRCPAINT and SRCAND pictures pair
// into one picture with a mask; ALPHABLEND's alpha; JPEG and PNG inside records;
// the GIF road without an image converter; sizes checked before anything is made.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "tests/vyk/htpdf/PDFTestImageConverter.h"
#include "vyk/htcanvas/BitmapData.h"

namespace tests::metafile {
namespace {

using vyk::tests::TPDFTestImageConverter;

// Raster operations.
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCAND = 0x008800C6, SRCINVERT = 0x00660046, SRCPAINT = 0x00EE0086,
                   WHITENESS = 0x00FF0062, BLACKNESS = 0x00000042, PATCOPY = 0x00F00021;
// EMF record types.
constexpr uint32_t EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_STRETCHDIBITS = 81, EMR_ALPHABLEND = 114;
// WMF record functions.
constexpr uint16_t META_DIBBITBLT = 0x0940, META_DIBSTRETCHBLT = 0x0B41, META_STRETCHDIB = 0x0F43;

// Written as 0xRRGGBB, the order in which Pixels returns colours.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

// Red, green / blue, white.
TDib Quad() { return Dib24(2, 2, {kRed, kGreen, kBlue, kWhite}); }

// The picture's pixels as 0xRRGGBB, top row first, with transparent ones as -1.
std::vector<int64_t> Pixels(const vyk::THtBitmapData& B) {
  std::vector<int64_t> out;
  for (int32_t y = 0; y < B.Height(); ++y)
    for (int32_t x = 0; x < B.Width(); ++x) {
      // The top byte is alpha and is looked at in 32-bit pictures alone. -1 cannot be mistaken for
      // a colour, since those run from 0 to 0xFFFFFF, so clear pixels stay apart from black. A
      // half-transparent pixel comes out as its plain colour, which is why the alpha test below
      // reads GetPixel itself.
      const uint32_t c = B.GetPixel(x, y);
      out.push_back(B.PixelBits() == 32 && (c >> 24) == 0 ? -1 : int64_t{c & 0xFFFFFF});
    }
  return out;
}

// Four different colours, so that swapped rows, columns or colour channels show up in the
// comparison.
const std::vector<int64_t> kQuadPixels = {kRed, kGreen, kBlue, kWhite};

// --- every record kind ---

struct TKindCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* Name;
  // Called inside the test, so the metafile is built when its case runs and not while the table is
  // set up.
  std::function<TBytes()> Make;
};

// Each entry asks for the same box, x 10, y 20, width 40, height 30, so one set of expectations
// serves both formats.
const TKindCase kKinds[] = {
    {"StretchDIBits", [] { return Emf([](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 20, 40, 30, SRCCOPY, Quad())); }); }},
    {"BitBlt", [] {
       // BitBlt takes the bitmap by pointer, where null means a record without one, so the DIB
       // needs a name and must outlive the call.
       const TDib d = Quad();
       return Emf([&](TEmf& e) { e.Raw(EMR_BITBLT, BitBlt(false, 10, 20, 40, 30, SRCCOPY, &d)); });
     }},
    {"StretchBlt", [] {
       const TDib d = Quad();
       return Emf([&](TEmf& e) { e.Raw(EMR_STRETCHBLT, BitBlt(true, 10, 20, 40, 30, SRCCOPY, &d)); });
     }},
    {"AlphaBlendOf24Bits", [] { return Emf([](TEmf& e) { e.Raw(EMR_ALPHABLEND, AlphaBlend(10, 20, 40, 30, 255, false, Quad())); }); }},
    {"WmfDibBitBlt", [] {
       // WMF stores its parameters last one first: 30, 40, 20, 10 are height, width, y and x of
       // the destination, and the two zeros before them the source's y and x.
       return Wmf([](TWmf& w) { w.Raw(META_DIBBITBLT, WmfDibParams(SRCCOPY, {0, 0, 30, 40, 20, 10}, Quad())); });
     }},
    {"WmfDibStretchBlt", [] {
       // The stretching form puts the source's height and width, 2 and 2, before its y and x.
       return Wmf([](TWmf& w) { w.Raw(META_DIBSTRETCHBLT, WmfDibParams(SRCCOPY, {2, 2, 0, 0, 30, 40, 20, 10}, Quad())); });
     }},
    {"WmfStretchDib", [] {
       // One more value leads here, the colour usage; 0 means that a palette would hold RGB
       // colours.
       return Wmf([](TWmf& w) { w.Raw(META_STRETCHDIB, WmfDibParams(SRCCOPY, {0, 2, 2, 0, 0, 30, 40, 20, 10}, Quad())); });
     }},
};

class BitmapRecordKinds : public ::testing::TestWithParam<TKindCase> {};

TEST_P(BitmapRecordKinds, PlaceTheirBitmapInTheDestinationBox) {
  // Installs the test's image converter for as long as the object lives. Without a converter the
  // DIBs turn into GIFs, as a later test shows, and the PNG check below would fail.
  TPDFTestImageConverter::TScope converter;
  const std::string svg = Svg(GetParam().Make());
  // The attribute checks that follow read picture 0, so the test stops here if there is not
  // exactly one.
  ASSERT_EQ(Count(svg, "<image"), 1u) << svg;
  // "none" lets the square picture of 2 by 2 pixels fill a box of 40 by 30 instead of keeping its
  // proportions.
  EXPECT_EQ(ImageAttr(svg, 0, "x") + " " + ImageAttr(svg, 0, "y") + " " + ImageAttr(svg, 0, "width") + " " +
                ImageAttr(svg, 0, "height") + " " + ImageAttr(svg, 0, "preserveAspectRatio"),
            "10 20 40 30 none");
  EXPECT_EQ(ImageAttr(svg, 0, "xlink:href").substr(0, 22), "data:image/PNG;base64,");
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr);
  // Four pixels come back, so the bitmap is embedded in its own size and the scaling is left to
  // the SVG.
  EXPECT_EQ(Pixels(*picture), kQuadPixels);
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitmapRecordKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- DIBs of every depth ---

struct TDepthCase {
  const char* Name;
  // Rows are given top first, whatever order the DIB stores them in.
  std::function<TDib()> Make;
};

// Each DIB shows red, green / blue, white.
const TDepthCase kDepths[] = {
    {"Palette1Bit", [] {
       // One-bit pixels cannot hold four colours: a black and white checkerboard.
       return MakeDib(2, 2, 1, {{0x40}, {0x80}}, {kBlack, kWhite});
     }},
    {"Palette4Bit", [] { return MakeDib(2, 2, 4, {{0x01}, {0x23}}, {kRed, kGreen, kBlue, kWhite}); }},
    {"Palette8Bit", [] { return MakeDib(2, 2, 8, {{0, 1}, {2, 3}}, {kRed, kGreen, kBlue, kWhite}); }},
    {"Rgb555", [] { return MakeDib(2, 2, 16, {{0x00, 0x7C, 0xE0, 0x03}, {0x1F, 0x00, 0xFF, 0x7F}}); }},
    {"Bitfields565", [] {
       // Five, six and five bits for red, green and blue, low byte first: 0x00, 0xF8 is 0xF800,
       // full red. Compression 3 announces masks for the channels; without it 16-bit pixels are
       // read as five bits each, as in the case above.
       TDib d = MakeDib(2, 2, 16, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}}, {}, 3);
       // The three masks follow the header.
       const TBytes masks = TRaw().U32(0xF800).U32(0x07E0).U32(0x001F).B;
       d.Info.insert(d.Info.end(), masks.begin(), masks.end());
       return d;
     }},
    {"TopDown24Bit", [] { return Dib24(2, 2, {kRed, kGreen, kBlue, kWhite}, true); }},
    {"Rgb32", [] {
       // Bytes run blue, green, red, and a fourth that this form leaves without meaning; the 9 in
       // it must not show in the colour.
       return MakeDib(2, 2, 32, {{0, 0, 255, 9, 0, 255, 0, 9}, {255, 0, 0, 9, 255, 255, 255, 9}});
     }},
};

class DibDepths : public ::testing::TestWithParam<TDepthCase> {};

// One record kind and one box for all depths, so a difference between the cases can only come from
// decoding the DIB.
TEST_P(DibDepths, DecodeToTheSamePixels) {
  TPDFTestImageConverter::TScope converter;
  const TDib dib = GetParam().Make();
  const std::string svg = Svg(Emf([&](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, SRCCOPY, dib)); }));
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr) << svg;
  // The one-bit case is found by its name, so renaming it in the table means changing it here too.
  // Its rows 0x40 and 0x80 begin with the bits 01 and 10: black, white / white, black.
  const std::vector<int64_t> want =
      std::string(GetParam().Name) == "Palette1Bit" ? std::vector<int64_t>{kBlack, kWhite, kWhite, kBlack} : kQuadPixels;
  EXPECT_EQ(Pixels(*picture), want);
}

INSTANTIATE_TEST_SUITE_P(Depths, DibDepths, ::testing::ValuesIn(kDepths),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- raster operations ---

TEST(BitmapRecords, RasterOperationsMakeTheNeutralColourTransparent) {
  TPDFTestImageConverter::TScope converter;
  struct TRopCase {
    uint32_t Rop;
    // What the four source pixels become, with -1 where the operation would leave the background
    // as it was.
    std::vector<int64_t> Pixels;
  };
  // Black, white / red, white.
  const TDib dib = Dib24(2, 2, {kBlack, kWhite, kRed, kWhite});
  // White is neutral for AND, and black for XOR and OR, since combining with it changes nothing
  // underneath. SVG has no such operations on the background, so the neutral pixels are made
  // transparent and the others keep their colour.
  for (const TRopCase& c : {TRopCase{SRCCOPY, {kBlack, kWhite, kRed, kWhite}},
                            TRopCase{SRCAND, {kBlack, -1, kRed, -1}},
                            TRopCase{SRCINVERT, {-1, kWhite, kRed, kWhite}},
                            TRopCase{SRCPAINT, {-1, kWhite, kRed, kWhite}}}) {
    // The two record kinds lay out their fields differently but must treat the operation alike.
    for (bool stretch : {false, true}) {
      const std::string svg = Svg(Emf([&](TEmf& e) {
        if (stretch)
          e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, c.Rop, dib));
        else
          e.Raw(EMR_BITBLT, BitBlt(false, 0, 0, 2, 2, c.Rop, &dib));
      }));
      const auto picture = Picture(svg);
      ASSERT_NE(picture, nullptr) << std::hex << c.Rop;
      EXPECT_EQ(Pixels(*picture), c.Pixels) << std::hex << c.Rop << " stretch " << stretch;
    }
  }
  // Nothing stays opaque: nothing is drawn.
  const TDib white = Dib24(1, 1, {kWhite});
  // The only pixel is white, neutral under SRCAND, so not even an empty picture may be written.
  EXPECT_EQ(Body(Svg(Emf([&](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, SRCAND, white)); }))), "");
  EXPECT_EQ(Body(Svg(Emf([&](TEmf& e) { e.Raw(EMR_BITBLT, BitBlt(false, 0, 0, 2, 2, SRCAND, &white)); }))), "");
}

TEST(BitmapRecords, BlitsWithoutABitmapFillWithTheirOperationsColour) {
  struct TFillCase {
    uint32_t Rop;
    const char* Body;
  };
  // The green brush shows under PATCOPY alone; WHITENESS and BLACKNESS bring their own colour.
  // SRCCOPY needs a source, and with no bitmap in the record it draws nothing. No converter is
  // installed, as a fill is a plain rectangle.
  for (const TFillCase& c : {
           TFillCase{WHITENESS, R"(<rect x="10" y="20" width="30" height="40" style="shape-rendering: crispEdges" fill="#ffffff"/>)"},
           TFillCase{BLACKNESS, R"(<rect x="10" y="20" width="30" height="40" style="shape-rendering: crispEdges" fill="#000000"/>)"},
           TFillCase{PATCOPY, R"(<rect x="10" y="20" width="30" height="40" style="shape-rendering: crispEdges" fill="#00ff00"/>)"},
           TFillCase{SRCCOPY, ""},
       })
    for (bool stretch : {false, true})
      EXPECT_EQ(Body(Svg(Emf([&](TEmf& e) {
                  e.Brush(1, Rgb(0, 255, 0)).Raw(stretch ? EMR_STRETCHBLT : EMR_BITBLT, BitBlt(stretch, 10, 20, 30, 40, c.Rop, nullptr));
                }))),
                c.Body)
          << std::hex << c.Rop;
}

TEST(BitmapRecords, SrcPaintPictureIsTheMaskOfTheSrcAndPictureThatFollows) {
  TPDFTestImageConverter::TScope converter;
  // The mask: black where the picture is to be transparent.
  const TDib mask = Dib24(2, 2, {kBlack, kWhite, kWhite, kBlack});
  // None of these pixels is white, so SRCAND alone would make nothing transparent: the clear
  // pixels expected below can come from the mask only.
  const TDib image = Dib24(2, 2, {kRed, kGreen, kBlue, kRed});
  // The order matters: the SRCPAINT picture is held back until the next one shows whether it is
  // its mask. Here both have the same box and pixel size, so they pair.
  const std::string svg = Svg(Emf([&](TEmf& e) {
    e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 10, 20, 20, SRCPAINT, mask));
    e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 10, 20, 20, SRCAND, image));
  }));
  ASSERT_EQ(Count(svg, "<image"), 1u) << svg;
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr);
  // The mask is black at the first and last pixel, so the two reds vanish while green and blue
  // stay.
  EXPECT_EQ(Pixels(*picture), (std::vector<int64_t>{-1, kGreen, kBlue, -1}));
  EXPECT_EQ(ImageAttr(svg, 0, "x") + " " + ImageAttr(svg, 0, "width"), "10 20");
}

TEST(BitmapRecords, SrcPaintPictureFollowedByAnotherIsDrawnOnItsOwnFirst) {
  TPDFTestImageConverter::TScope converter;
  // Its black half is neutral under SRCPAINT, so the picture drawn on its own has one clear and
  // one red pixel.
  const TDib paint = Dib24(1, 2, {kBlack, kRed});
  const TDib copy = Dib24(1, 1, {kBlue});
  // SRCCOPY has no use for a mask, and this SRCAND picture does not match the one held back.
  // Either way the blue pixel is not neutral, so the second picture is drawn too.
  for (const uint32_t rop : {SRCCOPY, SRCAND}) {
    // An SRCAND of another width takes no mask either.
    const std::string svg = Svg(Emf([&](TEmf& e) {
      e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 10, 20, SRCPAINT, paint));
      e.Raw(EMR_STRETCHDIBITS, StretchDibBits(50, 50, 30, 30, rop, copy));
    }));
    ASSERT_EQ(Count(svg, "<image"), 2u) << svg;
    // The picture held back has to come out before the one that follows, or the two would change
    // places in the drawing order.
    EXPECT_EQ(ImageAttr(svg, 0, "x") + " " + ImageAttr(svg, 1, "x"), "0 50");
    const auto first = Picture(svg, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Pixels(*first), (std::vector<int64_t>{-1, kRed}));
  }
  // Kept to the end, it is drawn at the end.
  const std::string last =
      Svg(Emf([&](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 10, 20, SRCPAINT, paint)); }));
  // No later record releases the picture here, so the end of the metafile must do it.
  EXPECT_EQ(Count(last, "<image"), 1u);
}

TEST(BitmapRecords, NegativeDestinationHeightMirrorsTheRows) {
  TPDFTestImageConverter::TScope converter;
  const std::string svg = Svg(Emf([](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 50, 40, -30, SRCCOPY, Quad())); }));
  // Height -30 from y 50 reaches up to y 20. SVG takes no negative height, so the box is written
  // as y 20, height 30, and the mirroring goes into the pixels.
  EXPECT_EQ(ImageAttr(svg, 0, "y") + " " + ImageAttr(svg, 0, "height"), "20 30");
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr);
  // The rows change places, blue and white now on top, while left and right stay as they were.
  EXPECT_EQ(Pixels(*picture), (std::vector<int64_t>{kBlue, kWhite, kRed, kGreen}));
  // A source height of the same sign keeps them.
  const std::string same =
      Svg(Emf([](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 50, 40, -30, SRCCOPY, Quad(), -1)); }));
  const auto kept = Picture(same);
  ASSERT_NE(kept, nullptr);
  // With source and destination both negative the two mirrorings cancel out.
  EXPECT_EQ(Pixels(*kept), kQuadPixels);
}

TEST(BitmapRecords, AlphaBlendOfPremultipliedPixelsUnderAConstantAlpha) {
  TPDFTestImageConverter::TScope converter;
  // Premultiplied: red 100 under alpha 200; a clear pixel; opaque blue; half green.
  const TDib dib = MakeDib(2, 2, 32, {{0, 0, 100, 200, 0, 0, 0, 0}, {255, 0, 0, 255, 0, 64, 0, 128}});
  // The constant alpha 128 multiplies the alpha of each pixel, and the colours are turned back
  // from premultiplied to plain ones, as PNG stores them.
  const std::string svg = Svg(Emf([&](TEmf& e) { e.Raw(EMR_ALPHABLEND, AlphaBlend(0, 0, 2, 2, 128, true, dib)); }));
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr) << svg;
  EXPECT_EQ(picture->GetPixel(0, 0), 0x647F0000u);  // alpha 200 x 128 / 255, red 100 x 255 / 200
  // Just the alpha is checked: a clear pixel has no colour to recover, and dividing by its alpha
  // of 0 is impossible.
  EXPECT_EQ(picture->GetPixel(1, 0) >> 24, 0u);
  // Opaque blue takes the constant alpha as it is, 255 x 128 / 255 = 128 or 0x80, and stays full
  // blue.
  EXPECT_EQ(picture->GetPixel(0, 1), 0x800000FFu);
  // Alpha 128 x 128 / 255 is 64 or 0x40, and green 64 x 255 / 128 is 127 or 0x7F, both rounded
  // down.
  EXPECT_EQ(picture->GetPixel(1, 1), 0x40007F00u);
  // Without per-pixel alpha every pixel takes the constant alpha; a source box cuts
  // out its part.
  const std::string part =
      Svg(Emf([&](TEmf& e) { e.Raw(EMR_ALPHABLEND, AlphaBlend(0, 0, 1, 1, 255, false, dib, 1, 1, 1, 1)); }));
  const auto one = Picture(part);
  ASSERT_NE(one, nullptr) << part;
  EXPECT_EQ(one->Width(), 1);
  // The source box picks the pixel at 1, 1. Its green 64 stays 0x40, since without per-pixel alpha
  // the colours are not taken as premultiplied, and its own alpha of 128 gives way to the constant
  // 255.
  EXPECT_EQ(one->GetPixel(0, 0), 0xFF004000u);
}

TEST(BitmapRecords, JpegAndPngInsideRecordsAreEmbeddedInTheirBox) {
  // These bytes have the opening marks of their formats but hold no picture that could be decoded,
  // so the test passes only if they are copied through unchanged. It installs no converter either.
  const TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4};
  const TBytes png = {0x89, 'P', 'N', 'G', 4, 5};
  const std::string svg = Svg(Emf([&](TEmf& e) {
    // Compression 4 marks JPEG data inside a DIB and 5 marks PNG.
    e.Raw(EMR_STRETCHDIBITS, StretchDibBits(10, 20, 30, 40, SRCCOPY, EmbeddedDib(4, jpeg)));
    const TDib p = EmbeddedDib(5, png);
    e.Raw(EMR_BITBLT, BitBlt(false, 1, 2, 3, 4, SRCCOPY, &p));
  }));
  EXPECT_EQ(Body(svg), "<image x=\"10\" y=\"20\" width=\"30\" height=\"40\" preserveAspectRatio=\"none\" "
                       "xlink:href=\"data:image/JPEG;base64," + Base64(jpeg) + "\"/>"
                       "<image x=\"1\" y=\"2\" width=\"3\" height=\"4\" preserveAspectRatio=\"none\" "
                       "xlink:href=\"data:image/PNG;base64," + Base64(png) + "\"/>");
  const std::string wmf = Svg(Wmf([&](TWmf& w) {
    // Height comes before width in WMF, so 30, 40 here is a box 40 wide and 30 high, the other way
    // round from the EMF record above.
    w.Raw(META_STRETCHDIB, WmfDibParams(SRCCOPY, {0, 1, 1, 0, 0, 30, 40, 20, 10}, EmbeddedDib(4, jpeg)));
    w.Raw(META_DIBBITBLT, WmfDibParams(SRCCOPY, {0, 0, 4, 3, 2, 1}, EmbeddedDib(5, png)));
  }));
  EXPECT_NE(wmf.find("<image x=\"10\" y=\"20\" width=\"40\" height=\"30\" preserveAspectRatio=\"none\" "
                     "xlink:href=\"data:image/JPEG;base64," + Base64(jpeg)),
            std::string::npos)
      << wmf;
  EXPECT_NE(wmf.find("<image x=\"1\" y=\"2\" width=\"3\" height=\"4\" preserveAspectRatio=\"none\" "
                     "xlink:href=\"data:image/PNG;base64," + Base64(png) + "\"/>"),
            std::string::npos)
      << wmf;
}

TEST(BitmapRecords, WithoutAnImageConverterDibsBecomeGifs) {
  // Takes the image converter away for the length of this test.
  const vyk::tests::TPDFTestImageConverter::TNoneScope none;
  const std::string svg = Svg(Emf([](TEmf& e) { e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, SRCCOPY, Quad())); }));
  EXPECT_EQ(ImageAttr(svg, 0, "xlink:href").substr(0, 22), "data:image/GIF;base64,");
  const auto picture = Picture(svg);
  ASSERT_NE(picture, nullptr);
  // Four colours fit a GIF palette, so nothing is lost on this road.
  EXPECT_EQ(Pixels(*picture), kQuadPixels);
  // The blend draws nothing without a converter, even for opaque pixels under the full alpha of
  // 255.
  EXPECT_EQ(Body(Svg(Emf([](TEmf& e) { e.Raw(EMR_ALPHABLEND, AlphaBlend(0, 0, 2, 2, 255, false, Quad())); }))), "");
}

TEST(BitmapRecords, LeftOutWhenTextOnly) {
  TPDFTestImageConverter::TScope converter;
  const TDib d = Quad();
  const TBytes emf = Emf([&](TEmf& e) {
    e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, SRCCOPY, d));
    e.Raw(EMR_BITBLT, BitBlt(false, 0, 0, 2, 2, SRCCOPY, &d));
    e.Raw(EMR_ALPHABLEND, AlphaBlend(0, 0, 2, 2, 255, false, d));
  });
  // Shows first that the three records do draw, so the empty result below is due to the text-only
  // flag and not to the records.
  EXPECT_EQ(Count(Svg(emf), "<image"), 3u);
  EXPECT_EQ(Body(Svg(emf, {}, u"", true)), "");
}

TEST(BitmapRecords, SizesAreCheckedBeforeAnythingIsMade) {
  TPDFTestImageConverter::TScope converter;
  struct TBadCase {
    const char* Name;
    // Damages the header of a good DIB in place. The offsets are those of the bitmap header: 4
    // width, 8 height, 14 bits per pixel, 16 compression, 32 number of palette colours.
    std::function<void(TDib&)> Spoil;
  };
  // The pixel data stays that of a 2 by 2 bitmap, 16 bytes, while the first case claims 30000 by
  // 30000 pixels, about 2.7 billion bytes at 24 bits. Such a claim has to be refused from the
  // header, before memory is taken for it.
  for (const TBadCase& c : {
           TBadCase{"huge and short", [](TDib& d) { PutU32(d.Info, 4, 30000); PutU32(d.Info, 8, 30000); }},
           TBadCase{"negative width", [](TDib& d) { PutU32(d.Info, 4, static_cast<uint32_t>(-2)); }},
           TBadCase{"past the pixel cap", [](TDib& d) { PutU32(d.Info, 4, 1 << 20); PutU32(d.Info, 8, 1 << 20); }},
           TBadCase{"palette of 1000", [](TDib& d) { PutU16(d.Info, 14, 8); PutU32(d.Info, 32, 1000); }},
           TBadCase{"run-length pixels", [](TDib& d) { PutU16(d.Info, 14, 8); PutU32(d.Info, 16, 1); }},
           TBadCase{"no bit count", [](TDib& d) { PutU16(d.Info, 14, 0); }},
       }) {
    // A fresh bitmap for each case, since the damage is done in place and would otherwise add up.
    TDib bad = Quad();
    c.Spoil(bad);
    const TDib good = Dib24(1, 1, {kGreen});
    const std::string svg = Svg(Emf([&](TEmf& e) {
      e.Raw(EMR_STRETCHDIBITS, StretchDibBits(0, 0, 2, 2, SRCCOPY, bad));
      e.Raw(EMR_BITBLT, BitBlt(false, 0, 0, 2, 2, SRCCOPY, &bad));
      // A good record after the two bad ones: finding its picture at x 5, and no other, shows that
      // a refused bitmap is skipped and the rest of the metafile is still converted.
      e.Raw(EMR_STRETCHDIBITS, StretchDibBits(5, 5, 1, 1, SRCCOPY, good));
    }));
    EXPECT_EQ(Count(svg, "<image"), 1u) << c.Name;
    EXPECT_EQ(ImageAttr(svg, 0, "x"), "5") << c.Name;
  }
}

}  // namespace
}  // namespace tests::metafile
