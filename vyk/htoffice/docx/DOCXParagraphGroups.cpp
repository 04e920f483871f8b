// Border and frame groups of paragraphs: Word draws one box around consecutive
// paragraphs with the same borders, and places consecutive paragraphs with the same
// frame properties in one positioned box. The paragraph's AsHTML opens and closes the
// shared div elements; these members answer which paragraphs belong together and
// what the boxes look like.
#include <algorithm>
#include <initializer_list>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The node's own property at Path, else its style's (any node of the tree may have one).
THtXMLNode* OwnOrStyleProperty(THtNode* Node, std::u16string_view Path) {
  auto* node = dynamic_cast<THtXMLNode*>(Node);
  if (!node) return nullptr;
  if (THtXMLNode* own = node->NodebyName(Path)) return own;
  auto* docx = dynamic_cast<TDOCXNode*>(node);
  THtXMLNode* style = docx ? docx->StyleNode() : nullptr;
  return style ? style->NodebyName(Path) : nullptr;
}

THtXMLNode* BorderElement(THtNode* Node) { return OwnOrStyleProperty(Node, u"w:pPr/w:pBdr"); }

bool Present(const THtXMLNode* Frame, std::u16string_view Name) { return !Frame->GetAttribute(Name).empty(); }

// ECMA-376 17.18.2: a border's w:space is a whole number of points, 0 to 31.
constexpr int32_t kMaxBorderSpacePt = 31;

bool SideDrawn(const THtNode* Side) {
  const String val = Side->GetAttribute(u"w:val");
  return val != u"nil" && val != u"none";
}

double SpacePt(const THtNode* Side) {
  return std::clamp(DocxWholeNumber(Side->GetAttribute(u"w:space")), 0, kMaxBorderSpacePt);
}

String Pt(double Value) { return HtFloatToStr(Value, 2) + u"pt"; }

// The indent in points of one side of Ind, the first of Names it has.
double IndentPt(const THtNode* Ind, std::initializer_list<std::u16string_view> Names) {
  if (!Ind) return 0;
  for (std::u16string_view name : Names)
    if (Ind->HasAttribute(name)) return DocxTwips(Ind->GetAttribute(name)) / 20.0;
  return 0;
}

}  // namespace

bool TDOCXPNode::HasBorder() {
  for (std::u16string_view side : {u"border-top", u"border", u"border-bottom"})
    if (!FStyle.GetValue(side).empty()) return true;
  const THtXMLNode* style = StyleNode();
  const THtXMLNode* borders = style ? style->NodebyName(u"w:pPr/w:pBdr") : nullptr;
  return borders && borders->Count() > 0;
}

String TDOCXPNode::BorderCss() {
  const THtXMLNode* borders = BorderElement(this);
  if (!borders) return {};
  TCSSStyleSet set;
  ParseBorders(borders, set);
  return set.AsString();
}

void TDOCXPNode::SpaceBorders(bool Grouped) {
  const THtXMLNode* borders = BorderElement(this);
  if (!borders) return;
  const THtXMLNode* ind = OwnOrStyleProperty(this, u"w:pPr/w:ind");
  for (int32_t i = 0; i < borders->Count(); ++i) {
    const THtNode* e = borders->GetNode(i);
    const std::u16string_view side = DocxSideOf(e->Tag());
    if (side.empty() || !SideDrawn(e)) continue;
    const double space = SpacePt(e);
    if (side == u"top" || side == u"bottom") {
      // A group's box holds the space once, above its first and below its last line.
      if (!Grouped && space > 0) FStyle.SetValue(String(u"padding-") + String(side), Pt(space));
      continue;
    }
    if (Grouped) continue;
    // The text stays at the indent; the space and the line stand outside it.
    const double width = DocxWholeNumber(e->GetAttribute(u"w:sz")) / 8.0;
    const double indent = side == u"left" ? IndentPt(ind, {u"w:left", u"w:start"}) : IndentPt(ind, {u"w:right", u"w:end"});
    const String padding = String(u"padding-") + String(side);
    if (space > 0 || !FStyle.GetValue(padding).empty()) FStyle.SetValue(padding, Pt(space));
    FStyle.SetValue(String(u"margin-") + String(side), Pt(indent - space - width));
  }
}

String TDOCXPNode::GroupBorderCss() {
  String css = BorderCss();
  const THtXMLNode* borders = BorderElement(this);
  for (std::u16string_view tag : {u"w:top", u"w:bottom"})
    if (const THtNode* e = borders ? borders->NodebyName(tag) : nullptr; e && SideDrawn(e) && SpacePt(e) > 0)
      css += String(u"padding-") + String(DocxSideOf(tag)) + u":" + Pt(SpacePt(e)) + u";";
  return css;
}

bool TDOCXPNode::SameBorders(THtNode* Other) {
  const THtXMLNode* mine = BorderElement(this);
  const THtXMLNode* theirs = BorderElement(Other);
  if (!mine || !theirs) return false;
  TCSSStyleSet a, b;
  ParseBorders(mine, a);
  ParseBorders(theirs, b);
  // Deliberately the left and right sides are not compared, as Word joins the boxes.
  for (std::u16string_view side : {u"border-top", u"border-bottom", u"border"})
    if (a.GetValue(side) != b.GetValue(side)) return false;
  return true;
}

String TDOCXPNode::FrameStyle(const THtXMLNode* Frame) {
  String align;
  String css = HeaderFooterFrameCss(Frame, align);
  if (css.empty()) css = FootFrameCss(Frame, align);
  if (css.empty()) return DocxFrameFallbackCss(Frame, OwnerDocument());
  if (!align.empty()) FStyle.SetValue(u"text-align", align);
  return css;
}

THtXMLNode* DocxParagraphFramePr(THtNode* Node) { return OwnOrStyleProperty(Node, u"w:pPr/w:framePr"); }

String DocxFrameFallbackCss(const THtXMLNode* Frame, const TDOCXDocument* Document) {
  if (!Frame) return {};
  String css;
  const bool onPage = Frame->GetAttribute(u"w:vAnchor") == u"page";
  // Unlike a frame placed on the page, one anchored to the text that the text wraps
  // around (ECMA-376 17.3.1.11: "around" unless it says otherwise) stands where its
  // paragraph stands, in the flow: out of it, it covered the text after it. Deliberately
  // that text comes below the frame, as LibreOffice shows it, not beside it: beside a
  // float the hanging indents of Word's paragraphs would still reach under the frame.
  const String wrap = Frame->GetAttribute(u"w:wrap");
  const bool wrapped = wrap.empty() || wrap == u"around" || wrap == u"auto" || wrap == u"tight" || wrap == u"through";
  if (Frame->GetAttribute(u"w:vAnchor") == u"text" && wrapped) {
    const String v = Present(Frame, u"w:vSpace") ? DocxTwipsToPt(Frame->GetAttribute(u"w:vSpace"), 20, false) : u"0";
    const bool below = Present(Frame, u"w:y") && DocxTwips(Frame->GetAttribute(u"w:y")) > 0;
    css += u"margin-top:" + (below ? DocxTwipsToPt(Frame->GetAttribute(u"w:y"), 20, false) : v) + u"pt;";
    css += u"margin-bottom:" + v + u"pt;";
    if (Present(Frame, u"w:w") && DocxTwips(Frame->GetAttribute(u"w:w")) > 0) {
      css += u"width:" + DocxTwipsToPt(Frame->GetAttribute(u"w:w"), 20, false) + u"pt;";
      const String xAlign = Frame->GetAttribute(u"w:xAlign");
      if (xAlign == u"center" || xAlign == u"right")
        css += xAlign == u"center" ? u"margin-left:auto;margin-right:auto;" : u"margin-left:auto;";
      else if (Frame->GetAttribute(u"w:hAnchor") == u"text" && Present(Frame, u"w:x") &&
               DocxTwips(Frame->GetAttribute(u"w:x")) > 0)
        css += u"margin-left:" + DocxTwipsToPt(Frame->GetAttribute(u"w:x"), 20, false) + u"pt;";
    }
    return css;
  }
  if (Present(Frame, u"w:y")) css += u"position:absolute;";
  if (Present(Frame, u"w:x")) css += u"left:" + DocxTwipsToPt(Frame->GetAttribute(u"w:x"), 20, true) + u"pt;";
  if (Present(Frame, u"w:y") && onPage) {
    // The page box starts below the header distance.
    const double headerPt = Document ? Document->FHeaderDistance * 72.0 / 96.0 : 0;
    css += u"top:" + HtFloatToStr(DocxWholeNumber(Frame->GetAttribute(u"w:y")) / 20.0 - headerPt, 2) + u"pt;";
  }
  if (Present(Frame, u"w:w")) css += u"width:" + DocxTwipsToPt(Frame->GetAttribute(u"w:w"), 20, true) + u"pt;";
  if (Present(Frame, u"w:h") && onPage)
    css += u"height:" + DocxTwipsToPt(Frame->GetAttribute(u"w:h"), 20, true) + u"pt;";
  return css;
}

}  // namespace vyk
