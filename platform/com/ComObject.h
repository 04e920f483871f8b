// Reference counting for objects that implement COM interfaces.
#pragma once

#include <atomic>

#include "platform/com/ComTypes.h"

namespace platform::com {

// Implements AddRef and Release for a class deriving from one interface chain;
// the object deletes itself when the last reference goes. Created with count 0:
// the first QueryInterface or ComPtr takes the first reference.
template <class Interface>
class TComObject : public Interface {
 public:
  uint32_t AddRef() override { return FRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    uint32_t count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
  }

 protected:
  virtual ~TComObject() = default;
  // Answers this object for any of the listed interface ids.
  HRESULT QueryFor(const GUID& iid, void** object, std::initializer_list<GUID> ids) {
    if (!object) return E_POINTER;
    for (const GUID& id : ids) {
      if (id == iid) {
        *object = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
      }
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<uint32_t> FRefCount{0};
};

}  // namespace platform::com
