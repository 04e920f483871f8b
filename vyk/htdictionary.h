// Open-addressing hash tables: power-of-two slot arrays, linear probing in Robin Hood
// order, an empty slot marked by holding its own index as key, backward-shift
// deletion, and growth by doubling at three quarters load (seven eighths for big
// tables). String-keyed tables store the key's hash in the slot and find the key
// string inside the stored object, so nothing is allocated per entry.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

#pragma pack(push, 4)
struct THtPointerDictionaryItem {
  int32_t Key;
  void* Value;
};
#pragma pack(pop)
static_assert(sizeof(THtPointerDictionaryItem) == 12);
using TShaObjectDictionaryItem = THtPointerDictionaryItem;

// A routine hashing Count UTF-16 code units.
using THtHashFunction = uint32_t (*)(const char16_t* P, int32_t Count);

uint32_t HtDictHash(const char16_t* P, int32_t Count);
uint32_t HtRSHash(const char16_t* P, int32_t Count);
inline uint32_t HtDictHash(std::u16string_view S) { return HtDictHash(S.data(), static_cast<int32_t>(S.size())); }
inline uint32_t HtRSHash(std::u16string_view S) { return HtRSHash(S.data(), static_cast<int32_t>(S.size())); }

// Where a stored object (or record) keeps its key string.
using THtObjectKeyFunc = std::u16string_view (*)(const TObject* Obj);
using THtPointerKeyFunc = std::u16string_view (*)(const void* Value);

// Sizing shared by every table.
constexpr int32_t kHtDictMaxCapacity = 1 << 30;
// Capacity for a need of n entries while holding Count; raises std::bad_alloc above 2^30.
int32_t HtDictCapacityFor(int64_t Need, int32_t Count);
int32_t HtDictLoadLimit(int32_t Capacity, int32_t Count);

// The slot machinery shared by the dictionaries.
class THtDictionaryCore {
 public:
  THtDictionaryCore(const THtDictionaryCore&) = delete;
  THtDictionaryCore& operator=(const THtDictionaryCore&) = delete;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FMask + 1; }
  int32_t LoadLimit() const { return FLimit; }
  // Sizes the table for ACapacity entries (never below the count; only an empty
  // table shrinks).
  void SetCapacity(int64_t ACapacity);
  // The slot array, for inspection.
  const THtPointerDictionaryItem* Items() const { return FItems.get(); }

 protected:
  explicit THtDictionaryCore(int64_t ACapacity);
  ~THtDictionaryCore() = default;

  // The slot of Key, or the complement of the slot where it belongs.
  int32_t ProbeId(int32_t Key) const {
    const THtPointerDictionaryItem* a = FItems.get();
    const uint32_t m = static_cast<uint32_t>(FMask);
    uint32_t s = static_cast<uint32_t>(Key);
    uint32_t i = 0;
    for (;;) {
      s = (s + 1) & m;
      const uint32_t r = static_cast<uint32_t>(a[s].Key);
      ++i;
      if (((s - r) & m) < i) return ~static_cast<int32_t>(s);
      if (r == static_cast<uint32_t>(Key)) return static_cast<int32_t>(s);
    }
  }
  // The same by hash, with Equal deciding between entries of equal hash.
  template <class Equal>
  int32_t ProbeHash(uint32_t Hash, Equal&& Equals) const {
    const THtPointerDictionaryItem* a = FItems.get();
    const uint32_t m = static_cast<uint32_t>(FMask);
    uint32_t s = Hash;
    uint32_t i = 0;
    for (;;) {
      s = (s + 1) & m;
      const uint32_t r = static_cast<uint32_t>(a[s].Key);
      ++i;
      if (((s - r) & m) < i) return ~static_cast<int32_t>(s);
      if (r == Hash && Equals(a[s].Value)) return static_cast<int32_t>(s);
    }
  }
  // Grows when the count has reached the load limit.
  void GrowIfFull() {
    if (FCount >= FLimit) SetCapacity(FCount);
  }
  // Stores at Slot (from a probe that found the key absent), shifting the run after it.
  void InsertAt(int32_t Slot, int32_t Key, void* Value);
  // Removes the entry at Slot by shifting the following run back.
  void RemoveAt(int32_t Slot);
  // The value of the first occupied slot at or after Cursor; Cursor moves past it.
  void* NextValue(int32_t& Cursor) const;
  void MarkAllEmpty();
  // Clear's sizing: count 0, slots re-marked or re-sized for ACapacity.
  void ResetFor(int64_t ACapacity);
  bool SlotUsed(int32_t Slot) const { return FItems[Slot].Key != Slot; }

  std::unique_ptr<THtPointerDictionaryItem[]> FItems;
  int32_t FCount = 0;
  int32_t FLimit = 0;
  int32_t FMask = -1;

 private:
  void Resize(int32_t NewCapacity);
};

// Objects by 32-bit id; frees them on replacement, deletion, clearing and
// destruction when owning.
class THtIdObjectDictionary : public THtDictionaryCore {
 public:
  explicit THtIdObjectDictionary(int64_t ACapacity = 0, bool AOwnsObjects = false);
  ~THtIdObjectDictionary();

  bool OwnsObjects() const { return FOwnsObjects; }
  int32_t IndexOf(int32_t Id) const { return ProbeId(Id); }
  bool TryGetValue(int32_t Id, TObject*& Obj) const;
  // Inserts and answers the slot; a present Id answers the complement of its slot.
  int32_t AddNew(int32_t Id, TObject* Obj);
  void Put(int32_t Id, TObject* Obj);
  TObject* Extract(int32_t Id);
  void Delete(int32_t Id);
  TObject* Next(int32_t& Cursor) const { return static_cast<TObject*>(NextValue(Cursor)); }
  void Clear(int64_t ACapacity = 0);

 private:
  bool FOwnsObjects;
};

// Objects keyed by a string they carry; the slot holds the string's hash.
class THtObjectDictionary : public THtDictionaryCore {
 public:
  THtObjectDictionary(int64_t ACapacity, bool AOwnsObjects, THtObjectKeyFunc AKeyPosition,
                      THtHashFunction AHashFunction = nullptr);
  ~THtObjectDictionary();

  bool OwnsObjects() const { return FOwnsObjects; }
  uint32_t Hash(std::u16string_view Key) const { return FHash(Key.data(), static_cast<int32_t>(Key.size())); }
  int32_t IndexOf(uint32_t AHash, std::u16string_view Key) const {
    return ProbeHash(AHash, [&](const void* v) { return KeysEqual(FKey(static_cast<const TObject*>(v)), Key); });
  }
  int32_t IndexOfPChar(uint32_t AHash, const char16_t* P, int32_t Len) const {
    return IndexOf(AHash, std::u16string_view(P, static_cast<size_t>(Len)));
  }
  bool TryGetValue(std::u16string_view Key, TObject*& Obj) const;
  // Inserts, or replaces the object under a present key (freeing the old one when
  // owning, not none and different).
  void Add(std::u16string_view Key, TObject* Obj);
  TObject* AddObject(TObject* Obj) {
    Add(FKey(Obj), Obj);
    return Obj;
  }
  TObject* Extract(std::u16string_view Key);
  void Delete(std::u16string_view Key);
  TObject* Next(int32_t& Cursor) const { return static_cast<TObject*>(NextValue(Cursor)); }
  void Clear(int64_t ACapacity = 0);

  // Same instance, or the same length and code units.
  // Equality only, so the units compare as bytes: the library's own comparison of
  // 16-bit strings goes unit by unit, ordering as it goes.
  static bool KeysEqual(std::u16string_view A, std::u16string_view B) {
    if (A.size() != B.size()) return false;
    return A.data() == B.data() || std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
  }

 private:
  bool FOwnsObjects;
  THtObjectKeyFunc FKey;
  THtHashFunction FHash;
};

// Untyped pointers by 32-bit id; never freed.
class THtIdPointerDictionary : public THtDictionaryCore {
 public:
  explicit THtIdPointerDictionary(int64_t ACapacity = 0) : THtDictionaryCore(ACapacity) {}

  int32_t IndexOf(int32_t Id) const { return ProbeId(Id); }
  bool TryGetValue(int32_t Id, void*& Value) const;
  // Inserts, or replaces the value; answers the slot.
  int32_t Add(int32_t Id, void* Value);
  int32_t SetValue(int32_t Id, void* Value) { return Add(Id, Value); }
  void* Next(int32_t& Cursor) const { return NextValue(Cursor); }
  void Clear(int64_t ACapacity = 0) { ResetFor(ACapacity); }
};

// Untyped pointers to records that carry their key string; never freed.
class THtPointerDictionary : public THtDictionaryCore {
 public:
  THtPointerDictionary(int64_t ACapacity, THtPointerKeyFunc AKeyPosition, THtHashFunction AHashFunction = nullptr);

  uint32_t Hash(std::u16string_view Key) const { return FHash(Key.data(), static_cast<int32_t>(Key.size())); }
  int32_t IndexOf(uint32_t AHash, std::u16string_view Key) const {
    return ProbeHash(AHash, [&](const void* v) { return THtObjectDictionary::KeysEqual(FKey(v), Key); });
  }
  int32_t IndexOfPChar(uint32_t AHash, const char16_t* P, int32_t Len) const {
    return IndexOf(AHash, std::u16string_view(P, static_cast<size_t>(Len)));
  }
  bool TryGetValue(std::u16string_view Key, void*& Value) const {
    const int32_t slot = IndexOf(Hash(Key), Key);
    Value = slot >= 0 ? FItems[slot].Value : nullptr;
    return slot >= 0;
  }
  bool TryGetValuePChar(const char16_t* P, int32_t Len, void*& Value) const {
    return TryGetValue(std::u16string_view(P, static_cast<size_t>(Len)), Value);
  }
  // Inserts, or replaces the value under a present key.
  void Add(uint32_t AHash, std::u16string_view Key, void* Value);
  void Add(void* Value) { Add(Hash(FKey(Value)), FKey(Value), Value); }
  void* Next(int32_t& Cursor) const { return NextValue(Cursor); }
  void Clear(int64_t ACapacity = 0) { ResetFor(ACapacity); }

 private:
  THtPointerKeyFunc FKey;
  THtHashFunction FHash;
};

// A name and an object, the entries of THtStringList.
class THtNameObjectPair : public TObject {
 public:
  THtNameObjectPair(std::u16string_view AName, TObject* AValue, bool AOwnsValue)
      : FOwnsValue(AOwnsValue), FName(AName), FValue(AValue) {}
  ~THtNameObjectPair() override;

  const platform::String& Name() const { return FName; }
  TObject* Value() const { return FValue; }

 private:
  bool FOwnsValue;
  platform::String FName;
  TObject* FValue;
};

// An owning dictionary of name-object pairs keyed by the name.
class THtStringList : public THtObjectDictionary {
 public:
  explicit THtStringList(int64_t ACapacity = 0, bool AOwnsValues = false);

  bool OwnsValues = false;
  // Adds a pair, replacing (and freeing) an earlier pair of the same name.
  THtNameObjectPair* AddObject(std::u16string_view Name, TObject* Obj);
  TObject* GetObject(std::u16string_view Name) const;
  bool Contains(std::u16string_view Name) const;
};

// A plain set of 32-bit keys (with a value word no caller uses).
struct TShaIntegerBoxItem {
  int32_t Key;
  uint32_t Value;
};
using TShaIntegerBoxItems = std::unique_ptr<TShaIntegerBoxItem[]>;

struct TShaIntegerBox {
  TShaIntegerBoxItems Items;
  int32_t Count = 0;
  int32_t Limit = 0;
  int32_t Mask = -1;
  bool Scramble = false;

  void Init(int64_t ACapacity, bool AScramble);
  // A key already present is left alone.
  void Add(int32_t Key);
  bool Find(int32_t Key, uint32_t& Value) const;
  int32_t Capacity() const { return Mask + 1; }

 private:
  int32_t Probe(int32_t Key) const;
  void Resize(int32_t NewCapacity);
  int32_t ScrambleKey(int32_t Key) const;
};

}  // namespace vyk
