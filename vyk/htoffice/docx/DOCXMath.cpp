#include "vyk/htoffice/docx/DOCXMath.h"

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

namespace {

// How paged output lays MathML out, having no math layout of its own: scripts and limits
// smaller, raised or lowered after their base, a root sign before a radicand with a line
// over it and its degree raised after it, a slash between numerator and denominator, an
// accent over its base as the combining mark it is. Print rules only: a browser lays the
// MathML out itself.
constexpr std::u16string_view kMathPrintCss =
    u"@media print {"
    u"msub > :last-child, msubsup > :nth-child(2), munder > :last-child, munderover > :nth-child(2)"
    u" {vertical-align: sub; font-size: smaller}"
    u" msup > :last-child, msubsup > :nth-child(3), mover > :last-child, munderover > :nth-child(3),"
    u" mroot > :last-child {vertical-align: super; font-size: smaller}"
    u" mover[accent=true] > :last-child {vertical-align: baseline; font-size: inherit}"
    u" msqrt::before, mroot > :first-child::before {content: \"\\221A\"}"
    u" msqrt, mroot > :first-child {text-decoration: overline}"
    u" mfrac > :last-child::before {content: \"/\"}"
    u"}";

// An element's property value (m:val), and whether the property element is there.
bool MathProperty(const THtXMLNode* Node, std::u16string_view Path, String& Value) {
  const THtXMLNode* property = Node->NodebyName(Path);
  Value = property ? property->GetAttribute(u"m:val") : String();
  return property != nullptr;
}

// An on/off property: there and not switched off.
bool MathSwitch(const THtXMLNode* Node, std::u16string_view Path) {
  String value;
  return MathProperty(Node, Path, value) && !DocxIsOff(value);
}

// A sign as an operator element; nothing for no sign.
void WriteOperator(TFastString& Out, std::u16string_view Sign) {
  if (!Sign.empty()) Out.Add(u"<mo>").Add(HtEncodeEntities(String(Sign))).Add(u"</mo>");
}

// A row holding the first child Tag of Node (an empty row without one).
void WriteRow(THtXMLNode* Node, std::u16string_view Tag, TFastString& Out) {
  auto* child = dynamic_cast<TDOCXNode*>(Node->NodebyName(Tag));
  if (!child) {
    Out.Add(u"<mrow></mrow>");
    return;
  }
  // A wrapper writes its own row; any other element is put in one.
  const bool wrapped = dynamic_cast<TDOCXMathWrapperNode*>(child) != nullptr;
  if (!wrapped) Out.Add(u"<mrow>");
  child->AsHTML(Out);
  if (!wrapped) Out.Add(u"</mrow>");
}

// Whether Tag below Node holds anything to show (a run or another element).
bool HoldsContent(const THtXMLNode* Node, std::u16string_view Tag) {
  const THtXMLNode* part = Node->NodebyName(Tag);
  if (!part) return false;
  for (int32_t i = 0; i < part->Count(); ++i) {
    const String& tag = part->GetNode(i)->Tag();
    if (!tag.empty() && !tag.ends_with(u"Pr")) return true;
  }
  return false;
}

}  // namespace

HT_NODE_CLASS_IMPL(TDOCXMathWrapperNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXMathNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMSsubNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMSsupNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMSubNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMENode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMFNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMRowNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMRNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXMTNode, TDOCXNode);

HT_NODE_CLASS_IMPL(TDOCXMSsubSupNode, TDOCXMathWrapperNode);
HT_NODE_CLASS_IMPL(TDOCXMRadNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXMNaryNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXMDelimiterNode, TDOCXNode);
HT_NODE_CLASS_IMPL(TDOCXMAccentNode, TDOCXNode);

void TDOCXMathNode::AsHTML(TFastString& Out) {
  if (TDOCXDocument* doc = OwnerDocument(); doc && !doc->FMathCssWritten) {
    doc->FMathCssWritten = true;
    doc->AppendCss(kMathPrintCss);
  }
  TDOCXMathWrapperNode::AsHTML(Out);
}

void TDOCXMRadNode::AsHTML(TFastString& Out) {
  if (MathSwitch(this, u"m:radPr/m:degHide") || !HoldsContent(this, u"m:deg")) {
    Out.Add(u"<msqrt>");
    WriteRow(this, u"m:e", Out);
    Out.Add(u"</msqrt>");
    return;
  }
  // MathML's root takes the radicand first, the degree second.
  Out.Add(u"<mroot>");
  WriteRow(this, u"m:e", Out);
  WriteRow(this, u"m:deg", Out);
  Out.Add(u"</mroot>");
}

void TDOCXMNaryNode::AsHTML(TFastString& Out) {
  String sign;
  if (!MathProperty(this, u"m:naryPr/m:chr", sign)) sign = u"\u222B";
  String location;
  MathProperty(this, u"m:naryPr/m:limLoc", location);
  const bool lower = !MathSwitch(this, u"m:naryPr/m:subHide") && HoldsContent(this, u"m:sub");
  const bool upper = !MathSwitch(this, u"m:naryPr/m:supHide") && HoldsContent(this, u"m:sup");
  // Limits stand under and over the sign unless they are scripts (ECMA-376 22.1.2.53):
  // an integral's are, when the element does not say.
  const bool scripts = location == u"subSup" || (location.empty() && sign == u"\u222B");
  const char16_t* element = lower && upper ? (scripts ? u"msubsup" : u"munderover")
                            : lower        ? (scripts ? u"msub" : u"munder")
                            : upper        ? (scripts ? u"msup" : u"mover")
                                           : nullptr;
  Out.Add(u"<mrow>");
  if (element) Out.AddChar(u'<').Add(element).AddChar(u'>');
  WriteOperator(Out, sign);
  if (lower) WriteRow(this, u"m:sub", Out);
  if (upper) WriteRow(this, u"m:sup", Out);
  if (element) Out.Add(u"</").Add(element).AddChar(u'>');
  WriteRow(this, u"m:e", Out);
  Out.Add(u"</mrow>");
}

void TDOCXMDelimiterNode::AsHTML(TFastString& Out) {
  String open, close, separator;
  if (!MathProperty(this, u"m:dPr/m:begChr", open)) open = u"(";
  if (!MathProperty(this, u"m:dPr/m:endChr", close)) close = u")";
  if (!MathProperty(this, u"m:dPr/m:sepChr", separator)) separator = u"|";
  Out.Add(u"<mrow>");
  WriteOperator(Out, open);
  bool first = true;
  for (int32_t i = 0; i < Count(); ++i) {
    auto* child = dynamic_cast<TDOCXNode*>(GetNode(i));
    if (!child || child->Tag() != u"m:e") continue;
    if (!first) WriteOperator(Out, separator);
    first = false;
    child->AsHTML(Out);
  }
  WriteOperator(Out, close);
  Out.Add(u"</mrow>");
}

void TDOCXMAccentNode::AsHTML(TFastString& Out) {
  String sign;
  bool over = true;
  if (Tag() == u"m:bar") {
    String position;
    MathProperty(this, u"m:barPr/m:pos", position);
    over = position == u"top";
    sign = over ? u"\u203E" : u"_";
  } else if (!MathProperty(this, u"m:accPr/m:chr", sign)) {
    sign = u"\u0302";
  }
  const char16_t* element = over ? u"mover" : u"munder";
  Out.AddChar(u'<').Add(element).Add(over && Tag() == u"m:acc" ? u" accent=\"true\">" : u">");
  WriteRow(this, u"m:e", Out);
  WriteOperator(Out, sign);
  Out.Add(u"</").Add(element).AddChar(u'>');
}

void TDOCXMathWrapperNode::AsHTML(TFastString& Out) {
  const char16_t* tag = MathTag();
  if (tag) Out.AddChar(u'<').Add(tag).AddChar(u'>');
  TDOCXNode::AsHTML(Out);
  if (tag) Out.Add(u"</").Add(tag).AddChar(u'>');
}

void TDOCXMRNode::AsHTML(TFastString& Out) {
  Out.Add(u"<mi");
  if (const THtXMLNode* props = NodebyName(u"w:rPr")) {
    TCSSStyleSet style;
    ParseStyle(props, style, OwnerDocument(), false);
    // Browsers and our fonts know Cambria, the text face of the math font.
    const String family = style.GetValue(u"font-family");
    if (family == u"Cambria Math" || family == u"'Cambria Math'") style.SetValue(u"font-family", u"Cambria");
    Out.Add(style.AsStyleAttr());
  }
  Out.AddChar(u'>');
  TDOCXNode::AsHTML(Out);
  Out.Add(u"</mi>");
}

void TDOCXMTNode::AsHTML(TFastString& Out) { Out.Add(HtEncodeEntities(FContent)); }

THtNodeClass DocxMathClass(std::string_view Name) {
  if (Name == "TDOCXMathNode") return &TDOCXMathNode::ClassInfo;
  if (Name == "TDOCXMSsubNode") return &TDOCXMSsubNode::ClassInfo;
  if (Name == "TDOCXMSsubSupNode") return &TDOCXMSsubSupNode::ClassInfo;
  if (Name == "TDOCXMRadNode") return &TDOCXMRadNode::ClassInfo;
  if (Name == "TDOCXMNaryNode") return &TDOCXMNaryNode::ClassInfo;
  if (Name == "TDOCXMDelimiterNode") return &TDOCXMDelimiterNode::ClassInfo;
  if (Name == "TDOCXMAccentNode") return &TDOCXMAccentNode::ClassInfo;
  if (Name == "TDOCXMSsupNode") return &TDOCXMSsupNode::ClassInfo;
  if (Name == "TDOCXMSubNode") return &TDOCXMSubNode::ClassInfo;
  if (Name == "TDOCXMENode") return &TDOCXMENode::ClassInfo;
  if (Name == "TDOCXMFNode") return &TDOCXMFNode::ClassInfo;
  if (Name == "TDOCXMRowNode") return &TDOCXMRowNode::ClassInfo;
  if (Name == "TDOCXMRNode") return &TDOCXMRNode::ClassInfo;
  if (Name == "TDOCXMTNode") return &TDOCXMTNode::ClassInfo;
  return nullptr;
}

}  // namespace vyk
