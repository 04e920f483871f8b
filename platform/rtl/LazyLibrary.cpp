#include "platform/rtl/LazyLibrary.h"

#include <dlfcn.h>

namespace platform {

bool TLazyLibrary::Loaded() {
  std::call_once(FOnce, [this] {
    // Local: its names serve only the functions asked for here, as a linked library's would.
    FHandle.store(dlopen(FSoName, RTLD_NOW | RTLD_LOCAL), std::memory_order_release);
  });
  return FHandle.load(std::memory_order_acquire) != nullptr;
}

void* TLazyLibrary::Symbol(const char* Name) {
  return Loaded() ? dlsym(FHandle.load(std::memory_order_acquire), Name) : nullptr;
}

}  // namespace platform
