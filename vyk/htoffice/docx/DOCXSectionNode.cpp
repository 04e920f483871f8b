#include "vyk/htoffice/docx/DOCXSectionNode.h"

#include <algorithm>

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXHeaderFooterNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXSectionNode, TDOCXNode);

namespace {

int32_t LengthPx(const THtXMLNode* Section, std::u16string_view Path, std::u16string_view Attribute) {
  const THtXMLNode* e = Section->NodebyName(Path);
  return e && e->HasAttribute(Attribute) ? SectionLengthPx(e->GetAttribute(Attribute)) : 0;
}

// Whether the section gives any of its four page margins.
bool HasOwnMargins(const THtXMLNode* Section) {
  const THtXMLNode* m = Section->NodebyName(u"w:pgMar");
  return m && (m->HasAttribute(u"w:left") || m->HasAttribute(u"w:top") || m->HasAttribute(u"w:right") ||
               m->HasAttribute(u"w:bottom"));
}

}  // namespace

void TDOCXSectionNode::Parse(THtmlParser* P) {
  TDOCXNode::Parse(P);
  // Only the main part's sections count toward its page limit: a header or footer part
  // (read while the body is written) may hold w:sectPr elements of its own.
  const THtNode* root = this;
  while (root->Parent()) root = root->Parent();
  if (TDOCXDocument* doc = OwnerDocument(); doc && root->ClassType() == &TDOCXRootNode::ClassInfo) ++doc->FSectPrCount;
}

void TDOCXSectionNode::AsHTML(TFastString& Out) {
  ChildrenAsHTML(Out);
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return;
  THtXMLNode* s = FFirstSection ? this : doc->NextSectionNode(this);
  if (!s) return;
  doc->FCurrentSectPr = s;
  doc->FPageWidth = float(doc->PageWidthPx());
  doc->FPageHeight = float(doc->PageHeightPx());
  doc->FPageMarginLeft = float(LengthPx(s, u"w:pgMar", u"w:left"));
  doc->FPageMarginTop = float(LengthPx(s, u"w:pgMar", u"w:top"));
  doc->FPageMarginRight = float(LengthPx(s, u"w:pgMar", u"w:right"));
  doc->FPageMarginBottom = float(LengthPx(s, u"w:pgMar", u"w:bottom"));
  Out.Add(u"<doc-section");
  const int32_t w = LengthPx(s, u"w:pgSz", u"w:w"), h = LengthPx(s, u"w:pgSz", u"w:h");
  if (w != 0 && h != 0) Out.Add(u" size=\"").Add(PageSizeCss(float(w), float(h))).AddChar(u'"');
  // A section without margins of its own keeps the page rule's (the document CSS gives
  // one without them): margins of 0 would print the text at the sheet's edge.
  if (HasOwnMargins(s)) {
    Out.Add(u" margins=\"").Add(HtFloatToStr(std::max(doc->FPageMarginTop, doc->FHeaderDistance), 2));
    Out.Add(u"px ").Add(HtFloatToStr(doc->FPageMarginRight, 2)).Add(u"px ");
    Out.Add(HtFloatToStr(doc->FPageMarginBottom, 2)).Add(u"px ").Add(HtFloatToStr(doc->FPageMarginLeft, 2));
    Out.Add(u"px\"");
  }
  Out.AddChar(u'>');
  for (int32_t i = 0; i < s->Count(); ++i) {
    auto* ref = dynamic_cast<TDOCXHeaderFooterNode*>(s->GetNode(i));
    if (!ref || !ref->Applies()) continue;
    const std::u16string_view element = ref->IsHeader() ? u"header" : u"footer";
    Out.AddChar(u'<').Add(element).Add(u" ref=\"").Add(HtEscapeHTML(ref->GetAttribute(u"r:id"))).AddChar(u'"');
    // Only the page kinds the bands know carry a selector.
    switch (ref->PageType()) {
      case THtHeaderFooterPageType::hfpFirst: Out.Add(u" style=\"page:first\""); break;
      case THtHeaderFooterPageType::hfpEven: Out.Add(u" style=\"page:even\""); break;
      case THtHeaderFooterPageType::hfpOdd: Out.Add(u" style=\"page:odd\""); break;
      default:
        // Even pages then take an even band, an earlier section's or none, never this one.
        if (TDOCXHeaderFooterNode::EvenAndOddPagesSet(doc)) Out.Add(u" style=\"page:odd\"");
        break;
    }
    Out.Add(u"></").Add(element).AddChar(u'>');
  }
  Out.Add(u"</doc-section>");
}

}  // namespace vyk
