// Fuzz entry of the Variant's text conversions: any text, held as UTF-16, 8-bit or
// automation text, converts to each kind or fails with the Variant's own error, and what
// converts writes back to a text that reads as the same value. Header-only, shared by
// the libFuzzer target and the test that replays the corpus.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Variant.h"

namespace fuzz {

namespace detail {

// Texts longer than this only repeat what shorter ones reach.
inline constexpr size_t kMaxVariantText = 512;

template <class F>
bool Converts(F&& Convert) {
  try {
    Convert();
    return true;
  } catch (const platform::EVariantError&) {
    return false;
  }
}

inline std::string CheckVariantText(const platform::Variant& V) {
  using namespace platform;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  double d = 0, date = 0;
  int64_t cur = 0;
  bool b = false;
  try {
    const bool hasInt = Converts([&] { i64 = VarToInt64(V); });
    const bool hasInt32 = Converts([&] { i32 = VarToInteger(V); });
    if (hasInt != hasInt32) return "Integer and Int64 disagree on whether the text is a number";
    if (hasInt && i32 != static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(i64))))
      return "Integer is not the low bits of Int64";
    if (hasInt && VarToInt64(Variant(VarToString(Variant(i64)))) != i64) return "Int64 does not read back";
    const bool hasUInt = Converts([&] { u64 = VarToUInt64(V); });
    if (hasUInt && VarToUInt64(Variant(VarToString(Variant::FromUInt64(u64)))) != u64)
      return "UInt64 does not read back";
    if (Converts([&] { d = VarToDouble(V); }) && std::isfinite(d)) {
      const double back = VarToDouble(Variant(FloatToText(d)));
      if (std::fabs(back - d) > std::fabs(d) * 1e-14) return "Double does not read back to 15 digits";
    }
    if (Converts([&] { cur = VarToCurrency(V); }) && VarToCurrency(Variant(CurrencyToText(cur))) != cur)
      return "Currency does not read back";
    if (Converts([&] { date = VarToDate(V); })) {
      if (!(date >= kMinVarDate && date < kMaxVarDate)) return "Date outside the range";
      const double back = VarToDate(Variant(DateToText(date)));
      if (std::fabs(back - date) > 1.0 / 86400) return "Date does not read back to the second";
    }
    if (Converts([&] { b = VarToBoolean(V); }) && VarToBoolean(Variant(VarToString(Variant(b)))) != b)
      return "Boolean does not read back";
    const TVarType kinds[] = {varSmallint, varInteger,  varSingle,  varDouble, varCurrency, varDate,
                              varBoolean,  varShortInt, varByte,    varWord,   varLongWord, varInt64,
                              varUInt64,   varString,   varUString, varOleStr};
    for (TVarType k : kinds) {
      Variant as;
      if (Converts([&] { as = VarAsType(V, k); }) && as.VType() != k) return "VarAsType gave another kind";
    }
    if (VarToString(V).size() > kMaxVariantText * 2) return "text grew";
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return {};
}

}  // namespace detail

// Answers the first broken rule, empty when none. The first byte chooses how the rest
// is held: as UTF-16, as 8-bit text of the system code page, or as automation text.
inline std::string VariantTextForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace platform;
  const uint8_t kind = Size > 0 ? Data[0] % 3 : 0;
  const uint8_t* body = Size > 0 ? Data + 1 : Data;
  size_t bodySize = Size > 0 ? Size - 1 : 0;
  if (bodySize > detail::kMaxVariantText) bodySize = detail::kMaxVariantText;
  Variant v;
  if (kind == 1) {
    v = Variant::FromAnsi(std::string_view(reinterpret_cast<const char*>(body), bodySize));
  } else {
    const String text = BaseFuzzText(body, bodySize);
    v = kind == 0 ? Variant(text) : Variant::FromOleStr(text);
  }
  return detail::CheckVariantText(v);
}

}  // namespace fuzz
