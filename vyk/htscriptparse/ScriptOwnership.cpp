#include "vyk/htscriptparse/ScriptOwnership.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

// Scripts on several threads (asynchronous calls) give and take objects at once.
std::mutex gOwnersLock;
std::unordered_map<const TObject*, THtObjectOwner*>& Owners() {
  static auto* owners = new std::unordered_map<const TObject*, THtObjectOwner*>;
  return *owners;
}

// The objects waiting to be freed while an owner is being freed on this thread.
thread_local std::vector<TObject*>* tPendingFrees = nullptr;

bool IsEngineObject(const TObject* O) {
  return dynamic_cast<const TScriptFunc*>(O) || dynamic_cast<const TScriptClass*>(O) ||
         dynamic_cast<const THtScriptParser*>(O) || dynamic_cast<const TExVariable*>(O);
}

// The first owner of the chain Obj belongs to (Obj itself when it has no owner).
const TObject* RootOf(const TObject* Obj) {
  const TObject* o = Obj;
  // Every adoption refuses a cycle, so the walk ends.
  while (THtObjectOwner* owner = HtOwnerOf(o)) o = owner->OwnerObject();
  return o;
}

}  // namespace

THtObjectOwner* HtOwnerOf(const TObject* Obj) {
  if (!Obj) return nullptr;
  std::lock_guard lock(gOwnersLock);
  auto it = Owners().find(Obj);
  return it == Owners().end() ? nullptr : it->second;
}

void HtSetOwner(const TObject* Obj, THtObjectOwner* Owner) {
  if (!Obj) return;
  std::lock_guard lock(gOwnersLock);
  if (Owner) {
    Owners()[Obj] = Owner;
  } else {
    Owners().erase(Obj);
  }
}

bool HtScriptOwnsObject(THtScriptParser& P, const TObject* Obj) {
  return Obj && P.ScriptObjects && P.ScriptObjects->IndexOf(RootOf(Obj)) >= 0;
}

void HtScriptAdopt(THtScriptParser& P, THtObjectOwner& Owner, TObject* Obj) {
  if (!Obj) return;
  if (HtOwnerOf(Obj)) throw EHtScriptException(u"Object already has an owner");
  for (const TObject* o = Owner.OwnerObject(); o;) {
    if (o == Obj) throw EHtScriptException(u"An object cannot own its own owner");
    THtObjectOwner* next = HtOwnerOf(o);
    o = next ? next->OwnerObject() : nullptr;
  }
  if (IsEngineObject(Obj) || !P.ScriptObjects || P.ScriptObjects->IndexOf(Obj) < 0)
    throw EHtScriptException(u"Object is not the script's to give to an owner");
  P.ScriptObjects->Extract(Obj);
  HtSetOwner(Obj, &Owner);
}

void HtScriptDisown(THtScriptParser& P, TObject* Obj) {
  if (!Obj) return;
  HtSetOwner(Obj, nullptr);
  P.CreateObject(Obj);
}

void HtFreeOwned(TObject* Obj) {
  if (!Obj) return;
  HtSetOwner(Obj, nullptr);
  HtForgetLiveObject(Obj);
  if (tPendingFrees) {
    tPendingFrees->push_back(Obj);
    return;
  }
  std::vector<TObject*> pending{Obj};
  tPendingFrees = &pending;
  // What each freed owner hands over joins the queue and is freed after it.
  for (size_t i = 0; i < pending.size(); ++i) delete pending[i];
  tPendingFrees = nullptr;
}

bool HtScriptTakeForFree(THtScriptParser& P, TObject* Obj) {
  if (!Obj || !P.ScriptObjects) return false;
  if (P.ScriptObjects->IndexOf(Obj) >= 0) {
    P.ScriptObjects->Extract(Obj);
    return true;
  }
  THtObjectOwner* owner = HtOwnerOf(Obj);
  if (!owner || !HtScriptOwnsObject(P, Obj)) return false;
  owner->ReleaseOwned(Obj);
  HtSetOwner(Obj, nullptr);
  return true;
}

}  // namespace vyk
