/*
 * Checks the lists behind the rest of the library: THtObjectList for objects, TIDList for objects
 * under integer ids and TFastStringList for lines with objects. The tests pin who frees an object,
 * how storage grows, where equal entries go and which error a refused call raises. In a sorted
 * list the order is an invariant that the binary searches rely on, so calls that choose a position
 * themselves are refused there. Tracked counts frees, and ErrorOf turns a raised list error into
 * its name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vyk/htutils/Errors.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/IDList.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {
namespace {

// Counts its own destruction, so that a test sees each free exactly once.
class Tracked : public TObject {
 public:
  explicit Tracked(int& frees) : FFrees(frees) {}
  ~Tracked() override { ++FFrees; }

 private:
  // A reference, so the counter must outlive the object. The tests declare it before the lists
  // that free into it.
  int& FFrees;
};

std::vector<int32_t> Ids(const TIDList& list) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Get(i));
  return ids;
}

// Answers the message of an EStringListError, which is the bare name of the error. An exception of
// another kind passes through and fails the test.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const EStringListError& e) {
    return e.what();
  }
  return "no error";
}

TEST(THtObjectList, OwningListFreesOnDeleteAndClearButNotOnExtract) {
  int frees = 0;
  {
    THtObjectList list(true);
    auto* a = new Tracked(frees);
    auto* b = new Tracked(frees);
    auto* c = new Tracked(frees);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Delete(0);
    EXPECT_EQ(frees, 1);
    // Extract hands the object back to the caller without freeing it, so the test deletes b
    // itself. That makes two frees, and c in Clear makes the third.
    EXPECT_EQ(list.Extract(b), b);
    EXPECT_EQ(frees, 1);
    delete b;
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    // Left in the list on purpose, so that the destructor has something to free.
    list.Add(new Tracked(frees));
  }
  EXPECT_EQ(frees, 4);  // the destructor clears
  {
    // Declared before the list and so destroyed after it. A list made with false must leave it
    // alone both in Delete and in its destructor, since deleting a stack object is undefined
    // behaviour.
    Tracked kept(frees);
    THtObjectList borrowed(false);
    borrowed.Add(&kept);
    borrowed.Delete(0);
    borrowed.Add(&kept);
  }
  EXPECT_EQ(frees, 5);  // only the stack object itself
}

TEST(THtObjectList, GrowsLikeTheRuntimeListAndChecksIndexes) {
  THtObjectList list(false);
  std::vector<int32_t> capacities;
  for (int i = 0; i < 77; ++i) {
    const int32_t before = list.Capacity();
    list.Add(nullptr);
    if (list.Capacity() != before) capacities.push_back(list.Capacity());
  }
  // Capacity grows by 4 up to 12, then by 16 up to 76, then by a quarter: 76 + 19 = 95. The 77th
  // item is the first to need that last step, hence the loop count.
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95}));
  EXPECT_THROW(list.Get(77), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
}

// The first items live in the list object itself: every operation must give the same
// items across the change to separate storage and back, as a plain vector does.
TEST(THtObjectList, KeepsItsItemsAcrossTheChangeOfStorage) {
  std::vector<TObject*> model;
  THtObjectList list(false);
  TObject* pool[12];
  // Each slot's own address serves as a distinct fake object. The pointers are compared but not
  // followed, which is why the list must not own them.
  for (auto& p : pool) p = reinterpret_cast<TObject*>(&p);
  // A fixed seed repeats the same steps in every run, so a failing step can be found again. The
  // low bits of such a generator repeat quickly, so the shift drops them.
  uint32_t x = 7;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  for (int step = 0; step < 4000; ++step) {
    const int32_t n = list.Count();
    // With fewer than 8 items the draw is 0 to 3, so nothing is deleted and the list soon grows.
    // From 8 on, 4 and 5 also come up and fall to the default, which deletes.
    switch (next(n < 8 ? 4 : 6)) {
      case 0:
      case 1: {
        TObject* item = pool[next(12)];
        list.Add(item);
        model.push_back(item);
        break;
      }
      case 2: {
        // The draw goes up to n itself, because inserting at Count appends.
        const auto at = static_cast<int32_t>(next(static_cast<uint32_t>(n) + 1));
        list.Insert(at, pool[at % 12]);
        model.insert(model.begin() + at, pool[at % 12]);
        break;
      }
      case 3:
        if (n > 1) {
          const auto a = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
          const auto b = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
          // The target index counts after the item has been taken out, as the erase and insert
          // below do: moving 0 to 2 in x y z gives y z x.
          list.Move(a, b);
          TObject* item = model[static_cast<size_t>(a)];
          model.erase(model.begin() + a);
          model.insert(model.begin() + b, item);
          list.Exchange(0, n - 1);
          std::swap(model.front(), model.back());
        }
        break;
      default:
        if (n > 0) {
          const auto at = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
          list.Delete(at);
          model.erase(model.begin() + at);
        }
        break;
    }
    // Adding outweighs deleting, so the list would drift ever larger. The regular Clear brings it
    // back to the small sizes where the storage changes.
    if (step % 500 == 499) {
      list.Clear();
      model.clear();
    }
    // Stops at the first difference, since every later step would differ too.
    ASSERT_EQ(std::vector<TObject*>(list.List().begin(), list.List().end()), model) << "step " << step;
  }
  list.SetCapacity(20);
  EXPECT_EQ(list.Capacity(), 20);
  list.SetCapacity(list.Count());
  EXPECT_EQ(std::vector<TObject*>(list.List().begin(), list.List().end()), model);
}

TEST(TIDList, KeepsIdsSortedWithDuplicatesAfterEqualOnes) {
  TIDList list;
  int marker[4];
  // A new TIDList is sorted and accepts duplicates without being told to.
  list.AddObject(5, &marker[0]);
  list.AddObject(3, &marker[1]);
  list.AddObject(9, &marker[2]);
  list.AddObject(3, &marker[3]);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 3, 5, 9}));
  EXPECT_EQ(list.GetObject(1), &marker[3]);  // the later 3 goes after the first
  EXPECT_EQ(list.IndexOf(4), -1);
  int32_t index = -1;
  EXPECT_FALSE(list.Find(4, index));
  // A failed Find still sets the index to the place where the id would go: 4 belongs after both 3s
  // and before the 5.
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(list.Find(9, index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOfObject(&marker[2]), 3);
  list.Delete(0);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 5, 9}));
}

TEST(TIDList, RaisesListErrorsByName) {
  TIDList list;
  // With dupError an equal id is refused wherever it lies, here in the middle and at the front,
  // while new ids at either end still go in.
  list.Duplicates = TDuplicates::dupError;
  list.Add(10);
  list.Add(20);
  list.Add(30);
  EXPECT_EQ(ErrorOf([&] { list.Add(20); }), "SDuplicateString");
  EXPECT_EQ(ErrorOf([&] { list.Add(10); }), "SDuplicateString");
  EXPECT_NO_THROW(list.Add(5));
  EXPECT_NO_THROW(list.Add(40));
  // Insert, Put and Exchange could break the order, so a sorted list refuses them whatever the
  // values are.
  EXPECT_EQ(ErrorOf([&] { list.Insert(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Put(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Get(5); }), "SListIndexError");
  EXPECT_EQ(ErrorOf([&] { list.PutObject(-1, nullptr); }), "SListIndexError");
  // The refused calls have left the list as it was.
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{5, 10, 20, 30, 40}));
}

TEST(TIDList, UnsortedListSortsByUnsignedIdWhenSortedIsSet) {
  TIDList list;
  // Turned off first, so that AddObject appends and the ids stay in the order given.
  list.SetSorted(false);
  int objects[5];
  const int32_t ids[] = {7, -1, 3, 0, 7};
  for (int i = 0; i < 5; ++i) list.AddObject(ids[i], &objects[i]);
  list.Insert(0, 100);
  list.Exchange(0, 1);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{7, 100, -1, 3, 0, 7}));
  list.SetSorted(true);
  // -1 is the largest unsigned id.
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 3, 7, 7, 100, -1}));
  // The object moved along with its id, 0, which was added fourth.
  EXPECT_EQ(list.GetObject(0), &objects[3]);
  int32_t index = -1;
  EXPECT_TRUE(list.FindCardinal(0xFFFFFFFFu, index));
  EXPECT_EQ(index, 5);
}

TEST(TIDList, FindFirstCardinalAnswersTheFirstOfEqualIds) {
  // Runs of equal ids of every length around every midpoint the halving can meet.
  for (int32_t before = 0; before < 6; ++before) {
    for (int32_t run = 1; run < 9; ++run) {
      TIDList list;
      for (int32_t i = 0; i < before; ++i) list.Add(1);
      for (int32_t i = 0; i < run; ++i) list.Add(7);
      list.Add(9);
      int32_t index = -1;
      EXPECT_TRUE(list.FindFirstCardinal(7, index)) << before << " " << run;
      // A plain halving may land on any of the equal ids, so the search must go on to the front of
      // the run. With before = 2 and run = 3 the list is 1 1 7 7 7 9: 7 is found at 2, while the
      // absent 8, 0 and 10 give the places 5, 0 and 6.
      EXPECT_EQ(index, before) << before << " " << run;
      EXPECT_FALSE(list.FindFirstCardinal(8, index));
      EXPECT_EQ(index, before + run);
      EXPECT_FALSE(list.FindFirstCardinal(0, index));
      EXPECT_EQ(index, 0);
      EXPECT_FALSE(list.FindFirstCardinal(10, index));
      EXPECT_EQ(index, list.Count());
    }
  }
  TIDList empty;
  int32_t index = -1;
  EXPECT_FALSE(empty.FindFirstCardinal(3, index));
  EXPECT_EQ(index, 0);
}

TEST(TIDList, FindFirstCardinalComparesUnsigned) {
  TIDList list;
  list.SetSorted(false);
  for (int32_t id : {-1, 5, -1, 0x7FFFFFFF, -2}) list.Add(id);
  list.SetSorted(true);  // sorted by unsigned id: negative ids last
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{5, 0x7FFFFFFF, -2, -1, -1}));
  int32_t index = -1;
  EXPECT_TRUE(list.FindFirstCardinal(0xFFFFFFFFu, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.FindFirstCardinal(0x80000000u, index));
  // 0x80000000 belongs after 0x7FFFFFFF and before -2, which is 0xFFFFFFFE. A signed comparison
  // would take it for the smallest id and give 0.
  EXPECT_EQ(index, 2);
}

// A list that keeps items of one id in the order of a second key in FTag, as a
// weight list of the cascade does.
class TTaggedList : public TIDList {
 public:
  // Starts at the first item with this id and passes those whose tag is not greater, so equal tags
  // keep their order of arrival. The search result can be ignored because the index is set either
  // way. With tags 10 and 30 under id 5, a new 20 passes the 10 and stops at the 30. The check
  // against Count must come first, or the loop would read past the last item.
  void AddTagged(uint32_t ID, uint32_t ATag) {
    int32_t index;
    FindFirstCardinal(ID, index);
    while (index < Count() && static_cast<uint32_t>(List()[index].FID) == ID && List()[index].FTag <= ATag)
      ++index;
    // InsertItem takes the place it is given, where Insert would raise an error on this sorted
    // list. Keeping the ids in order is therefore up to the caller.
    InsertItem(index, static_cast<int32_t>(ID));
    Item(index).FTag = ATag;
  }
};

TEST(TIDList, DerivedListsInsertAtTheirOwnPlace) {
  TTaggedList list;
  // The id 0xFF000000 is negative as int32_t but must still end up last.
  const std::pair<uint32_t, uint32_t> items[] = {{5, 30}, {5, 10}, {0xFF000000u, 1}, {5, 20}, {2, 7}, {5, 10}};
  for (const auto& [id, tag] : items) list.AddTagged(id, tag);
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (int32_t i = 0; i < list.Count(); ++i)
    got.emplace_back(static_cast<uint32_t>(list.List()[i].FID), list.List()[i].FTag);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{
                     {2, 7}, {5, 10}, {5, 10}, {5, 20}, {5, 30}, {0xFF000000u, 1}}));
  EXPECT_GE(list.Capacity(), list.Count());
}

TEST(TIDList, GrowsAndClearKeepsCapacity) {
  TIDList list;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 77; ++i) {
    const int32_t before = list.Capacity();
    list.Add(i);
    if (list.Capacity() != before) capacities.push_back(list.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95}));
  // Unlike THtObjectList, whose Clear gives its storage up, this list keeps the room for
  // refilling.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 95);
  TIDList sized(10);
  EXPECT_EQ(sized.Capacity(), 10);
}

TEST(TIDList, FreeObjectsFreesEachObjectOnce) {
  int frees = 0;
  TIDList list;
  // Elsewhere the list also takes plain int pointers, so the object goes in as the TObject pointer
  // through which it will be freed.
  list.AddObject(1, static_cast<TObject*>(new Tracked(frees)));
  list.AddObject(2, static_cast<TObject*>(new Tracked(frees)));
  list.FreeObjects();
  EXPECT_EQ(frees, 2);
  // The objects are gone but the ids stay in the list.
  EXPECT_EQ(list.Count(), 2);
}

TEST(TFastStringList, FindPCharSearchesCodeUnitOrder) {
  TFastStringList list;
  // The list is not sorted by its own setting; FindPChar needs the lines added in code-unit order
  // already, upper case before lower case.
  for (const char16_t* s : {u"A", u"Z", u"a", u"ab", u"abc", u"b"}) list.Add(s);
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"A", 0}, {u"Z", 1}, {u"a", 2}, {u"ab", 3}, {u"abc", 4}, {u"b", 5},
  };
  for (const auto& [key, expected] : cases) {
    int32_t index = -1;
    EXPECT_TRUE(list.FindPChar(key.data(), static_cast<int32_t>(key.size()), index));
    EXPECT_EQ(index, expected);
  }
  int32_t index = 42;
  const std::u16string absent = u"abcd";
  EXPECT_FALSE(list.FindPChar(absent.data(), 4, index));
  // A miss leaves the index untouched, unlike Find, which sets it to the place for the line.
  EXPECT_EQ(index, 42);
}

std::vector<std::u16string> Lines(const TFastStringList& list) {
  std::vector<std::u16string> lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

TEST(TFastStringList, SortedModeKeepsLinesInLocaleOrderWithoutCase) {
  TFastStringList list;
  EXPECT_FALSE(list.Sorted());
  list.SetSorted(true);
  // The addresses of these ints only serve to tell the objects apart, which works because the list
  // does not own its objects unless told to.
  int marker[5];
  list.AddObject(u"banana", reinterpret_cast<TObject*>(&marker[0]));
  list.AddObject(u"Apple", reinterpret_cast<TObject*>(&marker[1]));
  list.AddObject(u"cherry", reinterpret_cast<TObject*>(&marker[2]));
  list.AddObject(u"apricot", reinterpret_cast<TObject*>(&marker[3]));
  // Locale order puts letters of either case together, unlike code-unit order.
  EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"Apple", u"apricot", u"banana", u"cherry"}));
  // dupIgnore: an equal line (any case) answers the existing index.
  EXPECT_EQ(list.AddObject(u"BANANA", reinterpret_cast<TObject*>(&marker[4])), 2);
  EXPECT_EQ(list.Count(), 4);
  // The old object stays and the new one is not stored, so it remains the caller's to free.
  EXPECT_EQ(list.GetObject(2), reinterpret_cast<TObject*>(&marker[0]));

  int32_t index = -1;
  EXPECT_TRUE(list.Find(u"APRICOT", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(u"blueberry", index));
  // The place where the line would go: after banana at 2 and before cherry.
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find(u"aardvark", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find(u"zucchini", index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list.IndexOf(u"Cherry"), 3);
  EXPECT_EQ(list.IndexOf(u"date"), -1);
  EXPECT_EQ(list.IndexOfObject(reinterpret_cast<TObject*>(&marker[2])), 3);
  list.PutObject(3, nullptr);
  EXPECT_EQ(list.GetObject(3), nullptr);
}

TEST(TFastStringList, DuplicatesSettingDecidesWhatAnEqualLineDoes) {
  TFastStringList accept;
  accept.SetSorted(true);
  accept.Duplicates = TDuplicates::dupAccept;
  int first = 0, second = 0;
  accept.AddObject(u"b", nullptr);
  accept.AddObject(u"a", reinterpret_cast<TObject*>(&first));
  // The new equal line goes in front of the old one; Find answers the first.
  EXPECT_EQ(accept.AddObject(u"A", reinterpret_cast<TObject*>(&second)), 0);
  // The opposite of TIDList, where an equal id goes behind those already there.
  EXPECT_EQ(Lines(accept), (std::vector<std::u16string>{u"A", u"a", u"b"}));
  int32_t index = -1;
  EXPECT_TRUE(accept.Find(u"a", index));
  EXPECT_EQ(index, 0);

  TFastStringList strict;
  strict.SetSorted(true);
  strict.Duplicates = TDuplicates::dupError;
  strict.Add(u"x");
  // Equal means equal without case until SetCaseSensitive is called.
  EXPECT_EQ(ErrorOf([&] { strict.Add(u"X"); }), "SDuplicateString");
  EXPECT_EQ(ErrorOf([&] { strict.Insert(0, u"a"); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { strict.Put(0, u"a"); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { strict.Get(1); }), "SListIndexError");
  EXPECT_EQ(ErrorOf([&] { strict.GetObject(-1); }), "SListIndexError");
  EXPECT_EQ(ErrorOf([&] { strict.Delete(1); }), "SListIndexError");
  EXPECT_EQ(Lines(strict), (std::vector<std::u16string>{u"x"}));
}

TEST(TFastStringList, UnsortedListSearchesInOrderAndSortsWhenSortedIsSet) {
  TFastStringList list;
  for (const char16_t* s : {u"pear", u"Fig", u"apple", u"fig"}) list.Add(s);
  list.Insert(1, u"kiwi");
  EXPECT_EQ(ErrorOf([&] { list.Insert(7, u"x"); }), "SListIndexError");
  list.Put(0, u"Pear");
  EXPECT_EQ(list.IndexOf(u"FIG"), 2);  // the first equal line, without case
  EXPECT_EQ(list.IndexOf(u"plum"), -1);
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"apple", u"Fig", u"fig", u"kiwi", u"Pear"}));
  int32_t index = -1;
  EXPECT_TRUE(list.Find(u"fig", index));
  // Fig and fig compare equal, and Find answers the first of the two.
  EXPECT_EQ(index, 1);
}

TEST(TFastStringList, CaseSensitiveListSortsAgainAndTellsCaseApart) {
  TFastStringList list;
  list.SetSorted(true);
  // Without this the default would drop b and A as equal to B and a.
  list.Duplicates = TDuplicates::dupAccept;
  for (const char16_t* s : {u"B", u"a", u"b", u"A"}) list.Add(s);
  // The stored order depends on the comparison, so changing it must sort the lines again at once;
  // a binary search over the old order could miss lines.
  list.SetCaseSensitive(true);
  EXPECT_TRUE(list.Sorted());
  // Lower case before upper case within one letter.
  EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"a", u"A", u"b", u"B"}));
  int32_t index = -1;
  EXPECT_TRUE(list.Find(u"B", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOf(u"A"), 1);
  list.Duplicates = TDuplicates::dupIgnore;
  // With case now counted, b is equal to the b at 2 and not to the B behind it.
  EXPECT_EQ(list.Add(u"b"), 2);
  EXPECT_EQ(list.Count(), 4);
}

TEST(TFastStringList, LocaleComparisonIsFixedAndKeepsAccents) {
  EXPECT_EQ(HtCompareStringsLocale(u"abc", u"ABC", false), 0);
  EXPECT_LT(HtCompareStringsLocale(u"abc", u"ABC", true), 0);
  EXPECT_NE(HtCompareStringsLocale(u"resume", u"r\u00E9sum\u00E9", false), 0);
  // The accent counts as a difference, yet é still sorts with e and so before the o of rose.
  EXPECT_LT(HtCompareStringsLocale(u"r\u00E9sum\u00E9", u"rose", false), 0);
  EXPECT_LT(HtCompareStringsLocale(u"a", u"ab", false), 0);
  EXPECT_LT(HtCompareStringsLocale(u"", u"a", false), 0);
  // Code-unit order would put every upper-case letter first.
  EXPECT_GT(HtCompareStringsLocale(u"Zebra", u"apple", false), 0);
  // Case decides only between otherwise equal strings, so even the case-sensitive comparison puts
  // apple first.
  EXPECT_GT(HtCompareStringsLocale(u"Zebra", u"apple", true), 0);
  EXPECT_EQ(HtCompareStringsLocale(u"/img/a.png", u"/img/a.png", true), 0);
  // A control character carries no weight: strings told apart only by one still collate
  // equal, the same code units or not.
  EXPECT_EQ(HtCompareStringsLocale(u"a\u0001b", u"ab", true), 0);
  EXPECT_EQ(HtCompareStringsLocale(u"a\u0001b", u"a\u0001b", true), 0);
}

TEST(TFastStringList, OwningListFreesObjectsOnDestroy) {
  int frees = 0;
  {
    TFastStringList list;
    list.OwnsObjects = true;
    list.AddObject(u"one", new Tracked(frees));
    list.AddObject(u"two", new Tracked(frees));
  }
  EXPECT_EQ(frees, 2);
  TFastStringList lines;
  lines.AddObject(u"x", new Tracked(frees));
  // This list does not own its objects, so they are freed by hand. Each entry is then set to null
  // while the line itself stays, so no dangling pointer is left behind.
  HtFreeStringsObjects(lines);
  EXPECT_EQ(frees, 3);
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Objects(0), nullptr);
}

}  // namespace
}  // namespace vyk
