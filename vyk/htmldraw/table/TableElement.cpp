#include "vyk/htmldraw/table/TableElement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/Attributes.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTableElement, TElement);

bool TableWholeNumber(std::u16string_view S, int32_t& Value) {
  size_t i = 0;
  while (i < S.size() && S[i] <= u' ') ++i;
  size_t end = S.size();
  while (end > i && S[end - 1] <= u' ') --end;
  bool negative = false;
  if (i < end && (S[i] == u'+' || S[i] == u'-')) negative = S[i++] == u'-';
  if (i == end) return false;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (S[i] < u'0' || S[i] > u'9') return false;
    v = std::min<int64_t>(v * 10 + (S[i] - u'0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
  }
  if (negative) v = -v;
  Value = int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  return true;
}

String TableDecimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

namespace {

// A plain element declared table-header-group or table-footer-group: its computed display
// is table-row-group, and the declared keyword says which group it heads or ends.
bool DeclaredGroupIs(const TElement* G, std::u16string_view Keyword) {
  const TBaseElementStyle* s = G->BaseStyle();
  if (G->ClassType() != &TElement::ClassInfo || !s || s->Display() != dsTableRowGroup) return false;
  const TCSSValue* v = s->LocalProp(cspDisplay);
  return v && !v->Tokens.empty() && CSSKeywordIs(v->Tokens[0].Name, Keyword);
}

}  // namespace

bool HtIsBodyGroup(const TElement* G) {
  if (G->Tag() == u"tbody") return true;
  if (G->IsAnonymousTableBox()) return G->AnonymousTableDisplay() == dsTableRowGroup;
  return G->ClassType() == &TElement::ClassInfo && G->BaseStyle() && G->BaseStyle()->Display() == dsTableRowGroup &&
         G->Tag() != u"thead" && G->Tag() != u"tfoot";
}

void TableRemoveAttr(THtNode* N, std::u16string_view Name) {
  if (N && N->Attributes()) N->Attributes()->ClearAttr(Name);
}

TTableElement::TTableElement()
    : Header(std::make_unique<TElementList>(false)),
      Body(std::make_unique<TElementList>(false)),
      Columns(std::make_unique<TTableColumns>(this)),
      TBodies(std::make_unique<TElementList>(false)) {
  if (FStyle) FStyle->FDisplay = dsTable;
}

TTableElement::~TTableElement() = default;

// --- structure

TTableRow* TTableElement::Row(int32_t Index) const {
  if (Index < 0) return nullptr;
  if (Index < Header->Count()) return HtAsTableRow(Header->Items(Index));
  Index -= Header->Count();
  return Index < Body->Count() ? HtAsTableRow(Body->Items(Index)) : nullptr;
}

TTableCell* TTableElement::GetCells(int32_t Col, int32_t RowIndex) const {
  TTableRow* r = Row(RowIndex);
  return r ? r->Cells(Col) : nullptr;
}

TTableCell* TTableElement::LastCell() const {
  TTableRow* r = Row(RowCount - 1);
  if (!r) return nullptr;
  for (int32_t i = r->Count() - 1; i >= 0; --i)
    if (TTableCell* c = HtAsTableCell(r->ChildNodes(i))) return c;
  return nullptr;
}

float TTableElement::ColWidth(int32_t Col, int32_t Span) const { return Columns->SpanWidthPx(Col, Span); }

float TTableElement::RowsHeight(int32_t First, int32_t Count) const {
  float h = 0;
  int32_t n = 0;
  for (int32_t i = First; i < First + Count && i < RowCount; ++i, ++n)
    if (TTableRow* r = Row(i)) h += r->CalcHeight();
  return n > 1 ? h + float(n - 1) * float(VCellSpacing) : h;
}

bool TTableElement::BordersCollapse() const {
  TBaseElementStyle* s = BaseStyle();
  return s && s->BorderCollapse() == bcCollapse;
}

float TTableElement::StyleInnerWidth() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return 0;
  TMeasure w;
  w.Init(s);
  s->GetMeasureProp(cspWidth, w, ContainerWidthRef(), false);
  if (w.GetAuto()) return 0;
  float px = w.PxF();
  if (s->BoxSizing() == bsBorderbox) px -= BorderLeft + BorderRight + FPaddingLeft + FPaddingRight;
  return px;
}

void TTableElement::GrowColCount(int32_t Value) {
  if (Value >= kTableColumnLimit) throw platform::Exception(u"Too many table columns");
  ColCount = uint16_t(std::max(0, Value));
}

void TTableElement::ResetStructure() {
  Header->Clear();
  Body->Clear();
  TBodies->Clear();
  THead = TFoot = nullptr;
  FitAllGroups = true;
  GroupsToFit.clear();
  BodyGroupsPlain = true;
  GroupsMarkedDrawn = 0;
  TableFlags = 0;
  RowCount = 0;
  ColDescCount = 0;
  ColDesc.clear();
  FGroupHidden.clear();
}

void TTableElement::RegisterRow(TElement* R, TElementList* Target) {
  TTableRow* row = HtAsTableRow(R);
  if (!row) return;
  row->Table = this;
  if (TElement* p = row->GetParent(); p && p != this && p->BaseStyle() && p->BaseStyle()->Display() == dsNone) return;
  row->Row = RowCount++;
  Target->Add(row);
}

void TTableElement::AddColDesc(TElement* Col) {
  int32_t span = 1;
  // Deliberately a span below 1 counts as 1, as HTML reads it; descriptors beyond the
  // column limit are not stored (the grid raises once it needs them).
  if (!TableWholeNumber(Col->GetAttribute(u"span"), span) || span < 1) span = 1;
  const int32_t end = int32_t(std::min<int64_t>(int64_t(ColDescCount) + span, kTableColumnLimit));
  if (ColDesc.size() < size_t(end)) ColDesc.resize(size_t(end), nullptr);
  for (int32_t i = ColDescCount; i < end; ++i) ColDesc[size_t(i)] = Col;
  ColDescCount = end;
}

namespace {

bool IsRowChild(THtNode* N) {
  TTableRow* r = HtAsTableRow(N);
  return r && r->BaseStyle() && r->BaseStyle()->Display() == dsTableRow;
}

bool HiddenGroup(TElement* G) { return G && G->BaseStyle() && G->BaseStyle()->Display() == dsNone; }

TElement* ChildTagged(TElement* E, std::u16string_view Tag) {
  for (int32_t i = 0; E && i < E->Count(); ++i)
    if (E->ChildNodes(i)->Tag() == Tag) return TElement::From(E->ChildNodes(i));
  return nullptr;
}

}  // namespace

void TTableElement::Prepare() {
  NextPictureSerial();
  Caption = ChildTagged(this, u"caption");
  ResetStructure();
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = From(ChildNodes(i));
    if (!c || HtAsTextElement(c)) continue;
    const auto rowsOf = [&](TElement* Group, TElementList* Target) {
      for (int32_t k = 0; k < Group->Count(); ++k)
        if (IsRowChild(Group->ChildNodes(k))) RegisterRow(From(Group->ChildNodes(k)), Target);
      FGroupHidden.emplace_back(Group, HiddenGroup(Group));
    };
    // Deliberately a row standing in the table needs a row's display too, as the rows of
    // a row group do: it is moved into a row group and must not change the grid then.
    if (ExactlyOfClassNamed(c, "TTableRow") && IsRowChild(c)) {
      RegisterRow(c, Body.get());
    } else if (c->Tag() == u"thead" || (!THead && DeclaredGroupIs(c, u"table-header-group"))) {
      // CSS 2.1 17.2: the first header group of elements of table displays is the head,
      // a later one a group of body rows; the same for the foot.
      THead = c;
      rowsOf(c, Header.get());
    } else if (!TFoot && DeclaredGroupIs(c, u"table-footer-group")) {
      TFoot = c;
      TFootFrom = Body->Count();
      rowsOf(c, Body.get());
      TFootTo = Body->Count() - 1;
    } else if (HtIsBodyGroup(c)) {
      TBodies->Add(c);
      rowsOf(c, Body.get());
      for (int32_t k = 0; k < c->Count() && BodyGroupsPlain; ++k)
        if (HtAsTableRow(c->ChildNodes(k)) && (HiddenGroup(c) || !IsRowChild(c->ChildNodes(k))))
          BodyGroupsPlain = false;
    } else if (c->Tag() == u"tfoot") {
      TFoot = c;
      TFootFrom = Body->Count();
      rowsOf(c, Body.get());
      TFootTo = Body->Count() - 1;
    } else if (c->Tag() == u"col") {
      AddColDesc(c);
    } else if (c->Tag() == u"colgroup") {
      for (int32_t k = 0; k < c->Count(); ++k)
        if (c->ChildNodes(k)->Tag() == u"col") AddColDesc(From(c->ChildNodes(k)));
    }
  }
  if (!Caption) Caption = ChildTagged(THead, u"caption");
  if (!Caption && TBodies->Count() > 0) Caption = ChildTagged(TBodies->Items(0), u"caption");
  if (TBodies->Count() == 0) {
    TElement* tbody = From(static_cast<THtNode*>(GetElementClass(u"tbody", this)->Create()));
    // Rows of an element of display table get an anonymous group, which selectors look
    // through, as CSS 2.1 17.2.1 makes one; a "table" gets the "tbody" HTML's parser makes.
    tbody->SetTag(IsHtmlTable() ? String(u"tbody") : String(u"::table-row-group"));
    tbody->AnonymousBox = !IsHtmlTable();
    // After the last child, unless a child that is not a row follows the rows (a row
    // shown as a block): the group then takes the first row's place, and that child
    // stays after the rows it follows.
    TElement* lastElement = nullptr;
    for (int32_t i = Count() - 1; i >= 0 && !lastElement; --i)
      if (TElement* c = From(ChildNodes(i)); c && !HtAsTextElement(c)) lastElement = c;
    TElement* firstRow = Body->Count() > 0 ? Body->Items(0) : nullptr;
    if (firstRow && lastElement && !IsRowChild(lastElement) && firstRow->GetParent() == this)
      InsertBefore(firstRow, tbody);
    else
      AppendChild(tbody);
    TBodies->Add(tbody);
    if (Document && Document->Styles) tbody->CalcStyle(Document->Styles.get());
    if (HasFlag(efHasOutOfFlowElements)) tbody->SetFlag(efHasOutOfFlowElements, true);
    if (HasFlag(efHasFloatElements)) tbody->SetFlag(efHasFloatElements, true);
    // The rows standing in the table; a foot's rows stay in their group.
    std::vector<TElement*> rows;
    rows.reserve(size_t(Body->Count()));
    for (int32_t i = 0; i < Body->Count(); ++i)
      if (Body->Items(i)->GetParent() == this) rows.push_back(Body->Items(i));
    tbody->AppendChildren(rows);
    // The rows were styled as the table's children: styled again in their row group,
    // rules such as "tbody td" or "tbody > tr" reach them, as they do in a browser,
    // whose parser makes the row group.
    if (Document && Document->Styles && HasFlag(efStyleCalculated))
      for (TElement* row : rows) {
        row->SetFlag(efStyleCalculated, false, false, true, nullptr);
        row->CalcStyle(Document->Styles.get());
      }
    FGroupHidden.emplace_back(tbody, HiddenGroup(tbody));
  }
  if (Body->Count() == 0 && Header->Count() > 0) std::swap(Header, Body);
  // The width records name the descriptors the tree holds now.
  for (int32_t i = 0; i < Columns->Count(); ++i)
    Columns->Cols[size_t(i)].ColDesc = size_t(i) < ColDesc.size() ? ColDesc[size_t(i)] : nullptr;
  BuildColumnGrid();
}

void TTableElement::BuildColumnGrid() {
  ColCount = 0;
  // Rows still covered by a span from above, per column.
  std::array<int32_t, kTableColumnLimit> occupied{};
  const auto advance = [&](int32_t& Cursor, bool Grow) {
    ++Cursor;
    while (Cursor < ColCount && occupied[size_t(Cursor)] > 0) {
      --occupied[size_t(Cursor)];
      ++Cursor;
    }
    if (Grow && Cursor >= ColCount) GrowColCount(Cursor + 1);
  };
  for (int32_t r = 0; r < RowCount; ++r) {
    TTableRow* row = Row(r);
    if (!row) continue;
    row->Row = r;
    int32_t cursor = -1;
    for (int32_t i = 0; i < row->Count(); ++i) {
      TTableCell* cell = HtAsTableCell(row->ChildNodes(i));
      if (!cell || !cell->BaseStyle() || cell->BaseStyle()->Display() == dsNone) continue;
      advance(cursor, true);
      cell->Col = uint16_t(cursor);
      const int32_t span = std::max<int32_t>(1, cell->ColSpan);
      const int32_t rowSpan = cell->RowSpan();
      for (int32_t c = cursor; c < cursor + span && c < kTableColumnLimit; ++c) occupied[size_t(c)] = rowSpan - 1;
      if (cursor + 1 > ColCount) GrowColCount(cursor + 1);
      cursor += span - 1;
      // A span reaching past the last column makes columns only where descriptors exist.
      if (cursor >= ColCount && int32_t(ColDesc.size()) > cursor) GrowColCount(cursor + 1);
      if (span > 1) SetTableFlag(tfHasColspans, true);
      if (rowSpan > 1) SetTableFlag(tfHasRowspans, true);
    }
    if (ColCount < int32_t(ColDesc.size())) GrowColCount(int32_t(ColDesc.size()));
    // Deliberately every column after the row's last cell counts down its span, not just
    // the run next to the cursor: a span that ended must not push later rows' cells.
    for (int32_t c = std::max(0, cursor + 1); c < ColCount; ++c)
      if (occupied[size_t(c)] > 0) --occupied[size_t(c)];
  }
}

bool TTableElement::RowGroupVisibilityChanged() const {
  // The groups noted at the last rebuild may be gone: they are only compared, never
  // read; the children now in the table are.
  size_t seen = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = From(ChildNodes(i));
    if (!c || (c->Tag() != u"thead" && c->Tag() != u"tfoot" && !HtIsBodyGroup(c))) continue;
    // The groups were noted in the table's order: the next one noted is most often this
    // one, and a search for each would grow with the square of the groups.
    auto it = FGroupHidden.begin() + std::ptrdiff_t(std::min(seen, FGroupHidden.size()));
    if (it == FGroupHidden.end() || it->first != c)
      it = std::find_if(FGroupHidden.begin(), FGroupHidden.end(), [c](const auto& G) { return G.first == c; });
    if (it == FGroupHidden.end() || it->second != HiddenGroup(c)) return true;
    ++seen;
  }
  return seen != FGroupHidden.size();
}

// --- overrides

void TTableElement::SetInnerHTML(const String& s) {
  ResetStructure();
  TElement::SetInnerHTML(s);
  Prepare();
}

void TTableElement::SetOuterHTML(const String& s) {
  ResetStructure();
  TElement::SetOuterHTML(s);
  Prepare();
}

void TTableElement::FastInnerHTML(TFastString& FS) {
  if (RowsReordered && TBodies->Count() > 0) {
    TElement* first = TBodies->Items(0);
    for (int32_t i = 0; i < Body->Count(); ++i) first->AppendChild(Body->Items(i));
  }
  TElement::FastInnerHTML(FS);
}

void TTableElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  if (THead) THead->SetFlag(efDrawn, true);
  // The mark is never taken back: the groups marked before are not walked again on
  // every page.
  for (int32_t i = GroupsMarkedDrawn; i < TBodies->Count(); ++i) TBodies->Items(i)->SetFlag(efDrawn, true);
  GroupsMarkedDrawn = TBodies->Count();
  if (TFoot) TFoot->SetFlag(efDrawn, true);
  TElement::Draw(Flow, DI);
}

// The table's rows in print fold into its subtree's mark.
int64_t TTableElement::WithPagedRows(int64_t Mark) const {
  const uint64_t m = uint64_t(Mark);
  const uint64_t rows = (m * 31 + uint64_t(int64_t(FirstBodyRow) + 1)) * 31 + uint64_t(int64_t(LastDoneBodyRow) + 2);
  // The rest of a row higher than the page shrinks from page to page: each is progress.
  const auto rest = [](float R) { return uint64_t(std::isfinite(R) ? std::llround(double(R) * 16) : 0); };
  return int64_t(((rows * 31 + uint64_t(int64_t(CutRowGoesOn) + 2)) * 31 + rest(CutRowRest)) * 31 + rest(HeaderRest));
}

int64_t TTableElement::PagerStateMark() { return WithPagedRows(TElement::PagerStateMark()); }

int64_t TTableElement::PagerProgressMark() { return WithPagedRows(TElement::PagerProgressMark()); }

}  // namespace vyk
