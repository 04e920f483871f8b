#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"

#include <cstdlib>
#include <cstring>

#include "vyk/htcanvas/BitmapData.h"

namespace vyk {

namespace {

constexpr uint32_t kGrey = 0xFF808080;

uint32_t U32At(std::span<const uint8_t> B, uint64_t Offset) {
  uint32_t v = 0;
  if (Offset + 4 <= B.size()) std::memcpy(&v, B.data() + Offset, 4);
  return v;
}

uint16_t U16At(std::span<const uint8_t> B, uint64_t Offset) {
  uint16_t v = 0;
  if (Offset + 2 <= B.size()) std::memcpy(&v, B.data() + Offset, 2);
  return v;
}

// The BITMAPINFOHEADER fields these helpers read.
struct TDibHeader {
  uint32_t Size;
  int64_t Width, Height;
  uint16_t BitCount;
  uint32_t Compression;
  uint32_t ClrUsed;
};

TDibHeader ReadDibHeader(std::span<const uint8_t> B, uint64_t At) {
  return {U32At(B, At),
          std::llabs(static_cast<int32_t>(U32At(B, At + 4))),
          std::llabs(static_cast<int32_t>(U32At(B, At + 8))),
          U16At(B, At + 14),
          U32At(B, At + 16),
          U32At(B, At + 32)};
}

}  // namespace

uint32_t PatternBrushColor(std::span<const uint8_t> Record) {
  const uint32_t usage = U32At(Record, 12), offBmi = U32At(Record, 16), offBits = U32At(Record, 24);
  if (usage != 0 || offBmi == 0 || uint64_t{offBmi} + 40 > Record.size()) return kGrey;
  const TDibHeader h = ReadDibHeader(Record, offBmi);
  const uint32_t bits = h.BitCount;
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) || h.Compression != 0) return kGrey;
  if (h.Width == 0 || h.Height == 0 || h.Width * h.Height > 16777216) return kGrey;
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    const uint32_t entries = h.ClrUsed < 1 ? most : std::min(h.ClrUsed, most);
    const uint64_t at = uint64_t{offBmi} + h.Size;
    if (at + uint64_t{entries} * 4 > Record.size()) return kGrey;
    for (uint32_t i = 0; i < entries; ++i) palette.push_back(U32At(Record, at + uint64_t{i} * 4));
  }
  const uint64_t stride = (bits * static_cast<uint64_t>(h.Width) + 31) / 32 * 4;
  if (offBits == 0 || uint64_t{offBits} + static_cast<uint64_t>(h.Height) * stride > Record.size()) return kGrey;
  uint64_t red = 0, green = 0, blue = 0;
  const uint8_t* data = Record.data() + offBits;
  for (int64_t y = 0; y < h.Height; ++y) {
    const uint8_t* row = data + static_cast<uint64_t>(y) * stride;
    for (int64_t x = 0; x < h.Width; ++x) {
      uint32_t c;
      if (bits <= 8) {
        const uint64_t bit = static_cast<uint64_t>(x) * bits;
        const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond the palette adds nothing but still counts.
        if (index >= palette.size()) continue;
        c = palette[index];
      } else {
        const uint8_t* p = row + static_cast<uint64_t>(x) * (bits / 8);
        c = p[0] | (p[1] << 8) | (uint32_t{p[2]} << 16);
      }
      blue += c & 0xFF;
      green += (c >> 8) & 0xFF;
      red += (c >> 16) & 0xFF;
    }
  }
  const uint64_t pixels = static_cast<uint64_t>(h.Width * h.Height);
  return 0xFF000000 | static_cast<uint32_t>(red / pixels) << 16 | static_cast<uint32_t>(green / pixels) << 8 |
         static_cast<uint32_t>(blue / pixels);
}

std::unique_ptr<THtBitmapData> Dib4ToBitmap(std::span<const uint8_t> Dib, const THtBytes& Bits, bool BottomUp) {
  if (Dib.size() < 40) return nullptr;
  const TDibHeader h = ReadDibHeader(Dib, 0);
  if (h.BitCount != 4 || h.Compression != 0 || h.Size < 40) return nullptr;
  if (h.Width == 0 || h.Height == 0 || h.Width * h.Height > 64000000) return nullptr;
  const uint32_t entries = h.ClrUsed >= 1 && h.ClrUsed <= 16 ? h.ClrUsed : 16;
  uint32_t palette[16] = {};
  for (uint32_t i = 0; i < entries; ++i) palette[i] = U32At(Dib, uint64_t{h.Size} + uint64_t{i} * 4);
  const uint64_t stride = (4 * static_cast<uint64_t>(h.Width) + 31) / 32 * 4;
  const uint64_t need = stride * static_cast<uint64_t>(h.Height);
  std::span<const uint8_t> pixels(Bits);
  if (Bits.size() < need) {
    const uint64_t at = uint64_t{h.Size} + uint64_t{entries} * 4;
    if (at + need > Dib.size()) return nullptr;
    pixels = Dib.subspan(static_cast<size_t>(at), static_cast<size_t>(need));
  }
  const auto w = static_cast<int32_t>(h.Width), ht = static_cast<int32_t>(h.Height);
  auto out = std::make_unique<THtBitmapData>(w, ht, 24);
  for (int32_t r = 0; r < ht; ++r) {
    const uint8_t* row = pixels.data() + static_cast<uint64_t>(BottomUp ? ht - 1 - r : r) * stride;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t byte = row[x / 2];
      const uint32_t index = x % 2 == 0 ? byte >> 4 : byte & 15;
      out->SetPixel(x, r, index < entries ? palette[index] & 0xFFFFFF : 0);
    }
  }
  return out;
}

bool BitmapWithKeyAlpha(THtBitmapData& Bitmap, bool BlackIsKey) {
  if ((Bitmap.PixelBits() != 24 && Bitmap.PixelBits() != 32) || Bitmap.Width() <= 0 || Bitmap.Height() <= 0)
    return true;
  THtBitmapData keyed(Bitmap.Width(), Bitmap.Height(), 32);
  const uint32_t key = BlackIsKey ? 0 : 0xFFFFFF;
  bool opaque = false;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      const uint32_t c = Bitmap.GetPixel(x, y) & 0xFFFFFF;
      const bool clear = c == key;
      opaque = opaque || !clear;
      keyed.SetPixel(x, y, clear ? c : c | 0xFF000000);
    }
  }
  Bitmap.SetData(std::move(keyed.Data()), keyed.Width(), keyed.Height(), 32);
  return opaque;
}

}  // namespace vyk
