// Blocks split across pages: the height spent on earlier pages, kept per element page by
// page so that a definite height or min-height is spent once; which clipping boxes split
// without their clip; page selectors of running bands; the orientation asked of the next
// page; and the lines a clamped block keeps.
#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

namespace {

// Relative and sticky boxes are not counted, as they keep their place in the flow.
bool PositionedOrFloated(const TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || S->Float() != fNone;
}

bool ClipsVertically(const TBaseElementStyle* S) {
  const TElementOverflow o = S->OverflowY();
  return o == eoHidden || o == eoScroll || o == eoAuto;
}

// Whether some ancestor keeps the element's height from continuing on the next page: it
// has columns, is an svg element, or is positioned out of flow or floated.
bool AncestorStopsPagedRest(TElement* E) {
  if (TElement* parent = E->GetParent(); parent && parent->InPositionedBlock()) return true;
  for (TElement* p = E->GetParent(); p; p = p->GetParent()) {
    if (p->ColumnCount() > 1 || p->Tag() == u"svg") return true;
    if (const TBaseElementStyle* s = p->BaseStyle(); s && PositionedOrFloated(s)) return true;
  }
  return false;
}

}  // namespace

// Outside paged output, or with a negative StartPage, the answer is true, which makes
// PagedHeightUsed report 0. A StartPage beyond the current page counts as well.
bool TElement::StartsOnCurrentPage() {
  const THtDocument* d = Document;
  if (!d || !d->Paged || StartPage < 0) return true;
  return StartPage >= d->Page;
}

bool TElement::PagedHeightRestApplies() {
  const THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!d || !d->Paged || !s) return false;
  const bool definite = (SizeFlags & SizeFlagBit(sfDefiniteHeight)) != 0;
  if (!definite && !(s->PropertySet.Contains(cspMinHeight) && MinHeight() > 0)) return false;
  const TDisplayStyle display = s->Display();
  if (display != dsBlock && display != dsInlineBlock && display != dsTableCell && display != dsListItem) return false;
  // A box with non-visible overflow qualifies only while PagedSplitUnclipped lets it split. That
  // depends on the drawing state, so the answer can change from page to page.
  if (s->OverflowY() != eoVisible && !PagedSplitUnclipped()) return false;
  if ((s->Position() != epStatic && s->Position() != epRelative) || s->Float() != fNone || !SelfFlow) return false;
  if (IsReplacedElement() || InPositionedBlock() || HasFlag(efVertical) || HasFlag(efTableCell) ||
      ColumnCount() > 1 || this == d->BodyElement || Tag() == u"html")
    return false;
  TElement* container = TElement::From(Container);
  if (!container || container == this) return false;
  if (const TBaseElementStyle* cs = container->BaseStyle();
      cs && (cs->Display() == dsFlex || cs->Display() == dsInlineFlex))
    return false;
  return !AncestorStopsPagedRest(this);
}

// Rolls the marks over on the first call under a new page mark; further calls under that mark
// return the same sum. If RecordPagedHeightSlice stores 200 on the first page and 250 on the
// second, the second page reads 200 and the third 450. A call is needed on each page before the
// next slice is recorded, or the earlier slice is overwritten uncounted.
float TElement::PagedHeightUsed() {
  const int32_t mark = Document ? Document->PageMark() : 0;
  if (mark != PagingMarks().FPagedHeightPage) {
    TElementPagingMarks& m = EditPagingMarks();
    // A slice recorded on an earlier page is spent once, on the first later page mark.
    if (StartsOnCurrentPage())
      m.FPagedHeightUsed = 0;
    else if (m.FPagedSlicePage > 0 && m.FPagedSlicePage < mark)
      m.FPagedHeightUsed += m.FPagedHeightSlice;
    // Zero means no slice is pending, so the one just added cannot be added again.
    m.FPagedSlicePage = 0;
    m.FPagedHeightPage = mark;
  }
  return StartsOnCurrentPage() ? 0 : PagingMarks().FPagedHeightUsed;
}

void TElement::RecordPagedHeightSlice() {
  THtDocument* d = Document;
  if (!d) {
    if (HasElementRareData()) EditPagingMarks().FPagedSlicePage = 0;
    return;
  }
  // Room from the top of the inner box to the page bottom. Half a pixel or less, or a box already
  // drawn completely, leaves nothing to carry over and cancels a pending slice.
  const float room = d->PageBottom() - (SurfaceTop() + InnerRect().Top);
  if (room > 0.5f && !HasFlag(efCompletelyDrawn)) {
    TElementPagingMarks& m = EditPagingMarks();
    // Recording again on the same page replaces the slice instead of adding to it; it never
    // exceeds InnerHeight.
    m.FPagedHeightSlice = std::min(room, InnerHeight);
    m.FPagedSlicePage = d->PageMark();
  } else if (HasElementRareData()) {
    EditPagingMarks().FPagedSlicePage = 0;
  }
}

bool TElement::PagedSplitUnclipped() {
  const THtDocument* d = Document;
  const TBaseElementStyle* s = BaseStyle();
  if (!d || !d->Paged || !s || !ClipsVertically(s) || !SelfFlow) return false;
  const TElementPosition p = s->Position();
  if (p != epStatic && p != epRelative && p != epSticky) return false;
  // Holds on each page of a split box: earlier pages still have content to draw, and the last one
  // is recognised by the start on an earlier page.
  return !HasFlag(efCompletelyDrawn) || !StartsOnCurrentPage();
}

bool TElement::PageRuleApplies(int32_t Offset) {
  const THtDocument* d = Document;
  const TBaseElementStyle* s = BaseStyle();
  const int32_t code = s ? s->Page() : 0;
  if (code == 0) return true;
  if (!d) return false;
  const int64_t forced = int64_t(d->ForcedPage) + 1;
  const int64_t number = int64_t(d->Page) - Offset + 1;
  // Code 1 is settled here by the offset page alone, before the forced page is compared, so a
  // forced number of 1 does not make it apply.
  if (code == 1) return d->Page == Offset;
  if (code == forced) return true;
  // These four codes must be sorted out before the negative range below, which would otherwise
  // read them as very high starting pages.
  switch (code) {
    case -9991: return d->HasFlag(efCompletelyDrawn);
    case -9994: return !d->HasFlag(efCompletelyDrawn);
    case -9992: return number % 2 != 0;
    case -9993: return number % 2 == 0;
    default: break;
  }
  if (code > 0) return false;
  // Other negative codes mean "from that page on", measured by the forced page: with ForcedPage 4,
  // forced is 5, so -3 applies and -6 does not. The 64-bit negation cannot overflow.
  return forced >= -int64_t(code);
}

void TElement::ReadPageOrientation() {
  if (!Document) return;
  const String a = GetAttribute(u"orientation"), b = GetAttribute(u"data-orientation");
  // Portrait in either attribute wins over landscape in the other. With neither value, the
  // orientation requested earlier stays in force.
  if (a == u"portrait" || b == u"portrait")
    Document->NextPageOrientation = coPortrait;
  else if (a == u"landscape" || b == u"landscape")
    Document->NextPageOrientation = coLandscape;
}

int32_t TElement::LineClampLines() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !s->PropertySet.Contains(cspVykLineClamp) || !SelfFlow) return 0;
  const int32_t n = s->VykLineClamp();
  // Only a positive count has to pass the layout tests; zero or a negative value is returned as it
  // stands, so callers must expect it.
  if (n > 0) {
    const TDisplayStyle display = s->Display();
    if (display != dsBlock && display != dsInlineBlock && display != dsListItem) return 0;
    if (s->WritingMode() != wmHorizontalTB || ColumnCount() > 1 || IsReplacedElement() ||
        OfClassNamed(this, "TTableElement"))
      return 0;
  }
  return n;
}

}  // namespace vyk
