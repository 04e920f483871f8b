#include "vyk/htmlcss/CounterLookup.h"

#include <array>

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

// The last answer under a parent: Child asked, Holder answered. Valid while no sibling
// link and no counter holder changed on this thread.
struct TKeptAnswer {
  const THtNode* Parent = nullptr;
  platform::String Name;
  THtNode* Child = nullptr;
  TStyledHTMLNode* Holder = nullptr;
  uint64_t Links = 0;
  uint64_t Holders = 0;
};

// A few parents at once: a node's rules ask under each of its ancestors in turn.
constexpr size_t kKeptAnswers = 16;
thread_local std::array<TKeptAnswer, kKeptAnswers> tKept;

}  // namespace

void HtCounterHoldersChanged() { ++tCounterHolderChanges; }

TStyledHTMLNode* HtCounterHereOrBefore(THtNode* N, std::u16string_view Name) {
  if (!N) return nullptr;
  const THtNode* parent = N->Parent();
  TKeptAnswer* kept = nullptr;
  if (parent) {
    const size_t key = (reinterpret_cast<uintptr_t>(parent) >> 4) * 31 + Name.size() + (Name.empty() ? 0 : Name[0]);
    kept = &tKept[key % kKeptAnswers];
    if (kept->Parent != parent || kept->Links != HtSiblingLinkChanges || kept->Holders != tCounterHolderChanges ||
        kept->Name != Name)
      kept->Child = nullptr;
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
    kept->Parent = parent;
    if (kept->Name != Name) kept->Name = platform::String(Name);
    kept->Child = N;
    kept->Holder = holder;
    kept->Links = HtSiblingLinkChanges;
    kept->Holders = tCounterHolderChanges;
  }
  return holder;
}

}  // namespace vyk
