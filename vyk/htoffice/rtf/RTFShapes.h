// RTF shapes: every \shpinst gets a destination that collects the paragraphs written
// inside it; when the instance closes they become a text box placed from the shape's
// bounds, anchors and wrap mode, or from the coordinates of the group it belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vyk/htoffice/rtf/RTFDestination.h"
#include "vyk/htoffice/rtf/RTFPictures.h"

namespace vyk {

// Shapes nested in shapes (group children and shapes in shape text) below the top
// level; a deeper \shpinst goes unread with its group.
inline constexpr int32_t kRTFMaxShapeDepth = 64;

class TRTFShapeDestination : public TRTFDestination {
 public:
  using TRTFDestination::TRTFDestination;
  void Close() override;

  // 0 for a top-level shape, the parent's Level + 1 below it.
  int32_t Level = 0;
  // Started inside another shape's text, not as a group child.
  bool NestedInText = false;
  bool InUse = false;
  bool Closed = false;
  bool HasGroupChild = false;
  bool HasNestedShape = false;
  bool WritingText = false;
  bool SavedInRowDef = false;
  TRTFShapeProps SavedShapeProps;
  TRTFPara* SavedPara = nullptr;
  TRTFPara* SavedRowPara = nullptr;
  int32_t SavedCellIndex = 0;
  // The finished box, for the restore step to place.
  String Html;
  // The group around the \shpinst was opened by \shpgrp.
  bool InGroup = false;
  bool Saved = false;
  bool InTable = false;
  bool SavedMore = false;
  bool SavedParaReset = false;
  int32_t SavedPnLevel = -1;
  int32_t SavedItap = 0;
  int32_t GroupLeft = 0, GroupTop = 0, GroupRight = 0, GroupBottom = 0;
  int32_t RelLeft = 0, RelTop = 0, RelRight = 0, RelBottom = 0;
  // EMU.
  int32_t TextLeft = 0, TextTop = 0, TextRight = 0, TextBottom = 0;
  // 1 left, 2 top, 4 right, 8 bottom.
  int32_t GroupMask = 0, RelMask = 0, TextMask = 0;
  bool HasGroupBounds = false, HasRelBounds = false, HasTextInsets = false;
  // On the top-level destination: a group child was placed with group coordinates.
  bool ChildPositioned = false;
  // The header or footer the shape belongs to, null for the body.
  TRTFDestination* HFDest = nullptr;
  bool InFooter = false;

  // Sets a group, rel or text-inset value from a shape property; anything else, or a
  // value that is no 32-bit whole number, changes nothing.
  void SetGroupProperty(std::u16string_view Name, std::u16string_view Value);
  void ClearGroupGeometry();
  // The place of a group child inside its group's box; empty when it does not apply.
  String GroupChildCss();
};

// A decimal whole number within 32 bits, blanks around it allowed; none otherwise.
std::optional<int32_t> RtfWholeNumber(std::u16string_view S);
// Whether the properties anchor the shape vertically to the page or the margin.
bool IsPageAnchored(const TRTFShapeProps& Props);
// The CSS of the properties that may reach a style attribute: the box's left, top,
// width and height in pixels and the border of a lined shape; every other property
// (private "x-" ones, the wrap mode, values of the file) stays out.
String CssWithoutPrivate(const TRTFShapeProps& Props);

}  // namespace vyk
