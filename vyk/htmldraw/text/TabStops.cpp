// Tab stops of a flow and the small operations on tab runs. A tab-stops value is read
// token by token: a keyword sets how the stops after it align ("left", "right",
// "center", "decimal"; "word" anchors decimal stops on the first number; "cell" marks a
// table cell's decimal stop), any other token is the position of a stop from the tab
// origin.
#include "vyk/htmldraw/text/TabStops.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/BidiClasses.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

using platform::SameText;

namespace {

enum class TStopKind { None, Left, Right, Center, Decimal };

TStopKind KindOf(std::u16string_view Name) {
  if (SameText(Name, u"right")) return TStopKind::Right;
  if (SameText(Name, u"center")) return TStopKind::Center;
  if (SameText(Name, u"decimal")) return TStopKind::Decimal;
  return TStopKind::Left;
}

const TCSSValue* StopList(const TFlow* F) { return static_cast<const TCSSValue*>(F->TabStopList); }

bool IsTabRun(const THtLineBlock* B) { return B->Flags.Contains(trfTab); }

// Characters First.. (1-based) of a text element's display text, Count of them, as the
// document's canvas measures them unscaled.
float Measure(TTextElement* T, int32_t First, int32_t Count) {
  if (Count <= 0 || !T) return 0;
  return T->MeasuringClass()->MeasureString(T->DisplayText(), T->Font, T->TextStyle, 1, First, Count);
}

bool EndsInBlanksAfterInk(const String& S) {
  size_t n = S.size();
  while (n > 0 && (S[n - 1] == u' ' || S[n - 1] == 0xA0)) --n;
  return n > 0 && n < S.size();
}

// The texts of the runs from First (after it, unless Inclusive) up to Last, joined for
// the decimal anchor: a text run gives its text, any other shown run one U+0001.
struct TJoinedRuns {
  struct TPiece {
    THtLineBlock* B;
    int32_t Start;  // 0-based in Text
    int32_t Length;
  };
  String Text;
  std::vector<TPiece> Pieces;
  // A block run ended the join (only when StopAtBlock).
  bool MetBlock = false;

  TJoinedRuns(THtLineBlock* First, THtLineBlock* Last, bool Inclusive, bool StopAtBlock) {
    for (THtLineBlock* b = Inclusive ? First : First->NextBlock(); b; b = b->NextBlock()) {
      if (IsTabRun(b) || b->IsLineBreak()) break;
      if (StopAtBlock && b->Flags.Contains(trfBlock)) {
        MetBlock = true;
        break;
      }
      if (b->InFlow() && !b->Flags.Contains(trfHidden)) {
        String s;
        if (b->IsText() && HtAsTextElement(b->E))
          s = b->DisplayText();
        else if (b->IsText() || !b->IsInlineMarker())
          s = String(1, char16_t(1));
        if (!s.empty()) {
          Pieces.push_back({b, int32_t(Text.size()), int32_t(s.size())});
          Text += s;
        }
      }
      if (b == Last) break;
    }
  }

  // The width up to and including the decimal anchor's character; 0 without anchor.
  float AnchorWidth() const {
    bool noNumber = false;
    const int32_t a = DecimalTabAnchor(Text, noNumber);
    if (a <= 0) return 0;
    const int32_t anchor = noNumber ? a : a - 1;  // 1-based
    float w = 0;
    for (const TPiece& p : Pieces) {
      if (p.Start + p.Length < anchor) {
        w += p.B->LogicalWidth;
        continue;
      }
      if (p.Start < anchor) {
        TTextElement* t = p.B->IsText() ? HtAsTextElement(p.B->E) : nullptr;
        w += t ? Measure(t, p.B->Start, anchor - p.Start) : p.B->LogicalWidth;
      }
      break;
    }
    return w;
  }
};

// CSS Text 3, 4.2 (tab-size, whose initial value the library keeps): with no stops of
// its own each tab of a run moves the pen to the next multiple of eight spaces of the
// block's font, past a stop nearer than half a space.
constexpr int32_t kTabSizeSpaces = 8;

float DefaultTabStop(TElement* Owner, float X, int32_t Tabs) {
  TElementStyle* style = Owner ? Owner->GetStyle() : nullptr;
  THtFont* font = style ? style->GetFont() : nullptr;
  const float space = font ? font->SpaceWidth : 0;
  if (space <= 0) return X;
  const float step = space * kTabSizeSpaces;
  for (int32_t i = 0; i < Tabs; ++i) {
    float stop = (std::floor(X / step) + 1) * step;
    if (stop - X < space / 2) stop += step;
    X = stop;
  }
  return X;
}

bool OwnerIsCell(TElement* E) {
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return E && ((s && s->Display() == dsTableCell) || (E->Flags & ElementFlagBit(efTableCell)));
}

}  // namespace

float TFlow::CustomTabStop(THtLineBlock* LB, THtLineBlock* LastBox, float X) {
  TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr;
  if (!s) return X;
  TMeasure interval;
  s->TabInterval(interval);
  const float epsilon = TabJumping ? 0.01f : 0;
  TStopKind kind = TStopKind::None;
  bool wordAnchor = false;
  bool found = false;
  float stop = 0;
  if (const TCSSValue* list = StopList(this)) {
    TCSSTokenSequence ts;
    ts.Init(&list->Tokens);
    for (; !ts.Eof && ts.T; ts.Next()) {
      const TCSSToken& t = *ts.T;
      if (t.CType == ctSpace || t.CType == ctComment) continue;
      if (t.CType == ctIdent) {
        const std::u16string_view name = t.Name;
        if (SameText(name, u"word")) {
          wordAnchor = true;
        } else if (!SameText(name, u"cell")) {
          kind = KindOf(name);
          if (name == u"decimal" && !TabJumping) DecimalTab = true;
        }
        continue;
      }
      TMeasure m;
      m.Init(s);
      m.Decode(ts);
      // Where the stop is, to the fraction of a pixel: a stop in points rounded to whole
      // pixels set its text up to half a pixel off.
      if (m.PxF() > X + epsilon) {
        stop = m.PxF();
        found = true;
        break;
      }
    }
  }
  if (!found && !StopList(this) && !s->PropertySet.Contains(cspTabInterval))
    return std::max(X, DefaultTabStop(Owner, X, LB ? std::max(LB->Count, 1) : 1));
  if (!found && interval.Px() > 1) {
    if (TabJumping) {
      const float step = interval.PxF();
      stop = (std::floor((X + epsilon) / step) + 1) * step;
      kind = TStopKind::None;
    } else {
      const float whole = float(interval.Px());
      stop = (std::trunc((X - 1) / whole) + 1) * whole;
    }
  }
  if (TabJumping) DecimalTab = kind == TStopKind::Decimal;

  if (found && kind == TStopKind::Decimal) {
    float w = 0;
    if (!TabJumpPending)
      w = wordAnchor && !IsRtlElement(Owner) ? DecimalTabFirstNumber(LB, LastBox) : DecimalTabText(LB, LastBox);
    return std::max(X, stop - w);
  }
  if (kind == TStopKind::Right || kind == TStopKind::Center) {
    float sum = 0;
    if (!TabJumpPending && LB != LastBox)
      for (THtLineBlock* b = LB->NextBlock(); b && !IsTabRun(b); b = b->NextBlock()) {
        if (b->InFlow()) sum += b->LogicalWidth;
        if (b == LastBox) break;
      }
    const float shift = kind == TStopKind::Center ? sum / 2 : sum;
    if (TabJumping) {
      if (stop - shift > X) {
        TabAlignedEnd = stop - shift + sum;
        return stop - shift;
      }
      return X;
    }
    return std::max(X, stop - shift);
  }
  return std::max(X, stop);
}

float TFlow::TabJump(THtLineBlock* LB, THtLineBlock* LastBox, float APen, int32_t ACount) {
  struct TJumping {
    TFlow* F;
    explicit TJumping(TFlow* AF) : F(AF) { F->TabJumping = true; }
    ~TJumping() { F->TabJumping = F->TabJumpPending = false; }
  } jumping(this);
  for (int32_t i = 1; i <= ACount; ++i) {
    TabJumpPending = i < ACount;
    TabAlignedEnd = -1;
    const float was = APen;
    APen = CustomTabStop(LB, LastBox, APen);
    // No stop lies beyond: the steps left would not move the pen either.
    if (APen == was) break;
  }
  return APen;
}

float TFlow::DecimalTabText(THtLineBlock* LB, THtLineBlock* LastBox) {
  float result = 0, trailing = 0;
  THtLineBlock* lastInk = nullptr;
  bool separator = false;
  for (THtLineBlock* b = LB == LastBox ? nullptr : LB->NextBlock(); b; b = b->NextBlock()) {
    if (IsTabRun(b) || b->IsLineBreak()) break;
    if (b->InFlow()) {
      TTextElement* t = b->IsText() ? HtAsTextElement(b->E) : nullptr;
      const int32_t dp = t ? DecimalSeparatorPos(b->DisplayText()) : 0;
      if (dp > 0) {
        if (dp > 1) result += Measure(t, b->Start, dp - 1);
        separator = true;
        break;
      }
      result += b->LogicalWidth;
      if (b->LogicalWidth > 0) {
        if (IsBlankTextRun(b)) {
          trailing += b->LogicalWidth;
        } else {
          lastInk = b;
          trailing = 0;
        }
      }
    }
    if (b == LastBox) break;
  }
  if (!separator) {
    result -= trailing;
    TTextElement* t = lastInk && lastInk->IsText() ? HtAsTextElement(lastInk->E) : nullptr;
    if (t) {
      const String s = lastInk->DisplayText();
      if (EndsInBlanksAfterInk(s)) {
        size_t n = s.size();
        while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == 0xA0)) --n;
        result += Measure(t, lastInk->Start, int32_t(n)) - lastInk->LogicalWidth;
      }
    }
  }
  return result;
}

float TFlow::DecimalTabFirstNumber(THtLineBlock* LB, THtLineBlock* LastBox) {
  if (LB == LastBox) return 0;
  return TJoinedRuns(LB, LastBox, false, false).AnchorWidth();
}

float TFlow::CellDecimalShift(THtLineBlock* AFirst, THtLineBlock* ALast) {
  const TCSSValue* list = StopList(this);
  if (TextIndent < 0 || !list || !AFirst || IsRtlElement(Owner)) return 0;
  TBaseElementStyle* s = Owner->BaseStyle();
  const float left = UseTabOrigin ? TabOriginX : (OwnerIsCell(Owner) ? 0 : Owner->LeftDelta());
  bool cell = false, decimal = false, length = false;
  float stop = 0;
  TCSSTokenSequence ts;
  ts.Init(&list->Tokens);
  for (; !ts.Eof && ts.T; ts.Next()) {
    const TCSSToken& t = *ts.T;
    if (t.CType == ctSpace || t.CType == ctComment) continue;
    if (t.CType == ctIdent) {
      if (SameText(t.Name, u"cell"))
        cell = true;
      else if (SameText(t.Name, u"decimal"))
        decimal = true;
      else
        return 0;
      continue;
    }
    if (length) return 0;
    TMeasure m;
    m.Init(s);
    m.Decode(ts);
    stop = m.PxF();
    length = true;
  }
  if (!cell || !decimal || !length || stop <= 0) return 0;
  const TJoinedRuns joined(AFirst, ALast, true, true);
  if (joined.MetBlock && joined.Text.empty()) return 0;
  const float w = joined.AnchorWidth();
  if (w <= 0) return 0;
  return std::max(0.0f, stop - left - float(TextIndent) - w);
}

// --- tab runs

THtLineBlock* THtLineBlock::NextTabRun() const {
  THtLineBlock* b = NextBlock();
  while (b && b->IsInlineMarker()) b = b->NextBlock();
  return b && IsTabRun(b) ? b : nullptr;
}

bool THtLineBlock::FollowedByTabSkip() const {
  const THtLineBlock* n = NextTabRun();
  return n && (n->TabSkip() > 0 || (n->TabTwin && n->PreviousBlock() == this));
}

THtLineBlock* THtLineBlock::ClearNextTabSkip() const {
  THtLineBlock* n = NextTabRun();
  if (n) n->SetTabSkip(0);
  return n;
}

THtLineBlock* THtLineBlock::SplitTabRun(int32_t CharPos) {
  TTextElement* t = HtAsTextElement(E);
  if (CharPos <= 0 || CharPos >= Count || !t) return nullptr;
  const int32_t count = Count;
  const float width = LogicalWidth;
  THtLineBlock* rest = t->SplitBlockAtChar(this, CharPos);
  if (!rest || rest == this) return nullptr;
  rest->Bidi = Bidi;
  rest->TabTwin = true;
  rest->SetTabSkip(0);
  SetTabSkip(0);
  rest->LogicalWidth = width * float(count - CharPos) / float(count);
  LogicalWidth = width - rest->LogicalWidth;
  return rest;
}

namespace {

// Tab skips too large for a block's own bits, by block.
struct TTabSkipsAside {
  std::mutex Lock;
  std::unordered_map<const THtLineBlock*, int32_t> Values;
};

// The size of Values, read without the lock (trivially destroyed: blocks may be freed
// during static destruction).
constinit std::atomic<size_t> gTabSkipsAsideSize{0};

TTabSkipsAside& TabSkipsAside() {
  // Never destroyed: blocks may be freed during static destruction.
  static auto* aside = new TTabSkipsAside;
  return *aside;
}

}  // namespace

int32_t THtLineBlock::TabSkipAside() const {
  TTabSkipsAside& aside = TabSkipsAside();
  std::lock_guard<std::mutex> guard(aside.Lock);
  const auto it = aside.Values.find(this);
  return it != aside.Values.end() ? it->second : 0;
}

void THtLineBlock::SetTabSkipAside(int32_t Value) {
  if (Value >= 0 && Value < kTabSkipAside) {
    ForgetTabSkipAside();
    FTabSkip = uint16_t(Value);
    return;
  }
  TTabSkipsAside& aside = TabSkipsAside();
  std::lock_guard<std::mutex> guard(aside.Lock);
  aside.Values[this] = Value;
  gTabSkipsAsideSize.store(aside.Values.size(), std::memory_order_relaxed);
  FTabSkip = kTabSkipAside;
}

void THtLineBlock::ForgetTabSkipAside() {
  if (FTabSkip != kTabSkipAside) return;
  TTabSkipsAside& aside = TabSkipsAside();
  std::lock_guard<std::mutex> guard(aside.Lock);
  aside.Values.erase(this);
  gTabSkipsAsideSize.store(aside.Values.size(), std::memory_order_relaxed);
  FTabSkip = 0;
}

bool THtLineBlock::AnyTabSkipAside() {
  // A block's own entry is made before its tree is handed on to be freed, and only
  // its own block removes it: no entry of the caller's blocks is missed.
  return gTabSkipsAsideSize.load(std::memory_order_relaxed) > 0;
}

void THtLineBlocks::FreeWithoutDestructors() {
  // Every block came from CreateBlock: a THtLineBlock (a final class), nothing derived.
  for (TObject* block : List()) THtLineBlock::operator delete(block, sizeof(THtLineBlock));
  SetOwnsObjects(false);
  Clear();
  SetOwnsObjects(true);
}

void THtLineBlock::MergeTabTwin() {
  THtLineBlock* twin = NextBlock();
  if (!twin || !twin->TabTwin || twin->E != E || !E || !IsTabRun(this) || !IsTabRun(twin) ||
      Start + Count != twin->Start)
    return;
  Count += twin->Count;
  LogicalWidth += twin->LogicalWidth;
  SetTabSkip(0);
  E->LineBlocks.Remove(twin);
}

}  // namespace vyk
