// Between the characters of a text element and places on its lines: carets, the
// character nearest a point, line rectangles and the counts of shown characters.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// Maps 1-based character numbers of an element's display text to places on its line blocks, and
// back, by walking LineBlocks on every call. The walks that stop at the first block starting
// beyond the wanted character need the blocks in ascending Start order. Hidden blocks still own
// character numbers but drop out of the visible counts and text. CharPoint goes from a character
// to a point and NearestSpace from a point to a caret, both in coordinates that include RealLeft
// and RealTop; LineAt and CharAtPoint test points against LineRect, which adds neither.
int32_t BlockCount(const TTextElement* E) { return E->LineBlocks.Count(); }
THtLineBlock* Block(const TTextElement* E, int32_t I) { return E->LineBlocks.GetBlock(I); }
bool Shown(const THtLineBlock* B) { return !B->Flags.Contains(trfHidden); }
bool RightToLeft(const THtLineBlock* B) { return B->Bidi == bdRTL; }
// Half-open at the right and bottom, so a point on the edge between two stacked lines hits the
// lower one only.
bool HasPoint(const TRectF& R, float X, float Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// A caret after this character would split what belongs together.
bool BindsNext(char16_t C) { return (C >= 0xD800 && C <= 0xDBFF) || (C >= 0x064B && C <= 0x0653); }

}  // namespace

// Hidden blocks count too.
float TTextElement::TotalTextWidth() {
  float w = 0;
  for (int32_t i = 0; i < BlockCount(this); ++i) w += Block(this, i)->LogicalWidth;
  return w;
}

// The last block starting at or before CharIndex, hidden or not. An index before the first block
// gives the first block; null only when there are no blocks.
THtLineBlock* TTextElement::CharBlock(int32_t CharIndex) {
  const int32_t n = BlockCount(this);
  if (n == 0) return nullptr;
  THtLineBlock* found = Block(this, 0);
  for (int32_t i = 0; i < n && Block(this, i)->Start <= CharIndex; ++i) found = Block(this, i);
  return found;
}

// Unlike CharBlock, steps back from a hidden block to the nearest shown one before it. Block 0
// ends the search even when hidden, and 0 is also the answer without blocks, so the result is not
// proof that a block exists.
int32_t TTextElement::CharBlockIndex(int32_t CharIndex) {
  const int32_t n = BlockCount(this);
  if (n == 0) return 0;
  int32_t i = 0;
  while (i + 1 < n && Block(this, i + 1)->Start <= CharIndex) ++i;
  while (i > 0 && !Shown(Block(this, i))) --i;
  return i;
}

// Characters count from 1, so 0 means nothing is shown.
int32_t TTextElement::FirstVisibleChar() {
  for (int32_t i = 0; i < BlockCount(this); ++i)
    if (Shown(Block(this, i))) return Block(this, i)->Start;
  return 0;
}

THtLineBlock* TTextElement::LastRun() { return BlockCount(this) ? Block(this, BlockCount(this) - 1) : nullptr; }

// Falls back to the first block when all are hidden; callers that need a shown block must check
// its flags.
THtLineBlock* TTextElement::LastVisibleRun() {
  int32_t i = BlockCount(this) - 1;
  if (i < 0) return nullptr;
  while (i > 0 && !Shown(Block(this, i))) --i;
  return Block(this, i);
}

int32_t TTextElement::LastVisibleChar() {
  THtLineBlock* b = LastVisibleRun();
  return b ? b->Start + b->Count - 1 : 0;
}

int32_t TTextElement::VisibleLength() {
  int32_t n = 0;
  for (int32_t i = 0; i < BlockCount(this); ++i)
    if (Shown(Block(this, i))) n += Block(this, i)->Count;
  return n;
}

String TTextElement::VisibleText() {
  const String& text = DisplayText();
  String out;
  // Adjacent slices are copied as one.
  int32_t from = 0, to = 0;
  // The pending slice is from..to with to excluded, both 1-based, hence the -1 for the string
  // offset. Blocks 1-5 and 6-9 give from 1 and to 10: one copy of 9 characters.
  const auto flush = [&] {
    if (to > from) out.append(text, size_t(from - 1), size_t(to - from));
  };
  for (int32_t i = 0; i < BlockCount(this); ++i) {
    const THtLineBlock* b = Block(this, i);
    if (!Shown(b) || b->Count <= 0) continue;
    // Clamped to the text, since append throws when its start lies past the end.
    const int32_t s = std::max(1, b->Start), e = std::min(int32_t(text.size()) + 1, b->Start + b->Count);
    if (e <= s) continue;
    if (s != to) {
      flush();
      from = s;
    }
    to = e;
  }
  flush();
  return out;
}

// The rank of a character among the shown ones. With 1-5 shown, 6-8 hidden and 9-12 shown,
// character 10 gives 10 - 9 + 1 + 5 = 7. Past the last shown block the answer is one more than the
// shown count.
int32_t TTextElement::VisibleCharIndex(int32_t ACharIndex) {
  int32_t before = 0;
  for (int32_t i = 0; i < BlockCount(this); ++i) {
    const THtLineBlock* b = Block(this, i);
    if (!Shown(b)) continue;
    if (b->Start + b->Count - 1 >= ACharIndex) return std::max(0, ACharIndex - b->Start + 1 + before);
    before += b->Count;
  }
  return before + 1;
}

// The way back from VisibleCharIndex: in the same example rank 7 gives 7 + 9 - 5 - 1 = 10. A rank
// beyond the shown characters gives the place right after the last visible one.
int32_t TTextElement::CharIndexFromVisible(int32_t AVisible) {
  int32_t shown = 0;
  for (int32_t i = 0; i < BlockCount(this); ++i) {
    const THtLineBlock* b = Block(this, i);
    const int32_t own = Shown(b) ? b->Count : 0;
    if (shown + own >= AVisible) return AVisible + b->Start - shown - 1;
    shown += own;
  }
  return LastVisibleChar() + 1;
}

// Differs from CharIndexFromVisible past the end: it answers one past the whole text, including
// any hidden tail.
int32_t TTextElement::CharIndex(int32_t AVisibleIndex) {
  for (int32_t i = 0; i < BlockCount(this); ++i) {
    const THtLineBlock* b = Block(this, i);
    if (!Shown(b)) continue;
    if (AVisibleIndex <= b->Count) return b->Start + AVisibleIndex - 1;
    AVisibleIndex -= b->Count;
  }
  return int32_t(DisplayText().size()) + 1;
}

TRectF TTextElement::RealRect(const THtLineBlock* LB) {
  const TRectF r = LB->R();
  const float x = RealLeft(), y = RealTop();
  return {r.Left + x, r.Top + y, r.Right + x, r.Bottom + y};
}

TPointF TTextElement::CharPoint(int32_t CharIndex, bool AfterPrevious) {
  const int32_t n = BlockCount(this);
  if (n == 0 || Empty) return {RealLeft() + OuterRect.Left, RealTop() + OuterRect.Top};
  const String& text = DisplayText();
  // One past the last character is a valid caret: the end of the text.
  CharIndex = std::min(std::max(CharIndex, Block(this, 0)->Start), int32_t(text.size()) + 1);

  // The element's text on the caret's line up to the block that holds it.
  String lineText;
  THtLineBlock* lineFirst = nullptr;
  int32_t place = 0, last = -1;
  for (int32_t i = 0; i < n && Block(this, i)->Start <= CharIndex; ++i) {
    THtLineBlock* b = Block(this, i);
    if (!lineFirst || b->Line != lineFirst->Line) {
      lineText.clear();
      lineFirst = b;
    }
    // The 1-based position in lineText at which this block's text begins; it must be taken before
    // the append.
    place = int32_t(lineText.size()) + 1;
    lineText += b->DisplayText();
    last = i;
  }
  // Reached when the text is too short to reach even the first block's start.
  if (last < 0) {
    const TRectF inner = InnerRect();
    return {RealLeft() + inner.Left, RealTop() + inner.Top};
  }
  while (last > 0 && !Shown(Block(this, last))) --last;
  THtLineBlock* b = Block(this, last);
  const auto inBlock = [&](THtLineBlock* B) -> TPointF {
    const TRectF rr = RealRect(B);
    if (CharIndex >= B->Start + B->Count) return {rr.Right, rr.Top};
    return {rr.Left + TextWidth(B->Start, CharIndex - B->Start), rr.Top};
  };
  // At a block boundary the same index has two places; AfterPrevious picks the end of the block
  // before, which may be on the line above.
  if (last > 0 && CharIndex == b->Start && AfterPrevious && b->Count > 0) return inBlock(Block(this, last - 1));
  // Justified text is placed from the block's own left edge, because the measurement of the whole
  // line below is given no stretch.
  if (BaseStyle() && BaseStyle()->TextAlign() == thJustify) return inBlock(b);
  if (CharIndex >= b->Start + b->Count) {
    const TRectF rr = RealRect(b);
    return {RightToLeft(b) ? rr.Left : rr.Right, rr.Top};
  }
  // Measured in one piece with what comes before it on the line: kerning and shaping
  // across blocks count.
  const float scale = Document && Document->Paged ? float(Document->PrintDPI) / 96
                                                   : (Document ? Document->ScaleFactor() : 1);
  // Characters of lineText before the caret. With 5 characters in earlier blocks, place is 6; a
  // caret at 22 in a block starting at 20 gives 6 + 22 - 20 - 1 = 7.
  const int32_t upto = place + CharIndex - b->Start - 1;
  const float w = upto > 0 ? MeasuringClass()->MeasureString(lineText, Font, TextStyle, scale, 1, upto) : 0;
  const float x = RightToLeft(b) ? lineFirst->X() + lineFirst->XSize() - w : lineFirst->X() + w;
  return {RealLeft() + x, RealTop() + lineFirst->Y()};
}

// Returns a caret index, from the block's Start to one past its last character before any binding
// step. In a vertical parent, Y runs along the line and the block's Top takes the role of Left.
int32_t TTextElement::NearestSpace(float X, float Y, THtLineBlock* LB) {
  if (!LB) return FirstChar();
  const bool vertical = GetParent() && GetParent()->HasFlag(efVertical);
  const float left = vertical ? LB->Top : LB->Left;
  const float p = vertical ? Y - RealTop() : X - RealLeft();
  const float minW = Font ? Font->MinCharWidth : 0;
  const bool rtl = RightToLeft(LB);
  const int32_t start = LB->Start, end = LB->Start + LB->Count;
  // Near either edge the caret snaps to that end without measuring; in right-to-left text the left
  // edge is the end of the block.
  if (p <= left + minW / 2) return rtl ? end : start;
  if (p >= left + LB->LogicalWidth - minW / 3) return rtl ? start : end;
  // Distance from the edge where reading starts, so the search below is the same for both
  // directions.
  const float d = rtl ? left + LB->LogicalWidth - p : p - left;
  int32_t lo = start, hi = end;
  float c = 0;
  // Halves the range until lo and hi are neighbours. The width is taken before the exit test, so c
  // ends as the width of the text before lo.
  for (;;) {
    const int32_t mid = (lo + hi) / 2;
    c = TextWidth(start, mid - start);
    if (hi - lo <= 1) break;
    if (c > d)
      hi = mid;
    else
      lo = mid;
  }
  int32_t answer;
  if (c > d) {
    const float prev = lo > 1 ? TextWidth(lo - 1, 1) : 0;
    answer = std::fabs(c - prev / 2 - d) > std::fabs(c - d) ? lo : lo - 1;
  } else {
    // The nearer side of character lo wins, ties going to the later one: with c 30, a 10 wide
    // character and d 36, the distances are 4 and 6, so the caret goes after it.
    answer = std::fabs(c + TextWidth(lo, 1) - d) <= std::fabs(c - d) ? lo + 1 : lo;
  }
  const String& text = DisplayText();
  // The character before the caret is at offset answer - 2. If it binds to the next, as the first
  // half of a surrogate pair does, the caret moves one further.
  if (answer > 1 && size_t(answer - 1) <= text.size() && BindsNext(text[size_t(answer - 2)])) ++answer;
  return answer;
}

// Line counts from 0 at the element's first line. A line number without blocks gives the next line
// that has some; past the last line the rectangle is empty. Only the right edge grows over later
// blocks; the other edges are those of the line's first block.
TRectF TTextElement::LineRect(int32_t Line) {
  const int32_t n = BlockCount(this);
  if (n == 0) return {};
  const int32_t want = Block(this, 0)->Line + Line;
  for (int32_t i = 0; i < n; ++i) {
    THtLineBlock* b = Block(this, i);
    if (b->Line < want) continue;
    TRectF r = b->R();
    for (int32_t j = i + 1; j < n && Block(this, j)->Line == b->Line; ++j) {
      const THtLineBlock* f = Block(this, j);
      // A hanging space is negative while its line is laid out: it never narrows the line.
      r.Right = std::max(r.Right, f->Left + f->LogicalWidth);
    }
    return r;
  }
  return {};
}

// The result is relative to the element's first line, ready for LineRect; -1 when no line is hit.
int32_t TTextElement::LineAt(int32_t X, int32_t Y) {
  const int32_t n = BlockCount(this);
  if (n == 0) return -1;
  const int32_t startLine = Block(this, 0)->Line, endLine = Block(this, n - 1)->Line;
  for (int32_t l = startLine; l <= endLine; ++l)
    if (HasPoint(LineRect(l - startLine), float(X), float(Y))) return l - startLine;
  return -1;
}

// 0 means no character was hit, as characters count from 1.
int32_t TTextElement::CharAtPoint(int32_t X, int32_t Y) {
  const int32_t n = BlockCount(this);
  const String& text = DisplayText();
  for (int32_t l = 0; l < n; ++l) {
    const TRectF r = LineRect(l);
    if (!HasPoint(r, float(X), float(Y))) continue;
    const float a = std::nearbyint(r.Left);
    THtLineBlock* b = LineBlocks.GetLineBlock(Block(this, 0)->Line + l);
    if (!b) return 0;
    const int32_t left = int32_t(text.size()) - b->Start + 1;
    // The first character whose rounded right edge reaches X: from Start 5 with 10 wide
    // characters, an offset of 23 passes 10 and 20, stops at 30 and gives 7. Running out of text
    // ends the loop at one past the last character.
    for (int32_t k = 0;; ++k)
      if (k + 1 > left || std::nearbyint(TextWidth(b->Start, k + 1)) >= float(X) - a) return b->Start + k;
  }
  return 0;
}

}  // namespace vyk
