// Small routines every office reader shares: a byte range decoded in a Windows code
// page, Word story text cleaned of field instructions and control characters, and the
// OfficeArt property readers of pictures and text boxes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/officeart/OfficeArtRecord.h"

namespace vyk {

using platform::String;

using TStoryIntArr = std::vector<int32_t>;

// Length bytes of Data from First (-1: to the end) in that Windows code page; empty for
// an empty range or a code page the platform does not know; bad bytes give U+FFFD.
String DecodeCodePage(std::span<const uint8_t> Data, int32_t CodePage, int32_t First, int32_t Length);

// TAB, LF and CR; VT in cell mode; the auto-numbered footnote reference (2) outside it.
bool IsKeptControl(char16_t C, bool CellMode);
// The text without field instructions and dropped control characters. In cell mode a
// cell mark (7) between texts becomes a blank, two or more a CR; outside it a vertical
// tab becomes a line feed. Map, when given, receives the source index of every result
// character.
String StripWordFieldCodes(const String& Source, bool CellMode, TStoryIntArr* Map = nullptr);

// The property's 16.16 value, 0 when absent.
double OfficeArtFixedProperty(const TOfficeArtProperties& Properties, uint16_t Id);
// lineColor as opaque ARGB, 0 when absent.
uint32_t OfficeArtLineColor(const TOfficeArtProperties& Properties);
// "solid" when a lineStyle is given, else empty.
String OfficeArtLineStyleName(const TOfficeArtProperties& Properties);

}  // namespace vyk
