// The PNG writer: chunks, row filters and deflate compression of the PNG format.
// Page images are mostly flat paper and text whose glyphs repeat byte for byte:
// unfiltered rows let deflate find those repeats, while a predicting filter would
// turn each copy into different residues. Rows of continuous tone (pictures,
// shading) are the exception and get the Paeth filter.
// The whole picture is deflated at once with libdeflate at level 6: on page images
// that comes out a little smaller than zlib at its level 6, in about half the time.
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/imaging/ImageWriters.h"
#include "platform/rtl/MappedBuffer.h"

namespace platform::imaging::detail {

namespace {

constexpr int kDeflateLevel = 6;
// IDAT chunks of at most this many bytes.
constexpr size_t kIdatChunkSize = 256 * 1024;
constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kFilterPaeth = 4;

void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool WriteChunk(TByteSink& sink, const char* type, const uint8_t* data, size_t size) {
  uint8_t head[8];
  PutBE32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  uint8_t tail[4];
  PutBE32(tail, crc);
  return sink.Write(head, sizeof head) && (size == 0 || sink.Write(data, size)) && sink.Write(tail, sizeof tail);
}

// Continuous tone: more than half the bytes differ from the same channel of the
// pixel to their left.
bool IsContinuousTone(const uint8_t* rgb, size_t n) {
  size_t changes = 0, i = 3;
  // Eight bytes at a time: a byte of the difference is set when the two differ.
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, rgb + i, 8);
    std::memcpy(&b, rgb + i - 3, 8);
    uint64_t x = a ^ b;
    x |= x >> 4;
    x |= x >> 2;
    x |= x >> 1;
    changes += ((x & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56;  // the ones, added up
  }
  for (; i < n; ++i) changes += rgb[i] != rgb[i - 3];
  return changes * 2 > n;
}

uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

void PaethRow(const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* out) {
  for (size_t i = 0; i < 3 && i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
  for (size_t i = 3; i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - PaethPredictor(cur[i - 3], prev[i], prev[i - 3]));
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool WritePng(const TPixelView& pixels, const TImageParams& params, TPixelUse use, TByteSink& sink) {
  if (pixels.Empty() || (pixels.BytesPerPixel != 3 && pixels.BytesPerPixel != 4)) return false;
  const size_t rowBytes = static_cast<size_t>(pixels.Width) * 3;
  const size_t packedRow = rowBytes + 1;  // the filter type byte, then the row
  const size_t packedSize = packedRow * static_cast<size_t>(pixels.Height);

  // Filtered row y lies at y x packedRow. It may overwrite the pixels only when it
  // ends before row y + 1 starts, which a stride of at least packedRow ensures.
  platform::TMappedBuffer ownPacked;
  uint8_t* packed = nullptr;
  if (use == TPixelUse::Consume && pixels.Stride >= static_cast<ptrdiff_t>(packedRow)) {
    packed = const_cast<uint8_t*>(pixels.First);  // handed over by the caller
  } else {
    ownPacked = platform::TMappedBuffer(packedSize);
    if (!ownPacked) return false;
    packed = ownPacked.Data();
  }
  std::vector<uint8_t> cur(rowBytes + 1), prev(rowBytes + 1, 0);
  for (int y = 0; y < pixels.Height; ++y) {
    RowToRgb(pixels, y, cur.data());
    uint8_t* out = packed + static_cast<size_t>(y) * packedRow;
    if (IsContinuousTone(cur.data(), rowBytes)) {
      out[0] = kFilterPaeth;
      PaethRow(cur.data(), prev.data(), rowBytes, out + 1);
    } else {
      out[0] = kFilterNone;
      std::memcpy(out + 1, cur.data(), rowBytes);
    }
    cur.swap(prev);
  }

  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(kDeflateLevel));
  if (!compressor) return false;
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), packedSize);
  // Mapped: only the pages the compressor writes become resident, not the whole bound.
  const platform::TMappedBuffer deflated(bound);
  if (!deflated) return false;
  const size_t deflatedSize = libdeflate_zlib_compress(compressor.get(), packed, packedSize, deflated.Data(), bound);
  compressor.reset();
  ownPacked.Reset();
  if (deflatedSize == 0) return false;

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t header[13];
  PutBE32(header, static_cast<uint32_t>(pixels.Width));
  PutBE32(header + 4, static_cast<uint32_t>(pixels.Height));
  header[8] = 8;   // bits a sample
  header[9] = 2;   // truecolour
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering
  header[12] = 0;  // not interlaced
  bool ok = sink.Write(kSignature, sizeof kSignature) && WriteChunk(sink, "IHDR", header, sizeof header);
  if (ok && params.DpiX > 0 && params.DpiY > 0) {
    uint8_t phys[9];
    PutBE32(phys, static_cast<uint32_t>(params.DpiX / 0.0254 + 0.5));  // pixels a metre
    PutBE32(phys + 4, static_cast<uint32_t>(params.DpiY / 0.0254 + 0.5));
    phys[8] = 1;  // the unit is the metre
    ok = WriteChunk(sink, "pHYs", phys, sizeof phys);
  }
  for (size_t at = 0; ok && at < deflatedSize; at += kIdatChunkSize)
    ok = WriteChunk(sink, "IDAT", deflated.Data() + at, std::min(kIdatChunkSize, deflatedSize - at));
  return ok && WriteChunk(sink, "IEND", nullptr, 0);
}

bool EncodePngBytes(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out) {
  out.clear();
  TVectorSink sink(out);
  return WritePng(bmp.View(), params, TPixelUse::Keep, sink);
}

}  // namespace platform::imaging::detail
