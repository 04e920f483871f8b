/*
 * Maps C++ types to the class records scripts see, in one process-wide table that a single mutex
 * guards. Registration fills the table; lookups go from an object's dynamic type, or from a
 * reflected type, to a record, and one function leads back from record to reflected type. The root
 * record stands outside the table and needs no registration.
 */
#include "vyk/htscriptparse/NativeClass.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

namespace {

struct TRegistry {
  std::mutex Lock;
  // The records live as long as the process: script classes keep pointers to them.
  std::map<std::type_index, std::unique_ptr<THtNativeClass>> Classes;
  // Tried in order for an object of an unregistered type.
  std::vector<std::pair<const THtNativeClass*, bool (*)(const TObject*)>> Fallbacks;
};

TRegistry& Registry() {
  // Never deleted, so records stay valid even while other static objects are being destroyed at
  // exit.
  static TRegistry* registry = new TRegistry;
  return *registry;
}

}  // namespace

const THtNativeClass* HtRootNativeClass() {
  static const THtNativeClass root{u"TObject", u"System", nullptr};
  return &root;
}

const THtNativeClass* HtFindNativeClass(std::type_index Type) {
  if (Type == std::type_index(typeid(TObject))) return HtRootNativeClass();
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  const auto found = r.Classes.find(Type);
  return found == r.Classes.end() ? nullptr : found->second.get();
}

const THtNativeClass* HtNativeClassOf(const TObject* Obj) {
  if (!Obj) return nullptr;
  // Matches the exact dynamic type only: an unregistered subclass of a registered class goes on to
  // the fallbacks. This lookup has released the mutex, which is not recursive, before it is locked
  // again below.
  if (const THtNativeClass* c = HtFindNativeClass(typeid(*Obj))) return c;
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  // The first match wins, so a narrower class must be registered before its base. The test runs
  // under the lock and must not call back into this registry.
  for (const auto& [c, is] : r.Fallbacks)
    if (is(Obj)) return c;
  return HtRootNativeClass();
}

void HtRegisterNativeFallback(const THtNativeClass* AClass, bool (*Is)(const TObject*)) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  for (const auto& f : r.Fallbacks)
    if (f.first == AClass) return;
  r.Fallbacks.emplace_back(AClass, Is);
}

const THtNativeClass* HtRegisterNativeClass(const std::type_info& Type, const String& ClassName, const String& UnitName,
                                            const THtNativeClass* Parent) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  std::unique_ptr<THtNativeClass>& slot = r.Classes[std::type_index(Type)];
  // Registering a type again refills the same record, so pointers already handed out stay valid
  // and see the new values.
  if (!slot) slot = std::make_unique<THtNativeClass>();
  slot->ClassName = ClassName;
  slot->UnitName = UnitName;
  slot->Parent = Parent;
  slot->CppType = &Type;
  return slot.get();
}

const THtNativeClass* HtNativeClassOfType(const THtTypeInfo* Type) {
  if (!Type) return nullptr;
  if (Type == HtTypeObject()) return HtRootNativeClass();
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  for (const auto& [type, c] : r.Classes)
    if (HtFindTypeInfo(type) == Type) return c.get();
  return nullptr;
}

const THtTypeInfo* HtReflectedType(const THtNativeClass* AClass) {
  if (!AClass) return nullptr;
  if (AClass->HelperType) return AClass->HelperType;
  if (AClass == HtRootNativeClass()) return HtTypeObject();
  return AClass->CppType ? HtFindTypeInfo(*AClass->CppType) : nullptr;
}

}  // namespace vyk
