#include "vyk/htoffice/OfficeUnits.h"

#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr double kEmuPerPx = 9525;

}  // namespace

int32_t TwipsToPx(int32_t Twips) { return static_cast<int32_t>(HtRoundHalfEven(Twips / 15.0)); }

int32_t EmuToPx(int64_t Emu) { return static_cast<int32_t>(HtRoundHalfEven(static_cast<double>(Emu) / kEmuPerPx)); }

float EmuToPxF(double Emu) { return static_cast<float>(Emu / kEmuPerPx); }

platform::String ZipPathFileName(std::u16string_view Path) {
  const size_t slash = Path.rfind(u'/');
  return platform::String(slash == std::u16string_view::npos ? Path : Path.substr(slash + 1));
}

}  // namespace vyk
