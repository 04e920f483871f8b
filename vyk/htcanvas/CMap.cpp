#include "vyk/htcanvas/CMap.h"

#include <algorithm>
#include <unordered_map>

namespace vyk {

namespace {

constexpr uint32_t kCheckedValueLimit = 0x100000;

// Calls Visit(value) for every code of R whose value lies below 0x100000, until Visit
// answers false; answers false once Budget is spent. Values wrap in 32 bits, so those
// codes form at most two runs: the codes from -(CBase - CStart) on, wrapped.
template <class TVisit>
bool VisitCheckedValues(const THtCMapRec& R, int64_t& Budget, TVisit Visit) {
  const uint32_t delta = R.CBase - R.CStart;
  const uint64_t first = static_cast<uint32_t>(0u - delta);
  const uint64_t last = first + kCheckedValueLimit - 1;
  bool stopped = false;
  const auto run = [&](uint64_t lo, uint64_t hi) {
    lo = std::max<uint64_t>(lo, R.CStart);
    hi = std::min<uint64_t>(hi, R.CEnd);
    if (stopped || lo > hi) return true;
    Budget -= static_cast<int64_t>(hi - lo + 1);
    if (Budget < 0) return false;
    for (uint64_t c = lo; c <= hi && !stopped; ++c) stopped = !Visit(static_cast<uint32_t>(c + delta));
    return true;
  };
  if (!run(first, std::min<uint64_t>(last, 0xFFFFFFFF))) return false;
  return last <= 0xFFFFFFFF || run(0, last - 0x100000000);
}

}  // namespace

void THtCMap::AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, const String& ALigature,
                     const String& AName) {
  FList.push_back({AStartChar, AEndChar, static_cast<uint32_t>(ACIDBase), AName, ALigature});
}

PCMAPRec THtCMap::InsertRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, const String& ALigature,
                            const String& AName) {
  const auto at = std::partition_point(FList.begin(), FList.end(),
                                       [&](const THtCMapRec& R) { return R.CEnd < AStartChar; });
  const auto inserted =
      FList.insert(at, THtCMapRec{AStartChar, AEndChar, static_cast<uint32_t>(ACIDBase), AName, ALigature});
  const size_t index = static_cast<size_t>(inserted - FList.begin());
  // The table holds list positions, which moved; the list is still in order.
  if (FMapHi > 0) BuildDirectTable();
  return &FList[index];
}

void THtCMap::Sort() {
  std::sort(FList.begin(), FList.end(), [](const THtCMapRec& A, const THtCMapRec& B) { return A.CStart < B.CStart; });
  BuildDirectTable();
}

void THtCMap::BuildDirectTable() {
  FMapLow = 0;
  FMapHi = 0;
  if (FList.empty()) return;
  FMapLow = FList.front().CStart;
  std::fill(std::begin(FMap), std::end(FMap), -1);
  for (size_t i = 0; i < FList.size(); ++i) {
    const THtCMapRec& r = FList[i];
    if (uint64_t{r.CStart} > uint64_t{FMapLow} + 255) break;
    if (r.CEnd < r.CStart) continue;
    for (uint64_t j = r.CStart; j <= r.CEnd && j - FMapLow <= 255; ++j) {
      FMap[j - FMapLow] = static_cast<int32_t>(i);
      FMapHi = static_cast<uint32_t>(j + 1);
    }
  }
}

void THtCMap::Clear() {
  FList.clear();
  FMapLow = 0;
  FMapHi = 0;
}

void THtCMap::Assign(const THtCMap& ASource, int32_t LastChar) {
  const int64_t last = LastChar == 0 ? 0xFFFF : LastChar;
  FList.clear();
  for (const THtCMapRec& r : ASource.FList)
    if (int64_t{r.CStart} <= last) FList.push_back(r);
  IsIdentity = ASource.IsIdentity;
}

const THtCMapRec* THtCMap::Find(uint32_t C) const {
  if (C < FMapLow) return nullptr;
  if (C < FMapHi) {
    const int32_t index = FMap[C - FMapLow];
    return index < 0 ? nullptr : &FList[static_cast<size_t>(index)];
  }
  int64_t lo = 0, hi = static_cast<int64_t>(FList.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const THtCMapRec& r = FList[static_cast<size_t>(mid)];
    if (r.CStart <= C && C <= r.CEnd) return &r;
    if (r.CEnd < C)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

uint32_t THtCMap::Decode(uint32_t c) const {
  if (const THtCMapRec* r = Find(c)) return c + r->CBase - r->CStart;
  return IsIdentity ? c : 0;
}

void THtCMap::AddDecoded(String& Out, uint32_t C) {
  const THtCMapRec* r = Find(C);
  if (!r) {
    Out += static_cast<char16_t>((C + static_cast<uint32_t>(CIDShift)) & 0xFFFF);
    return;
  }
  if (!r->Ligature.empty()) {
    Out += r->Ligature;
    return;
  }
  const uint32_t v = C + r->CBase - r->CStart;
  if (v <= 0xFFFF) {
    Out += static_cast<char16_t>(v);
  } else {
    Out += static_cast<char16_t>(0xD800 + (((v - 0x10000) >> 10) & 0x3FF));
    Out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  }
}

String THtCMap::DecodeANSIBytes(const THtBytes& B) {
  String out;
  out.reserve(B.size());
  for (uint8_t b : B) AddDecoded(out, b);
  return out;
}

String THtCMap::DecodeBytes(const THtBytes& B) {
  String out;
  out.reserve(B.size() / 2 + 1);
  size_t i = 0;
  for (; i + 1 < B.size(); i += 2) AddDecoded(out, (uint32_t{B[i]} << 8) | B[i + 1]);
  if (i < B.size()) AddDecoded(out, B[i]);
  return out;
}

bool THtCMap::FindLigature(const String& Liga, int32_t& Index) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Ligature == Liga) {
      Index = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

bool THtCMap::FindName(const String& Name, int32_t& Index) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].Name == Name) {
      Index = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

int64_t THtCMap::CIDCount() const {
  int64_t count = 0;
  for (const THtCMapRec& r : FList) count += int64_t{r.CEnd} - int64_t{r.CStart} + 1;
  return count;
}

uint32_t THtCMap::BaseMin() const {
  uint32_t result = 0xFFFF;
  for (const THtCMapRec& r : FList) result = std::min(result, r.CBase);
  return result;
}

bool THtCMap::HasSupplementaryPlane() const {
  return std::any_of(FList.begin(), FList.end(), [](const THtCMapRec& r) { return r.CBase > 0xFFFF; });
}

bool THtCMap::Unambiguous(int32_t LastChar) const {
  const int64_t last = LastChar == 0 ? 0xFFFF : LastChar;
  std::vector<bool> seen(kCheckedValueLimit);
  int64_t budget = HtCMapMaxCheckedCodes;
  bool unique = true;
  for (auto it = FList.rbegin(); it != FList.rend() && unique; ++it) {
    const THtCMapRec& r = *it;
    if (int64_t{r.CEnd} > last || !r.Ligature.empty() || r.CBase == 0 || r.CEnd < r.CStart) continue;
    const bool within = VisitCheckedValues(r, budget, [&](uint32_t v) {
      if (seen[v] && v != 32 && v != 126 && v != 8226) {
        unique = false;
        return false;
      }
      seen[v] = true;
      return true;
    });
    if (!within) return false;
  }
  return unique;
}

bool THtCMap::UnambiguousNames() const {
  std::unordered_map<uint32_t, const String*> names;
  int64_t budget = HtCMapMaxCheckedCodes;
  bool consistent = true;
  for (auto it = FList.rbegin(); it != FList.rend() && consistent; ++it) {
    const THtCMapRec& r = *it;
    if (!r.Ligature.empty() || r.CEnd < r.CStart) continue;
    const bool within = VisitCheckedValues(r, budget, [&](uint32_t v) {
      const String*& held = names[v];
      if (held && !held->empty() && *held != r.Name) {
        consistent = false;
        return false;
      }
      held = &r.Name.str();
      return true;
    });
    if (!within) return false;
  }
  return consistent;
}

}  // namespace vyk
