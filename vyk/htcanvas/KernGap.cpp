#include "vyk/htcanvas/KernGap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {

namespace {

constexpr size_t kKernCacheCapacity = 1024;

// The gaps of one font as the cache tells fonts apart: its class name and key, its
// height in 64ths and its scale in thousandths. Gaps are keyed by the space count and
// the characters around them; those with extra text between the characters (no spaces
// then) by the two characters and that text. A gap is the width of the pair less the
// widths of its characters alone; those of printable ASCII are kept too, as most gaps
// of a text share them.
struct TFontGaps {
  static constexpr char16_t kFirstKept = 0x21, kLastKept = 0x7E;
  using TWidths = std::array<float, kLastKept - kFirstKept + 1>;

  std::string ClassName;
  // The name as last given: class names are static strings, so the same pointer most
  // often comes again and spares the compare.
  const char* ClassNameSeen = nullptr;
  std::u16string FontKey;
  int64_t Height64 = 0;
  int64_t Scale1000 = 0;
  std::unordered_map<uint64_t, float> Plain;
  std::unordered_map<std::u16string, float> WithExtra;
  // NaN: not measured yet.
  TWidths Widths = NotMeasured();

  static constexpr TWidths NotMeasured() {
    TWidths widths{};
    widths.fill(std::numeric_limits<float>::quiet_NaN());
    return widths;
  }
  float* WidthOf(char16_t C) { return C >= kFirstKept && C <= kLastKept ? &Widths[size_t(C - kFirstKept)] : nullptr; }

  bool Is(const char* AClassName, std::u16string_view AFontKey, int64_t AHeight64, int64_t AScale1000) const {
    // The keys are compared as bytes: a character by character compare costs more than
    // the rest of a look-up.
    return Height64 == AHeight64 && Scale1000 == AScale1000 && FontKey.size() == AFontKey.size() &&
           std::memcmp(FontKey.data(), AFontKey.data(), AFontKey.size() * sizeof(char16_t)) == 0 &&
           ((AClassName && AClassName == ClassNameSeen) || ClassName == std::string_view(AClassName ? AClassName : ""));
  }
};

uint64_t PlainKey(int32_t Spaces, char16_t Prev, char16_t Next) {
  return uint64_t(uint32_t(Spaces)) << 32 | uint64_t(Prev) << 16 | uint64_t(Next);
}

std::u16string ExtraKey(char16_t Prev, char16_t Next, std::u16string_view Extra) {
  std::u16string key;
  key.reserve(Extra.size() + 2);
  key += Prev;
  key += Next;
  key += Extra;
  return key;
}

struct TKernCache {
  // Fonts by a hash of what tells them apart; the font of the last look-up first, as
  // the runs of one text share theirs.
  std::unordered_multimap<size_t, std::unique_ptr<TFontGaps>> Fonts;
  TFontGaps* Last = nullptr;
  size_t Count = 0;

  static size_t FontHash(const char* AClassName, std::u16string_view AFontKey, int64_t AHeight64,
                         int64_t AScale1000) {
    size_t h = std::hash<std::u16string_view>{}(AFontKey);
    const auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string_view>{}(AClassName ? AClassName : ""));
    mix(size_t(AHeight64));
    mix(size_t(AScale1000));
    return h;
  }

  TFontGaps* Find(const char* AClassName, std::u16string_view AFontKey, int64_t AHeight64, int64_t AScale1000) {
    if (Last && Last->Is(AClassName, AFontKey, AHeight64, AScale1000)) return Last;
    const auto [from, to] = Fonts.equal_range(FontHash(AClassName, AFontKey, AHeight64, AScale1000));
    for (auto it = from; it != to; ++it)
      if (it->second->Is(AClassName, AFontKey, AHeight64, AScale1000)) return Last = it->second.get();
    return nullptr;
  }

  TFontGaps& Get(const char* AClassName, std::u16string_view AFontKey, int64_t AHeight64, int64_t AScale1000) {
    if (TFontGaps* found = Find(AClassName, AFontKey, AHeight64, AScale1000)) return *found;
    auto gaps = std::make_unique<TFontGaps>();
    gaps->ClassName = AClassName ? AClassName : "";
    gaps->ClassNameSeen = AClassName;
    gaps->FontKey = AFontKey;
    gaps->Height64 = AHeight64;
    gaps->Scale1000 = AScale1000;
    if (Fonts.empty()) gaps->Plain.reserve(kKernCacheCapacity);
    Last = gaps.get();
    Fonts.emplace(FontHash(AClassName, AFontKey, AHeight64, AScale1000), std::move(gaps));
    return *Last;
  }

  void Clear() {
    Fonts.clear();
    Last = nullptr;
    Count = 0;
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
  const std::u16string_view fontKey = Font->FontKey();
  const int64_t height64 = static_cast<int64_t>(std::nearbyint(double{Font->Height()} * 64));
  const int64_t scale1000 = static_cast<int64_t>(std::nearbyint(double{Font->Scale()} * 1000));
  const uint64_t plain = PlainKey(n, Prev, Next);
  const float unknown = std::numeric_limits<float>::quiet_NaN();
  float nextWidth = unknown, prevWidth = Prev ? unknown : 0;
  {
    THtCanvasLock lock;
    if (const auto& cache = Cache())
      if (TFontGaps* gaps = cache->Find(className, fontKey, height64, scale1000)) {
        if (Extra.empty()) {
          if (const auto hit = gaps->Plain.find(plain); hit != gaps->Plain.end()) return hit->second;
        } else if (const auto hit = gaps->WithExtra.find(ExtraKey(Prev, Next, Extra)); hit != gaps->WithExtra.end()) {
          return hit->second;
        }
        if (const float* w = gaps->WidthOf(Next)) nextWidth = *w;
        if (const float* w = Prev ? gaps->WidthOf(Prev) : nullptr) prevWidth = *w;
      }
  }
  // Measured outside the lock: measuring may take long and may come back here.
  String text;
  if (Prev) text += Prev;
  text += Extra;
  text.append(static_cast<size_t>(n), u' ');
  text += Next;
  const bool measureNext = std::isnan(nextWidth), measurePrev = std::isnan(prevWidth);
  if (measureNext) nextWidth = Width(Meter, Font, String(1, Next));
  if (measurePrev) prevWidth = Prev == Next ? nextWidth : Width(Meter, Font, String(1, Prev));
  float gap = Width(Meter, Font, text) - nextWidth - static_cast<float>(n) * Font->SpaceWidth;
  if (Prev) gap -= prevWidth;
  if (!(std::fabs(gap) >= 0.001f) || std::fabs(gap) > Font->Height() / 2) gap = 0;
  THtCanvasLock lock;
  auto& cache = Cache();
  if (!cache) cache = std::make_unique<TKernCache>();
  if (cache->Count > size_t(kMaxKernGapEntries)) cache->Clear();
  TFontGaps& gaps = cache->Get(className, fontKey, height64, scale1000);
  if (float* w = measureNext ? gaps.WidthOf(Next) : nullptr) *w = nextWidth;
  if (float* w = measurePrev ? gaps.WidthOf(Prev) : nullptr) *w = prevWidth;
  // A gap another thread measured meanwhile stays the one answered.
  const bool added = Extra.empty() ? gaps.Plain.try_emplace(plain, gap).second
                                   : gaps.WithExtra.try_emplace(ExtraKey(Prev, Next, Extra), gap).second;
  if (added) ++cache->Count;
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
  if (cache && cache->Count > 0) cache->Clear();
}

void FreeKernGapCache() {
  THtCanvasLock lock;
  Cache().reset();
}

int32_t KernGapCacheCount() {
  THtCanvasLock lock;
  return Cache() ? int32_t(Cache()->Count) : 0;
}

}  // namespace vyk
