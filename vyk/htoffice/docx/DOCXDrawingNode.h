// TDOCXDrawingNode: a w:drawing as one wrapper div that places and sizes the graphic
// inside it: inline drawings flow in the line, wrapped anchors become floats, anchors
// fixed on the page absolute boxes or boxes at the sheet's bottom edge, and anchors
// without wrapping an outer box spanning their paragraph.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/drawing/ShapeAnchors.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class TDOCXPicNode;

class TDOCXDrawingNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXDrawingNode)

 public:
  TDOCXDrawingNode() = default;
  void AsHTML(TFastString& Out) override;

  // The object's box in CSS pixels.
  TRectF ShapeRect();
  // The distances kept free around the object plus its effect extent (left, top,
  // right, bottom amounts).
  TRectF MarginRect();
  // No wp:inline child.
  bool Floating();
  bool IsInline();
  bool FloatLeft();
  bool FloatRight();
  bool FloatBottom();
  bool FixedVerticalPosition();
  bool FixedHorizontalPosition();
  TShapeHPositionAnchor HPositionAnchor();
  TShapeVPositionAnchor VPositionAnchor();
  TDOCXPositionAlign HPositionAlign();
  TOOTextWrap WrapMode();
  // The attribute text of objects fixed to the bottom of the sheet.
  String SheetBottomAttr();
  // The first pic:pic below the drawing when it is rotated, not flipped, and not inside
  // a group, a text box or another drawing; none otherwise.
  TDOCXPicNode* RotatedDirectPicture();

  // --- pictures built for the HTML import (DOCXImportPicture.cpp) ---
  // A picture of the media part AName (a file name) holding Data, R its box in pixels:
  // the container's extent, the picture's markup, the catalogue entry, its content
  // type and relationship. None outside a document.
  TDOCXPicNode* AddPicture(const String& AName, const THtBytes& Data, const TRectF& R);
  // Gets or makes the wp:inline, or a wp:anchor with the default attributes.
  void EnsureAnchorContainer(bool Inline);
  // 0: the page's corner; 1: the left margin at the line; 2: the right margin at the
  // line. Nothing for an inline drawing or another kind.
  void SetAnchorPosition(int32_t Kind);
  // 1 "left", 2 "right", 3 "bothSides" into the square wrap; other kinds nothing.
  void SetWrapSide(int32_t Kind);
  // 2 floating right, 1 left, 3 at the bottom, else 0.
  int32_t FloatSide();

  // Set when the drawing was written ahead of its paragraph's content: the next AsHTML
  // clears it and writes nothing.
  bool FHoisted = false;
  // How a rotated picture directly inside turns its box (PictureRotationMode); set
  // before the children are written.
  uint8_t FRotationMode = 0;

 private:
  TDOCXPicNode* FirstPicture();
  // The element at Path (which starts with "wp:anchor/"), else at the same path inside
  // wp:anchor's mc:Fallback.
  THtXMLNode* WithFallback(std::u16string_view Path);
};

// The alignment named by the text of a wp:align (case and minus signs aside); paLeft
// for none and for other text.
TDOCXPositionAlign DocxPositionAlignOf(const THtXMLNode* Align);

}  // namespace vyk
