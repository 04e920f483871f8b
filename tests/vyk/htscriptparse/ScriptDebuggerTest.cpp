// The debugger side of the engine driven by a debugger of the test's own: breakpoints
// with pass counts and conditions, the stepping requests, the line attributes, the
// variable a watch finds, and the visualizers' HTML.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptDebugger.h"
#include "vyk/htscriptparse/ScriptDebuggerVisualizers.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Records every pause (line, call depth, the global i) and answers it with Action,
// Continue when there is none; past 200 pauses it only continues.
class TStepDebugger : public THtScriptDebugger {
 public:
  struct TPause {
    int32_t Line;
    size_t Depth;
    int32_t I;
  };
  std::vector<TPause> Pauses;
  int Resumes = 0;
  std::function<void(THtScriptParser*)> Action;

  // Counts the resumes the engine reports, so a test can tell one Continue that took effect from a
  // second one that said nothing.
  void OnResume(THtScriptParser*) override { ++Resumes; }
  // The pause is recorded before Action runs, so inside an Action Pauses.back() is the current
  // stop and size() is 1 at the first one. An Action has to answer with a request of its own
  // (Continue, StepOver and so on), because Continue is called here only when no Action runs.
  void ProcessMessages(THtScriptParser* P, bool) override {
    const Variant i = P->GetVar(u"i");
    Pauses.push_back({P->CurrentLine(), P->DebugStack.size(), i.IsEmpty() || i.IsNull() ? -1 : VarToInteger(i)});
    // The bound keeps a script that steps without end from calling Action forever: from the 200th
    // pause on, the run is just let go.
    if (Action && Pauses.size() < 200)
      Action(P);
    else
      P->Continue();
  }
};

// Debugger is declared before Parser on purpose: the parser holds its address, and members are
// destroyed in reverse order, so the debugger outlives the parser. The constructor stops after
// Parse, which leaves a test room to set breakpoints and Action before Run.
struct TDebugRun {
  explicit TDebugRun(const String& Text) : Parser(Text) {
    Parser.SetInstanceDebugger(&Debugger);
    Parser.Parse();
  }
  const String& Unit() const { return Parser.MainUnit->ScriptUnitName(); }
  void Run() { Parser.Run(); }
  TStepDebugger Debugger;
  THtScriptParser Parser;
};

const char16_t* const kLoop =
    u"begin\n"          // 0
    u"  x := 0;\n"      // 1
    u"  for i := 1 to 10 do\n"
    u"  begin\n"        // 3
    u"    x := x + i;\n"  // 4
    u"  end;\n"         // 5
    u"  exit;\n"        // 6
    u"end";

const char16_t* const kCalls =
    u"function F(a: integer): integer;\n"  // 0
    u"begin\n"                             // 1
    u"  result := a + 1;\n"                // 2
    u"end;\n"                              // 3
    u"begin\n"                             // 4
    u"  x := 1;\n"                         // 5
    u"  y := F(x);\n"                      // 6
    u"  z := 2;\n"                         // 7
    u"end";

TEST(ScriptDebugger, BreakpointsOnlyOnCodeLinesAndTheLineAttributes) {
  TDebugRun r(kLoop);
  THtScriptUnit* unit = r.Parser.MainUnit;
  ASSERT_GT(unit->fCodeLines.size(), 6u);
  // The exit line has an attribute, yet HasCodeAt denies that it holds code, so a nonzero byte
  // alone does not make a line fit for a breakpoint. Toggling there changes nothing.
  EXPECT_EQ(unit->fCodeLines[6], 8);
  EXPECT_FALSE(r.Parser.HasCodeAt(r.Unit(), 6));
  r.Parser.ToggleBreakpoint(r.Unit(), 6);
  EXPECT_EQ(unit->BreakpointCount(), 0);
  EXPECT_EQ(r.Parser.AddBreakPoint(r.Unit(), 5, 0, u""), nullptr);
  r.Parser.ToggleBreakpoint(r.Unit(), 4);
  ASSERT_EQ(unit->BreakpointCount(), 1);
  EXPECT_EQ(unit->GetBreakpoint(0)->Line, 4);
  // With one breakpoint only index 0 is valid; an index past the end or below zero gives nullptr.
  EXPECT_EQ(unit->GetBreakpoint(1), nullptr);
  EXPECT_EQ(unit->GetBreakpoint(-1), nullptr);
  // A second breakpoint on the line is refused.
  EXPECT_EQ(r.Parser.AddBreakPoint(r.Unit(), 4, 2, u""), nullptr);
  const std::vector<uint8_t> attributes = unit->GetLinesAttributes();
  EXPECT_EQ(attributes[4], 3);
  EXPECT_EQ(attributes[1], 1);
  EXPECT_EQ(attributes[6], 8);
  // The unit's own bytes keep no breakpoint bit.
  EXPECT_EQ(unit->fCodeLines[4], 1);
  // Toggling is its own inverse: on a line that already has a breakpoint it takes it away.
  r.Parser.ToggleBreakpoint(r.Unit(), 4);
  EXPECT_EQ(unit->BreakpointCount(), 0);
  // A unit name not known yet makes an empty unit.
  EXPECT_FALSE(r.Parser.HasCodeAt(u"Other", 0));
  EXPECT_NE(r.Parser.UnitbyName(u"Other"), nullptr);
}

TEST(ScriptDebugger, APassCountLetsPassesByAndAConditionMustHold) {
  TDebugRun counted(kLoop);
  // A pass count of 3 lets passes 1 and 2 go by, then stops at the third and at each later one, so
  // i is seen from 3 to 10.
  ASSERT_NE(counted.Parser.AddBreakPoint(counted.Unit(), 4, 3, u""), nullptr);
  counted.Run();
  std::vector<int32_t> seen;
  for (const auto& p : counted.Debugger.Pauses) seen.push_back(p.I);
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(VarToInteger(counted.Parser.GetVar(u"x")), 55);

  TDebugRun conditional(kLoop);
  // The condition is a script expression judged against the running script's variables at each
  // pass. With pass count 0 nothing else holds the stop back, so i = 5 gives the single pause.
  ASSERT_NE(conditional.Parser.AddBreakPoint(conditional.Unit(), 4, 0, u"i = 5"), nullptr);
  conditional.Run();
  ASSERT_EQ(conditional.Debugger.Pauses.size(), 1u);
  EXPECT_EQ(conditional.Debugger.Pauses[0].I, 5);
  EXPECT_EQ(conditional.Debugger.Resumes, 1);
}

// The parser answers "no stop possible" without asking the units while the mode is none
// and none of its units has a breakpoint: breakpoints set, taken away and set in a used
// unit during the run, and an evaluation during a pause, must still stop where they say.
TEST(ScriptDebugger, StopsFollowBreakpointsAndModesChangedDuringTheRun) {
  auto loops = [](TDebugRun& R) {
    std::vector<int32_t> seen;
    for (const auto& p : R.Debugger.Pauses) seen.push_back(p.Line == 4 ? p.I : -100 - p.Line);
    return seen;
  };
  // An evaluation at each pause (the mode disabled meanwhile, then put back).
  TDebugRun evaluated(kLoop);
  ASSERT_NE(evaluated.Parser.AddBreakPoint(evaluated.Unit(), 4, 0, u""), nullptr);
  // Evaluate runs script code in the middle of a pause. If the mode were not put back afterwards,
  // the list would end after the first stop instead of reaching 10.
  evaluated.Debugger.Action = [](THtScriptParser* P) {
    P->Evaluate(u"x + 100");
    P->Continue();
  };
  evaluated.Run();
  EXPECT_EQ(loops(evaluated), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Set during the run: the first stop moves the breakpoint into the loop.
  TDebugRun moved(kLoop);
  ASSERT_NE(moved.Parser.AddBreakPoint(moved.Unit(), 1, 0, u""), nullptr);
  // Action also runs at the stops in the loop, so the line test keeps the move to the first stop
  // only. The new breakpoint's count of 8 lets passes 1 to 7 by, hence 8, 9, 10 after the -101.
  moved.Debugger.Action = [&](THtScriptParser* P) {
    if (P->CurrentLine() == 1) {
      P->RemoveBreakpoint(moved.Unit(), 1);
      P->AddBreakPoint(moved.Unit(), 4, 8, u"");
    }
    P->Continue();
  };
  moved.Run();
  EXPECT_EQ(loops(moved), (std::vector<int32_t>{-101, 8, 9, 10}));
  // Taken away at the third stop: the run goes on without stopping.
  TDebugRun removed(kLoop);
  ASSERT_NE(removed.Parser.AddBreakPoint(removed.Unit(), 4, 0, u""), nullptr);
  removed.Debugger.Action = [&](THtScriptParser* P) {
    // The current pause is already counted, so 3 means the third stop. The test for equality
    // matters: a toggle at a later stop would set the breakpoint again.
    if (removed.Debugger.Pauses.size() == 3) P->ToggleBreakpoint(removed.Unit(), 4);
    P->Continue();
  };
  removed.Run();
  EXPECT_EQ(loops(removed), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(VarToInteger(removed.Parser.GetVar(u"x")), 55);
  // A step asked with no breakpoint left stops on the next line.
  TDebugRun stepped(kLoop);
  ASSERT_NE(stepped.Parser.AddBreakPoint(stepped.Unit(), 1, 0, u""), nullptr);
  stepped.Debugger.Action = [&](THtScriptParser* P) {
    if (stepped.Debugger.Pauses.size() == 1) {
      P->RemoveBreakpoint(stepped.Unit(), 1);
      P->StepOver();
      return;
    }
    P->Continue();
  };
  stepped.Run();
  ASSERT_EQ(stepped.Debugger.Pauses.size(), 2u);
  EXPECT_EQ(stepped.Debugger.Pauses[1].Line, 2);
  // A breakpoint in a unit the program uses.
  THtScriptParser withUnit(u"program p;\nuses helper;\nbegin\n  y := Twice(4);\nend");
  TStepDebugger debugger;
  withUnit.SetInstanceDebugger(&debugger);
  // Supplies the text of units named in a uses clause: false for a name it does not know, true
  // once Text is filled. It is set before Parse, since the breakpoint below can be placed in
  // helper only after parsing has brought that unit in.
  withUnit.SetOnGetUnit([](THtScriptParser*, const String& Name, String& Text) {
    if (LowerCase(Name) != u"helper") return false;
    Text = u"unit helper;\ninterface\nfunction Twice(x: integer): integer;\nimplementation\n"
           u"function Twice(x: integer): integer;\nbegin\n  result := 2 * x;\nend;\nend.";
    return true;
  });
  withUnit.Parse();
  ASSERT_NE(withUnit.AddBreakPoint(u"helper", 6, 0, u""), nullptr);
  withUnit.Run();
  ASSERT_EQ(debugger.Pauses.size(), 1u);
  EXPECT_EQ(debugger.Pauses[0].Line, 6);
  EXPECT_EQ(debugger.Pauses[0].Depth, 1u);
  EXPECT_EQ(VarToInteger(withUnit.GetVar(u"y")), 8);
}

// Steps from the breakpoint on line 6 while the pause stays on that line; the first
// pause elsewhere tells where the step went.
TEST(ScriptDebugger, StepOverPassesACallAndTraceIntoEntersIt) {
  for (bool trace : {false, true}) {
    TDebugRun r(kCalls);
    ASSERT_NE(r.Parser.AddBreakPoint(r.Unit(), 6, 0, u""), nullptr);
    r.Debugger.Action = [&](THtScriptParser* P) {
      if (r.Debugger.Pauses.back().Line != 6) return P->Continue();
      trace ? P->TraceInto() : P->StepOver();
    };
    r.Run();
    // Points into Pauses, which is fine because the run is over and nothing is added to the vector
    // any more.
    const TStepDebugger::TPause* away = nullptr;
    for (const auto& p : r.Debugger.Pauses)
      if (p.Line != 6) {
        away = &p;
        break;
      }
    ASSERT_NE(away, nullptr) << trace;
    EXPECT_EQ(away->Line, trace ? 2 : 7) << trace;
    EXPECT_EQ(away->Depth, trace ? 1u : 0u) << trace;
    EXPECT_EQ(VarToInteger(r.Parser.GetVar(u"y")), 2);
  }
}

TEST(ScriptDebugger, RunUntilReturnStopsAfterTheFunctionReturned) {
  TDebugRun r(kCalls);
  ASSERT_NE(r.Parser.AddBreakPoint(r.Unit(), 2, 0, u""), nullptr);
  r.Debugger.Action = [&](THtScriptParser* P) {
    // The request is made once, from inside F at depth 1. The next pause has to be at depth 0.
    if (r.Debugger.Pauses.size() == 1)
      P->RunUntilReturn();
    else
      P->Continue();
  };
  r.Run();
  ASSERT_EQ(r.Debugger.Pauses.size(), 2u);
  EXPECT_EQ(r.Debugger.Pauses[0].Depth, 1u);
  EXPECT_EQ(r.Debugger.Pauses[1].Depth, 0u);
  EXPECT_TRUE(r.Debugger.Pauses[1].Line == 6 || r.Debugger.Pauses[1].Line == 7) << r.Debugger.Pauses[1].Line;
}

TEST(ScriptDebugger, RunToCursorFirstLineAndContinue) {
  TDebugRun cursor(kCalls);
  cursor.Parser.RuntoCursor(cursor.Unit(), 7);
  cursor.Run();
  ASSERT_EQ(cursor.Debugger.Pauses.size(), 1u);
  EXPECT_EQ(cursor.Debugger.Pauses[0].Line, 7);

  TDebugRun first(kCalls);
  first.Parser.RuntoFirstLine();
  // A second Continue while running says nothing.
  first.Debugger.Action = [](THtScriptParser* P) {
    P->Continue();
    P->Continue();
  };
  first.Run();
  ASSERT_EQ(first.Debugger.Pauses.size(), 1u);
  EXPECT_EQ(first.Debugger.Pauses[0].Line, 5);
  EXPECT_EQ(first.Debugger.Resumes, 1);

  TDebugRun disabled(kCalls);
  // A disabled debugger stays disabled: the later RuntoFirstLine must neither change the mode nor
  // cause a pause.
  disabled.Parser.SetDebuggerMode(THtScriptDebuggerMode::sdmDisabled);
  disabled.Parser.RuntoFirstLine();
  EXPECT_EQ(disabled.Parser.DebuggerMode(), THtScriptDebuggerMode::sdmDisabled);
  disabled.Run();
  EXPECT_TRUE(disabled.Debugger.Pauses.empty());
}

TEST(ScriptDebugger, HaltWhilePausedEndsTheRun) {
  TDebugRun r(kLoop);
  ASSERT_NE(r.Parser.AddBreakPoint(r.Unit(), 4, 0, u"i = 4"), nullptr);
  // Halt is asked before Continue, so it is already pending when the paused line goes on.
  r.Debugger.Action = [](THtScriptParser* P) {
    P->Halt();
    P->Continue();
  };
  r.Run();
  ASSERT_EQ(r.Debugger.Pauses.size(), 1u);
  // Passes 1 to 3 ran; the fourth stopped at its halted evaluation.
  EXPECT_EQ(VarToInteger(r.Parser.GetVar(u"x")), 6);
  EXPECT_EQ(VarToInteger(r.Parser.GetVar(u"i")), 4);
}

TEST(ScriptDebugger, APauseWithoutADebuggerRunsOn) {
  THtScriptParser p(kLoop);
  // With no debugger attached, both reasons to stop, a breakpoint and a first-line request, have
  // to be passed over. The run ends with the full sum and the mode back at none, so no stop
  // request is left over.
  p.Parse();
  p.AddBreakPoint(p.MainUnit->ScriptUnitName(), 4, 0, u"");
  p.SetDebuggerMode(THtScriptDebuggerMode::sdmGotoFirstLine);
  p.Run();
  EXPECT_EQ(p.DebuggerMode(), THtScriptDebuggerMode::sdmNone);
  EXPECT_EQ(VarToInteger(p.GetVar(u"x")), 55);
}

TEST(ScriptDebugger, TheWatchedVariableIsTheInnermostLocal) {
  TDebugRun r(
      u"var x: integer;\n"     // 0
      u"function F: integer;\n"  // 1
      u"var x: integer;\n"     // 2
      u"begin\n"               // 3
      u"  x := 7;\n"           // 4
      u"  result := x;\n"      // 5
      u"end;\n"                // 6
      u"begin\n"               // 7
      u"  x := 3;\n"           // 8
      u"  y := F();\n"         // 9
      u"end");
  ASSERT_NE(r.Parser.AddBreakPoint(r.Unit(), 5, 0, u""), nullptr);
  Variant watched;
  TExVariable* found = nullptr;
  r.Debugger.Action = [&](THtScriptParser* P) {
    found = P->GetDebugVariable(u"X");
    if (found) watched = found->Value();
    P->Continue();
  };
  r.Run();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(VarToInteger(watched), 7);
  EXPECT_NE(found, r.Parser.FindVariable(u"x", false, false));
  // Nothing runs: the global.
  EXPECT_EQ(VarToInteger(r.Parser.GetDebugVariable(u"x")->Value()), 3);
  EXPECT_EQ(r.Parser.GetDebugVariable(u"nothing"), nullptr);
}

TEST(ScriptDebugger, TheBaseDebuggersRequestsAreAbstract) {
  // A debugger has to override the requests it wants to serve, as the base raises an error for
  // them. The StepOver the tests above call is the parser's own method, which works with
  // TStepDebugger although that class does not override the debugger's.
  THtScriptDebugger d;
  EXPECT_EQ(ExceptionMessage([&] { d.StepOver(); }), "Abstract Error");
  EXPECT_EQ(ExceptionMessage([&] { d.GetDebugObject(1, 0); }), "Abstract Error");
  EXPECT_EQ(d.Window(), nullptr);
}

// --- editor services ---

class TStrBox : public TObject {};

// A function, a local, a global and a class registered by the test begin with "str", so one filter
// can find each kind; "other" is there to be filtered out.
const char16_t* const kEdited =
    u"var strA, other: integer;\n"
    u"function StrLen2(s: string): integer;\n"
    u"var strLocal: integer;\n"
    u"begin\n"
    u"  strLocal := 1;\n"
    u"  result := strLocal + 2;\n"
    u"end;\n"
    u"begin\n"
    u"  other := StrLen2('abc');\n"
    u"end";

// Offset of the first match, so a needle must be long enough to pass over earlier uses: "other :="
// finds the assignment, while "other" alone would find the declaration. A needle that is not in
// the text gives -1.
int32_t PosOf(const char16_t* Needle) { return static_cast<int32_t>(String(kEdited).find(Needle)); }

// What follows the entry's keyword (var, function, class ...).
std::string EntryName(const std::string& Entry) {
  // Cuts at the first blank only: "function StrLen2" gives "StrLen2". An entry without a blank
  // comes back whole.
  const size_t blank = Entry.find(' ');
  return blank == std::string::npos ? Entry : Entry.substr(blank + 1);
}

TEST(ScriptEditor, FunctionsExpressionsAndHintsUnderAPosition) {
  THtScriptParser p(kEdited);
  p.Parse();
  p.Compile();
  TScriptFunc* f = nullptr;
  ASSERT_TRUE(p.GetFunctionAt(p.MainUnit, PosOf(u"strLocal := 1") + 2, f));
  EXPECT_EQ(StringToUtf8(f->Name()), "StrLen2");
  // A position in the main program belongs to no function, and the out parameter is reset to null
  // instead of keeping StrLen2 from the call before.
  EXPECT_FALSE(p.GetFunctionAt(p.MainUnit, PosOf(u"other :=") + 2, f));
  EXPECT_EQ(f, nullptr);
  TScriptExpression* ex = nullptr;
  int32_t item = -1;
  ASSERT_TRUE(p.GetExpressionAt(p.MainUnit, PosOf(u"'abc'") + 2, ex, item));
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->FItems[static_cast<size_t>(item)].ItemType, xtString);
  // The call's own item comes after its argument: its declaration is the hint.
  const std::string hint = StringToUtf8(p.GetFunctionHintAt(p.MainUnit, PosOf(u"'abc'") + 2));
  EXPECT_NE(hint.find("StrLen2"), std::string::npos) << hint;
  EXPECT_EQ(p.GetFunctionHintAt(p.MainUnit, PosOf(u"strA")), String());
}

TEST(ScriptEditor, CompletionsByFilter) {
  THtScriptParser p(kEdited);
  p.RegisterClass(String(), nullptr, HtRegisterNativeClass<TStrBox>(u"StrBox", u"Edit"));
  p.Parse();
  p.Compile();
  // The position lies in StrLen2's body, so its local strLocal has to be offered next to the
  // globals.
  const int32_t inside = PosOf(u"strLocal := 1") + 2;
  TStringList filtered;
  p.GetCompletionAt(p.MainUnit, inside, &filtered, u"Str");
  std::set<std::string> names;
  for (int32_t i = 0; i < filtered.Count(); ++i) {
    const std::string e = StringToUtf8(filtered.Get(i));
    names.insert(e);
    EXPECT_EQ(StringToUtf8(LowerCase(Utf8ToString(EntryName(e).substr(0, 3)))), "str") << e;
  }
  // Globals keep their names lower-cased: entries compare without letter case.
  auto has = [&](const std::string& Prefix) {
    const String prefix = LowerCase(Utf8ToString(Prefix));
    for (const std::string& n : names)
      if (LowerCase(Utf8ToString(n)).rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("var strLocal: ")) << filtered.Count();
  EXPECT_TRUE(has("var strA: "));
  EXPECT_TRUE(has("function StrLen2"));
  EXPECT_TRUE(has("class StrBox"));
  EXPECT_FALSE(has("var other"));
  TStringList all;
  // With an empty filter the same position lists variables only; functions and classes appear when
  // there is something to filter by.
  p.GetCompletionAt(p.MainUnit, inside, &all, u"");
  ASSERT_GT(all.Count(), 2);
  for (int32_t i = 0; i < all.Count(); ++i) EXPECT_EQ(StringToUtf8(all.Get(i)).rfind("var ", 0), 0u);
  TStringList none;
  // The position is on an integer variable, which has no members to offer.
  p.GetVariableCompletionAt(p.MainUnit, inside, &none, u"");
  EXPECT_EQ(none.Count(), 0);
}

// An object variable's item lists its class's members and nothing else.
TEST(ScriptEditor, CompletionsOfAnObjectAreItsMembers) {
  const String text = u"var box: StrBox;\nbegin\n  box.Add;\nend";
  THtScriptParser p(text);
  TScriptClass* c = p.RegisterClass(String(), nullptr, HtRegisterNativeClass<TStrBox>(u"StrBox", u"Edit"));
  c->RegisterMethod(u"Add", HtNativeRoutineOf([](TObject*) {}), false);
  // Load contains "ad" but does not begin with it, so the single match for the filter "ad" shows
  // that filters compare the start of a name, without letter case.
  c->RegisterMethod(u"Load", HtNativeRoutineOf([](TObject*) {}), false);
  p.TolerantMode = true;
  p.Parse();
  p.Compile();
  // The dot in the needle skips the declaration "box:". Adding 1 keeps the position inside the
  // variable's name, before the dot.
  const int32_t at = static_cast<int32_t>(text.find(u"box.")) + 1;
  TStringList members;
  p.GetCompletionAt(p.MainUnit, at, &members, u"ad");
  ASSERT_EQ(members.Count(), 1);
  EXPECT_EQ(StringToUtf8(members.Get(0)), "procedure Add");
  TStringList classLevel;
  p.GetVariableCompletionAt(p.MainUnit, at, &classLevel, u"");
  EXPECT_EQ(classLevel.Count(), 2);
}

TEST(ScriptEditor, TheDeclarationOfAReflectedMethod) {
  THtMethodInfo m;
  m.Name = u"Find";
  m.Kind = THtMethodKind::ClassFunction;
  m.ResultTypeOf = &HtTypeInteger;
  m.Params.push_back({u"S", pfConst, &HtTypeUnicodeString});
  // Carries both flags to show which one wins: the declaration says "out", not "var".
  m.Params.push_back({u"N", pfVar | pfOut, &HtTypeInteger});
  m.Params.push_back({u"L", pfArray, &HtTypeInteger});
  // A parameter without a type is written as its bare name, with no colon.
  m.Params.push_back({u"X", 0, nullptr});
  const String integer = HtTypeInteger()->Name;
  EXPECT_EQ(THtScriptParser::RttiMethodDeclaration(m), u"class function Find(const S: " + HtTypeUnicodeString()->Name +
                                                            u"; out N: " + integer + u"; L: array of " + integer +
                                                            u"; X): " + integer);
  THtMethodInfo c;
  c.Name = u"Create";
  c.Kind = THtMethodKind::Constructor;
  // Without parameters there are no brackets, and without a result type no colon follows.
  EXPECT_EQ(THtScriptParser::RttiMethodDeclaration(c), u"constructor Create");
  c.Kind = THtMethodKind::Procedure;
  EXPECT_EQ(THtScriptParser::RttiMethodDeclaration(c), u"procedure Create");
}

// --- visualizers ---

class TWatchItem : public TObject {
 public:
  int32_t Count = 3;
  // Holds characters that have a meaning in HTML, so a field value that is not escaped shows up in
  // the expected text.
  String Caption = u"<b>&";
};

class TWatchChild : public TWatchItem {
 public:
  int32_t Extra = 9;
};

// The static makes the registration run once in the process, however often this is called. Fields
// belong to the class that declares them, so Extra is registered for the child and Count and
// Caption for the base.
void RegisterWatchClasses() {
  static const bool done = [] {
    HtRegisterClass<TWatchItem>(u"TWatchItem")
        .Field(u"Count", &TWatchItem::Count)
        .Field(u"Caption", &TWatchItem::Caption);
    HtRegisterClass<TWatchChild, TWatchItem>(u"TWatchChild").Field(u"Extra", &TWatchChild::Extra);
    HtRegisterNativeClass<TWatchItem>(u"TWatchItem", u"Watch");
    HtRegisterNativeClass<TWatchChild, TWatchItem>(u"TWatchChild", u"Watch");
    return true;
  }();
  (void)done;
}

TEST(ScriptDebuggerVisualizers, VariablesAreEscaped) {
  TExVariable v(u"<x>", 0);
  v.FValue = Variant(String(u"a&b"));
  THtScriptDebuggerVisualizer base;
  // The name is escaped as well as the value. A Null value leaves the text after the colon empty.
  EXPECT_EQ(StringToUtf8(base.GetVariableValue(&v, 0)), "<b>&lt;x&gt;</b>: a&amp;b");
  v.FValue = Variant::Null();
  EXPECT_EQ(StringToUtf8(base.GetVariableValue(&v, 0)), "<b>&lt;x&gt;</b>: ");
}

TEST(ScriptDebuggerVisualizers, AStringListShowsTwentyLines) {
  TStringList list;
  // 30 lines exceed the limit of 20, and the first holds markup, so one list checks the cut, the
  // numbering from 0 and the escaping. The last line shown is number 19.
  for (int i = 0; i < 30; ++i) list.Add(i == 0 ? String(u"<zero>") : Utf8ToString("s" + std::to_string(i)));
  TExVariable v(u"list", 0);
  v.FValue = HtVarFromObject(&list);
  THtScriptDebuggerStringListVisualizer visualizer;
  const std::string html = StringToUtf8(visualizer.GetVariableValue(&v, 0));
  size_t lines = 0;
  // A "<br>" inside a list entry would come out escaped, so only the visualizer's own line ends
  // are counted.
  for (size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at + 1)) ++lines;
  EXPECT_EQ(lines, 20u);
  EXPECT_EQ(html.rfind("<span style=\"color: blue\">0 </span>&lt;zero&gt;<br>", 0), 0u) << html;
  EXPECT_NE(html.find("19 </span>s19<br>"), std::string::npos);
  EXPECT_EQ(html.find("20 </span>"), std::string::npos);
  TExVariable none(u"none", 0);
  EXPECT_EQ(StringToUtf8(visualizer.GetVariableValue(&none, 0)), "nil");
  TWatchItem other;
  none.FValue = HtVarFromObject(&other);
  EXPECT_EQ(ExceptionMessage([&] { visualizer.GetVariableValue(&none, 0); }), "Invalid class typecast");
  // Both objects live on the stack, so their handles are given up before the objects end with the
  // test.
  HtForgetObject(&list);
  HtForgetObject(&other);
}

TEST(ScriptDebuggerVisualizers, BooleanAndColourFields) {
  THtMemberInfo f;
  f.Name = u"Flag";
  THtValue on;
  on.Int = 1;
  EXPECT_EQ(StringToUtf8(THtScriptDebuggerBooleanVisualizer().GetFieldValue(f, on)),
            "<input type=\"checkbox\" readonly  checked </input>");
  EXPECT_EQ(StringToUtf8(THtScriptDebuggerBooleanVisualizer().GetFieldValue(f, THtValue())),
            "<input type=\"checkbox\" readonly </input>");
  THtValue red;
  // The value keeps red in its low byte, while HTML wants it first, so 0x0000FF has to come out as
  // ff0000.
  red.Int = 0x0000FF;
  EXPECT_EQ(StringToUtf8(THtScriptDebuggerColorVisualizer().GetFieldValue(f, red)),
            "<span style=\"display: inline-block; vertical-align: top; border: solid gray 1px; width: 10px; height: "
            "11px; background: ff0000\"></span> $ff0000");
  EXPECT_NE(THtScriptDebugger::GetTypeVisualizer(u"TColor"), nullptr);
  // Type names are looked up without letter case, and a type with no visualizer of its own gives
  // nullptr.
  EXPECT_NE(THtScriptDebugger::GetTypeVisualizer(u"BOOLEAN"), nullptr);
  EXPECT_EQ(THtScriptDebugger::GetTypeVisualizer(u"integer"), nullptr);
}

TEST(ScriptDebuggerVisualizers, AnObjectIsWatchedLevelByLevelThroughOpaqueIds) {
  RegisterWatchClasses();
  TWatchChild child;
  TExVariable v(u"child", 0);
  v.FValue = HtVarFromObject(&child);
  THtScriptDebuggerVisualizer* visualizer = THtScriptDebugger::GetVariableVisualizer(&v);
  ASSERT_EQ(visualizer, THtScriptDebugger::GetTypeVisualizer(u"tobject"));
  const std::string id = std::to_string(HtObjectHandle(&child));
  const std::string own = StringToUtf8(visualizer->GetVariableValue(&v, 0));
  // Level 0 shows the fields of the object's own class and one link for the base class. The link
  // carries the object's handle and the next level, the two values that DebugObjectHtml takes
  // below to produce the base's fields.
  EXPECT_EQ(own, "<table><tr><td class=\"name\"><a href=\"" + id +
                     "\" level=\"1\"><i class=\"fa fa-plus-square-o\"></i>&nbsp;<b>TWatchItem</b></td><td></td></tr>"
                     "<tr><td class=\"name\">Extra</td><td>9</td></tr></table>");
  const std::string base = StringToUtf8(THtScriptDebugger::DebugObjectHtml(HtObjectHandle(&child), 1));
  EXPECT_EQ(base,
            "<table><tr><td class=\"name\">Count</td><td>3</td></tr>"
            "<tr><td class=\"name\">Caption</td><td>&lt;b&gt;&amp;</td></tr></table>");
  // The object's address is nowhere in the HTML.
  const std::string address = std::to_string(reinterpret_cast<uintptr_t>(&child));
  EXPECT_EQ(own.find(address), std::string::npos);
  // Handle 0 stands for no object and gives "nil", whereas a variable holding something other than
  // an object, such as the string below, is an error.
  EXPECT_EQ(StringToUtf8(THtScriptDebugger::DebugObjectHtml(0, 0)), "nil");
  TExVariable number(u"n", 0);
  number.FValue = Variant(String(u"x"));
  EXPECT_EQ(ExceptionMessage([&] { visualizer->GetVariableValue(&number, 0); }), "Object instance expected");
  HtForgetObject(&child);
}

}  // namespace
}  // namespace vyk::tests
