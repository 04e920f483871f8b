#include "vyk/htmldraw/text/BidiResolve.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/BidiReorder.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

constexpr int32_t kRunBudget = 4096;
constexpr size_t kBracketStack = 63;
constexpr size_t kExplicitStack = 126;

bool IsDir(THtTextRunBidi D) { return D == bdLTR || D == bdRTL; }

bool IsTextRun(const THtLineBlock* B) { return B->Flags.Contains(trfText) && HtAsTextElement(B->E); }

// A single plus, minus, comma, full stop, colon, slash or no-break space: the European
// and common separators of UAX #9 that a number keeps between its digits (W4).
bool IsNumberSeparatorRun(const THtLineBlock* B) {
  if (!IsTextRun(B) || B->Bidi != bdNeutral) return false;
  const String t = B->DisplayText();
  return t.size() == 1 && std::u16string_view(u"+-,.:/\u00A0").find(t[0]) != std::u16string_view::npos;
}

// A letter of the Arabic script (UAX #9 class AL), not its digits or comma.
bool IsArabicLetter(char16_t C) {
  if (C == 0x060C || (C >= 0x0660 && C <= 0x0669) || (C >= 0x06F0 && C <= 0x06F9)) return false;
  return (C >= 0x0600 && C <= 0x08FF) || (C >= 0xFB50 && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFE);
}

// The nearest strong letter before B in its paragraph is an Arabic one: European
// digits after it are Arabic numbers (UAX #9 W2).
bool AfterArabicLetter(const THtLineBlock* B) {
  int32_t budget = 256;
  for (const THtLineBlock* p = B->PreviousBlock(); p && budget-- > 0; p = p->PreviousBlock()) {
    if (!IsTextRun(p) || p->Count <= 0) continue;
    const String t = p->DisplayText();
    for (size_t k = t.size(); k-- > 0;) {
      const THtTextRunBidi c = HtCharBidi(t[k]);
      if (c == bdLTR) return false;
      if (c == bdRTL) return IsArabicLetter(t[k]);
    }
  }
  return false;
}

// Text of an element that lies inside an isolate or override.
bool ScopedText(THtLineBlock* B) { return B->Flags.Contains(trfText) && B->E && ResolveBidiScope(B); }

THtTextRunBidi RunLastStrong(const THtLineBlock* B) {
  int32_t budget = kRunBudget;
  return LastStrongClass(B, budget, false);
}

struct TExplicitEntry {
  THtBidiContextKind Kind = bckNone;
  THtTextRunBidi Dir = bdNeutral;
  int32_t Id = 0;
};

struct TExplicitState {
  TExplicitEntry Outer;
  TExplicitEntry Inner;
};

struct TScope {
  THtTextRunBidi Dir = bdNeutral;
  bool InIsolate = false;
  THtTextRunBidi IsoDir = bdNeutral;
  bool Override = false;
  int32_t Id = 0;
  TElement* IsoElement = nullptr;
};

class TRunResolver {
 public:
  TRunResolver(TElement* Owner, THtTextRunBidi Base) : FOwner(Owner), FBase(Base) {}

  void Run(THtLineBlock* First, THtLineBlock* Last);

 private:
  TElement* FOwner;
  THtTextRunBidi FBase;
  std::vector<THtLineBlock*> FRuns;
  std::vector<TElement*> FOpp;
  std::vector<THtTextRunBidi> FRes;
  std::vector<bool> FObject;
  std::vector<TExplicitState> FExplicit;
  std::vector<bool> FOverridden;
  std::vector<TScope> FScope;
  bool FScanned = false;

  THtTextRunBidi Cls(int32_t P) const { return FRuns[size_t(P)]->Bidi; }
  bool NeutralMark(int32_t P) const { return Cls(P) == bdNeutral && MarkDirection(FRuns[size_t(P)]) == bdNeutral; }
  bool Object(int32_t P) const { return FObject[size_t(P)]; }
  int32_t Count() const { return int32_t(FRuns.size()); }

  void ResolveGroup(const std::vector<int32_t>& G, THtTextRunBidi D, bool IsMain, TElement* GroupElement);
  // A number of several runs resolved right to left reads left to right.
  void NumbersLeftToRight();
  THtTextRunBidi LeadingNumber(const std::vector<int32_t>& G, THtTextRunBidi D, bool LeadObject);
  void PairBrackets(const std::vector<int32_t>& G, THtTextRunBidi D);
  void ResolveObjects(THtTextRunBidi D, THtTextRunBidi LastStrong);
  void ResolveNeutrals(const std::vector<int32_t>& G, THtTextRunBidi D, bool IsMain, bool AtLineStart,
                       bool LeadObject, THtTextRunBidi StartContext, THtTextRunBidi LastStrong);
  bool UnembeddedArabicNumber(int32_t P);
  void ScanExplicitFormatting();
  void ResolveIsolateScopes();
};

void TRunResolver::Run(THtLineBlock* First, THtLineBlock* Last) {
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    FRuns.push_back(b);
    if (b == Last) break;
  }
  if (FRuns.empty()) return;
  const size_t n = FRuns.size();
  for (THtLineBlock* b : FRuns) b->NumberInRtl = false;
  FOpp.resize(n);
  FRes.assign(n, bdNeutral);
  FObject.resize(n);
  FOverridden.assign(n, false);
  for (size_t i = 0; i < n; ++i) {
    FOpp[i] = OutermostOpposingDirElement(FRuns[i], FOwner, FBase);
    FObject[i] = IsBidiObjectRun(FRuns[i]);
  }
  std::vector<int32_t> main;
  for (int32_t i = 0; i < Count(); ++i)
    if (!FOpp[size_t(i)]) main.push_back(i);
  if (!main.empty()) ResolveGroup(main, FBase, true, nullptr);
  // One group per opposing element, in the order of their first runs.
  std::vector<TElement*> elements;
  std::unordered_map<TElement*, std::vector<int32_t>> groups;
  for (size_t i = 0; i < n; ++i) {
    if (!FOpp[i]) continue;
    std::vector<int32_t>& g = groups[FOpp[i]];
    if (g.empty()) elements.push_back(FOpp[i]);
    g.push_back(int32_t(i));
  }
  for (TElement* e : elements) ResolveGroup(groups[e], OppositeDir(FBase), false, e);
  NumbersLeftToRight();
  for (size_t i = 0; i < n; ++i) {
    // Every step leaves a direction; a group with nothing decisive keeps its own.
    const THtTextRunBidi d = FOpp[i] ? OppositeDir(FBase) : FBase;
    FRuns[i]->Bidi = IsDir(FRes[i]) ? FRes[i] : d;
  }
  // UAX #9 L1: a tab and the blanks before it stand at the paragraph's level, so the
  // text on either side of it is ordered as two pieces ("a<tab>b" on a right-to-left
  // line puts "a" at the first stop, on the right).
  for (size_t i = n; i-- > 0;) {
    if (FOpp[i] || !FRuns[i]->Flags.Contains(trfTab) || !IsTextRun(FRuns[i])) continue;
    FRuns[i]->Bidi = FBase;
    for (size_t k = i; k-- > 0 && !FOpp[k] && (FRuns[k]->IsInlineMark() || FRuns[k]->IsBlankSpace());)
      if (FRuns[k]->IsBlankSpace()) FRuns[k]->Bidi = FBase;
  }
}

// UAX #9 W4 and I2: European digits, and single separators between them, are one number
// that reads left to right on a right-to-left line too. Resolved right to left, its
// runs would be laid out last digits first: the painter joins them back into one string,
// but hit tests, carets and selection read the places. The neutrals around the number
// were resolved with it counting as right to left, as W7 and N1 have it.
// In a left-to-right paragraph such a number stands inside the right-to-left text before
// it (I1 gives it the level above that text): resolved left to right it would leave that
// text and print after it ("ab 1-2 \u05D0\u05D1 cd" came out "ab \u05D0\u05D1 1-2 cd"), so
// it stays right to left and is only marked to be laid out left to right.
void TRunResolver::NumbersLeftToRight() {
  const size_t n = FRuns.size();
  const auto digits = [&](size_t I) {
    return FRes[I] == bdRTL && Cls(int32_t(I)) == bdWeakLRT && IsTextRun(FRuns[I]) && !FObject[I];
  };
  for (size_t i = 0; i < n;) {
    if (!digits(i)) {
      ++i;
      continue;
    }
    // After an Arabic letter the digits are an Arabic number: only a common separator
    // (",", ".", "/", ":", no-break space) joins two of them, a plus or minus does not
    // (W4), so "2002-2003" reads as two numbers, right to left.
    const bool arabic = AfterArabicLetter(FRuns[i]);
    if (arabic && !HasEuropeanDigit(FRuns[i])) {
      ++i;
      continue;
    }
    const auto joins = [&](size_t K) {
      if (!arabic) return true;
      const String t = FRuns[K]->DisplayText();
      return t != u"+" && t != u"-";
    };
    // An inline box's edge inside the number is no character of it: "12<b>34</b>" is
    // one number, its marks go with the digits.
    const auto past = [&](size_t K) {
      while (K < n && FOpp[K] == FOpp[i] && FRuns[K]->IsInlineMark()) ++K;
      return K < n && FOpp[K] == FOpp[i] ? K : n;
    };
    size_t j = i;
    while (j + 1 < n) {
      const size_t k = past(j + 1);
      if (k == n) break;
      if (digits(k) && (!arabic || HasEuropeanDigit(FRuns[k]))) {
        j = k;
        continue;
      }
      const size_t m = k + 1 < n ? past(k + 1) : n;
      if (m < n && FRes[k] == bdRTL && IsNumberSeparatorRun(FRuns[k]) && joins(k) && digits(m) &&
          (!arabic || HasEuropeanDigit(FRuns[m]))) {
        j = m;
        continue;
      }
      break;
    }
    if (j > i) {
      // The edges of a box round digits of the number go with them.
      const auto within = [&](size_t K, bool Start) {
        TElement* e = FRuns[K]->E;
        for (size_t m = i; m <= j; ++m)
          if (FRuns[m]->E == e && FRuns[m]->IsInlineMark() && FRuns[m]->Flags.Contains(Start ? trfInlineEnd : trfInlineStart))
            return true;
        return false;
      };
      size_t a = i, z = j;
      while (a > 0 && FOpp[a - 1] == FOpp[i] && FRuns[a - 1]->Flags.Contains(trfInlineStart) &&
             FRuns[a - 1]->IsInlineMark() && within(a - 1, true))
        --a;
      while (z + 1 < n && FOpp[z + 1] == FOpp[i] && FRuns[z + 1]->Flags.Contains(trfInlineEnd) &&
             FRuns[z + 1]->IsInlineMark() && within(z + 1, false))
        ++z;
      const bool inside = !FOpp[i] && FBase == bdLTR;
      for (size_t k = a; k <= z; ++k) {
        if (inside)
          FRuns[k]->NumberInRtl = true;
        else
          FRes[k] = bdLTR;
      }
    }
    i = j + 1;
  }
}

// A number at the start of the line may take the direction of the text before the
// line; answers that direction, neutral when the number keeps the rules of the line.
THtTextRunBidi TRunResolver::LeadingNumber(const std::vector<int32_t>& G, THtTextRunBidi D, bool LeadObject) {
  const size_t gn = G.size();
  size_t k = 0;
  while (k < gn && ((LeadObject && Object(G[k])) || NeutralMark(G[k]))) ++k;
  if (k == gn || Cls(G[k]) != bdWeakLRT) return bdNeutral;
  THtLineBlock* K = FRuns[size_t(G[k])];
  if (RunLastStrong(K) != bdWeakLRT || !IsNumberRun(K) || ScopedText(K) || HasBracket(K) ||
      InDirElement(K, FOwner, D))
    return bdNeutral;
  for (size_t i = 0; i < k; ++i) {
    THtLineBlock* r = FRuns[size_t(G[i])];
    if (LeadObject && Object(G[i])) continue;
    if (IsBidiBarrier(r) || r->Flags.Contains(trfTab)) return bdNeutral;
  }
  bool closed = true, word = false;
  for (size_t i = k + 1; i < gn; ++i) {
    const int32_t p = G[i];
    THtLineBlock* r = FRuns[size_t(p)];
    const bool strongLike = IsDir(Cls(p)) || MarkDirection(r) != bdNeutral || Object(p);
    if (r->Flags.Contains(trfText) && r->E && !Object(p) &&
        (InDirElement(r, FOwner, D) || (strongLike && ResolveBidiScope(r))))
      return bdNeutral;
    if (strongLike) {
      closed = false;
      if (IsTextRun(r) && IsDir(Cls(p)) && !Object(p) && RunLastStrong(r) == bdNeutral) return bdNeutral;
      break;
    }
    if (r->Flags.Contains(trfTab)) return bdNeutral;
    if (Cls(p) == bdWeakLRT) {
      if (!HasBracket(r) && !ScopedText(r) && !IsDir(RunLastStrong(r))) continue;
      return bdNeutral;
    }
    if (IsBidiBarrier(r)) return bdNeutral;
    if (IsTextRun(r) && Cls(p) == bdNeutral && !r->Flags.Contains(trfBlank) && !IsTerminatorRun(r)) word = true;
  }
  if (FirstTextDirElement(FOwner, FRuns.front(), D)) return bdNeutral;
  THtTextRunBidi c = BidiClassBefore(FOwner, FRuns.front(), D, nullptr, true);
  if (c != bdNeutral && c != D && closed && word &&
      BidiClassAfter(FOwner, FRuns.back(), D, c) != BidiDirectionAfter(FOwner, FRuns.back(), c, D, false))
    c = bdNeutral;
  return c;
}

bool TRunResolver::UnembeddedArabicNumber(int32_t P) {
  THtLineBlock* r = FRuns[size_t(P)];
  if (!IsArabicNumberRun(r)) return false;
  THtTextRunBidi dir;
  const THtBidiContextKind kind = EnclosingBidiKind(r, FOwner, dir);
  if (kind == bckEmbed || kind == bckOverride) return false;
  if (!FScanned) return true;
  const THtBidiContextKind outer = FExplicit[size_t(P)].Outer.Kind;
  return outer != bckEmbed && outer != bckOverride;
}

// Paired brackets (N0): runs holding one bracket each, paired with a stack of 63 entries.
void TRunResolver::PairBrackets(const std::vector<int32_t>& G, THtTextRunBidi D) {
  struct TOpen {
    char16_t Id;
    size_t At;
  };
  std::vector<TOpen> stack;
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < G.size(); ++i) {
    if (FRes[size_t(G[i])] != bdNeutral) continue;
    bool opening = false;
    const char16_t id = BracketId(FRuns[size_t(G[i])], opening);
    if (!id) continue;
    if (opening) {
      if (stack.size() >= kBracketStack) break;
      stack.push_back({id, i});
      continue;
    }
    for (size_t k = stack.size(); k-- > 0;)
      if (stack[k].Id == id) {
        pairs.emplace_back(stack[k].At, i);
        stack.resize(k);
        break;
      }
  }
  std::sort(pairs.begin(), pairs.end());
  const THtTextRunBidi o = OppositeDir(D);
  for (const auto& [open, close] : pairs) {
    bool seenD = false, seenO = false;
    for (size_t i = open + 1; i < close; ++i) {
      seenD = seenD || FRes[size_t(G[i])] == D;
      seenO = seenO || FRes[size_t(G[i])] == o;
    }
    THtTextRunBidi v = bdNeutral;
    if (seenD) {
      v = D;
    } else if (seenO) {
      v = D;
      for (size_t i = open; i-- > 0;)
        if (FRes[size_t(G[i])] != bdNeutral) {
          v = FRes[size_t(G[i])] == o ? o : D;
          break;
        }
    }
    if (v == bdNeutral) continue;
    FRes[size_t(G[open])] = v;
    FRes[size_t(G[close])] = v;
  }
}

void TRunResolver::ScanExplicitFormatting() {
  FScanned = true;
  FExplicit.assign(FRuns.size(), {});
  std::vector<TExplicitEntry> stack;
  int32_t pushes = 0;
  const auto record = [&](size_t P) {
    FExplicit[P] = stack.empty() ? TExplicitState{} : TExplicitState{stack.front(), stack.back()};
  };
  const auto push = [&](THtBidiContextKind Kind, THtTextRunBidi Dir) {
    if (stack.size() >= kExplicitStack) return;
    stack.push_back({Kind, Dir, ++pushes});
  };
  for (size_t p = 0; p < FRuns.size(); ++p) {
    record(p);
    THtLineBlock* r = FRuns[p];
    if (FOpp[p] || !IsTextRun(r) || r->Count <= 0) continue;
    const size_t startSize = stack.size();
    bool recorded = false;
    for (char16_t c : r->DisplayText()) {
      switch (c) {
        case 0x202A: push(bckEmbed, bdLTR); break;
        case 0x202B: push(bckEmbed, bdRTL); break;
        case 0x202D: push(bckOverride, bdLTR); break;
        case 0x202E: push(bckOverride, bdRTL); break;
        case 0x2066: push(bckIsolate, bdLTR); break;
        case 0x2067: push(bckIsolate, bdRTL); break;
        case 0x2068: push(bckIsolate, bdNeutral); break;
        case 0x202C:
          if (!stack.empty() && stack.back().Kind != bckIsolate) stack.pop_back();
          break;
        case 0x2069:
          for (size_t k = stack.size(); k-- > 0;)
            if (stack[k].Kind == bckIsolate) {
              stack.resize(k);
              break;
            }
          break;
        default:
          if (!recorded) record(p);
          recorded = true;
          break;
      }
    }
    // A run of formatting characters only that closed entries: its state is that after it.
    if (!recorded && stack.size() < startSize) record(p);
  }
}

void TRunResolver::ResolveIsolateScopes() {
  FScope.assign(FRuns.size(), {});
  int32_t ids = 0;
  for (size_t q = 0; q < FRuns.size(); ++q) {
    TScope& s = FScope[q];
    if (!FOpp[q]) {
      s.Dir = FRes[q];
      THtTextRunBidi dir;
      TElement* element = nullptr;
      const THtBidiContextKind kind = EnclosingBidiContext(FRuns[q], FOwner, dir, element);
      if (kind == bckIsolate) {
        s.Dir = bdNeutral;
        s.InIsolate = true;
        s.IsoElement = element;
        s.IsoDir = dir;
        s.Override = IsBidiOverrideElement(element);
      } else if (kind != bckNone) {
        s.Dir = dir;
      } else if (FScanned) {
        const TExplicitEntry& outer = FExplicit[q].Outer;
        if (outer.Kind == bckIsolate) {
          s.Dir = bdNeutral;
          s.InIsolate = true;
          s.IsoDir = outer.Dir;
        } else if (outer.Kind != bckNone) {
          s.Dir = outer.Dir;
        }
      }
    }
    if (!s.InIsolate) continue;
    const TScope* prev = q > 0 ? &FScope[q - 1] : nullptr;
    const auto outerId = [&](size_t P) { return FScanned ? FExplicit[P].Outer.Id : 0; };
    if (prev && prev->InIsolate && prev->IsoElement == s.IsoElement &&
        (s.IsoElement || outerId(q - 1) == outerId(q)))
      s.Id = prev->Id;
    else
      s.Id = ++ids;
  }
}

// Atomic inlines and the isolates around them; positions are line positions without an
// opposing element.
void TRunResolver::ResolveObjects(THtTextRunBidi D, THtTextRunBidi LastStrong) {
  ResolveIsolateScopes();
  std::vector<size_t> f;
  for (size_t q = 0; q < FRuns.size(); ++q)
    if (!FOpp[q]) f.push_back(q);
  const size_t fn = f.size();
  const auto neutralObject = [&](size_t Q) { return FObject[Q] && FRes[Q] == bdNeutral; };

  // Stretches of one isolate identity (i .. j over f).
  const auto isolateStretches = [&](bool Override, auto&& Visit) {
    for (size_t i = 0; i < fn;) {
      const TScope& s = FScope[f[i]];
      size_t j = i;
      while (j + 1 < fn && FScope[f[j + 1]].Id == s.Id) ++j;
      if (s.Id != 0 && s.Override == Override) Visit(i, j);
      i = j + 1;
    }
  };

  isolateStretches(false, [&](size_t I, size_t J) {
    bool any = false;
    for (size_t k = I; k <= J; ++k) any = any || neutralObject(f[k]);
    if (!any) return;
    THtTextRunBidi iso = FScope[f[I]].IsoDir;
    if (iso == bdNeutral) {
      iso = bdLTR;
      for (size_t k = I; k <= J; ++k)
        if (IsDir(Cls(int32_t(f[k]))) && !FObject[f[k]] && !IsArabicNumberRun(FRuns[f[k]])) {
          iso = Cls(int32_t(f[k]));
          break;
        }
    }
    std::vector<std::pair<size_t, THtTextRunBidi>> apply;
    for (size_t k = I; k <= J; ++k) {
      if (!neutralObject(f[k])) continue;
      THtTextRunBidi before = bdNeutral, after = bdNeutral;
      for (size_t m = k; m-- > I;)
        if (FRes[f[m]] != bdNeutral) {
          before = FRes[f[m]];
          break;
        }
      for (size_t m = k + 1; m <= J; ++m)
        if (FRes[f[m]] != bdNeutral) {
          after = FRes[f[m]];
          break;
        }
      const THtTextRunBidi b = before == bdNeutral ? iso : before, a = after == bdNeutral ? iso : after;
      const THtTextRunBidi r = b == a ? b : iso;
      if (before == r || after == r) apply.emplace_back(f[k], r);
    }
    for (const auto& [q, r] : apply) FRes[q] = r;
  });

  for (size_t i = 0; i < fn;) {
    if (FScope[f[i]].Dir != bdNeutral) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < fn && FScope[f[j + 1]].Dir == bdNeutral) ++j;
    bool takes = false;
    for (size_t k = i; k <= j; ++k) takes = takes || neutralObject(f[k]);
    if (FScanned) takes = takes || (i > 0 && FOverridden[f[i - 1]]) || (j + 1 < fn && FOverridden[f[j + 1]]);
    if (takes) {
      const THtTextRunBidi before =
          i == 0 ? BidiDirectionBefore(FOwner, FRuns.front(), D, true) : FScope[f[i - 1]].Dir;
      const THtTextRunBidi after =
          j + 1 == fn ? BidiDirectionAfter(FOwner, FRuns.back(), LastStrong, D, true) : FScope[f[j + 1]].Dir;
      const THtTextRunBidi r = before == after ? before : D;
      for (size_t k = i; k <= j; ++k)
        if (FRes[f[k]] == bdNeutral && (!FScope[f[k]].InIsolate || FObject[f[k]])) FRes[f[k]] = r;
    }
    i = j + 1;
  }

  isolateStretches(true, [&](size_t I, size_t J) {
    bool text = false;
    for (size_t k = I; k <= J; ++k) text = text || (Cls(int32_t(f[k])) != bdNeutral && !FObject[f[k]]);
    if (!text) return;
    for (size_t k = I; k <= J; ++k)
      if (FObject[f[k]]) FRes[f[k]] = FScope[f[I]].IsoDir;
  });
}

// Neutral stretches (N1, N2), with the line start read from the text before the line.
void TRunResolver::ResolveNeutrals(const std::vector<int32_t>& G, THtTextRunBidi D, bool IsMain, bool AtLineStart,
                                   bool LeadObject, THtTextRunBidi StartContext, THtTextRunBidi LastStrong) {
  const size_t gn = G.size();
  for (size_t i = 0; i < gn;) {
    if (FRes[size_t(G[i])] != bdNeutral) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < gn && FRes[size_t(G[j + 1])] == bdNeutral) ++j;
    bool hasObject = false, hasBarrier = false;
    for (size_t k = i; k <= j; ++k) {
      hasObject = hasObject || Object(G[k]);
      hasBarrier = hasBarrier || IsBidiBarrier(FRuns[size_t(G[k])]);
    }
    THtTextRunBidi before = i == 0 ? D : FRes[size_t(G[i - 1])];
    if (LeadObject && i == 0 && hasObject) before = StartContext;
    bool lookAhead = false;
    THtTextRunBidi c = bdNeutral;
    if (i == 0 && !LeadObject && AtLineStart && (D == bdRTL || DeclaresLtrDirection(FOwner)) && !hasBarrier) {
      TElement* scope = nullptr;
      if (TElement* p = FirstTextDirElement(FOwner, FRuns.front(), D)) {
        int32_t first = Count();
        for (int32_t k = 0; k < Count(); ++k) {
          const THtLineBlock* r = FRuns[size_t(k)];
          if (IsTextRun(r) && !r->Flags.Contains(trfSpace) && !r->Flags.Contains(trfBlank) &&
              !r->Flags.Contains(trfHidden)) {
            first = k;
            break;
          }
        }
        TElement* from = first < Count() ? InnermostOpposingDirElement(FRuns[size_t(first)], FOwner, OppositeDir(D))
                                         : nullptr;
        scope = DirElementWithLaterText(FRuns, Count() - 1, first, FOwner, from ? from : p, OppositeDir(D));
      }
      c = BidiClassBefore(FOwner, FRuns.front(), D, scope, false);
      if (c != bdNeutral) {
        before = c;
        lookAhead = c != D && !scope;
      }
    }
    THtTextRunBidi after = j + 1 < gn ? FRes[size_t(G[j + 1])]
                           : IsMain   ? BidiDirectionAfter(FOwner, FRuns.back(), LastStrong, D, false)
                                      : D;
    if (lookAhead) {
      after = bdNeutral;
      for (size_t k = j + 1; k < gn && after == bdNeutral; ++k) {
        THtLineBlock* r = FRuns[size_t(G[k])];
        if (OutermostOpposingDirElement(r, FOwner, OppositeDir(D))) continue;
        THtTextRunBidi x = bdNeutral;
        if (IsTextRun(r) && r->Count > 0) {
          int32_t budget = kRunBudget;
          x = LastStrongClass(r, budget, false);
          if (budget < 0 || BracketBeforeStrong(r) || (x != bdNeutral && ResolveBidiScope(r))) {
            before = after = D;
            break;
          }
        }
        if (Cls(G[k]) == bdWeakLRT || x == bdWeakLRT)
          after = FRes[size_t(G[k])];
        else if (x != bdNeutral)
          after = x;
      }
      if (after == bdNeutral) {
        after = BidiClassAfter(FOwner, FRuns.back(), D, c);
        if (after == bdNeutral) before = after = D;
      }
    }
    const THtTextRunBidi r = before == after ? before : D;
    for (size_t k = i; k <= j; ++k) FRes[size_t(G[k])] = r;
    i = j + 1;
  }
}

void TRunResolver::ResolveGroup(const std::vector<int32_t>& G, THtTextRunBidi D, bool IsMain,
                                TElement* GroupElement) {
  THtTextRunBidi lastStrong = D, startContext = D;
  bool leadObject = false, numberLead = false;
  const bool atLineStart = IsMain && G.front() == 0;

  // Leading atomic inline: the line start takes the direction before the line.
  if (atLineStart) {
    size_t k = 0;
    while (k < G.size() && NeutralMark(G[k])) ++k;
    if (k < G.size() && Object(G[k])) {
      leadObject = true;
      lastStrong = startContext = BidiDirectionBefore(FOwner, FRuns.front(), D, false);
    }
  }
  if (atLineStart && (D == bdRTL || DeclaresLtrDirection(FOwner))) {
    const THtTextRunBidi c = LeadingNumber(G, D, leadObject);
    if (c != bdNeutral) {
      lastStrong = c;
      numberLead = c != D;
    }
  }
  bool hasObject = false, arabicQuiet = false;
  if (IsMain) {
    for (int32_t p : G) hasObject = hasObject || Object(p);
    if (hasObject) {
      ScanExplicitFormatting();
      arabicQuiet = D == bdLTR;
    }
  }

  // Strong, weak and neutral runs.
  const bool overrideGroup = GroupElement && IsBidiOverrideElement(GroupElement);
  for (int32_t p : G) {
    const THtTextRunBidi c = Cls(p);
    THtTextRunBidi& res = FRes[size_t(p)];
    if (IsDir(c)) {
      if (Object(p)) {
        res = bdNeutral;
      } else {
        res = c;
        if (!(arabicQuiet && c == bdRTL && UnembeddedArabicNumber(p))) lastStrong = c;
      }
    } else if (c == bdWeakLRT) {
      res = lastStrong;
    } else {
      res = MarkDirection(FRuns[size_t(p)]);
      if (res != bdNeutral) lastStrong = res;
    }
    if (!Object(p) || !IsDir(c)) continue;
    if (overrideGroup) {
      res = D;
    } else if (IsMain && FScanned && FExplicit[size_t(p)].Inner.Kind == bckOverride) {
      res = FExplicit[size_t(p)].Inner.Dir;
      FOverridden[size_t(p)] = true;
    }
  }

  // Terminators after a leading number take its direction.
  if (numberLead) {
    THtTextRunBidi carry = bdNeutral;
    for (int32_t p : G) {
      if (leadObject && Object(p)) {
        carry = bdNeutral;
      } else if (Cls(p) == bdWeakLRT) {
        carry = FRes[size_t(p)];
      } else if (NeutralMark(p)) {
        if (carry != bdNeutral && FRes[size_t(p)] == bdNeutral && IsTerminatorRun(FRuns[size_t(p)]))
          FRes[size_t(p)] = carry;
        else
          carry = bdNeutral;
      } else {
        break;
      }
    }
  }

  PairBrackets(G, D);

  // Tabs in left-to-right lines: atomic boxes in a neutral stretch with a visible tab.
  if (FBase == bdLTR) {
    for (size_t i = 0; i < G.size();) {
      if (FRes[size_t(G[i])] != bdNeutral) {
        ++i;
        continue;
      }
      size_t j = i;
      bool tab = false;
      for (; j < G.size() && FRes[size_t(G[j])] == bdNeutral; ++j) {
        const THtLineBlock* r = FRuns[size_t(G[j])];
        tab = tab || (r->Flags.Contains(trfTab) && !r->Flags.Contains(trfHidden));
      }
      if (tab)
        for (size_t k = i; k < j; ++k)
          if (Object(G[k])) FRes[size_t(G[k])] = bdLTR;
      i = j;
    }
  }

  if (hasObject) ResolveObjects(D, lastStrong);
  ResolveNeutrals(G, D, IsMain, atLineStart, leadObject, startContext, lastStrong);
}

}  // namespace

void ResolveRunDirections(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, THtTextRunBidi BaseDir) {
  if (!First) return;
  TRunResolver(Owner, BaseDir == bdRTL ? bdRTL : bdLTR).Run(First, Last);
}

void ResolveBidiRuns(TFlow* Flow, THtLineBlock* First, THtLineBlock* Last) {
  TElement* owner = Flow ? Flow->Owner : nullptr;
  TBaseElementStyle* s = owner ? owner->BaseStyle() : nullptr;
  ResolveRunDirections(owner, First, Last, s && s->Direction() == cdRTL ? bdRTL : bdLTR);
}

}  // namespace vyk
