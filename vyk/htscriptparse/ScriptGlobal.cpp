#include "vyk/htscriptparse/ScriptGlobal.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"

namespace vyk {

namespace {

std::recursive_mutex gGlobalLock;
// Set once the global parser is whole; parsers made on other threads read it.
std::atomic<THtScriptGlobal*> gGlobalBuilt{nullptr};
// The one being built, for calls its own building makes.
THtScriptGlobal* gGlobalBuilding = nullptr;
std::atomic<THtScriptDebugger*> gDefaultDebugger{nullptr};

}  // namespace

THtScriptGlobal::THtScriptGlobal() : THtScriptParser(String()) {}

void THtScriptGlobal::RegisterAll() {
  // The registration groups of the built-in library join here; until they do, the
  // global parser offers its console, the root class and its free().
  fScriptGlobal = this;
  fTObject = RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TObject; }),
                           HtRootNativeClass());
  fFreeMethod = fTObject->RegisterMethod(u"free()", HtNativeRoutineOf([](TObject* O) { delete O; }), false);
  fFreeMethod->IsDestructor = true;
}

THtScriptGlobal* HtScriptGlobalIfBuilt() { return gGlobalBuilt.load(std::memory_order_acquire); }

THtScriptGlobal* HtScriptGlobal() {
  if (THtScriptGlobal* built = HtScriptGlobalIfBuilt()) return built;
  std::lock_guard lock(gGlobalLock);
  if (THtScriptGlobal* built = HtScriptGlobalIfBuilt()) return built;
  if (gGlobalBuilding) return gGlobalBuilding;
  auto global = std::make_unique<THtScriptGlobal>();
  gGlobalBuilding = global.get();
  try {
    global->RegisterAll();
  } catch (...) {
    gGlobalBuilding = nullptr;
    throw;
  }
  gGlobalBuilding = nullptr;
  gGlobalBuilt.store(global.get(), std::memory_order_release);
  return global.release();
}

THtScriptDebugger* HtDefaultDebugger() { return gDefaultDebugger.load(); }

void HtSetDefaultDebugger(THtScriptDebugger* Debugger) { delete gDefaultDebugger.exchange(Debugger); }

void InitializeHtScriptParse() {
  BuildReservedTable();
  // The classes the engine itself hands to scripts. The parser offered as "scripter" is
  // described by name only: no member of it that takes or gives an address may ever be
  // offered to scripts.
  HtRegisterNativeClass<THtScriptParser>(u"THtScriptParser", u"htscriptparse");
  HtRegisterNativeClass<THtScriptGlobal, THtScriptParser>(u"THtScriptGlobal", u"htscriptparse");
  HtRegisterNativeClass<THtConsole>(u"THtConsole", u"htscriptparse");
  HtRegisterNativeClass<THtRecordWrapper>(u"THtRecordWrapper", u"htscriptparse");
}

void FinalizeHtScriptParse() {
  HtSetDefaultDebugger(nullptr);
  std::lock_guard lock(gGlobalLock);
  std::unique_ptr<THtScriptGlobal> global(gGlobalBuilt.exchange(nullptr));
  global.reset();
}

}  // namespace vyk
