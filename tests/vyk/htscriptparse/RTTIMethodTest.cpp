// Native methods called by name through the reflection registry, from C++ and from
// scripts' member calls: the fast signature each gets, the argument count, conversion
// errors with the method and parameter, object parameters (class check, var, out),
// record results read by field, dates, open arrays, sets, Currency and parameter names.
#include "vyk/htscriptparse/RTTIMethod.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

struct TSpot {
  int32_t X = 0;
  String Label;
};

struct TOther : TObject {};

struct TBag : TObject {
  int32_t Count = 3;
  bool Flag = false;
  // What Fetch hands out; the bag keeps it.
  std::unique_ptr<TBag> Child;
  int32_t GetCount() const { return Count; }
  String Find(const String& S) const { return S + u"?"; }
  void SetFlag(bool B) { Flag = B; }
  int32_t Add(int32_t A) { return Count += A; }
  int32_t Two(int32_t A, int32_t B) const { return A * 10 + B; }
  String Take(TBag* B) const { return B ? u"bag" : u"none"; }
  void Swap(TBag*& B) { B = this; }
  void Fetch(TBag*& B) {
    if (!Child) Child = std::make_unique<TBag>();
    Child->Count = 99;
    B = Child.get();
  }
  TSpot Spot() const { return TSpot{7, u"here"}; }
  double When() const { return 45000.5; }
  TBag* At(int32_t) { return this; }
  int32_t Sum(const std::vector<int32_t>& V) const {
    int32_t s = 0;
    for (size_t i = 0; i < V.size(); ++i) s += V[i] * static_cast<int32_t>(i + 1);
    return s;
  }
  String Join(const std::vector<String>& V, const String& Glue) const {
    String s;
    for (size_t i = 0; i < V.size(); ++i) s += (i ? Glue : String()) + V[i];
    return s;
  }
  double Mean(std::vector<double> V) const {
    double s = 0;
    for (double d : V) s += d;
    return V.empty() ? -1 : s / static_cast<double>(V.size());
  }
  String Initials(const std::vector<char16_t>& V) const { return String(V.begin(), V.end()); }
  int32_t Bags(const std::vector<TBag*>& V) const {
    int32_t s = 0;
    for (TBag* b : V) s += b ? b->Count : 1000;
    return s;
  }
  int32_t Trues(const std::vector<bool>& V) const { return static_cast<int32_t>(V.size()); }
  THtCurrency Price(THtCurrency P) const { return THtCurrency{P.Scaled * 2}; }
  int64_t Styled(uint32_t S) const { return S; }
  static int32_t Make(int32_t A) { return A * 2; }
  static int32_t Counted() { return 1; }
};

const THtTypeInfo* BagStyles() {
  static const THtTypeInfo* type = HtNewTypeInfo(u"TBagStyles", THtTypeKind::Set);
  return type;
}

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
        .Method(u"Fetch", &TBag::Fetch, u"procedure Fetch(out B: TBag)")
        .Method(u"Sum", &TBag::Sum, u"function Sum(const V: array of Integer): Integer")
        .Method(u"Join", &TBag::Join, u"function Join(const V: array of string; const Glue: string): string")
        .Method(u"Mean", &TBag::Mean, u"function Mean(V: array of Double): Double")
        .Method(u"Initials", &TBag::Initials, u"function Initials(const V: array of Char): string")
        .Method(u"Bags", &TBag::Bags, u"function Bags(const V: array of TBag): Integer")
        .Method(u"Trues", &TBag::Trues, u"function Trues(const V: array of Boolean): Integer")
        .Method(u"Price", &TBag::Price, u"function Price(P: Currency): Currency")
        .Method(u"Styled", &TBag::Styled, u"function Styled(S: TBagStyles): Int64")
        .ParamType(0, &BagStyles)
        .ClassMethod(u"Make", &TBag::Make, u"class function Make(A: Integer): Integer")
        .ClassMethod(u"Counted", &TBag::Counted, u"class function Counted: Integer", true)
        .Info();
  }();
  return info;
}

// The bag and TOther as native classes that scripts reach.
void RegisterBagClasses() {
  static bool done = [] {
    BagType();
    HtRegisterNativeClass<TOther>(u"TOther", u"Bags");
    HtRegisterNativeClass<TBag>(u"TBag", u"Bags");
    return true;
  }();
  (void)done;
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

// One expression over the objects bag and other.
struct TBagCall {
  explicit TBagCall(const String& Text) : F((RegisterBagClasses(), Text)) {
    F.Parser.SetObj(u"bag", &Bag);
    F.Parser.SetObj(u"other", &Other);
  }
  ~TBagCall() {
    HtForgetObject(&Bag);
    HtForgetObject(&Other);
    if (Bag.Child) HtForgetObject(Bag.Child.get());
  }
  // The reflected method the member item was bound to.
  THtRTTIMethod* Bound() {
    for (TExItem& item : F.Expression->FItems)
      if (item.ItemType == xtFunction && item.FuncType == ftHtMethod) return static_cast<THtRTTIMethod*>(item.FFunc);
    return nullptr;
  }
  TBag Bag;
  TOther Other;
  TEvalFixture F;
};

TEST(RTTIMethodScript, EachMemberCallGetsTheFastPathOrTheGeneralInvocation) {
  struct TCase {
    const char16_t* Text;
    const char* Result;
    THtSimpleParam Kind;
  } cases[] = {
      {u"bag.GetCount", "Integer 3", smInteger},
      {u"bag.Find('x')", "UnicodeString x?", smStringString},
      {u"bag.Find(12)", "UnicodeString 12?", smStringString},
      // A Boolean parameter, more than one parameter, class and static methods: none is fast.
      {u"bag.Add(4)", "Integer 7", smNone},
      {u"bag.Two(4, 2)", "Integer 42", smNone},
      {u"bag.Make(21)", "Integer 42", smNone},
      {u"bag.Counted", "Integer 1", smNone},
      {u"bag.Counted()", "Integer 1", smNone},
  };
  for (const TCase& c : cases) {
    TBagCall call(c.Text);
    EXPECT_EQ(DescribeValue(call.F.Calc()), c.Result) << StringToUtf8(c.Text);
    THtRTTIMethod* m = call.Bound();
    ASSERT_NE(m, nullptr) << StringToUtf8(c.Text);
    EXPECT_EQ(m->SimpleCallerResult, c.Kind) << StringToUtf8(c.Text);
  }
  TBagCall flag(u"bag.SetFlag(True)");
  flag.F.Calc();
  EXPECT_TRUE(flag.Bag.Flag);
  EXPECT_EQ(flag.Bound()->SimpleCallerResult, smNone);
  TBagCall staticCall(u"bag.Counted");
  staticCall.F.Calc();
  EXPECT_TRUE(staticCall.Bound()->IsStatic);
  EXPECT_TRUE(staticCall.Bound()->IsClassMethod);
}

TEST(RTTIMethodScript, WrongArgumentsNameTheMethodAndParameter) {
  struct TCase {
    const char16_t* Text;
    const char* Message;
  } cases[] = {
      // A declared default makes up for no argument.
      {u"bag.Two(1)",
       "Parameter count mismatch for function Two\r\nfunction Two(A: Integer; B: Integer = 0): Integer"},
      {u"bag.GetCount(1)", "Parameter count mismatch for function GetCount\r\nfunction GetCount: Integer"},
      {u"bag.Add('abc')",
       "Could not convert variant of type (UnicodeString) into type (Integer). Method: function Add(A: Integer): "
       "Integer, parameter: 1"},
      {u"bag.Two(1, 'x')",
       "Could not convert variant of type (UnicodeString) into type (Integer). Method: function Two(A: Integer; B: "
       "Integer = 0): Integer, parameter: 2"},
      {u"bag.Take(other)",
       "Cannot cast TOther to TBag when calling Take. Method: function Take(B: TBag): string, "
       "parameter: 1"},
      {u"bag.Take(5)", "Object instance expected. Method: function Take(B: TBag): string, parameter: 1"},
      {u"bag.Sum(5)", "Array value expected. Method: function Sum(const V: array of Integer): Integer, parameter: 1"},
  };
  for (const TCase& c : cases) {
    TBagCall call(c.Text);
    EXPECT_TRUE(StartsWith(ExceptionMessage([&] { call.F.Calc(); }), c.Message)) << StringToUtf8(c.Text) << "\n"
                                                                                 << ExceptionMessage([&] {
                                                                                      call.F.Calc();
                                                                                    });
  }
  TBagCall none(u"bag.Take(Null)");
  none.F.Parser.SetVar(u"Null", Variant::Null());
  EXPECT_EQ(VarToString(none.F.Calc()), u"none");
}

TEST(RTTIMethodScript, AnOutObjectParameterLeavesTheObjectInTheVariable) {
  RegisterBagClasses();
  TBag bag;
  THtScriptParser p(u"bag.Fetch(o); n := o.GetCount; t := bag.Take(o);");
  p.SetObj(u"bag", &bag);
  p.Parse();
  p.Run();
  const Variant o = p.GetVar(u"o");
  ASSERT_EQ(o.VType(), kScriptObjectType);
  EXPECT_EQ(HtVarToObject(o), bag.Child.get());
  EXPECT_EQ(VarToInteger(p.GetVar(u"n")), 99);
  EXPECT_EQ(VarToString(p.GetVar(u"t")), u"bag");
  const THtMethodInfo* fetch = HtFindTypeInfo(typeid(TBag))->FindMethod(u"Fetch");
  EXPECT_EQ(fetch->Params.at(0).Flags, pfOut);
  EXPECT_EQ(fetch->Params.at(0).Name, u"B");
  HtForgetObject(bag.Child.get());
  HtForgetObject(&bag);
}

TEST(RTTIMethodScript, ALocalRecordLivesForItsActivation) {
  RegisterBagClasses();
  TBag bag;
  // The objects a run leaves alive while its parser lives, after Calls calls.
  auto liveAfter = [&](int Calls, int32_t Expected) {
    const int64_t before = HtLiveObjectCount();
    THtScriptParser p(u"function F(n: Integer): Integer; var r: Variant; begin r := bag.Spot; "
                      u"if n > 0 then F(n - 1); result := r.X + n; end; "
                      u"begin t := 0; for i := 1 to " + AsciiToString(std::to_string(Calls)) +
                      u" do t := t + F(0); u := F(3) end");
    p.SetObj(u"bag", &bag);
    p.Parse();
    p.Run();
    EXPECT_EQ(VarToInteger(p.GetVar(u"t")), 7 * Calls);
    EXPECT_EQ(VarToInteger(p.GetVar(u"u")), Expected);
    return HtLiveObjectCount() - before;
  };
  // A record a function returns is the caller's: the next call makes another.
  THtScriptParser results(u"function F: Variant; begin result := bag.Spot end; "
                          u"function G: Variant; begin exit(bag.Spot) end; "
                          u"begin a := F(); b := F(); c := G(); d := G(); x := a.X + b.X + c.X + d.X end");
  results.SetObj(u"bag", &bag);
  results.Parse();
  results.Run();
  EXPECT_EQ(VarToInteger(results.GetVar(u"x")), 28);
  // A first run gives what it names handles that last.
  liveAfter(5, 10);
  // Each call's record goes with the next call: none piles up over the loop.
  EXPECT_EQ(liveAfter(50, 10), liveAfter(5, 10));
  // Nor the records functions return into a variable the loop overwrites.
  auto returnedAfter = [&](int Calls) {
    const int64_t before = HtLiveObjectCount();
    THtScriptParser p(u"function F: Variant; begin result := bag.Spot end; begin for i := 1 to " +
                      AsciiToString(std::to_string(Calls)) + u" do begin a := F(); t := a.X end end");
    p.SetObj(u"bag", &bag);
    p.Parse();
    p.Run();
    EXPECT_EQ(VarToInteger(p.GetVar(u"t")), 7);
    return HtLiveObjectCount() - before;
  };
  returnedAfter(5);
  EXPECT_EQ(returnedAfter(50), returnedAfter(5));
  HtForgetObject(&bag);
}

TEST(RTTIMethodScript, ARecordResultIsReadByFieldAndADateTimeIsADate) {
  RegisterBagClasses();
  TBag bag;
  THtScriptParser p(u"x := bag.Spot.X; l := bag.Spot.label; d := bag.When;");
  p.SetObj(u"bag", &bag);
  p.Parse();
  p.Run();
  EXPECT_EQ(p.GetVar(u"x").VType(), varInteger);
  EXPECT_EQ(VarToInteger(p.GetVar(u"x")), 7);
  EXPECT_EQ(VarToString(p.GetVar(u"l")), u"here");
  const Variant d = p.GetVar(u"d");
  EXPECT_EQ(d.VType(), varDate);
  EXPECT_DOUBLE_EQ(d.RawDouble(), 45000.5);
  // A record kept in a variable stays readable, through copies and later values too.
  THtScriptParser kept(u"r := bag.Spot; s := r; m := r.Missing; n := bag.Spot.Missing; x := r.X + s.X; "
                       u"for i := 1 to 3 do begin q := bag.Spot; y := q.Label; end; r := 5;");
  kept.SetObj(u"bag", &bag);
  kept.Parse();
  kept.Run();
  EXPECT_EQ(VarToInteger(kept.GetVar(u"x")), 14);
  EXPECT_EQ(VarToString(kept.GetVar(u"y")), u"here");
  EXPECT_EQ(kept.GetVar(u"m").VType(), kScriptObjectType);
  EXPECT_EQ(kept.GetVar(u"n").VType(), kScriptObjectType);
  EXPECT_EQ(VarToInteger(kept.GetVar(u"r")), 5);
  // s was a copy of r's value, not its owner: r's next value let the record go.
  EXPECT_EQ(HtVarToObjectOrNil(kept.GetVar(u"s")), nullptr);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { kept.Evaluate(u"s.Label"); }), "Object is nul"));
  // The wrapper the member call made reads its fields by name; one the record lacks
  // reads false and leaves the value as it was.
  TBagCall spot(u"bag.Spot");
  THtRTTIMethod m(HtFindTypeInfo(typeid(TBag))->FindMethod(u"Spot"));
  TScriptStack none;
  Variant r;
  m.DoInvoke(&spot.Bag, 0, none, -1, r);
  std::unique_ptr<THtRecordWrapper> wrapper(dynamic_cast<THtRecordWrapper*>(HtVarToObject(r)));
  ASSERT_NE(wrapper, nullptr);
  Variant label;
  EXPECT_TRUE(GetRecordField(wrapper.get(), u"LABEL", label));
  EXPECT_EQ(VarToString(label), u"here");
  Variant untouched(int32_t{5});
  EXPECT_FALSE(GetRecordField(wrapper.get(), u"Missing", untouched));
  EXPECT_EQ(VarToInteger(untouched), 5);
  HtForgetObject(wrapper.get());
  HtForgetObject(&bag);
}

TEST(RTTIMethodScript, OpenArraySetAndCurrencyParameters) {
  struct TCase {
    const char16_t* Text;
    const char* Result;
  } cases[] = {
      // Each element weighs by its position: none is lost or moved.
      {u"bag.Sum([5, '6', 7.4])", "Integer 38"},
      {u"bag.Sum([])", "Integer 0"},
      {u"bag.Sum(Null)", "Integer 0"},
      {u"bag.Join(['a', 2, 3.5], '-')", "UnicodeString a-2-3.5"},
      {u"bag.Mean([1, 2, '3'])", "Double 2"},
      {u"bag.Initials(['Ada', 'Bob', 67])", "UnicodeString ABC"},
      {u"bag.Bags([bag, Null, bag])", "Integer 1006"},
      // A Currency parameter and result keep ten-thousandths exactly.
      {u"bag.Price('1.0001')", "Currency 2.0002"},
      {u"bag.Price(3)", "Currency 6"},
      // A set as the bits of its members, or the number itself.
      {u"bag.Styled([0, 3])", "Int64 9"},
      {u"bag.Styled([31])", "Int64 2147483648"},
      {u"bag.Styled(5)", "Int64 5"},
  };
  for (const TCase& c : cases) {
    TBagCall call(c.Text);
    call.F.Parser.SetVar(u"Null", Variant::Null());
    EXPECT_EQ(DescribeValue(call.F.Calc()), c.Result) << StringToUtf8(c.Text) << "\n"
                                                      << ExceptionMessage([&] { call.F.Calc(); });
    EXPECT_EQ(call.Bound()->SimpleCallerResult, smNone) << StringToUtf8(c.Text);
  }
  TBagCall beyond(u"bag.Styled([1, 32])");
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { beyond.F.Calc(); }),
                         "Set member 32 is out of range 0..31. Method: function Styled(S: TBagStyles): Int64, "
                         "parameter: 1"));
  // An element type ArrayArgByType has no conversion for.
  TBagCall flags(u"bag.Trues([True])");
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { flags.F.Calc(); }), "Array type Boolean not supported. Method: "));
  const THtMethodInfo* sum = HtFindTypeInfo(typeid(TBag))->FindMethod(u"Sum");
  EXPECT_EQ(sum->Params.at(0).Flags, pfArray | pfConst);
  EXPECT_EQ(sum->Params.at(0).GetType()->Kind, THtTypeKind::DynArray);
  EXPECT_EQ(HtFindTypeInfo(typeid(TBag))->FindMethod(u"Mean")->Params.at(0).Flags, pfArray);
}

TEST(RTTIMethodScript, ParametersAreNamedAfterTheDeclaration) {
  THtMethodInfo m;
  m.Declaration = u"procedure P(const A, b: Integer; out C: TObject; var D: string; E: Double = 1)";
  for (uint8_t flags : std::vector<uint8_t>{pfConst, pfConst, pfVar, pfVar, 0})
    m.Params.push_back(THtParamInfo{String(), flags});
  HtApplyDeclaredParams(m);
  const char16_t* names[] = {u"A", u"b", u"C", u"D", u"E"};
  const uint8_t flags[] = {pfConst, pfConst, pfOut, pfVar, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(m.Params[i].Name, names[i]) << i;
    EXPECT_EQ(m.Params[i].Flags, flags[i]) << i;
  }
  // Modifiers in any case, followed by a blank; a group without a name names an empty
  // one; empty groups count for nothing.
  THtMethodInfo odd;
  odd.Declaration = u"procedure R(VAR a; Out\tb: Integer; : Integer;;  c , d : string; OUT e)";
  for (uint8_t flags : std::vector<uint8_t>{pfVar, pfVar, 0, 0, 0, pfVar})
    odd.Params.push_back(THtParamInfo{String(), flags});
  HtApplyDeclaredParams(odd);
  const char16_t* oddNames[] = {u"a", u"Out\tb", u"", u"c", u"d", u"e"};
  const uint8_t oddFlags[] = {pfVar, pfVar, 0, 0, 0, pfOut};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(odd.Params[i].Name, oddNames[i]) << i;
    EXPECT_EQ(odd.Params[i].Flags, oddFlags[i]) << i;
  }
  // A declaration listing other parameters than the C++ ones names none.
  THtMethodInfo other;
  other.Declaration = u"procedure Q(out A: TObject)";
  other.Params = {THtParamInfo{String(), pfVar}, THtParamInfo{String(), 0}};
  HtApplyDeclaredParams(other);
  EXPECT_EQ(other.Params[0].Name, u"");
  EXPECT_EQ(other.Params[0].Flags, pfVar);
}

}  // namespace
}  // namespace vyk::tests

namespace vyk::tests {
namespace {


TEST(RTTIMethod, ASetParameterTakesTheBitsOfItsMembersOrTheOrdinal) {
  THtMethodInfo styled;
  styled.Name = u"Styled";
  styled.Declaration = u"function Styled(S: TBagStyles): Int64";
  styled.Kind = THtMethodKind::Function;
  styled.ResultTypeOf = &HtTypeInt64;
  styled.Params.push_back(THtParamInfo{u"S", 0, &BagStyles});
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
