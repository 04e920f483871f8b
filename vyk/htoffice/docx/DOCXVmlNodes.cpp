// The VML element classes that print one box: w:pict, groups, rectangles, rounded
// rectangles, ovals with their outline ring, shapes with their connector or path SVG,
// pictures, and WordArt text paths.
#include <cmath>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXVmlPath.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXOvalNode, TDOCXVMLNode);
HT_NODE_CLASS_IMPL(TDOCXVImageNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXVTextPath, TDOCXVMLNode);

namespace {

String Num(double X) { return HtFloatToStr(std::isfinite(X) ? X : 0, 2); }

// The opening of the box every VML element prints: the sheet attributes, the leading
// declarations, the resolved set, then the drawing.
void WriteBox(TDOCXVMLNode& Node, TFastString& Out, std::u16string_view Lead, const String& Drawing) {
  Out.Add(u"<div").Add(Node.SheetAttributes()).Add(u" style=\"").Add(Lead).Add(Node.Style.AsString()).Add(u"\">");
  Out.Add(Drawing);
}

bool EndsWithNoCase(const String& Text, std::u16string_view Tail) {
  return Text.size() >= Tail.size() && platform::SameText(std::u16string_view(Text).substr(Text.size() - Tail.size()), Tail);
}

// Code points, not UTF-16 units.
size_t CharacterCount(const String& Text) {
  size_t n = 0;
  for (char16_t c : Text)
    if (c < 0xDC00 || c > 0xDFFF) ++n;
  return n;
}

}  // namespace

THtNodeClass DocxVmlClass(std::string_view Name) {
  if (Name == "TDOCXPictNode") return &TDOCXPictNode::ClassInfo;
  if (Name == "TDOCXVGroupNode") return &TDOCXVGroupNode::ClassInfo;
  if (Name == "TDOCXRoundRectNode") return &TDOCXRoundRectNode::ClassInfo;
  if (Name == "TDOCXOvalNode") return &TDOCXOvalNode::ClassInfo;
  if (Name == "TDOCXVShapeNode") return &TDOCXVShapeNode::ClassInfo;
  if (Name == "TDOCXVImageNode") return &TDOCXVImageNode::ClassInfo;
  if (Name == "TDOCXVTextPath") return &TDOCXVTextPath::ClassInfo;
  if (Name == "TDOCXLineNode") return &TDOCXLineNode::ClassInfo;
  if (Name == "TDOCXRectNode") return &TDOCXRectNode::ClassInfo;
  return nullptr;
}

void TDOCXVMLNode::BoxChildrenAsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) {
    ChildrenAsHTML(Out);
    return;
  }
  const TDOCXListStackScope lists(doc->FListStack);
  ChildrenAsHTML(Out);
  TDOCXPNode::CloseOpenLists(*doc, Out);
}

float VmlFractionToFloat(std::u16string_view Text) {
  const String text = HtTrim(Text);
  if (!text.empty() && text.back() == u'f') {
    const std::u16string_view whole = std::u16string_view(text).substr(0, text.size() - 1);
    // A whole number of 65536ths.
    if (whole.empty() || whole.find(u'.') != std::u16string_view::npos || !VmlIsDecimal(whole)) return 0;
    return float(VmlDecimalOr0(whole) / 65536.0);
  }
  return VmlIsDecimal(text) ? float(VmlDecimalOr0(text)) : 0;
}

// --- w:pict, v:group, v:rect, v:roundrect

void TDOCXPictNode::AsHTML(TFastString& Out) { ChildrenAsHTML(Out); }

void TDOCXVGroupNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  // A group has no paint of its own: the fill the base gives every unfilled element
  // would hide what lies under the group's box between its children.
  for (const char16_t* name : {u"background", u"background-color", u"opacity"}) Style.SetValue(name, u"");
  WriteBox(*this, Out, RightAnchored ? u"top:0px;" : u"left:0px;top:0px;", {});
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

void TDOCXRectNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  WriteBox(*this, Out, u"position: absolute;", {});
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

void TDOCXRoundRectNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  if (HasAttribute(u"arcsize")) {
    const double side = std::min(Style.GetPx(u"width"), Style.GetPx(u"height"));
    Style.SetValue(u"border-radius", VmlPxText(double(VmlFractionToFloat(GetAttribute(u"arcsize"))) * side, 1));
  }
  WriteBox(*this, Out, u"position: absolute;", {});
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

// --- v:oval

String OvalStrokeHTML(const TDOCXOvalNode* Oval, float W, float H) {
  if (VmlIsFalse(Oval->GetAttribute(u"stroked")) || VmlIsFalse(VmlChildAttr(Oval, u"v:stroke", u"on"))) return {};
  const float weight = Oval->StrokeWeight();
  if (!(weight > 0) || !(W > 0) || !(H > 0)) return {};
  const String color = VmlStrokeColor(Oval);
  return u"<div style=\"position: absolute; left: " + Num(-weight / 2) + u"px; top: " + Num(-weight / 2) +
         u"px; width: " + Num(W + weight) + u"px; height: " + Num(H + weight) +
         u"px; box-sizing: border-box; border: " + Num(weight) + u"px " +
         VmlDashStyleCss(VmlChildAttr(Oval, u"v:stroke", u"dashstyle")) + u" " + color + u"; border-radius: " +
         Num((W + weight) / 2) + u"px / " + Num((H + weight) / 2) + u"px\"></div>";
}

void TDOCXOvalNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  const float w = Style.GetPx(u"width"), h = Style.GetPx(u"height");
  if (w > 0 && h > 0) Style.SetValue(u"border-radius", Num(w / 2) + u"px / " + Num(h / 2) + u"px");
  if (IsZeroOpacityText(VmlChildAttr(this, u"v:fill", u"opacity"))) {
    Style.SetValue(u"opacity", u"");
    Style.SetValue(u"background", u"");
    Style.SetValue(u"background-color", u"");
  }
  WriteBox(*this, Out, u"position: absolute;", OvalStrokeHTML(this, w, h));
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

// --- v:shape

void TDOCXVShapeNode::AsHTML(TFastString& Out) {
  ResolveStyle();
  // The fill colour paints the text of a text path.
  if (NodebyName(u"v:textpath")) {
    Style.SetValue(u"color", Style.GetValue(u"background-color"));
    Style.SetValue(u"background-color", u"");
  }
  String drawing = VmlConnectorSvg(this, Style);
  if (drawing.empty()) drawing = VmlPathSvg(this, Style);
  WriteBox(*this, Out, u"", drawing);
  BoxChildrenAsHTML(Out);
  Out.Add(u"</div>");
}

// --- v:imagedata

void TDOCXVImageNode::AsHTML(TFastString& Out) {
  const String id = GetAttribute(u"r:id");
  TDOCXDocument* doc = OwnerDocument();
  if (id.empty() || !doc) return;
  String path;
  const THtBytes bytes = doc->RelationPicture(id, path);
  if (EndsWithNoCase(path, u".emf") || EndsWithNoCase(path, u".wmf")) {
    // A metafile fills the box its shape gives it, as a bitmap does, whatever its own
    // size; a shape without both sides leaves it its own.
    const auto* shape = dynamic_cast<const TDOCXVMLNode*>(Parent());
    const bool sized = shape && !shape->Style.GetValue(u"width").empty() && !shape->Style.GetValue(u"height").empty();
    Out.Add(THtEMFImage::EmfBytesToSvg(bytes, TRect{0, 0, 0, 0}, sized ? u"width:100%;height:100%;" : u"",
                                       !doc->Images));
    return;
  }
  Out.Add(u"<img alt=\"\" style=\"width:100%;height:100%;\"");
  if (doc->EmbedImages)
    Out.Add(u" src=\"data:image/bitmap;base64,").Add(HtBase64Encode(bytes)).Add(u"\">");
  else
    // A linked picture has no package path: only the prefix, and nothing is fetched.
    Out.Add(u" loading=\"lazy\" src=\"").Add(HtEscapeHTML(doc->ImageUrlPrefix + path)).Add(u"\">");
}

// --- v:textpath

void TDOCXVTextPath::AsHTML(TFastString& Out) {
  const String text = GetAttribute(u"string");
  if (text.empty()) return;
  String styleText = GetAttribute(u"style");
  for (char16_t& c : styleText)
    if (c == u'"') c = u'\'';
  // Only plain declarations reach the attribute, escaped for it.
  TCSSStyleSet parsed, kept;
  parsed.Parse(styleText);
  for (TCSSStyleSetRec& rec : parsed.Items)
    if (VmlSafeDeclaration(rec.Name, rec.Value)) kept.Items.push_back(std::move(rec));
  float size = kept.GetPx(u"font-size");
  if (!(size > 0) || !std::isfinite(size)) size = 13;
  size = std::min(size, kVmlMaxPx);
  const double width = double(CharacterCount(text)) * size / 1.7;
  Out.Add(u"<svg style=\"width:100%;").Add(HtEscapeHTML(kept.AsString())).Add(u"\" viewBox=\"0 0 ").Add(Num(width));
  // The baseline where the glyphs of a common face fill the box: about four fifths of
  // the size above it and one fifth below. At y 0 the text would stand above the box.
  Out.Add(u" ").Add(Num(size)).Add(u"\"><text x=\"0\" y=\"").Add(Num(size * 0.8)).Add(u"\">");
  Out.Add(HtEncodeEntities(text)).Add(u"</text></svg>");
}

}  // namespace vyk
