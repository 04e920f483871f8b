// The font hooks: process-wide routines through which the canvas asks the PDF export
// engine's script font ladder about installed families and substitutes. They are
// empty until the ladder's start-up fills them, and only read afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// An installed family for a generic family kind (4 cursive, 5 fantasy, ...), or an
// empty Result when it has none.
using THtGenericFamilyStandInProc = void (*)(String& Result, std::u16string_view Family, int32_t GenericKind,
                                             int32_t Mode, void* Extra, int32_t Limit);
// A substitute for a list of families (Names up to index Last) in mode 0, 1 or 2,
// or empty.
using THtFamilyStandInProc = String (*)(std::span<const String> Names, int32_t Last, int32_t Mode);
// Whether a family is installed; false for an empty name.
using THtFamilyKnownProc = bool (*)(std::u16string_view Family);
// A face for a character in a language, or empty.
using THtLocaleFamilyFaceProc = String (*)(char32_t Character, std::u16string_view Locale);
// The families to prefer, in order, for an ideograph in a locale; possibly none.
using THtLocaleFamiliesProc = std::vector<String> (*)(char32_t Character, std::u16string_view Locale);

// The families to try for a character the given families lack.
using THtCodePointFallbackProc = std::vector<String> (*)(char32_t Character, std::span<const String> Families);
// The East Asian locale of a text ("ja-jp", "ko-kr", "zh-cn", "zh-tw"), empty for none;
// Locale and CodePage break a tie between simplified and traditional Chinese.
using THtCJKLocaleProc = String (*)(std::u16string_view Text, std::u16string_view Locale, uint32_t CodePage);
// A substitute family for a document's font: family kind 0..7 (1 roman, 2 swiss, 3
// modern, 4 script, 5 decorative), pitch 0..3, the ten PANOSE bytes or null, the
// charset; Substitute stays empty when nothing fits.
using THtFontNameProc = void (*)(String& Substitute, std::u16string_view FontName, int32_t FamilyKind, int32_t Pitch,
                                 const uint8_t* Panose, int32_t Charset);

extern THtGenericFamilyStandInProc HtGenericFamilyStandIn;
extern THtFamilyStandInProc HtFamilyStandIn;
extern THtFamilyKnownProc HtFamilyKnown;
extern THtLocaleFamilyFaceProc HtLocaleFamilyFace;
extern THtLocaleFamiliesProc HtLocaleFamiliesHook;
extern THtCodePointFallbackProc HtCodePointFallbackHook;
extern THtCJKLocaleProc HtCJKLocaleHook;
// Null: the readers propose no substitutes.
extern THtFontNameProc FontNameHook;

// The element style asks before it calls HtFamilyStandIn.
inline bool FamilyStandInEnabled() { return HtFamilyStandIn != nullptr; }
// Style words are stripped from family names only while HtFamilyKnown is set.
inline bool StyleSuffixEnabled() { return HtFamilyKnown != nullptr; }

}  // namespace vyk
