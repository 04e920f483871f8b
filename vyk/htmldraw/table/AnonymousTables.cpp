#include "vyk/htmldraw/table/AnonymousTables.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// What a box is to the table boxes round it (CSS 2.1 17.2.1). Blank boxes (white space
// between table parts, comments, boxes that are not rendered) join a run of table parts
// without starting one.
enum class TPart : uint8_t { Blank, Other, Table, RowGroup, Row, Cell, Column };

class TTableBoxBuilder {
 public:
  // Something was rebuilt or wrapped.
  bool Changed = false;

  void Run(const std::vector<std::pair<TElement*, TDisplayStyle>>& Queue) {
    std::vector<TElement*> built;
    built.reserve(Queue.size());
    // An element styled twice before the build is queued twice: it is built once.
    std::unordered_set<const TElement*> seen;
    for (const auto& [element, display] : Queue) {
      if (!seen.insert(element).second) continue;
      TElement* e = element;
      if (display == dsTable || display == dsInlineTable)
        e = Rebuilt(e, &TTableElement::ClassInfo);
      else if (display == dsTableRow)
        e = Rebuilt(e, &TTableRow::ClassInfo);
      else if (display == dsTableCell)
        e = Rebuilt(e, &TTableCell::ClassInfo);
      // Any other display is that of a cell or row the author made another box: it stays,
      // and its parent and children get the boxes round it.
      if (!e) continue;
      FDeclared[e] = display;
      built.push_back(e);
    }
    // Each part's own children first, then its siblings under its parent; the order does
    // not matter, as a wrapper only takes children of one element and is fixed up itself.
    for (TElement* e : built) FixChildren(e);
    for (TElement* e : built)
      if (TElement* p = e->GetParent()) FixChildren(p);
  }

 private:
  // The displays of the queued elements: they are styled again only after the build.
  std::unordered_map<const TElement*, TDisplayStyle> FDeclared;

  TDisplayStyle DisplayOf(const TElement* E) const {
    if (E->IsAnonymousTableBox()) return E->AnonymousTableDisplay();
    if (auto it = FDeclared.find(E); it != FDeclared.end()) return it->second;
    return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline;
  }

  TPart PartOf(TElement* E) const {
    if (E->Tag().empty()) return HtIsBlank(E->Content()) ? TPart::Blank : TPart::Other;
    if (E->TagType == htComment || E->TagType == htDirective || E->TagType == htScript || E->TagType == htStyle)
      return TPart::Blank;
    const TDisplayStyle d = DisplayOf(E);
    if (d == dsNone) return TPart::Blank;
    if (E->Tag() == u"col" || E->Tag() == u"colgroup") return TPart::Column;
    if (d == dsTableRow && HtAsTableRow(E)) return TPart::Row;
    if (d == dsTableCell && HtAsTableCell(E)) return TPart::Cell;
    if (d == dsTableRowGroup) return TPart::RowGroup;
    if ((d == dsTable || d == dsInlineTable) && E->ClassType()->InheritsFrom(&TTableElement::ClassInfo)) return TPart::Table;
    return TPart::Other;
  }

  // The table P or one of its row groups or rows lies in builds its grid again: a part
  // was made or moved in it. A table part lies at most three levels below its table.
  static void NoteTableChanged(TElement* P) {
    for (int32_t up = 0; P && up < 4; ++up, P = P->GetParent())
      if (P->ClassType()->InheritsFrom(&TTableElement::ClassInfo)) {
        static_cast<TTableElement*>(P)->SetTableFlag(tfNeedPrepare, true);
        return;
      }
  }

  // Old as an element of Class: the same tag, attributes and children in its place.
  TElement* Rebuilt(TElement* Old, THtNodeClass Class) {
    TElement* parent = Old->GetParent();
    if (!parent) return nullptr;
    std::vector<TElement*> children;
    children.reserve(size_t(Old->Count()));
    for (int32_t i = 0; i < Old->Count(); ++i) {
      TElement* c = TElement::From(Old->ChildNodes(i));
      if (!c) return nullptr;
      children.push_back(c);
    }
    TElement* e = TElement::From(static_cast<THtNode*>(Class->Create()));
    if (!e) return nullptr;
    e->SetTag(Old->Tag());
    e->TagType = Old->TagType;
    parent->InsertAfter(Old, e);
    e->CopyAttributesFrom(Old);
    e->AppendChildren(children);
    parent->DeleteChild(Old);
    NoteTableChanged(parent);
    Changed = true;
    return e;
  }

  // Children First .. Last of P moved into a new box of Class tagged Tag, in their place.
  TElement* Wrap(TElement* P, int32_t First, int32_t Last, THtNodeClass Class, std::u16string_view Tag) {
    std::vector<TElement*> children;
    for (int32_t i = First; i <= Last; ++i) {
      TElement* c = TElement::From(P->ChildNodes(i));
      if (!c) return nullptr;
      children.push_back(c);
    }
    TElement* w = TElement::From(static_cast<THtNode*>(Class->Create()));
    if (!w) return nullptr;
    w->SetTag(String(Tag));
    w->AnonymousBox = true;
    P->InsertAfter(First > 0 ? TElement::From(P->ChildNodes(First - 1)) : nullptr, w);
    w->AppendChildren(children);
    NoteTableChanged(P);
    Changed = true;
    return w;
  }

  // Every run of P's children whose parts In takes (blank ones inside a run go with it)
  // wrapped by Make; answers the wrappers.
  template <typename TIn>
  std::vector<TElement*> WrapRuns(TElement* P, TIn In, THtNodeClass Class, std::u16string_view Tag) {
    std::vector<TElement*> made;
    for (int32_t i = 0; i < P->Count(); ++i) {
      TElement* c = TElement::From(P->ChildNodes(i));
      const TPart k = c ? PartOf(c) : TPart::Blank;
      if (k == TPart::Blank || !In(k)) continue;
      int32_t last = i;
      for (int32_t j = i + 1; j < P->Count(); ++j) {
        TElement* n = TElement::From(P->ChildNodes(j));
        const TPart nk = n ? PartOf(n) : TPart::Blank;
        if (nk == TPart::Blank) continue;
        if (!In(nk)) break;
        last = j;
      }
      if (TElement* w = Wrap(P, i, last, Class, Tag)) made.push_back(w);
    }
    return made;
  }

  void FixChildren(TElement* P) {
    const TPart kind = PartOf(P);
    if (kind == TPart::Blank) return;
    // 17.2.1 rule 3: a row's children that are not cells go into an anonymous cell.
    if (kind == TPart::Row) {
      WrapRuns(P, [](TPart K) { return K != TPart::Cell; }, &TTableCell::ClassInfo, u"::table-cell");
      return;
    }
    // A table's or a row group's children that are not its proper children go into an
    // anonymous row, and that row's into cells.
    if (kind == TPart::Table || kind == TPart::RowGroup) {
      const auto improper = [kind](TPart K) {
        return K != TPart::Row && (kind == TPart::RowGroup || (K != TPart::RowGroup && K != TPart::Column));
      };
      for (TElement* row : WrapRuns(P, improper, &TTableRow::ClassInfo, u"::table-row")) FixChildren(row);
      return;
    }
    // 17.2.1 rule 2: cells without a row get one, rows and row groups without a table get
    // one; an inline table inside an inline box.
    WrapRuns(P, [](TPart K) { return K == TPart::Cell; }, &TTableRow::ClassInfo, u"::table-row");
    const bool inlineParent = DisplayOf(P) == dsInline;
    WrapRuns(P, [](TPart K) { return K == TPart::Row || K == TPart::RowGroup; }, &TTableElement::ClassInfo,
             inlineParent ? u"::table-inline" : u"::table");
  }
};

}  // namespace

bool BuildAnonymousTables(THtDocument* Doc) {
  std::vector<std::pair<TElement*, TDisplayStyle>> queue;
  queue.swap(Doc->FTableDisplayQueue);
  TTableBoxBuilder builder;
  builder.Run(queue);
  return builder.Changed;
}

}  // namespace vyk
