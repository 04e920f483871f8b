#include "vyk/htcanvas/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

[[noreturn]] void Assertion() { throw platform::EAssertionFailed(); }

[[noreturn]] void RefuseSize(int64_t W, int64_t H) {
  throw platform::Exception(std::string_view("Bitmap of " + std::to_string(W) + " x " + std::to_string(H) +
                                             " pixels refused: the size is negative or too large"));
}

void CheckSize(int64_t W, int64_t H) {
  if (W < 0 || H < 0 || W * H > HtBitmapMaxPixels) RefuseSize(W, H);
}

size_t BufferBytes(int32_t Stride, int32_t Height) {
  return static_cast<size_t>(Stride) * static_cast<size_t>(Height);
}

// Sample X of a row packed most significant bits first (Bits 1, 2 or 4).
uint32_t PackedSample(const uint8_t* Row, int64_t X, int32_t Bits) {
  const int64_t bit = X * Bits;
  const int32_t shift = 8 - Bits - static_cast<int32_t>(bit & 7);
  return (Row[bit >> 3] >> shift) & ((1u << Bits) - 1);
}

void SetPackedSample(uint8_t* Row, int64_t X, int32_t Bits, uint32_t Value) {
  const int64_t bit = X * Bits;
  const int32_t shift = 8 - Bits - static_cast<int32_t>(bit & 7);
  const uint32_t mask = ((1u << Bits) - 1) << shift;
  Row[bit >> 3] = static_cast<uint8_t>((Row[bit >> 3] & ~mask) | ((Value << shift) & mask));
}

uint32_t ReadLE32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (uint32_t{P[3]} << 24); }
int32_t ReadInt32(const uint8_t* P) { return static_cast<int32_t>(ReadLE32(P)); }
uint32_t ReadLE16(const uint8_t* P) { return P[0] | (P[1] << 8); }

// The DIB reader refuses palettes beyond this many entries: no picture indexes more.
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;

}  // namespace

// --- layout ---

THtBitmapData::THtBitmapData(int32_t AWidth, int32_t AHeight, int32_t ABits) {
  CheckSize(AWidth, AHeight);
  FWidth = AWidth;
  FHeight = AHeight;
  FBits = ABits;
  FStride = CalcStride(AWidth, ABits);
  FData.assign(BufferBytes(FStride, AHeight), 0);
}

int32_t THtBitmapData::CalcStride(int32_t AWidth, int32_t ABits) {
  if (ABits < 1 || ABits > 48) Assertion();
  if (AWidth < 0) RefuseSize(AWidth, 1);
  const int64_t bytes = (int64_t{AWidth} * ABits + 7) / 8;
  const int64_t stride = (bytes + 3) & ~int64_t{3};
  if (stride > std::numeric_limits<int32_t>::max()) RefuseSize(AWidth, 1);
  return static_cast<int32_t>(stride);
}

void THtBitmapData::Adopt(THtBytes AData, int32_t AStride, int32_t ABits) {
  FData = std::move(AData);
  FStride = AStride;
  FBits = ABits;
}

void THtBitmapData::SetWidth(int32_t Value) {
  CheckSize(Value, FHeight);
  FWidth = Value;
  FStride = CalcStride(Value, FBits);
  if (FData.size() != BufferBytes(FStride, FHeight)) FData.resize(BufferBytes(FStride, FHeight));
}

void THtBitmapData::SetHeight(int32_t Value) {
  CheckSize(FWidth, Value);
  FHeight = Value;
  if (FData.size() != BufferBytes(FStride, Value)) FData.resize(BufferBytes(FStride, Value));
}

void THtBitmapData::SetData(THtBytes AData, int32_t AWidth, int32_t AHeight, int32_t ABits) {
  // Depths beyond 48 bits have no stride rule, and 33 to 47 bits no conversion to the
  // 32-bit rows a depth above 32 is kept in: no later operation could use them.
  if (ABits <= 0 || ABits > 48 || (ABits > 32 && ABits != 48) || AHeight <= 0) Assertion();
  CheckSize(AWidth, AHeight);
  int64_t rowLength = static_cast<int64_t>(AData.size()) / AHeight;
  if (rowLength > int64_t{4} * AWidth) rowLength = (int64_t{AWidth} * ABits + 7) / 8;
  const int32_t stride = CalcStride(AWidth, std::min(ABits, 32));
  if (rowLength <= 0 || static_cast<int64_t>(AData.size()) < AHeight * rowLength) Assertion();
  FWidth = AWidth;
  FHeight = AHeight;
  FStride = stride;
  if (rowLength == stride) {
    FData = std::move(AData);
  } else {
    FData.assign(BufferBytes(stride, AHeight), 0);
    const size_t length = static_cast<size_t>(rowLength);
    if (ABits <= 32) {
      const size_t count = std::min(length, static_cast<size_t>(stride));
      for (int32_t y = 0; y < AHeight; ++y) std::memcpy(Row(y), AData.data() + y * length, count);
    } else {
      // Only the pixels whose six bytes the row holds.
      const int64_t pixels = std::min<int64_t>(AWidth, rowLength / 6);
      for (int32_t y = 0; y < AHeight; ++y) {
        const uint8_t* src = AData.data() + y * length;
        auto* dst = reinterpret_cast<uint32_t*>(Row(y));
        for (int64_t x = 0; x < pixels; ++x, src += 6)
          dst[x] = src[1] | (uint32_t{src[3]} << 8) | (uint32_t{src[5]} << 16) | 0xFF000000u;
      }
    }
  }
  if (FData.size() != BufferBytes(stride, AHeight)) FData.resize(BufferBytes(stride, AHeight));
  FBits = ABits == 48 ? 32 : ABits;
}

// --- device-independent bitmaps ---

void THtBitmapData::LoadfromDIB(platform::TStream& ST, const THtBytes* AData, int32_t ABits, bool AFlip) {
  const int64_t start = ST.Position();
  const int64_t available = ST.Size() - start;
  uint8_t header[kInfoHeaderSize] = {};
  ST.ReadBuffer(header, 4);
  const uint32_t headerSize = ReadLE32(header);
  int64_t width = 0, height = 0;
  int32_t bitCount = 0;
  uint32_t imageSize = 0, colorsUsed = 0;
  uint32_t entryBytes = 4;
  if (headerSize == kCoreHeaderSize) {
    // The old core header: 16-bit sizes, three-byte palette entries.
    ST.ReadBuffer(header + 4, kCoreHeaderSize - 4);
    width = ReadLE16(header + 4);
    height = static_cast<int16_t>(ReadLE16(header + 6));
    bitCount = static_cast<int32_t>(ReadLE16(header + 10));
    entryBytes = 3;
  } else {
    if (headerSize < kInfoHeaderSize || headerSize > available)
      throw platform::Exception(std::string_view("Bitmap header size " + std::to_string(headerSize) +
                                                 " does not fit the " + std::to_string(available) + " bytes"));
    ST.ReadBuffer(header + 4, kInfoHeaderSize - 4);
    width = ReadInt32(header + 4);
    height = ReadInt32(header + 8);
    bitCount = static_cast<int32_t>(ReadLE16(header + 14));
    imageSize = ReadLE32(header + 20);
    colorsUsed = ReadLE32(header + 32);
  }
  if (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    throw platform::Exception(std::string_view("Bitmap bit count " + std::to_string(bitCount) + " not supported"));
  width = std::abs(width);
  height = std::abs(height);
  CheckSize(width, height);
  ST.Seek(start + headerSize, platform::SeekOrigin::Beginning);

  // The palette, kept as red, green, blue.
  std::vector<uint8_t> palette;
  if (bitCount <= 8) {
    uint32_t entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    if (colorsUsed != 0) entries = colorsUsed;
    const int64_t left = ST.Size() - ST.Position();
    if (entries > kMaxPaletteEntries || int64_t{entries} * entryBytes > left)
      throw platform::Exception(std::string_view("Bitmap palette of " + std::to_string(entries) +
                                                 " colours does not fit the data"));
    std::vector<uint8_t> raw(size_t{entries} * entryBytes);
    ST.ReadBuffer(raw.data(), raw.size());
    palette.resize(size_t{entries} * 3);
    for (uint32_t i = 0; i < entries; ++i) {
      palette[i * 3] = raw[i * entryBytes + 2];
      palette[i * 3 + 1] = raw[i * entryBytes + 1];
      palette[i * 3 + 2] = raw[i * entryBytes];
    }
  }

  THtBytes bytes;
  const int64_t left = ST.Size() - ST.Position();
  if (imageSize != 0) {
    if (imageSize > left) throw platform::EStreamError(std::string_view("Stream read error"));
    bytes.resize(imageSize);
    ST.ReadBuffer(bytes.data(), bytes.size());
  } else if (AData) {
    bytes = *AData;
  } else {
    const int64_t needed = height * CalcStride(static_cast<int32_t>(width), bitCount);
    if (left >= needed) {
      bytes.resize(static_cast<size_t>(needed));
      ST.ReadBuffer(bytes.data(), bytes.size());
    }
  }
  // Deliberately refused: rows the data cannot fill would only allocate zeros, up to a
  // gigabyte for a few bytes of header.
  const int64_t packedRows = height * ((width * bitCount + 7) / 8);
  if (static_cast<int64_t>(bytes.size()) < packedRows)
    throw platform::Exception(std::string_view("Bitmap pixel data of " + std::to_string(bytes.size()) +
                                               " bytes is too short for " + std::to_string(width) + " x " +
                                               std::to_string(height) + " pixels of " + std::to_string(bitCount) +
                                               " bits"));
  if (bitCount == 32)
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
  SetData(std::move(bytes), static_cast<int32_t>(width), static_cast<int32_t>(height), bitCount);

  if (palette.empty()) {
    if (AFlip) FlipVertical();
    return;
  }
  if (ABits != 24 && ABits != 8) Assertion();
  if (FBits != 1 && FBits != 2 && FBits != 4 && FBits != 8) Assertion();
  const int32_t stride = CalcStride(FWidth, ABits);
  THtBytes out(BufferBytes(stride, FHeight), 0);
  const uint32_t entries = static_cast<uint32_t>(palette.size() / 3);
  for (int32_t y = 0; y < FHeight; ++y) {
    const uint8_t* src = Row(AFlip ? FHeight - 1 - y : y);
    uint8_t* dst = out.data() + BufferBytes(stride, y);
    for (int32_t x = 0; x < FWidth; ++x) {
      const uint32_t index = FBits == 8 ? src[x] : PackedSample(src, x, FBits);
      // Deliberately black for an index past the palette: the data cannot name it.
      const uint8_t* entry = index < entries ? &palette[index * 3] : nullptr;
      if (ABits == 24) {
        for (int c = 0; c < 3; ++c) dst[x * 3 + c] = entry ? entry[c] : 0;
      } else {
        dst[x] = entry ? entry[0] : 0;
      }
    }
  }
  Adopt(std::move(out), stride, ABits);
}

// --- pixel access ---

uint32_t THtBitmapData::GetPixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  const uint8_t* row = Row(Y);
  switch (FBits) {
    case 1:
      return PackedSample(row, X, 1);
    case 8:
      return row[X];
    case 24:
      return row[X * 3] | (row[X * 3 + 1] << 8) | (uint32_t{row[X * 3 + 2]} << 16);
    case 32:
      return ReadLE32(row + size_t{4} * X);
    default:
      return 0;
  }
}

void THtBitmapData::SetPixel(int32_t X, int32_t Y, uint32_t Value) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  uint8_t* row = Row(Y);
  switch (FBits) {
    case 1:
      SetPackedSample(row, X, 1, Value & 1);
      break;
    case 8:
      row[X] = static_cast<uint8_t>(Value);
      break;
    case 24:
      row[X * 3] = static_cast<uint8_t>(Value);
      row[X * 3 + 1] = static_cast<uint8_t>(Value >> 8);
      row[X * 3 + 2] = static_cast<uint8_t>(Value >> 16);
      break;
    case 32:
      std::memcpy(row + size_t{4} * X, &Value, 4);
      break;
    default:
      break;
  }
}

uint8_t* THtBitmapData::GetScanLine(int32_t Index) {
  if (Index < 0 || Index >= FHeight)
    throw platform::Exception(std::string_view("Scan line " + std::to_string(Index) + " outside the bitmap of " +
                                               std::to_string(FHeight) + " rows"));
  return Row(Index);
}

bool THtBitmapData::IsSingleColor() const {
  if (FBits != 32) throw platform::Exception(std::string_view("Only 32 bit image is supported"));
  if (FWidth <= 0 || FHeight <= 0) return true;
  const uint32_t first = GetPixel(0, 0);
  for (int32_t y = 0; y < FHeight; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(Row(y));
    for (int32_t x = 0; x < FWidth; ++x)
      if (row[x] != first) return false;
  }
  return true;
}

// --- geometry ---

void THtBitmapData::FlipVertical() {
  if (FHeight <= 0) return;
  THtBytes out(FData.size());
  for (int32_t y = 0; y < FHeight; ++y) std::memcpy(out.data() + BufferBytes(FStride, y), Row(FHeight - 1 - y), FStride);
  FData = std::move(out);
}

void THtBitmapData::Clear(uint32_t AColor) {
  switch (FBits) {
    case 1:
      std::fill(FData.begin(), FData.end(), AColor != 0 ? 0xFF : 0);
      break;
    case 8:
      std::fill(FData.begin(), FData.end(), static_cast<uint8_t>(AColor));
      break;
    case 32:
      for (size_t i = 0; i + 4 <= FData.size(); i += 4) std::memcpy(&FData[i], &AColor, 4);
      break;
    default:
      break;
  }
}

void THtBitmapData::Crop(const TRect& CropRect) {
  // Deliberately clipped to the buffer: the rectangle may come from outside data.
  const int32_t left = std::clamp(CropRect.Left, 0, FWidth);
  const int32_t top = std::clamp(CropRect.Top, 0, FHeight);
  const int32_t right = std::clamp(CropRect.Right, left, FWidth);
  const int32_t bottom = std::clamp(CropRect.Bottom, top, FHeight);
  const int32_t width = right - left, height = bottom - top;
  const int32_t stride = CalcStride(width, FBits);
  THtBytes out(BufferBytes(stride, height), 0);
  for (int32_t y = 0; y < height && width > 0; ++y) {
    const uint8_t* src = Row(top + y);
    uint8_t* dst = out.data() + BufferBytes(stride, y);
    if (FBits % 8 == 0) {
      std::memcpy(dst, src + static_cast<size_t>(left) * PixelBytes(), static_cast<size_t>(width) * PixelBytes());
    } else {
      // Pixels that are no whole bytes move as bits, whatever the left edge; the bits
      // past the last pixel stay 0.
      const int64_t first = int64_t{left} * FBits, bits = int64_t{width} * FBits;
      const int32_t shift = static_cast<int32_t>(first & 7);
      const int64_t rowBytes = (int64_t{FWidth} * FBits + 7) / 8;
      for (int64_t i = 0; i * 8 < bits; ++i) {
        const int64_t at = (first >> 3) + i;
        const uint32_t hi = src[at], lo = shift != 0 && at + 1 < rowBytes ? src[at + 1] : 0;
        dst[i] = static_cast<uint8_t>((hi << shift) | (lo >> (8 - shift)));
      }
      if (bits % 8 != 0) dst[bits / 8] &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
    }
  }
  FWidth = width;
  FHeight = height;
  Adopt(std::move(out), stride, FBits);
}

void THtBitmapData::Resize(int32_t NewWidth, int32_t NewHeight) {
  if (NewWidth == FWidth && NewHeight == FHeight) return;
  if (FBits != 1 && FBits != 4 && FBits != 8 && FBits != 32) return;
  if (FBits == 32 && int64_t{NewWidth} * NewHeight == 0) return;
  CheckSize(NewWidth, NewHeight);
  const int32_t stride = CalcStride(NewWidth, FBits);
  THtBytes out(BufferBytes(stride, NewHeight), 0);
  if (FBits == 32) {
    if (IsSingleColor()) {
      const uint32_t color = GetPixel(0, 0);
      for (size_t i = 0; i + 4 <= out.size(); i += 4) std::memcpy(&out[i], &color, 4);
    } else {
      const float ratio = static_cast<float>(static_cast<double>(FWidth) / NewWidth);
      std::vector<int32_t> columns(static_cast<size_t>(NewWidth));
      for (int32_t x = 0; x < NewWidth; ++x)
        columns[x] = std::min(FWidth - 1, static_cast<int32_t>(std::nearbyint(static_cast<float>(x) * ratio)));
      for (int32_t y = 0; y < NewHeight; ++y) {
        const int32_t sy = std::min(
            FHeight - 1, static_cast<int32_t>(std::nearbyint(static_cast<double>(y) * FHeight / NewHeight)));
        const auto* src = reinterpret_cast<const uint32_t*>(Row(sy));
        auto* dst = reinterpret_cast<uint32_t*>(out.data() + BufferBytes(stride, y));
        for (int32_t x = 0; x < NewWidth; ++x) dst[x] = src[columns[x]];
      }
    }
  } else if (FWidth > 0 && FHeight > 0) {
    // An empty buffer has no pixels to sample: the new one stays zero.
    for (int32_t y = 0; y < NewHeight; ++y) {
      const uint8_t* src = Row(static_cast<int32_t>(int64_t{y} * FHeight / NewHeight));
      uint8_t* dst = out.data() + BufferBytes(stride, y);
      if (FBits == 1 && NewWidth == FWidth) {
        std::memcpy(dst, src, std::min(stride, FStride));
        continue;
      }
      for (int32_t x = 0; x < NewWidth; ++x) {
        const int64_t sx = int64_t{x} * FWidth / NewWidth;
        if (FBits == 8)
          dst[x] = src[sx];
        else
          SetPackedSample(dst, x, FBits, PackedSample(src, sx, FBits));
      }
    }
  }
  FWidth = NewWidth;
  FHeight = NewHeight;
  Adopt(std::move(out), stride, FBits);
}

// --- combination ---

namespace {

uint8_t Operate(uint8_t D, uint8_t S, THtPixelOperation Op) {
  switch (Op) {
    case poOr:
      return D | S;
    case poAnd:
      return D & S;
    case poXor:
      return D ^ S;
    case poNXor:
      return static_cast<uint8_t>(~(D ^ S));
    case poCopy:
      return S;
  }
  return D;
}

// Eight source pixels from pixel S on (S may be down to -7), most significant first;
// bits outside the row's bytes are 0.
uint8_t SourceByte(const uint8_t* Row, int32_t RowBytes, int64_t S) {
  if (S < 0) return static_cast<uint8_t>(Row[0] >> (-S));
  const int64_t q = S >> 3;
  const int32_t r = static_cast<int32_t>(S & 7);
  const uint32_t hi = q < RowBytes ? Row[q] : 0;
  const uint32_t lo = r != 0 && q + 1 < RowBytes ? Row[q + 1] : 0;
  return static_cast<uint8_t>((hi << r) | (lo >> (8 - r)));
}

}  // namespace

void THtBitmapData::Combine(const THtBitmapData& ASource, int32_t X, int32_t Y, THtPixelOperation AOperation) {
  if (ASource.FBits != FBits) Assertion();
  if (FBits != 1 && FBits != 24) return;
  const int64_t x0 = std::max<int64_t>(X, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{X} + ASource.FWidth, FWidth);
  const int64_t y0 = std::max<int64_t>(Y, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{Y} + ASource.FHeight, FHeight);
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t dy = y0; dy < y1; ++dy) {
    uint8_t* dst = Row(static_cast<int32_t>(dy));
    const uint8_t* src = ASource.Row(static_cast<int32_t>(dy - Y));
    if (FBits == 24) {
      for (int64_t dx = x0; dx < x1; ++dx)
        for (int c = 0; c < 3; ++c) dst[dx * 3 + c] = Operate(dst[dx * 3 + c], src[(dx - X) * 3 + c], AOperation);
      continue;
    }
    for (int64_t b = x0 >> 3; b <= (x1 - 1) >> 3; ++b) {
      const int64_t first = std::max(b * 8, x0), last = std::min(b * 8 + 8, x1);  // pixels first..last-1
      const uint8_t mask = static_cast<uint8_t>((0xFF >> (first - b * 8)) & (0xFF << (b * 8 + 8 - last)));
      const uint8_t s = SourceByte(src, ASource.FStride, b * 8 - X);
      dst[b] = static_cast<uint8_t>((dst[b] & ~mask) | (Operate(dst[b], s, AOperation) & mask));
    }
  }
}

}  // namespace vyk
