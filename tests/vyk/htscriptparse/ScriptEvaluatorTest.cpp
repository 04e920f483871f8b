// The evaluator: compiling once, short-circuits of and and or, integer literals, the
// result rules, calls by reference and casts, assignment targets, the halt flag, the
// debugger's hearing of failures, and a run stack restored with the error's line after
// every failure.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ExceptionMessage.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptException.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// The message without the line and call stack the parser appends.
std::string Reason(const std::function<void()>& Action) {
  const std::string m = ExceptionMessage(Action);
  // A message without that phrase comes back whole, since find then gives npos and substr takes
  // everything.
  return m.substr(0, m.find(" at line "));
}

TEST(ScriptEvaluator, CompilesOnceOnTheFirstCalc) {
  TEvalFixture f(u"1 + 2");
  // Building the fixture has parsed the text into items, but the compiling step waits for the
  // first Calc.
  EXPECT_FALSE(f.Expression->fCompiled);
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 3");
  EXPECT_TRUE(f.Expression->fCompiled);
  // Compiled once: the tolerant type check does not run on a later Calc.
  f.Parser.TolerantMode = true;
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 3");
}

TEST(ScriptEvaluator, AnExpressionWithoutItemsIsAnError) {
  TEvalFixture f(u"1");
  // Built directly on the parser, without NewExpression, so its item list is empty.
  TScriptExpression empty(&f.Parser);
  EXPECT_EQ(Reason([&] { empty.Calc(); }), "Error in expression");
  EXPECT_EQ(empty.RunStackCount, 0);
}

TEST(ScriptEvaluator, ShortCircuitsSkipTheRightOperandWhenTheLeftDecides) {
  struct TCase {
    const char16_t* Text;
    int Calls;
    const char* Result;
  };
  // Calls is how often F must run. In "false and F() or F()" the False skips the first F, but a
  // False on the left of or decides nothing, so the second F runs: one call.
  const TCase kCases[] = {
      {u"false and F()", 0, "Boolean False"},
      {u"true and F()", 1, "Boolean True"},
      {u"x and F()", 1, "Integer 2"},
      {u"true or F()", 0, "Boolean True"},
      {u"false or F()", 1, "Boolean True"},
      {u"false and F() or F()", 1, "Boolean True"},
      {u"(true or F()) and (false and F())", 0, "Boolean False"},
  };
  for (const TCase& c : kCases) {
    // A new fixture for each row also resets gFCalls, so the count belongs to this row alone.
    TEvalFixture f(c.Text);
    // An Integer left operand decides nothing: 2 and True (-1) is bitwise, 2.
    f.Set(u"x", Variant(int32_t{2}));
    EXPECT_EQ(DescribeValue(f.Calc()), c.Result) << StringToUtf8(c.Text);
    EXPECT_EQ(gFCalls, c.Calls) << StringToUtf8(c.Text);
  }
}

TEST(ScriptEvaluator, IntegerLiteralsTakeTheirKindByValue) {
  // 3000000000 is above the Integer limit 2147483647 but below the LongWord limit 4294967295;
  // 5000000000 is above both and becomes Int64.
  EXPECT_EQ(DescribeValue(TEvalFixture(u"3000000000").Calc()), "LongWord 3000000000");
  EXPECT_EQ(DescribeValue(TEvalFixture(u"2147483647").Calc()), "Integer 2147483647");
  EXPECT_EQ(DescribeValue(TEvalFixture(u"5000000000").Calc()), "Int64 5000000000");
  // A negative Int64 item stays Int64 even when it would fit an Integer.
  TEvalFixture f(u"3000000000");
  // The parsed item is changed before the first Calc, which hands the evaluator a small negative
  // Int64 directly.
  f.Expression->FItems[0].Int64Value = -5;
  EXPECT_EQ(DescribeValue(f.Calc()), "Int64 -5");
}

TEST(ScriptEvaluator, AnUnassignedVariableIsAnErrorAndNullIsAValue) {
  TEvalFixture f(u"\nx");
  try {
    f.Calc();
    FAIL();
  } catch (const EHtScriptException& e) {
    // The first 30 characters end just before the place that the parser appends.
    EXPECT_EQ(e.Message().substr(0, 30), u"Variable x is not initialized ");
    EXPECT_EQ(e.Line, 1);
  }
  EXPECT_EQ(f.Expression->RunStackCount, 0);
  // Null counts as assigned, unlike the Empty value the variable had before.
  f.Set(u"x", Variant::Null());
  EXPECT_EQ(DescribeValue(f.Calc()), "Null");
}

TEST(ScriptEvaluator, AFailureInsideANestedArgumentRestoresTheStackAndRecordsTheLine) {
  TEvalFixture f(u"\n\n1 + One(One(1 div z))");
  f.Set(u"z", Variant(int32_t{0}));
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }), "Division by zero");
  EXPECT_EQ(f.Expression->RunStackCount, 0);
  EXPECT_EQ(f.Parser.ExceptionLine, 2);
  // An earlier failure's line is kept.
  f.Parser.ExceptionLine = 7;
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }), "Division by zero");
  EXPECT_EQ(f.Parser.ExceptionLine, 7);
  // The same expression still runs.
  f.Set(u"z", Variant(int32_t{1}));
  // 1 div 1 is 1, both calls of One pass it on, and 1 + 1 is 2.
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 2");
  EXPECT_EQ(f.Expression->RunStackCount, 0);
}

TEST(ScriptEvaluator, ARunStackInUseIsLeftAsItWas) {
  // An activation works above the slots it found: a second evaluation nested in a first.
  TEvalFixture f(u"a * 2");
  f.Set(u"a", Variant(int32_t{21}));
  f.Expression->Calc();
  // Plays an outer evaluation that holds three slots. The next Calc must place and find its
  // operands above them, 21 * 2 = 42, and set the count back to 3 rather than to 0.
  f.Expression->RunStackCount = 3;
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 42");
  EXPECT_EQ(f.Expression->RunStackCount, 3);
}

TEST(ScriptEvaluator, GetHooksRunBeforeOperandsAreRead) {
  // h is not assigned anywhere, so without the hook Calc would fail with "not initialized".
  TEvalFixture f(u"h + 1");
  int reads = 0;
  f.Parser.SetOnGetVar([&](TExVariable* V) {
    ++reads;
    V->FValue = Variant(int32_t{10});
  });
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 11");
  // A lower bound, because how many times the hook runs for one operand is not part of the rule
  // tested.
  EXPECT_GE(reads, 1);
}

TEST(ScriptEvaluator, CallsThroughAFunctionReferenceAndCasts) {
  TEvalFixture f(u"g(5)");
  // g is a variable that holds the function object as a handle, so g(5) finds its target when it
  // runs, not by the name g.
  f.Set(u"g", HtVarFromObject(f.Parser.FindAnyFunction(u"One")));
  EXPECT_EQ(DescribeValue(f.Calc()), "Integer 5");

  TEvalWidget widget;
  // The object is a TEvalWidget in both rows, yet TGadget(x) succeeds too: the cast does not check
  // that the object is of the named class, and it gives back the same object.
  for (const char16_t* text : {u"TWidget(x)", u"TGadget(x)"}) {
    TEvalFixture c(text);
    c.Set(u"x", HtVarFromObject(&widget));
    const Variant v = c.Calc();
    EXPECT_EQ(v.VType(), kScriptObjectType) << StringToUtf8(text);
    EXPECT_EQ(HtObjectOfHandle(v.Payload()), &widget) << StringToUtf8(text);
  }
  // A cast does require an object: an Integer is refused, and a null object is refused with the
  // variable's name in the message.
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"TWidget(x)").Set(u"x", Variant(int32_t{4})).Calc(); }),
            "Object instance expected");
  EXPECT_EQ(ExceptionMessage([] { TEvalFixture(u"TWidget(x)").Set(u"x", HtVarFromObject(nullptr)).Calc(); }),
            "Object x is null");
  // An unknown function passes the parser and fails at Calc.
  EXPECT_EQ(Reason([] { TEvalFixture(u"Nowhere(1)").Calc(); }), "Function Nowhere not found");
  // The widget lives on this test's stack, so its handle is given up before the object goes.
  HtForgetObject(&widget);
}

TEST(ScriptEvaluator, AssignmentTargetsStore) {
  TEvalFixture f(u"s");
  f.Set(u"s", Variant(u"a"));
  f.Expression->fIsAssign = true;
  // With eoPlus the assignment acts as s := s + AssignVar. Two runs turn "a" into "ax" and then
  // "axx"; each run changes s again.
  f.Expression->fAssignOperation = eoPlus;
  f.Expression->AssignVar = Variant(u"x");
  EXPECT_TRUE(f.Calc().IsEmpty());
  f.Calc();
  EXPECT_EQ(DescribeValue(f.Parser.GetVar(u"s")), "UnicodeString axx");
  // With eoNone the value simply replaces the old one, so s changes its kind from string to
  // Integer.
  f.Expression->fAssignOperation = eoNone;
  f.Expression->AssignVar = Variant(int32_t{5});
  f.Calc();
  EXPECT_EQ(DescribeValue(f.Parser.GetVar(u"s")), "Integer 5");
  // AssignVar is still 5 and s holds 5, so the product stored is 25.
  f.Expression->fAssignOperation = eoMul;
  f.Calc();
  EXPECT_EQ(DescribeValue(f.Parser.GetVar(u"s")), "Integer 25");

  // A literal has no place to store to, so it fails as a target.
  TEvalFixture literal(u"1");
  literal.Expression->fIsAssign = true;
  EXPECT_EQ(Reason([&] { literal.Calc(); }), "Variable or property expected");
}

TEST(ScriptEvaluator, AHaltedParserRunsNothing) {
  TEvalFixture f(u"F()");
  // Set before the first Calc: a halted parser gives Empty rather than raising, and the same
  // expression runs normally once the flag is cleared.
  f.Parser.FHalt = true;
  EXPECT_TRUE(f.Calc().IsEmpty());
  EXPECT_EQ(gFCalls, 0);
  f.Parser.FHalt = false;
  EXPECT_EQ(DescribeValue(f.Calc()), "Boolean True");
  EXPECT_EQ(gFCalls, 1);
}

class TListeningDebugger : public THtScriptDebugger {
 public:
  // Appends, so a failure reported twice would read "Division by zeroDivision by zero" and the
  // test would see it.
  void OnException(THtScriptParser*, const std::exception& E) override { Heard += E.what(); }
  // Resumes at once.
  void ProcessMessages(THtScriptParser* Sender, bool) override {
    Sender->SetDebuggerMode(THtScriptDebuggerMode::sdmNone);
  }
  std::string Heard;
};

TEST(ScriptEvaluator, TheDebuggerHearsAFailureOnce) {
  TEvalFixture f(u"1 div 0");
  TListeningDebugger d;
  f.Parser.SetInstanceDebugger(&d);
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }), "Division by zero");
  EXPECT_EQ(d.Heard, "Division by zero");
  EXPECT_EQ(f.Parser.DebuggerMode(), THtScriptDebuggerMode::sdmNone);
  // With debugging disabled the exception still reaches the caller, but the debugger is not told,
  // so Heard stays as it was.
  f.Parser.SetDebuggerMode(THtScriptDebuggerMode::sdmDisabled);
  EXPECT_EQ(ExceptionMessage([&] { f.Calc(); }), "Division by zero");
  EXPECT_EQ(d.Heard, "Division by zero");
  // The debugger is declared after the fixture and so is destroyed first; the parser must not keep
  // a pointer to it.
  f.Parser.SetInstanceDebugger(nullptr);
}

TEST(ScriptEvaluator, TheFirstFailureRecordsTheCallStackAndLine) {
  THtScriptParser parser(u"a\nb := 1 div 0;");
  TScriptFunc outer, inner;
  outer.SetName(u"Outer");
  inner.SetName(u"Inner");
  // The two stacks run in parallel, outermost call first: Outer goes with 3 and Inner with 9, and
  // the text lists them in that order.
  parser.DebugStack = {&outer, &inner};
  parser.DebugLineStack = {3, 9};
  TScriptExpression e(&parser);
  // Counted from 0, so this picks the second source line, "b := 1 div 0;".
  e.Line = 1;
  e.ScriptUnit = parser.MainUnit;
  parser.CurrentExpression = &e;
  parser.FillExceptionInfo();
  EXPECT_EQ(parser.ExceptionStack, u"Outer [3]\r\nInner [9]\r\n");
  EXPECT_EQ(parser.ExceptionLine, 1);
  EXPECT_EQ(parser.ExceptionLineText, u"b := 1 div 0;");
  // Kept until the parser resets them.
  e.Line = 0;
  // Emptying the stacks and moving the line makes the second call see different data; the
  // unchanged results prove that it kept the first record.
  parser.DebugStack.clear();
  parser.DebugLineStack.clear();
  parser.FillExceptionInfo();
  EXPECT_EQ(parser.ExceptionStack, u"Outer [3]\r\nInner [9]\r\n");
  EXPECT_EQ(parser.ExceptionLine, 1);
  // The expression is declared after the parser and so is destroyed before it; the pointer is
  // cleared while both exist.
  parser.CurrentExpression = nullptr;
}

TEST(ScriptEvaluator, AnExpressionWithoutParserSaysSo) {
  // Built without a parser, so anything that needs one must raise this message instead of
  // following a null pointer.
  TScriptExpression e;
  EXPECT_EQ(ExceptionMessage([&] { e.Calc(); }), "Parser not created or assigned to expression");
  EXPECT_EQ(ExceptionMessage([&] { e.OnGetVar(); }), "Parser not created or assigned to expression");
}

}  // namespace
}  // namespace vyk::tests
