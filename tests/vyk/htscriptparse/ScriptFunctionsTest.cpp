// Script functions: the activation of a declared function (parameters, defaults, zeros
// and conversions, locals, result, var parameters), recursion with one frame per
// activation, the call-depth limit, the call stack of an error, and the parser's run
// operations over them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptEvents.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

std::unique_ptr<THtScriptParser> Parsed(const String& Text) {
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Parse();
  p->Compile();
  return p;
}

int32_t IntOf(THtScriptParser& P, const char16_t* Name) { return VarToInteger(P.GetVar(Name)); }

const Variant& LocalValue(THtScriptParser& P, const char16_t* Func, int32_t Index) {
  return P.FindFunction(Func)->LocalVars->GetVar(Index)->FValue;
}

TEST(ScriptFunctions, ARecursiveFunctionSeesItsOwnValuesAtEveryLevel) {
  // Each level keeps its own n and k across the inner call; trace records them on the way
  // back out.
  auto p = Parsed(
      u"function f(n: integer): integer;\r\n"
      u"var k: integer;\r\n"
      u"begin\r\n"
      u"  k := n * 10;\r\n"
      u"  if n > 1 then result := f(n - 1) + k else result := k;\r\n"
      u"  trace := trace * 10 + n;\r\n"
      u"  if k <> n * 10 then result := -1;\r\n"
      u"end;\r\n"
      u"function fact(n: integer): integer;\r\n"
      u"begin if n <= 1 then result := 1 else result := n * fact(n - 1) end;\r\n"
      u"begin trace := 0; x := f(5); y := fact(10); z := fact(1) end");
  p->Run();
  EXPECT_EQ(IntOf(*p, u"x"), 150);
  EXPECT_EQ(IntOf(*p, u"trace"), 12345);
  EXPECT_EQ(IntOf(*p, u"y"), 3628800);
  EXPECT_EQ(IntOf(*p, u"z"), 1);
  EXPECT_EQ(p->FindFunction(u"f")->RecursionDepth, 0);
  EXPECT_EQ(VarToInteger(p->RunFunction(u"fact", {Variant(int32_t{12})})), 479001600);
}

TEST(ScriptFunctions, ADepthOf100RunsOneExpressionInsideItself) {
  auto p = Parsed(u"function f(n: integer): double; begin if n = 0 then result := 1 else result := n * f(n - 1) end;");
  const double expected = [] {
    double r = 1;
    for (int i = 2; i <= 100; ++i) r *= i;
    return r;
  }();
  EXPECT_DOUBLE_EQ(VarToDouble(p->RunFunction(u"f", {Variant(int32_t{100})})), expected);
  EXPECT_TRUE(p->DebugStack.empty());
}

TEST(ScriptFunctions, ArgumentsAreAllReadBeforeAnyParameterIsWritten) {
  // Inside f, the call f(b, a, 0) passes f's own parameters crosswise.
  auto p = Parsed(
      u"function f(a, b, d: integer): integer;\r\n"
      u"begin if d = 0 then result := a * 10 + b else result := f(b, a, 0) end;");
  EXPECT_EQ(VarToInteger(p->RunFunction(u"f", {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{1})})), 21);
}

// Computed arguments go straight into the parameters: a conversion that fails there
// leaves the interrupted level its own values, and the frames kept per depth serve
// recursions of another depth afterwards.
TEST(ScriptFunctions, AnArgumentThatFailsToConvertLeavesTheCallersValues) {
  auto p = Parsed(
      u"function g(n: integer; s: string): integer;\r\n"
      u"var k: integer;\r\n"
      u"begin\r\n"
      u"  k := n * 10;\r\n"
      u"  if n > 0 then begin\r\n"
      u"    try g('x' + s, s) except fails := fails + 1 end;\r\n"
      u"    result := k + n + g(n - 1, s + 'a');\r\n"
      u"  end else result := Length(s);\r\n"
      u"end;\r\n"
      u"begin fails := 0; x := g(3, ''); y := g(1, 'bc'); z := g(5, '') end");
  p->Run();
  EXPECT_EQ(IntOf(*p, u"fails"), 9);
  EXPECT_EQ(IntOf(*p, u"x"), 33 + 22 + 11 + 3);
  EXPECT_EQ(IntOf(*p, u"y"), 11 + 3);
  EXPECT_EQ(IntOf(*p, u"z"), 55 + 44 + 33 + 22 + 11 + 5);
  EXPECT_EQ(p->FindFunction(u"g")->RecursionDepth, 0);
}

TEST(ScriptFunctions, MissingArgumentsTakeDefaultsOrTheZeroOfTheirType) {
  auto p = Parsed(
      u"function d(a: integer; b: integer = 7; c: string = 'x'): string; begin result := c end;\r\n"
      u"procedure z(i: integer; f: double; s: string; v: variant; t: tdatetime); begin end;");
  EXPECT_EQ(VarToString(p->RunFunction(u"d", {Variant(int32_t{1})})), u"x");
  EXPECT_EQ(LocalValue(*p, u"d", 1).VType(), varInteger);
  EXPECT_EQ(LocalValue(*p, u"d", 1).RawInt(), 7);
  EXPECT_EQ(VarToString(p->RunFunction(u"d", {Variant(int32_t{1}), Variant(int32_t{2}), Variant(u"y")})), u"y");
  p->RunFunction(u"z", {});
  struct TCase {
    int32_t Index;
    TVarType Type;
  };
  for (const TCase& c : {TCase{0, varInteger}, TCase{1, varDouble}, TCase{2, varUString}, TCase{3, varEmpty},
                         TCase{4, varDate}}) {
    const Variant& v = LocalValue(*p, u"z", c.Index);
    EXPECT_EQ(v.VType(), c.Type) << c.Index;
    if (c.Type == varUString) {
      EXPECT_EQ(VarToString(v), u"");
    } else if (c.Type != varEmpty) {
      EXPECT_EQ(VarToDouble(v), 0.0) << c.Index;
    }
  }
}

TEST(ScriptFunctions, ArgumentsAreConvertedToTheirParametersTypes) {
  auto p = Parsed(u"procedure c(s: string; i: integer; f: single; d: double; w: widestring); begin end;");
  p->RunFunction(u"c", {Variant::Null(), Variant(u"12"), Variant(0.1), Variant(u"2.5"), Variant(int32_t{3})});
  EXPECT_EQ(LocalValue(*p, u"c", 0).VType(), varUString);
  EXPECT_EQ(VarToString(LocalValue(*p, u"c", 0)), u"");
  EXPECT_EQ(LocalValue(*p, u"c", 1).VType(), varInteger);
  EXPECT_EQ(LocalValue(*p, u"c", 1).RawInt(), 12);
  // A Single parameter holds a Double rounded to single precision.
  EXPECT_EQ(LocalValue(*p, u"c", 2).VType(), varDouble);
  EXPECT_EQ(LocalValue(*p, u"c", 2).RawDouble(), static_cast<double>(0.1f));
  EXPECT_EQ(LocalValue(*p, u"c", 3).RawDouble(), 2.5);
  EXPECT_EQ(LocalValue(*p, u"c", 4).VType(), varOleStr);
  EXPECT_EQ(VarToString(LocalValue(*p, u"c", 4)), u"3");
  // A text that is no number fails with the platform's conversion error.
  EXPECT_FALSE(ExceptionMessage([&] { p->RunFunction(u"c", {Variant(u"a"), Variant(u"twelve")}); }).empty());
  EXPECT_EQ(p->FindFunction(u"c")->RecursionDepth, 0);
}

TEST(ScriptFunctions, LocalsStartByTheirDeclaredType) {
  auto p = Parsed(
      u"function f: integer; var i: integer; d: double; s: string; o: TObject; n: integer = 4; begin end;\r\n"
      u"procedure q; begin end;");
  // result, then i, d, s, o, n.
  const Variant r = p->RunFunction(u"f", {});
  EXPECT_EQ(r.VType(), varByte);
  EXPECT_EQ(VarToInteger(r), 0);
  EXPECT_EQ(LocalValue(*p, u"f", 1).VType(), varByte);
  EXPECT_EQ(LocalValue(*p, u"f", 2).VType(), varCurrency);
  EXPECT_EQ(LocalValue(*p, u"f", 3).VType(), varUString);
  EXPECT_EQ(LocalValue(*p, u"f", 4).VType(), varNull);
  EXPECT_EQ(VarToInteger(LocalValue(*p, u"f", 5)), 4);
  // A procedure leaves the caller's result alone.
  TScriptStack none;
  Variant res(int32_t{42});
  p->FindFunction(u"q")->Run(p.get(), nullptr, none, -1, 0, res);
  EXPECT_EQ(res.RawInt(), 42);
}

TEST(ScriptFunctions, AVarParameterGivesItsValueBackUnlessTheBodyFails) {
  auto p = Parsed(
      // Not inc: a script may not declare a routine of the built-in library's name.
      u"procedure bump(var x: integer); begin x := x + 1 end;\r\n"
      u"procedure bad(var x: integer); begin x := 99; x := 1 div 0 end;\r\n"
      u"procedure deep(var x: integer; n: integer); begin if n > 0 then deep(x, n - 1); x := x + 1 end;\r\n"
      u"begin a := 5; bump(a); b := 5; deep(b, 3) end");
  p->Run();
  EXPECT_EQ(IntOf(*p, u"a"), 6);
  // Each activation's x is the one above's: the value travels back out through them.
  EXPECT_EQ(IntOf(*p, u"b"), 9);
  auto failing = Parsed(
      u"procedure bad(var x: integer); begin x := 99; x := 1 div 0 end;\r\n"
      u"begin a := 5; bad(a) end");
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { failing->Run(); }), "Division by zero"));
  EXPECT_EQ(IntOf(*failing, u"a"), 5);
  // Through RunVarFunction: copied back, and the old value when the body fails.
  TVariantArray values{Variant(int32_t{1})};
  p->RunVarFunction(u"bump", values);
  EXPECT_EQ(VarToInteger(values[0]), 2);
  ExceptionMessage([&] { p->RunVarFunction(u"bad", values); });
  EXPECT_EQ(VarToInteger(values[0]), 2);
}

TEST(ScriptFunctions, AVarArgumentThatIsARecursiveLocalGetsItsOwnActivationsValue) {
  // acc is a local of walk given by reference while deeper activations of walk run and
  // set their own acc: each bump reaches the acc of the activation that called it.
  auto p = Parsed(
      u"procedure bump(var x: integer; d: integer); begin x := x + d end;\r\n"
      u"function walk(n: integer): integer;\r\n"
      u"var acc: integer;\r\n"
      u"begin\r\n"
      u"  acc := n;\r\n"
      u"  if n > 0 then begin bump(acc, walk(n - 1)); bump(acc, n * 2) end;\r\n"
      u"  result := acc;\r\n"
      u"end;\r\n"
      u"begin t := 5; bump(t, 3); r := walk(6) end");
  p->Run();
  EXPECT_EQ(IntOf(*p, u"t"), 8);
  // walk(n) = 3n + walk(n - 1).
  EXPECT_EQ(IntOf(*p, u"r"), 63);
  EXPECT_EQ(p->FindFunction(u"walk")->RecursionDepth, 0);
}

TEST(ScriptFunctions, ArgumentsTakenFromTemporariesLeaveEveryOtherHolderItsValue) {
  // Computed arguments are handed to the parameters without a copy: the caller's own
  // variables, nested calls' arguments and the texts built along the way keep theirs.
  auto p = Parsed(
      u"function rep(s: string; n: integer): string;\r\n"
      u"begin if n = 0 then result := s else result := rep(s + '-', n - 1) + s end;\r\n"
      u"function add3(p, q, s: integer): integer; begin result := p * 100 + q * 10 + s end;\r\n"
      u"function twice(s: string): string; begin result := s + s end;\r\n"
      u"begin a := 'x'; b := rep(a, 3); c := twice(twice(a + 'y') + a); "
      u"z := add3(add3(1, 2, 3), add3(4, 5, 6) - 456, 7); n := 4; m := add3(n, n + 1, n) end");
  p->Run();
  EXPECT_EQ(VarToString(p->GetVar(u"a")), u"x");
  EXPECT_EQ(VarToString(p->GetVar(u"b")), u"x---x--x-x");
  EXPECT_EQ(VarToString(p->GetVar(u"c")), u"xyxyxxyxyx");
  EXPECT_EQ(IntOf(*p, u"z"), 12307);
  EXPECT_EQ(IntOf(*p, u"n"), 4);
  EXPECT_EQ(IntOf(*p, u"m"), 454);
}

TEST(ScriptFunctions, LoopVariablesAndHandlersInsideRecursionKeepTheirActivationsValues) {
  // f: the activation an exception leaves gets its own k back in its handler. g: the loop
  // variable of each activation survives the calls made inside its loop. h: the variable of
  // an on clause names its own exception again after a nested activation's handler ended.
  auto p = Parsed(
      u"function f(n: integer): integer;\r\n"
      u"var k: integer;\r\n"
      u"begin\r\n"
      u"  k := n;\r\n"
      u"  if n = 3 then raise Exception.Create('deep');\r\n"
      u"  try result := f(n + 1) except result := k * 100 end;\r\n"
      u"  if k <> n then result := -1;\r\n"
      u"end;\r\n"
      u"function g(n: integer): integer;\r\n"
      u"var i: integer;\r\n"
      u"begin result := 0; for i := 1 to n do result := result + g(i - 1) + i end;\r\n"
      u"function h(n: integer): string;\r\n"
      u"begin\r\n"
      u"  result := '';\r\n"
      u"  try raise Exception.Create('e' + IntToStr(n))\r\n"
      u"  except on E: Exception do begin\r\n"
      u"    if n > 0 then result := h(n - 1);\r\n"
      u"    result := result + '/' + E.Message;\r\n"
      u"  end end;\r\n"
      u"end;\r\n"
      u"begin x := f(1); y := g(3); msg := h(2) end");
  p->Run();
  EXPECT_EQ(IntOf(*p, u"x"), 200);
  EXPECT_EQ(IntOf(*p, u"y"), 11);
  EXPECT_EQ(VarToString(p->GetVar(u"msg")), u"/e0/e1/e2");
  // Outside every handler the variable names nothing, as before the first.
  EXPECT_TRUE(p->GetVar(u"E").IsNull());
  for (const char16_t* name : {u"f", u"g", u"h"}) EXPECT_EQ(p->FindFunction(name)->RecursionDepth, 0);
}

TEST(ScriptFunctions, ACallWhoseArgumentsAreNotOnTheStackFails) {
  auto p = Parsed(u"function f(a, b: integer): integer; begin result := a + b end;");
  TScriptStack one{p->FindVariable(u"g", true, true)};
  Variant res;
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->FindFunction(u"f")->Run(p.get(), nullptr, one, 0, 2, res); }),
                         "Not enough parameters in stack when calling function f"));
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->FindFunction(u"f")->Run(p.get(), nullptr, one, 3, 2, res); }),
                         "Not enough parameters in stack when calling function f"));
  EXPECT_TRUE(p->DebugStack.empty());
}

TEST(ScriptFunctions, AFunctionWithoutBodyCannotRun) {
  auto p = Parsed(
      u"unit u; interface function f(a: integer): integer; implementation end.");
  ASSERT_NE(p->FindFunction(u"f"), nullptr);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->RunFunction(u"f", {Variant(int32_t{1})}); }),
                         "Function f has no body"));
  EXPECT_TRUE(p->DebugStack.empty());
}

TEST(ScriptFunctions, TheCallDepthIsBoundedAndTheParserStaysUsable) {
  auto p = Parsed(
      u"function down(n: integer): integer; begin result := down(n + 1) end;\r\n"
      u"function sum(n: integer): integer; begin if n = 0 then result := 0 else result := n + sum(n - 1) end;");
  const std::string message = ExceptionMessage([&] { p->RunFunction(u"down", {Variant(int32_t{0})}); });
  EXPECT_TRUE(StartsWith(message, "Call depth exceeds 256")) << message;
  EXPECT_TRUE(p->DebugStack.empty());
  EXPECT_EQ(p->FindFunction(u"down")->RecursionDepth, 0);
  EXPECT_EQ(VarToInteger(p->RunFunction(u"sum", {Variant(int32_t{200})})), 20100);
  p->MaxCallDepth = 10;
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->RunFunction(u"sum", {Variant(int32_t{10})}); }),
                         "Call depth exceeds 10"));
  EXPECT_EQ(VarToInteger(p->RunFunction(u"sum", {Variant(int32_t{9})})), 45);
  // The limit is no script error a script could catch (see the try statement's tests).
  try {
    p->RunFunction(u"down", {Variant(int32_t{0})});
    FAIL();
  } catch (const EHtScriptLimitError&) {
  }
}

TEST(ScriptFunctions, ActivationsThatNestManyStatementsAreBoundedByTheirStack) {
  // Each activation runs inside 150 nested blocks: the stack, not the count, runs out
  // first.
  String nested;
  for (int i = 0; i < 150; ++i) nested += u"begin ";
  nested += u"result := f(n + 1)";
  for (int i = 0; i < 150; ++i) nested += u" end";
  auto p = Parsed(u"function f(n: integer): integer; begin " + nested + u" end;");
  p->MaxCallDepth = 0;
  const std::string message = ExceptionMessage([&] { p->RunFunction(u"f", {Variant(int32_t{0})}); });
  EXPECT_TRUE(StartsWith(message, "Calls take more than 4096 KB of stack")) << message;
  EXPECT_TRUE(p->DebugStack.empty());
  EXPECT_EQ(p->FindFunction(u"f")->RecursionDepth, 0);
}

TEST(ScriptFunctions, AnErrorDeepInsideCallsNamesItsLineAndEveryActiveFunction) {
  auto p = Parsed(
      u"function inner(n: integer): integer;\r\n"
      u"begin\r\n"
      u"  result := n div 0;\r\n"
      u"end;\r\n"
      u"function outer(n: integer): integer;\r\n"
      u"begin\r\n"
      u"  result := inner(n);\r\n"
      u"end;\r\n"
      u"begin\r\n"
      u"  x := 1;\r\n"
      u"  x := outer(x);\r\n"
      u"end");
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p->Run(); }), "Division by zero"));
  EXPECT_EQ(p->ExceptionLine, 2);
  EXPECT_EQ(p->ExceptionStack, u"Program.outer [10]\r\nProgram.inner [6]\r\n");
  EXPECT_TRUE(p->DebugStack.empty());
  EXPECT_EQ(p->LocalFunc, nullptr);
  // A script error raised inside carries the innermost line too.
  auto q = Parsed(
      u"function g: integer;\r\n"
      u"begin\r\n"
      u"  result := nothere(1);\r\n"
      u"end;\r\n"
      u"begin x := g() end");
  try {
    q->Run();
    FAIL();
  } catch (const EHtScriptException& e) {
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.LastLineText, u"  result := nothere(1);");
    EXPECT_EQ(e.ExceptionStack, u"Program.g [4]\r\n");
  }
}

// What a run leaves: the globals named, or the error with its line and call stack, and
// the functions' state after it.
struct TRunOutcome {
  std::string Values;
  std::string Error;
  int32_t Line = 0;
  String Stack;
  bool operator==(const TRunOutcome&) const = default;
};

TRunOutcome RunOutcome(const String& Text, const std::vector<const char16_t*>& Names) {
  auto p = Parsed(Text);
  TRunOutcome o;
  o.Error = ExceptionMessage([&] { p->Run(); });
  if (o.Error == "(no exception)") o.Error.clear();
  if (!o.Error.empty()) {
    o.Line = p->ExceptionLine;
    o.Stack = p->ExceptionStack;
  }
  for (const char16_t* n : Names) o.Values += StringToUtf8(VarToString(p->GetVar(n))) + ";";
  EXPECT_TRUE(p->DebugStack.empty());
  EXPECT_EQ(p->LocalFunc, nullptr);
  EXPECT_EQ(p->FindFunction(u"f")->RecursionDepth, 0);
  return o;
}

TEST(ScriptFunctions, CallsWithComputedArgumentsBehaveAsCallsWithVariables) {
  // Each program twice: the arguments computed for the call (the path that takes them
  // over) and the same values read from variables (the path that copies them). The
  // results, the errors, their lines and call stacks, and what the functions keep must
  // agree, and match what the program means.
  struct TCase {
    const char16_t* Computed;
    const char16_t* FromVariables;
    std::vector<const char16_t*> Names;
    std::string Values;
    std::string Error;
  };
  const TCase cases[] = {
      // Every level keeps its own locals across the inner call.
      {u"function f(n: integer): integer;\r\nvar k: integer;\r\nbegin\r\n  k := n * 10;\r\n"
       u"  if n < 2 then result := n else result := f(n - 1) + f(n - 2) + k - k;\r\nend;\r\n"
       u"begin r := f(15) end",
       u"function f(n: integer): integer;\r\nvar k, a: integer;\r\nbegin\r\n  k := n * 10;\r\n"
       u"  a := n - 1; if n < 2 then result := n else begin result := f(a); a := n - 2; result := result + f(a) + k - k end;\r\nend;\r\n"
       u"begin r := f(15) end",
       {u"r"}, "610;", ""},
      // An error deep down: its line and every active call.
      {u"function f(n: integer): integer;\r\nbegin\r\n  if n = 0 then\r\n    result := 10 div n\r\n"
       u"  else\r\n    result := f(n - 1) + 1;\r\nend;\r\nbegin r := 7; r := f(3) end",
       u"function f(n: integer): integer; var a: integer;\r\nbegin\r\n  a := n - 1; if n = 0 then\r\n    result := 10 div n\r\n"
       u"  else\r\n    result := f(a) + 1;\r\nend;\r\nbegin r := 7; r := f(3) end",
       {u"r"}, "7;", "Division by zero"},
      // Caught inside the recursion: the interrupted levels get their values back.
      {u"function f(n: integer): integer;\r\nvar k: integer;\r\nbegin\r\n  k := n * 10;\r\n  try\r\n"
       u"    if n > 0 then result := f(n - 1) else result := 1 div n;\r\n  except\r\n    result := k;\r\n  end;\r\n"
       u"  result := result + k;\r\nend;\r\nbegin r := f(3) end",
       u"function f(n: integer): integer;\r\nvar k, a: integer;\r\nbegin\r\n  k := n * 10;\r\n  try\r\n"
       u"    a := n - 1; if n > 0 then result := f(a) else result := 1 div n;\r\n  except\r\n    result := k;\r\n  end;\r\n"
       u"  result := result + k;\r\nend;\r\nbegin r := f(3) end",
       {u"r"}, "60;", ""},
      // Raised at the bottom, caught by the main block: the next run starts clean.
      {u"function f(n: integer): integer;\r\nbegin\r\n  if n = 0 then raise Exception.Create('bottom');\r\n"
       u"  result := f(n - 1) + n;\r\nend;\r\n"
       u"begin try r := f(5) except r := -1 end; s := f(0 + 0 * 0 + 1) end",
       u"function f(n: integer): integer; var a: integer;\r\nbegin\r\n  if n = 0 then raise Exception.Create('bottom');\r\n"
       u"  a := n - 1; result := f(a) + n;\r\nend;\r\n"
       u"begin try r := f(5) except r := -1 end; a := 1; s := f(a) end",
       {u"r"}, "-1;", "bottom"},
      // A text, a real and a Boolean parameter; an argument of another kind converts.
      {u"function f(s: string; d: double; b: boolean): string;\r\nbegin\r\n"
       u"  if d <= 0 then result := s else if b then result := f(s + 'x', d - 1, not b) + '1'"
       u" else result := f(s + 'x', d - 1, not b) + '0';\r\nend;\r\n"
       u"begin r := f('a', 3.0, true); t := f('b', 1 + 1, 1 = 1) end",
       u"function f(s: string; d: double; b: boolean): string; var s2: string; d2: double; b2: boolean;\r\nbegin\r\n"
       u"  s2 := s + 'x'; d2 := d - 1; b2 := not b; if d <= 0 then result := s else if b then result := f(s2, d2, b2) + '1'"
       u" else result := f(s2, d2, b2) + '0';\r\nend;\r\n"
       u"begin r := f('a', 3.0, true); d := 2; bb := true; t := f('b', d, bb) end",
       {u"r", u"t"}, "axxx101;bxx01;", ""},
  };
  for (const TCase& c : cases) {
    const TRunOutcome computed = RunOutcome(c.Computed, c.Names);
    EXPECT_EQ(computed.Values, c.Values) << StringToUtf8(c.Computed);
    EXPECT_TRUE(StartsWith(computed.Error, c.Error)) << computed.Error;
    EXPECT_EQ(computed.Error.empty(), c.Error.empty()) << computed.Error;
    const TRunOutcome variables = RunOutcome(c.FromVariables, c.Names);
    EXPECT_EQ(variables.Values, computed.Values) << StringToUtf8(c.Computed);
    EXPECT_EQ(variables.Error.empty(), computed.Error.empty()) << variables.Error;
    if (!c.Error.empty()) {
      // The same place: the texts differ only inside the lines.
      EXPECT_EQ(variables.Line, computed.Line);
      EXPECT_EQ(variables.Stack, computed.Stack);
    }
  }
}

TEST(ScriptFunctions, TheRunOperations) {
  auto p = Parsed(u"function twice(a: integer): integer; begin result := a * 2 end; begin g := 3 end");
  EXPECT_EQ(VarToInteger(p->RunFunction(u"TWICE", {Variant(int32_t{4})})), 8);
  EXPECT_EQ(VarToInteger(p->RunFunctionIfExists(u"twice", {Variant(int32_t{5})})), 10);
  EXPECT_TRUE(p->RunFunctionIfExists(u"absent", {}).IsNull());
  p->Run();
  EXPECT_EQ(VarToInteger(p->Evaluate(u"g")), 3);
  EXPECT_EQ(VarToInteger(p->Evaluate(u"twice(g) + 1")), 7);
  EXPECT_TRUE(p->FLocalProcList.size() == 1);
  TScriptFunc* anonymous = p->CreateAnonymousFunction(u"result := a + 1", true, u"integer");
  ASSERT_NE(anonymous, nullptr);
  p->SetVar(u"a", Variant(int32_t{41}));
  EXPECT_EQ(VarToInteger(p->RunFunction(anonymous, {})), 42);
  TScriptFunc* whole = p->CreateAnonymousFunction(u"function(x: integer): integer; begin result := x * x end", true, u"");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(VarToInteger(p->RunFunction(whole, {Variant(int32_t{9})})), 81);
}

TEST(ScriptFunctions, FindExpressionLooksInTheBodyOnly) {
  //                       1234567890123456789012345678901234567890
  auto p = Parsed(u"function f: integer; begin result := 42 end; procedure e; begin end;");
  TScriptExpression* ex = nullptr;
  int32_t item = -1;
  EXPECT_TRUE(p->FindFunction(u"f")->FindExpression(38, ex, item));
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->FItems[static_cast<size_t>(item)].IntValue, 42);
  EXPECT_FALSE(p->FindFunction(u"f")->FindExpression(5, ex, item));
  EXPECT_FALSE(p->FindFunction(u"e")->FindExpression(60, ex, item));
  TScriptFunc* add = p->RegisterFunc(u"Add(a: integer): integer", nullptr, nullptr, nullptr, true, false, false);
  EXPECT_FALSE(add->FindExpression(1, ex, item));
}

TEST(ScriptFunctions, ARegisteredRoutineRefusesTooManyArguments) {
  THtScriptParser p(u"");
  TScriptFunc* add = p.RegisterFunc(u"Add(a, b: integer): integer", nullptr, nullptr, nullptr, true, false, false);
  int calls = 0;
  add->NativeCaller = [&](TObject*, TScriptStack& Params, int32_t StackTop, int32_t Count, Variant& Res) {
    ++calls;
    Res = Variant(VarToInteger(Params[static_cast<size_t>(StackTop - Count + 1)]->FValue) +
                  VarToInteger(Params[static_cast<size_t>(StackTop)]->FValue));
  };
  // (A call the compiler sees is refused while compiling; a host's call is refused here.)
  EXPECT_EQ(ExceptionMessage([&] { p.RunFunction(add, {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3})}); }),
            "Parameter count mismatch for function add\r\nfunction Add(a, b: integer): integer at line -1 \r\n");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(VarToInteger(p.Evaluate(u"add(20, 22)")), 42);
  EXPECT_EQ(calls, 1);
  // Without a native caller (a bare code address) the routine is never called.
  TScriptFunc* bare = p.RegisterFunc(u"Bare(a: integer): integer", nullptr, nullptr, nullptr, true, false, false);
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.RunFunction(bare, {Variant(int32_t{1})}); }),
                         "Function Bare was registered without a native routine"));
}

struct TMade : TObject {};

TEST(ScriptFunctions, AnObjectResultIsHandedToTheParserButNeverTheHandledException) {
  THtScriptParser p(u"");
  TScriptFunc* make = p.RegisterFunc(u"Make: TObject", nullptr, nullptr, nullptr, true, true, false);
  TObject* next = nullptr;
  make->NativeCaller = [&](TObject*, TScriptStack&, int32_t, int32_t, Variant& Res) { Res = HtVarFromObject(next); };
  next = new TMade;
  const int32_t before = p.ScriptObjects->Count();
  p.RunFunction(make, {});
  EXPECT_EQ(p.ScriptObjects->Count(), before + 1);
  EXPECT_EQ(p.ScriptObjects->Last(), next);
  // The same object again is not handed over twice.
  p.RunFunction(make, {});
  EXPECT_EQ(p.ScriptObjects->Count(), before + 1);
  TScriptExceptionObject handled(nullptr);
  next = &handled;
  p.RunFunction(make, {});
  EXPECT_EQ(p.ScriptObjects->Count(), before + 1);
  HtForgetObject(&handled);
  // Not asked to free its result: nothing is handed over.
  make->AutoFreeResult = false;
  TMade kept;
  next = &kept;
  p.RunFunction(make, {});
  EXPECT_EQ(p.ScriptObjects->Count(), before + 1);
  HtForgetObject(&kept);
  // A destructor's object leaves the list before the call, without being freed.
  TScriptFunc* destroy = p.RegisterFunc(u"Destroy(o: TObject)", nullptr, nullptr, nullptr, true, false, false);
  destroy->IsDestructor = true;
  TObject* freed = nullptr;
  destroy->NativeCaller = [&](TObject*, TScriptStack& Params, int32_t StackTop, int32_t, Variant&) {
    freed = HtVarToObject(Params[static_cast<size_t>(StackTop)]->FValue);
  };
  TObject* owned = p.ScriptObjects->Last();
  p.RunFunction(destroy, {HtVarFromObject(owned)});
  EXPECT_EQ(freed, owned);
  EXPECT_EQ(p.ScriptObjects->Count(), before);
  HtForgetObject(owned);
  delete owned;
}

TEST(ScriptFunctions, ScriptFunctionsServeAsEventHandlers) {
  auto p = Parsed(
      u"procedure notify(Sender: TObject); begin seen := Sender end;\r\n"
      u"procedure query(Sender: TObject; var CanClose: boolean); begin asked := CanClose; CanClose := false end;\r\n"
      u"procedure down(Sender, Button, Shift, X, Y: variant); begin end;\r\n"
      u"procedure move(Sender: TObject; Shift, X, Y: integer); begin moved := Shift * 100 + X * 10 + Y end;\r\n"
      u"procedure wheel(Sender: TObject; Shift, Delta, X, Y: integer; var Handled: boolean);\r\n"
      u"begin Handled := Delta > 0; at := X * 10 + Y end;");
  TMade sender;
  NotifyEventOf(p->FindFunction(u"notify"))(&sender);
  EXPECT_EQ(HtVarToObject(p->GetVar(u"seen")), &sender);
  bool canClose = true;
  CloseQueryEventOf(p->FindFunction(u"query"))(&sender, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(VarToBoolean(p->GetVar(u"asked")));
  MouseEventOf(p->FindFunction(u"down"))(&sender, TMouseButton::mbRight, 5, 30, 40);
  const Variant& button = LocalValue(*p, u"down", 1);
  EXPECT_EQ(button.VType(), varByte);
  EXPECT_EQ(VarToInteger(button), 1);
  EXPECT_EQ(LocalValue(*p, u"down", 2).VType(), varWord);
  EXPECT_EQ(LocalValue(*p, u"down", 3).VType(), varInteger);
  EXPECT_EQ(VarToInteger(LocalValue(*p, u"down", 4)), 40);
  MouseMoveEventOf(p->FindFunction(u"move"))(&sender, 1, 2, 3);
  EXPECT_EQ(VarToInteger(p->GetVar(u"moved")), 123);
  bool handled = false;
  MouseWheelEventOf(p->FindFunction(u"wheel"))(&sender, 0, 120, TPoint{4, 5}, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(VarToInteger(p->GetVar(u"at")), 45);
  // A function without owning parser does nothing.
  TScriptFunc loose;
  bool untouched = true;
  loose.AsCloseQueryEvent(&sender, untouched);
  loose.AsNotifyEvent(&sender);
  EXPECT_TRUE(untouched);
  HtForgetObject(&sender);
}

}  // namespace
}  // namespace vyk::tests
