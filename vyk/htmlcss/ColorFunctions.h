// Reading CSS colours from tokens: hash colours, names and system colours, the legacy
// rgb()/rgba() forms and the colour functions hsl(), hwb(), lab(), lch(), oklab(), oklch(),
// color(), color-mix() and light-dark(). The readers are TCSSTokenSequence's colour
// methods (declared with the sequence); this header holds what they share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/ColorSpace.h"

namespace vyk {

// Colours nested deeper than this in color-mix() and light-dark() are refused.
constexpr int32_t kMaxColorNesting = 8;

enum TCSSColorArgKind : uint8_t { cakNone, cakNumber, cakPercentage, cakAngle };

struct TCSSColorArg {
  TCSSColorArgKind Kind = cakNone;
  // A number as written, a percentage's number, an angle in degrees.
  double Value = 0;
};

// The arguments of one colour function.
struct TCSSColorArgs {
  std::array<TCSSColorArg, 5> Items{};
  int32_t Count = 0;
  int32_t Commas = 0;
  // Components before the first "/", -1 without one.
  int32_t BeforeSlash = -1;
  // color(): the space keyword as written.
  platform::String SpaceName;
};

// shorter, longer, increasing, decreasing (any case).
bool HueMethodFromName(std::u16string_view Name, TCSSHueMethod& Method);

// Rounds half to even and clips to 0..255 (NaN and values not above 0 give 0).
uint32_t ClampByte(float X);

}  // namespace vyk
