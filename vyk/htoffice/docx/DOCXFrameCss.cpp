// Framed paragraphs of headers and footers (page numbers in a box, letterheads) that
// carry a vertical position are placed on the sheet, in the same frame of reference as
// the drawings of the band: absolute boxes from the section's page geometry.
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingStory.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool Present(const THtXMLNode* Frame, std::u16string_view Name) { return !Frame->GetAttribute(Name).empty(); }

String Num(double X) { return HtFloatToStr(X == 0 ? 0.0 : X, 2); }

// This paragraph and the ones directly after it that have the same frame.
int32_t FrameRun(TDOCXPNode* First, const THtXMLNode* Frame) {
  const String code = Frame->Code();
  int32_t n = 1;
  for (THtNode* next = First->NextSibling(); next; next = next->NextSibling()) {
    auto* paragraph = dynamic_cast<TDOCXPNode*>(next);
    const THtXMLNode* frame = paragraph ? DocxParagraphFramePr(paragraph) : nullptr;
    if (!frame || frame->Code() != code) break;
    ++n;
  }
  return n;
}

}  // namespace

String TDOCXPNode::HeaderFooterFrameCss(const THtXMLNode* Frame, String& AAlign) {
  AAlign.clear();
  TDOCXDocument* doc = OwnerDocument();
  if (!Frame || !doc) return {};
  // 1. to 7.: only a frame of a band outside tables and text boxes, placed on the page,
  // in a document whose pages all have one width.
  if ((!InHeader() && !InFooter()) || !Present(Frame, u"w:y")) return {};
  if (UpTo(u"w:tc") || UpTo(u"w:txbxContent")) return {};
  const String dropCap = Frame->GetAttribute(u"w:dropCap");
  if (dropCap == u"drop" || dropCap == u"margin") return {};
  String xa = Frame->GetAttribute(u"w:xAlign");
  // Inside and outside swap on even pages, which one band cannot show.
  if ((xa == u"inside" || xa == u"outside") && DocxEvenAndOddHeaders(doc->SettingsXml.get())) return {};
  const double w = DocxStorySheetPx(doc, true);
  if (w <= 0 || DocxMixedPageWidths(doc)) return {};
  double lo = 0, hi = w;
  if (Frame->GetAttribute(u"w:hAnchor") != u"page") {
    lo = doc->FPageMarginLeft;
    hi = w - doc->FPageMarginRight;
  }
  if (hi - lo <= 0) return {};
  // 1. and 2.
  const bool inside = xa == u"inside";
  if (inside) xa = u"left";
  if (xa == u"outside") xa = u"right";
  const int32_t n = FrameRun(this, Frame);
  // 3. and 4.
  double g = 0;
  const int32_t width = Present(Frame, u"w:w") ? DocxTwips(Frame->GetAttribute(u"w:w")) : 0;
  if (width > 0)
    g = width / 15.0;
  else if (xa == u"center" || xa == u"right" || (inside && n >= 2))
    g = hi - lo;
  if (width <= 0 && n == 1 && g > 0) AAlign = xa;
  // 5. and 6.
  double x = lo;
  if (xa == u"center")
    x = lo + (hi - lo - g) / 2;
  else if (xa == u"right")
    x = hi - g;
  else if (xa != u"left" && Present(Frame, u"w:x"))
    x = lo + DocxTwips(Frame->GetAttribute(u"w:x")) / 15.0;
  String css = u"position:absolute;left:" + Num(x - doc->FPageMarginLeft) + u"px;";
  // 7. to 9.
  const bool onPage = Frame->GetAttribute(u"w:vAnchor") == u"page";
  if (onPage)
    css += u"top:" + Num(DocxWholeNumber(Frame->GetAttribute(u"w:y")) / 20.0 - doc->FHeaderDistance * 72.0 / 96.0) +
           u"pt;";
  if (g > 0) css += u"width:" + Num(g) + u"px;";
  if (onPage && Frame->HasAttribute(u"w:h")) css += u"height:" + DocxTwipsToPt(Frame->GetAttribute(u"w:h"), 20, true) + u"pt;";
  return css;
}

}  // namespace vyk
