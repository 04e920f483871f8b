// The structure edits of a live table: sorting the body rows, ungrouping, deleting rows
// and columns, dropping redundant column spans, the row and column counts and column
// styles. Every edit changes the markup and asks the document to style again; the lists
// and the grid are then rebuilt from the tree.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Joins the text nodes in tree order, without separators or trimming: the nodes "1" and "2" read
// as "12".
String RawText(THtNode* N) {
  if (TTextElement* t = HtAsTextElement(N)) return t->Content();
  String r;
  for (int32_t i = 0; i < N->Count(); ++i) r += RawText(N->ChildNodes(i));
  return r;
}

// A decimal number as the "float" sort reads it: sign, digits with a point or a comma,
// an exponent; false for any other text.
bool ReadSortNumber(const String& S, double& Value) {
  // The whole text has to match before it is converted. "-1,5e3" passes; "1,234.5" fails at its
  // second separator, "." for want of digits and "1e" for want of an exponent.
  size_t i = 0;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < S.size() && S[i] >= u'0' && S[i] <= u'9') ++i, ++digits;
  if (i < S.size() && (S[i] == u'.' || S[i] == u',')) {
    ++i;
    while (i < S.size() && S[i] >= u'0' && S[i] <= u'9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < S.size() && (S[i] == u'e' || S[i] == u'E')) {
    ++i;
    if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
    size_t e = 0;
    while (i < S.size() && S[i] >= u'0' && S[i] <= u'9') ++i, ++e;
    if (e == 0) return false;
  }
  if (i != S.size()) return false;
  Value = HtStrToFloat(S);
  return true;
}

// Takes out plain spaces wherever they stand, so that "1 200" can be read as 1200.
String WithoutSpaces(String S) {
  S.erase(std::remove(S.begin(), S.end(), u' '), S.end());
  return S;
}

int32_t Sign(double A, double B) { return A == B ? 0 : A < B ? -1 : 1; }

// Compares the whole attribute: a row with the class "group odd" is not a group row here.
bool ClassIs(TElement* E, std::u16string_view Class) { return E->GetAttribute(u"class") == Class; }

TElement* ChildA(TElement* E) {
  // Looks at direct children only. A null E gives null, so a failed header lookup can be passed
  // straight in.
  for (int32_t i = 0; E && i < E->Count(); ++i)
    if (E->ChildNodes(i)->Tag() == u"a") return TElement::From(E->ChildNodes(i));
  return nullptr;
}

// A number attribute as the edits read it; text that is not a number counts as 1.
int32_t AttrNumber(TElement* E, std::u16string_view Name) {
  int32_t v = 1;
  return TableWholeNumber(E->GetAttribute(Name), v) ? v : 1;
}

// Where each body row stood before a sort, and where its group starts.
struct TRowPlaces {
  std::unordered_map<const TElement*, std::pair<int32_t, int32_t>> Of;

  // Has to run while the list still has its old order. For the rows group, a, b, group, c the
  // group starts are 0, 0, 0, 3, 3; rows before the first group row belong to group 0.
  explicit TRowPlaces(TElementList* Body) {
    int32_t group = 0;
    for (int32_t i = 0; i < Body->Count(); ++i) {
      if (i > 0 && ClassIs(Body->Items(i), u"group")) group = i;
      Of[Body->Items(i)] = {i, group};
    }
  }
};

// Negative when A goes first. Group rows, group membership and totals are settled before a cell is
// looked at and return above the sign change at the end, so a descending sort turns rows only
// within their group.
int32_t CompareBodyRows(const TTableElement* T, const TRowPlaces& P, TTableRow* A, TTableRow* B) {
  const bool totalA = ClassIs(A, u"total"), totalB = ClassIs(B, u"total");
  // Both rows must be in the body list the places were built from; at throws for others.
  const auto [posA, groupA] = P.Of.at(A);
  const auto [posB, groupB] = P.Of.at(B);
  if (ClassIs(A, u"group") || ClassIs(B, u"group")) return Sign(posA, posB);
  // Deliberately the groups are compared before two totals count as equal: totals of
  // different groups must keep their groups' order, or the order is no order at all.
  if (groupA != groupB) return Sign(groupA, groupB);
  if (totalA && totalB) return 0;
  // A total closes its group in either sort direction.
  if (totalA) return 1;
  if (totalB) return -1;
  TTableCell* ca = A->Cells(T->SortColumn);
  TTableCell* cb = B->Cells(T->SortColumn);
  // A row without a cell in the sort column goes before a row with one, whichever the direction.
  if (!ca || !cb) return ca ? 1 : cb ? -1 : 0;
  const String ta = RawText(ca), tb = RawText(cb);
  int32_t r = HtCompareStringsLocale(ta, tb, true);
  // The class of A's cell alone picks the kind of comparison. If either text cannot be read as a
  // number, the text order found above stands.
  const String cls = ca->GetAttribute(u"class");
  if (cls.find(u"float") != String::npos) {
    double a = 0, b = 0;
    if (ReadSortNumber(WithoutSpaces(ta), a) && ReadSortNumber(WithoutSpaces(tb), b)) r = Sign(a, b);
  } else if (cls.find(u"date") != String::npos) {
    try {
      const double a = HtStrToDateTime(ta, u""), b = HtStrToDateTime(tb, u"");
      r = Sign(a, b);
    } catch (const std::exception&) {
      // The text order stands for this pair.
    }
  }
  return T->SortAscending ? r : -r;
}

// The cell of column Col in the last header row.
TTableCell* HeaderCellOf(const TTableElement* T, int32_t Col) {
  // Asks only the last header row, while HeaderCell also searches the rows above it.
  if (Col < 0 || T->Header->Count() == 0) return nullptr;
  TTableRow* r = HtAsTableRow(T->Header->Items(T->Header->Count() - 1));
  return r ? r->Cells(Col) : nullptr;
}

void TouchDocument(THtDocument* D, bool Layout) {
  if (!D) return;
  D->RecalcStyles();
  D->Changed = true;
  D->NeedRecalc = true;
  if (Layout) D->Recalc();
}

}  // namespace

int32_t TTableElement::CompareRows(TTableRow* A, TTableRow* B) const {
  // Walks the whole body for a single comparison; Sort therefore builds the places once and calls
  // CompareBodyRows itself.
  const TRowPlaces places(Body.get());
  return CompareBodyRows(this, places, A, B);
}

void TTableElement::Sort(int32_t Col, bool) {
  // The same column again turns the direction, another one starts ascending. This must be settled
  // before SortColumn is overwritten; the old marks are found through its old value too.
  SortAscending = Col != SortColumn ? true : !SortAscending;
  if (Header->Count() > 0) {
    if (TElement* a = ChildA(HeaderCellOf(this, SortColumn))) {
      a->RemoveClass(u"sort-up");
      a->RemoveClass(u"sort-down");
    }
    if (TElement* a = ChildA(HeaderCellOf(this, Col))) a->AddClass(SortAscending ? u"sort-up" : u"sort-down");
  }
  // SortColumn is 16 bits wide, so the index is clamped instead of wrapping. A negative column
  // becomes -1 and leaves the rows in their order.
  SortColumn = int16_t(std::clamp(Col, -1, int32_t(INT16_MAX)));
  if (Col >= 0) {
    const TRowPlaces places(Body.get());
    std::vector<TTableRow*> rows;
    for (int32_t i = 0; i < Body->Count(); ++i)
      if (TTableRow* r = HtAsTableRow(Body->Items(i))) rows.push_back(r);
    // Stable, so rows that compare equal keep their former order.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](TTableRow* A, TTableRow* B) { return CompareBodyRows(this, places, A, B) < 0; });
    // Only the list takes the new order; the elements stay where they are in the tree.
    // RowsReordered records this, and Group uses it to bring the tree into line.
    Body->Clear();
    for (TTableRow* r : rows) Body->Add(r);
  }
  if (Document) Document->RecalcIndexes();
  BuildColumnGrid();
  RowsReordered = true;
  if (Document) {
    Document->Changed = true;
    Document->NeedRecalc = true;
  }
}

void TTableElement::Ungroup(const String& ColName, int32_t NewIndex) {
  // Taken before a tag changes, as retagging may shift the header columns. The cell itself is
  // kept, and its column is read again after the layout.
  TTableCell* target = HeaderCellOf(this, NewIndex);
  TTableCell* retagged = nullptr;
  for (int32_t i = 0; i < Header->Count(); ++i) {
    TElement* row = Header->Items(i);
    for (int32_t k = 0; k < row->Count(); ++k)
      if (row->ChildNodes(k)->GetAttribute(u"field") == ColName) {
        row->ChildNodes(k)->SetTag(u"th");
        if (TTableCell* c = HtAsTableCell(row->ChildNodes(k))) retagged = c;
        break;
      }
  }
  // Runs backwards, because each deletion moves up the rows behind it.
  for (int32_t i = Body->Count() - 1; i >= 0; --i) {
    TElement* row = Body->Items(i);
    if (!ClassIs(row, u"group")) continue;
    Body->Delete(i);
    if (THtNode* p = row->Parent()) p->DeleteChild(row);
  }
  for (int32_t i = 0; i < Body->Count(); ++i) {
    TElement* row = Body->Items(i);
    for (int32_t k = 0; k < row->Count(); ++k)
      if (row->ChildNodes(k)->GetAttribute(u"field") == ColName) row->ChildNodes(k)->SetTag(u"td");
  }
  RowCount = Header->Count() + Body->Count();
  TouchDocument(Document, true);
  if (target && retagged) {
    const int32_t from = retagged->Col, to = target->Col;
    for (int32_t r = 0; r < RowCount; ++r)
      if (TTableRow* row = Row(r)) row->MoveCell(from, to);
    BuildColumnGrid();
  }
}

void TTableElement::DeleteRow(int32_t RowIndex) {
  TTableRow* row = Row(RowIndex);
  if (!row) return;
  // The row's own spans are cut to 1 first, so that they no longer claim the rows below.
  for (int32_t i = 0; i < row->Count(); ++i)
    if (TTableCell* c = HtAsTableCell(row->ChildNodes(i)); c && c->RowSpan() > 1) c->SetRowSpan(1);
  // The row stands in the header or the body list, so both are asked to drop it.
  Header->RemoveItem(row);
  Body->RemoveItem(row);
  if (THtNode* p = row->Parent()) p->DeleteChild(row);
  --RowCount;
  // Kept aside, because this is gone once the table has been deleted below.
  THtDocument* doc = Document;
  if (RowCount <= 0) {
    NotifyParent(this, 6, RowIndex);
    // The table goes with its last row; nothing of it may be touched after this.
    if (THtNode* p = Parent()) p->DeleteChild(this);
    TouchDocument(doc, false);
    return;
  }
  for (int32_t r = RowIndex - 1; r >= 0; --r) {
    TTableRow* above = Row(r);
    if (!above) continue;
    for (int32_t i = 0; i < above->Count(); ++i) {
      TTableCell* c = HtAsTableCell(above->ChildNodes(i));
      if (!c || !c->HasAttribute(u"rowspan")) continue;
      // Spans from above that reach the deleted row lose one. For row 5, a cell in row 3 needs 5 -
      // 3 + 1 = 3 to reach it, so a span of 3 becomes 2 and a span of 2 stays.
      const int32_t span = AttrNumber(c, u"rowspan");
      if (span >= RowIndex - r + 1) c->SetAttribute(u"rowspan", TableDecimal(span - 1));
    }
  }
  TouchDocument(doc, false);
  NotifyParent(this, 6, RowIndex);
}

void TTableElement::DeleteCol(int32_t ColIndex) {
  if (ColIndex < 0 || ColIndex >= ColCount) return;
  for (int32_t r = 0; r < RowCount; ++r) {
    TTableRow* row = Row(r);
    if (!row) continue;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TTableCell* c = HtAsTableCell(row->ChildNodes(i));
      // A cell that starts further left and covers the column gets narrower: start 1 with span 3
      // covers 1 to 3, so deleting column 3 leaves a span of 2.
      if (c && c->Col < ColIndex && c->Col + c->ColSpan - 1 >= ColIndex) {
        --c->ColSpan;
        c->SetAttribute(u"colspan", TableDecimal(c->ColSpan));
      }
    }
    // A cell that only covers the column was narrowed above and must stay, hence the test of where
    // it starts.
    if (TTableCell* c = row->Cells(ColIndex); c && c->Col == ColIndex) {
      c->ColSpan = 1;
      row->DeleteChild(c);
    }
  }
  --ColCount;
  if (ColIndex < ColDescCount && size_t(ColIndex) < ColDesc.size()) {
    // One element can stand for several columns through its span. Without the attribute it is
    // deleted, a span of 2 loses the attribute, as 1 is the default, and 5 becomes 4.
    if (TElement* d = ColDesc[size_t(ColIndex)]) {
      if (!d->HasAttribute(u"span")) {
        // Its other entries, if any, go with it.
        std::replace(ColDesc.begin(), ColDesc.end(), d, static_cast<TElement*>(nullptr));
        // Cleared before the element is deleted, or the columns would keep a pointer to it.
        for (TTableColumn& c : Columns->Cols)
          if (c.ColDesc == d) c.ColDesc = nullptr;
        if (THtNode* p = d->Parent()) p->DeleteChild(d);
      } else if (d->GetAttribute(u"span") == u"2") {
        TableRemoveAttr(d, u"span");
      } else {
        d->SetAttribute(u"span", TableDecimal(AttrNumber(d, u"span") - 1));
      }
    }
    ColDesc.erase(ColDesc.begin() + ColIndex);
    --ColDescCount;
  }
  if (Columns->Count() > ColCount) Columns->SetCount(ColCount);
  TouchDocument(Document, false);
  NotifyParent(this, 4, ColIndex);
}

void TTableElement::RemoveUnecessaryColspans() {
  bool changed = false;
  for (int32_t col = 0; col < ColCount; ++col) {
    std::vector<TTableCell*> starting;
    int32_t low = INT32_MAX, high = 0;
    for (int32_t r = 0; r < RowCount; ++r)
      if (TTableCell* c = GetCells(col, r); c && c->Col == col) {
        starting.push_back(c);
        low = std::min<int32_t>(low, c->ColSpan);
        high = std::max<int32_t>(high, c->ColSpan);
      }
    // A span is dropped when the cells starting in this column agree on one above 1. If they all
    // span 3 they are set to 1 and ColCount falls by 2, say from 6 to 4; a single cell with
    // another span keeps them.
    if (starting.empty() || low != high || low <= 1) continue;
    for (TTableCell* c : starting) {
      TableRemoveAttr(c, u"colspan");
      c->ColSpan = 1;
    }
    ColCount = uint16_t(std::max(0, ColCount - (low - 1)));
    changed = true;
  }
  if (changed) BuildColumnGrid();
}

void TTableElement::SetColCount(int32_t Value) {
  // Refused before anything is changed; the limit itself is already too many.
  if (Value >= kTableColumnLimit) throw platform::Exception(u"Too many table columns");
  while (ColCount < Value) {
    // Kept to see whether the added cells gained a column, since the loop would otherwise not end.
    const int32_t before = ColCount;
    for (int32_t r = 0; r < RowCount; ++r)
      if (TTableRow* row = Row(r)) row->AddCell(u"\u00A0")->SetAttribute(u"width", u"100");
    BuildColumnGrid();
    // A table without rows, or rows full of spans, gains no column from cells.
    if (ColCount <= before) GrowColCount(before + 1);
  }
  while (ColCount > std::max(0, Value) && ColCount > 0) DeleteCol(ColCount - 1);
  if (Document) Document->NeedRecalc = true;
}

void TTableElement::SetRowCount(int32_t Value) {
  while (RowCount < Value) {
    // The new row goes into the group of the last body row, else into the last body group, else
    // straight into the table.
    TElement* group = Body->Count() > 0 ? Body->Items(Body->Count() - 1)->GetParent()
                                        : (TBodies->Count() > 0 ? TBodies->Items(TBodies->Count() - 1) : this);
    auto* row = HtAsTableRow(From(static_cast<THtNode*>(GetElementClass(u"tr", this)->Create())));
    if (!row) return;
    row->SetTag(u"tr");
    group->AppendChild(row);
    for (int32_t c = 0; c < std::max<int32_t>(1, ColCount); ++c) row->AddCell(u"\u00A0");
    // RowCount is not raised by hand: the loop relies on Prepare to find the new row and count it.
    Prepare();
  }
  while (RowCount > std::max(0, Value)) {
    // Deleting the last row deletes the table itself.
    if (RowCount == 1) {
      DeleteRow(0);
      return;
    }
    DeleteRow(RowCount - 1);
    Prepare();
  }
}

void TTableElement::SetColumnStyle(int32_t ColumnIndex, const String& AStyle) {
  for (int32_t i = 0; i < Body->Count(); ++i) {
    TTableRow* row = HtAsTableRow(Body->Items(i));
    if (!row || row->HasClass(u"total") || row->HasClass(u"group")) continue;
    if (TTableCell* c = row->Cells(ColumnIndex)) {
      // The new text replaces the whole style attribute and is not merged with the old one.
      c->SetAttribute(u"style", AStyle);
      c->ClearSelfStyle();
    }
  }
  SetFlag(efStyleCalculated, false);
  if (Document) {
    Document->Changed = true;
    Document->NeedRecalc = true;
    Document->NeedRepaint = true;
  }
}

// --- lookups, inserting, moving, grouping and export

namespace {

// The element is made by the class registered for the tag but is not in the tree yet; the caller
// has to insert it.
TElement* NewChild(TElement* Owner, std::u16string_view Tag) {
  TElement* e = TElement::From(static_cast<THtNode*>(Owner->GetElementClass(Tag, Owner)->Create()));
  e->SetTag(String(Tag));
  return e;
}

// E moved to just before Reference in Reference's parent.
void PlaceBefore(TElement* Reference, TElement* E) {
  TElement* parent = Reference->GetParent();
  // The place is given as the sibling to follow. For a Reference at position 0 that is null, which
  // puts E first.
  const int32_t pos = HtSiblingPosition(Reference);
  parent->InsertAfter(pos > 0 ? TElement::From(parent->ChildNodes(pos - 1)) : nullptr, E);
}

void Relayout(THtDocument* D) {
  if (!D) return;
  D->RecalcIndexes();
  TouchDocument(D, true);
}

}  // namespace

TTableCell* TTableElement::HeaderCell(int32_t Col) const {
  const int32_t n = Header->Count();
  if (n == 0) return nullptr;
  // With several header rows the lowest one with a displayed cell starting exactly at Col wins; a
  // cell that merely spans over Col is passed over.
  if (n == 1) {
    TTableRow* r = HtAsTableRow(Header->Items(0));
    return r ? r->Cells(Col) : nullptr;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    TElement* r = Header->Items(i);
    for (int32_t k = 0; k < r->Count(); ++k) {
      TTableCell* c = HtAsTableCell(r->ChildNodes(k));
      if (c && c->BaseStyle() && c->BaseStyle()->Display() == dsTableCell && c->Col == Col) return c;
    }
  }
  return nullptr;
}

TTableCell* TTableElement::BodyCell(int32_t Col) const {
  for (int32_t i = Body->Count() - 1; i >= 0; --i)
    if (TTableRow* r = HtAsTableRow(Body->Items(i)))
      if (TTableCell* c = r->Cells(Col); c || Body->Count() == 1) return c;
  return nullptr;
}

int32_t TTableElement::HeaderHeight() const {
  if (Header->Count() == 0) return 0;
  // Measured from the top of the first header row to the bottom of the last. A height of 40.5
  // rounds half to even and gives 40, or 39 when Collapsed is set.
  const float h = Header->Items(Header->Count() - 1)->OuterRect.Bottom - Header->Items(0)->OuterRect.Top;
  return int32_t(HtRoundHalfEven(h)) - (Collapsed ? 1 : 0);
}

// Adds a row without cells and enters it in the body list by hand, without restyling the document.
// Its grid index is the old RowCount, so it is set before the count goes up.
TTableRow* TTableElement::AddRow() {
  TElement* group = TBodies->Count() > 0 ? TBodies->Items(TBodies->Count() - 1) : this;
  auto* row = HtAsTableRow(NewChild(this, u"tr"));
  group->AppendChild(row);
  row->Table = this;
  row->Row = RowCount;
  Body->Add(row);
  ++RowCount;
  SetFlag(efStyleCalculated, false);
  return row;
}

void TTableElement::InsertRow(int32_t NewRowIndex, const String& CellContent) {
  auto* row = HtAsTableRow(NewChild(this, u"tr"));
  row->Table = this;
  const int32_t headers = Header->Count();
  if (NewRowIndex <= 0) {
    if (TTableRow* first = Row(0))
      PlaceBefore(first, row);
    else
      AppendChild(row);
    if (headers > 0) Header->Insert(0, row);
    else Body->Insert(0, row);
  } else {
    // An index past the end puts the row behind the last one: index 10 with 4 rows uses row 3.
    TTableRow* above = Row(std::min(NewRowIndex, RowCount) - 1);
    if (above) above->GetParent()->InsertAfter(above, row);
    else AppendChild(row);
    if (NewRowIndex < headers) Header->Insert(NewRowIndex, row);
    else Body->Insert(std::min(NewRowIndex - headers, Body->Count()), row);
  }
  for (int32_t c = 0; c < ColCount; ++c) {
    if (NewRowIndex > 0) {
      TTableCell* over = nullptr;
      int32_t overRow = -1;
      for (int32_t r = std::min(NewRowIndex, RowCount) - 1; r >= 0 && !over; --r)
        if (TTableCell* cell = GetCells(c, r)) over = cell, overRow = r;
      // A cell in row 2 with span 3 covers rows 2 to 4. For a row inserted at 4 the test 4 - 2 < 3
      // holds and the span becomes 4; at 5 it fails and the new row gets a cell of its own.
      if (over && NewRowIndex - overRow < over->RowSpan()) {
        // Raised once per cell: the first column it covers decides.
        if (over->Col == c) over->SetAttribute(u"rowspan", TableDecimal(over->RowSpan() + 1));
        continue;
      }
    }
    row->AddCell(CellContent);
  }
  // Raised only now, since the clamps above need the number of rows before the insertion.
  ++RowCount;
  Relayout(Document);
  if (Document) Document->NeedRepaint = true;
  NotifyParent(this, 5, NewRowIndex);
}

TElement* TTableElement::InsertCol(int32_t NewColIndex, const String& CellContent, const String& AWidth) {
  for (int32_t r = 0; r < RowCount; ++r) {
    TTableRow* row = Row(r);
    if (!row) continue;
    // At the front there is no left neighbour, so the first cell lends its tag and style; a row
    // without one gets a plain td.
    if (NewColIndex < 1) {
      TTableCell* first = row->Cells(0);
      TElement* cell = NewChild(this, first ? first->Tag() : String(u"td"));
      if (first) {
        PlaceBefore(first, cell);
        if (first->HasAttribute(u"style")) cell->SetAttribute(u"style", first->GetAttribute(u"style"));
      } else {
        row->InsertAfter(nullptr, cell);
      }
      cell->SetInnerHTML(CellContent);
      continue;
    }
    TTableCell* e = row->Cells(NewColIndex - 1);
    if (!e) continue;
    // The cell left of the new column is widened if it reaches beyond it. Start 1 with span 3
    // covers 1 to 3: an insertion at 2 makes the span 4, while at 4 the test 1 + 3 > 4 fails and a
    // new cell follows it.
    if (e->ColSpan >= 2 && e->Col + e->ColSpan > NewColIndex) {
      ++e->ColSpan;
      e->SetAttribute(u"colspan", TableDecimal(e->ColSpan));
    } else {
      TElement* cell = NewChild(this, e->Tag());
      row->InsertAfter(e, cell);
      if (e->HasAttribute(u"style")) cell->SetAttribute(u"style", e->GetAttribute(u"style"));
      cell->SetInnerHTML(CellContent);
    }
  }
  GrowColCount(ColCount + 1);
  TElement* result = nullptr;
  const int32_t index = std::max(0, NewColIndex);
  if (index < ColDescCount) {
    TElement* next = ColDesc[size_t(index)];
    TElement* col = NewChild(this, u"col");
    if (!AWidth.empty()) col->SetAttribute(u"width", AWidth);
    if (next) PlaceBefore(next, col);
    else AppendChild(col);
    ColDesc.insert(ColDesc.begin() + index, col);
    ++ColDescCount;
    result = col;
  } else {
    TElement* previous = ColDescCount > 0 ? ColDesc[size_t(ColDescCount - 1)] : nullptr;
    // Columns before the new one may lack an element, so these are made as well: with one
    // described column and index 3, elements for 1, 2 and 3 are created.
    while (ColDescCount <= index) {
      TElement* col = NewChild(this, u"col");
      if (previous) previous->GetParent()->InsertAfter(previous, col);
      else InsertAfter(nullptr, col);
      if (ColDesc.size() <= size_t(ColDescCount)) ColDesc.resize(size_t(ColDescCount) + 1, nullptr);
      ColDesc[size_t(ColDescCount++)] = col;
      previous = col;
    }
    result = ColDesc[size_t(index)];
    // The width belongs to the inserted column, not to those filled in before it.
    if (!AWidth.empty()) result->SetAttribute(u"width", AWidth);
  }
  Relayout(Document);
  if (Document) {
    Document->Changed = true;
    Document->NeedRecalc = true;
  }
  NotifyParent(this, 3, NewColIndex);
  return result;
}

void TTableElement::MoveColumn(int32_t Index, int32_t NewIndex) {
  if (Index == NewIndex) {
    if (Document) Document->NeedRepaint = true;
    return;
  }
  // The sorted column is remembered by its cell, because its index may change with the move; Col
  // is read again once the header cells have moved.
  TTableCell* sorted = SortColumn >= 0 ? HeaderCell(SortColumn) : nullptr;
  for (int32_t i = 0; i < Header->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Header->Items(i))) r->MoveCell(Index, NewIndex);
  if (sorted) SortColumn = int16_t(sorted->Col);
  // Group rows are left out: InsertGroupRow gives them one cell over all the columns, so there is
  // nothing to move.
  for (int32_t i = 0; i < Body->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Body->Items(i)); r && !r->HasClass(u"group")) r->MoveCell(Index, NewIndex);
  // The elements move only if both columns have one and the two differ; one element with a span
  // can stand for both columns.
  if (Index >= 0 && NewIndex >= 0 && Index < ColDescCount && NewIndex < ColDescCount &&
      size_t(std::max(Index, NewIndex)) < ColDesc.size() && ColDesc[size_t(Index)] && ColDesc[size_t(NewIndex)] &&
      ColDesc[size_t(Index)] != ColDesc[size_t(NewIndex)]) {
    TElement* moved = ColDesc[size_t(Index)];
    TElement* target = ColDesc[size_t(NewIndex)];
    // Moving right, the element goes behind the target, moving left before it. ColDesc follows by
    // erase and insert: a, b, c, d with 0 moved to 2 becomes b, c, a, d.
    if (NewIndex > Index) target->GetParent()->InsertAfter(target, moved);
    else PlaceBefore(target, moved);
    ColDesc.erase(ColDesc.begin() + Index);
    ColDesc.insert(ColDesc.begin() + NewIndex, moved);
  }
  BuildColumnGrid();
  PrepareColumns();
  if (Document && Document->AfterTableColumnMoved) Document->AfterTableColumnMoved(this, Index, NewIndex);
  if (Document) {
    Document->Changed = true;
    Document->NeedRecalc = true;
    Document->NeedRepaint = true;
  }
}

void TTableElement::InsertGroupRow(int32_t BodyIndex, const String& Title) {
  // BodyIndex must name an existing row. The new one is appended to that row's group and then
  // moved in front of it. RowCount is left to Group, which sets it once at the end.
  TElement* before = Body->Items(BodyIndex);
  auto* row = HtAsTableRow(NewChild(this, u"tr"));
  before->GetParent()->AppendChild(row);
  PlaceBefore(before, row);
  row->Table = this;
  Body->Insert(BodyIndex, row);
  const bool blank = std::all_of(Title.begin(), Title.end(), [](char16_t c) { return c <= u' '; });
  // One cell over every column holding the title as markup, as the group rows a program
  // writes; the row stays the element the lists hold.
  row->SetAttribute(u"class", u"group");
  TElement* cell = NewChild(this, u"td");
  row->AppendChild(cell);
  cell->SetAttribute(u"colspan", TableDecimal(ColCount));
  cell->SetInnerHTML(blank ? String(u"-") : Title);
}

void TTableElement::Group(int32_t Col) {
  if (Body->Count() == 0) return;
  // The cell leaves the display but stays in the tree, where Ungroup finds it again by its field
  // attribute.
  const auto hide = [](TTableCell* C) {
    if (!C) return;
    C->SetTag(u"desc");
    C->SetAttribute(u"style", u"display:none");
    TableRemoveAttr(C, u"class");
  };
  for (int32_t i = 0; i < Header->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Header->Items(i))) hide(r->Cells(Col));
  // Rows with equal text have to stand together, or one text would open several groups.
  if (Col != SortColumn) SetSortColumn(Col);
  // The tree takes the sorted order, so that the lists rebuilt from it keep it.
  if (RowsReordered && TBodies->Count() > 0)
    for (int32_t i = 0; i < Body->Count(); ++i) TBodies->Items(0)->AppendChild(Body->Items(i));
  const auto cellText = [&](int32_t BodyIndex) {
    TTableRow* r = HtAsTableRow(Body->Items(BodyIndex));
    TTableCell* c = r ? r->Cells(Col) : nullptr;
    return c ? RawText(c) : String();
  };
  String title = cellText(0);
  hide(HtAsTableRow(Body->Items(0)) ? HtAsTableRow(Body->Items(0))->Cells(Col) : nullptr);
  InsertGroupRow(0, title);
  // Starts at 2: place 0 now holds the new group row and place 1 the row that gave the first
  // title.
  for (int32_t i = 2; i < Body->Count(); ++i) {
    TTableRow* r = HtAsTableRow(Body->Items(i));
    if (!r) continue;
    // A total row opens no group of its own, whatever its text; it stays in the one above.
    if (r->GetAttribute(u"class") != u"total") {
      const String text = cellText(i);
      if (text != title) {
        title = text;
        InsertGroupRow(i, title);
        // The insertion moved the row from i to i + 1, so i follows it; otherwise the next round
        // would meet the same row again.
        ++i;
      }
    }
    hide(r->Cells(Col));
  }
  RowCount = Header->Count() + Body->Count();
  Relayout(Document);
}

// Fields are separated by tabs and rows by CR LF, with neither after the last. A position without
// a cell leaves its field empty, without quotes.
String TTableElement::AsCSV() const {
  String out;
  for (int32_t r = 0; r < RowCount; ++r) {
    for (int32_t c = 0; c < ColCount; ++c) {
      if (TTableCell* cell = GetCells(c, r)) {
        String text = cell->InnerText();
        while (!text.empty() && text.back() <= u' ') text.pop_back();
        String quoted = u"\"";
        for (char16_t ch : text) {
          // A quote inside the text is doubled, so say "hi" is written as "say ""hi""".
          if (ch == u'"') quoted += u'"';
          quoted += ch;
        }
        out += quoted + u"\"";
      }
      if (c < ColCount - 1) out += u'\t';
    }
    if (r < RowCount - 1) out += u"\r\n";
  }
  return out;
}

void TTableElement::ClearCellWidths() {
  for (int32_t r = 0; r < RowCount; ++r) {
    TTableRow* row = Row(r);
    for (int32_t i = 0; row && i < row->Count(); ++i) {
      TElement* e = From(row->ChildNodes(i));
      if (!e) continue;
      if (HtAsTableCell(e)) TableRemoveAttr(e, u"width");
      // The text test also passes for names such as max-width, but ClearCSS is asked for width
      // alone.
      if (e->GetAttribute(u"style").find(u"width") != String::npos) e->ClearCSS(u"width", true);
    }
  }
}

void TTableElement::ApplyUserSize() {
  const int32_t userWidth = GetUserWidth();
  TElement::ApplyUserSize();
  Columns->PrepareColTags();
  // With fixed columns only, the last one takes up the difference. For a user width of 500 and 450
  // in total, a last column of 100 becomes 150; for 300 it would be -50, and MinWidth stands
  // instead.
  if (Columns->AutoCount() == 0 && Columns->PercentCount() == 0 && Columns->Count() > 0) {
    const int32_t last = Columns->Count() - 1;
    const TTableColumn& c = Columns->Cols[size_t(last)];
    Columns->SetColumnWidth(last, std::max(c.MinWidth, float(userWidth) - Columns->TotalPixels() + c.Pixels()));
  }
  ClearCSS(u"width", true);
  ClearCSS(u"resize", true);
}

// --- designer marks

void TTableElement::MouseEnter() {
  TElement::MouseEnter();
  if (Document && Document->DesignerGrid) Document->NeedRepaint = true;
}

void TTableElement::MouseLeave() {
  TElement::MouseLeave();
  if (Document && Document->DesignerGrid) Document->NeedRepaint = true;
}

void TTableElement::MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) {
  TElement::MouseMove(X, Y, State, Outside, DI);
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!d || !s) return;
  THtDrawInfo l = DI;
  AdjustDrawInfo(l);
  const float dx = float(X) - l.CX - OuterRect.Left, dy = float(Y) - l.CY - OuterRect.Top;
  // Where overflow is visible the mouse counts as over the table on that axis even beyond the box.
  // The bands for the marks reach outside it, to the left and above.
  const bool overX = (dx >= 0 && dx <= CalcWidth()) || s->OverflowX() == eoVisible;
  const bool overY = (dy >= 0 && dy <= CalcHeight()) || s->OverflowY() == eoVisible;
  if (Outside || !overX || !overY) return;
  const int32_t rowWas = AddRowMark, colWas = AddColMark;
  // While a left or right bit is set in State the marks stay as they are. Otherwise both are
  // looked for anew, so a mark the mouse has left goes away.
  if (d->DesignerGrid && !(State & (hssLeft | hssRight))) {
    AddRowMark = AddColMark = -1;
    AddClientOrigin(l.CX, l.CY);
    const float x = float(X), y = float(Y);
    if (d->Options.Contains(hoAddRowMarks) && x >= l.CX - 20 && x <= l.CX + 8) {
      if (y >= l.CY - 2 && y <= l.CY + 10) {
        AddRowMark = 0;
      } else {
        for (int32_t i = 0; i < RowCount; ++i) {
          TTableRow* r = Row(i);
          if (!r) continue;
          THtDrawInfo rl = l;
          r->AdjustDrawInfo(rl);
          // Within 10 of a row's bottom edge the mark is i + 1, the index of a new row below it;
          // the first such row wins.
          if (std::fabs(y - (rl.CY + r->OuterRect.Bottom)) <= 10) {
            AddRowMark = i + 1;
            break;
          }
        }
      }
    }
    // Looked for only when no row mark was found, so the two are not set together. The loop
    // includes ColCount, for the edge behind the last column.
    if (AddRowMark == -1 && d->Options.Contains(hoAddColMarks) && y >= l.CY - 10 && y <= l.CY)
      for (int32_t c = 0; c <= ColCount; ++c)
        if (std::fabs(l.CX + Columns->ColumnLeft(c, 1) - x) <= 8) {
          AddColMark = c;
          break;
        }
  }
  // Asks for a repaint only when a mark has changed, not on each move of the mouse.
  if (AddRowMark != rowWas || AddColMark != colWas) d->NeedRepaint = true;
  if (AddRowMark >= 0 || AddColMark >= 0) {
    d->ActiveTable = this;
    d->Event.Target = this;
  }
}

}  // namespace vyk
