// Colour reduction of true-colour pictures to at most 256 colours: an octree
// quantizer builds the palette, a 5-6-5 inverse table finds the nearest palette
// colour, and Floyd-Steinberg error diffusion (or plain mapping) runs in serpentine
// order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vyk/htgif/GifBitmap.h"

namespace vyk {

enum TColorReduction { rmNone, rmQuantize, rmPalette };
enum TDitherMode { dmNearest, dmFloydSteinberg };

// A new bitmap owned by the caller: a 24-bit copy for rmNone, else an 8-bit palette
// picture. The modes other than rmNone turn the source into 24 bits and overwrite
// each source pixel with its chosen palette colour.
std::unique_ptr<TGifBitmap> ReduceColors(TGifBitmap& Bitmap, TColorReduction ColorReduction, TDitherMode DitherMode,
                                         int32_t ReductionBits, const TGIFPalette& Palette);

class TDIB {
 public:
  TDIB(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat) : FBitmap(ABitmap), FPixelFormat(APixelFormat) {}

 protected:
  TGifBitmap& FBitmap;
  THtGIFPixelFormat FPixelFormat;
};

// Opening one gives the bitmap the requested pixel format (the content is not converted).
class TDIBReader : public TDIB {
 public:
  TDIBReader(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat);
  TGifBitmap& Bitmap() const { return FBitmap; }
};

// Opening one gives the bitmap its size, pixel format and palette; only 8 and 24 bits
// are accepted.
class TDIBWriter : public TDIB {
 public:
  TDIBWriter(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat, int32_t AWidth, int32_t AHeight,
             const TGIFPalette& APalette);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

 private:
  TGIFPalette FPalette;
  int32_t FHeight;
  int32_t FWidth;
};

struct TBGR {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
};

// The nearest palette colour, cached per 5-6-5 bucket: the first answer found for a
// bucket serves every later colour of it.
class TFastColorLookup {
 public:
  explicit TFastColorLookup(const TGIFPalette& Palette);

  int32_t Colors() const { return FColors; }
  // RGB is red << 16 + green << 8 + blue; Res receives the chosen colour.
  uint8_t Lookup(uint32_t RGB, TBGR& Res);

 private:
  int32_t FColors;
  std::unique_ptr<TGIFColor[]> FPaletteEntries;
  std::unique_ptr<int16_t[]> FInverseLookup;
};

class TDitherEngine {
 public:
  TDitherEngine(int32_t AWidth, TFastColorLookup& Lookup);
  virtual ~TDitherEngine() = default;

  virtual void Reset();
  virtual uint8_t Dither(uint32_t RGB, TBGR& Res);
  virtual void NextLine();

  int32_t Column() const { return FColumn; }
  int32_t Direction() const { return FDirection; }
  int32_t Width() const { return FWidth; }

 protected:
  int32_t Limit(int32_t Error) const { return ErrorLimit[static_cast<size_t>(Error + 255)]; }

  int32_t FDirection = 1;
  int32_t FColumn = 0;
  TFastColorLookup& FLookup;
  int32_t FWidth;
  std::array<int32_t, 511> ErrorLimit;  // indexed -255 ... 255
};

class TFloydSteinbergDitherer : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int32_t AWidth, TFastColorLookup& Lookup);

  void Reset() override;
  uint8_t Dither(uint32_t RGB, TBGR& Res) override;
  void NextLine() override;

 private:
  std::unique_ptr<int32_t[]> ErrorsR, ErrorsG, ErrorsB;
  int32_t* ErrorR = nullptr;
  int32_t* ErrorG = nullptr;
  int32_t* ErrorB = nullptr;
  int32_t CurrentErrorR = 0, CurrentErrorG = 0, CurrentErrorB = 0;
  int32_t BelowErrorR = 0, BelowErrorG = 0, BelowErrorB = 0;
  int32_t BelowPrevErrorR = 0, BelowPrevErrorG = 0, BelowPrevErrorB = 0;
};

struct TOctreeNode {
  bool IsLeaf = false;
  uint32_t PixelCount = 0;
  // 64-bit sums: a large picture of one bright colour overflows 32 bits.
  uint64_t RedSum = 0;
  uint64_t GreenSum = 0;
  uint64_t BlueSum = 0;
  TOctreeNode* Next = nullptr;
  TOctreeNode* Child[8] = {};
};

// Colours of the palette as the quantizer answers them: blue, green, red, 0.
struct TQuantizerColor {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  uint8_t Reserved = 0;
};

class TColorQuantizer {
 public:
  TColorQuantizer(int32_t MaxColors, int32_t ColorBits);
  virtual ~TColorQuantizer();

  void GetColorTable(std::array<TQuantizerColor, 256>& Colors) const;
  int32_t LeafCount() const { return FLeafCount; }

 protected:
  void AddColor(uint8_t R, uint8_t G, uint8_t B);
  void ReduceTree();
  TOctreeNode* CreateNode(int32_t Level);

  TOctreeNode* FTree = nullptr;
  int32_t FLeafCount = 0;
  TOctreeNode* FReducibleNodes[8] = {};
  int32_t FMaxColors;
  int32_t FColorBits;
};

class TDIBQuantizer : public TColorQuantizer {
 public:
  using TColorQuantizer::TColorQuantizer;
  bool ProcessImage(const TDIBReader& Reader);
};

// A palette of MaxColors colours built by the octree from a 24-bit picture.
TGIFPalette QuantizeColors(const TDIBReader& Reader, int32_t MaxColors, int32_t ColorBits);

}  // namespace vyk
