// TPDFColorSpace: the PDF reader's colour spaces (ISO 32000-1, 8.6). A space turns a
// packed colour value (one component per byte, the first in the lowest byte, each the
// PDF value times 255) into ARGB. This file holds the base and the families without a
// calibration or a tint transform: DeviceGray, DeviceRGB, DeviceCMYK, ICCBased,
// Indexed and Pattern. CalRGB and CalGray live in PDFCalRGBColorSpace.h, Separation
// and DeviceN in PDFTintColorSpace.h; CreateColorSpace (declared in PDFReaderUtils.h)
// makes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyk/htcanvas/BitmapData.h"

namespace vyk {

class TPDFArray;
class TPDFDocument;
class TPDFObject;

class TPDFColorSpace : public THtColorSpace {
 public:
  TPDFColorSpace() = default;
  ~TPDFColorSpace() override;
  TPDFColorSpace(const TPDFColorSpace&) = delete;
  TPDFColorSpace& operator=(const TPDFColorSpace&) = delete;

  // --- virtual operations after those of THtColorSpace, in slot order ---
  // The second half of construction: the base keeps ADocument, each family reads
  // AObject (its colour-space array, dictionary or stream; may be null).
  virtual void Create(TPDFObject* AObject, TPDFDocument* ADocument);
  // ARGB of an operand array of PDF numbers (each 0..1); 0 for too few items.
  virtual uint32_t ColorFromArray(TPDFArray* Components);
  // The device space of InComponentCount, made on first use and owned.
  virtual TPDFColorSpace* GetDefaultSpace();
  // ARGB of four component values, each 0..255, rounded and packed.
  virtual uint32_t ColorFromComponents(const double C[4]);

  TPDFDocument* Document = nullptr;
  std::unique_ptr<TPDFColorSpace> DefaultSpace;
};

class TPDFDeviceGrayColorSpace : public TPDFColorSpace {
 public:
  uint32_t ConvertColor(uint32_t c) override { return 0xFF000000u | (c & 0xFF) * 0x010101u; }
  int32_t InComponentCount() override { return 1; }
  int32_t OutComponentCount() override { return 1; }
};

class TPDFDeviceRGBColorSpace : public TPDFColorSpace {
 public:
  // Bytes 0 and 2 exchanged, the top byte kept.
  uint32_t ConvertColor(uint32_t c) override {
    return (c & 0xFF000000u) | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
  }
  // A fourth value of exactly 0 packs as an opaque top byte.
  uint32_t ColorFromComponents(const double C[4]) override;
};

class TPDFDeviceCMYKColorSpace : public TPDFColorSpace {
 public:
  uint32_t ConvertColor(uint32_t c) override;
  int32_t InComponentCount() override { return 4; }
  bool IsIdentity() override { return false; }

 private:
  // The last value converted and its colour (0 until one is).
  uint32_t FLastInput = 0;
  uint32_t FLastColor = 0;
};

// The profile is not read: the space converts as the device space of its /N.
class TPDFICCColorSpace : public TPDFColorSpace {
 public:
  // AObject is the profile stream or null; an /N that is no number raises EInvalidCast.
  void Create(TPDFObject* AObject, TPDFDocument* ADocument) override;
  uint32_t ConvertColor(uint32_t c) override;
  int32_t InComponentCount() override { return N; }
  int32_t OutComponentCount() override { return N; }
  bool IsIdentity() override { return GetDefaultSpace()->IsIdentity(); }

  int32_t N = 3;
};

// [/Indexed base hival lookup]: a palette of 256 ARGB entries made once.
class TPDFIndexedColorSpace : public TPDFColorSpace {
 public:
  void Create(TPDFObject* AObject, TPDFDocument* ADocument) override;
  uint32_t ConvertColor(uint32_t c) override { return Palette[c & 0xFF]; }
  int32_t InComponentCount() override { return 1; }
  int32_t OutComponentCount() override { return BaseSpace ? BaseSpace->OutComponentCount() : 3; }
  bool IsIdentity() override { return false; }
  // Each source byte becomes its palette entry; source rows advance by SourceStride,
  // destination pixels follow one another.
  bool Convert8to32(const uint8_t* SourceData, uint32_t* DestData, int32_t SourceWidth, int32_t SourceHeight,
                    int32_t SourceStride) override;

  std::string BaseName;
  std::unique_ptr<TPDFColorSpace> BaseSpace;
  int32_t HiVal = 0;
  std::vector<uint32_t> Palette = std::vector<uint32_t>(256, 0);
};

// Patterns are painted by the content processor: the colour itself is 0.
class TPDFPatternColorSpace : public TPDFColorSpace {
 public:
  uint32_t ConvertColor(uint32_t) override { return 0; }
  int32_t InComponentCount() override { return 1; }
};

// The byte of a component value 0..255: rounded half to even, its low eight bits.
uint32_t PdfComponentByte(double Value);

}  // namespace vyk
