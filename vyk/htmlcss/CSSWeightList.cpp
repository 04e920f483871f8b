#include "vyk/htmlcss/CSSWeightList.h"

#include <unordered_map>

namespace vyk {

namespace {

// Runs of one weight up to this length are searched item by item for a repeated value.
constexpr int32_t kSeenFrom = 64;

struct TWeightedValue {
  uint32_t Weight;
  const TCSSValue* Value;
  bool operator==(const TWeightedValue&) const = default;
};

struct TWeightedValueHash {
  size_t operator()(const TWeightedValue& K) const noexcept {
    return std::hash<const void*>()(K.Value) ^ (size_t(K.Weight) * 0x9E3779B97F4A7C15ull);
  }
};

// The bit of FValueBits for Value: the top eight bits of a multiplicative hash of its address.
uint32_t ValueBit(const TCSSValue* Value) {
  return uint32_t((reinterpret_cast<uintptr_t>(Value) >> 3) * 0x9E3779B97F4A7C15ull >> 56);
}

}  // namespace

struct TCSSWeightList::TSeen {
  std::unordered_map<TWeightedValue, uint32_t, TWeightedValueHash> LowestOrder;
};

TCSSWeightList::TCSSWeightList() = default;
TCSSWeightList::~TCSSWeightList() = default;

void TCSSWeightList::Clear() {
  TIDList::Clear();
  FSeen.reset();
  FValueBits = {};
}

bool TCSSWeightList::Holds(int32_t From, int32_t To, uint32_t Weight, uint32_t Order, TCSSValue* Value) {
  if (!FSeen && To - From >= kSeenFrom) {
    FSeen = std::make_unique<TSeen>();
    for (int32_t i = 0; i < Count(); ++i) {
      auto [it, added] = FSeen->LowestOrder.try_emplace(TWeightedValue{WeightAt(i), ValueAt(i)}, OrderAt(i));
      if (!added && OrderAt(i) < it->second) it->second = OrderAt(i);
    }
  }
  if (!FSeen) {
    for (int32_t i = From; i < To; ++i)
      if (ValueAt(i) == Value) return true;
    return false;
  }
  auto [it, added] = FSeen->LowestOrder.try_emplace(TWeightedValue{Weight, Value}, Order);
  if (added) return false;
  if (it->second <= Order) return true;
  it->second = Order;
  return false;
}

void TCSSWeightList::AddValue(uint32_t Weight, uint32_t Order, TCSSValue* Value) {
  const int32_t n = Count();
  // The items are sorted by weight, then order number: the new one goes after the last
  // item not above (Weight, Order), and any copy of it is among those of its weight.
  int32_t first = 0;
  int32_t at = n;
  if (n > 0 && (WeightAt(n - 1) > Weight || (WeightAt(n - 1) == Weight && OrderAt(n - 1) > Order))) {
    int32_t lo = 0, hi = n;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (WeightAt(mid) < Weight || (WeightAt(mid) == Weight && OrderAt(mid) <= Order)) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
  }
  const uint32_t bit = ValueBit(Value);
  uint64_t& word = FValueBits[bit >> 6];
  const bool mayHold = (word >> (bit & 63)) & 1;
  if (at > 0 && WeightAt(at - 1) == Weight) {
    // FSeen, once made, must see every add.
    if (mayHold || FSeen) {
      FindFirstCardinal(Weight, first);
      if (Holds(first, at, Weight, Order, Value)) return;
    }
  } else if (FSeen) {
    // Every item of this weight comes after the new one.
    FSeen->LowestOrder[TWeightedValue{Weight, Value}] = Order;
  }
  word |= uint64_t(1) << (bit & 63);
  InsertItem(at, static_cast<int32_t>(Weight));
  Item(at).FObject = Value;
  Item(at).FTag = Order;
}

}  // namespace vyk
