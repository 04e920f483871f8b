// What a floating shape or text box of a Word document reads of the output around its
// anchor and of its shape to be placed: whether it starts a table cell, the indents and
// the kind of box it stands in, its wrap distances, and the CSS of a float.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class THtNode;
class TOfficeArtShape;

// The node stands first in a table cell: no block before it on the way up to the cell.
bool IsAtCellStart(const THtNode* Node);
// A rectangle above its anchor at the start of a cell moves down to top 0, keeping its height.
void ClampCellFloatTop(TRect& Rect, const THtNode* Node, bool InHeaderFooter);
// The shape's wrap distances in px (left, top, right, bottom), each within 0..1000;
// 114300 EMU at the sides when not given.
TRect ShapeWrapDistances(const TOfficeArtShape* Shape);
// A whole or fractional px length with an optional sign, as its whole part.
bool ParseCssPx(std::u16string_view Text, int32_t& Value);

struct TWordAncestorIndent {
  int32_t Sum = 0;
  bool InCell = false;
};
// The left margins and paddings of Node and its ancestors; 0 inside a table cell.
TWordAncestorIndent AncestorIndentPx(const THtNode* Node);

struct TWordFloatContext {
  // 0 the body, 1 a table cell, 2 a page header or footer, 3 a positioned, floated or
  // inline-block box.
  int32_t Kind = 0;
  int32_t Left = 0;
  int32_t Right = 0;
  int32_t PadLeft = 0;
  int32_t PadRight = 0;
  bool Rtl = false;
};
TWordFloatContext FloatContext(const THtNode* Node);

// The shape's vertical position is relative to the page or its top margin, and its
// anchor's rectangle (FSPA by: 0 margin, 1 page, 2 paragraph) is not measured from the
// paragraph.
bool IsPageAnchored(const TOfficeArtShape* Shape, int32_t VertRelation);
// The shape's horizontal position is aligned (posh 1 to 5).
bool HasAlignedHPosition(const TOfficeArtShape* Shape);
// The float side, margins (the wrap distances, the placement's offset on the inner
// side) and clearing of a floated shape.
String FloatCss(int32_t X, int32_t WrapSide, const TOfficeArtShape* Shape, int32_t Top, int32_t Height, int32_t Kind,
                int32_t Offset);

}  // namespace vyk
