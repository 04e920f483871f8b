// The pieces of a worksheet's drawing part (SpreadsheetML drawing, ECMA-376 Part 1,
// 20.5) that TXLSXDocument::ReadDrawing decides from the XML alone: which object an
// anchor holds and whether it is hidden, and how groups map their children's
// coordinates onto the cells. Open for their tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace vyk {

class THtXMLNode;

// Groups inside groups are drawn to this depth; deeper ones are left out.
inline constexpr int32_t kMaxDrawingGroupDepth = 32;

// The first child of Anchor tagged xdr:sp, xdr:cxnSp, xdr:grpSp, xdr:pic or
// xdr:graphicFrame; null when none (or no anchor).
THtXMLNode* FirstDrawingObject(const THtXMLNode* Anchor);
// The object's non-visual properties say hidden ("1" or "true"); an object whose
// xdr:cNvPr carries a compatExt extension and that has text is shown all the same.
// False for null.
bool IsHiddenDrawingObject(const THtXMLNode* Object);
// A descendant of Node named Name (its local name when ByLocalName, its full tag
// otherwise); with NeedsText only one whose trimmed text is not empty counts.
bool HasDescendantTag(const THtXMLNode& Node, std::u16string_view Name, bool ByLocalName, bool NeedsText);

// Where a group puts its children: a child coordinate p (EMU) lands at
// Offset + p * Scale / 9525 pixels.
struct TXlsxGroupTransform {
  double ScaleX = 1, ScaleY = 1;
  // Pixels.
  double OffsetX = 0, OffsetY = 0;
  // EMU.
  int64_t ChildOffX = 0, ChildOffY = 0;
};

// The a:ext / a:chExt ratio of attribute Name ("cx", "cy") of an a:xfrm; 1 unless both
// are there with a positive child extent and an extent not below 0.
double GroupScale(const THtXMLNode& Xfrm, std::u16string_view Name);
// The transform of a group anchored at (XOffset, YOffset) pixels of its cell.
TXlsxGroupTransform InitGroupTransform(const THtXMLNode& Group, double XOffset, double YOffset);
// The transform of Group inside a group whose transform is Parent.
TXlsxGroupTransform NestGroupTransform(const THtXMLNode& Group, const TXlsxGroupTransform& Parent);
// The group's frame maps its children onto nothing (a scale of 0).
bool IsDegenerateGroup(const THtXMLNode& Group);
// The object's offset, taken through the transform, passes 32 bits.
bool IsOffRangeObject(const THtXMLNode& Object, const TXlsxGroupTransform& Transform);
// The anchor's picture has no extent of its own (no positive cx and cy).
bool HasNoPictureExtent(const THtXMLNode& Anchor);

}  // namespace vyk
