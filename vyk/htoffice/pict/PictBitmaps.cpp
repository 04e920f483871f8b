// The pixel opcodes of a PICT picture: bit maps, pixel maps (PackBits rows of every
// depth, direct colour planes) and pixel patterns, and CompressedQuickTime images
// (JPEG, raw and TIFF payloads). Pixels go to the image converter as PNG files, or,
// for a document that serves its pictures by name, opaque pixel maps go to it as they are.
#include <algorithm>
#include <cstring>

#include "platform/imaging/PixelDecoding.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htoffice/pict/PictImage.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

// Decodes the raster parts of a PICT stream and writes them to FWriter as SVG image elements.
// ReadPixMapOpcode parses a header, has DecodePixMapRows fill a 32-bit bitmap and passes it to
// WritePixels; ReadQuickTimeImage checks its payload, then writes the element itself. Both share
// the cursor FPos over FData, and they read the data even when GetImages() is false, because the
// next opcode is found only by passing over this one. FStop reports data that cannot be followed;
// after a bad row count PictResyncSearch may clear it by finding a later opcode with the same
// header.
struct TPictImage::TPixMapHeader {
  // The top bit marks a pixel map as opposed to a bit map; only the low 14 bits are the row
  // length, so mask with 0x3FFF before using it as a size.
  uint16_t RowBytes = 0;
  TRect Bounds;
  uint16_t PackType = 0;
  uint16_t PixelSize = 0;
  // Number of colour planes in a packed 32-bit row; DecodePixMapRows treats anything but 3 or 4 as
  // 3.
  uint16_t ComponentCount = 0;
};

namespace {

// Also the initial value of every palette entry, so an index that the colour table does not define
// draws black.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// A picture byte never unpacks to more than 64 bytes, so 1-bit pixels at most 512 per
// byte: a pixel map claiming more than this many per byte left lies about its size.
constexpr int64_t kMaxPixelsPerByte = 1024;

// Big-endian reads without a bounds check: the caller must have made sure that At + 1 (At + 3 for
// Be32) lies inside B.
uint16_t Be16(std::span<const uint8_t> B, size_t At) { return static_cast<uint16_t>(B[At] << 8 | B[At + 1]); }
uint32_t Be32(std::span<const uint8_t> B, size_t At) { return uint32_t{Be16(B, At)} << 16 | Be16(B, At + 2); }

uint32_t Rgb555ToARGB(uint16_t V) {
  // Repeating the top three bits at the bottom spreads 0..31 over the full 0..255: 31 gives 248 |
  // 7 = 255, and 16 gives 128 | 4 = 132.
  const auto expand = [](uint32_t C) { return (C << 3) | (C >> 2); };
  return kOpaqueBlack | expand((V >> 10) & 31) << 16 | expand((V >> 5) & 31) << 8 | expand(V & 31);
}

// PackBits into Out (at most L bytes); Unit is 2 for 16-bit pixels.
void UnpackBitsRow(std::span<const uint8_t> In, uint8_t* Out, size_t L, size_t Unit) {
  // Both positions may step past their ends on a cut or overlong row. The loop condition then
  // stops before either is used again.
  size_t in = 0, out = 0;
  while (in < In.size() && out < L) {
    const uint8_t f = In[in++];
    if (f < 128) {
      // A literal run of f + 1 units: f = 2 copies 3 bytes, or 6 bytes when Unit is 2. The copy is
      // limited by what is left of the input and of the row.
      const size_t n = (size_t{f} + 1) * Unit;
      const size_t copy = std::min({n, In.size() - in, L - out});
      std::memcpy(Out + out, In.data() + in, copy);
      in += n;
      out += n;
    } else if (f > 128) {
      // A repeat run: the next unit is written 257 - f times, so f = 254 writes it 3 times. The
      // value 128 matches neither branch and is passed over as a no-op.
      if (In.size() - in < Unit) break;
      for (int32_t k = 0; k < 257 - f && out + Unit <= L; ++k, out += Unit) std::memcpy(Out + out, In.data() + in, Unit);
      in += Unit;
    }
  }
}

// The Ps-bit palette fields of a row, most significant bits first.
void PaletteRow(const uint8_t* Row, size_t L, int32_t Ps, int32_t W, const uint32_t* Palette, uint32_t* Out) {
  // Limits the pixels to those the row bytes really hold, so a RowBytes too small for the width
  // leaves the right-hand pixels unset instead of reading beyond the row.
  const int64_t n = std::min<int64_t>(W, static_cast<int64_t>(L) * 8 / Ps);
  const uint32_t mask = (1u << Ps) - 1;
  for (int64_t k = 0; k < n; ++k) {
    const int64_t bit = k * Ps;
    // Works for depths that divide 8, where no field crosses a byte. With Ps = 2 and k = 5, bit is
    // 10: byte 1, shifted right by 8 - 2 - 2 = 4.
    const uint32_t index = (Row[bit / 8] >> (8 - Ps - bit % 8)) & mask;
    Out[k] = Palette[index];
  }
}

uint32_t* PixelRow(THtBitmapData& B, int32_t Y) { return reinterpret_cast<uint32_t*>(B.GetScanLine(Y)); }

}  // namespace

// --- bit maps and pixel maps ---

void TPictImage::ReadPixMapOpcode(bool HasColourTable, bool HasRects, bool HasMode, bool HasMaskRegion,
                                  bool HasBaseAddress) {
  // The two opcode bytes have already been read, so FPos - 2 is where the opcode starts;
  // PictResyncSearch takes its sample from there.
  const size_t opcodeAt = FPos - 2;
  TPixMapHeader h;
  if (HasBaseAddress) Skip(4);
  h.RowBytes = U16();
  h.Bounds = ReadRect();
  uint32_t palette[256];
  std::fill(std::begin(palette), std::end(palette), kOpaqueBlack);
  const bool pixMap = (h.RowBytes & 0x8000) != 0;
  if (pixMap) {
    U16();  // version
    h.PackType = U16();
    Skip(4 + 8);  // pack size, resolutions
    U16();        // pixel type
    h.PixelSize = U16();
    h.ComponentCount = U16();
    Skip(2 + 12);  // component size, plane bytes, table handle, reserved
    if (HasColourTable) {
      Skip(6);
      const uint32_t n = U16();
      // The stored count is one less than the number of entries, each 8 bytes: n = 255 needs 2048
      // bytes. Checking first keeps a false count from driving the loop.
      if ((uint64_t{n} + 1) * 8 > Left()) {
        FStop = true;  // a colour table longer than the picture
        return;
      }
      for (uint32_t k = 0; k <= n; ++k) {
        // The entry's own index is ignored and colours are placed by position. Entries past 255
        // are still read, to keep FPos right, but not stored.
        U16();
        const uint16_t r = U16(), g = U16(), b = U16();
        if (k < 256) palette[k] = PictRGBColorToARGB(r, g, b);
      }
    }
  } else {
    // A bit map has none of the pixel map fields, so depth and component count are set here. Bit 0
    // draws white, and bit 1 keeps the black set above.
    h.RowBytes &= 0x3FFF;
    h.PixelSize = 1;
    h.ComponentCount = 1;
    palette[0] = 0xFFFFFFFFu;
  }
  TRect dest;
  if (HasRects) {
    ReadRect();  // the source rectangle: the whole bitmap is drawn
    dest = ReadRect();
  }
  if (HasMode) U16();
  if (HasMaskRegion) {
    // The region size counts its own two bytes, and the smallest region is 10 bytes (size and
    // bounding rectangle), hence size - 2 to skip. The region's shape is not applied to the
    // drawing.
    const uint16_t size = U16();
    if (size < 10 || !Skip(size - 2u)) {
      FStop = true;
      return;
    }
  }
  // Inverted bounds become an empty bitmap rather than a negative size.
  const int64_t width = std::max<int64_t>(int64_t{h.Bounds.Right} - h.Bounds.Left, 0);
  const int64_t height = std::max<int64_t>(int64_t{h.Bounds.Bottom} - h.Bounds.Top, 0);
  const int64_t pixels = width * height;
  // These limits must come before the allocation, since the bounds are just numbers from the
  // picture. With 100 bytes left, at most 102400 pixels are accepted.
  if (Left() == 0 || pixels * 4 > 2147483647 || pixels > platform::imaging::kMaxDecodedPixels ||
      pixels > static_cast<int64_t>(Left()) * kMaxPixelsPerByte) {
    FStop = true;
    return;
  }
  auto bitmap = std::make_unique<THtBitmapData>(static_cast<int32_t>(width), static_cast<int32_t>(height), 32);
  // Runs even when nothing will be drawn, as the packed rows give their lengths only one by one
  // and FPos must end up behind them.
  DecodePixMapRows(h, palette, *bitmap);
  if (HasRects && GetImages() && width > 0 && height > 0) {
    EndPathElement();
    WritePixels(bitmap, dest);
  }
  // FStop can be set here only by the row decoder. The sample is the opcode, row bytes and bounds
  // (2 + 2 + 8 = 12), plus 4 for a base address and 36 for the fixed pixel map fields; the colour
  // table is left out.
  if (FStop && HasRects) PictResyncSearch(opcodeAt, 12 + (HasBaseAddress ? 4 : 0) + (pixMap ? 36 : 0));
}

void TPictImage::DecodePixMapRows(const TPixMapHeader& H, const uint32_t* Palette, THtBitmapData& Bitmap) {
  const size_t rb = H.RowBytes & 0x3FFF;
  const int32_t ps = H.PixelSize;
  const int32_t w = Bitmap.Width(), height = Bitmap.Height();
  // Rows shorter than 8 bytes are stored unpacked whatever the pack type says. Pack type 1 means
  // unpacked, and type 2 at 32 bits means plain three-byte pixels without the pad byte.
  const bool packed = !(rb < 8 || H.PackType == 1 || (ps == 32 && H.PackType == 2));
  const size_t unit = packed && ps == 16 ? 2 : 1;
  const size_t c = H.ComponentCount == 3 || H.ComponentCount == 4 ? H.ComponentCount : 3;
  // L is the unpacked length of one row. It is RowBytes except at 32 bits, where packed rows hold
  // c planes of w bytes and pack type 2 holds 3 bytes per pixel.
  size_t L = rb;
  if (packed && ps == 32) L = c * static_cast<size_t>(w);
  else if (ps == 32 && H.PackType == 2) L = 3 * static_cast<size_t>(w);
  std::vector<uint8_t> row(L + 1);
  for (int32_t r = 0; r < height; ++r) {
    // Clears what the previous row left, so a row that unpacks short ends in zero bytes and not in
    // old pixels.
    std::fill(row.begin(), row.end(), 0);
    size_t expected = L, got = 0;
    if (packed) {
      // Each packed row is preceded by its byte count, in one byte up to a row length of 250 and
      // in two bytes above that.
      const size_t need = rb <= 250 ? 1 : 2;
      if (Left() < need) return;
      const size_t count = need == 1 ? U8() : U16();
      // PackBits adds little even to data it cannot compress, so a count above twice the row (over
      // 202 for L = 100) shows that the position is lost. FStop then lets the caller search for
      // the next opcode.
      if (count > 2 * L + 2) {
        FStop = true;
        return;
      }
      expected = count;
      // The data may end inside a row: what is there is still unpacked and drawn, and the check of
      // got against expected at the end of the loop finishes the bitmap.
      got = std::min(count, Left());
      UnpackBitsRow({FData.data() + FPos, got}, row.data(), L, unit);
      FPos += got;
    } else {
      got = std::min(L, Left());
      std::memcpy(row.data(), FData.data() + FPos, got);
      FPos += got;
    }
    if (w > 0) {
      uint32_t* out = PixelRow(Bitmap, r);
      const uint8_t* p = row.data();
      switch (ps) {
        case 1: case 2: case 4: case 8:
          PaletteRow(p, L, ps, w, Palette, out);
          break;
        case 16:
          for (int64_t k = 0, n = std::min<int64_t>(w, static_cast<int64_t>(L / 2)); k < n; ++k)
            out[k] = Rgb555ToARGB(static_cast<uint16_t>(p[2 * k] << 8 | p[2 * k + 1]));
          break;
        case 32:
          if (packed) {
            // With four components the first plane is skipped. For w = 10 and c = 4, red starts at
            // 10, green at 20 and blue at 30; with c = 3 red starts at 0.
            const size_t base = (c - 3) * static_cast<size_t>(w);
            for (size_t k = 0; k < static_cast<size_t>(w); ++k)
              out[k] = kOpaqueBlack | uint32_t{p[base + k]} << 16 | uint32_t{p[base + w + k]} << 8 |
                       p[base + 2 * static_cast<size_t>(w) + k];
          } else if (H.PackType == 2) {
            for (size_t k = 0; k < static_cast<size_t>(w); ++k)
              out[k] = kOpaqueBlack | uint32_t{p[3 * k]} << 16 | uint32_t{p[3 * k + 1]} << 8 | p[3 * k + 2];
          } else {
            // Unpacked 32-bit pixels begin with a pad byte, which is ignored; the output is made
            // opaque regardless of it.
            for (int64_t k = 0, n = std::min<int64_t>(w, static_cast<int64_t>(L / 4)); k < n; ++k)
              out[k] = kOpaqueBlack | uint32_t{p[4 * k + 1]} << 16 | uint32_t{p[4 * k + 2]} << 8 | p[4 * k + 3];
          }
          break;
        default:
          break;
      }
    }
    // A truncated row ends the bitmap without setting FStop, so the rows decoded so far are still
    // drawn.
    if (got < expected) return;
  }
}

namespace {

// Rows that ended early leave transparent pixels, which only the PNG keeps.
bool AllOpaque(THtBitmapData& Bitmap) {
  for (int32_t y = 0; y < Bitmap.Height(); ++y) {
    const uint32_t* row = PixelRow(Bitmap, y);
    for (int32_t x = 0; x < Bitmap.Width(); ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

}  // namespace

void TPictImage::WritePixels(std::unique_ptr<THtBitmapData>& Bitmap, const TRect& Dest) {
  // Counted before anything can fail, so a pixel map that is not written still uses up its ordinal
  // and the later ones keep their numbers.
  const size_t ordinal = FPixelMapCount++;
  String name;
  // The namer gets the owning pointer by reference and may take the bitmap. An empty name means
  // falling back to an inline PNG, which is why Bitmap is tested again below.
  if (FNamer && AllOpaque(*Bitmap)) name = FNamer(ordinal, Bitmap);
  THtBytes png;
  if (name.empty()) {
    const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
    if (!Bitmap || !converter || !converter->EncodePNG(*Bitmap, png) || png.empty()) return;
  }
  FWriter->Add(u"<image x=\"").Add(Dest.Left).Add(u"\" y=\"").Add(Dest.Top);
  // The subtraction is done in 64 bits so that extreme rectangle edges cannot overflow.
  FWriter->Add(u"\" width=\"").Add(int64_t{Dest.Right} - Dest.Left);
  FWriter->Add(u"\" height=\"").Add(int64_t{Dest.Bottom} - Dest.Top);
  if (name.empty()) FWriter->Add(u"\" xlink:href=\"data:image/png;base64,").Add(HtBase64Encode(png)).Add(u"\"/>");
  else FWriter->Add(u"\" xlink:href=\"").Add(name).Add(u"\"/>");
}

void TPictImage::PictResyncSearch(size_t OpcodePosition, size_t SampleLength) {
  // Returning early leaves FStop set, so the picture ends here; the same happens when no match is
  // found.
  if (SampleLength < 2 || OpcodePosition + SampleLength > FData.size()) return;
  const uint8_t* sample = FData.data() + OpcodePosition;
  size_t at = FPos;
  // Opcodes are word aligned, so only positions with the same parity as the failed opcode are
  // tried: from an even opcode, FPos = 101 starts the search at 102.
  if ((at & 1) != (OpcodePosition & 1)) ++at;
  for (; at + SampleLength <= FData.size(); at += 2) {
    // Comparing the two opcode bytes first avoids a memcmp at nearly every position. On a match
    // FPos is set to the opcode itself, so that it is read as the next one.
    if (FData[at] == sample[0] && FData[at + 1] == sample[1] && std::memcmp(FData.data() + at, sample, SampleLength) == 0) {
      FPos = at;
      FStop = false;
      return;
    }
  }
}

// --- QuickTime images ---

namespace {

bool IsQuickTimeCodecAccepted(std::span<const uint8_t> Codec) {
  const std::string_view c(reinterpret_cast<const char*>(Codec.data()), 4);
  return c == "jpeg" || c == "raw " || c == "tiff";
}

// The raw image's palette, depth and row length from its image description.
bool ReadRawImageDescription(std::span<const uint8_t> Desc, int32_t Width, int32_t Height, size_t DataLength,
                             uint32_t* Palette, int32_t& Depth, size_t& RowBytes) {
  std::fill(Palette, Palette + 256, kOpaqueBlack);
  // The depth and the colour table id are read from bytes 82 to 85, so at least 86 bytes are
  // needed. The pixel limit keeps the 32-bit bitmap below 2 GB.
  if (Desc.size() <= 85 || Width <= 0 || Height <= 0 || int64_t{Width} * Height * 4 >= 2147483647) return false;
  Depth = Be16(Desc, 82);
  if (Depth != 1 && Depth != 2 && Depth != 4 && Depth != 8 && Depth != 16 && Depth != 24 && Depth != 32)
    return false;
  // The row length is not stored, so it is derived from the data size and accepted only with less
  // than 16 bytes of padding. A 10 pixel wide 24-bit image has m = 30 and takes rows of 30 to 45
  // bytes.
  RowBytes = DataLength / static_cast<size_t>(Height);
  const size_t m = (static_cast<size_t>(Width) * Depth + 7) / 8;
  if (RowBytes < m || RowBytes >= m + 16) return false;
  if (Depth > 8) return true;
  // Up to 8 bits the pixels are palette indexes, and only id 0, a colour table inside the
  // description itself, is accepted.
  if (Be16(Desc, 84) != 0 || Desc.size() < 94) return false;
  const uint16_t flags = Be16(Desc, 90);
  const size_t s = Be16(Desc, 92);
  // The table starts at 94 and has s + 1 entries of 8 bytes, so it ends at 94 + 8 * (s + 1) = s *
  // 8 + 102.
  if (Desc.size() < s * 8 + 102) return false;
  for (size_t r = 0; r <= s; ++r) {
    const size_t at = 94 + 8 * r;
    // With the top flag bit set the entries count by position; otherwise each names its own index,
    // and those above 255 are dropped.
    const size_t index = flags & 0x8000 ? r : Be16(Desc, at);
    if (index <= 255) Palette[index] = PictRGBColorToARGB(Be16(Desc, at + 2), Be16(Desc, at + 4), Be16(Desc, at + 6));
  }
  return true;
}

// Relies on ReadRawImageDescription having accepted the same values: it guarantees that Height
// rows of RowBytes fit in Data and that a row holds Width pixels.
bool RawImageToPNG(std::span<const uint8_t> Data, int32_t Width, int32_t Height, int32_t Depth, size_t RowBytes,
                   const uint32_t* Palette, THtBytes& Png) {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!converter) return false;
  THtBitmapData bitmap(Width, Height, 32);
  for (int32_t r = 0; r < Height; ++r) {
    const uint8_t* p = Data.data() + static_cast<size_t>(r) * RowBytes;
    uint32_t* out = PixelRow(bitmap, r);
    switch (Depth) {
      case 16:
        for (int32_t k = 0; k < Width; ++k) out[k] = Rgb555ToARGB(static_cast<uint16_t>(p[2 * k] << 8 | p[2 * k + 1]));
        break;
      case 24:
        for (int32_t k = 0; k < Width; ++k)
          out[k] = kOpaqueBlack | uint32_t{p[3 * k]} << 16 | uint32_t{p[3 * k + 1]} << 8 | p[3 * k + 2];
        break;
      case 32:
        for (int32_t k = 0; k < Width; ++k)
          out[k] = kOpaqueBlack | uint32_t{p[4 * k + 1]} << 16 | uint32_t{p[4 * k + 2]} << 8 | p[4 * k + 3];
        break;
      default:
        PaletteRow(p, RowBytes, Depth, Width, Palette, out);
        break;
    }
  }
  return converter->EncodePNG(bitmap, Png) && !Png.empty();
}

bool TiffFirstPageToPNG(std::span<const uint8_t> Data, THtBytes& Png) {
  const std::shared_ptr<IHtImageConverter> converter = THtDocumentConverter::ImageConverter();
  if (!converter) return false;
  platform::TMemoryStream stream(std::vector<uint8_t>(Data.begin(), Data.end()));
  std::vector<THtBytes> pages;
  // Only the first page is used; a file without pages, or with an empty first one, counts as a
  // failure.
  if (!converter->DecodeTiff(stream, pages) || pages.empty() || pages[0].empty()) return false;
  Png = std::move(pages[0]);
  return true;
}

}  // namespace

// Checks only the header and the first directory: nonzero width and length, and a strip or tile
// offsets tag. The offsets are not followed, so the pixel data itself is not examined.
bool IsTiffWithImage(std::span<const uint8_t> Data) {
  if (Data.size() < 8) return false;
  bool big;
  if (Data[0] == 'M' && Data[1] == 'M') big = true;
  else if (Data[0] == 'I' && Data[1] == 'I') big = false;
  else return false;
  const auto u16 = [&](size_t At) -> uint32_t { return big ? Be16(Data, At) : uint32_t{Data[At]} | Data[At + 1] << 8; };
  const auto u32 = [&](size_t At) -> uint32_t { return big ? Be32(Data, At) : u16(At) | u16(At + 2) << 16; };
  if (u16(2) != 42) return false;
  const uint32_t ifd = u32(4);
  // The directory cannot start inside the 8-byte header, and its two-byte entry count must fit.
  // The size test at the top keeps Data.size() - 2 from wrapping.
  if (ifd <= 7 || ifd > Data.size() - 2) return false;
  const uint32_t entries = u16(ifd);
  if (entries == 0 || uint64_t{ifd} + 2 + uint64_t{entries} * 12 > Data.size()) return false;
  uint32_t width = 0, length = 0;
  bool offsets = false;
  for (uint32_t e = 0; e < entries; ++e) {
    const size_t at = ifd + 2 + size_t{e} * 12;
    const uint32_t tag = u16(at), type = u16(at + 2), count = u32(at + 4);
    // A single SHORT (type 3) or LONG (type 4) is stored in the entry itself. Anything else yields
    // 0, so a width or length in another form makes the result false.
    const uint32_t value = count != 1 ? 0 : type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
    if (tag == 256) width = value;
    else if (tag == 257) length = value;
    else if (tag == 273 || tag == 324) offsets = true;
  }
  return width != 0 && length != 0 && offsets;
}

// Walks the marker segments up to the start of scan (0xDA) and succeeds there if a frame header
// gave nonzero dimensions. The compressed data after that marker is not examined.
bool IsCompleteJpeg(std::span<const uint8_t> Data) {
  if (Data.size() < 4 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
  size_t at = 2;
  uint32_t width = 0, height = 0;
  while (at + 1 < Data.size()) {
    if (Data[at] != 0xFF) return false;
    const uint8_t m = Data[at + 1];
    // Extra 0xFF bytes before a marker are legal fill, so the walk moves on by one byte only.
    if (m == 0xFF) {
      ++at;
      continue;
    }
    // These markers stand alone, without a length field; reading one would take the following
    // marker for a size.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      at += 2;
      continue;
    }
    if (m == 0xD8 || m == 0xD9) return false;
    if (m == 0xDA) return width != 0 && height != 0;
    if (at + 4 > Data.size()) return false;
    const size_t length = Be16(Data, at + 2);
    if (length < 2 || at + 2 + length > Data.size()) return false;
    // The frame headers lie in 0xC0 to 0xCF, except 0xC4, 0xC8 and 0xCC, which are not frames and
    // hold no dimensions.
    const bool frame = (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
                       (m >= 0xCD && m <= 0xCF);
    if (frame) {
      // The height is at at + 5 and the width at at + 7, behind the length and the precision byte;
      // length counts its own two bytes, so 8 covers both.
      if (length < 8) return false;
      height = Be16(Data, at + 5);
      width = Be16(Data, at + 7);
    }
    at += 2 + length;
  }
  return false;
}

// Returns false before any output is written, whenever the image is not one it can show. FPos is
// not put back in that case; after success it stands behind the image and any substitute for it.
bool TPictImage::ReadQuickTimeImage() {
  if (Left() < 4) return false;
  const uint32_t n = U32();
  const size_t start = FPos;
  // 154 is the fixed 68-byte header plus the smallest accepted image description, 86 bytes. It
  // also keeps n - 68 below from wrapping.
  if (n < 154 || n > Left()) return false;
  const size_t end = start + n;
  const std::span<const uint8_t> all(FData);
  const uint16_t version = U16();
  int32_t m[9];
  for (int32_t& v : m) v = static_cast<int32_t>(U32());
  const uint32_t matteSize = U32();
  Skip(10);
  const TRect src = ReadRect();
  Skip(4);
  const uint32_t maskSize = U32();
  if (version != 0 || uint64_t{n} - 68 < uint64_t{matteSize} + maskSize + 86) return false;
  TRect mask;
  if (maskSize != 0) {
    if (maskSize < 10) return false;
    // The mask region follows the header and the matte, and its rectangle follows its two-byte
    // size: 68 + 2 = 70. Only this rectangle is used for clipping.
    FPos = start + matteSize + 70;
    mask = ReadRect();
  }
  const size_t desc = start + 68 + matteSize + maskSize;
  const uint32_t descSize = Be32(all, desc);
  const std::span<const uint8_t> codec = all.subspan(desc + 4, 4);
  const int16_t width = static_cast<int16_t>(Be16(all, desc + 32)), height = static_cast<int16_t>(Be16(all, desc + 34));
  const uint32_t dataSize = Be32(all, desc + 44);
  if (!IsQuickTimeCodecAccepted(codec) || descSize <= 85 || width <= 0 || height <= 0) return false;
  const uint64_t dataStart = uint64_t{desc} + descSize;
  if (dataStart > end) return false;
  // A data size of 0 in the description means that the data runs to the end of the opcode.
  const uint64_t dataLength = dataSize != 0 ? dataSize : end - dataStart;
  if (dataStart + dataLength > end || dataLength <= 3 || dataLength > 0x1FFFFFFF) return false;
  if (!(0 <= src.Top && src.Top < src.Bottom && src.Bottom <= height && 0 <= src.Left && src.Left < src.Right &&
        src.Right <= width))
    return false;
  // a b u / c d v / tx ty w: scale and translation only.
  if (m[0] <= 0 || m[4] <= 0 || m[1] != 0 || m[3] != 0 || m[2] != 0 || m[5] != 0 || m[8] != 0x40000000) return false;
  THtBytes data(all.begin() + static_cast<ptrdiff_t>(dataStart),
                all.begin() + static_cast<ptrdiff_t>(dataStart + dataLength));
  String type = u"image/jpeg";
  // The payload checks below run even when images are off, so that setting does not let a
  // malformed payload through; only the conversion to PNG is left out.
  bool draw = GetImages();
  const std::string_view kind(reinterpret_cast<const char*>(codec.data()), 4);
  if (kind == "raw ") {
    uint32_t palette[256];
    int32_t depth = 0;
    size_t rowBytes = 0;
    if (!ReadRawImageDescription(all.subspan(desc, descSize), width, height, data.size(), palette, depth, rowBytes))
      return false;
    if (draw) {
      THtBytes png;
      if (!RawImageToPNG(data, width, height, depth, rowBytes, palette, png)) return false;
      data = std::move(png);
      type = u"image/png";
    }
  } else if (kind == "tiff") {
    if (!IsTiffWithImage(data)) return false;
    if (draw) {
      THtBytes png;
      if (!TiffFirstPageToPNG(data, png)) return false;
      data = std::move(png);
      type = u"image/png";
    }
  } else if (!IsCompleteJpeg(data)) {
    return false;
  }
  const double sx = m[0] / 65536.0, sy = m[4] / 65536.0, tx = m[6] / 65536.0, ty = m[7] / 65536.0;
  // The i values are the box of the whole image, the v values the part to be seen. With sx = 2, tx
  // = 10, width 100 and a source from 20 to 50, the image spans 10 to 210 and the visible part 50
  // to 110.
  const double il = tx, it = ty, ir = tx + sx * width, ib = ty + sy * height;
  double vl = tx + sx * src.Left, vt = ty + sy * src.Top, vr = tx + sx * src.Right, vb = ty + sy * src.Bottom;
  if (maskSize != 0) {
    vl = std::max<double>(vl, mask.Left);
    vt = std::max<double>(vt, mask.Top);
    vr = std::min<double>(vr, mask.Right);
    vb = std::min<double>(vb, mask.Bottom);
  }
  if (draw && vr > vl && vb > vt) {
    EndPathElement();
    const auto num = [](double V) { return HtFloatToStr(V, 2); };
    // The image is always written whole, so a clip path is needed once any visible edge lies
    // inside the image box.
    const bool clip = vl > il || vt > it || vr < ir || vb < ib;
    if (clip) {
      const String path = u"M" + num(vl) + u" " + num(vt) + u"L" + num(vr) + u" " + num(vt) + u"L" + num(vr) + u" " +
                          num(vb) + u"L" + num(vl) + u" " + num(vb) + u"z";
      FWriter->Add(u"<g clip-path=\"url(#").Add(AddClipPath(path)).Add(u")\">");
    }
    FWriter->Add(u"<image x=\"").Add(num(il)).Add(u"\" y=\"").Add(num(it));
    FWriter->Add(u"\" width=\"").Add(num(ir - il)).Add(u"\" height=\"").Add(num(ib - it));
    FWriter->Add(u"\" preserveAspectRatio=\"none\" xlink:href=\"data:").Add(type).Add(u";base64,");
    FWriter->Add(HtBase64Encode(data)).Add(u"\"/>");
    if (clip) FWriter->Add(u"</g>");
  }
  // What QuickDraw puts after a QuickTime image for readers without QuickTime: a
  // comment to pass over, or the same picture as PackBits to read without drawing.
  FPos = end + (end & 1);
  if (Left() >= 6) {
    const uint16_t w1 = Be16(all, FPos), w2 = Be16(all, FPos + 2), w3 = Be16(all, FPos + 4);
    if (w1 == 0x0007 && w2 == 0x00AE) {
      // Passes over the opcode, the two words after it (6 bytes together) and the w3 bytes of
      // comment data: w3 = 10 skips 16.
      Skip(uint64_t{w3} + 6);
    } else if (w1 == 0x0098 && (w2 & 0x8000) == 0) {
      // ReadPixMapOpcode expects FPos just behind the opcode. Images are switched off around the
      // call, so the rows are decoded to move FPos but the substitute is not drawn over the image.
      Skip(2);
      const bool images = GetImages();
      SetImages(false);
      ReadPixMapOpcode(true, true, true, false, false);
      SetImages(images);
    }
  }
  return true;
}

}  // namespace vyk
