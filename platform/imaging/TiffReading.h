// TTiffReader: one picture of TIFF bytes, read in place through libtiff. Every
// TIFF picture is decoded here, under one memory cap: libtiff's messages are kept out
// of the process's error output, and any single allocation of libtiff's beyond
// kMaxTiffAllocation is refused, whatever sizes the file claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct tiff;

namespace platform::imaging {

// libtiff allocates per strip or tile; one allocation beyond this is refused.
inline constexpr int64_t kMaxTiffAllocation = int64_t{256} << 20;

class TTiffReader {
 public:
  // None when libtiff cannot read the first picture (or page Page of a file of
  // several) with a width and a height. The bytes are read where they lie: they
  // must outlive the reader.
  static std::unique_ptr<TTiffReader> Open(std::span<const uint8_t> Bytes, uint32_t Page = 0);
  ~TTiffReader();
  TTiffReader(const TTiffReader&) = delete;
  TTiffReader& operator=(const TTiffReader&) = delete;

  uint32_t Width() const { return FWidth; }
  uint32_t Height() const { return FHeight; }
  // For readers of the raw samples; the reader keeps it.
  ::tiff* Handle() const { return FTiff; }

  // Every pixel as blue, green, red, alpha bytes, rows top-down Stride bytes apart,
  // colours premultiplied by alpha or straight. Decoded a band of rows at a time.
  // False when decoding fails.
  bool ReadBGRA(uint8_t* Rows, ptrdiff_t Stride, bool Premultiplied);

 private:
  struct TSource;
  TTiffReader() = default;

  std::unique_ptr<TSource> FSource;
  ::tiff* FTiff = nullptr;
  uint32_t FWidth = 0;
  uint32_t FHeight = 0;
};

}  // namespace platform::imaging
