#include "vyk/htmlpars/NodeList.h"

#include <functional>
#include <unordered_set>
#include <vector>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

THtNodeListHtmlOps HtNodeListHtmlOps;
thread_local constinit int64_t HtNodeListRemovalSteps = 0;
thread_local constinit uint64_t HtSiblingLinkChanges = 0;

// Child lists come from the tree heap.
static_assert(alignof(THtNodeList) <= kHtBlockObjectAlign);

bool THtNodeListEnumerator::MoveNext() {
  if (!FList || FIndex >= FList->Count() - 1) return false;
  ++FIndex;
  return true;
}

THtNode* THtNodeListEnumerator::GetCurrent() const { return FList->GetNode(FIndex); }

// The count starts at 1 and drops by one once constructed, so that references taken
// while constructing cannot free the list. No other thread sees the list yet: the
// drop needs no atomic read-modify-write.
THtNodeList::THtNodeList(bool AOwnsObjects, bool AIsRefCounted)
    : THtObjectList(AOwnsObjects), FRefCount(1), FIsRefCounted(AIsRefCounted) {
  FRefCount.store(FRefCount.load(std::memory_order_relaxed) - 1, std::memory_order_release);
}

THtNodeList::~THtNodeList() = default;

void THtNodeList::Free() {
  if (RefCount() != 0) throw EInvalidPointer("THtNodeList");
  delete this;
}

platform::com::HRESULT THtNodeList::QueryInterface(const platform::com::GUID& iid, void** object) {
  if (!object) return platform::com::E_POINTER;
  if (iid == platform::com::IID_IUnknown || iid == IID_IHtNodeList) {
    *object = static_cast<IHtNodeList*>(this);
    AddRef();
    return platform::com::S_OK;
  }
  *object = nullptr;
  return platform::com::E_NOINTERFACE;
}

uint32_t THtNodeList::AddRef() {
  if (!FIsRefCounted) return 0;
  return static_cast<uint32_t>(FRefCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32_t THtNodeList::Release() {
  if (!FIsRefCounted) return 0;
  const int32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return static_cast<uint32_t>(count);
}

// --- items ---

THtNode* THtNodeList::GetNode(int32_t Index) const { return static_cast<THtNode*>(Get(Index)); }

// Joins the item before Index and the item now at Index both ways (none before the
// first item, none past the end).
void THtNodeList::Link(int32_t Index) {
  const auto items = List();
  const auto count = static_cast<int32_t>(items.size());
  if (Index < 0 || Index > count) return;
  auto* before = Index > 0 ? static_cast<THtNode*>(items[static_cast<size_t>(Index - 1)]) : nullptr;
  auto* after = Index < count ? static_cast<THtNode*>(items[static_cast<size_t>(Index)]) : nullptr;
  ++HtSiblingLinkChanges;
  if (before) before->FNextSibling = after;
  if (after) after->FPreviousSibling = before;
}

void THtNodeList::RebuildChain() {
  for (int32_t i = 0; i <= Count(); ++i) Link(i);
}

int32_t THtNodeList::Add(THtNode* Node) {
  const int32_t index = THtObjectList::Add(Node);
  if (OwnsObjects()) {
    // An item added at the end leaves every earlier item's earlier siblings as they were:
    // no change to count.
    if (Node) Node->FNextSibling = nullptr;
    const uint64_t links = HtSiblingLinkChanges;
    Link(index);
    HtSiblingLinkChanges = links;
  }
  return index;
}

void THtNodeList::Insert(int32_t Index, THtNode* Item) {
  THtObjectList::Insert(Index, Item);
  if (OwnsObjects()) {
    Link(Index);
    Link(Index + 1);
  }
}

void THtNodeList::Delete(int32_t Index) {
  THtObjectList::Delete(Index);
  if (OwnsObjects()) Link(Index);
}

int32_t THtNodeList::RemoveItem(THtNode* Item) {
  // A child list holds each node once, and the one taken out is most often the last
  // (the parser moving an element that just ended): no search then. Otherwise the search
  // and the shift together pass over the list once.
  const int32_t last = Count() - 1;
  const bool atEnd = OwnsObjects() && last >= 0 && GetNode(last) == Item;
  HtNodeListRemovalSteps += atEnd ? 1 : Count();
  const int32_t index = atEnd ? last : IndexOf(Item);
  if (index < 0) return -1;
  ExtractAt(index);
  if (OwnsObjects()) {
    ForgetPrevious(Item, index);
    Link(index);
  }
  return index;
}

void THtNodeList::ExtractPositions(std::span<const int32_t> Indexes) {
  if (Indexes.empty()) return;
  HtNodeListRemovalSteps += Count() - Indexes[0];
  if (!OwnsObjects()) {
    THtObjectList::ExtractPositions(Indexes);
    return;
  }
  std::vector<THtNode*> leaving;
  leaving.reserve(Indexes.size());
  for (const int32_t at : Indexes) leaving.push_back(GetNode(at));
  THtObjectList::ExtractPositions(Indexes);
  // As RemoveItem leaves them: no earlier sibling, the next one kept.
  ++HtSiblingLinkChanges;
  for (THtNode* item : leaving)
    if (item) item->FPreviousSibling = nullptr;
  // The items on both sides of each run taken out are joined.
  for (size_t k = 0; k < Indexes.size(); ++k)
    if (k + 1 == Indexes.size() || Indexes[k + 1] != Indexes[k] + 1) Link(Indexes[k] + 1 - static_cast<int32_t>(k + 1));
}

// Out of the list a node has no earlier sibling, unless it has already joined another
// list (moves insert first and remove after). Its next one stays, for walks that remove
// as they go.
void THtNodeList::ForgetPrevious(THtNode* Item, int32_t Index) {
  ++HtSiblingLinkChanges;
  if (Item && Item->FPreviousSibling == (Index > 0 ? GetNode(Index - 1) : nullptr)) Item->FPreviousSibling = nullptr;
}

void THtNodeList::Exchange(int32_t Index1, int32_t Index2) {
  THtObjectList::Exchange(Index1, Index2);
  if (!OwnsObjects()) return;
  HtBumpIdGeneration();
  for (int32_t index : {Index1, Index2}) {
    Link(index);
    Link(index + 1);
  }
}

void THtNodeList::Move(int32_t CurIndex, int32_t NewIndex) {
  THtObjectList::Move(CurIndex, NewIndex);
  if (!OwnsObjects()) return;
  HtBumpIdGeneration();
  RebuildChain();
}

void THtNodeList::Notify(TObject* Item, TListNotification Action) {
  if (OwnsObjects() && Item && HtMayHoldIds(static_cast<THtNode*>(Item))) HtBumpIdGeneration();
  THtObjectList::Notify(Item, Action);
}

// --- selection operations ---

THtNodeList* THtNodeList::on(std::u16string_view EventName, std::u16string_view Func) {
  const String name = u"on" + String(EventName);
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* node = GetNode(i)) node->SetAttribute(name, Func);
  return this;
}

THtNodeList* THtNodeList::Attribute(std::u16string_view Name, std::u16string_view Value) {
  SetAttr(Name, Value);
  return this;
}

void THtNodeList::SetAttr(std::u16string_view Name, std::u16string_view Value) {
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* node = GetNode(i)) node->SetAttribute(Name, Value);
}

String THtNodeList::GetAttr(std::u16string_view Name) const {
  String result;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* node = GetNode(i);
    const String value = node ? node->GetAttribute(Name) : String();
    if (!result.empty()) result += u',';
    result += value;
  }
  return result;
}

THtNodeList* THtNodeList::Style(std::u16string_view StyleName, std::u16string_view StyleValue) {
  SetCSS(StyleName, StyleValue);
  return this;
}

void THtNodeList::SetCSS(std::u16string_view Name, std::u16string_view Value) {
  if (!HtNodeListHtmlOps.CSS) return;
  const String declaration = String(Name) + u": " + String(Value);
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* node = GetNode(i)) HtNodeListHtmlOps.CSS(node, declaration);
}

String THtNodeList::GetCSS(std::u16string_view) const { return String(); }

THtNodeList* THtNodeList::AddClass(std::u16string_view ClassName) {
  if (HtNodeListHtmlOps.AddClass)
    for (int32_t i = 0; i < Count(); ++i)
      if (THtNode* node = GetNode(i)) HtNodeListHtmlOps.AddClass(node, ClassName);
  return this;
}

THtNodeList* THtNodeList::RemoveClass(std::u16string_view ClassName) {
  if (HtNodeListHtmlOps.RemoveClass)
    for (int32_t i = 0; i < Count(); ++i)
      if (THtNode* node = GetNode(i)) HtNodeListHtmlOps.RemoveClass(node, ClassName);
  return this;
}

THtNodeList* THtNodeList::ToggleClass(std::u16string_view ClassName) {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* node = GetNode(i);
    if (!node) continue;
    if (HtNodeListHtmlOps.HasClass && HtNodeListHtmlOps.HasClass(node, ClassName)) {
      if (HtNodeListHtmlOps.RemoveClass) HtNodeListHtmlOps.RemoveClass(node, ClassName);
    } else if (HtNodeListHtmlOps.AddClass) {
      HtNodeListHtmlOps.AddClass(node, ClassName);
    }
  }
  return this;
}

THtNodeList* THtNodeList::Each(TObject* Func) {
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* node = GetNode(i)) node->ScriptEvent(Func);
  return this;
}

THtNodeList* THtNodeList::First() {
  while (Count() > 1) Delete(Count() - 1);
  return this;
}

THtNodeList* THtNodeList::Last() {
  while (Count() > 1) Delete(0);
  return this;
}

THtNode* THtNodeList::FirstNode() const { return Count() > 0 ? GetNode(0) : nullptr; }

namespace {

// Parent and Children swap the listed nodes for others: on a list that owns its
// nodes that would free nodes still in a tree, or hand a tree's nodes a second owner.
void RequireResultList(const THtNodeList& list, const char* operation) {
  if (list.OwnsObjects())
    throw EListError(std::string(operation) + " works on result lists only, not on a list that owns its nodes");
}

}  // namespace

THtNodeList* THtNodeList::Parent() {
  RequireResultList(*this, "Parent");
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* node = GetNode(i);
    Put(i, node ? node->Parent() : nullptr);
  }
  return this;
}

THtNodeList* THtNodeList::Children() {
  RequireResultList(*this, "Children");
  std::vector<THtNode*> children;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* node = GetNode(i);
    if (!node) continue;
    for (int32_t k = 0; k < node->Count(); ++k) children.push_back(node->GetNode(k));
  }
  while (Count() > 0) Delete(Count() - 1);
  for (THtNode* child : children) Add(child);
  return this;
}

namespace {

// A node's class for Tag; a table without an answer falls back to the node's own.
THtNodeClass ClassFor(THtNode* node, std::u16string_view Tag) {
  THtNodeClass result = node->GetElementClass(Tag, nullptr);
  return result ? result : node->ClassType();
}

}  // namespace

THtNodeList* THtNodeList::Append(const String& Tag) {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* node = GetNode(i);
    if (!node) continue;
    THtNode* child = node->AddChild(ClassFor(node, Tag));
    child->SetTag(Tag);
    Put(i, child);
  }
  return this;
}

THtNode* THtNodeList::AddNode(THtNode* Node) {
  Add(Node);
  return Node;
}

void THtNodeList::SetText(const String& Value) {
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* node = GetNode(i);
    if (!node) continue;
    THtNode* child = node->AddChild(ClassFor(node, u""));
    child->SetContent(Value);
    Put(i, child);
  }
}

String THtNodeList::GetText() const {
  String result;
  if (HtNodeListHtmlOps.GetInnerText)
    for (int32_t i = 0; i < Count(); ++i)
      if (THtNode* node = GetNode(i)) result += HtNodeListHtmlOps.GetInnerText(node);
  return result;
}

String THtNodeList::GetHTML() const {
  THtNode* node = FirstNode();
  return node && HtNodeListHtmlOps.GetInnerHTML ? HtNodeListHtmlOps.GetInnerHTML(node) : String();
}

void THtNodeList::SetHTML(const String& Value) {
  if (HtNodeListHtmlOps.SetInnerHTML)
    for (int32_t i = 0; i < Count(); ++i)
      if (THtNode* node = GetNode(i)) HtNodeListHtmlOps.SetInnerHTML(node, Value);
}

void THtNodeList::Remove() {
  // Decided before anything is freed: a node listed twice is deleted once, and a
  // node below another listed node that has a parent goes with that node, so that
  // no freed node is touched again.
  const int32_t n = Count();
  std::vector<THtNode*> items(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) items[static_cast<size_t>(i)] = GetNode(i);
  std::unordered_set<const THtNode*> freed;
  for (const THtNode* node : items)
    if (node && node->Parent()) freed.insert(node);
  std::vector<bool> deleteIt(static_cast<size_t>(n), false);
  std::unordered_set<const THtNode*> seen;
  for (int32_t i = 0; i < n; ++i) {
    const THtNode* node = items[static_cast<size_t>(i)];
    if (!node || !node->Parent() || !seen.insert(node).second) continue;
    bool underListed = false;
    for (const THtNode* p = node->Parent(); p && !underListed; p = p->Parent()) underListed = freed.count(p) > 0;
    deleteIt[static_cast<size_t>(i)] = !underListed;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    THtNode* node = items[static_cast<size_t>(i)];
    RemoveAt(i);
    if (deleteIt[static_cast<size_t>(i)]) node->Parent()->DeleteChild(node);
  }
}

// RemoveItem by position, so that a node listed twice leaves from the right place.
// The item is not looked at unless the list owns it: it may be freed already.
void THtNodeList::RemoveAt(int32_t Index) {
  const bool owns = OwnsObjects();
  THtNode* node = owns ? GetNode(Index) : nullptr;
  if (node && HtMayHoldIds(node)) HtBumpIdGeneration();
  SetOwnsObjects(false);
  THtObjectList::Delete(Index);
  SetOwnsObjects(owns);
  if (owns) {
    ForgetPrevious(node, Index);
    Link(Index);
  }
}

// --- sorting ---

namespace {

// Restores ownership and the sibling chain on every way out.
class SortFrame {
 public:
  explicit SortFrame(THtNodeList& list, bool& owns) : FList(list), FOwns(owns) {}
  ~SortFrame() { FList.SetOwnsObjects(FOwns); }

 private:
  THtNodeList& FList;
  bool FOwns;
};

int32_t Sign(double a, double b) { return a == b ? 0 : (a > b ? 1 : -1); }

int32_t CompareText(const String& a, const String& b, bool foldCase) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t ca = a[i];
    char16_t cb = b[i];
    if (foldCase) {
      if (ca >= u'A' && ca <= u'Z') ca = static_cast<char16_t>(ca + 32);
      if (cb >= u'A' && cb <= u'Z') cb = static_cast<char16_t>(cb + 32);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Lines as a text list reads them: CR, LF or CR LF end a line; no empty last line.
std::vector<String> SplitLines(const String& s) {
  std::vector<String> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'\r' || s[i] == u'\n') {
      lines.push_back(s.substr(start, i - start));
      if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

}  // namespace

// Hoare partition around the middle item; the smaller side recurses so that the
// depth stays logarithmic (the resulting order is the same either way).
template <class Less>
void THtNodeList::QuickSort(int32_t Low, int32_t High, Less&& Compare) {
  while (Low < High) {
    int32_t i = Low;
    int32_t j = High;
    THtNode* pivot = GetNode(Low + (High - Low) / 2);
    do {
      while (Compare(GetNode(i), pivot) < 0) ++i;
      while (Compare(GetNode(j), pivot) > 0) --j;
      if (i <= j) {
        if (i != j) Compare.Swap(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - Low < High - i) {
      if (Low < j) QuickSort(Low, j, Compare);
      Low = i;
    } else {
      if (i < High) QuickSort(i, High, Compare);
      High = j;
    }
  }
}

void THtNodeList::SortbyAttr(std::u16string_view AttrName, THtSortCompareType Compare, bool Asc) {
  bool owns = OwnsObjects();
  SortFrame frame(*this, owns);
  SetOwnsObjects(false);
  HtBumpIdGeneration();

  struct Key {
    String Name;
    bool Ascending;
  };
  std::vector<Key> keys;
  String names(AttrName);
  for (auto& c : names)
    if (c == u',') c = u'\n';
  for (String& line : SplitLines(names)) {
    if (!line.empty() && line[0] == u'^') keys.push_back({line.substr(1), !Asc});
    else keys.push_back({std::move(line), Asc});
  }

  auto value = [&](const THtNode* node, const String& name) { return node ? node->GetAttribute(name) : String(); };
  auto date = [](const String& s) { return s.empty() ? 0.0 : HtStrToDateTime(s, u""); };
  struct Comparer {
    THtNodeList* List;
    std::function<int32_t(const THtNode*, const THtNode*)> Fn;
    int32_t operator()(const THtNode* a, const THtNode* b) const { return Fn(a, b); }
    void Swap(int32_t i, int32_t j) const { List->ExchangeItems(i, j); }
  };
  Comparer comparer{this, [&](const THtNode* a, const THtNode* b) {
                      for (const Key& key : keys) {
                        const String va = value(a, key.Name);
                        const String vb = value(b, key.Name);
                        int32_t r = 0;
                        switch (Compare) {
                          case scCaseSensitive: r = CompareText(va, vb, false); break;
                          case scCaseInsensitive: r = CompareText(va, vb, true); break;
                          case scFloat: r = Sign(HtStrToFloat(va), HtStrToFloat(vb)); break;
                          case scDate: r = Sign(date(va), date(vb)); break;
                        }
                        if (!key.Ascending) r = -r;
                        if (r != 0) return r;
                      }
                      return 0;
                    }};
  try {
    if (Count() > 0) QuickSort(0, Count() - 1, comparer);
  } catch (...) {
    if (owns) RebuildChain();
    throw;
  }
  if (owns) RebuildChain();
}

void THtNodeList::SortElements(TObject* Compare, bool) {
  bool owns = OwnsObjects();
  SortFrame frame(*this, owns);
  SetOwnsObjects(false);
  HtBumpIdGeneration();

  struct Comparer {
    THtNodeList* List;
    TObject* Func;
    int32_t operator()(THtNode* a, THtNode* b) const { return a ? a->ScriptEventParam(Func, b) : 0; }
    void Swap(int32_t i, int32_t j) const {
      THtNode* a = List->GetNode(i);
      THtNode* b = List->GetNode(j);
      List->ExchangeItems(i, j);
      // Swapped siblings trade places in the document too; not when this list is
      // their parent's own child list, where that would undo the swap.
      if (a && b && a->Parent() && a->Parent() == b->Parent()) {
        THtNodeList* siblings = a->Parent()->ChildNodeList();
        if (siblings && siblings != List) a->Parent()->Exchange(a, b);
      }
    }
  };
  Comparer comparer{this, Compare};
  try {
    if (Count() > 0) QuickSort(0, Count() - 1, comparer);
  } catch (...) {
    if (owns) RebuildChain();
    throw;
  }
  if (owns) RebuildChain();
}

}  // namespace vyk
