// Calls of registered native routines: the caller each declaration gets, argument
// conversion by declared type, var write-back, sets, results, and the registration's
// check of the declaration against the C++ signature.
#include "vyk/htscriptparse/NativeCall.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// A routine that records the slots it was called with.
std::shared_ptr<THtNativeRoutine> Recording(std::vector<int32_t> Codes, int32_t Result,
                                            std::vector<THtNativeValue>& Seen) {
  auto r = std::make_shared<THtNativeRoutine>();
  r->ParamCodes = std::move(Codes);
  r->ParamByRef.assign(r->ParamCodes.size(), false);
  r->ResultCode = Result;
  r->Invoke = [&Seen](std::vector<THtNativeValue>& Args, THtNativeValue&) { Seen = Args; };
  return r;
}

struct TCounter : TObject {
  int32_t Count = 0;
};

TEST(NativeCall, EachDeclarationGetsItsCaller) {
  THtScriptParser p(u"");
  TCounter c;
  struct TCase {
    TScriptFunc* F;
    THtNativeCallerKind Kind;
  } cases[] = {
      {HtRegisterNative(p, u"Twice(x: Extended): Extended", [](double X) { return 2 * X; }),
       THtNativeCallerKind::ExtOfExt},
      {HtRegisterNative(p, u"Cmp(a, b: string): Integer",
                        [](const String& A, const String& B) { return static_cast<int32_t>(A.size() + B.size()); }),
       THtNativeCallerKind::IntOfStrStr},
      {HtRegisterNative(p, u"Up(s: string): string", [](const String& S) { return S + u"!"; }),
       THtNativeCallerKind::StrOfStr},
      {HtRegisterNative(p, u"Num(i: Integer): string", [](int32_t I) { return I == 7 ? String(u"seven") : String(); }),
       THtNativeCallerKind::StrOfInt},
      {HtRegisterNative(p, u"Whole(d: Double): Integer", [](double D) { return static_cast<int32_t>(D); }),
       THtNativeCallerKind::IntOfDouble},
      {HtRegisterNativeMethod(
           p, u"CmpM(a, b: string): Integer",
           [](TCounter* Self, const String&, const String&) { return ++Self->Count; }, &c),
       THtNativeCallerKind::Direct},
      {HtRegisterNative(p, u"Bump(var n: Integer)", [](int32_t& N) { N += 10; }), THtNativeCallerKind::Direct},
      {HtRegisterNative(p, u"Pair(a: Integer; b: Boolean): Integer", [](int32_t A, bool B) { return B ? A : -A; }),
       THtNativeCallerKind::Direct},
      {HtRegisterNative(p, u"AnyOf(v: Variant): Variant", [](Variant V) { return V; }),
       THtNativeCallerKind::Invoke},
  };
  for (const TCase& t : cases) EXPECT_EQ(t.F->CallerKind, t.Kind) << t.F->Declaration.size();
  EXPECT_DOUBLE_EQ(VarToDouble(p.Evaluate(u"Twice(1.25)")), 2.5);
  EXPECT_EQ(VarToInteger(p.Evaluate(u"Cmp('ab', 'cde')")), 5);
  EXPECT_EQ(VarToString(p.Evaluate(u"Up('a')")), u"a!");
  EXPECT_EQ(VarToString(p.Evaluate(u"Num(7)")), u"seven");
  EXPECT_EQ(VarToInteger(p.Evaluate(u"Whole(3.75)")), 3);
  EXPECT_EQ(p.Evaluate(u"Whole(3.75)").VType(), varInteger);
  EXPECT_EQ(VarToInteger(p.Evaluate(u"CmpM('a', 'b')")), 1);
  EXPECT_EQ(c.Count, 1);
  EXPECT_EQ(VarToInteger(p.Evaluate(u"Pair(4, False)")), -4);
  EXPECT_EQ(VarToString(p.Evaluate(u"AnyOf('v')")), u"v");
}

TEST(NativeCall, ManyParametersArriveInOrderWithASingleAsSingle) {
  THtScriptParser p(u"");
  std::vector<Variant> seen;
  HtRegisterNative(p, u"Five(a: Integer; b: Double; c: string; d: Int64; e: Single; f: Word): Int64",
                   [&](int32_t A, double B, const String& C, int64_t D, float E, int16_t F) {
                     seen = {Variant(A), Variant(B), Variant(C), Variant(D), Variant::FromSingle(E),
                             Variant(static_cast<int32_t>(F))};
                     return D * 2;
                   });
  const Variant r = p.Evaluate(u"Five(1, 2.5, 'x', 4, 0.5, 6)");
  EXPECT_EQ(r.VType(), varInt64);
  EXPECT_EQ(VarToInt64(r), 8);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(VarToInteger(seen[0]), 1);
  EXPECT_DOUBLE_EQ(VarToDouble(seen[1]), 2.5);
  EXPECT_EQ(VarToString(seen[2]), u"x");
  EXPECT_EQ(VarToInt64(seen[3]), 4);
  EXPECT_FLOAT_EQ(seen[4].RawSingle(), 0.5f);
  EXPECT_EQ(VarToInteger(seen[5]), 6);
}

TEST(NativeCall, AVarParameterChangesTheScriptVariable) {
  THtScriptParser p(u"var n: integer; s: string; begin n := 1; s := 'a'; Bump(n); Grow(s); Bump(n) end");
  HtRegisterNative(p, u"Bump(var n: Integer)", [](int32_t& N) { N += 10; });
  HtRegisterNative(p, u"Grow(var s: string)", [](String& S) { S += u"b"; });
  p.Parse();
  p.Compile();
  p.Run();
  EXPECT_EQ(p.GetVar(u"n").VType(), varInteger);
  EXPECT_EQ(VarToInteger(p.GetVar(u"n")), 21);
  EXPECT_EQ(VarToString(p.GetVar(u"s")), u"ab");
  // A host's call takes the changed value back too.
  TVariantArray params{Variant(String(u"5"))};
  p.RunVarFunction(u"Bump", params);
  EXPECT_EQ(params[0].VType(), varInteger);
  EXPECT_EQ(VarToInteger(params[0]), 15);
}

TEST(NativeCall, ArgumentsAreConvertedByTheDeclaredType) {
  THtScriptParser p(u"");
  std::vector<THtNativeValue> seen;
  struct TCase {
    const char16_t* Declaration;
    std::vector<int32_t> Codes;
    const char16_t* Call;
    int64_t Int;
    double Float;
  } cases[] = {
      {u"B(x: Boolean)", {11}, u"B(True)", 1, 0},
      {u"Y(x: Byte)", {17}, u"Y('A')", 65, 0},
      {u"D(x: Double)", {5}, u"D('1 234.5')", 0, 1234.5},
      {u"E(x: Extended)", {10}, u"E('2.5')", 0, 2.5},
      {u"L(x: Cardinal)", {19}, u"L(-1)", 0xFFFFFFFF, 0},
  };
  for (const TCase& t : cases) {
    HtRegisterNativeRoutine(p, t.Declaration, Recording(t.Codes, 0, seen));
    seen.clear();
    SCOPED_TRACE(std::string(ExceptionMessage([&] { p.Evaluate(t.Call); })));
    ASSERT_EQ(seen.size(), 1u) << (&t - cases);
    EXPECT_EQ(seen[0].Int, t.Int);
    EXPECT_DOUBLE_EQ(seen[0].Float, t.Float);
  }
  EXPECT_EQ(ExceptionMessage([&] { p.Evaluate(u"D('1,5x')"); }), "Invalid number 1,5x");
  // A Single out of range is an infinity, not an undefined cast.
  HtRegisterNativeRoutine(p, u"G(x: Single)", Recording({4}, 0, seen));
  p.Evaluate(u"G(1e40)");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Single, std::numeric_limits<float>::infinity());
  seen.clear();
  p.RunFunction(u"Y", {Variant(String())});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Int, 0);
  // An array for a parameter that is no array is a set, a bit per member; members a
  // 32-bit set cannot hold are refused, not folded onto lower bits.
  TScriptFunc* set = HtRegisterNativeRoutine(p, u"S(x: Integer)", Recording({3}, 0, seen));
  auto members = [](std::initializer_list<int32_t> List) {
    Variant a = Variant::CreateArray(0, static_cast<int32_t>(List.size()) - 1);
    int32_t i = 0;
    for (int32_t m : List) a.PutElement(i++, Variant(m));
    return a;
  };
  p.RunFunction(set, {members({0, 3})});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Int, 9);
  EXPECT_EQ(ExceptionMessage([&] { p.RunFunction(set, {members({1, 33})}); }), "Set member 33 is out of range 0..31");
  // The same from a script's set literal (the built-in library's constructor).
  THtScriptParser withLibrary(u"x := S([0, 3]);");
  withLibrary.fScriptGlobal = HtScriptGlobal();
  HtRegisterNativeRoutine(withLibrary, u"S(x: Integer)", Recording({3}, 0, seen));
  seen.clear();
  withLibrary.Parse();
  withLibrary.Run();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Int, 9);
  HtRegisterNativeRoutine(p, u"C(x: Currency)", Recording({6}, 0, seen));
  EXPECT_EQ(ExceptionMessage([&] { p.Evaluate(u"C(1)"); }), "Incorrect function C parameter type: 6");
}

TEST(NativeCall, ResultsAndObjects) {
  THtScriptParser p(u"");
  TCounter c;
  HtRegisterNative(p, u"Same(o: TObject): TObject", [](TObject* O) { return O; });
  HtRegisterNative(p, u"Half: Single", [] { return 0.5f; });
  HtRegisterNative(p, u"Yes: Boolean", [] { return true; });
  HtRegisterNative(p, u"Beep", [] {});
  p.RegisterObject(u"Counter", &c, nullptr, nullptr);
  EXPECT_EQ(HtVarToObject(p.Evaluate(u"Same(Counter)")), &c);
  const Variant half = p.Evaluate(u"Half()");
  EXPECT_EQ(half.VType(), varDouble);
  EXPECT_DOUBLE_EQ(VarToDouble(half), 0.5);
  EXPECT_EQ(p.Evaluate(u"Yes()").VType(), varBoolean);
  const Variant none = p.Evaluate(u"Beep()");
  EXPECT_EQ(none.VType(), varByte);
  HtForgetObject(&c);
}

TEST(NativeCall, ArgumentsMissingBelowTheStackAreRefused) {
  THtScriptParser p(u"");
  TScriptFunc* f = HtRegisterNative(p, u"Add(a, b: Integer): Integer", [](int32_t A, int32_t B) { return A + B; });
  TExVariable only(u"a", 0);
  only.FValue = Variant(int32_t{1});
  TScriptStack stack{&only};
  Variant res;
  // Two arguments claimed, one on the stack: the first would lie below its bottom.
  EXPECT_EQ(ExceptionMessage([&] { f->Run(&p, nullptr, stack, 0, 2, res); }),
            "Not enough parameters in stack when calling function Add at line -1 \r\n");
}

TEST(NativeCall, AResultTypeOutsideTheTableIsRefused) {
  THtScriptParser p(u"");
  std::vector<THtNativeValue> seen;
  // A hand-made routine may claim a code no result conversion knows.
  HtRegisterNativeRoutine(p, u"Price: Currency", Recording({}, 6, seen));
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Evaluate(u"Price()"); }), "Incorrect function result type"));
  // An array result of an element kind without a Variant array is named by its code.
  TScriptFunc* words = HtRegisterNative(p, u"Codes: array of Boolean", [] { return std::vector<bool>{true}; });
  EXPECT_EQ(words->CallerKind, THtNativeCallerKind::Invoke);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Evaluate(u"Codes()"); }), "Array type 11 not supported"));
}

TEST(NativeCall, AnEmptyTextConstantArrivesAsTheEmptyText) {
  THtScriptParser p(u"const Blank = ''; begin a := AnyOf(Blank); b := ByteOf(Blank); c := AnyOf(''); end");
  HtRegisterNative(p, u"AnyOf(v: Variant): Variant", [](Variant V) { return V; });
  HtRegisterNative(p, u"ByteOf(v: Byte): Integer", [](uint8_t V) { return static_cast<int32_t>(V); });
  p.Parse();
  p.Run();
  for (const char16_t* name : {u"a", u"c"}) {
    EXPECT_EQ(p.GetVar(name).VType(), varUString) << StringToUtf8(name);
    EXPECT_EQ(VarToString(p.GetVar(name)), u"");
  }
  EXPECT_EQ(p.GetVar(u"b").VType(), varInteger);
  EXPECT_EQ(VarToInteger(p.GetVar(u"b")), 0);
}

TEST(NativeCall, TheDeclarationMustFitTheNativeSignature) {
  THtScriptParser p(u"");
  HtRegisterNative(p, u"Keep(a: Integer): Integer", [](int32_t A) { return A; });
  EXPECT_EQ(ExceptionMessage([&] { HtRegisterNative(p, u"Keep2(a, b: Integer): Integer", [](int32_t A) { return A; }); }),
            "Error registering function Keep2(a, b: Integer): Integer: the native routine takes 1 parameters");
  EXPECT_EQ(ExceptionMessage([&] { HtRegisterNative(p, u"Bad(a: string): Integer", [](int32_t A) { return A; }); }),
            "Error registering function Bad(a: string): Integer: parameter 1 differs from the native routine's");
  EXPECT_EQ(ExceptionMessage([&] { HtRegisterNative(p, u"Bad2(var a: Integer)", [](int32_t) {}); }),
            "Error registering function Bad2(var a: Integer): parameter 1 differs from the native routine's");
  EXPECT_EQ(ExceptionMessage([&] { HtRegisterNative(p, u"Bad3(a: Integer): string", [](int32_t A) { return A; }); }),
            "Error registering function Bad3(a: Integer): string: the result differs from the native routine's");
  // A refused registration leaves the earlier routine of the name alone.
  EXPECT_EQ(VarToInteger(p.Evaluate(u"Keep(3)")), 3);
  EXPECT_EQ(p.FindFunction(u"bad"), nullptr);
}

Variant IntArray(std::initializer_list<Variant> List) {
  Variant a = Variant::CreateArray(0, static_cast<int32_t>(List.size()) - 1);
  int32_t i = 0;
  for (const Variant& m : List) a.PutElement(i++, m);
  return a;
}

TEST(NativeCall, ArraysArriveTypedWithTheirHighBound) {
  THtScriptParser p(u"");
  int64_t high = 0;
  TScriptFunc* sum = HtRegisterNative(p, u"Sum(a: array of Integer; k: Integer): Integer",
                                      [&](const std::vector<int32_t>& A, int64_t High, int32_t K) {
                                        high = High;
                                        int32_t s = 0;
                                        for (int32_t v : A) s += v;
                                        return s * K;
                                      });
  EXPECT_EQ(sum->CallerKind, THtNativeCallerKind::Invoke);
  EXPECT_EQ(VarToInteger(p.RunFunction(sum, {IntArray({Variant(int32_t{1}), Variant(String(u"2")), Variant(3.0)}),
                                             Variant(int32_t{2})})),
            12);
  EXPECT_EQ(high, 2);
  TScriptFunc* words = HtRegisterNative(p, u"Words(n: Integer): array of string", [](int32_t N) {
    return std::vector<String>(static_cast<size_t>(N), String(u"w"));
  });
  const Variant w = p.RunFunction(words, {Variant(int32_t{2})});
  ASSERT_TRUE(w.IsArray());
  EXPECT_EQ(w.ArrayLow(), 0);
  EXPECT_EQ(w.ArrayHigh(), 1);
  EXPECT_EQ(VarToString(w.GetElement(1)), u"w");
  // An array parameter without its high bound after it does not fit.
  EXPECT_EQ(ExceptionMessage([&] { HtRegisterNative(p, u"NoHigh(a: array of Integer)", [](std::vector<int32_t>) {}); }),
            "Error registering function NoHigh(a: array of Integer): parameter 1 differs from the native routine's");
  // An element type the caller does not convert.
  TScriptFunc* bools = p.RegisterFunc(u"Bools(a: array of Boolean)", nullptr, nullptr, nullptr, true, false, false);
  bools->Native = HtNativeRoutineOf([](std::vector<bool>, int64_t) {});
  HtSelectNativeCaller(bools);
  EXPECT_EQ(ExceptionMessage([&] { p.RunFunction(bools, {IntArray({Variant(true)})}); }),
            "Array type 11 not supported");
}

TEST(NativeCall, AnArrayOfRecordsArrivesAsVariantRecords) {
  THtScriptParser p(u"");
  std::vector<THtVarRec> seen;
  // No type name declares an array of records: the host sets the parameter's code.
  TScriptFunc* f = p.RegisterFunc(u"Recs(a: array of Integer)", nullptr, nullptr, nullptr, true, false, false);
  f->Params[0].ParamType = kScriptArrayFlag | kScriptRecordType;
  f->Native = HtNativeRoutineOf([&](const std::vector<THtVarRec>& A, int64_t) { seen = A; });
  HtSelectNativeCaller(f);
  EXPECT_EQ(f->CallerKind, THtNativeCallerKind::Invoke);
  p.RunFunction(f, {IntArray({Variant(int32_t{4}), Variant(2.5), Variant(String(u"t"))})});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Kind, THtVarRec::vrInteger);
  EXPECT_EQ(seen[0].Int, 4);
  EXPECT_EQ(seen[1].Kind, THtVarRec::vrExtended);
  EXPECT_DOUBLE_EQ(seen[1].Extended, 2.5);
  EXPECT_EQ(seen[2].Kind, THtVarRec::vrVariant);
  EXPECT_EQ(VarToString(seen[2].Value), u"t");
}

TEST(NativeCall, VariantToDoubleReadsTheEnginesNumbers) {
  EXPECT_EQ(HtVariantToDouble(Variant()), 0);
  EXPECT_EQ(HtVariantToDouble(Variant::Null()), 0);
  EXPECT_EQ(HtVariantToDouble(Variant(int32_t{4})), 4);
  EXPECT_EQ(HtVariantToDouble(Variant(String(u"1 234.5"))), 1234.5);
  EXPECT_EQ(HtVariantToDouble(Variant::FromDate(2.5)), 2.5);
}

}  // namespace
}  // namespace vyk::tests
