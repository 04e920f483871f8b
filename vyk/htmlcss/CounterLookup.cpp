#include "vyk/htmlcss/CounterLookup.h"

#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

thread_local constinit int64_t HtCounterSearchSteps = 0;

namespace {

thread_local constinit uint64_t tCounterHolderChanges = 0;

bool HoldsCounter(THtNode* N, std::u16string_view Name) {
  TStyledHTMLNode* s = HtAsStyledNode(N);
  if (!s || !s->HasNodeRareData()) return false;
  for (const TCSSCounter& c : s->NodeRareData().Counters)
    if (c.Name == Name) return true;
  return false;
}

// The last answer under a parent for one counter name: Child asked, Holder answered.
// Valid while no sibling link and no counter holder changed on this thread.
struct TKeptAnswer {
  platform::String Name;
  THtNode* Child = nullptr;
  TStyledHTMLNode* Holder = nullptr;
  uint64_t Links = 0;
  uint64_t Holders = 0;
};

// Kept by the parent itself, never by a slot its address picks: two parents in play that
// shared a slot would push each other out, and how long a pass took would hang on where
// the heap put them. A node's rules ask under each of its ancestors in turn.
constexpr size_t kKeptParents = 4096;
constexpr size_t kKeptNamesPerParent = 64;
thread_local std::unordered_map<const THtNode*, std::vector<TKeptAnswer>> tKept;

TKeptAnswer& KeptAnswer(const THtNode* Parent, std::u16string_view Name) {
  auto found = tKept.find(Parent);
  if (found == tKept.end()) {
    // Stale parents are let go all at once; the count of kept parents stays bounded.
    if (tKept.size() >= kKeptParents) tKept.clear();
    found = tKept.try_emplace(Parent).first;
  }
  for (TKeptAnswer& k : found->second)
    if (k.Name == Name) return k;
  if (found->second.size() >= kKeptNamesPerParent) found->second.clear();
  TKeptAnswer& fresh = found->second.emplace_back();
  fresh.Name = platform::String(Name);
  return fresh;
}

}  // namespace

void HtCounterHoldersChanged() { ++tCounterHolderChanges; }

TStyledHTMLNode* HtCounterHereOrBefore(THtNode* N, std::u16string_view Name) {
  if (!N) return nullptr;
  const THtNode* parent = N->Parent();
  TKeptAnswer* kept = nullptr;
  if (parent) {
    kept = &KeptAnswer(parent, Name);
    if (kept->Links != HtSiblingLinkChanges || kept->Holders != tCounterHolderChanges) kept->Child = nullptr;
  }
  TStyledHTMLNode* holder = nullptr;
  for (THtNode* s = N; s; s = s->PreviousSibling()) {
    ++HtCounterSearchSteps;
    if (kept && s == kept->Child) {
      holder = kept->Holder;
      break;
    }
    if (HoldsCounter(s, Name)) {
      holder = HtAsStyledNode(s);
      break;
    }
  }
  if (kept) {
    kept->Child = N;
    kept->Holder = holder;
    kept->Links = HtSiblingLinkChanges;
    kept->Holders = tCounterHolderChanges;
  }
  return holder;
}

}  // namespace vyk
