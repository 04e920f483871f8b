// DrawingShapeToHtml: one DrawingML shape (p:sp, p:pic, p:cxnSp, xdr:sp ...) as an
// absolutely placed div of class "shape": plain rectangles and ellipses as CSS boxes,
// lines as inline svg with their arrowheads, every other geometry through TOOShape,
// then the shape's picture and its text box. The pieces are open for their tests.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

using platform::String;

class TMSOShape;
class THtXMLNode;

// The shape's HTML. DrawText writes the text body (forced on for user-drawn shapes);
// Relations serve the text's links; ImageCounter numbers the picture patterns of the
// document. Absolute places the frame at (X, Y), sized Width by Height when both are
// at least 0; otherwise the frame is scaled by (ScaleX, ScaleY) and moved by (X, Y).
String DrawingShapeToHtml(TMSOShape* Shape, bool DrawText, const THtXMLNode* Relations, int32_t* ImageCounter,
                          bool Absolute, float X, float Y, float ScaleX, float ScaleY, float Width, float Height);

// The frame of Xfrm (an a:xfrm, or none) in pixels, relative to the box of the shape's
// parent group; a quarter-turned child of a group scaled unevenly keeps its centre and
// exchanges the scales of its sides.
TRectF ShapeFrame(const TMSOShape* Shape, const THtXMLNode* Xfrm);
// The same for the shape's own or inherited spPr/a:xfrm.
TRectF ShapeFrame(const TMSOShape* Shape);
// Frame (EMU), in the child coordinates of the shape's parent group, relative to that
// group's box: each group maps its child extents onto its own frame, nested groups in
// turn. The group fields come from the group renderer; a group whose child extent has
// no width or no height maps nothing.
TRectF MapThroughGroups(const TMSOShape* Shape, TRectF Frame);
// Frame scaled by an outer group's (ScaleX, ScaleY); a quarter-turned frame exchanges
// the factors of its half sizes.
TRectF ScaleShapeFrame(const TRectF& Frame, int32_t Rotation, float ScaleX, float ScaleY);

// The dash kind of an a:prstDash value: "dash" and the other dash-only patterns 1,
// dots 2, dash-dot 3, dash-dot-dot 4, anything else 0.
uint8_t DashKindOf(std::u16string_view PresetDash);
// The word of a CSS border and the attribute of a line's svg path for a dash kind.
std::u16string_view DashBorderWord(uint8_t Kind);
std::u16string_view DashLineAttribute(uint8_t Kind);

// The a:stretch/a:fillRect insets of a blip fill as fractions; false when there is none
// (all 0), or when opposite insets leave no room (all 0 as well).
bool StretchInset(const THtXMLNode* BlipFill, TOOSides& Inset);
// The custom geometry's paths are one axis-aligned rectangle.
bool IsPlainRectangle(const THtXMLNode* CustomGeometry);

// The first tile of a tiled picture fill (a:blipFill with a:tile) in a box of BoxWidth by
// BoxHeight pixels, for a picture of NaturalWidth by NaturalHeight pixels: scaled by sx
// and sy, placed by its alignment and moved by tx and ty. False without a:tile, or for
// a tile of no size.
bool PictureTileRect(const THtXMLNode* BlipFill, float NaturalWidth, float NaturalHeight, float BoxWidth,
                     float BoxHeight, TRectF& Tile);
// The src of the first img of a picture's HTML; empty without one.
String PictureSourceOf(const String& PictureHtml);
// A box of BoxWidth by BoxHeight pixels at the top left of its container, filled with
// the picture Source repeated from Tile; Ellipse rounds the box.
String TiledPictureHtml(const String& Source, const TRectF& Tile, float BoxWidth, float BoxHeight, bool Ellipse);

}  // namespace vyk
