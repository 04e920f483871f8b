// The library's font hooks, filled with the script font ladder: generic and missing
// families resolve to installed stand-ins, characters a font lacks get the families of
// their script, Chinese ideographs the families of their locale.
#pragma once

#include <span>
#include <string_view>

#include "tarnel/ScriptFontLadder.h"

namespace tarnel {

// Times New Roman and Tahoma first for Arabic and Hebrew, then the character's ladder,
// then Families, then Segoe UI for a currency sign; each name once, never Arial
// Unicode MS.
TFamilyList CodePointFallbackList(uint32_t CodePoint, std::span<const String> Families);
// The Chinese families for a Han character in a "zh-" locale; none otherwise.
TFamilyList ChineseFamilies(uint32_t CodePoint, std::u16string_view Locale);

// Start-up: sets the six hooks, in the library's order, and the font-name hook. They stay set for the process.
void InitializeScriptFontLadderVyk();

}  // namespace tarnel
