// Wide COM strings: UTF-16 text with a 32-bit byte-length prefix in front of the
// characters and a terminating zero, owned by whoever holds the pointer.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/rtl/String.h"

namespace platform::com {

BSTR SysAllocString(std::u16string_view text);
void SysFreeString(BSTR text);  // null is fine
uint32_t SysStringLen(BSTR text);
String BstrToString(BSTR text);

// Owns one BSTR; hands out its address for out arguments.
class WideString {
 public:
  WideString() = default;
  explicit WideString(std::u16string_view text) : FValue(SysAllocString(text)) {}
  ~WideString() { SysFreeString(FValue); }
  WideString(const WideString&) = delete;
  WideString& operator=(const WideString&) = delete;

  BSTR Get() const { return FValue; }
  // Frees the current text and answers the slot for a callee to fill.
  BSTR* OutArg() {
    SysFreeString(FValue);
    FValue = nullptr;
    return &FValue;
  }
  String Value() const { return BstrToString(FValue); }

 private:
  BSTR FValue = nullptr;
};

}  // namespace platform::com
