// Error information passed across COM calls, the status texts, and the
// exceptions a failing status turns into.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/rtl/Exception.h"

namespace platform::com {

// Thread-local error information, as objects set it before returning a failure.
HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info);
// Hands over (and clears) the thread's error information; S_FALSE when there is none.
HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info);
// A ready-made error information object with a description and a source.
ComPtr<IErrorInfo> CreateErrorInfo(std::u16string_view description, std::u16string_view source = {});

// The system's text for a status; empty for a status it does not know.
String HResultText(HRESULT hr);
// The message an error for the status carries: the system's text, else
// "OLE error XXXXXXXX" (the status in hexadecimal).
String HResultMessage(HRESULT hr);

class EOleError : public Exception {
 public:
  using Exception::Exception;
};

class EOleSysError : public EOleError {
 public:
  EOleSysError(String message, HRESULT errorCode) : EOleError(std::move(message)), ErrorCode(errorCode) {}
  HRESULT ErrorCode;
};

// A failure whose description came from the object's error information.
class EOleException : public EOleSysError {
 public:
  EOleException(String message, HRESULT errorCode, String source)
      : EOleSysError(std::move(message), errorCode), Source(std::move(source)) {}
  String Source;
};

// An object that lacks the interface asked for.
class EIntfCastError : public Exception {
 public:
  EIntfCastError() : Exception(std::string_view("Interface not supported")) {}
};

// Raises EOleSysError with the status text when hr is negative.
void OleCheck(HRESULT hr);

// The status test after a call on an interface: a negative status raises, with the
// description the object supplied through its error information when it supports
// that for the interface, else the system's text for the status.
void CheckCallStatus(HRESULT hr, IUnknown* object, const GUID& iid);

}  // namespace platform::com
