// Calls of functions that compute Integers alone run over native frames of Integers and
// answer as the general path does: results, the kinds of values left, the functions'
// locals after the run, the steps counted, and every failure (a division by zero deep in
// the calls, an unwritten result or local, the call depth and step limits) with its
// message. Each program runs both ways (NativeIntegerCalls on and off).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptIntegerCalls.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

struct TProgram {
  const char16_t* Text;
  // The functions whose locals the outcome shows, and the one that must have run over
  // native frames (none where a run of it has to give up, or it is of another kind).
  std::vector<const char16_t*> Functions;
  const char16_t* Native = nullptr;
  int32_t MaxCallDepth = kDefaultMaxCallDepth;
  int64_t StepBudget = 0;
};

// The run's failure, its globals, the named functions' locals and depth, and the steps it
// took.
std::string Outcome(const TProgram& Program, bool Native) {
  HtScriptGlobal();
  THtScriptParser p(Program.Text);
  p.NativeIntegerCalls = Native;
  p.MaxCallDepth = Program.MaxCallDepth;
  p.StepBudget = Program.StepBudget;
  std::string out = ::tests::ExceptionMessage([&] { p.Run(); });
  for (int32_t i = 0; i < p.Vars->Count(); ++i) {
    const TExVariable* v = p.Vars->At(i);
    if (v->Name == u"console" || v->Name == u"scripter") continue;
    out += "\n" + StringToUtf8(v->Name) + ": " + DescribeValue(v->FValue);
  }
  for (const char16_t* name : Program.Functions) {
    const TScriptFunc* f = p.FindFunction(name);
    if (!f) {
      ADD_FAILURE() << "no function " << StringToUtf8(name);
      continue;
    }
    out += "\n" + StringToUtf8(name) + " depth " + std::to_string(f->RecursionDepth) + ":";
    for (int32_t i = 0; i < f->LocalVars->Count(); ++i) {
      const TExVariable* v = f->LocalVars->At(i);
      out += " " + StringToUtf8(v->Name) + "=" + DescribeValue(v->FValue);
    }
  }
  out += "\ncall stack " + std::to_string(p.DebugStack.size()) + ", steps " + std::to_string(p.FStepsTaken);
  if (Native && Program.Native) {
    const TScriptFunc* f = p.FindFunction(Program.Native);
    EXPECT_TRUE(f && f->RunsOverIntegers()) << StringToUtf8(Program.Text);
  }
  return out;
}

TEST(ScriptIntegerCalls, AnswerAsTheGeneralPathDoes) {
  const TProgram kPrograms[] = {
      // Recursion.
      {u"var r: integer;\r\n"
       u"function Fib(n: integer): integer;\r\n"
       u"begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\r\n"
       u"begin r := Fib(18); r := r + Fib(3); end",
       {u"Fib"},
       u"Fib"},
      // Arguments by value: a parameter written inside leaves the caller's own; locals,
      // nested blocks, div, mod and comparisons; a call of another such function.
      {u"var r, s: integer;\r\n"
       u"function Twice(n: integer): integer;\r\n"
       u"var t: integer;\r\n"
       u"begin t := n; n := n + 1; begin Result := t * 2 + n mod 3 - n div 2; end end;\r\n"
       u"function Walk(n: integer): integer;\r\n"
       u"var k: integer;\r\n"
       u"begin k := n; if n <= 0 then Result := 0 else begin Result := Twice(k) + Walk(n - 1); "
       u"if k > 25 then Result := Result - 1000 end end;\r\n"
       u"begin r := Walk(1); s := Walk(30); r := r + Walk(2); end",
       {u"Twice", u"Walk"},
       u"Walk"},
      // A function calling another not every branch of which has run yet.
      {u"var r: integer;\r\n"
       u"function G(n: integer): integer; begin if n > 100 then Result := 0 else Result := n * 2; end;\r\n"
       u"function F(n: integer): integer;\r\n"
       u"begin if n = 0 then Result := 0 else Result := F(n - 1) + G(n); end;\r\n"
       u"begin r := F(3); r := r + F(5); r := r + G(200); r := r + F(6); end",
       {u"G", u"F"},
       u"F"},
      // Sums past Integer wrap at 32 bits.
      {u"var r: integer;\r\n"
       u"function W(n: integer): integer;\r\n"
       u"begin if n = 0 then Result := 2147483647 else Result := W(n - 1) * 3 + 1; end;\r\n"
       u"begin r := W(1); r := W(7); end",
       {u"W"},
       u"W"},
      // Quotients and remainders by -1, the smallest Integer among them.
      {u"var r, s: integer;\r\n"
       u"function M(a, b: integer): integer; begin Result := a mod b + a div b; end;\r\n"
       u"function Run(n, a: integer): integer;\r\n"
       u"begin if n = 0 then Result := M(a, 0 - 1) else Result := Run(n - 1, a) + M(7, 0 - 1); end;\r\n"
       u"begin r := M(5, 2); r := Run(2, 9); s := Run(4, 9); r := Run(3, 0 - 2147483647 - 1); end",
       {u"M", u"Run"}},
      {u"var r: integer;\r\n"
       u"function D(a, b: integer): integer; begin Result := a div b; end;\r\n"
       u"function Run(n, a: integer): integer;\r\n"
       u"begin if n = 0 then Result := D(a, 0 - 1) else Result := Run(n - 1, a) + D(9, 0 - 1); end;\r\n"
       u"begin r := D(5, 2); r := Run(2, 9); r := r + Run(3, 9); r := Run(3, 0 - 2147483647 - 1); end",
       {u"D", u"Run"}},
      // A division by zero deep inside the calls reaches the handler of the caller.
      {u"var r: integer; m: string;\r\n"
       u"function Down(n, z: integer): integer;\r\n"
       u"begin if n = 0 then Result := 10 div z else Result := Down(n - 1, z) + 1; end;\r\n"
       u"begin r := Down(3, 1); try r := Down(12, 0); except on E: Exception do m := E.Message; end; "
       u"r := r + Down(4, 2); end",
       {u"Down"}},
      // The same without a handler ends the run there.
      {u"var r: integer;\r\n"
       u"function Down(n, z: integer): integer;\r\n"
       u"begin if n = 0 then Result := 10 mod z else Result := Down(n - 1, z) + 1; end;\r\n"
       u"begin r := Down(3, 1); r := Down(9, 0); end",
       {u"Down"}},
      // The call depth bound.
      {u"var r: integer;\r\n"
       u"function Deep(n: integer): integer;\r\n"
       u"begin if n = 0 then Result := 0 else Result := Deep(n - 1) + 1; end;\r\n"
       u"begin r := Deep(5); r := Deep(40); r := Deep(100); end",
       {u"Deep"},
       nullptr,
       50},
      // The step budget.
      {u"var r: integer;\r\n"
       u"function Deep(n: integer): integer;\r\n"
       u"begin if n = 0 then Result := 0 else Result := Deep(n - 1) + 1; end;\r\n"
       u"begin r := Deep(5); r := Deep(100); r := Deep(300); end",
       {u"Deep"},
       nullptr,
       1000,
       300},
      // A result never written, a local read before it is written.
      {u"var r, s: variant;\r\n"
       u"function Maybe(n: integer): integer;\r\n"
       u"begin if n > 0 then Result := n; end;\r\n"
       u"function Use(n: integer): integer;\r\n"
       u"begin Result := Maybe(n) + Maybe(n - 1); end;\r\n"
       u"begin r := Use(1); r := Use(3) + Use(1); s := Maybe(0); end",
       {u"Maybe", u"Use"}},
      {u"var r: integer;\r\n"
       u"function Acc(n: integer): integer;\r\n"
       u"var t: integer;\r\n"
       u"begin if n > 1 then t := Acc(n - 1); Result := t + n; end;\r\n"
       u"begin r := Acc(1); r := Acc(10); end",
       {u"Acc"}},
      // Functions of other kinds keep the general path: a var parameter, a default value,
      // a global, a call of another kind, mutual recursion.
      {u"var r, s, g: integer;\r\n"
       u"procedure Bump(var x: integer); begin x := x + 1 end;\r\n"
       u"function Add(a: integer; b: integer = 10): integer; begin Result := a + b end;\r\n"
       u"function Sum(n: integer): integer;\r\n"
       u"begin if n = 0 then Result := Add(0) else Result := Add(n, Sum(n - 1)); end;\r\n"
       u"function Glob(n: integer): integer; begin if n = 0 then Result := g else Result := Glob(n - 1) + 1 end;\r\n"
       u"function Ev(n: integer): integer; begin if n = 0 then Result := 1 else Result := Od(n - 1) end;\r\n"
       u"function Od(n: integer): integer; begin if n = 0 then Result := 0 else Result := Ev(n - 1) end;\r\n"
       u"begin r := 1; Bump(r); Bump(r); s := Sum(5) + Sum(3); g := 7; s := s + Glob(4) + Glob(2); "
       u"r := r + Ev(9) + Ev(6); end",
       {u"Add", u"Sum", u"Glob", u"Ev", u"Od"}},
  };
  for (const TProgram& program : kPrograms) {
    const std::string native = Outcome(program, true);
    const std::string general = Outcome(program, false);
    EXPECT_EQ(native, general) << StringToUtf8(program.Text);
  }
}

TEST(ScriptIntegerCalls, TheResultsAreTheFunctionsOwn) {
  // Pinned values, so that both ways cannot agree on a wrong answer.
  HtScriptGlobal();
  THtScriptParser p(
      u"var r, s, t: integer;\r\n"
      u"function Fib(n: integer): integer;\r\n"
      u"begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\r\n"
      u"function W(n: integer): integer;\r\n"
      u"begin if n = 0 then Result := 2147483647 else Result := W(n - 1) + 1; end;\r\n"
      u"begin r := Fib(20); s := W(1) + W(3); t := Fib(1) + Fib(2) end");
  p.Run();
  EXPECT_EQ(p.Vars->GetVariable(u"r", false)->FValue.RawInt(), 6765);
  // 2147483647 + 1 wraps to -2147483648; + 3 wraps to -2147483646; their sum wraps again.
  EXPECT_EQ(p.Vars->GetVariable(u"s", false)->FValue.RawInt(), 2);
  EXPECT_EQ(p.Vars->GetVariable(u"t", false)->FValue.RawInt(), 2);
  EXPECT_TRUE(p.FindFunction(u"Fib")->RunsOverIntegers());
  EXPECT_TRUE(p.FindFunction(u"W")->RunsOverIntegers());
}

}  // namespace
}  // namespace vyk::tests
