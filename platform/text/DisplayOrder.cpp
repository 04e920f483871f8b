#include "platform/text/DisplayOrder.h"

#include <unicode/ubidi.h>

namespace platform::text {

namespace {

// Below the Hebrew block nothing reorders.
bool NeedsBidi(std::u16string_view Text) {
  for (char16_t c : Text)
    if (c >= 0x0590) return true;
  return false;
}

}  // namespace

std::vector<TDisplayRun> DisplayRuns(std::u16string_view Text, bool RTL) {
  const int32_t length = static_cast<int32_t>(Text.size());
  if (!RTL && !NeedsBidi(Text)) return {{0, length, false}};
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(length, 0, &status);
  std::vector<TDisplayRun> runs;
  if (U_SUCCESS(status))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(Text.data()), length, RTL ? 1 : 0, nullptr, &status);
  const int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    int32_t start = 0, runLength = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi, i, &start, &runLength);
    runs.push_back({start, runLength, direction == UBIDI_RTL});
  }
  if (bidi) ubidi_close(bidi);
  if (U_FAILURE(status) || runs.empty()) return {{0, length, RTL}};
  return runs;
}

}  // namespace platform::text
