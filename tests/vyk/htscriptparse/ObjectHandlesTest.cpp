// Object values hold handles into the table of live objects: never an address, never an
// integer a script made, never an object that was let go.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

TEST(ObjectHandles, AnObjectValueHoldsAHandleNotTheAddress) {
  TObject obj;
  const Variant v = HtVarFromObject(&obj);
  EXPECT_EQ(v.VType(), kScriptObjectType);
  EXPECT_NE(v.Payload(), reinterpret_cast<uintptr_t>(&obj));
  EXPECT_EQ(HtVarToObject(v), &obj);
  EXPECT_EQ(HtVarFromObject(&obj).Payload(), v.Payload());
  EXPECT_EQ(HtVarFromObject(nullptr).Payload(), 0u);
  HtForgetObject(&obj);
}

TEST(ObjectHandles, NoIntegerBecomesAnObject) {
  TObject obj;
  const uint64_t handle = HtObjectHandle(&obj);
  const Variant asAddress(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&obj)));
  const Variant asHandle(static_cast<int64_t>(handle));
  const Variant asInteger(static_cast<int32_t>(handle));
  for (const Variant* v : {&asAddress, &asHandle, &asInteger}) {
    EXPECT_EQ(ExceptionMessage([&] { HtVarToObject(*v); }), "Object instance expected");
    EXPECT_EQ(ExceptionMessage([&] { HtVarToObjectOrNil(*v); }), "Object instance expected");
  }
  // A code-22 value with a number nobody was given names nothing.
  EXPECT_EQ(HtVarToObjectOrNil(Variant::FromRaw(kScriptObjectType, handle + 1)), nullptr);
  EXPECT_EQ(ExceptionMessage([&] { HtVarToObject(Variant::FromRaw(kScriptObjectType, handle + 1)); }), "Object is nul");
  HtForgetObject(&obj);
}

TEST(ObjectHandles, AForgottenObjectAnswersToNoHandleAndItsSlotDoesNotRevive) {
  const int64_t before = HtLiveObjectCount();
  auto* first = new TObject;
  const Variant old = HtVarFromObject(first);
  EXPECT_EQ(HtLiveObjectCount(), before + 1);
  HtForgetObject(first);
  delete first;
  EXPECT_EQ(HtLiveObjectCount(), before);
  EXPECT_EQ(HtVarToObjectOrNil(old), nullptr);
  EXPECT_EQ(ExceptionMessage([&] { HtVarToObject(old); }), "Object is nul");
  // The next object may take the same slot; the old handle still names nothing.
  TObject second;
  const Variant fresh = HtVarFromObject(&second);
  EXPECT_NE(fresh.Payload(), old.Payload());
  EXPECT_EQ(HtVarToObjectOrNil(old), nullptr);
  EXPECT_EQ(HtVarToObject(fresh), &second);
  HtForgetObject(&second);
  HtForgetObject(nullptr);
}

TEST(ObjectHandles, EmptyAndNullAreNoObjectButNoError) {
  EXPECT_EQ(HtVarToObjectOrNil(Variant()), nullptr);
  EXPECT_EQ(HtVarToObjectOrNil(Variant::Null()), nullptr);
  EXPECT_EQ(ExceptionMessage([] { HtVarToObject(Variant()); }), "Object instance expected");
  EXPECT_EQ(ExceptionMessage([] { HtVarToObject(HtVarFromObject(nullptr)); }), "Object is nul");
}

TEST(ObjectHandles, AssignedObjects) {
  TObject obj;
  EXPECT_TRUE(HtVarIsAssignedObject(HtVarFromObject(&obj)));
  EXPECT_FALSE(HtVarIsAssignedObject(HtVarFromObject(nullptr)));
  EXPECT_FALSE(HtVarIsAssignedObject(Variant()));
  EXPECT_FALSE(HtVarIsAssignedObject(Variant(int32_t{0})));
  EXPECT_FALSE(HtVarIsAssignedObject(Variant(u"")));
  EXPECT_EQ(ExceptionMessage([] { HtVarIsAssignedObject(Variant(int32_t{5})); }), "Variant is not of object type");
  EXPECT_EQ(ExceptionMessage([] { HtVarIsAssignedObject(Variant::Null()); }), "Variant is not of object type");
  EXPECT_EQ(ExceptionMessage([] { HtVarIsAssignedObject(Variant(u"x")); }), "Variant is not of object type");
  HtForgetObject(&obj);
  EXPECT_FALSE(HtVarIsAssignedObject(HtVarFromObject(nullptr)));
}

TEST(ObjectHandles, ThreadsShareOneTable) {
  std::vector<TObject> objects(64);
  std::vector<uint64_t> handles[2];
  auto work = [&](int which) {
    for (int round = 0; round < 50; ++round)
      for (TObject& o : objects) handles[which].push_back(HtObjectHandle(&o));
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(handles[0], handles[1]);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(HtObjectOfHandle(handles[0][i]), &objects[i]);
  for (TObject& o : objects) HtForgetObject(&o);
}

}  // namespace
}  // namespace vyk::tests
