#include "vyk/htscriptparse/ObjectHandles.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

namespace {

// A handle is the slot number plus one in its low 32 bits and the slot's generation
// above them, so that a slot used again never answers to an old handle.
struct TSlot {
  TObject* Obj = nullptr;
  uint32_t Generation = 0;
};

class THandleTable {
 public:
  uint64_t HandleOf(TObject* Obj) {
    if (!Obj) return 0;
    std::lock_guard lock(FLock);
    const auto found = FByObject.find(Obj);
    if (found != FByObject.end()) return found->second;
    uint32_t slot;
    if (!FFree.empty()) {
      slot = FFree.back();
      FFree.pop_back();
    } else {
      slot = static_cast<uint32_t>(FSlots.size());
      FSlots.emplace_back();
    }
    TSlot& s = FSlots[slot];
    s.Obj = Obj;
    const uint64_t handle = (static_cast<uint64_t>(s.Generation) << 32) | (static_cast<uint64_t>(slot) + 1);
    FByObject.emplace(Obj, handle);
    return handle;
  }

  TObject* ObjectOf(uint64_t Handle) {
    const uint64_t low = Handle & 0xFFFFFFFFu;
    if (low == 0) return nullptr;
    std::lock_guard lock(FLock);
    if (low > FSlots.size()) return nullptr;
    const TSlot& s = FSlots[low - 1];
    return s.Generation == static_cast<uint32_t>(Handle >> 32) ? s.Obj : nullptr;
  }

  void Forget(const TObject* Obj) {
    if (!Obj) return;
    std::lock_guard lock(FLock);
    const auto found = FByObject.find(const_cast<TObject*>(Obj));
    if (found == FByObject.end()) return;
    const uint32_t slot = static_cast<uint32_t>((found->second & 0xFFFFFFFFu) - 1);
    FByObject.erase(found);
    TSlot& s = FSlots[slot];
    s.Obj = nullptr;
    ++s.Generation;
    FFree.push_back(slot);
  }

  // Compares addresses only: the address is never followed.
  TObject* Known(uintptr_t Address) {
    std::lock_guard lock(FLock);
    for (const auto& [obj, handle] : FByObject)
      if (reinterpret_cast<uintptr_t>(obj) == Address) return obj;
    return nullptr;
  }

  int64_t Count() {
    std::lock_guard lock(FLock);
    return static_cast<int64_t>(FByObject.size());
  }

 private:
  std::mutex FLock;
  std::vector<TSlot> FSlots;
  std::vector<uint32_t> FFree;
  std::unordered_map<TObject*, uint64_t> FByObject;
};

THandleTable& Table() {
  // Lives for the process: handles may be asked for from any module's shut-down.
  static THandleTable* table = new THandleTable;
  return *table;
}

[[noreturn]] void RaiseNoObject() { throw EHtScriptException(u"Object instance expected"); }

}  // namespace

uint64_t HtObjectHandle(TObject* Obj) { return Table().HandleOf(Obj); }
TObject* HtObjectOfHandle(uint64_t Handle) { return Table().ObjectOf(Handle); }
void HtForgetObject(const TObject* Obj) { Table().Forget(Obj); }

void HtForgetLiveObject(const TObject* Obj) {
  const THtNode* node = dynamic_cast<const THtNode*>(Obj);
  if (!node) return Table().Forget(Obj);
  // A node's tree goes with it: its child lists and descendants are named no more.
  std::vector<const THtNode*> stack{node};
  while (!stack.empty()) {
    const THtNode* n = stack.back();
    stack.pop_back();
    Table().Forget(n);
    if (const THtNodeList* children = n->ChildNodeList()) {
      Table().Forget(children);
      for (int32_t i = 0; i < children->Count(); ++i) stack.push_back(children->GetNode(i));
    }
  }
}
int64_t HtLiveObjectCount() { return Table().Count(); }
TObject* HtKnownObjectAt(uintptr_t Address) { return Address ? Table().Known(Address) : nullptr; }

Variant HtVarFromObject(TObject* Obj) { return Variant::FromRaw(kScriptObjectType, HtObjectHandle(Obj)); }

TObject* HtVarToObject(const Variant& V) {
  if (V.VType() != kScriptObjectType) RaiseNoObject();
  TObject* obj = HtObjectOfHandle(V.Payload());
  if (!obj) throw EHtScriptException(u"Object is nul");
  return obj;
}

TObject* HtVarToObjectOrNil(const Variant& V) {
  if (V.IsEmpty() || V.IsNull()) return nullptr;
  if (V.VType() != kScriptObjectType) RaiseNoObject();
  return HtObjectOfHandle(V.Payload());
}

bool HtVarIsAssignedObject(const Variant& V) {
  if (V.VType() == kScriptObjectType) return HtObjectOfHandle(V.Payload()) != nullptr;
  // What compares equal to an unassigned value: Empty itself, a zero and an empty text.
  if (V.IsEmpty() || (V.IsText() && V.PayloadIsNil())) return false;
  if (!V.IsNull() && !V.IsArray() && !V.IsText()) {
    try {
      if (platform::VarToDouble(V) == 0) return false;
    } catch (const platform::EVariantError&) {
    }
  }
  throw EHtScriptException(u"Variant is not of object type");
}

}  // namespace vyk
