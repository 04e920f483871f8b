/*
 * Runs the PICT converter and turns any standard exception into an empty string, so a broken
 * picture costs its caller only that picture.
 */
#include "vyk/htoffice/PictHtml.h"

#include <exception>

#include "vyk/htoffice/pict/PictImage.h"

namespace vyk {

String PictBytesToHtmlSafe(std::span<const uint8_t> Bytes, const TRect& Rect, bool TextOnly,
                           const TPictPixelMapNamer& Namer) {
  try {
    return TPictImage::PictToHTML(Bytes, HtRectToRectF(Rect), String(), TextOnly, Namer);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace vyk
