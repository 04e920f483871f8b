#include "vyk/htmlcss/CSSText.h"

#include <cstring>

namespace vyk {

void TCSSText::Hold(std::u16string_view S) {
  FSize = static_cast<uint32_t>(S.size());
  if (S.size() <= kInlineSize) {
    FBits = kInline;
    if (!S.empty()) std::memcpy(FInline, S.data(), S.size() * sizeof(char16_t));
    return;
  }
  auto* p = new char16_t[S.size()];
  std::memcpy(p, S.data(), S.size() * sizeof(char16_t));
  FPtr = p;
  // Room past what the bits can say is not reused.
  FBits = kHeap | (S.size() < (size_t(1) << 30) ? static_cast<uint32_t>(S.size()) << 2 : 0);
}

void TCSSText::Release() {
  delete[] FPtr;
  FPtr = nullptr;
  FBits = kRef;
}

TCSSText::TCSSText(const TCSSText& Other) : FPtr(Other.FPtr), FSize(Other.FSize), FBits(Other.FBits) {
  if (Kind() == kHeap) {
    FBits = kRef;
    Hold(Other.view());
  }
}

TCSSText& TCSSText::operator=(const TCSSText& Other) {
  if (this == &Other) return *this;
  if (Other.Kind() != kHeap) {
    if (Kind() == kHeap) Release();
    FPtr = Other.FPtr;
    FSize = Other.FSize;
    FBits = Other.FBits;
    return *this;
  }
  return *this = Other.view();
}

TCSSText& TCSSText::operator=(std::u16string_view S) {
  // A heap text with room takes the new one in place (a reader that overwrites one token
  // again and again allocates once); S may be a part of this text.
  if (Kind() == kHeap && S.size() <= Capacity()) {
    std::memmove(const_cast<char16_t*>(FPtr), S.data(), S.size() * sizeof(char16_t));
    FSize = static_cast<uint32_t>(S.size());
    return *this;
  }
  TCSSText copy(S);
  return *this = std::move(copy);
}

void TCSSText::clear() {
  if (Kind() == kHeap) Release();
  FPtr = nullptr;
  FSize = 0;
  FBits = kRef;
}

}  // namespace vyk
