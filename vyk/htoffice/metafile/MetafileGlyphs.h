// What metafile text needs besides the records: characters recovered from glyph
// indices through a process-wide cache of glyph maps, the font-substitute list of the
// registry, right-to-left runs turned back into reading order, and the code pages of
// font charsets. The module's start-up creates the cache's lock and the built-in
// substitutes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The cache holds this many glyph maps, replaced round robin.
inline constexpr int32_t kGlyphMapCacheSize = 8;
// A picture builds at most this many glyph maps; text in further fonts is dropped,
// so that a picture cycling through many fonts cannot keep the converter busy.
inline constexpr int32_t kMaxGlyphMapsPerPicture = 16;

// The registry key of the font substitutes (values "Face" or "Face,charset").
inline constexpr std::u16string_view kFontSubstitutesKey =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";

// The characters of Glyphs in the font (Face, Weight, Italic, Charset); glyphs without
// a character are dropped. Empty when the face is empty, the font cannot be matched or
// the module is not started. BuildBudget, when given, is the number of maps the caller
// may still have built; a map that is not cached then costs one, and none is built at 0.
String GlyphsToText(std::u16string_view Face, int32_t Weight, bool Italic, uint8_t Charset,
                    std::span<const uint16_t> Glyphs, int32_t* BuildBudget = nullptr);
// The glyph-to-character map of the installed font that answers to Face; false (and
// an empty map) when no font answers to it.
bool BuildGlyphCharMap(std::u16string_view Face, int32_t Weight, bool Italic, uint8_t Charset,
                       std::vector<char16_t>& Map);
// The substitute list names Face, or Face with the charset.
bool IsFontSubstitute(std::u16string_view Face, int32_t Charset);
// 2 for private-use characters, 1 for compatibility and presentation forms, 0 else: a
// glyph maps to its character of the lowest rank.
int32_t GlyphCharRank(char16_t Ch);
// Display-order text with right-to-left runs put back into reading order.
String VisualOrderRtl(std::u16string_view Text);
// Characters that may stand between the digits of one number.
bool IsNumberSeparator(char16_t Ch);
// The code page of a font charset; 0 for the system's ANSI code page.
int32_t CharsetToCodePage(int32_t Charset);
// Bytes of a WMF string in the charset's code page (the symbol charset byte for byte).
String DecodeCharsetText(std::span<const uint8_t> Bytes, int32_t Charset);

// The keys of the cached glyph maps in cache order (for tests).
std::vector<String> GlyphMapCacheKeys();

// The module's start-up: the glyph-map cache's lock, the default font substitutes,
// and the metafile loader of the canvases' pictures (HtLoadMetafile).
void InitializeMetafiles();
void FinalizeMetafiles();

}  // namespace vyk
