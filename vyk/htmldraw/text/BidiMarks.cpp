/*
 * Gives the start and end marks of inline elements the widths that belong on the visual sides
 * where they land once opposite-direction runs are reversed. PlaceInlineMarks rebuilds the
 * left-to-right order of a line in TVisualOrder, finds the gaps at both edges of an element's
 * content, and hands the two side widths to marks near those gaps. IsolateMarkedInlines changes
 * the Bidi of leading start marks, from which that order is computed, so it has an effect there
 * only when it runs first. Both walk the NextBlock chain from First to Last, ends included.
 */
#include "vyk/htmldraw/text/BidiMarks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// Inline, horizontal, with its two marks.
bool MarkedInline(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->Display() == dsInline && !E->HasFlag(efVertical) && E->LineBlocks.Count() >= 2;
}

THtTextRunBidi LineDir(bool LineRTL) { return LineRTL ? bdRTL : bdLTR; }

// With both marks on the line, the end mark's Bidi decides. When the end mark is not reached by
// Last, the start mark qualifies if its own width equals the side the line begins on: the right
// side in a right-to-left line, the left side otherwise.
bool StartMarkMatchesLine(THtLineBlock* B, THtLineBlock* Last, bool LineRTL) {
  TElement* e = B->E;
  if (!MarkedInline(e) || B->Flags.Contains(trfHidden) || IsRtlElement(e) != LineRTL) return false;
  THtLineBlock* end = e->LineBlocks.GetBlock(1);
  for (THtLineBlock* b = B; b; b = b->NextBlock()) {
    if (b == end) return end->Bidi == LineDir(LineRTL);
    if (b == Last) break;
  }
  return std::fabs(e->InlineMarkWidth(false) - SideMarkWidth(e, LineRTL)) < 0.01f;
}

// The visual order the pen walk produces, left to right, and the content slots.
struct TVisualOrder {
  std::vector<THtLineBlock*> Blocks;
  std::vector<int32_t> VisIndex;
  std::vector<int32_t> Slot;

  // Opposite-direction blocks wait in pending and come out reversed when a block of the line's
  // direction arrives or the line ends. Neutral blocks met while something is pending join it, so
  // L0 R1 N2 R3 L4 in a left-to-right line gives 0 3 2 1 4. A right-to-left line is collected the
  // same way and then reversed as a whole: R0 L1 L2 R3 gives 0 2 1 3, then 3 1 2 0.
  void Build(THtLineBlock* First, THtLineBlock* Last, bool LineRTL) {
    for (THtLineBlock* b = First; b; b = b->NextBlock()) {
      Blocks.push_back(b);
      if (b == Last) break;
    }
    const int32_t n = int32_t(Blocks.size());
    const THtTextRunBidi dir = LineDir(LineRTL), opposite = OppositeDir(dir);
    std::vector<int32_t> order, pending;
    const auto flush = [&] {
      order.insert(order.end(), pending.rbegin(), pending.rend());
      pending.clear();
    };
    for (int32_t i = 0; i < n; ++i) {
      THtLineBlock* b = Blocks[size_t(i)];
      const bool inLine = !b->Flags.Contains(trfBlock) && b->InFlow();
      if (inLine && b->Bidi == opposite && b != Last) {
        pending.push_back(i);
        continue;
      }
      if (inLine && b->Bidi == dir) flush();
      if (pending.empty())
        order.push_back(i);
      else
        pending.push_back(i);
    }
    flush();
    if (LineRTL) std::reverse(order.begin(), order.end());
    VisIndex.assign(size_t(n), 0);
    // Slot[v] counts the content blocks left of visual position v, so marks and hidden blocks
    // share the number of the gap they stand in. The extra last entry holds the line's total.
    Slot.assign(size_t(n) + 1, 0);
    for (int32_t v = 0; v < n; ++v) {
      VisIndex[size_t(order[size_t(v)])] = v;
      const THtLineBlock* b = Blocks[size_t(order[size_t(v)])];
      Slot[size_t(v) + 1] = Slot[size_t(v)] + (Content(b) ? 1 : 0);
    }
  }
  static bool Content(const THtLineBlock* B) {
    return !B->IsInlineMarker() && !B->Flags.Contains(trfHidden) && B->InFlow();
  }
  int32_t IndexOf(const THtLineBlock* B) const {
    for (size_t i = 0; i < Blocks.size(); ++i)
      if (Blocks[i] == B) return int32_t(i);
    return -1;
  }
  int32_t SlotOf(int32_t Logical) const { return Slot[size_t(VisIndex[size_t(Logical)])]; }
  // The slots the content blocks From..To take.
  void Span(int32_t From, int32_t To, int32_t& LGap, int32_t& RGap) const {
    // Without content in the range these values stay, and callers recognise that case by RGap
    // below 0.
    LGap = INT_MAX;
    RGap = -1;
    for (int32_t k = std::max(From, 0); k <= To && k < int32_t(Blocks.size()); ++k) {
      if (!Content(Blocks[size_t(k)])) continue;
      LGap = std::min(LGap, SlotOf(k));
      RGap = std::max(RGap, SlotOf(k) + 1);
    }
  }
};

// SL and SR are the widths due at gaps LGap and RGap, the outer edges of the element's content on
// this line. SGap and EGap are the gaps its marks occupy; a mark that is not on the line is null
// with gap -1.
struct THtPadPair {
  THtLineBlock* SB = nullptr;
  THtLineBlock* EB = nullptr;
  float SL = 0;
  float SR = 0;
  int32_t LGap = 0;
  int32_t RGap = 0;
  int32_t SGap = -1;
  int32_t EGap = -1;
};

// K is a slotOwner code, so K / 2 is the index of the pad whose mark owns the slot.
bool PadsWithoutStart(const std::vector<THtPadPair>& Pads, size_t J, int32_t K) {
  return !Pads[J].SB && !Pads[size_t(K / 2)].SB;
}

}  // namespace

float SideMarkWidth(TElement* E, bool Right) {
  if (!E) return 0;
  return Right ? E->MarginRight + E->BorderRight + E->FPaddingRight : E->MarginLeft + E->BorderLeft + E->FPaddingLeft;
}

bool HasBaseRunInOpposingDir(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL) {
  if (!First || LineRTL != IsRtlElement(Owner)) return false;
  const THtTextRunBidi base = IsRtlElement(Owner) ? bdRTL : bdLTR;
  bool found = false;
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    // A tab or an in-flow block-level box makes the answer false even after a match.
    if (b->Flags.Contains(trfTab) || (b->Flags.Contains(trfBlock) && b->InFlow())) return false;
    if (b->InFlow() && b->Bidi == base && OutermostOpposingDirElement(b, Owner, base)) found = true;
    if (b == Last) break;
  }
  return found;
}

void IsolateMarkedInlines(THtLineBlock* First, THtLineBlock* Last, TElement* Owner, bool LineRTL) {
  const THtTextRunBidi base = LineDir(LineRTL);
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    if (!b->IsInlineMarker()) {
      // The walk covers leading marks: the first shown, in-flow block that is not blank ends it.
      if (!(b->Flags.Contains(trfHidden) || !b->InFlow() || b->IsBlankSpace())) break;
    } else if (b->Flags.Contains(trfInlineStart) && b->E && (b->Bidi == bdLTR || b->Bidi == bdRTL) &&
               b->Bidi != base && (SideMarkWidth(b->E, false) != 0 || SideMarkWidth(b->E, true) != 0) &&
               StartMarkMatchesLine(b, Last, LineRTL) && !OutermostOpposingDirElement(b, Owner, base)) {
      // IsoWas keeps the direction from before the first change. Once IsoWas and IsoNow differ, a
      // later pass leaves it alone.
      if (b->IsoWas == b->IsoNow) b->IsoWas = b->Bidi;
      b->Bidi = base;
      b->IsoNow = base;
    }
    if (b == Last) break;
  }
}

void PlaceInlineMarks(THtLineBlock* First, THtLineBlock* Last, bool LineRTL) {
  TVisualOrder vis;
  bool built = false;
  // Built on first use, because a line whose marks have no side widths does not need it. The
  // direct uses of vis further down rely on this call having been made.
  const auto visual = [&]() -> const TVisualOrder& {
    if (!built) vis.Build(First, Last, LineRTL);
    built = true;
    return vis;
  };
  std::vector<THtPadPair> pads;
  for (THtLineBlock* b = First; b; b = b->NextBlock()) {
    TElement* e = b->E;
    if (b->IsInlineMarker() && !b->IsText() && !b->Flags.Contains(trfHidden) && MarkedInline(e)) {
      THtLineBlock* s = e->LineBlocks.GetBlock(0);
      THtLineBlock* t = e->LineBlocks.GetBlock(1);
      const float left = SideMarkWidth(e, false), right = SideMarkWidth(e, true);
      const bool rtl = IsRtlElement(e);
      const bool negative = e->MarginLeft < 0 || e->MarginRight < 0;
      if (left != 0 || right != 0) {
        const float l = e->InlineMarkWidth(false), m = e->InlineMarkWidth(true);
        // Side widths can replace the mark widths only if both add up to the same total; otherwise
        // the marks keep their logical widths.
        bool exact = std::fabs(l + m - left - right) < 0.01f;
        if (b == s) {
          bool onLine = false;
          for (THtLineBlock* x = s; x && !onLine; x = x == Last ? nullptr : x->NextBlock()) onLine = x == t;
          // With the end mark off the line, the start mark must carry exactly its element's start
          // side, which is the right one for a right-to-left element.
          if (exact && !onLine) exact = std::fabs(l - (rtl ? right : left)) < 0.01f;
          int32_t lgap = 0, rgap = -1;
          if (exact) {
            const TVisualOrder& v = visual();
            const int32_t si = v.IndexOf(s);
            v.Span(si + 1, onLine ? v.IndexOf(t) - 1 : int32_t(v.Blocks.size()) - 1, lgap, rgap);
            if (rgap < 0 || negative) exact = false;
          }
          if (!exact) {
            s->LogicalWidth = l;
            if (onLine) t->LogicalWidth = m;
          } else if (onLine) {
            pads.push_back({s, t, left, right, lgap, rgap, vis.SlotOf(vis.IndexOf(s)), vis.SlotOf(vis.IndexOf(t))});
          } else {
            pads.push_back({s, nullptr, rtl ? 0 : l, rtl ? l : 0, lgap, rgap, vis.SlotOf(vis.IndexOf(s)), -1});
          }
        } else if (b == t) {
          bool startBefore = false;
          // An end mark whose start mark comes earlier on the line was settled together with it.
          // What remains here was opened before First, so its content reaches back to the first
          // block.
          for (THtLineBlock* x = First; x && x != t; x = x->NextBlock()) startBefore = startBefore || x == s;
          if (!startBefore) {
            if (exact) exact = std::fabs(m - (rtl ? left : right)) < 0.01f;
            int32_t lgap = 0, rgap = -1;
            if (exact) {
              const TVisualOrder& v = visual();
              v.Span(0, v.IndexOf(t) - 1, lgap, rgap);
              if (rgap < 0 || negative) exact = false;
            }
            if (!exact)
              t->LogicalWidth = m;
            else
              pads.push_back({nullptr, t, rtl ? m : 0, rtl ? 0 : m, lgap, rgap, -1, vis.SlotOf(vis.IndexOf(t))});
          }
        }
      }
    }
    if (b == Last) break;
  }
  if (pads.empty()) return;

  // The first mark registered at each slot: 2 j for a start mark, 2 j + 1 for an end mark.
  std::vector<int32_t> slotOwner(vis.Slot.empty() ? 1 : size_t(vis.Slot.back()) + 2, -1);
  const auto own = [&](int32_t Slot, int32_t Code) {
    if (Slot >= 0 && Slot < int32_t(slotOwner.size()) && slotOwner[size_t(Slot)] < 0) slotOwner[size_t(Slot)] = Code;
  };
  for (size_t j = 0; j < pads.size(); ++j) {
    if (pads[j].SB) own(pads[j].SGap, int32_t(2 * j));
    if (pads[j].EB) own(pads[j].EGap, int32_t(2 * j + 1));
  }
  std::vector<float> out(pads.size() * 2, 0);
  // A width goes to the nearer mark of its own element, unless neither stands at Gap and another
  // mark does, which then takes it; two elements that both lack a start mark do not share this
  // way. Example: in a left-to-right line, two reversed runs between their marks put the end mark
  // at gap 0 and the start mark at gap 2. A left width of 3 is due at gap 0 and goes to the end
  // mark, a right width of 7 at gap 2 goes to the start mark.
  const auto give = [&](size_t J, float Width, int32_t Gap, bool TieToEnd) {
    if (Width == 0) return;
    const THtPadPair& p = pads[J];
    const int32_t ds = p.SB ? std::abs(p.SGap - Gap) : INT_MAX;
    const int32_t de = p.EB ? std::abs(p.EGap - Gap) : INT_MAX;
    const int32_t owner = Gap >= 0 && Gap < int32_t(slotOwner.size()) ? slotOwner[size_t(Gap)] : -1;
    if (ds > 0 && de > 0 && owner >= 0 && !PadsWithoutStart(pads, J, owner))
      out[size_t(owner)] += Width;
    else if (TieToEnd ? ds >= de : ds > de)
      out[2 * J + 1] += Width;
    else
      out[2 * J] += Width;
  };
  for (size_t j = 0; j < pads.size(); ++j) {
    give(j, pads[j].SL, pads[j].LGap, false);
    give(j, pads[j].SR, pads[j].RGap, true);
  }
  // Written only after the whole distribution, since one mark can collect shares from several
  // elements.
  for (size_t j = 0; j < pads.size(); ++j) {
    if (pads[j].SB) pads[j].SB->LogicalWidth = out[2 * j];
    if (pads[j].EB) pads[j].EB->LogicalWidth = out[2 * j + 1];
  }
}

}  // namespace vyk
