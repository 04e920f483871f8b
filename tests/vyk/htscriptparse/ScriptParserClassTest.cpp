// Parsers host scripts make (THtScriptParser.Create): run from their creator, within its
// roots and what is left of its budgets, finding what its host registered, nesting at
// most kMaxScriptParserNesting deep.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// Runs scripts that make further script parsers and checks that the inner parser stays within what
// its creator may do. A test builds the outer parser, sets variables, grants or limits on it, and
// runs a text that creates and drives the inner one. Results come back through the global r, which
// ResultOf describes; refusals travel out through p.Run as an exception, whose message ErrorOf
// gives. The global parser is asked for before a parser is built, because a parser built earlier
// gets no scripter variable.
struct TCase {
  const char16_t* Script;
  // The type name followed by the value, as DescribeValue words it; a null value is the one word
  // Null.
  const char* Expected;
};

// The script has to set r itself. An exception from Run passes through to the caller, and p is
// gone by the time the description is returned.
std::string ResultOf(const String& Text) {
  HtScriptGlobal();
  THtScriptParser p(Text);
  p.Run();
  return DescribeValue(p.GetVar(u"r"));
}

// For parsers that need variables, limits or grants set before they run; the overload below makes
// a plain one from the text.
std::string ErrorOf(THtScriptParser& P) {
  return ExceptionMessage([&] { P.Run(); });
}

std::string ErrorOf(const String& Text) {
  HtScriptGlobal();
  THtScriptParser p(Text);
  return ErrorOf(p);
}

// Looks for a part, since the full messages go on with the line and the call stack of the error.
bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

TEST(ScriptParserClass, AScriptRunsAFurtherParserAndReadsItsResults) {
  // RunFunction takes its arguments as a bracket list or from MakeArray, so the fourth case gives
  // 4 * 2 + 1 * 2 = 10. The last two differ in what they leave: after Free the variable counts as
  // unassigned, after FreeAndNil it reads as Null.
  const TCase cases[] = {
      {u"var p; begin p := THtScriptParser.Create('begin x := 2 + 3 end'); p.Run; r := p.GetVar('x') end", "Integer 5"},
      {u"var p; begin p := THtScriptParser.Create('begin y := x * 2 end'); p.SetVar('x', 21); p.Run; r := p.GetVar('y') end",
       "Integer 42"},
      {u"var p; begin p := THtScriptParser.Create(''); r := p.Evaluate('1 + 2') end", "Integer 3"},
      {u"var p; begin p := THtScriptParser.Create('function Twice(a: integer): integer; begin result := a * 2 end; "
       u"begin end'); p.Run; r := p.RunFunction('Twice', [4]) + p.RunFunction('Twice', MakeArray(1)) end",
       "Integer 10"},
      // Its errors are the creator's to handle.
      {u"var p; begin p := THtScriptParser.Create('begin x := 1 div 0 end'); try p.Run except on E: Exception do "
       u"r := Copy(E.Message, 1, 16) end end",
       "UnicodeString Division by zero"},
      {u"var p; begin p := THtScriptParser.Create('begin x := 1 end'); p.Free; r := Assigned(p) end", "Boolean False"},
      {u"var p; begin p := THtScriptParser.Create('begin x := 1 end'); FreeAndNil(p); r := p end", "Null"},
  };
  for (const TCase& c : cases) {
    // A first run gives the classes it names their handles, which last.
    ExceptionMessage([&] { ResultOf(c.Script); });
    // Counted after the first run and before the measured one, so that equal counts show the inner
    // parser went with its script, also in the cases that do not free it.
    const int64_t before = HtLiveObjectCount();
    EXPECT_EQ(ResultOf(c.Script), c.Expected) << StringToUtf8(c.Script);
    EXPECT_EQ(HtLiveObjectCount(), before) << StringToUtf8(c.Script);
  }
}

TEST(ScriptParserClass, OnlyTheParsersAScriptMadeRunFromIt) {
  // scripter is the parser that is running this very text, so Run would start it again from inside
  // itself.
  EXPECT_TRUE(Contains(ErrorOf(u"begin scripter.Run end"), "Only a parser the script made runs from it"));
  EXPECT_TRUE(Contains(ErrorOf(u"var p; begin p := THtScriptParser.Create('scripter.Run'); p.Run end"),
                       "Only a parser the script made runs from it"));
  // Freeing scripter would take the parser away under the script it is still running.
  EXPECT_TRUE(Contains(ErrorOf(u"begin scripter.Free end"), "cannot be freed by a script"));
  EXPECT_TRUE(Contains(ErrorOf(u"var p; begin p := THtScriptParser.Create('x := 1'); ReleaseObject(p) end"),
                       "A parser a script made stays with that script"));
  // A parser's own script functions stay its own.
  EXPECT_TRUE(Contains(ErrorOf(u"function Mine: integer; begin result := 1 end; "
                               u"var p; begin p := THtScriptParser.Create('r := Mine()'); p.Run end"),
                       "Mine"));
}

// The text hands itself on in s, so nothing in the script ends the chain; the limit does, and its
// error comes out through the p.Run of each level.
TEST(ScriptParserClass, ParsersMadeByScriptsNestAtMostEightDeep) {
  HtScriptGlobal();
  // Each level makes the next over the same text and counts its depth.
  const String text =
      u"var p; begin depth := depth + 1; p := THtScriptParser.Create(s); p.SetVar('s', s); "
      u"p.SetVar('depth', depth); p.Run end";
  THtScriptParser p(text);
  // s and depth must be there before Run, as the script reads both. The host's parser counts
  // itself as 1, the parser it makes as 2, and so on.
  p.SetVar(u"s", Variant(text));
  p.SetVar(u"depth", Variant(0));
  EXPECT_TRUE(Contains(ErrorOf(p), "Parsers made by scripts nest deeper than 8")) << ErrorOf(p);
}

void HostAnswer(THtScriptParser*, TScriptStack&, int32_t, int32_t, Variant& Res) { Res = Variant(42); }

TEST(ScriptParserClass, AMadeParserFindsWhatItsCreatorsHostRegistered) {
  HtScriptGlobal();
  THtScriptParser p(u"var q; begin q := THtScriptParser.Create('begin r := HostAnswer() + Bonus end'); q.Run; "
                    u"r := q.GetVar('r') end");
  // Both names are registered with p, not with the global parser, so the inner text can reach them
  // through its creator alone: 42 + 8 = 50.
  p.RegisterMagicFunc(u"HostAnswer", HostAnswer, 0, u"function HostAnswer: integer");
  p.RegisterConst(u"Bonus", Variant(8));
  p.Run();
  EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Integer 50");
}

TEST(ScriptParserClass, AMadeParserReachesTheFilesItsCreatorMayOnly) {
  ::tests::TempDir dir;
  std::filesystem::create_directories(dir / "root");
  std::filesystem::create_directories(dir / "outside");
  // The temporary stream closes at the end of the statement, so the file is complete on disk. It
  // has to exist, or the refusal below could be taken for a missing file.
  std::ofstream(dir / "outside" / "secret.txt") << "outside";
  HtScriptGlobal();
  // The inner text is itself a string literal of the outer script, which is why its quotes are
  // doubled.
  const String text =
      u"var q; begin q := THtScriptParser.Create('begin TFile.WriteAllText(''made.txt'', ''inner''); "
      u"r := TFile.ReadAllText(''made.txt'') end'); q.Run; r := q.GetVar('r') end";
  {
    THtScriptParser p(text);
    // Granted to the outer parser and not to q; the relative name made.txt then lands in this
    // folder.
    p.GrantedRoots = {Utf8ToString((dir / "root").string())};
    p.Run();
    EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "UnicodeString inner");
    EXPECT_TRUE(std::filesystem::exists(dir / "root" / "made.txt"));
  }
  {
    // From the granted root this path climbs one level and goes down into outside, so it names a
    // real file beyond the root.
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('begin r := TFile.ReadAllText(''../outside/secret.txt'') end'); "
                      u"q.Run end");
    p.GrantedRoots = {Utf8ToString((dir / "root").string())};
    EXPECT_TRUE(Contains(ErrorOf(p), "is not granted"));
  }
  // A creator granted nothing grants its parsers nothing.
  THtScriptParser none(text);
  EXPECT_TRUE(Contains(ErrorOf(none), "is not granted"));
}

TEST(ScriptParserClass, AMadeParserCallsTheLibrariesItsCreatorMayOnly) {
  HtScriptGlobal();
  // The same string goes into the declaration in the script and into AllowedLibraries, so the two
  // agree exactly.
  const String lib = Utf8ToString(TESSIVO_SCRIPT_EXTLIB);
  const String text = u"var q; begin q := THtScriptParser.Create('function AddThree(a, b, c: Integer): Integer; "
                      u"external ''" + lib + u"''; begin r := AddThree(1, 2, 3) end'); q.Run; r := q.GetVar('r') end";
  {
    THtScriptParser p(text);
    p.AllowedLibraries = {lib};
    p.Run();
    EXPECT_EQ(DescribeValue(p.GetVar(u"r")), "Integer 6");
  }
  // A creator under the document profile makes parsers under it too.
  THtScriptParser document(text);
  // With the library allowed, the profile is what is left to cause the refusal.
  document.AllowedLibraries = {lib};
  document.Profile = TScriptProfile::spDocument;
  EXPECT_TRUE(Contains(ErrorOf(document), "External routines are not allowed in a document's script"));
  THtScriptParser none(text);
  EXPECT_TRUE(Contains(ErrorOf(none), "are not allowed"));
}

TEST(ScriptParserClass, NestingMultipliesNoBudget) {
  HtScriptGlobal();
  // 600 steps inside and 600 outside pass a budget of 1000 together.
  {
    // The outer loop comes after q.Run, so the limit is hit there if the outer parser has taken
    // over the 600 steps of the inner one.
    THtScriptParser p(u"var q, i; begin q := THtScriptParser.Create('var i; begin for i := 1 to 600 do ; end'); "
                      u"q.Run; for i := 1 to 600 do ; end");
    p.StepBudget = 1000;
    EXPECT_TRUE(Contains(ErrorOf(p), "The script takes more than 1000 steps")) << ErrorOf(p);
  }
  {
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('var i; begin for i := 1 to 600 do ; end'); q.Run end");
    p.StepBudget = 1000;
    p.Run();
    // At least 600, since statements around the loop may count as steps too.
    EXPECT_GE(p.FStepsTaken, 600);
  }
  {
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('while true do ;'); q.Run end");
    p.TimeBudgetMs = 200;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Contains(ErrorOf(p), "The script runs longer than"));
    // Far above the 200 ms, so that a slow machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  {
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('function d(n: integer): integer; "
                      u"begin result := d(n + 1) end; begin d(0) end'); q.Run end");
    // d calls itself with no end condition, so the recursion runs until a depth limit stops it.
    p.MaxCallDepth = 40;
    EXPECT_TRUE(Contains(ErrorOf(p), "Call depth exceeds")) << ErrorOf(p);
  }
  // The bounds of arrays and lists are the creator's too.
  {
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('var a: array of integer; begin SetLength(a, 51) end'); "
                      u"q.Run end");
    // One element below the 51 that the inner script asks for in a single call.
    p.MaxArrayLength = 50;
    EXPECT_TRUE(Contains(ErrorOf(p), "An array grows longer than 50 elements")) << ErrorOf(p);
  }
  {
    THtScriptParser p(u"var q; begin q := THtScriptParser.Create('var l: TObject; i: integer; begin "
                      u"l := TStringList.Create; for i := 1 to 51 do l.Add(''x'') end'); q.Run end");
    // The first 50 calls of Add fit; the 51st is the one refused.
    p.MaxListEntries = 50;
    EXPECT_TRUE(Contains(ErrorOf(p), "A list grows longer than 50 entries")) << ErrorOf(p);
  }
}

}  // namespace
}  // namespace vyk::tests
