#include "platform/com/ComString.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform::com {

BSTR SysAllocString(std::u16string_view text) {
  const size_t bytes = text.size() * sizeof(char16_t);
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
  if (!block) throw std::bad_alloc();
  block[0] = static_cast<uint32_t>(bytes);
  auto* chars = reinterpret_cast<char16_t*>(block + 1);
  if (bytes) std::memcpy(chars, text.data(), bytes);
  chars[text.size()] = 0;
  return chars;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

uint32_t SysStringLen(BSTR text) {
  return text ? reinterpret_cast<uint32_t*>(text)[-1] / sizeof(char16_t) : 0;
}

String BstrToString(BSTR text) {
  return text ? String(text, SysStringLen(text)) : String();
}

}  // namespace platform::com
