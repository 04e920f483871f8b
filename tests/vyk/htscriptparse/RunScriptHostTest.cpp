// The script runner as a host program: the scripts of tests/data/script/host use the
// host's library (texts, lists, dates, the HTML helpers, an HTTP client) and print the
// globals their .expected files name. The client talks only to the loopback server the
// test starts, and only when the runner names its host with --allow-host.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htinet/LoopbackServer.h"

namespace vyk::tests {
namespace {

#ifdef TESSIVO_RUNSCRIPT

struct TRunResult {
  int Code = -1;
  std::string Out;
  std::string Err;
};

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TRunResult RunScript(const std::vector<std::string>& Arguments) {
  ::tests::TempDir dir;
  std::string command = Quoted(TESSIVO_RUNSCRIPT);
  for (const std::string& a : Arguments) command += " " + Quoted(a);
  command += " 2>" + Quoted((dir / "err").string());
  TRunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.Out.append(buffer, n);
  const int status = pclose(pipe);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = ::tests::ReadFileText(dir / "err");
  return r;
}

std::filesystem::path HostScripts() { return ::tests::DataDir() / "script" / "host"; }

// The names an expected output prints, in its order, for --print.
std::string PrintedNames(const std::string& Expected) {
  static const std::regex kName("^([A-Za-z0-9_]+)=", std::regex::multiline);
  std::string names;
  for (auto it = std::sregex_iterator(Expected.begin(), Expected.end(), kName); it != std::sregex_iterator(); ++it)
    names += (names.empty() ? "" : ",") + (*it)[1].str();
  return names;
}

// What the loopback server answers on each path the client script asks for.
test::TServerReply Answer(const test::TRecordedRequest& R) {
  if (R.Target == "/greeting")
    return test::HttpReply(200, {"Content-Type: text/plain; charset=utf-8"}, "Gr\xC3\xBC\xC3\x9F" "e aus dem Loopback");
  if (R.Target == "/form") return test::HttpReply(200, {"Content-Type: text/plain"}, "got " + R.Method + " " + R.Body);
  if (R.Target == "/bytes")
    return test::HttpReply(200, {"Content-Type: application/octet-stream"}, std::string("\x00\x01\x02\xFE\xFF", 5));
  return test::HttpReply(404, {"Content-Type: text/plain"}, "not here");
}

// Runs host/<Name>.pas printing the globals of <Name>.expected, which it must print.
void ExpectPrintsItsExpectedResults(const std::string& Name) {
  const std::string expected = ::tests::ReadFileText(HostScripts() / (Name + ".expected"));
  const TRunResult r = RunScript({(HostScripts() / (Name + ".pas")).string(), "--print=" + PrintedNames(expected)});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, expected);
}

TEST(RunScriptHost, LibraryScriptPrintsItsExpectedResults) { ExpectPrintsItsExpectedResults("library"); }

// The runner opens ICU only when a text needs it; the answers are those of a program
// linked with ICU (unicode.expected was printed by one).
TEST(RunScriptHost, TextsBeyondAsciiAnswerAsWithIcuLinked) { ExpectPrintsItsExpectedResults("unicode"); }

TEST(RunScriptHost, ClientScriptTalksToTheAllowedLoopbackServer) {
  test::TLoopbackServer server(Answer);
  const std::string expected = ::tests::ReadFileText(HostScripts() / "inet.expected");
  // The option repeats: each names one more host.
  const TRunResult r =
      RunScript({(HostScripts() / "inet.pas").string(), "--allow-host=localhost", "--allow-host=127.0.0.1",
                 "--print=" + PrintedNames(expected), "base=" + server.Url("")});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, expected);
  const std::vector<test::TRecordedRequest> got = server.Requests();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].Method + " " + got[0].Target, "GET /greeting");
  EXPECT_EQ(got[0].Header("Referer"), "https://example.test/");
  EXPECT_EQ(got[1].Method + " " + got[1].Target, "POST /form");
  EXPECT_EQ(got[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got[1].Body, "name=a+b%2f%c3%a9");
  EXPECT_EQ(got[2].Method + " " + got[2].Target, "GET /bytes");
  EXPECT_EQ(got[3].Method + " " + got[3].Target, "GET /missing");
  // The Post's content type was its own: the GETs after it send none.
  EXPECT_FALSE(got[2].HasHeader("Content-Type"));
  EXPECT_FALSE(got[3].HasHeader("Content-Type"));
}

// Without --allow-host the runner allows no host, and one that names another host does
// not open the loopback address either: the script raises before anything is sent.
TEST(RunScriptHost, ClientReachesNoHostTheRunnerDidNotName) {
  test::TLoopbackServer server(Answer);
  const std::string script = (HostScripts() / "inet.pas").string();
  const std::string base = "base=" + server.Url("");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{script, base}, std::vector<std::string>{script, "--allow-host=localhost", base},
        std::vector<std::string>{script, "--allow-host=127.0.0.2", base}}) {
    const TRunResult r = RunScript(arguments);
    EXPECT_EQ(r.Code, 1) << arguments[1];
    EXPECT_EQ(r.Err.rfind("The host is not allowed", 0), 0u) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  EXPECT_EQ(server.Requests().size(), 0u);
  EXPECT_EQ(server.Connections(), 0);
}

TEST(RunScriptHost, AllowHostWithoutAHostIsAWrongArgument) {
  const TRunResult r = RunScript({(HostScripts() / "library.pas").string(), "--allow-host="});
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Err, "--allow-host names no host\n");
}

// A script of the test's own text, run by the runner with Options (after the script).
TRunResult RunScriptText(const std::string& Text, std::vector<std::string> Options) {
  ::tests::TempDir dir;
  const std::filesystem::path script = dir / "script.pas";
  ::tests::WriteFileText(script, Text);
  Options.insert(Options.begin(), script.string());
  return RunScript(Options);
}

const std::string kRunaway = "var i: integer;\nbegin\n  i := 0;\n  while true do i := i + 1;\nend\n";

// A loop that never ends stops at the budget the runner was given, with the budget's
// message and the exit code of a limit; each option also takes its number as the next
// argument.
TEST(RunScriptRunner, ARunawayLoopStopsAtItsBudget) {
  struct TCase {
    std::vector<std::string> Options;
    std::string Message;
  };
  const TCase cases[] = {
      {{"--time-ms=300"}, "The script runs longer than 300 ms at line 3\n"},
      {{"--time-ms", "300"}, "The script runs longer than 300 ms at line 3\n"},
      {{"--steps=5000"}, "The script takes more than 5000 steps at line 3\n"},
      {{"--steps", "5000", "--time-ms=0"}, "The script takes more than 5000 steps at line 3\n"},
  };
  for (const TCase& c : cases) {
    const TRunResult r = RunScriptText(kRunaway, c.Options);
    EXPECT_EQ(r.Code, 3) << c.Options[0];
    // A budget the user named needs no word on how to lift it.
    EXPECT_EQ(r.Err, c.Message) << c.Options[0];
    EXPECT_EQ(r.Out, "");
  }
}

// The budget covers the script and what it leaves pending: a runaway asynchronous
// function, a timer that keeps setting itself again, and a timer due after the budget.
TEST(RunScriptRunner, PendingCallsShareTheScriptsBudget) {
  struct TCase {
    const char* Name;
    std::string Script;
    std::string Message;
  };
  const TCase cases[] = {
      {"runaway asynchronous function",
       "var i: integer;\nfunction Forever: integer;\nbegin\n  while true do i := i + 1;\nend;\n"
       "procedure Done(v: integer);\nbegin\nend;\nbegin\n  Async(@Forever, @Done);\nend\n",
       // The worker's run and the runner's wait end at the same deadline: either may say so
       // first.
       "The script runs longer than 300 ms"},
      {"timer setting itself again",
       "var n: integer;\nprocedure Tick;\nbegin\n  n := n + 1;\n  SetTimeout(@Tick, 1);\nend;\n"
       "begin\n  SetTimeout(@Tick, 1);\nend\n",
       "The script runs longer than 300 ms; pending asynchronous calls and timers: 1\n"},
      {"timer due after the budget",
       "procedure Late;\nbegin\nend;\nbegin\n  SetTimeout(@Late, 600000);\nend\n",
       "The script runs longer than 300 ms; pending asynchronous calls and timers: 1\n"},
  };
  for (const TCase& c : cases) {
    const TRunResult r = RunScriptText(c.Script, {"--time-ms=300"});
    EXPECT_EQ(r.Code, 3) << c.Name << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Name << ": " << r.Err;
  }
}

// What the script's asynchronous calls and timers complete is seen before the globals
// are printed: the runner drains the main-thread queue until nothing is pending.
TEST(RunScriptRunner, AsynchronousCompletionsAreSeen) {
  const std::string script =
      "var sum, ticks, got: integer;\n"
      "function Add(a, b: integer): integer;\nbegin\n  Result := a + b;\nend;\n"
      "procedure Done(a, b, r: integer);\nbegin\n  got := r;\n  sum := sum + r;\nend;\n"
      "procedure Tick;\nbegin\n  ticks := ticks + 1;\n  if ticks < 3 then SetTimeout(@Tick, 5);\nend;\n"
      "procedure Cancelled;\nbegin\n  sum := -1000;\nend;\n"
      "begin\n  sum := 0;\n  ticks := 0;\n  Async(@Add, @Done, [2, 3]);\n  SetTimeout(@Tick, 5);\n"
      "  ClearInterval(SetTimeout(@Cancelled, 20));\nend\n";
  const TRunResult r = RunScriptText(script, {"--print=sum,ticks,got"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out, "sum=5\nticks=3\ngot=5\n");
}

// A completion or timer function that raises is reported, and the exit code says so;
// the globals are still printed.
TEST(RunScriptRunner, AFailingTimerFunctionGivesTheExitCodeOfAFailure) {
  const std::string script =
      "var r: integer;\nprocedure Fail;\nbegin\n  r := 1 div r;\nend;\nbegin\n  r := 0;\n"
      "  SetTimeout(@Fail, 1);\nend\n";
  const TRunResult r = RunScriptText(script, {"--print=r"});
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(r.Err.rfind("Timer function failed: Division by zero", 0), 0u) << r.Err;
  EXPECT_EQ(r.Out, "r=0\n");
}

// A Null global prints as Null (the console's conversion of Null to text refuses it);
// an unassigned one prints empty.
TEST(RunScriptRunner, ANullGlobalPrints) {
  const TRunResult r = RunScriptText("var x, y, z: variant;\nbegin\n  x := Null;\n  z := 'Null';\nend\n",
                                     {"--print=x,y,z"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "x=Null\ny=\nz=Null\n");
}

// The runner makes the built-in library before its parser: a parser made first would
// find no constructor of TObject.
TEST(RunScriptRunner, AScriptMakesObjectsOfTheLibrary) {
  const TRunResult r = RunScriptText(
      "var o, l: TObject; n: integer;\nbegin\n  o := TObject.Create;\n  l := TStringList.Create;\n"
      "  l.Add('a');\n  l.Add('b');\n  n := l.Count;\n  o.Free;\nend\n",
      {"--print=n"});
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Out, "n=2\n");
}

TEST(RunScriptRunner, BudgetsTakeWholeNumbersAndHelpNamesTheDefault) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--steps=-1"}, {"--steps=x"}, {"--time-ms="}, {"--time-ms"}, {"--time"}}) {
    const TRunResult r = RunScriptText("begin\nend\n", options);
    EXPECT_EQ(r.Code, 2) << options[0];
    EXPECT_NE(r.Err, "") << options[0];
  }
  const TRunResult help = RunScript({"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("--time-ms=N"), std::string::npos);
  EXPECT_NE(help.Out.find("(default 10000; 0 runs without a time budget)"), std::string::npos);
  EXPECT_NE(help.Out.find("3 stopped at one of its limits"), std::string::npos);
}

#else

TEST(RunScriptHost, NeedsTheRunner) { GTEST_SKIP() << "the benchmark programs are not built"; }

#endif

}  // namespace
}  // namespace vyk::tests
