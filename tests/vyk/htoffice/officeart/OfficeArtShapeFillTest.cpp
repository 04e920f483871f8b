// A binary Office drawing's shape: fill colours and opacity, shade gradients, the picture
// fill and pib pictures, outlines and borders, box shadows, metafile crops, the preset
// table and preset SVG, custom geometry, and WordArt lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/DataUriPicture.h"
#include "tests/vyk/htoffice/pict/PictBuilder.h"
#include "tests/vyk/htoffice/pict/PictTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htoffice/GdiTextWidth.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/PictHtml.h"
#include "vyk/htoffice/drawing/PictureVariants.h"
#include "vyk/htoffice/officeart/OfficeArtPicture.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TOfficeArtShape;
using S = TOfficeArtShape;

class TDocument : public vyk::THtOfficeDocument {
 protected:
  void ParseDocument() override {}
};

class TOwner : public vyk::TOfficeObject, public vyk::IOfficeArtPictures {
 public:
  TDocument Document;
  std::vector<vyk::TOfficeArtPicture> Pictures;
  // Scheme colour 2 is blue, stored red first.
  uint32_t GetColor(int32_t Value) override { return Value == 0x02000000 ? 0xFF0000u : static_cast<uint32_t>(Value); }
  vyk::THtOfficeDocument* GetDocument() override { return &Document; }
  const vyk::TOfficeArtPicture* GetOfficeArtPicture(int32_t Index) override {
    return Index >= 0 && Index < static_cast<int32_t>(Pictures.size()) ? &Pictures[static_cast<size_t>(Index)] : nullptr;
  }
};

std::unique_ptr<TOfficeArtShape> MakeShape(TOwner& Owner, int32_t Type = 1,
                                           vyk::TOfficeArtOwnerKind Kind = vyk::TOfficeArtOwnerKind::okPowerPoint) {
  auto shape = std::make_unique<TOfficeArtShape>(&Owner, Kind);
  shape->ShapeId = 3;
  shape->ShapeType = Type;
  shape->Anchor = {10, 20, 110, 70};
  return shape;
}

void Set(TOfficeArtShape& Shape, uint16_t Id, uint32_t Value, std::vector<uint8_t> Complex = {}) {
  Shape.Properties.push_back({Id, static_cast<int32_t>(Value), std::move(Complex)});
}

std::string Html(TOfficeArtShape& Shape, TOwner& Owner) {
  int32_t counter = 0;
  return platform::StringToUtf8(Shape.AsHTML(&Owner, &counter, u"position:absolute;"));
}

// A 2 x 1 PNG picture: a red pixel, then a blue one; none without an image converter.
vyk::THtBytes RedBluePng() {
  const auto converter = vyk::THtDocumentConverter::ImageConverter();
  vyk::THtBitmapData bitmap(2, 1, 24);
  bitmap.SetPixel(0, 0, 0xFF0000);
  bitmap.SetPixel(1, 0, 0x0000FF);
  vyk::THtBytes png;
  if (!converter || !converter->EncodePNG(bitmap, png)) png.clear();
  return png;
}

bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

std::string U8(const String& S) { return platform::StringToUtf8(S); }

// An IMsoArray: count, allocated count, element size, then the elements.
std::vector<uint8_t> Array(uint16_t ElementSize, const std::vector<int32_t>& Items, int32_t PerElement) {
  std::vector<uint8_t> b;
  const uint16_t count = static_cast<uint16_t>(Items.size() / static_cast<size_t>(PerElement));
  for (uint16_t v : {count, count, ElementSize}) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  const int32_t bytes = ElementSize == 0xFFF0 ? 2 : ElementSize / PerElement;
  for (int32_t item : Items)
    for (int32_t i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(item) >> (8 * i)));
  return b;
}

TEST(OfficeArtShapeFill, FillColours) {
  TOwner owner;
  auto shape = MakeShape(owner);
  Set(*shape, S::kFillColor, 0x0000FF);
  EXPECT_EQ(U8(shape->FillColorText(&owner)), "#ff0000");
  Set(*shape, S::kFillOpacity, 0x8000);
  EXPECT_EQ(U8(shape->FillColorText(&owner)), "#ff000080");
  // A scheme colour asks the owner with its index in the top byte.
  auto scheme = MakeShape(owner);
  Set(*scheme, S::kFillColor, 0x08000002);
  EXPECT_EQ(U8(scheme->FillColorText(&owner)), "#0000ff");
  auto none = MakeShape(owner);
  Set(*none, S::kFillColor, 0xFF000000);
  EXPECT_EQ(U8(none->FillColorText(&owner)), "");
  // With the fill the otherwise empty shape shows its div and background.
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, " background: #ff000080;")) << html;
  // A fill for the fill rectangle: left out on a placed shape, drawn on the background
  // shape whose box is that rectangle.
  Set(*shape, S::kFillBooleans, 0x00120012);
  EXPECT_FALSE(Has(Html(*shape, owner), "background")) << Html(*shape, owner);
  shape->Anchor = {};
  Set(*shape, S::kFillRectRight, 9144000);
  Set(*shape, S::kFillRectBottom, 6858000);
  EXPECT_TRUE(Has(Html(*shape, owner), " background: #ff000080; left: 0px; top: 0px; width: 960px; height: 720px;"))
      << Html(*shape, owner);
}

TEST(OfficeArtShapeFill, Gradients) {
  TOwner owner;
  struct TCase {
    int32_t FillType;
    int32_t Focus;  // -1: absent
    int64_t Angle;  // -1: absent
    const char* Gradient;
  };
  const TCase cases[] = {
      {7, 50, -1, "linear-gradient(to bottom,#ff0000 0%, #0000ff 50%,#ff0000 100%)"},
      {7, -1, -1, "linear-gradient(to bottom,#ff0000 0%, #0000ff 100%)"},
      {7, -1, 90 * 65536, "linear-gradient(90deg,#ff0000 0%, #0000ff 100%)"},
      {7, -1, -90 * 65536, "linear-gradient(270deg,#ff0000 0%, #0000ff 100%)"},
      {4, 50, -1, "#ff0000"},
  };
  for (const TCase& c : cases) {
    auto shape = MakeShape(owner);
    Set(*shape, S::kFillType, static_cast<uint32_t>(c.FillType));
    Set(*shape, S::kFillBackColor, 0xFF0000);
    if (c.Focus >= 0) Set(*shape, S::kFillFocus, static_cast<uint32_t>(c.Focus));
    if (c.Angle != -1) Set(*shape, S::kFillAngle, static_cast<uint32_t>(c.Angle));
    EXPECT_EQ(U8(shape->GradientFill(u"#ff0000")), c.Gradient) << c.FillType << " " << c.Focus;
  }
  auto plain = MakeShape(owner);
  Set(*plain, S::kFillType, 7);
  EXPECT_EQ(U8(plain->GradientFill(u"#ff0000")), "linear-gradient(to bottom,#ff0000 0%, #ffffff00 100%)");
}

TEST(OfficeArtShapeFill, GradientsInSvgGeometry) {
  EXPECT_EQ(U8(vyk::GradientPaintServer(u"linear-gradient(to bottom,#ff0000 0%, #ffffff00 50%,#ff0000 100%)", u"g")),
            "<linearGradient id=\"g\" x1=\".5\" y1=\"0\" x2=\".5\" y2=\"1\"><stop offset=\"0%\" "
            "stop-color=\"#ff0000\"/><stop offset=\"50%\" stop-color=\"#ffffff\" stop-opacity=\"0\"/><stop "
            "offset=\"100%\" stop-color=\"#ff0000\"/></linearGradient>");
  EXPECT_TRUE(Has(U8(vyk::GradientPaintServer(u"linear-gradient(90deg,#ff0000 0%, #0000ff 100%)", u"g")),
                  "x1=\"0\" y1=\".5\" x2=\"1\" y2=\".5\""));
  EXPECT_EQ(U8(vyk::GradientPaintServer(u"#ff0000", u"g")), "");
  EXPECT_EQ(U8(vyk::GradientPaintServer(u"linear-gradient(to bottom,red 0%)", u"g")), "");
  // Preset and custom geometry take it as a paint server, not as a fill attribute.
  TOwner owner;
  auto preset = MakeShape(owner, 4);
  Set(*preset, S::kFillColor, 0x0000FF);
  Set(*preset, S::kFillType, 7);
  const std::string svg = Html(*preset, owner);
  EXPECT_TRUE(Has(svg, "<linearGradient")) << svg;
  EXPECT_FALSE(Has(svg, "fill=\"linear-gradient")) << svg;
  auto custom = MakeShape(owner, 0);
  Set(*custom, S::kFillColor, 0x0000FF);
  Set(*custom, S::kFillType, 7);
  Set(*custom, S::kPVertices, 0, Array(8, {0, 0, 21600, 0, 21600, 21600}, 2));
  const std::string path = Html(*custom, owner);
  EXPECT_TRUE(Has(path, "<defs><linearGradient id=\"oag1\"")) << path;
  EXPECT_TRUE(Has(path, "fill=\"url(#oag1)\"")) << path;
}

TEST(OfficeArtShapeFill, ShadeColours) {
  TOwner owner;
  auto shape = MakeShape(owner);
  // Black at 0 and white at 1.
  const std::vector<uint8_t> blackToWhite = {2, 0, 2, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0};
  String css;
  EXPECT_TRUE(shape->ShadeColorsGradient(css, {S::kFillShadeColors, 0, blackToWhite}));
  EXPECT_EQ(U8(css), "linear-gradient(to bottom, #000000 0%,#ffffff 100%)");
  std::vector<uint8_t> shortArray = blackToWhite;
  shortArray.pop_back();
  EXPECT_FALSE(shape->ShadeColorsGradient(css, {S::kFillShadeColors, 0, shortArray}));
  EXPECT_EQ(U8(css), "");
  // Colours red first in the file.
  const std::vector<uint8_t> blue = {1, 0, 1, 0, 8, 0, 0, 0, 0xFF, 0, 0, 0x80, 0, 0};
  EXPECT_TRUE(shape->ShadeColorsGradient(css, {S::kFillShadeColors, 0, blue}));
  EXPECT_EQ(U8(css), "linear-gradient(to bottom, #0000ff 50%)");
  Set(*shape, S::kFillShadeColors, 0, blackToWhite);
  EXPECT_EQ(U8(shape->GradientFill(u"#ff0000")), "linear-gradient(to bottom, #000000 0%,#ffffff 100%)");
}

TEST(OfficeArtShapeFill, OutlinesAndBorders) {
  TOwner owner;
  // A Word rectangle without line properties: 1px solid black whatever its width.
  auto word = MakeShape(owner, 1, vyk::TOfficeArtOwnerKind::okWord);
  Set(*word, S::kLineWidth, 9525 * 4);
  EXPECT_TRUE(Has(Html(*word, owner), " border: solid black 1px;")) << Html(*word, owner);
  // PowerPoint without line properties and without geometry booleans: none.
  auto ppt = MakeShape(owner);
  ppt->Text = u"x";
  EXPECT_FALSE(Has(Html(*ppt, owner), "border")) << Html(*ppt, owner);
  struct TCase {
    int32_t Dashing;
    const char* Border;
  };
  const TCase cases[] = {{0, "solid"}, {1, "dashed"}, {2, "dotted"}, {5, "dotted"}, {10, "dashed"}, {11, "solid"}};
  for (const TCase& c : cases) {
    auto shape = MakeShape(owner);
    Set(*shape, S::kLineColor, 0x00FF00);
    Set(*shape, S::kLineWidth, 19050);
    Set(*shape, S::kLineDashing, static_cast<uint32_t>(c.Dashing));
    const std::string html = Html(*shape, owner);
    const std::string side = std::string(c.Border) + " #00ff00 2px;";
    EXPECT_TRUE(Has(html, "border-top: " + side + "border-left: " + side + "border-bottom: " + side +
                              "border-right: " + side))
        << c.Dashing << ": " << html;
  }
  // fLine cleared with its use bit: no line.
  auto noLine = MakeShape(owner);
  Set(*noLine, S::kLineColor, 0x00FF00);
  Set(*noLine, S::kLineBooleans, 0x00080000);
  noLine->Text = u"x";
  EXPECT_FALSE(Has(Html(*noLine, owner), "border")) << Html(*noLine, owner);
  // fLineOK cleared in the geometry booleans wins over everything.
  auto notOk = MakeShape(owner, 1, vyk::TOfficeArtOwnerKind::okWord);
  Set(*notOk, S::kGeometryBooleans, 0x00080000);
  Set(*notOk, S::kLineColor, 0x00FF00);
  notOk->Text = u"x";
  EXPECT_FALSE(Has(Html(*notOk, owner), "border")) << Html(*notOk, owner);
}

TEST(OfficeArtShapeFill, BoxShadows) {
  TOwner owner;
  struct TCase {
    int64_t Booleans;  // -1: absent
    bool Drawn;
  };
  const TCase cases[] = {{0, true}, {0x00020000, false}, {0x00020002, true}, {-1, false}};
  for (const TCase& c : cases) {
    auto shape = MakeShape(owner);
    shape->Text = u"x";
    Set(*shape, S::kShadowColor, 0x808080);
    Set(*shape, S::kShadowOffsetY, 9525 * 3 + 9000);
    if (c.Booleans >= 0) Set(*shape, S::kShadowBooleans, static_cast<uint32_t>(c.Booleans));
    const std::string html = Html(*shape, owner);
    EXPECT_EQ(Has(html, "box-shadow: 2px 3px 2px #808080;"), c.Drawn) << c.Booleans << ": " << html;
  }
  auto faint = MakeShape(owner);
  faint->Text = u"x";
  Set(*faint, S::kShadowColor, 0x808080);
  Set(*faint, S::kShadowOpacity, 0x8000);
  Set(*faint, S::kShadowBooleans, 0);
  EXPECT_TRUE(Has(Html(*faint, owner), "box-shadow: 2px 2px 2px #80808080;")) << Html(*faint, owner);
}

TEST(OfficeArtShapeFill, PibPicturesAndPictureFill) {
  TOwner owner;
  owner.Pictures.push_back({{1, 2, 3}, u"PNG", 0, 0});
  owner.Pictures.push_back({{}, u"PNG", 0, 0});
  auto shape = MakeShape(owner, 75);
  Set(*shape, S::kPib, 1);
  Set(*shape, S::kPib, 2);  // no bytes: left out
  Set(*shape, S::kPib, 9);  // outside the store
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "<img alt=\"\" data-index=\"0\" style=\"position: absolute;left: 0px; top: 0px; \" "
                        "src=\"data:image/PNG;base64,AQID\" loading=\"lazy\" width=\"100\"/>"))
      << html;
  EXPECT_FALSE(Has(html, "data-index=\"1\"")) << html;
  // Linked pictures: the document's prefix and the index, encoded.
  owner.Document.EmbedImages = false;
  owner.Document.ImageUrlPrefix = u"pics/\"x";
  EXPECT_TRUE(Has(Html(*shape, owner), "src=\"pics/&quot;x0\"")) << Html(*shape, owner);
  // Without pictures the raster picture is not written.
  owner.Document.Images = false;
  EXPECT_FALSE(Has(Html(*shape, owner), "<img")) << Html(*shape, owner);
  owner.Document.Images = true;
  owner.Document.EmbedImages = true;

  auto filled = MakeShape(owner);
  Set(*filled, S::kFillColor, 0x0000FF);
  Set(*filled, S::kFillBlip, 1);
  const std::string fill = Html(*filled, owner);
  EXPECT_TRUE(Has(fill, "<div style=\"position: absolute;overflow:hidden;left: 10px; top: 20px; width: 100px; "
                        "height: 50px;\"><img alt=\"\" style=\"position: absolute;\" "
                        "src=\"data:image/PNG;base64,AQID\" width=\"100%\"/></div><div shape-id=\"3\""))
      << fill;
  // The picture replaces the colour.
  EXPECT_FALSE(Has(fill, "background")) << fill;
}

// An owner whose pictures many shapes show keeps their URLs: each picture is encoded once
// for each transparent colour and way of writing pictures, pib pictures and picture
// fills alike.
TEST(OfficeArtShapeFill, PictureUrlsComeFromTheOwnersCache) {
  class TCachingOwner : public TOwner {
   public:
    vyk::TOfficeArtPictureUrls Urls;
    vyk::TOfficeArtPictureUrls* PictureUrls() override { return &Urls; }
  } owner;
  owner.Pictures.push_back({{1, 2, 3}, u"PNG", 0, 0});
  auto first = MakeShape(owner, 75);
  Set(*first, S::kPib, 1);
  EXPECT_TRUE(Has(Html(*first, owner), "src=\"data:image/PNG;base64,AQID\"")) << Html(*first, owner);
  ASSERT_EQ(owner.Urls.size(), 1u);
  EXPECT_EQ(U8(owner.Urls.begin()->second), "data:image/PNG;base64,AQID");
  // A kept URL is written as it is, not made again.
  owner.Urls.begin()->second = u"data:image/PNG;base64,KEPT";
  auto second = MakeShape(owner, 75);
  Set(*second, S::kPib, 1);
  EXPECT_TRUE(Has(Html(*second, owner), "src=\"data:image/PNG;base64,KEPT\"")) << Html(*second, owner);
  auto filled = MakeShape(owner);
  Set(*filled, S::kFillBlip, 1);
  EXPECT_TRUE(Has(Html(*filled, owner), "src=\"data:image/PNG;base64,KEPT\" width=\"100%\"")) << Html(*filled, owner);
  // Another transparent colour, or linked pictures, are other entries.
  Set(*second, S::kPictureTransparent, 0xFFFFFF);
  EXPECT_TRUE(Has(Html(*second, owner), "base64,AQID")) << Html(*second, owner);
  owner.Document.EmbedImages = false;
  owner.Document.ImageUrlPrefix = u"pics/";
  EXPECT_TRUE(Has(Html(*first, owner), "src=\"pics/0\"")) << Html(*first, owner);
  EXPECT_EQ(owner.Urls.size(), 3u);
}

// pictureTransparent is stored red first, the form the image converter takes: of a red
// and a blue pixel only the one of that colour goes.
TEST(OfficeArtShapeFill, PictureTransparentMakesOnlyThatColourTransparent) {
  class TConvertingOwner : public TOwner {
   public:
    void MakeTransparent(vyk::THtBytes& Data, String& Ext, uint32_t Color) override {
      Document.MakeTransparent(Data, Ext, Color);
    }
  };
  const vyk::THtBytes png = RedBluePng();
  ASSERT_FALSE(png.empty());
  struct TCase {
    uint32_t Key;
    int Gone;
  };
  for (const TCase& c : {TCase{0x0000FF, 0}, TCase{0xFF0000, 1}}) {
    TConvertingOwner owner;
    owner.Pictures.push_back({png, u"PNG", 0, 0});
    auto shape = MakeShape(owner, 75);
    Set(*shape, S::kPib, 1);
    Set(*shape, S::kPictureTransparent, c.Key);
    const std::string html = Html(*shape, owner);
    const std::unique_ptr<vyk::THtBitmapData> pixels = FirstDataUriPng(html);
    ASSERT_TRUE(pixels) << html;
    const uint32_t opaque[2] = {0xFFFF0000u, 0xFF0000FFu};
    for (int x = 0; x < 2; ++x) {
      if (x == c.Gone)
        EXPECT_EQ(pixels->GetPixel(x, 0) >> 24, 0u) << c.Key << " " << x;
      else
        EXPECT_EQ(pixels->GetPixel(x, 0), opaque[x]) << c.Key << " " << x;
    }
  }
}

// A PICT picture of one opaque 8 x 1 pixel map: red, blue, blue, then red.
vyk::TOfficeArtPicture RedBluePict() {
  tests::pict::TPictBuilder pict(0, 0, 10, 10);
  tests::pict::TPictBuilder::TPixMap map;
  map.Width = 8, map.Height = 1, map.RowBytes = 8;
  map.Palette = {0xFF0000, 0x0000FF};
  map.Rows = {{0, 1, 1, 0, 0, 0, 0, 0}};
  pict.Bitmap(map).End();
  return {vyk::THtBytes(pict.Bytes.begin(), pict.Bytes.end()), u"PICT", 0, 0};
}

// Linked, a PICT picture's opaque pixel maps are variants named by the picture's index
// and the map's ordinal, uncompressed bitmaps made once for every shape that shows
// them; embedded, they stay inline PNG.
TEST(OfficeArtShapeFill, LinkedPictPixelMapsAreBitmapsByName) {
  class TVariantOwner : public TOwner {
   public:
    vyk::TPictureVariants Variants;
    vyk::TPictureVariants* PictureVariants() override { return &Variants; }
  } owner;
  const tests::pict::TConverterScope converter;
  owner.Pictures.push_back(RedBluePict());
  owner.Document.EmbedImages = false;
  owner.Document.ImageUrlPrefix = u"pics/";
  auto framed = MakeShape(owner, 75);
  Set(*framed, S::kPib, 1);
  auto filled = MakeShape(owner);
  Set(*filled, S::kFillBlip, 1);
  Set(*filled, S::kFillType, 3);
  EXPECT_TRUE(Has(Html(*framed, owner), "xlink:href=\"pics/0~pict-0\"")) << Html(*framed, owner);
  EXPECT_TRUE(Has(Html(*filled, owner), "xlink:href=\"pics/0~pict-0\"")) << Html(*filled, owner);
  EXPECT_EQ(owner.Variants.Count(), 1u);
  const vyk::TPictureVariant* variant = owner.Variants.Find(u"0~pict-0");
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->Kind, u"BMP");
  const std::unique_ptr<vyk::THtBitmapData> pixels = vyk::DecodeBitmapData(variant->Bytes);
  ASSERT_TRUE(pixels);
  pixels->Convertto32(nullptr);
  EXPECT_EQ(pixels->Width(), 8);
  EXPECT_EQ(pixels->GetPixel(0, 0) | 0xFF000000u, 0xFFFF0000u);
  EXPECT_EQ(pixels->GetPixel(1, 0) | 0xFF000000u, 0xFF0000FFu);
  owner.Document.EmbedImages = true;
  EXPECT_TRUE(Has(Html(*framed, owner), "xlink:href=\"data:image/png;base64,")) << Html(*framed, owner);
}

// An owner that keeps drawn pictures reads a PICT picture once for each box and way of
// writing pictures: a kept drawing is written as it is, another box or inline pictures
// are entries of their own, and pib pictures and picture fills of one box share one.
TEST(OfficeArtShapeFill, PictPicturesAreDrawnOnceForEachBox) {
  class TDrawingOwner : public TOwner {
   public:
    vyk::TOfficeArtDrawnPictures Drawn;
    vyk::TOfficeArtDrawnPictures* DrawnPictures() override { return &Drawn; }
  } owner;
  const tests::pict::TConverterScope converter;
  owner.Pictures.push_back(RedBluePict());
  auto framed = MakeShape(owner, 75);
  Set(*framed, S::kPib, 1);
  const std::string drawn = Html(*framed, owner);
  EXPECT_TRUE(Has(drawn, "xlink:href=\"data:image/png;base64,")) << drawn;
  ASSERT_EQ(owner.Drawn.size(), 1u);
  owner.Drawn.begin()->second = u"<svg>KEPT</svg>";
  auto again = MakeShape(owner, 75);
  Set(*again, S::kPib, 1);
  EXPECT_TRUE(Has(Html(*again, owner), "<svg>KEPT</svg>")) << Html(*again, owner);
  // The fill's box is the shape's 100 x 50, as the frame's.
  auto filled = MakeShape(owner);
  Set(*filled, S::kFillBlip, 1);
  Set(*filled, S::kFillType, 3);
  EXPECT_TRUE(Has(Html(*filled, owner), "<svg>KEPT</svg>")) << Html(*filled, owner);
  EXPECT_EQ(owner.Drawn.size(), 1u);
  auto wider = MakeShape(owner, 75);
  wider->Anchor = {10, 20, 210, 70};
  Set(*wider, S::kPib, 1);
  EXPECT_TRUE(Has(Html(*wider, owner), "xlink:href=\"data:image/png;base64,")) << Html(*wider, owner);
  owner.Document.EmbedImages = false;
  EXPECT_FALSE(Has(Html(*again, owner), "KEPT")) << Html(*again, owner);
  EXPECT_EQ(owner.Drawn.size(), 3u);
}

// Linked, a picture with a transparent colour is a variant of its own, named by the
// index and the colour (red first as the converter takes it, named RRGGBB): the owner
// keeps one variant for every shape that shows it and changes it once, when asked.
TEST(OfficeArtShapeFill, LinkedTransparentPicturesAreVariantsByName) {
  class TVariantOwner : public TOwner {
   public:
    vyk::TPictureVariants Variants;
    vyk::TPictureVariants* PictureVariants() override { return &Variants; }
  } owner;
  const auto converter = vyk::THtDocumentConverter::ImageConverter();
  const vyk::THtBytes png = RedBluePng();
  ASSERT_FALSE(png.empty());
  owner.Pictures.push_back({png, u"PNG", 0, 0});
  owner.Document.EmbedImages = false;
  owner.Document.ImageUrlPrefix = u"pics/";
  auto red = MakeShape(owner, 75);
  Set(*red, S::kPib, 1);
  Set(*red, S::kPictureTransparent, 0x0000FF);
  auto again = MakeShape(owner, 75);
  Set(*again, S::kPib, 1);
  Set(*again, S::kPictureTransparent, 0x0000FF);
  auto plain = MakeShape(owner, 75);
  Set(*plain, S::kPib, 1);
  EXPECT_TRUE(Has(Html(*red, owner), "src=\"pics/0~transparent-ff0000\"")) << Html(*red, owner);
  EXPECT_TRUE(Has(Html(*again, owner), "src=\"pics/0~transparent-ff0000\"")) << Html(*again, owner);
  EXPECT_TRUE(Has(Html(*plain, owner), "src=\"pics/0\"")) << Html(*plain, owner);
  EXPECT_EQ(owner.Variants.Count(), 1u);
  const vyk::TPictureVariant* variant = owner.Variants.Find(u"0~transparent-ff0000");
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->Kind, u"PNG");
  std::unique_ptr<vyk::THtBitmapData> pixels;
  ASSERT_TRUE(converter->DecodePNG(variant->Bytes, pixels));
  EXPECT_EQ(pixels->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pixels->GetPixel(1, 0), 0xFF0000FFu);
  // The stored picture is untouched.
  EXPECT_EQ(owner.Pictures[0].Data, png);
  // A picture fill by name is a CSS url, as a data URI is.
  auto filled = MakeShape(owner);
  Set(*filled, S::kFillBlip, 1);
  Set(*filled, S::kFillType, 1);
  EXPECT_TRUE(Has(Html(*filled, owner), "background: url('pics/0');")) << Html(*filled, owner);
  // So is the pattern of a custom geometry.
  vyk::TOfficeArtRenderState state;
  state.Box = {0, 0, 100, 50};
  state.Fill = u"pics/0";
  state.FillIsPicture = true;
  auto custom = MakeShape(owner, 0);
  Set(*custom, S::kGeoRight, 21600);
  Set(*custom, S::kGeoBottom, 21600);
  Set(*custom, S::kPVertices, 0, Array(8, {0, 0, 21600, 0, 21600, 21600}, 2));
  int32_t counter = 0;
  const std::string svg = U8(custom->CustomGeometrySvg(&owner, state, custom->GeometryBox(state.Box), &counter));
  EXPECT_TRUE(Has(svg, "<pattern id=\"img1\" patternUnits=\"userSpaceOnUse\" width=\"100\" height=\"50\"><image "
                       "xlink:href=\"pics/0\" width=\"100\" height=\"50\"/></pattern></defs><path stroke=\"none\"  "
                       "fill=\"url(#img1)\""))
      << svg;
  // Embedded, the picture is inline as before.
  owner.Document.EmbedImages = true;
  EXPECT_TRUE(FirstDataUriPng(Html(*red, owner))) << Html(*red, owner);
}

TEST(OfficeArtShapeFill, PictPicturesThatDoNotConvertAreLeftOut) {
  TOwner owner;
  owner.Pictures.push_back({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, u"PICT", 0, 0});
  owner.Pictures.push_back({{1, 2, 3}, u"PNG", 0, 0});
  auto shape = MakeShape(owner, 75);
  Set(*shape, S::kPib, 1);
  Set(*shape, S::kPib, 2);
  const std::string html = Html(*shape, owner);
  EXPECT_TRUE(Has(html, "data-index=\"1\"")) << html;
  EXPECT_NO_THROW(vyk::PictBytesToHtmlSafe(std::vector<uint8_t>{1, 2, 3}, {0, 0, 10, 10}, false));
}

TEST(OfficeArtShapeFill, TextRectangleOfTheGeometry) {
  TOwner owner;
  auto shape = MakeShape(owner);
  // The middle half of a 21600-unit geometry in a 200 x 100 box, plus the stored insets.
  const std::vector<uint8_t> inscribe = Array(16, {5400, 5400, 16200, 16200}, 4);
  Set(*shape, S::kPInscribe, 0, inscribe);
  Set(*shape, S::kDxTextLeft, 0);
  const vyk::TTextInsets insets = shape->TextInsets({0, 0, 200, 100}, {0, 0, 21600, 21600});
  EXPECT_EQ(insets.Left, 50);
  EXPECT_EQ(insets.Top, 25);
  // The default right inset, 0.1 inch, is 9.6 pixels and keeps its fraction.
  EXPECT_NEAR(insets.Right, 50 + 9.6, 1e-4);
  EXPECT_EQ(insets.Bottom, 25);
  // Without a geometry box the stored insets stand alone.
  const vyk::TTextInsets plain = shape->TextInsets({0, 0, 200, 100}, {0, 0, 0, 0});
  EXPECT_EQ(plain.Left, 0);
  EXPECT_NEAR(plain.Right, 9.6, 1e-4);
  EXPECT_EQ(plain.Top, 5);
}

TEST(OfficeArtShapeFill, MetafileCrops) {
  TOwner owner;
  auto shape = MakeShape(owner, 75);
  const vyk::TRect box{0, 0, 100, 50};
  EXPECT_EQ(U8(shape->CroppedMetafileHtml({}, box, false)), "");
  Set(*shape, S::kCropFromLeft, 0x8000);
  Set(*shape, S::kCropFromRight, 0x8000);
  EXPECT_FLOAT_EQ(shape->CropFraction(S::kCropFromLeft), 0.5f);
  EXPECT_FLOAT_EQ(shape->CropFraction(S::kCropFromTop), 0.0f);
  EXPECT_EQ(U8(shape->CroppedMetafileHtml({}, box, false)), "");
  auto quarter = MakeShape(owner, 75);
  Set(*quarter, S::kCropFromLeft, 0x4000);
  // A quarter cut from the left: the picture drawn a third wider, shifted left by its quarter.
  const std::string cropped = U8(quarter->CroppedMetafileHtml({}, box, false));
  EXPECT_EQ(cropped.rfind("<div style=\"position:absolute;overflow:hidden;left:0px;top:0px;width:100px;height:50px;\">"
                          "<svg ",
                          0),
            0u)
      << cropped;
  EXPECT_TRUE(Has(cropped, "width=\"133\" height=\"50\"")) << cropped;
  EXPECT_TRUE(Has(cropped, "style=\"position:absolute;left:-33px;top:0px;\"></svg></div>")) << cropped;
}

TEST(OfficeArtGeometry, PresetTable) {
  struct TCase {
    int32_t Type;
    const char* Name;
  };
  const TCase cases[] = {{40, "curvedConnector5"}, {14, ""},
                         {100, ""},
                         {17, "wedgeRoundRectCallout"},
                         {18, "star16"},
                         {19, "curvedConnector2"},
                         {20, "straightConnector1"},
                         {120, "ellipse"},
                         {178, "accentCallout1"},
                         {179, "accentCallout2"},
                         {180, "borderCallout1"},
                         {181, "borderCallout2"},
                         {0, ""},
                         {1, ""},
                         {202, ""},
                         {200, "actionButtonMovie"}};
  for (const TCase& c : cases) EXPECT_EQ(U8(vyk::PresetShapeName(c.Type)), c.Name) << c.Type;
  int32_t named = 0;
  for (int32_t t = 0; t < 1024; ++t) named += vyk::PresetShapeName(t).empty() ? 0 : 1;
  EXPECT_EQ(named, 149);
}

TEST(OfficeArtGeometry, PresetSvg) {
  TOwner owner;
  auto shape = MakeShape(owner, 4);
  shape->ShapeFlags = S::kFlagFlipH;
  Set(*shape, S::kRotation, 90 * 65536);
  vyk::TRect text{1, 2, 3, 4};
  int32_t counter = 0;
  const std::string svg =
      U8(shape->PresetGeometrySvg(u"diamond", u"#ff0000", u"#000000", {10, 20, 110, 70}, text, 0, &counter));
  EXPECT_TRUE(Has(svg, "position: absolute; left: 10px; top: 20px;transform:   scale(-1, 1)rotate(90deg);")) << svg;
  EXPECT_TRUE(Has(svg, "<svg")) << svg;
  // The diamond's text rectangle is its middle half.
  EXPECT_EQ(text.Left, 25);
  EXPECT_EQ(text.Top, 12);  // 12.5, ties to even
  EXPECT_EQ(text.Right, 75);
  EXPECT_EQ(text.Bottom, 38);
  vyk::TRect kept{1, 2, 3, 4};
  EXPECT_EQ(U8(shape->PresetGeometrySvg(u"Diamond", u"", u"", {0, 0, 10, 10}, kept, 0, &counter)), "");
  EXPECT_EQ(kept.Right, 3);
  // Drawn in front of its div, which carries no CSS fill or border then.
  Set(*shape, S::kFillColor, 0x0000FF);
  Set(*shape, S::kLineColor, 0);
  const std::string html = Html(*shape, owner);
  EXPECT_EQ(html.rfind("<svg", 0), 0u) << html;
  EXPECT_FALSE(Has(html, "background")) << html;
  EXPECT_FALSE(Has(html, "border")) << html;
}

TEST(OfficeArtGeometry, CustomGeometry) {
  TOwner owner;
  auto shape = MakeShape(owner, 0);
  shape->Anchor = {0, 0, 100, 50};
  Set(*shape, S::kGeoRight, 21600);
  Set(*shape, S::kGeoBottom, 21600);
  Set(*shape, S::kPVertices, 0, Array(8, {0, 0, 21600, 0, 21600, 21600}, 2));
  vyk::TOfficeArtRenderState state;
  state.Box = {0, 0, 100, 50};
  const vyk::TRect geo = shape->GeometryBox(state.Box);
  EXPECT_EQ(geo.Right, 21600);
  // Sides without a property take the format's defaults, not the pixel box's.
  const vyk::TRect defaults = MakeShape(owner, 0)->GeometryBox({480, 134, 811, 187});
  EXPECT_EQ(defaults.Left, 0);
  EXPECT_EQ(defaults.Top, 0);
  EXPECT_EQ(defaults.Right, 21600);
  EXPECT_EQ(defaults.Bottom, 21600);
  int32_t counter = 0;
  EXPECT_EQ(U8(shape->CustomGeometrySvg(&owner, state, geo, &counter)),
            "<svg width=\"100\" height=\"50\" style=\"position: absolute\"><path stroke=\"none\"  fill=\"none\" "
            "d=\"M0 0 100 0 100 50\"/></svg>");
  EXPECT_TRUE(state.HasContent);
  // Two curves over six vertices after a move; an escape takes no vertex; half-size points.
  auto curves = MakeShape(owner, 0);
  Set(*curves, S::kPVertices, 0, Array(0xFFF0, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, 2));
  Set(*curves, S::kPSegmentInfo, 0, Array(2, {0x4000, 0xA000, 0x2002, 0x0001}, 1));
  Set(*curves, S::kLineWidth, 19050);
  vyk::TOfficeArtRenderState plain;
  plain.Box = {0, 0, 10, 10};
  plain.Fill = u"#ff0000";
  const std::string path = U8(curves->CustomGeometrySvg(&owner, plain, {0, 0, 10, 10}, &counter));
  EXPECT_TRUE(Has(path, "fill=\"#ff0000\" stroke-width=\"2\" d=\"M0 0 C 1 1,2 2,3 3 C 4 4,5 5,6 6 \"/>")) << path;
  // A vertex count past the data draws what the data holds.
  auto cut = MakeShape(owner, 0);
  std::vector<uint8_t> data = Array(8, {0, 0, 21600, 0}, 2);
  data[0] = 200;
  Set(*cut, S::kPVertices, 0, data);
  EXPECT_TRUE(Has(U8(cut->CustomGeometrySvg(&owner, state, geo, &counter)), "d=\"M0 0 100 0\""));
  // In the shape's div; the path stands in for the CSS background.
  Set(*shape, S::kFillColor, 0x0000FF);
  EXPECT_TRUE(Has(Html(*shape, owner), "fill=\"#ff0000\" d=\"M0 0 100 0 100 50\"")) << Html(*shape, owner);
  EXPECT_FALSE(Has(Html(*shape, owner), "background")) << Html(*shape, owner);
}

TEST(OfficeArtGeometry, CustomGeometryThatCannotBeDrawn) {
  TOwner owner;
  // Vertices naming guide formulas, as some writers store a plain rectangle, and a
  // geometry box without width.
  const std::vector<int32_t> guides = {0, 0, static_cast<int32_t>(0x80000003), 0};
  for (const bool emptyBox : {false, true}) {
    auto shape = MakeShape(owner, 1);
    Set(*shape, S::kFillColor, 0x0000FF);
    Set(*shape, S::kGeoRight, emptyBox ? 0 : 21600);
    Set(*shape, S::kGeoBottom, 21600);
    Set(*shape, S::kPVertices, 0, Array(8, emptyBox ? std::vector<int32_t>{0, 0, 21600, 0} : guides, 2));
    const std::string html = Html(*shape, owner);
    EXPECT_TRUE(Has(html, " background: #ff0000;")) << html;
    EXPECT_FALSE(Has(html, "<svg")) << html;
  }
  // Any other type draws no outline rather than a box it does not have.
  auto arc = MakeShape(owner, 100);
  Set(*arc, S::kLineColor, 0x00FF00);
  Set(*arc, S::kPVertices, 0, Array(8, guides, 2));
  arc->Text = u"x";
  const std::string html = Html(*arc, owner);
  EXPECT_FALSE(Has(html, "border")) << html;
  EXPECT_FALSE(Has(html, "<svg")) << html;
}

std::vector<uint8_t> Utf16(const std::u16string& S) {
  std::vector<uint8_t> b;
  for (char16_t c : S) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

TEST(OfficeArtGeometry, WordArtLines) {
  TOwner owner;
  // Measured in the stand-in of Arial, which the build machine has.
  ASSERT_GT(vyk::GdiTextWidthPx(u"Arial", 12, false, false, u"M"), 0);
  EXPECT_EQ(vyk::GdiTextWidthPx(u"No Such Family Anywhere", 12, false, false, u"M"), 0);
  EXPECT_EQ(vyk::GdiTextWidthPx(u"Arial", 0, false, false, u"M"), 0);
  const auto lines = [&](const std::u16string& Text, const std::u16string& Font) {
    auto shape = MakeShape(owner, 136, vyk::TOfficeArtOwnerKind::okWord);
    Set(*shape, S::kGTextUnicode, 0, Utf16(Text));
    if (!Font.empty()) Set(*shape, S::kGTextFont, 0, Utf16(Font));
    return U8(shape->WordArtHtml(u"#ff0000", 200, 100));
  };
  const auto count = [](const std::string& Html) {
    size_t n = 0;
    for (size_t at = Html.find("<div"); at != std::string::npos; at = Html.find("<div", at + 1)) ++n;
    return n;
  };
  const std::string two = lines(u"A\r\nB", u"Ar;ial");
  EXPECT_EQ(count(two), 2u) << two;
  EXPECT_TRUE(Has(two, "top:50px;")) << two;
  EXPECT_TRUE(Has(two, "font-family:'Arial', Arial, sans-serif;font-size:50px;line-height:50px;")) << two;
  EXPECT_TRUE(Has(two, "color:#ff0000;transform-origin:0 0;transform:scale(")) << two;
  EXPECT_EQ(count(lines(u"A\r\r", u"")), 1u);
  EXPECT_TRUE(Has(lines(u"<b>", u""), "&lt;b&gt;</div>"));
  EXPECT_EQ(lines(u"  ", u""), "");
  // Vertical WordArt is not drawn.
  auto vertical = MakeShape(owner, 136, vyk::TOfficeArtOwnerKind::okWord);
  Set(*vertical, S::kGTextUnicode, 0, Utf16(u"A"));
  Set(*vertical, S::kGeoTextBooleans, 0x20002000);
  EXPECT_EQ(U8(vertical->WordArtHtml(u"#ff0000", 200, 100)), "");
}

TEST(OfficeArtGeometry, CentredWordArtPlacement) {
  TOwner owner;
  auto shape = MakeShape(owner, 136, vyk::TOfficeArtOwnerKind::okWord);
  shape->HRelativeTo = 1;
  shape->VRelativeTo = 2;
  shape->RelativeA = 816;
  shape->RelativeB = 1056;
  shape->RelativeC = 96;
  shape->RelativeD = 96;
  EXPECT_EQ(U8(shape->WordArtPlacement(201, 50)),
            " position: fixed; left: 50%; margin-left: -100.5px; top: 100%; margin-top: -457px; width: 201px; "
            "height: 50px;\">");
  shape->HRelativeTo = 2;
  shape->VRelativeTo = 1;
  EXPECT_EQ(U8(shape->WordArtPlacement(200, 50)),
            " position: fixed; left: 212px; top: 50%; margin-top: -25px; width: 200px; height: 50px;\">");
}

}  // namespace
}  // namespace tests::office
