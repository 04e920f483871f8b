/*
 * Keeps one error object per thread and turns failing status codes into exceptions. An object that
 * fails leaves a description through SetErrorInfo before returning, and CheckCallStatus takes it
 * with GetErrorInfo on the same thread to build the message. Where there is no description to use,
 * the message comes from a fixed table of texts, or from the hexadecimal code for a status outside
 * that table.
 */
#include "platform/com/ComError.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComString.h"

namespace platform::com {

namespace {

// Owns one reference to the object it points to; null means no error is pending on this thread.
thread_local IErrorInfo* tErrorInfo = nullptr;

class TErrorInfo final : public TComObject<IErrorInfo> {
 public:
  TErrorInfo(std::u16string_view description, std::u16string_view source)
      : FDescription(description), FSource(source) {}

  HRESULT QueryInterface(const GUID& iid, void** object) override {
    return QueryFor(iid, object, {IID_IUnknown, IID_IErrorInfo});
  }
  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = GUID_NULL;
    return S_OK;
  }
  // Each call allocates a new BSTR, which the caller must free.
  HRESULT GetSource(BSTR* source) override {
    if (!source) return E_POINTER;
    *source = SysAllocString(FSource);
    return S_OK;
  }
  HRESULT GetDescription(BSTR* description) override {
    if (!description) return E_POINTER;
    *description = SysAllocString(FDescription);
    return S_OK;
  }

 private:
  String FDescription;
  String FSource;
};

struct StatusText {
  HRESULT hr;
  const char16_t* text;
};

// Statuses written as hex literals need the cast: 0x80070002 is above the signed 32-bit maximum,
// and braces reject the narrowing.
const StatusText kStatusTexts[] = {
    {S_OK, u"The operation completed successfully."},
    {E_NOTIMPL, u"Not implemented"},
    {E_NOINTERFACE, u"No such interface supported"},
    {E_POINTER, u"Invalid pointer"},
    {E_FAIL, u"Unspecified error"},
    {E_UNEXPECTED, u"Catastrophic failure"},
    {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, u"The parameter is incorrect."},
    {CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, u"Class not registered"},
    {CO_E_DLLNOTFOUND, u"DLL for class not found"},
    {CO_E_ERRORINDLL, u"Error in the DLL"},
    {TYPE_E_CANTLOADLIBRARY, u"Error loading type library/DLL."},
    {TYPE_E_ELEMENTNOTFOUND, u"Element not found."},
    {RPC_S_SERVER_UNAVAILABLE_HR, u"The RPC server is unavailable."},
    {static_cast<HRESULT>(0x80070002), u"The system cannot find the file specified."},
    {static_cast<HRESULT>(0x80070003), u"The system cannot find the path specified."},
    {static_cast<HRESULT>(0x80070005), u"Access is denied."},
    {static_cast<HRESULT>(0x8007007E), u"The specified module could not be found."},
};

}  // namespace

HRESULT SetErrorInfo(uint32_t, IErrorInfo* info) {
  // AddRef comes before Release so that setting the object already held cannot destroy it. A null
  // info just clears the slot.
  if (info) info->AddRef();
  if (tErrorInfo) tErrorInfo->Release();
  tErrorInfo = info;
  return S_OK;
}

HRESULT GetErrorInfo(uint32_t, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = tErrorInfo;
  // The slot's reference moves to the caller, so there is no AddRef here and the caller must
  // release it.
  tErrorInfo = nullptr;
  return *info ? S_OK : S_FALSE;
}

ComPtr<IErrorInfo> CreateErrorInfo(std::u16string_view description, std::u16string_view source) {
  return ComPtr<IErrorInfo>(new TErrorInfo(description, source));
}

String HResultText(HRESULT hr) {
  for (const StatusText& entry : kStatusTexts)
    if (entry.hr == hr) return entry.text;
  return {};
}

String HResultMessage(HRESULT hr) {
  String text = HResultText(hr);
  if (!text.empty()) return text;
  // The runtime's wording for a status without a system text.
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String code;
  // Takes four bits at a time from the top, always giving eight digits: 0x80070006 yields "OLE
  // error 80070006".
  for (int shift = 28; shift >= 0; shift -= 4) code.push_back(kHex[(static_cast<uint32_t>(hr) >> shift) & 0xF]);
  return u"OLE error " + code;
}

void OleCheck(HRESULT hr) {
  if (Failed(hr)) throw EOleSysError(HResultMessage(hr), hr);
}

void CheckCallStatus(HRESULT hr, IUnknown* object, const GUID& iid) {
  if (Succeeded(hr)) return;
  if (object) {
    ComPtr<ISupportErrorInfo> support = ComPtr<IUnknown>(object).Query<ISupportErrorInfo>(IID_ISupportErrorInfo);
    // Without this confirmation the pending information could be left over from an unrelated call,
    // so it is neither used nor cleared.
    if (support && support->InterfaceSupportsErrorInfo(iid) == S_OK) {
      ComPtr<IErrorInfo> info;
      if (GetErrorInfo(0, info.OutArg()) == S_OK && info) {
        WideString description, source;
        info->GetDescription(description.OutArg());
        info->GetSource(source.OutArg());
        String text = description.Value();
        // An empty description still raises EOleException, keeping the source, but with the status
        // text as its message.
        if (text.empty()) text = HResultMessage(hr);
        throw EOleException(text, hr, source.Value());
      }
    }
  }
  // Reached with a null object, no support for iid, or nothing pending on the thread.
  throw EOleSysError(HResultMessage(hr), hr);
}

}  // namespace platform::com
