// The settings store's interface. COM status convention: every operation returns a
// status (S_OK on success) and gives its result through its last argument; an
// exception inside an operation comes back as E_UNEXPECTED. Test statuses with
// OleCheck, which raises EOleStatusError with the system's text for the status.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ComStatus.h"
#include "base/Parser.h"
#include "base/xXMLIntf.h"

namespace base {

class IXMLIni {
 public:
  virtual ~IXMLIni() = default;
  virtual HRESULT SetFileName(const String& value) = 0;
  virtual HRESULT GetFileName(String& result) = 0;
  virtual HRESULT GetReadOnly(bool& result) = 0;
  virtual HRESULT SetKeyNode(const IXMLNodePtr& value) = 0;
  virtual HRESULT GetKeyNode(IXMLNodePtr& result) = 0;
  virtual HRESULT GetCurrent(IXMLNodePtr& result) = 0;
  virtual HRESULT GetRoot(IXMLNodePtr& result) = 0;
  virtual HRESULT SetRoot(const IXMLNodePtr& value) = 0;
  virtual HRESULT SetReadOnly(bool value) = 0;
  virtual HRESULT GetBookmark(void*& result) = 0;
  virtual HRESULT SetBookmark(void* value) = 0;
  virtual HRESULT SectionClear() = 0;
  virtual HRESULT SectionDelete() = 0;
  virtual HRESULT SectionCount(int32_t& result) = 0;
  virtual HRESULT Flush(bool& result) = 0;
  virtual HRESULT Reload() = 0;
  virtual HRESULT Check(bool& result) = 0;
  virtual HRESULT AddItem() = 0;
  virtual HRESULT MergeFileName() = 0;
  virtual HRESULT FindKey(const String& key, bool& result) = 0;
  virtual HRESULT OpenKey(const String& key, bool canCreate, int32_t index, bool& result) = 0;
  virtual HRESULT OpenKey(const String& key, const String& attrs, bool canCreate, bool& result) = 0;
  // Keeps a literal attribute text from turning into the boolean of the other form.
  HRESULT OpenKey(const String& key, const char16_t* attrs, bool canCreate, bool& result) {
    return OpenKey(key, String(attrs), canCreate, result);
  }
  virtual HRESULT MoveKey(const String& fromKey, const String& toKey, IXMLNodePtr& result) = 0;
  virtual HRESULT WriteString(const String& name, const String& value) = 0;
  virtual HRESULT ReadString(const String& name, const String& defaultValue, String& result) = 0;
  virtual HRESULT WriteInteger(const String& name, int32_t value) = 0;
  virtual HRESULT ReadInteger(const String& name, int32_t defaultValue, int32_t& result) = 0;
  virtual HRESULT WriteBool(const String& name, bool value) = 0;
  virtual HRESULT ReadBool(const String& name, bool defaultValue, bool& result) = 0;
  virtual HRESULT ReadRect(const String& name, const TRect& defaultValue, TRect& result) = 0;
  virtual HRESULT WriteRect(const String& name, const TRect& value) = 0;
  virtual HRESULT ReadPoint(const String& name, const TPoint& defaultValue, TPoint& result) = 0;
  virtual HRESULT WritePoint(const String& name, const TPoint& value) = 0;
  virtual HRESULT WriteList(const String& name, const String& text, int32_t count) = 0;
  virtual HRESULT ReadList(const String& name, String& result) = 0;
  virtual HRESULT ReadOrdValue(const String& name, const String& enumNames, int32_t defaultValue,
                               int32_t& result) = 0;
  virtual HRESULT WriteOrdValues(const String& name, const String& enumNames, int32_t value) = 0;
  virtual HRESULT Sort() = 0;
};

using IXMLIniPtr = std::shared_ptr<IXMLIni>;

}  // namespace base
