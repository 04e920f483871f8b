// The small tree operations the HTML tree builder calls, and list-item numbering.
#include "vyk/htmlpars/HtNode.h"

#include <array>
#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

// Compares whole tags exactly, letter case included, so the lists below match lower-case tags
// only.
bool TagIn(const String& Tag, TagList Tags) {
  for (const auto& t : Tags)
    if (Tag == t) return true;
  return false;
}

constexpr std::array<std::u16string_view, 7> kTableScopeTags = {u"td",    u"th",    u"tr",      u"table",
                                                                 u"tbody", u"thead", u"colgroup"};
constexpr std::array<std::u16string_view, 15> kInlineTags = {u"a",     u"b",      u"big",    u"code", u"em",
                                                             u"font",  u"i",      u"nobr",   u"s",    u"small",
                                                             u"strike", u"strong", u"tt",    u"u",    u"span"};
constexpr std::array<std::u16string_view, 12> kTableContentTags = {
    u"tbody", u"thead", u"tfoot", u"tr", u"td", u"th", u"colgroup", u"col", u"caption", u"form", u"!", u"?"};
constexpr std::array<std::u16string_view, 15> kSectionContentTags = {
    u"tbody", u"thead", u"tfoot", u"tr", u"td",  u"th",     u"colgroup", u"col",
    u"caption", u"form", u"!",     u"?",  u"script", u"style", u"template"};
constexpr std::array<std::u16string_view, 4> kSectionTags = {u"tbody", u"thead", u"tfoot", u"tr"};
constexpr std::array<std::u16string_view, 2> kListTags = {u"ul", u"ol"};

bool BlankText(const String& s) {
  for (char16_t c : s)
    if (c > u' ') return false;
  return true;
}

// The next parent in a walk up; none at a node that is its own parent.
THtNode* StepUp(THtNode* node) {
  THtNode* parent = node->Parent();
  return parent == node ? nullptr : parent;
}

}  // namespace

// Climbs with previous one step behind, so the answer is the node just below the nearest match:
// from i in td > b > i, asking for "td" gives b. When this node itself matches, previous is still
// null and so is the answer, just as when nothing matches before Stop or the top of the tree.
THtNode* THtNode::ChildOfAncestor(TagList Tags, const THtNode* Stop) {
  THtNode* previous = nullptr;
  for (THtNode* node = this; node && node != Stop; node = StepUp(node)) {
    if (TagIn(node->FTag, Tags)) return previous;
    previous = node;
  }
  return nullptr;
}

THtNode* THtNode::AncestorWithTag(TagList Tags, const THtNode* Stop, bool AcrossTables) {
  for (THtNode* node = this; node && node != Stop; node = StepUp(node)) {
    // The barrier is tested before Tags and from this node on. Without AcrossTables, a call on a
    // "td" therefore gives null at once, and asking for "table" finds nothing.
    if (!AcrossTables && TagIn(node->FTag, kTableScopeTags)) return nullptr;
    if (TagIn(node->FTag, Tags)) return node;
  }
  return nullptr;
}

// An element without children counts as empty; its own FContent is not looked at. Nested inlines
// recurse, so b > i > blank text passes, while b > img fails because "img" is not in kInlineTags.
bool THtNode::IsEmptyInline() const {
  if (!TagIn(FTag, kInlineTags)) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = FNodes->GetNode(i);
    if (child->FTag.empty()) {
      if (!BlankText(child->FContent)) return false;
    } else if (child->FTag != u"!"sv && child->FTag != u"?"sv && !child->IsEmptyInline()) {
      return false;
    }
  }
  return true;
}

bool THtNode::StaysInTable() const { return FTag.empty() || TagIn(FTag, kTableContentTags); }

// An empty inline, a script, a style or a template may stay in a section, though StaysInTable
// refuses them directly under the table. Text stays in both, blank or not.
bool THtNode::StaysInTableSection() const {
  return FTag.empty() || TagIn(FTag, kSectionContentTags) || IsEmptyInline();
}

namespace {

// Takes out of Section's list in one pass the children that may not stand in a row
// section, and those of its rows, noting them in Moved in document order: one search
// and shift per child would grow with the square of a long list.
void TakeSectionStrays(THtNode* Section, std::vector<THtNode*>& Moved) {
  THtNodeList* nodes = Section->ChildNodeList();
  if (!nodes) return;
  std::vector<int32_t> at;
  // Nothing leaves this list during the loop, so the noted indexes stay true until
  // ExtractPositions gets them together, in rising order.
  for (int32_t i = 0; i < nodes->Count(); ++i) {
    THtNode* child = nodes->GetNode(i);
    if (!child->StaysInTableSection()) {
      at.push_back(i);
      Moved.push_back(child);
    } else if (child->Tag() == u"tr"sv && Section->Tag() != u"tr"sv) {
      // Only the row's own list shrinks here, so the positions in at still hold. A row is not
      // searched for further rows, which ends the recursion after one level.
      TakeSectionStrays(child, Moved);
    }
  }
  nodes->ExtractPositions(at);
}

}  // namespace

// For a table holding p, tbody > tr > (div, td) and h1, moved becomes p, div, h1, and the parent
// receives them in that order. A cell directly under the table stays and is not searched.
void THtNode::FixTableContent() {
  if (FTag != u"table"sv || !FParent || !FNodes) return;
  std::vector<THtNode*> moved;
  std::vector<int32_t> at;
  for (int32_t i = 0; i < FNodes->Count(); ++i) {
    THtNode* child = FNodes->GetNode(i);
    if (!child->StaysInTable()) {
      at.push_back(i);
      moved.push_back(child);
    } else if (TagIn(child->FTag, kSectionTags)) {
      TakeSectionStrays(child, moved);
    }
  }
  // The strays leave the table's list before AddNode hands them to the parent, so no node is left
  // standing in both.
  FNodes->ExtractPositions(at);
  for (THtNode* child : moved) FParent->AddNode(child);
}

// Strays go to the parent of this node, not of Section. Section must not be null; without a parent
// here or a child list there, nothing changes.
void THtNode::FixTableSection(THtNode* Section) {
  if (!FParent || !Section->FNodes) return;
  std::vector<THtNode*> moved;
  TakeSectionStrays(Section, moved);
  for (THtNode* child : moved) FParent->AddNode(child);
}

// Whichever comes first on the way up decides: a cell or caption gives true, a list gives false.
// Item is the innermost "li" passed before the cell, and may be null even when the answer is true.
bool THtNode::ListItemInCell(THtNode*& Item) {
  Item = nullptr;
  for (THtNode* node = this; node; node = StepUp(node)) {
    if (TagIn(node->FTag, kListTags)) break;
    if (node->FTag == u"td"sv || node->FTag == u"th"sv || node->FTag == u"caption"sv) return true;
    if (!Item && node->FTag == u"li"sv) Item = node;
  }
  // An item picked up on the way belongs to a list, or to no cell at all, so it is withdrawn.
  Item = nullptr;
  return false;
}

namespace {

// Counts the "li" items inside N up to Target; see ListItemIndex.
void ScanItems(const THtNode* N, const THtNode* Target, int32_t& Count, bool& Met, int32_t& Budget) {
  for (int32_t i = 0; i < N->Count() && !Met && Budget > 0; ++i) {
    const THtNode* y = N->GetNode(i);
    // Tested before the item is counted, so Count ends as the number of items before Target.
    if (y == Target) {
      Met = true;
      return;
    }
    const bool isItem = y->Tag() == u"li"sv;
    if (isItem) ++Count;
    // An item is entered only when Target lies inside it, so items within an earlier item add
    // nothing. Budget falls once per element entered, not per node looked at.
    if (!TagIn(y->Tag(), kListTags) && y->Count() > 0 && (!isItem || Target->HasAsParent(y))) {
      --Budget;
      ScanItems(y, Target, Count, Met, Budget);
    }
  }
}

}  // namespace

int32_t THtNode::ListItemIndex() const {
  const int32_t tagIndex = TagIndex();
  if (FTag != u"li"sv) return tagIndex;
  THtNode* list = UpTo(TagList(kListTags));
  if (!list || !list->HasCellItems) return tagIndex;

  // Deep count: items nested in other elements of the list count too, nested lists
  // do not. A budget bounds the work on huge lists.
  const THtNode* c = this;
  while (c->FParent != list) c = c->FParent;
  // The count is zero-based. In a list of li, div > (li, li), div > li, the last item gets 1 + 2 =
  // 3: the loop stops at c, the second div, and the scan of c meets this node before adding more.
  int32_t count = 0;
  bool met = false;
  int32_t budget = 200000;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const THtNode* x = list->GetNode(i);
    if (x == c) break;
    if (x->FTag == u"li"sv) {
      ++count;
    } else if (!x->FTag.empty() && !TagIn(x->FTag, kListTags) && x->Count() > 0) {
      --budget;
      ScanItems(x, this, count, met, budget);
      // A scan cut short leaves a partial count, so the plain tag index is answered instead.
      if (budget <= 0) return tagIndex;
    }
  }
  if (c == this) return count;
  if (c->FTag == u"li"sv) ++count;
  ScanItems(c, this, count, met, budget);
  int32_t start;
  if (met && HtTryStrToInt(list->GetAttribute(u"start"), start)) count += start - 1;
  return met && budget > 0 ? count : tagIndex;
}

}  // namespace vyk
