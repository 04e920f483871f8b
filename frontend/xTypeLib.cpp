#include "frontend/xTypeLib.h"

#include "base/xFileUtil.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComString.h"
#include "platform/com/TypeLib.h"

namespace frontend {

using namespace platform::com;

bool LoadCoClassList(std::u16string_view FileName, TCoClassList& List) {
  ComPtr<ITypeLib> typeLib;
  if (Failed(LoadTypeLibEx(platform::StringToUtf8(FileName), REGKIND_NONE, typeLib.OutArg())) || !typeLib)
    return false;
  const uint32_t count = typeLib->GetTypeInfoCount();
  for (uint32_t i = 0; i < count; ++i) {
    WideString name;
    if (Failed(typeLib->GetDocumentation(static_cast<int32_t>(i), name.OutArg(), nullptr))) continue;
    ComPtr<ITypeInfo> info;
    if (Failed(typeLib->GetTypeInfo(i, info.OutArg())) || !info) continue;
    TYPEATTR* attributes = nullptr;
    if (Failed(info->GetTypeAttr(&attributes)) || !attributes) continue;
    if (attributes->typekind == TKIND_COCLASS)
      List.push_back({name.Value(), std::make_unique<GUID>(attributes->guid)});
    info->ReleaseTypeAttr(attributes);
  }
  return !List.empty();
}

void ProgIDToDllName(std::u16string_view ProgID, String& DllName, String& ClassName) {
  DllName.clear();
  ClassName.clear();
  size_t dot = ProgID.find(u'.');
  if (dot == std::u16string_view::npos) return;
  DllName = String(ProgID.substr(0, dot)) + u"64.dll";
  ClassName = String(ProgID.substr(dot + 1));
}

void ClearCoClassList(TCoClassList& List) {
  List.clear();
}

ComPtr<IUnknown> CreateComObjectFromDll(std::u16string_view Folder, std::u16string_view ProgID, String& ErrorText,
                                        std::u16string_view DllName) {
  ErrorText.clear();
  const String folder = base::AddPathDelim(Folder);
  TCoClassList list;
  String dllName, className;
  ProgIDToDllName(ProgID, dllName, className);
  if (!DllName.empty()) dllName = String(DllName);
  // A ProgID without a dot names no library: nothing is read or loaded.
  if (dllName.empty()) return {};
  const String library = folder + dllName;

  if (!LoadCoClassList(library, list)) return {};
  const GUID* clsid = nullptr;
  for (const TCoClassEntry& entry : list) {
    if (platform::SameText(entry.Name, className)) {
      clsid = entry.Record.get();
      break;
    }
  }
  if (!clsid) return {};

  // Stays loaded for the life of the process.
  void* module = LoadLibrary(platform::StringToUtf8(library));
  if (!module) {
    ErrorText = platform::com::LoadLibraryErrorText();
    return {};
  }
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunc>(GetProcAddress(module, kDllGetClassObject));
  if (!getClassObject) return {};
  ComPtr<IClassFactory> factory;
  if (Failed(getClassObject(*clsid, IID_IClassFactory, factory.OutVoid())) || !factory) return {};
  ComPtr<IUnknown> object;
  if (Failed(factory->CreateInstance(nullptr, IID_IUnknown, object.OutVoid()))) object.Reset();
  return object;
}

ComPtr<IUnknown> CreateComObjectFromDll(std::u16string_view Folder, std::u16string_view ProgID,
                                        std::u16string_view DllName) {
  String errorText;
  return CreateComObjectFromDll(Folder, ProgID, errorText, DllName);
}

}  // namespace frontend
