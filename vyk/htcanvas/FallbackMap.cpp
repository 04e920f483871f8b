// The fallback map of a text: each word run measured with the meter font, cut into
// the faces the back end finds in it, and anchored where the meter put it.
#include "vyk/htcanvas/FallbackMap.h"

#include <memory>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htdictionary.h"

namespace vyk {

namespace {

constexpr int64_t kMeterRunsCapacity = 64;
constexpr int32_t kMaxMeterRuns = 16383;

// Plain pieces of a run that has slot pieces are merged, and no slot is kept.
void NormaliseFaces(THtRunFaces& Faces) {
  bool slots = false;
  for (const THtRunFace& face : Faces) slots = slots || face.Slot;
  if (!slots) return;
  THtRunFaces merged;
  for (THtRunFace face : Faces) {
    face.Slot = false;
    if (!merged.empty()) {
      THtRunFace& last = merged.back();
      if (last.Family.empty() && face.Family.empty() && last.W >= 0 && face.W >= 0 &&
          HtNearlyEqual(last.Scale, face.Scale) && last.Color == face.Color) {
        last.Count += face.Count;
        last.W += face.W;
        continue;
      }
    }
    merged.push_back(std::move(face));
  }
  Faces = std::move(merged);
}

}  // namespace

bool THtFont::MeasureFallbackMapEx(const String& s, THtFallbackMap& AMap, bool AKeepSlots) {
  AMap.clear();
  const THtCanvasClass meterClass = CanvasClass();
  if (s.empty() || !meterClass) return false;
  TObject* meterObject = nullptr;
  if (!CreateMeter(s, meterObject)) return false;
  const std::unique_ptr<TObject> meter(meterObject);
  THtTextRuns runs;
  THtCanvas::ClassInfo.SplitString(s, &runs, &THtTextRun::ClassInfo, true);
  const bool caching = CachesMeterRuns();
  const float u = FaceUnitScale();
  bool result = false;
  float pos = 0;
  for (int32_t index = 0; index < runs.Count(); ++index) {
    const THtTextRun* run = runs.GetRun(index);
    String key;
    THtMeterRun* measured = nullptr;
    std::unique_ptr<THtMeterRun> uncached;
    if (caching) {
      key = platform::AsciiToString(std::to_string(Weight() + (FStyle.Contains(hfsItalic) ? 1000 : 0)));
      key += u'|';
      key.append(s, static_cast<size_t>(run->Start - 1), static_cast<size_t>(run->Count));
      if (FMeterRuns) measured = static_cast<THtMeterRun*>(FMeterRuns->GetObject(key));
    }
    if (!measured) {
      auto fresh = std::make_unique<THtMeterRun>();
      fresh->Width = meterClass->MeasureString(s, this, HtDefaultTextStyle(), 1, run->Start, run->Count);
      fresh->Faces = FallbackRunFaces(s, run->Start, run->Count, meter.get());
      measured = fresh.get();
      if (caching) {
        if (!FMeterRuns) FMeterRuns = std::make_unique<THtStringList>(kMeterRunsCapacity, true);
        if (FMeterRuns->Count() > kMaxMeterRuns) FMeterRuns->Clear(kMeterRunsCapacity);
        FMeterRuns->AddObject(key, fresh.release());
      } else {
        uncached = std::move(fresh);
      }
    }
    THtRunFaces faces = measured->Faces;
    if (!AKeepSlots) NormaliseFaces(faces);
    for (size_t k = 0; k < faces.size(); ++k) {
      const THtRunFace& face = faces[k];
      THtFallbackSeg seg;
      seg.Start = run->Start + face.Offs;
      seg.Count = face.Count;
      seg.Family = face.Family;
      seg.Scale = face.Scale;
      seg.ColorFace = face.Color;
      if (face.W >= 0) {
        seg.Anchor = pos + face.X * u;
        seg.RunWidth = face.W * u;
        seg.Slot = face.Slot;
      } else if (k > 0) {
        seg.Anchor = -1;
        seg.RunWidth = 0;
      } else {
        seg.Anchor = pos;
        seg.RunWidth = measured->Width;
      }
      if (!face.Family.empty() || face.Slot) result = true;
      AMap.push_back(std::move(seg));
    }
    if (faces.empty()) {
      THtFallbackSeg seg;
      seg.Start = run->Start;
      seg.Count = run->Count;
      seg.Anchor = pos;
      seg.RunWidth = measured->Width;
      AMap.push_back(std::move(seg));
    }
    pos += measured->Width + KernBetweenRuns(meterClass, this, s, &runs, index, false);
  }
  if (!result) AMap.clear();
  AMap.shrink_to_fit();
  return result;
}

}  // namespace vyk
