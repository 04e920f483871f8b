#include "vyk/htgif/ColorTableOptimizer.h"

#include <algorithm>

#include "vyk/htgif/GIFExtensions.h"
#include "vyk/htgif/GIFFrame.h"
#include "vyk/htgif/GifImage.h"

namespace vyk {

namespace {
constexpr int64_t kMaxUseCount = 0x7FFFFFFF;
// 3 x 255^2: no two colours lie further apart.
constexpr int32_t kMaxDistance = 195075;

bool ByCountDescending(const TOptimizeEntry* A, const TOptimizeEntry* B) {
  return A->Count > B->Count;
}
}  // namespace

// ---- THistogram

THistogram::THistogram(TGIFColorTable& ColorTable)
    : PHistogram(new TOptimizeEntry[static_cast<size_t>(std::max(ColorTable.Count(), 1))]),
      FCount(ColorTable.Count()),
      FColorTable(ColorTable) {
  for (int32_t i = 0; i < FCount; ++i) {
    TOptimizeEntry& e = PHistogram[i];
    e.ColorIndex = i;
    e.Color = GIFColorToColor(FColorTable.Data()[static_cast<size_t>(i)]);
    FList.push_back(&e);
  }
}

// Pixels outside the table are rewritten to 0 instead of failing.
bool THistogram::ProcessFrame(THtGIFFrame& Frame) {
  if (Frame.Empty()) return false;
  FImages.Add(&Frame);
  const bool transparent = Frame.Transparent();
  const int32_t k = transparent ? Frame.GraphicControlExtension()->TransparentColorIndex() : -1;
  bool met = false;
  uint8_t* p = Frame.Data();
  const int64_t size = Frame.DataSize();
  for (int64_t i = 0; i < size; ++i) {
    if (p[i] == k) {
      met = true;
      continue;
    }
    if (p[i] >= FCount) p[i] = 0;
    if (FCount == 0) continue;
    TOptimizeEntry& e = PHistogram[p[i]];
    if (e.Count >= kMaxUseCount) break;
    ++e.Count;
  }
  if (transparent && !met) {
    TGIFGraphicControlExtension* gce = Frame.GraphicControlExtension();
    gce->SetRawTransparentColorIndex(0);
    gce->SetRawTransparent(false);
  }
  return met;
}

int32_t THistogram::Prune() {
  std::stable_sort(FList.begin(), FList.end(), ByCountDescending);
  size_t kept = 0;
  while (kept < FList.size() && FList[kept]->Count > 0) ++kept;
  for (size_t i = kept; i < FList.size(); ++i) FList[i]->Count = -1;
  FList.resize(kept);
  FCount = static_cast<int32_t>(kept);
  return FCount;
}

void THistogram::MapImages(bool UseTransparency, uint8_t NewTransparentColorIndex) {
  uint8_t map[256] = {};
  for (const TOptimizeEntry* e : FList)
    if (e->ColorIndex >= 0 && e->ColorIndex < 256) map[e->ColorIndex] = static_cast<uint8_t>(e->NewColorIndex);
  for (int32_t f = 0; f < FImages.Count(); ++f) {
    auto* frame = static_cast<THtGIFFrame*>(FImages.Get(f));
    int32_t old = -1;
    if (UseTransparency && frame->Transparent()) {
      TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
      old = gce->TransparentColorIndex();
      gce->SetRawTransparentColorIndex(NewTransparentColorIndex);
    }
    uint8_t* p = frame->Data();
    const int64_t size = frame->DataSize();
    for (int64_t i = 0; i < size; ++i) p[i] = p[i] == old ? NewTransparentColorIndex : map[p[i]];
  }
}

// ---- TColorTableOptimizer

void TColorTableOptimizer::Optimize() {
  TGIFImageList* frames = FImage->Frames();
  // 1. One histogram for the global table, one per frame with a local table.
  TGIFGlobalColorTable* global = FImage->GlobalColorTable();
  if (global->Count() > 0) {
    auto histogram = std::make_unique<THistogram>(*global);
    for (int32_t i = 0; i < frames->Count(); ++i) {
      THtGIFFrame* frame = frames->Frames(i);
      if (frame->ColorTable()->Count() == 0 && !frame->Empty()) FUseTransparency |= histogram->ProcessFrame(*frame);
    }
    if (histogram->FrameCount() > 0) FHistogramList.push_back(std::move(histogram));
  }
  for (int32_t i = 0; i < frames->Count(); ++i) {
    THtGIFFrame* frame = frames->Frames(i);
    if (frame->ColorTable()->Count() == 0 || frame->Empty()) continue;
    auto histogram = std::make_unique<THistogram>(*frame->ColorTable());
    FUseTransparency |= histogram->ProcessFrame(*frame);
    FHistogramList.push_back(std::move(histogram));
  }
  // 2. The used entries of every histogram.
  size_t total = 0;
  for (auto& h : FHistogramList) total += static_cast<size_t>(h->Prune());
  FHistogram.clear();
  FHistogram.reserve(total);
  for (auto& h : FHistogramList) FHistogram.insert(FHistogram.end(), h->List().begin(), h->List().end());
  // 3. Equal colours merge into one representative.
  std::stable_sort(FHistogram.begin(), FHistogram.end(),
                   [](const TOptimizeEntry* A, const TOptimizeEntry* B) { return A->Color > B->Color; });
  TOptimizeEntry* representative = nullptr;
  for (TOptimizeEntry* e : FHistogram) {
    if (representative && e->Color == representative->Color) {
      representative->Count += e->Count;
      e->Count = 0;
      e->Merged = representative;
    } else {
      representative = e;
    }
  }
  // 4. The most used colours form the table; the others map to their nearest kept one.
  std::stable_sort(FHistogram.begin(), FHistogram.end(), ByCountDescending);
  const size_t limit = FUseTransparency ? 255 : 256;
  FFinalCount = 0;
  while (static_cast<size_t>(FFinalCount) < FHistogram.size() && static_cast<size_t>(FFinalCount) < limit &&
         FHistogram[static_cast<size_t>(FFinalCount)]->Count > 0)
    ++FFinalCount;
  FColorTable.assign(256, TGIFColor{});
  for (int32_t i = 0; i < FFinalCount; ++i) {
    TOptimizeEntry* e = FHistogram[static_cast<size_t>(i)];
    e->NewColorIndex = i;
    FColorTable[static_cast<size_t>(i)] = ColorToGIFColor(e->Color);
  }
  for (size_t i = static_cast<size_t>(FFinalCount); i < FHistogram.size(); ++i) {
    TOptimizeEntry* e = FHistogram[i];
    if (e->Count <= 0) continue;
    const TGIFColor c = ColorToGIFColor(e->Color);
    int32_t best = kMaxDistance;
    int32_t found = 0;
    for (int32_t k = 0; k < FFinalCount; ++k) {
      const TGIFColor& kept = FColorTable[static_cast<size_t>(k)];
      const int32_t dr = kept.Red - c.Red, dg = kept.Green - c.Green, db = kept.Blue - c.Blue;
      const int32_t d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        found = k;
      }
    }
    e->NewColorIndex = found;
  }
  // Merged entries take their representative's index (the representative itself may
  // have been mapped to a neighbour above).
  for (size_t i = static_cast<size_t>(FFinalCount); i < FHistogram.size(); ++i) {
    TOptimizeEntry* e = FHistogram[i];
    if (e->Count == 0 && e->Merged) e->NewColorIndex = e->Merged->NewColorIndex;
  }
  if (FUseTransparency) {
    FNewTransparentColorIndex = static_cast<uint8_t>(FFinalCount);
    FColorTable[static_cast<size_t>(FFinalCount)] = TGIFColor{};
    ++FFinalCount;
  }
  // 5. The image's one global table.
  for (int32_t i = 0; i < frames->Count(); ++i) frames->Frames(i)->ColorTable()->Clear();
  global->ImportPalette(FColorTable);
  global->SetOptimized(true);
  // 6. The frames' pixels follow.
  for (auto& h : FHistogramList) h->MapImages(FUseTransparency, FNewTransparentColorIndex);
  for (int32_t i = 0; i < frames->Count(); ++i) {
    frames->Frames(i)->SetHasBitmap(false);
    frames->Frames(i)->SetPalette({});
  }
  FImage->FreeComposed();
}

}  // namespace vyk
