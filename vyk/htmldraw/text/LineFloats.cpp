// Floats in the line breaker: each float is placed at the top of the line it is met on
// (below it when it does not fit the room left), never above an earlier float of the
// same call; the lines beside floats narrow, and a line that does not fit beside them
// moves down to where it does.
#include "vyk/htmldraw/text/LineFloats.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/LineBreaker.h"
#include "vyk/htmldraw/text/LinePaging.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

TBlockFloats* MapOf(TElement* Owner) { return Owner && Owner->HasFloatMap() ? Owner->FloatMap() : nullptr; }

// The top offset of a relatively positioned float, against its container's inner height.
float RelativeTop(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->Position() != epRelative) return 0;
  TMeasure top;
  s->TopOffset(top);
  if (top.GetAuto()) return 0;
  if (E->Container) top.Parent = &E->Container->InnerHeight;
  return top.PxF();
}

}  // namespace

void FloatsBesideLine(TLineBreak& K) {
  TBlockFloats* map = MapOf(K.Owner);
  if (!map) return;
  float left = 0, right = 0;
  const float free = map->SpaceAt(K.Flow->CurY, K.Size.MarginHeight(), left, right);
  const float share = float(HtRoundHalfEven(double(K.Owner->InnerWidth - free)));
  K.FloatLeft = std::min(left, share);
  K.FloatRight = share - K.FloatLeft;
}

void GrowContainerForFloat(THtLineBlock* B) {
  TElement* e = B->E;
  TElement* c = e ? TElement::From(e->BlockContainer()) : nullptr;
  if (!c) return;
  const TBaseElementStyle* s = e->BaseStyle();
  const TRectF inner = c->InnerRect();
  if (s && s->Float() == fLeft)
    c->ContentWidth = std::max(c->ContentWidth, e->RealLeft() + e->OuterRect.Right - c->RealLeft() - inner.Left);
  else
    c->ContentWidth = std::max(c->ContentWidth, c->RealLeft() + inner.Right - (e->RealLeft() + e->OuterRect.Left));
  c->ContentHeight = std::max(c->ContentHeight, e->RealTop() + e->OuterRect.Bottom - c->RealTop() - inner.Top);
  if (TFlow* f = c->SelfFlow.get())
    f->MinWidth = std::max(f->MinWidth, std::ceil(e->TStyledHTMLNode::MinWidth() + e->InnerDeltaX() + e->OuterDeltaX()));
}

void PlaceLineFloat(TLineBreak& K, THtLineBlock* B) {
  TElement* e = B->E;
  if (!e || B->Flags.Contains(trfProcessed)) return;
  TFlow* f = K.Flow;
  B->Left = f->CurX;
  B->Top = std::max(f->CurY, K.FloatFloor);
  const float w = e->CalcWidth(), h = e->CalcHeight();
  e->OuterRect = TRectF{B->Left, B->Top, B->Left + w, B->Top + h};
  const bool heldInline = K.Doc && K.Doc->PageHasInlineContent;
  const bool heldBlock = K.Doc && K.Doc->PageHasBlockContent;
  if (e->CalcLayout()) K.Result = true;
  B->Flags.Include(trfProcessed);
  f->NoteProcessedBlock(B);

  const float room = K.Avail - f->CurX;
  const TBaseElementStyle* s = e->BaseStyle();
  const float width = e->CalcWidth();
  bool fits = width <= room;
  if (HasFloatAtxAttr(e)) fits = width - (s && s->Float() == fLeft ? K.FloatLeft : K.FloatRight) <= room;
  if (!fits) B->Top = std::max(B->Top, f->CurY + K.Size.MarginHeight());
  e->PositionFromLine(f);
  if (K.Paged) {
    PagedFloat(K, B, heldInline, heldBlock);
    // A deferred float takes no room on this page.
    if (!B->Flags.Contains(trfProcessed)) return;
  }
  K.FloatFloor = std::max(K.FloatFloor, B->Top - RelativeTop(e));
  GrowContainerForFloat(B);
}

bool MoveLineDownBesideFloats(TLineBreak& K) {
  TFlow* f = K.Flow;
  THtLineBlock* cursor = K.Cursor;
  TBlockFloats* map = MapOf(K.Owner);
  if (!cursor || !map || K.FloatLeft + K.FloatRight <= 0) return false;
  // The scan leaves the cursor on the last block it took (already in the pen), or on a
  // block kept for cutting inside (not in it).
  const bool taken = cursor == K.Prev;
  const float pen = taken ? f->CurX - cursor->LogicalWidth : f->CurX;
  if (pen + cursor->LogicalWidth - 0.5f <= K.Avail) return false;
  const float width = TrimTrailingSpaceWidth(cursor, K.LineStart, f->LastBlock, pen, false);
  if (width - 0.5f <= K.Avail) return false;
  float left = 0, right = 0;
  const float y = map->FitBox(width, f->CurY, K.Size.MarginHeight(), cursor->E, left, right, false, false);
  if (y <= f->CurY) return false;
  f->CurY = y;
  K.LI->Y = y;
  if (!taken) return true;
  if (cursor == f->LastBlock || !cursor->NextBlock()) return false;
  K.Cursor = cursor->NextBlock();
  return true;
}

void FitAtomicBoxBesideFloats(TLineBreak& K, THtLineBlock* B) {
  TBlockFloats* map = MapOf(K.Owner);
  if (!map || !B->E) return;
  float left = 0, right = 0;
  K.Flow->CurY = map->FitBox(B->E->MinContentWidth(), K.Flow->CurY, 0, B->E, left, right, false, false);
}

void InstallLineFloats() {
  TLineBreakerSeams& seams = LineBreakerSeams();
  seams.FloatsBeside = FloatsBesideLine;
  seams.PlaceFloat = PlaceLineFloat;
  seams.MoveDownBesideFloats = MoveLineDownBesideFloats;
  seams.FitBoxBesideFloats = FitAtomicBoxBesideFloats;
}

}  // namespace vyk
