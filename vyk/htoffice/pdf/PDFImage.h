// TPDFImage: one image of a PDF page (an image XObject, an inline image or the mask of
// another image, ISO 32000-1, 8.9) turned into picture bytes the page's SVG can show.
// It reads the image dictionary, decodes the samples by the image's last filter,
// converts them through the image's colour space, applies colour keys, mask images and
// soft masks, colours stencil masks with the fill colour and encodes the result as PNG
// (with alpha) or JPEG; a JPEG that needs no change leaves exactly as stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtBitmapData;
class TPDFColorSpace;
class TPDFDictionary;
class TPDFOutput;
class TPDFProcessor;
class TPDFStreamObject;

// An image of more pixels than this (Width x Height, a soft mask's enlargement, the
// Columns x Rows of a fax image) is left out with a page warning before anything is
// allocated: 64 M pixels is a 600 dpi scan of an A3 page.
inline constexpr int64_t kPdfMaxImagePixels = int64_t{1} << 26;
// Raw samples make a bitmap of at most this many times their own bytes: a picture
// whose few bytes claim a huge size is left out instead of allocated.
inline constexpr int64_t kPdfMaxImageExpansion = 256;

enum class TPDFImageKind : uint8_t { None, JPEG, CCITT, JBIG2, JPEG2000 };

class TPDFImage : public TObject {
 public:
  // The image kept on Stream (made on first use).
  static TPDFImage& Of(TPDFStreamObject& Stream, TPDFDictionary* Resources);
  // Reads the dictionary and makes the colour space; a colour-space failure propagates.
  TPDFImage(TPDFStreamObject* AStream, TPDFDictionary* AResources);
  ~TPDFImage() override;
  TPDFImage(const TPDFImage&) = delete;
  TPDFImage& operator=(const TPDFImage&) = delete;

  // Fills Data, Decoded and Kind and converts the colours.
  void Decode();
  // Applies Mask or SMask; true when an alpha channel was made.
  bool ApplyMasks(TPDFDictionary* AResources);
  // Made from Data on first use.
  THtBitmapData& GetBitmap();
  bool HasMask() const;
  // The output bytes in Data for the ARGB fill colour (stencil masks take it); once.
  void Prepare(uint32_t Color);
  // The stored bytes of a JPEG that leaves unchanged (its last filter DCTDecode, at most
  // three components in an identity colour space, no mask), when they read as a JPEG
  // picture; empty otherwise, and the image is then decoded.
  THtBytes StoredJpeg() const;
  // Appends the SVG image element for the processor's state to Output.
  void WriteSVG(TPDFOutput& Output, TPDFProcessor& Processor);
  // Whether Width x Height is within kPdfMaxImagePixels (and positive).
  bool SizeAllowed() const;

  TPDFStreamObject* Stream;
  TPDFDictionary* Resources;
  bool Decoded = false;
  bool Prepared = false;
  std::unique_ptr<THtBitmapData> Bitmap;
  int32_t Width = 0;
  int32_t Height = 0;
  std::unique_ptr<TPDFColorSpace> ColorSpace;
  THtBytes Data;
  std::string Filter;
  int32_t Predictor = 1;
  int32_t Columns = 1;
  int32_t Colors = 0;
  int32_t BitsPerComponent = 8;
  TPDFImageKind Kind = TPDFImageKind::None;
  // Why the image was left out (too large, no image converter), for the page warning.
  std::string Refused;
  // A JPEG 2000 picture's own alpha plane, kept when SMaskInData asks for it.
  THtBytes EmbeddedAlpha;

 private:
  TPDFDictionary* Dictionary() const;
  bool DecodeInverted() const;
  void ConvertColors();
  bool TakeJpxSamples();
  bool ApplyColorKey(class TPDFArray& Key);
  bool ApplyMaskImage(TPDFStreamObject& MaskStream, bool Soft, TPDFDictionary* AResources);
  void MarkClear();
};

}  // namespace vyk
