// A counted reference to a COM interface: AddRef on copy, Release on drop.
#pragma once

#include <utility>

#include "platform/com/ComTypes.h"

namespace platform::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference.
  explicit ComPtr(T* p) : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.FPtr) {}
  ComPtr(ComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(FPtr, other.FPtr);
    return *this;
  }

  // Adopts a reference the caller already holds (a callee's out argument).
  static ComPtr Attach(T* p) {
    ComPtr result;
    result.FPtr = p;
    return result;
  }
  void Reset() {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }
  // Releases the current reference and answers the slot for an out argument.
  T** OutArg() {
    Reset();
    return &FPtr;
  }
  void** OutVoid() { return reinterpret_cast<void**>(OutArg()); }

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  // Asks the object for another interface; empty when it has none.
  template <class U>
  ComPtr<U> Query(const GUID& iid) const {
    ComPtr<U> result;
    if (FPtr && Failed(FPtr->QueryInterface(iid, result.OutVoid()))) result.Reset();
    return result;
  }

 private:
  T* FPtr = nullptr;
};

}  // namespace platform::com
