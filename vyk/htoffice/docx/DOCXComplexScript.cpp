// Right-to-left and complex-script runs: Word shows them in their own size, weight,
// slant and face (w:szCs, w:bCs, w:iCs, w:rFonts/@w:cs), which documents set apart from
// the Latin ones (an Arabic report with 8 pt Latin and 12 pt Arabic text).
#include <string_view>

#include "platform/text/DisplayOrder.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXTabStops.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Right-to-left scripts and the complex scripts of South and South-East Asia, which
// Word formats by the complex-script properties.
bool IsComplexScriptChar(char32_t C) {
  return platform::text::IsRightToLeftType(C) || (C >= 0x0900 && C <= 0x0DFF) || (C >= 0x0E00 && C <= 0x0EFF) ||
         (C >= 0x1780 && C <= 0x17FF);
}

bool IsLatinLetter(char32_t C) {
  return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= 0x00C0 && C <= 0x024F && C != 0x00D7 && C != 0x00F7);
}

const THtNode* PropsOf(const THtXMLNode* Style) { return Style ? Style->NodebyName(u"w:rPr") : nullptr; }

}  // namespace

// The run's own w:rPr, its character style and that style's ancestors, the paragraph
// style and its ancestors, then the document defaults: the first that holds Name.
const THtNode* TDOCXRNode::CascadeProperty(std::u16string_view Name, std::u16string_view Attribute) {
  const auto holding = [&](const THtNode* Props) -> const THtNode* {
    const THtNode* found = Props ? Props->NodebyName(Name) : nullptr;
    return found && (Attribute.empty() || found->HasAttribute(Attribute)) ? found : nullptr;
  };
  if (const THtNode* own = holding(NodebyName(u"w:rPr"))) return own;
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return nullptr;
  TDocxLiNodes chain;
  TDOCXPNode* para = nullptr;
  for (THtNode* p = Parent(); p && !para; p = p->Parent()) para = dynamic_cast<TDOCXPNode*>(p);
  THtXMLNode* paraStyle = para ? para->StyleNode() : nullptr;
  // A paragraph without a style of its own takes the default one.
  if (para && !paraStyle && para->GetStyleId().empty()) paraStyle = doc->DefaultParagraphStyle();
  for (THtXMLNode* style : {StyleNode(), paraStyle}) {
    doc->StyleChain(style, chain);
    for (const THtXMLNode* entry : chain)
      if (const THtNode* found = holding(PropsOf(entry))) return found;
  }
  if (doc->StylesXml) return holding(doc->StylesXml->NodebyName(u"w:docDefaults/w:rPrDefault/w:rPr"));
  return nullptr;
}

THtXMLNode* TDOCXDocument::DefaultParagraphStyle() {
  if (!FDefaultParagraphStyleRead) {
    FDefaultParagraphStyleRead = true;
    FDefaultParagraphStyle = DocxDefaultParagraphStyle(StylesXml.get());
  }
  return FDefaultParagraphStyle;
}

bool TDOCXRNode::IsComplexScriptRun() {
  for (const char16_t* flag : {u"w:rtl", u"w:cs"})
    if (const THtNode* found = CascadeProperty(flag)) {
      if (!DocxIsOff(found->GetAttribute(u"w:val"))) return true;
    }
  // Without a flag, the text decides: complex-script letters and no Latin ones.
  bool complex = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const THtNode* child = GetNode(i);
    if (child->Tag() != u"w:t") continue;
    const String text = static_cast<const THtXMLNode*>(child)->Content();
    // Code units serve: every script asked about lies in the first plane.
    for (const char16_t c : text) {
      if (IsLatinLetter(c)) return false;
      complex = complex || IsComplexScriptChar(c);
    }
  }
  return complex;
}

void TDOCXRNode::ApplyComplexScriptCss() {
  if (!IsComplexScriptRun()) return;
  if (const THtNode* size = CascadeProperty(u"w:szCs")) {
    const int32_t halfPoints = DocxWholeNumber(size->GetAttribute(u"w:val"));
    if (halfPoints > 0) FRunStyle.SetValue(u"font-size", HtFloatToStr(halfPoints / 2.0, 2) + u"pt");
  }
  if (const THtNode* bold = CascadeProperty(u"w:bCs"); bold && !DocxIsOff(bold->GetAttribute(u"w:val")))
    FRunStyle.SetValue(u"font-weight", u"bold");
  if (const THtNode* italic = CascadeProperty(u"w:iCs"); italic && !DocxIsOff(italic->GetAttribute(u"w:val")))
    FRunStyle.SetValue(u"font-style", u"italic");
  // A run's w:rFonts of a hint alone does not hide the face its styles or the defaults give.
  if (const THtNode* fonts = CascadeProperty(u"w:rFonts", u"w:cs"))
    if (TDOCXDocument* doc = OwnerDocument()) {
      const String face = DocxFontFamilyText(doc->ThemeFont(fonts->GetAttribute(u"w:cs")));
      if (!face.empty()) FRunStyle.SetValue(u"font-family", u"'" + face + u"'");
    }
}

}  // namespace vyk
