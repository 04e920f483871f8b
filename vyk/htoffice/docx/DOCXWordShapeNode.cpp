#include "vyk/htoffice/docx/DOCXWordShapeNode.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXWordShapeNode, TDOCXNode);

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

int32_t RoundEven(double X) {
  if (!std::isfinite(X)) return 0;
  return static_cast<int32_t>(std::clamp(HtRoundHalfEven(X), -2147483648.0, 2147483647.0));
}

// A 32-bit attribute; 0 when absent or not such a number (documents give garbage here
// too, and one bad extent must not end the conversion).
int32_t IntOrZero(const THtNode* Node, std::u16string_view Name) {
  int32_t value = 0;
  if (!Node || !HtTryStrToInt(Node->GetAttribute(Name), value)) return 0;
  return value;
}

// The geometry is drawn by a TOOShape of the library's definition or a document's
// custom geometry; the line ends it draws and the stroke it settles on are the shape's.
void PrepareGeometry(TOOShape& Geometry, const TOOLineEnd& Head, const TOOLineEnd& Tail, float Width) {
  Geometry.FHeadEnd = Head;
  Geometry.FTailEnd = Tail;
  Geometry.FLineWidth = Width;
  // The word-processing marker shapes arrive with the VML stroke ends; until they are
  // registered the DrawingML markers are drawn rather than none.
  Geometry.FDocxLineEnds = DocxLineEndsEnabled() && OOLineEndMarkerPath() != nullptr;
}

}  // namespace

String TDOCXWordShapeNode::ElementPrefix() { return u"wps:"; }

THtXMLNode* TDOCXWordShapeNode::OwnElement(std::u16string_view Path) {
  return NodebyName(ElementPrefix() + String(Path));
}

TRectF TDOCXWordShapeNode::ShapeRect() {
  TRectF r;
  const THtXMLNode* xfrm = OwnElement(u"spPr/a:xfrm");
  if (!xfrm) return r;
  if (const THtXMLNode* off = xfrm->NodebyName(u"a:off")) {
    r.Left = EmuToPxF(IntOrZero(off, u"x"));
    r.Top = EmuToPxF(IntOrZero(off, u"y"));
  }
  r.Right = r.Left;
  r.Bottom = r.Top;
  if (const THtXMLNode* ext = xfrm->NodebyName(u"a:ext")) {
    r.Right = r.Left + EmuToPxF(IntOrZero(ext, u"cx"));
    r.Bottom = r.Top + EmuToPxF(IntOrZero(ext, u"cy"));
  }
  return r;
}

String TDOCXWordShapeNode::PresetGeometry() {
  const THtXMLNode* geometry = OwnElement(u"spPr/a:prstGeom");
  return geometry ? geometry->GetAttribute(u"prst") : String();
}

THtXMLNode* TDOCXWordShapeNode::ImageFill() { return OwnElement(u"spPr/a:blipFill/a:blip"); }

bool TDOCXWordShapeNode::InGroup() { return Parent() && Parent()->Tag() == u"wpg:wgp"; }

THtXMLNode* TDOCXWordShapeNode::CustomGeometry() { return OwnElement(u"spPr/a:custGeom"); }

bool TDOCXWordShapeNode::FlipHorizontal() {
  const THtXMLNode* xfrm = OwnElement(u"spPr/a:xfrm");
  return xfrm && xfrm->GetAttrB(u"flipH");
}

bool TDOCXWordShapeNode::FlipVertical() {
  const THtXMLNode* xfrm = OwnElement(u"spPr/a:xfrm");
  return xfrm && xfrm->GetAttrB(u"flipV");
}

int32_t TDOCXWordShapeNode::Rotation() {
  const THtXMLNode* xfrm = OwnElement(u"spPr/a:xfrm");
  if (!xfrm) return 0;
  double degrees = HtStrToFloat(xfrm->GetAttribute(u"rot")) / 60000;
  // Whole turns change nothing; an absurd angle keeps only its part of a turn.
  if (!std::isfinite(degrees)) return 0;
  if (std::fabs(degrees) > 1.0e6) degrees = std::fmod(degrees, 360.0);
  return RoundEven(degrees);
}

TCSSWritingMode TDOCXWordShapeNode::TextDirection() {
  // Always the wps: body, also for the subclasses' shapes.
  const THtXMLNode* body = NodebyName(u"wps:bodyPr");
  const String vert = body ? body->GetAttribute(u"vert") : String();
  if (vert == u"eaVert" || vert == u"vert") return wmVerticalRL;
  if (vert == u"vert270") return wmVerticalLR;
  return wmHorizontalTB;
}

int32_t TDOCXWordShapeNode::TextRotation() {
  return RoundEven(IntOrZero(NodebyName(u"wps:bodyPr"), u"rot") / 60000.0);
}

TShapeHPositionAnchor TDOCXWordShapeNode::HPositionAnchor() {
  // The drawing the shape's anchor belongs to reads it.
  const THtNode* anchor = UpTo(u"wp:anchor");
  auto* drawing = anchor ? dynamic_cast<TDOCXDrawingNode*>(anchor->Parent()) : nullptr;
  return drawing ? drawing->HPositionAnchor() : TShapeHPositionAnchor::haCharacter;
}

TDOCXPositionAlign TDOCXWordShapeNode::HPositionAlign() {
  // Deliberately below the shape itself, as the drawing node asks it.
  return DocxPositionAlignOf(NodebyName(u"wp:anchor/wp:positionH/wp:align"));
}

bool TDOCXWordShapeNode::HasSvgGeometry() {
  if (CustomGeometry()) return true;
  const String preset = PresetGeometry();
  if (preset.empty() || preset == u"rect" || preset == u"ellipse") return false;
  if (preset == u"line") return true;
  const TOOShapeLibrary* library = PresetShapeLibrary();
  return library && library->ShapeNode(preset);
}

bool TDOCXWordShapeNode::UsesDrawingTextInsets() {
  if (!OwnElement(u"txbx") || TextDirection() != wmHorizontalTB) return false;
  return HasSvgGeometry() || !ImageFill();
}

TRectF TDOCXWordShapeNode::PaddingRect() {
  TRectF r{5, 5, 5, 5};
  if (UsesDrawingTextInsets()) {
    r.Left = r.Right = static_cast<float>(EmuToPx(91440));
    r.Top = r.Bottom = static_cast<float>(EmuToPx(45720));
  }
  if (const THtXMLNode* body = OwnElement(u"bodyPr")) {
    const auto inset = [body](std::u16string_view Name, float& Side) {
      if (body->HasAttribute(Name)) Side = static_cast<float>(EmuToPx(IntOrZero(body, Name)));
    };
    inset(u"lIns", r.Left);
    inset(u"tIns", r.Top);
    inset(u"rIns", r.Right);
    inset(u"bIns", r.Bottom);
  }
  return r;
}

String TDOCXWordShapeNode::LineSvg(const THtStroke& Stroke, const TOOLineEnd& Head, const TOOLineEnd& Tail, int32_t W,
                                   int32_t H) {
  // 1. and 2. The body and its markers.
  String body, markers;
  double width = 0;
  if (Head.Type != 0 || Tail.Type != 0) {
    body = u"M0 0 l " + Decimal(W) + u" " + Decimal(H);
    TOOLEModel model;
    model.MoveTo(0, 0);
    model.LineTo(W, H);
    model.VMLMarkers = DocxLineEndsEnabled() && OOLineEndMarkerPath() != nullptr;
    markers = model.LineEndsSvg(Head, Tail, Stroke.Width, Stroke.Color, body);
    width = model.VMLMarkers ? model.ReplacementWidth() : 0;
  }
  // 3. to 5.
  String out = u"<svg style=\"position:absolute\"><path ";
  if (!body.empty() || !Stroke.IsNone()) out += u"fill=\"none\"";
  String attributes = Stroke.SvgAttributes();
  if (width > 0) attributes = ReplaceStrokeWidth(attributes, THtStroke::Number(Stroke.Width, 1), u"", width);
  out += attributes;
  if (body.empty() && width <= 0) return out + u" d=\"M0 0 l " + Decimal(W) + u" " + Decimal(H) + u"\"/></svg>";
  return out + u" d=\"" + body + u"\"/>" + markers + u"</svg>";
}

String TDOCXWordShapeNode::TextBoxHtml() {
  TFastString text;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) {
    ChildrenAsHTML(text);
    return text.AsString();
  }
  // Deliberately the text box has a list stack of its own, as a header band has: the
  // lists its paragraphs open close inside the shape's div, and the body's stay open.
  const TDOCXListStackScope lists(doc->FListStack);
  ChildrenAsHTML(text);
  TDOCXPNode::CloseOpenLists(*doc, text);
  return text.AsString();
}

void TDOCXWordShapeNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  // 1. The box.
  const TRectF rect = ShapeRect();
  int32_t left = RoundEven(rect.Left), top = RoundEven(rect.Top);
  const int32_t w = RoundEven(double(rect.Right) - rect.Left), h = RoundEven(double(rect.Bottom) - rect.Top);
  // 2. and 3. The outline and its ends.
  const THtStroke stroke = BorderStyle();
  TOOLineEnd head, tail;
  ReadLineEnds(OwnElement(u"spPr/a:ln"), head, tail);
  if (stroke.IsNone()) {
    ReadLineEnd(nullptr, head);
    ReadLineEnd(nullptr, tail);
  }
  // 4. A custom outline is centred on the box's edge.
  THtXMLNode* custom = CustomGeometry();
  if (custom) {
    left -= RoundEven(stroke.Width / 2);
    top -= RoundEven(stroke.Width / 2);
  }
  // 5. and 6.
  Out.Add(u"<div class=\"shape\" style=\"position:");
  const TShapeHPositionAnchor anchor = HPositionAnchor();
  const bool absolute = InGroup() || anchor == TShapeHPositionAnchor::haLeftMargin ||
                        anchor == TShapeHPositionAnchor::haPage || anchor == TShapeHPositionAnchor::haRightMargin;
  Out.Add(absolute ? u"absolute;" : u"relative;");
  Out.Add(u"text-align:left;left:").Add(left).Add(u"px;top:").Add(top).Add(u"px;");
  if (w != 0 && h != 0) Out.Add(u"width: ").Add(w).Add(u"px; height:").Add(h).Add(u"px;");
  // 7. and 8. The insets, inside an ellipse kept clear of its curve.
  TRectF padding = PaddingRect();
  const String preset = PresetGeometry();
  if (!custom && preset == u"ellipse" && w > 0 && h > 0 && OwnElement(u"txbx")) {
    const int32_t c = 2 * static_cast<int32_t>(std::ceil(std::min(stroke.Width, 1.0e6f)));
    const int32_t pl = RoundEven(padding.Left), pr = RoundEven(padding.Right), pt = RoundEven(padding.Top),
                  pb = RoundEven(padding.Bottom);
    const int32_t iH = EllipseTextInset(w, pl + pr + c), iV = EllipseTextInset(h, pt + pb + c);
    padding = TRectF{float(pl + iH), float(pt + iV), float(pr + iH), float(pb + iV)};
  }
  // 9. and 10. An svg geometry carries the insets on its text instead.
  const bool svgGeometry = HasSvgGeometry();
  const TRectF textInsets = padding;
  if (svgGeometry) padding = TRectF{};
  Out.Add(u"padding:").Add(RoundEven(padding.Top)).Add(u"px ").Add(RoundEven(padding.Right)).Add(u"px ");
  Out.Add(RoundEven(padding.Bottom)).Add(u"px ").Add(RoundEven(padding.Left)).Add(u"px;");
  // 11. Flips and rotation.
  THtMatrixData m = HtIdentityMatrix();
  if (FlipVertical()) m.Data[3] = -1;
  if (FlipHorizontal()) m.Data[0] = -1;
  if (const int32_t rotation = Rotation(); rotation != 0) m.Rotate(static_cast<float>(rotation));
  m.UpdateFlags();
  if (m.Flags != mfIdentity) {
    if (w != 0 && h != 0)
      Out.Add(u"transform:").Add(m.AsString(true)).Add(u";");
    else
      Out.Add(CenteredTransformCss(m, w, h));
  }
  // 12. The text.
  // The anchor paragraph's run formatting stays outside: Word's text box text has none of it.
  Out.Add(u"font-weight:normal;font-style:normal;text-decoration:none;text-transform:none;");
  const TCSSWritingMode direction = TextDirection();
  if (direction == wmVerticalRL) Out.Add(u"writing-mode:vertical-rl;");
  if (direction == wmVerticalLR) Out.Add(u"writing-mode:vertical-lr;");
  // 13. and 14. The fill and the text box.
  String fill = GradientFill();
  if (fill.empty()) fill = SolidFill();
  String inner = TextBoxHtml();
  if (svgGeometry) inner = WrapInPaddingDiv(inner, textInsets);
  // 15. The geometry. An svg gets its gradient as a paint server, not as CSS text.
  const auto svgFill = [&]() -> String {
    String placeholder;
    const THtXMLNode* gradient = GradientElement(placeholder);
    if (!gradient || !doc) return fill;
    const String id = u"docxgrad" + Decimal(++doc->SvgIdCounter);
    return GradientSvg(
        gradient, [&](const THtXMLNode* Stop) { return ShapeColor(Stop, placeholder, false); }, id, true);
  };
  const auto drawGeometry = [&](TOOShape& Geometry) {
    PrepareGeometry(Geometry, head, tail, stroke.Width);
    // The gradient takes its id before the counter is lent to the geometry.
    const String geometryFill = svgFill();
    int32_t counter = doc ? doc->SvgIdCounter : 0;
    String svg;
    Geometry.AsSVG(svg, TRectF{0, 0, float(w), float(h)}, geometryFill, stroke.Color,
                   THtStroke::Number(stroke.Width, 1) + u"px", counter, TOOSides{}, {}, inner, stroke.Dash);
    if (doc) doc->SvgIdCounter = counter;
    Out.Add(svg);
  };
  if (custom) {
    Out.Add(u"\">");
    TOOShape geometry(custom->Code(), u"a:");
    drawGeometry(geometry);
    const TRectF& t = geometry.FTextRect;
    if (custom->NodebyName(u"a:pathLst") && RoundEven(t.Right - t.Left) >= 1 && RoundEven(t.Bottom - t.Top) >= 1)
      inner.clear();
  } else if (preset == u"ellipse" || preset == u"rect") {
    if (!fill.empty()) Out.Add(u"background:").Add(fill).Add(u";");
    if (!stroke.IsNone()) Out.Add(u"border:").Add(stroke.CssBorder()).Add(u";");
    if (preset == u"ellipse") Out.Add(u"border-radius:50%;overflow:hidden;");
    Out.Add(u"\">");
    if (const THtXMLNode* blip = ImageFill()) Out.Add(PictureFillHTML(blip, w, h, {}));
  } else if (!preset.empty() && preset != u"line") {
    Out.Add(u"\">");
    const TOOShapeLibrary* library = PresetShapeLibrary();
    if (const THtXMLNode* definition = library ? library->ShapeNode(preset) : nullptr) {
      TOOShape geometry(definition->Code(), u"");
      geometry.FAdjustList = OwnElement(u"spPr/a:prstGeom/a:avLst");
      drawGeometry(geometry);
      Out.Add(u"</div>\r\n");
      return;
    }
  } else if (preset == u"line") {
    Out.Add(u"\">").Add(LineSvg(stroke, head, tail, w, h));
  } else {
    Out.Add(u"\">\r\n");
  }
  // 16.
  Out.Add(inner).Add(u"</div>\r\n");
}

}  // namespace vyk
