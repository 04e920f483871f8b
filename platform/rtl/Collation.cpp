#include "platform/rtl/Collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/rtl/LazyLibrary.h"

// The library's exported names carry its version (ucol_open_72): the header's own
// renaming gives them.
#define COLLATION_NAME_TEXT(name) #name
#define COLLATION_NAME(name) COLLATION_NAME_TEXT(name)

namespace platform {

namespace {

constinit TLazyLibrary I18n(TESSIVO_ICU_I18N_SONAME);

struct TCollationFunctions {
  decltype(&ucol_open) Open = I18n.Function<decltype(ucol_open)>(COLLATION_NAME(ucol_open));
  decltype(&ucol_setStrength) SetStrength = I18n.Function<decltype(ucol_setStrength)>(COLLATION_NAME(ucol_setStrength));
  decltype(&ucol_strcoll) Compare = I18n.Function<decltype(ucol_strcoll)>(COLLATION_NAME(ucol_strcoll));
  decltype(&ucol_close) Close = I18n.Function<decltype(ucol_close)>(COLLATION_NAME(ucol_close));
  bool Complete() const { return Open && SetStrength && Compare && Close; }
};

// One collator per strength, opened on first use and only read afterwards (a collator
// that is not changed may be shared between threads).
struct TCollators {
  TCollationFunctions F;
  UCollator* WithCase = nullptr;
  UCollator* WithoutCase = nullptr;

  TCollators() {
    if (!F.Complete()) return;
    UErrorCode status = U_ZERO_ERROR;
    WithCase = F.Open("en", &status);
    if (U_FAILURE(status)) WithCase = nullptr;
    status = U_ZERO_ERROR;
    WithoutCase = F.Open("en", &status);
    if (U_FAILURE(status)) {
      WithoutCase = nullptr;
    } else {
      // Secondary strength: accents count, letter case does not.
      F.SetStrength(WithoutCase, UCOL_SECONDARY);
    }
  }
  ~TCollators() {
    if (WithCase) F.Close(WithCase);
    if (WithoutCase) F.Close(WithoutCase);
  }
};

const TCollators& Collators() {
  static const TCollators collators;
  return collators;
}

// Set when the library was asked for and could not be had: the callers' own order then
// serves every comparison alike.
std::atomic<bool> CollatorsMissing{false};

// The English order of the printable ASCII characters: each has one weight of its own
// (a letter shares it with its other case), and none is ignored.
constexpr std::u16string_view kAsciiOrder =
    u" _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";

struct TAsciiWeights {
  uint8_t Weight[128] = {};
  constexpr TAsciiWeights() {
    uint8_t w = 0;
    for (size_t i = 0; i < kAsciiOrder.size(); ++i) {
      const char16_t c = kAsciiOrder[i];
      // An upper-case letter opens its pair; its lower case takes the same weight.
      if (!(c >= u'a' && c <= u'z')) ++w;
      Weight[c] = w;
    }
  }
};
constexpr TAsciiWeights kAscii;

bool PrintableAscii(std::u16string_view S) {
  for (char16_t c : S)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

bool Upper(char16_t C) { return C >= u'A' && C <= u'Z'; }

// The collator's answer for two printable ASCII strings, without the collator: the
// characters' weights first over the whole strings (the shorter string first when one
// is the start of the other), then letter case, lower before upper, from the left.
int CollateAscii(std::u16string_view A, std::u16string_view B, bool CaseSensitive) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t a = kAscii.Weight[A[i]], b = kAscii.Weight[B[i]];
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  if (!CaseSensitive) return 0;
  for (size_t i = 0; i < n; ++i)
    if (Upper(A[i]) != Upper(B[i])) return Upper(A[i]) ? 1 : -1;
  return 0;
}

}  // namespace

std::optional<int> CollateEnglish(std::u16string_view A, std::u16string_view B, bool CaseSensitive) {
  // Names of plain ASCII (pictures' file names and addresses) are ordered here as the
  // collator orders them, so a conversion that compares nothing else never loads it.
  if (!CollatorsMissing.load(std::memory_order_relaxed) && PrintableAscii(A) && PrintableAscii(B))
    return CollateAscii(A, B, CaseSensitive);
  const TCollators& c = Collators();
  UCollator* coll = CaseSensitive ? c.WithCase : c.WithoutCase;
  if (!coll) {
    CollatorsMissing.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  switch (c.F.Compare(coll, reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                      reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()))) {
    case UCOL_LESS:
      return -1;
    case UCOL_GREATER:
      return 1;
    default:
      return 0;
  }
}

}  // namespace platform
