#include "platform/rtl/Collation.h"

#include <unicode/ucol.h>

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

}  // namespace

std::optional<int> CollateEnglish(std::u16string_view A, std::u16string_view B, bool CaseSensitive) {
  const TCollators& c = Collators();
  UCollator* coll = CaseSensitive ? c.WithCase : c.WithoutCase;
  if (!coll) return std::nullopt;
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
