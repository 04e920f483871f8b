// A block-level box on a line of its own. The box's margin box is its line block; the
// line takes the box's border height and its positive margins, and its negative bottom
// margin as the line's bottom margin.
#include "vyk/htmldraw/text/BlockLines.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBuilder.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

int32_t Round(float V) { return int32_t(HtRoundHalfEven(double(V))); }

float Ceil(float V) { return std::ceil(V - 0.0001f); }

bool Declares(const TBaseElementStyle* S, TCSSProperty P) {
  return S->PropertySet.Contains(P) || S->PropertySet.Contains(cspMargin);
}

// Side 1 right, 3 left.
bool AutoMargin(TBaseElementStyle* S, int32_t Side) {
  TMeasure m;
  S->MarginOf(Side, m);
  return m.GetAuto();
}

bool LeftAuto(TBaseElementStyle* S) { return S && Declares(S, cspMarginLeft) && AutoMargin(S, 3); }
bool RightAuto(TBaseElementStyle* S) { return S && Declares(S, cspMarginRight) && AutoMargin(S, 1); }

bool Independent(TElement* E) { return !E->IsText() && StartsBlockContext(E); }

bool IsVertical(TElement* E) { return (E->Flags & ElementFlagBit(efVertical)) != 0; }

// The left and right room the owner's floats take over Y .. Y + H.
void FloatOffsets(TElement* Owner, PHtLineInfo LI, float Y, float H) {
  LI->LeftOffset = Round(Owner->GetLeft(Y, Y + H));
  LI->RightOffset = Round(Owner->GetRight(Y, Y + H));
}

// Moves the pen down to where a box Width wide fits beside the floats; the clear sides
// of E hold.
float FitBelow(TElement* Owner, TElement* E, float Width, float Height) {
  TFlow* f = HtFlowOf(Owner);
  const TBaseElementStyle* s = E->BaseStyle();
  const bool left = s && (s->Clear & 1), right = s && (s->Clear & 2);
  float lw = 0, rw = 0;
  return Owner->FloatMap()->FitBox(Width, f->CurY, Height, E, lw, rw, left, right);
}

// The top margin: dropped where the box's margin breaks onto this page, taken back from
// the pen where the box continues from an earlier page, else collapsed with what is above.
void TopMargin(TCurrentLine& L, TElement* E) {
  TFlow* f = L.Flow;
  THtDocument* doc = f->Owner->Document;
  const bool paged = doc && doc->Paged;
  if (paged && E->PagingMarks().FMarginBreakPage == doc->Page + 2 && E->MarginTop > 0 &&
      (E->StartPage < 0 || E->StartPage >= doc->Page)) {
    if (doc->FootNoteTrialDepth > 0) doc->NoteMarginUndo(E);
    E->MarginTop = 0;
    E->CalcRects();
  }
  const TBaseElementStyle* s = E->BaseStyle();
  const bool inFlow = s && (s->Position() == epStatic || s->Position() == epRelative) && s->Float() == fNone;
  if (paged && E->SelfFlow && !E->StartsOnCurrentPage() && inFlow)
    f->CurY -= E->MarginTop;
  else if (E->MarginTop > 0)
    f->CurY -= float(E->CollapsedTopMargin(f, Round(E->MarginTop)));
}

// A box with a formatting context of its own beside the floats: moved down where even
// its least width does not fit, narrowed to the room where that exceeds its min width,
// else moved below the floats.
void BesideFloats(TCurrentLine& L, TElement* E, THtLineBlock* Box) {
  TFlow* f = L.Flow;
  TElement* owner = f->Owner;
  PHtLineInfo li = L.LI;
  const float h = std::max(li->Height, E->CalcHeight());
  FloatOffsets(owner, li, f->CurY, h);
  if (li->LeftOffset + li->RightOffset <= 0) return;
  const float least = ElementMinLineWidth(E, L.LineSpace);
  if (float(li->LeftOffset + li->RightOffset) + least > L.LineSpace + 0.5f) {
    const float y = FitBelow(owner, E, least, h);
    if (y > f->CurY) {
      f->CurY = y;
      FloatOffsets(owner, li, f->CurY, h);
      li->Y = std::max(li->Y, f->CurY);
    }
  }
  if (float(li->LeftOffset + li->RightOffset) + f->CurX < L.LineSpace) return;
  const float room = L.LineSpace - float(li->LeftOffset) - float(li->RightOffset);
  if (room > E->TStyledHTMLNode::MinWidth()) {
    Box->LogicalWidth = room;
    f->CurX = room;
    E->OuterRect.Right = E->OuterRect.Left + room;
    E->CalcRects();
  } else {
    f->CurY = FitBelow(owner, E, float(li->Width), 0);
    FloatOffsets(owner, li, f->CurY, li->Height);
    li->Y = std::max(li->Y, f->CurY);
  }
}

void WidestContent(TFlow* F, TElement* E, float Extra) {
  if (IsVertical(E))
    F->ContentWidth = std::max(F->ContentWidth, int32_t(Ceil(E->ContentHeight)));
  else
    F->ContentWidth = std::max(F->ContentWidth, int32_t(Ceil(E->ContentWidth + E->InnerDeltaX() + E->OuterDeltaX() + Extra)));
}

}  // namespace

THAlign BlockLineAlign(TElement* E, TElement* Owner, THAlign Current) {
  TBaseElementStyle* s = E->BaseStyle();
  if (LeftAuto(s)) return RightAuto(s) ? thCenter : thRight;
  if (s && s->Display() == dsTable &&
      (E->GetAttribute(u"align") == u"center" || s->TextAlign() == thXCenter))
    return thCenter;
  const TBaseElementStyle* os = Owner ? Owner->BaseStyle() : nullptr;
  const bool cell = Owner && ((os && os->Display() == dsTableCell) || (Owner->Flags & ElementFlagBit(efTableCell)));
  if (!cell && (!Owner || Owner->GetAttribute(u"align").empty()) && !(Owner && Owner->Tag() == u"center"))
    return thLeft;
  return Current;
}

float AutoMarginOffsetRtl(TElement* E, THAlign Align, float LeftOffset, float RightOffset, float LineWidth,
                          float LineSpace, float BlockWidth, float AlignX) {
  TBaseElementStyle* s = E->BaseStyle();
  const float rightPos = LineSpace - RightOffset - BlockWidth;
  const bool noRoom = !(LineSpace - LeftOffset - RightOffset - LineWidth > 0);
  const bool left = LeftAuto(s), right = RightAuto(s);
  if (left && right) return noRoom ? rightPos : AlignX;
  if (right) return noRoom ? rightPos : LeftOffset;
  if (left) return AlignX;
  switch (Align) {
    case thRight:
      return AlignX;
    case thCenter:
    case thXCenter:
      return noRoom ? rightPos : AlignX;
    default:
      return rightPos;
  }
}

void PlaceBlockLine(TCurrentLine& L) {
  TFlow* f = L.Flow;
  PHtLineInfo li = L.LI;
  THtLineBlock* box = li->FirstBox;
  TElement* e = box ? box->E : nullptr;
  TElement* owner = f->Owner;
  if (!e || !owner || e->LineBlocks.Count() == 0) {
    AlignCurrentLine(L);
    return;
  }
  const TLineBuilderSeams& seams = LineBuilderSeams();
  THtLineBlock* b0 = e->LineBlocks.GetBlock(0);
  THtDocument* doc = owner->Document;
  const TBaseElementStyle* s = e->BaseStyle();

  e->ReadContainerMargins();
  TopMargin(L, e);
  if (s && s->Clear != 0 && owner->HasFloatMap()) f->CurY = FitBelow(owner, e, 0, 0);
  li->Y = f->CurY;

  float bandTop = 0;
  const bool pinned = seams.ApplyWrapPin && seams.ApplyWrapPin(f, e, f->CurY, bandTop);
  if (Independent(e) && !pinned) {
    BesideFloats(L, e, box);
  } else {
    li->LeftOffset = 0;
    li->RightOffset = 0;
  }

  if (IsVertical(e) || !HasRelativeReplacedWidth(e)) WidestContent(f, e, 0);

  li->Align = BlockLineAlign(e, owner, li->Align);
  AlignCurrentLine(L);

  const float y0 = pinned ? bandTop : f->CurY;
  for (THtLineBlock* b = L.FirstBox; b; b = b->NextBlock()) {
    b->Top = y0;
    if (b == L.LastBox) break;
  }
  const float w = e->CalcWidth(), h = e->CalcHeight();
  e->OuterRect = TRectF{b0->Left, y0, b0->Left + w, y0 + h};
  if (e->CalcLayout()) L.Result = true;

  WidestContent(f, e, Independent(e) ? float(li->LeftOffset + li->RightOffset) : 0);

  const TRectF br = b0->E->BorderRect();
  const float border = IsVertical(e) ? br.Right - br.Left : br.Bottom - br.Top;
  li->Height = std::max(li->Height, border + std::max(0.0f, e->MarginTop) + std::max(0.0f, e->MarginBottom));

  b0->SetXSize(e->CalcWidth());
  b0->SetYSize(e->CalcHeight());
  const int32_t widthBefore = li->Width;
  li->Width = int32_t(Ceil(b0->LogicalWidth));
  // Deliberately aligned again when the layout changed the box's width: a table of a
  // percentage width is only as wide as its content before, and was centred by that.
  if (li->Width != widthBefore) AlignCurrentLine(L);
  li->BottomMargin = std::min(0.0f, e->MarginBottom);
  if (pinned) {
    li->Height = 0;
    li->BottomMargin = 0;
  }

  if (doc && doc->Paged && e->IsReplacedElement()) doc->PageHasInlineContent = true;

  if (L.LineRTL)
    b0->Left += AutoMarginOffsetRtl(e, li->Align, float(li->LeftOffset), float(li->RightOffset), float(li->Width),
                                    L.LineSpace, b0->LogicalWidth, L.AlignX);
  else
    b0->Left += L.AlignX;
  e->PositionFromLine(f);
  if (seams.RecordWrapPin) seams.RecordWrapPin(f, e);
}

}  // namespace vyk
