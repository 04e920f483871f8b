#include "vyk/htcanvas/KernGap.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htdictionary.h"

namespace vyk {

namespace {

constexpr int64_t kKernCacheCapacity = 1024;

std::u16string_view EntryKey(const TObject* Obj) { return static_cast<const THtKernGapEntry*>(Obj)->Key; }

// Under the canvas module lock.
std::unique_ptr<THtObjectDictionary>& Cache() {
  static std::unique_ptr<THtObjectDictionary> cache;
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

String DecimalOf(int64_t Value) { return platform::AsciiToString(std::to_string(Value)); }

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
  String key = platform::AsciiToString(Font->ClassType()->ClassName);
  key += u'\1';
  key += Font->FontKey();
  key += u'\1';
  key += DecimalOf(static_cast<int64_t>(std::nearbyint(double{Font->Height()} * 64)));
  key += u'\1';
  key += DecimalOf(static_cast<int64_t>(std::nearbyint(double{Font->Scale()} * 1000)));
  key += u'\1';
  key += static_cast<char16_t>(n + 48);
  key += Prev;
  key += Next;
  key += Extra;
  {
    THtCanvasLock lock;
    TObject* hit = nullptr;
    if (Cache() && Cache()->TryGetValue(key, hit)) return static_cast<THtKernGapEntry*>(hit)->Value;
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
  if (!cache) cache = std::make_unique<THtObjectDictionary>(kKernCacheCapacity, true, EntryKey);
  if (cache->Count() > kMaxKernGapEntries) cache->Clear(kKernCacheCapacity);
  TObject* other = nullptr;
  if (!cache->TryGetValue(key, other)) {
    auto* entry = new THtKernGapEntry();
    entry->Key = std::move(key);
    entry->Value = gap;
    cache->AddObject(entry);
  }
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
  if (cache && cache->Count() > 0) cache->Clear(kKernCacheCapacity);
}

void FreeKernGapCache() {
  THtCanvasLock lock;
  Cache().reset();
}

int32_t KernGapCacheCount() {
  THtCanvasLock lock;
  return Cache() ? Cache()->Count() : 0;
}

}  // namespace vyk
