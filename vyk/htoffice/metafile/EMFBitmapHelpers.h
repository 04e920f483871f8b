// Bitmaps inside metafile records: the average colour that stands for a pattern brush,
// device-independent bitmaps (DIBs) and EMF+ pixel bitmaps read into pixel buffers,
// and a colour key made into transparency. Every size, stride and colour table is
// checked against the bytes that hold it before a buffer is made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

class THtBitmapData;

// The average colour of the bitmap of a CREATEMONOBRUSH or CREATEDIBPATTERNBRUSHPT
// record (its bytes from the record's start); opaque grey when the bitmap is not one
// of the simple kinds or does not lie inside the record.
uint32_t PatternBrushColor(std::span<const uint8_t> Record);
// A 4-bit DIB (information header, palette, pixels) as a 24-bit buffer; the pixels are
// Bits when it holds them all, else the bytes after the palette. None when the header
// is not a plain 4-bit one or the pixels are missing.
std::unique_ptr<THtBitmapData> Dib4ToBitmap(std::span<const uint8_t> Dib, const THtBytes& Bits, bool BottomUp);
// The DIB whose information header and colour table (or colour masks) are Info and
// whose pixels are Bits, as a 24-bit buffer (32 bits for 32-bit pixels), blue first,
// its rows reversed when Flip is set. Uncompressed and bit-field pixels of 1, 4, 8,
// 16, 24 and 32 bits; none for anything else, or when Bits holds too few rows.
std::unique_ptr<THtBitmapData> DibToBitmap(std::span<const uint8_t> Info, std::span<const uint8_t> Bits, bool Flip);
// The same DIB as one block (header, colour table, pixels) whose image size is the
// pixels' own, as a reader taking a DIB from a stream wants it; empty when DibToBitmap
// would refuse it.
THtBytes DibBlock(std::span<const uint8_t> Info, std::span<const uint8_t> Bits);
// The pixels that follow a DIB's header and colour table (or masks) inside Dib; empty
// when the header is not one DibToBitmap reads.
std::span<const uint8_t> DibTrailingPixels(std::span<const uint8_t> Dib);
// The header fields the bitmap records decide by: bit count and compression (0 when
// Info holds no header).
uint16_t DibBitCount(std::span<const uint8_t> Info);
uint32_t DibCompression(std::span<const uint8_t> Info);
int32_t DibHeight(std::span<const uint8_t> Info);
// An EMF+ bitmap of raw pixels ([MS-EMFPLUS] 2.2.2.2, 2.2.2.3): the palette first for
// indexed formats, then rows of Stride bytes (bottom row first when Stride is
// negative). A 32-bit buffer, colours straight; none for formats other than indexed,
// 16-, 24- and 32-bit RGB ones.
std::unique_ptr<THtBitmapData> PlusPixelsToBitmap(int32_t Width, int32_t Height, int32_t Stride, uint32_t Format,
                                                  std::span<const uint8_t> Data);
// Makes a 24- or 32-bit bitmap 32-bit with white (or, with BlackIsKey, black) pixels
// transparent; false when no pixel stays. Other bitmaps are left alone (true).
bool BitmapWithKeyAlpha(THtBitmapData& Bitmap, bool BlackIsKey);

}  // namespace vyk
