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
std::string Outcome(const String& Text, bool GeneralPath) {
  HtScriptGlobal();
  THtScriptParser p(Text);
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

}  // namespace
}  // namespace vyk::tests
