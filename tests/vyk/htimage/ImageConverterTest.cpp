// The image converter service: the picture size HTML renders to, decoding by the
// depth the file stores, encoding by depth, TIFF pages, transparent colours, and HTML
// to PNG through a markup renderer standing in for the HTML document.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/imaging/NativePicture.h"
#include "tests/support/DesktopData.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htimage/ImageConverter.h"

namespace vyk {
namespace {

using platform::imaging::TNativeFormat;
using platform::imaging::TNativePicture;

struct TFitCase {
  int32_t W, H, MaxWidth, MaxHeight, WantW, WantH;
};

TEST(HtFitPictureSize, FitsTheWidthThenTheHeightRoundingHalvesToEven) {
  const TFitCase cases[] = {{794, 1123, 397, 0, 397, 562},  // 561.5 rounds to 562
                            {794, 1119, 0, 0, 794, 1119},   {800, 600, 400, 0, 400, 300},
                            {800, 600, 0, 300, 400, 300},   {800, 600, 1000, 1000, 800, 600},
                            {1000, 3, 500, 0, 500, 2},      {1000, 5, 200, 0, 200, 1}};
  for (const TFitCase& c : cases) {
    int32_t w = c.W, h = c.H;
    HtFitPictureSize(w, h, c.MaxWidth, c.MaxHeight);
    EXPECT_EQ(w, c.WantW) << c.W << "x" << c.H;
    EXPECT_EQ(h, c.WantH) << c.W << "x" << c.H;
  }
}

// Records one page of the size asked for, with a blue band across its top.
class TBandRenderer : public IHtMarkupRenderer {
 public:
  std::unique_ptr<THtPageMeta> FirstPage(const String& HTML, THtCanvasClass CanvasClass, bool Paged, int32_t PageWidth,
                                         int32_t PageHeight, const THtGetImageData&) override {
    Asked = HTML;
    AskedClass = CanvasClass;
    AskedPaged = Paged;
    auto page = std::make_unique<THtPageMeta>(210, 297, 1, 96);
    page->WidthPx = Paged ? PageWidth : 794;
    page->HeightPx = Paged ? PageHeight : 1123;
    THtMetaCanvas recorder;
    recorder.SetMeta(page->Meta.get());
    THtBrush brush(0xFF0000FF);
    recorder.FillRectangle(&brush, 0, 0, static_cast<float>(page->WidthPx), 100);
    return page;
  }
  void DrawSVG(const String&, int32_t, int32_t, bool, std::vector<String>& Pages, String& Drawing,
               String& CanvasStyle) override {
    Pages = {u"<svg>1</svg>", u"<svg>2</svg>"};
    Drawing = u"<g/>";
    CanvasStyle = u".f0{}";
  }
  std::unique_ptr<THtMetaList> DrawPicture(const String&, THtCanvasClass, int32_t, int32_t&) override {
    return nullptr;
  }

  String Asked;
  THtCanvasClass AskedClass = nullptr;
  bool AskedPaged = false;
};

struct TPngSize {
  int Width = 0, Height = 0;
  uint32_t Top = 0, Bottom = 0;
};

TPngSize ReadPng(const THtBytes& Bytes) {
  TNativePicture p;
  TPngSize out;
  if (!platform::imaging::DecodeNativePng(Bytes.data(), Bytes.size(), p) || p.Format != TNativeFormat::Rgb24)
    return out;
  out.Width = p.Width;
  out.Height = p.Height;
  const auto at = [&](int y) { return uint32_t{p.Row(y)[0]} | uint32_t{p.Row(y)[1]} << 8 | uint32_t{p.Row(y)[2]} << 16; };
  out.Top = at(0);
  out.Bottom = at(p.Height - 1);
  return out;
}

class THtImageConverterHTML : public testing::Test {
 protected:
  void SetUp() override {
    Installed = HtMarkupRenderer();
    HtRegisterMarkupRenderer(Renderer);
  }
  void TearDown() override { HtRegisterMarkupRenderer(Installed); }

  std::shared_ptr<IHtMarkupRenderer> Installed;

  std::shared_ptr<TBandRenderer> Renderer = std::make_shared<TBandRenderer>();
  THtImageConverter Converter;
};

TEST_F(THtImageConverterHTML, APagedDocumentOfNoSizeRendersA794By1119Picture) {
  THtBytes png;
  ASSERT_TRUE(Converter.HTMLtoPNG(nullptr, u"<p>x</p>", 0, 0, 0, 0, {}, png, true));
  EXPECT_EQ(Renderer->Asked, u"<p>x</p>");
  EXPECT_TRUE(Renderer->AskedPaged);
  EXPECT_STREQ(Renderer->AskedClass->ClassName, "THtCanvasDX");
  const TPngSize size = ReadPng(png);
  EXPECT_EQ(size.Width, 794);
  EXPECT_EQ(size.Height, 1119);
  EXPECT_EQ(size.Top, 0x0000FFu) << "the recorded band";
  EXPECT_EQ(size.Bottom, 0xFFFFFFu) << "the white page";
}

TEST_F(THtImageConverterHTML, APrintLayoutIsFittedToTheMaximumWidth) {
  THtBytes png;
  ASSERT_TRUE(Converter.HTMLtoPNG(nullptr, u"<p>x</p>", 397, 0, 0, 0, {}, png, false));
  EXPECT_STREQ(Renderer->AskedClass->ClassName, "THtMetaCanvasDX") << "laid out on the print canvas";
  const TPngSize size = ReadPng(png);
  EXPECT_EQ(size.Width, 397);
  EXPECT_EQ(size.Height, 562);
}

TEST_F(THtImageConverterHTML, SvgTextWrapsThePagesOrTheDrawing) {
  EXPECT_EQ(Converter.HTMLtoSVG(u"<p/>", u"p{}", 0, 0, true),
            u"<style>p{} text {white-space:pre}\r\n.f0{}</style><body><div class=\"part\"><svg>1</svg></div>"
            u"<div class=\"part\"><svg>2</svg></div></body>");
  EXPECT_EQ(Converter.HTMLtoSVG(u"<p/>", u"p{}", 30, 20, false),
            u"<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            u"width=\"30\" height=\"20\"><style>p{} text {white-space:pre}.f0{}</style><g/></svg>");
}

TEST(THtImageConverter, WithoutTheHtmlDocumentMarkupGivesNothing) {
  const std::shared_ptr<IHtMarkupRenderer> installed = HtMarkupRenderer();
  HtRegisterMarkupRenderer(nullptr);
  struct TReinstall {
    std::shared_ptr<IHtMarkupRenderer> R;
    ~TReinstall() { HtRegisterMarkupRenderer(R); }
  } reinstall{installed};
  THtImageConverter converter;
  THtBytes png{1};
  EXPECT_FALSE(converter.HTMLtoPNG(nullptr, u"<p/>", 0, 0, 0, 0, {}, png, true));
  EXPECT_TRUE(png.empty());
  EXPECT_TRUE(converter.HTMLtoSVG(u"<p/>", u"", 10, 10, false).empty());
  int32_t w = 10, h = 0;
  EXPECT_TRUE(converter.SVGtoEMF(nullptr, u"<svg/>", w, h).empty());
  THtBytes emf;
  EXPECT_TRUE(converter.EMFtoSVG(nullptr, emf, 1, 1, u"", false).empty());
  EXPECT_TRUE(converter.WMZtoSVG(nullptr, emf, 1, 1, u"").empty());
  EXPECT_FALSE(converter.DecodeJPEG2000(emf));
}

THtBytes Png(TNativePicture P) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(platform::imaging::EncodeNativePng(P, out));
  return THtBytes(out.begin(), out.end());
}

TNativePicture Picture(int W, int H, TNativeFormat Format) {
  TNativePicture p;
  p.Width = W;
  p.Height = H;
  p.Format = Format;
  p.Stride = platform::imaging::NativeStride(W, Format);
  p.Pixels.assign(static_cast<size_t>(p.Stride) * H, 0);
  return p;
}

TEST(THtImageConverter, APalettePngDecodesTo32BitsWithThePaletteColours) {
  TNativePicture p = Picture(3, 1, TNativeFormat::Indexed8);
  p.Palette = {0xFFFF0000, 0x8000FF00, 0xFF0000FF};
  p.Pixels = {2, 1, 0, 0};
  THtImageConverter converter;
  std::unique_ptr<THtBitmapData> data;
  ASSERT_TRUE(converter.DecodePNG(Png(p), data));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->PixelBits(), 32);
  EXPECT_EQ(data->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(data->GetPixel(1, 0), 0x8000FF00u);
  EXPECT_EQ(data->GetPixel(2, 0), 0xFFFF0000u);
}

struct TDepthCase {
  TNativeFormat Format;
  int32_t Bits;  // 0: no data
};

TEST(THtImageConverter, DecodesPngsInTheDepthTheyStore) {
  const TDepthCase cases[] = {{TNativeFormat::Indexed1, 1},
                              {TNativeFormat::Indexed4, 4},
                              {TNativeFormat::Rgb24, 24},
                              {TNativeFormat::Argb32, 32},
                              {TNativeFormat::Rgb48, 48}};
  THtImageConverter converter;
  for (const TDepthCase& c : cases) {
    TNativePicture p = Picture(5, 2, c.Format);
    p.Palette.assign(16, 0xFF123456);
    std::unique_ptr<THtBitmapData> data;
    ASSERT_TRUE(converter.DecodePNG(Png(p), data)) << c.Bits;
    ASSERT_TRUE(data) << c.Bits;
    EXPECT_EQ(data->PixelBits(), c.Bits);
    EXPECT_EQ(data->Width(), 5);
  }
  std::unique_ptr<THtBitmapData> data;
  EXPECT_FALSE(converter.DecodePNG(THtBytes{1, 2, 3}, data));
  EXPECT_FALSE(data);
}

TEST(THtImageConverter, EncodesTheTablesDepthsOnly) {
  THtImageConverter converter;
  for (int32_t bits : {1, 4, 8, 16, 24, 32, 48}) {
    THtBitmapData data(6, 3, bits);
    THtBytes png, jpeg;
    EXPECT_TRUE(converter.EncodePNG(data, png)) << bits;
    EXPECT_TRUE(converter.EncodeJPEG(data, jpeg)) << bits;
    std::unique_ptr<THtBitmapData> back;
    ASSERT_TRUE(converter.DecodePNG(png, back)) << bits;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 6);
    EXPECT_EQ(back->Height(), 3);
  }
  THtBitmapData twelve(6, 3, 12);
  THtBytes res{9};
  EXPECT_FALSE(converter.EncodePNG(twelve, res));
  EXPECT_TRUE(res.empty());
}

TEST(THtImageConverter, MakeTransparentTurnsAJpegIntoAPngWithTheColourTransparent) {
  THtImageConverter converter;
  TNativePicture p = Picture(4, 4, TNativeFormat::Rgb24);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(platform::imaging::EncodeNativeJpeg(p, 90, jpeg));
  THtBytes data(jpeg.begin(), jpeg.end());
  String ext = u"JPG";
  converter.MakeTransparent(nullptr, data, ext, 0);
  EXPECT_EQ(data, THtBytes(jpeg.begin(), jpeg.end()));
  EXPECT_EQ(ext, u"JPG");
  converter.MakeTransparent(nullptr, data, ext, 0x000001);
  EXPECT_EQ(ext, u"PNG");
  ASSERT_GT(data.size(), 8u);
  EXPECT_EQ(data[1], 'P');
  EXPECT_NE(std::search(data.begin(), data.end(), std::begin("tRNS"), std::end("tRNS") - 1), data.end());
  THtBytes broken{0xFF, 0xD8, 0xFF, 0};
  EXPECT_THROW(converter.MakeTransparent(nullptr, broken, ext, 0x000001), platform::Exception);
}

// The shell's icon of a file type is the desktop's (pinned to shared-mime-info and the
// Adwaita theme here): a height up to 32 takes the small icon (16 pixels), a larger one
// the large icon (32) stretched to it, 0 the icon at its own size; the picture is a
// 24-bit PNG whose transparent parts are white. Without an icon: no bytes.
TEST(ImageConverterFileIcon, TheDesktopsIconAtTheShellsSizes) {
  const ::tests::TPinnedDesktopData data;
  if (!data.Ready()) GTEST_SKIP() << "shared-mime-info or adwaita-icon-theme is not installed";
  auto converter = std::make_shared<THtImageConverter>();
  const struct {
    const char* Ext;
    int32_t Height;
    int32_t Width, PngHeight;
    const char* Source;  // the theme's file it comes from
  } cases[] = {
      {"txt", 16, 16, 16, "16x16/mimetypes/text-x-generic.png"},
      {"txt", 0, 16, 16, "16x16/mimetypes/text-x-generic.png"},
      {".pdf", 20, 20, 20, "16x16/mimetypes/x-office-document.png"},
      {"TXT", 48, 48, 48, "32x32/mimetypes/text-x-generic.png"},
      {"zzqq", 32, 32, 32, "16x16/mimetypes/application-x-generic.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Ext) + " " + std::to_string(c.Height));
    const THtBytes png = converter->FileIcon(platform::Utf8ToString(c.Ext), c.Height);
    ASSERT_FALSE(png.empty());
    TNativePicture picture;
    ASSERT_TRUE(platform::imaging::DecodeNativePng(png.data(), png.size(), picture));
    EXPECT_EQ(picture.Width, c.Width);
    EXPECT_EQ(picture.Height, c.PngHeight);
    EXPECT_EQ(picture.Format, TNativeFormat::Rgb24);
    // The source icon over white, pixel for pixel where no stretching happened.
    std::ifstream in((data.Folder() / "data" / "icons" / "Adwaita" / c.Source).string(), std::ios::binary);
    const THtBytes sourceBytes{std::istreambuf_iterator<char>(in), {}};
    std::unique_ptr<THtBitmapData> source;
    ASSERT_TRUE(converter->DecodePNG(sourceBytes, source) && source);
    ASSERT_EQ(source->PixelBits(), 32);
    int32_t black = 0;
    for (int32_t y = 0; y < picture.Height; ++y)
      for (int32_t x = 0; x < picture.Width; ++x) {
        const uint8_t* p = picture.Row(y) + 3 * x;
        black += p[0] < 16 && p[1] < 16 && p[2] < 16;
        if (source->Width() != picture.Width) continue;
        const uint32_t s = source->GetPixel(x, y);
        const double a = double(s >> 24) / 255;
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(p[ch], ((s >> (8 * ch)) & 0xFF) * a + 255 * (1 - a), 1.0) << x << "," << y;
      }
    // The icon's see-through corner is white paper, not black.
    const uint8_t* corner = picture.Row(0);
    EXPECT_GE(corner[0] + corner[1] + corner[2], 3 * 240);
    EXPECT_LT(black, picture.Width * picture.Height / 4);
  }
}

TEST(ImageConverterFileIcon, WithoutADesktopIconNothing) {
  ::tests::TempDir empty;
  const ::tests::ScopedEnv dirs("XDG_DATA_DIRS", empty.Path().string().c_str());
  const ::tests::ScopedEnv home("XDG_DATA_HOME", empty.Path().string().c_str());
  THtImageConverter converter;
  EXPECT_TRUE(converter.FileIcon(u"txt", 16).empty());
}

}  // namespace
}  // namespace vyk
