#include "vyk/htcanvas/ImageDecoding.h"

#include <cstring>
#include <exception>

#include "platform/imaging/PixelDecoding.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htgif/GifDecoding.h"

namespace vyk {

namespace {

constexpr size_t kBmpFileHeaderSize = 14;

bool FromPixels(platform::imaging::TDecodedPixels&& P, THtBitmapData& Res) {
  using platform::imaging::TPixelLayout;
  const int32_t bits = P.Layout == TPixelLayout::Bgr ? 24 : 32;
  const bool cmyk = P.Layout == TPixelLayout::Cmyk;
  Res.SetData(std::move(P.Pixels), P.Width, P.Height, bits);
  if (cmyk) Res.CMYKtoRGBA();
  return true;
}

uint32_t ReadLE32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (uint32_t{P[3]} << 24); }

bool DecodeBmp(const THtBytes& Data, THtBitmapData& Res) {
  const uint8_t* header = Data.data() + kBmpFileHeaderSize;
  if (Data.size() < kBmpFileHeaderSize + 16) return false;
  // Rows are stored bottom-up unless the height is negative; the old core header
  // has 16-bit fields.
  const bool core = ReadLE32(header) == 12;
  const bool bottomUp = core ? static_cast<int16_t>(header[6] | (header[7] << 8)) > 0
                             : static_cast<int32_t>(ReadLE32(header + 8)) > 0;
  const uint32_t bitCount = core ? header[10] | (header[11] << 8) : header[14] | (header[15] << 8);
  platform::TMemoryStream stream(Data);
  stream.Seek(kBmpFileHeaderSize, platform::SeekOrigin::Beginning);
  Res.LoadfromDIB(stream, nullptr, 24, bottomUp);
  // Palette pictures come out red first; every other 24-bit buffer is blue first.
  if (bitCount <= 8) Res.BGRtoRGB();
  return true;
}

bool DecodeGif(const THtBytes& Data, THtBitmapData& Res) {
  THtGifPicture picture = DecodeGifPicture(Data.data(), Data.size(), true);
  if (picture.Frames.empty()) return false;
  std::vector<uint32_t>& pixels = picture.Frames.front().Pixels;
  THtBytes bytes(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  Res.SetData(std::move(bytes), picture.Width, picture.Height, 32);
  return true;
}

// An icon file: reserved 0, type 1, at least one picture.
bool IsIco(const THtBytes& Data) {
  return Data.size() >= 6 && Data[0] == 0 && Data[1] == 0 && Data[2] == 1 && Data[3] == 0 && (Data[4] | Data[5]) != 0;
}

}  // namespace

std::unique_ptr<THtBitmapData> DecodeBitmapData(const THtBytes& Data) {
  auto res = std::make_unique<THtBitmapData>();
  bool ok = false;
  try {
    platform::imaging::TDecodedPixels pixels;
    if (THtImage::IsPNG(Data))
      ok = platform::imaging::DecodePngPixels(Data.data(), Data.size(), pixels) && FromPixels(std::move(pixels), *res);
    else if (THtImage::IsJPEG(Data))
      ok = platform::imaging::DecodeJpegPixels(Data.data(), Data.size(), pixels) && FromPixels(std::move(pixels), *res);
    else if (THtImage::IsTIFF(Data))
      ok = platform::imaging::DecodeTiffPixels(Data.data(), Data.size(), pixels) && FromPixels(std::move(pixels), *res);
    else if (THtImage::IsBMP(Data))
      ok = DecodeBmp(Data, *res);
    else if (THtImage::IsGIF(Data))
      ok = DecodeGif(Data, *res);
    else if (IsIco(Data))
      ok = platform::imaging::DecodeIcoPixels(Data.data(), Data.size(), pixels) && FromPixels(std::move(pixels), *res);
  } catch (const std::exception&) {
    // Outside data that does not read as its format.
    ok = false;
  }
  if (!ok) res.reset();
  return res;
}

}  // namespace vyk
