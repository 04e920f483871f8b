// The static type check of tolerant mode: the diagnostics it leaves on the unit (text,
// severity, the offending item's range), the types it finds, the host's refinement
// hook, and the bound on pending values. Outside tolerant mode nothing of it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htscriptparse/ScriptUnit.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// Needs no members: it only provides a native class to register as the helper for strings.
class TEvalHelper : public TObject {};

// The question mark is reached only by a value outside the three enumerators, and shows up in the
// compared text.
const char* SeverityName(THtWarningType T) {
  switch (T) {
    case THtWarningType::swtError: return "error";
    case THtWarningType::swtWarning: return "warning";
    case THtWarningType::swtHint: return "hint";
  }
  return "?";
}

// A tolerant parser over one expression, with typed globals s (String), x (Integer),
// b (Boolean), w (TWidget) and d (Double), script functions fd(Double), fo(TObject),
// fw(TWidget) and fi(Integer): Integer, and a class "string" helping strings.
struct TCheck {
  // Sets the parser up and parses, but leaves compiling to Compile, so that a test can still
  // change the parser in between. Classes, methods and functions are registered before Parse
  // because the program text refers to them.
  explicit TCheck(const String& Text) : Parser(Program(Text)) {
    Parser.fScriptGlobal = HtScriptGlobal();
    // The native classes are static, so they are registered once per process, while each TCheck
    // adds them to its own parser below. TGadget names TEvalWidget as its parent, which the class
    // comparisons rely on.
    static const THtNativeClass* widget = HtRegisterNativeClass<TEvalWidget>(u"TWidget", u"Widgets");
    static const THtNativeClass* gadget = HtRegisterNativeClass<TEvalGadget, TEvalWidget>(u"TGadget", u"Widgets");
    static const THtNativeClass* helper = HtRegisterNativeClass<TEvalHelper>(u"TStringHelper", u"Widgets");
    Widget = Parser.RegisterClass(String(), nullptr, widget);
    Parser.RegisterClass(String(), nullptr, gadget);
    TScriptClass* strings = Parser.RegisterHelperClass(u"string", helper);
    // The methods get a signature and a null handler, since these programs are compiled and not
    // run.
    strings->RegisterMethod(u"Upper(): string", nullptr, false);
    Widget->RegisterMethod(u"Size(Scale: Double): Integer", nullptr, false);
    Parser.RegisterMagicFunc(u"_createarray", CreateArray, -1, u"function _createarray(...): variant");
    Parser.TolerantMode = true;
    Parser.Parse();
  }
  static String Program(const String& Text) {
    // The global parser first, so that the parser takes over its variables and classes.
    HtScriptGlobal();
    return u"var s: string; x: integer; b: boolean; w: TWidget; d: double; r: variant;\n"
           u"function fd(v: Double): integer; begin end;\n"
           u"procedure fo(o: TObject); begin end;\n"
           u"procedure fw(o: TWidget); begin end;\n"
           u"function fi(i: Integer): integer; begin end;\n"
           u"begin\n" +
           Text + u";\nend";
  }
  // Compiles the program; the first failure's message, or "(no exception)".
  std::string Compile() {
    // Diagnostics do not appear here: they collect on the unit, and a program with "error"
    // diagnostics can still compile without an exception.
    return ExceptionMessage([&] { Parser.Compile(); });
  }
  // "severity: message @start-end" of every diagnostic, in order.
  std::vector<std::string> Diagnostics() const {
    std::vector<std::string> out;
    // The list may be null, which counts as no diagnostics.
    if (THtScriptWarnings* w = Parser.MainUnit->Warnings())
      for (int32_t i = 0; i < w->Count(); ++i) {
        const THtScriptWarning* d = w->GetItem(i);
        out.push_back(std::string(SeverityName(d->WarningType)) + ": " + StringToUtf8(d->Message) + " @" +
                      std::to_string(d->SourcePos) + "-" + std::to_string(d->EndPos));
      }
    return out;
  }
  // The 1-based position of the first Needle in the program.
  int32_t PosOf(const String& Needle) const {
    // The search starts at the main "begin", so a needle that also occurs in the declarations is
    // not found there. The function bodies read "begin end" without a line break, so the first
    // "begin\n" is the one of the program.
    return static_cast<int32_t>(Parser.Script.find(Needle, Parser.Script.find(u"begin\n"))) + 1;
  }

  THtScriptParser Parser;
  TScriptClass* Widget = nullptr;
};

// The message texts of the diagnostics only.
std::vector<std::string> Messages(const TCheck& C) {
  std::vector<std::string> out;
  // Cuts at the last " @", the one Diagnostics adds before the range, so the texts do not depend
  // on where the items sit.
  for (const std::string& d : C.Diagnostics()) out.push_back(d.substr(0, d.rfind(" @")));
  return out;
}

// The order of the operands does not change the text: "s + 1" and "1 + s" both name string before
// integer. An integer given for a Double parameter draws a warning, while fo(1) passes. A call
// with the wrong number of arguments reports only the count, not the types as well.
TEST(ScriptTypeCheck, TheTableOfDiagnostics) {
  struct TCase {
    const char16_t* Text;
    std::vector<std::string> Diagnostics;
  };
  const TCase kCases[] = {
      {u"r := s + 1", {"error: Addition is not applicable to string and integer"}},
      {u"r := 1 + s", {"error: Addition is not applicable to string and integer"}},
      {u"r := x + 1", {}},
      {u"r := s + 'a'", {}},
      {u"r := w + 1", {"error: Addition is not applicable to objects"}},
      {u"r := fd(1)", {"warning: Incompatible method fd parameter type, expected Double got Integer"}},
      {u"r := fd(1.5)", {}},
      {u"r := fd(d)", {}},
      {u"fo(1)", {}},
      {u"fo(w)", {}},
      {u"fo('x')", {"warning: Incompatible method fo parameter type, expected Object got String"}},
      {u"fw(w)", {}},
      {u"r := fi(x)", {}},
      {u"r := fi('7')", {"warning: Incompatible method fi parameter type, expected Integer got String"}},
      {u"r := w.Missing", {"warning: Method Missing not found in class TWidget"}},
      {u"r := w.Size(2.0)", {}},
      {u"r := w.Size('big')", {"warning: Incompatible method Size parameter type, expected Double got String"}},
      {u"r := w.Size(1, 2)", {"warning: Parameter count mismatch for function Size function Size(Scale: Double): Integer"}},
      {u"r := s.Upper", {}},
      {u"r := s.Lower", {"warning: Method Lower not found in class string"}},
      {u"r := b.Upper", {"warning: No ordinal helper for type Boolean"}},
      {u"r := Nowhere(1)", {"warning: Function Nowhere not found"}},
      {u"r := TWidget.Nothing", {"warning: Method Nothing not found in class TWidget"}},
      // The check goes on after a problem.
      {u"r := s + 1 + w.Missing",
       {"error: Addition is not applicable to string and integer", "warning: Method Missing not found in class TWidget"}},
  };
  for (const TCase& c : kCases) {
    // Each row gets a parser of its own, because the diagnostics stay on the unit and would
    // otherwise add up from row to row.
    TCheck check(c.Text);
    EXPECT_EQ(check.Compile(), "(no exception)") << StringToUtf8(c.Text);
    EXPECT_EQ(Messages(check), c.Diagnostics) << StringToUtf8(c.Text);
  }
}

TEST(ScriptTypeCheck, ADiagnosticSitsAtTheRangeOfItsItem) {
  TCheck check(u"r := s + 1");
  EXPECT_EQ(check.Compile(), "(no exception)");
  // The offending item is the operator, not the whole expression. It is one character long, so
  // start and end of its range are equal.
  const int32_t plus = check.PosOf(u"+");
  EXPECT_EQ(check.Diagnostics(), std::vector<std::string>{"error: Addition is not applicable to string and integer @" +
                                                          std::to_string(plus) + "-" + std::to_string(plus)});
  const THtScriptWarning* w = check.Parser.MainUnit->Warnings()->GetItem(0);
  EXPECT_EQ(w->SourceLine, 6);
}

// Here both operands are constants. The diagnostic is recorded first and the compile then fails,
// unlike "s + 1", which compiles. The wording of the failure is left open; only the diagnostic is
// compared.
TEST(ScriptTypeCheck, ConstantsThatCannotBeAddedFailAfterTheirDiagnostic) {
  TCheck check(u"r := 'a' + 1");
  const std::string error = check.Compile();
  EXPECT_NE(error, "(no exception)");
  EXPECT_EQ(Messages(check), std::vector<std::string>{"error: Addition is not applicable to string and integer"});
}

// An expression of its own, compiled with its result type.
struct TExpressionCheck {
  explicit TExpressionCheck(const String& Text) : Fixture(Text) {
    Fixture.Parser.TolerantMode = true;
    TExVariable* x = Fixture.Parser.FindVariable(u"x", true, false);
    // The type is set by hand, as this fixture has no declaration of x in a program. Type 3 is
    // also what the literal 1 reports in the array case below.
    x->fDataType = 3;
    // As the built-in library's: the array constructor gives an array.
    Fixture.Parser.FindFunction(u"_createarray")->ResultType = kScriptArrayFlag;
  }
  // Passing an item to Compile makes it hand back the type of the whole expression; every call
  // starts with a fresh one.
  THtTypeStackItem Result() {
    THtTypeStackItem r;
    Fixture.Expression->Compile(&r);
    return r;
  }
  TEvalFixture Fixture;
};

// A constant value comes back only when the whole expression is constant: "'a' + 'b'" is folded to
// "ab", whereas "x + 1" has a type and a null value. For an array, ArrayTypes holds one entry per
// element in their order, here 3 for the 1 and 256 for the 'a'.
TEST(ScriptTypeCheck, TheResultTypeGoesToTheCaller) {
  {
    TExpressionCheck c(u"x + 1");
    const THtTypeStackItem r = c.Result();
    EXPECT_EQ(r.VarType, 3);
    EXPECT_TRUE(r.ConstValue.IsNull());
  }
  {
    TExpressionCheck c(u"'a' + 'b'");
    const THtTypeStackItem r = c.Result();
    EXPECT_EQ(r.VarType, 256);
    EXPECT_EQ(VarToString(r.ConstValue), u"ab");
  }
  {
    TExpressionCheck c(u"[1, 'a']");
    const THtTypeStackItem r = c.Result();
    EXPECT_EQ(r.VarType, kScriptArrayFlag);
    ASSERT_EQ(r.ArrayTypes.size(), 2u);
    EXPECT_EQ(r.ArrayTypes[0].first, 3);
    EXPECT_EQ(r.ArrayTypes[1].first, 256);
  }
}

TEST(ScriptTypeCheck, SixtySixPendingValuesOverflowTheStack) {
  // An array constructor of 66 elements: every element waits on the stack for the call.
  String args;
  // Builds "1, 1, 1" and so on, with no comma before the first element.
  for (int i = 0; i < 66; ++i) args += i == 0 ? u"1" : u", 1";
  TExpressionCheck c(u"[" + args + u"]");
  EXPECT_EQ(ExceptionMessage([&] { c.Result(); }), "Expression stack overflow");
  // With one element less the same expression compiles, which pins the limit between 65 and 66.
  String fewer;
  for (int i = 0; i < 65; ++i) fewer += i == 0 ? u"1" : u", 1";
  TExpressionCheck d(u"[" + fewer + u"]");
  EXPECT_EQ(ExceptionMessage([&] { d.Result(); }), "(no exception)");
}

// The hook is called once, for item 0, which is x, and not for the constant. Its change of the
// type from 3 to 5 carries through the addition, so the sum is reported as 5.
TEST(ScriptTypeCheck, TheHostRefinesTheTypeOfAVariable) {
  TExpressionCheck c(u"x + 1");
  std::vector<int32_t> seen;
  c.Fixture.Parser.SetOnExpressionCompile([&](THtScriptParser*, TScriptExpression*, int32_t Index, THtTypeStackItem* T) {
    seen.push_back(Index);
    T->VarType = 5;
  });
  EXPECT_EQ(c.Result().VarType, 5);
  EXPECT_EQ(seen, std::vector<int32_t>{0});
  // The item itself keeps the type found before the hook changed it.
  EXPECT_EQ(c.Fixture.Expression->GetItem(0)->ContextType, 3);
}

TEST(ScriptTypeCheck, OutsideTolerantModeNothingIsChecked) {
  TCheck check(u"r := s + 1");
  // The mode is switched off after parsing, so what counts for the check is its value at the time
  // of compiling.
  check.Parser.TolerantMode = false;
  EXPECT_EQ(check.Compile(), "(no exception)");
  EXPECT_TRUE(check.Diagnostics().empty());
}

// The first number is the expected type and the second the actual one, and the relation has a
// direction: 5 accepts 4 but not 3, and 36 accepts 22 but not itself. Equal codes are therefore
// not enough, as 23 with 23 shows. With the array flag on both sides the element types are not
// compared: 3 and 5 pass there and fail without it.
TEST(ScriptTypeCheck, TypesCompatibleFollowsItsTable) {
  struct TCase {
    int32_t Expected, Actual;
    bool Accepted;
  };
  const TCase kCases[] = {
      {3, 2, true},    {3, 12, true},   {3, 13, true},   {3, 20, true},    {3, 5, false},  {3, 258, false},
      {5, 4, true},    {5, 6, true},    {5, 3, false},   {7, 7, true},     {7, 5, false},  {12, 22, true},
      {258, 256, true}, {258, 8, true}, {258, 3, false}, {11, 11, true},   {11, 3, false}, {22, 0, true},
      {22, 3, true},   {22, 22, true},  {22, 256, false}, {36, 22, true},  {36, 36, false},
      {kScriptArrayFlag | 3, kScriptArrayFlag | 5, true}, {23, 23, false},
  };
  for (const TCase& c : kCases)
    EXPECT_EQ(TScriptExpression::TypesCompatible(c.Expected, c.Actual, nullptr, nullptr), c.Accepted)
        << c.Expected << " " << c.Actual;
  TCheck check(u"r := 1");
  TScriptClass* gadget = check.Parser.FindClassbyName(u"TGadget");
  ASSERT_NE(gadget, nullptr);
  // For two objects the classes decide: a TGadget fits where its parent TWidget is expected, but
  // not the other way round. In the table above both classes are null, and 22 with 22 is accepted.
  EXPECT_TRUE(TScriptExpression::TypesCompatible(22, 22, check.Widget, gadget));
  EXPECT_FALSE(TScriptExpression::TypesCompatible(22, 22, gadget, check.Widget));
}

// Both values are objects, so the type codes alone would not tell them apart. The descendant is
// assigned without a word; TObject is not a TWidget and gives the single warning, which names the
// assigned class before that of the variable.
TEST(ScriptTypeCheck, TheAssignmentComparesTheClassesTheCheckFound) {
  TCheck check(u"w := TGadget.Create; w := TObject.Create");
  EXPECT_EQ(check.Compile(), "(no exception)");
  std::vector<std::string> m = Messages(check);
  EXPECT_EQ(m, std::vector<std::string>{"warning: Incompatible types: TObject and TWidget"});
}

}  // namespace
}  // namespace vyk::tests
