// TCSSText: the text of a CSS token or name. It either refers to text that outlives it
// (a style sheet's copy of its source and the pieces its arena keeps, the property
// registry's names, string literals) or holds its own: up to four code units in place,
// longer text on the heap. A copy of a reference refers to the same text; a copy of held
// text holds its own. Reading is the same for both.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vyk {

class TCSSText {
 public:
  TCSSText() noexcept : FPtr(nullptr) {}
  // Held copies.
  TCSSText(std::u16string_view S) : FPtr(nullptr) { Hold(S); }
  TCSSText(const std::u16string& S) : FPtr(nullptr) { Hold(S); }
  TCSSText(const char16_t* S) : FPtr(nullptr) { Hold(std::u16string_view(S)); }
  TCSSText(const TCSSText& Other);
  TCSSText(TCSSText&& Other) noexcept : FPtr(Other.FPtr), FSize(Other.FSize), FBits(Other.FBits) {
    Other.FPtr = nullptr;
    Other.FSize = 0;
    Other.FBits = kRef;
  }
  ~TCSSText() {
    if (Kind() == kHeap) Release();
  }
  TCSSText& operator=(const TCSSText& Other);
  // Inline: a tokenizer sets one text per token.
  TCSSText& operator=(TCSSText&& Other) noexcept {
    if (this == &Other) return *this;
    if (Kind() == kHeap) Release();
    FPtr = Other.FPtr;
    FSize = Other.FSize;
    FBits = Other.FBits;
    Other.FPtr = nullptr;
    Other.FSize = 0;
    Other.FBits = kRef;
    return *this;
  }
  TCSSText& operator=(std::u16string_view S);
  TCSSText& operator=(const std::u16string& S) { return *this = std::u16string_view(S); }
  TCSSText& operator=(const char16_t* S) { return *this = std::u16string_view(S); }

  // A text that refers to S, which must outlive it and every copy.
  static TCSSText Refer(std::u16string_view S) noexcept {
    TCSSText t;
    t.FPtr = S.data();
    t.FSize = static_cast<uint32_t>(S.size());
    return t;
  }
  // Makes the text refer to S, as Refer.
  void ReferTo(std::u16string_view S) noexcept {
    if (Kind() == kHeap) Release();
    FPtr = S.data();
    FSize = static_cast<uint32_t>(S.size());
    FBits = kRef;
  }
  // Whether the text refers to text held elsewhere.
  bool Refers() const { return Kind() == kRef; }

  const char16_t* data() const { return Kind() == kInline ? FInline : FPtr; }
  size_t size() const { return FSize; }
  size_t length() const { return FSize; }
  bool empty() const { return FSize == 0; }
  char16_t operator[](size_t I) const { return data()[I]; }
  char16_t front() const { return data()[0]; }
  char16_t back() const { return data()[FSize - 1]; }
  const char16_t* begin() const { return data(); }
  const char16_t* end() const { return data() + FSize; }
  std::u16string_view view() const { return {data(), FSize}; }
  operator std::u16string_view() const { return view(); }
  std::u16string str() const { return std::u16string(view()); }
  operator std::u16string() const { return str(); }

  bool starts_with(std::u16string_view S) const { return view().starts_with(S); }
  bool starts_with(char16_t C) const { return view().starts_with(C); }
  bool ends_with(std::u16string_view S) const { return view().ends_with(S); }
  bool ends_with(char16_t C) const { return view().ends_with(C); }
  size_t find(char16_t C, size_t Pos = 0) const { return view().find(C, Pos); }
  size_t find(std::u16string_view S, size_t Pos = 0) const { return view().find(S, Pos); }
  std::u16string_view substr(size_t Pos, size_t Count = std::u16string_view::npos) const {
    return view().substr(Pos, Count);
  }
  int compare(std::u16string_view S) const { return view().compare(S); }
  void clear();

  static constexpr size_t npos = std::u16string_view::npos;

  friend bool operator==(const TCSSText& A, const TCSSText& B) { return A.view() == B.view(); }
  friend bool operator==(const TCSSText& A, std::u16string_view B) { return A.view() == B; }
  friend bool operator==(const TCSSText& A, const std::u16string& B) { return A.view() == std::u16string_view(B); }
  friend bool operator==(const TCSSText& A, const char16_t* B) { return A.view() == std::u16string_view(B); }
  friend std::strong_ordering operator<=>(const TCSSText& A, const TCSSText& B) { return A.view() <=> B.view(); }
  friend std::strong_ordering operator<=>(const TCSSText& A, std::u16string_view B) { return A.view() <=> B; }

 private:
  static constexpr uint32_t kRef = 0;
  static constexpr uint32_t kInline = 1;
  static constexpr uint32_t kHeap = 2;
  static constexpr size_t kInlineSize = 4;

  uint32_t Kind() const { return FBits & 3; }
  // The room of a heap text, in code units.
  size_t Capacity() const { return FBits >> 2; }
  void Hold(std::u16string_view S);
  void Release();

  union {
    const char16_t* FPtr;
    char16_t FInline[kInlineSize];
  };
  uint32_t FSize = 0;
  // The kind in the two low bits; above them a heap text's room.
  uint32_t FBits = kRef;
};

inline std::u16string operator+(const std::u16string& A, const TCSSText& B) {
  std::u16string out;
  out.reserve(A.size() + B.size());
  out += A;
  out += B.view();
  return out;
}
inline std::u16string operator+(const TCSSText& A, const std::u16string& B) {
  std::u16string out;
  out.reserve(A.size() + B.size());
  out += A.view();
  out += B;
  return out;
}
inline std::u16string operator+(const char16_t* A, const TCSSText& B) { return std::u16string(A) + B; }
inline std::u16string operator+(const TCSSText& A, const char16_t* B) { return A + std::u16string(B); }

}  // namespace vyk
