// Helpers of the geometry engine's tests.
#pragma once

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/Shape.h"

namespace tests::drawing {

// Renders a custom geometry holding Inner at 100 by 50: "rendered", or the message of
// the damage it was refused for.
inline std::string RenderedOrRefused(const platform::String& Inner) {
  vyk::TOOShape shape(u"<a:custGeom>" + Inner + u"</a:custGeom>", u"a:");
  platform::String svg;
  int32_t images = 0;
  try {
    shape.AsSVG(svg, {0, 0, 100, 50}, u"", u"", u"1px", images, {}, u"", u"", 0);
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return e.what();
  }
  return "rendered";
}

}  // namespace tests::drawing
