/*
 * Turns device-independent bitmaps and EMF+ pixel data from metafile records into THtBitmapData,
 * and reduces a pattern brush to one average colour. Header fields are read through helpers that
 * give 0 past the end, and sizes are checked against the buffer before pixels are walked. The
 * general path is ReadDibLayout, then DibBlock, which builds one contiguous DIB, then DibToBitmap,
 * which loads it and corrects its colours. Pattern brushes and 4-bit DIBs use ReadDibHeader with
 * limits of their own. Refused input shows as an empty result, null or grey.
 */
#include "vyk/htoffice/metafile/EMFBitmapHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"

namespace vyk {

namespace {

// Opaque mid grey, the answer of PatternBrushColor when a brush cannot be averaged.
constexpr uint32_t kGrey = 0xFF808080;

// Gives 0 when the four bytes do not all lie in B. Offset is 64-bit so that an offset taken from a
// record cannot wrap when 4 is added.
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

// Checks nothing, so callers have to test the fields. Width and Height lose their sign, and with
// it the mark of a top-down bitmap; llabs works in 64 bits, so even the smallest int32 has a
// positive value.
TDibHeader ReadDibHeader(std::span<const uint8_t> B, uint64_t At) {
  return {U32At(B, At),
          std::llabs(static_cast<int32_t>(U32At(B, At + 4))),
          std::llabs(static_cast<int32_t>(U32At(B, At + 8))),
          U16At(B, At + 14),
          U32At(B, At + 16),
          U32At(B, At + 32)};
}

// Where the parts of a DIB lie and what its pixels are, once checked.
struct TDibLayout {
  uint32_t HeaderSize = 0;
  int64_t Width = 0, Height = 0;
  uint16_t BitCount = 0;
  uint32_t Compression = 0;
  // The colour table's entries and their size (three bytes after the old core header).
  uint32_t Entries = 0, EntryBytes = 4;
  // Red, green and blue masks of bit-field pixels.
  uint32_t Masks[3] = {};
  uint64_t Stride = 0;
};

constexpr uint32_t kInfoHeaderSize = 40, kCoreHeaderSize = 12;
constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3;
// A DIB's colour table never indexes more entries.
constexpr uint32_t kMaxPaletteEntries = 256;

// Fills L from the header and returns false when something does not hold; L may then be half
// filled and must not be used. Info needs to contain only the header, masks and colour table, so
// whether the pixels are there is left to the caller.
bool ReadDibLayout(std::span<const uint8_t> Info, TDibLayout& L) {
  L.HeaderSize = U32At(Info, 0);
  // The 12-byte core header has 16-bit sizes and no compression or colour count, so those two keep
  // their defaults: uncompressed, with a full table.
  if (L.HeaderSize == kCoreHeaderSize) {
    if (Info.size() < kCoreHeaderSize) return false;
    L.Width = U16At(Info, 4);
    L.Height = static_cast<int16_t>(U16At(Info, 6));
    L.BitCount = U16At(Info, 10);
    L.EntryBytes = 3;
  } else {
    if (L.HeaderSize < kInfoHeaderSize || L.HeaderSize > Info.size()) return false;
    L.Width = static_cast<int32_t>(U32At(Info, 4));
    L.Height = static_cast<int32_t>(U32At(Info, 8));
    L.BitCount = U16At(Info, 14);
    L.Compression = U32At(Info, 16);
    L.Entries = U32At(Info, 32);
  }
  const uint16_t bits = L.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // Run-length and other packed pixels are refused, so the stride computed below holds for each
  // layout that passes.
  if (L.Compression != BI_RGB && !(L.Compression == BI_BITFIELDS && (bits == 16 || bits == 32))) return false;
  L.Height = std::llabs(L.Height);
  // A negative height only marks top-down rows and was made positive above, while a negative width
  // is refused. Both values fit in 32 bits, so their 64-bit product cannot overflow.
  if (L.Width <= 0 || L.Height == 0 || L.Width * L.Height > HtBitmapMaxPixels) return false;
  if (bits <= 8) {
    // A count of 0 means a full table, 1 << 4 = 16 entries for 4 bits. The sum after it is 64-bit,
    // so a large count cannot wrap past the size check.
    if (L.Entries == 0) L.Entries = 1u << bits;
    if (L.Entries > kMaxPaletteEntries || uint64_t{L.HeaderSize} + uint64_t{L.Entries} * L.EntryBytes > Info.size())
      return false;
  } else {
    L.Entries = 0;
  }
  if (L.Compression == BI_BITFIELDS) {
    // The masks follow a plain information header and sit at the same place inside
    // the longer ones.
    if (kInfoHeaderSize + 12 > Info.size()) return false;
    for (int i = 0; i < 3; ++i) L.Masks[i] = U32At(Info, kInfoHeaderSize + 4 * i);
  } else if (bits == 16) {
    // Plain 16-bit pixels hold five bits for each colour, with the top bit unused.
    L.Masks[0] = 0x7C00;
    L.Masks[1] = 0x03E0;
    L.Masks[2] = 0x001F;
  } else {
    L.Masks[0] = 0xFF0000;
    L.Masks[1] = 0x00FF00;
    L.Masks[2] = 0x0000FF;
  }
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, so 32 bytes for 30 bytes of colour.
  L.Stride = (static_cast<uint64_t>(L.Width) * bits + 31) / 32 * 4;
  return true;
}

// One channel of a bit-field pixel, scaled to 8 bits.
uint8_t MaskedChannel(uint32_t Pixel, uint32_t Mask) {
  // An absent channel leaves here because __builtin_ctz is undefined for 0.
  if (Mask == 0) return 0;
  const int shift = __builtin_ctz(Mask);
  const uint32_t top = Mask >> shift;
  // With mask 0x7C00 the shift is 10 and top is 31, so pixel 0x4000 gives 16 * 255 / 31 = 131, and
  // a full channel gives 255.
  return static_cast<uint8_t>(((Pixel & Mask) >> shift) * 255 / top);
}

}  // namespace

// Joins header, colour table and pixels from separate places into one DIB. Bits may be longer than
// needed and is cut to stride times height; a shorter one gives an empty result.
THtBytes DibBlock(std::span<const uint8_t> Info, std::span<const uint8_t> Bits) {
  TDibLayout l;
  if (!ReadDibLayout(Info, l)) return {};
  const uint64_t pixels = l.Stride * static_cast<uint64_t>(l.Height);
  if (pixels > Bits.size()) return {};
  const size_t table = static_cast<size_t>(l.Entries) * l.EntryBytes;
  // ReadDibLayout has checked that header and table lie inside Info, so the end iterator stays in
  // range.
  THtBytes out(Info.begin(), Info.begin() + l.HeaderSize + table);
  if (l.HeaderSize != kCoreHeaderSize) {
    // The pixels follow the table directly, whatever masks or gaps the source had.
    const auto size = static_cast<uint32_t>(pixels);
    // Offset 20 is the image size field of the information header; the core header ends before it,
    // hence the test.
    std::memcpy(out.data() + 20, &size, 4);
  }
  out.insert(out.end(), Bits.begin(), Bits.begin() + static_cast<ptrdiff_t>(pixels));
  return out;
}

// Finds the pixels of a DIB stored in one piece: with an 8-bit full table they start at 40 + 256 *
// 4 = 1064. The result is a view into Dib that runs to its end and may be shorter than the image
// needs, which DibBlock tests.
std::span<const uint8_t> DibTrailingPixels(std::span<const uint8_t> Dib) {
  TDibLayout l;
  if (!ReadDibLayout(Dib, l)) return {};
  uint64_t at = uint64_t{l.HeaderSize} + uint64_t{l.Entries} * l.EntryBytes;
  // Three 4-byte masks stand between a plain header and the pixels; longer headers already count
  // them in their own size.
  if (l.Compression == BI_BITFIELDS && l.HeaderSize == kInfoHeaderSize) at += 12;
  return at < Dib.size() ? Dib.subspan(static_cast<size_t>(at)) : std::span<const uint8_t>();
}

uint16_t DibBitCount(std::span<const uint8_t> Info) {
  return U32At(Info, 0) == kCoreHeaderSize ? U16At(Info, 10) : U16At(Info, 14);
}

uint32_t DibCompression(std::span<const uint8_t> Info) {
  return U32At(Info, 0) == kCoreHeaderSize ? 0 : U32At(Info, 16);
}

// Keeps the sign that the layout drops: a negative height means the rows run from the top down.
int32_t DibHeight(std::span<const uint8_t> Info) {
  return U32At(Info, 0) == kCoreHeaderSize ? static_cast<int16_t>(U16At(Info, 6))
                                            : static_cast<int32_t>(U32At(Info, 8));
}

// Loads a DIB of any layout ReadDibLayout accepts, or returns null. Flip goes to the loader
// unchanged, so the caller decides the row order.
std::unique_ptr<THtBitmapData> DibToBitmap(std::span<const uint8_t> Info, std::span<const uint8_t> Bits, bool Flip) {
  TDibLayout l;
  if (!ReadDibLayout(Info, l)) return nullptr;
  THtBytes block = DibBlock(Info, Bits);
  if (block.empty()) return nullptr;
  auto out = std::make_unique<THtBitmapData>();
  // A loader exception is turned into null, the same answer as for a refused header.
  try {
    platform::TMemoryStream stream(std::move(block));
    out->LoadfromDIB(stream, nullptr, 24, Flip);
  } catch (const std::exception&) {
    return nullptr;
  }
  // Colour tables come out red first, every other depth blue first.
  if (l.BitCount <= 8) out->BGRtoRGB();
  const bool standard = l.Masks[0] == 0xFF0000 && l.Masks[1] == 0x00FF00 && l.Masks[2] == 0x0000FF;
  // These pixels are still raw in the loaded rows, at their own depth. Each is split by its masks
  // and written with blue in the low byte: 0xF800 under 5-6-5 masks becomes 0xFF0000. With the
  // standard masks 32-bit pixels need no such step.
  if (l.BitCount == 16 || (l.BitCount == 32 && !standard)) {
    // Bit-field pixels spread into whole bytes.
    auto wide = std::make_unique<THtBitmapData>(out->Width(), out->Height(), 24);
    const int32_t bytes = l.BitCount / 8;
    for (int32_t y = 0; y < out->Height(); ++y) {
      const uint8_t* src = out->Data().data() + static_cast<size_t>(y) * static_cast<size_t>(out->Stride());
      for (int32_t x = 0; x < out->Width(); ++x) {
        // Cleared for each pixel because a 16-bit one fills only two of the four bytes.
        uint32_t v = 0;
        std::memcpy(&v, src + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
        wide->SetPixel(x, y,
                       MaskedChannel(v, l.Masks[2]) | MaskedChannel(v, l.Masks[1]) << 8 |
                           uint32_t{MaskedChannel(v, l.Masks[0])} << 16);
      }
    }
    return wide;
  }
  return out;
}

// Checks format, size, palette and stride before it reads a pixel, and returns a 32-bit ARGB
// bitmap or null. Stride may be larger than a row needs and may be negative.
std::unique_ptr<THtBitmapData> PlusPixelsToBitmap(int32_t Width, int32_t Height, int32_t Stride, uint32_t Format,
                                                  std::span<const uint8_t> Data) {
  // [MS-EMFPLUS] 2.1.1.25: the bits per pixel in the second byte; indexed formats
  // carry a palette.
  enum : uint32_t {
    kIndexed = 0x00010000, kRgb555 = 0x00021005, kRgb565 = 0x00021006, kArgb1555 = 0x00061007,
    kRgb24 = 0x00021808, kRgb32 = 0x00022009, kArgb32 = 0x0026200A, kPArgb32 = 0x000E200B,
  };
  if (Width <= 0 || Height <= 0 || int64_t{Width} * Height > HtBitmapMaxPixels) return nullptr;
  const uint32_t bits = (Format >> 8) & 0xFF;
  const bool indexed = (Format & kIndexed) != 0;
  if (indexed ? (bits != 1 && bits != 4 && bits != 8)
              : (Format != kRgb555 && Format != kRgb565 && Format != kArgb1555 && Format != kRgb24 &&
                 Format != kRgb32 && Format != kArgb32 && Format != kPArgb32))
    return nullptr;
  uint64_t at = 0;
  std::vector<uint32_t> palette;
  if (indexed) {
    // EmfPlusPalette: style flags, count, then ARGB entries.
    const uint32_t count = U32At(Data, 4);
    if (Data.size() < 8 || count > kMaxPaletteEntries || 8 + uint64_t{count} * 4 > Data.size()) return nullptr;
    for (uint32_t i = 0; i < count; ++i) palette.push_back(U32At(Data, 8 + uint64_t{i} * 4));
    at = 8 + uint64_t{count} * 4;
  }
  const uint64_t stride = static_cast<uint64_t>(std::llabs(Stride));
  // The least a row can take, in whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2.
  if (stride < (uint64_t{static_cast<uint32_t>(Width)} * bits + 7) / 8) return nullptr;
  // The palette check keeps at within Data.size(), so the subtraction cannot wrap.
  if (stride * static_cast<uint64_t>(Height) > Data.size() - at) return nullptr;
  auto out = std::make_unique<THtBitmapData>(Width, Height, 32);
  for (int32_t y = 0; y < Height; ++y) {
    // With a negative stride the rows are read last to first: of 4 rows, output row 0 comes from
    // row 3 of the data.
    const uint8_t* row = Data.data() + at + stride * static_cast<uint64_t>(Stride < 0 ? Height - 1 - y : y);
    for (int32_t x = 0; x < Width; ++x) {
      uint32_t c = 0;
      if (indexed) {
        const uint64_t bit = static_cast<uint64_t>(x) * bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 8
        // - 4 - 4 = 0.
        const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond the palette becomes 0, which is fully transparent.
        c = index < palette.size() ? palette[index] : 0;
      } else if (bits == 16) {
        const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        const uint32_t mask[3] = {Format == kRgb565 ? 0xF800u : 0x7C00u, Format == kRgb565 ? 0x07E0u : 0x03E0u, 0x1Fu};
        const uint32_t alpha = Format == kArgb1555 ? ((v & 0x8000) ? 255u : 0u) : 255u;
        c = alpha << 24 | uint32_t{MaskedChannel(v, mask[0])} << 16 | uint32_t{MaskedChannel(v, mask[1])} << 8 |
            MaskedChannel(v, mask[2]);
      } else if (bits == 24) {
        const uint8_t* p = row + 3 * x;
        c = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      } else {
        const uint8_t* p = row + 4 * x;
        uint32_t a = Format == kRgb32 ? 255 : p[3];
        uint32_t r = p[2], g = p[1], b = p[0];
        // Undoes premultiplied alpha: a stored red of 64 at alpha 128 becomes 64 * 255 / 128 =
        // 127. Alpha 0 would divide by zero and 255 changes nothing, so both are skipped; the
        // minimum holds a colour larger than its alpha to one byte.
        if (Format == kPArgb32 && a != 0 && a < 255) {
          r = std::min(255u, r * 255 / a);
          g = std::min(255u, g * 255 / a);
          b = std::min(255u, b * 255 / a);
        }
        c = a << 24 | r << 16 | g << 8 | b;
      }
      out->SetPixel(x, y, c);
    }
  }
  return out;
}

// Averages the pixels of the brush's DIB into one opaque colour. Both offsets count from the start
// of the record, and a usage other than 0 is refused because its table does not hold RGB colours.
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
    // No count means a full table, and a count larger than the depth can index is cut to that
    // size.
    const uint32_t entries = h.ClrUsed < 1 ? most : std::min(h.ClrUsed, most);
    const uint64_t at = uint64_t{offBmi} + h.Size;
    if (at + uint64_t{entries} * 4 > Record.size()) return kGrey;
    for (uint32_t i = 0; i < entries; ++i) palette.push_back(U32At(Record, at + uint64_t{i} * 4));
  }
  const uint64_t stride = (bits * static_cast<uint64_t>(h.Width) + 31) / 32 * 4;
  if (offBits == 0 || uint64_t{offBits} + static_cast<uint64_t>(h.Height) * stride > Record.size()) return kGrey;
  uint64_t red = 0, green = 0, blue = 0;
  const uint8_t* data = Record.data() + offBits;
  // The rows are taken as stored: their order does not change an average, so the lost sign of the
  // height does no harm.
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
  // The divisor is the full pixel count: a skipped pixel beside one of red 200 gives 200 / 2 =
  // 100.
  return 0xFF000000 | static_cast<uint32_t>(red / pixels) << 16 | static_cast<uint32_t>(green / pixels) << 8 |
         static_cast<uint32_t>(blue / pixels);
}

// Handles uncompressed 4-bit DIBs only and returns null for others. The row order comes from
// BottomUp, because ReadDibHeader has dropped the sign of the height.
std::unique_ptr<THtBitmapData> Dib4ToBitmap(std::span<const uint8_t> Dib, const THtBytes& Bits, bool BottomUp) {
  if (Dib.size() < 40) return nullptr;
  const TDibHeader h = ReadDibHeader(Dib, 0);
  if (h.BitCount != 4 || h.Compression != 0 || h.Size < 40) return nullptr;
  if (h.Width == 0 || h.Height == 0 || h.Width * h.Height > 64000000) return nullptr;
  const uint32_t entries = h.ClrUsed >= 1 && h.ClrUsed <= 16 ? h.ClrUsed : 16;
  uint32_t palette[16] = {};
  // An entry past the end of Dib reads as 0 and so becomes black instead of failing the bitmap.
  for (uint32_t i = 0; i < entries; ++i) palette[i] = U32At(Dib, uint64_t{h.Size} + uint64_t{i} * 4);
  const uint64_t stride = (4 * static_cast<uint64_t>(h.Width) + 31) / 32 * 4;
  const uint64_t need = stride * static_cast<uint64_t>(h.Height);
  std::span<const uint8_t> pixels(Bits);
  // When Bits is too short for the image, the pixels are taken from behind the colour table in
  // Dib, and only if they are all there.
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
      // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
      const uint32_t index = x % 2 == 0 ? byte >> 4 : byte & 15;
      // The mask removes the table's fourth byte, which is not part of the colour; an index beyond
      // the table gives black.
      out->SetPixel(x, r, index < entries ? palette[index] & 0xFFFFFF : 0);
    }
  }
  return out;
}

// Replaces Bitmap with a 32-bit copy in which the key colour, black or white, has alpha 0 and
// other pixels have 255. Returns whether a pixel remained visible. Other depths and empty bitmaps
// stay untouched and return true.
bool BitmapWithKeyAlpha(THtBitmapData& Bitmap, bool BlackIsKey) {
  if ((Bitmap.PixelBits() != 24 && Bitmap.PixelBits() != 32) || Bitmap.Width() <= 0 || Bitmap.Height() <= 0)
    return true;
  THtBitmapData keyed(Bitmap.Width(), Bitmap.Height(), 32);
  const uint32_t key = BlackIsKey ? 0 : 0xFFFFFF;
  bool opaque = false;
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    for (int32_t x = 0; x < Bitmap.Width(); ++x) {
      // Alpha the source may have had is masked off, so the key test compares colour alone.
      const uint32_t c = Bitmap.GetPixel(x, y) & 0xFFFFFF;
      const bool clear = c == key;
      opaque = opaque || !clear;
      keyed.SetPixel(x, y, clear ? c : c | 0xFF000000);
    }
  }
  // The data is swapped in only after the loop, which still reads the old pixels from Bitmap.
  Bitmap.SetData(std::move(keyed.Data()), keyed.Width(), keyed.Height(), 32);
  return opaque;
}

}  // namespace vyk
