// TDOCXVMLNode: the base of the VML element classes of a DOCX body (w:pict and the VML
// branch of alternate content). ResolveStyle turns the element's VML style text and
// attributes into one set of CSS declarations: position and size in pixels, the
// coordinate space of groups, page-relative anchoring with the placement fixes for
// header and footer shapes (DOCXVmlNode.cpp), and fill, stroke, text-box insets and
// picture frames (DOCXVmlPaint.cpp). The element classes print a box from that set.
//
// Text of the file reaches the set only as plain values (DOCXVmlValues.h): a
// declaration that could break the style attribute or load something is left out.
#pragma once

#include <cstdint>
#include <set>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

enum class TShapeHPositionAnchor;
enum class TShapeVPositionAnchor;

class TDOCXVMLNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXVMLNode)

 public:
  TDOCXVMLNode() { Transform.Reset(); }

  // The resolved declarations; entries that are not CSS (mso-position-horizontal,
  // rotation ...) stay and are printed too.
  TCSSStyleSet Style;
  // Child coordinates (coordsize / coordorigin) to pixels of this element's box, then
  // through the parent group's scale; the identity without coordsize and group.
  THtMatrixData Transform;
  // The placement fixes positioned the element by its right edge.
  bool RightAnchored = false;

  // Rebuilds Style and Transform from the attributes; printing twice gives the same.
  void ResolveStyle();

  // --- anchors and page metrics ---
  // w10:wrap/@anchory, else mso-position-vertical: vaPage, vaMargin or vaParagraph.
  TShapeVPositionAnchor VerticalAnchor() const;
  // w10:wrap/@anchorx, else mso-position-horizontal: haPage, haMargin or haColumn.
  TShapeHPositionAnchor HorizontalAnchor() const;
  // ` data-vyk-sheet-fixed="1"` for a fixed box, then ` data-vyk-sheet-edge="1"` when
  // it is right-anchored; empty for any other box.
  String SheetAttributes() const;
  // "aligned", or the page-relative vertical relation (page, top-margin-area, margin,
  // bottom-margin-area), or empty.
  String VerticalRelation() const;
  // Every section (those of tracked changes too) has the same top and bottom margin
  // and page height texts; the three in pixels.
  bool UniformVerticalPageMetrics(float& Top, float& Bottom, float& Height);
  // The page width every section shares (tracked-change sections skipped); cached.
  bool SharedPageWidth(float& Width);
  // The same for two or more sections whose left margins differ; cached.
  bool SharedPageWidthMixedMargins(float& Width);

  // --- the placement fixes of header and footer shapes ---
  void FixPageAnchoredTop();
  void AnchorToPageRight();
  void AlignToPage();

  // --- paint (DOCXVmlPaint.cpp) ---
  // v:stroke/@weight, else strokeweight, in pixels (1 when unreadable).
  float StrokeWeight() const;
  // A v:imagedata child with a non-empty r:id.
  bool HasImageData() const;
  // A plain text box (type _x0000_t202 or _x0000_t1, no path, no v:textpath child).
  bool IsPlainTextBoxShape() const;
  bool IsFilled();
  // The shape type the type attribute names has filled "false".
  bool ShapeTypeUnfilled();
  // 0: opacity as written (or none), 1: opaque, 2: no fill at all, 3: the colour with
  // Alpha; Alpha starts at 1.
  int32_t FillOpacityMode(const String& Opacity, double& Alpha) const;
  void ApplyFill();
  void ApplyTextBoxInset();
  void ApplyStrokeOutline();
  // Four single w10 borders of the same width and colour: the width in pixels.
  bool UniformW10Border(float& Width, String& Color) const;
  void ApplyPictureFrame();

 protected:
  // The children inside this element's box, with a list stack of their own: the lists a
  // text box opens close inside the box (DOCXVmlNodes.cpp).
  void BoxChildrenAsHTML(TFastString& Out);

 private:
  // The parent when it is a VML node; none otherwise.
  TDOCXVMLNode* VmlParent() const;
  // The parent is no VML node, or is a w:pict.
  bool IsTopShape() const;
  void ApplyCoordinateSpace();
  void ApplyGroupSpace();
  void ApplyStroke();
  void ApplyRotation();
  void SetPx(std::u16string_view Name, double Value, int32_t Digits);
};

// The tree key of the shape-type table and every v:shapetype below Node: Key + id +
// "|1" when its filled attribute reads as false, else "|0"; the first one of an id wins.
void CollectShapeTypeFills(const String& Key, const THtNode* Node, std::set<String>& Table);

}  // namespace vyk
