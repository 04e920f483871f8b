/*
 * Keeps named picture variants that are made on demand, and builds uncompressed BMP bytes and
 * colour names for them. Add stores only a maker; Find runs it once and keeps the result, and
 * DataUri goes through Find before caching the encoded text beside it.
 */
#include "vyk/htoffice/drawing/PictureVariants.h"

#include <cstring>
#include <utility>

#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htutils/Digests.h"

namespace vyk {

void TPictureVariants::Add(const String& Name, TMaker Make) {
  FVariants.try_emplace(Name, TEntry{std::move(Make), nullptr, String(), false});
}

const TPictureVariant* TPictureVariants::Find(const String& Name) {
  const auto it = FVariants.find(Name);
  if (it == FVariants.end()) return nullptr;
  TEntry& entry = it->second;
  // A maker that throws leaves Made null and itself in place, so the next call tries again; a null
  // maker gives a variant without bytes.
  if (!entry.Made) {
    entry.Made = std::make_unique<TPictureVariant>(entry.Make ? entry.Make() : TPictureVariant());
    // The source pictures the maker holds are not needed again.
    entry.Make = nullptr;
  }
  return entry.Made.get();
}

const String& TPictureVariants::DataUri(const String& Name) {
  static const String kNone;
  const TPictureVariant* variant = Find(Name);
  if (!variant) return kNone;
  TEntry& entry = FVariants.find(Name)->second;
  if (!entry.UriMade) {
    // Set even when there are no bytes, so an empty variant keeps its empty Uri.
    entry.UriMade = true;
    if (!variant->Bytes.empty())
      entry.Uri = u"data:image/" + variant->Kind + u";base64," + HtBase64Encode(variant->Bytes);
  }
  return entry.Uri;
}

namespace {

void PutLE(uint8_t* At, uint32_t Value, int Bytes) {
  for (int i = 0; i < Bytes; ++i, Value >>= 8) At[i] = static_cast<uint8_t>(Value);
}

}  // namespace

// The BITMAPFILEHEADER, a BITMAPINFOHEADER and bottom-up rows of blue, green, red,
// each padded to four bytes ([MS-WMF] 2.2.2.3, DeviceIndependentBitmap).
TPictureVariant OpaqueBitmapVariant(const THtBitmapData& Pixels) {
  constexpr size_t kFileHeader = 14, kInfoHeader = 40;
  const int32_t w = Pixels.Width(), h = Pixels.Height();
  if (Pixels.PixelBits() != 32 || w <= 0 || h <= 0) return {{}, u"BMP"};
  // Rounds up to a multiple of four: width 5 needs 15 bytes and takes 16.
  const size_t row = (size_t(w) * 3 + 3) & ~size_t{3};
  const size_t size = kFileHeader + kInfoHeader + row * size_t(h);
  // The header's size field has only 32 bits.
  if (size > 0xFFFFFFFFu) return {{}, u"BMP"};
  // Zero filling supplies the row padding and the header fields not written below.
  THtBytes bytes(size, 0);
  uint8_t* b = bytes.data();
  b[0] = 'B', b[1] = 'M';
  PutLE(b + 2, uint32_t(size), 4);
  PutLE(b + 10, kFileHeader + kInfoHeader, 4);
  uint8_t* info = b + kFileHeader;
  PutLE(info, kInfoHeader, 4);
  PutLE(info + 4, uint32_t(w), 4);
  PutLE(info + 8, uint32_t(h), 4);
  PutLE(info + 12, 1, 2);
  PutLE(info + 14, 24, 2);
  PutLE(info + 20, uint32_t(row * size_t(h)), 4);
  const uint8_t* src = Pixels.Data().data();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + size_t(y) * size_t(Pixels.Stride());
    // A positive height means bottom-up rows, so source row 0 lands last.
    uint8_t* d = b + kFileHeader + kInfoHeader + size_t(h - 1 - y) * row;
    for (int32_t x = 0; x < w; ++x, s += 4, d += 3) std::memcpy(d, s, 3);
  }
  return {std::move(bytes), u"BMP"};
}

// Fills from the last digit backwards and ignores the top eight bits: 0xFF8000 gives "ff8000".
String VariantColorName(uint32_t Rgb) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  String name(6, u'0');
  for (int i = 5; i >= 0; --i, Rgb >>= 4) name[size_t(i)] = kDigits[Rgb & 0xF];
  return name;
}

}  // namespace vyk
