// Presentation groups and graphic frames (ECMA-376 Part 1, 19.3.1.22 and 19.3.1.21;
// 21.4 diagrams, 21.2 charts, 19.3.1.36 embedded objects).
#include "vyk/htoffice/presentation/PPTXGroup.h"

#include <algorithm>
#include <memory>
#include <string>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/drawing/TextBody.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htoffice/presentation/PPTXDocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"
#include "vyk/htoffice/presentation/PPTXTable.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }
String Whole(double X) { return Decimal(int64_t(HtRoundHalfEven(X))); }
String TwoDecimals(double X) {
  TFastString out(16);
  out.Add(X, 2, true);
  return out.AsString();
}

// A strict 32-bit attribute: kept only when the whole text is a number.
void ReadStrict(const THtXMLNode* Node, std::u16string_view Name, int32_t& Value) {
  int32_t v = 0;
  if (Node && HtTryStrToInt(Node->GetAttribute(Name), v)) Value = v;
}

// The relationship Id among Relations; none for an outside target, which is never read.
const THtXMLNode* PackageRelation(const THtXMLNode* Relations, const String& Id) {
  if (!Relations || Id.empty()) return nullptr;
  for (int32_t i = 0; i < Relations->Count(); ++i) {
    const auto* rel = static_cast<const THtXMLNode*>(Relations->GetNode(i));
    if (rel->GetAttribute(u"Id") != Id) continue;
    return platform::SameText(rel->GetAttribute(u"TargetMode"), u"External") ? nullptr : rel;
  }
  return nullptr;
}

// A target with everything up to and including its first "/" cut ("../charts/c1.xml"
// becomes "charts/c1.xml"); empty when what is left still climbs out of "ppt/".
String InsidePackage(const String& Target) {
  const size_t slash = Target.find(u'/');
  String rest = slash == String::npos ? Target : Target.substr(slash + 1);
  if (rest.empty() || rest.starts_with(u"/") || rest.find(u"..") != String::npos) return {};
  return rest;
}

// An offset and extent pair of an a:xfrm as left, top, right and bottom; an element that
// is absent, or a value that is no number, leaves its fields as they are.
void ReadBox(const THtXMLNode* Xfrm, std::u16string_view Offset, std::u16string_view Extent, int32_t& Left,
             int32_t& Top, int32_t& Right, int32_t& Bottom) {
  if (const THtXMLNode* off = Xfrm->NodebyName(Offset)) {
    ReadStrict(off, u"x", Left);
    ReadStrict(off, u"y", Top);
  }
  int32_t cx = 0, cy = 0;
  if (const THtXMLNode* ext = Xfrm->NodebyName(Extent)) {
    ReadStrict(ext, u"cx", cx);
    ReadStrict(ext, u"cy", cy);
  }
  Right = int32_t(std::clamp<int64_t>(int64_t(Left) + cx, INT32_MIN, INT32_MAX));
  Bottom = int32_t(std::clamp<int64_t>(int64_t(Top) + cy, INT32_MIN, INT32_MAX));
}

}  // namespace

String GroupToHtml(TPPTXShape* Shape, const THtXMLNode* Relations, int32_t* ImageCounter, int32_t Depth) {
  if (Depth >= kMaxDrawnGroupDepth) {
    ReportDrawingWarning(u"a group nested too deep is left out");
    return {};
  }
  const String p = Shape->Prefix();
  // 1. The group's frame and child extents.
  Shape->IsGroup = true;
  const THtXMLNode* xfrm = Shape->NodebyName(p + u"grpSpPr/a:xfrm");
  bool flipH = false, flipV = false;
  int32_t rot = 0;
  if (xfrm) {
    ReadBox(xfrm, u"a:off", u"a:ext", Shape->FrameLeft, Shape->FrameTop, Shape->FrameRight, Shape->FrameBottom);
    ReadBox(xfrm, u"a:chOff", u"a:chExt", Shape->ChildLeft, Shape->ChildTop, Shape->ChildRight, Shape->ChildBottom);
    flipH = xfrm->GetAttrB(u"flipH");
    flipV = xfrm->GetAttrB(u"flipV");
    if (!HtTryStrToInt(xfrm->GetAttribute(u"rot"), rot)) rot = 0;
  }
  // 2. and 3. The box.
  TRectF frame = MapThroughGroups(Shape, TRectF{float(Shape->FrameLeft), float(Shape->FrameTop),
                                                float(Shape->FrameRight), float(Shape->FrameBottom)});
  frame = {EmuToPxF(frame.Left), EmuToPxF(frame.Top), EmuToPxF(frame.Right), EmuToPxF(frame.Bottom)};
  TFastString out(4096);
  out.Add(u"<div class=\"groupshape\" style=\"position: absolute; left: ").Add(Whole(frame.Left));
  out.Add(u"px; top:").Add(Whole(frame.Top)).Add(u"px;width:").Add(Whole(std::max(0.0f, frame.Right - frame.Left)));
  out.Add(u"px;height:").Add(Whole(std::max(0.0f, frame.Bottom - frame.Top))).Add(u"px;");
  // 4. Turns and flips.
  if (flipH || flipV || rot != 0) {
    String transform;
    if (rot != 0) transform = u"rotate(" + HtFloatToStr(rot / 60000.0, 3) + u"deg)";
    if (flipH && flipV)
      transform += u" scale(-1, -1)";
    else if (flipH)
      transform += u" scale(-1, 1)";
    else if (flipV)
      transform += u" scale(1, -1)";
    out.Add(u"transform: ").Add(HtTrim(transform)).Add(u";");
    if (rot != 0) out.Add(u" transform-origin: 50% 50%;");
  }
  out.Add(u"\">");
  // 5. The children.
  for (int32_t i = 0; i < Shape->ChildCount(); ++i) {
    auto* child = dynamic_cast<TPPTXShape*>(Shape->Child(i));
    if (!child || !child->Node || child->IsHidden()) continue;
    const String& tag = child->Node->Tag();
    if (tag == p + u"sp" || tag == p + u"pic" || tag == p + u"cxnSp")
      out.Add(DrawingShapeToHtml(child, true, Relations, ImageCounter, false, 0, 0, 1, 1, -1, -1));
    else if (tag == p + u"grpSp")
      out.Add(GroupToHtml(child, Relations, ImageCounter, Depth + 1));
  }
  // 6. End.
  out.Add(u"</div>");
  return out.AsString();
}

String GraphicFrameToHtml(TPPTXShape* Shape, const THtXMLNode* Relations) {
  const String p = Shape->Prefix();
  TOODocument* doc = Shape->Document();
  const TRectF frame = ShapeFrame(Shape, Shape->NodebyName(p + u"xfrm"));
  const double left = frame.Left, top = frame.Top;
  const double width = frame.Right - frame.Left, height = frame.Bottom - frame.Top;
  const auto round = [](double V) { return int32_t(HtRoundHalfEven(V)); };
  const THtXMLNode* context = Shape->Owner->Relations.get();
  const auto at = [&](std::u16string_view Path) { return Shape->NodebyName(Path, context); };
  // 1. A table, inside a box at the slide's origin: the pager breaks an absolutely placed
  // table row by row, so rows past the slide's bottom, which the slide clips, would make
  // pages of their own; in a box the table is a drawing like any other.
  if (const THtXMLNode* table = at(u"a:graphic/a:graphicData/a:tbl"))
    return u"<div style=\"position: absolute; left: 0px; top: 0px;\">" +
           TableToHtml(Shape, table, Relations, round(left), round(top), round(width), round(height)) + u"</div>";
  // 2. A diagram's drawing.
  if (const THtXMLNode* ids = at(u"a:graphic/a:graphicData/dgm:relIds")) {
    String target;
    if (!PptxDiagramFixDisabled()) target = Shape->DiagramDrawingTarget(ids->GetAttribute(u"r:dm"), context);
    if (target.empty())
      for (int32_t i = 0; context && i < context->Count(); ++i) {
        const auto* rel = static_cast<const THtXMLNode*>(context->GetNode(i));
        if (rel->GetAttribute(u"Type").find(u"diagramDrawing") == String::npos) continue;
        if (!platform::SameText(rel->GetAttribute(u"TargetMode"), u"External")) target = rel->GetAttribute(u"Target");
        break;
      }
    target = InsidePackage(target);
    if (target.empty()) return {};
    return Shape->DiagramDrawingToHtml(target, round(left), round(top), round(width), round(height));
  }
  // 3. A chart: an empty positioned box unless the document draws charts.
  if (const THtXMLNode* chart = at(u"a:graphic/a:graphicData/c:chart")) {
    const THtXMLNode* rel = PackageRelation(context, chart->GetAttribute(u"r:id"));
    const String target = rel ? InsidePackage(rel->GetAttribute(u"Target")) : String();
    String drawn;
    if (!target.empty() && doc) {
      std::unique_ptr<THtXMLNode> part = doc->LoadXMLPart(u"ppt/" + target);
      drawn = doc->ChartToHTML(part.get(), round(width), round(height));
    }
    return u"<div style=\"position: absolute; left: " + TwoDecimals(left) + u"px; top: " + TwoDecimals(top) +
           u"px; width: " + TwoDecimals(std::max(0.0, width)) + u"px; height: " +
           TwoDecimals(std::max(0.0, height)) + u"px;\">" + drawn + u"</div>";
  }
  // 4. The fallback picture of an embedded object.
  if (const THtXMLNode* blip =
          at(u"a:graphic/a:graphicData/mc:AlternateContent/mc:Fallback/p:oleObj/p:pic/p:blipFill/a:blip")) {
    String style = u"left: " + TwoDecimals(left) + u"px; top: " + TwoDecimals(top) + u"px;";
    const THtXMLNode* pic = blip->XMLParent() ? blip->XMLParent()->XMLParent() : nullptr;
    if (const THtXMLNode* fill = pic ? pic->NodebyName(u"p:spPr/a:solidFill") : nullptr)
      style += u"background: " + Shape->NodeColor(fill, {}, false) + u";";
    return Shape->PictureToHtml(blip, context, round(width), round(height), style);
  }
  // 5. An embedded object's own picture.
  if (const THtXMLNode* ole = at(u"a:graphic/a:graphicData/p:oleObj")) {
    const auto* relations = dynamic_cast<const TOORelations*>(context);
    const THtXMLNode* rel = PackageRelation(context, ole->GetAttribute(u"r:id"));
    if (!doc || !relations || !rel) return {};
    const String style = u"position:absolute;left:" + TwoDecimals(left) + u"px;top:" + TwoDecimals(top) + u"px;";
    return doc->OleObjectToHTML(relations->GetFileName(ole->GetAttribute(u"r:id")), round(width), round(height),
                                style);
  }
  return {};
}

}  // namespace vyk

namespace vyk {

// --- the slide operations of presentation shapes ---

void TPPTXShape::DefaultRunStyle(TCSSStyleSet& Style) {
  // 1. The presentation's default text style.
  const TOODocument* doc = Document();
  if (doc && doc->DocumentXml)
    if (const THtXMLNode* props = doc->DocumentXml->NodebyName(u"p:defaultTextStyle/a:lvl1pPr/a:defRPr"))
      RunPropsToStyle(this, Style, props);
  // 2. The text style of the placeholder's type along the part chain.
  if (!PlaceholderType.empty()) Owner->ApplyTextStyle(Style, PlaceholderType, this);
  // 3. The master's title, body or other style.
  if (TPPTXSlide* master = Owner->Parent ? Owner->RootMaster() : nullptr) {
    String type = PlaceholderType;
    const auto* inherited = dynamic_cast<const TPPTXShape*>(Inherited);
    if (type.empty() && inherited) type = inherited->PlaceholderType;
    if (type.empty() && inherited)
      if (const auto* further = dynamic_cast<const TPPTXShape*>(inherited->Inherited)) type = further->PlaceholderType;
    const std::u16string_view kind = type == u"ctrTitle" || type == u"title" ? u"p:txStyles/p:titleStyle"
                                     : !type.empty()                         ? u"p:txStyles/p:bodyStyle"
                                                                             : u"p:txStyles/p:otherStyle";
    if (const THtXMLNode* props = master->NodebyName(String(kind) + u"/a:lvl1pPr/a:defRPr"))
      RunPropsToStyle(this, Style, props);
  }
  // 4. The list style of the inherited shape, else of its own inherited one.
  if (Inherited) {
    const THtXMLNode* props = Inherited->OwnNode(u"p:txBody/a:lstStyle/a:lvl1pPr/a:defRPr");
    if (!props && Inherited->Inherited) props = Inherited->Inherited->OwnNode(u"p:txBody/a:lstStyle/a:lvl1pPr/a:defRPr");
    if (props) RunPropsToStyle(this, Style, props);
  }
  // 5. The colour of the shape style's font reference.
  if (const THtXMLNode* ref = OwnNode(Prefix() + u"style/a:fontRef"))
    if (const String color = Owner->NodeColor(ref, {}, false, false); !color.empty()) Style.SetValue(u"color", color);
}

String TPPTXShape::DiagramDrawingTarget(const String& RelationshipId, const THtXMLNode* Relations) {
  const auto* relations = dynamic_cast<const TOORelations*>(Relations);
  TOODocument* doc = Document();
  if (RelationshipId.empty() || !relations || !doc || !PackageRelation(Relations, RelationshipId)) return {};
  const std::unique_ptr<THtXMLNode> model = doc->LoadXMLPart(relations->GetFileName(RelationshipId));
  const THtXMLNode* list = model->NodebyName(u"dgm:extLst");
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    const THtXMLNode* ext = static_cast<const THtXMLNode*>(list->GetNode(i))->NodebyName(u"dsp:dataModelExt");
    const String id = ext ? ext->GetAttribute(u"relId") : String();
    if (id.empty()) continue;
    const THtXMLNode* rel = PackageRelation(Relations, id);
    if (rel && rel->GetAttribute(u"Type").find(u"diagramDrawing") != String::npos) return rel->GetAttribute(u"Target");
    return {};
  }
  return {};
}

String TPPTXShape::DiagramDrawingToHtml(const String& Target, int32_t Left, int32_t Top, int32_t Width,
                                        int32_t Height) {
  // A drawing never opens another: the pseudo slide is one level deep.
  auto* doc = dynamic_cast<TPPTXDocument*>(Document());
  if (!doc || Owner->DrawingPart || Target.empty()) return {};
  // 1. and 2. The pseudo slide with the drawing's XML and relationships.
  const auto drawing = std::make_unique<TPPTXSlide>(doc, u"dsp:");
  drawing->DrawingPart = true;
  drawing->Parent = Owner->Parent ? Owner->RootMaster() : Owner;
  drawing->Xml = doc->LoadXMLPart(u"ppt/" + Target);
  const size_t slash = Target.rfind(u'/');
  const String folder = slash == String::npos ? String() : Target.substr(0, slash + 1);
  const String name = slash == String::npos ? Target : Target.substr(slash + 1);
  drawing->FileName = name;
  drawing->Relations = doc->LoadXMLPartAs<TOORelations>(u"ppt/" + folder + u"_rels/" + name + u".rels");
  drawing->Relations->Folder = u"ppt/" + folder;
  // 3. and 4. Its shapes in a box of the frame.
  drawing->ReadShapes();
  const String html = drawing->GetHTML();
  return u"<div style=\"position: absolute; left: " + Decimal(Left) + u"px; top: " + Decimal(Top) + u"px; width: " +
         Decimal(std::max(0, Width)) + u"px; height: " + Decimal(std::max(0, Height)) + u"px;\">" + html + u"</div>";
}

}  // namespace vyk
