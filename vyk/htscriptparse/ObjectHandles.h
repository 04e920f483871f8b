// Objects inside Variants. A script's object value (type code 22) holds a handle into
// one process-wide table of the objects the engine has handed to scripts, never the
// object's address: a number a script computes, or one held as Integer or Int64, can
// name no object, and a handle whose object was let go names none any more.
//
// The engine lets go of what it frees itself (the objects a parser owns, record
// wrappers, the parser's own console, a parser that is destroyed). A host that frees
// an object it gave to scripts calls HtForgetObject first.
#pragma once

#include <cstdint>

#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::Variant;

// The handle of Obj, made on first use; 0 for none. The same object keeps its handle
// until it is forgotten.
uint64_t HtObjectHandle(TObject* Obj);
// The live object of a handle; none for 0, an unknown or a forgotten handle.
TObject* HtObjectOfHandle(uint64_t Handle);
// Drops Obj from the table; its handles then name nothing. Only the address is read:
// Obj may be freed already.
void HtForgetObject(const TObject* Obj);
// As HtForgetObject for an object still alive that is about to be freed: a node takes
// its child lists and all its descendants with it.
void HtForgetLiveObject(const TObject* Obj);
// The object of the table at Address, none when no object of the table is there (a
// value from outside the engine, such as a shared library's result).
TObject* HtKnownObjectAt(uintptr_t Address);
// How many objects the table holds (for tests and leak checks).
int64_t HtLiveObjectCount();

// A Variant of type code 22 holding Obj's handle (0 for none).
Variant HtVarFromObject(TObject* Obj);
// The object of a code-22 value: "Object instance expected" for any other value, "Object
// is nul" (spelled so) for none or a handle whose object is gone.
TObject* HtVarToObject(const Variant& V);
// None for Empty and Null and for a code-22 value without a live object; "Object
// instance expected" for any other value. Deliberately, Integer and Int64 values are no
// objects: a number names no object.
TObject* HtVarToObjectOrNil(const Variant& V);
// For code 22, whether it names a live object; false for what equals an unassigned
// value (Empty, a zero, an empty text); "Variant is not of object type" for the rest.
bool HtVarIsAssignedObject(const Variant& V);

}  // namespace vyk
