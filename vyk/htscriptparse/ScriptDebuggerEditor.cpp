// The editor's queries over a parsed script: the expression and the function under a
// position, the declaration of the function being called there, and completions.
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htscriptparse/ScriptStatement.h"
#include "vyk/htscriptparse/ScriptUnit.h"
#include "vyk/htutils/ObjectList.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

// Answers an editor's questions about a caret position by searching what the parser has already
// built: function bodies first, then the main block. The expression found there, with the index of
// the item under the caret, leads to a call's declaration or to the members of a class. Where no
// class is known, completion falls back to variables, functions and class names that begin with
// the filter. The lists of functions and classes gathered on the way are temporary and borrow
// their entries.
std::vector<TScriptFunc*> Functions(const THtScriptParser* P) {
  std::vector<TScriptFunc*> r;
  if (!P || !P->ProcList) return r;
  THtObjectList procs(false);
  P->ProcList->ListProcs(procs);
  for (int32_t i = 0; i < procs.Count(); ++i) r.push_back(static_cast<TScriptFunc*>(procs.Get(i)));
  return r;
}

bool Matches(const String& Name, const String& LowerFilter) {
  // LowerFilter must already be in lower case: "wri" finds "WriteLn", "Wri" would find nothing. An
  // empty filter matches any name.
  return platform::LowerCase(Name).compare(0, LowerFilter.size(), LowerFilter) == 0;
}

void AddVariables(TExVariables* Vars, TStrings* L, const String& LowerFilter) {
  if (!Vars) return;
  for (int32_t i = 0; i < Vars->Count(); ++i) {
    TExVariable* v = Vars->GetVar(i);
    if (Matches(v->Name, LowerFilter)) L->Add(u"var " + v->Name + u": " + v->DataTypeAsString());
  }
}

}  // namespace

bool THtScriptParser::GetExpressionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TScriptExpression*& Ex,
                                      int32_t& ItemIndex) {
  Ex = nullptr;
  for (TScriptFunc* f : Functions(this))
    if (!f->IsExternal && f->ScriptUnit == AScriptUnit && f->FindExpression(ScriptPos, Ex, ItemIndex)) return true;
  // The main block is asked last and for the main unit alone. A position in another unit can only
  // lie in one of that unit's functions.
  if (Tree && AScriptUnit == MainUnit) return Tree->FindExpression(ScriptPos, Ex, ItemIndex);
  return false;
}

bool THtScriptParser::GetFunctionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TScriptFunc*& Res) {
  for (TScriptFunc* f : Functions(this)) {
    TScriptStatement* body = f->Body();
    // Both ends of the body count as inside. A function without a body, such as one declared but
    // not yet implemented, is passed over.
    if (!f->IsExternal && f->ScriptUnit == AScriptUnit && body && body->StartPos <= ScriptPos &&
        ScriptPos <= body->EndPos) {
      Res = f;
      return true;
    }
  }
  Res = nullptr;
  return false;
}

String THtScriptParser::GetFunctionHintAt(THtScriptUnit* AUnit, int32_t ScriptPos) {
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (!GetExpressionAt(AUnit, ScriptPos, ex, index) || !ex) return String();
  // Items are in evaluation order: a call's own item follows its arguments.
  for (int32_t i = index + 1; i < ex->ItemsCount; ++i) {
    const TExItem& item = ex->FItems[static_cast<size_t>(i)];
    // For Foo(a, b) the items are a, b, Foo: from a at index 0 the search passes b and stops at
    // Foo. A function item that is no TScriptFunc is passed over as well.
    if (item.ItemType != xtFunction) continue;
    if (auto* f = dynamic_cast<TScriptFunc*>(item.FFunc)) return f->Declaration;
  }
  return String();
}

void THtScriptParser::GetCompletionAt(THtScriptUnit* AScriptUnit, int32_t ScriptPos, TStrings* L,
                                      const String& Filter) {
  if (!AScriptUnit || !L) return;
  // A caret past the end, as after typing text that is not yet parsed, is treated as standing at
  // the end of the known text.
  if (ScriptPos > static_cast<int32_t>(AScriptUnit->UnitText.size()))
    ScriptPos = static_cast<int32_t>(AScriptUnit->UnitText.size());
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (GetExpressionAt(AScriptUnit, ScriptPos, ex, index) && ex && index < ex->ItemsCount) {
    // A caret on a space that has no class of its own takes the item before it, so members are
    // still offered there. At index 0 there is no item to step back to.
    if (index > 0 && ex->FItems[static_cast<size_t>(index)].TokenType == ttSpace &&
        !ex->FItems[static_cast<size_t>(index)].ContextClass)
      --index;
    const TExItem& item = ex->FItems[static_cast<size_t>(index)];
    std::vector<String> members;
    // Once the item has a class, its members are the whole answer, even when none pass the filter.
    // ContextClass wins over ScriptClass if both are set.
    if (item.ContextClass || item.ScriptClass) {
      if (item.ContextClass)
        item.ContextClass->GetDeclarations(members, false, Filter);
      else
        item.ScriptClass->GetDeclarations(members, true, Filter);
      for (const String& m : members) L->Add(m);
      return;
    }
  }
  const String filter = platform::LowerCase(Filter);
  TScriptFunc* f = nullptr;
  if (GetFunctionAt(AScriptUnit, ScriptPos, f)) AddVariables(f->LocalVars.get(), L, filter);
  AddVariables(Vars.get(), L, filter);
  // Without a filter the answer stops at the variables. Functions and classes are offered once
  // something has been typed.
  if (Filter.empty()) return;
  THtScriptParser* global = HtScriptGlobalIfBuilt();
  std::vector<const THtScriptParser*> parsers{this};
  // The global parser comes second, and is left out when it is this parser, which would otherwise
  // list its functions and classes twice.
  if (global && global != this) parsers.push_back(global);
  for (const THtScriptParser* p : parsers)
    for (TScriptFunc* g : Functions(p))
      if (!g->Declaration.empty() && Matches(g->Name(), filter)) L->Add(g->Declaration);
  for (const THtScriptParser* p : parsers) {
    if (!p->FClassList) continue;
    THtObjectList classes(false);
    p->FClassList->ListClasses(classes);
    for (int32_t i = 0; i < classes.Count(); ++i) {
      auto* c = static_cast<TScriptClass*>(classes.Get(i));
      if (Matches(c->Name, filter) && c->Name.find(u'>') == String::npos) L->Add(u"class " + c->Declaration);
    }
  }
}

// A narrower form of GetCompletionAt: it offers members of the item's ContextClass or nothing,
// with no step back from a space and no fallback to names.
void THtScriptParser::GetVariableCompletionAt(THtScriptUnit* AUnit, int32_t ScriptPos, TStrings* L,
                                              const String& Filter) {
  TScriptExpression* ex = nullptr;
  int32_t index = 0;
  if (!L || !GetExpressionAt(AUnit, ScriptPos, ex, index) || !ex || index >= ex->ItemsCount) return;
  const TExItem& item = ex->FItems[static_cast<size_t>(index)];
  if (!item.ContextClass) return;
  std::vector<String> members;
  item.ContextClass->GetDeclarations(members, true, Filter);
  for (const String& m : members) L->Add(m);
}

// Builds a declaration in script syntax from reflection data. A class method Max with a const A, a
// var B and a result, all Integer, gives "class function Max(const A: Integer; var B: Integer):
// Integer".
String THtScriptParser::RttiMethodDeclaration(const THtMethodInfo& M) {
  String r = M.IsClassMethod() ? u"class " : u"";
  switch (M.Kind) {
    case THtMethodKind::Constructor:
    case THtMethodKind::ClassConstructor:
      r += u"constructor ";
      break;
    case THtMethodKind::Destructor:
    case THtMethodKind::ClassDestructor:
      r += u"destructor ";
      break;
    case THtMethodKind::OperatorOverload:
      r += u"operator ";
      break;
    default:
      r += M.ResultType() ? u"function " : u"procedure ";
      break;
  }
  r += M.Name;
  if (!M.Params.empty()) {
    r += u"(";
    for (size_t i = 0; i < M.Params.size(); ++i) {
      const THtParamInfo& p = M.Params[i];
      if (i) r += u"; ";
      // One modifier at most is written, and the order decides: a parameter flagged both const and
      // var reads as const.
      if (p.Flags & pfOut)
        r += u"out ";
      else if (p.Flags & pfConst)
        r += u"const ";
      else if (p.Flags & pfVar)
        r += u"var ";
      r += p.Name;
      if (const THtTypeInfo* t = p.GetType()) r += u": " + String((p.Flags & pfArray) ? u"array of " : u"") + t->Name;
    }
    r += u")";
  }
  if (const THtTypeInfo* t = M.ResultType()) r += u": " + t->Name;
  return r;
}

}  // namespace vyk
