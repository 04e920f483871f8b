// In-process servers: loading a server's shared object, instance creation through
// the registration, and writing registrations.
//
// A registration lives in the registry stand-in:
//     [CLSID\{GUID}\InprocServer32]   (Default)=/absolute/path/to/server.so
//     [<ProgID>\CLSID]                (Default)={GUID}
#pragma once

#include <filesystem>

#include "platform/com/ComTypes.h"
#include "platform/rtl/String.h"

namespace platform::com {

// Loads a shared object by absolute path only (no search path is ever used) and
// keeps it for the life of the process. Null on failure, with errno set: ENOENT
// for a missing file, EINVAL for a relative path, ENOEXEC when it does not load.
void* LoadLibrary(const std::filesystem::path& file);
// Why the calling thread's last LoadLibrary failed: the dynamic loader's own text
// for a file that does not load, the system's text otherwise; empty after success.
String LoadLibraryErrorText();
void* GetProcAddress(void* module, const char* name);

// Creates an object of a registered class. Only in-process servers exist here: a
// context without CLSCTX_INPROC_SERVER answers REGDB_E_CLASSNOTREG.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid, void** object);
// Creation on another machine has no transport here: a machine name other than
// empty or "localhost" answers RPC_S_SERVER_UNAVAILABLE_HR.
HRESULT CoCreateInstanceOn(std::u16string_view machine, const GUID& clsid, const GUID& iid, void** object);

// Writes or removes the registration of an in-process server.
void RegisterServer(const GUID& clsid, std::u16string_view progId, const std::filesystem::path& library);
void UnregisterServer(const GUID& clsid, std::u16string_view progId);

}  // namespace platform::com
