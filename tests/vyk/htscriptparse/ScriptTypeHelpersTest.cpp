// The helper types of plain values: methods and properties called on strings, Integers,
// Singles and Doubles, and their static operations through the helper classes' names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

// Builds a parser for Text, runs it and hands it over finished, so the caller can still read its
// variables. The HtScriptGlobal() call comes before the parser is built. An exception from Run
// passes through to the caller, and the unique_ptr frees the parser on the way.
std::unique_ptr<THtScriptParser> Ran(const String& Text) {
  HtScriptGlobal();
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Run();
  return p;
}

// Script is the tail of a program, without its closing "end". Expected is the type name, a space
// and the value, or "error " followed by the exception's message.
struct TCase {
  const char16_t* Script;
  const char* Expected;
};

// Joins Prefix, the case and " end" into one program and compares variable r afterwards. A fresh
// parser runs per case, so s := '' in one row does not reach the next.
void ExpectResults(const String& Prefix, const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) {
    const String script = Prefix + c.Script + u" end";
    std::string got;
    // A throwing script becomes a text to compare, so failures fit in the same tables and the
    // remaining rows still run.
    try {
      got = DescribeValue(Ran(script)->GetVar(u"r"));
    } catch (const std::exception& e) {
      got = std::string("error ") + e.what();
    }
    EXPECT_EQ(got, c.Expected) << StringToUtf8(script);
  }
}

TEST(ScriptTypeHelpers, StringsAnswerTheirMethodsAndLength) {
  // Positions count from 0: in ' aBc ' the B is at 2, so Substring(2) gives 'Bc ' and Substring(1,
  // 2) gives 'aB'. A count beyond the end is cut off, and a start outside the text gives an empty
  // string.
  ExpectResults(u"var s: string; begin s := ' aBc '; ",
                {
                    {u"r := s.Length", "Integer 5"},
                    {u"r := s.Trim", "UnicodeString aBc"},
                    {u"r := s.TrimLeft + '|'", "UnicodeString aBc |"},
                    {u"r := '|' + s.TrimRight", "UnicodeString | aBc"},
                    {u"r := s.ToUpper", "UnicodeString  ABC "},
                    {u"r := s.ToLower", "UnicodeString  abc "},
                    {u"s := 'äé'; r := s.ToUpper", "UnicodeString ÄÉ"},
                    {u"r := s.IsEmpty", "Boolean False"},
                    {u"s := ''; r := s.IsEmpty", "Boolean True"},
                    {u"r := s.Contains('Bc')", "Boolean True"},
                    {u"r := s.Contains('bc')", "Boolean False"},
                    {u"r := s.StartsWith(' a')", "Boolean True"},
                    {u"r := s.StartsWith('')", "Boolean True"},
                    {u"r := s.EndsWith('c ')", "Boolean True"},
                    {u"r := s.EndsWith('toolongtext')", "Boolean False"},
                    {u"r := s.IndexOf('B')", "Integer 2"},
                    {u"r := s.IndexOf('x')", "Integer -1"},
                    {u"r := s.Substring(2)", "UnicodeString Bc "},
                    {u"r := s.Substring(1, 2)", "UnicodeString aB"},
                    {u"r := s.Substring(1, 99)", "UnicodeString aBc "},
                    {u"r := s.Substring(9)", "UnicodeString "},
                    {u"r := s.Substring(-1, 2)", "UnicodeString "},
                    {u"r := s.Replace('B', 'xy')", "UnicodeString  axyc "},
                    {u"r := s.Replace('', 'q')", "UnicodeString  aBc "},
                    {u"s := ' 42'; r := s.ToInteger", "Integer 42"},
                    {u"s := '2.5'; r := s.ToDouble", "Double 2.5"},
                    // The helpers answer new values; the variable keeps its text.
                    {u"s.ToUpper; r := s", "UnicodeString  aBc "},
                });
  ExpectResults(u"var s: string; begin s := 'x'; ",
                {{u"r := s.ToInteger", "error 'x' is not a valid integer value"}});
}

TEST(ScriptTypeHelpers, NumbersAnswerTheirMethods) {
  // Without an argument ToHexString writes just the digits needed, FF for 255; the argument is a
  // minimum width filled with zeros, so 4 gives 00FF.
  ExpectResults(u"var i: integer; begin i := 255; ",
                {
                    {u"r := i.ToString", "UnicodeString 255"},
                    {u"i := -7; r := i.ToString", "UnicodeString -7"},
                    {u"r := i.ToHexString", "UnicodeString FF"},
                    {u"r := i.ToHexString(4)", "UnicodeString 00FF"},
                    {u"r := i.ToDouble", "Double 255"},
                });
  // A script's Single variable holds a Double; a Single value comes from a host.
  struct TSingleCase {
    float Value;
    const char16_t* Script;
    const char* Expected;
  };
  // The text must come from single precision: 1.1f widened to a double is about 1.10000002, yet
  // 1.1 is expected.
  const TSingleCase singles[] = {
      {1.1f, u"begin r := f.ToString end", "UnicodeString 1.1"},
      {-0.3f, u"begin r := f.ToString end", "UnicodeString -0.3"},
      {1.1f, u"begin r := f.IsNan end", "Boolean False"},
      {7.9f, u"begin r := f.Trunc end", "Int64 7"},
  };
  for (const TSingleCase& c : singles) {
    HtScriptGlobal();
    THtScriptParser p(c.Script);
    // The scripts use f without declaring it, so the host has to set it before Run.
    p.SetVar(u"f", Variant::FromSingle(c.Value));
    p.Run();
    EXPECT_EQ(DescribeValue(p.GetVar(u"r")), c.Expected) << StringToUtf8(c.Script);
  }
  // Trunc cuts towards zero, so -2.75 gives -2 where rounding down would give -3. Its result is an
  // Int64.
  ExpectResults(u"var d: double; begin d := -2.75; ",
                {
                    {u"r := d.ToString", "UnicodeString -2.75"},
                    {u"r := d.IsInfinity", "Boolean False"},
                    {u"r := d.Trunc", "Int64 -2"},
                });
}

TEST(ScriptTypeHelpers, TheHelperClassesOfferTheirStaticOperationsByName) {
  // Parse is called on the type's name, with no variable involved. single.Parse answers a Double,
  // like a script's own Single variables.
  ExpectResults(u"begin ",
                {
                    {u"r := integer.Parse('42')", "Integer 42"},
                    {u"r := single.Parse('0.5')", "Double 0.5"},
                });
  THtScriptGlobal* g = HtScriptGlobal();
  EXPECT_TRUE(g->StringHelper && g->IntegerHelper && g->SingleHelper && g->DoubleHelper);
  for (const char16_t* name : {u"string", u"single", u"double", u"integer"}) {
    TScriptClass* c = g->FindClassbyName(name);
    // The assertion ends the test on a missing class, before the next line would use the null
    // pointer.
    ASSERT_NE(c, nullptr) << StringToUtf8(name);
    EXPECT_TRUE(c->IsOrdinalHelper);
  }
}

}  // namespace
}  // namespace vyk::tests
