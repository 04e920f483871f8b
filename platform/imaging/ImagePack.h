// The image pack: a 24-bit bitmap, saving and loading BMP, JPEG, PNG, GIF and TIFF
// (with resolution and page index, multi-page TIFF), saving WebP, ICO, TGA, PCX,
// PPM/PGM/PBM, WBMP, PSD and JPEG 2000 (JP2 file or J2K code stream), a two-colour
// threshold, format lookup by extension and format detection from content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::imaging {

// Pixels read where they lie: Height rows of Width pixels, Stride bytes from one row
// to the next, 3 bytes a pixel (blue, green, red) or 4 (blue, green, red, unused).
struct TPixelView {
  const uint8_t* First = nullptr;
  ptrdiff_t Stride = 0;
  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 3;
  const uint8_t* Row(int y) const { return First + y * Stride; }
  bool Empty() const { return First == nullptr || Width <= 0 || Height <= 0; }
};

// Whether a writer may use the pixels' memory as its work space while it saves.
enum class TPixelUse { Keep, Consume };

// Rows top-down, 3 bytes a pixel in the order blue, green, red.
class TBitmap24 {
 public:
  TBitmap24() = default;
  TBitmap24(int width, int height) { SetSize(width, height); }
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Stride() const { return FStride; }
  uint8_t* ScanLine(int y) { return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(FStride); }
  const uint8_t* ScanLine(int y) const {
    return FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(FStride);
  }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TPixelView View() const { return TPixelView{FPixels.data(), FStride, FWidth, FHeight, 3}; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  std::vector<uint8_t> FPixels;
};

enum class TImageFormat { Unknown, Bmp, Jpeg, Png, Gif, Tiff, Webp, Ico, Tga, Pcx, Ppm, Pgm, Pbm, Wbmp, Psd, Jp2, J2k };

enum class TTiffCompression { Lzw, G4Fax };

struct TImageParams {
  int DpiX = 0;  // 0: not written
  int DpiY = 0;
  int JpegQuality = 75;  // also the WebP quality
  // TIFF: 1 bit and 1 sample (black and white) or 8 bits and 3 samples.
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  TTiffCompression Compression = TTiffCompression::Lzw;
  int ImageIndex = 0;  // the page of a multi-page TIFF
};

// Works on an attached bitmap (not owned) or on one it loaded (owned). A failed save
// or load sets Aborted; nothing raises.
class TImageIO {
 public:
  TImageIO() = default;
  explicit TImageIO(TBitmap24* bitmap) : FAttached(bitmap) {}
  // Saves pixels the caller holds (a rendered surface) without copying the picture
  // first. With TPixelUse::Consume the pixels are undefined after a save. Loading
  // replaces them by a bitmap of its own.
  TImageIO(const TPixelView& pixels, TPixelUse use) : FView(pixels), FUse(use) {}

  TImageParams Params;
  bool Aborted = false;

  // For an object made on pixels, an empty bitmap until something is loaded.
  TBitmap24& Bitmap() { return FAttached != nullptr ? *FAttached : FOwned; }

  // Writes under PartFileName(fileName) and renames onto fileName when whole; a
  // failed save leaves the target as it was.
  void SaveToFile(const std::string& fileName, TImageFormat format);
  // Adds the bitmap as page Params.ImageIndex of an existing TIFF file; only the next
  // page after the last is supported.
  void InsertToFileTIFF(const std::string& fileName);
  void SaveToStreamBMP(std::vector<uint8_t>& stream);
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(const std::vector<uint8_t>& bytes);

 private:
  TPixelView Pixels();
  bool SaveAsOtherFormat(const std::string& fileName, TImageFormat format);

  TBitmap24* FAttached = nullptr;
  TBitmap24 FOwned;
  TPixelView FView;
  TPixelUse FUse = TPixelUse::Keep;
};

// Pixels whose luminance is below the level become black, all others white.
void Threshold(TBitmap24& bitmap, int level);

// The format written for an extension (with or without its point, any case).
TImageFormat FormatFromExtension(std::string_view extension);
// Adds an extension (without the dot, any case) to a format's list.
void AddFormatExtension(TImageFormat format, std::string_view extension);
bool FormatHasWriter(TImageFormat format);
TImageFormat DetectFormat(const std::vector<uint8_t>& head);
TImageFormat DetectFileFormat(const std::string& fileName);
// Pages of a TIFF file, 0 when it cannot be read.
int TiffPageCount(const std::string& fileName);

}  // namespace platform::imaging
