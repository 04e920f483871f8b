#include "platform/com/ComServer.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include "platform/com/ComPtr.h"
#include "platform/registry/Registry.h"

namespace platform::com {

namespace {

String InprocKey(const GUID& clsid) { return u"CLSID\\" + GUIDToString(clsid) + u"\\InprocServer32"; }

thread_local String tLoadError;

void* Refuse(int error) {
  const char* text = strerrordesc_np(error);
  tLoadError = text != nullptr ? Utf8ToString(text) : String();
  errno = error;
  return nullptr;
}

}  // namespace

void* LoadLibrary(const std::filesystem::path& file) {
  tLoadError.clear();
  if (!file.is_absolute()) return Refuse(EINVAL);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return Refuse(ENOENT);
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // The loader knows why (a wrong format, a missing dependency, an unresolved name).
    const char* why = dlerror();
    Refuse(ENOEXEC);
    if (why != nullptr) tLoadError = Utf8ToString(why);
  }
  return module;
}

String LoadLibraryErrorText() { return tLoadError; }

void* GetProcAddress(void* module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  auto path = registry::ReadString(InprocKey(clsid));
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  std::filesystem::path library(StringToUtf8(*path));
  if (!library.is_absolute()) return CO_E_DLLNOTFOUND;
  void* module = LoadLibrary(library);
  if (!module) return CO_E_DLLNOTFOUND;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunc>(GetProcAddress(module, kDllGetClassObject));
  if (!getClassObject) return CO_E_ERRORINDLL;
  ComPtr<IClassFactory> factory;
  HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.OutVoid());
  if (Failed(hr)) return hr;
  if (!factory) return CO_E_ERRORINDLL;
  return factory->CreateInstance(outer, iid, object);
}

HRESULT CoCreateInstanceOn(std::u16string_view machine, const GUID& clsid, const GUID& iid, void** object) {
  if (!machine.empty() && machine != u"localhost") {
    if (object) *object = nullptr;
    return RPC_S_SERVER_UNAVAILABLE_HR;
  }
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, object);
}

void RegisterServer(const GUID& clsid, std::u16string_view progId, const std::filesystem::path& library) {
  registry::WriteString(InprocKey(clsid), registry::kDefaultValue, Utf8ToString(library.string()));
  if (!progId.empty()) registry::WriteString(String(progId) + u"\\CLSID", registry::kDefaultValue, GUIDToString(clsid));
}

void UnregisterServer(const GUID& clsid, std::u16string_view progId) {
  registry::DeleteKey(u"CLSID\\" + GUIDToString(clsid));
  if (!progId.empty()) registry::DeleteKey(progId);
}

}  // namespace platform::com
