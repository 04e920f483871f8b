// XML text escaping for the writers of THtXMLNode (the writers themselves are
// members of the node, in XMLOutput.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// In the escape table (code units below 256: what escaping adds), a code unit
// that is dropped.
inline constexpr uint8_t kHtXMLDropped = 255;

// The declaration UTF8Code and UTF8FormattedCode put first on request.
inline constexpr std::string_view HtXMLUTF8Header = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// What escaping S adds, or -1 when S holds something that is dropped (escaping is
// then needed although the added count is unknown).
int32_t HtXMLEncodeLength(std::u16string_view S);
// S escaped for XML text: & < > " and U+00A0 as references, characters beyond the
// BMP as "&#x" and six hex digits, controls other than tab, LF and CR, U+FFFE and
// U+FFFF dropped. ExtraLen: what HtXMLEncodeLength answered, or -1 to measure here.
String HtEncodeXML(const String& S, int32_t ExtraLen = -1);

}  // namespace vyk
