// EMF+ records inside EMF comments: each scene of a few records and the elements it
// becomes; the dual flag, the object table (brushes, fonts, paths, images, metafile
// images, objects split over records), the world transform, and the limits on what a
// record may make the converter write.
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

// Record types and flags of the scenes.
enum : uint16_t {
  // The record types that the scenes pass to TEmfPlus::Record. Object records are written through
  // TEmfPlus::Object, except in the scene that splits one by hand.
  kFillRects = 0x400A, kDrawRects = 0x400B, kFillPolygon = 0x400C, kFillEllipse = 0x400E, kFillPath = 0x4014,
  kDrawImage = 0x401A, kDrawImagePoints = 0x401B, kDrawString = 0x401C, kSetWorld = 0x402A, kResetWorld = 0x402B,
  kMultiplyWorld = 0x402C, kScaleWorld = 0x402E, kSetPage = 0x4030,
};
// The post-multiply flag of a transform record: its matrix applies before the world
// transform.
constexpr uint16_t kSolid = 0x8000, kShort = 0x4000, kRelative = 0x0800, kPostMultiply = 0x2000;
// Object kinds.
constexpr uint8_t kBrushObject = 1, kPathObject = 3, kImageObject = 5, kFontObject = 6;

// An EMF of 100 x 100 pixels whose one comment holds an EMF+ header and the records.
TBytes PlusEmf(const std::function<void(TEmfPlus&)>& Records, bool Dual = false) {
  TEmf e(Rectl(0, 0, 100, 100));
  TEmfPlus p;
  // The header has to be the first record of the comment. Its dual flag says that the EMF records
  // around the comment draw the same picture, and the converter then leaves shapes and text to
  // them.
  p.Header(Dual);
  Records(p);
  e.Plus(p);
  return e.Bytes();
}

// The first field is a colour when the record has kSolid and the index of a brush object when it
// has not. Records without a brush field, such as DrawRects, can't use this helper.
TBytes FloatRects(uint32_t Brush, std::initializer_list<std::array<float, 4>> Rects) {
  TRaw r;
  r.U32(Brush).U32(static_cast<uint32_t>(Rects.size()));
  for (const auto& q : Rects) r.F32(q[0]).F32(q[1]).F32(q[2]).F32(q[3]);
  return r.B;
}

// The last two values are the move: a point becomes (x * A11 + y * A21 + A31, x * A12 + y * A22 +
// A32).
TBytes Matrix(float A11, float A12, float A21, float A22, float A31, float A32) {
  return TRaw().F32(A11).F32(A12).F32(A21).F32(A22).F32(A31).F32(A32).B;
}

// A path object of float points and their types.
TBytes PathObject(std::initializer_list<std::array<float, 2>> Points, std::initializer_list<uint8_t> Types) {
  TRaw r;
  // Flags of 0 mean absolute points in floats. The type bytes come after all the points, one for
  // each, so both lists must have the same length.
  r.U32(TEmfPlus::kVersion).U32(static_cast<uint32_t>(Points.size())).U32(0);
  for (const auto& p : Points) r.F32(p[0]).F32(p[1]);
  for (uint8_t t : Types) r.U8(t);
  return r.B;
}

TBytes DrawString(uint32_t Brush, float X, float Y, std::u16string_view Text) {
  TRaw r;
  // The second field names a string format object, which the scenes do without. The length counts
  // UTF-16 units, and the text's box is 100 x 30 whatever its length.
  r.U32(Brush).U32(0).U32(static_cast<uint32_t>(Text.size())).F32(X).F32(Y).F32(100).F32(30);
  for (char16_t c : Text) r.U16(c);
  return r.B;
}

// DrawImagePoints to the parallelogram's three corners (upper left, upper right, lower
// left), in single precision.
TBytes ImagePoints(float X0, float Y0, float X1, float Y1, float X2, float Y2) {
  // The source rectangle is 1 x 1 even for larger pictures; the elements expected from it still
  // show the whole picture.
  return TRaw().U32(0).U32(2).F32(0).F32(0).F32(1).F32(1).U32(3).F32(X0).F32(Y0).F32(X1).F32(Y1).F32(X2).F32(Y2).B;
}

struct TPlusScene {
  const char* Name;
  std::function<TBytes()> Make;
  // Compared as it stands, down to the two spaces before a rectangle's fill.
  std::string Body;
};

// The flags decide how a record is read: with kSolid its first field is an ARGB colour instead of
// a brush index, with kShort its coordinates are 16-bit integers instead of floats, and the low
// byte names the path, font or image object. Something missing does not stop the drawing: an
// unknown brush fills with transparent black, and text without a font gets an empty family and a
// size of 1 pixel.
const TPlusScene kPlusScenes[] = {
    {"SolidColourFromTheRecord",
     [] { return PlusEmf([](TEmfPlus& p) { p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{10, 20, 30, 40}})); }); },
     R"(<rect x="10" y="20" width="30" height="40"  fill="#ff0000"/>)"},
    {"HatchBrushAveragesItsColours",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // The mean of black and white is 127.5 in each channel, rounded up to 0x80.
         p.Object(1, kBrushObject, TEmfPlus::HatchBrush(12, 0xFF000000, 0xFFFFFFFF));
         p.Record(kFillRects, kShort, TRaw().U32(1).U32(1).I16(1).I16(2).I16(3).I16(4).B);
       });
     },
     R"(<rect x="1" y="2" width="3" height="4"  fill="#808080"/>)"},
    {"UnknownBrushIsTransparentBlack",
     [] { return PlusEmf([](TEmfPlus& p) { p.Record(kFillRects, 0, FloatRects(7, {{0, 0, 5, 5}})); }); },
     R"(<rect x="0" y="0" width="5" height="5"  fill="#00000000"/>)"},
    {"DrawRectsOutlinesInBlack",
     [] { return PlusEmf([](TEmfPlus& p) { p.Record(kDrawRects, 0, TRaw().U32(1).F32(1).F32(2).F32(3).F32(4).B); }); },
     R"(<rect x="1" y="2" width="3" height="4"  stroke="#000000" fill="none"/>)"},
    {"Ellipse",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // The record gives a box and the element a centre and radii: 10 + 40 / 2 = 30 and 10 + 20
         // / 2 = 20, with radii 20 and 10.
         p.Record(kFillEllipse, kSolid, TRaw().U32(0xFF0000FF).F32(10).F32(10).F32(40).F32(20).B);
       });
     },
     R"(<ellipse cx="30" cy="20" rx="20" ry="10" fill="#0000ff"/>)"},
    {"AxisAlignedPolygonHasCrispEdges",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // All four edges run along an axis, which is what earns the crispEdges style; the
         // triangle in the next scene has slanting edges and goes without it.
         p.Record(kFillPolygon, kSolid | kShort,
                  TRaw().U32(0xFF00FF00).U32(4).I16(10).I16(10).I16(50).I16(10).I16(50).I16(30).I16(10).I16(30).B);
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#00ff00" d="M10 10 50 10 50 30 10 30z "/>)"},
    {"TrianglePolygon",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         p.Record(kFillPolygon, kSolid,
                  TRaw().U32(0xFF00FF00).U32(3).F32(10).F32(10).F32(50).F32(10).F32(30).F32(40).B);
       });
     },
     R"(<path fill="#00ff00" d="M10 10 50 10 30 40z "/>)"},
    {"RelativePolygonPoints",
     [] {
       // Compact integers: 10 and 20 in one byte each, then 300 in two and -5 in one.
       return PlusEmf([](TEmfPlus& p) {
         // A set top bit marks a two-byte number: 0x81 0x2C without that bit is 0x12C, 300. 0x7B
         // is a 7-bit negative number, 123 - 128 = -5. Each point adds to the one before: (10,20),
         // (310,20), (310,15). The closing edge slants, yet the style is still crispEdges, so that
         // edge does not count.
         p.Record(kFillPolygon, kSolid | kRelative,
                  TRaw().U32(0xFF00FF00).U32(3).U8(10).U8(20).U8(0x81).U8(0x2C).U8(0).U8(0).U8(0x7B).B);
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#00ff00" d="M10 20 310 20 310 15z "/>)"},
    {"PathObjectWithTwoFigures",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // Type 0 starts a figure, 1 draws a line, and the bit 0x80 closes the figure. The last
         // point has the curve type 3 without the three points that a curve needs, and it comes
         // out as a line. The second figure ends in z although no point carries the closing bit.
         p.Object(2, kPathObject,
                  PathObject({{0, 0}, {20, 0}, {20, 20}, {50, 50}, {60, 50}}, {0, 1, 0x81, 0, 3}));
         // The low byte, 2, picks the path object stored above, while the field in the record is
         // the fill's colour.
         p.Record(kFillPath, kSolid | 2, TRaw().U32(0xFFFF00FF).B);
       });
     },
     R"(<path style="shape-rendering: crispEdges" fill="#ff00ff" d="M0 0 20 0 20 20z M50 50 60 50z "/>)"},
    {"TextOfAFontObject",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // 12 in unit 3, points, is 12 * 96 / 72 = 16 pixels, and the text moves down by 0.8 of
         // that, 12.8. The style bits 1 and 4 are bold and underline.
         p.Object(3, kFontObject, TEmfPlus::Font(12, 3, 1 | 4, u"Arial"));
         p.Record(kDrawString, kSolid | 3, DrawString(0xFFFF0000, 10, 20, u"Hi & <bye>"));
       });
     },
     R"(<text x="10" y="20" dy="12.8" font-family="Arial" style="font-weight:bold;text-decoration:underline;fill:#ff0000;font-size: 16px">Hi &amp; &lt;bye&gt;</text>)"},
    {"TextWithoutAFont",
     [] { return PlusEmf([](TEmfPlus& p) { p.Record(kDrawString, kSolid | 9, DrawString(0xFF000000, 1, 2, u"x")); }); },
     R"(<text x="1" y="2" dy=".8" font-family="" style="fill:#000000;font-size: 1px">x</text>)"},
    {"FontUnits",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // Pixels, inches, 1/300 inch and millimetres: 10 stays 10, 0.5 * 96 = 48, 150 / 300 * 96
         // = 48 and 25.4 / 25.4 * 96 = 96.
         const std::pair<uint32_t, float> units[] = {{2, 10}, {4, 0.5f}, {5, 150}, {6, 25.4f}};
         uint8_t id = 0;
         for (const auto& [unit, size] : units) {
           p.Object(id, kFontObject, TEmfPlus::Font(size, unit, 2, u"F"));
           // The index moves on after the text is written, so each text uses the font stored just
           // before it.
           p.Record(kDrawString, static_cast<uint16_t>(kSolid | id++), DrawString(0xFF000000, 0, 0, u"a"));
         }
       });
     },
     R"(<text x="0" y="0" dy="8" font-family="F" style="font-style:italic;fill:#000000;font-size: 10px">a</text>)"
     R"(<text x="0" y="0" dy="38.4" font-family="F" style="font-style:italic;fill:#000000;font-size: 48px">a</text>)"
     R"(<text x="0" y="0" dy="38.4" font-family="F" style="font-style:italic;fill:#000000;font-size: 48px">a</text>)"
     R"(<text x="0" y="0" dy="76.8" font-family="F" style="font-style:italic;fill:#000000;font-size: 96px">a</text>)"},
    {"WorldTransformMovesAndScales",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // The rectangle's corner goes to 1 * 2 + 5 = 7 and 1 * 3 + 7 = 10, its size to 20 x 30.
         // The ellipse's centre (5,5) goes to (15,22), with a radius for each axis.
         p.Record(kSetWorld, 0, Matrix(2, 0, 0, 3, 5, 7));
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 10, 10}}));
         p.Record(kFillEllipse, kSolid, TRaw().U32(0xFFFF0000).F32(0).F32(0).F32(10).F32(10).B);
       });
     },
     R"(<rect x="7" y="10" width="20" height="30"  fill="#ff0000"/>)"
     R"(<ellipse cx="15" cy="22" rx="10" ry="15" fill="#ff0000"/>)"},
    {"ResetAfterMultiplyLeavesShapesUntransformed",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         p.Record(kMultiplyWorld, 0, Matrix(2, 0, 0, 2, 10, 10));
         // Reset drops the multiplied matrix with its move as well as its scale, so the rectangle
         // keeps its own numbers.
         p.Record(kResetWorld, 0, {});
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 2, 3, 4}}));
       });
     },
     R"(<rect x="1" y="2" width="3" height="4"  fill="#ff0000"/>)"},
    {"ScaleAfterTheWorldTransform",
     [] {
       // (1,1) moves by 10 to (11,11), then scales to (22,22).
       return PlusEmf([](TEmfPlus& p) {
         p.Record(kSetWorld, 0, Matrix(1, 0, 0, 1, 10, 10));
         p.Record(kScaleWorld, 0, TRaw().F32(2).F32(2).B);
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="22" y="22" width="2" height="2"  fill="#ff0000"/>)"},
    {"PostMultipliedScaleBeforeIt",
     [] {
       // (1,1) scales to (2,2), then moves by 10.
       return PlusEmf([](TEmfPlus& p) {
         p.Record(kSetWorld, 0, Matrix(1, 0, 0, 1, 10, 10));
         p.Record(kScaleWorld, kPostMultiply, TRaw().F32(2).F32(2).B);
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="12" y="12" width="2" height="2"  fill="#ff0000"/>)"},
    {"PostMultipliedMatrixBeforeIt",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         p.Record(kSetWorld, 0, Matrix(1, 0, 0, 1, 10, 10));
         // 1 * 3 + 10 = 13. In the other order it would be (1 + 10) * 3 = 33.
         p.Record(kMultiplyWorld, kPostMultiply, Matrix(3, 0, 0, 3, 0, 0));
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="13" y="13" width="3" height="3"  fill="#ff0000"/>)"},
    {"PageTransformPlaysNoPart",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         // A page scale of 4, with the page unit in the flags, would enlarge the rectangle if it
         // were applied; it must come out as 1 x 1.
         p.Record(kSetPage, 3, TRaw().F32(4).B);
         p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="1" y="1" width="1" height="1"  fill="#ff0000"/>)"},
    {"DualFileLeavesShapesAndTextToTheEmfRecords",
     [] {
       TEmf e(Rectl(0, 0, 100, 100));
       TEmfPlus p;
       // A fill, a polygon and a text, none of which may appear. The EMF rectangle below covers
       // the same place as the fill, so its blue colour and its stroke attributes tell which of
       // the two was drawn.
       p.Header(true).Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
       p.Record(kFillPolygon, kSolid, TRaw().U32(0xFF00FF00).U32(3).F32(1).F32(1).F32(5).F32(1).F32(3).F32(4).B);
       p.Record(kDrawString, kSolid, DrawString(0xFF000000, 1, 2, u"x"));
       e.Plus(p);
       e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(0, 0, 255)).Add(U_EMRRECTANGLE_set(Rectl(1, 1, 2, 2)));
       return e.Bytes();
     },
     R"(<rect x="1" y="1" width="1" height="1" stroke="#00000000" stroke-width="0" fill="#0000ff"/>)"},
    {"ObjectSplitOverRecords",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         const TBytes brush = TEmfPlus::SolidBrush(0xFF123456);
         // The first part with the whole size, the rest in the record that ends it.
         TBytes first = TRaw().U32(static_cast<uint32_t>(brush.size())).B;
         first.insert(first.end(), brush.begin(), brush.begin() + 5);
         // The bit 0x8000 on an object record says that more follows, and such a part starts with
         // the size of the whole object. The closing part has neither the bit nor the size. Both
         // carry the same kind and index, 0x104 in the low bits.
         p.Record(0x4008, static_cast<uint16_t>(0x8000 | kBrushObject << 8 | 4), first);
         p.Record(0x4008, static_cast<uint16_t>(kBrushObject << 8 | 4), TBytes(brush.begin() + 5, brush.end()));
         p.Record(kFillRects, 0, FloatRects(4, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="1" y="1" width="1" height="1"  fill="#123456"/>)"},
    {"ObjectReplacedByAnotherKind",
     [] {
       return PlusEmf([](TEmfPlus& p) {
         p.Object(5, kBrushObject, TEmfPlus::SolidBrush(0xFF00FF00));
         // Taking the slot for another kind drops the brush. The fill must then act as with an
         // unknown brush, not go back to the green one stored before.
         p.Object(5, 4, TRaw().U32(TEmfPlus::kVersion).U32(0).B);  // a region
         p.Record(kFillRects, 0, FloatRects(5, {{1, 1, 1, 1}}));
       });
     },
     R"(<rect x="1" y="1" width="1" height="1"  fill="#00000000"/>)"},
};

class PlusScenes : public ::testing::TestWithParam<TPlusScene> {};

TEST_P(PlusScenes, BecomeTheseElements) {
  const std::string svg = Svg(GetParam().Make());
  EXPECT_EQ(Body(svg), GetParam().Body);
  EXPECT_EQ(XmlProblems(svg), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlusScenes, ::testing::ValuesIn(kPlusScenes),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- images ---

// A picture file of W x H pixels, each the colour the function gives.
TBytes PngOf(int32_t W, int32_t H, const std::function<uint32_t(int32_t, int32_t)>& Color) {
  // 32 bits a pixel leave room for the alpha in the ARGB values that the function gives.
  vyk::THtBitmapData b(W, H, 32);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) b.SetPixel(x, y, Color(x, y));
  vyk::THtBytes png;
  vyk::tests::TPDFTestImageConverter().EncodePNG(b, png);
  return png;
}

TEST(EmfPlusImages, PictureDrawnToABoxAndToPoints) {
  const TBytes png = PngOf(2, 2, [](int32_t, int32_t) { return 0xFFFF0000; });
  const std::string svg = Svg(PlusEmf([&](TEmfPlus& p) {
    p.Object(0, kImageObject, TEmfPlus::PictureImage(png));
    // The move by 5 must reach both kinds of image record: the box at (10,20) lands at (15,25),
    // and the one given by points at (5,5).
    p.Record(kSetWorld, 0, Matrix(1, 0, 0, 1, 5, 5));
    p.Record(kDrawImage, 0, TRaw().U32(0).U32(2).F32(0).F32(0).F32(2).F32(2).F32(10).F32(20).F32(30).F32(40).B);
    // With three corners the size comes from their distances: 50 to the upper right one and 25 to
    // the lower left one.
    p.Record(kDrawImagePoints, 0, ImagePoints(0, 0, 50, 0, 0, 25));
  }));
  const std::string uri = "xlink:href=\"data:image/png;base64,";
  // The same base64 text twice: the picture's file is embedded byte for byte, not decoded and
  // encoded again.
  EXPECT_EQ(Body(svg), "<image x=\"15\" y=\"25\" width=\"30\" height=\"40\" preserveAspectRatio=\"none\" " + uri +
                           Base64(png) + "\"/><image x=\"5\" y=\"5\" width=\"50\" height=\"25\" "
                           "preserveAspectRatio=\"none\" " + uri + Base64(png) + "\"/>");
}

// A picture's media type comes from its bytes, whatever they hold; bytes of no
// picture format draw no image.
TEST(EmfPlusImages, MediaTypeComesFromThePictureBytes) {
  // Apart from the png, the files are just the first bytes of their formats and could not be
  // decoded, so the media type has to come from the signature alone.
  const struct {
    const char* Name;
    TBytes File;
    const char* MediaType;  // null: no image
  } cases[] = {
      {"png", PngOf(1, 1, [](int32_t, int32_t) { return 0xFF0000FF; }), "image/png"},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0}, "image/jpeg"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "image/gif"},
      {"bmp", {'B', 'M', 0x3A, 0, 0, 0, 0, 0}, "image/bmp"},
      {"tiff", {'I', 'I', 0x2A, 0, 8, 0, 0, 0}, "image/tiff"},
      {"unknown", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, nullptr},
  };
  for (const auto& c : cases) {
    const std::string body = Body(Svg(PlusEmf([&](TEmfPlus& p) {
      p.Object(0, kImageObject, TEmfPlus::PictureImage(c.File));
      p.Record(kDrawImagePoints, 0, ImagePoints(0, 0, 4, 0, 0, 4));
    })));
    if (!c.MediaType) {
      // Bytes of no known format leave the body empty; there must be no image element with a
      // guessed type either.
      EXPECT_EQ(body, "") << c.Name;
      continue;
    }
    EXPECT_EQ(body, "<image x=\"0\" y=\"0\" width=\"4\" height=\"4\" preserveAspectRatio=\"none\" xlink:href=\"data:" +
                        std::string(c.MediaType) + ";base64," + Base64(c.File) + "\"/>")
        << c.Name;
  }
}

TEST(EmfPlusImages, MetafileImageBecomesAMovedAndScaledGroup) {
  TEmf inner(Rectl(0, 0, 200, 100));
  inner.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 200, 100)));
  // The inner metafile is converted alone first. The group below must hold exactly this text,
  // which shows that the scaling is done by the group and not in the inner coordinates.
  const std::string innerBody = Body(Svg(inner.Bytes()));
  ASSERT_FALSE(innerBody.empty());
  const std::string svg = Svg(PlusEmf([&](TEmfPlus& p) {
    p.Object(1, kImageObject, TEmfPlus::MetafileImage(inner.Bytes()));
    // The corners span 100 x 50 for a metafile of 200 x 100, hence the scale of .5 on both axes;
    // the first corner becomes the move.
    p.Record(kDrawImagePoints, 1, ImagePoints(10, 20, 110, 20, 10, 70));
  }));
  EXPECT_EQ(Body(svg), "<g transform=\"translate(10, 20) scale(.5, .5)\">" + innerBody + "</g>");
  EXPECT_EQ(XmlProblems(svg), "");
}

TEST(EmfPlusImages, RawPixelsBecomeAPngThroughTheImageConverter) {
  // 2 x 1 pixels: 32-bit ARGB (opaque blue, half-transparent red) and an indexed
  // one (palette green and white).
  const TBytes argb = TRaw().U32(0xFF0000FF).U32(0x80FF0000).B;
  // 0x40 is 01000000 in binary and the leftmost pixel is the top bit, so the row reads index 0,
  // then 1: green, then white. The other three bytes fill the row up to 4.
  const TBytes indexed = TRaw().U8(0x40).U8(0).U8(0).U8(0).B;  // 1 bit a pixel: 0, 1
  const TBytes emf = PlusEmf([&](TEmfPlus& p) {
    // The third number is the length of a row in bytes: 2 pixels of 4 bytes here, and 4 for the
    // indexed image below.
    p.Object(0, kImageObject, TEmfPlus::PixelImage(2, 1, 8, 0x0026200A, argb));
    p.Object(1, kImageObject, TEmfPlus::PixelImage(2, 1, 4, 0x00030101, indexed, {0xFF00FF00, 0xFFFFFFFF}));
    p.Record(kDrawImagePoints, 0, ImagePoints(0, 0, 2, 0, 0, 1));
    p.Record(kDrawImagePoints, 1, ImagePoints(0, 0, 2, 0, 0, 1));
  });
  {
    // The block ends this scope before the next one installs a converter, so the same metafile is
    // converted first without one and then with one.
    const vyk::tests::TPDFTestImageConverter::TNoneScope none;
    EXPECT_EQ(Body(Svg(emf)), "") << "without an image converter raw pixels draw nothing";
  }
  vyk::tests::TPDFTestImageConverter::TScope converter;
  const std::string svg = Svg(emf);
  const auto first = Picture(svg, 0), second = Picture(svg, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(first->GetPixel(1, 0), 0x80FF0000u);
  // The alpha is forced to full before comparing, as this part is about the palette's colours; the
  // first image checks alpha itself with its half-transparent red.
  EXPECT_EQ(second->GetPixel(0, 0) | 0xFF000000, 0xFF00FF00u);
  EXPECT_EQ(second->GetPixel(1, 0) | 0xFF000000, 0xFFFFFFFFu);
}

TEST(EmfPlusImages, ImagesSwitchOffTheEmfBitmapRecords) {
  // A dual file: its EMF rectangle is drawn, its EMF+ fill is not, and once the EMF+
  // image is drawn the EMF bitmap that repeats it is passed over.
  vyk::tests::TPDFTestImageConverter::TScope converter;
  TEmf e(Rectl(0, 0, 100, 100));
  TEmfPlus p;
  p.Header(true).Object(0, kImageObject, TEmfPlus::PictureImage(PngOf(1, 1, [](int32_t, int32_t) { return 0xFF00FF00; })));
  p.Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
  p.Record(kDrawImagePoints, 0, ImagePoints(0, 0, 10, 0, 0, 10));
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(0, 0, 255)).Add(U_EMRRECTANGLE_set(Rectl(1, 1, 2, 2)));
  e.Plus(p);
  // This record comes after the comment, when the EMF+ image has already been drawn. A converter
  // is installed for the test, so the lack of one can't be the reason that the bitmap is missing.
  e.Raw(81, StretchDibBits(20, 20, 10, 10, 0x00CC0020, Dib24(1, 1, {0x0000FF})));
  const std::string body = Body(Svg(e.Bytes()));
  // One rectangle is the blue one of the EMF records; a second would be the fill that the dual
  // flag leaves out.
  EXPECT_EQ(Count(body, "<rect"), 1u) << body;
  EXPECT_EQ(Count(body, "<image"), 1u) << body;
  EXPECT_NE(body.find("<image x=\"0\" y=\"0\" width=\"10\" height=\"10\""), std::string::npos) << body;
}

// --- limits ---

TEST(EmfPlusLimits, ZeroLengthRecordEmptiesThePicture) {
  TEmf e(Rectl(0, 0, 100, 100));
  TEmfPlus p;
  p.Header(false).Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
  TBytes comment = p.Comment();
  // The bytes are a FillRects type, the solid flag and a size of 4, low byte first. An EMF+
  // record's head alone has 12 bytes.
  comment.insert(comment.end(), {0x0A, 0x40, 0, 0x80, 4, 0, 0, 0});  // a record of size 4
  // The comment's length field does not count its own 4 bytes. It must take in the added record,
  // or the reader would stop before reaching it.
  PutU32(comment, 0, static_cast<uint32_t>(comment.size() - 4));
  e.Raw(70, comment);
  // The valid fill in front of the bad record is lost too, as with a zero-length EMF record.
  EXPECT_EQ(Svg(e.Bytes()), "");
}

TEST(EmfPlusLimits, RecordPastItsCommentEndsThePicture) {
  TEmf e(Rectl(0, 0, 100, 100));
  TEmfPlus p;
  p.Header(false).Record(kFillRects, kSolid, FloatRects(0xFFFF0000, {{1, 1, 1, 1}}));
  p.Record(kFillRects, kSolid, FloatRects(0xFF00FF00, {{2, 2, 2, 2}}));
  TBytes comment = p.Comment();
  // The last record has 12 bytes of head and 24 of data, 36 in all or 28 + 8, and its size field
  // lies 4 bytes in. The comment's own length is left correct.
  PutU32(comment, comment.size() - 28 - 8 + 4, 4000);  // the last record's size
  e.Raw(70, comment);
  e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(0, 0, 255)).Add(U_EMRRECTANGLE_set(Rectl(1, 1, 2, 2)));
  // The first fill stays. The blue rectangle is missing although it stands in a sound EMF record
  // after the comment: the overrun ends the whole picture, not just the EMF+ part.
  EXPECT_EQ(Body(Svg(e.Bytes())), R"(<rect x="1" y="1" width="1" height="1"  fill="#ff0000"/>)");
}

TEST(EmfPlusLimits, NestedMetafilesStopAtFourLevels) {
  // Each level draws a red box and the level inside it.
  TBytes level = [] {
    // The innermost metafile, a red box with nothing nested inside it.
    TEmf e(Rectl(0, 0, 100, 100));
    e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
    return e.Bytes();
  }();
  // Eight wrappings around the innermost metafile make nine levels, well beyond the four that may
  // be nested.
  for (int i = 0; i < 8; ++i) {
    TEmf e(Rectl(0, 0, 100, 100));
    TEmfPlus p;
    p.Header(false).Object(0, kImageObject, TEmfPlus::MetafileImage(level));
    // The corners span the inner picture's own 100 x 100, so nesting changes no sizes.
    p.Record(kDrawImagePoints, 0, ImagePoints(0, 0, 100, 0, 0, 100));
    e.Add(U_EMRSELECTOBJECT_set(U_NULL_PEN)).Brush(1, Rgb(255, 0, 0)).Add(U_EMRRECTANGLE_set(Rectl(0, 0, 10, 10)));
    e.Plus(p);
    level = e.Bytes();
  }
  const std::string body = Body(Svg(level));
  EXPECT_EQ(Count(body, "<g transform"), 4u);
  // One box of the outermost picture and one for each of the four groups inside it; the levels
  // below that draw nothing.
  EXPECT_EQ(Count(body, "<rect"), 5u);
}

TEST(EmfPlusLimits, StoredPathDrawnAgainStopsAtTheOutputBudget) {
  // A path of 1000 points filled from records of 16 bytes each: every fill writes the
  // whole path, so the fills stop long before the records end.
  constexpr int kFills = 3000;
  const TBytes emf = PlusEmf([](TEmfPlus& p) {
    TRaw path;
    path.U32(TEmfPlus::kVersion).U32(1000).U32(0);
    // 7 and 1000 share no factor, so the 1000 x values all differ, and the fractions make each
    // point longer to write.
    for (int i = 0; i < 1000; ++i) path.F32(static_cast<float>(i * 7 % 1000) + 0.123f).F32(static_cast<float>(i) + 0.5f);
    for (int i = 0; i < 1000; ++i) path.U8(i == 0 ? 0 : 1);
    p.Object(0, kPathObject, path.B);
    // Index 0 is in the low byte of the flags, so each record names the same stored path and adds
    // just its head and a colour to the input.
    for (int i = 0; i < kFills; ++i) p.Record(kFillPath, kSolid, TRaw().U32(0xFFFF0000).B);
  });
  const std::string svg = Svg(emf);
  const size_t fills = Count(svg, "<path");
  // The lower limit matters as well: a stored path may be drawn again a fair number of times
  // before the budget cuts it off.
  EXPECT_GT(fills, 10u);
  EXPECT_LT(fills, kFills / 2u);
  // The allowance is 64 KB plus 64 bytes for each byte of input, with 1024 to spare for what
  // surrounds the drawing. The metafile has about 57 KB, so the limit is near 3.7 MB, while 3000
  // fills at thousands of bytes each would go far beyond it.
  EXPECT_LE(svg.size(), 65536 + 64 * emf.size() + 1024);
}

}  // namespace
}  // namespace tests::metafile
