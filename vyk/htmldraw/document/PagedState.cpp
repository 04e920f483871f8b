// The document's paging state that elements read and trial layouts take back: page-mark
// ages and the margin undo notes.
#include "vyk/htmldraw/document/HtDocument.h"

#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"

namespace vyk {

// 0 means no mark, 1 this page, 2 the previous page and 3 anything older.
int32_t THtDocument::MarkAge(int32_t Mark) const {
  if (Mark == 0) return 0;
  if (MarkIsThisPage(Mark)) return 1;
  if (MarkIsPreviousPage(Mark)) return 2;
  return 3;
}

void THtDocument::NoteMarginUndo(TElement* E) {
  const TBaseElementStyle* s = E->BaseStyle();
  FMarginUndo.push_back({E, E->OuterRect.Bottom, E->MarginTop, E->MarginBottom,
                         s && (s->GeneralProps & CSSGeneralBit(cgMargin)) != 0});
}

// Undoes the newest notes first, so an element noted twice ends with its oldest values. AKeep is
// the number of notes to leave; a negative one undoes them all.
void THtDocument::UndoMargins(int32_t AKeep) {
  const size_t keep = size_t(std::max(AKeep, 0));
  while (FMarginUndo.size() > keep) {
    const THtMarginUndo u = FMarginUndo.back();
    FMarginUndo.pop_back();
    TElement* e = u.E;
    e->OuterRect.Bottom = u.OuterBottom;
    e->MarginTop = u.MarginTop;
    e->MarginBottom = u.MarginBottom;
    // The margin bit is cleared only if it was not set when the note was taken.
    if (!u.MarginsDeclared)
      if (TBaseElementStyle* s = e->BaseStyle()) s->GeneralProps = TCSSGeneralProperties(s->GeneralProps & ~CSSGeneralBit(cgMargin));
    // Runs last, since the rectangles depend on the restored values.
    e->CalcRects();
  }
}

}  // namespace vyk
