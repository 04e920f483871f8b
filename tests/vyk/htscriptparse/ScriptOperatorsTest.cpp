// The operators of compiled expressions over Variants: the fast numeric paths and their
// wrap-around, LongWord sums, numeric reading of strings, dates, or, equality with
// objects, Null and letter case, is, in over sets and ranges, and unary minus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEnumerator.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

std::string Eval(const String& Text) {
  TEvalFixture f(Text);
  return DescribeValue(f.Calc());
}

struct TOpCase {
  const char16_t* Text;
  const char* Expected;
};

TEST(ScriptOperators, TheTableOfResults) {
  const TOpCase kCases[] = {
      {u"2147483647 + 1", "Integer -2147483648"},
      {u"2147483647 + 1.0", "Double 2147483648"},
      {u"-2147483647 - 2", "Integer 2147483647"},
      {u"65536 * 65536", "Integer 0"},
      {u"4294967295 + 1", "Int64 4294967296"},
      {u"4000000000 + 4000000000", "Int64 8000000000"},
      {u"4000000000 + 1", "LongWord 4000000001"},
      {u"4000000000 + 1.5", "LongWord 4000000002"},
      {u"'12' + 3", "Double 15"},
      {u"'12' + '3'", "UnicodeString 123"},
      {u"'12' - 3", "Double 9"},
      {u"'1,5' * 2", "Double 3"},
      {u"'x' * 2", "Double 0"},
      {u"7 / 2", "Double 3.5"},
      {u"7 div 2", "Integer 3"},
      {u"-7 mod 3", "Integer -1"},
      // Integer pairs: quotients toward zero, remainders with the dividend's sign.
      {u"-7 div 2", "Integer -3"},
      {u"7 div -2", "Integer -3"},
      {u"-7 mod -3", "Integer -1"},
      {u"7 mod -1", "Integer 0"},
      {u"-1 < 0", "Boolean True"},
      {u"2 <= 1", "Boolean False"},
      {u"2 <> 2", "Boolean False"},
      {u"false or 5", "Boolean True"},
      {u"true or 5", "Boolean True"},
      {u"1 or 2", "Integer 3"},
      {u"6 and 3", "Integer 2"},
      {u"6 xor 3", "Integer 5"},
      {u"1 shl 4", "Integer 16"},
      {u"not true", "Boolean False"},
      {u"not 0", "Integer -1"},
      {u"'abc' = 'ABC'", "Boolean False"},
      {u"'abc' = 'abc'", "Boolean True"},
      {u"'abc' < 'abd'", "Boolean True"},
      {u"'10' = 10", "Boolean True"},
      {u"2 >= 2.0", "Boolean True"},
      {u"'c' in ['a'..'z']", "Boolean True"},
      {u"'C' in ['a'..'z']", "Boolean False"},
      {u"5 in [1, 3..6]", "Boolean True"},
      {u"2 in [1, 3..6]", "Boolean False"},
      {u"-2 in [-5..-1]", "Boolean True"},
      {u"7 not in [1..6]", "Boolean True"},
      {u"3 not in [1..6]", "Boolean False"},
      {u"'b' in ['a', 'b']", "Boolean True"},
      {u"-'2.5'", "Double -2.5"},
      {u"-5", "Integer -5"},
  };
  for (const TOpCase& c : kCases) EXPECT_EQ(Eval(c.Text), c.Expected) << StringToUtf8(c.Text);
  // The sign of -'x' is kept: -0.
  TEvalFixture f(u"-'x'");
  const Variant v = f.Calc();
  EXPECT_EQ(v.VType(), varDouble);
  EXPECT_EQ(v.RawDouble(), 0.0);
  EXPECT_TRUE(std::signbit(v.RawDouble()));
}

// The lowest Integer: its quotient by -1 is past Integer and widens, its remainder by -1
// is 0, and a zero divisor raises.
TEST(ScriptOperators, TheLowestIntegerDividedAndCompared) {
  auto eval = [](const char16_t* Text, int32_t B) {
    TEvalFixture f(Text);
    f.Set(u"a", Variant(int32_t{INT32_MIN}));
    f.Set(u"b", Variant(B));
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"a div b", -1), "Int64 2147483648");
  EXPECT_EQ(eval(u"a mod b", -1), "Integer 0");
  EXPECT_EQ(eval(u"a div b", 1), "Integer -2147483648");
  EXPECT_EQ(eval(u"a mod b", 7), "Integer -2");
  EXPECT_EQ(eval(u"a < b", 2147483647), "Boolean True");
  EXPECT_EQ(eval(u"b > a", 0), "Boolean True");
  EXPECT_EQ(ExceptionMessage([&] { eval(u"a div b", 0); }), "Division by zero");
  EXPECT_EQ(ExceptionMessage([&] { eval(u"a mod b", 0); }), "Division by zero");
}

// Integer operands take one of three direct paths: a list of Integers alone, two operands
// and their operator inside a larger list (a call's argument), an operator over computed
// values (call results). Each form gives what the operators' procedures give: sums,
// differences and products wrap, the quotient past Integer widens, zero divisors raise.
TEST(ScriptOperators, IntegerVariablesTakeTheSameResultsOnEveryPath) {
  struct TCase {
    const char16_t* Alone;
    const char16_t* Argument;
    const char16_t* Results;
    const char* Expected;
  };
  const TCase kCases[] = {
      {u"a + 1", u"One(a + 1)", u"Id(a) + Id(1)", "Integer -2147483648"},
      {u"b - 2", u"One(b - 2)", u"Id(b) - Id(2)", "Integer 2147483647"},
      {u"c * c", u"One(c * c)", u"Id(c) * Id(c)", "Integer 0"},
      {u"(b - 1) div m", u"One(l div m)", u"Id(l) div Id(m)", "Int64 2147483648"},
      {u"(b - 1) mod m", u"One(l mod m)", u"Id(l) mod Id(m)", "Integer 0"},
      {u"-7 mod 3", u"One(n mod 3)", u"Id(n) mod Id(3)", "Integer -1"},
      {u"7 div -2", u"One(7 div d)", u"Id(7) div Id(d)", "Integer -3"},
      {u"a < b", u"One(a < b)", u"Id(a) < Id(b)", "Boolean False"},
      {u"a >= a", u"One(a >= a)", u"Id(a) >= Id(a)", "Boolean True"},
      {u"a div z", u"One(a div z)", u"Id(a) div Id(z)", "Division by zero"},
      {u"a mod z", u"One(a mod z)", u"Id(a) mod Id(z)", "Division by zero"},
      // A value of another kind leaves the direct paths: the Byte widens the sum.
      {u"a + y", u"One(a + y)", u"Id(a) + y", "Int64 2147483847"},
  };
  for (const TCase& c : kCases)
    for (const char16_t* form : {c.Alone, c.Argument, c.Results}) {
      THtScriptParser p(String(u"var a, b, c, l, m, n, d, z: integer; y: byte;\r\n"
                               u"function Id(k: integer): integer; begin Result := k end;\r\n"
                               u"function One(k: variant): variant; begin Result := k end;\r\n"
                               u"begin a := 2147483647; b := -2147483647; c := 65536; l := b - 1; m := -1;\r\n"
                               u"  n := -7; d := -2; z := 0; y := 200; r := ") +
                        form + u"; end");
      std::string got = ExceptionMessage([&] {
        p.Parse();
        p.Run();
      });
      if (got == "(no exception)") got = DescribeValue(p.GetVar(u"r"));
      EXPECT_EQ(got, c.Expected) << StringToUtf8(form);
    }
}

// A variable a host's get hook watches is read through the hook on the direct paths too.
TEST(ScriptOperators, AnIntegerExpressionReadsThroughTheGetHook) {
  THtScriptParser p(u"begin a := 1; r := a + 1; s := (a * 2) div 3; end");
  p.Parse();
  int gets = 0;
  p.SetOnGetVar([&](TExVariable* v) {
    if (v->Name == u"a") {
      ++gets;
      v->FValue = Variant(int32_t{41});
    }
  });
  p.Run();
  EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Integer 42");
  EXPECT_EQ(DescribeValue(p.GetVar(u"s")), "Integer 27");
  EXPECT_GE(gets, 2);
}

TEST(ScriptOperators, TheGeneralAdditionNarrowsItsInt64) {
  // 4294967295 stays Int64 (LongWord's top value is deliberately not taken), one below
  // becomes a LongWord, a small sum an Integer.
  EXPECT_EQ(DescribeValue(TEvalFixture(u"a + 1").Set(u"a", Variant(int64_t{4294967294})).Calc()), "Int64 4294967295");
  EXPECT_EQ(DescribeValue(TEvalFixture(u"a + 1").Set(u"a", Variant(int64_t{4294967293})).Calc()),
            "LongWord 4294967294");
  EXPECT_EQ(DescribeValue(TEvalFixture(u"a + 1").Set(u"a", Variant(int64_t{5})).Calc()), "Integer 6");
  EXPECT_EQ(DescribeValue(TEvalFixture(u"a + 1").Set(u"a", Variant(int64_t{-5000000000})).Calc()),
            "Int64 -4999999999");
}

TEST(ScriptOperators, AnOperandVariableKeepsItsValue) {
  TEvalFixture f(u"8 / s");
  f.Set(u"s", Variant(u"4"));
  EXPECT_EQ(DescribeValue(f.Calc()), "Double 2");
  EXPECT_EQ(DescribeValue(f.Parser.GetVar(u"s")), "UnicodeString 4");
  TEvalFixture g(u"s + 1");
  g.Set(u"s", Variant(int32_t{1}));
  EXPECT_EQ(DescribeValue(g.Calc()), "Integer 2");
  EXPECT_EQ(DescribeValue(g.Calc()), "Integer 2");
  EXPECT_EQ(DescribeValue(g.Parser.GetVar(u"s")), "Integer 1");
}

// The literal '' is the empty text: equal to an empty string variable, unequal to Null.
TEST(ScriptOperators, TheEmptyLiteralIsTheEmptyText) {
  auto eval = [](const char16_t* Text, const Variant& S) {
    TEvalFixture f(Text);
    f.Set(u"s", S);
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"''", Variant()), "UnicodeString ");
  EXPECT_EQ(eval(u"s = ''", Variant(u"")), "Boolean True");
  EXPECT_EQ(eval(u"'' = s", Variant(u"")), "Boolean True");
  EXPECT_EQ(eval(u"s <> ''", Variant(u"")), "Boolean False");
  EXPECT_EQ(eval(u"s = ''", Variant(u"a")), "Boolean False");
  EXPECT_EQ(eval(u"s = ''", Variant::Null()), "Boolean False");
}

TEST(ScriptOperators, DatesStayDates) {
  const Variant day = Variant::FromDate(45000.0);
  for (const char16_t* text : {u"d + 1", u"1 + d", u"d + 0.5", u"d - 1"}) {
    TEvalFixture f(text);
    f.Set(u"d", day);
    const Variant v = f.Calc();
    EXPECT_EQ(v.VType(), varDate) << StringToUtf8(text);
  }
  TEvalFixture f(u"d + 1");
  f.Set(u"d", day);
  EXPECT_EQ(f.Calc().RawDouble(), 45001.0);
}

TEST(ScriptOperators, ObjectsAreEqualByReferenceAndToNilOnlyWhenNil) {
  TEvalWidget one, two;
  auto eval = [](const char16_t* Text, TObject* A, TObject* B) {
    TEvalFixture f(Text);
    f.Set(u"a", HtVarFromObject(A)).Set(u"b", HtVarFromObject(B));
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"a = b", &one, &one), "Boolean True");
  EXPECT_EQ(eval(u"a = b", &one, &two), "Boolean False");
  EXPECT_EQ(eval(u"a <> b", &one, &two), "Boolean True");
  EXPECT_EQ(eval(u"a = nil", &one, nullptr), "Boolean False");
  EXPECT_EQ(eval(u"a = nil", nullptr, nullptr), "Boolean True");
  EXPECT_EQ(eval(u"a = b", nullptr, nullptr), "Boolean True");
  HtForgetObject(&one);
  HtForgetObject(&two);
}

// An object a member call answers is compared as the object: the handles of objects made
// after others were freed differ from the earlier ones in their upper half too.
TEST(ScriptOperators, AMembersObjectResultComparesAsItsObject) {
  HtScriptGlobal();
  THtScriptParser p(
      u"var a, s, i; begin for i := 1 to 3 do begin a := TStringList.Create; a.Free end; "
      u"a := TStringList.Create; s := TList.Create; s.Add(a); "
      u"r := (s[0] = a) and (s.Items[0] = a) and not (s[0] <> a) and ((s[0]) = a) and (a = s[0]) end");
  p.Run();
  EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Boolean True");
}

TEST(ScriptOperators, NullIsEqualToNothingElse) {
  auto eval = [](const char16_t* Text) {
    TEvalFixture f(Text);
    f.Set(u"n", Variant::Null());
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"n = 1"), "Boolean False");
  EXPECT_EQ(eval(u"n <> 1"), "Boolean True");
  EXPECT_EQ(eval(u"n = n"), "Boolean True");
  EXPECT_EQ(eval(u"n + 1"), "Null");
}

TEST(ScriptOperators, IsTestsClassesAndTypeCodes) {
  TEvalGadget gadget;
  TEvalWidget widget;
  auto eval = [](const char16_t* Text, const Variant& X) {
    TEvalFixture f(Text);
    f.Set(u"x", X);
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"x is TWidget", HtVarFromObject(&widget)), "Boolean True");
  EXPECT_EQ(eval(u"x is TWidget", HtVarFromObject(&gadget)), "Boolean True");
  EXPECT_EQ(eval(u"x is TGadget", HtVarFromObject(&widget)), "Boolean False");
  EXPECT_EQ(eval(u"x is TWidget", Variant(int32_t{3})), "Boolean False");
  EXPECT_EQ(eval(u"x is string", Variant(u"a")), "Boolean True");
  EXPECT_EQ(eval(u"x is integer", Variant(u"a")), "Boolean False");
  EXPECT_EQ(eval(u"x is integer", Variant(int32_t{1})), "Boolean True");
  TEvalFixture f(u"x is TWidget");
  f.Set(u"x", HtVarFromObject(nullptr));
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }), "Object is nul");
  TEvalFixture g(u"x is y");
  g.Set(u"x", HtVarFromObject(&widget)).Set(u"y", HtVarFromObject(&gadget));
  EXPECT_EQ(ExceptionMessage([&] { g.Calc(); }), "Invalid class typecast");
  HtForgetObject(&widget);
  HtForgetObject(&gadget);
}

class TEvalList : public TObject {
 public:
  std::vector<int32_t> Items;
};

class TEvalListEnumerator : public THtScriptEnumerator {
 public:
  explicit TEvalListEnumerator(TEvalList* List) : FList(List) {}
  bool Next() override { return ++FIndex < static_cast<int32_t>(FList->Items.size()); }
  void GetCurrent(Variant& Value) override { Value = Variant(FList->Items[static_cast<size_t>(FIndex)]); }

 private:
  TEvalList* FList;
  int32_t FIndex = -1;
};

TEST(ScriptOperators, InOverAnObjectWalksItsEnumerator) {
  static const THtNativeClass* list = HtRegisterNativeClass<TEvalList>(u"TEvalList", u"Lists");
  THtScriptGlobal* global = HtScriptGlobal();
  TScriptClass* c = global->FindClassbyNativeClass(list);
  if (!c) c = global->RegisterClass(String(), nullptr, list);
  c->EnumeratorClass = [](TObject* Instance) -> std::unique_ptr<THtScriptEnumerator> {
    return std::make_unique<TEvalListEnumerator>(static_cast<TEvalList*>(Instance));
  };
  TEvalList items;
  items.Items = {1, 2, 3};
  auto eval = [&](const char16_t* Text) {
    TEvalFixture f(Text);
    f.Set(u"o", HtVarFromObject(&items));
    return DescribeValue(f.Calc());
  };
  EXPECT_EQ(eval(u"2 in o"), "Boolean True");
  EXPECT_EQ(eval(u"5 in o"), "Boolean False");
  EXPECT_EQ(eval(u"5 not in o"), "Boolean True");
  EXPECT_EQ(eval(u"3 not in o"), "Boolean False");
  TEvalWidget widget;
  TEvalFixture f(u"1 in o");
  f.Set(u"o", HtVarFromObject(&widget));
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }).substr(0, 41), "No enumerator found for class TWidget at ");
  HtForgetObject(&items);
  HtForgetObject(&widget);
}

TEST(ScriptOperators, RangesPackTheirBoundsIntoOnePayload) {
  TEvalFixture f(u"-1 .. 5");
  const Variant r = f.Calc();
  EXPECT_EQ(r.VType(), kScriptRangeType);
  EXPECT_EQ(r.Payload(), 0xFFFFFFFF00000005u);
  const Variant pair = HtRangeBounds(r);
  EXPECT_EQ(VarToInteger(pair.GetElement(0)), -1);
  EXPECT_EQ(VarToInteger(pair.GetElement(1)), 5);
  EXPECT_EQ(TEvalFixture(u"'a' .. 'c'").Calc().Payload(), (uint64_t{'a'} << 32) | 'c');
}

TEST(ScriptOperators, FailuresRaiseThePlatformsErrors) {
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"1 div z").Set(u"z", Variant(int32_t{0})).Calc(); }),
            "Division by zero");
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"1 mod 0").Calc(); }), "Division by zero");
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"1 in 2").Calc(); }), "Variant is not an array");
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"false or 'maybe'").Calc(); }),
            "Could not convert variant of type (UnicodeString) into type (Boolean)");
  // An operator without its operands, as no compiled list has it.
  TEvalFixture f(u"1");
  f.Expression->RunStackCount = 0;
  EXPECT_EQ(ExceptionMessage([&] { f.Expression->OpGeneral(eoEq); }), "Error in expression");
  EXPECT_EQ(ExceptionMessage([&] { f.Expression->OpPlus(eoPlus); }), "Error in expression");
}

// Texts joined by + grow in place only inside the expression's own temporaries: no
// variable, no value the host holds and no earlier result changes, and a text past the
// limit is refused before it is built.
TEST(ScriptOperators, JoinedTextsLeaveTheirOperandsAlone) {
  THtScriptParser p(
      u"a := 'x'; b := a + 'y' + 'z'; c := a + a + a; d := b; d := d + '!' + d; "
      u"for i := 1 to 3 do s := s + IntToStr(i) + ','; t := s; s := s + s;");
  p.Parse();
  p.SetVar(u"s", Variant(u""));
  p.Run();
  EXPECT_EQ(VarToString(p.GetVar(u"a")), u"x");
  EXPECT_EQ(VarToString(p.GetVar(u"b")), u"xyz");
  EXPECT_EQ(VarToString(p.GetVar(u"c")), u"xxx");
  EXPECT_EQ(VarToString(p.GetVar(u"d")), u"xyz!xyz");
  EXPECT_EQ(VarToString(p.GetVar(u"t")), u"1,2,3,");
  EXPECT_EQ(VarToString(p.GetVar(u"s")), u"1,2,3,1,2,3,");

  const Variant held(String(u"host"));
  TEvalFixture f(u"h + '-' + h");
  f.Set(u"h", held);
  const Variant first = f.Calc();
  EXPECT_EQ(first.RawText(), u"host-host");
  EXPECT_EQ(DescribeValue(f.Calc()), "UnicodeString host-host");
  EXPECT_EQ(first.RawText(), u"host-host");
  EXPECT_EQ(held.RawText(), u"host");
  EXPECT_EQ(DescribeValue(f.Parser.GetVar(u"h")), "UnicodeString host");

  THtScriptParser q(u"s := 'abcd'; s := s + s + 'e';");
  q.MaxTextLength = 8;
  q.Parse();
  EXPECT_TRUE(ExceptionMessage([&] { q.Run(); }).starts_with("A text grows longer than 8 characters"));
  EXPECT_EQ(VarToString(q.GetVar(u"s")), u"abcd");
}

TEST(ScriptOperators, AnAssignmentsTargetGrowsInPlaceOnlyWhileItAloneHoldsItsText) {
  // s := s + ... appends to s's own text: the text moves as rarely as a growing text
  // does, which the set hook sees on every store.
  THtScriptParser p(u"s := 'a'; for i := 1 to 2000 do s := s + 'b' + ','; n := Length(s);");
  const char16_t* place = nullptr;
  int32_t stores = 0, moves = 0;
  p.SetOnSetVar([&](TExVariable* V) {
    if (V->Name != u"s") return;
    ++stores;
    moves += V->FValue.RawText().data() != place;
    place = V->FValue.RawText().data();
  });
  p.Parse();
  p.Run();
  EXPECT_EQ(VarToInteger(p.GetVar(u"n")), 4001);
  EXPECT_EQ(stores, 2001);
  EXPECT_LT(moves, 40);

  // A text another holder shares is copied first; a failure after the text was taken
  // (the length limit at the last addition) or before it (a call that fails) leaves the
  // old text; a later operand read through a hook, or a call after the addition, keeps
  // the copying path with the same results.
  THtScriptParser q(
      u"s := 'ab'; t := s; s := s + 'c'; u := 'xyz'; w := 'w'; w := w + w; "
      u"v := 'k'; v := v + IntToStr(Length(v)) + v; ");
  q.Parse();
  q.Run();
  EXPECT_EQ(VarToString(q.GetVar(u"t")), u"ab");
  EXPECT_EQ(VarToString(q.GetVar(u"s")), u"abc");
  EXPECT_EQ(VarToString(q.GetVar(u"w")), u"ww");
  EXPECT_EQ(VarToString(q.GetVar(u"v")), u"k1k");

  THtScriptParser r(u"s := 'abcd'; u := 'xyz'; s := s + 'e' + u;");
  r.MaxTextLength = 6;
  r.Parse();
  EXPECT_TRUE(ExceptionMessage([&] { r.Run(); }).starts_with("A text grows longer than 6 characters"));
  EXPECT_EQ(VarToString(r.GetVar(u"s")), u"abcd");

  THtScriptParser f(u"s := 'abcd'; s := s + IntToStr(StrToInt('q')) + '!';");
  f.Parse();
  EXPECT_FALSE(ExceptionMessage([&] { f.Run(); }).empty());
  EXPECT_EQ(VarToString(f.GetVar(u"s")), u"abcd");

  THtScriptParser h(u"s := 'a'; u := 'b'; for i := 1 to 3 do s := s + u + ',';");
  int32_t reads = 0;
  h.SetOnGetVar([&](TExVariable* V) { reads += V->Name == u"u"; });
  h.Parse();
  h.Run();
  EXPECT_EQ(VarToString(h.GetVar(u"s")), u"ab,b,b,");
  EXPECT_EQ(reads, 3);
}

}  // namespace
}  // namespace vyk::tests
