/*
 * Writes breaks as HTML and leaves out a page break that the coming section start makes redundant.
 * AsHTML asks SectionBreakFollows only for a w:br of type page. That test walks from the break out
 * to its run, its paragraph and the next paragraph, then asks the document for the section after
 * the one ending there, with DocxIsBreakNeutral deciding which nodes count as content.
 */
#include "vyk/htoffice/docx/DOCXBrNode.h"

#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXSectionNode.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXBrNode, TDOCXNode);

namespace {

// Every sibling after Node is neutral.
bool NeutralAfter(const THtNode* Node) {
  for (const THtNode* s = Node->NextSibling(); s; s = s->NextSibling())
    if (!DocxIsBreakNeutral(s)) return false;
  return true;
}

}  // namespace

bool DocxIsBreakNeutral(const THtNode* Node) {
  const String& tag = Node->Tag();
  // Only a zero-length text passes, so a w:t holding a single space counts as content and the
  // break is kept.
  if (tag == u"w:t") return Node->Content().empty() && Node->Count() == 0;
  if (tag == u"w:rPr" || tag == u"w:bookmarkStart" || tag == u"w:bookmarkEnd" || tag == u"w:proofErr") return true;
  if (tag != u"w:r") return false;
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (!DocxIsBreakNeutral(Node->GetNode(i))) return false;
  return true;
}

bool TDOCXBrNode::SectionBreakFollows() {
  const THtNode* run = Parent();
  if (!run || run->Tag() != u"w:r") return false;
  const auto* para = dynamic_cast<const TDOCXPNode*>(run->Parent());
  if (!para || !para->Parent() || para->Parent()->Tag() != u"w:body" || para->NodebyName(u"w:pPr/w:sectPr"))
    return false;
  // Both levels matter: text may follow the break inside its own run or in a later run of the
  // paragraph.
  if (!NeutralAfter(this) || !NeutralAfter(run)) return false;
  const auto* next = dynamic_cast<const TDOCXPNode*>(para->NextSibling());
  if (!next) return false;
  const auto* section = dynamic_cast<const TDOCXSectionNode*>(next->NodebyName(u"w:pPr/w:sectPr"));
  if (!section) return false;
  for (int32_t i = 0; i < next->Count(); ++i) {
    const THtNode* child = next->GetNode(i);
    if (child->Tag() == u"w:pPr") {
      // Any of these makes an otherwise empty paragraph show or moves it, so the page break before
      // it must stay.
      for (std::u16string_view shown : {u"w:numPr", u"w:pBdr", u"w:shd", u"w:framePr", u"w:pageBreakBefore"})
        if (child->NodebyName(shown)) return false;
    } else if (!DocxIsBreakNeutral(child)) {
      return false;
    }
  }
  const TDOCXDocument* doc = OwnerDocument();
  // A section's w:type says how that section itself starts, so the following one is asked. After
  // the last section there is none, and the break is written.
  const THtXMLNode* following = doc ? doc->NextSectionNode(section) : nullptr;
  if (!following) return false;
  const THtXMLNode* type = following->NodebyName(u"w:type");
  return !type || type->GetAttribute(u"w:val") != u"continuous";
}

void TDOCXBrNode::AsHTML(TFastString& Out) {
  if (Tag() == u"w:br" && GetAttribute(u"w:type") == u"page") {
    if (!SectionBreakFollows()) Out.Add(u"<div style=\"page-break-before: always;\"></div>");
  } else {
    Out.Add(u"<br/>");
  }
  ChildrenAsHTML(Out);
}

}  // namespace vyk
