// The case statement, the case and if inside expressions, try with except or finally,
// and raise: how each parses, runs and answers, and the limits no handler catches.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

std::unique_ptr<THtScriptParser> RunText(const String& Text) {
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Parse();
  p->Run();
  return p;
}

std::string Failure(const String& Text) {
  THtScriptParser p(Text);
  return ExceptionMessage([&] {
    p.Parse();
    p.Run();
  });
}

Variant Var(THtScriptParser& P, const char16_t* Name) { return P.GetVar(Name); }

TEST(ScriptCase, TheFirstEqualLabelChoosesItsBranch) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Expected;
  };
  const TCase kCases[] = {
      {u"r := '-'; case 2 of 1, 2: r := 'a'; 3: r := 'b' end", u"a"},
      {u"r := '-'; case 3 of 1, 2: r := 'a'; 3: r := 'b' end", u"b"},
      {u"r := '-'; case 7 of 1, 2: r := 'a'; 3: r := 'b' end", u"-"},
      {u"r := '-'; x := 4; case x of 1: r := 'a'; else r := 'b'; end", u"b"},
      {u"r := '-'; case 'k' of 'j': r := 'a'; 'k': begin r := 'b'; r := r + 'c' end end", u"bc"},
      // Equality only: a range label is one value, no range of values.
      {u"r := '-'; case 2 of 1..3: r := 'a' else r := 'b' end", u"b"},
  };
  for (const TCase& c : kCases) {
    auto p = RunText(c.Text);
    EXPECT_EQ(VarToString(Var(*p, u"r")), c.Expected) << StringToUtf8(c.Text);
  }
  // No match and no else: normal.
  THtScriptParser p(u"case 9 of 1: x := 1 end");
  p.Parse();
  EXPECT_EQ(p.Tree->Run(), erNormal);
}

TEST(ScriptCase, LabelsAreEvaluatedOnlyUntilOneMatches) {
  auto p = RunText(
      u"function f: integer; begin calls := calls + 1; result := 1 end;\r\n"
      u"begin calls := 0; case 1 of 1: a := 1; f(): b := 1 end; case 2 of f(): a := 2; 2: b := 2 end end");
  EXPECT_EQ(VarToInteger(Var(*p, u"calls")), 1);
  EXPECT_EQ(VarToInteger(Var(*p, u"a")), 1);
  EXPECT_EQ(VarToInteger(Var(*p, u"b")), 2);
}

TEST(ScriptCase, AnExitOrBreakInABranchIsAnswered) {
  auto p = RunText(u"n := 0; for i := 1 to 5 do begin case i of 3: break; end; n := n + 1 end");
  EXPECT_EQ(VarToInteger(Var(*p, u"n")), 2);
}

TEST(ScriptCase, ParseErrors) {
  struct TCase {
    const char16_t* Text;
    const char* Message;
  };
  const TCase kCases[] = {
      {u"case x do y := 1 end", "of expected"},
      {u"case x of : y := 1 end", "Expression expected"},
      {u"case x of 1; y := 1 end", ": expected"},
      {u"r := case x do 1: 'a' end", "of expected"},
      {u"r := case x of : 'a' end", "Expression expected"},
      {u"r := case x of 1, 'a' end", ": expected"},
      {u"r := case x of 1: ; end", "Expression expected"},
      {u"r := if a else 2", "then expected"},
      {u"r := if a then 1;", "else expected"},
      {u"try x := 1 end", "except of finally expected"},
      {u"try x := 1 except on E Exception do y := 1 end", ": expected"},
      {u"try x := 1 except on E: Exception y := 1 end", "do expected"},
      {u"try x := 1 finally y := 2 until", "end expected but 'until' found"},
      // No rule reads another reserved word among the branches: an error, not a loop.
      {u"repeat case x of 1: y := 1 until true", "end expected but 'until' found"},
      {u"case x of 1: y := 1; then", "end expected but 'then' found"},
  };
  for (const TCase& c : kCases) {
    const std::string m = Failure(c.Text);
    EXPECT_TRUE(StartsWith(m, c.Message)) << StringToUtf8(c.Text) << ": " << m;
  }
}

TEST(ScriptCase, AToleratedBranchErrorMovesOn) {
  // The tokenizer's handler takes every error: the parse still ends.
  for (const char16_t* text : {u"repeat case x of 1: y := 1 until true", u"case x of , , : ; ) ( then",
                               u"r := case x of : : ; else end", u"case x of 1 2 3"}) {
    THtScriptParser p(text);
    int errors = 0;
    p.Tokenizer->OnError = [&](TScriptTokenizer*, const String&) {
      ++errors;
      return true;
    };
    p.Parse();
    EXPECT_GT(errors, 0) << StringToUtf8(text);
  }
}

TEST(ScriptInlineStatements, TheCaseInsideAnExpression) {
  struct TCase {
    int32_t X;
    const char16_t* Expected;
  };
  for (const TCase& c : {TCase{1, u"a"}, TCase{2, u"b"}, TCase{5, u"c"}}) {
    THtScriptParser p(u"r := case x of 1: 'a'; 2: 'b'; else 'c' end;");
    p.Parse();
    p.SetVar(u"x", Variant(c.X));
    p.Run();
    EXPECT_EQ(VarToString(Var(p, u"r")), c.Expected) << c.X;
  }
  // The end after the last value is its separator; the next end closes the case.
  THtScriptParser ends(u"x := 1; r := case x of 1: 'a' end end + 'z';");
  ends.Parse();
  ends.Run();
  EXPECT_EQ(VarToString(Var(ends, u"r")), u"az");
  EXPECT_TRUE(StartsWith(Failure(u"x := 1; r := case x of 1: 'a' end;"), "Expression expected"));
  // Without a match and without else the result keeps what it had.
  THtScriptParser keep(u"r := case x of 1: 'a'; end");
  keep.Parse();
  keep.SetVar(u"x", Variant(int32_t{5}));
  auto* assign = static_cast<TAssignStatement*>(static_cast<TScriptStatementSequence*>(keep.Tree.get())->List[0].get());
  TScriptStatement* inlineCase = assign->Right->FItems[0].Statement;
  ASSERT_NE(dynamic_cast<TExCaseStatement*>(inlineCase), nullptr);
  TExVariable res(u"res", 0, true);
  res.FValue = Variant(u"kept");
  inlineCase->Calc(res);
  EXPECT_EQ(VarToString(res.FValue), u"kept");
  keep.SetVar(u"x", Variant(int32_t{1}));
  inlineCase->Calc(res);
  EXPECT_EQ(VarToString(res.FValue), u"a");
}

TEST(ScriptInlineStatements, TheIfInsideAnExpressionEvaluatesOnlyTheChosenBranch) {
  auto p = RunText(
      u"function f: integer; begin calls := calls + 1; result := 9 end;\r\n"
      u"begin calls := 0; a := if true then 1 else f(); b := if false then f() else 2;\r\n"
      u"c := 10 + (if a = 1 then 5 else 6) * 2; d := if b > 1 then f() else 0 end");
  EXPECT_EQ(VarToInteger(Var(*p, u"a")), 1);
  EXPECT_EQ(VarToInteger(Var(*p, u"b")), 2);
  EXPECT_EQ(VarToInteger(Var(*p, u"c")), 20);
  EXPECT_EQ(VarToInteger(Var(*p, u"d")), 9);
  EXPECT_EQ(VarToInteger(Var(*p, u"calls")), 1);
  // A recursive function through one inline if.
  auto q = RunText(u"function f(n: integer): integer; begin result := if n = 0 then 1 else n * f(n - 1) end;\r\n"
                   u"begin x := f(6) end");
  EXPECT_EQ(VarToInteger(Var(*q, u"x")), 720);
}

// What the script's handler saw as the exception being handled.
std::exception_ptr gCaptured;

void Capture(THtScriptParser* Sender, TScriptStack&, int32_t, int32_t, Variant&) { gCaptured = Sender->ExceptionObject; }

TEST(ScriptTry, AHandlerCatchesAndARaiseInItRaisesTheSameException) {
  for (const char16_t* text : {u"try x := 1 div 0 except on E: Exception do begin capture(); raise end end",
                               u"try x := 1 div 0 except on E: Exception do begin capture(); raise E end end",
                               u"try x := 1 div 0 except capture(); if true then raise; end"}) {
    THtScriptParser p(text);
    p.RegisterMagicFunc(u"capture", Capture, 0, u"procedure capture");
    p.Parse();
    gCaptured = nullptr;
    try {
      p.Run();
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_TRUE(StartsWith(e.what(), "Division by zero")) << e.what();
      ASSERT_TRUE(gCaptured) << StringToUtf8(text);
      EXPECT_TRUE(std::current_exception() == gCaptured) << StringToUtf8(text);
    }
    EXPECT_FALSE(p.ExceptionObject);
  }
  gCaptured = nullptr;
}

TEST(ScriptTry, AfterTheHandlerNothingNamesTheException) {
  auto p = RunText(u"try x := 1 div 0 except on E: Exception do begin kept := E; handled := 1 end end");
  EXPECT_EQ(VarToInteger(Var(*p, u"handled")), 1);
  EXPECT_TRUE(Var(*p, u"E").IsNull());
  EXPECT_FALSE(p->ExceptionObject);
  EXPECT_EQ(p->ExceptionLine, 0);
  // A copy of the variable taken inside names nothing any more.
  EXPECT_TRUE(StartsWith(Failure(u"try x := 1 div 0 except on E: Exception do kept := E end; raise kept"),
                         "Object is nul"));
  EXPECT_TRUE(StartsWith(Failure(u"raise 5"), "Object instance expected"));
  // An inner handler ends: the outer one's exception is named again.
  THtScriptParser nested(
      u"try x := 1 div 0 except on E: Exception do begin try y := 1 div 0 except end; capture(); raise end end");
  nested.RegisterMagicFunc(u"capture", Capture, 0, u"procedure capture");
  nested.Parse();
  try {
    nested.Run();
    ADD_FAILURE();
  } catch (const platform::Exception&) {
    EXPECT_TRUE(std::current_exception() == gCaptured);
  }
  gCaptured = nullptr;
}

TEST(ScriptTry, HandlerResults) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Name;
    int32_t Expected;
  };
  const TCase kCases[] = {
      // An empty handler swallows.
      {u"try x := 1 div 0 except end; y := 2;", u"y", 2},
      // break in a handler ends the loop.
      {u"n := 0; for i := 1 to 5 do try n := n + 1; x := 1 div 0 except break end", u"n", 1},
      // continue in a handler is normal: the statement after the try runs.
      {u"n := 0; for i := 1 to 3 do begin try x := 1 div 0 except continue end; n := n + 1 end", u"n", 3},
      // No exception: the try part's own result.
      {u"n := 0; for i := 1 to 5 do begin try if i = 2 then break except end; n := n + 1 end", u"n", 1},
      // exit in a finally part replaces a normal result.
      {u"function f: integer; begin result := 1; try result := 2 finally exit end; result := 3 end; begin r := f() end",
       u"r", 2},
      // ... but not an earlier break.
      {u"after := 0; for i := 1 to 3 do begin try break finally exit end end; after := 1;", u"after", 1},
      // continue in a finally part has no effect.
      {u"m := 0; for i := 1 to 3 do begin try n := 1 finally continue end; m := m + 1 end", u"m", 3},
      // The finally part runs after an exit too.
      {u"function f: integer; begin try exit finally done := 7 end end; begin f() end", u"done", 7},
  };
  for (const TCase& c : kCases) {
    auto p = RunText(c.Text);
    EXPECT_EQ(VarToInteger(Var(*p, c.Name)), c.Expected) << StringToUtf8(c.Text);
  }
}

TEST(ScriptTry, AnExceptionPassesAFinallyPartEvenOneThatExits) {
  THtScriptParser p(
      u"function g: integer;\r\n"
      u"begin try x := 1 div 0 finally ran := 1; exit end end;\r\n"
      u"begin g() end");
  p.Parse();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), "Division by zero"));
  EXPECT_EQ(VarToInteger(p.GetVar(u"ran")), 1);
  EXPECT_EQ(p.ExceptionLine, 1);
}

TEST(ScriptTry, ABareRaiseOutsideAHandlerAnswersRaise) {
  THtScriptParser p(u"x := 1; raise; x := 2;");
  p.Parse();
  EXPECT_EQ(p.Tree->Run(), erRaise);
  EXPECT_EQ(VarToInteger(p.GetVar(u"x")), 1);
  // In a finally part it replaces a normal result.
  THtScriptParser f(u"try x := 1 finally raise end");
  f.Parse();
  EXPECT_EQ(f.Tree->Run(), erRaise);
}

TEST(ScriptTry, ARaisedObjectThatIsNoExceptionPassesEveryHandler) {
  THtScriptParser p(u"try raise console except caught := 1 end");
  p.Parse();
  try {
    p.Run();
    ADD_FAILURE();
  } catch (const THtRaisedObject& e) {
    EXPECT_EQ(HtVarToObject(p.GetVar(u"console")), e.Object);
  }
  EXPECT_NE(VarToInteger(p.GetVar(u"caught")), 1);
}

TEST(ScriptTry, ARecursiveFunctionsValuesComeBackAfterAFailureInside) {
  auto p = RunText(
      u"function g(n: integer): integer;\r\n"
      u"var k: integer;\r\n"
      u"begin\r\n"
      u"  k := n;\r\n"
      u"  if n = 0 then k := 1 div 0;\r\n"
      u"  try g(n - 1) except end;\r\n"
      u"  result := k * 10 + n;\r\n"
      u"end;\r\n"
      u"begin x := g(3) end");
  EXPECT_EQ(VarToInteger(Var(*p, u"x")), 33);
}

TEST(ScriptLimits, NoHandlerCatchesALimit) {
  struct TCase {
    const char16_t* Text;
    const char* Message;
  };
  const TCase kCases[] = {
      {u"repeat try while true do ; except end until false", "The script takes more than 1000 steps"},
      // A finally part after the budget runs out takes no further step.
      {u"while true do try try x := 1 finally y := 1 end finally while true do z := 1 end;",
       "The script takes more than 1000 steps"},
      {u"function d(n: integer): integer; begin try result := d(n + 1) except result := 0 end end; begin d(0) end",
       "Call depth exceeds 256"},
      {u"s := 'ab'; repeat try s := s + s except end until false", "A text grows longer than 4096 characters"},
      {u"s := 'ab'; repeat try s += s except end until false", "A text grows longer than 4096 characters"},
  };
  for (const TCase& c : kCases) {
    THtScriptParser p(c.Text);
    p.StepBudget = 1000;
    p.MaxTextLength = 4096;
    p.Parse();
    const std::string m = ExceptionMessage([&] { p.Run(); });
    EXPECT_TRUE(StartsWith(m, c.Message)) << StringToUtf8(c.Text) << ": " << m;
    EXPECT_LE(p.FStepsTaken, p.StepBudget);
    // The parser runs the next text normally, and the same script fails the same way.
    EXPECT_TRUE(p.DebugStack.empty());
    EXPECT_EQ(p.LocalFunc, nullptr);
    EXPECT_EQ(VarToInteger(p.Evaluate(u"1 + 2")), 3);
    EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), c.Message));
  }
}

// Each limit's message names what it limits, and no handler catches it: the handler
// would set caught, and a finally part still runs. The same growth within the limit
// passes.
TEST(ScriptLimits, EachLimitNamesWhatItLimits) {
  struct TCase {
    const char16_t* Growth;
    const char* Message;
  };
  const char* const kArray = "An array grows longer than 100 elements";
  const char* const kList = "A list grows longer than 100 entries";
  const char* const kText = "A text grows longer than 4096 characters";
  // %n is the size the growth reaches: 100 passes, 101 goes past the limit.
  const TCase kCases[] = {
      {u"SetLength(a, %n)", kArray},
      {u"SetLength(a, 10); SetLength(a, %n)", kArray},
      {u"s := ''; for i := 2 to %n do s := s + ','; v := SplitString(s, ',')", kArray},
      {u"l := TStringList.Create; for i := 1 to %n do l.Add('x')", kList},
      {u"l := TStringList.Create; for i := 1 to %n do l.Insert(0, 'x')", kList},
      {u"l := TStringList.Create; s := ''; for i := 1 to %n do s := s + 'x' + #10; l.Text := s", kList},
      {u"l := TList.Create; for i := 1 to %n do l.Add(l)", kList},
      {u"l := TObjectList.Create; for i := 1 to %n do l.Add(TObject.Create)", kList},
      {u"l := TObjectStack.Create; for i := 1 to %n do l.Push(nil)", kList},
      {u"l := TObjectQueue.Create; for i := 1 to %n do l.Push(nil)", kList},
      {u"l := TCollection.Create(nil); for i := 1 to %n do l.Add", kList},
      {u"l := TComponent.Create(nil); for i := 1 to %n do TComponent.Create(l)", kList},
      // 40 characters and a line break a line: 97 lines are 4,074 characters, 98 are 4,116.
      {u"l := TStringList.Create; for i := 4 to %n do l.Add('0123456789012345678901234567890123456789'); s := l.Text",
       kText},
  };
  for (const TCase& c : kCases) {
    for (const int n : {100, 101}) {
      String growth = c.Growth;
      const String number = AsciiToString(std::to_string(n));
      for (size_t at; (at = growth.find(u"%n")) != String::npos;) growth.replace(at, 2, number);
      const String text = u"var a: array of integer; v: variant; l: TObject; s: string; i, caught, done: integer;\r\n"
                          u"begin\r\n  caught := 0; done := 0;\r\n  try\r\n    try " +
                          growth + u" except caught := 1 end;\r\n  finally done := 1 end;\r\nend";
      THtScriptParser p(text);
      p.MaxArrayLength = 100;
      p.MaxListEntries = 100;
      p.MaxTextLength = 4096;
      p.Parse();
      if (n == 100) {
        EXPECT_NO_THROW(p.Run()) << StringToUtf8(growth);
        EXPECT_EQ(VarToInteger(p.GetVar(u"caught")), 0) << StringToUtf8(growth);
        continue;
      }
      std::string m;
      try {
        p.Run();
        ADD_FAILURE() << StringToUtf8(growth) << " ran";
      } catch (const EHtScriptLimitError& e) {
        m = e.what();
      } catch (const std::exception& e) {
        ADD_FAILURE() << StringToUtf8(growth) << ": " << e.what();
      }
      EXPECT_TRUE(StartsWith(m, c.Message)) << StringToUtf8(growth) << ": " << m;
      EXPECT_EQ(VarToInteger(p.GetVar(u"caught")), 0) << StringToUtf8(growth);
      EXPECT_EQ(VarToInteger(p.GetVar(u"done")), 1) << StringToUtf8(growth);
    }
  }
  // The default bound of arrays, in its own words (it once spoke of texts).
  const std::string huge = Failure(u"var a: array of integer; begin SetLength(a, 2000000000) end");
  EXPECT_TRUE(StartsWith(huge, "An array grows longer than 4194304 elements")) << huge;
}

// A host that runs the script and then its pending calls can give them one budget: the
// steps and the time go on from run to run instead of starting afresh.
TEST(ScriptLimits, ABudgetThatSpansRunsGoesOnFromRunToRun) {
  THtScriptParser p(u"procedure Count; var i: integer; begin for i := 1 to 300 do x := x + 1 end; begin x := 0 end");
  p.StepBudget = 1000;
  p.BudgetSpansRuns = true;
  p.Parse();
  p.Run();
  p.RunFunction(u"Count", {});
  p.RunFunction(u"Count", {});
  p.RunFunction(u"Count", {});
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.RunFunction(u"Count", {}); }), "The script takes more than 1000 steps"));
  EXPECT_LE(VarToInteger(p.GetVar(u"x")), 1000);
  p.ResetRunLimits();
  p.RunFunction(u"Count", {});
  // Without the span each run has its own budget.
  p.BudgetSpansRuns = false;
  for (int i = 0; i < 5; ++i) p.RunFunction(u"Count", {});
}

TEST(ScriptLimits, TheTimeBudgetEndsARunAndEachRunHasItsOwn) {
  THtScriptParser p(u"while true do x := 1;");
  p.TimeBudgetMs = 50;
  p.Parse();
  const std::string m = ExceptionMessage([&] { p.Run(); });
  EXPECT_TRUE(StartsWith(m, "The script runs longer than 50 ms")) << m;
  THtScriptParser q(u"for i := 1 to 1000 do x := i;");
  q.TimeBudgetMs = 60000;
  q.Parse();
  q.Run();
  q.Run();
  EXPECT_EQ(VarToInteger(q.GetVar(u"x")), 1000);
}

TEST(ScriptLimits, TightIntegerLoopsAndRecursionStopAtTheirLimits) {
  // Integer arithmetic alone runs on direct paths: the steps, the time and the call depth
  // still bound it.
  THtScriptParser steps(u"r := 0; while true do r := (r + 1) mod 7;");
  steps.StepBudget = 1000;
  steps.Parse();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { steps.Run(); }), "The script takes more than 1000 steps"));
  EXPECT_LE(steps.FStepsTaken, steps.StepBudget);
  THtScriptParser time(u"r := 0; for i := 1 to 2000000000 do for j := 1 to 2000000000 do r := (r + i * j) mod 1000003;");
  time.TimeBudgetMs = 50;
  time.Parse();
  const std::string late = ExceptionMessage([&] { time.Run(); });
  EXPECT_TRUE(StartsWith(late, "The script runs longer than 50 ms")) << late;
  THtScriptParser depth(
      u"function d(n: integer): integer; begin if n < 0 then result := 0 else result := d(n + 1) + 1 end;\r\n"
      u"begin r := d(0) end");
  depth.Parse();
  const std::string deep = ExceptionMessage([&] { depth.Run(); });
  EXPECT_TRUE(StartsWith(deep, "Call depth exceeds 256")) << deep;
  EXPECT_TRUE(depth.DebugStack.empty());
  EXPECT_EQ(depth.FindFunction(u"d")->RecursionDepth, 0);
}

TEST(ScriptLimits, AnEvaluationInsideARunDoesNotRestartTheBudget) {
  // eval stands for the built-in that evaluates a text while the script runs.
  THtScriptParser p(u"while true do eval('1');");
  p.RegisterMagicFunc(
      u"eval",
      [](THtScriptParser* Sender, TScriptStack& Params, int32_t StackTop, int32_t, Variant& Res) {
        Res = Sender->Evaluate(VarToString(Params[static_cast<size_t>(StackTop)]->FValue));
      },
      1, u"function eval(s: string): variant");
  p.StepBudget = 500;
  p.Parse();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), "The script takes more than 500 steps"));
}

TEST(ScriptTry, AFailureAfterAHandledOneRecordsItsOwnPlace) {
  // Each program fails as its reference does, where no handled failure came first.
  const String prelude =
      u"procedure f;\r\n"
      u"begin\r\n"
      u"  try x := 1 div 0 except end;\r\n"
      u"end;\r\n"
      u"procedure g;\r\n"
      u"begin\r\n"
      u"  try x := 1 div 0 except on E: Exception do %s end;\r\n"
      u"end;\r\n"
      u"procedure h;\r\n"
      u"begin\r\n"
      u"  y := 2 div 0;\r\n"
      u"end;\r\n";
  struct TPlace {
    int32_t Line;
    String LineText, Stack;
  };
  const auto place = [&](const char16_t* Handler, const char16_t* Main) {
    String text = prelude;
    text.replace(text.find(u"%s"), 2, Handler);
    text += Main;
    THtScriptParser p(text);
    p.Parse();
    EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), "Division by zero")) << StringToUtf8(text);
    return TPlace{p.ExceptionLine, p.ExceptionLineText, p.ExceptionStack};
  };
  struct TCase {
    const char16_t *Handler, *Main, *RefHandler, *RefMain;
    int32_t Line;
    const char* Callee;
    const char16_t* Stack = nullptr;  // when it is not the reference's
  };
  const TCase kCases[] = {
      // The handled failure in f leaves nothing behind for h's.
      {u"", u"begin f(); h() end", u"", u"begin x := 0;  h() end", 10, "h ["},
      {u"", u"begin f(); f(); y := 3 div 0 end", u"", u"begin x := 0; y := 3 div 0 end", 12, nullptr},
      // A failure inside a handler is its own.
      {u"h()", u"begin g() end", u"", u"begin h() end", 10, "h [", u"Program.g [12]\r\nProgram.h [6]\r\n"},
      // A raise in the handler sends the handled failure on with its place, even after
      // another handled failure inside the handler.
      {u"begin f(); raise end", u"begin g() end", u"raise", u"begin g() end", 6, "g ["},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(StringToUtf8(String(c.Handler) + u" | " + c.Main));
    const TPlace got = place(c.Handler, c.Main);
    const TPlace want = place(c.RefHandler, c.RefMain);
    EXPECT_EQ(got.Line, c.Line);
    EXPECT_EQ(got.Line, want.Line);
    EXPECT_EQ(got.LineText, want.LineText);
    EXPECT_EQ(got.Stack, c.Stack ? String(c.Stack) : want.Stack);
    const std::string stack = StringToUtf8(got.Stack);
    if (c.Callee) {
      EXPECT_NE(stack.find(c.Callee), std::string::npos) << stack;
    }
    EXPECT_EQ(stack.find("f ["), std::string::npos) << stack;
  }
}

}  // namespace
}  // namespace vyk::tests
