// THtSharedTextStyle: a text style held by reference to one immutable record per set of
// values. A long document has tens of thousands of text elements and recorded texts but
// a handful of distinct styles, and each would otherwise carry its own eighty bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vyk/htcanvas/TextRun.h"
#include "vyk/htutils/SharedRecords.h"

namespace vyk {

namespace text_style_layout {

// The fields sit in two stretches without padding (floats, flags and colours up to the
// decoration style; the shadow geometry and the writing fields), then the features: a
// field added to the style must join them, or the comparison below and the hash.
constexpr size_t kFirstStretch = offsetof(THtTextStyle, DecorationStyle) + 1;
constexpr size_t kSecondStart = offsetof(THtTextStyle, ShadowX);
constexpr size_t kSecondStretch = offsetof(THtTextStyle, UnicodeBidi) + 1 - kSecondStart;
static_assert(std::is_standard_layout_v<THtTextStyle>);
static_assert(offsetof(THtTextStyle, WordSpacing) == 0 && offsetof(THtTextStyle, LetterSpacing) == 4 &&
              offsetof(THtTextStyle, Opacity) == 8 && offsetof(THtTextStyle, Overflow) == 12 &&
              offsetof(THtTextStyle, Shadow) == 13 && offsetof(THtTextStyle, RTL) == 14 &&
              offsetof(THtTextStyle, EditorMode) == 15 && offsetof(THtTextStyle, Color) == 16 &&
              offsetof(THtTextStyle, ShadowColor) == 20 && offsetof(THtTextStyle, DecorationColor) == 24 &&
              offsetof(THtTextStyle, DecorationStyle) == 28 && sizeof(TCSSTextDecorationStyle) == 1,
              "the first stretch of THtTextStyle changed");
static_assert(kSecondStart == 32 && offsetof(THtTextStyle, ShadowY) == 36 && offsetof(THtTextStyle, ShadowBlur) == 40 &&
                  offsetof(THtTextStyle, WritingMode) == 44 && offsetof(THtTextStyle, UnicodeBidi) == 45 &&
                  sizeof(TCSSUnicodeBidi) == 1 && offsetof(THtTextStyle, FontFeatures) == 48 &&
                  sizeof(THtTextStyle) == 48 + sizeof(String),
              "the second stretch of THtTextStyle changed");

inline const unsigned char* BytesOf(const THtTextStyle& S) { return reinterpret_cast<const unsigned char*>(&S); }

template <class T>
inline T Load(const unsigned char* P) {
  T v;
  std::memcpy(&v, P, sizeof v);
  return v;
}

static_assert(kFirstStretch == 29 && kSecondStretch == 14, "the loads of the comparison and the hash cover the stretches");

}  // namespace text_style_layout

// Every field holds the same bits (so 0 and -0 differ, and a NaN equals its own copy):
// only styles that draw exactly alike share a record. Bytes compared are fields:
// floats by their bits, flags and enumerations by value.
inline bool HtSameTextStyleBits(const THtTextStyle& A, const THtTextStyle& B) {
  using namespace text_style_layout;
  const unsigned char* a = BytesOf(A);
  const unsigned char* b = BytesOf(B);
  const uint64_t differ = (Load<uint64_t>(a) ^ Load<uint64_t>(b)) | (Load<uint64_t>(a + 8) ^ Load<uint64_t>(b + 8)) |
                          (Load<uint64_t>(a + 16) ^ Load<uint64_t>(b + 16)) |
                          (Load<uint32_t>(a + 24) ^ Load<uint32_t>(b + 24)) | (a[28] ^ b[28]) |
                          (Load<uint64_t>(a + kSecondStart) ^ Load<uint64_t>(b + kSecondStart)) |
                          (Load<uint32_t>(a + kSecondStart + 8) ^ Load<uint32_t>(b + kSecondStart + 8)) |
                          (Load<uint16_t>(a + kSecondStart + 12) ^ Load<uint16_t>(b + kSecondStart + 12));
  return differ == 0 && A.FontFeatures.size() == B.FontFeatures.size() &&
         (A.FontFeatures.empty() || A.FontFeatures == B.FontFeatures);
}

template <class T>
bool HtSameTextStyleBits(const T& A, const T& B) {
  if constexpr (std::is_floating_point_v<T>)
    return std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(A) ==
           std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(B);
  else
    return A == B;
}

class THtSharedTextStyle {
 public:
  // The reset style (every field zero, Opacity 1).
  THtSharedTextStyle() noexcept;
  explicit THtSharedTextStyle(const THtTextStyle& Values);
  THtSharedTextStyle(const THtSharedTextStyle& Other) noexcept : FRecord(Other.FRecord) { Retain(FRecord); }
  THtSharedTextStyle& operator=(const THtSharedTextStyle& Other) noexcept {
    Retain(Other.FRecord);
    Release(FRecord);
    FRecord = Other.FRecord;
    return *this;
  }
  // Takes the record of Values; nothing changes when they are the present values.
  THtSharedTextStyle& operator=(const THtTextStyle& Values) {
    if (!HtSameTextStyleBits(FRecord->Style, Values)) Take(RecordOf(Values));
    return *this;
  }
  ~THtSharedTextStyle() { Release(FRecord); }

  const THtTextStyle& operator*() const { return FRecord->Style; }
  const THtTextStyle* operator->() const { return &FRecord->Style; }
  operator const THtTextStyle&() const { return FRecord->Style; }  // NOLINT(google-explicit-constructor)

  // Writes one field: the record of the new values when Value differs from the present one.
  template <class T>
  void Set(T THtTextStyle::*Field, const std::type_identity_t<T>& Value) {
    if (HtSameTextStyleBits(FRecord->Style.*Field, Value)) return;
    THtTextStyle values = FRecord->Style;
    values.*Field = Value;
    *this = values;
  }

  // Whether the two hold one record (tests).
  bool SharesRecordWith(const THtSharedTextStyle& Other) const { return FRecord == Other.FRecord; }

  // The shared record, reached only through handles and the thread's table.
  struct TRecord : THtSharedRecordHeader {
    THtTextStyle Style;
  };
  // The record of the reset style, never freed.
  static TRecord* ResetRecord();

 private:
  using TTable = THtSharedRecordTable<TRecord>;

  static void Retain(TRecord* R) noexcept { HtRetainShared(R); }
  static void Release(TRecord* R) noexcept { HtReleaseShared(R); }
  static TRecord* Intern(TTable& Table, const THtTextStyle& Values);
  // The record of Values, retained for the caller.
  static TRecord* RecordOf(const THtTextStyle& Values);
  // RecordOf before the thread has a table, or after it went.
  [[gnu::noinline]] static TRecord* FirstRecordOf(const THtTextStyle& Values);
  void Take(TRecord* R) noexcept {
    Release(FRecord);
    FRecord = R;
  }

  TRecord* FRecord;
};

// The records the calling thread has made and that nothing else holds any more go; the
// rest stay shared (tests).
void HtSweepSharedTextStyles();
// The number of records the calling thread's table holds (tests).
size_t HtSharedTextStyleCount();

}  // namespace vyk
