/*
 * Exercises hash tables keyed by integer id or by text, a list of named objects, and an integer
 * set. The small cases pin exact slots, capacities and load limits, so they hold only while the
 * home-slot and growth rules stay as they are. The random cases run the same operations on a table
 * and a standard map, then compare the two; fixed seeds make a failure repeatable. Ownership is
 * checked by counting destructor calls.
 */
#include "vyk/htdictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <unordered_map>

namespace vyk {
namespace {

class Tracked : public TObject {
 public:
  Tracked(int& frees, std::u16string key = u"") : Key(std::move(key)), FFrees(frees) {}
  ~Tracked() override { ++FFrees; }
  std::u16string Key;

 private:
  // A reference, so the counter must outlive the object; the tests declare it before the table,
  // which is then destroyed first.
  int& FFrees;
};

// The view points into the object's own Key, so it is valid only while the object lives. The cast
// is unchecked: a table using this function may hold only Tracked objects.
std::u16string_view TrackedKey(const TObject* o) { return static_cast<const Tracked*>(o)->Key; }

// Checks the table's invariants: empty slots hold their own index, every entry is
// found at its slot, and runs stand in the order of their homes (Robin Hood).
void ExpectConsistent(const THtIdPointerDictionary& d) {
  const auto* items = d.Items();
  const uint32_t mask = static_cast<uint32_t>(d.Capacity() - 1);
  int32_t used = 0;
  for (int32_t s = 0; s < d.Capacity(); ++s) {
    // No entry can look empty: key s has its home at s + 1 and would reach slot s only after
    // passing all the other slots, but the load limit keeps at least one slot free.
    if (items[s].Key == s) continue;
    ++used;
    ASSERT_EQ(d.IndexOf(items[s].Key), s);
    const uint32_t prev = (s - 1) & mask;
    if (items[prev].Key != static_cast<int32_t>(prev)) {
      // Steps from the home slot, wrapping at the end: with capacity 4, key 6 in slot 0 has home 3
      // and distance (0 - 7) & 3 = 1. An entry more than one step farther out than its predecessor
      // would have an earlier home and belong in front of it.
      const uint32_t dispHere = (s - (static_cast<uint32_t>(items[s].Key) + 1)) & mask;
      const uint32_t dispPrev = (prev - (static_cast<uint32_t>(items[prev].Key) + 1)) & mask;
      ASSERT_LE(dispHere, dispPrev + 1) << "slot " << s;
    }
  }
  ASSERT_EQ(used, d.Count());
  ASSERT_LE(d.Count(), d.LoadLimit());
}

TEST(HtDictionarySizing, FollowsTheLoadLimits) {
  THtIdPointerDictionary d(0);
  EXPECT_EQ(d.Capacity(), 4);
  EXPECT_EQ(d.LoadLimit(), 3);
  for (int i = 0; i < 3; ++i) d.Add(i, nullptr);
  EXPECT_EQ(d.Capacity(), 4);
  d.Add(3, nullptr);
  EXPECT_EQ(d.Capacity(), 8);
  EXPECT_EQ(d.LoadLimit(), 6);

  // The limit must exceed the requested count: 128 slots allow 96 entries, so 95 fits but 96
  // already takes 256.
  EXPECT_EQ(HtDictCapacityFor(100, 0), 256);
  EXPECT_EQ(HtDictLoadLimit(256, 0), 192);
  EXPECT_EQ(HtDictCapacityFor(96, 0), 256);
  EXPECT_EQ(HtDictCapacityFor(95, 0), 128);
  // With 100001 as second argument the limit is seven eighths, not three quarters: 262144 slots
  // take 229376 entries, where three quarters would allow 196608, too few for 200000.
  EXPECT_EQ(HtDictCapacityFor(200000, 100001), 262144);
  EXPECT_EQ(HtDictLoadLimit(262144, 100001), 229376);
  EXPECT_EQ(HtDictCapacityFor(0, 0), 4);
  EXPECT_EQ(HtDictLoadLimit(1 << 30, 5), (1 << 30) - 1);
  EXPECT_THROW(HtDictCapacityFor((1LL << 30) + 1, 0), std::bad_alloc);

  THtIdPointerDictionary sized(100);
  EXPECT_EQ(sized.Capacity(), 256);
  sized.SetCapacity(10);  // a table with entries never shrinks; an empty one does
  EXPECT_EQ(sized.Capacity(), 16);
}

TEST(HtDictionaryProbing, CollidingIdsShiftBackOnDelete) {
  int frees = 0;
  THtIdObjectDictionary d(0, true);
  ASSERT_EQ(d.Capacity(), 4);
  auto* a = new Tracked(frees);
  auto* b = new Tracked(frees);
  auto* c = new Tracked(frees);
  // Home slot of k is (k + 1) and 3: 3, 7 and 11 all start at slot 0.
  EXPECT_EQ(d.AddNew(3, a), 0);
  EXPECT_EQ(d.AddNew(7, b), 1);
  EXPECT_EQ(d.AddNew(11, c), 2);
  EXPECT_EQ(d.IndexOf(3), 0);
  EXPECT_EQ(d.IndexOf(7), 1);
  EXPECT_EQ(d.IndexOf(11), 2);
  // Each follower moves one slot back toward its home. A gap left at slot 0 would hide 7 and 11,
  // whose searches start there.
  d.Delete(3);
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(d.IndexOf(7), 0);
  EXPECT_EQ(d.IndexOf(11), 1);
  EXPECT_EQ(d.Items()[2].Key, 2);  // marked empty
  TObject* found = nullptr;
  EXPECT_TRUE(d.TryGetValue(11, found));
  EXPECT_EQ(found, c);
  EXPECT_FALSE(d.TryGetValue(3, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_LT(d.IndexOf(3), 0);
  // Key 11 already owns c; storing it under 7 as well would make the owning table free it twice.
  EXPECT_EQ(d.AddNew(7, c), ~0);  // present: nothing changes
  EXPECT_TRUE(d.TryGetValue(7, found));
  EXPECT_EQ(found, b);
  EXPECT_EQ(d.Capacity(), 4);
}

TEST(HtDictionaryProbing, NegativeIdsAndWrapAroundRuns) {
  THtIdPointerDictionary d(0);
  int v[3];
  // Home of -1 is slot 0; 2 and 6 have home slot 3 and wrap to slot 0 and 1.
  d.Add(2, &v[0]);
  // Slot 3 is taken by 2, so 6 steps on to (3 + 1) & 3 = 0.
  d.Add(6, &v[1]);
  EXPECT_EQ(d.IndexOf(2), 3);
  EXPECT_EQ(d.IndexOf(6), 0);
  d.Add(-1, &v[2]);
  EXPECT_EQ(d.IndexOf(-1), 1);  // behind 6, which is farther from home
  EXPECT_EQ(d.IndexOf(6), 0);
  ExpectConsistent(d);
  void* value = nullptr;
  EXPECT_TRUE(d.TryGetValue(-1, value));
  EXPECT_EQ(value, &v[2]);
}

TEST(HtDictionaryProbing, RandomWorkMatchesAStandardMap) {
  std::mt19937 random(12345);
  for (int round = 0; round < 4; ++round) {
    THtIdPointerDictionary d(round);
    std::map<int32_t, void*> model;
    // Round 0 draws from 50 keys and mostly overwrites; the others draw from 5000 and make the
    // table grow. Round 3 multiplies by -4097 to cover negative keys.
    const int32_t range = round == 0 ? 50 : 5000;
    for (int step = 0; step < 20000; ++step) {
      const int32_t key = static_cast<int32_t>(random() % range) * (round == 3 ? -4097 : 1);
      // Distinct for each step and non-null, so it can't be confused with the null stored below;
      // it is never dereferenced.
      void* value = reinterpret_cast<void*>(static_cast<intptr_t>(step + 1));
      if (random() % 3 == 0) {
        const int32_t slot = d.IndexOf(key);
        ASSERT_EQ(slot >= 0, model.count(key) == 1);
        if (slot >= 0) {
          // Deletion through the owning twin's path is covered elsewhere; here clear one.
          d.Add(key, nullptr);
          model[key] = nullptr;
        }
      } else {
        d.Add(key, value);
        model[key] = value;
      }
    }
    ExpectConsistent(d);
    ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size()));
    for (const auto& [key, value] : model) {
      void* found = nullptr;
      ASSERT_TRUE(d.TryGetValue(key, found)) << key;
      ASSERT_EQ(found, value);
    }
  }
}

TEST(HtDictionaryProbing, RandomInsertAndDeleteKeepInvariants) {
  std::mt19937 random(99);
  int frees = 0;
  THtIdObjectDictionary d(0, true);
  std::unordered_map<int32_t, TObject*> model;
  for (int step = 0; step < 30000; ++step) {
    const auto key = static_cast<int32_t>(random() % 3000);
    if (random() % 2 == 0) {
      auto* obj = new Tracked(frees);
      // Put frees an object already stored under the key, so the model just overwrites its pointer
      // and owns nothing.
      d.Put(key, obj);
      model[key] = obj;
    } else {
      // The key may be absent; Delete must then change nothing, as erase does.
      d.Delete(key);
      model.erase(key);
    }
  }
  ASSERT_EQ(d.Count(), static_cast<int32_t>(model.size()));
  for (const auto& [key, obj] : model) {
    TObject* found = nullptr;
    ASSERT_TRUE(d.TryGetValue(key, found));
    ASSERT_EQ(found, obj);
  }
  // Cursor enumeration visits every entry once, in slot order.
  int32_t cursor = 0;
  int32_t seen = 0;
  int32_t lastSlot = -1;
  // Next leaves the cursor one past the slot of the object it returns, hence cursor - 1. Null ends
  // the loop, which works here because no stored value is null.
  while (TObject* obj = d.Next(cursor)) {
    ASSERT_GT(cursor - 1, lastSlot);
    lastSlot = cursor - 1;
    void* stored = d.Items()[cursor - 1].Value;  // a copy: the packed slot is not pointer-aligned
    ASSERT_EQ(stored, obj);
    ++seen;
  }
  EXPECT_EQ(seen, d.Count());
  EXPECT_EQ(cursor, d.Capacity());
  const int live = d.Count();
  const int freedBefore = frees;
  d.Clear(0);
  EXPECT_EQ(frees - freedBefore, live);
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Capacity(), 4);
}

TEST(HtDictionaryGrowth, PassingOneHundredThousandEntriesKeepsGrowing) {
  THtIdPointerDictionary d(0);
  // Even at seven eighths, 262144 slots take only 229376 entries, so 240000 need the next
  // doubling.
  for (int32_t i = 0; i < 240000; ++i) d.Add(i * 7, nullptr);
  EXPECT_EQ(d.Count(), 240000);
  EXPECT_EQ(d.Capacity(), 524288);
  EXPECT_LE(d.Count(), d.LoadLimit());
  EXPECT_GE(d.IndexOf(7 * 239999), 0);
  EXPECT_LT(d.IndexOf(5), 0);
}

TEST(THtIdObjectDictionary, ReplacementFreesTheOldObjectOnce) {
  int frees = 0;
  {
    THtIdObjectDictionary d(0, true);
    auto* first = new Tracked(frees);
    d.Put(1, first);
    d.Put(1, first);  // the same object: nothing freed
    EXPECT_EQ(frees, 0);
    d.Put(1, new Tracked(frees));
    EXPECT_EQ(frees, 1);
    // Extract hands the object back without freeing it, so the caller must delete it.
    TObject* extracted = d.Extract(1);
    EXPECT_EQ(frees, 1);
    delete extracted;
    d.Put(2, new Tracked(frees));
    d.Put(3, new Tracked(frees));
  }
  // Two objects held under key 1 in turn, the second deleted by hand, plus the two freed with the
  // table.
  EXPECT_EQ(frees, 4);
}

TEST(THtObjectDictionary, FindsKeysByTextAmongEqualHashes) {
  // A hash that maps everything to one value forces every key through the text test.
  auto constantHash = [](const char16_t*, int32_t) -> uint32_t { return 5; };
  int frees = 0;
  THtObjectDictionary d(0, true, TrackedKey, constantHash);
  auto* a = new Tracked(frees, u"A");
  auto* b = new Tracked(frees, u"B");
  auto* ab = new Tracked(frees, u"AB");
  d.AddObject(a);
  d.AddObject(b);
  d.AddObject(ab);
  TObject* found = nullptr;
  EXPECT_TRUE(d.TryGetValue(u"B", found));
  EXPECT_EQ(found, b);
  EXPECT_TRUE(d.TryGetValue(u"AB", found));
  EXPECT_EQ(found, ab);
  EXPECT_FALSE(d.TryGetValue(u"a", found));
  const std::u16string buffer = u"xABy";
  // The text is given by pointer and length and needs no terminator: two characters from offset 1
  // are "AB". The 5 is the hash that constantHash returns.
  EXPECT_EQ(d.IndexOfPChar(5, buffer.data() + 1, 2), d.IndexOf(5, u"AB"));
  d.Delete(u"A");
  EXPECT_EQ(frees, 1);
  EXPECT_TRUE(d.TryGetValue(u"AB", found));
  auto* b2 = new Tracked(frees, u"B");
  d.Add(u"B", b2);
  EXPECT_EQ(frees, 2);
  EXPECT_TRUE(d.TryGetValue(u"B", found));
  EXPECT_EQ(found, b2);
  EXPECT_EQ(d.Count(), 2);
}

TEST(THtObjectDictionary, DefaultHashIsHtDictHash) {
  EXPECT_EQ(HtDictHash(u""), 0u);
  // h = (0 * 0x3E0F83E1 + 'a' + 0x59D65D2F) * 0x90C03487, wrapping.
  EXPECT_EQ(HtDictHash(u"a"), static_cast<uint32_t>((0x61u + 0x59D65D2Fu) * 0x90C03487u));
  // The multiplier starts at 63689 and is itself multiplied by 378551 after a character. The first
  // one meets a zero hash, so "a" gives just its code 0x61.
  EXPECT_EQ(HtRSHash(u"a"), 0x61u);
  EXPECT_EQ(HtRSHash(u"ab"), static_cast<uint32_t>(0x61u * (63689u * 378551u) + 0x62u));
}

TEST(THtStringList, ReplacesPairsOfTheSameName) {
  int frees = 0;
  {
    THtStringList list(0, true);
    list.AddObject(u"x", new Tracked(frees));
    auto* second = new Tracked(frees);
    list.AddObject(u"x", second);
    EXPECT_EQ(frees, 1);  // the earlier pair and its value
    EXPECT_EQ(list.GetObject(u"x"), second);
    EXPECT_TRUE(list.Contains(u"x"));
    EXPECT_FALSE(list.Contains(u"y"));
    EXPECT_EQ(list.GetObject(u"y"), nullptr);
  }
  EXPECT_EQ(frees, 2);
}

TEST(THtPointerDictionary, LooksUpRecordsFromBuffers) {
  struct Record {
    std::u16string_view Name;
    int Value;
  };
  static const Record records[] = {{u"alpha", 1}, {u"beta", 2}, {u"gamma", 3}};
  // Keys are read from the records through the given function. The records are static and must not
  // be freed by the table; the cast only drops const for Add.
  THtPointerDictionary d(3, [](const void* r) { return static_cast<const Record*>(r)->Name; }, HtRSHash);
  for (const auto& r : records) d.Add(const_cast<Record*>(&r));
  const std::u16string text = u"(beta)";
  void* found = nullptr;
  EXPECT_TRUE(d.TryGetValuePChar(text.data() + 1, 4, found));
  EXPECT_EQ(static_cast<const Record*>(found)->Value, 2);
  // Three characters give "bet", which must not match as a prefix of "beta".
  EXPECT_FALSE(d.TryGetValuePChar(text.data() + 1, 3, found));
  d.Clear(0);
  EXPECT_EQ(d.Count(), 0);
  EXPECT_FALSE(d.TryGetValue(u"alpha", found));
}

TEST(TShaIntegerBox, WorksAsASetWithAndWithoutScrambling) {
  for (bool scramble : {false, true}) {
    TShaIntegerBox box;
    box.Init(16, scramble);
    EXPECT_EQ(box.Capacity(), 32);
    for (int32_t k = 0; k < 1000; k += 3) box.Add(k);
    // The loop adds 334 keys, 0 to 999, far beyond the initial 32 slots, so the box has to grow;
    // this repeated key must not be counted.
    box.Add(3);
    EXPECT_EQ(box.Count, 334);
    // Starts at 1, so the final 0 must have been written by Find, whose last call looks up the
    // stored key 999.
    uint32_t value = 1;
    for (int32_t k = 0; k < 1000; ++k) EXPECT_EQ(box.Find(k, value), k % 3 == 0) << k;
    EXPECT_EQ(value, 0u);
  }
}

}  // namespace
}  // namespace vyk
