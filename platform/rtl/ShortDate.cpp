#include "platform/rtl/ShortDate.h"

#include <unicode/udat.h>

#include "platform/rtl/LazyLibrary.h"

// The library's exported names carry its version (udat_open_72): the header's own
// renaming gives them.
#define SHORT_DATE_NAME_TEXT(name) #name
#define SHORT_DATE_NAME(name) SHORT_DATE_NAME_TEXT(name)

namespace platform {

namespace {

constinit TLazyLibrary I18n(TESSIVO_ICU_I18N_SONAME);

struct TDateFunctions {
  decltype(&udat_open) Open = nullptr;
  decltype(&udat_format) Format = nullptr;
  decltype(&udat_close) Close = nullptr;
};

const TDateFunctions* DateFunctions() {
  return ResolvedOnce<TDateFunctions>([](TDateFunctions& F) {
    return I18n.Resolve(F.Open, SHORT_DATE_NAME(udat_open)) && I18n.Resolve(F.Format, SHORT_DATE_NAME(udat_format)) &&
           I18n.Resolve(F.Close, SHORT_DATE_NAME(udat_close));
  });
}

}  // namespace

std::optional<std::u16string> ShortDateText(int64_t UnixMillis) {
  const TDateFunctions* f = DateFunctions();
  if (!f) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // No locale and no zone: the process's defaults.
  UDateFormat* format = f->Open(UDAT_NONE, UDAT_SHORT, nullptr, nullptr, -1, nullptr, -1, &status);
  if (U_FAILURE(status) || !format) return std::nullopt;
  UChar buffer[64];
  status = U_ZERO_ERROR;
  const int32_t length = f->Format(format, UDate(UnixMillis), buffer, 64, nullptr, &status);
  f->Close(format);
  if (U_FAILURE(status) || length <= 0 || length > 64) return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), size_t(length));
}

}  // namespace platform
