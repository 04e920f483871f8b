#include "vyk/htcanvas/TextRun.h"

#include <algorithm>
#include <memory>

namespace vyk {

namespace {

// Reset at start-up, released at shut-down.
std::unique_ptr<THtTextStyle>& DefaultStyleSlot() {
  static std::unique_ptr<THtTextStyle> style;
  return style;
}

}  // namespace

constinit const THtTextRunClassOf<THtTextRun> THtTextRun::ClassInfo{"THtTextRun", nullptr};
// A long document splits into ninety thousand runs, each one heap object.
static_assert(sizeof(void*) != 8 || sizeof(THtTextRun) <= 24, "THtTextRun outgrew its 24 bytes");

const THtTextStyle& HtDefaultTextStyle() {
  // Outside start-up and shut-down a fresh reset record serves.
  static const THtTextStyle reset;
  const auto& slot = DefaultStyleSlot();
  return slot ? *slot : reset;
}

void ResetDefaultTextStyle() {
  auto& slot = DefaultStyleSlot();
  if (!slot) slot = std::make_unique<THtTextStyle>();
  slot->Reset();
}

void FinalizeDefaultTextStyle() { DefaultStyleSlot().reset(); }

std::u16string_view HtTextRange(const String& s, int32_t AFirstChar, int32_t ALength) {
  const int64_t first = std::max<int64_t>(AFirstChar, 1) - 1;
  if (first >= static_cast<int64_t>(s.size())) return {};
  const int64_t available = static_cast<int64_t>(s.size()) - first;
  const int64_t count = ALength < 0 ? available : std::min<int64_t>(ALength, available);
  return std::u16string_view(s).substr(static_cast<size_t>(first), static_cast<size_t>(count));
}

bool SinglesAllZero(std::span<const float> Values, int32_t First, int32_t Count) {
  const int64_t from = std::max<int64_t>(First, 0);
  const int64_t to = std::min<int64_t>(int64_t{First} + Count - 1, static_cast<int64_t>(Values.size()) - 1);
  for (int64_t i = from; i <= to; ++i)
    if (Values[static_cast<size_t>(i)] != 0) return false;
  return true;
}

}  // namespace vyk
