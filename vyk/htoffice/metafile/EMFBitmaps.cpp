// Bitmap records of THtEMFImage: EMF BITBLT, STRETCHBLT, STRETCHDIBITS and ALPHABLEND,
// WMF DIBBITBLT, DIBSTRETCHBLT and STRETCHDIB. Device-independent bitmaps become
// PNG images through the registered image converter (GIF through the library's own
// codec without one), made transparent where the raster operation leaves the
// background alone; JPEG and PNG pictures inside the records are embedded as they are.
// Layouts: [MS-EMF] 2.3.1, [MS-WMF] 2.3.1.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htgif/GifImage.h"
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafileReader.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

namespace {

// Ternary raster-operation codes (bits 16 to 23 of a raster operation) that keep the
// background where the bitmap holds its neutral colour.
enum : uint32_t { kSrcInvert = 0x66, kSrcAnd = 0x88, kSrcPaint = 0xEE };
// biCompression of DIBs that carry a whole JPEG or PNG file.
constexpr uint32_t BI_JPEG = 4, BI_PNG = 5;
// Side of the largest 32-bit ALPHABLEND bitmap taken pixel by pixel, in pixels.
constexpr int64_t kMaxBlendPixels = 64000000;

// Where the DIB starts in a WMF DIBBITBLT record: after the record's header, the
// raster operation and six 16-bit values.
constexpr uint32_t kWmfDibBitBltDib = 22;

uint32_t ReadU32(std::span<const uint8_t> B, size_t At) {
  return static_cast<uint32_t>(B[At] | B[At + 1] << 8 | B[At + 2] << 16 | uint32_t{B[At + 3]} << 24);
}

// Where offBmiSrc lies in an EMR_STRETCHDIBITS record.
constexpr uint64_t kStretchDibBitsOffsets = 48;

// The edge Length away from From, held inside the integer range.
int32_t FarEdge(int32_t From, int32_t Length) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{From} + Length, INT32_MIN, INT32_MAX));
}

uint32_t RopCode(uint32_t Rop) { return (Rop >> 16) & 0xFF; }

bool KeepsBackground(uint32_t Code) { return Code == kSrcInvert || Code == kSrcAnd || Code == kSrcPaint; }

bool Embedded(uint32_t Compression) { return Compression == BI_JPEG || Compression == BI_PNG; }

std::u16string_view EmbeddedType(uint32_t Compression) { return Compression == BI_JPEG ? u"JPEG" : u"PNG"; }

// Size bytes at Offset from the start of R's record; empty when they do not all lie
// inside it.
std::span<const uint8_t> RecordSlice(std::span<const uint8_t> All, const TMetafileReader& R, uint64_t Offset,
                                     uint64_t Size) {
  const uint64_t length = R.End() - R.Start();
  if (Offset == 0 || Size == 0 || Offset > length || Size > length - Offset) return {};
  return All.subspan(R.Start() + static_cast<size_t>(Offset), static_cast<size_t>(Size));
}

THtBytes Copy(std::span<const uint8_t> B) { return THtBytes(B.begin(), B.end()); }

// The bitmap as a DIB: the 4-bit reader first, then the general one.
std::unique_ptr<THtBitmapData> DecodeDib(std::span<const uint8_t> Info, std::span<const uint8_t> Bits, bool Flip) {
  std::unique_ptr<THtBitmapData> out = Dib4ToBitmap(Info, Copy(Bits), Flip);
  return out ? std::move(out) : DibToBitmap(Info, Bits, Flip);
}

// A one-frame GIF file of the DIB, through the library's own codec; empty when the
// DIB does not convert.
THtBytes DibAsGif(std::span<const uint8_t> Info, std::span<const uint8_t> Bits, bool Flip, bool Transparent) {
  THtBytes block = DibBlock(Info, Bits);
  if (block.empty()) return {};
  std::vector<uint8_t> gif;
  try {
    platform::TMemoryStream stream(std::move(block));
    THtGifImage::ConvertDIB(stream, gif, Flip, Transparent);
  } catch (const std::exception&) {
    return {};
  }
  return gif;
}

}  // namespace

// --- the image element ---

void THtEMFImage::WriteImage(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::u16string_view Type,
                             const THtBytes& Data) {
  if (Data.empty()) return;
  const TPoint p1 = LogicalToDevice(X, Y), p2 = LogicalToDevice(FarEdge(X, Width), FarEdge(Y, Height));
  // Deliberately every bitmap fills its destination box, as the records stretch it;
  // pictures carried as JPEG or PNG files too, which would otherwise stand at the
  // origin at whatever size the reader gives them.
  TFastString& b = *FBody;
  b.Add(u"<image x=\"").Add(int64_t{std::min(p1.X, p2.X)}).Add(u"\" y=\"").Add(int64_t{std::min(p1.Y, p2.Y)});
  b.Add(u"\" width=\"").Add(std::abs(int64_t{p2.X} - p1.X)).Add(u"\" height=\"").Add(std::abs(int64_t{p2.Y} - p1.Y));
  b.Add(u"\" preserveAspectRatio=\"none\" xlink:href=\"data:image/").Add(Type).Add(u";base64,");
  b.Add(HtBase64Encode(Data)).Add(u"\"/>");
}

// --- drawing a DIB ---

void THtEMFImage::DrawDib(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::span<const uint8_t> Info,
                          std::span<const uint8_t> Bits) {
  const uint32_t code = RopCode(FRasterOp);
  FRasterOp = 0;
  bool flip = Height > 0;
  if (DibHeight(Info) < 0) flip = !flip;
  if (Bits.empty()) Bits = DibTrailingPixels(Info);
  THtBytes data;
  std::u16string_view type;
  if (const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter()) {
    std::unique_ptr<THtBitmapData> bitmap = DecodeDib(Info, Bits, flip);
    if (!bitmap) return;
    // The neutral colour leaves the background as it is: white under SRCAND, black
    // under SRCINVERT and SRCPAINT.
    if (KeepsBackground(code) && !BitmapWithKeyAlpha(*bitmap, code != kSrcAnd)) return;
    if (!converter->EncodePNG(*bitmap, data)) return;
    type = u"PNG";
  } else {
    data = DibAsGif(Info, Bits, false, true);
    type = u"GIF";
  }
  WriteImage(X, Y, Width, Height, type, data);
}

// --- EMF records ---

void THtEMFImage::StretchDIBitsRecord(TMetafileReader& R) {
  FlushPath(true, true);
  R.Skip(16);  // rclBounds
  const int32_t xDest = R.I32(), yDest = R.I32();
  R.Skip(12);  // xSrc, ySrc, cxSrc: the whole DIB fills the destination
  const int32_t cySrc = R.I32();
  const uint32_t offBmi = R.U32(), cbBmi = R.U32(), offBits = R.U32(), cbBits = R.U32();
  R.Skip(4);  // iUsageSrc
  const uint32_t code = RopCode(R.U32());
  const int32_t cxDest = R.I32(), cyDest = R.I32();
  const bool remembered = FPaintEnd != 0;
  const bool isRemembered = remembered && FPaintStart == R.Start();
  if (code == kSrcPaint && !isRemembered) {
    // Kept: it may be the mask of an SRCAND record that follows. Deliberately one kept
    // before it is drawn first rather than lost.
    if (remembered) DrawRememberedPaint();
    FPaintStart = R.Start();
    FPaintEnd = R.End();
    FPaintWidth = cxDest;
    return;
  }
  const bool pairing = remembered && !isRemembered && code == kSrcAnd && cxDest == FPaintWidth;
  if (remembered && !isRemembered && !pairing) DrawRememberedPaint();
  const auto info = RecordSlice(FBytes, R, offBmi, cbBmi);
  const auto bits = RecordSlice(FBytes, R, offBits, cbBits);
  if (info.empty() || bits.empty()) return;
  const uint32_t compression = DibCompression(info);
  if (Embedded(compression)) {
    WriteImage(xDest, yDest, cxDest, cyDest, EmbeddedType(compression), Copy(bits));
    return;
  }
  const bool sameSign = (cySrc < 0) == (cyDest < 0);
  THtBytes data;
  std::u16string_view type;
  if (const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter()) {
    std::unique_ptr<THtBitmapData> bitmap = DecodeDib(info, bits, sameSign != (DibHeight(info) < 0));
    if (!bitmap) return;
    if (pairing) {
      // The SRCPAINT picture kept before is this one's mask: where it is black the
      // picture is transparent.
      TMetafileReader paint(FBytes, FPaintStart, FPaintEnd);
      paint.SeekFromStart(kStretchDibBitsOffsets);
      const uint32_t maskBmi = paint.U32(), maskCbBmi = paint.U32(), maskBits = paint.U32(), maskCbBits = paint.U32();
      FPaintStart = FPaintEnd = 0;
      const auto maskInfo = RecordSlice(FBytes, paint, maskBmi, maskCbBmi);
      const auto maskPixels = RecordSlice(FBytes, paint, maskBits, maskCbBits);
      std::unique_ptr<THtBitmapData> picture =
          maskInfo.empty() ? nullptr : DecodeDib(maskInfo, maskPixels, sameSign != (DibHeight(maskInfo) < 0));
      if (picture) {
        THtBitmapData mask(picture->Width(), picture->Height(), 8);
        for (int32_t y = 0; y < picture->Height(); ++y)
          for (int32_t x = 0; x < picture->Width(); ++x) mask.SetPixel(x, y, (picture->GetPixel(x, y) >> 16) & 0xFF);
        bitmap->ApplyMask(mask);
      }
    } else if (KeepsBackground(code) && !BitmapWithKeyAlpha(*bitmap, code != kSrcAnd)) {
      return;
    }
    if (!converter->EncodePNG(*bitmap, data)) return;
    type = u"PNG";
  } else {
    data = DibAsGif(info, bits, sameSign, false);
    type = u"GIF";
  }
  WriteImage(xDest, yDest, cxDest, cyDest, type, data);
}

void THtEMFImage::DrawRememberedPaint() {
  if (FPaintEnd == 0) return;
  TMetafileReader record(FBytes, FPaintStart, FPaintEnd);
  record.Skip(8);
  StretchDIBitsRecord(record);
  FPaintStart = FPaintEnd = 0;
}

void THtEMFImage::BitBltRecord(bool Stretch, TMetafileReader& R) {
  FlushPath(true, true);
  R.Skip(16);  // rclBounds
  const int32_t xDest = R.I32(), yDest = R.I32(), cxDest = R.I32(), cyDest = R.I32();
  const uint32_t rop = R.U32();
  R.Skip(8 + 24 + 4 + 4);  // xSrc, ySrc, xformSrc, crBkColorSrc, iUsageSrc
  const uint32_t offBmi = R.U32(), cbBmi = R.U32(), offBits = R.U32(), cbBits = R.U32();
  (void)Stretch;  // cxSrc and cySrc: the source box is not used
  if (offBmi == 0) {
    FillRectColor(xDest, yDest, FarEdge(xDest, cxDest), FarEdge(yDest, cyDest), RopColor(rop));
    return;
  }
  const auto info = RecordSlice(FBytes, R, offBmi, cbBmi);
  const auto bits = RecordSlice(FBytes, R, offBits, cbBits);
  if (info.empty()) return;
  const uint32_t compression = DibCompression(info);
  if (Embedded(compression)) {
    WriteImage(xDest, yDest, cxDest, cyDest, EmbeddedType(compression), Copy(bits));
    return;
  }
  FRasterOp = rop;
  DrawDib(xDest, yDest, cxDest, cyDest, info, bits);
}

void THtEMFImage::AlphaBlendRecord(TMetafileReader& R) {
  FlushPath(true, true);
  R.Skip(16);  // rclBounds
  const int32_t xDest = R.I32(), yDest = R.I32(), cxDest = R.I32(), cyDest = R.I32();
  const uint32_t blend = R.U32();
  const int32_t xSrc = R.I32(), ySrc = R.I32();
  R.Skip(24 + 4 + 4);  // xformSrc, crBkColorSrc, iUsageSrc
  const uint32_t offBmi = R.U32(), cbBmi = R.U32(), offBits = R.U32(), cbBits = R.U32();
  const int32_t cxSrc = R.I32(), cySrc = R.I32();
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (offBmi == 0 || cbBits == 0 || !converter) return;
  const auto info = RecordSlice(FBytes, R, offBmi, std::max<uint32_t>(cbBmi, 40));
  const auto bits = RecordSlice(FBytes, R, offBits, cbBits);
  if (info.empty() || bits.empty()) return;
  const uint16_t bitCount = DibBitCount(info);
  const uint32_t compression = DibCompression(info);
  const int64_t w = std::llabs(static_cast<int32_t>(ReadU32(info, 4)));
  const int32_t biHeight = DibHeight(info);
  const int64_t h = std::llabs(biHeight);
  if (bitCount == 32 && (compression == 0 || compression == 3) && w != 0 && h != 0 && w * h <= kMaxBlendPixels &&
      cbBits >= 4 * w * h) {
    // Per-pixel alpha, premultiplied when AlphaFormat says so, under the constant alpha.
    const uint32_t constant = (blend >> 16) & 0xFF;
    const bool perPixel = ((blend >> 24) & 1) != 0;
    const int64_t sx = std::clamp<int64_t>(xSrc, 0, w - 1), sy = std::clamp<int64_t>(ySrc, 0, h - 1);
    int64_t cw = w - sx, ch = h - sy;
    if (cxSrc > 0 && cxSrc < cw) cw = cxSrc;
    if (cySrc > 0 && cySrc < ch) ch = cySrc;
    THtBitmapData bitmap(static_cast<int32_t>(cw), static_cast<int32_t>(ch), 32);
    for (int64_t i = 0; i < ch; ++i) {
      const int64_t row = biHeight < 0 ? sy + i : h - sy - i - 1;
      const uint8_t* p = bits.data() + (row * w + sx) * 4;
      for (int64_t j = 0; j < cw; ++j, p += 4) {
        const uint32_t a = perPixel ? p[3] : 255;
        uint32_t c = 0;
        if (a != 0) {
          uint32_t ch3[3] = {p[0], p[1], p[2]};
          if (perPixel && a < 255)
            for (uint32_t& v : ch3) v = std::min(255u, v * 255 / a);
          c = (a * constant / 255) << 24 | ch3[2] << 16 | ch3[1] << 8 | ch3[0];
        }
        bitmap.SetPixel(static_cast<int32_t>(j), static_cast<int32_t>(i), c);
      }
    }
    THtBytes png;
    if (!converter->EncodePNG(bitmap, png)) return;
    WriteImage(xDest, yDest, cxDest, cyDest, u"PNG", png);
    return;
  }
  if (bitCount > 0 && bitCount <= 32 && !Embedded(compression)) {
    FRasterOp = 0;
    DrawDib(xDest, yDest, cxDest, cyDest, info, bits);
  }
}

// --- WMF records ---

void THtEMFImage::WmfDibRecord(uint32_t RecordBytes, uint32_t DibOffset, TMetafileReader& R) {
  FlushPath(true, true);
  const uint32_t rop = R.U32();
  // The destination's height, width, y and x come last before the DIB.
  R.SeekFromStart(DibOffset - 8);
  const int16_t height = R.I16(), width = R.I16(), y = R.I16(), x = R.I16();
  const auto dib = R.Bytes(R.Remaining());
  if (dib.size() < 40) return;
  const uint32_t compression = DibCompression(dib);
  if (Embedded(compression)) {
    // The bytes after the header are a whole picture file: DIBBITBLT gives their size
    // in the header, the stretching records leave them the rest of the record.
    const uint32_t headerSize = DibOffset == kWmfDibBitBltDib ? 40 : ReadU32(dib, 0);
    const uint64_t size = DibOffset == kWmfDibBitBltDib ? ReadU32(dib, 20)
                          : uint64_t{RecordBytes} >= uint64_t{headerSize} + DibOffset
                              ? uint64_t{RecordBytes} - headerSize - DibOffset
                              : uint64_t{0};
    if (headerSize > dib.size() || size > dib.size() - headerSize) throw ERecordOverrun();
    WriteImage(x, y, width, height, EmbeddedType(compression), Copy(dib.subspan(headerSize, size)));
    return;
  }
  const uint16_t bitCount = DibBitCount(dib);
  if (bitCount < 1 || bitCount > 32) return;
  FRasterOp = rop;
  DrawDib(x, y, width, height, dib, {});
}

void THtEMFImage::WmfDibBitBlt(uint32_t RecordBytes, TMetafileReader& R) { WmfDibRecord(RecordBytes, kWmfDibBitBltDib, R); }

void THtEMFImage::WmfStretchDib(uint32_t RecordBytes, TMetafileReader& R) { WmfDibRecord(RecordBytes, 28, R); }

void THtEMFImage::WmfDibStretchBlt(uint32_t RecordBytes, TMetafileReader& R) { WmfDibRecord(RecordBytes, 26, R); }

}  // namespace vyk
