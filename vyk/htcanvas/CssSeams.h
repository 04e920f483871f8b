// The style engine's values that pages and canvases carry. Declared here until the
// style engine declares them itself; then this header includes that one instead.
#pragma once

#include <cstdint>

namespace vyk {

enum TCSSOrientation : uint8_t {
  coPortrait,
  coLandscape,
  coDefault,
};

enum TCSSTextOverflow : uint8_t { toClip, toEllipsis };
enum TCSSTextDecorationStyle : uint8_t { tsSolid, tsDouble, tsDotted, tsDashed, tsWavy };
enum TCSSWritingMode : uint8_t { wmHorizontalTB, wmVerticalRL, wmVerticalLR, wmSidewaysRL, wmSidewaysLR };
enum TCSSUnicodeBidi : uint8_t { ubNormal, ubEmbed, ubIsolate, ubBidiOverride, ubIsolateOverride, ubPlainText };
enum THAlign : uint8_t { thInherit, thStart, thEnd, thLeft, thRight, thCenter, thJustify, thXCenter };

}  // namespace vyk
