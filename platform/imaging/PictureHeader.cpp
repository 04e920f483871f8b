/*
 * Finds a picture's width and height by walking the structure of its file, without decoding
 * pixels. ReadPictureHeaderSize tries the four format readers in turn; each first demands its own
 * signature, so at most one can succeed. All of them end in Answer, the one place that writes a
 * found size, so a refusal leaves the 0 by 0 set at the start.
 */
#include "platform/imaging/PictureHeader.h"

#include <zlib.h>

#include <cstring>

#include "platform/imaging/PixelDecoding.h"

namespace platform::imaging {

namespace {

uint32_t Be32(const uint8_t* P) { return uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | P[3]; }
uint16_t Be16(const uint8_t* P) { return static_cast<uint16_t>(P[0] << 8 | P[1]); }
uint32_t Le32(const uint8_t* P) { return P[0] | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24; }
uint16_t Le16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }

bool Answer(int64_t W, int64_t H, TPictureHeaderSize& Out) {
  // With both sides at most INT32_MAX the product stays below 2^62, so the 64-bit multiplication
  // cannot overflow.
  if (W <= 0 || H <= 0 || W > INT32_MAX || H > INT32_MAX || W * H > kMaxDecodedPixels) return false;
  Out.Width = static_cast<int32_t>(W);
  Out.Height = static_cast<int32_t>(H);
  return true;
}

// PNG (ISO/IEC 15948, 11.2.2): the bit depths each colour type allows.
bool PngDepthAllowed(uint8_t Type, uint8_t Depth) {
  switch (Type) {
    case 0: return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16;
    case 3: return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8;
    case 2: case 4: case 6: return Depth == 8 || Depth == 16;
    default: return false;
  }
}

bool PngSize(const uint8_t* D, size_t Size, TPictureHeaderSize& Out) {
  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 25 bytes hold the whole IHDR chunk: length 4, type 4, data 13, CRC 4. The CRC checked below
  // covers type and data, 17 bytes, but not the length.
  if (Size < 8 + 25 || std::memcmp(D, kSignature, 8) != 0) return false;
  const uint8_t* ihdr = D + 8;
  if (Be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
  if (crc32(crc32(0, nullptr, 0), ihdr + 4, 17) != Be32(ihdr + 21)) return false;
  const uint8_t* f = ihdr + 8;
  // From f[8] on: bit depth, colour type, compression, filter and interlace method; the first two
  // are valid only as a pair.
  if (!PngDepthAllowed(f[9], f[8]) || f[10] != 0 || f[11] != 0 || f[12] > 1) return false;
  // The chunks must reach IEND within the bytes: a file cut short does not decode.
  bool rows = false;
  // at never passes Size, because each length is checked before the step, so the unsigned
  // subtraction cannot wrap.
  for (size_t at = 8 + 25; Size - at >= 12;) {
    const uint32_t length = Be32(D + at);
    if (length > Size - at - 12) return false;
    const uint8_t* type = D + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) rows = true;
    if (std::memcmp(type, "IEND", 4) == 0) return rows && Answer(Be32(f), Be32(f + 4), Out);
    at += size_t{length} + 12;
  }
  return false;
}

// JPEG (ITU-T T.81, B.1.1): markers and their segments up to the frame header, which
// must be followed by a scan.
bool JpegSize(const uint8_t* D, size_t Size, TPictureHeaderSize& Out) {
  if (Size < 4 || D[0] != 0xFF || D[1] != 0xD8) return false;
  size_t at = 2;
  bool frame = false;
  int64_t w = 0, h = 0;
  while (at + 4 <= Size) {
    if (D[at] != 0xFF) return false;
    const uint8_t marker = D[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no segment
      at += 2;
      continue;
    }
    if (marker == 0xD9) return false;  // the end before any scan
    const size_t length = Be16(D + at + 2);
    // The length counts its own two bytes but not the marker, hence the minimum of 2 and the step
    // of 2 + length below.
    if (length < 2 || length > Size - at - 2) return false;
    const uint8_t* s = D + at + 4;
    if (marker == 0xDA) return frame && Answer(w, h, Out);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Baseline, extended and progressive Huffman frames of 8-bit samples only.
      if (frame || marker > 0xC2 || length < 8) return false;
      const uint8_t components = s[5];
      // Three bytes describe each component after 8 fixed ones, so 3 components need a length of
      // 17.
      if (s[0] != 8 || (components != 1 && components != 3 && components != 4) || length < 8u + 3u * components)
        return false;
      // A height of 0, which JPEG lets a later segment fill in, is refused by Answer at the scan.
      h = Be16(s + 1);
      w = Be16(s + 3);
      frame = true;
    }
    at += 2 + length;
  }
  return false;
}

bool GifSize(const uint8_t* D, size_t Size, TPictureHeaderSize& Out) {
  if (Size < 13 || (std::memcmp(D, "GIF87a", 6) != 0 && std::memcmp(D, "GIF89a", 6) != 0)) return false;
  return Answer(Le16(D + 6), Le16(D + 8), Out);
}

// BMP ([MS-WMF] 2.2.2.3 DeviceIndependentBitmap after a 14-byte file header).
bool BmpSize(const uint8_t* D, size_t Size, TPictureHeaderSize& Out) {
  constexpr size_t kFileHeader = 14;
  if (Size < kFileHeader + 12 || D[0] != 'B' || D[1] != 'M') return false;
  const uint8_t* info = D + kFileHeader;
  const uint32_t headerSize = Le32(info);
  int64_t w = 0, h = 0;
  uint32_t bits = 0, compression = 0, used = 0;
  size_t entry = 4;
  // The core header has 16-bit sides and 3-byte palette entries; the longer ones have 32-bit sides
  // and 4-byte entries.
  if (headerSize == 12) {
    w = Le16(info + 4);
    h = static_cast<int16_t>(Le16(info + 6));
    bits = Le16(info + 10);
    entry = 3;
  } else {
    if (headerSize < 40 || Size - kFileHeader < headerSize) return false;
    w = static_cast<int32_t>(Le32(info + 4));
    h = static_cast<int32_t>(Le32(info + 8));
    bits = Le16(info + 14);
    compression = Le32(info + 16);
    used = Le32(info + 32);
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return false;
  // A negative height means rows stored top-down. In 64 bits even -2147483648 can be negated; the
  // next test then refuses it.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  const uint64_t colours = bits <= 8 ? (used != 0 ? used : uint64_t{1} << bits) : 0;
  if (colours > 256) return false;
  // Only a 40-byte header is followed by three separate 4-byte masks; longer ones contain them.
  const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, rounded up to 8 words, 32
  // bytes.
  const uint64_t row = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  const uint64_t rows = row * static_cast<uint64_t>(h);
  const uint64_t start = kFileHeader + headerSize + masks + colours * entry;
  if (start > Size || rows > Size - start) return false;
  // The rows the file header points to must be there too.
  const uint64_t offset = Le32(D + 10);
  if (offset >= start && (offset > Size || rows > Size - offset)) return false;
  return Answer(w, h, Out);
}

}  // namespace

bool ReadPictureHeaderSize(const uint8_t* Data, size_t Size, TPictureHeaderSize& Out) {
  Out = TPictureHeaderSize();
  if (!Data || Size < 4) return false;
  return PngSize(Data, Size, Out) || JpegSize(Data, Size, Out) || GifSize(Data, Size, Out) ||
         BmpSize(Data, Size, Out);
}

}  // namespace platform::imaging
