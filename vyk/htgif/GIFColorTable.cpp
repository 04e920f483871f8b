#include "vyk/htgif/GIFColorTable.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFFrame.h"
#include "vyk/htgif/GIFHeader.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {
constexpr int32_t kMaxColors = 256;
}

void TGIFColorTable::Clear() {
  FPalette.clear();
  FCount = 0;
  FOptimized = false;
}

// The array grows to 16 entries while that is enough, else to Count + 31, never
// beyond 256.
void TGIFColorTable::SetCount(int32_t ACount) {
  if (static_cast<int32_t>(FPalette.size()) < ACount) {
    const int32_t size = ACount <= 16 ? 16 : std::min(ACount + 31, kMaxColors);
    FPalette.resize(static_cast<size_t>(std::max(size, ACount)));
  }
  FCount = ACount;
}

void TGIFColorTable::LoadFromStream(platform::TStream& Stream, int32_t ACount) {
  Clear();
  std::vector<uint8_t> bytes(static_cast<size_t>(ACount) * 3);
  ReadCheck(Stream, bytes.data(), bytes.size());
  SetCount(ACount);
  for (int32_t i = 0; i < ACount; ++i) FPalette[static_cast<size_t>(i)] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
}

void TGIFColorTable::SaveToStream(platform::TStream& Stream) const {
  if (FCount == 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(3) << BitsPerPixel(), 0);
  for (int32_t i = 0; i < FCount; ++i) {
    const TGIFColor& c = FPalette[static_cast<size_t>(i)];
    bytes[3 * i] = c.Red;
    bytes[3 * i + 1] = c.Green;
    bytes[3 * i + 2] = c.Blue;
  }
  Stream.WriteBuffer(bytes.data(), bytes.size());
}

int32_t TGIFColorTable::BitsPerPixel() const {
  if (FCount == 0) return 0;
  int32_t n = 1;
  while ((1 << n) < FCount) ++n;
  return n;
}

int32_t TGIFColorTable::Add(uint32_t Color) {
  if (FCount >= kMaxColors) GIFError("Too many colors");
  const int32_t index = FCount;
  SetCount(FCount + 1);
  FPalette[static_cast<size_t>(index)] = ColorToGIFColor(Color);
  FOptimized = false;
  Changed();
  return index;
}

int32_t TGIFColorTable::IndexOf(uint32_t Color) const {
  const TGIFColor c = ColorToGIFColor(Color);
  for (int32_t i = 0; i < FCount; ++i)
    if (FPalette[static_cast<size_t>(i)] == c) return i;
  return -1;
}

int32_t TGIFColorTable::AddUnique(uint32_t Color) {
  const int32_t index = IndexOf(Color);
  return index >= 0 ? index : Add(Color);
}

void TGIFColorTable::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) GIFError("Bad color index");
  FPalette.erase(FPalette.begin() + Index);
  --FCount;
  FOptimized = false;
  Changed();
}

uint32_t TGIFColorTable::Colors(int32_t Index) const {
  if (FCount == 0) GIFError("Color table is empty");
  if (Index < 0 || Index >= FCount) Index = 0;
  return GIFColorToColor(FPalette[static_cast<size_t>(Index)]);
}

void TGIFColorTable::SetColors(int32_t Index, uint32_t Color) {
  if (Index < 0 || Index >= FCount) GIFError("Bad color index");
  FPalette[static_cast<size_t>(Index)] = ColorToGIFColor(Color);
  Changed();
}

// Deliberately keeps only the first 256 colours of a longer palette: the table
// cannot hold more, and no pixel of a GIF frame can address them.
void TGIFColorTable::ImportPalette(const TGIFPalette& Palette) {
  Clear();
  FPalette.assign(Palette.begin(), Palette.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(Palette.size()), kMaxColors));
  FCount = static_cast<int32_t>(FPalette.size());
  Changed();
}

void TGIFColorTable::Assign(const TGIFColorTable& Source) {
  if (&Source == this) return;
  FPalette.assign(Source.FPalette.begin(), Source.FPalette.begin() + Source.FCount);
  FCount = Source.FCount;
  FOptimized = Source.FOptimized;
  Changed();
}

void TGIFColorTable::CountPixels(const THtGIFFrame& Frame, std::vector<THistogramEntry>& Histogram) {
  const uint8_t* p = Frame.Data();
  if (!p) return;
  const int64_t size = Frame.DataSize();
  const size_t limit = Histogram.size();
  for (int64_t i = 0; i < size; ++i)
    if (p[i] < limit) ++Histogram[p[i]].first;
}

void TGIFColorTable::RemapFrame(THtGIFFrame& Frame, const std::vector<int32_t>& Map) {
  uint8_t* p = Frame.Data();
  const size_t limit = Map.size();
  if (p) {
    const int64_t size = Frame.DataSize();
    for (int64_t i = 0; i < size; ++i)
      if (p[i] < limit) p[i] = static_cast<uint8_t>(Map[p[i]]);
    Frame.SetHasBitmap(false);
  }
  if (Frame.Transparent()) {
    TGIFGraphicControlExtension* gce = Frame.GraphicControlExtension();
    const uint8_t index = gce->RawTransparentColorIndex();
    if (index < limit) gce->SetRawTransparentColorIndex(static_cast<uint8_t>(Map[index]));
  }
}

bool TGIFColorTable::Optimize() {
  if (FCount < 2) return false;
  FOptimized = true;
  std::vector<THistogramEntry> histogram(static_cast<size_t>(FCount));
  for (int32_t i = 0; i < FCount; ++i) histogram[static_cast<size_t>(i)] = {0, i};
  BuildHistogram(histogram);
  std::stable_sort(histogram.begin(), histogram.end(),
                   [](const THistogramEntry& A, const THistogramEntry& B) { return A.first > B.first; });
  bool moved = false;
  for (int32_t i = 0; i < FCount; ++i) moved |= histogram[static_cast<size_t>(i)].second != i;
  if (!moved) return true;
  std::vector<int32_t> map(static_cast<size_t>(FCount));
  for (int32_t i = 0; i < FCount; ++i) map[static_cast<size_t>(histogram[static_cast<size_t>(i)].second)] = i;
  RemapIndexes(map);
  TGIFPalette sorted(FPalette.size());
  int32_t used = FCount;
  for (int32_t i = 0; i < FCount; ++i) {
    sorted[static_cast<size_t>(i)] = FPalette[static_cast<size_t>(histogram[static_cast<size_t>(i)].second)];
    if (histogram[static_cast<size_t>(i)].first == 0 && used == FCount) used = i;
  }
  FPalette = std::move(sorted);
  FCount = used;
  Changed();
  return true;
}

// ---- TGIFGlobalColorTable

bool TGIFGlobalColorTable::Optimize() {
  THtGifImage* image = FHeader->Image();
  if (!image || image->Frames()->Count() == 0) return false;
  return TGIFColorTable::Optimize();
}

void TGIFGlobalColorTable::Changed() {
  if (THtGifImage* image = FHeader->Image()) image->SetPalette({});
}

void TGIFGlobalColorTable::BuildHistogram(std::vector<THistogramEntry>& Histogram) {
  TGIFImageList* frames = FHeader->Image()->Frames();
  for (int32_t i = 0; i < frames->Count(); ++i)
    if (frames->Frames(i)->ActiveColorTable() == this) CountPixels(*frames->Frames(i), Histogram);
}

void TGIFGlobalColorTable::RemapIndexes(const std::vector<int32_t>& Map) {
  TGIFImageList* frames = FHeader->Image()->Frames();
  for (int32_t i = 0; i < frames->Count(); ++i)
    if (frames->Frames(i)->ActiveColorTable() == this) RemapFrame(*frames->Frames(i), Map);
}

// ---- TGIFLocalColorTable

void TGIFLocalColorTable::Changed() {
  FFrame->SetPalette({});
}

void TGIFLocalColorTable::BuildHistogram(std::vector<THistogramEntry>& Histogram) {
  CountPixels(*FFrame, Histogram);
}

void TGIFLocalColorTable::RemapIndexes(const std::vector<int32_t>& Map) {
  RemapFrame(*FFrame, Map);
}

}  // namespace vyk
