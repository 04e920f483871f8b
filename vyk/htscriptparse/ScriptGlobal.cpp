#include "vyk/htscriptparse/ScriptGlobal.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptConsole.h"
#include "vyk/htscriptparse/ScriptInetClass.h"
#include "vyk/htscriptparse/ScriptMagicFuncs.h"
#include "vyk/htscriptparse/ScriptTokenizer.h"
#include "vyk/htscriptparse/ScriptTypes.h"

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
  fScriptGlobal = this;
  RegisterBasics();
  RegisterTypeHelpers();
  RegisterMagicFuncs();
  RegisterSystemFuncs();
  RegisterUtilityFuncs();
  RegisterCommonClasses();
  RegisterMathFuncs();
  RegisterDateFuncs();
  RegisterContainerClasses();
  RegisterFileHelpers();
  RegisterLibraryFuncs();
}

void THtScriptGlobal::RegisterBasics() {
  RegisterMagicFunc(u"_createarray", HtMakeArray, -1, String())->ResultType = kScriptArrayFlag;
  fTObject = RegisterClass(u"Create()", HtNativeRoutineOf([]() -> TObject* { return new TObject; }),
                           HtRootNativeClass());
  fFreeMethod = fTObject->RegisterMethod(u"free()", HtNativeRoutineOf([](TObject* O) {
                                          HtForgetLiveObject(O);
                                          delete O;
                                        }),
                                        false);
  fFreeMethod->IsDestructor = true;
  // Scripts may make consoles of their own; every console's members go through the
  // console's handler first.
  TScriptClass* console = RegisterClass(
      u"Create()", HtNativeRoutineOf([]() -> TObject* { return new THtConsole; }), HtFindNativeClass(typeid(THtConsole)));
  console->SetGenericHandler(ConsoleMethod);
  // The declared conversions join with the native routine table.
  HtRegisterCustomExceptionClass(*this);
}

void THtScriptGlobal::RegisterTypeHelpers() { HtRegisterTypeHelpers(*this); }

// The system, utility and mathematics routines are in ScriptSystemFuncs.cpp, the date
// routines in ScriptDateFuncs.cpp and the library's in ScriptLibraryFuncs.cpp.

void THtScriptGlobal::RegisterCommonClasses() {
  // The ini files come after the shift-state numbers.
  HtRegisterListClasses(*this);
  static const char16_t* const kShiftStates[] = {u"ssShift", u"ssAlt",    u"ssCtrl",  u"ssLeft", u"ssRight",
                                                 u"ssMiddle", u"ssDouble", u"ssTouch", u"ssPen",  u"ssCommand"};
  uint8_t n = 0;
  for (const char16_t* name : kShiftStates) RegisterConst(name, Variant::FromByte(n++));
  HtRegisterIniFileClass(*this);
}

void THtScriptGlobal::RegisterContainerClasses() {
  HtRegisterObjectListClasses(*this);
  HtRegisterZipFileClass(*this);
}
// The directory, path and file helpers are in ScriptFileHelpers.cpp.
void THtScriptGlobal::RegisterLibraryFuncs() {
  HtRegisterLibraryFuncs(*this);
  HtRegisterNodeClasses(*this);
  HtRegisterInetClient(*this);
  HtRegisterMarkupNodeClasses(*this);
  HtRegisterScriptParserClass(*this);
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
  // The classes the engine itself hands to scripts. A parser's members are only those
  // of ScriptParserClass.cpp, which run parsers a script made (never "scripter"): no
  // member of it that takes or gives an address may ever be offered to scripts.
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
