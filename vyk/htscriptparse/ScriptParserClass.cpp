// THtScriptParser as host scripts make it: a further parser over a script text, run from
// the script that made it. It takes its creator's granted roots, base folder, libraries,
// arguments, options, unit supplier and limits, finds what its creator's host registered,
// and draws on its creator's budgets: the steps it takes are counted to the creator, its
// call depth and time are what the creator has left, so nesting multiplies nothing.
// Parsers made so nest at most kMaxScriptParserNesting deep. Document formulas reach
// none of this. The member set is listed in this folder's README.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

template <class F>
std::shared_ptr<THtNativeRoutine> R(F&& Routine) {
  return HtNativeRoutineOf(std::forward<F>(Routine));
}

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The calling script's own parser, the one it made; a host's parser ("scripter" among
// them) is never run from a script.
THtScriptParser& Creator(THtScriptParser* Nested) {
  THtScriptParser& caller = HtScriptCaller();
  if (Nested->FCreator != &caller) throw EHtScriptException(u"Only a parser the script made runs from it");
  return caller;
}

// Runs Body on Nested within what Creator has left of its budgets, and counts the steps
// Nested takes to Creator.
template <class F>
auto WithinCreatorsLimits(THtScriptParser& Creator, THtScriptParser& Nested, F&& Body) {
  Nested.MaxTextLength = Creator.MaxTextLength;
  Nested.MaxArrayLength = Creator.MaxArrayLength;
  Nested.MaxListEntries = Creator.MaxListEntries;
  Nested.MaxCallDepth = 0;
  if (Creator.MaxCallDepth > 0) {
    const int64_t left = Creator.MaxCallDepth - static_cast<int64_t>(Creator.DebugStack.size());
    if (left < 1) Creator.RaiseLimitError(u"Call depth exceeds %d", Creator.MaxCallDepth);
    Nested.MaxCallDepth = static_cast<int32_t>(left);
  }
  Nested.StepBudget = 0;
  if (Creator.StepBudget > 0) {
    // At its budget, the creator's own count raises.
    if (Creator.FStepsTaken >= Creator.StepBudget) Creator.CountStep();
    Nested.StepBudget = Creator.StepBudget - Creator.FStepsTaken;
  }
  Nested.TimeBudgetMs = 0;
  if (Creator.FDeadline != 0) Nested.TimeBudgetMs = std::max<int64_t>(1, Creator.FDeadline - SteadyMs());
  struct TCountBack {
    THtScriptParser& C;
    THtScriptParser& N;
    ~TCountBack() {
      C.FStepsTaken += N.FStepsTaken;
      if (C.StepBudget > 0) C.FStepsTaken = std::min(C.FStepsTaken, C.StepBudget);
    }
  } countBack{Creator, Nested};
  return Body();
}

}  // namespace

void HtRegisterScriptParserClass(THtScriptParser& P) {
  using T = THtScriptParser;
  TScriptClass* c = P.RegisterClass(u"Create(Script: hstring)", R([](const String& Script) -> TObject* {
                                      THtScriptParser& creator = HtScriptCaller();
                                      if (creator.FNestingLevel >= kMaxScriptParserNesting)
                                        creator.RaiseLimitError(u"Parsers made by scripts nest deeper than %d",
                                                                kMaxScriptParserNesting);
                                      auto made = std::make_unique<THtScriptParser>(Script);
                                      made->FCreator = &creator;
                                      made->FNestingLevel = creator.FNestingLevel + 1;
                                      made->GrantedRoots = creator.GrantedRoots;
                                      made->BaseFolder = creator.BaseFolder;
                                      made->AllowedLibraries = creator.AllowedLibraries;
                                      made->Profile = creator.Profile;
                                      made->HostArguments = creator.HostArguments;
                                      made->SetOptions(creator.Options());
                                      made->fOnGetUnit = creator.fOnGetUnit;
                                      made->MaxTextLength = creator.MaxTextLength;
                                      made->MaxCallDepth = creator.MaxCallDepth;
                                      made->StepBudget = creator.StepBudget;
                                      made->TimeBudgetMs = creator.TimeBudgetMs;
                                      return made.release();
                                    }),
                                    HtFindNativeClass(typeid(THtScriptParser)));
  c->RegisterMethod(u"Run", R([](T* N) { WithinCreatorsLimits(Creator(N), *N, [N] { N->Run(); }); }), false);
  c->RegisterMethod(u"RunFunction(const FuncName: string; Params: array of variant): variant",
                    R([](T* N, const String& Name, const std::vector<Variant>& Params, int64_t) {
                      return WithinCreatorsLimits(Creator(N), *N, [&] { return N->RunFunction(Name, Params); });
                    }),
                    false);
  c->RegisterMethod(u"Evaluate(const Expression: string): variant", R([](T* N, const String& Expression) {
                      return WithinCreatorsLimits(Creator(N), *N, [&] { return N->Evaluate(Expression); });
                    }),
                    false);
  c->RegisterMethod(u"GetVar(const VarName: string): variant", R([](T* N, const String& Name) {
                      Creator(N);
                      return N->GetVar(Name);
                    }),
                    false);
  c->RegisterMethod(u"SetVar(const VarName: string; Value: variant)", R([](T* N, const String& Name, const Variant& V) {
                      Creator(N);
                      N->SetVar(Name, V);
                    }),
                    false);
}

}  // namespace vyk
