// Rebuilds the colour tables of a whole GIF image into one global table of its most
// used colours.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vyk/htgif/GIFTypes.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

struct TOptimizeEntry {
  int64_t Count = 0;  // pixels of this colour; -1 once pruned
  int32_t ColorIndex = 0;
  int32_t NewColorIndex = 256;  // 256: none yet
  uint32_t Color = 0;           // red + green << 8 + blue << 16
  TOptimizeEntry* Merged = nullptr;  // the equal entry this one was merged into
};

// The use of one colour table's colours by the frames that use it.
class THistogram : public TObject {
 public:
  explicit THistogram(TGIFColorTable& ColorTable);

  // Counts the frame's pixels; answers whether its transparent index was met.
  bool ProcessFrame(THtGIFFrame& Frame);
  // Keeps the used entries, most used first; answers how many.
  int32_t Prune();
  void MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex);

  int32_t Count() const { return FCount; }
  int32_t FrameCount() const { return FImages.Count(); }
  const std::vector<TOptimizeEntry*>& List() const { return FList; }

 private:
  std::unique_ptr<TOptimizeEntry[]> PHistogram;
  int32_t FCount;
  TGIFColorTable& FColorTable;
  std::vector<TOptimizeEntry*> FList;
  THtObjectList FImages{false};
};

class TColorTableOptimizer {
 public:
  explicit TColorTableOptimizer(THtGifImage* AImage) : FImage(AImage) {}

  void Optimize();

 private:
  THtGifImage* FImage;
  std::vector<std::unique_ptr<THistogram>> FHistogramList;
  std::vector<TOptimizeEntry*> FHistogram;
  TGIFPalette FColorTable;
  int32_t FFinalCount = 0;
  bool FUseTransparency = false;
  uint8_t FNewTransparentColorIndex = 0;
};

}  // namespace vyk
