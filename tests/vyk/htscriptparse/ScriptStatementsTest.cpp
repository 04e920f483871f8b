// The statements of a main block: blocks, assignments, if, the loops and flow control,
// how each parses, compiles and runs, and the walks over a statement tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// A search with rfind limited to position 0 can match nowhere but at the start, so the text is not
// scanned further. An empty prefix matches any text.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// Parses and runs without the compile pass, and lets exceptions through to the caller. The parser
// itself is returned because the script's variables are read from it afterwards.
std::unique_ptr<THtScriptParser> RunText(const String& Text) {
  auto p = std::make_unique<THtScriptParser>(Text);
  p->Parse();
  p->Run();
  return p;
}

// Parsing and running share one capture, so the message may come from either step. A script that
// runs through gives "(no exception)", which no caller's expected prefix matches.
std::string RunFailure(const String& Text) {
  THtScriptParser p(Text);
  return ExceptionMessage([&] {
    p.Parse();
    p.Run();
  });
}

String Str(THtScriptParser& P, const char16_t* Name) { return VarToString(P.GetVar(Name)); }

// The cast is unchecked. It holds after a successful parse, whose root is a statement sequence
// even for a single statement; after a failed parse the tree is null and the result must not be
// used.
TScriptStatementSequence* Root(THtScriptParser& P) { return static_cast<TScriptStatementSequence*>(P.Tree.get()); }

TEST(ScriptStatements, EmptyBlocksAndStatementsMakeNoStatements) {
  // An empty block is still a statement: the root holds one sequence, and that sequence is empty.
  // Bare semicolons, below, add nothing to the root at all.
  THtScriptParser blocks(u"begin end");
  blocks.Parse();
  ASSERT_EQ(Root(blocks)->List.size(), 1u);
  EXPECT_TRUE(static_cast<TScriptStatementSequence*>(Root(blocks)->List[0].get())->List.empty());
  EXPECT_EQ(blocks.Tree->Run(), erNormal);
  THtScriptParser empties(u";;");
  empties.Parse();
  EXPECT_TRUE(Root(empties)->List.empty());
  EXPECT_EQ(empties.Tree->Run(), erNormal);
}

// Each script leaves the global "r" as given.
TEST(ScriptStatements, RunTable) {
  struct TCase {
    const char16_t* Script;
    const char* Result;
  };
  // The counted-loop rows fix two rules. A loop that ran to its end leaves its variable one step
  // past the bound: 1 to 3 gives r = 123, then i = 4 makes 1234. The number of passes is set on
  // entry: with i changed to 10 in the first pass, the passes add 10, 11 and 12, so r = 33, i = 13
  // and the result is 3313. In the repeat row, continue goes on to the until test: r climbs to 3,
  // then gains 10.
  const TCase kCases[] = {
      // Assignments, compound ones included.
      {u"r := 5; r += 2; r -= 1; r *= 3;", "18"},
      {u"r := 'a'; r += 'b';", "ab"},
      // if, with and without else.
      {u"r := 0; if r = 0 then r := 1 else r := 2;", "1"},
      {u"r := 1; if r = 0 then r := 1 else r := 2;", "2"},
      {u"r := 3; if r = 0 then r := 1;", "3"},
      // Counted loops.
      {u"r := 0; for i := 1 to 3 do r := r * 10 + i; r := r * 10 + i;", "1234"},
      {u"r := 0; for i := 3 downto 1 do r := r * 10 + i; r := r * 10 + i;", "3211"},
      {u"i := 7; for i := 1 to 0 do r := 1; r := i;", "7"},
      {u"i := 7; for i := 0 downto 1 do r := 1; r := i;", "7"},
      {u"for i := 1 to 3 do if i = 2 then break; r := i;", "2"},
      {u"for i := 1 to 3 do ; r := i;", "4"},
      {u"r := 0; for i := 1 to 3 do begin if r = 0 then i := 10; r := r + i end; r := r * 100 + i;", "3313"},
      {u"r := 0; for i := 1 to 5 do begin if i mod 2 = 0 then continue; r := r + i end;", "9"},
      {u"r := 0; a := 2; b := 4; for i := a to b * 2 do r := r + 1;", "7"},
      // The parallel form runs as an ascending loop over its ordered bounds.
      {u"r := 0; parallel for i := 3 to 1 do r := r * 10 + i;", "123"},
      // for-in over a string, with its index counted from 1.
      {u"r := '>'; for c in 'abc' index k do r := r + c;", ">abc"},
      {u"r := 0; for c in 'abc' index k do r := r * 10 + k;", "123"},
      // while and repeat.
      {u"r := 0; while r < 5 do r := r + 2;", "6"},
      {u"r := 0; while false do r := 1;", "0"},
      {u"r := 0; repeat r := r + 1 until true;", "1"},
      {u"r := 0; repeat r := r + 1; if r < 3 then continue; r := r + 10 until r > 3;", "13"},
      {u"r := 0; while true do begin r := r + 1; if r = 4 then break end;", "4"},
      // exit ends the program; without a value it needs no result variable.
      {u"r := 1; exit; r := 2;", "1"},
      {u"r := 1; begin r := 2; exit end; r := 3;", "2"},
      {u"r := 0; for i := 1 to 3 do begin r := i; if i = 2 then exit end; r := 9;", "2"},
      // break outside a loop ends the program when the compile pass was not made.
      {u"r := 1; break; r := 2;", "1"},
      // A const section among statements.
      {u"r := 0; const k = 4; begin r := k * 2 end;", "8"},
  };
  for (const TCase& c : kCases) {
    std::string failure;
    std::unique_ptr<THtScriptParser> p;
    // The parser is assigned inside the capture, so p stays null if the script throws. The
    // assertion on the message must therefore come before p is dereferenced.
    failure = ExceptionMessage([&] { p = RunText(c.Script); });
    ASSERT_EQ(failure, "(no exception)") << StringToUtf8(c.Script);
    EXPECT_EQ(StringToUtf8(Str(*p, u"r")), c.Result) << StringToUtf8(c.Script);
    // The compile pass binds the same tree, which then runs the same, twice over.
    if (String(c.Script).find(u"break;") == 0 || String(c.Script).find(u"; break;") != String::npos) continue;
    // The rows skipped above have a break outside any loop, which the compile pass refuses. The
    // skip goes by the text "; break;", so the row with "then break;" inside its loop is still
    // compiled here.
    THtScriptParser compiled(c.Script);
    failure = ExceptionMessage([&] {
      compiled.Parse();
      compiled.Compile();
      compiled.Run();
      // Rows assign their variables before reading them, so a second run does not depend on what
      // the first one left behind. A new row has to keep to this.
      compiled.Run();
    });
    ASSERT_EQ(failure, "(no exception)") << StringToUtf8(c.Script);
    EXPECT_EQ(StringToUtf8(Str(compiled, u"r")), c.Result) << StringToUtf8(c.Script);
  }
}

TEST(ScriptStatements, ParseErrors) {
  struct TCase {
    const char16_t* Script;
    const char* Message;
  };
  // Messages are compared as prefixes, so a row may stop before the part that names the token
  // found. The "x := 1" row shows that a statement outside a block needs its semicolon, while the
  // last one before an end does not.
  const TCase kCases[] = {
      {u"if a then b := 1; else b := 2;", "Unexpected token else"},
      {u"begin x := 1; until", "end expected but 'until' found"},
      {u"x := 1", "; expected but "},
      {u"x := 1 )", "; expected but "},
      {u"if x do b := 1;", "then expected"},
      {u"for 5 := 1 to 2 do ;", "Variable expected"},
      {u"for i in 'ab' index 5 do ;", "Variable expected"},
      {u"for i 1 to 2 do ;", ":= expected."},
      {u"for i := 1 do ;", "to expected"},
      {u"for i := 1 to 2 ;", "do expected"},
      {u"while x ;", "do expected"},
      {u"repeat x := 1; end", "until expected"},
      {u"then", "Unexpected token then"},
      {u"5;", "Unexpected token 5"},
  };
  for (const TCase& c : kCases) {
    THtScriptParser p(c.Script);
    const std::string message = ExceptionMessage([&] { p.Parse(); });
    EXPECT_TRUE(StartsWith(message, c.Message)) << StringToUtf8(c.Script) << " gives " << message;
    // A failed parse leaves no tree.
    EXPECT_EQ(p.Tree, nullptr) << StringToUtf8(c.Script);
  }
}

TEST(ScriptStatements, LoopVariablesUnderRequiredDeclarations) {
  THtScriptParser declaring(u"for var i := 1 to 2 do ;");
  // The option has to be set before parsing, because an undeclared loop variable is refused by
  // Parse itself. Writing var in the loop head declares the variable on the spot.
  declaring.SetOptions({THtScriptOption::soRequireVarDeclaration});
  declaring.Parse();
  TExVariable* i = declaring.FindVariable(u"i", false, false);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->fDataType, 3);
  declaring.Run();
  EXPECT_EQ(VarToInteger(declaring.GetVar(u"i")), 3);
  THtScriptParser undeclared(u"for i := 1 to 2 do ;");
  undeclared.SetOptions({THtScriptOption::soRequireVarDeclaration});
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { undeclared.Parse(); }), "Variable 'i' not declared"));
}

TEST(ScriptStatements, ForInOverAnArrayAndAnObject) {
  THtScriptParser p(u"r := 0; s := 0; for e in arr index k do begin r := r * 10 + k; s := s + e end;");
  // Over an array the index takes the array's own bounds, not a count from 0 or 1. With bounds 5
  // to 7, k is 5, 6, 7, so r goes 5, 56, 567, and s is 500 + 600 + 700 = 1800.
  Variant arr = Variant::CreateArray(5, 7);
  for (int32_t i = 5; i <= 7; ++i) arr.PutElement(i, Variant(i * 100));
  p.SetVar(u"arr", arr);
  p.Parse();
  p.Run();
  EXPECT_EQ(VarToInteger(p.GetVar(u"r")), 567);
  EXPECT_EQ(VarToInteger(p.GetVar(u"s")), 1800);
  EXPECT_TRUE(StartsWith(RunFailure(u"for x in 5 do ;"), "No enumerator found for simple type 3"));
}

class TNumberList : public TObject {
 public:
  std::vector<int32_t> Items;
};
class TNoEnumerator : public TObject {};

// Walks a list it does not own, so the list must outlive it. The position starts before the first
// item: Next has to return true before GetCurrent may be called, and on an empty list the first
// Next already returns false.
class TNumberListEnumerator : public THtScriptEnumerator {
 public:
  explicit TNumberListEnumerator(TNumberList* L) : FList(L) {}
  bool Next() override { return ++FIndex < static_cast<int32_t>(FList->Items.size()); }
  void GetCurrent(Variant& Value) override { Value = Variant(FList->Items[static_cast<size_t>(FIndex)]); }

 private:
  TNumberList* FList;
  int32_t FIndex = -1;
};

// The cast is unchecked, so this function may be installed only on the script class of
// TNumberList.
std::unique_ptr<THtScriptEnumerator> MakeNumberListEnumerator(TObject* Instance) {
  return std::make_unique<TNumberListEnumerator>(static_cast<TNumberList*>(Instance));
}

TEST(ScriptStatements, ForInOverAListObjectCountsFromZero) {
  static const THtNativeClass* cls = HtRegisterNativeClass<TNumberList>(u"TNumberList", u"Lists");
  // Registered but given no enumerator, for the failing case below. The result is not needed, and
  // the static keeps a repeated test from registering twice.
  static const THtNativeClass* none = HtRegisterNativeClass<TNoEnumerator>(u"TNoEnumerator", u"Lists");
  THtScriptGlobal* global = HtScriptGlobal();
  // The script class may already be there, so it is looked up first and registered only when
  // absent.
  TScriptClass* c = global->FindClassbyNativeClass(cls);
  if (!c) c = global->RegisterClass(String(), nullptr, cls);
  c->EnumeratorClass = MakeNumberListEnumerator;
  // The script gets the address of this local object. It is declared before the parser and so is
  // destroyed after it.
  TNumberList list;
  list.Items = {4, 5, 6};
  // Over an object the index counts from 0: k is 0, 1, 2, which gives r = 12, while the items 4,
  // 5, 6 give s = 456.
  THtScriptParser p(u"r := 0; s := 0; for e in list index k do begin r := r * 10 + k; s := s * 10 + e end;");
  p.SetObj(u"list", &list);
  p.Parse();
  p.Run();
  EXPECT_EQ(VarToInteger(p.GetVar(u"r")), 12);
  EXPECT_EQ(VarToInteger(p.GetVar(u"s")), 456);
  TNoEnumerator other;
  (void)none;
  THtScriptParser q(u"for e in other do ;");
  q.SetObj(u"other", &other);
  q.Parse();
  // The parse succeeds here, since the missing enumerator shows up only when the loop runs and
  // meets the object. A null object, below, gets a message of its own.
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { q.Run(); }), "No enumerator found for class TNoEnumerator"));
  THtScriptParser n(u"for e in nothing do ;");
  n.SetObj(u"nothing", nullptr);
  n.Parse();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { n.Run(); }), "Object is nul"));
}

TEST(ScriptStatements, ExitWithAValueWantsAResultVariableBeforeEvaluating) {
  THtScriptParser p(u"exit(probe);");
  int32_t reads = 0;
  p.SetVar(u"probe", Variant(5));
  // Counts how often the script reads probe. The count staying 0 shows that the missing result
  // variable is reported before the argument is evaluated, so a refused exit has no side effects
  // from it.
  p.SetOnGetVar([&](TExVariable* V) {
    if (V->Name == u"probe") ++reads;
  });
  p.Parse();
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Run(); }), "No Result variable found for exit()"));
  EXPECT_EQ(reads, 0);
  // With a global named result the value goes there.
  auto q = RunText(u"result := 0; exit(2 + 3); result := 9;");
  EXPECT_EQ(VarToInteger(q->GetVar(u"result")), 5);
}

TEST(ScriptStatements, BreakOutsideALoopFailsTheCompilePass) {
  THtScriptParser p(u"x := 1;\r\nbreak;");
  p.Parse();
  ASSERT_NE(p.Tree, nullptr);
  // Parsing accepts the stray break and Compile refuses it. The explicit catch also checks the
  // exception's type, as any other type would escape and fail the test.
  try {
    p.Compile();
    ADD_FAILURE() << "compiled";
  } catch (const EParserError& e) {
    EXPECT_STREQ(e.what(), "BREAK/CONTINUE should be used inside loop only");
  }
  // Inside a loop, also through blocks and ifs, it compiles; the line is marked.
  THtScriptParser loop(u"while true do\r\nbegin if x then\r\nbreak; continue end;\r\nrepeat\r\nexit\r\nuntil true;");
  loop.Parse();
  loop.Compile();
  // The entries are indexed by source line from 0: entry 2 is the line with break and continue,
  // entry 4 the line with exit, and the two kinds carry different marks.
  const std::vector<uint8_t>& lines = loop.MainUnit->fCodeLines;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], 32);
  EXPECT_EQ(lines[4], 8);
}

// A counted loop's constant start is evaluated while parsing and freed: the parser must
// not keep it as its current expression, which a warning of the compile pass (a misplaced
// continue in tolerant mode) then asked for its unit.
TEST(ScriptStatements, AnExpressionFreedWhileParsingIsNotLeftCurrent) {
  THtScriptParser p(u"var i: integer;\r\nbegin\r\n  for i := 1 to 5 do\r\n    i := i + 1; continue;\r\nend");
  // In tolerant mode the misplaced continue becomes a warning, so Compile returns instead of
  // throwing. The loop body is the single assignment, which leaves the continue outside the loop.
  p.TolerantMode = true;
  p.Parse();
  ASSERT_NE(p.Tree, nullptr);
  // Checked before Compile, since the compile pass is what would use a stale pointer.
  EXPECT_EQ(p.CurrentExpression, nullptr);
  p.Compile();
  const THtScriptWarnings* warnings = p.MainUnit->Warnings();
  ASSERT_NE(warnings, nullptr);
  ASSERT_EQ(warnings->Count(), 1);
  EXPECT_EQ(StringToUtf8(warnings->GetItem(0)->Message), "BREAK/CONTINUE should be used inside loop only");
  // Lines count from 0, so 3 is the fourth line, where the continue stands.
  EXPECT_EQ(warnings->GetItem(0)->SourceLine, 3);
}

TEST(ScriptStatements, TheStepBudgetEndsEndlessLoops) {
  // Loops with an empty body or an empty block are included because they must use up the budget as
  // well, or they would run on without end.
  for (const char16_t* text : {u"while true do ;", u"repeat x := 1 until false;", u"for i := 1 to 2000000000 do ;",
                               u"while true do begin end;"}) {
    THtScriptParser p(text);
    p.StepBudget = 1000;
    p.Parse();
    const std::string message = ExceptionMessage([&] { p.Run(); });
    EXPECT_TRUE(StartsWith(message, "The script takes more than 1000 steps")) << StringToUtf8(text) << message;
  }
  // Each run has the whole budget.
  THtScriptParser p(u"for i := 1 to 300 do ;");
  p.StepBudget = 1000;
  p.Parse();
  p.Run();
  p.Run();
  p.Run();
  EXPECT_EQ(VarToInteger(p.GetVar(u"i")), 301);
}

TEST(ScriptStatements, NestingIsBounded) {
  struct TCase {
    const char16_t* Open;
    const char16_t* Close;
  };
  // An if or a while needs no closing text, so its nesting comes from the openings alone. A
  // thousand levels must fail and the hundred further down must pass, so the limit lies between.
  const TCase kCases[] = {{u"begin ", u" end"}, {u"if x then ", u""}, {u"while x do ", u""}, {u"repeat ", u" until x"}};
  for (const TCase& c : kCases) {
    String text;
    for (int32_t i = 0; i < 1000; ++i) text += c.Open;
    text += u"x := 1";
    for (int32_t i = 0; i < 1000; ++i) text += c.Close;
    THtScriptParser p(text);
    const std::string message = ExceptionMessage([&] { p.Parse(); });
    EXPECT_TRUE(StartsWith(message, "Statements nested too deeply")) << StringToUtf8(c.Open) << message;
    // The depth has to return to 0 even when an exception ends the parse; otherwise a later parse
    // would start with part of its allowance gone.
    EXPECT_EQ(p.FStatementDepth, 0);
  }
  String text;
  for (int32_t i = 0; i < 100; ++i) text += u"begin ";
  text += u"x := 1";
  for (int32_t i = 0; i < 100; ++i) text += u" end";
  auto p = RunText(text);
  EXPECT_EQ(VarToInteger(p->GetVar(u"x")), 1);
}

TEST(ScriptStatements, ALoopWithoutItsVariableRefusesToRun) {
  THtScriptParser p(u"for i := 1 to 2 do ;");
  p.Parse();
  auto* loop = static_cast<TForStatement*>(Root(p)->List[0].get());
  // The variable is cleared by hand because the parser refuses a loop without one, so this check
  // at run time cannot be reached from script text.
  loop->LoopVar = nullptr;
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { p.Tree->Run(); }), "Variable expected"));
}

TEST(ScriptStatements, WalksOverTheTree) {
  const String text = u"if a then b := 1 else c := 22;";
  THtScriptParser p(text);
  p.Parse();
  p.Compile();
  TScriptStatement* st = Root(p)->List[0].get();
  // The walks hand out pointers to nodes that belong to the tree, so the lists must not free them.
  THtObjectList flat(false);
  st->GetStatementsAndExpressions(flat, false);
  // The direct children are the condition and the two branches; the if itself is not counted.
  EXPECT_EQ(flat.Count(), 3);
  THtObjectList deep(false);
  p.Tree->GetStatementsAndExpressions(deep, true);
  // The if, its condition, the two assignments and their two expressions each.
  EXPECT_EQ(deep.Count(), 8);
  auto* ifs = static_cast<TIfStatement*>(st);
  EXPECT_EQ(deep.Get(0), ifs);
  // The deep walk puts a statement before its parts and keeps source order: the if, its condition,
  // then the first branch.
  EXPECT_EQ(deep.Get(2), ifs->StThen.get());
  TScriptExpression* ex = nullptr;
  int32_t item = -1;
  // Source positions count from 1 while find counts from 0, hence the added 1: "22" is found at 27
  // and looked up as 28.
  const int32_t at = static_cast<int32_t>(text.find(u"22")) + 1;
  ASSERT_TRUE(p.Tree->FindExpression(at, ex, item));
  EXPECT_EQ(ex, static_cast<TAssignStatement*>(ifs->StElse.get())->Right.get());
  EXPECT_EQ(item, 0);
  // Cleared because the successful search above filled it in. A position past the end of the text
  // must leave it null.
  ex = nullptr;
  EXPECT_FALSE(p.Tree->FindExpression(1000, ex, item));
  EXPECT_EQ(ex, nullptr);
}

TEST(ScriptStatements, TheHaltFlagStopsALoop) {
  THtScriptParser p(u"r := 0; while true do begin r := r + 1; if r = 3 then stop := 1 end;");
  // The hook raises the halt flag in the middle of a pass, while the script assigns stop. The loop
  // then ends without an exception and before another pass could raise r above 3.
  p.SetOnSetVar([&](TExVariable* V) {
    if (V->Name == u"stop") p.FHalt = true;
  });
  p.Parse();
  p.Run();
  EXPECT_EQ(VarToInteger(p.GetVar(u"r")), 3);
}

}  // namespace
}  // namespace vyk::tests
