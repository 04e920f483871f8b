// Colour names (CSS named colours and system colour names) and the colour text
// parser. Colours are 32-bit ARGB; "transparent" is 0x00FFFFFF and "none" 0x1FFFFFFF.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"

namespace vyk {

struct TColorPair {
  std::u16string_view Name;
  uint32_t Value;  // 0xRRGGBB, or a system colour index
};

constexpr int32_t HtColorNameCount = 148;
constexpr int32_t HtSystemColorNameCount = 42;
// CSS Color 4 named colours, lower case (generated).
extern const TColorPair HtColorNames[HtColorNameCount];
// System colour names with their system colour index, sorted by name.
extern const TColorPair HtSystemColorNames[HtSystemColorNameCount];

// Lower-cased name to its HtColorNames row; built by the markup module's start-up.
extern THtPointerDictionary* HtColorDictionary;

constexpr uint32_t HtColorTransparent = 0x00FFFFFF;
constexpr uint32_t HtColorNone = 0x1FFFFFFF;
// CSS's currentColor as read from a value: the element's color, put in where the colour
// is used. Transparent, so that a place that does not put it in draws nothing.
constexpr uint32_t HtColorCurrent = 0x00000002;

// A system colour index to an ARGB colour.
using TThemeColorProc = uint32_t (*)(int32_t Index);
extern TThemeColorProc HtThemeColorHook;
// The built-in palette of system colours (the usual desktop defaults), opaque.
uint32_t HtDefaultThemeColor(int32_t Index);

// Opaque colour of a named colour (ASCII case ignored), 0 when not a name.
uint32_t HtNamedColor(std::u16string_view Text);
// HtThemeColorHook of a system colour name (ASCII case ignored), 0 when not a name.
uint32_t HtSystemColorByName(std::u16string_view Text);
// Colour text to ARGB: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", rgba(), names, bare
// hexadecimal. 1 for malformed hexadecimal forms.
uint32_t HtParseColor(std::u16string_view Text);
uint32_t HtParseColorEx(std::u16string_view Text, bool& FromSystemColor);
uint32_t HtParseRGBA(std::u16string_view Text);

platform::String HtColorToHex6(uint32_t Color);
platform::String HtColorToHTML(uint32_t Color);
// Exchanges the red and blue bytes and clears the alpha byte.
constexpr uint32_t HtSwapRB(uint32_t Color) {
  return ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

void HtCreateColorTables();
void HtFreeColorTables();

}  // namespace vyk
