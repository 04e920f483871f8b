// Framed paragraphs of headers and footers (page numbers in a box, letterheads) that
// carry a vertical position are placed on the sheet, in the same frame of reference as
// the drawings of the band: absolute boxes from the section's page geometry. On paper a
// body frame aligned to the foot of the margin stands there, on the page its text
// falls on.
#include "vyk/htoffice/OfficeCssText.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXDrawingStory.h"
#include "vyk/htoffice/docx/DOCXNode.h"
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

// The frame's place across the sheet, as a left edge and a width (0: its text's own)
// in pixels from the left margin; Ok false when one band or page cannot show it.
struct TFrameSpan {
  bool Ok = false;
  double Left = 0;
  double Width = 0;
  String Align;
};

TFrameSpan SheetSpan(TDOCXPNode* P, const THtXMLNode* Frame, TDOCXDocument* Doc) {
  TFrameSpan out;
  String xa = Frame->GetAttribute(u"w:xAlign");
  // Inside and outside swap on even pages, which one band cannot show.
  if ((xa == u"inside" || xa == u"outside") && DocxEvenAndOddHeaders(Doc->SettingsXml.get())) return out;
  const double w = DocxStorySheetPx(Doc, true);
  if (w <= 0 || DocxMixedPageWidths(Doc)) return out;
  double lo = 0, hi = w;
  if (Frame->GetAttribute(u"w:hAnchor") != u"page") {
    lo = Doc->FPageMarginLeft;
    hi = w - Doc->FPageMarginRight;
  }
  if (hi - lo <= 0) return out;
  // 1. and 2.
  const bool inside = xa == u"inside";
  if (inside) xa = u"left";
  if (xa == u"outside") xa = u"right";
  const int32_t n = FrameRun(P, Frame);
  // 3. and 4.
  double g = 0;
  const int32_t width = Present(Frame, u"w:w") ? DocxTwips(Frame->GetAttribute(u"w:w")) : 0;
  if (width > 0)
    g = width / 15.0;
  else if (xa == u"center" || xa == u"right" || (inside && n >= 2))
    g = hi - lo;
  if (width <= 0 && n == 1 && g > 0) out.Align = xa;
  // 5. and 6.
  double x = lo;
  if (xa == u"center")
    x = lo + (hi - lo - g) / 2;
  else if (xa == u"right")
    x = hi - g;
  else if (xa != u"left" && Present(Frame, u"w:x"))
    x = lo + DocxTwips(Frame->GetAttribute(u"w:x")) / 15.0;
  out.Ok = true;
  out.Left = x - Doc->FPageMarginLeft;
  out.Width = g;
  return out;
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
  const TFrameSpan span = SheetSpan(this, Frame, doc);
  if (!span.Ok) return {};
  AAlign = span.Align;
  String css = u"position:absolute;left:" + Num(span.Left) + u"px;";
  // 7. to 9.
  const bool onPage = Frame->GetAttribute(u"w:vAnchor") == u"page";
  if (onPage)
    css += u"top:" + Num(DocxWholeNumber(Frame->GetAttribute(u"w:y")) / 20.0 - doc->FHeaderDistance * 72.0 / 96.0) +
           u"pt;";
  if (span.Width > 0) css += u"width:" + Num(span.Width) + u"px;";
  if (onPage && Frame->HasAttribute(u"w:h")) css += u"height:" + DocxTwipsToPt(Frame->GetAttribute(u"w:h"), 20, true) + u"pt;";
  return css;
}

bool TDOCXPNode::FootFrame(const THtXMLNode* Frame) {
  const TDOCXDocument* doc = OwnerDocument();
  if (!Frame || !doc || doc->ForBrowser || InHeader() || InFooter() || UpTo(u"w:tc") || UpTo(u"w:txbxContent"))
    return false;
  const String dropCap = Frame->GetAttribute(u"w:dropCap");
  if (dropCap == u"drop" || dropCap == u"margin") return false;
  // ECMA-376 17.3.1.11: w:yAlign places the frame against its vertical anchor, the
  // margin when none is named, and w:y then does not count; against the text it means
  // nothing. A page anchor (the sheet's foot) is left to the general rule.
  const String anchor = Frame->GetAttribute(u"w:vAnchor");
  if (Frame->GetAttribute(u"w:yAlign") != u"bottom" || (!anchor.empty() && anchor != u"margin")) return false;
  // A section's end stays in the text, and a footnote cannot stand in the foot area
  // itself: no paragraph of the frame's run may end a section or refer to a footnote.
  TDOCXPNode* first = this;
  while (first->SameFrame(first->PreviousSibling())) first = static_cast<TDOCXPNode*>(first->PreviousSibling());
  for (TDOCXPNode* p = first; p; p = p->SameFrame(p->NextSibling()) ? static_cast<TDOCXPNode*>(p->NextSibling()) : nullptr)
    if (p->NodebyName(u"w:pPr/w:sectPr") ||
        DocxFindBelow(p, [](THtNode* N) { return N->Tag() == u"w:footnoteReference"; }))
      return false;
  return true;
}

String TDOCXPNode::FootFrameCss(const THtXMLNode* Frame, String& AAlign) {
  AAlign.clear();
  TDOCXDocument* doc = OwnerDocument();
  if (!doc || !doc->FFootFrameOpen) return {};
  const TFrameSpan span = SheetSpan(this, Frame, doc);
  if (!span.Ok) return {};
  AAlign = span.Align;
  String css = u"margin-left:" + Num(span.Left) + u"px;";
  if (span.Width > 0) css += u"width:" + Num(span.Width) + u"px;";
  // An exact height is the frame's; any other is its least.
  if (Present(Frame, u"w:h") && DocxTwips(Frame->GetAttribute(u"w:h")) > 0)
    css += String(Frame->GetAttribute(u"w:hRule") == u"exact" ? u"height:" : u"min-height:") +
           DocxTwipsToPt(Frame->GetAttribute(u"w:h"), 20, false) + u"pt;";
  return css;
}

}  // namespace vyk
