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
  int& FFrees;
};

std::vector<int32_t> Ids(const TIDList& list) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < list.Count(); ++i) ids.push_back(list.Get(i));
  return ids;
}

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
    EXPECT_EQ(list.Extract(b), b);
    EXPECT_EQ(frees, 1);
    delete b;
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(frees, 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(new Tracked(frees));
  }
  EXPECT_EQ(frees, 4);  // the destructor clears
  {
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
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95}));
  EXPECT_THROW(list.Get(77), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(TIDList, KeepsIdsSortedWithDuplicatesAfterEqualOnes) {
  TIDList list;
  int marker[4];
  list.AddObject(5, &marker[0]);
  list.AddObject(3, &marker[1]);
  list.AddObject(9, &marker[2]);
  list.AddObject(3, &marker[3]);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 3, 5, 9}));
  EXPECT_EQ(list.GetObject(1), &marker[3]);  // the later 3 goes after the first
  EXPECT_EQ(list.IndexOf(4), -1);
  int32_t index = -1;
  EXPECT_FALSE(list.Find(4, index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(list.Find(9, index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOfObject(&marker[2]), 3);
  list.Delete(0);
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{3, 5, 9}));
}

TEST(TIDList, RaisesListErrorsByName) {
  TIDList list;
  list.Duplicates = TDuplicates::dupError;
  list.Add(10);
  list.Add(20);
  list.Add(30);
  EXPECT_EQ(ErrorOf([&] { list.Add(20); }), "SDuplicateString");
  EXPECT_EQ(ErrorOf([&] { list.Add(10); }), "SDuplicateString");
  EXPECT_NO_THROW(list.Add(5));
  EXPECT_NO_THROW(list.Add(40));
  EXPECT_EQ(ErrorOf([&] { list.Insert(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Put(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Exchange(0, 1); }), "SSortedListError");
  EXPECT_EQ(ErrorOf([&] { list.Get(5); }), "SListIndexError");
  EXPECT_EQ(ErrorOf([&] { list.PutObject(-1, nullptr); }), "SListIndexError");
  EXPECT_EQ(Ids(list), (std::vector<int32_t>{5, 10, 20, 30, 40}));
}

TEST(TIDList, UnsortedListSortsByUnsignedIdWhenSortedIsSet) {
  TIDList list;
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
  EXPECT_EQ(list.GetObject(0), &objects[3]);
  int32_t index = -1;
  EXPECT_TRUE(list.FindCardinal(0xFFFFFFFFu, index));
  EXPECT_EQ(index, 5);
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
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 95);
  TIDList sized(10);
  EXPECT_EQ(sized.Capacity(), 10);
}

TEST(TIDList, FreeObjectsFreesEachObjectOnce) {
  int frees = 0;
  TIDList list;
  list.AddObject(1, static_cast<TObject*>(new Tracked(frees)));
  list.AddObject(2, static_cast<TObject*>(new Tracked(frees)));
  list.FreeObjects();
  EXPECT_EQ(frees, 2);
  EXPECT_EQ(list.Count(), 2);
}

TEST(TFastStringList, FindPCharSearchesCodeUnitOrder) {
  TFastStringList list;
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
  EXPECT_EQ(index, 42);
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
  HtFreeStringsObjects(lines);
  EXPECT_EQ(frees, 3);
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Objects(0), nullptr);
}

}  // namespace
}  // namespace vyk
