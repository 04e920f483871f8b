// Text splitting: the text is cut into runs at the level of the Unicode line-breaking
// algorithm (UAX #14, https://www.unicode.org/reports/tr14/): each run is a word, a
// number, a stretch of spaces or tabs, a line break, punctuation, or one East Asian or
// emoji cluster, with the break opportunities before and after it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/LineBreakSets.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htutils/CharBidi.h"

namespace vyk {

using namespace linebreak;

namespace {

constexpr int kMaxDigitLookBack = 8;
constexpr int kMaxMarksLookBack = 32;

// A set of ASCII characters, one bit each, made when the program is compiled: the
// sets are asked of nearly every run of every text.
class TAsciiSet {
 public:
  template <size_t N>
  consteval TAsciiSet(const char16_t (&Chars)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
      if (Chars[i] == 0 || Chars[i] >= 0x80) throw "an ASCII set holds ASCII characters other than NUL";
      FBits[Chars[i] >> 6] |= uint64_t{1} << (Chars[i] & 63);
    }
  }
  constexpr bool Contains(char32_t c) const { return c < 0x80 && ((FBits[c >> 6] >> (c & 63)) & 1); }

 private:
  uint64_t FBits[2] = {};
};

constexpr bool InAscii(TAsciiSet Set, char32_t c) { return Set.Contains(c); }

// The flags of the runs of tabs, line breaks and spaces.
constexpr THtTextRunFlags kTabRun{trfSpace, trfBlank, trfBreakBefore, trfBreakAfter, trfTab};
constexpr THtTextRunFlags kLineBreakRun{trfSpace, trfBlank, trfBreakBefore, trfBreakAfter, trfLineBreak};
constexpr THtTextRunFlags kSpaceRun{trfSpace, trfBlank, trfBreakBefore, trfBreakAfter};
constexpr THtTextRunFlags kNoBreakSpaceRun{trfSpace};

class TSplitter {
 public:
  TSplitter(const String& AText, bool AHangulBreak)
      : s(AText), n(static_cast<int32_t>(AText.size())), HangulBreak(AHangulBreak) {}

  // The runs are found first and made after, so that the list grows once, to its size.
  void Run(THtTextRuns* Runs, THtTextRunClass RunClass) {
    static thread_local std::vector<TRunMark> found;
    found.clear();
    for (int32_t i = 0; i < n;) {
      TRunMark& mark = found.emplace_back();
      mark.Start = i + 1;
      const int32_t end = Split(i, mark);
      mark.Count = end - i;
      i = end;
    }
    const int64_t total = int64_t(Runs->Count()) + int64_t(found.size());
    if (total > Runs->Capacity()) Runs->SetCapacity(int32_t(total));
    for (const TRunMark& mark : found) {
      THtTextRun* run = RunClass->Create();
      Runs->Add(run);
      run->Start = mark.Start;
      run->Count = mark.Count;
      run->Flags = mark.Flags;
      run->Bidi = mark.Bidi;
    }
  }

 private:
  // What the rules find of one run.
  struct TRunMark {
    int32_t Start = 0;
    int32_t Count = 0;
    THtTextRunFlags Flags;
    THtTextRunBidi Bidi = bdNeutral;
  };

  // --- text access ---
  char16_t At(int32_t i) const { return i >= 0 && i < n ? s[static_cast<size_t>(i)] : u'\0'; }

  // The code point starting at i (a lone surrogate stands for itself).
  char32_t CodePoint(int32_t i) const {
    const char16_t c = At(i);
    const char16_t d = At(i + 1);
    if (c >= 0xD800 && c <= 0xDBFF && d >= 0xDC00 && d <= 0xDFFF) return 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
    return c;
  }

  int32_t Continues(int32_t i) const {
    return i < n ? HtClusterContinues(s.data(), s.data() + i, s.data() + n) : 0;
  }

  // Past the units that continue the cluster ending before i.
  int32_t SkipCluster(int32_t i) const {
    for (int32_t k; (k = Continues(i)) > 0;) i += k;
    return i;
  }

  // The next character that is not a format control, from i; 0 at the end.
  char32_t NextSignificant(int32_t i, int32_t* Where = nullptr) const {
    while (i < n && IsFormatControl(CodePoint(i))) i += CodePoint(i) > 0xFFFF ? 2 : 1;
    if (Where) *Where = i;
    return i < n ? CodePoint(i) : 0;
  }

  // The base character before i, stepping back over attached marks and format
  // controls; 0 when there is none. Where is its index.
  char32_t PrevBase(int32_t i, int32_t* Where = nullptr) const {
    for (int steps = 0; i > 0 && steps <= kMaxMarksLookBack; ++steps) {
      int32_t j = i - 1;
      if (j > 0 && At(j) >= 0xDC00 && At(j) <= 0xDFFF && At(j - 1) >= 0xD800 && At(j - 1) <= 0xDBFF) --j;
      const char32_t c = CodePoint(j);
      if (!IsMark(c) && !IsFormatControl(c) && !HtIsExtender(c)) {
        if (Where) *Where = j;
        return c;
      }
      i = j;
    }
    return 0;
  }

  // A digit of any script at i, optionally after one '.' or ','.
  bool NumberAt(int32_t i) const {
    if (At(i) == u'.' || At(i) == u',') ++i;
    return i < n && IsDigitAnyScript(CodePoint(i));
  }

  // --- the rules ---

  // Rule 5: may a line break after p ('!', '%', ',', '?') before next?
  bool AllowAfterPunct(char16_t p, char32_t next) const {
    if (next == 0 || next <= 0x20 || next == 0x7F) return true;
    if (next <= 0x7E) {
      if (p == u'?') return !InAscii(u"!\"'),./:;?]}", next);
      return InAscii(u"(<[{", next);
    }
    const bool infix = p == u',' || p == u'%';
    bool allowed;
    if (infix && next != 0x200B && !IsFormatControl(next) && next < 0xD800) {
      allowed = IsBreakableBeforeAfterInfix(next);
    } else {
      switch (next) {
        case 0x00A0: case 0x00AB: case 0x00AD: case 0x00BB: case 0x2011: case 0x2018: case 0x2019: case 0x201B:
        case 0x201C: case 0x201D: case 0x201F: case 0x202F: case 0x2039: case 0x203A: case 0x2060: case 0xFEFF:
          return false;
        default:
          break;
      }
      if ((next >= 0x1100 && next <= 0x11FF) || (next >= 0x3000 && next <= 0xA4CF) ||
          (next >= 0xA960 && next <= 0xA97F) || (next >= 0xAC00 && next <= 0xD7FF) ||
          (next >= 0xF900 && next <= 0xFAFF) || (next >= 0xFF00 && next <= 0xFFEF))
        allowed = true;
      else
        allowed = !(infix && (IsLetter(next) || IsNumber(next)));
    }
    if (allowed && next >= 0xA0 && next != 0x200B && !IsFormatControl(next) && IsNoBreakChar(next)) return false;
    return allowed;
  }

  // The character after punctuation at i as rule 5 looks at it.
  char32_t PunctNext(char16_t p, int32_t i) const {
    char32_t next = CodePoint(i + 1);
    if (next < 0x300 || i + 1 >= n) return next;
    if (p == u'!' || p == u'?') {
      if (!IsFormatControl(next) && Continues(i + 1) == 0) return next;
      int32_t j = SkipCluster(i + 1);
      const char32_t base = NextSignificant(j, &j);
      if (j > 0 && At(j - 1) == 0x200D) return u')';
      return base && IsNoBreakChar(base) ? u')' : next;
    }
    if (p == u'%' || p == u',') {
      int32_t j = SkipCluster(i + 1);
      const char32_t base = NextSignificant(j, &j);
      if (j > 0 && At(j - 1) == 0x200D) return u'a';
      return base;
    }
    return next;
  }

  // Rule 5 for '-' at i; AsFirst treats it as the first character of the text.
  bool HyphenBreaksAfter(int32_t i, bool AsFirst) const {
    const bool first = AsFirst || i == 0;
    const char32_t next = CodePoint(i + 1);
    const char32_t prev = first ? 0 : CodePoint(i - 1);
    bool after;
    if (IsAsciiDigit(next))
      after = !first && IsAlphanumeric(prev);
    else
      after = next == 0 || !InAscii(u"!$),./:;?]}", next);
    if (after && !first && next >= 0x80 && next <= 0x2FFF && !(next >= 0x1100 && next <= 0x11FF) &&
        IsLetter(next) && (prev == u' ' || prev == 0xA0 || prev == 0x200B))
      after = false;
    if (after && next >= 0xA0 && IsNonLatinBreakPunct(next)) after = false;
    if (after && !first && IsGlue(next) && IsHebrewLetter(prev)) after = false;
    return after;
  }

  // Rule 6: a break between p and n, q the character before p (0 for none).
  bool PairAllows(char32_t p, char32_t n, char32_t q, int32_t PIndex) const {
    if (n <= 0x20 || !(IsDash(p) || IsNonLatinBreakPunct(p))) return false;
    if (IsGlue(n) && IsBreakAfterClass(p)) return !(IsHyphenLike(p) && (q == 0 || IsHebrewLetter(q)));
    if (IsNoBreakChar(n)) return false;
    if (IsDash(p) && IsDash(n)) return false;
    if (IsClosingPunct(p) && IsNumericSign(n) && DigitBefore(PIndex)) return false;
    if (IsHyphenLike(p)) {
      if (q == 0) return false;
      if (IsHebrewLetter(q)) return IsHebrewLetter(n);
      if (IsBlank(q))
        return IsBreakableBeforeAfterInfix(n) || IsGlueOrNumber(n) || InAscii(u"$%(+0123456789[\\{", n) ||
               (n >= 0x20000 && n <= 0x3FFFF) || (n > 0xFFFF && IsBreakableBeforeAfterInfix(n));
    }
    return true;
  }

  // A digit of any script before PIndex, past up to 8 of , . / : ;
  bool DigitBefore(int32_t PIndex) const {
    int32_t j = PIndex - 1;
    for (int k = 0; j >= 0 && k < kMaxDigitLookBack && InAscii(u",./:;", At(j)); ++k) --j;
    return j >= 0 && IsDigitAnyScript(At(j));
  }

  // The dash rule: a break before the dash at i.
  bool DashBreaksBefore(int32_t i) const {
    if (i == 0 || At(i - 1) == 0x200D) return false;
    int32_t where = -1;
    const char32_t p = PrevBase(i, &where);
    if (p == 0 || p <= 0x20 || IsControl(p) || IsOpeningForDash(p)) return false;
    if (IsHyphenLike(p)) return PairAllows(p, CodePoint(i), where > 0 ? CodePoint(where - 1) : 0, where);
    return true;
  }

  static bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

  // Rule 7: before '(', '[' or '{' at i.
  bool OpeningRule(int32_t i) const {
    if (i == 0) return false;
    const char32_t p = PrevBase(i);
    if (p == 0xA2 || p == 0xA3 || p == 0xA4 || p == 0xA5 || p == 0xB0 || p == 0xB1) return true;
    return IsCurrencyOrPerMille(p) && !NumberAt(i + 1);
  }

  // Rule 7: before an initial quotation mark at i.
  bool QuotationRule(int32_t i) const {
    if (i == 0) return false;
    const char32_t c = CodePoint(i);
    if (!IsInitialQuote(c) || !(c == 0xAB || c > 0x2017)) return false;
    if (!IsWideClosing(PrevBase(i))) return false;
    const char32_t after = NextSignificant(SkipCluster(i + (c > 0xFFFF ? 2 : 1)));
    return after != 0 && IsEastAsianWide(after);
  }

  // Rule 8: the after-rule refuses a break between x (the cluster at i..end) and the
  // next significant character.
  bool CJKRefusesAfter(char32_t x, int32_t i, int32_t end) const {
    int32_t at = end;
    const char32_t next = NextSignificant(end, &at);
    if (next == 0 || next <= 0x20 || next > 0xFFFF) return false;
    bool refuse = false;
    if (IsNoBreakBefore(next)) {
      if (IsNumericPostfix(next))
        refuse = !IsCJKClosing(x);
      else
        refuse = !(x == 0x3000 && IsGlue(next));
    } else if (IsInitialQuote(next)) {
      const char32_t beyond = NextSignificant(SkipCluster(at + 1));
      refuse = !IsEastAsianWide(x) || !(beyond != 0 && IsEastAsianWide(beyond));
    }
    if (refuse && x == 0x3000 && next != 0x3000) refuse = !IdeographicSpaceLifts(i, next);
    return refuse;
  }

  bool IdeographicSpaceLifts(int32_t i, char32_t next) const {
    int32_t r = i;
    while (r > 0 && At(r - 1) == 0x3000) --r;
    if (r > 0 && At(r - 1) == 0x200B) return true;
    int32_t b = r;
    while (b > 0 && (At(b - 1) == u' ' || At(b - 1) == u'\t')) --b;
    if (b < r && b > 0 && At(b - 1) == 0x3000) return true;
    const bool open = b == 0 || At(b - 1) == u'\n' || At(b - 1) == u'\r' || (b < r && At(b - 1) != 0x3000);
    const bool hebrewOrArabic = next == 0x05BE || next == 0x05C6 || next == 0x060D || next == 0x061B ||
                                (next >= 0x061D && next <= 0x061F) || next == 0x06D4;
    return open && hebrewOrArabic;
  }

  // Rule 8's no-break-after test of the cluster at i.
  bool NoBreakAfterCluster(char32_t c, int32_t i) const {
    if (IsNoBreakAfterChar(c)) return true;
    if (!IsFinalQuote(c)) return false;
    const char32_t prev = PrevBase(i);
    return !(i > 0 && Continues(i) > 0) && !(prev != 0 && IsEastAsianWide(prev));
  }

  // Rule 8's no-break-before test of the cluster at i..end.
  bool NoBreakBeforeCluster(char32_t c, int32_t i, int32_t end) const {
    if (i == 0 || IsViramaOrStacker(At(i - 1))) return false;
    int32_t where = -1;
    const char32_t prev = PrevBase(i, &where);
    if (prev == 0) return false;
    const bool wide = IsEastAsianWide(c);
    if (IsFinalQuote(prev) && !wide) return true;
    if (IsWideSymbol(c) && IsHyphenLike(prev) && where > 0 && IsHebrewLetter(CodePoint(where - 1))) return true;
    const bool bracket = IsCJKOpenBracket(c);
    if (bracket && IsCurrencyOrPerMille(prev) && NumberAt(end)) return true;
    if (bracket && IsNumericPrefix(prev) && !NumberAt(end)) return false;
    return NoBreakAfterCluster(prev, where);
  }

  // --- the run kinds; each answers where its run ends ---

  int32_t Split(int32_t i, TRunMark& Run) {
    const char16_t ch = At(i);
    if (ch == u'\t') {
      int32_t j = i;
      while (At(j) == u'\t') ++j;
      Run.Flags = kTabRun;
      return j;
    }
    if (ch == u'\n' || ch == u'\r') {
      const char16_t d = At(i + 1);
      Run.Flags = kLineBreakRun;
      return (ch == u'\r' && d == u'\n') || (ch == u'\n' && d == u'\r') ? i + 2 : i + 1;
    }
    if (ch == u' ' || ch == 0xA0) {
      int32_t j = i;
      while (At(j) == ch) ++j;
      Run.Flags = ch == u' ' ? kSpaceRun : kNoBreakSpaceRun;
      return j;
    }
    if (InAscii(u"/!%,-?", ch) || ch == 0xAD) return BreakingPunct(i, Run);
    if ((ch >= 33 && ch <= 47) || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 126))
      return OtherPunct(i, Run);
    if (IsAsciiDigit(ch)) return Number(i, Run);
    const char32_t cp = CodePoint(i);
    if (IsCJK(cp) || (HangulBreak && (IsHangul(cp) || IsWideSymbol(cp)))) return EastAsian(i, cp, Run);
    return Word(i, Run);
  }

  int32_t BreakingPunct(int32_t i, TRunMark& Run) {
    const char16_t ch = At(i);
    int32_t j = i + 1;
    bool before = ch == u'/';
    bool after = !before;
    if ((ch == u',' || ch == u'-') && IsAsciiDigit(At(j))) {
      Run.Bidi = bdWeakLRT;
      after = false;
      before = !(i == 0 || IsAsciiDigit(At(i - 1)));
    }
    switch (ch) {
      case u'!':
      case u'%':
      case u',':
      case u'?':
        after = after && AllowAfterPunct(ch, PunctNext(ch, i));
        if (ch == u',') before = false;
        break;
      case u'-':
        before = false;
        after = HyphenBreaksAfter(i, false);
        break;
      case u'/': {
        before = false;
        const char32_t next = CodePoint(j);
        after = next >= 0x80 && IsLetter(next) && !(next >= 0x590 && next <= 0x5FF);
        break;
      }
      default:  // the soft hyphen
        after = after && MayFollowHyphenationPoint(CodePoint(j));
        break;
    }
    Run.Flags.Set(trfBreakBefore, before);
    Run.Flags.Set(trfBreakAfter, after);
    return ch == 0xAD ? j : SkipCluster(j);
  }

  int32_t OtherPunct(int32_t i, TRunMark& Run) {
    int32_t j = i + 1;
    while (j < n) {
      const char16_t c = At(j);
      const char16_t p = At(j - 1);
      if (IsAsciiDigit(c)) break;
      const bool continues =
          (c < 0x40 && c != u'\t' && c != u'\n' && c != u'\r' && c != u' ') || InAscii(u"[\\]^_{|}~`", c);
      if (!continues) break;
      if ((InAscii(u"!\"#%&)*+,.:;=>\\]|}~", p) && InAscii(u"(<[{", c)) ||
          (p == u'-' && (c >= 0x100 || !InAscii(u"!$),./:;?]}", c))) ||
          (p == u'?' && c > 0x20 && AllowAfterPunct(u'?', c))) {
        Run.Flags.Include(trfBreakAfter);
        return j;
      }
      ++j;
    }
    j = SkipCluster(j);
    const int32_t length = j - i;
    const char16_t last = At(j - 1);
    const char32_t next = CodePoint(j);
    if (length > 1 && last == u'-' && j < n) Run.Flags.Set(trfBreakAfter, HyphenBreaksAfter(j - 1, true));
    if (length >= 2 && InAscii(u"!%,?", last) && next > 0x20 && AllowAfterPunct(last, next))
      Run.Flags.Include(trfBreakAfter);
    if (last == u'|' && j < n && (IsGlue(next) || (next >= 0x80 && !IsNoBreakChar(next))))
      Run.Flags.Include(trfBreakAfter);
    if (InAscii(u"([{", At(i)) && OpeningRule(i)) Run.Flags.Include(trfBreakBefore);
    return j;
  }

  int32_t Number(int32_t i, TRunMark& Run) {
    Run.Bidi = bdWeakLRT;
    int32_t j = i + 1;
    while (j < n) {
      const char16_t c = At(j);
      if (IsAlphanumeric(c)) {
        ++j;
      } else if ((c == u',' || c == u'.' || c == u'/') && IsAlphanumeric(At(j - 1)) && IsAlphanumeric(At(j + 1))) {
        ++j;
      } else if (const int32_t k = Continues(j); k > 0) {
        j += k;
      } else if (HtCharBidi(c) == bdLTR) {
        ++j;
      } else {
        break;
      }
    }
    return j;
  }

  int32_t EastAsian(int32_t i, char32_t cp, TRunMark& Run) {
    const int32_t end = SkipCluster(i + (cp > 0xFFFF ? 2 : 1));
    const bool hangul = HangulBreak && IsHangul(cp);
    const bool wideSymbol = !IsCJK(cp) && !hangul;
    Run.Bidi = wideSymbol ? HtCharBidi(At(i)) : bdLTR;
    const bool nb = IsNoBreakBefore(cp) && (i == 0 || At(i - 1) != 0x200B);
    const bool na = CJKRefusesAfter(cp, i, end);
    static constexpr std::u16string_view kOpening = u"([{\u2018\u201C";
    static constexpr std::u16string_view kCJKOpening = u"\u2018\u201C\u300C\u300E\u3008\u300A\u3010\u3014\uFF08\uFF3B";
    static constexpr std::u16string_view kCJKClosing = u"\u2019\u201D\uFF01\uFF09\uFF0C\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D";
    bool before, after;
    if (hangul) {
      const char16_t prev = At(i - 1);
      before = !nb && (i == 0 || (kOpening.find(prev) == kOpening.npos && kCJKOpening.find(prev) == kCJKOpening.npos));
      after = !na && (end >= n || kCJKClosing.find(At(end)) == kCJKClosing.npos);
    } else {
      before = !nb;
      after = !na && !(cp < 0x10000 && kOpening.find(static_cast<char16_t>(cp)) != kOpening.npos);
    }
    if (NoBreakAfterCluster(cp, i) && !(end - i > 1 && IsViramaOrStacker(At(end - 1)))) after = false;
    if (NoBreakBeforeCluster(cp, i, end)) before = false;
    if (wideSymbol) {
      if (i == 0) before = false;
      if (NextSignificant(end) == 0) after = false;
    }
    Run.Flags.Set(trfBreakBefore, before);
    Run.Flags.Set(trfBreakAfter, after);
    return end;
  }

  int32_t Word(int32_t i, TRunMark& Run) {
    const char16_t first = At(i);
    THtTextRunBidi bidi = HtCharBidi(first);
    bool neutral = false;
    if (bidi == bdNeutral && HtIsNeutralRange(first)) {
      bidi = bdLTR;
      neutral = true;
    }
    Run.Bidi = bidi;
    if (i > 0 && IsDash(first) && DashBreaksBefore(i)) Run.Flags.Include(trfBreakBefore);
    int32_t j = i + 1;
    while (j < n) {
      const char16_t c = At(j);
      const char16_t p = At(j - 1);
      // The common case first: an ASCII letter after an ASCII character in a
      // left-to-right word, where none of the rules below can apply.
      if (bidi == bdLTR && p < 0x80 && p != u'|' && IsAsciiLetter(c)) {
        // So is each ASCII letter after it.
        for (++j; j < n && IsAsciiLetter(s[static_cast<size_t>(j)]);) ++j;
        neutral = false;
        continue;
      }
      // a. before a quotation mark or an opening bracket
      if ((c > 0xAA && QuotationRule(j)) || ((c == u'[' || c == u'{') && OpeningRule(j))) {
        Run.Flags.Include(trfBreakAfter);
        break;
      }
      // b. after non-Latin break punctuation or a dash
      if (p > 0x589 && (IsNonLatinBreakPunct(p) || IsDash(p))) {
        const int32_t marks = SkipCluster(j);
        int32_t at = marks;
        const char32_t next = NextSignificant(marks, &at);
        if (next != 0 && !(at > 0 && At(at - 1) == 0x200D) && PairAllows(p, next, j >= 2 ? At(j - 2) : 0, j - 1)) {
          Run.Flags.Include(trfBreakAfter);
          j = marks;
          break;
        }
      }
      // c. after a vertical line
      if (p == u'|' && (IsGlue(c) || (c >= 0x80 && !IsNoBreakChar(CodePoint(j)) && Continues(j) == 0))) {
        Run.Flags.Include(trfBreakAfter);
        break;
      }
      // d. before a dash that may break
      if (IsDash(c) && DashBreaksBefore(j)) break;
      // e. a character of the word
      const THtTextRunBidi cBidi = HtCharBidi(c);
      const bool eastAsian = IsCJK(c) || (HangulBreak && (IsHangul(c) || IsWideSymbol(CodePoint(j))));
      const bool joins = (!IsWordSeparator(c) && cBidi == bidi) || (IsWordJoiner(c) && bidi == bdLTR) ||
                         IsHighSurrogate(c);
      if (!eastAsian && joins) {
        ++j;
        if ((cBidi == bdLTR && !HtIsNeutralRange(c)) || IsHighSurrogate(c)) neutral = false;
      } else if (const int32_t k = Continues(j); k > 0) {
        // f. the marks, joiners and low surrogates of the cluster before
        j += k;
      } else {
        break;
      }
      // g. after a soft hyphen
      if (At(j - 1) == 0xAD) {
        // At the end of the text the next inline box's text may follow: a break is allowed.
        if (j >= n || MayFollowHyphenationPoint(CodePoint(j))) Run.Flags.Include(trfBreakAfter);
        break;
      }
    }
    if (neutral) Run.Bidi = bdNeutral;
    return j;
  }

  const String& s;
  const int32_t n;
  const bool HangulBreak;
};

}  // namespace

void THtCanvasClassInfo::SplitString(const String& s, THtTextRuns* Runs, THtTextRunClass RunClass,
                                     bool AHangulBreak) const {
  if (!Runs || s.empty()) return;
  if (!RunClass) RunClass = &THtTextRun::ClassInfo;
  TSplitter(s, AHangulBreak).Run(Runs, RunClass);
}

}  // namespace vyk
