// A Macintosh PICT picture drawn as HTML for the readers that carry such pictures inside
// their own drawings; a picture that does not convert gives nothing rather than an error.
#pragma once

#include <cstdint>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

// The picture drawn into Rect; TextOnly leaves every drawing out but text. Empty on any
// error of the picture.
String PictBytesToHtmlSafe(std::span<const uint8_t> Bytes, const TRect& Rect, bool TextOnly);

}  // namespace vyk
