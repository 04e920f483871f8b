/*
 * Sorts the text of a line's runs into left-to-right, right-to-left, number or neutral, and finds
 * which nearby text or enclosing element decides the direction of a given run. Tests on one block
 * read its characters through RunChars; element walks climb the parents and stop before Owner; the
 * scans step through neighbouring blocks and combine both. BidiDirectionBefore and
 * BidiDirectionAfter use the class stored in each block's Bidi, so those classes must be set
 * first, whereas BidiClassBefore and BidiClassAfter read the characters themselves. In the
 * character scans a negative budget means undecided.
 */
#include "vyk/htmldraw/text/BidiClasses.h"

#include <algorithm>
#include <string_view>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The paired brackets that take part in pairing, opening then closing. Only these count.
constexpr char16_t kBrackets[][2] = {
    {0x0028, 0x0029}, {0x005B, 0x005D}, {0x007B, 0x007D}, {0x2045, 0x2046}, {0x207D, 0x207E}, {0x208D, 0x208E},
    {0x2308, 0x2309}, {0x230A, 0x230B}, {0x2329, 0x232A}, {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x27EA, 0x27EB},
    {0x27EC, 0x27ED}, {0x27EE, 0x27EF}, {0xFE59, 0xFE5A}, {0xFE5B, 0xFE5C}, {0xFE5D, 0xFE5E}, {0xFF08, 0xFF09},
    {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D}, {0xFF5F, 0xFF60}, {0xFF62, 0xFF63},
};

// Character budget of HasStrongOrNumber for one run; a run that uses it up is taken to hold strong
// text.
constexpr int32_t kRunBudget = 4096;
constexpr int32_t kBeforeRuns = 2048;
constexpr int32_t kAfterRuns = 256;
// BidiClassBefore and BidiClassAfter stop at whichever comes first: this many blocks, or
// kClassScanChars characters summed over the runs they read.
constexpr int32_t kClassScanRuns = 256;
constexpr int32_t kClassScanChars = 8192;

constexpr bool In(char32_t C, char32_t Lo, char32_t Hi) { return Lo <= C && C <= Hi; }

bool IsBracket(char16_t C) {
  bool opening = false;
  return HtBracketOpener(C, opening) != 0;
}

bool IsExplicitFormatting(char16_t C) { return In(C, 0x202A, 0x202E) || In(C, 0x2066, 0x2069); }

// Asked for each inline element above each run of a line, and most carry no dir
// attribute: nothing is trimmed or lowered for them.
String DirAttr(TElement* E) {
  // A missing attribute and an empty one both come back as an empty string, so callers compare
  // only with the words they know.
  String v = E->GetAttribute(u"dir");
  return v.empty() ? v : CSSLowerText(HtTrim(v));
}

// Where the upward walks of a block start.
TElement* WalkStart(const THtLineBlock* B) {
  if (!B || !B->E) return nullptr;
  // The start and end blocks of an inline element count as outside it, so the walk begins at the
  // parent and the element's own dir is not seen.
  if (B->Flags.Contains(trfInlineStart) || B->Flags.Contains(trfInlineEnd)) return B->E->GetParent();
  return B->E;
}

bool IsTextRun(const THtLineBlock* B) { return B && B->Flags.Contains(trfText) && HtAsTextElement(B->E); }

bool Hidden(const THtLineBlock* B) { return B->Flags.Contains(trfHidden); }

}  // namespace

std::u16string_view RunChars(const THtLineBlock* B) {
  // Start counts from 1, so 0 is rejected here before the subtraction below could wrap around.
  if (!B || !B->Flags.Contains(trfText) || !B->E || B->Count <= 0 || B->Start < 1) return {};
  TTextElement* t = HtAsTextElement(B->E);
  if (!t) return {};
  std::u16string_view text = t->DisplayText();
  // A range past the end of the text gives an empty view, not a shortened one. With 4 characters,
  // Start 3 and Count 2 end at 3 + 2 - 1 = 4 and fit; Count 3 does not.
  if (size_t(B->Start) + size_t(B->Count) - 1 > text.size()) return {};
  return text.substr(size_t(B->Start) - 1, size_t(B->Count));
}

bool IsInlineElement(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Display() == dsInline;
}

bool IsRtlElement(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Direction() == cdRTL;
}

// --- characters

bool HtInRangeTable(std::span<const THtCharRange> Table, char16_t Ch) {
  // The table must be sorted and its ranges must not overlap: the search finds the first range
  // whose Hi reaches Ch, and only that one is tested. With 10-20 and 30-40, 25 lands on 30-40 and
  // fails because Lo is 30.
  auto it = std::lower_bound(Table.begin(), Table.end(), Ch, [](const THtCharRange& R, char16_t V) { return R.Hi < V; });
  return it != Table.end() && it->Lo <= Ch;
}

THtTextRunBidi HtCharBidiClass(char16_t Ch) {
  if (Ch < 0x80) {
    if (In(Ch, u'0', u'9')) return bdWeakLRT;
    if (In(Ch, u'A', u'Z') || In(Ch, u'a', u'z')) return bdLTR;
    return bdNeutral;
  }
  // The tables are asked in this order, so a character listed in two of them takes the class of
  // the earlier one.
  if (HtInRangeTable(StrongLtrRanges, Ch)) return bdLTR;
  if (HtInRangeTable(RightToLeftRanges, Ch)) return bdRTL;
  if (HtInRangeTable(EuropeanDigitRanges, Ch)) return bdWeakLRT;
  return bdNeutral;
}

bool HtIsArabicNumberChar(char16_t Ch) { return HtInRangeTable(ArabicNumberRanges, Ch); }

bool HtIsNumberTerminator(char16_t Ch) { return HtInRangeTable(NumberTerminatorRanges, Ch); }

// Both halves of a pair give the opening character, which lets a caller match them by one id.
// IsOpening is false for a closing bracket and for any other character alike, so only a nonzero
// result gives it meaning.
char16_t HtBracketOpener(char16_t Ch, bool& IsOpening) {
  IsOpening = false;
  for (const auto& pair : kBrackets) {
    if (Ch == pair[0]) {
      IsOpening = true;
      return pair[0];
    }
    if (Ch == pair[1]) return pair[0];
  }
  return 0;
}

// --- tests on one block

char16_t BracketId(const THtLineBlock* B, bool& IsOpening) {
  IsOpening = false;
  std::u16string_view s = RunChars(B);
  if (s.empty() || s.size() > 8) return 0;
  char16_t id = 0;
  int32_t found = 0;
  for (char16_t c : s) {
    bool opening = false;
    if (char16_t o = HtBracketOpener(c, opening)) {
      // Two brackets in one run leave no single id: "()" answers 0 here, while HasBracket still
      // says yes.
      if (++found > 1) {
        IsOpening = false;
        return 0;
      }
      id = o;
      IsOpening = opening;
    }
  }
  return id;
}

bool HasBracket(const THtLineBlock* B) {
  std::u16string_view s = RunChars(B);
  return !s.empty() && s.size() <= 8 && std::any_of(s.begin(), s.end(), IsBracket);
}

// Gives a direction only to a run of 1 to 8 characters made up entirely of direction marks; one
// other character, even a space, makes it neutral.
THtTextRunBidi MarkDirection(const THtLineBlock* B) {
  std::u16string_view s = RunChars(B);
  if (s.empty() || s.size() > 8) return bdNeutral;
  bool lrm = false, rlm = false;
  for (char16_t c : s) {
    if (c == 0x200E)
      lrm = true;
    else if (c == 0x200F || c == 0x061C)
      rlm = true;
    else
      return bdNeutral;
  }
  // The loop has returned for anything but marks, so without a left-to-right mark there was at
  // least one right-to-left mark. Both kinds together cancel out.
  if (lrm) return rlm ? bdNeutral : bdLTR;
  return bdRTL;
}

bool IsArabicNumberRun(const THtLineBlock* B) {
  std::u16string_view s = RunChars(B);
  bool any = false;
  for (char16_t c : s) {
    // Tested before the class, since such a character may itself have a class other than neutral
    // and would then fail the run.
    if (HtIsArabicNumberChar(c))
      any = true;
    else if (HtCharBidi(c) != bdNeutral)
      return false;
  }
  return any;
}

bool IsTerminatorRun(const THtLineBlock* B) {
  std::u16string_view s = RunChars(B);
  return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), HtIsNumberTerminator);
}

bool IsNumberRun(const THtLineBlock* B) {
  std::u16string_view s = RunChars(B);
  if (s.empty()) return false;
  // The separator test needs the characters around the run, not just those in it. RunChars was not
  // empty, so the element is known to be a text element.
  const std::u16string_view whole = HtAsTextElement(B->E)->DisplayText();
  const auto digit = [](char16_t c) { return In(c, u'0', u'9'); };
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (digit(c) || HtIsNumberTerminator(c)) continue;
    if (c != u',' && c != u'.' && c != u'/') return false;
    const size_t at = size_t(B->Start) - 1 + i;  // in the whole text
    // A separator counts only between two digits, which may lie in neighbouring runs. In "1,234" a
    // run holding just the comma has at = 1, with 1 and 2 beside it, and passes; the comma in "1,
    // 2" does not.
    if (at == 0 || at + 1 >= whole.size() || !digit(whole[at - 1]) || !digit(whole[at + 1])) return false;
  }
  return true;
}

// Reads the run backwards and returns the strong class nearest its end, or the number class if it
// holds digits but no strong character. Budget is shared between calls: check it after each one,
// because a neutral result with a negative budget means undecided, not neutral.
THtTextRunBidi LastStrongClass(const THtLineBlock* B, int32_t& Budget, bool ArabicAsNeutral) {
  if (!B || B->Count <= 0) return bdNeutral;
  std::u16string_view s = RunChars(B);
  if (s.empty()) {
    // The block claims characters that cannot be read, so its class is unknown; an empty block,
    // handled above, leaves the budget alone.
    Budget = -1;
    return bdNeutral;
  }
  bool number = false;
  for (size_t i = s.size(); i-- > 0;) {
    if (--Budget < 0) return bdNeutral;
    const char16_t c = s[i];
    if (IsExplicitFormatting(c)) {
      Budget = -1;
      return bdNeutral;
    }
    if (In(c, 0xDC00, 0xDFFF) && i > 0 && In(s[i - 1], 0xD800, 0xDBFF)) {
      // Joins the two halves of a surrogate pair: D83D and DE00 give 10000 + F400 + 200 = 1F600 in
      // hex, which lies in the second range and passes as neutral.
      const char32_t cp = 0x10000 + ((char32_t(s[i - 1]) - 0xD800) << 10) + (char32_t(c) - 0xDC00);
      if (In(cp, 0x1F000, 0x1F0FF) || In(cp, 0x1F300, 0x1FAFF) || In(cp, 0xE0000, 0xE01EF)) {
        // A pictograph or a tag: both halves pass as neutral (the high one costs too).
        --i;
        if (--Budget < 0) return bdNeutral;
        continue;
      }
      // Any other character beyond the 16-bit range has no class in the tables, so the whole scan
      // is given up.
      Budget = -1;
      return bdNeutral;
    }
    // An unpaired surrogate half is passed over as neutral.
    if (In(c, 0xD800, 0xDFFF)) continue;
    THtTextRunBidi k = HtCharBidiClass(c);
    if (ArabicAsNeutral && k == bdRTL && HtIsArabicNumberChar(c)) k = bdNeutral;
    if (k == bdLTR || k == bdRTL) return k;
    if (k == bdWeakLRT) number = true;
  }
  return number ? bdWeakLRT : bdNeutral;
}

bool HasStrongOrNumber(const THtLineBlock* B) {
  if (!B || !B->Flags.Contains(trfText) || B->Count <= 0) return false;
  int32_t budget = kRunBudget;
  // An undecided run counts as holding strong text: 5000 spaces spend the budget of 4096 and
  // answer true.
  return LastStrongClass(B, budget, false) != bdNeutral || budget < 0;
}

// Digits do not end the search: "12(a" answers true, "a(" false.
bool BracketBeforeStrong(const THtLineBlock* B) {
  for (char16_t c : RunChars(B)) {
    const THtTextRunBidi k = HtCharBidiClass(c);
    if (k == bdLTR || k == bdRTL) return false;
    if (IsBracket(c)) return true;
  }
  return false;
}

bool IsBidiBarrier(THtLineBlock* B) {
  if (HasBracket(B)) return true;
  if (B && B->Flags.Contains(trfText) && B->E && ResolveBidiScope(B)) return true;
  return HasStrongOrNumber(B);
}

// --- elements around a block

bool IsInsideElement(const THtLineBlock* B, TElement* Owner, TElement* X) {
  // Owner itself is never compared, so asking for X equal to Owner answers false.
  for (TElement* p = WalkStart(B); p && p != Owner; p = p->GetParent())
    if (p == X) return true;
  return false;
}

TElement* OutermostOpposingDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D) {
  TElement* found = nullptr;
  // Each match replaces the one before, so the walk must run to the end for the outermost to win.
  for (TElement* p = WalkStart(B); p && p != Owner; p = p->GetParent())
    if (HasOpposingDirAttr(p, D)) found = p;
  return found;
}

TElement* InnermostOpposingDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D) {
  for (TElement* p = WalkStart(B); p && p != Owner; p = p->GetParent())
    if (HasOpposingDirAttr(p, D)) return p;
  return nullptr;
}

bool InDirElement(const THtLineBlock* B, TElement* Owner, THtTextRunBidi D) {
  // The first call looks for dir equal to D and the second for the opposite, so an inline ancestor
  // with dir ltr or rtl is enough; auto is not.
  return InnermostOpposingDirElement(B, Owner, OppositeDir(D)) || OutermostOpposingDirElement(B, Owner, D);
}

THtBidiContextKind EnclosingBidiContext(const THtLineBlock* B, TElement* Owner, THtTextRunBidi& Dir,
                                        TElement*& Element) {
  Dir = bdNeutral;
  Element = nullptr;
  THtBidiContextKind kind = bckNone;
  if (!B || !B->E) return kind;
  // The outermost context wins, since each one found overwrites the last: an embed inside a bdi
  // reports an isolate with the direction of the bdi. Ancestors without a context leave the
  // earlier result in place.
  for (TElement* p = B->E->GetParent(); p && p != Owner && p != B->E->Document; p = p->GetParent()) {
    TBaseElementStyle* s = p->BaseStyle();
    if (!s || s->Display() != dsInline) continue;
    const TCSSUnicodeBidi ub = s->UnicodeBidi();
    const String dir = DirAttr(p);
    THtBidiContextKind k = bckNone;
    // The style is asked before the tag, so a bdo whose style says override is an override, and an
    // isolate otherwise only by its tag, dir or style.
    if (ub == ubBidiOverride)
      k = bckOverride;
    else if (ub == ubEmbed)
      k = bckEmbed;
    else if (ub == ubIsolate || ub == ubIsolateOverride || ub == ubPlainText || p->Tag() == u"bdi" ||
             p->Tag() == u"bdo" || dir == u"ltr" || dir == u"rtl" || dir == u"auto")
      k = bckIsolate;
    if (k == bckNone) continue;
    Element = p;
    // An explicit ltr or rtl attribute beats the style; auto or no attribute falls back to the
    // style's direction.
    Dir = dir == u"rtl" || (dir != u"ltr" && s->Direction() == cdRTL) ? bdRTL : bdLTR;
    kind = k;
  }
  return kind;
}

THtBidiContextKind EnclosingBidiKind(const THtLineBlock* B, TElement* Owner, THtTextRunBidi& Dir) {
  TElement* e = nullptr;
  return EnclosingBidiContext(B, Owner, Dir, e);
}

bool HasOpposingDirAttr(TElement* E, THtTextRunBidi D) {
  // Most elements of a line carry no attribute at all.
  if (!E || !E->Attributes() || E->IsText() || !IsInlineElement(E)) return false;
  // Any D other than bdRTL, neutral included, is treated as left-to-right and looks for rtl.
  return DirAttr(E) == (D == bdRTL ? u"ltr" : u"rtl");
}

bool DeclaresLtrDirection(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  // Asks for the property's value rather than the resulting direction, so an element for which
  // none is found answers false even if it runs left to right.
  PCSSValue v = s ? s->FindProp(cspDirection, true) : nullptr;
  return v && !v->Tokens.empty() && CSSLowerText(v->Tokens.front().Name.view()) == u"ltr";
}

// --- scans beyond the line

namespace {

// Embed or override around a shown text run or atomic box decides at once.
bool ContextDecides(TElement* Owner, THtLineBlock* B, bool CheckContexts, THtBidiContextKind& Kind,
                    THtTextRunBidi& Dir) {
  Kind = bckNone;
  // Dir is not written on this path, so callers may read it only after a true result. Kind is
  // always set, and an isolate is reported through it with a false result.
  if (!CheckContexts || Hidden(B) || !(IsTextRun(B) || IsAtomicInline(B))) return false;
  Kind = EnclosingBidiKind(B, Owner, Dir);
  return Kind == bckEmbed || Kind == bckOverride;
}

}  // namespace

THtTextRunBidi BidiDirectionBefore(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, bool CheckContexts) {
  int32_t n = 0;
  for (THtLineBlock* b = FromRun ? FromRun->PreviousBlock() : nullptr; b && n < kBeforeRuns;
       b = b->PreviousBlock(), ++n) {
    if (EndsBidiRun(b)) break;
    THtBidiContextKind kind;
    THtTextRunBidi dir;
    if (ContextDecides(Owner, b, CheckContexts, kind, dir)) return dir;
    if (kind == bckIsolate || !b->Flags.Contains(trfText) || Hidden(b) || OutermostOpposingDirElement(b, Owner, D))
      continue;
    // Number runs match neither test and are passed over, unlike in BidiDirectionAfter, where a
    // number ends the scan with NumberDir.
    if (b->Bidi == bdLTR || b->Bidi == bdRTL) return b->Bidi;
    if (b->Bidi == bdNeutral) {
      const THtTextRunBidi m = MarkDirection(b);
      if (m != bdNeutral) return m;
    }
  }
  return D;
}

THtTextRunBidi BidiDirectionAfter(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi NumberDir,
                                  THtTextRunBidi D, bool CheckContexts) {
  if (!FromRun || EndsBidiRun(FromRun)) return D;
  int32_t limit = kAfterRuns, n = 0;
  for (THtLineBlock* b = FromRun->NextBlock(); b && n < limit; b = b->NextBlock(), ++n) {
    if (EndsBidiRun(b)) break;
    THtBidiContextKind kind;
    THtTextRunBidi dir;
    if (ContextDecides(Owner, b, CheckContexts, kind, dir)) return dir;
    if (kind == bckIsolate) continue;
    if (IsBidiObjectRun(b)) {
      // An object extends the reach from 256 blocks to 2048; n is not reset, so the blocks already
      // passed still count.
      limit = kBeforeRuns;
      continue;
    }
    if (OutermostOpposingDirElement(b, Owner, D)) continue;
    if (b->Bidi == bdLTR || b->Bidi == bdRTL) return b->Bidi;
    if (b->Bidi == bdWeakLRT) return NumberDir;
    const THtTextRunBidi m = MarkDirection(b);
    if (m != bdNeutral) return m;
  }
  return D;
}

THtTextRunBidi BidiClassBefore(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, TElement* Scope,
                               bool ArabicAsNeutral) {
  int32_t budget = kClassScanChars, n = 0;
  bool number = false;
  for (THtLineBlock* b = FromRun ? FromRun->PreviousBlock() : nullptr; b && n < kClassScanRuns;
       b = b->PreviousBlock(), ++n) {
    if (EndsBidiRun(b)) break;
    if (!IsTextRun(b) || Hidden(b)) continue;
    // Until a number is seen, a bracket makes the answer undecided. After one, the scan only wants
    // the strong text before the number, and bracket runs are read like others.
    const bool bracketFirst = !number && HasBracket(b);
    const THtTextRunBidi k = bracketFirst ? bdNeutral : LastStrongClass(b, budget, ArabicAsNeutral);
    if (budget < 0) return bdNeutral;
    if (!bracketFirst && k == bdNeutral) continue;
    if (OutermostOpposingDirElement(b, Owner, D)) continue;
    TElement* p = InnermostOpposingDirElement(b, Owner, OppositeDir(D));
    // p is the innermost element declaring D itself. Without a Scope, text in such an element is
    // skipped. With one, reaching text outside it ends the scan with D, and text in an element
    // nested within it is skipped.
    if (p != Scope) {
      if (!Scope) continue;
      if (!p || !IsInsideElement(b, Owner, Scope)) return D;
      continue;
    }
    if (bracketFirst || ResolveBidiScope(b)) return bdNeutral;
    if (k != bdWeakLRT) return k;
    // A number does not settle the class, so the scan goes on to the strong text before it: going
    // back over "12" and then "abc" gives bdLTR. If none follows, the result is D, not the number
    // class.
    number = true;
  }
  return D;
}

THtTextRunBidi BidiClassAfter(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D, THtTextRunBidi NumberClass) {
  if (!FromRun || EndsBidiRun(FromRun)) return D;
  int32_t budget = kClassScanChars, n = 0;
  for (THtLineBlock* b = FromRun->NextBlock(); b && n < kClassScanRuns; b = b->NextBlock(), ++n) {
    if (EndsBidiRun(b)) break;
    if (!IsTextRun(b) || Hidden(b) || OutermostOpposingDirElement(b, Owner, D) ||
        OutermostOpposingDirElement(b, Owner, OppositeDir(D)))
      continue;
    const THtTextRunBidi k = LastStrongClass(b, budget, false);
    // Checked before the neutral test, because a run holding only a bracket is neutral and would
    // otherwise be skipped.
    if (budget < 0 || BracketBeforeStrong(b)) return bdNeutral;
    if (k == bdNeutral) continue;
    if (ResolveBidiScope(b)) return bdNeutral;
    return k == bdWeakLRT ? NumberClass : k;
  }
  return D;
}

TElement* FirstTextDirElement(TElement* Owner, THtLineBlock* FromRun, THtTextRunBidi D) {
  int32_t skipped = 0;
  for (THtLineBlock* b = FromRun; b; b = b->NextBlock()) {
    // The first text run decides, FromRun included, even when it lies in no such element and the
    // answer is null.
    if (IsTextRun(b)) return InnermostOpposingDirElement(b, Owner, OppositeDir(D));
    if (++skipped > kClassScanRuns) break;
  }
  return nullptr;
}

TElement* DirElementWithLaterText(std::span<THtLineBlock* const> Runs, int32_t LastIndex, int32_t Index,
                                  TElement* Owner, TElement* E, THtTextRunBidi X) {
  const int32_t last = std::min<int32_t>(LastIndex, int32_t(Runs.size()) - 1);
  const auto encloses = [&](TElement* P) {
    // Starts after Index, so a run at Index does not count; an Index below -1 is raised to begin
    // at 0.
    for (int32_t i = std::max(Index + 1, 0); i <= last; ++i) {
      const THtLineBlock* r = Runs[size_t(i)];
      if (IsTextRun(r) && r->Count > 0 && !r->Flags.Contains(trfSpace) && !r->Flags.Contains(trfBlank) &&
          !Hidden(r) && IsInsideElement(r, Owner, P))
        return true;
    }
    return false;
  };
  for (TElement* p = E; p && p != Owner; p = p->GetParent()) {
    // E is accepted whatever its dir, but an ancestor must have a dir opposing X. The first one
    // that also encloses a later visible run with real text is returned, hence the innermost.
    if (p != E && !HasOpposingDirAttr(p, X)) continue;
    if (encloses(p)) return p;
  }
  return nullptr;
}

}  // namespace vyk
