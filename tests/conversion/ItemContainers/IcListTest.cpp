/*
 * Tests TIcList, a doubly linked list of untyped items that leaves initialising, freeing and
 * copying their contents to a TIcItemHandler. AsItem views an item as a KeyItem, and Calls()
 * records what the handler was asked to do, which tells an item that was freed from one that was
 * merely unlinked. Dump turns the list into text while checking the backward links, and MessageOf
 * does the same for the error a failed check raises. Keys decide order and equality, while tags
 * tell equal keys apart.
 */
#include <gtest/gtest.h>

#include <functional>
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
using tests::KeyItem;

namespace {

class IcListTest : public ::testing::Test {
 protected:
  // The handler must be declared before the list: members are destroyed in reverse order, and the
  // list still needs its handler when it clears itself.
  std::unique_ptr<TIcItemHandler> FHandler = tests::MakeKeyHandler();
  TIcList FList{FHandler.get()};

  // Returns the item's address, which tests use later as a position or as a range start.
  void* Add(int32_t key, int32_t tag = 0) {
    void* item = FList.InsertItemLast();
    AsItem(item) = Key(key, tag);
    return item;
  }
  // "key" or "key:tag" per item, forward; checks the backward links agree.
  std::string Dump(bool withTags = false) const {
    std::string forward, backward;
    for (void* item = FList.PFirstItem(); item != nullptr; item = FList.PNextItem(item)) {
      if (!forward.empty()) forward += ' ';
      forward += std::to_string(AsItem(item).key);
      if (withTags) forward += ':' + std::to_string(AsItem(item).tag);
    }
    int32_t count = 0;
    for (void* item = FList.PLastItem(); item != nullptr; item = FList.PPreviousItem(item)) ++count;
    EXPECT_EQ(count, FList.Count());
    return forward;
  }
};

// Catches EIcError alone, so an exception of another type still fails the test. The fixed text for
// success lets a call that must not raise be checked in the same way.
std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIcError& e) {
    return e.Message();
  }
  return u"(no error)";
}

}  // namespace

TEST_F(IcListTest, InsertionPlacesAndNoneMeansTheEnds) {
  void* two = Add(2);
  FList.InsertItemAfter(nullptr);  // appends
  AsItem(FList.PLastItem()).key = 9;
  AsItem(FList.InsertItemBefore(nullptr)) = Key(0);  // prepends
  AsItem(FList.InsertItemAfter(two)) = Key(3);
  AsItem(FList.InsertItemBefore(two)) = Key(1);
  AsItem(FList.InsertItemFirst()) = Key(-1);
  EXPECT_EQ(Dump(), "-1 0 1 2 3 9");
  EXPECT_EQ(FList.Count(), 6);
  EXPECT_EQ(Calls().inits, 6);
  // The NoInit forms link an item without calling the handler, so the count grows to 10 while
  // inits stays at 6. The contents of these items are not set, which is why no dump follows.
  FList.InsertItemLastNoInit();
  FList.InsertItemFirstNoInit();
  FList.InsertItemAfterNoInit(two);
  FList.InsertItemBeforeNoInit(two);
  EXPECT_EQ(Calls().inits, 6);
  EXPECT_EQ(FList.Count(), 10);
}

TEST_F(IcListTest, NavigationWithNone) {
  EXPECT_EQ(FList.PFirstItem(), nullptr);
  EXPECT_EQ(FList.PLastItem(), nullptr);
  Add(1);
  void* last = Add(2);
  // None is not treated alike in both directions: stepping back from it gives the last item,
  // stepping forward gives none.
  EXPECT_EQ(FList.PPreviousItem(nullptr), last);
  EXPECT_EQ(FList.PNextItem(nullptr), nullptr);
  EXPECT_EQ(FList.PNextItem(last), nullptr);
  EXPECT_EQ(FList.PPreviousItem(FList.PFirstItem()), nullptr);
}

TEST_F(IcListTest, DeletionCallsFreeUnlessNoFree) {
  void* a = Add(1);
  Add(2);
  Add(3);
  Add(4);
  Add(5);
  // Items 1, 5 and 3 go through the handler in that order; 2 and 4 are removed by the NoFree forms
  // and so are missing from the freed list.
  FList.Delete(a);
  FList.DeleteLast();
  FList.DeleteFirstNoFree();
  EXPECT_EQ(Dump(), "3 4");
  FList.DeleteLastNoFree();
  FList.DeleteFirst();
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{1, 5, 3}));
  EXPECT_TRUE(FList.IsEmpty());
  EXPECT_EQ(FList.PFirstItem(), nullptr);
  EXPECT_EQ(FList.PLastItem(), nullptr);
}

TEST_F(IcListTest, ClearFreesFromFirstToLastAndDestructorClears) {
  Add(1);
  Add(2);
  FList.Clear();
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{1, 2}));
  {
    // This list shares the handler, so its destructor at the end of the block adds 8 to the same
    // record.
    TIcList other(FHandler.get());
    AsItem(other.InsertItemLast()) = Key(8);
  }
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{1, 2, 8}));
}

// Equal keys keep their original order in both directions, so a descending sort is not an
// ascending one reversed: 3, 1, 2, 1, 3, 2 gives 3:0 before 3:4 either way.
TEST_F(IcListTest, StableMergeSortTable) {
  struct Case {
    std::vector<int32_t> keys;
    std::string ascending;   // key:tag, tag = original position
    std::string descending;
  } cases[] = {
      {{}, "", ""},
      {{4}, "4:0", "4:0"},
      {{2, 1}, "1:1 2:0", "2:0 1:1"},
      {{1, 1, 1, 1}, "1:0 1:1 1:2 1:3", "1:0 1:1 1:2 1:3"},
      {{3, 1, 2, 1, 3, 2}, "1:1 1:3 2:2 2:5 3:0 3:4", "3:0 3:4 2:2 2:5 1:1 1:3"},
      {{5, 4, 3, 2, 1}, "1:4 2:3 3:2 4:1 5:0", "5:0 4:1 3:2 2:3 1:4"},
      {{0, 9, 0, 9, 0, 9, 0}, "0:0 0:2 0:4 0:6 9:1 9:3 9:5", "9:1 9:3 9:5 0:0 0:2 0:4 0:6"},
  };
  for (const Case& c : cases) {
    FList.Clear();
    for (size_t i = 0; i < c.keys.size(); ++i) Add(c.keys[i], static_cast<int32_t>(i));
    FList.Sort(tests::CompareKeys);
    EXPECT_EQ(Dump(true), c.ascending);
    FList.Clear();
    for (size_t i = 0; i < c.keys.size(); ++i) Add(c.keys[i], static_cast<int32_t>(i));
    FList.SortDesc(tests::CompareKeys);
    EXPECT_EQ(Dump(true), c.descending);
    // The Extra forms hand Extra to the comparison.
    FList.Clear();
    for (size_t i = 0; i < c.keys.size(); ++i) Add(c.keys[i], static_cast<int32_t>(i));
    // Passed as Extra, -1 turns the comparison round, so SortDesc gives the ascending order and
    // Sort the descending one. The second sort starts from the result of the first, and ties still
    // come out in their original order.
    int flip = -1;
    FList.SortDesc(tests::CompareKeysEx, &flip);
    EXPECT_EQ(Dump(true), c.ascending);
    FList.Sort(tests::CompareKeysEx, &flip);
    EXPECT_EQ(Dump(true), c.descending);
  }
}

TEST_F(IcListTest, SortKeepsItemPointers) {
  void* three = Add(3);
  void* one = Add(1);
  // Sorting relinks the items and leaves their contents in place, so an address taken before still
  // leads to the same key.
  FList.Sort(tests::CompareKeys);
  EXPECT_EQ(FList.PFirstItem(), one);
  EXPECT_EQ(FList.PLastItem(), three);
}

TEST_F(IcListTest, RemoveAllAndRemoveAllBack) {
  KeyItem x = Key(7);
  for (int32_t k : {1, 7, 7, 2, 7, 3}) Add(k);
  FList.RemoveAll(&x, tests::SameKeys);
  EXPECT_EQ(Dump(), "1 2 3");
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{7, 7, 7}));

  FList.Clear();
  Calls().freed.clear();
  std::vector<void*> items;
  // The tag is the number of items added so far, that is, the position from 0.
  for (int32_t k : {7, 1, 7, 7, 2, 7}) items.push_back(Add(k, static_cast<int32_t>(items.size())));
  // From the fourth item back to the front: the last 7 stays.
  FList.RemoveAllBack(&x, tests::SameKeysEx, items[3], nullptr);
  EXPECT_EQ(Dump(true), "1:1 2:4 7:5");
  EXPECT_EQ(Calls().freed.size(), 3u);

  FList.Clear();
  for (int32_t k : {7, 1, 7}) Add(k);
  void* start = FList.PNextItem(FList.PFirstItem());
  // The range starts at the 1, so only the 7 behind it goes; the first 7 lies before the start and
  // is left for the next call.
  FList.RemoveAll(&x, tests::SameKeysEx, start, nullptr);
  EXPECT_EQ(Dump(), "7 1");
  FList.RemoveAllBack(&x, tests::SameKeys);
  EXPECT_EQ(Dump(), "1");
}

TEST_F(IcListTest, Searches) {
  std::vector<void*> items;
  for (int32_t k : {1, 2, 1, 3}) items.push_back(Add(k, static_cast<int32_t>(items.size())));
  KeyItem one = Key(1), four = Key(4);
  EXPECT_EQ(FList.PItemOf(&one, tests::SameKeys), items[0]);
  EXPECT_EQ(FList.PItemOfBack(&one, tests::SameKeys), items[2]);
  // The start item is part of the range. From index 1, the next 1 forward is at index 2 and the
  // next one backward at index 0.
  EXPECT_EQ(FList.PItemOf(&one, tests::SameKeysEx, items[1], nullptr), items[2]);
  EXPECT_EQ(FList.PItemOfBack(&one, tests::SameKeysEx, items[1], nullptr), items[0]);
  EXPECT_EQ(FList.PItemOf(&four, tests::SameKeys), nullptr);
  EXPECT_FALSE(FList.Exists(&one, tests::SameKeysEx, items[3], nullptr));
  EXPECT_TRUE(FList.ExistsBack(&one, tests::SameKeys));
  // ExistAll needs each key to be found and fails on the 4; for ExistsAny the 1 is enough.
  void* keys[] = {&one, &four};
  EXPECT_FALSE(FList.ExistAll(keys, tests::SameKeysEx, nullptr, nullptr));
  EXPECT_TRUE(FList.ExistsAny(keys, tests::SameKeysEx, nullptr, nullptr));
}

TEST_F(IcListTest, WalksAndEnumerator) {
  for (int32_t k : {1, 2, 3}) Add(k);
  std::vector<int32_t> seen;
  FList.Iterate([&](void* item) { seen.push_back(AsItem(item).key); });
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  seen.clear();
  // This form stops as soon as the callback returns false: the 2 is still seen, the 3 is not, and
  // the result tells the caller that the walk was cut short.
  bool completed = FList.Iterate(
      [&](void* item, void*) {
        seen.push_back(AsItem(item).key);
        return AsItem(item).key < 2;
      },
      nullptr, nullptr);
  EXPECT_FALSE(completed);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));

  auto enumerator = FList.GetEnumerator();
  // The enumerator starts before the first item, so MoveNext has to come before Current. Past the
  // end, Current is none again.
  EXPECT_EQ(enumerator->Current(), nullptr);
  seen.clear();
  while (enumerator->MoveNext()) seen.push_back(AsItem(enumerator->Current()).key);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(enumerator->Current(), nullptr);
  EXPECT_FALSE(enumerator->MoveNext());
}

TEST_F(IcListTest, Moves) {
  void* a = Add(1);
  void* b = Add(2);
  void* c = Add(3);
  FList.MoveAfter(a, c);
  EXPECT_EQ(Dump(), "2 3 1");
  FList.MoveBefore(a, b);
  EXPECT_EQ(Dump(), "1 2 3");
  // As with insertion, no target means an end: MoveAfter goes to the last place and MoveBefore to
  // the first.
  FList.MoveAfter(a, nullptr);
  EXPECT_EQ(Dump(), "2 3 1");
  FList.MoveBefore(c, nullptr);
  EXPECT_EQ(Dump(), "3 2 1");
  FList.MoveFirst(a);
  FList.MoveLast(c);
  EXPECT_EQ(Dump(), "1 2 3");
  // Moving no item, or an item next to itself, leaves the list as it is.
  FList.MoveAfter(nullptr, b);
  FList.MoveAfter(b, b);
  EXPECT_EQ(Dump(), "1 2 3");
  EXPECT_EQ(FList.Count(), 3);
}

TEST_F(IcListTest, CopyingFromEachContainer) {
  Add(1);
  Add(2);
  // The target is emptied before anything is copied, so a list assigned to itself ends up empty
  // with both items freed.
  FList.AssignIcList(&FList);
  EXPECT_TRUE(FList.IsEmpty());
  EXPECT_EQ(Calls().freed.size(), 2u);

  TIcVector vector(FHandler.get());
  for (int32_t k : {4, 5}) AsItem(vector.InsertItemLast()) = Key(k);
  FList.Assign(&vector);
  EXPECT_EQ(Dump(), "4 5");

  TIcTree tree(FHandler.get());
  void* top = tree.InsertItemLast();
  AsItem(top) = Key(6);
  AsItem(tree.InsertItemChildLast(top)) = Key(7);
  AsItem(tree.InsertItemLast()) = Key(8);
  // A tree is flattened with each item before its children, so 7, the child of 6, comes before 8.
  FList.Assign(&tree);
  EXPECT_EQ(Dump(), "6 7 8");

  TIcList other(FHandler.get());
  other.Assign(&FList);
  EXPECT_EQ(Dump(), "6 7 8");
  EXPECT_EQ(other.Count(), 3);
  // The missing source is noticed before the target is emptied, so its three items stay.
  EXPECT_EQ(MessageOf([&] { other.Assign(nullptr); }), u"Cannot assign a nil to a TIcList");
  EXPECT_EQ(other.Count(), 3);
}

TEST_F(IcListTest, CopyingChecksHandlers) {
  Add(1);
  // Another handler object with the same layout and callbacks is accepted.
  auto alike = tests::MakeKeyHandler();
  TIcList source(alike.get());
  AsItem(source.InsertItemLast()) = Key(2);
  FList.AssignIcList(&source);
  EXPECT_EQ(Dump(), "2");

  auto different = tests::MakeNarrowHandler();
  TIcList narrow(different.get());
  narrow.InsertItemLast();
  // Handlers are compared before the target is emptied, so the 2 survives this error.
  EXPECT_EQ(MessageOf([&] { FList.AssignIcList(&narrow); }), u"Itemhandlers do not match");
  EXPECT_EQ(Dump(), "2");

  // Both lists share this handler, so the handlers match and the copy fails only on the missing
  // callback.
  FHandler->SetOnCopyItem(nullptr);
  TIcList same(FHandler.get());
  same.InsertItemLast();
  EXPECT_EQ(MessageOf([&] { FList.AssignIcList(&same); }), u"OnCopyItems not assigned");
  EXPECT_TRUE(FList.IsEmpty());  // emptied before the check
}

TEST_F(IcListTest, FailedChecksRaiseInsteadOfReachingMemory) {
  EXPECT_EQ(MessageOf([&] { FList.Delete(nullptr); }), u"Item is nil");
  EXPECT_EQ(MessageOf([&] { FList.DeleteNoFree(nullptr); }), u"Item is nil");
  EXPECT_EQ(MessageOf([&] { FList.DeleteFirst(); }), u"Container is empty");
  EXPECT_EQ(MessageOf([&] { FList.DeleteLastNoFree(); }), u"Container is empty");
  Add(1);
  // With fewer than two items a missing comparison does no harm.
  EXPECT_EQ(MessageOf([&] { FList.Sort(nullptr); }), u"(no error)");
  Add(0);
  EXPECT_EQ(MessageOf([&] { FList.Sort(nullptr); }), u"CompareItems not assigned");
  EXPECT_EQ(MessageOf([&] { FList.SortDesc(nullptr, nullptr); }), u"CompareItems not assigned");
  KeyItem key = Key(1);
  EXPECT_EQ(MessageOf([&] { FList.Exists(&key, nullptr); }), u"SameItems not assigned");
  EXPECT_EQ(MessageOf([&] { FList.PItemOfBack(&key, nullptr, nullptr, nullptr); }), u"SameItems not assigned");
  EXPECT_EQ(MessageOf([&] { FList.RemoveAll(&key, nullptr); }), u"SameItems not assigned");
  // The typed empty callbacks select which overload of Iterate is called.
  EXPECT_EQ(MessageOf([&] { FList.Iterate(TIcIterateItemProc{}); }), u"IterateItems not assigned");
  EXPECT_EQ(MessageOf([&] { FList.Iterate(TIcIterateItemExFunc{}, nullptr, nullptr); }),
            u"IterateItems not assigned");
  EXPECT_EQ(Dump(), "1 0");
}

TEST_F(IcListTest, StreamRoundTrip) {
  // Halving rounds toward zero, so -3 gets the tag -1, and 2147483647 gets 1073741823.
  for (int32_t k : {5, -3, 2147483647, 0}) Add(k, k / 2);
  platform::TMemoryStream stream;
  FList.SaveToStream(&stream);
  TIcList back(FHandler.get());
  AsItem(back.InsertItemLast()) = Key(99);  // replaced by the read
  // Saving leaves the stream at its end, so it must be rewound before the list can be read back.
  stream.Seek(0, platform::SeekOrigin::Beginning);
  back.LoadFromStream(&stream);
  ASSERT_EQ(back.Count(), 4);
  std::string dump;
  for (void* item = back.PFirstItem(); item != nullptr; item = back.PNextItem(item))
    dump += std::to_string(AsItem(item).key) + ':' + std::to_string(AsItem(item).tag) + ' ';
  EXPECT_EQ(dump, "5:2 -3:-1 2147483647:1073741823 0:0 ");
}
