// The document's selection counted in shown characters: its length, its ends as
// absolute text positions (kept across a new layout), the selection handles, and the
// edits that move the ends or replace the selected text.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/DocSelectionCells.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

using namespace selection;

namespace {

// A document's element count is bounded; this keeps a broken chain finite.
constexpr int32_t kMaxRunWalk = 10000000;

// The absolute position of an end: the text before the element, and the shown
// characters before the position in a text.
int32_t AbsolutePosition(TElement* E, int32_t Pos) {
  if (!E) return 0;
  TTextElement* t = HtAsTextElement(E);
  return E->AbsoluteLinePosition() + (t ? t->VisibleCharIndex(Pos) : Pos);
}

// The absolute position of a cell: that of its first line element when the cell holds one.
int32_t CellPosition(TElement* Cell) {
  TElement* line = Cell->NextLineElement();
  return (line && line->HasAsParent(Cell) ? line : Cell)->AbsoluteLinePosition();
}

TElement* BlockParent(TElement* E) {
  for (TElement* p = E->GetParent(); p; p = p->GetParent())
    if (!p->BaseStyle() || p->BaseStyle()->Display() != dsInline) return p;
  return nullptr;
}

}  // namespace

int32_t TDocSelection::VisibleLength() const {
  if (Empty()) return 0;
  TElement* rs = RealStartElement();
  TElement* re = RealEndElement();
  TTextElement* st = HtAsTextElement(rs);
  TTextElement* et = HtAsTextElement(re);
  int32_t n = 0;
  THtLineBlock* first = st ? st->CharBlock(RealStartPos()) : rs->FirstRun();
  if (rs->IsReplacedElement())
    n = 1;
  else if (st && first)
    n = first->LastChar() - RealStartPos() + 1;
  THtLineBlock* last = et ? et->CharBlock(RealEndPos()) : re->FirstRun();
  if (!first || !last) return std::max(0, n);
  if (first == last) {
    // Both ends in one run: the characters between them only.
    return st && et ? std::max(0, RealEndPos() - RealStartPos()) : n;
  }
  if (re->IsReplacedElement())
    n += 1;
  else if (et)
    n += RealEndPos() - last->Start;
  int32_t steps = 0;
  for (THtLineBlock* b = first->NextVisible(); b && b != last && steps < kMaxRunWalk; b = b->NextVisible(), ++steps)
    n += b->VisibleLength();
  return std::max(0, n);
}

bool TDocSelection::AtPoint(int32_t X, int32_t Y, bool& Left) const {
  float scale = FDocument && FDocument->Surface ? FDocument->Surface->Scene.Scale : 1;
  if (scale <= 0) scale = 1;
  const int32_t r = int32_t(std::lround(30 / std::sqrt(double(scale))));
  const long lx = std::lround(LeftPoint.X), rx = std::lround(RightPoint.X);
  if (X >= lx && X <= rx && LeftPoint.Y == RightPoint.Y) {
    // Both handles on one line: the line between them is the target.
    if (std::fabs(float(Y) - LeftPoint.Y) > float(r)) return false;
    Left = RightPoint.X - float(X) > float(X) - LeftPoint.X;
    return true;
  }
  const auto near = [&](const TPointF& P) {
    return std::fabs(float(X) - P.X) <= float(r) && std::fabs(float(Y) - P.Y) <= float(r);
  };
  if (near(RightPoint)) {
    Left = false;
    return true;
  }
  if (near(LeftPoint)) {
    Left = true;
    return true;
  }
  return false;
}

int32_t TDocSelection::AbsoluteStart() const {
  return Empty() ? 0 : AbsolutePosition(RealStartElement(), RealStartPos());
}

int32_t TDocSelection::AbsoluteEnd() const { return Empty() ? 0 : AbsolutePosition(RealEndElement(), RealEndPos()); }

void TDocSelection::SetAbsoluteStart(int32_t Value) {
  int32_t a = Value;
  for (TElement* e = FDocument; e; e = e->NextElement()) {
    const int32_t d = e->AbsolutePositionDelta();
    if (a - d < 0 || (!CellMode && a == d)) {
      TTextElement* t = HtAsTextElement(e);
      StartPos = t ? std::max(t->CharIndexFromVisible(a), t->FirstChar()) : std::abs(a);
      SetStartElement(e);
      return;
    }
    a -= d;
  }
}

void TDocSelection::SetAbsoluteEnd(int32_t Value) {
  int32_t a = Value;
  TElement* last = nullptr;
  for (TElement* e = FDocument; e; e = e->NextElement()) {
    const int32_t d = e->AbsolutePositionDelta();
    if (a - d < 0 || (!CellMode && a - d <= 1)) {
      TTextElement* t = HtAsTextElement(e);
      EndPos = t ? t->CharIndexFromVisible(a) : (a - d < 0 ? d - a : a - d);
      SetEndElement(e);
      return;
    }
    a -= d;
    last = e;
  }
  if (!last) return;
  EndPos = LastCharOf(last);
  SetEndElement(last);
}

void TDocSelection::SaveSelection() {
  FSavedCellMode = CellMode;
  if (Empty()) {
    FSavedStart = FSavedEnd = -1;
  } else if (CellMode) {
    FSavedStart = CellPosition(StartElement);
    FSavedEnd = CellPosition(EndElement);
  } else {
    FSavedStart = AbsoluteStart();
    FSavedEnd = AbsoluteEnd();
  }
}

void TDocSelection::RestoreSelection() {
  if (FSavedStart < 0) {
    Clear();
    return;
  }
  // The ends may be gone with the old layout: nothing of them is read again.
  StartElement = EndElement = nullptr;
  SingleTable = false;
  // Deliberately in cell mode while walking: a cell's position is that of its first
  // text, and the walk must reach that text rather than stop on the element before.
  CellMode = FSavedCellMode;
  SetAbsoluteStart(FSavedStart);
  SetAbsoluteEnd(FSavedEnd);
  if (!FSavedCellMode) return;
  CellMode = true;
  for (bool start : {true, false}) {
    TElement* e = start ? StartElement : EndElement;
    if (!e || CellOrAncestor(e) == e) continue;
    if (TElement* cell = CellOrAncestor(e)) start ? SetStartElement(cell) : SetEndElement(cell);
  }
  CellMode = HtAsTableCell(StartElement) && HtAsTableCell(EndElement);
  if (!CellMode) SingleTable = false;
}

void TDocSelection::ShrinktoText() {
  if (CellMode || Empty()) return;
  if (Inverted()) Invert();
  TElement* body = FDocument ? FDocument->BodyElement : nullptr;
  if (body && StartElement == body && EndElement == body) {
    if (TElement* last = TElement::From(body->Last())) {
      EndElement = last;
      EndPos = LastCharOf(last) + 1;
    }
  }
  if (TTextElement* t = HtAsTextElement(StartElement); t && StartElement != EndElement && StartPos > t->LastChar()) {
    TElement* next = t->NextLineElement();
    if (next && BlockParent(next) == BlockParent(t)) {
      StartElement = next;
      StartPos = 1;
    }
  }
  int32_t steps = 0;
  while (StartElement != EndElement && !StartElement->IsLineElement() && steps++ < kMaxRunWalk) {
    TElement* next = StartElement->NextElement();
    if (!next) break;
    StartElement = next;
    StartPos = 1;
  }
  if (!EndElement->IsLineElement()) {
    while (EndElement != StartElement && !EndElement->IsLineElement() && steps++ < kMaxRunWalk) {
      TElement* previous = EndElement->PreviousElement();
      if (!previous) break;
      EndElement = previous;
    }
    EndPos = LastCharOf(EndElement) + 1;
  }
  Normalize();
}

void TDocSelection::SetText(const String& Value) {
  if (CellMode || Empty()) return;
  if (Inverted()) Invert();
  if (EndPos == 0 && EndElement->PreviousLineElement() == StartElement) {
    EndElement = StartElement;
    EndPos = LastCharOf(StartElement) + 1;
  }
  TTextElement* t = HtAsTextElement(StartElement);
  if (!t || StartElement != EndElement) return;
  String text = t->Content();
  const int32_t size = int32_t(text.size());
  const int32_t from = std::clamp(RealStartPos(), 1, size + 1);
  const int32_t to = std::clamp(RealEndPos(), from, size + 1);
  text.replace(size_t(from - 1), size_t(to - from), Value);
  t->SetAndPrepareContent(text);
  if (FDocument) FDocument->Refresh();
}

}  // namespace vyk
