// TPdfImage: an image XObject (ISO 32000-1, 8.9.5) made from a bitmap or a JPEG picture,
// or straight from JPEG bytes without decoding them. Paletted bitmaps become an
// /Indexed colour space of 256 entries, others RGB samples; a 24-bit bitmap with a
// fixed transparent colour gets a colour-key mask; JPEG data goes in as it is.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "tarnel/PdfObjects.h"

namespace tarnel {

class TPdfBitmap;
class TPdfJpegPicture;
struct TPngDeflatedRows;

// Four 32-bit words the document's image cache recognises equal pictures by; all zero
// for none.
using TPdfImageHash = std::array<uint32_t, 4>;

class TPdfImage : public TPdfXObject {
 public:
  // Raises EPdfInvalidValue "TPdfImage" for a paletted bitmap whose palette has fewer
  // than 256 entries once it has 8 bits a pixel.
  TPdfImage(TPdfDocument* aDoc, const TPdfBitmap& aImage, bool DontAddToFXref);
  // The picture's bytes as they are (or, when the document forces JPEG compression,
  // compressed anew at that quality).
  TPdfImage(TPdfDocument* aDoc, const TPdfJpegPicture& aImage, bool DontAddToFXref);

  // JPEG data embedded without decoding; an image without attributes or data when its
  // header cannot be found.
  static std::unique_ptr<TPdfImage> CreateJpegDirect(TPdfDocument* aDoc, std::span<const uint8_t> aJpegFile,
                                                     bool DontAddToFXref);
  // The same for a file; an empty image when it cannot be read.
  static std::unique_ptr<TPdfImage> CreateJpegDirect(TPdfDocument* aDoc, const std::filesystem::path& aJpegFileName,
                                                     bool DontAddToFXref);

  // The rows of an 8-bit RGB PNG embedded as the file deflates them (PNG predictors).
  static std::unique_ptr<TPdfImage> CreatePngDirect(TPdfDocument* aDoc, TPngDeflatedRows&& aRows,
                                                    bool DontAddToFXref);

  int32_t PixelWidth() const { return fPixelWidth; }
  int32_t PixelHeight() const { return fPixelHeight; }
  const TPdfImageHash& Hash() const { return fHash; }
  void SetHash(const TPdfImageHash& Value) { fHash = Value; }

 private:
  TPdfImage(TPdfDocument* aDoc, bool DontAddToFXref) : TPdfXObject(aDoc, DontAddToFXref) {}
  void StartImage(int32_t Width, int32_t Height);
  void FinishImage();
  void AddJpegData(std::span<const uint8_t> Bytes, int32_t Components, bool InvertedCMYK);

  int32_t fPixelHeight = 0;
  int32_t fPixelWidth = 0;
  TPdfImageHash fHash{};
};

// The size and colour components of JPEG data from its frame header (SOF0 to SOF3);
// false when no frame header comes before the end.
struct TJpegHeaderScan {
  int32_t Width = 0, Height = 0, BitsPerPixel = 0;
  // Adobe's APP14 segment was passed on the way (CMYK data is then stored inverted).
  bool Adobe = false;
};
bool ScanJpegHeader(std::span<const uint8_t> Data, TJpegHeaderScan& Scan);

}  // namespace tarnel
