#include "vyk/htmldraw/table/TableCell.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTableCell, TElement);

TTableCell* HtAsTableCell(THtNode* N) {
  return N && N->ClassType()->InheritsFrom(&TTableCell::ClassInfo) ? static_cast<TTableCell*>(N) : nullptr;
}

TTableRow* HtAsTableRow(THtNode* N) {
  return N && N->ClassType()->InheritsFrom(&TTableRow::ClassInfo) ? static_cast<TTableRow*>(N) : nullptr;
}

namespace {

// The border-top colour E's style declares, through any shorthand that sets it.
bool DeclaredTopBorderColor(TElement* E, uint32_t& Color) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return false;
  const TCSSproperties& p = s->PropertySet;
  if (!p.Contains(cspBorderTopColor) && !p.Contains(cspBorderColor) && !p.Contains(cspBorderTop) &&
      !p.Contains(cspBorder))
    return false;
  Color = s->BorderColorOf(0);
  return true;
}

// The declarations of Names that E's own sheet holds, as "name:value;" text.
String OwnDeclarations(TElement* E, std::initializer_list<std::u16string_view> Names) {
  String css;
  if (!E->SelfStyleSheet()) return css;
  for (std::u16string_view n : Names)
    if (PCSSValue v = E->SelfStyleSheet()->ItembyName(n)) css += String(n) + u":" + CSSValueToString(*v) + u";";
  return css;
}

// A new cell with Tag, holding a no-break space, after the last cell of Row that ends
// before column Col (first when there is none).
TTableCell* InsertCellBefore(TTableRow* Row, int32_t Col, const String& Tag, TTableCell* After = nullptr) {
  auto* cell = HtAsTableCell(static_cast<THtNode*>(Row->GetElementClass(Tag, Row)->Create()));
  if (!cell) cell = new TTableCell();
  cell->SetTag(Tag);
  TElement* ref = After;
  if (!ref)
    for (int32_t i = 0; i < Row->Count(); ++i)
      if (TTableCell* c = HtAsTableCell(Row->ChildNodes(i)); c && c->Col + c->ColSpan - 1 < Col) ref = c;
  Row->InsertAfter(ref, cell);
  cell->AddHTML(u"\u00A0");
  return cell;
}

// Moves the children of From to the end of To after a line break.
void AbsorbContent(TTableCell* To, TTableCell* From, bool SpaceFirst) {
  if (SpaceFirst)
    if (TTextElement* t = HtAsTextElement(To->LastChild()); t && t->Tag().empty()) t->SetContent(t->Content() + u" ");
  To->AddHTML(u"<br>");
  while (From->Count() > 0) To->AppendChild(TElement::From(From->ChildNodes(0)));
}

void Relayout(THtDocument* D) {
  if (!D) return;
  D->RecalcIndexes();
  D->RecalcStyles();
  D->Recalc();
}

}  // namespace

TTableCell::TTableCell() {
  if (FStyle) FStyle->FDisplay = dsBlock;
}

TTableRow* TTableCell::ParentRow() const {
  TTableRow* r = HtAsTableRow(FParent);
  return r && r->BaseStyle() && r->BaseStyle()->Display() == dsTableRow ? r : nullptr;
}

int32_t TTableCell::Row() const {
  TTableRow* r = HtAsTableRow(FParent);
  return r ? r->Row : 0;
}

TTableElement* TTableCell::Table() const {
  if (TTableRow* r = ParentRow(); r && r->Table) return r->Table;
  // The nearest table element, whatever its tag: an element of display table is one.
  for (THtNode* t = FParent; t; t = t->Parent())
    if (t->ClassType()->InheritsFrom(&TTableElement::ClassInfo)) return static_cast<TTableElement*>(t);
  return nullptr;
}

namespace {

// HTML's largest row span; also bounds the walk over a group's rows.
constexpr int32_t kMaxRowSpan = 65534;

// Row R and the rows after it in R's parent, at most a table's rows.
int32_t RowsLeftInGroup(TTableRow* R) {
  THtNode* parent = R->Parent();
  if (parent && parent->Tag() == u"table" && R->Table) return R->Table->RowCount - R->Row;
  int32_t n = 0;
  for (THtNode* s = R; s && n < kMaxRowSpan; s = s->NextSibling())
    if (HtAsTableRow(s)) ++n;
  return std::max(1, n);
}

}  // namespace

int32_t TTableCell::GetRowSpan() const {
  if (!HasAttribute(u"rowspan")) return 1;
  int32_t v = 1;
  if (!TableWholeNumber(GetAttribute(u"rowspan"), v) || v < 0) v = 1;
  TTableRow* r = ParentRow();
  // HTML 4.9.11: rowspan="0" spans the rest of the row group (the table's rows when the
  // row sits in no group).
  if (v == 0) v = r ? RowsLeftInGroup(r) : 1;
  if (r && r->Table) v = std::min(v, r->Table->RowCount - r->Row);
  // A row count not built yet never gives a span below one.
  return std::max(1, v);
}

void TTableCell::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TElement::ParseAttribute(Param, Value);
  int32_t v = 0;
  if (Param == u"colspan" && TableWholeNumber(Value, v)) ColSpan = uint16_t(std::clamp(v, 1, kMaxCellColSpan));
}

THAlign TTableCell::DefaultTextAlign() { return FTag == u"th" ? thCenter : TElement::DefaultTextAlign(); }

TLineStyle TTableCell::DefaultBorderStyle() {
  if (TTableElement* t = Table(); t && t->AttrRules == htrUnset && t->AttrBorder > 0 && !t->AttrBorderColor)
    return lsInset;
  return TElement::DefaultBorderStyle();
}

uint32_t TTableCell::DefaultBorderColor() {
  TTableElement* t = Table();
  if (!t || !t->IsHtmlTable()) return TElement::DefaultBorderColor();
  uint32_t c = 0;
  if (t->HasBorderAttrs()) {
    for (TElement* e = GetParent(); e && e != t; e = e->GetParent())
      if (DeclaredTopBorderColor(e, c)) return c;
    if (DeclaredTopBorderColor(t, c)) return c;
    return BaseStyle() ? BaseStyle()->TextColor() : TElement::DefaultBorderColor();
  }
  return DeclaredTopBorderColor(t, c) ? c : TElement::DefaultBorderColor();
}

bool TTableCell::RelativeWidth() {
  TTableElement* t = Table();
  TBaseElementStyle* s = BaseStyle();
  TMeasure w;
  w.Init(s);
  if (s) s->GetMeasureProp(cspWidth, w, nullptr, false);
  if (!w.GetAuto()) return w.FMUnit == muPercent && FParent && t && t->RelativeWidth();
  return t && t->RelativeWidth();
}

bool TTableCell::HangContentTable() {
  TTableElement* t = Table();
  if (!t || !t->Columns) return false;
  const TTableColumns& cols = *t->Columns;
  if (std::fabs(cols.TotalPixels() - cols.TotalMaxWidth()) <= 1) return true;
  const int32_t last = std::min<int32_t>(Col + ColSpan, cols.Count()) - 1;
  if (last < Col) return false;
  float drawn = 0, wanted = 0;
  for (int32_t i = Col; i <= last; ++i) {
    drawn += cols.Cols[size_t(i)].Pixels();
    wanted += cols.Cols[size_t(i)].MaxContentWidth;
  }
  if (ColSpan > 1) wanted = std::max(wanted, cols.Cols[size_t(Col)].SpanMaxWidth(ColSpan));
  return std::fabs(drawn - wanted) < 1;
}

void TTableCell::TakeRowBackground() {
  TBaseElementStyle* s = BaseStyle();
  TElement* p = GetParent();
  TBaseElementStyle* ps = p ? p->BaseStyle() : nullptr;
  if (!s || !ps || s->Display() != dsTableCell || s->BackgroundPresent() || !ps->BackgroundPresent()) return;
  // The row's declared background values stand for the cell's own.
  for (TCSSProperty id : {cspBackgroundColor, cspBackgroundImage})
    if (PCSSValue v = ps->LocalProp(id); v && !s->PropertySet.Contains(id)) {
      s->FProps.push_back(v);
      s->PropertySet.Include(id);
    }
  if (ps->Background()) s->GetBackground()->Assign(*ps->Background());
  s->GeneralProps |= CSSGeneralBit(cgBackground);
}

void TTableCell::FillBackground(const THtDrawInfo& DI) {
  if (FParent && !HasFlag(efHasBackground)) TakeRowBackground();
  TElement::FillBackground(DI);
}

void TTableCell::NormalizeComputedStyle() {
  TElement::NormalizeComputedStyle();
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  TTableElement* t = Table();
  // A table cell has no margins (CSS 2.1 17.5); a cell given another display keeps its
  // own, as that box has them (a print style's inline-block td lost its vertical ones).
  const bool otherDisplay = t && s->FDisplay != dsNone && s->FDisplay != dsTableCell && Document && FParent;
  if (!otherDisplay) {
    s->DeleteProps({cspMargin, cspMarginLeft, cspMarginTop, cspMarginRight, cspMarginBottom});
    MarginLeft = MarginTop = MarginRight = MarginBottom = 0;
  }
  // The padding of HTML's cells; a cell of display table-cell, or an anonymous one, has
  // only its own.
  if (t && t->CellPadding != 0 && t->IsHtmlTable() && !IsAnonymousTableBox()) {
    const float pad = float(t->CellPadding);
    const bool all = s->PropertySet.Contains(cspPadding);
    if (!all && !s->PropertySet.Contains(cspPaddingTop)) PaddingTop = pad;
    if (!all && !s->PropertySet.Contains(cspPaddingLeft)) FPaddingLeft = pad;
    if (!all && !s->PropertySet.Contains(cspPaddingRight)) FPaddingRight = pad;
    if (!all && !s->PropertySet.Contains(cspPaddingBottom)) PaddingBottom = pad;
    s->GeneralProps |= CSSGeneralBit(cgPadding);
  }
  if (FParent) TakeRowBackground();
  if (!t) {
    if (s->FDisplay != dsNone) s->FDisplay = dsBlock;
    return;
  }
  s->DeleteProps({cspFloat});
  // A cell given another display (a block, an inline box) is laid out as that inside an
  // anonymous cell of its row (CSS 2.1 17.2.1), which the style pass has built.
  if (s->FDisplay != dsNone && s->FDisplay != dsTableCell && Document && FParent) {
    Document->FTableDisplayQueue.emplace_back(this, s->FDisplay);
    return;
  }
  if (s->FDisplay != dsNone) s->FDisplay = dsTableCell;
  // The table's border attributes reach its "td" and "th" cells, not anonymous ones.
  if (t->HasBorderAttrs() && !IsAnonymousTableBox()) ApplyAttrBorders();
}

// --- neighbours

TTableCell* TTableCell::GetNextRowCell() const {
  for (THtNode* n = NextSibling(); n; n = n->NextSibling())
    if (TTableCell* c = HtAsTableCell(n)) return c;
  return nullptr;
}

TTableCell* TTableCell::GetPreviousRowCell() const {
  for (THtNode* n = PreviousSibling(); n; n = n->PreviousSibling())
    if (TTableCell* c = HtAsTableCell(n)) return c;
  return nullptr;
}

TTableCell* TTableCell::GetNextCell() const {
  if (TTableCell* c = GetNextRowCell()) return c;
  TTableElement* t = Table();
  return t && Row() < t->RowCount - 1 ? t->GetCells(0, Row() + 1) : nullptr;
}

TTableCell* TTableCell::GetPreviousCell() const {
  if (TTableCell* c = GetPreviousRowCell()) return c;
  TTableElement* t = Table();
  return t && Row() > 0 ? t->GetCells(t->ColCount - 1, Row() - 1) : nullptr;
}

// --- span edits

void TTableCell::SetColSpan(int32_t Value) {
  TTableElement* t = Table();
  if (!t) return;
  const int32_t n = std::min<int32_t>(uint16_t(Value), t->ColCount - Col);
  if (n <= 0 || n == ColSpan) return;
  const int32_t first = Row(), rows = RowSpan();
  if (n > ColSpan) {
    for (int32_t r = first; r < first + rows; ++r) {
      TTableRow* row = t->Row(r);
      TTableCell* next = row ? row->Cells(Col + ColSpan) : nullptr;
      if (!next) continue;
      // The merged cell keeps the right border of the cells it absorbs.
      if (const String css = OwnDeclarations(
              next, {u"border-right", u"border-right-width", u"border-right-color", u"border-right-style"});
          !css.empty())
        AddCSS(css, true);
      int32_t missing = n - ColSpan;
      for (int32_t i = HtSiblingPosition(next); i < row->Count() && missing > 0;) {
        TTableCell* c = HtAsTableCell(row->ChildNodes(i));
        if (!c) {
          ++i;
          continue;
        }
        if (c->ColSpan > missing) {
          // Deliberately the attribute follows, so that the markup says what the grid holds.
          const int32_t rest = c->ColSpan - missing;
          c->SetAttribute(u"colspan", TableDecimal(rest));
          c->ColSpan = uint16_t(rest);
          break;
        }
        missing -= c->ColSpan;
        AbsorbContent(this, c, true);
        row->DeleteChild(c);
      }
    }
  } else {
    for (int32_t k = 0; k < ColSpan - n; ++k)
      for (int32_t r = first; r < first + rows; ++r)
        if (TTableRow* row = t->Row(r)) {
          TTableCell* added = InsertCellBefore(row, Col, FTag, row == FParent ? this : nullptr);
          if (SelfStyleSheet()) added->SetAttribute(u"style", GetAttribute(u"style"));
        }
  }
  ColSpan = uint16_t(n);
  if (n == 1) {
    TableRemoveAttr(this, u"colspan");
  } else {
    SetAttribute(u"colspan", TableDecimal(n));
  }
  Relayout(Document);
}

void TTableCell::SetRowSpan(int32_t Value) {
  TTableElement* t = Table();
  if (!t) return;
  const int32_t r0 = Row(), span = RowSpan();
  const int32_t n = std::min(Value, t->RowCount - r0);
  if (n <= 0 || n == span) return;
  int32_t d = n - span;
  if (d < 0) {
    for (int32_t r = r0 + span - 1; r >= r0 + n; --r)
      if (TTableRow* row = t->Row(r)) {
        TTableCell* added = InsertCellBefore(row, Col, u"td");
        if (SelfStyleSheet()) added->SetAttribute(u"style", GetAttribute(u"style"));
        if (ColSpan > 1) {
          added->ColSpan = ColSpan;
          added->SetAttribute(u"colspan", TableDecimal(ColSpan));
        }
      }
  } else {
    // Only cells of the same column span can be absorbed; a row whose column is held by
    // another cell's span (no cell starts there) refuses the change too.
    std::vector<TTableCell*> below;
    int32_t low = ColSpan, high = ColSpan;
    for (int32_t r = r0 + span; r < r0 + n; ++r) {
      TTableCell* c = t->GetCells(Col, r);
      if (c && c->Col != Col) c = nullptr;
      below.push_back(c);
      if (!c) return;
      low = std::min<int32_t>(low, c->ColSpan);
      high = std::max<int32_t>(high, c->ColSpan);
    }
    if (low != high) return;
    if (const String css = OwnDeclarations(
            below.back(), {u"border-bottom", u"border-bottom-width", u"border-bottom-color", u"border-bottom-style"});
        !css.empty())
      AddCSS(css, true);
    for (int32_t r = r0 + span; r < r0 + n && d > 0;) {
      TTableCell* c = t->GetCells(Col, r);
      if (!c) break;
      const int32_t own = c->RowSpan();
      if (own > d) {
        c->SetAttribute(u"rowspan", TableDecimal(own - d));
        break;
      }
      d -= own;
      if (c->Count() > 0) AbsorbContent(this, c, false);
      if (THtNode* p = c->Parent()) p->DeleteChild(c);
      r += own;
    }
  }
  int32_t result = n;
  // A cell filling whole rows never keeps a row span: the rows it covers go.
  if (Col == 0 && ColSpan == t->ColCount && n > 1) {
    for (int32_t k = 0; k < n - 1; ++k) t->DeleteRow(r0 + 1);
    result = 1;
  }
  if (result == 1) {
    TableRemoveAttr(this, u"rowspan");
  } else {
    SetAttribute(u"rowspan", TableDecimal(result));
  }
  Relayout(Document);
}

// --- user widths

void TTableCell::ApplyCellWidth(int32_t NewWidth) {
  TTableElement* t = Table();
  if (!t) return;
  TTableColumns& cols = *t->Columns;
  if (Col >= cols.Count() || !cols.Cols[Col].ColDesc) cols.PrepareColTags();
  if (Col + 1 == t->ColCount) {
    for (TTableColumn& c : cols.Cols) {
      c.DefaultUnit = muPX;
      c.Width.SetPx(float(HtRoundHalfEven(c.Px())));
    }
    cols.UpdateColTags();
    t->ClearCSS(u"width", true);
    TableRemoveAttr(t, u"width");
  }
  const int32_t last = Col + ColSpan - 1;
  float others = 0;
  for (int32_t i = Col; i < last && i < cols.Count(); ++i) others += cols.Cols[size_t(i)].Pixels();
  cols.SetColumnWidth(last, float(NewWidth) + InnerDeltaX() - others);
}

void TTableCell::SetUserWidth(int32_t Value) {
  ApplyCellWidth(Value);
  TTableElement* t = Table();
  const String id = t ? t->GetAttribute(u"id") : String();
  if (id.empty() || ColSpan != 1 || !Document) return;
  // Tables sharing the id keep their column widths in step.
  for (THtNode* n = Document; n; n = n->NextNode()) {
    if (n == t || !n->ClassType()->InheritsFrom(&TTableElement::ClassInfo) || n->GetAttribute(u"id") != id) continue;
    auto* other = static_cast<TTableElement*>(n);
    const int32_t row = other->Header->Count() > 0 ? other->Header->Count() - 1 : other->Header->Count();
    if (TTableCell* c = other->GetCells(Col, row)) c->ApplyCellWidth(Value);
  }
}

void TTableCell::ApplyUserSize() {
  TTableElement* t = Table();
  if (t && Col + ColSpan >= t->ColCount) {
    if (t->SelfStyleSheet()) t->ClearCSS(u"width", true);
    TableRemoveAttr(t, u"width");
  }
  NotifyParent(this, 1, 0);
}

}  // namespace vyk
