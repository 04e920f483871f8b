// Colour tables of the GIF codec: the global table of the logical screen and the
// local table of a frame, each at most 256 colours.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "vyk/htgif/GIFTypes.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TGIFHeader;

class TGIFColorTable : public TObject {
 public:
  TGIFColorTable() = default;

  const TGIFPalette& Data() const { return FPalette; }
  int32_t Count() const { return FCount; }
  bool Optimized() const { return FOptimized; }
  void SetOptimized(bool Value) { FOptimized = Value; }

  void Clear();
  void LoadFromStream(platform::TStream& Stream, int32_t ACount);
  // The entries, padded with black to a power of two; nothing for an empty table.
  void SaveToStream(platform::TStream& Stream) const;
  int32_t BitsPerPixel() const;
  int32_t Add(uint32_t Color);
  int32_t IndexOf(uint32_t Color) const;
  int32_t AddUnique(uint32_t Color);
  void Delete(int32_t Index);
  uint32_t Colors(int32_t Index) const;
  void SetColors(int32_t Index, uint32_t Color);
  // The colour at Index, black outside the table: never reads past it.
  TGIFColor SafeColor(int32_t Index) const {
    return Index >= 0 && Index < FCount ? FPalette[static_cast<size_t>(Index)] : TGIFColor{};
  }
  void ImportPalette(const TGIFPalette& Palette);
  void Assign(const TGIFColorTable& Source);

  // Sorts the entries by use, most used first, dropping colours no pixel uses.
  virtual bool Optimize();
  virtual void Changed() = 0;

 protected:
  using THistogramEntry = std::pair<int64_t, int32_t>;  // use count, index before sorting
  virtual void BuildHistogram(std::vector<THistogramEntry>& Histogram) = 0;
  virtual void RemapIndexes(const std::vector<int32_t>& Map) = 0;
  // Counts the pixels of one frame into the histogram (values outside it are left out).
  static void CountPixels(const THtGIFFrame& Frame, std::vector<THistogramEntry>& Histogram);
  // Rewrites one frame's pixels and transparent index through the map.
  static void RemapFrame(THtGIFFrame& Frame, const std::vector<int32_t>& Map);

  void SetCount(int32_t ACount);

  TGIFPalette FPalette;
  int32_t FCount = 0;
  bool FOptimized = false;
};

class TGIFGlobalColorTable : public TGIFColorTable {
 public:
  explicit TGIFGlobalColorTable(TGIFHeader* AHeader) : FHeader(AHeader) {}

  bool Optimize() override;
  void Changed() override;

 protected:
  void BuildHistogram(std::vector<THistogramEntry>& Histogram) override;
  void RemapIndexes(const std::vector<int32_t>& Map) override;

 private:
  TGIFHeader* FHeader;
};

class TGIFLocalColorTable : public TGIFColorTable {
 public:
  explicit TGIFLocalColorTable(THtGIFFrame* AFrame) : FFrame(AFrame) {}

  void Changed() override;

 protected:
  void BuildHistogram(std::vector<THistogramEntry>& Histogram) override;
  void RemapIndexes(const std::vector<int32_t>& Map) override;

 private:
  THtGIFFrame* FFrame;
};

}  // namespace vyk
