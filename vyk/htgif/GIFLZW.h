// LZW coding of GIF image data: variable-length codes, least significant bit first,
// packed into data sub-blocks (GIF89a, appendix F).
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htgif/GIFStream.h"
#include "vyk/htgif/GIFTypes.h"

namespace vyk {

class THtIdPointerDictionary;

// Reads codes of 1 to 12 bits from the sub-blocks that follow.
class TGIFBitReader {
 public:
  explicit TGIFBitReader(platform::TStream& Stream);

  // The next code, or -1 when the data has ended.
  int32_t ReadBits(int32_t Bits);
  // Passes over the rest of the blocks up to and including the terminator.
  void SkipData();

 private:
  TGIFReader FStream;
  uint8_t FBuffer[256 + 2] = {};  // two bytes past the end keep a 3-byte read inside
  int32_t FStartBit = 0;
  int32_t FLastBit = 0;
  int32_t FLastByte = 2;
  bool FEOF = false;
};

// Fills the frame's pixels from the minimum code size byte and the sub-blocks at the
// stream's position, and leaves the stream after them. A code size above 11 leaves
// the frame without pixels and the stream right after that byte.
void DecodeGIFImageData(platform::TStream& Stream, THtGIFFrame& Frame);
// Writes the frame's pixels as the minimum code size byte, the sub-blocks and the
// terminator.
void EncodeGIFImageData(platform::TStream& Stream, THtGIFFrame& Frame);

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;

  // Pixel values must lie below AMaxColor ("Color not in color table").
  void Compress(platform::TStream& AStream, int32_t ABitsPerPixel, int32_t AWidth, int32_t AHeight,
                const uint8_t* AData, int32_t AMaxColor);

 protected:
  virtual void Output(int32_t Code);
  virtual void Clear() {}
  virtual void DoCompress() = 0;

  int32_t MaxColor = 0;
  uint8_t BitsPerPixel = 0;
  platform::TStream* Stream = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  const uint8_t* Data = nullptr;
  TGIFWriter* GIFStream = nullptr;
  int32_t OutputBucket = 0;
  int32_t OutputBits = 0;
  bool ClearFlag = false;
  int32_t BitsPerCode = 0;
  int32_t InitialBitsPerCode = 0;
  int16_t MaxCode = 0;
  int16_t ClearCode = 0;
  int16_t EOFCode = 0;
  int16_t BaseCode = 0;
  const uint8_t* Pixel = nullptr;
  int64_t cX = 0;
  int32_t Y = 0;
  int32_t Pass = 0;
};

class TLZWEncoder : public TGIFEncoder {
 public:
  TLZWEncoder();
  ~TLZWEncoder() override;

 protected:
  void Output(int32_t Code) override;
  void Clear() override;
  void DoCompress() override;

 private:
  int16_t FreeEntry = 0;
  std::unique_ptr<THtIdPointerDictionary> HashTable;
  int64_t TableCapacity = 0;
};

}  // namespace vyk
