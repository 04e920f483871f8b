// The running boxes of a Word document and the references of doc-section elements to them.
#include "vyk/htoffice/word/WordHeaderFooter.h"

#include <string>

#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace vyk {

using enum THtHeaderFooterPageType;

platform::String TWordPageHeaderFooter::SectionStyle() const {
  if (SectionIndex != 0) return Style;
  switch (PageType) {
    case hfpFirst: return u"page:1;";
    case hfpEven: return u"page:even;";
    case hfpOdd: return u"page:odd;";
    default: return {};
  }
}

void TWordDocument::WriteHeaderFooterRefs(THtNode* DocSection, int32_t Section) {
  if (!DocSection) return;
  for (const bool header : {true, false}) {
    const THtHeaderFooterList& list = header ? FHeaders : FFooters;
    const String kind = header ? String(u"header") : String(u"footer");
    const auto add = [&](int32_t I) {
      const auto* box = static_cast<const TWordPageHeaderFooter*>(list.Items(I));
      THtmlNode* ref = THtmlNode::Create(kind);
      DocSection->AddNode(ref);
      ref->SetAttr(u"ref", kind + platform::AsciiToString(std::to_string(I + 1)));
      ref->SetAttr(u"style", box->SectionStyle());
    };
    if (Section == 0) {
      // The first section's even box only when it was made for that section.
      for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* box = static_cast<const TWordPageHeaderFooter*>(list.Items(i));
        if (box->PageType == hfpNone || (box->PageType == hfpEven && box->SectionIndex != 0)) continue;
        add(i);
      }
    } else {
      for (int32_t i = list.Count(); i-- > 0;)
        if (list.Items(i)->PageType != hfpFirst) add(i);
    }
  }
}

}  // namespace vyk
