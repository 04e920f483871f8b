// THtCMap: character codes to values through a list of code ranges (PDF CMaps and
// ToUnicode maps, font encodings, CID maps of embedded fonts), with a direct table for
// the lowest 256 codes and a binary search over the ranges for the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

// A record's name or ligature: most records have neither, so an empty one is a null
// pointer and a record stays small (a map of a few thousand ranges is held per font).
// It reads as the String it holds.
class THtCMapText {
 public:
  THtCMapText() = default;
  THtCMapText(const String& Text) { Set(Text); }
  THtCMapText(String&& Text) { Set(std::move(Text)); }
  THtCMapText(const char16_t* Text) { Set(String(Text)); }
  THtCMapText(const THtCMapText& Other) { *this = Other; }
  THtCMapText(THtCMapText&&) noexcept = default;
  THtCMapText& operator=(const THtCMapText& Other) {
    if (this != &Other) FText = Other.FText ? std::make_unique<String>(*Other.FText) : nullptr;
    return *this;
  }
  THtCMapText& operator=(THtCMapText&&) noexcept = default;
  THtCMapText& operator=(const String& Text) {
    Set(Text);
    return *this;
  }
  THtCMapText& operator=(String&& Text) {
    Set(std::move(Text));
    return *this;
  }
  THtCMapText& operator=(const char16_t* Text) {
    Set(String(Text));
    return *this;
  }

  const String& str() const { return FText ? *FText : Empty(); }
  operator const String&() const { return str(); }
  operator std::u16string_view() const { return str(); }
  bool empty() const { return !FText; }
  size_t size() const { return str().size(); }
  size_t length() const { return str().size(); }
  const char16_t* data() const { return str().data(); }
  const char16_t* c_str() const { return str().c_str(); }
  char16_t operator[](size_t Index) const { return str()[Index]; }
  String::const_iterator begin() const { return str().begin(); }
  String::const_iterator end() const { return str().end(); }

  friend bool operator==(const THtCMapText& A, const THtCMapText& B) { return A.str() == B.str(); }
  friend bool operator==(const THtCMapText& A, const String& B) { return A.str() == B; }
  friend bool operator==(const THtCMapText& A, std::u16string_view B) { return std::u16string_view(A.str()) == B; }
  friend bool operator==(const THtCMapText& A, const char16_t* B) { return A.str() == B; }

 private:
  static const String& Empty() {
    static const String empty;
    return empty;
  }
  template <class S>
  void Set(S&& Text) {
    if (Text.empty())
      FText.reset();
    else
      FText = std::make_unique<String>(std::forward<S>(Text));
  }

  std::unique_ptr<String> FText;
};

struct THtCMapRec {
  uint32_t CStart = 0;
  // Inclusive.
  uint32_t CEnd = 0;
  // The value of CStart: code c maps to c + CBase - CStart.
  uint32_t CBase = 0;
  THtCMapText Name;
  // When not empty the code maps to this text instead of a value.
  THtCMapText Ligature;
};
using PCMAPRec = THtCMapRec*;
using THtCMAPRecs = std::vector<THtCMapRec>;

// The check of a whole map (Unambiguous, UnambiguousNames) visits at most this many
// codes; a bigger map is not trusted.
inline constexpr int64_t HtCMapMaxCheckedCodes = int64_t{1} << 24;

class THtCMap : public TObject {
 public:
  // Empty, one byte per code.
  THtCMap() = default;

  // --- building ---
  // Appends; the list may be out of order until Sort.
  void AddRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, const String& ALigature = {},
              const String& AName = {});
  // Inserts before the first range whose CEnd >= AStartChar, keeping the list ordered;
  // a direct table built by Sort is brought up to date. The record stays valid until
  // the list changes again.
  PCMAPRec InsertRec(uint32_t AStartChar, uint32_t AEndChar, int32_t ACIDBase, const String& ALigature,
                     const String& AName);
  // By CStart, then rebuilds the direct table.
  void Sort();
  void Clear();
  // The ranges of ASource with CStart <= LastChar (0xFFFF for 0) and its IsIdentity;
  // not the direct table, CIDShift or CodeSpaceBytes.
  void Assign(const THtCMap& ASource, int32_t LastChar);

  // --- lookup ---
  const THtCMapRec* Find(uint32_t C) const;
  PCMAPRec Find(uint32_t C) { return const_cast<PCMAPRec>(std::as_const(*this).Find(C)); }
  // The value of c; c itself (IsIdentity) or 0 when no range covers it.
  uint32_t Decode(uint32_t c) const;
  // One code per byte.
  String DecodeANSIBytes(const THtBytes& B);
  // Big-endian two-byte codes; an odd last byte is a one-byte code.
  String DecodeBytes(const THtBytes& B);
  // The first range, in list order, with exactly this ligature (name).
  bool FindLigature(const String& Liga, int32_t& Index) const;
  bool FindName(const String& Name, int32_t& Index) const;

  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  // Codes covered, summed over the ranges (64-bit: hostile ranges may cover all codes
  // many times).
  int64_t CIDCount() const;
  // The smallest CBase, at most 0xFFFF.
  uint32_t BaseMin() const;
  bool HasSupplementaryPlane() const;
  // No value below 0x100000 comes from two codes (space, tilde and bullet may).
  bool Unambiguous(int32_t LastChar) const;
  // No value below 0x100000 gets two different names.
  bool UnambiguousNames() const;

  const THtCMAPRecs& List() const { return FList; }
  // For readers that build or merge ranges in bulk; Sort afterwards.
  THtCMAPRecs& Records() { return FList; }
  uint32_t MapLow() const { return FMapLow; }
  uint32_t MapHi() const { return FMapHi; }

  bool IsIdentity = false;
  int32_t CIDShift = 0;
  int32_t CodeSpaceBytes = 1;

 private:
  void BuildDirectTable();
  void AddDecoded(String& Out, uint32_t C);

  THtCMAPRecs FList;
  int32_t FMap[256] = {};
  uint32_t FMapLow = 0;
  uint32_t FMapHi = 0;
};

}  // namespace vyk
