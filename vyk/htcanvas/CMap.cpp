#include "vyk/htcanvas/CMap.h"

#include <algorithm>

namespace vyk {

THtCMap::THtCMap() { FMap.fill(-1); }

void THtCMap::AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, std::u16string_view ALigature,
                     std::u16string_view AName) {
  FList.push_back({AStartChar, AEndChar, static_cast<uint32_t>(ACIDBase), String(AName), String(ALigature)});
}

void THtCMap::Clear() {
  FList.clear();
  FMap.fill(-1);
  FMapLow = FMapHi = 0;
}

void THtCMap::Sort() {
  std::stable_sort(FList.begin(), FList.end(),
                   [](const THtCMapRec& a, const THtCMapRec& b) { return a.CStart < b.CStart; });
  FMap.fill(-1);
  FMapLow = FMapHi = 0;
  if (FList.empty()) return;
  FMapLow = FList.front().CStart;
  for (size_t i = 0; i < FList.size(); ++i) {
    const THtCMapRec& r = FList[i];
    if (r.CStart > FMapLow + 255) break;
    if (r.CEnd < r.CStart) continue;
    for (uint64_t j = r.CStart; j <= r.CEnd && j - FMapLow <= 255; ++j) {
      FMap[j - FMapLow] = static_cast<int32_t>(i);
      FMapHi = static_cast<uint32_t>(j + 1);
    }
  }
}

const THtCMapRec* THtCMap::Find(uint32_t C) const {
  if (C < FMapLow) return nullptr;
  if (C < FMapHi) {
    const int32_t i = FMap[C - FMapLow];
    return i < 0 ? nullptr : &FList[static_cast<size_t>(i)];
  }
  int64_t lo = 0, hi = static_cast<int64_t>(FList.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const THtCMapRec& r = FList[static_cast<size_t>(mid)];
    if (r.CStart <= C && C <= r.CEnd) return &r;
    if (r.CEnd < C) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

uint32_t THtCMap::Decode(uint32_t C) const {
  if (const THtCMapRec* r = Find(C)) return C + r->CBase - r->CStart;
  return IsIdentity ? C : 0;
}

}  // namespace vyk
