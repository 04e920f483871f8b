// The rows a paged table places on the current page: repeated header rows, the body
// rows that fit, rows that must stay whole (short rows, rows that avoid breaks inside,
// rows that start with a tall picture), row-span groups cut by the page end, and the
// choice to move a whole table to the next page.
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/Switches.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

thread_local constinit int64_t HtRowPictureSteps = 0;

float TablePlacedRowHeight(TTableRow* R);
void TablePlaceRow(TTableRow* R, float Top);

namespace {

constexpr int32_t kVisibleContentDepth = 256;

bool Shown(TElement* E) { return E && E->BaseStyle() && E->BaseStyle()->Display() != dsNone; }

bool AvoidsBreakInside(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->PageBreakInside() == pbAvoid;
}

bool PositionedOrFloated(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || s->Float() != fNone;
}

// A replaced element: an image, or a control that says it is one.
bool IsPicture(TElement* E) { return E->IsReplacedElement() || TImageElement::AsImageElement(E); }

bool BlankChar(char16_t C) { return C <= 32 || C == 0xA0 || C == 0xAD || C == 0x200B || C == 0xFEFF; }

bool HasVisibleContent(TElement* E, int32_t Depth) {
  if (!E || Depth > kVisibleContentDepth || !Shown(E) || PositionedOrFloated(E)) return false;
  if (TTextElement* t = HtAsTextElement(E); t && t->Tag().empty()) {
    for (char16_t c : t->Content())
      if (!BlankChar(c)) return true;
    return false;
  }
  if (IsPicture(E)) return E->CalcWidth() > 2.5f && E->CalcHeight() > 2.5f;
  for (int32_t i = 0; i < E->Count(); ++i)
    if (HasVisibleContent(TElement::From(E->ChildNodes(i)), Depth + 1)) return true;
  return false;
}

// The tallest picture under E: replaced elements displayed as blocks or with a flow of
// their own count, the rest is searched inside. Pictures counts those met.
void TallestPicture(TElement* E, int32_t Depth, float& Height, TElement*& First, float AtLeast, int32_t& Pictures) {
  if (!E || Depth > kVisibleContentDepth) return;
  HtRowPictureSteps += E->Count();
  for (int32_t i = 0; i < E->Count(); ++i) {
    TElement* c = TElement::From(E->ChildNodes(i));
    if (!Shown(c)) continue;
    const TDisplayStyle d = c->BaseStyle()->Display();
    if (IsPicture(c) && (d == dsBlock || d == dsTable || d == dsListItem || c->SelfFlow)) {
      ++Pictures;
      const float h = c->CalcHeight();
      Height = std::max(Height, h);
      if (!First && AtLeast > 0 && h >= AtLeast) First = c;
    } else {
      TallestPicture(c, Depth + 1, Height, First, AtLeast, Pictures);
    }
  }
}

bool NoCellImageRowFit() {
  static const bool off = platform::SwitchIsSet("CELLIMGROWFIT");
  return off;
}

}  // namespace

bool TTableElement::KeepRowForImage(TTableRow* R) {
  if (!R || NoCellImageRowFit() || !Document) return false;
  const float rowH = R->CalcHeight();
  if (rowH > Document->PageBottom()) return false;
  // A row found without pictures in this layout run has none still: the walk is not
  // made again for each page the row goes on to.
  if (R->NoPicturesSerial == PictureSerial) return false;
  float tallest = 0;
  TElement* first = nullptr;
  int32_t pictures = 0;
  TallestPicture(R, 0, tallest, first, 0, pictures);
  if (pictures == 0) R->NoPicturesSerial = PictureSerial;
  if (tallest <= 0 || tallest < rowH / 2) return false;
  float again = 0;
  TallestPicture(R, 0, again, first, tallest, pictures);
  if (!first) return false;
  // Anything visible before the picture in its cell means the picture is not first.
  for (TElement* e = first; e && e != R; e = e->GetParent()) {
    TElement* p = e->GetParent();
    if (!p || p == R) break;
    for (int32_t i = 0; i < p->Count(); ++i) {
      TElement* sib = TElement::From(p->ChildNodes(i));
      if (sib == e) break;
      if (HasVisibleContent(sib, 0)) return false;
    }
  }
  return true;
}

bool TTableElement::RowMustStayWhole(int32_t GridRow) {
  TTableRow* r = Row(GridRow);
  if (!r || !Document) return false;
  const float h = r->CalcHeight();
  if (h > Document->PageBottom()) return false;
  if (AvoidsBreakInside(r) && !InPositionedContainer(r)) return true;
  if (h < Document->PageHeightPixels / 10) return true;
  return KeepRowForImage(r);
}

bool TTableElement::TooTallForPage() {
  if (!Document || Document->PageBottom() <= 0) return false;
  const int32_t whole = LastBodyRow - FirstBodyRow + (LastRowWhole ? 1 : 0);
  if (whole <= 0 || Body->Count() == 0) return false;
  float header = 0;
  for (int32_t i = 0; i < Header->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Header->Items(i))) header += r->CalcHeight() + float(VCellSpacing);
  float rows = 0;
  for (int32_t i = FirstBodyRow; i < FirstBodyRow + whole && i < Body->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Body->Items(i))) rows += r->CalcHeight() + float(VCellSpacing);
  const float estimate = header + rows / float(whole) * float(Body->Count());
  return estimate > 1.15f * Document->PageBottom();
}

int32_t TTableElement::SmallestRowSpan(TTableRow* R) const {
  int32_t smallest = 0;
  for (int32_t i = 0; R && i < R->Count(); ++i) {
    TTableCell* c = HtAsTableCell(R->ChildNodes(i));
    if (!c || !Shown(c) || c->HasFlag(efCompletelyDrawn)) continue;
    const int32_t span = c->RowSpan();
    if (span < 2) return 0;
    smallest = smallest == 0 ? span : std::min(smallest, span);
  }
  return smallest;
}

void TTableElement::NoteCutOff(int32_t BodyRow, float Height, float Shown) {
  // Less than a pixel cut off is a rounding of the row's edge, not a rest to carry on;
  // and a row the page showed nothing of would carry on its whole height for ever.
  if (Height < 0.5f || Shown < 0.5f) return;
  CutRowCutOff = Height;
  CutRowCutOffAt = BodyRow;
}

bool TTableElement::ChoosePageSlice(bool FixedBlock, bool MarkBefore, float CaptionH, bool CaptionMarked) {
  THtDocument* d = Document;
  const float pageBottom = d->PageBottom();
  const float sixth = d->PageHeightPixels / 6;
  // Deliberately without the caption: the running height below starts with it already.
  const float m = SurfaceTop() + InnerRect().Top;
  const float bottomBorder = BorderBottom;
  const int32_t headers = Header->Count();
  const bool startsHere = LastDoneBodyRow < 0 && LastDoneHeaderRow < 0;
  float h = CaptionH;
  HeaderFit = LastRowWhole = true;
  LastBodyRow = std::max(0, FirstBodyRow);
  SpanCut = RowCut = false;
  SkipCount = 0;
  CutRowCutOff = HeaderCutOff = 0;
  CutRowCutOffAt = -1;
  HeaderWhole = true;
  LastHeaderRow = std::max(0, LastHeaderRow);

  // A row that must stay whole and fits badly ends the slice before it.
  const auto holdsWhole = [&](TTableRow* R, int32_t GridRow) {
    (void)GridRow;
    return pageBottom - (m + h) <= sixth || AvoidsBreakInside(R) || KeepRowForImage(R);
  };

  if (HeaderRepeat && headers > 0) {
    bool ended = false;
    for (int32_t r = LastHeaderRow; r < headers && !ended; ++r) {
      TTableRow* row = HtAsTableRow(Header->Items(r));
      if (!row) continue;
      if (FirstHeaderRow == 0 && !(HeaderGoesOn && r == LastHeaderRow)) row->BeforeCalcLayout();
      const bool report = LayRowOut(row, h);
      const float rh = TablePlacedRowHeight(row);
      if (HasFlag(efCompletelyDrawn) || FixedBlock) {
        if (!report && LastHeaderRow == FirstHeaderRow) ++FirstHeaderRow;
        if (!FixedBlock && RowMustStayWhole(r) && m + h + rh + bottomBorder > pageBottom) {
          ended = true;
        } else if (m + h + rh > pageBottom) {
          row->OuterRect.Bottom = std::min(row->OuterRect.Bottom, pageBottom - m - bottomBorder);
          if (LastHeaderRow < headers - 1) ++LastHeaderRow;
          // At the top of a page the header never fits: it is cut, and the rest of the
          // row's box goes on on the next page.
          if (const float rest = rh - TablePlacedRowHeight(row);
              !MarkBefore && !FixedBlock && rest >= 0.5f && TablePlacedRowHeight(row) >= 0.5f) {
            HeaderCutOff = rest;
            HeaderWhole = false;
          }
          ended = true;
        } else {
          LastHeaderRow = r;
          h += rh + float(VCellSpacing);
        }
      } else {
        if (!report) {
          HeaderWhole = false;
        } else if (RowMustStayWhole(r) && MarkBefore && holdsWhole(row, r)) {
          --LastHeaderRow;
        } else {
          if (LastHeaderRow < headers - 1) ++LastHeaderRow;
          HeaderWhole = false;
        }
        ended = true;
      }
    }
    h = 0;
    for (int32_t r = FirstHeaderRow; r <= std::min(headers - 1, LastHeaderRow); ++r) {
      DistributeSpanHeight(r);
      if (TTableRow* row = Row(r)) h += row->CalcHeight() + float(VCellSpacing);
    }
    h += CaptionH;
  }
  // Deliberately the body starts where the rows are finally placed: after the first
  // spacing and a spacing below each header row, so no row is taken that ends past the
  // page bottom.
  h += Collapsed ? 0 : float(VCellSpacing);
  HeaderFit = headers == 0 || (LastHeaderRow >= headers - 1 && HeaderWhole);
  HeaderCutAtTop = !HeaderFit && !MarkBefore && !FixedBlock;
  // The header rows placed are what the page shows, text or not: else a page of them
  // alone ends the paging.
  if (HeaderCutAtTop) d->PageHasBlockContent = true;
  const bool markBlock = d->PageHasBlockContent, markInline = d->PageHasInlineContent;
  bool markTaken = false;
  if (HeaderFit) {
    if (headers > 0 && !FixedBlock && !startsHere && !MarkBefore && !CaptionMarked) {
      SetPageContentMark(false, false);
      markTaken = true;
    }
    bool spanMode = false;
    while (LastBodyRow < Body->Count()) {
      if (markTaken && LastBodyRow > FirstBodyRow) {
        SetPageContentMark(markBlock, markInline);
        markTaken = false;
      }
      if (!spanMode && RowSpanLast && !FixedBlock && SkipCount == 0 && RepeatCount > 0 && RepeatFirst == FirstBodyRow &&
          LastBodyRow == FirstBodyRow + 1) {
        SkipFirst = LastBodyRow;
        SkipCount = std::min(RepeatCount, Body->Count() - LastBodyRow);
        if (RepeatLast == SkipFirst + SkipCount - 1) --SkipCount;
        for (int32_t k = 0; k < SkipCount; ++k)
          if (TTableRow* r = HtAsTableRow(Body->Items(SkipFirst + k))) {
            r->OuterRect = {0, h, r->OuterRect.Right - r->OuterRect.Left, h};
            r->CalcRects();
          }
        LastBodyRow += SkipCount;
        if (LastBodyRow >= Body->Count()) break;
      }
      TTableRow* row = HtAsTableRow(Body->Items(LastBodyRow));
      const int32_t grid = LastBodyRow + headers;
      if (!row || !Shown(row)) {
        ++LastBodyRow;
        continue;
      }
      const bool report = LayRowOut(row, h);
      const float rh = TablePlacedRowHeight(row);
      const bool fits = m + h + rh + bottomBorder <= pageBottom;
      const auto takeWhole = [&] {
        ++LastBodyRow;
        h += rh + float(VCellSpacing);
        // Rows above whose spanning cells reach the new last row need their height.
        for (int32_t r = FirstBodyRow; r < LastBodyRow; ++r) {
          TTableRow* above = HtAsTableRow(Body->Items(r));
          if (!above) continue;
          const int32_t span = RowSpanLast && r < LastBodyRow - 1 ? LastBodyRow - r : LastBodyRow - r + 1;
          if (const float need = above->GetSpanHeight(span); need > 0) h = std::max(h, above->OuterRect.Top + need);
        }
      };
      if (spanMode) {
        if (row->MaxRowSpan() > 1) break;
        if (row->HasFlag(efCompletelyDrawn) && fits) {
          takeWhole();
        } else if (row->HasFlag(efCompletelyDrawn)) {
          if (RowMustStayWhole(grid)) break;
          row->OuterRect.Bottom = std::min(row->OuterRect.Bottom, pageBottom - m - bottomBorder + row->OuterRect.Top - h);
          ++LastBodyRow;
          break;
        } else if (RowMustStayWhole(grid) && holdsWhole(row, grid)) {
          break;
        } else {
          RowCut = true;
          RowCutIndex = LastBodyRow;
          ++LastBodyRow;
          break;
        }
        if (LastBodyRow > SpanCutLast) break;
        continue;
      }
      if (HasFlag(efCompletelyDrawn) || FixedBlock) {
        if (!report && LastBodyRow == FirstBodyRow) ++FirstBodyRow;
        if (!FixedBlock && RowMustStayWhole(grid) && !fits) break;
        if (!FixedBlock && m + h + rh > pageBottom) {
          row->OuterRect.Bottom = std::min(row->OuterRect.Bottom, row->OuterRect.Top + pageBottom - m - h - bottomBorder);
          NoteCutOff(LastBodyRow, rh - TablePlacedRowHeight(row), TablePlacedRowHeight(row));
          ++LastBodyRow;
          LastRowWhole = false;
          break;
        }
        takeWhole();
        continue;
      }
      if (!report) break;
      const bool first = LastBodyRow == FirstBodyRow;
      if (RowMustStayWhole(grid) && (MarkBefore || !first) && holdsWhole(row, grid)) break;
      NoteCutOff(LastBodyRow, rh - (pageBottom - m - h - bottomBorder), pageBottom - m - h - bottomBorder);
      ++LastBodyRow;
      LastRowWhole = false;
      if (RowSpanLast && SmallestRowSpan(row) > 1) {
        SpanCut = true;
        SpanCutFirst = LastBodyRow - 1;
        SpanCutLast = std::min(Body->Count() - 1, SpanCutFirst + SmallestRowSpan(row) - 1);
        h += rh + float(VCellSpacing);
        spanMode = true;
        continue;
      }
      break;
    }
  }
  --LastBodyRow;
  if (markTaken) SetPageContentMark(markBlock, markInline);

  const bool splitAbove = InPositionedContainer(this);
  if (AvoidsBreakInside(this) && LastBodyRow < Body->Count() - 1 && !FixedBlock && !splitAbove && MarkBefore &&
      LastDoneBodyRow < 0 && !TooTallForPage()) {
    LastBodyRow = -1;
    SetFlag(efCompletelyDrawn, false, true, true, nullptr);
    FirstBodyRow = 0;
    return false;
  }
  if (LastBodyRow > FirstBodyRow && LastBodyRow < Body->Count() - 1 && !splitAbove) {
    TTableRow* last = HtAsTableRow(Body->Items(LastBodyRow + 1));
    TElement* group = last ? last->GetParent() : nullptr;
    if (group && group != this && AvoidsBreakInside(group)) {
      int32_t first = LastBodyRow + 1;
      while (first > 0 && Body->Items(first - 1)->GetParent() == group) --first;
      float groupH = 0;
      for (int32_t r = first; r <= LastBodyRow; ++r)
        if (TTableRow* x = HtAsTableRow(Body->Items(r))) groupH += x->CalcHeight();
      if (first > FirstBodyRow && first <= LastBodyRow && groupH < 0.8f * d->PageHeightPixels) LastBodyRow = first - 1;
    }
  }
  if (LastBodyRow < FirstBodyRow && !MarkBefore &&
      (headers == 0 || (HeaderFit && !startsHere && !FixedBlock && !CaptionMarked)))
    LastBodyRow = std::min(Body->Count() - 1, FirstBodyRow);
  // The last row's box cut off at the page foot goes on on the next page too.
  const bool lastRowGoesOn = CutRowCutOffAt >= 0 && CutRowCutOffAt == LastBodyRow;
  if ((LastBodyRow < Body->Count() - 1 || lastRowGoesOn) && !splitAbove)
    SetFlag(efCompletelyDrawn, false, true, false, nullptr);
  if (LastBodyRow < FirstBodyRow) {
    if (!startsHere) HeaderRepeat = false;
    else if (Caption) Caption->BeforeCalcLayout();
  }
  for (int32_t r = FirstBodyRow; r <= LastBodyRow; ++r) DistributeSpanHeight(r + headers);
  // The cells spanning into the last row may have made it reach past the page foot: it is
  // cut there, and the rest of its box goes on on the next page.
  if (TTableRow* r = LastRowWhole && !RowSpanLast && !FixedBlock && !splitAbove && LastBodyRow >= FirstBodyRow &&
                             LastBodyRow < Body->Count()
                         ? HtAsTableRow(Body->Items(LastBodyRow))
                         : nullptr) {
    const float foot = pageBottom - m - bottomBorder;
    NoteCutOff(LastBodyRow, r->OuterRect.Bottom - foot, foot - r->OuterRect.Top);
    if (CutRowCutOffAt == LastBodyRow) {
      r->OuterRect.Bottom = foot;
      LastRowWhole = false;
      SetFlag(efCompletelyDrawn, false, true, false, nullptr);
    }
  }
  // Rows placed here while more of the table follows (more rows, or the rest of the last
  // row), and the rest of a row the page before cut, are what this page shows of the
  // table, rows with nothing in them too: else a page of empty rows ends the paging, and
  // the rest of the table and all after it are lost (a text-less last row higher than
  // the page ended it, and the next band's table with it).
  const bool carriedRest = CutRowGoesOn >= 0 && CutRowGoesOn == FirstBodyRow && CutRowRest >= 0.5f;
  if (LastBodyRow >= FirstBodyRow && (LastBodyRow < Body->Count() - 1 || !HasFlag(efCompletelyDrawn) || carriedRest))
    d->PageHasBlockContent = true;
  LastBodyRow += headers;
  return true;
}

}  // namespace vyk
