// Script variables: names and their hashes, storing by declared type, hooks, objects
// and owned record wrappers, the type-code names and the run stack's temporaries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Errors.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// The lookup ignores case because the hash is taken from the lower-case name, while Name keeps the
// spelling it was added with. Both values of GetVariable's second argument find the same entry.
TEST(ScriptVariables, NamesAreFoundWithoutRegardToCaseAndKeepTheirSpelling) {
  TExVariables vars(nullptr);
  TExVariable* count = vars.AddLocalVariable(u"Count", 3);
  EXPECT_EQ(vars.GetVariable(u"COUNT", false), count);
  EXPECT_EQ(vars.GetVariable(u"COUNT", true), count);
  EXPECT_EQ(count->Name, u"Count");
  EXPECT_EQ(count->NameHash, HtStrCRC32(u"count"));
  // Beyond ASCII too, by the root locale.
  TExVariable* wide = vars.AddLocalVariable(u"\u00C4rger", 0);
  EXPECT_EQ(vars.GetVariable(u"\u00E4RGER", false), wide);
  EXPECT_EQ(vars.GetVariable(u"missing", false), nullptr);
  EXPECT_EQ(vars.Count(), 2);
}

// Adding does not look for an existing name. The search by name answers the earlier entry, so the
// later one is reached here by its index, 1.
TEST(ScriptVariables, AddingTheSameNameTwiceGivesTwoEntriesAndTheFirstIsFound) {
  TExVariables vars(nullptr);
  TExVariable* first = vars.AddLocalVariable(u"x", 3);
  TExVariable* second = vars.AddLocalVariable(u"X", 5);
  EXPECT_NE(first, second);
  EXPECT_EQ(vars.Count(), 2);
  EXPECT_EQ(vars.GetVariable(u"x", false), first);
  EXPECT_EQ(vars.GetVar(1), second);
  // Valid indexes run from 0 to Count() - 1, so with two entries 2 is already outside. Negative
  // indexes are refused too.
  EXPECT_EQ(ExceptionMessage([&] { vars.GetVar(2); }), "Variable index out of bound");
  EXPECT_THROW(vars.GetVar(-1), ERangeError);
}

// A full list grows by half its capacity, but by no less than four: 4 + 4 = 8, 8 + 4 = 12, 12 + 6
// = 18, 18 + 9 = 27, which is enough for the twenty entries.
TEST(ScriptVariables, TheListGrowsByHalfAtLeastFour) {
  TExVariables vars(nullptr);
  std::vector<int32_t> capacities;
  for (int i = 0; i < 20; ++i) {
    vars.AddLocalVariable(u"v", 0);
    // Notes a capacity when it differs from the last one noted, so the vector holds the growth
    // steps and not twenty readings.
    if (capacities.empty() || capacities.back() != vars.Capacity()) capacities.push_back(vars.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 18, 27}));
}

// One assignment: Assigned goes into a variable declared with DataType, StoredType is the variant
// type it must then have, and Check looks at the raw content without converting it.
struct TStoreCase {
  int32_t DataType;
  Variant Assigned;
  TVarType StoredType;
  std::function<bool(const Variant&)> Check;
  const char* What;
};

TEST(ScriptVariables, TheValueSetterStoresByTheDeclaredType) {
  const float single = 0.1f;
  // Whole numbers too large for the declared type wrap round instead of failing: 70000 - 65536 =
  // 4464 as SmallInt, 200 - 256 = -56 as ShortInt, 300 - 256 = 44 as Byte, and -1 becomes 65535 as
  // Word. Currency is held as an integer of ten-thousandths, so 1.23456 is 12345.6 of them and
  // rounds to 12346.
  const TStoreCase kCases[] = {
      {0, Variant(u"x"), varUString, [](const Variant& v) { return v.RawText() == u"x"; }, "no type: unchanged"},
      {12, Variant(int64_t{7}), varInt64, [](const Variant& v) { return v.RawInt() == 7; }, "Variant: unchanged"},
      {2, Variant(int32_t{70000}), varSmallint, [](const Variant& v) { return v.RawInt() == 4464; }, "SmallInt"},
      {3, Variant(u"12"), varInteger, [](const Variant& v) { return v.RawInt() == 12; }, "Integer from text"},
      {4, Variant(0.1), varDouble,
       [single](const Variant& v) { return v.RawDouble() == static_cast<double>(single) && v.RawDouble() != 0.1; },
       "Single: the double nearest single-precision 0.1"},
      {5, Variant(int32_t{3}), varDouble, [](const Variant& v) { return v.RawDouble() == 3.0; }, "Double"},
      {6, Variant(1.23456), varCurrency, [](const Variant& v) { return v.RawInt() == 12346; }, "Currency"},
      {7, Variant(int32_t{2}), varDate, [](const Variant& v) { return v.RawDouble() == 2.0; }, "Date"},
      {8, Variant(int32_t{5}), varUString, [](const Variant& v) { return v.RawText() == u"5"; }, "OLE string"},
      {11, Variant(u"true"), varBoolean, [](const Variant& v) { return v.RawBool(); }, "Boolean"},
      {16, Variant(int32_t{200}), varShortInt, [](const Variant& v) { return v.RawInt() == -56; }, "ShortInt 200"},
      {17, Variant(int32_t{300}), varByte, [](const Variant& v) { return v.RawInt() == 44; }, "Byte 300"},
      {18, Variant(int32_t{-1}), varWord, [](const Variant& v) { return v.RawInt() == 65535; }, "Word"},
      {19, Variant(int32_t{-1}), varLongWord, [](const Variant& v) { return v.RawInt() == 4294967295; }, "LongWord"},
      {20, Variant(u"4294967296"), varInt64, [](const Variant& v) { return v.RawInt() == 4294967296; }, "Int64"},
      {21, Variant(int32_t{-1}), varUInt64,
       [](const Variant& v) { return static_cast<uint64_t>(v.RawInt()) == ~uint64_t{0}; }, "UInt64"},
      {256, Variant(u"caf\u00E9"), varString, [](const Variant& v) { return v.RawAnsi() == "caf\xE9"; }, "8-bit"},
      {256, Variant::Null(), varUString, [](const Variant& v) { return v.RawText().empty(); },
       "8-bit given Null: an empty UTF-16 string"},
      {258, Variant(), varUString, [](const Variant& v) { return v.RawText().empty(); }, "string given Empty"},
      {258, Variant(2.5), varUString, [](const Variant& v) { return v.RawText() == u"2.5"; }, "string"},
  };
  for (const TStoreCase& c : kCases) {
    TExVariable v(u"v", c.DataType);
    v.SetValue(c.Assigned);
    EXPECT_EQ(v.FValue.VType(), c.StoredType) << c.What;
    EXPECT_TRUE(c.Check(v.FValue)) << c.What;
  }
}

// SetValue converts before it stores, so a conversion that throws leaves the earlier 5 in place.
// Null is refused for an Integer, although a string variable takes it as empty text.
TEST(ScriptVariables, AFailedConversionKeepsTheOldValue) {
  TExVariable v(u"n", 3);
  v.SetValue(Variant(int32_t{5}));
  EXPECT_THROW(v.SetValue(Variant(u"abc")), EVariantTypeCastError);
  EXPECT_EQ(v.FValue.RawInt(), 5);
  EXPECT_THROW(v.SetValue(Variant::Null()), EVariantTypeCastError);
  EXPECT_EQ(v.FValue.RawInt(), 5);
}

// The two string types get a typed empty value as soon as they are added, while an Integer
// variable stays Empty until something is assigned.
TEST(ScriptVariables, StringVariablesStartEmpty) {
  TExVariables vars(nullptr);
  EXPECT_EQ(vars.AddLocalVariable(u"s", 258)->FValue.VType(), varUString);
  EXPECT_EQ(vars.AddLocalVariable(u"a", 256)->FValue.VType(), varString);
  EXPECT_TRUE(vars.AddLocalVariable(u"i", 3)->FValue.IsEmpty());
}

// The order matters on both sides. A write stores first and then calls the set hook, which
// therefore sees the new 1. A read calls the get hook first and then answers FValue, so the 42
// placed there by the hook is what the reader gets.
TEST(ScriptVariables, HooksOfGlobalsRunAroundReadsAndWrites) {
  THtScriptParser parser(u"");
  std::vector<std::string> calls;
  parser.SetOnGetVar([&](TExVariable* v) {
    calls.push_back("get " + StringToUtf8(v->Name));
    // The hook writes FValue directly. Going through SetValue would call the set hook and add
    // another entry to calls.
    v->FValue = Variant(int32_t{42});
  });
  parser.SetOnSetVar([&](TExVariable* v) { calls.push_back("set " + StringToUtf8(VarToString(v->FValue))); });
  // Set after the variable exists: the variable reaches the parser's current hook.
  TExVariable* g = parser.Vars->AddVariable(u"g");
  g->SetValue(Variant(int32_t{1}));
  EXPECT_EQ(VarToInteger(g->Value()), 42);
  Variant read;
  // ReadValue fills a variant supplied by the caller and must call the get hook just as Value()
  // does, hence the second "get g".
  g->ReadValue(read);
  EXPECT_EQ(VarToInteger(read), 42);
  EXPECT_EQ(calls, (std::vector<std::string>{"set 1", "get g", "get g"}));
}

TEST(ScriptVariables, LocalsAndTemporariesCallNoHook) {
  THtScriptParser parser(u"");
  int calls = 0;
  parser.SetOnGetVar([&](TExVariable*) { ++calls; });
  parser.SetOnSetVar([&](TExVariable*) { ++calls; });
  // Both hooks are already set when the local is added, so its silence comes from being local and
  // not from a missing hook.
  TExVariable* local = parser.Vars->AddLocalVariable(u"l", 0);
  local->SetValue(Variant(int32_t{1}));
  local->Value();
  TExVariable temp(u"", 0, true);
  // The temporary is pointed at the parser's hooks by hand. With hooks in reach, it must be its
  // being temporary that keeps SetValue and Value from calling them.
  temp.fOnGetVar = &parser.fOnGetVar;
  temp.fOnSetVar = &parser.fOnSetVar;
  temp.SetValue(Variant(int32_t{1}));
  temp.Value();
  EXPECT_EQ(calls, 0);
  // NotifySet calls the set hook, for a temporary too.
  temp.NotifySet();
  EXPECT_EQ(calls, 1);
}

TEST(ScriptVariables, SetNullStoresNullAndCallsNoHook) {
  THtScriptParser parser(u"");
  int calls = 0;
  parser.SetOnSetVar([&](TExVariable*) { ++calls; });
  TExVariable* v = parser.Vars->AddVariable(u"n");
  // For a variable declared Integer, SetValue would throw on Null. SetNull skips the conversion
  // and stores Null whatever the declared type is.
  v->fDataType = 3;
  v->SetNull();
  EXPECT_TRUE(v->FValue.IsNull());
  EXPECT_EQ(calls, 0);
}

// AsObject has two messages. A value that is Empty, Null or the handle of a forgotten object gives
// "Object <name> is null"; text or a plain number gives "Object instance expected".
TEST(ScriptVariables, AsObjectTellsNullFromNoObject) {
  TExVariable never(u"never", 0);
  EXPECT_EQ(ExceptionMessage([&] { never.AsObject(); }), "Object never is null");
  TExVariable null(u"n", 0);
  null.SetValue(Variant::Null());
  EXPECT_EQ(ExceptionMessage([&] { null.AsObject(); }), "Object n is null");
  TExVariable text(u"t", 0);
  text.SetValue(Variant(u"abc"));
  EXPECT_EQ(ExceptionMessage([&] { text.AsObject(); }), "Object instance expected");
  // An object's handle held as Integer or Int64 is no object.
  TObject obj;
  // The same handle number is used twice below. Stored as an Int64 it is a mere number, and stored
  // through SetAsObject it is an object, so the value's type decides and not its bits.
  const uint64_t handle = HtObjectHandle(&obj);
  TExVariable asInt64(u"i", 0);
  asInt64.SetValue(Variant(static_cast<int64_t>(handle)));
  EXPECT_FALSE(asInt64.IsObject());
  EXPECT_EQ(ExceptionMessage([&] { asInt64.AsObject(); }), "Object instance expected");
  TExVariable asObject(u"o", 0);
  asObject.SetAsObject(&obj);
  EXPECT_TRUE(asObject.IsObject());
  EXPECT_EQ(asObject.AsObject(), &obj);
  // Once forgotten, the handle no longer leads to the object. The variable still holds it, but
  // AsObject reports null instead of answering a stale pointer.
  HtForgetObject(&obj);
  EXPECT_EQ(ExceptionMessage([&] { asObject.AsObject(); }), "Object o is null");
}

TEST(ScriptVariables, ARecordWrapperIsOwnedOnlyThroughTheObjectSetter) {
  // Through SetAsObject: owned, freed by the next value.
  auto* owned = new THtRecordWrapper;
  TExVariable a(u"a", 0);
  // Ownership passes to the variable here, so the test must not delete the wrapper itself.
  // IsRecord tells that the variable owns it.
  a.SetAsObject(owned);
  EXPECT_TRUE(a.IsRecord);
  // The handle is taken while the wrapper is alive, because the pointer may not be used after the
  // next assignment frees it. A handle that resolves to nullptr shows that it is gone.
  const uint64_t ownedHandle = HtObjectHandle(owned);
  a.SetValue(Variant(int32_t{1}));
  EXPECT_FALSE(a.IsRecord);
  EXPECT_EQ(HtObjectOfHandle(ownedHandle), nullptr);

  // Through SetValue: not owned, alive after the next value.
  THtRecordWrapper kept;
  TExVariable b(u"b", 0);
  // kept lives on the stack, so a variable that took ownership here would delete memory that did
  // not come from new. The variant carries the object's handle but no claim to it.
  b.SetValue(HtVarFromObject(&kept));
  EXPECT_FALSE(b.IsRecord);
  b.SetValue(Variant(int32_t{1}));
  EXPECT_EQ(HtObjectOfHandle(HtObjectHandle(&kept)), &kept);

  // A descendant of the wrapper class is never owned.
  struct TDerivedWrapper : THtRecordWrapper {};
  TDerivedWrapper derived;
  TExVariable c(u"c", 0);
  // This wrapper is on the stack as well. The object setter takes over a plain THtRecordWrapper,
  // and a derived class must leave IsRecord false.
  c.SetAsObject(&derived);
  EXPECT_FALSE(c.IsRecord);
  HtForgetObject(&kept);
  HtForgetObject(&derived);

  // The variable's destruction frees what it owns.
  auto* dying = new THtRecordWrapper;
  const uint64_t dyingHandle = HtObjectHandle(dying);
  {
    // The inner block ends the variable's life before the check. No other value is assigned, so
    // the destructor has to do the freeing.
    TExVariable d(u"d", 0);
    d.SetAsObject(dying);
  }
  EXPECT_EQ(HtObjectOfHandle(dyingHandle), nullptr);
}

// The value changes its type to Integer and keeps the low 32 bits of the handle, so it no longer
// counts as an object although its number is still there.
TEST(ScriptVariables, ClearObjectTurnsAnObjectValueIntoAnInteger) {
  TObject obj;
  TExVariable v(u"v", 0);
  v.SetAsObject(&obj);
  const uint64_t handle = v.FValue.Payload();
  v.ClearObject();
  EXPECT_EQ(v.FValue.VType(), varInteger);
  // Compared as unsigned, since a low half with its top bit set reads as a negative Integer.
  EXPECT_EQ(static_cast<uint32_t>(v.FValue.RawInt()), static_cast<uint32_t>(handle));
  EXPECT_FALSE(v.IsObject());
  HtForgetObject(&obj);
}

TEST(ScriptVariables, TypeCodeNames) {
  // The 0x2000 bit puts "array of " before the name of the remaining code: 0x2003 is 0x2000 + 3,
  // an array of Integer, and 0x2102 is 0x2000 + 258, an array of String. An element code without a
  // name, such as 99, leaves the prefix alone, and an unknown code outside arrays gives an empty
  // name.
  const struct {
    int32_t Code;
    const char16_t* Name;
  } kNames[] = {
      {0, u"Empty"},
      {1, u"Null"},
      {2, u"SmallInt"},
      {3, u"Integer"},
      {4, u"Single"},
      {5, u"Double"},
      {6, u"Currency"},
      {7, u"Date"},
      {8, u"OLE String"},
      {9, u"Dispatch"},
      {10, u"Extended"},
      {11, u"Boolean"},
      {12, u"Variant"},
      {13, u"Unknown"},
      {14, u""},
      {15, u""},
      {16, u"ShotInt"},
      {17, u"Byte"},
      {18, u"Word"},
      {19, u"LongWord"},
      {20, u"Int64"},
      {21, u"UInt64"},
      {22, u"Object"},
      {23, u"Range"},
      {36, u"Record"},
      {72, u"String"},
      {73, u"Object"},
      {74, u"String"},
      {256, u"String"},
      {257, u"Any"},
      {258, u"String"},
      {259, u""},
      {0x2003, u"array of Integer"},
      {0x2102, u"array of String"},
      {0x2000 | 99, u"array of "},
      {0x4000, u""},
  };
  for (const auto& n : kNames) {
    EXPECT_EQ(DataTypeName(n.Code), n.Name) << n.Code;
    // The variable's own method must agree with the free function for the whole table, which holds
    // while fDataClass is not set.
    TExVariable v(u"v", n.Code);
    EXPECT_EQ(v.DataTypeAsString(), n.Name) << n.Code;
  }
  EXPECT_TRUE(IsNumericTypeCode(10));
  EXPECT_FALSE(IsNumericTypeCode(7));
  EXPECT_TRUE(IsStringTypeCode(72));
  EXPECT_FALSE(IsStringTypeCode(73));
}

TEST(ScriptVariables, AnObjectVariableOfAClassIsNamedByTheClass) {
  TScriptClass c(u"TFoo", nullptr);
  TExVariable v(u"v", kScriptObjectType);
  EXPECT_EQ(v.DataTypeAsString(), u"Object");
  // The variable points at the class without owning it. c is declared first and so outlives v.
  v.fDataClass = &c;
  EXPECT_EQ(v.DataTypeAsString(), u"TFoo");
}

TEST(ScriptVariables, TempVarMakesSixtyFourSlotsAtATime) {
  TScriptExpression ex(nullptr);
  TExVariable* t0 = ex.TempVar(0);
  // Slots are made in blocks, so asking for slot 0 fills both stacks with 64 entries, and the run
  // stack starts out pointing at the temporaries. Slot 64 is the 65th, so it needs a second block,
  // 128 in all.
  EXPECT_EQ(ex.TempStack.size(), 64u);
  EXPECT_EQ(ex.RunStack.size(), 64u);
  EXPECT_TRUE(t0->IsTemp());
  EXPECT_EQ(ex.RunStack[0], t0);
  // The same slot gives the same temporary, its stale value kept, its object let go.
  TObject obj;
  t0->SetAsObject(&obj);
  EXPECT_EQ(ex.TempVar(0), t0);
  // Asking for the slot again must not leave it holding an object: the value turns into an
  // Integer, as after ClearObject.
  EXPECT_EQ(t0->FValue.VType(), varInteger);
  ex.TempVar(64);
  EXPECT_EQ(ex.TempStack.size(), 128u);
  EXPECT_EQ(ex.RunStack.size(), 128u);
  HtForgetObject(&obj);
}

TEST(ScriptVariables, TempCopyCopiesANamedVariableWithoutItsHook) {
  THtScriptParser parser(u"");
  int gets = 0;
  parser.SetOnGetVar([&](TExVariable*) { ++gets; });
  TExVariable* named = parser.Vars->AddVariable(u"n");
  named->FValue = Variant(int32_t{9});
  TScriptExpression ex(&parser);
  // Makes the first block of slots, without which RunStack[0] would not exist for the next line to
  // replace.
  ex.TempVar(1);
  ex.RunStack[0] = named;
  // Puts a temporary with the same value in the slot in place of the named variable, so a later
  // change to the operand cannot reach the script's variable. FValue is copied directly, which is
  // why the get hook stays silent.
  TExVariable* copy = ex.TempCopy(0);
  EXPECT_NE(copy, named);
  EXPECT_TRUE(copy->IsTemp());
  EXPECT_EQ(copy->FValue.RawInt(), 9);
  EXPECT_EQ(ex.RunStack[0], copy);
  EXPECT_EQ(gets, 0);
  copy->FValue = Variant(int32_t{1});
  EXPECT_EQ(named->FValue.RawInt(), 9);
  // A temporary in the slot already is answered itself.
  EXPECT_EQ(ex.TempCopy(0), copy);
}

}  // namespace
}  // namespace vyk::tests
