// The evaluator's direct paths for Integers and Booleans (expressions run over a stack of
// Integers, elements read from and stored into an array's slots, stores without a
// Variant) answer as the general path does. A get hook on the parser turns the direct
// paths off for its globals, so each program runs both ways and every global, and every
// failure, must agree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

// The globals of the program after its run ("name: kind value" lines), or its failure.
std::string Outcome(const String& Text, bool GeneralPath, int64_t StepBudget = 0) {
  HtScriptGlobal();
  THtScriptParser p(Text);
  p.StepBudget = StepBudget;
  int32_t reads = 0;
  if (GeneralPath) p.SetOnGetVar([&reads](TExVariable*) { ++reads; });
  std::string out = ::tests::ExceptionMessage([&] { p.Run(); });
  for (int32_t i = 0; i < p.Vars->Count(); ++i) {
    TExVariable* v = p.Vars->At(i);
    if (v->Name == u"console" || v->Name == u"scripter") continue;
    out += "\n" + StringToUtf8(v->Name) + ": ";
    if (!v->FValue.IsArray()) {
      out += DescribeValue(v->FValue);
      continue;
    }
    out += StringToUtf8(VarTypeAsText(v->FValue.VType()));
    for (int32_t k = v->FValue.ArrayLow(); k <= v->FValue.ArrayHigh(); ++k)
      out += " [" + DescribeValue(v->FValue.GetElement(k)) + "]";
  }
  if (GeneralPath) {
    EXPECT_GT(reads, 0) << StringToUtf8(Text) << ": the hook never ran";
  }
  // Both count the same steps.
  out += "\nsteps " + std::to_string(p.FStepsTaken);
  return out;
}

TEST(ScriptDirectPaths, AnswerAsTheGeneralPathDoes) {
  const String declarations =
      u"var a, b: array of integer; c: array of boolean; d: array of double; s: array of string;\r\n"
      u"  i, j, k, r: integer; t, u: boolean; x, y, z: variant;\r\n";
  const char16_t* const kPrograms[] = {
      // Integer arrays: reads, writes, elements of elements, literal and computed indexes.
      u"SetLength(a, 6); for i := 0 to 5 do a[i] := a[i] + i * i; r := a[5] + a[0]; j := a[a[1] + 1]; "
      u"a[2 + 1] := a[3] * 2; a[a[1]] := 7; k := a[i - 1] - a[1]",
      // Out of the array, reading and writing, below and past it.
      u"SetLength(a, 3); r := a[3]",
      u"SetLength(a, 3); r := a[-1] + 1",
      u"SetLength(a, 3); a[3] := 1",
      u"SetLength(a, 3); i := -1; a[i] := i",
      // Copies share an array until one of them is written.
      u"SetLength(a, 3); a[1] := 5; b := a; a[1] := 7; r := b[1] + a[1] * 10",
      u"SetLength(a, 3); b := a; b[0] := b[0] + 1; r := a[0]",
      // Wrapping at 32 bits, division by zero, the one quotient past Integer.
      u"SetLength(a, 2); a[0] := 2147483647; a[0] := a[0] + 1; r := a[0] * 3",
      u"SetLength(a, 2); r := a[1] div a[0]",
      u"SetLength(a, 2); a[0] := -2147483647 - 1; r := a[0] div -1",
      u"SetLength(a, 2); a[1] := 7; r := a[1] mod a[0]",
      // Booleans: not of an element, of a variable, of a comparison's operand.
      u"SetLength(c, 3); c[1] := true; t := not c[1]; u := not c[0]; r := 0; for i := 0 to 2 do if not c[i] then r := r + 1",
      u"SetLength(c, 2); c[0] := true; t := c[0] = c[1]; u := c[0] and not c[1]",
      u"t := true; u := not t; r := not 5; i := not r",
      u"SetLength(c, 2); t := c[0] < c[1]",
      u"SetLength(c, 2); r := c[0] + 1",
      // A value of another kind into an element is converted as the general store does.
      u"SetLength(c, 2); c[0] := 1; c[1] := 0; SetLength(a, 2); a[0] := true; a[1] := c[0]",
      u"SetLength(d, 2); d[0] := 3; d[1] := d[0] + 1; r := 1; x := d[1] / 2",
      u"SetLength(s, 2); s[0] := 'x'; s[1] := s[0] + 'y'; x := s[1]",
      u"SetLength(a, 2); a[0] := 'x'",
      // An index that is no Integer, a value that is no array.
      u"SetLength(a, 2); t := true; r := a[t]",
      u"SetLength(a, 2); x := '1'; r := a[x]; a[x] := 4",
      u"i := 5; r := i[0]",
      u"x := [1, 2, 3]; r := x[1] + x[2]; x[0] := 9",
      u"r := 1; r := r + x",
      // Stores into variables of another kind, or of none.
      u"x := 1 + 2; y := 1 < 2; z := 5; z := z * 2; t := 1 = 1; i := 3; i := i + 1",
      u"k := 5; t := k + 1",
      u"k := 1; i := k < 2",
      // Counted loops of one assignment, run pass after pass at once: into a variable of
      // the value's kind, of none, of another kind; a pass that fails part of the way; the
      // loop variable itself as the target; an element out of the array.
      u"r := 0; for i := 1 to 10 do r := (r + i) mod 7",
      u"x := 0; for i := 1 to 5 do x := x + i * 2",
      u"t := false; for i := 1 to 4 do t := i > 2",
      u"k := 0; for i := 1 to 5 do k := i < 3",
      u"r := 0; for i := 1 to 10 do r := r + 100 div (5 - i)",
      u"r := 0; for i := 1 to 10 do begin r := r + 1; i := i + 1 end; for j := 1 to 10 do j := j + 2",
      u"r := 0; for i := 1 to 3 do r := r + i; x := 'a'; for i := 1 to 3 do x := i + r",
      u"SetLength(a, 3); for i := 0 to 5 do a[i] := i * 2",
      u"SetLength(a, 4); for i := 3 downto 0 do a[i] := a[i] + i; for i := 1 to 0 do a[0] := 9",
      // While loops whose bodies are assignments alone: one, or a block of them; elements
      // and variables; a pass that fails part of the way; a body assignment of another
      // kind; a condition that stops running over Integers.
      u"r := 0; i := 0; while i < 10 do i := i + 3",
      u"r := 0; i := 0; while i < 10 do begin r := r + i; i := i + 1 end",
      u"SetLength(a, 10); i := 0; while i < 12 do begin a[i] := i * i; i := i + 2 end",
      u"r := 100; i := 5; while i > -3 do begin r := r div i; i := i - 1 end",
      u"x := ''; i := 0; while i < 4 do begin x := x + 'ab'; i := i + 1; r := i * 2 end",
      u"x := 0; while x < 5 do begin x := x + 1; if x = 3 then x := 'stop' end",
      u"x := 0; while x < 5 do begin x := x + 1; k := x * 2 end; r := 0; while r < 3 do r := r + x",
      u"t := false; i := 0; while not t do begin i := i + 1; t := i >= 4 end",
      u"i := 0; while i < 4 do begin i := i + 1; k := i < 3; t := i + 1 end",
      // A while loop over an array, as the sieve runs.
      u"SetLength(c, 101); r := 0; for i := 2 to 100 do if not c[i] then begin r := r + 1; j := i + i; "
      u"while j <= 100 do begin c[j] := true; j := j + i end end",
  };
  for (const char16_t* program : kPrograms) {
    const String text = declarations + u"begin\r\n  " + program + u";\r\nend";
    const std::string direct = Outcome(text, false);
    const std::string general = Outcome(text, true);
    EXPECT_EQ(direct, general) << StringToUtf8(program);
  }
}

TEST(ScriptDirectPaths, TheStepBudgetEndsALoopAtTheSamePass) {
  const String text =
      u"var r, i: integer; a: array of integer;\r\n"
      u"begin r := 0; SetLength(a, 200); for i := 1 to 100 do r := r + i; for i := 0 to 199 do a[i] := a[i] + i;\r\n"
      u"  i := 0; while i < 100 do begin a[i] := r; i := i + 1 end; while i > 0 do i := i - 1 end";
  // 710 steps in all: the program's block and its 7 statements, 300 passes of the for
  // loops, 101 conditions and 200 block statements of the first while loop, 101 conditions
  // of the second.
  for (const int64_t budget : {int64_t{3}, int64_t{50}, int64_t{104}, int64_t{180}, int64_t{305}, int64_t{450},
                               int64_t{604}, int64_t{709}, int64_t{710}, int64_t{1000}}) {
    const std::string direct = Outcome(text, false, budget);
    EXPECT_EQ(direct, Outcome(text, true, budget)) << budget;
    EXPECT_EQ(direct.find("The script takes more than") == 0, budget < 710) << direct;
  }
}

}  // namespace
}  // namespace vyk::tests
