#include "platform/text/DisplayOrder.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>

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

bool BidiLevels(std::u16string_view Text, bool RTL, std::vector<uint8_t>& Levels) {
  const int32_t length = static_cast<int32_t>(Text.size());
  Levels.assign(Text.size(), RTL ? 1 : 0);
  if (length == 0) return true;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(length, 0, &status);
  if (U_SUCCESS(status))
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(Text.data()), length, RTL ? 1 : 0, nullptr, &status);
  const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_SUCCESS(status) && levels) std::copy(levels, levels + length, Levels.begin());
  if (bidi) ubidi_close(bidi);
  return U_SUCCESS(status) && levels;
}

std::vector<int32_t> VisualOrder(std::span<const uint8_t> RunLevels) {
  std::vector<int32_t> order(RunLevels.size());
  if (RunLevels.empty()) return order;
  for (uint8_t level : RunLevels)
    if (level > UBIDI_MAX_EXPLICIT_LEVEL + 1) return {};
  ubidi_reorderVisual(RunLevels.data(), static_cast<int32_t>(RunLevels.size()), order.data());
  return order;
}

bool IsNonSpacingMark(char32_t C) { return u_charType(static_cast<UChar32>(C)) == U_NON_SPACING_MARK; }

bool IsRightToLeftType(char32_t C) {
  const UCharDirection d = u_charDirection(static_cast<UChar32>(C));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_ARABIC_NUMBER;
}

}  // namespace platform::text
