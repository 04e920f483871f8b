// The console scripts log and time through: what reaches the debugger (with its message
// type) or the host's sink, the timers on a test clock, assert's message and error, and
// the names the console's handler leaves to the ordinary member lookup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk::tests {
namespace {

using namespace platform;
using ::tests::ExceptionMessage;

// The switch has no default, so a compiler that checks enum switches can point out a new message
// type. A value outside the enum falls through to the question mark.
const char* KindName(THtConsoleMessageType K) {
  switch (K) {
    case THtConsoleMessageType::cmtNone: return "none";
    case THtConsoleMessageType::cmtLog: return "log";
    case THtConsoleMessageType::cmtInfo: return "info";
    case THtConsoleMessageType::cmtWarn: return "warn";
    case THtConsoleMessageType::cmtError: return "error";
  }
  return "?";
}

// "kind: text" of every console message, in order.
class TRecordingDebugger : public THtScriptDebugger {
 public:
  void OnConsoleLog(THtScriptParser*, THtConsoleMessageType Kind, const String& Text) override {
    Messages.push_back(std::string(KindName(Kind)) + ": " + StringToUtf8(Text));
  }
  // A failure pauses the script for the debugger: let it go on at once.
  void ProcessMessages(THtScriptParser* Sender, bool) override { Sender->SetDebuggerMode(THtScriptDebuggerMode::sdmNone); }
  // Filled while the script runs, so it is read after Error() has been called.
  std::vector<std::string> Messages;
};

// Catches what reaches the host's sink while it lives.
class TSinkCapture {
 public:
  TSinkCapture() {
    // The sink keeps a pointer to this object, so the capture must stay where it was made until
    // its destructor takes the sink away.
    HtSetMessageSink([this](const String& T) { Lines.push_back(StringToUtf8(T)); });
  }
  // Clears the sink and does not put an earlier one back, so two captures cannot be nested.
  ~TSinkCapture() { HtSetMessageSink(nullptr); }
  std::vector<std::string> Lines;
};

// A parser over Text whose console reads a clock the script moves with Advance(ms).
struct TConsoleRun {
  // The order counts: the global object comes first because the console is taken from it, and the
  // parser must exist before Console() can look the console up. The script does not run here, only
  // in Error().
  explicit TConsoleRun(const String& Text, bool WithDebugger = true) {
    HtScriptGlobal();
    Parser = std::make_unique<THtScriptParser>(Text);
    if (WithDebugger) Parser->SetInstanceDebugger(&Debugger);
    // The console is shared by all parsers, and the clock function refers to this object. The
    // destructor has to take it away again, or the console would go on reading a dead object.
    Console()->SetClock([this] { return Clock; });
    HtRegisterNative(*Parser, u"Advance(ms: Integer)", [this](int32_t Ms) { Clock += Ms; });
  }
  ~TConsoleRun() { Console()->SetClock(nullptr); }
  // The console the script names: the global parser's, which every parser takes over.
  THtConsole* Console() { return dynamic_cast<THtConsole*>(HtVarToObject(Parser->GetVar(u"console"))); }
  // This is what runs the script, so call it once and before looking at Messages. A run that ends
  // normally gives "(no exception)".
  std::string Error() {
    return ExceptionMessage([&] { Parser->Run(); });
  }
  // The starting value does not matter to the expected texts, as a timer reports only the
  // difference between two readings.
  int64_t Clock = 1000;
  // Declared before Parser and so destroyed after it, because the parser holds a pointer to it.
  TRecordingDebugger Debugger;
  std::unique_ptr<THtScriptParser> Parser;
};

TEST(ScriptConsole, MessagesReachTheDebuggerWithTheirType) {
  struct TCase {
    const char16_t* Script;
    std::vector<std::string> Messages;
  };
  // Method names are found without case. A call without arguments still sends a message, with no
  // text after its type, while an assertion that holds sends none.
  const TCase kCases[] = {
      // Every argument, joined by a blank.
      {u"console.log('a', 'b');", {"log: a b"}},
      {u"console.log('a');", {"log: a"}},
      {u"console.log(1, 2.5, True);", {"log: 1 2.5 True"}},
      {u"console.info('i');", {"info: i"}},
      {u"console.warn('w');", {"warn: w"}},
      {u"console.Warn('w');", {"warn: w"}},
      {u"console.ERROR('e');", {"error: e"}},
      {u"console.log();", {"log: "}},
      {u"console.assert(true, 'm');", {}},
      {u"console.assert(1 = 1, 'm');", {}},
  };
  for (const TCase& c : kCases) {
    TConsoleRun run(c.Script);
    EXPECT_EQ(run.Error(), "(no exception)") << StringToUtf8(c.Script);
    EXPECT_EQ(run.Debugger.Messages, c.Messages) << StringToUtf8(c.Script);
  }
}

TEST(ScriptConsole, TheFirstStartOfATimerStandsAndItsEndIsOneInfoMessage) {
  // The timer starts at 1000, the second start at 1020 is ignored, and the end at 1050 gives 50ms.
  // The label is found without case but reported as timeend spells it, X. That ends the timer, so
  // the second timeend finds none and says nothing, just like the label that was never started.
  TConsoleRun run(
      u"console.time('x'); Advance(20); console.time('x'); Advance(30);\n"
      u"console.timeend('X'); console.timeend('x'); console.timeend('never');");
  EXPECT_EQ(run.Error(), "(no exception)");
  EXPECT_EQ(run.Debugger.Messages, std::vector<std::string>{"info: X: 50ms"});
  EXPECT_EQ(run.Console()->TimeList->Count(), 0);
}

TEST(ScriptConsole, LabelsAndMessagesThatAreNoTextBecomeText) {
  TConsoleRun run(u"console.time(5); Advance(7); console.timeend(5); console.assert(false, 42);");
  EXPECT_EQ(run.Error().rfind("Assertion failed: 42 at line 0", 0), 0u);
  EXPECT_EQ(run.Debugger.Messages, (std::vector<std::string>{"info: 5: 7ms", "error: 42"}));
}

TEST(ScriptConsole, AFailedAssertionReportsThenRaisesWithTheLine) {
  TConsoleRun run(u"x := 1;\nconsole.assert(x = 2, 'm');\nx := 3;");
  const std::string error = run.Error();
  EXPECT_EQ(error.rfind("Assertion failed: m at line 1", 0), 0u) << error;
  EXPECT_EQ(run.Debugger.Messages, std::vector<std::string>{"error: m"});
  EXPECT_EQ(VarToString(run.Parser->GetVar(u"x")), u"1");
}

TEST(ScriptConsole, WithoutADebuggerTheSinkGetsTheTextAndTimersSayNothing) {
  TSinkCapture sink;
  TConsoleRun run(u"console.warn('w', 1); console.time('t'); Advance(5); console.timeend('t');\n"
                  u"console.assert(false, 'm');",
                  false);
  EXPECT_EQ(run.Error().rfind("Assertion failed: m at line 1", 0), 0u);
  // The sink gets plain text without a message type. An assertion carries its "Assertion failed: "
  // here, whereas the debugger is sent the bare message. The timer's 5ms appear nowhere.
  EXPECT_EQ(sink.Lines, (std::vector<std::string>{"w 1", "Assertion failed: m"}));
}

TEST(ScriptConsole, WriteSendsOneMessagePerArgument) {
  {
    TSinkCapture sink;
    // Writeln without arguments sends nothing, not even an empty line, and the two arguments of
    // Write are not joined as they would be by console.log.
    TConsoleRun run(u"Write(1, 'a'); Writeln(); Writeln('b');", false);
    EXPECT_EQ(run.Error(), "(no exception)");
    EXPECT_EQ(sink.Lines, (std::vector<std::string>{"1", "a", "b"}));
  }
  TConsoleRun run(u"Writeln(2.5, True);");
  EXPECT_EQ(run.Error(), "(no exception)");
  EXPECT_EQ(run.Debugger.Messages, (std::vector<std::string>{"log: 2.5", "log: True"}));
}

TEST(ScriptConsole, TheProcessWideDebuggerTakesWhatNoInstanceDebuggerTakes) {
  // Installed for the whole process, so it is taken out again at the end, or later tests would
  // send their messages here. Its messages are read before that.
  auto* global = new TRecordingDebugger;
  HtSetDefaultDebugger(global);
  TConsoleRun run(u"console.info('to the default');", false);
  EXPECT_EQ(run.Error(), "(no exception)");
  EXPECT_EQ(global->Messages, std::vector<std::string>{"info: to the default"});
  HtSetDefaultDebugger(nullptr);
}

TEST(ScriptConsole, OtherNamesAreLeftToTheOrdinaryMemberLookup) {
  TConsoleRun run(u"console.dir('x');");
  TScriptStack none;
  Variant res;
  // Returning false means that the name is not one of the console's own, and the engine goes on
  // with the usual member lookup. That finds no dir either and raises an error naming it.
  EXPECT_FALSE(ConsoleMethod(run.Parser.get(), run.Console(), u"dir", none, -1, 0, false, res));
  EXPECT_NE(run.Error().find("dir"), std::string::npos);
  EXPECT_TRUE(run.Debugger.Messages.empty());
}

TEST(ScriptConsole, MissingArgumentsAreAScriptError) {
  for (const char16_t* s : {u"console.time();", u"console.timeend();", u"console.assert(false);"}) {
    TConsoleRun run(s);
    // The expected text stops before the method's name so that it fits all three. An assertion
    // needs its message as well, even when the condition is given.
    EXPECT_EQ(run.Error().rfind("Parameter count mismatch for function console.", 0), 0u) << StringToUtf8(s);
  }
}

TEST(ScriptConsole, AScriptMayMakeAConsoleOfItsOwn) {
  // The test clock is set on the shared console only. This one runs on a clock the script cannot
  // move, so the check on the timer stops before the number of milliseconds.
  TConsoleRun run(u"c := THtConsole.Create; c.time('a'); c.log('own'); c.timeend('a'); c.Free;");
  EXPECT_EQ(run.Error(), "(no exception)");
  EXPECT_EQ(run.Debugger.Messages.size(), 2u);
  EXPECT_EQ(run.Debugger.Messages[0], "log: own");
  EXPECT_EQ(run.Debugger.Messages[1].rfind("info: a: ", 0), 0u);
}

TEST(ScriptConsole, DocumentFormulasHaveNoConsoleAndNoDeferredCalls) {
  for (const char16_t* text : {u"console.log(1)", u"SetTimeout(f, 10)", u"Async(f, g)", u"ClearInterval(0)"}) {
    // The names are refused while the text is parsed under the document profile, so nothing has to
    // be run to see the error.
    EXPECT_NE(ExceptionMessage([&] { TScriptExpression::CreateAndParse(text, TScriptProfile::spDocument); }),
              "(no exception)")
        << StringToUtf8(text);
  }
}

}  // namespace
}  // namespace vyk::tests
