/*
 * Decides whether a line holding elements of opposing dir needs its blocks reordered by embedding
 * level, and does that reordering. NeedsEmbeddedReorder scans the line and answers without
 * changing it. ReorderDirElements assigns levels, derives a visual order by reversal, lets
 * AnalyseLineTail and ReseatBoxEdges correct where the box marks stand, and finally writes Left
 * and NestLvl; when it returns false, no block has been changed. The character tests at the top
 * feed the run predicates, which feed both the scan and the tail analysis. Several of these look
 * past the line's last block into the blocks that follow.
 */
#include "vyk/htmldraw/text/BidiReorder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BidiRuns.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/BoxEdgePredicates.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

using View = std::u16string_view;

constexpr bool In(char32_t C, char32_t Lo, char32_t Hi) { return Lo <= C && C <= Hi; }

// Besides the ASCII digits this takes superscript, subscript, full-stop and fullwidth forms, which
// the bidi algorithm also classes as European numbers.
bool IsEuropeanDigit(char16_t C) {
  return In(C, u'0', u'9') || C == 0x00B2 || C == 0x00B3 || C == 0x00B9 || C == 0x2070 || In(C, 0x2074, 0x2079) ||
         In(C, 0x2080, 0x2089) || In(C, 0x2488, 0x249B) || In(C, 0xFF10, 0xFF19);
}

// A list of its own, separate from the table behind HtIsNumberTerminator; a change to one does not
// reach the other.
bool IsTerminator(char16_t C) {
  return C == u'#' || C == u'$' || C == u'%' || In(C, 0x2030, 0x2034) || In(C, 0x20A0, 0x20CF) ||
         In(C, 0xFF03, 0xFF05) || C == 0xFFE0 || C == 0xFFE1 || C == 0xFFE5 || C == 0xFFE6;
}

bool IsSpaceLike(char16_t C) { return In(C, 0x2000, 0x200A) || C == 0x205F; }
bool IsJoiner(char16_t C) { return C == 0x200C || C == 0x200D; }

// U+2007 is left out because the figure space does not allow a break, while the zero width space
// U+200B is included.
bool IsBreakSpace(char16_t C) {
  return C == 0x1680 || In(C, 0x2000, 0x2006) || In(C, 0x2008, 0x200B) || C == 0x205F || C == 0x3000;
}
bool IsHyphen(char16_t C) {
  return C == 0x00AD || C == 0x058A || C == 0x05BE || C == 0x2010 || C == 0x2012 || C == 0x2013 || C == 0x2027;
}
// IsHyphen without the soft hyphen U+00AD and the hyphenation point U+2027. StartsWithBreakable
// accepts those two at once and examines the surroundings of the ones listed here.
bool IsDashBreak(char16_t C) { return C == 0x058A || C == 0x05BE || C == 0x2010 || C == 0x2012 || C == 0x2013; }
bool IsNoBreakLetter(char16_t C) {
  return C == 0x02C8 || C == 0x02CC || In(C, 0x1100, 0x11FF) || In(C, 0x1B05, 0x1B33) || In(C, 0x1B45, 0x1B4C) ||
         In(C, 0x1BC0, 0x1BE5);
}
// Letters from U+2E80 on do not count, so an ideograph does not start a word in this sense. The
// zero width space is excluded although it is a break space.
bool IsWordStart(char16_t C) {
  if (C < 0x2E80 && HtIsLetter(C) && !IsNoBreakLetter(C)) return true;
  if (IsBreakSpace(C) && C != 0x200B) return true;
  return C == 0x0022 || C == 0x0027 || C == 0x00AB || C == 0x00BB || C == 0x2018 || C == 0x2019 ||
         In(C, 0x201B, 0x201D) || C == 0x201F || C == 0x2039 || C == 0x203A;
}
// Tab, line feed, form feed, carriage return and the characters of IsSegmentSeparator are missing
// on purpose of the scan in SpacesAndFormatsEnd: they stop it, as does U+2069.
bool IsFormatOrControl(char16_t C) {
  return In(C, 0x0001, 0x0008) || In(C, 0x000E, 0x001B) || In(C, 0x007F, 0x0084) || In(C, 0x0086, 0x009F) ||
         C == 0x00AD || C == 0x180E || C == 0x200C || C == 0x200D || In(C, 0x202A, 0x202E) ||
         In(C, 0x2060, 0x2065) || In(C, 0x206A, 0x206F) || In(C, 0xFDD0, 0xFDEF) || C == 0xFEFF ||
         In(C, 0xFFF0, 0xFFF8) || C == 0xFFFE || C == 0xFFFF;
}
// The last test matches the final two code points of each supplementary plane, such as 0x1FFFE and
// 0x1FFFF, which are noncharacters.
bool IsIgnorableSupplementary(char32_t C) {
  return In(C, 0x1BCA0, 0x1BCA3) || In(C, 0x1D173, 0x1D17A) || In(C, 0xE0000, 0xE00FF) || In(C, 0xE01F0, 0xE0FFF) ||
         (C > 0xFFFF && (C & 0xFFFE) == 0xFFFE);
}
bool IsSegmentSeparator(char16_t C) { return C == 0x000B || In(C, 0x001C, 0x001F) || C == 0x0085; }

// Length of the ignorable supplementary pair at S[I] (2), else 0.
size_t IgnorablePairAt(View S, size_t I) {
  // A lone surrogate, or a high one at the end of the text, gives 0 and so counts as ordinary
  // content.
  if (I + 1 >= S.size() || !In(S[I], 0xD800, 0xDBFF) || !In(S[I + 1], 0xDC00, 0xDFFF)) return 0;
  // Example: D834 DD73 gives 0x10000 + (0x34 << 10) + 0x173 = 0x1D173, which is ignorable.
  const char32_t cp = 0x10000 + ((char32_t(S[I]) - 0xD800) << 10) + (char32_t(S[I + 1]) - 0xDC00);
  return IsIgnorableSupplementary(cp) ? 2 : 0;
}

bool Hidden(const THtLineBlock* B) { return B->Flags.Contains(trfHidden); }
bool BlockLevel(const THtLineBlock* B) { return B->Flags.Contains(trfBlock) && B->InFlow(); }
// Blocks that the neighbour searches step over because they show no content of their own in the
// line.
bool Passed(const THtLineBlock* B) { return Hidden(B) || !B->InFlow() || B->IsInlineMarker(); }
bool CollapsibleBlank(const THtLineBlock* B) { return B->IsBlankSpace() && B->Flags.Contains(trfCollapsible); }
bool IsTab(const THtLineBlock* B) { return B->Flags.Contains(trfTab); }

// Counts E itself, so a root has depth 1 and null has 0. ReseatBoxEdges sorts by this to keep
// boxes nested.
int32_t Depth(TElement* E) {
  int32_t n = 0;
  for (THtNode* p = E; p; p = p->Parent()) ++n;
  return n;
}

// The width the text element's font gives its break character C (hyphens as "-").
float BreakCharWidth(const THtLineBlock* B, char16_t C) {
  TTextElement* t = HtAsTextElement(B->E);
  // Without a font or a measuring class the width is 0, so the fit test in AnalyseLineTail then
  // judges by the widths of the blocks alone.
  if (!t || !t->Font) return 0;
  THtCanvasClass meter = t->MeasuringClass();
  if (!meter) return 0;
  const float scale = t->Document ? t->Document->ScaleFactor() : 1;
  const auto width = [&](char16_t Ch) {
    const String s(1, Ch);
    return meter->MeasureString(s, t->Font, t->TextStyle, scale, 1, 1);
  };
  if (C == 0x00AD || C == 0x2010 || C == 0x2011) return width(u'-');
  // A figure dash is as wide as a digit, hence the measurement of a zero.
  if (C == 0x2012) return width(u'0');
  if (C == 0x2027) return 0.75f * width(u'-');
  return width(C);
}

}  // namespace

// --- block predicates

bool HasEuropeanDigit(const THtLineBlock* B) {
  const View s = RunChars(B);
  return std::any_of(s.begin(), s.end(), IsEuropeanDigit);
}

bool StartsWithTerminator(const THtLineBlock* B) {
  const View s = RunChars(B);
  return !s.empty() && IsTerminator(s.front());
}

bool IsIgnorableRun(const THtLineBlock* B, bool SpacesToo) {
  const View s = RunChars(B);
  // A block without readable text is not ignorable. Without this check the loop would accept it
  // for want of a character to object to.
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!HtIsIgnorableChar(c) && !IsJoiner(c) && !(SpacesToo && IsSpaceLike(c))) return false;
  return true;
}

bool IsSpaceLikeRun(const THtLineBlock* B) {
  const View s = RunChars(B);
  if (s.empty()) return false;
  // Three characters that may pass as ignorable elsewhere are refused here, so a run containing
  // one of them is content and not line-end space.
  for (char16_t c : s)
    if (!IsSpaceLike(c) && !IsJoiner(c) && !(HtIsIgnorableChar(c) && c != 0x034F && c != 0x17B4 && c != 0x17B5))
      return false;
  return true;
}

bool IsLineEndNeutral(const THtLineBlock* B) {
  return B->IsBlankSpace() || B->IsEmptyWbr() || !B->InFlow() || B->IsLineBreak() || B->IsInlineMarker() ||
         IsSpaceLikeRun(B);
}

// The walk starts at the block's own element, so a mark counts as lying within the element it
// belongs to.
bool LiesWithin(const THtLineBlock* B, TElement* E) {
  if (!E) return false;
  for (THtNode* p = B->E; p; p = p->Parent())
    if (p == E) return true;
  return false;
}

// The attribute alone is not enough: a style can override it, so the computed direction has to
// agree.
bool IsDirRtlElement(TElement* E) {
  return E && CSSLowerText(E->GetAttribute(u"dir")) == u"rtl" && IsRtlElement(E);
}

bool DeclaresNormalUnicodeBidi(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  // Looks at the element's local declaration and at its first token only; an inherited or computed
  // value does not count.
  PCSSValue v = s ? s->LocalProp(cspUnicodeBidi) : nullptr;
  return v && !v->Tokens.empty() && CSSLowerText(v->Tokens.front().Name.view()) == u"normal";
}

// --- NeedsEmbeddedReorder

namespace {

// State of a stretch of neighbouring in-flow blocks with the same outermost opposing element G,
// null for text outside any. FirstStrong need not have a strong direction: it is the first block
// that is no mark, space, line break or ignorable run. LastSolid is the last non-mark block that
// is neither ignorable nor space-like.
struct TEmbedGroup {
  TElement* G = nullptr;
  THtLineBlock* FirstIn = nullptr;
  THtLineBlock* LastIn = nullptr;
  THtLineBlock* FirstStrong = nullptr;
  THtLineBlock* LastStrong = nullptr;
  THtLineBlock* LastSolid = nullptr;
  bool SeenLtr = false;
};

class TEmbedCheck {
 public:
  TEmbedCheck(TElement* Owner) : FOwner(Owner), FBase(IsRtlElement(Owner) ? bdRTL : bdLTR) {}

  // The answer depends only on where the upward walk starts, and the runs of a line
  // come from few elements: the last walk is kept.
  TElement* Opposing(const THtLineBlock* B) const {
    // Has to match the starting point of OutermostOpposingDirElement, which begins at the parent
    // for marks; otherwise the kept result would be returned for the wrong element.
    const TElement* start = B->E && B->IsInlineMarker() ? B->E->GetParent() : B->E;
    if (FWalked && start == FLastStart) return FLastFound;
    FLastStart = start;
    FLastFound = OutermostOpposingDirElement(B, FOwner, FBase);
    FWalked = true;
    return FLastFound;
  }

  // A neutral edge block that is no atomic box, in a group that asks for resolution.
  bool NeutralEdge(THtLineBlock* B, TElement* G, bool Normal) const {
    if (B->Bidi != bdNeutral || IsBidiObjectRun(B)) return false;
    // If G declares unicode-bidi normal, an element between the block and G must ask for the
    // resolution instead: one with dir rtl that does not declare normal itself.
    if (!Normal) return true;
    for (TElement* e = B->E; e && e != G; e = e->GetParent())
      if (HasOpposingDirAttr(e, FBase) && IsDirRtlElement(e) && !DeclaresNormalUnicodeBidi(e)) return true;
    return false;
  }

  // The nearest shown in-flow block that is no inline mark, before or after B.
  bool NeighbourInGroup(const THtLineBlock* B, bool Forward, TElement* G) const {
    // The search is not limited to the line, which is how Close learns that a group continues on
    // the line before or after.
    for (const THtLineBlock* n = Forward ? B->NextBlock() : B->PreviousBlock(); n;
         n = Forward ? n->NextBlock() : n->PreviousBlock())
      if (!Passed(n)) return Opposing(n) == G;
    return false;
  }

  // Returns false when the line must not be reordered, whatever the other groups say; Need is only
  // ever set, never cleared. At an edge where the group goes on beyond the line's stretch, a
  // neutral or object block cannot be settled from here and refuses the line. At a real edge of
  // the group, a neutral block is the reason to reorder.
  bool Close(const TEmbedGroup& Group, bool& Need) const {
    if (!Group.G || !Group.FirstIn || !Group.FirstStrong) return true;
    const bool normal = DeclaresNormalUnicodeBidi(Group.G);
    if (NeighbourInGroup(Group.FirstIn, false, Group.G)) {
      if (Group.FirstStrong->Bidi == bdNeutral || IsBidiObjectRun(Group.FirstStrong)) return false;
    } else if (NeutralEdge(Group.FirstStrong, Group.G, normal)) {
      Need = true;
    }
    if (NeighbourInGroup(Group.LastIn, true, Group.G)) {
      if (Group.LastSolid && (Group.LastSolid->Bidi == bdNeutral || IsBidiObjectRun(Group.LastSolid))) return false;
    } else if (Group.LastSolid && NeutralEdge(Group.LastSolid, Group.G, normal)) {
      Need = true;
    }
    return true;
  }

 private:
  TElement* FOwner;
  THtTextRunBidi FBase;
  mutable const TElement* FLastStart = nullptr;
  mutable TElement* FLastFound = nullptr;
  mutable bool FWalked = false;
};

}  // namespace

bool NeedsEmbeddedReorder(TElement* Owner, THtLineBlock* First, THtLineBlock* Last) {
  if (!First || !Last) return false;
  TEmbedCheck check(Owner);
  // Only a group of runs inside an opposing element can ask for the reorder: a line
  // with none needs no closer look.
  for (THtLineBlock* b = First;; b = b->NextBlock()) {
    if (!b || IsTab(b) || BlockLevel(b)) return false;
    if (b->InFlow() && check.Opposing(b)) break;
    if (b == Last) return false;
  }
  bool need = false, prevWeak = false, started = false;
  TEmbedGroup group;
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    if (IsTab(b) || BlockLevel(b)) return false;
    if (b->InFlow()) {
      TElement* g = check.Opposing(b);
      if (!started || g != group.G) {
        if (started && !check.Close(group, need)) return false;
        group = TEmbedGroup{};
        group.G = g;
        started = true;
        // Only groups with dir rtl are handled. Elements opposing a right-to-left owner have dir
        // ltr, so such an owner gets false here.
        if (g && !IsDirRtlElement(g)) return false;
      }
      // Whether the run is ignorable matters inside a group, and outside one only when
      // it would change prevWeak.
      const bool weak = b->Bidi == bdWeakLRT;
      const bool ignorable =
          (group.G || (!b->IsInlineMarker() && weak != prevWeak)) && IsIgnorableRun(b, false);
      if (group.G) {
        // A neutral run with digits would need resolving inside the run, but runs move whole, so
        // the line is refused.
        if (ResolveBidiScope(b) || (b->Bidi == bdNeutral && HasEuropeanDigit(b))) return false;
        if (!ignorable) {
          // Within a group a number is accepted only after a left-to-right run, and a run that
          // follows a number must not begin with a terminator such as "%", which would attach to
          // the number.
          if (b->Bidi == bdLTR)
            group.SeenLtr = true;
          else if (b->Bidi == bdWeakLRT && !group.SeenLtr)
            return false;
          else if (b->Bidi != bdWeakLRT && prevWeak && StartsWithTerminator(b))
            return false;
        }
        if (!b->IsInlineMarker()) {
          if (!group.FirstIn) group.FirstIn = b;
          group.LastIn = b;
          if (!b->Flags.Contains(trfSpace) && !b->IsLineBreak() && !ignorable) {
            if (!group.FirstStrong) group.FirstStrong = b;
            group.LastStrong = b;
          }
          if (!IsIgnorableRun(b, true)) group.LastSolid = b;
        }
      }
      // Marks and ignorable runs leave prevWeak as it was, so a number and the text after it count
      // as adjacent across them. It also carries over from one group to the next.
      if (!b->IsInlineMarker() && !ignorable) prevWeak = weak;
    }
    if (b == Last) break;
  }
  // The loop closes a group when the next one starts, so the last one is closed here.
  if (started && !check.Close(group, need)) return false;
  return need;
}

// --- ReorderDirElements

bool ReorderDirElements(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL, float Avail) {
  // Levels are counted from the owner's direction, so a line resolved to the other direction is
  // not handled.
  if (!First || !Last || IsRtlElement(Owner) != LineRTL) return false;
  const THtTextRunBidi base = IsRtlElement(Owner) ? bdRTL : bdLTR;
  std::vector<THtLineBlock*> items;
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    if (IsTab(b) || BlockLevel(b)) return false;
    if (b->InFlow()) items.push_back(b);
    if (b == Last) break;
  }
  const int32_t n = int32_t(items.size());
  std::vector<TElement*> opp(size_t(n), nullptr);
  bool anyOpp = false;
  for (int32_t p = 0; p < n; ++p) {
    opp[size_t(p)] = OutermostOpposingDirElement(items[size_t(p)], Owner, base);
    anyOpp = anyOpp || opp[size_t(p)];
  }
  if (n < 2 || !anyOpp) return false;
  // Items from c on form the tail of spaces, breaks and marks. They keep the paragraph level and
  // so stay at the line's end.
  int32_t c = n;
  while (c > 0 && IsLineEndNeutral(items[size_t(c - 1)])) --c;
  for (int32_t p = 0; p < c; ++p)
    if (items[size_t(p)]->LogicalWidth < 0) return false;

  // Embedding levels.
  const int32_t l0 = base == bdRTL ? 1 : 0;
  // With a left-to-right owner the levels are 0 for plain text, 1 inside an opposing element and 2
  // for left-to-right runs inside it; a right-to-left owner has 1, 2 and 3. Numbers in an opposing
  // element are not strong and get the middle level.
  const THtTextRunBidi opposite = OppositeDir(base);
  std::vector<int32_t> level(size_t(n), l0);
  bool nested = false;
  for (int32_t p = 0; p < c; ++p) {
    const THtTextRunBidi d = items[size_t(p)]->Bidi;
    const bool strong = d == bdLTR || d == bdRTL;
    if (opp[size_t(p)]) {
      level[size_t(p)] = strong && d != opposite ? l0 + 2 : l0 + 1;
      nested = nested || level[size_t(p)] == l0 + 2;
    } else if (d == bdRTL && base == bdLTR && items[size_t(p)]->NumberInRtl) {
      level[size_t(p)] = l0 + 2;
    } else {
      level[size_t(p)] = strong && d != base ? l0 + 1 : l0;
    }
  }
  // Without a run of the base direction inside an opposing element there is no second nesting
  // step, and the line is left as it is.
  if (!nested) return false;

  // Inline marks inside opposing elements take the level of the content they open or close.
  const auto isMark = [&](int32_t I) { return items[size_t(I)]->IsInlineMarker(); };
  const auto nextContent = [&](int32_t I) {
    while (I < n && isMark(I)) ++I;
    return I;
  };
  const auto prevContent = [&](int32_t J) {
    while (J >= 0 && isMark(J)) --J;
    return J;
  };
  std::vector<bool> seated(size_t(n), false);
  for (int32_t j = 0; j < n; ++j) {
    THtLineBlock* m = items[size_t(j)];
    if (!m->IsInlineMarker() || !m->E || !opp[size_t(j)]) continue;
    // A start mark looks forward and an end mark backward for content. If that content belongs to
    // the mark's element, the mark is seated, which lets ReseatBoxEdges move it. A mark of an
    // empty box merely borrows the level of what follows and stays an ordinary item.
    const int32_t k = m->Flags.Contains(trfInlineStart) ? nextContent(j + 1) : prevContent(j - 1);
    if (k >= 0 && k < n && LiesWithin(items[size_t(k)], m->E)) {
      level[size_t(j)] = level[size_t(k)];
      seated[size_t(j)] = true;
    } else if (nextContent(j + 1) < n) {
      level[size_t(j)] = level[size_t(nextContent(j + 1))];
    }
  }
  int32_t maxLevel = 0, minOdd = INT_MAX;
  for (int32_t l : level) {
    maxLevel = std::max(maxLevel, l);
    if (l & 1) minOdd = std::min(minOdd, l);
  }
  if (minOdd == INT_MAX) return false;

  // UAX #9 rule L2.
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
  // Reverses stretches of at least level lev, from the highest level down to the lowest odd one.
  // Levels 0 1 2 2 1 0 give 0 1 3 2 4 5 after level 2 and 0 4 2 3 1 5 after level 1: the two inner
  // runs are reversed twice and read in their own direction again.
  for (int32_t lev = maxLevel; lev >= minOdd; --lev)
    for (int32_t i = 0; i < n;) {
      if (level[size_t(order[size_t(i)])] < lev) {
        ++i;
        continue;
      }
      int32_t j = i;
      while (j < n && level[size_t(order[size_t(j)])] >= lev) ++j;
      std::reverse(order.begin() + i, order.begin() + j);
      i = j;
    }

  // Runs before the positions are computed, because ReseatBoxEdges still changes the order in
  // place.
  const TLineTail tail = AnalyseLineTail(items, c, Last, Owner, base, Avail);
  ReseatBoxEdges(items, c, seated, tail, order);

  std::vector<float> pos(static_cast<size_t>(n));
  if (!LineRTL) {
    float x = items.front()->Left;
    for (THtLineBlock* b : items) x = std::min(x, b->Left);
    for (int32_t slot = 0; slot < n; ++slot) {
      const int32_t p = order[size_t(slot)];
      pos[size_t(p)] = x;
      x += items[size_t(p)]->LogicalWidth;
    }
  } else {
    // In a right-to-left line Left is the edge from which a block extends leftwards, so the pen
    // starts at the largest Left and moves down. With 100 and widths of 30 and 20 from the right,
    // the blocks get 100 and 70.
    float x = items.front()->Left;
    for (THtLineBlock* b : items) x = std::max(x, b->Left);
    for (int32_t slot = n; slot-- > 0;) {
      const int32_t p = order[size_t(slot)];
      pos[size_t(p)] = x;
      x -= items[size_t(p)]->LogicalWidth;
    }
  }
  bool moved = false;
  for (int32_t p = 0; p < n; ++p) moved = moved || std::fabs(pos[size_t(p)] - items[size_t(p)]->Left) > 0.01f;
  if (!moved) return false;
  for (int32_t p = 0; p < n; ++p) {
    items[size_t(p)]->Left = pos[size_t(p)];
    // Stored one higher than the level, so level 0 becomes 1; the largest level here is 3.
    items[size_t(p)]->NestLvl = int8_t(level[size_t(p)] + 1);
  }
  return true;
}

// --- trailing-analysis predicates

THtLineBlock* NextVisibleBlock(const THtLineBlock* B) {
  THtLineBlock* n = B ? B->NextBlock() : nullptr;
  while (n && Passed(n)) n = n->NextBlock();
  return n;
}

THtLineBlock* NextAfterLine(const THtLineBlock* B) {
  // Unlike NextVisibleBlock this stops at start marks and hidden blocks; a block-level box counts
  // as the end of the text.
  THtLineBlock* n = B ? B->NextBlock() : nullptr;
  while (n && (!n->InFlow() || n->Flags.Contains(trfInlineEnd))) n = n->NextBlock();
  return n && BlockLevel(n) ? nullptr : n;
}

bool ZwspFollows(const THtLineBlock* B) {
  const View s = RunChars(B);
  // With two or more characters the run answers by itself. A single character depends on the next
  // visible block, where the end of the text, a break, a wbr or a collapsible blank counts like a
  // zero width space.
  if (s.size() >= 2) return s[1] == 0x200B;
  if (s.size() != 1) return false;
  const THtLineBlock* n = NextVisibleBlock(B);
  if (!n || BlockLevel(n) || n->IsLineBreak() || CollapsibleBlank(n) || n->IsEmptyWbr()) return true;
  const View t = RunChars(n);
  return !t.empty() && t.front() == 0x200B;
}

bool AfterContextStart(const THtLineBlock* B) {
  for (const THtLineBlock* p = B ? B->PreviousBlock() : nullptr; p && Passed(p); p = p->PreviousBlock())
    if (p->IsInlineMarker() && IsBidiContextElement(p->E)) return true;
  return false;
}

bool NextStartsWord(const THtLineBlock* B) {
  if (!HtAsTextElement(B->E)) return true;
  // A run of one character takes its successor from the next visible block. Where the text cannot
  // be read the answer is true, which makes StartsWithBreakable less ready to report a break.
  if (B->Count >= 2) {
    const View s = RunChars(B);
    return s.size() < 2 || IsWordStart(s[1]);
  }
  const THtLineBlock* n = NextVisibleBlock(B);
  if (!n) return true;
  if (n->IsText()) {
    if (!HtAsTextElement(n->E)) return true;
    const View t = RunChars(n);
    return t.empty() || IsWordStart(t.front());
  }
  return false;
}

bool StartsWithBreakable(const THtLineBlock* B) {
  if (!B || B->IsEmptyWbr()) return false;
  const View s = RunChars(B);
  if (s.empty()) return false;
  const char16_t c = s.front();
  if (IsBreakSpace(c)) return true;
  if (c == 0x2011) return ZwspFollows(B);
  if (!IsHyphen(c)) return false;
  // Example: a hyphen followed by a Latin letter gives no break by itself, while one followed by
  // an ideograph does, since NextStartsWord is false for it.
  return !IsDashBreak(c) || ZwspFollows(B) || AfterContextStart(B) || !NextStartsWord(B);
}

namespace {

// Where the break spaces, format and control characters and ignorable pairs at the
// start of S end.
size_t SpacesAndFormatsEnd(View S) {
  size_t i = 0;
  while (i < S.size()) {
    if (IsBreakSpace(S[i]) || IsFormatOrControl(S[i]))
      ++i;
    else if (const size_t pair = IgnorablePairAt(S, i))
      i += pair;
    else
      break;
  }
  return i;
}

}  // namespace

bool IsSpaceOrFormatRun(const THtLineBlock* B) {
  const View s = RunChars(B);
  return !s.empty() && SpacesAndFormatsEnd(s) == s.size();
}

bool HasParagraphSeparator(const THtLineBlock* B) {
  const View s = RunChars(B);
  const size_t at = SpacesAndFormatsEnd(s);
  // Only the first character after the leading spaces and formats is tested, so a separator behind
  // other text is not reported.
  return at < s.size() && (s[at] == 0x2069 || IsSegmentSeparator(s[at]));
}

bool LiesInside(TElement* E, const THtLineBlock* B) { return E && B && LiesWithin(B, E); }

int32_t BidiContextCount(const THtLineBlock* B, TElement* Owner, TElement*& Innermost) {
  Innermost = nullptr;
  int32_t n = 0;
  TElement* start = B->IsInlineMarker() && B->E ? B->E->GetParent() : B->E;
  // Owner itself is not counted. Innermost stays null when the count is 0.
  for (TElement* e = start; e && e != Owner; e = e->GetParent()) {
    if (e->IsText() || !IsBidiContextElement(e)) continue;
    if (!Innermost) Innermost = e;
    ++n;
  }
  return n;
}

// --- AnalyseLineTail

TLineTail AnalyseLineTail(std::span<THtLineBlock* const> Items, int32_t C, THtLineBlock* Last, TElement* Owner,
                          THtTextRunBidi Base, float Avail) {
  const int32_t n = int32_t(Items.size());
  TLineTail t;
  t.KeepTail.assign(size_t(n), false);
  t.Stretch.assign(size_t(n), false);
  t.ContinuesAfter.assign(size_t(n), false);
  const auto startIndex = [&](TElement* E) {
    for (int32_t i = 0; i < n; ++i)
      if (Items[size_t(i)]->E == E && Items[size_t(i)]->Flags.Contains(trfInlineStart)) return i;
    return -1;
  };
  bool mismatch = false;
  TElement* outputStart = nullptr;
  // Follows the marks and collapsible blanks directly after the line. An end mark found here whose
  // start mark is on the line means the box closes just past it; differing widths of the two marks
  // set mismatch.
  for (THtLineBlock* b = Last ? Last->NextBlock() : nullptr; b && (Passed(b) || CollapsibleBlank(b));
       b = b->NextBlock()) {
    if (b->Flags.Contains(trfInlineEnd) && b->E) {
      const int32_t s = startIndex(b->E);
      if (s >= 0) {
        t.ContinuesAfter[size_t(s)] = true;
        if (std::fabs(Items[size_t(s)]->LogicalWidth - b->LogicalWidth) > 0.01f) mismatch = true;
      }
    }
    if (!outputStart && b->Flags.Contains(trfInlineStart) && IsBidiContextElement(b->E)) outputStart = b->E;
  }
  for (int32_t p = C; p < n && !mismatch; ++p) {
    if (!Items[size_t(p)]->IsEmptyWbr()) continue;
    for (int32_t s = 0; s < n; ++s) {
      THtLineBlock* m = Items[size_t(s)];
      if (m->Flags.Contains(trfInlineStart) && IsRtlElement(m->E) && !IsRtlSymmetric(m->E) && LiesWithin(Items[size_t(p)], m->E))
        mismatch = true;
    }
  }

  THtLineBlock* next = NextAfterLine(Last);
  THtLineBlock* following = next;
  while (following && Passed(following)) following = following->NextBlock();
  bool hasBreak = false;
  for (int32_t p = C; p < n; ++p) hasBreak = hasBreak || Items[size_t(p)]->IsLineBreak();
  const bool continues = next && !hasBreak;

  // An Avail of 0 or less means no limit. Otherwise the line, the marks up to F and F's first
  // character must fit: with Avail 100, blocks of 95 and a hyphen of 5 still do.
  const auto fitsAfterWbr = [&](const THtLineBlock* F) {
    if (Avail <= 0 || !F || !F->IsText()) return true;
    float sum = 0;
    for (THtLineBlock* b : Items) sum += std::fabs(b->LogicalWidth);
    for (THtLineBlock* b = Last->NextBlock(); b && b != F; b = b->NextBlock())
      if (b->IsInlineMarker()) sum += std::fabs(b->LogicalWidth);
    const View s = RunChars(F);
    return Avail + 0.01f >= sum + (s.empty() ? 0 : BreakCharWidth(F, s.front()));
  };
  const bool wbrBreak = continues && following &&
                        (following->IsEmptyWbr() || (StartsWithBreakable(following) && fitsAfterWbr(following)));
  // The first text after the line that is more than spaces and formats; null when the paragraph or
  // a separated segment ends before it.
  THtLineBlock* after = following;
  while (after && (Passed(after) || IsSpaceOrFormatRun(after))) after = after->NextBlock();
  if (after && (BlockLevel(after) || HasParagraphSeparator(after))) after = nullptr;

  // The tail from C on: may a trailing box grow over p?
  const auto tailFits = [&](int32_t P) {
    if (Avail <= 0) return true;
    for (int32_t i = C; i < P; ++i)
      if (CollapsibleBlank(Items[size_t(i)])) return true;
    // Adds up positive widths in order and tests the sum at the end marks of boxes around P, so a
    // box may grow over P only if it closes within Avail. Collapsible blanks of the tail do not
    // count.
    float sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      THtLineBlock* b = Items[size_t(i)];
      if (!(i >= C && CollapsibleBlank(b)) && b->LogicalWidth > 0) sum += b->LogicalWidth;
      if (i > P && b->Flags.Contains(trfInlineEnd) && b->LogicalWidth > 0 && LiesWithin(Items[size_t(P)], b->E) &&
          sum > Avail + 0.01f)
        return false;
    }
    return true;
  };

  for (int32_t p = C; p < n; ++p) {
    THtLineBlock* b = Items[size_t(p)];
    TElement* r = OutermostOpposingDirElement(b, Owner, Base);
    if (after && b->IsEmptyWbr()) {
      bool laterStop = false;
      for (int32_t i = p + 1; i < n; ++i)
        laterStop = laterStop || Items[size_t(i)]->IsLineBreak() || HasParagraphSeparator(Items[size_t(i)]);
      // A wbr keeps its place in the tail if the opposing element around it goes on after the line
      // and no break comes in between.
      t.KeepTail[size_t(p)] = !laterStop && LiesInside(r, after) && !BlockStyledBetween(b->E, r) && tailFits(p);
    }
    if (!CollapsibleBlank(b) && !b->IsEmptyWbr()) continue;
    TElement* innermost = nullptr;
    // Blanks and wbrs stretch when they lie in nested contexts of which the innermost ends here,
    // or when the line may break right after them.
    bool stretch = (BidiContextCount(b, Owner, innermost) > 1 && (!following || !LiesInside(innermost, following))) ||
                   wbrBreak;
    if (!stretch && outputStart && CollapsibleBlank(b) && r) {
      for (THtNode* e = outputStart; e && !stretch; e = e->Parent()) stretch = e == r;
    }
    for (int32_t i = p + 1; i < n && !stretch; ++i) {
      THtLineBlock* x = Items[size_t(i)];
      stretch = (x->IsEmptyWbr() && LiesInside(r, x) && !BlockStyledBetween(x->E, r) && !BlockStyledBetween(b->E, r)) ||
                (continues && StartsWithBreakable(x));
    }
    t.Stretch[size_t(p)] = stretch;
  }
  // A mismatch overrides what was decided per item, for the whole tail.
  if (mismatch)
    for (int32_t p = C; p < n; ++p) {
      t.KeepTail[size_t(p)] = false;
      t.Stretch[size_t(p)] = true;
    }
  return t;
}

// --- ReseatBoxEdges

void ReseatBoxEdges(std::span<THtLineBlock* const> Items, int32_t C, const std::vector<bool>& Seated,
                    const TLineTail& Tail, std::vector<int32_t>& Order) {
  const int32_t n = int32_t(Items.size());
  if (std::none_of(Seated.begin(), Seated.end(), [](bool s) { return s; })) return;
  struct TPair {
    TElement* E = nullptr;
    int32_t Start = -1, End = -1, Depth = 0, Lo = -1, Hi = -1;
    bool TailOnly = false;
  };
  std::vector<TPair> pairs;
  for (int32_t i = 0; i < n; ++i) {
    if (!Seated[size_t(i)]) continue;
    THtLineBlock* m = Items[size_t(i)];
    if (m->Flags.Contains(trfInlineStart)) {
      pairs.push_back({m->E, i, -1, Depth(m->E)});
      continue;
    }
    bool closed = false;
    // Searches backward so that an end mark closes the latest open pair of its element. Without
    // one the box was opened before the line and Start stays -1.
    for (size_t k = pairs.size(); k-- > 0 && !closed;)
      if (pairs[k].E == m->E && pairs[k].End < 0 && pairs[k].Start >= 0) {
        pairs[k].End = i;
        closed = true;
      }
    if (!closed) pairs.push_back({m->E, -1, i, Depth(m->E)});
  }
  // Position numbers of the items that are not seated marks, in visual order.
  std::vector<int32_t> position(size_t(n), -1);
  int32_t positions = 0;
  for (int32_t item : Order)
    if (!Seated[size_t(item)]) position[size_t(item)] = positions++;
  const auto inTail = [&](int32_t I) { return I >= C; };
  for (TPair& pr : pairs) {
    // A missing mark means the box runs on to that end of the line.
    const int32_t from = pr.Start < 0 ? 0 : pr.Start + 1, to = pr.End < 0 ? n - 1 : pr.End - 1;
    // The first pass ignores tail blanks and kept items. Only a box that has nothing else is
    // measured again with them, and it is marked TailOnly.
    for (int32_t pass = 0; pass < 2 && pr.Lo < 0; ++pass)
      for (int32_t i = from; i <= to; ++i) {
        if (position[size_t(i)] < 0) continue;
        if (pass == 0 && inTail(i) && (CollapsibleBlank(Items[size_t(i)]) || Tail.KeepTail[size_t(i)])) continue;
        const int32_t at = position[size_t(i)];
        pr.Lo = pr.Lo < 0 ? at : std::min(pr.Lo, at);
        pr.Hi = std::max(pr.Hi, at);
        pr.TailOnly = pass == 1;
      }
  }
  // A trailing box whose only content is tail white space keeps its box there.
  int32_t chosen = -1;
  for (int32_t k = 0; k < int32_t(pairs.size()); ++k) {
    const TPair& pr = pairs[size_t(k)];
    // Among the boxes that qualify, the one starting last wins.
    if (!pr.TailOnly || (chosen >= 0 && pr.Start <= pairs[size_t(chosen)].Start)) continue;
    const int32_t first = pr.Start < 0 ? 0 : pr.Start + 1;
    if (first >= n) continue;
    THtLineBlock* content = Items[size_t(first)];
    if (!IsPlainInlineChain(content->E) || Tail.Stretch[size_t(first)]) continue;
    bool blockTag = false;
    for (TElement* e = content->E ? content->E->GetParent() : nullptr; e; e = e->GetParent()) {
      if (std::none_of(pairs.begin(), pairs.end(), [&](const TPair& q) { return q.E == e; })) break;
      blockTag = blockTag || IsHtmlBlockTagInline(e);
    }
    if (blockTag) continue;
    if ((HasVisibleInlineBox(pr.E) && !IsNoBoxTag(pr.E)) ||
        (pr.End >= 0 && CollapsibleBlank(content) && IsPhrasingInline(pr.E)))
      chosen = k;
  }
  if (chosen >= 0) {
    const TPair ch = pairs[size_t(chosen)];
    for (int32_t k = 0; k < int32_t(pairs.size()); ++k) {
      TPair& pr = pairs[size_t(k)];
      if (k == chosen || pr.Lo < 0) continue;
      // Only boxes open around the chosen one are widened to keep enclosing it; those that start
      // later or end before it are skipped.
      if (pr.Start >= ch.Start || (pr.End >= 0 && pr.End <= ch.Start)) continue;
      if (pr.Start >= 0 && Tail.ContinuesAfter[size_t(pr.Start)]) continue;
      if (pr.Start >= 0 && pr.End >= 0 && IsRtlElement(pr.E) && !IsRtlSymmetric(pr.E) &&
          std::fabs(pr.E->FPaddingLeft - pr.E->FPaddingRight) > 0.01f)
        continue;
      if (pr.End < 0 && DeclaresCloneDecoration(pr.E)) continue;
      pr.Lo = std::min(pr.Lo, ch.Lo);
      pr.Hi = std::max(pr.Hi, ch.Hi);
    }
  }
  // Marks before and after each position.
  struct TMark {
    int32_t Item, Depth, Pair;
  };
  std::vector<std::vector<TMark>> before(static_cast<size_t>(positions)), behind(static_cast<size_t>(positions));
  for (int32_t k = 0; k < int32_t(pairs.size()); ++k) {
    const TPair& pr = pairs[size_t(k)];
    if (pr.Lo < 0) continue;
    const bool symmetric = IsRtlSymmetric(pr.E);
    // For boxes reported as symmetric the end mark goes to the left and the start mark to the
    // right. Example: items a, start, b, c, end, d in the order 0 4 3 2 1 5 have content positions
    // a, c, b, d, so the box spans 1 to 2. The result is 0 1 3 2 4 5, or 0 4 3 2 1 5 when
    // symmetric.
    const int32_t startMark = symmetric ? pr.End : pr.Start, endMark = symmetric ? pr.Start : pr.End;
    if (startMark >= 0) before[size_t(pr.Lo)].push_back({startMark, pr.Depth, k});
    if (endMark >= 0) behind[size_t(pr.Hi)].push_back({endMark, pr.Depth, k});
  }
  std::vector<int32_t> result;
  std::vector<int32_t> byPosition(static_cast<size_t>(positions));
  for (int32_t i = 0; i < n; ++i)
    if (position[size_t(i)] >= 0) byPosition[size_t(position[size_t(i)])] = i;
  for (int32_t at = 0; at < positions; ++at) {
    // Outer boxes open first and, below, inner ones close first, so boxes sharing an edge stay
    // nested.
    std::stable_sort(before[size_t(at)].begin(), before[size_t(at)].end(),
                     [](const TMark& A, const TMark& B) { return A.Depth < B.Depth; });
    std::stable_sort(behind[size_t(at)].begin(), behind[size_t(at)].end(),
                     [](const TMark& A, const TMark& B) { return A.Depth > B.Depth; });
    for (const TMark& m : before[size_t(at)]) result.push_back(m.Item);
    result.push_back(byPosition[size_t(at)]);
    for (const TMark& m : behind[size_t(at)]) result.push_back(m.Item);
  }
  // A pair without any content has its marks left out of result. The old order then stands, since
  // the caller needs each item exactly once.
  if (int32_t(result.size()) == n) Order = std::move(result);
}

}  // namespace vyk
