#include "vyk/htdictionary.h"

#include <cstring>
#include <new>

namespace vyk {

uint32_t HtDictHash(const char16_t* P, int32_t Count) {
  uint32_t h = 0;
  for (int32_t i = 0; i < Count; ++i) h = h * 0x3E0F83E1u + P[i] + 0x59D65D2Fu;
  return h * 0x90C03487u;
}

uint32_t HtRSHash(const char16_t* P, int32_t Count) {
  uint32_t h = 0, a = 63689;
  for (int32_t i = 0; i < Count; ++i) {
    h = h * a + P[i];
    a *= 378551u;
  }
  return h;
}

constexpr int32_t kBigTableCount = 100000;

int32_t HtDictCapacityFor(int64_t Need, int32_t Count) {
  if (Need > kHtDictMaxCapacity) throw std::bad_alloc();
  if (Need < Count) Need = Count;
  const int shift = Count > kBigTableCount ? 3 : 2;
  int64_t capacity = 4;
  while (capacity - (capacity >> shift) <= Need && capacity < kHtDictMaxCapacity) capacity *= 2;
  return static_cast<int32_t>(capacity);
}

int32_t HtDictLoadLimit(int32_t Capacity, int32_t Count) {
  if (Capacity >= kHtDictMaxCapacity) return kHtDictMaxCapacity - 1;
  return Count <= kBigTableCount ? Capacity - Capacity / 4 : Capacity - Capacity / 8;
}

namespace {

// The slot operations, shared by the 12-byte and the 8-byte items.

template <class Item>
inline bool Used(const Item* a, uint32_t s) {
  return static_cast<uint32_t>(a[s].Key) != s;
}

template <class Item>
void MarkEmpty(Item* a, int32_t capacity) {
  for (int32_t i = 0; i < capacity; ++i) {
    a[i].Key = i;
    a[i].Value = {};
  }
}

// Item goes into Slot; when Slot is taken, the run from it up to the first empty slot
// moves one slot forward (wrapping through slot 0).
template <class Item>
void InsertShift(Item* a, uint32_t mask, uint32_t slot, const Item& item) {
  if (Used(a, slot)) {
    uint32_t e = (slot + 1) & mask;
    while (Used(a, e)) e = (e + 1) & mask;
    if (e > slot) {
      std::memmove(&a[slot + 1], &a[slot], (e - slot) * sizeof(Item));
    } else {
      std::memmove(&a[1], &a[0], e * sizeof(Item));
      a[0] = a[mask];
      std::memmove(&a[slot + 1], &a[slot], (mask - slot) * sizeof(Item));
    }
  }
  a[slot] = item;
}

// Backward shift: entries after Slot move back until an empty slot or an entry in
// its own home.
template <class Item>
void RemoveShift(Item* a, uint32_t mask, uint32_t slot) {
  uint32_t s = slot;
  for (;;) {
    const uint32_t t = (s + 1) & mask;
    if (((t - static_cast<uint32_t>(a[t].Key)) & mask) <= 1) break;
    a[s] = a[t];
    s = t;
  }
  a[s].Key = static_cast<int32_t>(s);
  a[s].Value = {};
}

// Moves every entry of the old array into the new one. The walk starts at the
// highest empty old slot, so it meets the entries in the order of their homes and
// each lands in the first empty slot from its new home.
template <class Item>
void Rehash(const Item* old, int32_t oldCapacity, Item* fresh, uint32_t newMask) {
  if (!old || oldCapacity <= 0) return;
  int32_t start = 0;
  for (int32_t i = oldCapacity - 1; i >= 0; --i) {
    if (!Used(old, static_cast<uint32_t>(i))) {
      start = i;
      break;
    }
  }
  for (int32_t k = 0; k < oldCapacity; ++k) {
    const auto i = static_cast<uint32_t>((start + k) & (oldCapacity - 1));
    if (!Used(old, i)) continue;
    uint32_t s = (static_cast<uint32_t>(old[i].Key) + 1) & newMask;
    while (Used(fresh, s)) s = (s + 1) & newMask;
    fresh[s] = old[i];
  }
}

}  // namespace

// --- THtDictionaryCore ---

THtDictionaryCore::THtDictionaryCore(int64_t ACapacity) { SetCapacity(ACapacity); }

void THtDictionaryCore::SetCapacity(int64_t ACapacity) {
  const int32_t capacity = HtDictCapacityFor(ACapacity, FCount);
  if (capacity != Capacity() && (capacity > Capacity() || FCount == 0)) {
    Resize(capacity);
  } else {
    // Deliberately refresh the limit when the capacity stays: a table that passes
    // 100,000 entries moves to the seven-eighths limit here instead of filling up.
    FLimit = HtDictLoadLimit(Capacity(), FCount);
  }
}

void THtDictionaryCore::Resize(int32_t NewCapacity) {
  std::unique_ptr<THtPointerDictionaryItem[]> fresh(new THtPointerDictionaryItem[static_cast<size_t>(NewCapacity)]);
  MarkEmpty(fresh.get(), NewCapacity);
  Rehash(FItems.get(), Capacity(), fresh.get(), static_cast<uint32_t>(NewCapacity - 1));
  FItems = std::move(fresh);
  FMask = NewCapacity - 1;
  FLimit = HtDictLoadLimit(NewCapacity, FCount);
}

void THtDictionaryCore::InsertAt(int32_t Slot, int32_t Key, void* Value) {
  InsertShift(FItems.get(), static_cast<uint32_t>(FMask), static_cast<uint32_t>(Slot),
              THtPointerDictionaryItem{Key, Value});
  ++FCount;
}

void THtDictionaryCore::RemoveAt(int32_t Slot) {
  RemoveShift(FItems.get(), static_cast<uint32_t>(FMask), static_cast<uint32_t>(Slot));
  --FCount;
}

void* THtDictionaryCore::NextValue(int32_t& Cursor) const {
  const int32_t capacity = Capacity();
  for (int32_t s = Cursor < 0 ? 0 : Cursor; s < capacity; ++s) {
    if (SlotUsed(s)) {
      Cursor = s + 1;
      return FItems[s].Value;
    }
  }
  Cursor = capacity;
  return nullptr;
}

void THtDictionaryCore::MarkAllEmpty() { MarkEmpty(FItems.get(), Capacity()); }

void THtDictionaryCore::ResetFor(int64_t ACapacity) {
  FCount = 0;
  const int32_t capacity = HtDictCapacityFor(ACapacity, 0);
  if (capacity != Capacity()) {
    FItems.reset();
    FMask = -1;
    Resize(capacity);
  } else {
    MarkAllEmpty();
    FLimit = HtDictLoadLimit(capacity, 0);
  }
}

// --- THtIdObjectDictionary ---

THtIdObjectDictionary::THtIdObjectDictionary(int64_t ACapacity, bool AOwnsObjects)
    : THtDictionaryCore(ACapacity), FOwnsObjects(AOwnsObjects) {}

THtIdObjectDictionary::~THtIdObjectDictionary() {
  if (!FOwnsObjects) return;
  for (int32_t s = Capacity() - 1; s >= 0; --s)
    if (SlotUsed(s)) delete static_cast<TObject*>(FItems[s].Value);
}

bool THtIdObjectDictionary::TryGetValue(int32_t Id, TObject*& Obj) const {
  const int32_t slot = ProbeId(Id);
  Obj = slot >= 0 ? static_cast<TObject*>(FItems[slot].Value) : nullptr;
  return slot >= 0;
}

int32_t THtIdObjectDictionary::AddNew(int32_t Id, TObject* Obj) {
  GrowIfFull();
  const int32_t slot = ProbeId(Id);
  if (slot >= 0) return ~slot;
  InsertAt(~slot, Id, Obj);
  return ~slot;
}

void THtIdObjectDictionary::Put(int32_t Id, TObject* Obj) {
  const int32_t slot = AddNew(Id, Obj);
  if (slot >= 0) return;
  auto& item = FItems[~slot];
  auto* old = static_cast<TObject*>(item.Value);
  item.Value = Obj;
  if (FOwnsObjects && old != Obj) delete old;
}

TObject* THtIdObjectDictionary::Extract(int32_t Id) {
  const int32_t slot = ProbeId(Id);
  if (slot < 0) return nullptr;
  auto* obj = static_cast<TObject*>(FItems[slot].Value);
  RemoveAt(slot);
  return obj;
}

void THtIdObjectDictionary::Delete(int32_t Id) {
  TObject* obj = Extract(Id);
  if (FOwnsObjects) delete obj;
}

void THtIdObjectDictionary::Clear(int64_t ACapacity) {
  if (FOwnsObjects) {
    for (int32_t s = Capacity() - 1; s >= 0; --s) {
      if (!SlotUsed(s)) continue;
      auto* obj = static_cast<TObject*>(FItems[s].Value);
      FItems[s].Key = s;
      FItems[s].Value = nullptr;
      delete obj;
    }
  }
  ResetFor(ACapacity);
}

// --- THtObjectDictionary ---

THtObjectDictionary::THtObjectDictionary(int64_t ACapacity, bool AOwnsObjects, THtObjectKeyFunc AKeyPosition,
                                         THtHashFunction AHashFunction)
    : THtDictionaryCore(ACapacity),
      FOwnsObjects(AOwnsObjects),
      FKey(AKeyPosition),
      FHash(AHashFunction ? AHashFunction : static_cast<THtHashFunction>(HtDictHash)) {}

THtObjectDictionary::~THtObjectDictionary() {
  if (!FOwnsObjects) return;
  for (int32_t s = Capacity() - 1; s >= 0; --s)
    if (SlotUsed(s)) delete static_cast<TObject*>(FItems[s].Value);
}

bool THtObjectDictionary::TryGetValue(std::u16string_view Key, TObject*& Obj) const {
  const int32_t slot = IndexOf(Hash(Key), Key);
  Obj = slot >= 0 ? static_cast<TObject*>(FItems[slot].Value) : nullptr;
  return slot >= 0;
}

void THtObjectDictionary::Add(std::u16string_view Key, TObject* Obj) {
  GrowIfFull();
  const uint32_t hash = Hash(Key);
  const int32_t slot = IndexOf(hash, Key);
  if (slot < 0) {
    InsertAt(~slot, static_cast<int32_t>(hash), Obj);
    return;
  }
  auto& item = FItems[slot];
  auto* old = static_cast<TObject*>(item.Value);
  item.Value = Obj;
  if (FOwnsObjects && old && old != Obj) delete old;
}

TObject* THtObjectDictionary::Extract(std::u16string_view Key) {
  const int32_t slot = IndexOf(Hash(Key), Key);
  if (slot < 0) return nullptr;
  auto* obj = static_cast<TObject*>(FItems[slot].Value);
  RemoveAt(slot);
  return obj;
}

void THtObjectDictionary::Delete(std::u16string_view Key) {
  TObject* obj = Extract(Key);
  if (FOwnsObjects) delete obj;
}

void THtObjectDictionary::Clear(int64_t ACapacity) {
  if (FOwnsObjects) {
    for (int32_t s = Capacity() - 1; s >= 0; --s) {
      if (!SlotUsed(s)) continue;
      auto* obj = static_cast<TObject*>(FItems[s].Value);
      FItems[s].Key = s;
      FItems[s].Value = nullptr;
      delete obj;
    }
  }
  ResetFor(ACapacity);
}

// --- THtIdPointerDictionary ---

bool THtIdPointerDictionary::TryGetValue(int32_t Id, void*& Value) const {
  const int32_t slot = ProbeId(Id);
  Value = slot >= 0 ? FItems[slot].Value : nullptr;
  return slot >= 0;
}

int32_t THtIdPointerDictionary::Add(int32_t Id, void* Value) {
  GrowIfFull();
  const int32_t slot = ProbeId(Id);
  if (slot >= 0) {
    FItems[slot].Value = Value;
    return slot;
  }
  InsertAt(~slot, Id, Value);
  return ~slot;
}

// --- THtPointerDictionary ---

THtPointerDictionary::THtPointerDictionary(int64_t ACapacity, THtPointerKeyFunc AKeyPosition,
                                           THtHashFunction AHashFunction)
    : THtDictionaryCore(ACapacity),
      FKey(AKeyPosition),
      FHash(AHashFunction ? AHashFunction : static_cast<THtHashFunction>(HtDictHash)) {}

void THtPointerDictionary::Add(uint32_t AHash, std::u16string_view Key, void* Value) {
  GrowIfFull();
  const int32_t slot = IndexOf(AHash, Key);
  if (slot >= 0) {
    FItems[slot].Value = Value;
    return;
  }
  InsertAt(~slot, static_cast<int32_t>(AHash), Value);
}

// --- THtNameObjectPair, THtStringList ---

THtNameObjectPair::~THtNameObjectPair() {
  if (FOwnsValue) delete FValue;
}

namespace {

std::u16string_view PairName(const TObject* Obj) { return static_cast<const THtNameObjectPair*>(Obj)->Name(); }

}  // namespace

THtStringList::THtStringList(int64_t ACapacity, bool AOwnsValues)
    : THtObjectDictionary(ACapacity, true, PairName, nullptr), OwnsValues(AOwnsValues) {}

THtNameObjectPair* THtStringList::AddObject(std::u16string_view Name, TObject* Obj) {
  auto* pair = new THtNameObjectPair(Name, Obj, OwnsValues);
  Add(pair->Name(), pair);
  return pair;
}

TObject* THtStringList::GetObject(std::u16string_view Name) const {
  TObject* obj;
  if (!TryGetValue(Name, obj)) return nullptr;
  return static_cast<THtNameObjectPair*>(obj)->Value();
}

bool THtStringList::Contains(std::u16string_view Name) const {
  TObject* obj;
  return TryGetValue(Name, obj);
}

// --- TShaIntegerBox ---

int32_t TShaIntegerBox::ScrambleKey(int32_t Key) const {
  if (!Scramble) return Key;
  uint32_t k = static_cast<uint32_t>(Key);
  k *= 0x560CED27u;
  k ^= k >> 16;
  k ^= k >> 8;
  k *= 0x90C03487u;
  return static_cast<int32_t>(k);
}

void TShaIntegerBox::Init(int64_t ACapacity, bool AScramble) {
  Scramble = AScramble;
  Count = 0;
  Items.reset();
  Mask = -1;
  Resize(HtDictCapacityFor(ACapacity, 0));
}

void TShaIntegerBox::Resize(int32_t NewCapacity) {
  TShaIntegerBoxItems fresh(new TShaIntegerBoxItem[static_cast<size_t>(NewCapacity)]);
  MarkEmpty(fresh.get(), NewCapacity);
  Rehash(Items.get(), Capacity(), fresh.get(), static_cast<uint32_t>(NewCapacity - 1));
  Items = std::move(fresh);
  Mask = NewCapacity - 1;
  Limit = HtDictLoadLimit(NewCapacity, Count);
}

int32_t TShaIntegerBox::Probe(int32_t Key) const {
  const uint32_t m = static_cast<uint32_t>(Mask);
  uint32_t s = static_cast<uint32_t>(Key);
  uint32_t i = 0;
  for (;;) {
    s = (s + 1) & m;
    const uint32_t r = static_cast<uint32_t>(Items[s].Key);
    ++i;
    if (((s - r) & m) < i) return ~static_cast<int32_t>(s);
    if (r == static_cast<uint32_t>(Key)) return static_cast<int32_t>(s);
  }
}

void TShaIntegerBox::Add(int32_t Key) {
  if (!Items) Init(0, Scramble);
  if (Count >= Limit) {
    const int32_t capacity = HtDictCapacityFor(Count, Count);
    if (capacity > Capacity()) Resize(capacity);
    else Limit = HtDictLoadLimit(Capacity(), Count);
  }
  const int32_t k = ScrambleKey(Key);
  const int32_t slot = Probe(k);
  if (slot >= 0) return;
  InsertShift(Items.get(), static_cast<uint32_t>(Mask), static_cast<uint32_t>(~slot), TShaIntegerBoxItem{k, 0});
  ++Count;
}

bool TShaIntegerBox::Find(int32_t Key, uint32_t& Value) const {
  if (!Items) return false;
  const int32_t slot = Probe(ScrambleKey(Key));
  if (slot < 0) return false;
  Value = Items[slot].Value;
  return true;
}

}  // namespace vyk
