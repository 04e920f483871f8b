/*
 * Lays out the children of a flex container for a TFlow and leaves the finished lines, content
 * width and content bottom in that flow. CalcFlexLines builds one TFlexLayout, whose Run collects
 * items into a line, resolves their main sizes, places them, aligns them across and only then
 * opens the next line. Each item is laid out by CalcLayout before SizeFlexItem measures it,
 * because the measuring reads its runs and content height. Main sizes are outer sizes throughout,
 * with padding, borders and margins included. Stretching of row lines and wrap-reverse come last,
 * since both need the extent of all lines.
 */
#include "vyk/htmldraw/text/FlexLines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/FlexMemo.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Stands for "no maximum". It is finite, so clamping against it needs no special case.
constexpr float kNoMax = 1e9f;

bool HasSize(const TStyledHTMLNode* N, TCSSSizeFlag F) { return N && (N->SizeFlags & SizeFlagBit(F)) != 0; }
bool Declares(const TBaseElementStyle* S, TCSSProperty P) { return S && S->PropertySet.Contains(P); }
bool HasBorders(const TBaseElementStyle* S) { return S && ((S->GeneralProps >> cgBorder) & 1u); }
bool IsRowDirection(TCSSFlexDirection D) { return D == fdRow || D == fdRowReverse; }
bool IsReverse(TCSSFlexDirection D) { return D == fdRowReverse || D == fdColumnReverse; }
bool Visible(TElementOverflow O) { return O == eoVisible; }

// The item's deltas on the main axis: padding, borders and margins apart.
struct TMainDeltas {
  float P = 0, B = 0, Mg = 0;
};

// The outer delta includes the borders, so they are subtracted to leave the margins. Text has no
// box and gets zeros.
TMainDeltas MainDeltas(TElement* E, bool IsRow) {
  TMainDeltas d;
  if (E->IsText()) return d;
  d.P = IsRow ? E->InnerDeltaX() : E->InnerDeltaY();
  if (HasBorders(E->BaseStyle())) d.B = IsRow ? E->BorderLeft + E->BorderRight : E->BorderTop + E->BorderBottom;
  d.Mg = (IsRow ? E->OuterDeltaX() : E->OuterDeltaY()) - d.B;
  return d;
}

float OuterOf(TElement* E, const TMainDeltas& D, float X) {
  return FlexOuterSize(E->BaseStyle() ? E->BaseStyle()->BoxSizing() : bsContentbox, X, D.P, D.B, D.Mg);
}

float TotalTextWidth(TElement* E) {
  float w = 0;
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) w += E->LineBlocks.GetBlock(i)->LogicalWidth;
  return w;
}

float TallestRun(TElement* E) {
  float h = 0;
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) h = std::max(h, E->LineBlocks.GetBlock(i)->LogicalHeight);
  return h;
}

// The widest run of a text item that is not blank.
float WidestWord(TElement* E) {
  // Stays 0 when all runs are blank; SizeFlexItem then falls back to the full content size.
  float w = 0;
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) {
      THtLineBlock* b = E->LineBlocks.GetBlock(i);
      if (!b->Flags.Contains(trfSpace) && !b->Flags.Contains(trfBlank)) w = std::max(w, b->LogicalWidth);
    }
  return w;
}

// A width (height) that is not auto, whose percentage counts only against a definite size.
bool UsableLength(TMeasure& M, bool Definite) { return !M.GetAuto() && (M.FMUnit != muPercent || Definite); }

// The item's own align-self counts only when it is declared. Text cannot declare one and follows
// the container's align-items.
TCSSAlignItems ItemAlign(TElement* E, TBaseElementStyle* OwnerStyle) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!E->IsText() && Declares(s, cspAlignSelf)) return s->AlignSelf();
  return OwnerStyle->AlignItems();
}

void SetAllRunTops(TElement* E, float Top) {
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) E->LineBlocks.GetBlock(i)->Top = Top;
}

// The runs of a text item follow one another from its first.
void FollowRuns(TElement* E) {
  // The first run's Left must be set beforehand, as it anchors the rest: with Left 100 and widths
  // 30, 5 and 20 the later runs start at 130 and 135.
  THtLineBlock* prev = nullptr;
  for (int32_t i = 0; i < E->LineBlocks.Count(); ++i) {
    THtLineBlock* b = E->LineBlocks.GetBlock(i);
    if (prev) b->Left = prev->Left + prev->LogicalWidth;
    prev = b;
  }
}

// Lays a stretched item out again. A flex container among them takes its stretched
// height (and the width its line gave it) as definite, so its own lines stretch in turn
// (CSS Flexbox 9.4 step 11).
void RelayoutStretched(TElement* E) {
  if (E->IsText()) return;
  // The definite flags hold for this one layout only. Left set, they would make later passes treat
  // a stretched size as a declared one.
  const uint32_t saved = E->SizeFlags;
  TBaseElementStyle* s = E->BaseStyle();
  if (s && s->Display() == dsFlex) E->SizeFlags |= SizeFlagBits(sfDefiniteWidth, sfDefiniteHeight);
  E->UpdateOwnBlock(false, false);
  E->SizeFlags = saved;
}

}  // namespace

// Turns a size given in the item's box-sizing into an outer size, never letting the content go
// below zero. With X 100, P 20, B 2 and Mg 10, border-box gives 110, padding-box 112 and
// content-box 132; a border-box X of 10 is raised to 22 and gives 32.
float FlexOuterSize(TBoxSizing Sizing, float X, float P, float B, float Mg) {
  switch (Sizing) {
    case bsBorderbox: return std::max(X, P + B) + Mg;
    case bsPaddingbox: return std::max(X, P) + B + Mg;
    default: return std::max(X, 0.0f) + P + B + Mg;
  }
}

// False means that the caller must take the content size as the base; Px is then not to be used.
// Only the form of the first token decides whether the value is looked at further, so keywords end
// here.
bool DefiniteFlexBasis(TElement* E, bool IsRow, float& Px) {
  Px = 0;
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->IsText()) return false;
  PCSSValue v = s->LocalProp(cspFlexBasis);
  if (!v || v->Tokens.empty() || v->IsInherit) return false;
  const TCSSToken& first = v->Tokens.front();
  switch (first.CType) {
    case ctNumber:
      // A number without a unit is accepted only when it is zero.
      if (first.AsFloat != 0) return false;
      break;
    case ctPercentage:
    case ctDimension: break;
    case ctFunction:
      if (!IsMathFunctionName(std::u16string_view(first.Name))) return false;
      break;
    default: return false;
  }
  TMeasure m;
  s->FlexBasis(m);
  if (m.GetAuto() || m.Flags.Contains(mfInherit) || m.Flags.Contains(mfInitial)) return false;
  TStyledHTMLNode* c = E->Container;
  // A lone percentage is resolved here against the container's inner main size, for example 25% of
  // 400 gives 100. It needs a positive inner width in a row and a definite height in a column,
  // otherwise the basis is not definite. A percentage inside a function goes through PxF instead.
  if (first.CType == ctPercentage && v->Tokens.size() == 1) {
    if (!c) return false;
    if (IsRow) {
      if (c->InnerWidth <= 0) return false;
      Px = c->InnerWidth * first.AsFloat / 100;
    } else {
      if (!HasSize(c, sfDefiniteHeight)) return false;
      Px = c->InnerHeight * first.AsFloat / 100;
    }
    return true;
  }
  Px = m.PxF();
  return true;
}

namespace {

bool DefiniteUnit(TMeasureUnit U) {
  switch (U) {
    case muPX: case muPercent: case muIN: case muMM: case muPt: case muCM: case muEM: case muEX: case muPC:
    case muREM: case muVW: case muCH: case muCQW:
      return true;
    default: return false;
  }
}

// A single value or a single function call whose every token a definite height allows.
bool DefiniteHeightTokens(const TCSSTokens& T, bool Replaced, bool ContainerDefinite) {
  // Keywords such as auto fail at once. In calc(100% - 20px) the function raises depth to 1, the
  // percentage passes only with a definite container, the minus arrives as an identifier, and the
  // closing parenthesis brings depth back to 0.
  if (T.empty() || T.front().CType == ctIdent) return false;
  if (T.front().CType == ctNumber && T.front().AsFloat != 0 && !Replaced) return false;
  int32_t depth = 0;
  for (size_t i = 0; i < T.size(); ++i) {
    const TCSSToken& t = T[i];
    // Outside parentheses only a function may be followed by more tokens, so "10px 20px" fails on
    // its first token.
    if (depth == 0 && i + 1 < T.size() && t.CType != ctFunction) return false;
    switch (t.CType) {
      case ctFunction:
        if (!IsMathFunctionName(std::u16string_view(t.Name))) return false;
        ++depth;
        // The parenthesis the tokenizer gives after the name opens the same level.
        if (i + 1 < T.size() && T[i + 1].CType == ctOpenPar) ++i;
        break;
      case ctOpenPar: ++depth; break;
      case ctClosePar:
        if (--depth < 0) return false;
        break;
      case ctIdent:
        if (std::u16string_view(t.Name) != u"-") return false;
        break;
      case ctPercentage:
        if (depth > 0 && !ContainerDefinite) return false;
        break;
      case ctDimension:
        if (t.MUnit == muPercent || !DefiniteUnit(t.MUnit)) return false;
        break;
      default: break;
    }
  }
  // A parenthesis left open keeps depth above 0 and makes the value indefinite.
  return depth == 0;
}

}  // namespace

// AlignRow and StretchRows use this to keep an item with its own height from being stretched.
bool HasDefiniteHeight(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || E->IsText()) return false;
  PCSSValue v = s->LocalProp(cspHeight);
  if (!v) return false;
  TMeasure m;
  s->Height(m);
  if (m.GetAuto() || m.FValue < 0) return false;
  // Units of a calculated value are not checked here but token by token in the call below.
  if (!m.Calc && m.FMUnit != muNone && !DefiniteUnit(m.FMUnit)) return false;
  return DefiniteHeightTokens(v->Tokens, E->IsReplacedElement(), HasSize(E->Container, sfDefiniteHeight));
}

// Works out content size, base, minimum and maximum in that order, since each later step uses the
// earlier ones, then clamps the base into Size. The item must have been laid out already.
TFlexItem SizeFlexItem(TElement* E, bool IsRow) {
  TFlexItem it;
  it.E = E;
  TBaseElementStyle* s = E->BaseStyle();
  const bool text = E->IsText();
  if (s && !text) {
    it.Grow = s->FlexGrow();
    it.Shrink = s->FlexShrink();
  } else if (s) {
    // Text takes the initial flex values.
    it.Grow = 0;
    it.Shrink = 1;
  }
  const TMainDeltas d = MainDeltas(E, IsRow);
  it.Extras = d.P + d.B + d.Mg;
  const bool replaced = E->IsReplacedElement();
  const TCSSSizeFlag definite = IsRow ? sfDefiniteWidth : sfDefiniteHeight;

  // Content size.
  float c;
  if (text) {
    c = IsRow ? TotalTextWidth(E) : TallestRun(E);
  } else {
    c = IsRow ? E->CalcWidth() : E->CalcHeight();
    const bool limited = IsRow ? Declares(s, cspMinWidth) || Declares(s, cspMaxWidth)
                               : Declares(s, cspMinHeight) || Declares(s, cspMaxHeight);
    // With a limit declared as well, the declared size replaces the laid-out one, so the limits
    // enter only through Min and Max below. Without deltas or a flex basis, a definite width of
    // 300 with a max-width of 200 gives Base 300 and Size 200.
    if (!replaced && limited && Declares(s, IsRow ? cspWidth : cspHeight)) {
      TMeasure w;
      IsRow ? s->Width(w) : s->Height(w);
      if (UsableLength(w, HasSize(E, definite))) c = OuterOf(E, d, w.PxF());
    }
  }
  it.Content = c;

  float basis = 0;
  it.Base = DefiniteFlexBasis(E, IsRow, basis) ? OuterOf(E, d, basis) : c;

  // Min size: the declared one, else the automatic minimum.
  TMeasure mn;
  bool declaredMin = false;
  if (s && !text && IsRow && Declares(s, cspMinWidth)) {
    s->MinWidth(mn);
    declaredMin = !mn.GetAuto();
  } else if (s && !text && !IsRow && Declares(s, cspMinHeight)) {
    s->MinHeight(mn);
    // The measure must point at the container's inner height before PxF is called on it below.
    if (E->Container) mn.Parent = &E->Container->InnerHeight;
    declaredMin = !mn.GetAuto();
  }
  if (declaredMin) {
    it.Min = OuterOf(E, d, mn.PxF());
  } else if (s && !text && !Visible(IsRow ? s->OverflowX() : s->OverflowY())) {
    // An item that does not show its overflow may shrink until only its padding, borders and
    // margins are left.
    it.Min = it.Extras;
  } else {
    float l;
    if (text) {
      const TWhiteSpace ws = HtAsTextElement(E)->GetWhiteSpace();
      const float word = WidestWord(E);
      // Text that can wrap may shrink to its widest word. In the other white-space modes, and in a
      // column, the whole content size is the minimum.
      l = IsRow && (ws == wsNormal || ws == wsPreLine || ws == wsPreWrap) && word > 0 ? word : c;
    } else if (replaced) {
      int32_t nw = 0, nh = 0;
      bool keep = false;
      if (E->GetNaturalSize(nw, nh, keep)) {
        const float scale = s->Zoom * (E->Document ? E->Document->FontScale : 1.0f);
        // When the ratio is kept and the other axis is definite, the minimum follows from it: a
        // natural size of 200 by 100 with an inner height of 50 gives a width of 100. Otherwise
        // the natural size is scaled by zoom and font scale.
        if (IsRow)
          l = keep && nh > 0 && HasSize(E, sfDefiniteHeight) ? E->InnerHeight * float(nw) / float(nh) : float(nw) * scale;
        else
          l = keep && nw > 0 && HasSize(E, sfDefiniteWidth) ? E->InnerWidth * float(nh) / float(nw) : float(nh) * scale;
      } else {
        l = std::max(0.0f, c - it.Extras);
      }
    } else if (IsRow) {
      // A non-negative FlexPureMin in the item's flow spares the call to MinContentWidth, except
      // for vertical boxes.
      TFlow* f = E->SelfFlow.get();
      // A box without content has no content minimum (CSS Flexbox 4.5).
      if (!f && E->Count() == 0)
        l = 0;
      else
        l = f && !E->HasFlag(efVertical) && f->FlexPureMin >= 0 ? f->FlexPureMin : E->MinContentWidth();
    } else {
      l = E->ContentHeight;
    }
    // A definite declared size caps the automatic minimum. With c 70 and Extras 20, a content
    // minimum of 120 drops to 50, so Min becomes 70.
    if (s && !text && Declares(s, IsRow ? cspWidth : cspHeight) && HasSize(E, definite)) {
      TMeasure w;
      IsRow ? s->Width(w) : s->Height(w);
      if (!w.GetAuto()) l = std::min(l, std::max(0.0f, c - it.Extras));
    }
    it.Min = l + it.Extras;
  }
  it.MinDeclared = declaredMin;

  it.Max = kNoMax;
  if (s && !text && Declares(s, IsRow ? cspMaxWidth : cspMaxHeight)) {
    TMeasure mx;
    IsRow ? s->MaxWidth(mx) : s->MaxHeight(mx);
    // A percentage maximum depends on the container's size, so the container's flag is asked, not
    // the item's.
    if (UsableLength(mx, HasSize(E->Container, definite)) && !mx.Flags.Contains(mfInitial))
      it.Max = OuterOf(E, d, mx.PxF());
  }
  // An automatic minimum gives way to the maximum, while a declared one wins through the outer max
  // below: a declared Min of 150 with Max 100 gives Size 150.
  if (!declaredMin) it.Min = std::min(it.Min, it.Max);
  it.Size = std::max(it.Min, std::min(it.Max, it.Base));
  return it;
}

// Shares the line's free space M among the items and overwrites Size. Take M 300 and two items of
// base 100, both with grow 1, the second with Max 110: the first round offers 150 each, the second
// is held and frozen at 110, and the next round gives the first the remaining 190.
void ResolveFlexibleLengths(std::span<TFlexItem> Items, float M) {
  const size_t n = Items.size();
  if (n == 0) return;
  float sum = 0;
  for (const TFlexItem& i : Items) sum += i.Size;
  // The clamped sizes choose between growing and shrinking, and the choice holds for all rounds.
  const bool grow = sum < M;
  std::vector<float> target(n);
  std::vector<bool> frozen(n);
  const auto factor = [&](size_t k) { return grow ? Items[k].Grow : Items[k].Shrink; };
  float initialFree = M;
  for (size_t k = 0; k < n; ++k) {
    const TFlexItem& i = Items[k];
    // Frozen from the start are items with no factor and those whose clamping already moved them
    // against the direction of the flexing.
    frozen[k] = factor(k) <= 0 || (grow && i.Base > i.Size) || (!grow && i.Size > i.Base);
    target[k] = frozen[k] ? i.Size : i.Base;
    initialFree -= target[k];
  }
  // The bound ends the loop even if rounding keeps a round from freezing anything.
  for (size_t round = 0; round <= n; ++round) {
    if (std::all_of(frozen.begin(), frozen.end(), [](bool f) { return f; })) break;
    float remaining = M, sumF = 0, sumS = 0;
    for (size_t k = 0; k < n; ++k) {
      if (frozen[k]) {
        remaining -= target[k];
        continue;
      }
      remaining -= Items[k].Base;
      sumF += factor(k);
      // Shrinking is weighted by the base without extras, so larger items give up more. With M
      // 240, bases 200 and 100, no extras and equal factors, the missing 60 is split into 40 and
      // 20.
      sumS += factor(k) * std::max(0.0f, Items[k].Base - Items[k].Extras);
    }
    // Factors adding up to less than 1 take only that part of the free space: a single item with
    // grow 0.5 and 100 free gets 50.
    if (sumF < 1) {
      const float cap = initialFree * sumF;
      if (std::fabs(remaining) > std::fabs(cap)) remaining = cap;
    }
    float total = 0;
    std::vector<float> violation(n, 0);
    for (size_t k = 0; k < n; ++k) {
      if (frozen[k]) continue;
      const TFlexItem& i = Items[k];
      float t = i.Base;
      if (grow && sumF > 0) t += remaining * factor(k) / sumF;
      if (!grow && sumS > 0) t += remaining * factor(k) * std::max(0.0f, i.Base - i.Extras) / sumS;
      const float clamped = std::max(i.Min, std::min(i.Max, t));
      violation[k] = clamped - t;
      total += violation[k];
      target[k] = clamped;
    }
    for (size_t k = 0; k < n; ++k) {
      if (frozen[k]) continue;
      // A positive total means minimums added more than maximums removed, so the items raised to
      // their minimum are frozen; a negative total freezes those held at their maximum. A total
      // near zero settles all items. The rest are shared out again from their bases.
      if (std::fabs(total) <= 1e-4f || (total > 0 && violation[k] > 1e-4f) || (total < 0 && violation[k] < -1e-4f))
        frozen[k] = true;
    }
  }
  for (size_t k = 0; k < n; ++k) Items[k].Size = target[k];
}

void FlexLeadAndGap(TCSSJustifyContent J, float Free, int32_t N, float ShrinkSum, bool Overflowing, float& Lead,
                    float& Gap) {
  Lead = Gap = 0;
  switch (J) {
    case jcFlexEnd: Lead = Free; break;
    case jcCenter: Lead = std::max(0.0f, Free / 2); break;
    // A single item divides by 1, not by 0, and its gap merely moves a position that no further
    // item uses. With 60 free and three items the gap is 30.
    case jcSpaceBetween: Gap = std::max(0.0f, Free / float(N > 1 ? N - 1 : 1)); break;
    case jcSpaceAround: Lead = Gap = std::max(0.0f, Free / float(N + 1)); break;
    default: break;
  }
  // Without free space the items start at 0. The exception is flex-end with nothing able to
  // shrink, whose negative lead lets the line stick out at its start.
  if (Free <= 0.01f) {
    const bool keep = J == jcFlexEnd && ShrinkSum <= 0 && Free < -0.01f;
    if (!keep) Lead = Gap = 0;
  }
  // Runs after the reset above so that it can bring a negative lead back: 340 of items in 300
  // gives -20 when centred and -40 at flex-end.
  if (Overflowing) {
    if (J == jcFlexEnd) Lead = Free;
    if (J == jcCenter) Lead = Free / 2;
  }
}

namespace {

// One call of CalcFlexLines.
class TFlexLayout {
 public:
  // The owner and its style are used without a check, so CalcFlexLines must have tested them. The
  // document may be null and is tested where it is used.
  TFlexLayout(TFlow* AFlow, bool AMeasureOnly) : F(AFlow), O(AFlow->Owner), MeasureOnly(AMeasureOnly) {
    S = O->BaseStyle();
    D = O->Document;
    Dir = S->FlexDirection();
    Row = IsRowDirection(Dir);
  }

  void Run();

 private:
  TFlow* F;
  TElement* O;
  TBaseElementStyle* S = nullptr;
  THtDocument* D = nullptr;
  bool MeasureOnly;
  TCSSFlexDirection Dir;
  bool Row;
  // The main size available to a line. In a column without a definite height, Run raises it to fit
  // the items collected.
  float M = 0;
  // Column lines: the cross start of the current line.
  float X = 0;
  int32_t LineCount = 0;
  // Row items with the line they are on, for the final stretch.
  std::vector<TElement*> Placed;
  // Each flex line's items, and a column line's start and width across.
  struct TCrossLine {
    std::vector<TElement*> Items;
    float Start = 0, Size = 0;
  };
  std::vector<TCrossLine> CrossLines;
  void ReverseLines();

  bool FitRuns() const { return D && (D->Paged || D->UnpagedFitDepth > 0); }
  void PlaceRow(TFlexItem& It, float Pos);
  void PlaceColumn(TFlexItem& It, float Pos, float& ColumnWidth);
  void FitColumnItemAcross(TElement* E);
  // Cross alignment in a row line of height LineHeight starting at Top; true when the
  // item is to be laid out again after stretching.
  bool AlignRow(TElement* E, float Top, float LineHeight, PHtLineInfo Line);
  void AlignColumn(TElement* E, float ColumnWidth, PHtLineInfo Line);
  void StretchRows();
};

// The position goes into OuterRect first, because CalcRects and the layout of the contents work
// from it.
void TFlexLayout::PlaceRow(TFlexItem& It, float Pos) {
  TElement* e = It.E;
  THtLineBlock* first = e->FirstRun();
  e->OuterRect.Left = Pos;
  e->OuterRect.Right = Pos + It.Size;
  e->OuterRect.Top = F->CurY;
  if (first) first->Top = F->CurY;
  e->CalcRects();
  if (first) first->Left = Pos;
  const bool text = e->IsText();
  if (text) {
    SetAllRunTops(e, F->CurY);
    FollowRuns(e);
  }
  if (text) {
    // Text has no box of its own to re-size: its runs are its box.
    e->OuterRect.Bottom = F->CurY + TallestRun(e);
    return;
  }
  // The flexed width counts as fixed and definite while the contents are laid out, then the item's
  // own flags return.
  const uint32_t saved = e->SizeFlags;
  e->SizeFlags |= SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
  TBaseElementStyle* s = e->BaseStyle();
  if (Declares(s, cspWidth)) {
    TMeasure w;
    s->Width(w);
    // Set when flexing changed an item with a declared width, such as 200 shrunk to 150, and
    // cleared again right after RecalcBoxWidth.
    if (!w.GetAuto() && std::fabs(It.Size - It.Content) > 0.01f) e->FKeepBoxRight = true;
  }
  RecalcBoxWidth(e);
  e->FKeepBoxRight = false;
  e->UpdateOwnBlock(false, true);
  e->SizeFlags = saved;
}

// CSS Flexbox 9.4 step 11: an item of auto width in a column line that is not stretched
// across (aligned start, end or centre) is as wide as its content, at most the line.
void TFlexLayout::FitColumnItemAcross(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  const TCSSAlignItems a = ItemAlign(E, S);
  if (!s || E->IsReplacedElement() || (a != aiFlexStart && a != aiFlexEnd && a != aiCenter)) return;
  TMeasure w;
  s->Width(w);
  if (!w.GetAuto()) return;
  const float dx = E->InnerDeltaX() + E->OuterDeltaX();
  // Takes the widest content unless the line is narrower, but never less than the narrowest
  // content. With 300 available, a minimum of 40 and a maximum of 120, the result is 120.
  const float fit = std::min(E->MaxContentWidth(), std::max(E->MinContentWidth(), std::max(0.0f, O->InnerWidth - dx)));
  // The item is only ever narrowed here, never widened.
  if (fit >= E->InnerWidth - 0.01f) return;
  E->InnerWidth = fit;
  E->OuterRect.Right = E->OuterRect.Left + fit + dx;
  E->CalcRects();
}

void TFlexLayout::PlaceColumn(TFlexItem& It, float Pos, float& ColumnWidth) {
  TElement* e = It.E;
  THtLineBlock* first = e->FirstRun();
  // Text is as wide as its runs and as tall as its main size.
  const bool text = e->IsText();
  // Must come before the width is read, as that width also feeds the width of the whole column
  // line.
  if (!text) FitColumnItemAcross(e);
  const float width = text ? TotalTextWidth(e) : e->CalcWidth(), height = text ? It.Size : e->CalcHeight();
  e->OuterRect.Top = Pos;
  e->OuterRect.Bottom = Pos + It.Size;
  e->OuterRect.Left = X;
  e->OuterRect.Right = X + width;
  if (first) {
    first->Left = X;
    first->LogicalHeight = height;
  }
  e->CalcRects();
  if (first) first->Top = Pos;
  if (text) {
    SetAllRunTops(e, Pos);
    FollowRuns(e);
  } else {
    e->UpdateOwnBlock(false, false);
  }
  ColumnWidth = std::max(ColumnWidth, width);
}

// Moves are differences from the current position, so StretchRows can call this again with a new
// Top and height. In a line of height 100 at 0, a centred item of height 40 ends up at 30.
bool TFlexLayout::AlignRow(TElement* E, float Top, float LineHeight, PHtLineInfo Line) {
  TCSSAlignItems a = ItemAlign(E, S);
  // An item with its own definite height keeps it and sits at the start of the line.
  if ((a == aiNormal || a == aiStretch) && HasDefiniteHeight(E)) a = aiFlexStart;
  const float h = E->CalcHeight();
  bool relayout = false;
  switch (a) {
    case aiFlexStart: E->OffsetRects(0, Top - E->OuterRect.Top); break;
    case aiFlexEnd: E->OffsetRects(0, Top + LineHeight - E->OuterRect.Bottom); break;
    case aiCenter: E->OffsetRects(0, Top + (LineHeight - h) / 2 - E->OuterRect.Top); break;
    case aiNormal:
    case aiStretch:
      // Only the bottom moves, so the item's top must already be at the top of the line.
      E->OuterRect.Bottom = E->OuterRect.Top + LineHeight;
      Line->Align = thCenter;
      relayout = true;
      break;
    default: return false;
  }
  E->CalcRects();
  // The first run mirrors the box, so it has to be updated after CalcRects.
  if (THtLineBlock* first = E->FirstRun()) {
    first->Top = E->OuterRect.Top;
    first->LogicalHeight = E->CalcHeight();
    if (E->IsText()) SetAllRunTops(E, E->OuterRect.Top);
  }
  return relayout;
}

void TFlexLayout::AlignColumn(TElement* E, float ColumnWidth, PHtLineInfo Line) {
  const TCSSAlignItems a = ItemAlign(E, S);
  const float w = E->CalcWidth();
  switch (a) {
    case aiFlexStart: E->OffsetRects(X - E->OuterRect.Left, 0); break;
    case aiFlexEnd: E->OffsetRects(X + ColumnWidth - E->OuterRect.Right, 0); break;
    case aiCenter: E->OffsetRects(X + (ColumnWidth - w) / 2 - E->OuterRect.Left, 0); break;
    case aiNormal:
    case aiStretch:
      // A width that is fixed or definite is kept; other items widen to the column line.
      if (!HasSize(E, sfFixedWidth) && !HasSize(E, sfDefiniteWidth)) E->OuterRect.Right = E->OuterRect.Left + ColumnWidth;
      Line->Align = thCenter;
      break;
    default: return;
  }
  E->CalcRects();
  if (THtLineBlock* first = E->FirstRun()) {
    first->Left = E->OuterRect.Left;
    first->LogicalWidth = E->CalcWidth();
  }
}

void TFlexLayout::StretchRows() {
  const float grow = (O->InnerHeight - F->ContentBottom) / float(LineCount);
  float y = 0;
  for (int32_t l = 0; l < LineCount; ++l) {
    THtLineInfo& li = F->Lines[size_t(l)];
    li.Height += grow;
    li.Y = y;
    y += li.Height;
  }
  for (TElement* e : Placed) {
    THtLineBlock* first = e->FirstRun();
    // The first run's Line is the only link from an item back to its line, so an item without runs
    // stays where it is.
    if (!first || first->Line < 0 || first->Line >= LineCount) continue;
    THtLineInfo& li = F->Lines[size_t(first->Line)];
    TCSSAlignItems a = ItemAlign(e, S);
    // AlignRow stretches from the current top, so the item is first moved to the new top of its
    // line.
    if ((a == aiNormal || a == aiStretch) && !HasDefiniteHeight(e)) e->OffsetRects(0, li.Y - e->OuterRect.Top);
    if (AlignRow(e, li.Y, li.Height, &li))
      RelayoutStretched(e);
    else if (!e->IsText())
      e->UpdateOwnBlock(false, false);
  }
}

void TFlexLayout::Run() {
  F->ContentBottom = 0;
  F->Lines.assign(1, THtLineInfo());
  F->Line = 0;
  F->CurY = 0;
  const bool wraps = S->FlexWrap() != fwNowrap;
  const TCSSJustifyContent justify = S->JustifyContent();
  const bool reverse = IsReverse(Dir);
  if (Row) {
    M = O->InnerWidth;
    // A container that is itself a flex item never works with less than its own minimum content
    // width.
    if (O->IsFlexItem()) M = std::max(M, O->MinContentWidth());
  } else {
    M = HasSize(O, sfDefiniteHeight) ? O->InnerHeight : O->MaxHeight();
  }

  int32_t cursor = 0;
  const int32_t count = O->Count();
  float lastPos = 0;
  while (cursor < count) {
    PHtLineInfo line = F->CurrentLine();
    line->Align = thLeft;
    float total = 0, shrinkSum = 0;
    std::vector<TFlexItem> items;
    items.reserve(size_t(count - cursor));
    for (; cursor < count; ++cursor) {
      TElement* c = O->ChildElement(cursor);
      if (!c) continue;
      TBaseElementStyle* cs = c->BaseStyle();
      if (c->IsFlexItem()) {
        // Clears the width and the fixed flag of an earlier pass, so that the item is measured by
        // its content again.
        c->InnerWidth = 0;
        c->SizeFlags &= ~SizeFlagBit(sfFixedWidth);
        c->CalcLayout();
        c->SizeFlags &= ~SizeFlagBit(sfFixedWidth);
        TFlexItem it = SizeFlexItem(c, Row);
        // The break leaves cursor on the item that did not fit, and the next line measures it
        // anew. The test for a non-empty line lets an oversized item stand alone and keeps the
        // loop advancing. With M 300, items of 120, 120 and 100 put the third on a new line.
        if (total + it.Size > M + 0.1f && wraps && !items.empty()) break;
        if (!HasSize(c, sfFixedWidth)) shrinkSum += it.Shrink;
        total += it.Size;
        items.push_back(it);
      } else if (cs && cs->Display() != dsNone && (cs->Position() == epAbsolute || cs->Position() == epFixed)) {
        // Absolute and fixed children are laid out but take no room in the line.
        c->CalcLayout();
      }
    }
    // Reached only when the container has no flex items, since a break always leaves one for the
    // next line. ContentBottom then stays 0.
    if (items.empty()) return;
    // Without a definite height the column is at least as tall as its items, so they have nothing
    // to shrink for.
    if (!Row && !HasSize(O, sfDefiniteHeight)) M = std::max(total, O->InnerHeight);
    ResolveFlexibleLengths(items, M);
    total = 0;
    for (const TFlexItem& i : items) total += i.Size;

    float lead, gap;
    FlexLeadAndGap(justify, M - total, int32_t(items.size()), shrinkSum, FitRuns() && total > M + 0.01f, lead, gap);
    if (reverse) std::reverse(items.begin(), items.end());
    line->FirstBox = items.front().E->FirstRun();
    // In a reversed direction the start is the far end: 200 of items in 300 begin at 100.
    float pos = justify == jcFlexStart && reverse ? M - total : lead;
    float columnWidth = 0;
    for (TFlexItem& it : items) {
      // StretchRows finds the item's line through this index.
      if (THtLineBlock* first = it.E->FirstRun()) first->Line = F->Line;
      if (Row)
        PlaceRow(it, pos);
      else
        PlaceColumn(it, pos, columnWidth);
      pos += it.Size + gap;
      line->Height = std::max(line->Height, it.E->CalcHeight());
    }
    lastPos = pos;
    // A single-line container's line is as wide as the container (CSS Flexbox 9.4.15).
    if (!Row && !wraps) columnWidth = std::max(columnWidth, O->InnerWidth);
    // Alignment needs a second pass, because the line's height and the column's width are known
    // only once all items are placed.
    std::vector<TElement*> stretched;
    for (TFlexItem& it : items) {
      if (Row) {
        if (AlignRow(it.E, F->CurY, line->Height, line)) stretched.push_back(it.E);
        Placed.push_back(it.E);
      } else {
        AlignColumn(it.E, columnWidth, line);
      }
    }
    for (TElement* e : stretched) RelayoutStretched(e);
    TCrossLine& cross = CrossLines.emplace_back();
    for (const TFlexItem& it : items) cross.Items.push_back(it.E);
    // Taken before X moves on to the next column, as ReverseLines needs this line's own start.
    cross.Start = X;
    cross.Size = columnWidth;
    F->NextLine();
    if (!Row) X += columnWidth;
    ++LineCount;
  }

  // NextLine has also opened a line after the last one, which is dropped here.
  if (F->Line > 0) {
    --F->Line;
    F->Lines.resize(size_t(F->Line) + 1);
  }
  if (Row) {
    float h = O->InnerHeight;
    if (LineCount > 0 && !MeasureOnly && !HasSize(O, sfDefiniteHeight)) {
      // Asks for the container's height with its content counted as 0, then restores both fields,
      // so only h carries the result.
      const float innerHeight = O->InnerHeight, contentHeight = O->ContentHeight;
      O->ContentHeight = 0;
      O->CalcDefiniteHeight();
      h = O->InnerHeight;
      O->InnerHeight = innerHeight;
      O->ContentHeight = contentHeight;
    }
    if ((HasSize(O, sfDefiniteWidth) || (MeasureOnly && D && D->UnpagedFitDepth > 0)) && h > F->ContentBottom &&
        LineCount > 0) {
      const float saved = O->InnerHeight;
      // StretchRows reads InnerHeight, so it is lent the height found above for the length of the
      // call.
      O->InnerHeight = h;
      StretchRows();
      O->InnerHeight = saved;
      // The lines have grown, so the end of the last one replaces the old CurY, which becomes
      // ContentBottom below.
      F->CurY = F->Lines[size_t(F->Line)].Y + F->Lines[size_t(F->Line)].Height;
    }
    F->ContentWidth = int32_t(HtRoundHalfEven(double(M)));
    F->ContentBottom = F->CurY;
  } else {
    F->ContentBottom = lastPos;
    TMeasure w;
    S->Width(w);
    F->ContentWidth = w.GetAuto() ? 0 : int32_t(HtRoundHalfEven(double(w.PxF())));
  }
  if (wraps && S->FlexWrap() == fwReverse) ReverseLines();
}

// CSS Flexbox 5.2 wrap-reverse: cross-start and cross-end swap, so the first line sits
// at the far side (the bottom of a row container, the right of a column one) and the
// later lines come towards the near side.
void TFlexLayout::ReverseLines() {
  if (CrossLines.size() != size_t(LineCount)) return;
  if (Row) {
    const float total = F->ContentBottom;
    for (size_t i = 0; i < CrossLines.size() && i < F->Lines.size(); ++i) {
      THtLineInfo& li = F->Lines[i];
      // Mirrors the line within the total height. Lines of height 40 at 0 and 60 at 40, in a total
      // of 100, move by 60 and -40 and end at 60 and 0.
      const float dy = total - 2 * li.Y - li.Height;
      for (TElement* e : CrossLines[i].Items) e->OffsetRects(0, dy);
      li.Y += dy;
    }
    return;
  }
  // After the last line X is the width of all columns, so columns wider than the container are
  // mirrored within their own extent. In a width of 300, two columns of 100 at 0 and 100 end at
  // 200 and 100.
  const float total = std::max(O->InnerWidth, X);
  for (const TCrossLine& line : CrossLines) {
    const float dx = total - 2 * line.Start - line.Size;
    for (TElement* e : line.Items) e->OffsetRects(dx, 0);
  }
}

}  // namespace

// The result is true in either case, also when there is no flow, owner or style and nothing is
// laid out.
bool CalcFlexLines(TFlow* Flow, bool MeasureOnly) {
  if (!Flow || !Flow->Owner || !Flow->Owner->BaseStyle()) return true;
  TFlexLayout(Flow, MeasureOnly).Run();
  return true;
}

}  // namespace vyk
