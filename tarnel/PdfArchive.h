// What makes a document a PDF/A file (ISO 19005): the output intent with its embedded
// colour profile, mark information, a structure tree root and the XMP packet that
// repeats the document information.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tarnel/PdfTypes.h"

namespace tarnel {

class TPdfInfo;

// The sRGB ICC profile the output intent embeds.
std::span<const uint8_t> PdfOutputProfile();
// XML text from UTF-16: U+0000 dropped; other controls but tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF become a space; then "&", "<" and ">" are
// escaped, in that order; UTF-8 out.
std::string XmpEscape(std::u16string_view Text);
// The one-line XMP packet for the information and level.
std::string XmpPacket(const TPdfInfo& Info, TPdfALevel Level);

}  // namespace tarnel
