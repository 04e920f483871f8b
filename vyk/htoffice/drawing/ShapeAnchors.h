// The anchoring vocabulary the drawing, shape and VML writers of the word-processing
// readers share: how text wraps around a floating shape, how a shape is aligned, and
// what its horizontal and vertical positions are measured from (wp:positionH,
// wp:positionV relativeFrom; the binary format's posrelh and posrelv).
#pragma once

namespace vyk {

enum class TOOTextWrap { twNone, twLeft, twRight, twAround, twTopBottom };
enum class TDOCXPositionAlign { paCenter, paInside, paLeft, paOutside, paRight, paBottom, paTop };
enum class TShapeHPositionAnchor {
  haCharacter, haColumn, haInsideMargin, haLeftMargin, haMargin, haOutsizeMargin, haPage, haRightMargin
};
enum class TShapeVPositionAnchor {
  vaBottomMargin, vaInsideMargin, vaLine, vaMargin, vaOutsizeMargin, vaPage, vaParagraph, vaTopMargin
};

}  // namespace vyk
