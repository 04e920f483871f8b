// TCSSWeightList: the declarations that apply to one element, sorted in cascade order by
// weight, then by the order number of the selector that brought them; applying them from
// first to last gives each property its cascaded value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vyk/htmlcss/forward.h"
#include "vyk/htutils/IDList.h"

namespace vyk {

// Weights: the top eight bits mark !important, a style attribute or a keyframe.
constexpr uint32_t CSSImportantWeight = 0xFF000000u;
constexpr uint32_t CSSTopWeight = 0xFFFFFFFFu;
// Order numbers below this are user-agent rules.
constexpr uint32_t CSSHintOrderFirst = 5000;

class TCSSWeightList : public TIDList {
 public:
  TCSSWeightList();
  ~TCSSWeightList() override;
  // Inserts after every item of the same weight whose order number is not above Order;
  // a value already among them is not added again.
  void AddValue(uint32_t Weight, uint32_t Order, TCSSValue* Value);
  // Count 0, as TIDList::Clear; the list is filled by AddValue only.
  void Clear();
  uint32_t WeightAt(int32_t Index) const { return static_cast<uint32_t>(List()[Index].FID); }
  uint32_t OrderAt(int32_t Index) const { return List()[Index].FTag; }
  TCSSValue* ValueAt(int32_t Index) const { return static_cast<TCSSValue*>(List()[Index].FObject); }

 private:
  struct TSeen;
  // Whether Value is among the items [From, To) of weight Weight, all of them with order
  // numbers not above Order; past a long run, through FSeen.
  bool Holds(int32_t From, int32_t To, uint32_t Weight, uint32_t Order, TCSSValue* Value);
  // The lowest order number of each (weight, value) held, once a run of one weight grew
  // long (a block of thousands of custom properties); nil before.
  std::unique_ptr<TSeen> FSeen;
  // One bit per hash of each value held: most values come once, and a value whose bit is
  // clear needs no search for a copy.
  std::array<uint64_t, 4> FValueBits{};
};

}  // namespace vyk
