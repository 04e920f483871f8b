/*
 * Checks the ordered tree TIcTree, and in one test TIcPointerTree, through small trees whose items
 * carry an integer key. The fixture owns the item handler and the tree; its tests build items with
 * Child or Sample, act on the tree, then compare the text from Dump, which also verifies the
 * links. The handler callbacks record their work in the shared log behind Calls(), so a test that
 * counts calls depends on when that log was last reset. Expected failures are run through
 * MessageOf, which turns an EIcError into its message text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "conversion/ItemContainers/IcList.h"
#include "conversion/ItemContainers/IcPointerTree.h"
#include "conversion/ItemContainers/IcTree.h"
#include "conversion/ItemContainers/IcVector.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/conversion/ItemContainers/ItemFixtures.h"

using namespace conversion;
using tests::AsItem;
using tests::Calls;
using tests::Key;
using tests::KeyItem;

namespace {

// "1(2 3(4)) 5": keys in pre-order, children in brackets; built from the child
// links, checked against the parent and sibling links on the way.
std::string Dump(const TIcTree& tree, void* parent = nullptr) {
  std::string text;
  void* previous = nullptr;
  // A null parent stands for the level above the top items, so the same loop handles both the
  // whole tree and the children of one item.
  for (void* item = tree.PFirstChildItem(parent); item != nullptr; item = TIcTree::PNextSiblingItem(item)) {
    EXPECT_EQ(TIcTree::PParentItem(item), parent);
    EXPECT_EQ(TIcTree::PPreviousSiblingItem(item), previous);
    previous = item;
    if (!text.empty()) text += ' ';
    text += std::to_string(AsItem(item).key);
    // Recurses once per tree level, so the call stack grows with the depth. Keep it away from very
    // deep trees such as the 200000-item chain below.
    if (tree.HasChildren(item)) text += '(' + Dump(tree, item) + ')';
  }
  // After the loop previous is the final item reached, or null when there was none, so this also
  // covers an empty level.
  EXPECT_EQ(tree.PLastChildItem(parent), previous);
  return text;
}

// Takes its order from Iterate instead of the child links Dump follows, so the two check different
// code. Each key is followed by a space, which is why expected texts end in one.
std::string PreOrder(const TIcTree& tree) {
  std::string text;
  tree.Iterate([&](void* item) { text += std::to_string(AsItem(item).key) + ' '; });
  return text;
}

// Catches EIcError only; another exception type escapes and fails the test. The fallback text lets
// one comparison cover both "raised this message" and "raised nothing".
std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIcError& e) {
    return e.Message();
  }
  return u"(no error)";
}

// Members are initialised in declaration order and destroyed in reverse. FHandler must stay above
// FTree, because the tree is constructed from the handler's pointer and has to go before the
// handler does.
class IcTreeTest : public ::testing::Test {
 protected:
  std::unique_ptr<TIcItemHandler> FHandler = tests::MakeKeyHandler();
  TIcTree FTree{FHandler.get()};

  // Appends below parent, or at the top level when parent is null, then overwrites the item with
  // the given key and tag. Siblings therefore stand in the order of the calls.
  void* Child(void* parent, int32_t key, int32_t tag = 0) {
    void* item = FTree.InsertItemChildLast(parent);
    AsItem(item) = Key(key, tag);
    return item;
  }
  // 1(2 3(4 5) 6(7)) 8(9)
  std::vector<void*> Sample() {
    // Ten slots for nine items: slot 0 stays null so that items[k] is the item with key k.
    std::vector<void*> items(10);
    items[1] = Child(nullptr, 1);
    items[2] = Child(items[1], 2);
    items[3] = Child(items[1], 3);
    items[4] = Child(items[3], 4);
    items[5] = Child(items[3], 5);
    items[6] = Child(items[1], 6);
    items[7] = Child(items[6], 7);
    items[8] = Child(nullptr, 8);
    items[9] = Child(items[8], 9);
    // Drops what building the sample logged, so counts and freed keys seen afterwards belong to
    // the test itself. A second call to Sample also wipes the log of the earlier steps.
    Calls() = tests::CallLog{};
    return items;
  }
};

}  // namespace

TEST_F(IcTreeTest, InsertionPlaces) {
  void* a = FTree.InsertItemChildLast(nullptr);
  AsItem(a) = Key(1);
  EXPECT_EQ(TIcTree::PParentItem(a), nullptr);
  EXPECT_EQ(TIcTree::Level(a), 0);
  // With a null reference item, After means the end of the top level and Before or ChildFirst
  // means its start. Starting from "1", these three lines give "1 9", "0 1 9" and "-1 0 1 9".
  AsItem(FTree.InsertItemAfter(nullptr)) = Key(9);
  AsItem(FTree.InsertItemBefore(nullptr)) = Key(0);
  AsItem(FTree.InsertItemChildFirst(nullptr)) = Key(-1);
  AsItem(FTree.InsertItemAfter(a)) = Key(2);
  // Lands directly before 1 and not at the front, so the top level now reads -1 0 -2 1 2 9.
  AsItem(FTree.InsertItemBefore(a)) = Key(-2);
  AsItem(FTree.InsertItemChildFirst(a)) = Key(11);
  AsItem(FTree.InsertItemChildLast(a)) = Key(12);
  AsItem(FTree.InsertItemFirst()) = Key(-9);
  AsItem(FTree.InsertItemLast()) = Key(99);
  EXPECT_EQ(Dump(FTree), "-9 -1 0 -2 1(11 12) 2 9 99");
  EXPECT_EQ(FTree.Count(), 10);
  EXPECT_EQ(Calls().inits, 10);
  // The NoInit variants link an item in without running the init callback. The six calls raise the
  // count from 10 to 16 while inits stays at 10; the new items' contents are never read here.
  void* noInit = FTree.InsertItemChildLastNoInit(a);
  FTree.InsertItemAfterNoInit(noInit);
  FTree.InsertItemBeforeNoInit(noInit);
  FTree.InsertItemChildFirstNoInit(noInit);
  FTree.InsertItemFirstNoInit();
  FTree.InsertItemLastNoInit();
  EXPECT_EQ(Calls().inits, 10);
  EXPECT_EQ(FTree.Count(), 16);
  // noInit was added below a, so its first sibling is also a child of a top item and sits at level
  // 1.
  EXPECT_EQ(TIcTree::Level(TIcTree::PFirstSiblingItem(noInit)), 1);
}

// In the table a "grandchild" may be any depth down: the last grandchild of 1 is 7, reached
// through 6. Next and previous follow pre-order, so the next of 5 climbs past 3 to 6, and the
// previous of 6 is 5, the last descendant of its sibling 3.
TEST_F(IcTreeTest, NavigationTable) {
  auto n = Sample();
  struct Case {
    const char* what;
    void* got;
    void* expected;
  } cases[] = {
      {"first", FTree.PFirstItem(), n[1]},
      {"last", FTree.PLastItem(), n[9]},
      {"first child of none", FTree.PFirstChildItem(nullptr), n[1]},
      {"last child of none", FTree.PLastChildItem(nullptr), n[8]},
      {"first grandchild of none", FTree.PFirstGrandChildItem(nullptr), n[2]},
      {"last grandchild of none", FTree.PLastGrandChildItem(nullptr), n[9]},
      {"last grandchild of 1", FTree.PLastGrandChildItem(n[1]), n[7]},
      {"first grandchild of 3", FTree.PFirstGrandChildItem(n[3]), n[4]},
      {"first grandchild of 4", FTree.PFirstGrandChildItem(n[4]), nullptr},
      {"parent of 5", TIcTree::PParentItem(n[5]), n[3]},
      {"parent of 8", TIcTree::PParentItem(n[8]), nullptr},
      {"first sibling of 6", TIcTree::PFirstSiblingItem(n[6]), n[2]},
      {"last sibling of 1", TIcTree::PLastSiblingItem(n[1]), n[8]},
      {"next sibling of 3", TIcTree::PNextSiblingItem(n[3]), n[6]},
      {"previous sibling of 2", TIcTree::PPreviousSiblingItem(n[2]), nullptr},
      {"next of 5", TIcTree::PNextItem(n[5]), n[6]},
      {"next of 7", TIcTree::PNextItem(n[7]), n[8]},
      {"next of last", TIcTree::PNextItem(n[9]), nullptr},
      {"next of none", TIcTree::PNextItem(nullptr), nullptr},
      {"previous of 6", TIcTree::PPreviousItem(n[6]), n[5]},
      {"previous of 8", TIcTree::PPreviousItem(n[8]), n[7]},
      {"previous of first child", TIcTree::PPreviousItem(n[2]), n[1]},
      {"previous of first", TIcTree::PPreviousItem(n[1]), nullptr},
  };
  // Streaming the label names the failing row, since the loop would otherwise report the same
  // source line for each.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_EQ(TIcTree::Level(n[4]), 2);
  EXPECT_EQ(TIcTree::Level(nullptr), 0);
  EXPECT_TRUE(FTree.HasChildren(nullptr));
  EXPECT_FALSE(FTree.HasChildren(n[2]));
  // An item counts as its own parent here, which is what a check against moving an item into
  // itself needs. Null is not accepted as an ancestor, although other calls use it for the top
  // level.
  EXPECT_TRUE(TIcTree::HasAsParent(n[4], n[4]));
  EXPECT_TRUE(TIcTree::HasAsParent(n[4], n[1]));
  EXPECT_FALSE(TIcTree::HasAsParent(n[4], n[6]));
  EXPECT_FALSE(TIcTree::HasAsParent(n[4], nullptr));
  EXPECT_FALSE(TIcTree::HasAsParent(nullptr, n[4]));
}

TEST_F(IcTreeTest, WalksAreInPreOrder) {
  Sample();
  EXPECT_EQ(PreOrder(FTree), "1 2 3 4 5 6 7 8 9 ");
  auto enumerator = FTree.GetEnumerator();
  std::string seen;
  while (enumerator->MoveNext()) seen += std::to_string(AsItem(enumerator->Current()).key) + ' ';
  EXPECT_EQ(seen, "1 2 3 4 5 6 7 8 9 ");
  // Once the walk has run out, Current is null rather than the last item.
  EXPECT_EQ(enumerator->Current(), nullptr);

  seen.clear();
  void* three = FTree.PFirstChildItem(nullptr);
  // Goes from item 1 to its first child 2 and on to that child's sibling 3.
  three = TIcTree::PNextSiblingItem(FTree.PFirstChildItem(three));
  // The start item is not a boundary: the walk begins at 3 and runs on past its subtree to 6 and
  // 7. Returning false at 7 stops it after 7 was recorded, and Iterate passes that on as a false
  // result.
  bool completed = FTree.Iterate(
      [&](void* item, void*) {
        seen += std::to_string(AsItem(item).key) + ' ';
        return AsItem(item).key != 7;
      },
      three, nullptr);
  EXPECT_FALSE(completed);
  EXPECT_EQ(seen, "3 4 5 6 7 ");
}

TEST_F(IcTreeTest, DeletionOrderIsLastChildFirstDescendantsBeforeTheirItem) {
  auto n = Sample();
  FTree.Delete(n[1]);
  // Reverse pre-order: the last child goes first and each item follows its descendants. A free
  // callback can thus rely on the parent still being there.
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(FTree.Count(), 2);
  EXPECT_EQ(Dump(FTree), "8(9)");

  // The tree still holds 8(9), so this sample is added beside it. Clear then empties both, and the
  // next Sample starts from an empty tree with a fresh log.
  n = Sample();
  FTree.Clear();
  n = Sample();
  FTree.DeleteChildren(n[3]);
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{5, 4}));
  // The NoFree calls unlink items without the free callback, so the log keeps its two entries
  // although 2, 3, 6, 7, 8 and 9 leave the tree.
  FTree.DeleteChildrenNoFree(n[1]);
  FTree.DeleteNoFree(n[8]);
  EXPECT_EQ(Calls().freed.size(), 2u);
  EXPECT_EQ(Dump(FTree), "1");
  EXPECT_EQ(FTree.Count(), 1);
  FTree.Clear();
  EXPECT_EQ(FTree.Count(), 0);
  EXPECT_EQ(FTree.PFirstItem(), nullptr);
  EXPECT_EQ(FTree.PLastItem(), nullptr);
}

TEST_F(IcTreeTest, Moves) {
  auto n = Sample();
  // The first argument is the item to move, the second the place. A null place means the top
  // level: its end for MoveAfter and MoveChildLast, its start for MoveBefore and MoveChildFirst.
  FTree.MoveAfter(n[1], nullptr);
  EXPECT_EQ(Dump(FTree), "8(9) 1(2 3(4 5) 6(7))");
  // The moved item takes its subtree along: 9 stays below 8 while 8 becomes a child of 7, four
  // levels down.
  FTree.MoveChildFirst(n[8], n[7]);
  EXPECT_EQ(Dump(FTree), "1(2 3(4 5) 6(7(8(9))))");
  FTree.MoveBefore(n[6], n[2]);
  EXPECT_EQ(Dump(FTree), "1(6(7(8(9))) 2 3(4 5))");
  FTree.MoveChildLast(n[4], nullptr);
  FTree.MoveBefore(n[9], nullptr);
  EXPECT_EQ(Dump(FTree), "9 1(6(7(8)) 2 3(5)) 4");
  FTree.MoveAfter(n[5], n[2]);
  FTree.MoveChildFirst(n[3], nullptr);
  EXPECT_EQ(Dump(FTree), "3 9 1(6(7(8)) 2 5) 4");
  EXPECT_EQ(FTree.Count(), 9);
  // 8 lies below 1 at this point (1, 6, 7, 8), so the move would cut the branch off from the tree
  // in a cycle. Placing an item beside itself is refused with the same message.
  EXPECT_EQ(MessageOf([&] { FTree.MoveChildLast(n[1], n[8]); }), u"Cannot move a tree item to one of its children");
  EXPECT_EQ(MessageOf([&] { FTree.MoveAfter(n[7], n[7]); }), u"Cannot move a tree item to one of its children");
  // A null item to move is ignored without an error.
  FTree.MoveAfter(nullptr, n[7]);
  EXPECT_EQ(Dump(FTree), "3 9 1(6(7(8)) 2 5) 4");
}

TEST_F(IcTreeTest, SortIsStableAndRecursesInTheNewOrder) {
  void* b = Child(nullptr, 2, 0);
  Child(nullptr, 1, 1);
  void* a = Child(nullptr, 2, 2);
  Child(b, 9);
  Child(b, 8);
  Child(a, 5);
  Child(a, 4);
  Child(nullptr, 1, 3);
  // Sorts just the direct children of the given item. The tags show stability: the two 1s keep the
  // order 1, 3 and the two 2s keep 0, 2, giving "1302", while 9 8 and 5 4 stay unsorted.
  FTree.Sort(nullptr, tests::CompareKeys);
  std::string tags;
  for (void* item = FTree.PFirstItem(); item != nullptr; item = TIcTree::PNextSiblingItem(item))
    tags += std::to_string(AsItem(item).tag);
  EXPECT_EQ(tags, "1302");
  EXPECT_EQ(Dump(FTree), "1 1 2(9 8) 2(5 4)");
  FTree.SortRecurse(nullptr, tests::CompareKeys);
  EXPECT_EQ(Dump(FTree), "1 1 2(8 9) 2(4 5)");
  int flip = -1;
  // The pointer to flip reaches the comparison as user data, and -1 reverses its result. Only the
  // children of b change; those of a stay 4 5.
  FTree.SortRecurse(b, tests::CompareKeysEx, &flip);
  EXPECT_EQ(Dump(FTree), "1 1 2(9 8) 2(4 5)");
  FTree.Sort(nullptr, tests::CompareKeysEx, &flip);
  EXPECT_EQ(Dump(FTree), "2(9 8) 2(4 5) 1 1");

  // An item without children needs no comparison; one with children does.
  EXPECT_EQ(MessageOf([&] { FTree.Sort(FTree.PLastItem(), nullptr); }), u"(no error)");
  // The missing comparison is reported as soon as a level with children has to be sorted.
  EXPECT_EQ(MessageOf([&] { FTree.SortRecurse(nullptr, nullptr); }), u"CompareItems not assigned");
}

TEST_F(IcTreeTest, Searches) {
  auto n = Sample();
  AsItem(n[7]).key = 3;  // a second 3, deeper and later
  KeyItem three = Key(3), missing = Key(42);
  EXPECT_EQ(FTree.PItemOf(&three, tests::SameKeys), n[3]);
  EXPECT_EQ(FTree.PItemOfBack(&three, tests::SameKeys), n[7]);
  // The overload with a start item searches from there to the end of the tree, not just within the
  // start's subtree: from 4 it passes 5 and 6 and finds 7. Backwards from 6 the first match is 3.
  EXPECT_EQ(FTree.PItemOf(&three, tests::SameKeysEx, n[4], nullptr), n[7]);
  EXPECT_EQ(FTree.PItemOfBack(&three, tests::SameKeysEx, n[6], nullptr), n[3]);
  EXPECT_TRUE(FTree.Exists(&three, tests::SameKeys));
  EXPECT_FALSE(FTree.ExistsBack(&missing, tests::SameKeys));
  EXPECT_EQ(FTree.PItemOfChildren(&three, tests::SameKeys, n[6]), n[7]);
  EXPECT_EQ(FTree.PItemOfChildren(&three, tests::SameKeys, n[3]), nullptr);  // n[3] itself is excluded
  // A null start searches the whole tree for the children variants, but the sibling variant below
  // finds nothing from null.
  EXPECT_EQ(FTree.PItemOfChildren(&three, tests::SameKeys, nullptr), n[3]);
  EXPECT_EQ(FTree.PItemOfChildrenBack(&three, tests::SameKeys, n[1]), n[7]);
  EXPECT_EQ(FTree.PItemOfChildrenBack(&three, tests::SameKeys, n[3]), nullptr);
  // Stays on one level: 3 is a sibling of 2, while the equal key in n[7] lies one level deeper.
  EXPECT_EQ(FTree.PItemOfSiblings(&three, tests::SameKeys, n[2]), n[3]);
  EXPECT_EQ(FTree.PItemOfSiblings(&three, tests::SameKeys, nullptr), nullptr);
  // A childless start finds nothing even when it matches itself.
  KeyItem two = Key(2);
  EXPECT_EQ(FTree.PItemOfChildren(&two, tests::SameKeys, n[2]), nullptr);
  EXPECT_EQ(FTree.PItemOfChildrenBack(&two, tests::SameKeys, n[2]), nullptr);
  // Without a start and a match, the backward walk sees every item once.
  Calls().sameCalls = 0;
  EXPECT_EQ(FTree.PItemOfChildrenBack(&missing, tests::SameKeys, nullptr), nullptr);
  // Without a match the search cannot stop early, so one comparison per item is expected, nine
  // here. A higher number would mean items are visited twice.
  EXPECT_EQ(Calls().sameCalls, FTree.Count());
  void* keys[] = {&three, &missing};
  // One key is present and one is missing, which separates the two calls: ExistAll needs both,
  // ExistsAny is content with one.
  EXPECT_FALSE(FTree.ExistAll(keys, tests::SameKeysEx, nullptr, nullptr));
  EXPECT_TRUE(FTree.ExistsAny(keys, tests::SameKeysEx, nullptr, nullptr));
  EXPECT_EQ(MessageOf([&] { FTree.PItemOfChildren(&three, nullptr, nullptr); }), u"SameItems not assigned");
  EXPECT_EQ(MessageOf([&] { FTree.Delete(nullptr); }), u"Item is nil");
  EXPECT_EQ(MessageOf([&] { FTree.Iterate(TIcIterateItemProc{}); }), u"IterateItems not assigned");
}

TEST_F(IcTreeTest, CopyingKeepsShape) {
  Sample();
  TIcTree copy(FHandler.get());
  copy.Assign(&FTree);
  EXPECT_EQ(Dump(copy), "1(2 3(4 5) 6(7)) 8(9)");
  EXPECT_EQ(copy.Count(), 9);
  // Assigning a tree to itself leaves it empty; callers that want to keep the items must not pass
  // the same tree.
  copy.AssignIcTree(&copy);
  EXPECT_TRUE(copy.IsEmpty());

  TIcList list(FHandler.get());
  for (int32_t k : {5, 6}) AsItem(list.InsertItemLast()) = Key(k);
  // Lists and vectors have no levels, so their items arrive as top-level items in the same order,
  // replacing the earlier content.
  copy.Assign(&list);
  EXPECT_EQ(Dump(copy), "5 6");
  TIcVector vector(FHandler.get());
  AsItem(vector.InsertItemLast()) = Key(7);
  copy.Assign(&vector);
  EXPECT_EQ(Dump(copy), "7");

  auto narrow = tests::MakeNarrowHandler();
  TIcList other(narrow.get());
  other.InsertItemLast();
  // The handler check comes before the target is touched, so the tree still holds 7 after the
  // failure.
  EXPECT_EQ(MessageOf([&] { copy.AssignIcList(&other); }), u"Itemhandlers do not match");
  EXPECT_EQ(Dump(copy), "7");
}

TEST_F(IcTreeTest, StreamRoundTripKeepsShapeValuesAndCount) {
  Sample();
  platform::TMemoryStream stream;
  FTree.SaveToStream(&stream);
  TIcTree back(FHandler.get());
  // Saving leaves the stream position behind the written bytes, so it has to go back before
  // loading.
  stream.Seek(0, platform::SeekOrigin::Beginning);
  back.LoadFromStream(&stream);
  EXPECT_EQ(Dump(back), "1(2 3(4 5) 6(7)) 8(9)");
  EXPECT_EQ(back.Count(), 9);
}

TEST_F(IcTreeTest, EmptyTreeWritesHeaderAndZeroWithoutAWriter) {
  // With no items to write the callback is not needed. Once the tree has an item, the same save
  // raises an error.
  FHandler->SetOnWriteItem(nullptr);
  platform::TMemoryStream stream;
  FTree.SaveToStream(&stream);
  // Four letters, then 1 with its lowest byte first, then zeros. The exact bytes are pinned
  // because stored streams depend on them.
  const std::vector<uint8_t> expected = {'I', 'C', 'T', 'C', 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(stream.Bytes(), expected);
  Child(nullptr, 1);
  EXPECT_EQ(MessageOf([&] { FTree.SaveToStream(&stream); }), u"OnWriteItem not assigned");
}

TEST_F(IcTreeTest, DeepTreesNeedNoRecursion) {
  // A chain deeper than any call stack would take.
  void* item = nullptr;
  // Each new item becomes the child of the one before, so key and level are equal and the last
  // item is at level 199999. Saving, loading, copying and clearing must all manage this depth;
  // Dump cannot be used here.
  for (int32_t i = 0; i < 200000; ++i) item = Child(item, i);
  EXPECT_EQ(TIcTree::Level(item), 199999);
  platform::TMemoryStream stream;
  FTree.SaveToStream(&stream);
  TIcTree back(FHandler.get());
  stream.Seek(0, platform::SeekOrigin::Beginning);
  back.LoadFromStream(&stream);
  EXPECT_EQ(back.Count(), 200000);
  EXPECT_EQ(AsItem(back.PLastItem()).key, 199999);
  TIcTree copy(FHandler.get());
  copy.Assign(&back);
  EXPECT_EQ(copy.Count(), 200000);
  Calls().freed.clear();
  FTree.Clear();
  // ASSERT ends the test on a wrong size, so front and back are not called on an empty vector.
  ASSERT_EQ(Calls().freed.size(), 200000u);
  // The deepest item goes first and the top item last, the same order as in the small deletion
  // test.
  EXPECT_EQ(Calls().freed.front(), 199999);
  EXPECT_EQ(Calls().freed.back(), 0);
}

// Each item here is just a pointer, so the item size is that of void*. Search and sort are called
// without callbacks and fall back on the pointer values; a new item starts as null.
TEST(IcPointerTree, DefaultsComparePointers) {
  TIcItemHandler handler;
  handler.SetItemSize(sizeof(void*));
  handler.SetOnInitItem(InitPointerItem);
  handler.SetOnCopyItem(CopyPointerItem);
  TIcPointerTree tree(&handler);
  int values[3] = {};
  void* top = tree.InsertItemLast();
  EXPECT_EQ(TIcPointerTree::Pointer(top), nullptr);
  TIcPointerTree::SetPointer(top, &values[0]);
  // second is inserted before first but gets the higher address, so the sort has to swap them.
  // Elements of one array have a defined address order, which makes the result predictable.
  void* second = tree.InsertItemChildLast(top);
  void* first = tree.InsertItemChildLast(top);
  TIcPointerTree::SetPointer(second, &values[2]);
  TIcPointerTree::SetPointer(first, &values[1]);
  // Searches take the address of an item, and an item is a pointer here, so &wanted is a pointer
  // to a pointer.
  void* wanted = &values[2];
  EXPECT_EQ(tree.PItemOf(&wanted), second);
  EXPECT_TRUE(tree.Exists(&wanted));
  tree.SortRecurse(nullptr);
  EXPECT_EQ(tree.PFirstChildItem(top), first);
  EXPECT_EQ(tree.PLastChildItem(top), second);
  TIcPointerTree copy(&handler);
  copy.Assign(&tree);
  EXPECT_EQ(TIcPointerTree::Pointer(copy.PLastItem()), &values[2]);
}
