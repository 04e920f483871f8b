// DrawingML shapes (ECMA-376 Part 1, 20.1.2.2 shape properties, 20.1.9 geometry) as
// positioned HTML with inline svg.
#include "vyk/htoffice/drawing/DrawingShape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A group nest deeper than this maps no further (the reader bounds its groups too).
constexpr int32_t kMaxGroupMapping = 64;
// Insets of the text rectangle of an ellipse: (1 - 1/sqrt(2)) / 2 of each side.
constexpr double kEllipseTextInset = 0.1464466094067262;

String Num(double X) { return HtFloatToStr(X, 2); }

// A missing node, a missing attribute and text that is no whole number all read as 0, so optional
// nodes can be passed without a check.
int32_t IntAttr(const THtNode* Node, std::u16string_view Name) {
  int32_t value = 0;
  if (!Node || !HtTryStrToInt(Node->GetAttribute(Name), value)) return 0;
  return value;
}

bool TrueText(const String& Text) { return Text == u"1" || Text == u"true" || Text == u"on"; }

const THtXMLNode* BlipOf(const THtXMLNode* Fill) { return Fill ? Fill->NodebyName(u"a:blip") : nullptr; }

// The src of the img a picture writer gave: the element itself or its first img.
String PictureSource(const String& PictureHtml) {
  if (PictureHtml.empty()) return {};
  // The wrapper element gives the markup a single root, even when it has several elements side by
  // side. The tree lives only for this call.
  const std::unique_ptr<THtXMLNode> tree = OOReadGeometryXML(u"<x>" + PictureHtml + u"</x>");
  const THtNode* img = tree->FindNode(u"img");
  return img ? img->GetAttribute(u"src") : String();
}

// The solid colour of the background the shape takes as fill, and that background.
TPPTXBackground ShapeBackground(const TMSOShape* Shape) {
  const auto* pptx = dynamic_cast<const TPPTXShape*>(Shape);
  if (!pptx) return {};
  const auto* doc = dynamic_cast<const TPPTXDocument*>(pptx->Owner->Document);
  // Starts from the slide being written when there is one, so a shape owned by another slide
  // object shows that slide's background and not its owner's.
  TPPTXSlide* start = doc && doc->CurrentSlide ? doc->CurrentSlide : pptx->Owner;
  return start->InheritedBackground();
}

// The fill of step 9 and of the preset path: a solid fill through the inheritance,
// else the own style's fill reference; white for a holder without colour.
String SolidOrStyleFill(TMSOShape* Shape, const THtXMLNode* Solid, const THtXMLNode* StyleRef) {
  // The solid fill wins over the style reference. Neither gives an empty string, which means no
  // fill; a holder without children gives white.
  const THtXMLNode* holder = Solid ? Solid : StyleRef;
  if (!holder) return {};
  return holder->Count() == 0 ? String(u"#ffffff") : Shape->NodeColor(holder, {}, false);
}

void ApplyLineEnds(TMSOShape* Shape, TOOShape& Geometry, const TMSOLineProps& Line) {
  // Without a line colour there is nothing to draw ends with, so the geometry keeps its defaults.
  if (Line.Color.empty()) return;
  ReadShapeLineEnds(Shape, Geometry.FHeadEnd, Geometry.FTailEnd);
  Geometry.FLineWidth = Line.WidthPx;
}

// The picture in its frame, for slide shapes whose picture is not a plain box's.
String PictureInFrame(TMSOShape* Shape, const THtXMLNode* Blip, const THtXMLNode* Context, const TOOSides& Inset,
                      bool HasInset, float W, float H) {
  // The insets are fractions of the box: a width of 200 with 0.1 on both sides leaves 160,
  // starting at 20. Negative insets make the picture larger than the box, and the outer div cuts
  // it off.
  const double innerW = W * (1.0 - Inset.Left - Inset.Right), innerH = H * (1.0 - Inset.Top - Inset.Bottom);
  // The picture writer is asked for at least one pixel each way, even if the box rounds to
  // nothing.
  const auto clampPx = [](double V) { return static_cast<int32_t>(std::max(1.0, HtRoundHalfEven(V))); };
  String html = Shape->PictureToHtml(Blip, Context, clampPx(innerW), clampPx(innerH), {});
  if (html.empty()) return {};
  if (HasInset)
    html = u"<div style=\"position:absolute;left:" + Num(W * Inset.Left) + u"px;top:" + Num(H * Inset.Top) +
           u"px;width:" + Num(innerW) + u"px;height:" + Num(innerH) + u"px;\">" + html + u"</div>";
  return u"<div style=\"position:absolute;left:0px;top:0px;width:" + Num(std::max(0.0f, W)) + u"px;height:" +
         Num(std::max(0.0f, H)) + u"px;overflow:hidden;\">" + html + u"</div>";
}

}  // namespace

// --- the shape's properties ---

uint8_t DashKindOf(std::u16string_view PresetDash) {
  // Deliberately wider than plain "dash": every preset pattern draws as the nearest kind
  // the renderer has.
  if (PresetDash == u"dash" || PresetDash == u"sysDash" || PresetDash == u"lgDash") return 1;
  if (PresetDash == u"dot" || PresetDash == u"sysDot") return 2;
  if (PresetDash == u"dashDot" || PresetDash == u"lgDashDot" || PresetDash == u"sysDashDot") return 3;
  if (PresetDash == u"lgDashDotDot" || PresetDash == u"sysDashDotDot") return 4;
  // The name "solid", an empty one and an unknown one all end here and are drawn as an unbroken
  // line.
  return 0;
}

// CSS borders have no dash-dot style, so kinds 3 and 4 come out solid on a box, while the svg
// patterns below do tell them apart. The trailing space separates the word from the colour.
std::u16string_view DashBorderWord(uint8_t Kind) { return Kind == 1 ? u"dashed " : Kind == 2 ? u"dotted " : u"solid "; }

// Each pattern carries its own spaces, so it can be put between other attributes. The lengths are
// fixed and do not grow with the line width.
std::u16string_view DashLineAttribute(uint8_t Kind) {
  switch (Kind) {
    case 1: return u" stroke-dasharray=\"8\" ";
    case 2: return u" stroke-dasharray=\"1\" ";
    case 3: return u" stroke-dasharray=\"8,1,1,1\" ";
    case 4: return u" stroke-dasharray=\"8,1,1,1,1,1\" ";
    default: return u"";
  }
}

// Width and colour are looked for separately. The colour comes from the outline's solid fill, then
// its gradient, then the style's line reference; the theme's line list is consulted only when the
// first two gave nothing.
TMSOLineProps TMSOShape::LineProps() {
  TMSOLineProps line;
  const String p = Prefix();
  if (OwnNode(p + u"spPr/a:ln/a:noFill")) return line;
  line.WidthText = u"1px";
  // Deliberately the drawn width too: a line without w is one pixel wide, not invisible.
  line.WidthPx = 1;
  bool hasWidth = false;
  const auto setWidth = [&line, &hasWidth](const THtXMLNode* Holder) {
    hasWidth = true;
    // 9525 EMU make a pixel, so a width of 12700 is drawn at 1.33px.
    const float px = static_cast<float>(Holder->GetAttrI(u"w") / 9525.0);
    line.WidthPx = px;
    line.WidthText = Num(px) + u"px";
  };
  if (const THtXMLNode* ln = NodebyName(p + u"spPr/a:ln"); ln && !ln->GetAttribute(u"w").empty()) {
    setWidth(ln);
    if (const THtXMLNode* dash = ln->NodebyName(u"a:prstDash")) line.DashKind = DashKindOf(dash->GetAttribute(u"val"));
  }
  const THtXMLNode* colorNode = NodebyName(p + u"spPr/a:ln/a:solidFill");
  // An outline filled with a gradient is drawn in the colour of its stop nearest the
  // middle: a thick gradient frame came out as the theme's thin line.
  if (!colorNode)
    if (const THtXMLNode* stops = NodebyName(p + u"spPr/a:ln/a:gradFill/a:gsLst")) {
      int64_t nearest = 0;
      for (int32_t i = 0; i < stops->Count(); ++i) {
        const auto* stop = static_cast<const THtXMLNode*>(stops->GetNode(i));
        if (stop->Tag() != u"a:gs") continue;
        const int64_t off = std::abs(static_cast<int64_t>(stop->GetAttrI(u"pos")) - 50000);
        // The first stop is always taken, later ones only when strictly nearer to 50000. Stops at
        // 0, 40000 and 100000 lie 50000, 10000 and 50000 away, so the second is used.
        if (!colorNode || off < nearest) colorNode = stop, nearest = off;
      }
    }
  if (!colorNode) {
    colorNode = NodebyName(p + u"style/a:lnRef");
    const TOODocument* doc = Document();
    if (colorNode && doc && doc->ThemeXml) {
      const int32_t idx = IntAttr(colorNode, u"idx");
      const THtXMLNode* list = doc->ThemeXml->NodebyName(u"a:themeElements/a:fmtScheme/a:lnStyleLst");
      // idx counts from 1, so idx 2 reads the list's child 1. An idx of 0 or one past the end
      // leaves the width as it was.
      if (list && idx >= 1 && idx <= list->Count()) {
        const auto* style = static_cast<const THtXMLNode*>(list->GetNode(idx - 1));
        // The shape's own width stands over its theme line's.
        if (!hasWidth && !style->GetAttribute(u"w").empty()) setWidth(style);
      }
    }
  }
  line.Color = colorNode ? NodeColor(colorNode, {}, false) : String();
  // Without a colour there is no outline to give a width to.
  if (line.Color.empty() && !hasWidth) line.WidthPx = 0;
  return line;
}

String TMSOShape::ShadowCss(const THtXMLNode* Shadow) {
  int32_t dx = 0, dy = 0;
  if (Shadow->HasAttribute(u"dist")) {
    dx = dy = EmuToPx(IntAttr(Shadow, u"dist") / 2);
  } else {
    if (Shadow->HasAttribute(u"sx")) dx = EmuToPx(IntAttr(Shadow, u"sx") / 2);
    if (Shadow->HasAttribute(u"sy")) dy = EmuToPx(IntAttr(Shadow, u"sy") / 2);
  }
  const String dir = Shadow->GetAttribute(u"dir");
  if (dir == u"b")
    dx = 0, dy = -dy;
  else if (dir == u"bl")
    dy = -dy;
  else if (dir == u"br")
    dx = -dx, dy = -dy;
  else if (dir == u"l")
    dy = 0;
  else if (dir == u"r")
    dx = -dx, dy = 0;
  else if (dir == u"t")
    dx = 0;
  else if (dir == u"tr")
    dx = -dx;
  String css = Num(dx) + u"px " + Num(dy) + u"px " + Num((IntAttr(Shadow, u"blurRad") / 2) / 9525.0) + u"px ";
  // Without a colour child none is written, and CSS then draws the shadow in the element's text
  // colour, which step 8 of DrawingShapeToHtml may set.
  if (Shadow->Count() > 0) css += NodeColor(Shadow, {}, false);
  return css;
}

bool TMSOShape::UsesBackgroundFill() const {
  if (!Node || Node->Tag() != u"p:sp") return false;
  const String use = Node->GetAttribute(u"useBgFill");
  if (use != u"1" && use != u"true") return false;
  const THtXMLNode* props = Node->NodebyName(u"p:spPr");
  // The flag holds only while the shape names no fill of its own. Without p:spPr there can't be
  // one; otherwise any fill element there, a:noFill included, overrules it.
  if (!props) return true;
  for (const char16_t* fill : {u"a:noFill", u"a:solidFill", u"a:gradFill", u"a:blipFill", u"a:pattFill", u"a:grpFill"})
    if (props->NodebyName(fill)) return false;
  return true;
}

// --- frames ---

namespace {

// The scales a group maps its children by; false for a child extent of no width or no
// height (deliberately unmapped: the ratio would be infinite).
bool GroupScales(const TMSOShape* Group, double& Sx, double& Sy) {
  // The differences are taken in double, so coordinates far apart do not overflow.
  const double childW = double(Group->ChildRight) - Group->ChildLeft;
  const double childH = double(Group->ChildBottom) - Group->ChildTop;
  if (childW == 0 || childH == 0) return false;
  Sx = (double(Group->FrameRight) - Group->FrameLeft) / childW;
  Sy = (double(Group->FrameBottom) - Group->FrameTop) / childH;
  return true;
}

}  // namespace

// Each group maps x to (x - chOff.x) * ext / chExt + off.x, and its own frame goes through
// the same outer maps; so relative to the parent's box only the offset from chOff is
// left, scaled by the parent's ratio and by every outer group's.
TRectF MapThroughGroups(const TMSOShape* Shape, TRectF Frame) {
  const TMSOShape* parent = Shape->Parent;
  double sx = 1, sy = 1;
  // Without a parent, or with a parent that can't be mapped, the frame comes back unchanged, still
  // in its own coordinates.
  if (!parent || !GroupScales(parent, sx, sy)) return Frame;
  int32_t depth = 1;
  // The depth starts at 1 because the parent is already counted. An outer group that can't be
  // mapped ends the walk, and the scales gathered up to there stay in use.
  for (const TMSOShape* outer = parent->Parent; outer && depth < kMaxGroupMapping; outer = outer->Parent, ++depth) {
    double ox = 1, oy = 1;
    if (!GroupScales(outer, ox, oy)) break;
    sx *= ox;
    sy *= oy;
  }
  // Only the parent's child origin is taken off. With that origin at 100000, a parent scale of 0.5
  // and an outer scale of 2, an x of 300000 becomes 200000 * 0.5 * 2 = 200000.
  const auto mapX = [&](double X) { return float((X - parent->ChildLeft) * sx); };
  const auto mapY = [&](double Y) { return float((Y - parent->ChildTop) * sy); };
  return {mapX(Frame.Left), mapY(Frame.Top), mapX(Frame.Right), mapY(Frame.Bottom)};
}

TRectF ShapeFrame(const TMSOShape* Shape, const THtXMLNode* Xfrm) {
  // 1. The frame in EMU.
  TRectF frame;
  if (!Xfrm) return frame;
  const THtXMLNode* off = Xfrm->NodebyName(u"a:off");
  const THtXMLNode* ext = Xfrm->NodebyName(u"a:ext");
  // Read leniently: a fractional EMU some writers give keeps its fraction.
  const double x = off ? HtStrToFloat(off->GetAttribute(u"x")) : 0, y = off ? HtStrToFloat(off->GetAttribute(u"y")) : 0;
  // A missing a:off or a:ext counts as zeros, so a frame with only an offset has no size but keeps
  // its place.
  const double cx = ext ? HtStrToFloat(ext->GetAttribute(u"cx")) : 0;
  const double cy = ext ? HtStrToFloat(ext->GetAttribute(u"cy")) : 0;
  frame = {float(x), float(y), float(x + cx), float(y + cy)};
  // 2. Through the groups.
  frame = MapThroughGroups(Shape, frame);
  // 3. A quarter-turned shape's own axes run across its group's.
  const int64_t rot = Xfrm->GetAttrInt64(u"rot");
  // Angles are in 60000ths of a degree, so 5400000 is 90 degrees. The remainder by 180 degrees
  // lets 270 degrees (16200000) match too, and 3000 allows a twentieth of a degree either way.
  if (Shape->Parent && std::abs(std::abs(rot) % 10800000 - 5400000) <= 3000) {
    // Mapping a square of known size gives the combined scale of all groups; the origin drops out
    // when its edges are subtracted.
    const TRectF unit = MapThroughGroups(Shape, TRectF{0, 0, 1000000, 1000000});
    const double sx = (double(unit.Right) - unit.Left) / 1000000, sy = (double(unit.Bottom) - unit.Top) / 1000000;
    // With equal scales, swapping the axes would change nothing, so small rounding differences are
    // passed over as well.
    if (sx > 0 && sy > 0 && std::fabs(sx - sy) > std::max(sx, sy) * 0.0005) {
      const double centreX = (double(frame.Left) + frame.Right) / 2, centreY = (double(frame.Top) + frame.Bottom) / 2;
      // The mapped centre is right already; only the extents need the other axis. With sx 2, sy 1,
      // cx 2000000 and cy 1000000, both half extents become 1000000, since the shape's width runs
      // down the group's height.
      const double halfW = cx * sy / 2, halfH = cy * sx / 2;
      frame = {float(centreX - halfW), float(centreY - halfH), float(centreX + halfW), float(centreY + halfH)};
    }
  }
  // 4. Pixels.
  return {EmuToPxF(frame.Left), EmuToPxF(frame.Top), EmuToPxF(frame.Right), EmuToPxF(frame.Bottom)};
}

TRectF ShapeFrame(const TMSOShape* Shape) {
  return ShapeFrame(Shape, Shape->NodebyName(Shape->Prefix() + u"spPr/a:xfrm"));
}

TRectF ScaleShapeFrame(const TRectF& Frame, int32_t Rotation, float ScaleX, float ScaleY) {
  // The same quarter-turn rule as in ShapeFrame, for pixel scales. The angle is widened first
  // because the absolute value of the lowest 32-bit number does not fit in 32 bits.
  const bool quarter = std::abs(std::abs(int64_t(Rotation)) % 10800000 - 5400000) <= 3000;
  if (quarter && std::fabs(ScaleX - ScaleY) > std::max(ScaleX, ScaleY) * 0.0005f) {
    // The centre moves by its own axis' scale and the half sizes by the other one. A frame of 100
    // by 40 at the origin with scales 2 and 1 becomes 50, -20, 150, 60: still centred at 100, 20,
    // but 100 wide and 80 high.
    const float cx = (Frame.Left + Frame.Right) / 2 * ScaleX, cy = (Frame.Top + Frame.Bottom) / 2 * ScaleY;
    const float hw = (Frame.Right - Frame.Left) / 2 * ScaleY, hh = (Frame.Bottom - Frame.Top) / 2 * ScaleX;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
  }
  return {Frame.Left * ScaleX, Frame.Top * ScaleY, Frame.Right * ScaleX, Frame.Bottom * ScaleY};
}

bool StretchInset(const THtXMLNode* BlipFill, TOOSides& Inset) {
  // Cleared first, so Inset holds zeros whenever the result is false and callers can use it either
  // way.
  Inset = {};
  const THtXMLNode* rect = BlipFill ? BlipFill->NodebyName(u"a:stretch/a:fillRect") : nullptr;
  if (!rect) return false;
  Inset = {IntAttr(rect, u"l") / 100000.0f, IntAttr(rect, u"t") / 100000.0f, IntAttr(rect, u"r") / 100000.0f,
           IntAttr(rect, u"b") / 100000.0f};
  // Opposite insets that take up practically the whole side would leave no width or height for the
  // picture, so the rectangle is dropped as if it had not been given.
  if (Inset.Left + Inset.Right >= 0.999f || Inset.Top + Inset.Bottom >= 0.999f) {
    Inset = {};
    return false;
  }
  // A rectangle of zeros is an ordinary stretch over the whole box and reports false, so callers
  // need no inner frame.
  return Inset.Left != 0 || Inset.Top != 0 || Inset.Right != 0 || Inset.Bottom != 0;
}

bool PictureTileRect(const THtXMLNode* BlipFill, float NaturalWidth, float NaturalHeight, float BoxWidth,
                     float BoxHeight, TRectF& Tile) {
  const THtXMLNode* tile = BlipFill ? BlipFill->NodebyName(u"a:tile") : nullptr;
  if (!tile) return false;
  const auto attr = [tile](std::u16string_view Name, double Default) {
    int32_t v = 0;
    // The default stands in for a missing attribute and also for one that is not a whole number.
    return tile->HasAttribute(Name) && HtTryStrToInt(tile->GetAttribute(Name), v) ? double(v) : Default;
  };
  // Scales count thousandths of a percent, offsets EMU (ECMA-376 Part 1, 20.1.8.58).
  const double w = NaturalWidth * attr(u"sx", 100000) / 100000, h = NaturalHeight * attr(u"sy", 100000) / 100000;
  // Written as a negation so that a NaN size is refused too. Tiles under half a pixel or over a
  // million pixels are also refused, and the caller then draws the picture without tiling.
  if (!(w >= 0.5 && h >= 0.5) || w > 1e6 || h > 1e6) return false;
  const String align = tile->GetAttribute(u"algn");
  // Zero is the top left corner, used for "tl" and for a missing or unknown alignment. In a box
  // 300 wide, a tile 100 wide starts at 100 when centred and at 200 when right-aligned.
  double x = 0, y = 0;
  if (align == u"t" || align == u"ctr" || align == u"b") x = (BoxWidth - w) / 2;
  if (align == u"tr" || align == u"r" || align == u"br") x = BoxWidth - w;
  if (align == u"l" || align == u"ctr" || align == u"r") y = (BoxHeight - h) / 2;
  if (align == u"bl" || align == u"b" || align == u"br") y = BoxHeight - h;
  // The offset is added after the alignment and may move the tile outside the box; the repeat
  // still fills the box from there.
  x += attr(u"tx", 0) / 9525;
  y += attr(u"ty", 0) / 9525;
  Tile = {float(x), float(y), float(x + w), float(y + h)};
  return true;
}

String PictureSourceOf(const String& PictureHtml) { return PictureSource(PictureHtml); }

String TiledPictureHtml(const String& Source, const TRectF& Tile, float BoxWidth, float BoxHeight, bool Ellipse) {
  // Negative box sizes become 0. The tile's edges give both background size and position, and the
  // rounded corners with the hidden overflow keep the tiles inside an ellipse.
  return u"<div style=\"position:absolute;left:0px;top:0px;width:" + Num(std::max(0.0f, BoxWidth)) + u"px;height:" +
         Num(std::max(0.0f, BoxHeight)) + u"px;overflow:hidden;" + (Ellipse ? u"border-radius:50%;" : u"") +
         u"background-image:url('" + HtEscapeHTML(Source) + u"');background-repeat:repeat;background-size:" +
         Num(Tile.Right - Tile.Left) + u"px " + Num(Tile.Bottom - Tile.Top) + u"px;background-position:" +
         Num(Tile.Left) + u"px " + Num(Tile.Top) + u"px;\"></div>";
}

bool IsPlainRectangle(const THtXMLNode* CustomGeometry) {
  const THtXMLNode* list = CustomGeometry ? CustomGeometry->NodebyName(u"a:pathLst") : nullptr;
  const THtXMLNode* path = nullptr;
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    // Nodes without a tag, such as text between elements, don't count. A second path or an element
    // of another kind means the shape is not a plain rectangle.
    if (list->GetNode(i)->Tag().empty()) continue;
    if (path || list->GetNode(i)->Tag() != u"a:path") return false;
    path = static_cast<const THtXMLNode*>(list->GetNode(i));
  }
  if (!path) return false;
  // Collects the distinct x and y values. A rectangle has two of each: 0,0 10,0 10,5 0,5 gives x 0
  // and 10, y 0 and 5.
  std::vector<int32_t> xs, ys;
  int32_t points = 0;
  for (int32_t i = 0; i < path->Count(); ++i) {
    const THtNode* step = path->GetNode(i);
    if (step->Tag().empty() || step->Tag() == u"a:close") continue;
    if (step->Tag() != u"a:moveTo" && step->Tag() != u"a:lnTo") return false;
    const THtNode* pt = step->NodebyName(u"a:pt");
    if (!pt) return false;
    int32_t x, y;
    // A coordinate may also be the name of a guide. It does not parse as a number, and the path
    // then counts as not plain.
    if (!HtTryStrToInt(pt->GetAttribute(u"x"), x) || !HtTryStrToInt(pt->GetAttribute(u"y"), y)) return false;
    if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
    if (std::find(ys.begin(), ys.end(), y) == ys.end()) ys.push_back(y);
    ++points;
  }
  // Five points are allowed for a path that draws its last side back to the start instead of
  // leaving that to a:close.
  return (points == 4 || points == 5) && xs.size() == 2 && ys.size() == 2;
}

// --- the shape ---

String DrawingShapeToHtml(TMSOShape* Shape, bool DrawText, const THtXMLNode* Relations, int32_t* ImageCounter,
                          bool Absolute, float X, float Y, float ScaleX, float ScaleY, float Width, float Height) {
  const String p = Shape->Prefix();
  int32_t localCounter = 0;
  // A local counter stands in when the caller gives none, so the geometry writer gets a valid
  // reference in both cases.
  int32_t& counter = ImageCounter ? *ImageCounter : localCounter;
  auto* pptx = dynamic_cast<TPPTXShape*>(Shape);
  if (const THtXMLNode* nvPr = Shape->OwnNode(p + u"nvSpPr/" + p + u"nvPr");
      nvPr && TrueText(nvPr->GetAttribute(u"userDrawn")))
    DrawText = true;

  // 1. Preset, frame, flips and rotation.
  const THtXMLNode* prstGeom = Shape->NodebyName(p + u"spPr/a:prstGeom");
  const String prst = prstGeom ? prstGeom->GetAttribute(u"prst") : String();
  const THtXMLNode* xfrm = Shape->NodebyName(p + u"spPr/a:xfrm");
  const bool flipH = xfrm && xfrm->GetAttrB(u"flipH");
  const bool flipV = xfrm && xfrm->GetAttrB(u"flipV");
  const int32_t rot = IntAttr(xfrm, u"rot");
  TRectF frame = ShapeFrame(Shape);

  // 2. Placement.
  if (Absolute) {
    // The shape keeps its own size but not its place. Width and Height replace that size only when
    // both are zero or more, so a negative value in either means not given.
    const float fw = frame.Right - frame.Left, fh = frame.Bottom - frame.Top;
    frame = {X, Y, X + fw, Y + fh};
    if (Width >= 0 && Height >= 0) frame.Right = X + Width, frame.Bottom = Y + Height;
  } else {
    // Scaling comes before the shift, so X and Y count in final pixels and are not scaled
    // themselves.
    if (ScaleX != 1 || ScaleY != 1) frame = ScaleShapeFrame(frame, rot, ScaleX, ScaleY);
    frame = {frame.Left + X, frame.Top + Y, frame.Right + X, frame.Bottom + Y};
  }
  // Copies, because step 4 moves the element by half the border while w and h stay the frame's
  // size.
  float left = frame.Left, top = frame.Top;
  const float w = frame.Right - frame.Left, h = frame.Bottom - frame.Top;

  // 3. The picture's crop.
  TOOSides crop;
  // The crop keeps the attributes' own numbers and is handed to the geometry that way, unlike the
  // insets of StretchInset, which are divided into fractions.
  if (const THtNode* src = Shape->Node ? Shape->Node->FindNode(u"a:srcRect") : nullptr)
    crop = {float(HtStrToFloat(src->GetAttribute(u"l"))), float(HtStrToFloat(src->GetAttribute(u"t"))),
            float(HtStrToFloat(src->GetAttribute(u"r"))), float(HtStrToFloat(src->GetAttribute(u"b")))};

  // 4. The outline; a box's border straddles its frame.
  const TMSOLineProps line = Shape->LineProps();
  const THtXMLNode* custGeom = Shape->NodebyName(p + u"spPr/a:custGeom");
  // A CSS border lies outside the content box, so a 4px border moves the element 2px left and up
  // to centre on the frame. Custom geometry draws its outline inside the svg and needs no shift.
  if (!custGeom) left -= line.WidthPx / 2, top -= line.WidthPx / 2;

  // 5. and 6. The element, its size and its place.
  TFastString out(4096);
  out.Add(u"<div class=\"shape\" style=\"position: absolute; width: ").Add(Num(std::max(0.0f, w)));
  out.Add(u"px; height:").Add(Num(std::max(0.0f, h))).Add(u"px;");
  const bool turned = rot != 0 || flipH || flipV;
  // True when a turned box has a width or height that would be written as zero. The matrix then
  // turns it about its centre explicitly, with the transform origin at the corner; other boxes
  // rely on the default CSS origin, their centre.
  const bool pivot =
      turned && (HtRoundHalfEven(std::max(0.0f, w) * 100.0) == 0 || HtRoundHalfEven(std::max(0.0f, h) * 100.0) == 0);
  THtMatrixData m = HtIdentityMatrix();
  if (pivot) m.Translate(-w / 2, -h / 2);
  // The steps are added in order: flip first, then turn, then move to the place. Turning before a
  // single flip would reverse the sense of the rotation. The division by 60000 gives degrees, so
  // 5400000 becomes 90.
  if (flipH || flipV) m.Scale(flipH ? -1 : 1, flipV ? -1 : 1);
  if (rot != 0) m.Rotate(static_cast<float>(rot / 60000.0));
  if (pivot) m.Translate(w / 2, h / 2);
  m.Translate(left, top);
  // A matrix that only moves is written as plain left and top. Otherwise these are zero, because
  // the place is already part of the matrix and would count twice.
  if (m.Flags == mfIdentity || m.Flags == mfTranslation) {
    out.Add(u"left:").Add(HtFormatFloat(u"0.000", left)).Add(u"px;top:").Add(HtFormatFloat(u"0.000", top)).Add(u"px;");
  } else {
    out.Add(u"left:0px;top:0px;transform:").Add(m.AsString(true)).Add(u";");
    if (pivot) out.Add(u"transform-origin:0 0;");
  }

  // 7. and 8. Shadow and text colour.
  if (const THtXMLNode* shadow = Shape->NodebyName(p + u"spPr/a:effectLst/a:outerShdw"))
    out.Add(u"box-shadow: ").Add(HtEscapeHTML(Shape->ShadowCss(shadow))).Add(u";");
  if (const THtXMLNode* fontRef = Shape->NodebyName(p + u"style/a:fontRef"))
    out.Add(u"color:").Add(HtEscapeHTML(Shape->NodeColor(fontRef, {}, false))).Add(u";");

  // 9. The fill.
  const bool bgFill = Shape->UsesBackgroundFill();
  const THtXMLNode* ownStyleFill = Shape->OwnNode(p + u"style/a:fillRef");
  String fill;
  // The shape's own a:noFill leaves fill empty. After that a gradient wins over a solid fill, and
  // the shape's own style reference comes last.
  if (!Shape->OwnNode(p + u"spPr/a:noFill")) {
    if (const THtXMLNode* grad = Shape->NodebyName(p + u"spPr/a:gradFill"))
      fill = Shape->GradFillToCss(grad, {});
    else
      fill = SolidOrStyleFill(Shape, Shape->NodebyName(p + u"spPr/a:solidFill"), ownStyleFill);
  }
  TPPTXBackground background;
  if (bgFill) {
    background = ShapeBackground(Shape);
    // The slide's background overrules what was found above. If it has no colour, fill is empty
    // and step 13 may show the background's HTML in the box.
    fill = background.HasColor ? background.Color : String();
  }

  // 10. The geometry.
  const THtXMLNode* pictureContext = nullptr;
  const THtXMLNode* blipFill = Shape->NodebyName(p + u"spPr/a:blipFill", pictureContext);
  // A fill without an a:blip counts as missing, so the picture element's own fill is tried. The
  // lookup also receives pictureContext, which has to belong to the same blip when PictureToHtml
  // is called.
  if (!BlipOf(blipFill)) blipFill = Shape->NodebyName(p + u"blipFill", pictureContext);
  const THtXMLNode* blip = BlipOf(blipFill);
  size_t insertAt = 0;
  bool blipUsedAsFill = false;
  const bool cssBox = !custGeom && (prst == u"ellipse" || prst == u"rect");
  if (custGeom) {
    out.Add(u"\">");
    // Remembers the place right after the start tag, where step 12 can still put a picture ahead
    // of the svg. Zero means there is no such place.
    insertAt = size_t(out.TotalLength());
    // An svg can't take the CSS gradient from step 9, so it is written again in svg form. The
    // background has to be applied once more after it, or the gradient would replace it.
    if (const THtXMLNode* grad = Shape->NodebyName(p + u"spPr/a:gradFill")) fill = Shape->GradFillToSvg(grad);
    if (bgFill) fill = background.HasColor ? background.Color : String();
    TOOShape geometry(custGeom->XML(), u"a:");
    ApplyLineEnds(Shape, geometry, line);
    // A picture on a real outline becomes the fill of the path and so takes its form. On a plain
    // rectangle it is left to the later steps, which place it as HTML.
    if (pptx && blip && !IsPlainRectangle(custGeom)) {
      // Only the address of the image is needed here, so no size is asked for.
      const String source = PictureSource(Shape->PictureToHtml(blip, pictureContext, 0, 0, {}));
      if (!source.empty()) {
        fill = source;
        geometry.FFillIsPicture = true;
        blipUsedAsFill = true;
        TOOSides inset;
        if (StretchInset(blipFill, inset))
          geometry.FFillRect = {inset.Left, inset.Top, 1 - inset.Right, 1 - inset.Bottom};
      }
    }
    String svg;
    // The geometry is drawn from 0,0, as the enclosing div already carries the place and the
    // rotation.
    geometry.AsSVG(svg, TRectF{0, 0, w, h}, fill, line.Color, line.WidthText, counter, crop, {}, {}, line.DashKind);
    out.Add(svg);
  } else if (cssBox) {
    if (!fill.empty()) out.Add(u"background: ").Add(HtEscapeHTML(fill)).Add(u";");
    if (!line.Color.empty())
      out.Add(u"border: ")
          .Add(DashBorderWord(line.DashKind))
          .Add(HtEscapeHTML(line.Color))
          .Add(u" ")
          .Add(line.WidthText)
          .Add(u";");
    // For an ellipse the hidden overflow also cuts a picture inside the div to the rounded
    // outline.
    out.Add(prst == u"rect" ? u"\">" : u"border-radius: 50%; overflow: hidden;\">");
  } else if (prst == u"line") {
    out.Add(u"\">");
    String path = u"M0 0 l " + Num(w) + u" " + Num(h), markers;
    if (!line.Color.empty()) {
      TOOLineEnd head, tail;
      ReadShapeLineEnds(Shape, head, tail);
      if (head.Type != 0 || tail.Type != 0) {
        TOOLEModel model;
        model.MoveTo(0, 0);
        model.LineTo(w, h);
        // The path goes in before it is written out, so the markers and the line are settled
        // together; markers stays empty when neither end has a type.
        markers = model.LineEndsSvg(head, tail, line.WidthPx, line.Color, path);
      }
    }
    // A level line has no height, and an svg of size zero shows nothing, so each side is at least
    // as long as the line is wide.
    out.Add(u"<svg style=\"position:absolute;height:").Add(Num(std::max(h, line.WidthPx)));
    out.Add(u";width:").Add(Num(std::max(w, line.WidthPx))).Add(u"\"><path ");
    if (!line.Color.empty())
      out.Add(u"stroke=\"").Add(HtEscapeHTML(line.Color)).Add(u"\" stroke-width=\"").Add(Num(line.WidthPx)).Add(u"\"");
    out.Add(DashLineAttribute(line.DashKind)).Add(u" d=\"").Add(path).Add(u"\"/>").Add(markers).Add(u"</svg>");
  } else if (!prst.empty()) {
    out.Add(u"\">");
    const TOOShapeLibrary* library = PresetShapeLibrary();
    // A preset without a definition in the library leaves only the closed start tag, and the
    // picture and text steps below still fill the element.
    if (const THtXMLNode* definition = library ? library->ShapeNode(prst) : nullptr) {
      TOOShape geometry(definition->XML(), u"");
      geometry.FAdjustList = Shape->NodebyName(p + u"spPr/a:prstGeom/a:avLst");
      ApplyLineEnds(Shape, geometry, line);
      // Worked out again for the svg, with the style reference now looked up through the shape and
      // not only on its own node. The order matters: a gradient replaces the solid fill, a:noFill
      // clears both, and the slide's background replaces any of them.
      fill = SolidOrStyleFill(Shape, Shape->NodebyName(p + u"spPr/a:solidFill"),
                              Shape->NodebyName(p + u"style/a:fillRef"));
      if (const THtXMLNode* grad = Shape->NodebyName(p + u"spPr/a:gradFill")) fill = Shape->GradFillToSvg(grad);
      if (Shape->OwnNode(p + u"spPr/a:noFill")) fill.clear();
      if (bgFill) fill = background.HasColor ? background.Color : String();
      const THtXMLNode* fillBlip = Shape->NodebyName(p + u"blipFill/a:blip", pictureContext);
      if (!fillBlip && !PptxDiagramFixDisabled())
        fillBlip = Shape->NodebyName(p + u"spPr/a:blipFill/a:blip", pictureContext);
      if (fillBlip) {
        // Comes after the other fills and overrules them, but only when the picture gives an
        // address; otherwise the colour or gradient stays.
        const String source = PictureSource(Shape->PictureToHtml(fillBlip, pictureContext, 0, 0, {}));
        if (!source.empty()) {
          fill = source;
          geometry.FFillIsPicture = true;
        }
      }
      String svg;
      geometry.AsSVG(svg, TRectF{0, 0, w, h}, fill, line.Color, line.WidthText, counter, crop, {}, {}, line.DashKind);
      out.Add(svg);
      // The text rectangle is the one of the preset's geometry, not the box of step 14. Returning
      // here skips the steps below, so the picture used as fill is not drawn again.
      out.Add(TextBoxHtml(Shape, DrawText, Relations, geometry.FTextRect));
      out.Add(u"</div>\r\n");
      return out.AsString();
    }
  } else {
    out.Add(u"\">\r\n");
  }

  // 11. and 12. The picture of the shape; a tiled fill repeats the picture at its own
  // size over the box (it was stretched over the box once).
  String picture;
  bool pictureApplies = false;
  TRectF tile;
  float naturalW = 0, naturalH = 0;
  // Tiling needs the picture's natural size. If that or a usable tile is missing, or the picture
  // gives no address, the picture goes on to the stretched form below.
  if (blip && !blipUsedAsFill && pptx && Shape->PictureSizePx(blip, pictureContext, naturalW, naturalH) &&
      PictureTileRect(blipFill, naturalW, naturalH, w, h, tile)) {
    const String source = PictureSource(Shape->PictureToHtml(blip, pictureContext, 0, 0, {}));
    if (!source.empty()) {
      picture = TiledPictureHtml(source, tile, w, h, cssBox && prst == u"ellipse");
      pictureApplies = true;
    }
  }
  if (blip && !blipUsedAsFill && pptx && !pictureApplies) {
    TOOSides inset;
    const bool hasInset = StretchInset(blipFill, inset);
    const bool plainGeometry = !custGeom && (prst.empty() || prst == u"rect" || prst == u"line" || prst == u"ellipse");
    // A plain box without insets is left to step 16. Marking the picture as applied, even when the
    // frame comes back empty, keeps that step from drawing it a second time.
    if (hasInset || !plainGeometry) {
      pictureApplies = true;
      picture = PictureInFrame(Shape, blip, pictureContext, inset, hasInset, w, h);
    }
  }
  String html = out.AsString();
  // For custom geometry the picture goes ahead of the svg, so the outline is painted over it. It
  // is cleared so that the lines below don't add it again.
  if (insertAt > 0 && !picture.empty()) {
    html.insert(insertAt, picture);
    picture.clear();
  }

  // 13. A box filled with a picture background shows its part of the slide's background.
  String clip;
  // Left and top are places on the slide only for a box that is neither turned nor inside a group;
  // only then do they tell which part of the background lies behind it.
  if (cssBox && bgFill && !background.HasColor && !background.Html.empty() && !turned &&
      !(Shape->Node && Shape->Node->XMLParent() && Shape->Node->XMLParent()->Tag() == p + u"grpSp")) {
    const float stroke = line.Color.empty() ? 0 : line.WidthPx;
    const auto* doc = dynamic_cast<const TPPTXDocument*>(Shape->Document());
    // The inner div is as large as the slide and is pulled back by the box's own place. Absolute
    // children count from inside the border, so the stroke is added: with left 100 and a 2px
    // border, the background starts at -102.
    clip = u"<div style=\"position:absolute;left:0px;top:0px;width:" + Num(std::max(0.0f, w)) + u"px;height:" +
           Num(std::max(0.0f, h)) + u"px;overflow:hidden;\"><div style=\"position:absolute;left:" +
           Num(-(left + stroke)) + u"px;top:" + Num(-(top + stroke)) + u"px;width:" +
           platform::AsciiToString(std::to_string(doc ? doc->SlideWidth : 0)) + u"px;height:" +
           platform::AsciiToString(std::to_string(doc ? doc->SlideHeight : 0)) + u"px;\">" + background.Html +
           u"</div></div>";
  }

  // 14. and 15. The text rectangle, the clip, the picture and the text box.
  TRectF textRect{0, 0, w, h};
  if (cssBox && prst == u"ellipse") {
    // The largest upright rectangle that fits in the ellipse by the same ratio on both axes. A
    // width of 200 loses 29.29 on each side and keeps 141.4, which is 200 / sqrt(2).
    const float dx = static_cast<float>(w * kEllipseTextInset), dy = static_cast<float>(h * kEllipseTextInset);
    textRect = {dx, dy, w - dx, h - dy};
  }
  // Later siblings are painted over earlier ones, so the order is background, picture, text.
  html += clip;
  html += picture;
  // 16. A picture nothing drew yet: a fill, so under the text (drawn after it, a picture
  // placeholder's fill hid its text).
  if (blip && !blipUsedAsFill && !pictureApplies)
    html += Shape->PictureToHtml(blip, pictureContext, static_cast<int32_t>(HtRoundHalfEven(w)),
                                 static_cast<int32_t>(HtRoundHalfEven(h)), {});
  html += TextBoxHtml(Shape, DrawText, Relations, textRect);
  html += u"</div>\r\n";
  return html;
}

}  // namespace vyk
