#include "vyk/htimage/ImageConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/graphics/Surface.h"
#include "platform/graphics/TiffPicture.h"
#include "platform/imaging/DesktopIcons.h"
#include "platform/imaging/Jpeg2000Reader.h"
#include "platform/imaging/NativePicture.h"
#include "platform/imaging/PixelDecoding.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/ImageDecoding.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasGDI/PageMetafileGDI.h"
#include "vyk/htgif/GifDecoding.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

using platform::imaging::TNativeFormat;
using platform::imaging::TNativePicture;

namespace {

constexpr int32_t kDefaultPageWidth = 794;
constexpr int32_t kDefaultPageHeight = 1119;
constexpr int kJpegQuality = 75;
// An icon file larger than this is no icon; a drawn icon at most this many pixels.
constexpr size_t kMaxIconFileBytes = 4 * 1024 * 1024;
constexpr int64_t kMaxIconPixels = int64_t{4096} * 4096;

std::mutex RendererLock;
std::shared_ptr<IHtMarkupRenderer> Renderer;

// Rounds half to even, as the runtime's Round does.
int32_t RoundEven(double X) { return static_cast<int32_t>(std::nearbyint(X)); }

uint32_t RgbOfColor(uint32_t Color) {
  return (Color & 0xFF) << 16 | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

// A picture of the runtime's decoders as a native RGB picture (alpha dropped).
TNativePicture Rgb24Of(const THtBitmapData& Data) {
  TNativePicture p;
  p.Width = Data.Width();
  p.Height = Data.Height();
  p.Format = TNativeFormat::Rgb24;
  p.Stride = platform::imaging::NativeStride(p.Width, p.Format);
  p.Pixels.assign(static_cast<size_t>(p.Stride) * static_cast<size_t>(p.Height), 0);
  const int32_t bytes = Data.PixelBytes();
  for (int32_t y = 0; y < p.Height; ++y) {
    const uint8_t* source = Data.Data().data() + static_cast<size_t>(y) * static_cast<size_t>(Data.Stride());
    uint8_t* row = p.Row(y);
    for (int32_t x = 0; x < p.Width; ++x) std::memcpy(row + 3 * x, source + bytes * x, 3);
  }
  return p;
}

// Every pixel of a native picture as blue, green, red (alpha dropped, 16-bit samples
// cut to their high byte, palettes looked up).
TNativePicture ToRgb24(const TNativePicture& Source) {
  TNativePicture p;
  p.Width = Source.Width;
  p.Height = Source.Height;
  p.Format = TNativeFormat::Rgb24;
  p.Stride = platform::imaging::NativeStride(p.Width, p.Format);
  p.Pixels.assign(static_cast<size_t>(p.Stride) * static_cast<size_t>(p.Height), 0);
  const auto put = [](uint8_t* D, uint32_t Argb) {
    D[0] = static_cast<uint8_t>(Argb);
    D[1] = static_cast<uint8_t>(Argb >> 8);
    D[2] = static_cast<uint8_t>(Argb >> 16);
  };
  for (int32_t y = 0; y < p.Height; ++y) {
    const uint8_t* s = Source.Row(y);
    uint8_t* d = p.Row(y);
    for (int32_t x = 0; x < p.Width; ++x, d += 3) {
      uint32_t index = 0;
      switch (Source.Format) {
        case TNativeFormat::Indexed1: index = (s[x / 8] >> (7 - x % 8)) & 1; break;
        case TNativeFormat::Indexed4: index = (s[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case TNativeFormat::Indexed8: index = s[x]; break;
        case TNativeFormat::Rgb555: {
          const uint32_t v = s[2 * x] | s[2 * x + 1] << 8;
          put(d, ((v >> 10) & 0x1F) * 255 / 31 << 16 | ((v >> 5) & 0x1F) * 255 / 31 << 8 | (v & 0x1F) * 255 / 31);
          continue;
        }
        case TNativeFormat::Rgb24: std::memcpy(d, s + 3 * x, 3); continue;
        case TNativeFormat::Argb32: std::memcpy(d, s + 4 * x, 3); continue;
        case TNativeFormat::Rgb48:
          for (int c = 0; c < 3; ++c) d[c] = s[6 * x + 2 * c + 1];
          continue;
        default: continue;
      }
      put(d, index < Source.Palette.size() ? Source.Palette[index] : 0);
    }
  }
  return p;
}

// The depth a native format is handed out in; 0 outside the table.
int32_t TableBits(TNativeFormat Format) {
  switch (Format) {
    case TNativeFormat::Indexed1: return 1;
    case TNativeFormat::Indexed4: return 4;
    case TNativeFormat::Indexed8: return 32;
    case TNativeFormat::Rgb555: return 16;
    case TNativeFormat::Rgb24: return 24;
    case TNativeFormat::Argb32:
    case TNativeFormat::Cmyk32: return 32;
    case TNativeFormat::Rgb48: return 48;
    case TNativeFormat::Argb64: return 0;
  }
  return 0;
}

// The 16 colours a 4-bit picture without a palette of its own is given.
constexpr uint32_t kDefault16[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                     0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                     0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// The bitmap's pixels as a native picture of its depth; false for a depth outside the
// table. JPEG output gives 4-bit pictures a grey palette.
bool NativeOf(const THtBitmapData& Bitmap, bool GreyFor4Bits, TNativePicture& P) {
  switch (Bitmap.PixelBits()) {
    case 1: P.Format = TNativeFormat::Indexed1; P.Palette = {0xFF000000, 0xFFFFFFFF}; break;
    case 4:
      P.Format = TNativeFormat::Indexed4;
      if (GreyFor4Bits)
        for (uint32_t i = 0; i < 16; ++i) P.Palette.push_back(0xFF000000 + 17 * i * 0x010101);
      else
        P.Palette.assign(std::begin(kDefault16), std::end(kDefault16));
      break;
    case 8:
      P.Format = TNativeFormat::Indexed8;
      for (uint32_t i = 0; i < 256; ++i) P.Palette.push_back(0xFF000000 + i * 0x010101);
      break;
    case 16: P.Format = TNativeFormat::Rgb555; break;
    case 24: P.Format = TNativeFormat::Rgb24; break;
    case 32: P.Format = TNativeFormat::Argb32; break;
    case 48: P.Format = TNativeFormat::Rgb48; break;
    default: return false;
  }
  P.Width = Bitmap.Width();
  P.Height = Bitmap.Height();
  P.Stride = Bitmap.Stride();
  P.Pixels.assign(Bitmap.Data().begin(), Bitmap.Data().end());
  return P.Width > 0 && P.Height > 0;
}

}  // namespace

void HtRegisterMarkupRenderer(std::shared_ptr<IHtMarkupRenderer> ARenderer) {
  std::lock_guard guard(RendererLock);
  Renderer = std::move(ARenderer);
}

std::shared_ptr<IHtMarkupRenderer> HtMarkupRenderer() {
  std::lock_guard guard(RendererLock);
  return Renderer;
}

void HtFitPictureSize(int32_t& W, int32_t& H, int32_t MaxWidth, int32_t MaxHeight) {
  if (MaxWidth > 0 && W > MaxWidth) {
    H = RoundEven(static_cast<double>(H) * MaxWidth / W);
    W = MaxWidth;
  }
  if (MaxHeight > 0 && H > MaxHeight) {
    W = RoundEven(static_cast<double>(W) * MaxHeight / H);
    H = MaxHeight;
  }
}

THtImageConverter::THtImageConverter() : CanvasClass(&THtCanvasDX::ClassInfo) {}

THtImageConverter::~THtImageConverter() = default;

String THtImageConverter::EMFtoSVG(TObject*, const THtBytes&, int32_t, int32_t, const String&, bool) { return {}; }

String THtImageConverter::WMZtoSVG(TObject*, THtBytes&, int32_t, int32_t, const String&) { return {}; }

namespace {

// Windows' MulDiv: A x B / C rounded half away from zero.
int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  return static_cast<int32_t>(std::lround(static_cast<double>(A) * B / C));
}

// The icon's pixels laid over white (a 24-bit bitmap holds no alpha), as blue, green,
// red bytes of W x H, stretched bilinearly when the size differs.
std::unique_ptr<THtBitmapData> IconOverWhite(THtBitmapData& Icon, int32_t W, int32_t H) {
  const int32_t iw = Icon.Width(), ih = Icon.Height();
  std::vector<float> rgb(static_cast<size_t>(iw) * static_cast<size_t>(ih) * 3);
  for (int32_t y = 0; y < ih; ++y)
    for (int32_t x = 0; x < iw; ++x) {
      const uint32_t p = Icon.GetPixel(x, y);
      const float a = Icon.PixelBits() == 32 ? static_cast<float>(p >> 24) / 255 : 1;
      for (int32_t c = 0; c < 3; ++c) {
        const float v = static_cast<float>((p >> (8 * c)) & 0xFF);
        rgb[(static_cast<size_t>(y) * iw + x) * 3 + c] = v * a + 255 * (1 - a);
      }
    }
  auto out = std::make_unique<THtBitmapData>(W, H, 24);
  for (int32_t y = 0; y < H; ++y) {
    uint8_t* row = out->GetScanLine(y);
    const float fy = std::clamp((static_cast<float>(y) + 0.5f) * ih / H - 0.5f, 0.0f, static_cast<float>(ih - 1));
    const int32_t y0 = static_cast<int32_t>(fy), y1 = std::min(y0 + 1, ih - 1);
    const float ty = fy - static_cast<float>(y0);
    for (int32_t x = 0; x < W; ++x) {
      const float fx = std::clamp((static_cast<float>(x) + 0.5f) * iw / W - 0.5f, 0.0f, static_cast<float>(iw - 1));
      const int32_t x0 = static_cast<int32_t>(fx), x1 = std::min(x0 + 1, iw - 1);
      const float tx = fx - static_cast<float>(x0);
      for (int32_t c = 0; c < 3; ++c) {
        const auto at = [&](int32_t X, int32_t Y) { return rgb[(static_cast<size_t>(Y) * iw + X) * 3 + c]; };
        const float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
        const float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
        row[3 * x + c] = static_cast<uint8_t>(std::clamp(std::lround(top * (1 - ty) + bottom * ty), 0L, 255L));
      }
    }
  }
  return out;
}

}  // namespace

// The shell's icon of a file type is the desktop's here: the type from the shared MIME
// database and the icon from the icon theme (platform/imaging/DesktopIcons.h), at the
// small size (16) for heights up to 32 and the large one (32) above.
THtBytes THtImageConverter::FileIcon(const String& Ext, int32_t Height) {
  const std::string file = platform::imaging::FileTypeIconFile(platform::StringToUtf8(Ext), Height <= 32);
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  THtBytes bytes;
  for (char c; bytes.size() <= kMaxIconFileBytes && in.get(c);) bytes.push_back(static_cast<uint8_t>(c));
  if (bytes.empty() || bytes.size() > kMaxIconFileBytes) return {};
  std::unique_ptr<THtBitmapData> icon;
  if (!DecodePNG(bytes, icon) || !icon || icon->Width() <= 0 || icon->Height() <= 0) return {};
  if (icon->PixelBits() != 32 && icon->PixelBits() != 24) icon->Convertto32(nullptr);
  if (icon->PixelBits() != 32 && icon->PixelBits() != 24) return {};
  int32_t w = icon->Width(), h = icon->Height();
  if (Height > 0) {
    w = MulDiv(Height, icon->Width(), icon->Height());
    h = Height;
  }
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxIconPixels) return {};
  const std::unique_ptr<THtBitmapData> bitmap = IconOverWhite(*icon, w, h);
  THtBytes png;
  if (!EncodePNG(*bitmap, png)) return {};
  return png;
}

// --- decoding ---

bool THtImageConverter::Decode(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  Res.reset();
  TNativePicture picture;
  if (THtImage::IsPNG(Data)) {
    if (!platform::imaging::DecodeNativePng(Data.data(), Data.size(), picture)) return false;
  } else if (THtImage::IsJPEG(Data)) {
    if (!platform::imaging::DecodeNativeJpeg(Data.data(), Data.size(), picture)) return false;
  } else if (THtImage::IsGIF(Data)) {
    // GIF pictures are 8-bit palette pictures: expanded to 32 bits.
    THtGifPicture gif;
    try {
      gif = DecodeGifPicture(Data.data(), Data.size(), true);
    } catch (const std::exception&) {
      return false;
    }
    if (gif.Frames.empty()) return false;
    Res = std::make_unique<THtBitmapData>(gif.Width, gif.Height, 32);
    for (int32_t y = 0; y < gif.Height; ++y)
      std::memcpy(Res->GetScanLine(y), gif.Frames[0].Pixels.data() + static_cast<size_t>(y) * gif.Width,
                  static_cast<size_t>(gif.Width) * 4);
    return true;
  } else {
    Res = DecodeBitmapData(Data);
    return Res != nullptr;
  }
  const int32_t bits = TableBits(picture.Format);
  if (bits == 0) return true;
  Res = std::make_unique<THtBitmapData>(picture.Width, picture.Height, bits);
  if (picture.Format == TNativeFormat::Indexed8) {
    for (int32_t y = 0; y < picture.Height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(Res->GetScanLine(y));
      const uint8_t* source = picture.Row(y);
      for (int32_t x = 0; x < picture.Width; ++x)
        row[x] = source[x] < picture.Palette.size() ? picture.Palette[source[x]] : 0xFF000000;
    }
    return true;
  }
  if (picture.Stride == Res->Stride()) {
    std::memcpy(Res->Data().data(), picture.Pixels.data(), std::min(Res->Data().size(), picture.Pixels.size()));
    return true;
  }
  const size_t row = static_cast<size_t>(std::min(picture.Stride, Res->Stride()));
  for (int32_t y = 0; y < picture.Height; ++y) std::memcpy(Res->GetScanLine(y), picture.Row(y), row);
  return true;
}

bool THtImageConverter::DecodeJPEG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  return Decode(Data, Res);
}

bool THtImageConverter::DecodePNG(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  return Decode(Data, Res);
}

bool THtImageConverter::DecodeGIF(const THtBytes& Data, std::unique_ptr<THtBitmapData>& Res) {
  return Decode(Data, Res);
}

bool THtImageConverter::DecodeJPEG2000(THtBytes& Data) {
  const THtImageDecodeProc decoder = THtDocumentConverter::GetDecoder(u"JPX");
  if (!decoder) return false;
  THtBytes out;
  const bool ok = decoder(Data, out);
  Data = std::move(out);
  return ok;
}

// --- encoding ---

bool THtImageConverter::EncodePNG(const THtBitmapData& ABitmap, THtBytes& Res) {
  Res.clear();
  TNativePicture picture;
  if (!NativeOf(ABitmap, false, picture)) return false;
  std::vector<uint8_t> out;
  if (!platform::imaging::EncodeNativePng(picture, out)) return false;
  Res.assign(out.begin(), out.end());
  return true;
}

bool THtImageConverter::EncodeJPEG(const THtBitmapData& ABitmap, THtBytes& Res) {
  Res.clear();
  TNativePicture picture;
  if (!NativeOf(ABitmap, true, picture)) return false;
  std::vector<uint8_t> out;
  if (!platform::imaging::EncodeNativeJpeg(ToRgb24(picture), kJpegQuality, out)) return false;
  Res.assign(out.begin(), out.end());
  return true;
}

bool THtImageConverter::DecodeTiff(platform::TStream& Data, std::vector<THtBytes>& Res) {
  Res.clear();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(Data.Size(), 0)));
  const int64_t at = Data.Position();
  Data.Seek(0, platform::SeekOrigin::Beginning);
  bytes.resize(Data.Read(bytes.data(), bytes.size()));
  Data.Seek(at, platform::SeekOrigin::Beginning);
  const uint32_t pages = platform::graphics::TTiffPicture::PageCount(bytes);
  if (pages == 0) return false;
  for (uint32_t page = 0; page < pages; ++page) {
    const auto tiff = platform::graphics::TTiffPicture::Open(bytes, page);
    if (!tiff || int64_t{tiff->Width()} * tiff->Height() > platform::imaging::kMaxDecodedPixels) return false;
    TNativePicture picture;
    picture.Width = static_cast<int>(tiff->Width());
    picture.Height = static_cast<int>(tiff->Height());
    picture.Format = TNativeFormat::Argb32;
    picture.Stride = platform::imaging::NativeStride(picture.Width, picture.Format);
    picture.Pixels.assign(static_cast<size_t>(picture.Stride) * static_cast<size_t>(picture.Height), 0);
    if (!tiff->ReadBGRA(picture.Pixels.data(), picture.Stride, false)) return false;
    std::vector<uint8_t> png;
    if (!platform::imaging::EncodeNativePng(picture, png)) return false;
    Res.emplace_back(png.begin(), png.end());
  }
  return true;
}

void THtImageConverter::MakeTransparent(TObject*, THtBytes& Data, String& Ext, uint32_t TransparentColor) {
  if (TransparentColor == 0) return;
  const bool jpeg = Data.size() >= 2 && Data[0] == 0xFF && Data[1] == 0xD8;
  const bool png = THtImage::IsPNG(Data);
  if (!jpeg && !png) return;
  TNativePicture picture;
  if (png && Data.size() > 25 && (Data[25] == 4 || Data[25] == 6)) {
    // Pictures with alpha keep it; they are written again as they are.
    if (!platform::imaging::DecodeNativePng(Data.data(), Data.size(), picture) ||
        picture.Format == TNativeFormat::Argb64)
      throw platform::Exception(std::string_view("The PNG picture cannot be read"));
  } else {
    const std::unique_ptr<THtBitmapData> decoded = DecodeBitmapData(Data);
    if (!decoded) throw platform::Exception(jpeg ? std::string_view("The JPEG picture cannot be read")
                                                 : std::string_view("The PNG picture cannot be read"));
    picture = Rgb24Of(*decoded);
    picture.TransparentColor = RgbOfColor(TransparentColor & 0xFFFFFF);
  }
  std::vector<uint8_t> out;
  if (!platform::imaging::EncodeNativePng(picture, out))
    throw platform::Exception(std::string_view("The picture cannot be written as PNG"));
  Data.assign(out.begin(), out.end());
  if (jpeg) Ext = u"PNG";
}

// --- markup ---

bool THtImageConverter::HTMLtoPNG(TObject*, const String& HTML, int32_t MaxWidth, int32_t MaxHeight,
                                  int32_t PageWidth, int32_t PageHeight, const THtGetImageData& OnGetImage,
                                  THtBytes& Res, bool PagedMedia) {
  Res.clear();
  std::lock_guard section(FSection);
  if (PageWidth == 0) PageWidth = kDefaultPageWidth;
  if (PageHeight == 0) PageHeight = kDefaultPageHeight;
  const auto renderer = HtMarkupRenderer();
  if (!renderer) return false;
  const THtCanvasClass layoutClass = PagedMedia ? CanvasClass : CanvasClass->PrintCanvasClass();
  const std::unique_ptr<THtPageMeta> page =
      renderer->FirstPage(HTML, layoutClass, PagedMedia, PageWidth, PageHeight, OnGetImage);
  if (!page) return false;
  int32_t w = PagedMedia ? PageWidth : page->WidthPx, h = PagedMedia ? PageHeight : page->HeightPx;
  const int32_t across = PagedMedia ? PageWidth : page->WidthPx;
  HtFitPictureSize(w, h, MaxWidth, MaxHeight);
  if (w <= 0 || h <= 0 || across <= 0) return false;
  platform::graphics::TSurface bitmap(w, h);
  if (bitmap.Empty()) return false;
  {
    const std::unique_ptr<THtCanvas> canvas(CanvasClass->Create());
    THtCanvasScene scene;
    scene.Init({0, 0, w, h}, static_cast<platform::graphics::TPaintTarget*>(&bitmap));
    scene.Scale = static_cast<float>(w) / static_cast<float>(across);
    canvas->BeginScene(scene);
    canvas->Clear(0xFFFFFFFF);
    if (page->Meta) page->Meta->Play(canvas.get(), 1.0f);
    canvas->EndScene();
  }
  bitmap.Flush();
  TNativePicture picture;
  picture.Width = w;
  picture.Height = h;
  picture.Format = TNativeFormat::Rgb24;
  picture.Stride = platform::imaging::NativeStride(w, picture.Format);
  picture.Pixels.assign(static_cast<size_t>(picture.Stride) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* source = bitmap.Rows() + static_cast<ptrdiff_t>(y) * bitmap.Stride();
    uint8_t* row = picture.Row(y);
    for (int32_t x = 0; x < w; ++x) std::memcpy(row + 3 * x, source + 4 * x, 3);
  }
  std::vector<uint8_t> out;
  if (!platform::imaging::EncodeNativePng(picture, out)) return false;
  Res.assign(out.begin(), out.end());
  return true;
}

String THtImageConverter::HTMLtoSVG(const String& HTML, const String& Style, int32_t Width, int32_t Height,
                                    bool Paged) {
  const auto renderer = HtMarkupRenderer();
  if (!renderer) return {};
  std::vector<String> pages;
  String drawing, canvasStyle;
  renderer->DrawSVG(HTML, Width, Height, Paged, pages, drawing, canvasStyle);
  TFastString out(1048576);
  if (Paged) {
    out.Add(u"<style>");
    out.Add(Style);
    out.Add(u" text {white-space:pre}\r\n");
    out.Add(canvasStyle);
    out.Add(u"</style><body>");
    for (const String& page : pages) {
      out.Add(u"<div class=\"part\">");
      out.Add(page);
      out.Add(u"</div>");
    }
    out.Add(u"</body>");
    return out.AsString();
  }
  out.Add(u"<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
          u"width=\"");
  out.Add(platform::AsciiToString(std::to_string(Width)));
  out.Add(u"\" height=\"");
  out.Add(platform::AsciiToString(std::to_string(Height)));
  out.Add(u"\"><style>");
  out.Add(Style);
  out.Add(u" text {white-space:pre}");
  out.Add(canvasStyle);
  out.Add(u"</style>");
  out.Add(drawing);
  out.Add(u"</svg>");
  return out.AsString();
}

THtBytes THtImageConverter::SVGtoEMF(TObject*, const String& SVG, int32_t& Width, int32_t& Height) {
  const auto renderer = HtMarkupRenderer();
  if (!renderer || Width <= 0) return {};
  const std::unique_ptr<THtMetaList> list = renderer->DrawPicture(SVG, CanvasClass, Width, Height);
  if (!list || Height <= 0) return {};
  const float mm = 25.4f / 96;
  THtMetaList* recorded = list.get();
  const std::vector<uint8_t> bytes = HtPlayToMetafile(static_cast<float>(Width) * mm, static_cast<float>(Height) * mm,
                                                      96, Width, Height,
                                                      [recorded](THtCanvas& Canvas) { recorded->Play(&Canvas, 1); });
  return THtBytes(bytes.begin(), bytes.end());
}

// --- the unit ---

namespace {

// The "JPX" decoder: the colour samples, 8 bits each, interleaved row after row, then
// the alpha plane when the picture has one.
bool DecodeJpxPicture(const THtBytes& AData, THtBytes& Res) {
  Res.clear();
  platform::imaging::TJpeg2000Picture picture;
  if (!platform::imaging::DecodeJpeg2000(AData.data(), AData.size(), picture)) return false;
  Res.reserve(picture.Samples.size() + picture.Alpha.size());
  Res.assign(picture.Samples.begin(), picture.Samples.end());
  Res.insert(Res.end(), picture.Alpha.begin(), picture.Alpha.end());
  return true;
}

}  // namespace

void InitializeImageConverter() {
  THtDocumentConverter::RegisterImageConverter(std::make_shared<THtImageConverter>());
  THtDocumentConverter::RegisterDecoder(u"JPX", DecodeJpxPicture);
}

void FinalizeImageConverter() { THtDocumentConverter::UnRegisterImageConverter(); }

}  // namespace vyk
