#include "vyk/htgif/ColorReduction.h"

#include <algorithm>
#include <cstdlib>

namespace vyk {

namespace {

constexpr int32_t kInverseLookupSize = 65536;
// Above the largest squared distance of two colours (3 x 255^2 = 195075).
constexpr int32_t kNoDistance = 196608;

int32_t ColorKey(uint32_t R, uint32_t G, uint32_t B) {
  return static_cast<int32_t>((R >> 3) + ((G >> 2) << 5) + ((B >> 3) << 11));
}

void FreeNode(TOctreeNode* Node) {
  if (!Node) return;
  for (TOctreeNode*& child : Node->Child) {
    FreeNode(child);
    child = nullptr;
  }
  delete Node;
}

void CollectLeaves(const TOctreeNode* Node, std::array<TQuantizerColor, 256>& Colors, int32_t& Index) {
  if (Node->IsLeaf) {
    if (Index >= 256) return;
    TQuantizerColor& c = Colors[static_cast<size_t>(Index++)];
    if (Node->PixelCount == 0) {
      c = {};
    } else {
      c.Red = static_cast<uint8_t>(Node->RedSum / Node->PixelCount);
      c.Green = static_cast<uint8_t>(Node->GreenSum / Node->PixelCount);
      c.Blue = static_cast<uint8_t>(Node->BlueSum / Node->PixelCount);
    }
    return;
  }
  for (const TOctreeNode* child : Node->Child)
    if (child) CollectLeaves(child, Colors, Index);
}

}  // namespace

// ---- ReduceColors

std::unique_ptr<TGifBitmap> ReduceColors(TGifBitmap& Bitmap, TColorReduction ColorReduction, TDitherMode DitherMode,
                                         int32_t ReductionBits, const TGIFPalette& Palette) {
  auto result = std::make_unique<TGifBitmap>();
  if (ColorReduction == rmNone) {
    result->Assign(Bitmap);
    result->SetPixelFormat(gpf24bit);
    return result;
  }
  TDIBReader reader(Bitmap, gpf24bit);
  const TGIFPalette palette =
      ColorReduction == rmQuantize ? QuantizeColors(reader, 1 << std::clamp(ReductionBits, 1, 8), 6) : Palette;
  TFastColorLookup lookup(palette);
  if (lookup.Colors() == 0) return result;
  std::unique_ptr<TDitherEngine> engine;
  const int32_t width = std::abs(Bitmap.Width());
  const int32_t height = std::abs(Bitmap.Height());
  if (DitherMode == dmNearest)
    engine = std::make_unique<TDitherEngine>(width, lookup);
  else
    engine = std::make_unique<TFloydSteinbergDitherer>(width, lookup);
  TDIBWriter writer(*result, gpf8bit, width, height, palette);
  engine->Reset();
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* source = Bitmap.GetScanLine(i);
    uint8_t* target = result->GetScanLine(i);
    while (engine->Column() >= 0 && engine->Column() < engine->Width()) {
      const int32_t x = engine->Column();
      uint8_t* s = source + 3 * x;
      const uint32_t rgb = (static_cast<uint32_t>(s[2]) << 16) | (static_cast<uint32_t>(s[1]) << 8) | s[0];
      TBGR res;
      target[x] = engine->Dither(rgb, res);
      s[0] = res.Blue;
      s[1] = res.Green;
      s[2] = res.Red;
    }
    engine->NextLine();
  }
  return result;
}

// ---- TDIBReader, TDIBWriter

TDIBReader::TDIBReader(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat) : TDIB(ABitmap, APixelFormat) {
  FBitmap.SetPixelFormat(APixelFormat);
}

TDIBWriter::TDIBWriter(TGifBitmap& ABitmap, THtGIFPixelFormat APixelFormat, int32_t AWidth, int32_t AHeight,
                       const TGIFPalette& APalette)
    : TDIB(ABitmap, APixelFormat), FPalette(APalette), FHeight(AHeight), FWidth(AWidth) {
  if (APixelFormat != gpf8bit && APixelFormat != gpf24bit) GIFError("Unsupported PixelFormat");
  if (AWidth == 0 || AHeight == 0) GIFError("Invalid image dimensions");
  CheckGIFPixelCount(std::abs(static_cast<int64_t>(AWidth)), std::abs(static_cast<int64_t>(AHeight)));
  FBitmap.SetHeight(std::abs(AHeight));
  FBitmap.SetWidth(std::abs(AWidth));
  FBitmap.SetPixelFormat(APixelFormat);
  FBitmap.SetPalette(APalette);
}

// ---- TFastColorLookup

TFastColorLookup::TFastColorLookup(const TGIFPalette& Palette)
    : FColors(static_cast<int32_t>(std::min<size_t>(Palette.size(), 256))),
      FPaletteEntries(new TGIFColor[256]),
      FInverseLookup(new int16_t[kInverseLookupSize]) {
  std::copy(Palette.begin(), Palette.begin() + FColors, FPaletteEntries.get());
  std::fill(FInverseLookup.get(), FInverseLookup.get() + kInverseLookupSize, int16_t{-1});
  for (int32_t i = 0; i < FColors; ++i) {
    const TGIFColor& c = FPaletteEntries[i];
    int16_t& entry = FInverseLookup[ColorKey(c.Red, c.Green, c.Blue)];
    if (entry < 0) entry = static_cast<int16_t>(i);
  }
}

uint8_t TFastColorLookup::Lookup(uint32_t RGB, TBGR& Res) {
  const uint32_t r = (RGB >> 16) & 0xFF, g = (RGB >> 8) & 0xFF, b = RGB & 0xFF;
  int16_t& entry = FInverseLookup[ColorKey(r, g, b)];
  if (entry < 0) {
    int32_t best = kNoDistance;
    int32_t found = 0;
    for (int32_t i = 0; i < FColors; ++i) {
      const TGIFColor& c = FPaletteEntries[i];
      const int32_t dr = c.Red - static_cast<int32_t>(r), dg = c.Green - static_cast<int32_t>(g),
                    db = c.Blue - static_cast<int32_t>(b);
      const int32_t d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        found = i;
      }
    }
    entry = static_cast<int16_t>(found);
  }
  const TGIFColor c = FColors > 0 ? FPaletteEntries[entry] : TGIFColor{};
  Res = {c.Blue, c.Green, c.Red};
  return static_cast<uint8_t>(entry);
}

// ---- TDitherEngine

TDitherEngine::TDitherEngine(int32_t AWidth, TFastColorLookup& Lookup) : FLookup(Lookup), FWidth(AWidth) {
  for (int32_t i = -255; i <= 255; ++i) ErrorLimit[static_cast<size_t>(i + 255)] = i;
}

void TDitherEngine::Reset() {
  FDirection = 1;
  FColumn = 0;
}

uint8_t TDitherEngine::Dither(uint32_t RGB, TBGR& Res) {
  const uint8_t index = FLookup.Lookup(RGB, Res);
  FColumn += FDirection;
  return index;
}

// Every engine scans in serpentine order.
void TDitherEngine::NextLine() {
  FDirection = -FDirection;
  FColumn = FDirection == 1 ? 0 : FWidth - 1;
}

// ---- TFloydSteinbergDitherer

// Corrections are bounded: unchanged below 16, half the excess up to 47, then 32.
TFloydSteinbergDitherer::TFloydSteinbergDitherer(int32_t AWidth, TFastColorLookup& Lookup)
    : TDitherEngine(AWidth, Lookup) {
  for (int32_t i = 0; i <= 255; ++i) {
    const int32_t v = i < 16 ? i : i < 48 ? 16 + (i - 16) / 2 : 32;
    ErrorLimit[static_cast<size_t>(255 + i)] = v;
    ErrorLimit[static_cast<size_t>(255 - i)] = -v;
  }
  const size_t n = static_cast<size_t>(AWidth) + 2;
  ErrorsR.reset(new int32_t[n]);
  ErrorsG.reset(new int32_t[n]);
  ErrorsB.reset(new int32_t[n]);
}

void TFloydSteinbergDitherer::Reset() {
  TDitherEngine::Reset();
  const size_t n = static_cast<size_t>(FWidth) + 2;
  std::fill(ErrorsR.get(), ErrorsR.get() + n, 0);
  std::fill(ErrorsG.get(), ErrorsG.get() + n, 0);
  std::fill(ErrorsB.get(), ErrorsB.get() + n, 0);
  ErrorR = ErrorsR.get();
  ErrorG = ErrorsG.get();
  ErrorB = ErrorsB.get();
  CurrentErrorR = CurrentErrorG = CurrentErrorB = 0;
  BelowErrorR = BelowErrorG = BelowErrorB = 0;
  BelowPrevErrorR = BelowPrevErrorG = BelowPrevErrorB = 0;
}

namespace {

// The channel value with its share of the errors in sixteenths, bounded and clamped.
int32_t Corrected(int32_t Channel, int32_t Current, int32_t Below, const std::array<int32_t, 511>& Limit) {
  const int32_t e = std::clamp((Current + Below + 8) / 16, -255, 255);
  return std::clamp(Channel + Limit[static_cast<size_t>(e + 255)], 0, 255);
}

// Spreads the error d: 7/16 right, 3/16 below-behind, 5/16 below, 1/16 below-ahead.
void Spread(int32_t D, int32_t& Current, int32_t& Below, int32_t& BelowPrev, int32_t* Entry) {
  Current = D;
  if (D == 0) return;
  *Entry = BelowPrev + 3 * D;
  BelowPrev = Below + 5 * D;
  Below = D;
  Current = 7 * D;
}

}  // namespace

uint8_t TFloydSteinbergDitherer::Dither(uint32_t RGB, TBGR& Res) {
  const int32_t r = Corrected(static_cast<int32_t>((RGB >> 16) & 0xFF), CurrentErrorR, *ErrorR, ErrorLimit);
  const int32_t g = Corrected(static_cast<int32_t>((RGB >> 8) & 0xFF), CurrentErrorG, *ErrorG, ErrorLimit);
  const int32_t b = Corrected(static_cast<int32_t>(RGB & 0xFF), CurrentErrorB, *ErrorB, ErrorLimit);
  const uint8_t index = FLookup.Lookup((static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b, Res);
  FColumn += FDirection;
  Spread(r - Res.Red, CurrentErrorR, BelowErrorR, BelowPrevErrorR, ErrorR);
  Spread(g - Res.Green, CurrentErrorG, BelowErrorG, BelowPrevErrorG, ErrorG);
  Spread(b - Res.Blue, CurrentErrorB, BelowErrorB, BelowPrevErrorB, ErrorB);
  ErrorR += FDirection;
  ErrorG += FDirection;
  ErrorB += FDirection;
  return index;
}

void TFloydSteinbergDitherer::NextLine() {
  *ErrorR = BelowPrevErrorR;
  *ErrorG = BelowPrevErrorG;
  *ErrorB = BelowPrevErrorB;
  CurrentErrorR = CurrentErrorG = CurrentErrorB = 0;
  BelowErrorR = BelowErrorG = BelowErrorB = 0;
  BelowPrevErrorR = BelowPrevErrorG = BelowPrevErrorB = 0;
  TDitherEngine::NextLine();
  const int32_t at = FDirection == 1 ? 0 : FWidth + 1;
  ErrorR = ErrorsR.get() + at;
  ErrorG = ErrorsG.get() + at;
  ErrorB = ErrorsB.get() + at;
}

// ---- octree

TColorQuantizer::TColorQuantizer(int32_t MaxColors, int32_t ColorBits)
    : FMaxColors(std::max(MaxColors, 1)), FColorBits(std::clamp(ColorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() {
  FreeNode(FTree);
}

TOctreeNode* TColorQuantizer::CreateNode(int32_t Level) {
  auto* node = new TOctreeNode;
  if (Level == FColorBits) {
    node->IsLeaf = true;
    ++FLeafCount;
  } else {
    node->Next = FReducibleNodes[Level];
    FReducibleNodes[Level] = node;
  }
  return node;
}

void TColorQuantizer::AddColor(uint8_t R, uint8_t G, uint8_t B) {
  TOctreeNode* node = FTree;
  int32_t level = 0;
  while (!node->IsLeaf) {
    const int32_t shift = 7 - level;
    const int32_t index = (((R >> shift) & 1) << 2) | (((G >> shift) & 1) << 1) | ((B >> shift) & 1);
    if (!node->Child[index]) node->Child[index] = CreateNode(level + 1);
    node = node->Child[index];
    ++level;
  }
  ++node->PixelCount;
  node->RedSum += R;
  node->GreenSum += G;
  node->BlueSum += B;
}

// Folds the most recently made node of the deepest reducible level into a leaf.
void TColorQuantizer::ReduceTree() {
  int32_t level = FColorBits - 1;
  while (level > 0 && !FReducibleNodes[level]) --level;
  TOctreeNode* node = FReducibleNodes[level];
  if (!node) return;
  FReducibleNodes[level] = node->Next;
  int32_t children = 0;
  uint64_t r = 0, g = 0, b = 0;
  for (TOctreeNode*& child : node->Child) {
    if (!child) continue;
    node->PixelCount += child->PixelCount;
    r += child->RedSum;
    g += child->GreenSum;
    b += child->BlueSum;
    ++children;
    FreeNode(child);
    child = nullptr;
  }
  node->RedSum = r;
  node->GreenSum = g;
  node->BlueSum = b;
  node->IsLeaf = true;
  FLeafCount -= children - 1;
}

void TColorQuantizer::GetColorTable(std::array<TQuantizerColor, 256>& Colors) const {
  int32_t index = 0;
  if (FTree) CollectLeaves(FTree, Colors, index);
}

bool TDIBQuantizer::ProcessImage(const TDIBReader& Reader) {
  const TGifBitmap& bitmap = Reader.Bitmap();
  if (!FTree) FTree = CreateNode(0);
  const int32_t width = bitmap.Width();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.GetScanLine(y);
    for (int32_t x = 0; x < width; ++x, p += 3) {
      AddColor(p[2], p[1], p[0]);
      while (FLeafCount > FMaxColors) ReduceTree();
    }
  }
  return true;
}

// Entries past the octree's leaves repeat the last leaf colour: the nearest-colour
// search keeps the first of equal colours, so they are never chosen.
TGIFPalette QuantizeColors(const TDIBReader& Reader, int32_t MaxColors, int32_t ColorBits) {
  MaxColors = std::clamp(MaxColors, 1, 256);
  std::array<TQuantizerColor, 256> table{};
  int32_t leaves;
  {
    TDIBQuantizer quantizer(MaxColors, ColorBits);
    quantizer.ProcessImage(Reader);
    quantizer.GetColorTable(table);
    leaves = std::min(quantizer.LeafCount(), 256);
  }
  TGIFPalette palette(static_cast<size_t>(MaxColors));
  for (int32_t i = 0; i < MaxColors; ++i) {
    const TQuantizerColor& c = table[static_cast<size_t>(i < leaves || leaves == 0 ? i : leaves - 1)];
    palette[static_cast<size_t>(i)] = {c.Red, c.Green, c.Blue};
  }
  return palette;
}

}  // namespace vyk
