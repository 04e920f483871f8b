// Clip paths and masks of SVG elements. The canvas has no mask layer: a clip path
// becomes one path built from its clipPath's children, and a mask is honoured only when
// its content reduces to fully shown and fully hidden areas (opaque white shapes, or any
// opaque colour in an alpha mask, with opaque black ones that hide nothing shown) that
// union into one clip path without overlapping pieces cancelling under its fill rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htsvg/SvgSubPaths.h"

namespace vyk {

class THtCustomPath;
class THtNode;
class THtPath;
class TSVGBaseElement;
class TSVGElementStyle;

inline constexpr int32_t kSvgMaskShapes = 64;
inline constexpr int32_t kSvgMaskBoxes = 512;
inline constexpr int32_t kSvgMaskDepth = 8;

// What the content walk of a mask found.
struct TSvgMaskScan {
  // mask-type is alpha: any opaque colour shows.
  bool AlphaType = false;
  // A visible shape was added.
  bool Covered = false;
  int32_t ShapeCount = 0;
  // The union of the added shapes' bounds.
  TRectF Bounds;
  int32_t BoxCount = 0;
  TSvgSubPathBox Boxes[kSvgMaskBoxes];
};

// One element's geometry into a clip path under Matrix (nil: none), its own transform
// after it; groups add their children untransformed.
void AddElementToClip(TSVGBaseElement* Element, THtPath* ClipPath, const THtMatrixData* Matrix);
// The geometry of a path (its built path), rect or ellipse (Scratch, filled by its
// AddToPath); nil for other elements.
const THtCustomPath* SvgShapeGeometry(TSVGBaseElement* Element, std::unique_ptr<THtCustomPath>& Scratch);
// One of a mask's x, y, width and height: blank gives Default (times Reference in user
// units, refused for a Reference below 0); box units read fractions or percentages,
// user units an absolute length or else a share of Reference.
bool MaskLength(std::u16string_view Text, bool BoxUnits, float Default, float Reference, float& Value);
// The element's own style uses CSS mask properties (mask-type aside).
bool HasCssMask(TSVGBaseElement* Element);
// The mask or an ancestor hides it (display, visibility, conditional processing).
bool MaskHidden(THtNode* Mask);
bool IsSwitchLike(THtNode* Node);
// Free of quotes, brackets, braces, backslashes, unbalanced parentheses and ";" inside
// parentheses: what the plain declaration splitter reads right.
bool BalancedStyleText(std::u16string_view Text);

// --- mask content
// Examines Node's children; false as soon as one makes the mask unconvertible.
bool CollectMaskContent(THtNode* Node, THtPath* ClipPath, const THtMatrixData& Matrix, TSvgMaskScan& Scan,
                        int32_t Depth);
bool AddMaskShape(TSVGBaseElement* Shape, TSVGElementStyle* Style, TSVGElementStyle* UseStyle, THtPath* ClipPath,
                  const THtMatrixData& Matrix, TSvgMaskScan& Scan);
// -1 unusable, 0 nothing, 1 shows, 2 hides.
int32_t MaskFillClass(TSVGElementStyle* Style, bool AlphaType);
bool HasVisibleStroke(TSVGElementStyle* Style);
// The first declaration of stroke from Node up (to Stop, when given) is a url().
bool StrokeIsUrl(THtNode* Node, THtNode* Stop);
bool FillIsCurrentColor(THtNode* Node, THtNode* Stop);
bool AttrHidden(THtNode* Node);
// Style, transform and geometry attributes in plain syntax, within sane magnitudes.
bool PlainGeometry(TSVGBaseElement* Element);
bool PlainStyleAttribute(THtNode* Element);
bool TransformSyntax(std::u16string_view Text);
bool PointsSyntax(std::u16string_view Text);
bool ValidLength(std::u16string_view Text);
bool SvgScanNumber(std::u16string_view Text, size_t& Pos, bool AllowPlus);
bool HighMagnitude(std::u16string_view Number);
bool HugeExponent(std::u16string_view Text);
bool CalcPxDifference(std::u16string_view Text);
bool SquareViewport(THtNode* Element);

}  // namespace vyk
