// Encoders of the image pack beside its core formats (ImagePack.cpp): PNG, WebP,
// ICO, TGA, PCX, PPM/PGM/PBM, WBMP, PSD and JPEG 2000, and what the writers share.
// Internal to platform/imaging.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/ImagePack.h"

namespace platform::imaging::detail {

// Little-endian numbers, as BMP, ICO, TGA and PCX store them.
inline void PutLE16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  PutLE16(v, x & 0xFFFF);
  PutLE16(v, x >> 16);
}

// ITU-R BT.601 luma weights, in integers, of a pixel stored blue, green, red.
inline uint8_t Luma(const uint8_t* bgr) {
  return static_cast<uint8_t>((bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114) / 1000);
}

// Where a writer's bytes go.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

class TVectorSink : public TByteSink {
 public:
  explicit TVectorSink(std::vector<uint8_t>& out) : FOut(out) {}
  bool Write(const void* data, size_t size) override;

 private:
  std::vector<uint8_t>& FOut;
};

// Creates (or truncates) the file; Finish closes it, and removes it when anything
// failed, so that a failed save leaves no half-written file.
class TFileSink : public TByteSink {
 public:
  explicit TFileSink(const std::string& fileName);
  ~TFileSink() override;
  TFileSink(const TFileSink&) = delete;
  TFileSink& operator=(const TFileSink&) = delete;
  bool IsOpen() const { return FFile != nullptr; }
  bool Write(const void* data, size_t size) override;
  bool Finish(bool ok);

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  std::string FName;
  std::FILE* FFile = nullptr;
  std::unique_ptr<char[]> FBuffer;  // outlives the file: Finish closes it first
};

// Row y as red, green, blue; rgb holds 3 x width + 1 bytes (the last one is scratch).
void RowToRgb(const TPixelView& pixels, int y, uint8_t* rgb);
// Row y as blue, green, red, as BMP stores it; the same room.
void RowToBgr(const TPixelView& pixels, int y, uint8_t* bgr);

// PNG, RGB with 8 bits a sample (PngWriter.cpp). With TPixelUse::Consume and rows
// of 4 bytes a pixel the filtered rows are packed into the pixels' own memory.
bool WritePng(const TPixelView& pixels, const TImageParams& params, TPixelUse use, TByteSink& sink);
// PNG into memory; ICO embeds it for large pictures.
bool EncodePngBytes(const TBitmap24& bmp, const TImageParams& params, std::vector<uint8_t>& out);
// WebP, ICO, TGA, PCX, PPM, PGM, PBM, WBMP and PSD into memory; false for any other
// format and for a picture the format cannot hold.
bool EncodeSimpleFormat(const TBitmap24& bmp, const TImageParams& params, TImageFormat format,
                        std::vector<uint8_t>& out);
// A JP2 file, or a bare J2K code stream.
bool WriteJpeg2000File(const TBitmap24& bmp, const std::string& fileName, bool codeStreamOnly);

}  // namespace platform::imaging::detail
