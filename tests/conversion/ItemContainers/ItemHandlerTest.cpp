#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>

#include "conversion/ItemContainers/IcList.h"
#include "conversion/ItemContainers/IcVector.h"
#include "conversion/ItemContainers/ItemHandler.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/conversion/ItemContainers/ItemFixtures.h"
#include "tests/support/TestSupport.h"

using namespace conversion;
using tests::AsItem;
using tests::Calls;
using tests::Key;
using tests::MakeKeyHandler;

namespace {

// A handler that tells when it is freed.
class WatchedHandler : public TIcItemHandler {
 public:
  explicit WatchedHandler(bool* freed) : FFreed(freed) { SetItemSize(8); }
  ~WatchedHandler() override { *FFreed = true; }

 private:
  bool* FFreed;
};

class WatchedObject : public TIcErrorObject {
 public:
  explicit WatchedObject(bool* freed) : FFreed(freed) {}
  ~WatchedObject() override { *FFreed = true; }

 private:
  bool* FFreed;
};

class DeferSwitch {
 public:
  explicit DeferSwitch(const char* value) {
    if (value != nullptr) setenv("ZV_NO_ICHANDLERDEFER", value, 1);
    else unsetenv("ZV_NO_ICHANDLERDEFER");
  }
  ~DeferSwitch() { unsetenv("ZV_NO_ICHANDLERDEFER"); }
};

std::u16string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EIcError& e) {
    return e.Message();
  }
  return u"(no error)";
}

}  // namespace

TEST(IcItemHandler, RefCountIsKeptNegatedAndDoesNotFreeAnUndoomedHandler) {
  bool freed = false;
  auto* handler = new WatchedHandler(&freed);
  {
    TIcList a(handler);
    TIcVector b(handler);
    EXPECT_EQ(handler->RefCount(), 0xFFFFFFFEu);
    EXPECT_TRUE(handler->InUse());
  }
  EXPECT_EQ(handler->RefCount(), 0u);
  EXPECT_FALSE(freed);
  delete handler;
  EXPECT_TRUE(freed);
}

TEST(IcItemHandler, DeferredFreeWaitsForTheLastContainer) {
  DeferSwitch unset(nullptr);
  bool freed = false;
  WatchedHandler* handler = new WatchedHandler(&freed);
  auto* list = new TIcList(handler);
  auto* second = new TIcList(handler);
  TIcItemHandler* variable = handler;
  FreeHandlerDeferred(variable);
  EXPECT_EQ(variable, nullptr);
  EXPECT_FALSE(freed);
  EXPECT_TRUE(handler->Doomed());
  delete second;
  EXPECT_FALSE(freed);
  delete list;
  EXPECT_TRUE(freed);
}

TEST(IcItemHandler, DeferredFreeOfAnUnheldHandlerOrOtherObjectIsImmediate) {
  DeferSwitch unset(nullptr);
  bool freed = false;
  TIcItemHandler* handler = new WatchedHandler(&freed);
  FreeHandlerDeferred(handler);
  EXPECT_TRUE(freed);
  EXPECT_EQ(handler, nullptr);

  bool objectFreed = false;
  TIcErrorObject* object = new WatchedObject(&objectFreed);
  FreeHandlerDeferred(object);
  EXPECT_TRUE(objectFreed);

  TIcErrorObject* empty = nullptr;
  FreeHandlerDeferred(empty);  // nothing to do
  EXPECT_EQ(empty, nullptr);
}

TEST(IcItemHandler, DeferSwitchCountsOneToSevenCharactersBeginningWithOne) {
  struct Case {
    const char* value;
    bool freedAtOnce;
  } cases[] = {{"1", true},  {"1x", true},  {"10", true},         {"1234567", true}, {"0", false},
               {"", false},  {" 1", false}, {"12345678", false}, {nullptr, false}};
  for (const Case& c : cases) {
    DeferSwitch value(c.value);
    bool freed = false;
    auto* handler = new WatchedHandler(&freed);
    handler->IncRef();  // as a container does
    TIcItemHandler* variable = handler;
    FreeHandlerDeferred(variable);
    EXPECT_EQ(freed, c.freedAtOnce) << (c.value ? c.value : "(unset)");
    if (!freed) {
      handler->DecRef();  // the last holder lets go
      EXPECT_TRUE(freed) << (c.value ? c.value : "(unset)");
    }
  }
}

TEST(IcItemHandler, ReassigningTheHeldHandlerChangesNothingEvenWhenDoomed) {
  DeferSwitch unset(nullptr);
  bool freed = false;
  WatchedHandler* handler = new WatchedHandler(&freed);
  auto* list = new TIcList(handler);
  TIcItemHandler* variable = handler;
  FreeHandlerDeferred(variable);
  list->SetItemHandler(handler);
  EXPECT_FALSE(freed);
  EXPECT_EQ(handler->RefCount(), 0xFFFFFFFFu);
  delete list;
  EXPECT_TRUE(freed);
}

TEST(IcItemHandler, SettersStoreTheirValueWhileInUse) {
  auto handler = MakeKeyHandler();
  TIcList list(handler.get());
  AsItem(list.InsertItemLast()) = Key(7);
  handler->SetOnFreeItem([](void* PItem) { Calls().freed.push_back(-AsItem(PItem).key); });
  handler->SetItemSize(sizeof(tests::KeyItem));
  list.Clear();
  EXPECT_EQ(Calls().freed, std::vector<int32_t>{-7});
}

TEST(IcItemHandler, SetItemHandlerChecks) {
  auto handler = MakeKeyHandler();
  auto other = MakeKeyHandler();
  TIcList list(handler.get());
  EXPECT_EQ(MessageOf([&] { list.SetItemHandler(nullptr); }), u"ItemHandler is nil");
  EXPECT_EQ(MessageOf([] { TIcList nothing(nullptr); }), u"ItemHandler is nil");
  // An empty container takes any handler; the old one is released.
  list.SetItemHandler(other.get());
  EXPECT_EQ(handler->RefCount(), 0u);
  EXPECT_EQ(other->RefCount(), 0xFFFFFFFFu);
  // A full one keeps its items under a handler of the same item size...
  list.InsertItemLast();
  list.SetItemHandler(handler.get());
  EXPECT_EQ(list.ItemHandler(), handler.get());
  // ...but not under one that lays items out differently.
  other->SetItemSize(64);
  EXPECT_EQ(MessageOf([&] { list.SetItemHandler(other.get()); }), u"Container not empty while assigning ItemHandler");
  EXPECT_EQ(list.ItemHandler(), handler.get());
}

TEST(IcItemHandler, PointerItemCallbacks) {
  void* a = nullptr;
  void* b = reinterpret_cast<void*>(uintptr_t{0x10});
  void* high = reinterpret_cast<void*>(~uintptr_t{0});
  InitPointerItem(&b);
  EXPECT_EQ(b, nullptr);
  b = reinterpret_cast<void*>(uintptr_t{0x10});
  CopyPointerItem(&b, &a);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(SamePointerItems(&a, &b));
  EXPECT_EQ(ComparePointerItems(&a, &b), 0);
  // Unsigned: the top address is above everything.
  EXPECT_EQ(ComparePointerItems(&high, &b), 1);
  EXPECT_EQ(ComparePointerItems(&b, &high), -1);
  EXPECT_FALSE(SamePointerItems(&high, &b));
}

TEST(IcContainer, ExistAllAndExistsAnyOnEmptyArrays) {
  auto handler = MakeKeyHandler();
  TIcList list(handler.get());
  AsItem(list.InsertItemLast()) = Key(1);
  tests::KeyItem one = Key(1), two = Key(2);
  void* none[] = {nullptr};
  std::span<void* const> empty(none, 0);
  EXPECT_TRUE(list.ExistAll(empty, tests::SameKeys));
  EXPECT_FALSE(list.ExistsAny(empty, tests::SameKeys));
  void* both[] = {&one, &two};
  EXPECT_FALSE(list.ExistAll(both, tests::SameKeys));
  EXPECT_TRUE(list.ExistsAny(both, tests::SameKeys));
}

TEST(IcContainer, StreamHeaderFieldsFollowTheSet) {
  auto handler = MakeKeyHandler();
  TIcList list(handler.get());
  AsItem(list.InsertItemLast()) = Key(5, 6);

  platform::TMemoryStream full;
  list.SaveToStream(&full);
  const uint8_t expected[] = {'I', 'C', 'L', 'C', 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0};
  ASSERT_EQ(full.Bytes().size(), sizeof expected);
  EXPECT_EQ(std::memcmp(full.Bytes().data(), expected, sizeof expected), 0);

  // An empty set writes only the body, and reads it back.
  platform::TMemoryStream bodyOnly;
  list.SaveToCustomStream(&bodyOnly, TIcStreamInfos{});
  EXPECT_EQ(bodyOnly.Bytes().size(), 12u);
  TIcList copy(handler.get());
  bodyOnly.Seek(0, platform::SeekOrigin::Beginning);
  copy.LoadFromCustomStream(&bodyOnly, TIcStreamInfos{});
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(AsItem(copy.PFirstItem()).key, 5);
  EXPECT_EQ(AsItem(copy.PFirstItem()).tag, 6);
}

TEST(IcContainer, HeaderCallbacksGetTheContainerAndExtra) {
  auto handler = MakeKeyHandler();
  handler->SetOnWriteHeader([](TIcContainer*, platform::TIcBinaryWriter& w, void* extra) {
    w.WriteInteger(*static_cast<int*>(extra));
  });
  handler->SetOnReadHeader([](TIcContainer*, platform::TIcBinaryReader& r, void* extra) {
    *static_cast<int*>(extra) = r.ReadInteger();
  });
  TIcVector vector(handler.get());
  platform::TMemoryStream stream;
  int written = 4242;
  vector.SaveToCustomStream(&stream, IcAllStreamInfos, &written);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  int read = 0;
  vector.LoadFromCustomStream(&stream, IcAllStreamInfos, &read);
  EXPECT_EQ(read, 4242);
}

TEST(IcContainer, WrongMagicAndVersionAreReadOn) {
  auto handler = MakeKeyHandler();
  TIcList list(handler.get());
  const uint8_t bytes[] = {'X', 'X', 'X', 'X', 9, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  platform::TMemoryStream stream(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
  list.LoadFromStream(&stream);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(AsItem(list.PFirstItem()).key, 3);
}

TEST(IcContainer, StreamChecksRaise) {
  auto handler = MakeKeyHandler();
  TIcList list(handler.get());
  AsItem(list.InsertItemLast()) = Key(1);
  EXPECT_EQ(MessageOf([&] { list.SaveToStream(nullptr); }), u"Stream is nil");
  EXPECT_EQ(MessageOf([&] { list.LoadFromStream(nullptr); }), u"Stream is nil");
  handler->SetOnWriteItem(nullptr);
  platform::TMemoryStream stream;
  EXPECT_EQ(MessageOf([&] { list.SaveToStream(&stream); }), u"OnWriteItem not assigned");
  handler->SetOnReadItem(nullptr);
  EXPECT_EQ(MessageOf([&] { list.LoadFromStream(&stream); }), u"OnReadItem not assigned");
  EXPECT_EQ(list.Count(), 1);  // left untouched
}

TEST(IcContainer, TruncatedStreamRaisesTheStreamError) {
  auto handler = MakeKeyHandler();
  TIcVector vector(handler.get());
  const uint8_t bytes[] = {'I', 'C', 'V', 'C', 1, 0, 0, 0, 0x40, 0x42, 0x0F, 0, 1, 0, 0, 0};  // a million items, half of one
  platform::TMemoryStream stream(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
  EXPECT_THROW(vector.LoadFromStream(&stream), platform::EStreamError);
}

TEST(IcContainer, FileRoundTripAndMissingFile) {
  tests::TempDir dir;
  auto handler = MakeKeyHandler();
  TIcVector vector(handler.get());
  for (int i = 0; i < 5; ++i) AsItem(vector.InsertItemLast()) = Key(i * 3, i);
  platform::String name = platform::Utf8ToString((dir / "v.bin").string());
  vector.SaveToFile(name);
  vector.SaveToFile(name);  // replaces
  TIcVector back(handler.get());
  back.LoadFromFile(name);
  ASSERT_EQ(back.Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AsItem(back.PItemAt(i)).key, i * 3);
  EXPECT_THROW(back.LoadFromFile(platform::Utf8ToString((dir / "missing.bin").string())), platform::EInOutError);
  EXPECT_EQ(back.Count(), 5);
}
