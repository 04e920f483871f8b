#include "vyk/htoffice/docx/DOCXMath.h"

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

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
