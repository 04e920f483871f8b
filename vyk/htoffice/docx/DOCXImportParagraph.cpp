// The paragraph's side of the HTML import: paragraph properties written from the box
// the HTML layout computed, and the runs and breaks the import appends.
#include <cmath>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htoffice/docx/DOCXBrNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Pixels as whole twips, halves to even; a value no twip count holds gives 0.
String Twips(float Px) {
  const double twips = HtRoundHalfEven(double(Px) * 1440 / 96);
  if (!std::isfinite(twips) || std::fabs(twips) > 2147483647.0) return u"0";
  return Decimal(static_cast<int64_t>(twips));
}

// The displays whose box the paragraph's indent is measured in.
bool IsIndentingDisplay(TDisplayStyle Display) {
  switch (Display) {
    case dsBlock:
    case dsTable:
    case dsTableRow:
    case dsTableRowGroup:
    case dsListItem:
    case dsFlex:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TDOCXPNode::ApplyImportedBox(TBaseElementStyle* Style) {
  TStyledHTMLNode* element = Style ? Style->Element() : nullptr;
  if (!element) return;
  // 1. The element's own box; a right-to-left element starts on its right.
  const bool rtl = Style->CalculatedDirection == cdRTL;
  float start = element->MarginLeft + (rtl ? element->FPaddingRight : element->FPaddingLeft);
  const float end = element->MarginRight + (rtl ? element->FPaddingLeft : element->FPaddingRight);
  const float before = element->MarginTop, after = element->MarginBottom;
  // 2. and 3.
  uint32_t color = Style->BackgroundColor();
  for (TStyledHTMLNode* n = element->StyledParent(); n && !n->IsText(); n = n->StyledParent()) {
    TBaseElementStyle* style = n->BaseStyle();
    if (!style || !IsIndentingDisplay(style->Display()) || style->Position() != epStatic || n->Tag() == u"body")
      break;
    start += n->MarginLeft + (style->CalculatedDirection == cdRTL ? n->FPaddingRight : n->FPaddingLeft);
    if (color == 0) color = style->BackgroundColor();
  }
  // 4. to 6.
  SetBox(start, before, end, after);
  if (color != 0) SetShading(color);
  // A right-to-left block is a right-to-left paragraph (w:bidi), whose w:jc left and
  // right name its start and end sides (ECMA-376 17.3.1.6): without it the paragraph
  // was a left-to-right one aligned right.
  THAlign align = Style->TextAlign();
  if (rtl) {
    DocxOrderedChild(Props(), u"w:bidi");
    if (align == thLeft)
      align = thRight;
    else if (align == thRight)
      align = thLeft;
  }
  SetAlignment(align);
}

void TDOCXPNode::SetBox(float Start, float Before, float End, float After) {
  THtXMLNode* props = Props();
  THtXMLNode* ind = DocxOrderedChild(props, u"w:ind");
  ind->SetAttr(u"w:start", Twips(Start));
  ind->SetAttr(u"w:end", Twips(End));
  THtXMLNode* spacing = DocxOrderedChild(props, u"w:spacing");
  spacing->SetAttr(u"w:before", Twips(Before));
  spacing->SetAttr(u"w:after", Twips(After));
}

void TDOCXPNode::SetShading(uint32_t Color) {
  SetDocxShading(DocxOrderedChild(Props(), u"w:shd"), Color);
}

void TDOCXPNode::SetAlignment(THAlign Alignment) {
  std::u16string_view value;
  switch (Alignment) {
    case thStart: value = u"start"; break;
    case thEnd: value = u"end"; break;
    case thLeft: value = u"left"; break;
    case thRight: value = u"right"; break;
    // Deliberately the align attribute's centring too (a cell's align="center" gives
    // it to the blocks inside): it centres their lines as text-align center does.
    case thCenter:
    case thXCenter: value = u"center"; break;
    case thJustify: value = u"both"; break;
    case thInherit:
      return;
  }
  if (value.empty()) return;
  DocxOrderedChild(Props(), u"w:jc")->SetAttr(u"w:val", value);
}

void TDOCXPNode::SetNumId(int32_t Value) {
  DocxOrderedPath(Props(), u"w:numPr/w:numId")->SetAttr(u"w:val", Decimal(Value));
}

void TDOCXPNode::SetListLevel(int32_t Value) {
  DocxOrderedPath(Props(), u"w:numPr/w:ilvl")->SetAttr(u"w:val", Decimal(Value));
}

TDOCXRNode* TDOCXPNode::AddSpan() {
  auto* run = dynamic_cast<TDOCXRNode*>(Add(u"w:r"));
  if (run) run->Add(u"w:rPr");
  return run;
}

TDOCXBrNode* TDOCXPNode::AddLineBreak(bool ColumnBreak) {
  auto* br = dynamic_cast<TDOCXBrNode*>(Add(u"w:br"));
  if (br && ColumnBreak) br->SetAttr(u"w:type", u"column");
  return br;
}

}  // namespace vyk
