// The typed formatting of a run, read from its w:rPr with its character style's as the
// fall-back and written back one element at a time, as the HTML import uses them.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

// The element Name under the node's own w:rPr, else under its character style's.
const THtNode* RunProperty(TDOCXNode& Node, std::u16string_view Name) {
  if (const THtNode* props = Node.NodebyName(u"w:rPr"))
    if (const THtNode* own = props->NodebyName(Name)) return own;
  if (const THtXMLNode* style = Node.StyleNode())
    if (const THtNode* props = style->NodebyName(u"w:rPr")) return props->NodebyName(Name);
  return nullptr;
}

const THtNode* OwnProperty(TDOCXNode& Node, std::u16string_view Name) {
  const THtNode* props = Node.NodebyName(u"w:rPr");
  return props ? props->NodebyName(Name) : nullptr;
}

const THtNode* StyleProperty(TDOCXNode& Node, std::u16string_view Name) {
  const THtXMLNode* style = Node.StyleNode();
  const THtNode* props = style ? style->NodebyName(u"w:rPr") : nullptr;
  return props ? props->NodebyName(Name) : nullptr;
}

uint32_t HighlightOf(const THtNode* Element) {
  if (Element->Tag() == u"w:shd") return HtParseColor(Element->GetAttribute(u"w:fill"));
  const String value = Element->GetAttribute(u"w:val");
  return value == u"auto" || value == u"none" ? 0 : DocxHighlightColor(value);
}

bool FlagSet(const THtNode* Element) {
  if (!Element) return false;
  const String value = Element->GetAttribute(u"w:val");
  // Deliberately "off" counts as set: only these three clear a flag here.
  return value != u"0" && value != u"none" && value != u"false";
}

bool HasAncestorTag(const THtNode* Node, std::u16string_view Tag) {
  for (const THtNode* p = Node->Parent(); p; p = p->Parent())
    if (p->Tag() == Tag) return true;
  return false;
}

}  // namespace

String DocxBoolText(bool Flag) { return Flag ? u"1" : u"0"; }

String DocxBorderStyleName(TLineStyle Style) {
  switch (Style) {
    case lsNone:
    case lsHidden: return u"none";
    case lsDotted: return u"dotted";
    case lsDashed: return u"dashed";
    case lsDouble: return u"double";
    case lsGroove: return u"threeDEmboss";
    case lsRidge: return u"threeDEngrave";
    case lsInset: return u"inset";
    case lsOutset: return u"outset";
    default: return u"single";
  }
}

// --- TDOCXNode getters

uint32_t TDOCXNode::HighlightColor() {
  for (const THtNode* found : {OwnProperty(*this, u"w:highlight"), OwnProperty(*this, u"w:shd"),
                               StyleProperty(*this, u"w:highlight"), StyleProperty(*this, u"w:shd")})
    if (found) return HighlightOf(found);
  return 0;
}

uint32_t TDOCXNode::TextColor() {
  const THtNode* color = RunProperty(*this, u"w:color");
  if (!color) return 0;
  const String value = color->GetAttribute(u"w:val");
  return value == u"auto" ? 0xFF000000u : HtParseColor(value);
}

float TDOCXNode::FontSizePt() {
  if (const THtNode* size = RunProperty(*this, u"w:sz")) return float(DocxWholeNumber(size->GetAttribute(u"w:val"))) / 2;
  return DocxParagraphAbove(this)->MarkFontSizePt();
}

THtFontStyles TDOCXNode::TextStyles() {
  THtFontStyles styles;
  if (FlagSet(RunProperty(*this, u"w:b"))) styles.Include(hfsBold);
  if (FlagSet(RunProperty(*this, u"w:i"))) styles.Include(hfsItalic);
  if (FlagSet(RunProperty(*this, u"w:u"))) styles.Include(hfsUnderline);
  if (FlagSet(RunProperty(*this, u"w:strike"))) styles.Include(hfsStrikeOut);
  return styles;
}

bool TDOCXNode::InHeader() const { return HasAncestorTag(this, u"w:hdr"); }

bool TDOCXNode::InFooter() const { return HasAncestorTag(this, u"w:ftr"); }

// --- TDOCXNode setters

void TDOCXNode::SetHighlightColor(uint32_t Color) {
  THtXMLNode* props = FirstChildOrNew(u"w:rPr");
  if (THtNode* highlight = props->NodebyName(u"w:highlight")) {
    if (auto* node = dynamic_cast<TDOCXNode*>(highlight))
      node->Delete();
    else
      props->DeleteChild(highlight);
  }
  SetDocxShading(DocxOrderedChild(props, u"w:shd"), Color);
}

void TDOCXNode::SetTextColor(uint32_t Color) {
  DocxOrderedChild(FirstChildOrNew(u"w:rPr"), u"w:color")->SetAttr(u"w:val", HtColorToHex6(Color));
}

void TDOCXNode::SetFontFamily(const String& Name) {
  DocxOrderedChild(FirstChildOrNew(u"w:rPr"), u"w:rFonts")->SetAttr(u"w:ascii", Name);
}

void TDOCXNode::SetFontSizePt(float Points) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double halves = std::nearbyint(double(Points) * 2);
  DocxOrderedChild(FirstChildOrNew(u"w:rPr"), u"w:sz")->SetAttr(
      u"w:val", platform::AsciiToString(std::to_string(static_cast<long long>(halves))));
}

void TDOCXNode::SetTextStyles(THtFontStyles Styles) {
  const THtFontStyles current = TextStyles();
  const auto differs = [&](THtFontStyle S) { return Styles.Contains(S) != current.Contains(S); };
  const auto write = [this](std::u16string_view Element, const String& Value) {
    DocxOrderedChild(FirstChildOrNew(u"w:rPr"), Element)->SetAttr(u"w:val", Value);
  };
  if (differs(hfsBold)) write(u"w:b", DocxBoolText(Styles.Contains(hfsBold)));
  if (differs(hfsItalic)) write(u"w:i", DocxBoolText(Styles.Contains(hfsItalic)));
  if (differs(hfsUnderline)) write(u"w:u", Styles.Contains(hfsUnderline) ? u"single" : u"none");
  if (differs(hfsStrikeOut)) write(u"w:strike", DocxBoolText(Styles.Contains(hfsStrikeOut)));
}

// --- TDOCXRNode

namespace {

// The ancestors whose decorations a run takes, at most.
constexpr int32_t kMaxDecorationAncestors = 256;

}  // namespace

void TDOCXRNode::BuildStyle() {
  FRunStyle.Clear();
  TDOCXDocument* doc = OwnerDocument();
  if (const THtXMLNode* style = StyleNode())
    if (const THtNode* props = style->NodebyName(u"w:rPr")) ParseStyle(props, FRunStyle, doc, false);
  if (const THtNode* props = NodebyName(u"w:rPr")) ParseStyle(props, FRunStyle, doc, false);
}

String TDOCXRNode::FontFamily() {
  BuildStyle();
  return FRunStyle.GetValue(u"font-family");
}

void TDOCXRNode::ApplyHTMLSpanStyle(TBaseElementStyle* ASource) {
  const String family = ASource->FontFamily();
  if (family != FontFamily()) SetFontFamily(family);
  const double points = double(ASource->FontSize().PxF()) * 72 / 96;
  const double current = FontSizePt();
  if (std::fabs(points - current) > std::max(1e-4, 1e-4 * std::min(std::fabs(points), std::fabs(current))))
    SetFontSizePt(float(points));
  if (const uint32_t color = ASource->TextColor(); color != 0 && color != TextColor()) SetTextColor(color);
  if (const uint32_t back = ASource->BackgroundColor(); back != 0 && back != HighlightColor()) SetHighlightColor(back);
  THtFontStyles styles;
  for (THtFontStyle s : {hfsBold, hfsItalic, hfsUnderline, hfsStrikeOut})
    if (ASource->TextStyle().Contains(s)) styles.Include(s);
  // An ancestor's underline or line-through reaches the text inside an element that
  // draws the other (CSS Text Decoration 3, 2.1: decorations propagate to the
  // descendants): u > s is underlined and struck, where the style kept the strike alone.
  int32_t depth = 0;
  for (const TStyledHTMLNode* up = ASource->Element() ? ASource->Element()->StyledParent() : nullptr;
       up && depth < kMaxDecorationAncestors; up = up->StyledParent(), ++depth)
    if (const TBaseElementStyle* style = up->BaseStyle())
      for (THtFontStyle s : {hfsUnderline, hfsStrikeOut})
        if (style->TextStyle().Contains(s)) styles.Include(s);
  if (styles != TextStyles()) SetTextStyles(styles);
  if (const TVAlign align = ASource->VerticalAlign(); align != vaBaseLine) SetVerticalAlign(align);
}

}  // namespace vyk
