// Creating a COM object straight from a server's shared object, without the
// registration: the class id comes from the type library embedded in the file.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/rtl/String.h"

namespace frontend {

using platform::String;

struct TCoClassEntry {
  String Name;
  std::unique_ptr<platform::com::GUID> Record;
};
// Coclasses in type-library order.
using TCoClassList = std::vector<TCoClassEntry>;

// Adds the coclasses of the type library in FileName to List; true when List then
// holds at least one entry.
bool LoadCoClassList(std::u16string_view FileName, TCoClassList& List);
// "Kestrova.KestrovaX" gives "Kestrova64.dll" and "KestrovaX"; no dot gives two empty texts.
void ProgIDToDllName(std::u16string_view ProgID, String& DllName, String& ClassName);
void ClearCoClassList(TCoClassList& List);

// Empty on any failure; ErrorText is set only when the library itself does not load.
// A non-empty DllName replaces the name derived from the ProgID.
platform::com::ComPtr<platform::com::IUnknown> CreateComObjectFromDll(std::u16string_view Folder,
                                                                      std::u16string_view ProgID, String& ErrorText,
                                                                      std::u16string_view DllName);
platform::com::ComPtr<platform::com::IUnknown> CreateComObjectFromDll(std::u16string_view Folder,
                                                                      std::u16string_view ProgID,
                                                                      std::u16string_view DllName);

}  // namespace frontend
