/*
 * Checks TIcVector, a container that keeps its items side by side in one growing buffer. Fill
 * loads the fixture's vector and resets the shared call log; a test then changes the vector and
 * compares the keys from Dump, or the log of init and free callbacks, with what it expects. Errors
 * are compared as text through MessageOf, often followed by another Dump to show that the failed
 * call changed nothing. Two tests need no fixture: one for the capacity steps and one for raw
 * items of an odd size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
using tests::KeyItem;

namespace {

// The vector is constructed from the handler's pointer, so FHandler has to be declared first; it
// is then also destroyed last.
class IcVectorTest : public ::testing::Test {
 protected:
  std::unique_ptr<TIcItemHandler> FHandler = tests::MakeKeyHandler();
  TIcVector FVector{FHandler.get()};

  // Tags number the items from 0, so they record the original index even where keys repeat. The
  // log is reset last, which also drops the frees caused by Clear.
  void Fill(std::initializer_list<int32_t> keys) {
    FVector.Clear();
    int32_t tag = 0;
    for (int32_t k : keys) AsItem(FVector.InsertItemLast()) = Key(k, tag++);
    Calls() = tests::CallLog{};
  }
  std::string Dump() const {
    std::string text;
    for (int32_t i = 0; i < FVector.Count(); ++i) {
      if (!text.empty()) text += ' ';
      text += std::to_string(AsItem(FVector.PItemAt(i)).key);
    }
    return text;
  }
};

// Any exception other than EIcError passes through and fails the test; the fallback text stands
// for a call that raised nothing.
std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIcError& e) {
    return e.Message();
  }
  return u"(no error)";
}

}  // namespace

// Above 8 the capacity rounds up to a multiple of a quarter of the power of two below: 17 lies
// above 16, the step is 4, giving 20; 65 lies above 64, the step is 16, giving 80. Exact powers
// stay as they are. The last row shows that a count just above 2^30 still yields a positive
// int32_t, where doubling would overflow.
TEST(IcVectorCapacity, Steps) {
  struct Case {
    int32_t count, capacity;
  } cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 4},   {4, 4},   {5, 6},   {7, 8},    {9, 10},   {15, 16},
               {16, 16}, {17, 20}, {21, 24}, {33, 40}, {64, 64}, {65, 80}, {81, 96},  {129, 160}, {1000, 1024},
               {0x40000001, 0x50000000}};
  for (const Case& c : cases) EXPECT_EQ(TIcVector::CapacityFor(c.count), c.capacity) << c.count;
}

TEST_F(IcVectorTest, GrowingAndShrinkingKeepsTheItems) {
  // Crosses many capacity steps both ways; the sanitizer build catches any write
  // beyond the buffer.
  for (int32_t i = 0; i < 300; ++i) AsItem(FVector.InsertItemAt(i / 2)) = Key(i);
  // Inserting at i / 2 hits the middle, so nearly each insertion has to shift the items behind it.
  EXPECT_EQ(FVector.Count(), 300);
  std::vector<int32_t> keys;
  for (int32_t i = 0; i < 300; ++i) keys.push_back(AsItem(FVector.PItemAt(i)).key);
  // The keys were 0 to 299, so after sorting, position i must hold i. A lost, doubled or
  // overwritten item breaks that match.
  std::vector<int32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(sorted[i], i);
  while (FVector.Count() > 1) FVector.DeleteAt(FVector.Count() / 3);
  // Removing the final item also releases the buffer, so Vector returns null instead of an empty
  // block.
  FVector.DeleteFirst();
  EXPECT_EQ(FVector.Vector(), nullptr);
  EXPECT_EQ(Calls().freed.size(), 300u);
}

TEST_F(IcVectorTest, InsertionPlaces) {
  AsItem(FVector.InsertItemAt(0)) = Key(2);
  // An insertion index equal to the count is valid and appends; one more would be out of bounds.
  AsItem(FVector.InsertItemAt(FVector.Count())) = Key(4);
  AsItem(FVector.InsertItemAt(1)) = Key(3);
  AsItem(FVector.InsertItemFirst()) = Key(1);
  AsItem(FVector.InsertItemLast()) = Key(5);
  EXPECT_EQ(Dump(), "1 2 3 4 5");
  EXPECT_EQ(Calls().inits, 5);
  // NoInit insertions leave the init count at 5 but still add items, so the vector holds eight and
  // the last one has index 7.
  FVector.InsertItemAtNoInit(0);
  FVector.InsertItemFirstNoInit();
  FVector.InsertItemLastNoInit();
  EXPECT_EQ(Calls().inits, 5);
  EXPECT_EQ(FVector.PFirstItem(), FVector.Vector());
  EXPECT_EQ(FVector.PLastItem(), FVector.PItemAt(7));
}

TEST_F(IcVectorTest, CountSetterInitialisesAndFreesInOrder) {
  Fill({10, 11, 12, 13, 14});
  // Every dropped item is freed, the last first.
  FVector.SetCount(2);
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{14, 13, 12}));
  // Growing from 2 to 4 initialises just the two new items; key -1 is what the init callback
  // leaves in them. Setting the same count again does nothing.
  FVector.SetCount(4);
  EXPECT_EQ(Calls().inits, 2);
  EXPECT_EQ(AsItem(FVector.PItemAt(2)).key, -1);
  EXPECT_EQ(AsItem(FVector.PItemAt(3)).key, -1);
  FVector.SetCount(4);
  EXPECT_EQ(Calls().inits, 2);
  // A negative count is rejected before anything changes.
  EXPECT_EQ(MessageOf([&] { FVector.SetCount(-1); }), u"List index out of bounds (-1)");
  EXPECT_EQ(FVector.Count(), 4);
}

TEST_F(IcVectorTest, DeleteByPointer) {
  Fill({1, 2, 3});
  FVector.Delete(FVector.PItemAt(1));
  EXPECT_EQ(Dump(), "1 3");
  // A byte pointer allows addresses that are not item starts. Of the four cases one is a byte
  // inside the first item, one is just past the two remaining items, one is an item's width before
  // the buffer, and one is null.
  auto* start = static_cast<uint8_t*>(FVector.Vector());
  EXPECT_EQ(MessageOf([&] { FVector.Delete(start + 1); }), u"Invalid Item pointer");
  EXPECT_EQ(MessageOf([&] { FVector.Delete(start + 2 * sizeof(KeyItem)); }), u"Invalid Item pointer");
  EXPECT_EQ(MessageOf([&] { FVector.Delete(start - sizeof(KeyItem)); }), u"Invalid Item pointer");
  EXPECT_EQ(MessageOf([&] { FVector.Delete(nullptr); }), u"Invalid Item pointer");
  EXPECT_EQ(Dump(), "1 3");
  // Only the valid deletion reached the free callback.
  EXPECT_EQ(Calls().freed, std::vector<int32_t>{2});
}

TEST_F(IcVectorTest, BinarySearchTable) {
  struct Case {
    int32_t key;
    // On a miss, index is the place where the key would have to be inserted to keep the order: 25
    // in 10 20 30 gives 2, in 30 20 10 it gives 1. A key beyond the end yields the count, 3.
    bool found;
    int32_t index;
  } ascending[] = {{25, false, 2}, {5, false, 0}, {35, false, 3}, {10, true, 0}, {20, true, 1}, {30, true, 2}},
    descending[] = {{25, false, 1}, {5, false, 3}, {35, false, 0}, {30, true, 0}, {10, true, 2}};
  Fill({10, 20, 30});
  for (const Case& c : ascending) {
    KeyItem key = Key(c.key);
    // -7 is no possible result, so an index the call failed to set would show up.
    int32_t index = -7;
    EXPECT_EQ(FVector.Find(&key, tests::CompareKeys, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  Fill({30, 20, 10});
  for (const Case& c : descending) {
    KeyItem key = Key(c.key);
    int32_t index = -7;
    EXPECT_EQ(FVector.FindDesc(&key, tests::CompareKeys, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
    // FindDesc already reverses the order itself, so the comparison is passed 1 and must not be
    // flipped as well.
    int flip = 1;
    EXPECT_EQ(FVector.FindDesc(&key, tests::CompareKeysEx, index, &flip), c.found) << c.key;
  }
  FVector.Clear();
  KeyItem key = Key(1);
  int32_t index = -7;
  EXPECT_FALSE(FVector.Find(&key, tests::CompareKeys, index));
  // In an empty vector the insertion place is 0.
  EXPECT_EQ(index, 0);
}

TEST_F(IcVectorTest, SearchesWithStartIndex) {
  Fill({1, 2, 1, 3});
  KeyItem one = Key(1);
  EXPECT_EQ(FVector.IndexOf(&one, tests::SameKeys), 0);
  // The search includes the start index and goes to the end: from 1 it skips the match at 0 and
  // finds the one at 2.
  EXPECT_EQ(FVector.IndexOf(&one, tests::SameKeysEx, 1, nullptr), 2);
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeys), 2);
  // For backward searches -1 means "start at the last item". From index 1 only items 1 and 0 are
  // looked at, so the match at 2 is not seen.
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeysEx, -1, nullptr), 2);
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeysEx, 1, nullptr), 0);
  EXPECT_EQ(FVector.PItemOf(&one, tests::SameKeysEx, 1, nullptr), FVector.PItemAt(2));
  EXPECT_EQ(FVector.PItemOfBack(&one, tests::SameKeys), FVector.PItemAt(2));
  // At or past the end nothing is found; forward starts below 0 fail.
  EXPECT_FALSE(FVector.Exists(&one, tests::SameKeysEx, 4, nullptr));
  // Starting at the count visits no item, so the callback that would stop the walk is not called
  // and Iterate reports completion.
  EXPECT_TRUE(FVector.Iterate([](void*, void*) { return false; }, 4, nullptr));
  EXPECT_EQ(MessageOf([&] { FVector.IndexOf(&one, tests::SameKeysEx, -1, nullptr); }),
            u"List index out of bounds (-1)");
  // Backward starts below -1 find nothing; past the last item they fail.
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeysEx, -5, nullptr), -1);
  EXPECT_EQ(MessageOf([&] { FVector.IndexOfBack(&one, tests::SameKeysEx, 4, nullptr); }),
            u"List index out of bounds (4)");
  void* keys[] = {&one};
  // From index 2 the items are 1 and 3, so the key is found; from index 3 only 3 is left.
  EXPECT_TRUE(FVector.ExistAll(keys, tests::SameKeysEx, 2, nullptr));
  EXPECT_FALSE(FVector.ExistsAny(keys, tests::SameKeysEx, 3, nullptr));

  FVector.Clear();
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeysEx, -1, nullptr), -1);
  // Start 0 is past the last item of an empty vector, yet it gives -1 here and no error.
  EXPECT_EQ(FVector.IndexOfBack(&one, tests::SameKeysEx, 0, nullptr), -1);
  EXPECT_FALSE(FVector.Exists(&one, tests::SameKeysEx, 0, nullptr));
}

TEST_F(IcVectorTest, RemoveAllFreesUpAndRemoveAllBackDown) {
  KeyItem x = Key(7);
  Fill({1, 7, 7, 2, 7, 3});
  FVector.RemoveAll(&x, tests::SameKeys);
  EXPECT_EQ(Dump(), "1 2 3");
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{7, 7, 7}));

  Fill({1, 7, 7, 2, 7, 3});
  std::vector<int32_t> tags;
  // The three keys are equal and cannot show an order, so from here on the callback logs tags. The
  // tags 4, 2, 1 are the old indexes of the 7s, freed from the back. The replaced callback stays
  // in force for the rest of the test.
  FHandler->SetOnFreeItem([](void* PItem) { Calls().freed.push_back(AsItem(PItem).tag); });
  FVector.RemoveAllBack(&x, tests::SameKeys);
  EXPECT_EQ(Dump(), "1 2 3");
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{4, 2, 1}));

  // Ranges: forward from index 2, backward from index 3.
  Fill({7, 1, 7, 7, 2, 7});
  // Starting at index 3 removes the 7s at 3 and 5 and leaves those at 0 and 2.
  FVector.RemoveAll(&x, tests::SameKeysEx, 3, nullptr);
  EXPECT_EQ(Dump(), "7 1 7 2");
  Fill({7, 1, 7, 7, 2, 7});
  // Going down from index 3 removes the 7s at 3, 2 and 0; the one at 5 lies behind the start and
  // stays.
  FVector.RemoveAllBack(&x, tests::SameKeysEx, 3, nullptr);
  EXPECT_EQ(Dump(), "1 2 7");
  EXPECT_EQ(Calls().freed, (std::vector<int32_t>{3, 2, 0}));
  Fill({7, 7});
  FVector.RemoveAll(&x, tests::SameKeys);
  EXPECT_TRUE(FVector.IsEmpty());
  // Removing the last match releases the buffer too.
  EXPECT_EQ(FVector.Vector(), nullptr);
}

TEST_F(IcVectorTest, QuickSortOrdersEveryShape) {
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::vector<std::vector<int32_t>> shapes = {{}, {1}, {2, 1}, {3, 3, 3, 3, 3}, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::vector<int32_t> big(2000);
  // 2000 keys with only 100 possible values give many duplicates, which together with empty,
  // single, equal, sorted and reversed input covers the cases that trouble a quicksort.
  for (int32_t& k : big) k = static_cast<int32_t>(random() % 100);
  shapes.push_back(big);
  std::vector<int32_t> descending(1000);
  for (int32_t i = 0; i < 1000; ++i) descending[i] = 1000 - i;
  shapes.push_back(descending);
  for (const auto& keys : shapes) {
    for (int direction : {1, -1}) {
      FVector.Clear();
      for (int32_t k : keys) AsItem(FVector.InsertItemLast()) = Key(k);
      if (direction == 1) FVector.Sort(tests::CompareKeys);
      else FVector.SortDesc(tests::CompareKeys);
      std::vector<int32_t> expected = keys;
      std::sort(expected.begin(), expected.end());
      if (direction == -1) std::reverse(expected.begin(), expected.end());
      // Only keys are compared, so the order of equal items is left open; unlike the tree's sort,
      // this one is not checked for stability.
      std::vector<int32_t> got;
      for (int32_t i = 0; i < FVector.Count(); ++i) got.push_back(AsItem(FVector.PItemAt(i)).key);
      EXPECT_EQ(got, expected) << keys.size() << " items, direction " << direction;
    }
  }
  Fill({3, 1, 2});
  int flip = -1;
  // The comparison multiplies in the user data -1, so an ascending Sort ends up descending.
  FVector.Sort(tests::CompareKeysEx, &flip);
  EXPECT_EQ(Dump(), "3 2 1");
}

// Seven bytes is not a multiple of a machine word, so code that moves items in larger blocks must
// also handle the remainder. Each item is filled with one letter, which makes a misplaced byte
// visible.
TEST(IcVectorBytes, ExchangeAndMoveWithOddItemSize) {
  TIcItemHandler handler;
  handler.SetItemSize(7);
  TIcVector vector(&handler);
  for (uint8_t i = 0; i < 4; ++i) std::memset(vector.InsertItemLast(), 'a' + i, 7);
  // Reads the buffer as one run of count times 7 bytes, so it also confirms that items follow each
  // other without padding.
  auto text = [&] {
    return std::string(static_cast<const char*>(vector.Vector()), static_cast<size_t>(vector.Count()) * 7);
  };
  vector.Exchange(0, 3);
  EXPECT_EQ(text(), "ddddddd" "bbbbbbb" "ccccccc" "aaaaaaa");
  // The second index is where the item ends up after the move: d leaves 0, b and c shift down, and
  // d stands at 2.
  vector.Move(0, 2);
  EXPECT_EQ(text(), "bbbbbbb" "ccccccc" "ddddddd" "aaaaaaa");
  vector.Move(3, 0);
  EXPECT_EQ(text(), "aaaaaaa" "bbbbbbb" "ccccccc" "ddddddd");
  // Equal indexes must leave the bytes untouched.
  vector.Move(1, 1);
  vector.Exchange(2, 2);
  EXPECT_EQ(text(), "aaaaaaa" "bbbbbbb" "ccccccc" "ddddddd");
}

TEST_F(IcVectorTest, EnumeratorStaysOnTheLastItem) {
  Fill({1, 2});
  auto enumerator = FVector.GetEnumerator();
  std::vector<int32_t> seen;
  while (enumerator->MoveNext()) seen.push_back(AsItem(enumerator->Current()).key);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
  // Further calls past the end keep returning false, and Current stays on the last item, whereas
  // the tree's enumerator gives null there.
  EXPECT_FALSE(enumerator->MoveNext());
  EXPECT_EQ(enumerator->Current(), FVector.PItemAt(1));
}

TEST_F(IcVectorTest, CopyingAndAppending) {
  Fill({1, 2, 3});
  // Source and target are the same object, so the vector grows while it is being read. The three
  // original items must be copied once each, even if growing moves the buffer.
  FVector.AppendIcVector(&FVector);
  EXPECT_EQ(Dump(), "1 2 3 1 2 3");

  TIcVector empty(FHandler.get());
  FVector.AssignIcVector(&empty);
  EXPECT_TRUE(FVector.IsEmpty());
  // The append freed nothing, so the six entries come from replacing the content with an empty
  // vector.
  EXPECT_EQ(Calls().freed.size(), 6u);

  TIcList list(FHandler.get());
  for (int32_t k : {4, 5, 6}) AsItem(list.InsertItemLast()) = Key(k);
  Fill({9});
  FVector.Assign(&list);
  EXPECT_EQ(Dump(), "4 5 6");
  EXPECT_TRUE(Calls().freed.empty());  // the kept item is overwritten, not freed

  TIcTree tree(FHandler.get());
  void* top = tree.InsertItemLast();
  AsItem(top) = Key(7);
  AsItem(tree.InsertItemChildLast(top)) = Key(8);
  // A tree is flattened in pre-order, so the parent 7 comes before its child 8.
  FVector.Assign(&tree);
  EXPECT_EQ(Dump(), "7 8");
  // Three items shrink to two: 4 and 5 are overwritten in place, and only the surplus 6 is freed.
  EXPECT_EQ(Calls().freed, std::vector<int32_t>{6});

  // A null source counts as empty and clears the vector.
  FVector.AssignIcList(nullptr);
  EXPECT_TRUE(FVector.IsEmpty());
}

TEST_F(IcVectorTest, FailedChecksRaiseInsteadOfReachingMemory) {
  Fill({1, 2, 3});
  EXPECT_EQ(MessageOf([&] { FVector.PItemAt(3); }), u"List index out of bounds (3)");
  EXPECT_EQ(MessageOf([&] { FVector.PItemAt(-1); }), u"List index out of bounds (-1)");
  EXPECT_EQ(MessageOf([&] { FVector.InsertItemAt(4); }), u"List index out of bounds (4)");
  EXPECT_EQ(MessageOf([&] { FVector.DeleteAtNoFree(3); }), u"List index out of bounds (3)");
  // Both indexes are invalid and the message tells which is checked first: the first argument for
  // Exchange, the target for Move.
  EXPECT_EQ(MessageOf([&] { FVector.Exchange(5, 9); }), u"List index out of bounds (5)");
  EXPECT_EQ(MessageOf([&] { FVector.Move(7, 8); }), u"List index out of bounds (8)");
  KeyItem key = Key(1);
  int32_t index;
  EXPECT_EQ(MessageOf([&] { FVector.Find(&key, nullptr, index); }), u"CompareItems not assigned");
  EXPECT_EQ(MessageOf([&] { FVector.Sort(nullptr); }), u"CompareItems not assigned");
  EXPECT_EQ(MessageOf([&] { FVector.IndexOf(&key, nullptr); }), u"SameItems not assigned");
  EXPECT_EQ(MessageOf([&] { FVector.Iterate(TIcIterateItemProc{}); }), u"IterateItems not assigned");
  // None of the failed calls above altered the items.
  EXPECT_EQ(Dump(), "1 2 3");

  auto narrow = tests::MakeNarrowHandler();
  TIcVector other(narrow.get());
  other.InsertItemLast();
  EXPECT_EQ(MessageOf([&] { FVector.AppendIcVector(&other); }), u"Itemhandlers do not match");
  EXPECT_EQ(MessageOf([&] { FVector.AssignIcVector(&other); }), u"Itemhandlers do not match");
  EXPECT_EQ(Dump(), "1 2 3");

  FHandler->SetOnCopyItem(nullptr);
  // The missing copy callback is noticed before the vector grows, so no half-filled items are left
  // behind.
  EXPECT_EQ(MessageOf([&] { FVector.AppendIcVector(&FVector); }), u"OnCopyItems not assigned");
  EXPECT_EQ(Dump(), "1 2 3");

  FVector.Clear();
  // On an empty vector the accessors differ: PFirstItem returns null, PLastItem raises an index
  // error and DeleteLast has a message of its own.
  EXPECT_EQ(FVector.PFirstItem(), nullptr);
  EXPECT_EQ(MessageOf([&] { FVector.PLastItem(); }), u"List index out of bounds (0)");
  EXPECT_EQ(MessageOf([&] { FVector.DeleteLast(); }), u"Container is empty");
  EXPECT_EQ(MessageOf([&] { FVector.Sort(nullptr); }), u"(no error)");  // nothing to sort
}

TEST_F(IcVectorTest, StreamRoundTrip) {
  Fill({3, 1, 4, 1, 5});
  platform::TMemoryStream stream;
  FVector.SaveToStream(&stream);
  TIcVector back(FHandler.get());
  stream.Seek(0, platform::SeekOrigin::Beginning);
  back.LoadFromStream(&stream);
  ASSERT_EQ(back.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(AsItem(back.PItemAt(i)).key, AsItem(FVector.PItemAt(i)).key);
    // Fill set each tag to its index, so this proves that the second field survives too and that
    // the two equal keys were not swapped.
    EXPECT_EQ(AsItem(back.PItemAt(i)).tag, i);
  }
  // The first four bytes differ from the tree's ICTC, so the two stream formats can be told apart.
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().begin() + 4), "ICVC");
}
