#include "vyk/htcanvas/KernGap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

namespace {

constexpr size_t kKernCacheCapacity = 1024;
// A document with more faces than this starts the cache over when it meets a new one:
// a face is looked up by going through the table.
constexpr size_t kMaxKernFaces = 256;

// What a gap is kept under: the face (the font's class name and key, kept once in the
// cache's face table), its height in 64ths and its scale in thousandths, the space
// count and the characters around them. The stored form owns its text; lookups pass a
// view. A long document keeps a few thousand gaps in a handful of faces.
template <typename TText>
struct TKernKeyOf {
  uint32_t Face = 0;
  int32_t Spaces = 0;
  int64_t Height64 = 0;
  int64_t Scale1000 = 0;
  char16_t Prev = 0;
  char16_t Next = 0;
  TText Extra;
};
using TKernKey = TKernKeyOf<std::u16string>;
using TKernKeyView = TKernKeyOf<std::u16string_view>;

struct TKernKeyHash {
  using is_transparent = void;
  template <typename TText>
  size_t operator()(const TKernKeyOf<TText>& K) const {
    size_t h = size_t(K.Face);
    const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(size_t(K.Height64));
    mix(size_t(K.Scale1000));
    mix(size_t(K.Spaces) << 32 | size_t(K.Prev) << 16 | size_t(K.Next));
    if (!std::u16string_view(K.Extra).empty()) mix(std::hash<std::u16string_view>{}(K.Extra));
    return h;
  }
};

struct TKernKeyEqual {
  using is_transparent = void;
  template <typename TA, typename TB>
  bool operator()(const TA& A, const TB& B) const {
    return A.Face == B.Face && A.Height64 == B.Height64 && A.Scale1000 == B.Scale1000 && A.Spaces == B.Spaces &&
           A.Prev == B.Prev && A.Next == B.Next && std::u16string_view(A.Extra) == std::u16string_view(B.Extra);
  }
};

struct TKernFace {
  std::string ClassName;
  std::u16string FontKey;
};

struct TKernCache {
  std::vector<TKernFace> Faces;
  std::unordered_map<TKernKey, float, TKernKeyHash, TKernKeyEqual> Gaps;
  // The face found last: text mostly comes in long stretches of one font.
  size_t LastFace = 0;

  // The index of the face, or Faces.size() when it is not in the table.
  size_t FindFace(std::string_view ClassName, std::u16string_view FontKey) {
    const auto same = [&](const TKernFace& F) { return F.FontKey == FontKey && F.ClassName == ClassName; };
    if (LastFace < Faces.size() && same(Faces[LastFace])) return LastFace;
    for (size_t i = 0; i < Faces.size(); ++i)
      if (same(Faces[i])) return LastFace = i;
    return Faces.size();
  }
  size_t AddFace(std::string_view ClassName, std::u16string_view FontKey) {
    const size_t i = FindFace(ClassName, FontKey);
    if (i == Faces.size()) Faces.push_back(TKernFace{std::string(ClassName), std::u16string(FontKey)});
    return LastFace = i;
  }
  size_t size() const { return Gaps.size(); }
  bool empty() const { return Gaps.empty(); }
  void clear() {
    Gaps.clear();
    Faces.clear();
    LastFace = 0;
  }
};

// Under the canvas module lock.
std::unique_ptr<TKernCache>& Cache() {
  static std::unique_ptr<TKernCache> cache;
  return cache;
}

bool Kernable(char16_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xAC) || (c >= 0xAE && c <= 0x24F) ||
         (c >= 0x370 && c <= 0x482) || (c >= 0x48A && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1FFF) ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF);
}

bool IsSpace(char16_t c) { return c == u' ' || c == 0xA0; }

bool Qualifies(const THtTextRun* Run) {
  return Run->Count > 0 && Run->Bidi != bdRTL && !Run->Flags.Contains(trfSpace) &&
         !Run->Flags.Contains(trfLineBreak) && !Run->Flags.Contains(trfTab);
}

// The first or last character of a run, 0 when the run lies outside s.
char16_t FirstOf(const String& s, const THtTextRun* Run) {
  const int64_t i = int64_t{Run->Start} - 1;
  return i >= 0 && i < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(i)] : u'\0';
}

char16_t LastOf(const String& s, const THtTextRun* Run) {
  const int64_t i = int64_t{Run->Start} - 1 + Run->Count - 1;
  return i >= 0 && i < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(i)] : u'\0';
}

float Width(THtCanvasClass Meter, THtFont* Font, const String& t) {
  return Meter->MeasureString(t, Font, HtDefaultTextStyle(), 1, 1, static_cast<int32_t>(t.size()));
}

}  // namespace

float KernGap(THtCanvasClass Meter, THtFont* Font, char16_t Prev, char16_t Next, int32_t Spaces,
              std::u16string_view Extra) {
  if (!Meter || !Font || !(Font->Height() > 0) || Next == 0 || Spaces < 0 || (Prev == 0 && Spaces <= 0)) return 0;
  if (!Extra.empty() && (Prev == 0 || Spaces != 0)) return 0;
  if (IsSpace(Prev) || IsSpace(Next) || !Kernable(Next) || (Prev != 0 && !Kernable(Prev))) return 0;
  const int32_t n = std::min(Spaces, 3);
  const char* className = Font->ClassType()->ClassName;
  const std::string_view name = className ? std::string_view(className) : std::string_view();
  const std::u16string_view fontKey = Font->FontKey();
  TKernKeyView key{0,
                   n,
                   static_cast<int64_t>(std::nearbyint(double{Font->Height()} * 64)),
                   static_cast<int64_t>(std::nearbyint(double{Font->Scale()} * 1000)),
                   Prev,
                   Next,
                   Extra};
  {
    THtCanvasLock lock;
    if (const auto& cache = Cache()) {
      const size_t face = cache->FindFace(name, fontKey);
      if (face < cache->Faces.size()) {
        key.Face = uint32_t(face);
        if (const auto hit = cache->Gaps.find(key); hit != cache->Gaps.end()) return hit->second;
      }
    }
  }
  // Measured outside the lock: measuring may take long and may come back here.
  String text;
  if (Prev) text += Prev;
  text += Extra;
  text.append(static_cast<size_t>(n), u' ');
  text += Next;
  float gap = Width(Meter, Font, text) - Width(Meter, Font, String(1, Next)) - static_cast<float>(n) * Font->SpaceWidth;
  if (Prev) gap -= Width(Meter, Font, String(1, Prev));
  if (!(std::fabs(gap) >= 0.001f) || std::fabs(gap) > Font->Height() / 2) gap = 0;
  THtCanvasLock lock;
  auto& cache = Cache();
  if (!cache) {
    cache = std::make_unique<TKernCache>();
    cache->Gaps.reserve(kKernCacheCapacity);
  }
  if (cache->size() > size_t(kMaxKernGapEntries) ||
      (cache->Faces.size() >= kMaxKernFaces && cache->FindFace(name, fontKey) == cache->Faces.size()))
    cache->clear();
  // Found again under the lock: the table may have started over meanwhile.
  key.Face = uint32_t(cache->AddFace(name, fontKey));
  // A gap another thread measured meanwhile stays the one answered.
  cache->Gaps.try_emplace(TKernKey{key.Face, key.Spaces, key.Height64, key.Scale1000, key.Prev, key.Next,
                                   std::u16string(key.Extra)},
                          gap);
  return gap;
}

float KernBetweenRuns(THtCanvasClass Meter, THtFont* Font, const String& s, THtTextRuns* Runs, int32_t Index,
                      bool CollapseSpaces) {
  if (!Runs || Index < 0 || Index >= Runs->Count() - 1) return 0;
  const THtTextRun* run = Runs->GetRun(Index);
  const THtTextRun* next = Runs->GetRun(Index + 1);
  if (!Qualifies(next)) return 0;
  if (run->Flags.Contains(trfSpace) && !run->Flags.Contains(trfLineBreak) && !run->Flags.Contains(trfTab) &&
      run->Count > 0) {
    const int32_t spaces = CollapseSpaces && run->Flags.Contains(trfBlank) ? 1 : run->Count;
    char16_t prev = 0;
    if (Index > 0 && Qualifies(Runs->GetRun(Index - 1))) prev = LastOf(s, Runs->GetRun(Index - 1));
    return KernGap(Meter, Font, prev, FirstOf(s, next), spaces, u"");
  }
  if (Qualifies(run)) return KernGap(Meter, Font, LastOf(s, run), FirstOf(s, next), 0, u"");
  return 0;
}

void TrimKernGapCache() {
  THtCanvasLock lock;
  auto& cache = Cache();
  if (cache && !cache->empty()) cache->clear();
}

void FreeKernGapCache() {
  THtCanvasLock lock;
  Cache().reset();
}

int32_t KernGapCacheCount() {
  THtCanvasLock lock;
  return Cache() ? int32_t(Cache()->size()) : 0;
}

}  // namespace vyk
