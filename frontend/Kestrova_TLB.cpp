/*
 * Wraps the converter's COM calls so that callers work with strings and exceptions instead of
 * BSTRs and status codes. Both creators first ask for IUnknown and then go through AsKestrovaX, so
 * a class that cannot be created and an object without the interface raise different errors.
 */
#include "frontend/Kestrova_TLB.h"

#include "platform/com/ComError.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComString.h"

namespace frontend {

using namespace platform::com;

namespace {

[[noreturn]] void RaiseCreateError(HRESULT hr, const GUID& clsid) {
  // The status goes into the exception as well as into the text, so a handler need not parse the
  // message.
  throw EOleSysError(platform::FormatString(u"%s, ClassID: %s", {HResultMessage(hr), GUIDToString(clsid)}), hr);
}

}  // namespace

void KestrovaConvert(IKestrovaX* converter, std::u16string_view source, std::u16string_view destination,
                     std::u16string_view parameters) {
  // Convert takes BSTRs, which a view cannot supply; these locals hold them until the call has
  // returned.
  WideString src(source), dst(destination), params(parameters);
  CheckCallStatus(converter->Convert(src.Get(), dst.Get(), params.Get()), converter, IID_IKestrovaX);
}

String KestrovaGetLastErrorText(IKestrovaX* converter) {
  // By COM's rules the caller owns a string returned through an out argument, hence the WideString
  // instead of a bare pointer.
  WideString text;
  CheckCallStatus(converter->GetLastErrorText(text.OutArg()), converter, IID_IKestrovaX);
  return text.Value();
}

ComPtr<IKestrovaX> AsKestrovaX(const ComPtr<IUnknown>& object) {
  ComPtr<IKestrovaX> converter = object.Query<IKestrovaX>(IID_IKestrovaX);
  if (!converter) throw EIntfCastError();
  return converter;
}

ComPtr<IKestrovaX> CoKestrovaX::Create() {
  ComPtr<IUnknown> object;
  // Accepts a server loaded into this process as well as one running in its own process on this
  // machine.
  HRESULT hr = CoCreateInstance(CLASS_KestrovaX, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                object.OutVoid());
  if (Failed(hr)) RaiseCreateError(hr, CLASS_KestrovaX);
  return AsKestrovaX(object);
}

ComPtr<IKestrovaX> CoKestrovaX::CreateRemote(std::u16string_view machineName) {
  ComPtr<IUnknown> object;
  HRESULT hr = CoCreateInstanceOn(machineName, CLASS_KestrovaX, IID_IUnknown, object.OutVoid());
  if (Failed(hr)) RaiseCreateError(hr, CLASS_KestrovaX);
  return AsKestrovaX(object);
}

}  // namespace frontend
