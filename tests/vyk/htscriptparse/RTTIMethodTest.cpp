// Native methods called by name through the reflection registry: the fast signature
// each gets, the argument count, conversion errors with the method and parameter,
// object parameters (class check, var), record results read by field, dates.
#include "vyk/htscriptparse/RTTIMethod.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

struct TSpot {
  int32_t X = 0;
  String Label;
};

struct TOther : TObject {};

struct TBag : TObject {
  int32_t Count = 3;
  bool Flag = false;
  int32_t GetCount() const { return Count; }
  String Find(const String& S) const { return S + u"?"; }
  void SetFlag(bool B) { Flag = B; }
  int32_t Add(int32_t A) { return Count += A; }
  int32_t Two(int32_t A, int32_t B) const { return A + B; }
  String Take(TBag* B) const { return B ? u"bag" : u"none"; }
  void Swap(TBag*& B) { B = this; }
  TSpot Spot() const { return TSpot{7, u"here"}; }
  double When() const { return 45000.5; }
  TBag* At(int32_t) { return this; }
  static int32_t Make(int32_t A) { return A * 2; }
  static int32_t Counted() { return 1; }
};

const THtTypeInfo* BagType() {
  static const THtTypeInfo* info = [] {
    HtRegisterRecord<TSpot>(u"TSpot").Field(u"X", &TSpot::X).Field(u"Label", &TSpot::Label);
    HtRegisterClass<TOther>(u"TOther");
    return HtRegisterClass<TBag>(u"TBag")
        .Method(u"GetCount", &TBag::GetCount, u"function GetCount: Integer")
        .Method(u"Find", &TBag::Find, u"function Find(const S: string): string")
        .Method(u"SetFlag", &TBag::SetFlag, u"procedure SetFlag(B: Boolean)")
        .Method(u"Add", &TBag::Add, u"function Add(A: Integer): Integer")
        .Method(u"Two", &TBag::Two, u"function Two(A: Integer; B: Integer = 0): Integer")
        .Method(u"Take", &TBag::Take, u"function Take(B: TBag): string")
        .Method(u"Swap", &TBag::Swap, u"procedure Swap(var B: TBag)")
        .Method(u"Spot", &TBag::Spot, u"function Spot: TSpot")
        .Method(u"When", &TBag::When, u"function When: TDateTime", &HtTypeDateTime)
        .Method(u"At", &TBag::At, u"function At(I: Integer): TBag")
        .ClassMethod(u"Make", &TBag::Make, u"class function Make(A: Integer): Integer")
        .ClassMethod(u"Counted", &TBag::Counted, u"class function Counted: Integer", true)
        .Info();
  }();
  return info;
}

// The arguments as stack variables, the last on top.
struct TArgs {
  std::vector<std::unique_ptr<TExVariable>> Vars;
  TScriptStack Stack;
  explicit TArgs(std::initializer_list<Variant> Values) {
    for (const Variant& v : Values) {
      Vars.push_back(std::make_unique<TExVariable>(u"a", 0));
      Vars.back()->FValue = v;
      Stack.push_back(Vars.back().get());
    }
  }
  int32_t Top() const { return static_cast<int32_t>(Stack.size()) - 1; }
  int32_t Count() const { return static_cast<int32_t>(Stack.size()); }
};

Variant Call(TBag& Bag, const char16_t* Name, std::initializer_list<Variant> Values, THtSimpleParam* Kind = nullptr) {
  THtRTTIMethod m(BagType()->FindMethod(Name));
  if (Kind) *Kind = m.SimpleCallerResult;
  TArgs args(Values);
  Variant res;
  m.DoInvoke(&Bag, args.Count(), args.Stack, args.Top(), res);
  return res;
}

TEST(RTTIMethod, TheRegistryDescribesMethods) {
  const THtTypeInfo* bag = BagType();
  EXPECT_EQ(bag->FindMethod(u"getcount")->Kind, THtMethodKind::Function);
  EXPECT_EQ(bag->FindMethod(u"getcount")->ResultType(), HtTypeInteger());
  EXPECT_EQ(bag->FindMethod(u"SetFlag")->Kind, THtMethodKind::Procedure);
  EXPECT_EQ(bag->FindMethod(u"SetFlag")->ResultType(), nullptr);
  EXPECT_EQ(bag->FindMethod(u"SetFlag")->Params.at(0).GetType(), HtTypeBoolean());
  EXPECT_EQ(bag->FindMethod(u"Make")->Kind, THtMethodKind::ClassFunction);
  EXPECT_FALSE(bag->FindMethod(u"Make")->IsStatic);
  EXPECT_EQ(bag->FindMethod(u"Find")->Params.at(0).Flags, pfConst);
  EXPECT_EQ(bag->FindMethod(u"Swap")->Params.at(0).Flags, pfVar);
  EXPECT_EQ(bag->FindMethod(u"Swap")->Params.at(0).GetType(), bag);
  EXPECT_EQ(bag->FindMethod(u"When")->ResultType(), HtTypeDateTime());
  EXPECT_EQ(bag->FindMethod(u"Find")->Declaration, u"function Find(const S: string): string");
  EXPECT_EQ(bag->FindMethod(u"Missing"), nullptr);
}

TEST(RTTIMethod, EachSignatureGetsItsPath) {
  struct TCase {
    const char16_t* Name;
    THtSimpleParam Kind;
  } cases[] = {
      {u"GetCount", smInteger}, {u"Find", smStringString}, {u"SetFlag", smNone}, {u"Add", smNone},
      {u"Spot", smNone},        {u"When", smNone},         {u"At", smIntObject}, {u"Make", smNone},
      {u"Counted", smNone},
  };
  for (const TCase& t : cases) {
    THtRTTIMethod m(BagType()->FindMethod(t.Name));
    EXPECT_EQ(m.SimpleCallerResult, t.Kind) << (&t - cases);
  }
  THtRTTIMethod counted(BagType()->FindMethod(u"Counted"));
  EXPECT_TRUE(counted.IsStatic);
  EXPECT_TRUE(counted.IsClassMethod);
}

TEST(RTTIMethod, CallsConvertArgumentsAndResults) {
  TBag bag;
  const Variant count = Call(bag, u"GetCount", {});
  EXPECT_EQ(count.VType(), varInteger);
  EXPECT_EQ(VarToInteger(count), 3);
  EXPECT_EQ(VarToString(Call(bag, u"Find", {Variant(int32_t{5})})), u"5?");
  Call(bag, u"SetFlag", {Variant(int32_t{1})});
  EXPECT_TRUE(bag.Flag);
  EXPECT_EQ(VarToInteger(Call(bag, u"Add", {Variant(String(u"4"))})), 7);
  EXPECT_EQ(VarToInteger(Call(bag, u"Make", {Variant(int32_t{21})})), 42);
  EXPECT_EQ(HtVarToObject(Call(bag, u"At", {Variant(int32_t{0})})), &bag);
  const Variant when = Call(bag, u"When", {});
  EXPECT_EQ(when.VType(), varDate);
  EXPECT_DOUBLE_EQ(when.RawDouble(), 45000.5);
  HtForgetObject(&bag);
}

TEST(RTTIMethod, WrongArgumentsAreNamed) {
  TBag bag;
  TOther other;
  // Declared defaults do not make up for a missing argument.
  EXPECT_EQ(ExceptionMessage([&] { Call(bag, u"Two", {Variant(int32_t{1})}); }),
            "Parameter count mismatch for function Two\r\nfunction Two(A: Integer; B: Integer = 0): Integer");
  EXPECT_EQ(ExceptionMessage([&] { Call(bag, u"Add", {Variant(String(u"abc"))}); }),
            "Could not convert variant of type (UnicodeString) into type (Integer). Method: function Add(A: "
            "Integer): Integer, parameter: 1");
  EXPECT_EQ(ExceptionMessage([&] { Call(bag, u"Take", {HtVarFromObject(&other)}); }),
            "Cannot cast TOther to TBag when calling Take. Method: function Take(B: TBag): string, parameter: 1");
  EXPECT_EQ(ExceptionMessage([&] { Call(bag, u"Take", {Variant(int32_t{5})}); }),
            "Object instance expected. Method: function Take(B: TBag): string, parameter: 1");
  EXPECT_EQ(VarToString(Call(bag, u"Take", {Variant::Null()})), u"none");
  HtForgetObject(&other);
  HtForgetObject(&bag);
}

TEST(RTTIMethod, AVarObjectParameterTakesWhatTheMethodStored) {
  TBag bag;
  THtRTTIMethod m(BagType()->FindMethod(u"Swap"));
  TArgs args({Variant::Null()});
  Variant res;
  m.DoInvoke(&bag, 1, args.Stack, args.Top(), res);
  EXPECT_EQ(HtVarToObject(args.Vars[0]->FValue), &bag);
  HtForgetObject(&bag);
}

TEST(RTTIMethod, ARecordResultIsWrappedAndReadByField) {
  TBag bag;
  const Variant spot = Call(bag, u"Spot", {});
  ASSERT_EQ(spot.VType(), kScriptObjectType);
  auto* w = dynamic_cast<THtRecordWrapper*>(HtVarToObject(spot));
  ASSERT_NE(w, nullptr);
  Variant x;
  EXPECT_TRUE(GetRecordField(w, u"x", x));
  EXPECT_EQ(VarToInteger(x), 7);
  Variant label;
  EXPECT_TRUE(GetRecordField(w, u"Label", label));
  EXPECT_EQ(VarToString(label), u"here");
  Variant untouched(int32_t{9});
  EXPECT_FALSE(GetRecordField(w, u"Z", untouched));
  EXPECT_EQ(VarToInteger(untouched), 9);
  HtForgetObject(w);
  delete w;
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {

const THtTypeInfo* StyleSetType() {
  static const THtTypeInfo* type = HtNewTypeInfo(u"TBagStyles", THtTypeKind::Set);
  return type;
}

TEST(RTTIMethod, ASetParameterTakesTheBitsOfItsMembersOrTheOrdinal) {
  THtMethodInfo styled;
  styled.Name = u"Styled";
  styled.Declaration = u"function Styled(S: TBagStyles): Int64";
  styled.Kind = THtMethodKind::Function;
  styled.ResultTypeOf = &HtTypeInt64;
  styled.Params.push_back(THtParamInfo{u"S", 0, &StyleSetType});
  styled.Invoke = [](TObject*, std::vector<THtValue>& Args, THtValue& Result) { Result.Int = Args.at(0).Int; };
  THtRTTIMethod m(&styled);
  TBag bag;
  Variant members = Variant::CreateArray(0, 1);
  members.PutElement(0, Variant(int32_t{1}));
  members.PutElement(1, Variant(int32_t{3}));
  for (const auto& [argument, bits] : {std::pair{members, int64_t{10}}, std::pair{Variant(int32_t{5}), int64_t{5}}}) {
    TArgs args({argument});
    Variant res;
    m.DoInvoke(&bag, 1, args.Stack, args.Top(), res);
    EXPECT_EQ(VarToInt64(res), bits);
  }
}

}  // namespace
}  // namespace vyk::tests
