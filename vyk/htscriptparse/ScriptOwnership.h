// Who frees an object a script made. The parser frees, when it ends, every object of its
// list (ScriptObjects). An object given to an owner (a component's owner, an owning
// object list, a collection) leaves that list and its owner frees it instead; one freed
// by the script first leaves its owner, and one taken back out of an owner returns to
// the list. So every object is freed exactly once, by whoever holds it last.
#pragma once

#include "vyk/htutils/Object.h"

namespace vyk {

class THtScriptParser;

// A script-made object that frees what it owns when it is freed.
class THtObjectOwner {
 public:
  virtual ~THtObjectOwner() = default;
  // Takes Obj out of what the owner holds, without freeing it.
  virtual void ReleaseOwned(TObject* Obj) = 0;
  // The owner as the object scripts see (its own owner is looked up through it).
  virtual TObject* OwnerObject() = 0;
};

// The owner of Obj; none for an object without one.
THtObjectOwner* HtOwnerOf(const TObject* Obj);
// Records Owner as the owner of Obj (none clears the record).
void HtSetOwner(const TObject* Obj, THtObjectOwner* Owner);
// Gives Obj, an object of P's list, to Owner: it leaves the list. Refused (EHtScriptException)
// for an object that has an owner already, that is not the script's (the host's, the
// engine's), or that owns Owner itself (the two would keep each other alive).
void HtScriptAdopt(THtScriptParser& P, THtObjectOwner& Owner, TObject* Obj);
// Obj, just taken out of its owner (which is not told), returns to P's list.
void HtScriptDisown(THtScriptParser& P, TObject* Obj);
// What an owner calls to free what it owns: the record cleared, the handles forgotten.
// Nested owners are freed one after another, never inside one another, so a deep chain
// of owners takes no deep native stack.
void HtFreeOwned(TObject* Obj);
// Whether Obj is P's to free (in its list, or owned through owners whose first is in its
// list); when it is, Obj leaves the list or its owner, so that nothing frees it again.
bool HtScriptTakeForFree(THtScriptParser& P, TObject* Obj);
// Whether Obj is P's: in its list or owned through owners whose first is in its list.
bool HtScriptOwnsObject(THtScriptParser& P, const TObject* Obj);

}  // namespace vyk
