// The process-wide global parser, which holds the built-in library every script sees,
// the default debugger, and the module's start-up and shut-down.
#pragma once

#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

class THtScriptGlobal : public THtScriptParser {
 public:
  THtScriptGlobal();

  // The script class of the root object class, once the library has registered it.
  TScriptClass* fTObject = nullptr;
  // The method "free()" of the root object class, once the library has registered it:
  // the compiler binds every member call named free to it.
  TScriptFunc* fFreeMethod = nullptr;
  // The reflected helper types whose methods and properties serve plain strings,
  // Integers, Singles and Doubles (s.Trim, n.ToString); none until registered.
  const THtTypeInfo* StringHelper = nullptr;
  const THtTypeInfo* IntegerHelper = nullptr;
  const THtTypeInfo* SingleHelper = nullptr;
  const THtTypeInfo* DoubleHelper = nullptr;

  // The registration groups of the built-in library, each filling the parser's tables
  // with one kind of built-in; RegisterAll calls them in its own order.
  virtual void RegisterBasics();
  virtual void RegisterTypeHelpers();
  virtual void RegisterMagicFuncs();
  virtual void RegisterLibraryFuncs();
  virtual void RegisterMathFuncs();
  virtual void RegisterSystemFuncs();
  virtual void RegisterUtilityFuncs();
  virtual void RegisterCommonClasses();
  virtual void RegisterFileHelpers();
  virtual void RegisterContainerClasses();
  virtual void RegisterDateFuncs();
  // Registers the built-in library (magic functions, constants, classes, helpers).
  void RegisterAll();
};

// The global parser, made on first use and kept until the module's shut-down. Two
// threads asking at once get the same one; a call made while it is being built, from
// the building thread, answers the one being built.
THtScriptGlobal* HtScriptGlobal();
// The global parser once it is built; none before (parsers made then copy nothing).
THtScriptGlobal* HtScriptGlobalIfBuilt();

// The debugger told about parsers without an instance debugger; none unless a host sets
// one. The module owns it and frees it at shut-down (or when another is set).
THtScriptDebugger* HtDefaultDebugger();
void HtSetDefaultDebugger(THtScriptDebugger* Debugger);

void InitializeHtScriptParse();
// Frees the default debugger, then the global parser.
void FinalizeHtScriptParse();

}  // namespace vyk
