/*
 * Resolves the "#id" references of SVG elements to nodes, follows the href chains of patterns and
 * gradients, and bounds the cost of painting patterns. SvgFindElementById chooses the scope and
 * answers through the svg root's memo, SvgFindByIdCached or the plain walk of SvgFindById. The id
 * cache and the cost table are shared by the process, hold nodes by bare pointer and have a lock
 * each; no function here holds both locks at once. SvgIdCacheInitialize must run before either is
 * used, and SvgNodeFreed must hear of freed trees so that no entry outlives its root.
 */
#include "vyk/htsvg/SvgIdLookup.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htsvg/SvgAttrValues.h"

namespace vyk {

TSvgElementHooks SvgElementHooks;

namespace {

// One tree's id dictionary and the counters that decide when to build it. A nil Root marks a free
// entry. Ids may be read only while Valid is set and BuiltGeneration equals the current id
// generation.
struct TSvgIdCacheEntry {
  THtNode* Root = nullptr;
  bool Valid = false;
  uint32_t BuiltGeneration = 0;
  uint32_t SeenGeneration = 0;
  int32_t Misses = 0;
  // Lookups to let pass in one generation before building; doubled when a built dictionary goes
  // stale.
  int32_t Threshold = 1;
  std::unique_ptr<TSvgIdMap> Ids;
};

struct TSvgCostPair {
  THtNode* Root = nullptr;
  double Total = 0;
};

// The locks are plain statics (constant-initialised); the flags say whether the caches
// are in service, between start-up and shut-down.
std::mutex IdCacheLock;
std::atomic<bool> IdCacheReady{false};
std::array<TSvgIdCacheEntry, kSvgIdCacheEntries> IdCache;
int32_t IdCacheVictim = 0;

std::mutex CostLock;
std::atomic<bool> CostReady{false};
std::array<TSvgCostPair, kSvgPatternCostEntries> CostTable;
int32_t CostVictim = 0;

String IdOf(const THtNode* Node) { return Node->Attributes() ? Node->GetAttribute(u"id") : String(); }

bool HoldsUseInstance(const THtNode* Node) {
  return SvgElementHooks.HoldsUseInstance && SvgElementHooks.HoldsUseInstance(Node);
}

// An element, not a text node or a comment.
bool IsElementNode(THtNode* Node) {
  if (Node->Tag().empty() || Node->Tag()[0] == u'!') return false;
  auto* styled = HtAsStyledNode(Node);
  return !styled || !styled->IsText();
}

// Pre-order over Root's descendants without recursion (trees may be deep); Visit answers
// true to stop, and Descend whether the walk enters a node's children.
template <class TVisit, class TDescend>
THtNode* WalkDescendants(THtNode* Root, TVisit Visit, TDescend Descend) {
  if (!Root || Root->Count() == 0) return nullptr;
  THtNode* node = Root->ChildNodes(0);
  while (node) {
    if (Visit(node)) return node;
    if (node->Count() > 0 && Descend(node)) {
      node = node->ChildNodes(0);
      continue;
    }
    while (node != Root && !node->NextSibling()) node = node->Parent();
    // Root may have siblings of its own, so without this stop the walk would leave the subtree.
    if (node == Root) break;
    node = node->NextSibling();
  }
  return nullptr;
}

// An href reference "#id" with at least one character after the number sign.
String HrefId(std::u16string_view Ref) {
  // "#a" gives "a"; "#" alone and "other.svg#a" give the empty string, which callers take as no
  // reference.
  if (Ref.size() < 2 || Ref[0] != u'#') return {};
  return String(Ref.substr(1));
}

// xlink:href, else href, both stripped (patterns and use elements).
String XlinkFirstHref(const THtNode* Node) {
  String ref = SvgStrip(Node->GetAttribute(u"xlink:href"));
  if (ref.empty()) ref = SvgStrip(Node->GetAttribute(u"href"));
  return ref;
}

TSvgIdCacheEntry* EntryOf(THtNode* Root) {
  for (TSvgIdCacheEntry& e : IdCache)
    if (e.Root == Root) return &e;
  return nullptr;
}

}  // namespace

void SvgIdCacheInitialize() {
  {
    std::lock_guard lock(IdCacheLock);
    for (TSvgIdCacheEntry& e : IdCache) e = TSvgIdCacheEntry{};
    IdCacheVictim = 0;
  }
  {
    std::lock_guard lock(CostLock);
    CostTable.fill(TSvgCostPair{});
    CostVictim = 0;
  }
  IdCacheReady = true;
  CostReady = true;
  HtNodeFreeHook = SvgNodeFreed;
}

void SvgIdCacheFinalize() {
  if (HtNodeFreeHook == SvgNodeFreed) HtNodeFreeHook = nullptr;
  IdCacheReady = false;
  CostReady = false;
  std::lock_guard lock(IdCacheLock);
  // Assigning a fresh entry also frees its dictionary. The cost table owns no memory and is reset
  // at the next start-up.
  for (TSvgIdCacheEntry& e : IdCache) e = TSvgIdCacheEntry{};
}

THtNode* SvgFindById(THtNode* Root, std::u16string_view Tag, std::u16string_view Id, bool SkipUseInstances) {
  if (Id.empty()) return nullptr;
  return WalkDescendants(
      Root,
      [&](THtNode* N) { return (Tag.empty() || N->Tag() == Tag) && N->Attributes() && N->GetAttribute(u"id") == Id; },
      [&](THtNode* N) { return !(SkipUseInstances && HoldsUseInstance(N)); });
}

void SvgCollectIds(THtNode* Root, TSvgIdMap& Ids) {
  WalkDescendants(
      Root,
      [&](THtNode* N) {
        // An id already present is left alone, so the dictionary gives the same node as
        // SvgFindById does with no tag and use instances skipped.
        if (String id = IdOf(N); !id.empty()) Ids.try_emplace(std::move(id), N);
        return false;
      },
      [](THtNode* N) { return !HoldsUseInstance(N); });
}

bool SvgSubtreeHasId(THtNode* Node) {
  return WalkDescendants(Node, [](THtNode* N) { return !IdOf(N).empty(); }, [](THtNode*) { return true; }) != nullptr;
}

// Nil tells the caller to search linearly. A new root has threshold 1: its first lookup in a
// generation gets nil and the second builds. If the ids then change, the threshold becomes 2, so
// two lookups pass before the next build, then 4, 8 and so on up to 4096. A tree whose ids keep
// changing thus pays for few builds. The map may be used only while the lock is held.
TSvgIdMap* SvgIdDictionary(THtNode* Root) {
  const uint32_t g = HtIdGeneration.load(std::memory_order_relaxed);
  TSvgIdCacheEntry* e = EntryOf(Root);
  if (!e) {
    e = EntryOf(nullptr);
    if (!e) {
      e = &IdCache[static_cast<size_t>(IdCacheVictim)];
      IdCacheVictim = (IdCacheVictim + 1) % kSvgIdCacheEntries;
    }
    e->Root = Root;
    // An evicted entry may still own the former root's map; with Valid off it is not read, and the
    // next build clears it.
    e->Valid = false;
    // The complement differs from g whatever g is, so the check below resets Misses.
    e->SeenGeneration = ~g;
    e->Threshold = 1;
  }
  if (e->SeenGeneration != g) {
    e->SeenGeneration = g;
    e->Misses = 0;
  }
  if (e->Valid && e->BuiltGeneration == g) return e->Ids.get();
  if (e->Valid) {
    e->Valid = false;
    e->Threshold = std::min(2 * e->Threshold, kSvgIdCacheMaxThreshold);
  }
  if (e->Misses < e->Threshold) {
    ++e->Misses;
    return nullptr;
  }
  if (e->Ids)
    e->Ids->clear();
  else
    e->Ids = std::make_unique<TSvgIdMap>();
  e->BuiltGeneration = g;
  SvgCollectIds(Root, *e->Ids);
  e->Valid = true;
  return e->Ids.get();
}

THtNode* SvgFindByIdCached(THtNode* Root, std::u16string_view Tag, std::u16string_view Id) {
  // While HtIdGenerationFrozen is not 0 the dictionary is neither read nor built.
  if (Root && !Id.empty() && HtIdGenerationFrozen == 0 && IdCacheReady) {
    std::lock_guard lock(IdCacheLock);
    if (TSvgIdMap* d = SvgIdDictionary(Root)) {
      // The dictionary is authoritative for the ids it holds and for those it lacks.
      const auto it = d->find(String(Id));
      if (it == d->end()) return nullptr;
      // The dictionary keeps one element per id. When its tag differs, a later duplicate may still
      // match, so the linear search decides, after the lock is released.
      if (Tag.empty() || it->second->Tag() == Tag) return it->second;
    }
  }
  return SvgFindById(Root, Tag, Id, true);
}

THtNode* SvgFindElementById(THtNode* Element, std::u16string_view Tag, std::u16string_view Id) {
  if (!Element || Id.empty()) return nullptr;
  // Only the nearest use ancestor is searched by itself, nested instances included; when it lacks
  // the id, the whole tree is asked with instances skipped.
  for (THtNode* p = Element->Parent(); p; p = p->Parent())
    if (HoldsUseInstance(p)) {
      if (THtNode* found = SvgFindById(p, Tag, Id, false)) return found;
      return SvgFindByIdCached(Element->Root(), Tag, Id);
    }
  auto* styled = HtAsStyledNode(Element);
  THtNode* container = styled ? styled->Container : nullptr;
  // An element outside layout has no container yet: its whole tree answers.
  if (!container) return SvgFindByIdCached(Element->Root(), Tag, Id);
  // The memo's key is the id alone, so only lookups without a tag may use it.
  if (Tag.empty() && SvgElementHooks.RootIdMemo)
    if (TSvgIdMap* memo = SvgElementHooks.RootIdMemo(container)) {
      const String key(Id);
      if (const auto it = memo->find(key); it != memo->end()) return it->second;
      THtNode* found = SvgFindById(container, u"", Id, true);
      // A nil answer is stored too, so a missing id is not searched for again through this memo.
      memo->emplace(key, found);
      return found;
    }
  // Through the container's id dictionary while the document's ids stand still: pages
  // of thousands of paths each clip by an id.
  return SvgFindByIdCached(container, Tag, Id);
}

THtNode* SvgUseTarget(THtNode* Use) {
  if (!Use) return nullptr;
  const String id = HrefId(XlinkFirstHref(Use));
  if (id.empty()) return nullptr;
  auto* styled = HtAsStyledNode(Use);
  if (styled && styled->Container) return SvgFindElementById(Use, u"", id);
  for (THtNode* p = Use->Parent(); p; p = p->Parent())
    if (p->Tag() == u"svg") {
      if (THtNode* found = SvgFindById(p, u"", id, true)) return found;
      // When the nearest svg lacks the id, the whole tree is asked next, not the next svg
      // outwards.
      break;
    }
  return SvgFindByIdCached(Use->Root(), u"", id);
}

// Entries of Chain from the returned count on are left as they were, so readers must pass that
// count along. References are looked up from Painted, not from the pattern that holds them.
int32_t SvgPatternChain(THtNode* Painted, THtNode* First, TSvgPatternChain& Chain) {
  int32_t count = 0;
  THtNode* node = First;
  while (node && count < kSvgPatternChainMax) {
    if (std::find(Chain.begin(), Chain.begin() + count, node) != Chain.begin() + count) break;  // a cycle
    Chain[static_cast<size_t>(count++)] = node;
    const String id = HrefId(XlinkFirstHref(node));
    if (id.empty()) break;
    node = SvgFindElementById(Painted, u"", id);
    // First is taken without a tag check; each later node must be a pattern.
    if (node && node->Tag() != u"pattern") break;
  }
  return count;
}

String SvgChainAttr(const TSvgPatternChain& Chain, int32_t Count, std::u16string_view Name) {
  for (int32_t i = 0; i < Count; ++i)
    if (String v = SvgStrip(Chain[static_cast<size_t>(i)]->GetAttribute(Name)); !v.empty()) return v;
  return {};
}

THtNode* SvgChainContent(const TSvgPatternChain& Chain, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) {
    THtNode* node = Chain[static_cast<size_t>(i)];
    for (int32_t k = 0; k < node->Count(); ++k)
      if (IsElementNode(node->ChildNodes(k))) return node;
  }
  return nullptr;
}

// Depth and count both bound the recursion, because use targets can contain each other. A
// childless use whose target is a group of two plain shapes adds 4: the use itself, the group and
// both shapes.
int32_t SvgCountDrawables(THtNode* Node, int32_t Depth) {
  if (!Node || Depth > kSvgDrawablesMaxDepth) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* child = Node->ChildNodes(i);
    if (!IsElementNode(child)) continue;
    if (++count >= kSvgMaxDrawables) return count;
    count += SvgCountDrawables(child, Depth + 1);
    if (child->Tag() == u"use") {
      THtNode* target = SvgUseTarget(child);
      if (target && target != Node) count += SvgCountDrawables(target, Depth + 1) + 1;
    }
    if (count >= kSvgMaxDrawables) return count;
  }
  return std::min(count, kSvgMaxDrawables);
}

// UseNode stays nil unless an image is returned, so the two are either both set or both nil.
THtNode* SvgPatternUseImage(THtNode* Pattern, THtNode* Scope, THtNode*& UseNode) {
  UseNode = nullptr;
  THtNode* use = Pattern ? Pattern->NodebyName(u"use") : nullptr;
  if (!use) return nullptr;
  const String id = HrefId(XlinkFirstHref(use));
  if (id.empty()) return nullptr;
  THtNode* target = SvgFindById(Scope, u"", id, false);
  if (!target || !SvgElementHooks.IsImageElement || !SvgElementHooks.IsImageElement(target)) return nullptr;
  UseNode = use;
  return target;
}

TSvgGradChain SvgGradChain(THtNode* Element, THtNode* First) {
  TSvgGradChain chain;
  chain.reserve(kSvgGradChainMax);
  THtNode* node = First;
  while (node && static_cast<int32_t>(chain.size()) < kSvgGradChainMax) {
    if (std::find(chain.begin(), chain.end(), node) != chain.end()) break;  // a cycle
    chain.push_back(node);
    // Gradients read href before xlink:href, unstripped.
    String ref = node->GetAttribute(u"href");
    if (ref.empty()) ref = node->GetAttribute(u"xlink:href");
    const String id = HrefId(ref);
    if (id.empty()) break;
    // Scope follows the painted Element for each link; the hook is asked only when this lookup
    // finds nothing.
    THtNode* next = SvgFindElementById(Element, u"", id);
    if (!next && SvgElementHooks.FindGradientById) next = SvgElementHooks.FindGradientById(Element, id);
    if (!next || (next->Tag() != u"lineargradient" && next->Tag() != u"radialgradient")) break;
    node = next;
  }
  return chain;
}

// Values come back unstripped. With SameTag a node of the other kind is passed over without ending
// the search: in a linear, radial, linear chain the third node is still asked.
String SvgGradChainAttr(const TSvgGradChain& Chain, std::u16string_view Name, bool SameTag) {
  for (THtNode* node : Chain) {
    if (SameTag && node->Tag() != Chain.front()->Tag()) continue;
    if (String v = node->GetAttribute(Name); !v.empty()) return v;
  }
  return {};
}

// Uses Root's pair, else a free one, else evicts one in turn, which forgets that tree's total.
// With 1,500,000 charged, a cost of 600,000 is refused and the total stays, while 500,000 still
// fits because reaching the budget exactly is allowed.
bool SvgChargePatternCost(THtNode* Root, double Cost) {
  if (!Root || !CostReady) return false;
  std::lock_guard lock(CostLock);
  TSvgCostPair* pair = nullptr;
  for (TSvgCostPair& p : CostTable)
    if (p.Root == Root) pair = &p;
  if (!pair) {
    for (TSvgCostPair& p : CostTable)
      if (!p.Root && !pair) pair = &p;
    if (!pair) {
      pair = &CostTable[static_cast<size_t>(CostVictim)];
      CostVictim = (CostVictim + 1) % kSvgPatternCostEntries;
    }
    *pair = {Root, 0};
  }
  // Also refuses a cost that is not a number.
  if (!(pair->Total + Cost <= kSvgPatternCostBudget)) return false;
  pair->Total += Cost;
  return true;
}

void SvgDropPatternCost(THtNode* Root) {
  std::lock_guard lock(CostLock);
  for (TSvgCostPair& p : CostTable)
    if (p.Root == Root) p = {};
}

// A later tree may be allocated at the same address and would otherwise inherit this one's total
// and ids. The cost lock is released before the id lock is taken.
void SvgNodeFreed(THtNode* Root) {
  SvgDropPatternCost(Root);
  std::lock_guard lock(IdCacheLock);
  for (TSvgIdCacheEntry& e : IdCache)
    if (e.Root == Root) {
      e.Root = nullptr;
      e.Valid = false;
      if (e.Ids) e.Ids->clear();
    }
}

bool SvgIdCacheStateOf(THtNode* Root, TSvgIdCacheState& State) {
  std::lock_guard lock(IdCacheLock);
  // Nil is refused first, since EntryOf would answer it with a free entry.
  const TSvgIdCacheEntry* e = Root ? EntryOf(Root) : nullptr;
  if (!e) return false;
  State = {e->Valid, e->BuiltGeneration, e->SeenGeneration, e->Misses, e->Threshold, e->Ids ? e->Ids->size() : 0,
           static_cast<int32_t>(e - IdCache.data())};
  return true;
}

double SvgPatternCostOf(THtNode* Root) {
  std::lock_guard lock(CostLock);
  for (const TSvgCostPair& p : CostTable)
    if (p.Root == Root && Root) return p.Total;
  // Distinct from 0, which a tree has when its pair was made but its first cost was refused.
  return -1;
}

}  // namespace vyk
