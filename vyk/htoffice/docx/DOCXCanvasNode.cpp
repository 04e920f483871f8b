/*
 * Places the shapes of a locked canvas in the pixels of its drawing. ShapeRect takes a shape's own
 * a:xfrm box, passes it through MapOut of each enclosing group from the inside out, and hands the
 * result to the canvas's MapToFrame. The first MapToFrame call runs PrepareFrame, which weighs the
 * declared child space against the bounds from CollectChildBounds through FitAxis, one axis at a
 * time. The result is kept for the life of the node, so transforms must be final before a shape is
 * measured.
 */
#include "vyk/htoffice/docx/DOCXCanvasNode.h"

#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/rtf/RTFShapeBounds.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXLockedCanvasNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXCanvasGroupNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXCanvasShapeNode, TDOCXWordShapeNode);

namespace {

constexpr double kEmuPerPx = 9525;

TRectF RectOf(double Left, double Top, double Right, double Bottom) {
  return TRectF{float(Left), float(Top), float(Right), float(Bottom)};
}

bool IsShapeTag(const String& Tag) { return Tag == u"a:sp" || Tag == u"a:cxnSp" || Tag == u"a:pic"; }

}  // namespace

double EmuAttrPx(const THtXMLNode* Node, std::u16string_view Name) {
  return Node ? double(Node->GetAttrInt64(Name)) / kEmuPerPx : 0.0;
}

bool XfrmBox(const THtXMLNode* Properties, double& X, double& Y, double& Cx, double& Cy) {
  X = Y = Cx = Cy = 0;
  const THtXMLNode* xfrm = Properties ? Properties->NodebyName(u"a:xfrm") : nullptr;
  if (!xfrm) return false;
  // The offset is filled in before the extent is checked, so X and Y can be set even when the
  // result is false.
  if (const THtXMLNode* off = xfrm->NodebyName(u"a:off")) {
    X = EmuAttrPx(off, u"x");
    Y = EmuAttrPx(off, u"y");
  }
  const THtXMLNode* ext = xfrm->NodebyName(u"a:ext");
  if (!ext) return false;
  Cx = EmuAttrPx(ext, u"cx");
  Cy = EmuAttrPx(ext, u"cy");
  // One side may be zero, which lets horizontal and vertical lines through; a 0 by 0 box is
  // refused.
  return Cx >= 0 && Cy >= 0 && (Cx > 0 || Cy > 0);
}

// --- TDOCXLockedCanvasNode

void TDOCXLockedCanvasNode::AsHTML(TFastString& Out) { TDOCXNode::AsHTML(Out); }

void TDOCXLockedCanvasNode::CollectChildBounds(const THtNode* Node, double A, double C, double E, double F,
                                               int32_t Depth, TRTFShapeBounds& Bounds) {
  if (!Node || Depth > kMaxBoundsDepth) return;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const auto* child = dynamic_cast<const THtXMLNode*>(Node->GetNode(i));
    if (!child) continue;
    const String& tag = child->Tag();
    if (IsShapeTag(tag)) {
      double x, y, cx, cy;
      if (XfrmBox(child->NodebyName(u"a:spPr"), x, y, cx, cy))
        ExtendBounds(Bounds, E + x * A, F + y * C, E + (x + cx) * A, F + (y + cy) * C);
    } else if (tag == u"a:grpSp") {
      double sx, sy, tx, ty;
      TDOCXCanvasGroupNode::GroupTransform(child->NodebyName(u"a:grpSpPr"), sx, sy, tx, ty);
      // A child point x lands at E + A * (tx + x * sx), so scales multiply and the group's offset
      // is scaled by the outer A. With A = 2, E = 10, sx = 3 and tx = 5 the nested call gets A = 6
      // and E = 20.
      CollectChildBounds(child, A * sx, C * sy, E + A * tx, F + C * ty, Depth + 1, Bounds);
    }
  }
}

void TDOCXLockedCanvasNode::FitAxis(bool HasBounds, double ChOff, double ChExt, double BMin, double BMax,
                                    double FrameSize, double& Origin, double& Extent) {
  if (!HasBounds) {
    if (ChExt > 0) {
      Origin = ChOff;
      Extent = ChExt;
    } else {
      Origin = 0;
      Extent = FrameSize;
    }
    return;
  }
  // Five percent of the declared extent, and one EMU for rounding.
  const double tol = ChExt / 20 + 1 / kEmuPerPx;
  // With ChOff = 100 and ChExt = 200 the tolerance is about 10. Shapes from 95 to 305 keep origin
  // 100 and extent 200; shapes from 0 to 190 fail here but pass the next test and get origin 0;
  // shapes from 500 to 600 get origin 500 and extent 100.
  if (ChExt > 0 && BMin >= ChOff - tol && BMax <= ChOff + ChExt + tol) {
    Origin = ChOff;
    Extent = ChExt;
  } else if (ChExt > 0 && BMin >= -tol && BMax <= ChExt + tol) {
    // Writers that give the offset but place the shapes from 0.
    Origin = 0;
    Extent = ChExt;
  } else {
    Origin = BMin;
    // Shapes that all sit on one coordinate have no extent to divide by, so the frame size stands
    // in and the scale becomes 1.
    Extent = BMax > BMin ? BMax - BMin : FrameSize;
  }
}

void TDOCXLockedCanvasNode::PrepareFrame() {
  if (FPrepared) return;
  FPrepared = true;
  // 1. The drawing's box.
  FFrameWidth = FFrameHeight = 0;
  if (auto* drawing = dynamic_cast<TDOCXDrawingNode*>(UpTo(u"w:drawing"))) {
    const TRectF r = drawing->ShapeRect();
    FFrameWidth = double(r.Right) - r.Left;
    FFrameHeight = double(r.Bottom) - r.Top;
  }
  // 2. The declared child space.
  double chOffX = 0, chOffY = 0, chExtX = 0, chExtY = 0;
  const THtXMLNode* properties = NodebyName(u"a:grpSpPr");
  if (const THtXMLNode* xfrm = properties ? properties->NodebyName(u"a:xfrm") : nullptr) {
    if (const THtXMLNode* off = xfrm->NodebyName(u"a:chOff")) {
      chOffX = EmuAttrPx(off, u"x");
      chOffY = EmuAttrPx(off, u"y");
    }
    if (const THtXMLNode* ext = xfrm->NodebyName(u"a:chExt")) {
      chExtX = EmuAttrPx(ext, u"cx");
      chExtY = EmuAttrPx(ext, u"cy");
    }
    double x, y, cx, cy;
    // A missing child extent falls back to the canvas's own a:ext, separately for each axis.
    if ((chExtX <= 0 || chExtY <= 0) && XfrmBox(properties, x, y, cx, cy)) {
      if (chExtX <= 0) chExtX = cx;
      if (chExtY <= 0) chExtY = cy;
    }
  }
  // 3. The space the shapes occupy.
  TRTFShapeBounds bounds;
  // Starting from the identity keeps the bounds in the canvas's child space, the same space the
  // declared offset and extent are given in.
  CollectChildBounds(this, 1, 1, 0, 0, 0, bounds);
  // 4. and 5.
  FitAxis(bounds.Valid, chOffX, chExtX, bounds.MinX, bounds.MaxX, FFrameWidth, FOriginX, FExtentX);
  FitAxis(bounds.Valid, chOffY, chExtY, bounds.MinY, bounds.MaxY, FFrameHeight, FOriginY, FExtentY);
  // Whichever of extent and frame is missing borrows the other, giving scale 1. The extents come
  // first, so that the frame lines below can use them.
  if (!(FExtentX > 0)) FExtentX = FFrameWidth;
  if (!(FExtentY > 0)) FExtentY = FFrameHeight;
  if (!(FFrameWidth > 0)) FFrameWidth = FExtentX;
  if (!(FFrameHeight > 0)) FFrameHeight = FExtentY;
}

TRectF TDOCXLockedCanvasNode::MapToFrame(const TRectF& R) {
  PrepareFrame();
  const double sx = FExtentX > 0 ? FFrameWidth / FExtentX : 1;
  const double sy = FExtentY > 0 ? FFrameHeight / FExtentY : 1;
  // With origin 100, extent 200 and a frame 400 wide, the scale is 2 and x = 150 lands at 100.
  return RectOf((R.Left - FOriginX) * sx, (R.Top - FOriginY) * sy, (R.Right - FOriginX) * sx,
                (R.Bottom - FOriginY) * sy);
}

// --- TDOCXCanvasGroupNode

void TDOCXCanvasGroupNode::GroupTransform(const THtXMLNode* Properties, double& Sx, double& Sy, double& Tx,
                                          double& Ty) {
  Sx = Sy = 1;
  Tx = Ty = 0;
  double x, y, cx, cy;
  // A group flat on one axis passes XfrmBox but is refused here and keeps the identity. Past this
  // line Properties and its a:xfrm are known to exist.
  if (!XfrmBox(Properties, x, y, cx, cy) || cx <= 0 || cy <= 0) return;
  const THtXMLNode* xfrm = Properties->NodebyName(u"a:xfrm");
  const THtXMLNode* off = xfrm->NodebyName(u"a:chOff");
  const double chOffX = EmuAttrPx(off, u"x"), chOffY = EmuAttrPx(off, u"y");
  const THtXMLNode* ext = xfrm->NodebyName(u"a:chExt");
  double chCx = EmuAttrPx(ext, u"cx"), chCy = EmuAttrPx(ext, u"cy");
  if (chCx <= 0) chCx = cx;
  if (chCy <= 0) chCy = cy;
  Sx = cx / chCx;
  Sy = cy / chCy;
  // Chosen so that the child offset lands on the group's own offset: x = 50, chOffX = 20 and Sx =
  // 2 give Tx = 10, and child x = 20 maps to 10 + 40 = 50.
  Tx = x - chOffX * Sx;
  Ty = y - chOffY * Sy;
}

TRectF TDOCXCanvasGroupNode::MapOut(const TRectF& R) {
  double sx, sy, tx, ty;
  GroupTransform(NodebyName(u"a:grpSpPr"), sx, sy, tx, ty);
  return RectOf(tx + R.Left * sx, ty + R.Top * sy, tx + R.Right * sx, ty + R.Bottom * sy);
}

// --- TDOCXCanvasShapeNode

TDOCXLockedCanvasNode* TDOCXCanvasShapeNode::CanvasOf() {
  THtNode* n = Parent();
  while (dynamic_cast<TDOCXCanvasGroupNode*>(n)) n = n->Parent();
  // The first ancestor that is no canvas group must be the canvas; any other element in between
  // gives null, and the shape then writes only its children.
  return dynamic_cast<TDOCXLockedCanvasNode*>(n);
}

bool TDOCXCanvasShapeNode::IsPicture() { return Tag() == u"a:pic"; }

void TDOCXCanvasShapeNode::AsHTML(TFastString& Out) {
  if (CanvasOf())
    TDOCXWordShapeNode::AsHTML(Out);
  else
    ChildrenAsHTML(Out);
}

String TDOCXCanvasShapeNode::ElementPrefix() { return u"a:"; }

TRectF TDOCXCanvasShapeNode::ShapeRect() {
  double x, y, cx, cy;
  if (!XfrmBox(NodebyName(u"a:spPr"), x, y, cx, cy)) return TRectF{};
  TRectF r = RectOf(x, y, x + cx, y + cy);
  THtNode* n = Parent();
  // The innermost group comes first, since each MapOut yields coordinates of the next space out.
  // The loop leaves n on the first ancestor that is no group.
  for (; auto* group = dynamic_cast<TDOCXCanvasGroupNode*>(n); n = n->Parent()) r = group->MapOut(r);
  if (auto* canvas = dynamic_cast<TDOCXLockedCanvasNode*>(n)) r = canvas->MapToFrame(r);
  return r;
}

String TDOCXCanvasShapeNode::PresetGeometry() {
  String preset = TDOCXWordShapeNode::PresetGeometry();
  // A picture that names no geometry gets a plain rectangle; one with custom geometry keeps its
  // empty preset.
  if (preset.empty() && IsPicture() && !CustomGeometry()) preset = u"rect";
  return preset;
}

THtXMLNode* TDOCXCanvasShapeNode::ImageFill() {
  return IsPicture() ? NodebyName(u"a:blipFill/a:blip") : TDOCXWordShapeNode::ImageFill();
}

TRectF TDOCXCanvasShapeNode::PaddingRect() { return TRectF{}; }

bool TDOCXCanvasShapeNode::InGroup() { return true; }

THtNodeClass DocxCanvasClass(std::string_view Name) {
  if (Name == "TDOCXLockedCanvasNode") return &TDOCXLockedCanvasNode::ClassInfo;
  if (Name == "TDOCXCanvasGroupNode") return &TDOCXCanvasGroupNode::ClassInfo;
  if (Name == "TDOCXCanvasShapeNode") return &TDOCXCanvasShapeNode::ClassInfo;
  return nullptr;
}

}  // namespace vyk
