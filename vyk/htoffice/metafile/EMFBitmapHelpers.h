// Bitmaps inside metafile records: the average colour that stands for a pattern brush,
// 4-bit device-independent bitmaps read into pixel buffers, and a colour key made into
// transparency.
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
// Makes a 24- or 32-bit bitmap 32-bit with white (or, with BlackIsKey, black) pixels
// transparent; false when no pixel stays. Other bitmaps are left alone (true).
bool BitmapWithKeyAlpha(THtBitmapData& Bitmap, bool BlackIsKey);

}  // namespace vyk
