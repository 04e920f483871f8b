/*
 * Carries out the console calls of scripts and delivers their messages. ConsoleMethod matches the
 * member name, reads the arguments from the top of the script stack and passes the text on to a
 * debugger or, for messages and failed assertions, to the host's sink when there is no debugger.
 * Timers live in the console object under its own lock, while the sink is shared by the process
 * under another. Messages and assertions work without a console instance; timers need one.
 */
#include "vyk/htscriptparse/ScriptConsole.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/rtl/VariantOps.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/FastStringList.h"

namespace vyk {

namespace {

// Guards gSink, which any thread may read or replace.
std::mutex gSinkLock;
THtMessageSink gSink;

// MethodName against a lower-case ASCII word, without regard to ASCII letter case.
bool IsMethod(const String& Name, std::u16string_view Word) {
  // Equal lengths make the index into Word valid below. Only Name is folded, so Word must already
  // be lower case: "TimeEnd" matches "timeend", as 'T' (84) becomes 't' (116).
  if (Name.size() != Word.size()) return false;
  for (size_t i = 0; i < Name.size(); ++i) {
    char16_t c = Name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != Word[i]) return false;
  }
  return true;
}

// The parser's own debugger wins over the process-wide one. Sender may be null, and callers test
// the result because there may be no debugger at all.
THtScriptDebugger* DebuggerOf(THtScriptParser* Sender) {
  if (Sender && Sender->InstanceDebugger()) return Sender->InstanceDebugger();
  return HtDefaultDebugger();
}

// Deliberately every argument, joined by a blank: a message of several values shows
// them all, as the consoles scripts know do.
String JoinedArguments(TScriptStack& Params, int32_t StackTop, int32_t Count) {
  String text;
  // The arguments are the topmost Count slots: with StackTop 5 and Count 3 they are slots 3, 4 and
  // 5. With Count 0 the loop starts above StackTop and the text stays empty.
  for (int32_t i = StackTop - Count + 1; i <= StackTop; ++i) {
    if (i > StackTop - Count + 1) text += u' ';
    text += platform::VarToString(Params[static_cast<size_t>(i)]->Value());
  }
  return text;
}

// The argument Offset places below the last one, as text.
String ArgumentText(TScriptStack& Params, int32_t StackTop, int32_t Offset) {
  return platform::VarToString(Params[static_cast<size_t>(StackTop - Offset)]->Value());
}

// Sets a lower bound only; additional arguments pass. It has to run before ArgumentText, which
// reads the stack without checking the count.
void NeedArguments(THtScriptParser* Sender, int32_t Count, int32_t Fewest, const char16_t* Name) {
  if (Count < Fewest)
    Sender->RaiseScriptErrorFmt(u"Parameter count mismatch for function %s", {String(u"console.") + Name});
}

}  // namespace

THtConsole::THtConsole() : TimeList(std::make_unique<TFastStringList>()) {
  // ConsoleMethod looks labels up with Find, which works on the sorted order.
  TimeList->SetSorted(true);
  TimeList->OwnsObjects = true;
  using TPeriod = std::chrono::steady_clock::period;
  // Ticks of the steady clock per millisecond.
  FFrequency = static_cast<int64_t>(TPeriod::den / TPeriod::num / 1000);
  // With a nanosecond clock the division gives 1000000000 / 1 / 1000 = 1000000 ticks per
  // millisecond. A clock coarser than a millisecond would give 0, and this flag then keeps
  // GetTicks from dividing by it.
  FIsHighResolution = FFrequency > 0;
}

// Defined here because the header only declares TFastStringList, and the unique_ptr needs the
// complete type to delete it.
THtConsole::~THtConsole() = default;

int64_t THtConsole::GetTicks() const {
  if (FClock) return FClock();
  const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
  // Whole milliseconds, rounded down: 5250000 ticks at 1000000 per millisecond give 5.
  if (FIsHighResolution) return now / FFrequency;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void HtSetMessageSink(THtMessageSink Sink) {
  std::lock_guard lock(gSinkLock);
  gSink = std::move(Sink);
}

void HtMessageSinkOutput(const String& Text) {
  THtMessageSink sink;
  {
    // The sink is copied under the lock and called after it is released, so a sink may itself call
    // HtSetMessageSink without a deadlock. A thread that has already copied the old sink may still
    // call it once after a replacement.
    std::lock_guard lock(gSinkLock);
    sink = gSink;
  }
  if (sink) {
    sink(Text);
    return;
  }
  // Text and line end go out in one fwrite, so that messages of several threads are not split in
  // the middle of a line.
  const std::string line = platform::StringToUtf8(Text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool HtConsoleOutput(THtScriptParser* Sender, THtConsoleMessageType Kind, const String& Text) {
  if (THtScriptDebugger* d = DebuggerOf(Sender)) {
    d->OnConsoleLog(Sender, Kind, Text);
    return true;
  }
  HtMessageSinkOutput(Text);
  return false;
}

bool ConsoleMethod(THtScriptParser* Sender, TObject* Instance, const String& MethodName, TScriptStack& Params,
                   int32_t StackTop, int32_t AParamCount, bool IsSetter, Variant& Res) {
  (void)IsSetter, (void)Res;
  // Null when the call is made on the class itself; the message methods and assert come before the
  // test for that.
  auto* console = dynamic_cast<THtConsole*>(Instance);
  static constexpr struct {
    std::u16string_view Name;
    THtConsoleMessageType Kind;
  } kMessages[] = {{u"log", THtConsoleMessageType::cmtLog},
                   {u"info", THtConsoleMessageType::cmtInfo},
                   {u"warn", THtConsoleMessageType::cmtWarn},
                   {u"error", THtConsoleMessageType::cmtError}};
  for (const auto& m : kMessages) {
    if (!IsMethod(MethodName, m.Name)) continue;
    HtConsoleOutput(Sender, m.Kind, JoinedArguments(Params, StackTop, AParamCount));
    return true;
  }
  if (IsMethod(MethodName, u"assert")) {
    NeedArguments(Sender, AParamCount, 2, u"assert");
    // With two arguments the condition lies at StackTop - 1 and the message at StackTop. Only a
    // condition that equals false fails.
    if (!platform::VarEquals(Params[static_cast<size_t>(StackTop - 1)]->Value(), Variant(false))) return true;
    const String message = ArgumentText(Params, StackTop, 0);
    // A debugger gets the bare message with the error type; the sink receives no type, so the
    // prefix tells what happened. The script error is raised either way.
    if (THtScriptDebugger* d = DebuggerOf(Sender))
      d->OnConsoleLog(Sender, THtConsoleMessageType::cmtError, message);
    else
      HtMessageSinkOutput(u"Assertion failed: " + message);
    Sender->RaiseScriptError(u"Assertion failed: " + message);
  }
  // A call on the class itself has no timers.
  if (!console) return false;
  if (IsMethod(MethodName, u"time")) {
    NeedArguments(Sender, AParamCount, 1, u"time");
    const String label = ArgumentText(Params, StackTop, 0);
    // One lock spans the lookup and the insertion, so two runs cannot both add the same label. A
    // label already being timed keeps its first start.
    std::lock_guard lock(console->TimersLock());
    int32_t index;
    if (!console->TimeList->Find(label, index)) console->TimeList->AddObject(label, new TTimeObject(console->GetTicks()));
    return true;
  }
  if (IsMethod(MethodName, u"timeend")) {
    NeedArguments(Sender, AParamCount, 1, u"timeend");
    const String label = ArgumentText(Params, StackTop, 0);
    // Declared outside the block so that the lock is released before the debugger is called with
    // the result.
    int64_t elapsed;
    {
      std::lock_guard lock(console->TimersLock());
      int32_t index;
      // Ending a label that was not started counts as handled and reports nothing.
      if (!console->TimeList->Find(label, index)) return true;
      auto* timer = static_cast<TTimeObject*>(console->TimeList->GetObject(index));
      // A timer "load" started at 100 and ended at 350 is reported as "load: 250ms".
      elapsed = console->GetTicks() - timer->Ticks;
      console->TimeList->Delete(index);
      delete timer;
    }
    if (THtScriptDebugger* d = DebuggerOf(Sender))
      d->OnConsoleLog(Sender, THtConsoleMessageType::cmtInfo,
                      label + u": " + platform::AsciiToString(std::to_string(elapsed)) + u"ms");
    return true;
  }
  return false;
}

}  // namespace vyk
