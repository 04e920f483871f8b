// Locked drawing canvases (lc:lockedCanvas): DrawingML shapes, connectors, pictures and
// groups in a coordinate space of their own, drawn by the word-processing shape code.
// A shape's transform is mapped through its groups into the canvas's child space and
// from there into the box of the drawing holding the canvas; the child space is fitted
// against the bounds the shapes occupy, since writers disagree about it.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htoffice/docx/DOCXWordShapeNode.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

struct TRTFShapeBounds;

// The attribute Name of Node, in EMU, as pixels; 0 when missing or no number.
double EmuAttrPx(const THtXMLNode* Node, std::u16string_view Name);
// The a:xfrm of the properties Properties (spPr or grpSpPr): its offset and extent in
// pixels. False without the transform or its extent, and for a box with a negative
// side or no area on either axis.
bool XfrmBox(const THtXMLNode* Properties, double& X, double& Y, double& Cx, double& Cy);

// The canvas: writes its children; knows how its child space lands in the drawing's box.
class TDOCXLockedCanvasNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXLockedCanvasNode)

 public:
  TDOCXLockedCanvasNode() = default;
  void AsHTML(TFastString& Out) override;

  // A rectangle of the canvas's child space in the pixels of the drawing's box.
  TRectF MapToFrame(const TRectF& R);

  // Nesting below the canvas past which groups add nothing to the bounds.
  static constexpr int32_t kMaxBoundsDepth = 16;
  // Widens Bounds by the boxes of the shapes below Node, mapped X -> E + X * A,
  // Y -> F + Y * C; groups nest their own mapping.
  static void CollectChildBounds(const THtNode* Node, double A, double C, double E, double F, int32_t Depth,
                                 TRTFShapeBounds& Bounds);
  // One axis of the fit: the declared child space (ChOff, ChExt) when the shapes lie
  // within it give or take 5 percent, the space from 0 when they lie within that, else
  // the shapes' own bounds (BMin, BMax); FrameSize when nothing gives an extent.
  static void FitAxis(bool HasBounds, double ChOff, double ChExt, double BMin, double BMax, double FrameSize,
                      double& Origin, double& Extent);

 private:
  // Computes the fields below once.
  void PrepareFrame();

  bool FPrepared = false;
  double FOriginX = 0, FOriginY = 0;
  double FExtentX = 0, FExtentY = 0;
  double FFrameWidth = 0, FFrameHeight = 0;
};

// a:grpSp inside a canvas: writes its children.
class TDOCXCanvasGroupNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXCanvasGroupNode)

 public:
  TDOCXCanvasGroupNode() = default;

  // A rectangle of the group's child space in the space the group lives in.
  TRectF MapOut(const TRectF& R);
  // The scale and offset of the group properties Properties (a:grpSpPr): the identity
  // unless its transform has an extent with area.
  static void GroupTransform(const THtXMLNode* Properties, double& Sx, double& Sy, double& Tx, double& Ty);
};

// a:sp, a:cxnSp and a:pic: inside a canvas a shape drawn in the canvas's frame;
// elsewhere they write their children only.
class TDOCXCanvasShapeNode : public TDOCXWordShapeNode {
  HT_NODE_CLASS(TDOCXCanvasShapeNode)

 public:
  TDOCXCanvasShapeNode() = default;
  void AsHTML(TFastString& Out) override;
  String ElementPrefix() override;
  TRectF ShapeRect() override;
  String PresetGeometry() override;
  THtXMLNode* ImageFill() override;
  TRectF PaddingRect() override;
  bool InGroup() override;

  // The canvas the shape belongs to, past its canvas groups; none outside a canvas.
  TDOCXLockedCanvasNode* CanvasOf();
  bool IsPicture();
};

// The class of a canvas element's class name; none for other names.
THtNodeClass DocxCanvasClass(std::string_view Name);

}  // namespace vyk
