// Edge cases of the item containers that the per-container tests leave open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "conversion/ItemContainers/IcList.h"
#include "conversion/ItemContainers/IcTree.h"
#include "conversion/ItemContainers/IcVector.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/conversion/ItemContainers/ItemFixtures.h"

using namespace conversion;
using tests::AsItem;
using tests::Calls;
using tests::Key;

namespace {

std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIcError& e) {
    return e.Message();
  }
  return u"(no error)";
}

std::string Keys(const TIcContainer& c) {
  std::string text;
  c.Iterate([&](void* item) { text += std::to_string(AsItem(item).key) + ' '; });
  return text;
}

std::string Freed() {
  std::string text;
  for (int32_t key : Calls().freed) text += std::to_string(key) + ' ';
  return text;
}

class ReviewTest : public ::testing::Test {
 protected:
  std::unique_ptr<TIcItemHandler> FHandler = tests::MakeKeyHandler();

  void* Add(TIcTree& tree, void* parent, int32_t key) {
    void* item = tree.InsertItemChildLast(parent);
    AsItem(item) = Key(key);
    return item;
  }
  void FillVector(TIcVector& v, std::initializer_list<int32_t> keys) {
    v.Clear();
    for (int32_t k : keys) AsItem(v.InsertItemLast()) = Key(k);
    Calls() = tests::CallLog{};
  }
};

// ---- tree

TEST_F(ReviewTest, TreeChildSearchesExcludeTheStartItem) {
  TIcTree tree(FHandler.get());
  void* a = Add(tree, nullptr, 1);
  void* b = Add(tree, a, 2);
  Add(tree, b, 3);
  void* q = Add(tree, nullptr, 7);  // no children, same key as the probe
  Add(tree, nullptr, 7);
  tests::KeyItem probe = Key(7);
  EXPECT_EQ(tree.PItemOfChildren(&probe, tests::SameKeys, q), nullptr);
  EXPECT_EQ(tree.PItemOfChildrenBack(&probe, tests::SameKeys, q), nullptr);
  // Inside a's subtree only: key 7 lies outside it.
  EXPECT_EQ(tree.PItemOfChildren(&probe, tests::SameKeys, a), nullptr);
  probe = Key(3);
  EXPECT_EQ(AsItem(tree.PItemOfChildren(&probe, tests::SameKeys, a)).key, 3);
  EXPECT_EQ(AsItem(tree.PItemOfChildrenBack(&probe, tests::SameKeys, a)).key, 3);
  probe = Key(1);
  EXPECT_EQ(tree.PItemOfChildrenBack(&probe, tests::SameKeys, a), nullptr);

  // No start and no match: every item once.
  probe = Key(99);
  Calls().sameCalls = 0;
  EXPECT_EQ(tree.PItemOfChildrenBack(&probe, tests::SameKeys, nullptr), nullptr);
  EXPECT_EQ(Calls().sameCalls, tree.Count());
}

TEST_F(ReviewTest, TreeWalksFromAStartGoOnPastItsSubtree) {
  TIcTree tree(FHandler.get());
  void* a = Add(tree, nullptr, 1);
  void* b = Add(tree, a, 2);
  Add(tree, b, 3);
  Add(tree, a, 4);
  Add(tree, nullptr, 5);
  std::string seen;
  EXPECT_TRUE(tree.Iterate(
      [&](void* item, void*) {
        seen += std::to_string(AsItem(item).key);
        return true;
      },
      b, nullptr));
  EXPECT_EQ(seen, "2345");
  // Backward from b: b, then its pre-order predecessors.
  seen.clear();
  tests::KeyItem probe = Key(0);
  EXPECT_FALSE(tree.ExistsBack(
      &probe,
      [](void* item, void*, void* extra) {
        *static_cast<std::string*>(extra) += std::to_string(AsItem(item).key);
        return false;
      },
      b, &seen));
  EXPECT_EQ(seen, "21");
}

TEST_F(ReviewTest, TreeMovesCarryDescendantsAndRefuseCycles) {
  TIcTree tree(FHandler.get());
  void* a = Add(tree, nullptr, 1);
  void* b = Add(tree, a, 2);
  Add(tree, b, 3);
  void* d = Add(tree, nullptr, 4);
  tree.MoveAfter(b, nullptr);
  EXPECT_EQ(Keys(tree), "1 4 2 3 ");
  EXPECT_EQ(TIcTree::PParentItem(b), nullptr);
  EXPECT_EQ(TIcTree::Level(tree.PLastItem()), 1);
  tree.MoveChildFirst(b, d);
  EXPECT_EQ(Keys(tree), "1 4 2 3 ");
  EXPECT_EQ(TIcTree::PParentItem(b), d);
  tree.MoveBefore(d, a);
  EXPECT_EQ(Keys(tree), "4 2 3 1 ");
  EXPECT_EQ(tree.PFirstItem(), d);
  EXPECT_EQ(MessageOf([&] { tree.MoveChildLast(d, tree.PLastGrandChildItem(d)); }),
            u"Cannot move a tree item to one of its children");
  EXPECT_EQ(MessageOf([&] { tree.MoveAfter(b, b); }), u"Cannot move a tree item to one of its children");
  EXPECT_EQ(tree.Count(), 4);
}

TEST_F(ReviewTest, TreeSortWithoutComparisonOnlyFailsWhereThereIsSomethingToSort) {
  TIcTree tree(FHandler.get());
  void* a = Add(tree, nullptr, 2);
  Add(tree, nullptr, 1);
  EXPECT_EQ(MessageOf([&] { tree.Sort(a, TIcCompareItemsFunc(nullptr)); }), u"(no error)");
  EXPECT_EQ(MessageOf([&] { tree.SortRecurse(a, TIcCompareItemsFunc(nullptr)); }), u"(no error)");
  EXPECT_EQ(MessageOf([&] { tree.Sort(nullptr, TIcCompareItemsFunc(nullptr)); }), u"CompareItems not assigned");
  EXPECT_EQ(Keys(tree), "2 1 ");
}

TEST_F(ReviewTest, TreeStreamLeavesTheStreamRightAfterItsData) {
  TIcTree tree(FHandler.get());
  void* a = Add(tree, nullptr, 1);
  Add(tree, a, 2);
  platform::TMemoryStream stream;
  tree.SaveToStream(&stream);
  platform::TIcBinaryWriter(&stream).WriteInteger(12345);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  TIcTree copy(FHandler.get());
  copy.LoadFromStream(&stream);
  EXPECT_EQ(Keys(copy), "1 2 ");
  EXPECT_EQ(platform::TIcBinaryReader(&stream).ReadInteger(), 12345);
}

// ---- list

TEST_F(ReviewTest, ListCopyWithoutCopyCallbackEmptiesTheList) {
  FHandler->SetOnCopyItem(nullptr);
  TIcList list(FHandler.get());
  AsItem(list.InsertItemLast()) = Key(1);
  TIcList empty(FHandler.get());
  list.AssignIcList(&empty);  // nothing to copy: no callback needed
  EXPECT_EQ(list.Count(), 0);
  AsItem(list.InsertItemLast()) = Key(1);
  TIcList source(FHandler.get());
  AsItem(source.InsertItemLast()) = Key(2);
  EXPECT_EQ(MessageOf([&] { list.AssignIcList(&source); }), u"OnCopyItems not assigned");
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ReviewTest, ListRemoveAllBackFromAStart) {
  TIcList list(FHandler.get());
  void* start = nullptr;
  for (int32_t k : {7, 1, 7, 2, 7, 3}) {
    void* item = list.InsertItemLast();
    AsItem(item) = Key(k, list.Count());
    if (list.Count() == 3) start = item;
  }
  Calls() = tests::CallLog{};
  tests::KeyItem probe = Key(7);
  list.RemoveAllBack(&probe, tests::SameKeysEx, start, nullptr);
  EXPECT_EQ(Keys(list), "1 2 7 3 ");
  EXPECT_EQ(Freed(), "7 7 ");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(AsItem(list.PPreviousItem(nullptr)).key, 3);
}

TEST_F(ReviewTest, SortsWithoutComparisonOnShortContainersDoNothing) {
  TIcList list(FHandler.get());
  TIcVector vector(FHandler.get());
  AsItem(list.InsertItemLast()) = Key(1);
  AsItem(vector.InsertItemLast()) = Key(1);
  EXPECT_EQ(MessageOf([&] { list.Sort(TIcCompareItemsFunc(nullptr)); }), u"(no error)");
  EXPECT_EQ(MessageOf([&] { list.SortDesc(TIcCompareItemsExFunc(nullptr), nullptr); }), u"(no error)");
  EXPECT_EQ(MessageOf([&] { vector.Sort(TIcCompareItemsFunc(nullptr)); }), u"(no error)");
  AsItem(list.InsertItemLast()) = Key(0);
  AsItem(vector.InsertItemLast()) = Key(0);
  EXPECT_EQ(MessageOf([&] { list.Sort(TIcCompareItemsFunc(nullptr)); }), u"CompareItems not assigned");
  EXPECT_EQ(MessageOf([&] { vector.SortDesc(TIcCompareItemsFunc(nullptr)); }), u"CompareItems not assigned");
}

// ---- vector

TEST_F(ReviewTest, VectorRemoveFromAStartKeepsTheOtherSide) {
  TIcVector v(FHandler.get());
  tests::KeyItem probe = Key(7);
  struct Case {
    bool back;
    int32_t start;
    const char* keys;
    const char* freed;
  };
  for (const Case& c : {Case{false, 1, "7 1 2 3 ", "7 7 "}, Case{true, 3, "1 2 7 3 ", "7 7 "},
                        Case{true, -1, "1 2 3 ", "7 7 7 "}, Case{false, 6, "7 1 7 2 7 3 ", ""},
                        Case{true, -2, "7 1 7 2 7 3 ", ""}, Case{true, 0, "1 7 2 7 3 ", "7 "}}) {
    FillVector(v, {7, 1, 7, 2, 7, 3});
    if (c.back) {
      v.RemoveAllBack(&probe, tests::SameKeysEx, c.start, nullptr);
    } else {
      v.RemoveAll(&probe, tests::SameKeysEx, c.start, nullptr);
    }
    EXPECT_EQ(Keys(v), c.keys) << c.back << ' ' << c.start;
    EXPECT_EQ(Freed(), c.freed) << c.back << ' ' << c.start;
  }
}

TEST_F(ReviewTest, VectorStartIndexAtOrPastTheEndFindsNothing) {
  TIcVector v(FHandler.get());
  FillVector(v, {1, 2});
  tests::KeyItem probe = Key(1);
  int calls = 0;
  auto count = [&](void*, void*) { return ++calls, true; };
  for (int32_t start : {2, 5}) {
    EXPECT_FALSE(v.Exists(&probe, tests::SameKeysEx, start, nullptr));
    EXPECT_EQ(v.IndexOf(&probe, tests::SameKeysEx, start, nullptr), -1);
    EXPECT_EQ(v.PItemOf(&probe, tests::SameKeysEx, start, nullptr), nullptr);
    EXPECT_TRUE(v.Iterate(count, start, nullptr));
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(MessageOf([&] { v.IndexOf(&probe, tests::SameKeysEx, -1, nullptr); }), u"List index out of bounds (-1)");
  EXPECT_EQ(MessageOf([&] { v.IndexOfBack(&probe, tests::SameKeysEx, 2, nullptr); }), u"List index out of bounds (2)");
  EXPECT_EQ(v.IndexOfBack(&probe, tests::SameKeysEx, -1, nullptr), 0);
  EXPECT_FALSE(v.ExistsBack(&probe, tests::SameKeysEx, -5, nullptr));
}

TEST_F(ReviewTest, VectorQuickSortGivesAnOrderedPermutation) {
  TIcVector v(FHandler.get());
  std::mt19937 random(7);
  for (int32_t size : {2, 3, 5, 17, 100, 1000}) {
    for (int32_t range : {2, 10, 1000000}) {
      v.Clear();
      for (int32_t i = 0; i < size; ++i) {
        int32_t k = static_cast<int32_t>(random() % static_cast<uint32_t>(range));
        AsItem(v.InsertItemLast()) = Key(k, i);
      }
      int sign = -1;
      v.Sort(tests::CompareKeys);
      std::vector<int32_t> tags(static_cast<size_t>(size), 0);
      for (int32_t i = 0; i < size; ++i) {
        ++tags[static_cast<size_t>(AsItem(v.PItemAt(i)).tag)];
        if (i > 0) {
          ASSERT_LE(AsItem(v.PItemAt(i - 1)).key, AsItem(v.PItemAt(i)).key);
        }
      }
      EXPECT_EQ(std::count(tags.begin(), tags.end(), 1), size);  // a permutation
      v.Sort(tests::CompareKeysEx, &sign);
      for (int32_t i = 1; i < size; ++i) {
        ASSERT_GE(AsItem(v.PItemAt(i - 1)).key, AsItem(v.PItemAt(i)).key);
      }
    }
  }
}

TEST_F(ReviewTest, VectorAssignReusesTheItemsThatStay) {
  TIcVector v(FHandler.get());
  FillVector(v, {1, 2, 3, 4});
  TIcList list(FHandler.get());
  AsItem(list.InsertItemLast()) = Key(8);
  AsItem(list.InsertItemLast()) = Key(9);
  Calls() = tests::CallLog{};
  v.AssignIcList(&list);
  EXPECT_EQ(Keys(v), "8 9 ");
  EXPECT_EQ(Freed(), "4 3 ");  // only the dropped items
  EXPECT_EQ(Calls().inits, 0);
  TIcVector empty(FHandler.get());
  v.AssignIcVector(&empty);
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.Vector(), nullptr);
}

TEST_F(ReviewTest, VectorEmptyEdges) {
  TIcVector v(FHandler.get());
  EXPECT_EQ(v.PFirstItem(), nullptr);
  EXPECT_EQ(MessageOf([&] { v.PLastItem(); }), u"List index out of bounds (0)");
  EXPECT_EQ(MessageOf([&] { v.DeleteFirst(); }), u"Container is empty");
  EXPECT_EQ(MessageOf([&] { v.SetCount(-1); }), u"List index out of bounds (-1)");
  int32_t index = 9;
  tests::KeyItem probe = Key(1);
  EXPECT_FALSE(v.Find(&probe, tests::CompareKeys, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(v.GetEnumerator()->MoveNext());
  EXPECT_EQ(v.IndexOfBack(&probe, tests::SameKeysEx, 0, nullptr), -1);
}

}  // namespace
