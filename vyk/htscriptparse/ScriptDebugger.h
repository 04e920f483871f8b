// What the engine tells a host's debugger and what a breakpoint holds. A host derives
// its debugger from THtScriptDebugger; every notification is empty here.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class TExVariable;
class THtScriptDebuggerVisualizer;
class THtScriptParser;
class THtXMLNode;
class TScriptFunc;
class TStrings;

enum class THtScriptDebuggerMode : uint8_t {
  sdmNone,
  sdmPaused,
  sdmStepOver,
  sdmTraceInto,
  sdmGotoLine,
  sdmGotoFirstLine,
  sdmUntilReturn,
  sdmDisabled,
};

// The kind of a console message (ScriptConsole.h).
enum class THtConsoleMessageType : uint8_t { cmtNone, cmtLog, cmtInfo, cmtWarn, cmtError };

// The host's debugger window: the engine only hands it to the debugger.
class IHtDebuggerWindow {
 public:
  virtual ~IHtDebuggerWindow() = default;
};

class THtScriptDebugger : public TObject {
 public:
  THtScriptDebugger() = default;
  explicit THtScriptDebugger(std::shared_ptr<IHtDebuggerWindow> AWindow) : FWindow(std::move(AWindow)) {}
  const std::shared_ptr<IHtDebuggerWindow>& Window() const { return FWindow; }

  virtual void OnCreate(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnDestroy(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnRun(THtScriptParser* Sender) { (void)Sender; }
  // Params: the arguments, as an array of Variants.
  virtual void OnRunFunction(THtScriptParser* Sender, TScriptFunc* ScriptFunc, const Variant& Params) {
    (void)Sender, (void)ScriptFunc, (void)Params;
  }
  virtual void OnStop(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnPause(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnResume(THtScriptParser* Sender) { (void)Sender; }
  virtual void OnException(THtScriptParser* Sender, const std::exception& E) { (void)Sender, (void)E; }
  // A message of the script's console (or of Write and Writeln).
  virtual void OnConsoleLog(THtScriptParser* Sender, THtConsoleMessageType MessageType, const String& Text) {
    (void)Sender, (void)MessageType, (void)Text;
  }
  // The exception last reported through OnException, so that each expression it passes
  // through on its way out reports it only once (not owned, compared only).
  const std::exception* CurrentException = nullptr;
  // Called again and again while a script is paused; IsMain tells whether the script
  // runs on the program's main thread.
  virtual void ProcessMessages(THtScriptParser* Sender, bool IsMain) { (void)Sender, (void)IsMain; }

  // The requests a debugger window makes of its debugger; the engine never calls them.
  // Each raises "Abstract Error" unless the host's debugger answers it
  // (ScriptDebuggerVisualizers.cpp). An object is named by its opaque handle
  // (ObjectHandles.h), never by its address.
  virtual bool Paused();
  virtual std::vector<uint8_t> GetLinesAttributes(const String& ScriptUnitName);
  virtual void ToggleBreakpoint(const String& ScriptUnitName, int32_t Line);
  virtual THtXMLNode* GetBreakpoints();
  virtual void SetBreakpoint(const String& ScriptUnitName, int32_t Line, int32_t PassCount, const String& Condition,
                             const String& ScriptID);
  virtual String GetDebugVariable(const String& S);
  virtual String GetDebugObject(uint64_t ObjectId, int32_t Level);
  virtual void ContinueExecution();
  virtual void RuntoCursor(const String& ScriptUnitName, int32_t Line);
  virtual void RunUntilReturn();
  virtual void StepOver();
  virtual void TraceInto();
  virtual String Evaluate(const String& AExpression);
  virtual void GetStack(TStrings* L);

  // The process-wide visualizers by lower-case type name, made with "TObject",
  // "TColor", "boolean" and "TStringList". The registry owns Value from then on.
  static void RegisterVisualizer(const String& TypeName, THtScriptDebuggerVisualizer* Value);
  static THtScriptDebuggerVisualizer* GetTypeVisualizer(const String& TypeName);
  // An object's class or its nearest ancestor with one, a record's type, else by the
  // value's type ("integer", "single", "tdatetime", "string"); none for a nil object.
  static THtScriptDebuggerVisualizer* GetVariableVisualizer(TExVariable* EV);
  // What a host's GetDebugObject answers for a link of the object visualizer: the object
  // of that handle watched at Level; "nil" for a handle that names no live object.
  static String DebugObjectHtml(uint64_t ObjectId, int32_t Level);

 private:
  std::shared_ptr<IHtDebuggerWindow> FWindow;
};

class THtBreakpoint : public TObject {
 public:
  String ScriptID;
  String ScriptUnitName;
  int32_t Line = 0;
  // Passes to let by before the breakpoint fires.
  int32_t PassCount = 0;
  int32_t Counter = 0;
  // A script expression; empty for none.
  String Condition;
  String LogMessage;
};

}  // namespace vyk
