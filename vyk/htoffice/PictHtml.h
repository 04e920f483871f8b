// A Macintosh PICT picture drawn as HTML for the readers that carry such pictures inside
// their own drawings; a picture that does not convert gives nothing rather than an error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class THtBitmapData;

// Names an opaque pixel map of a picture for a document that serves its pictures by
// name: given the map's ordinal within the picture and its pixels (which it may take),
// the URL the image element links, written as it is (escaped for an attribute). An
// empty URL writes the map inline as PNG.
using TPictPixelMapNamer = std::function<String(size_t Ordinal, std::unique_ptr<THtBitmapData>& Pixels)>;

// The picture drawn into Rect; TextOnly leaves every drawing out but text. Empty on any
// error of the picture.
String PictBytesToHtmlSafe(std::span<const uint8_t> Bytes, const TRect& Rect, bool TextOnly,
                           const TPictPixelMapNamer& Namer = nullptr);

}  // namespace vyk
