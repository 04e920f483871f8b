/*
 * Turns a paragraph into one entry of the document's contents list, reading the title from its
 * first hyperlink or else from all its runs; the member function supplies the owner document and
 * does nothing without one.
 */
#include "vyk/htoffice/docx/DOCXTocEntry.h"

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

void AddTocEntry(TDOCXDocument& Document, TDOCXPNode& Paragraph) {
  THtTOCRec& entry = Document.TOC.emplace_back();
  const String id = Paragraph.GetStyleId();
  if (id.size() >= 4 && id[3] >= u'0' && id[3] <= u'9') entry.Level = id[3] - u'0';
  THtNode* link = DocxFindBelow(&Paragraph, [](THtNode* Node) { return Node->Tag() == u"w:hyperlink"; });
  if (!link) {
    entry.Title = HtEncodeEntities(Paragraph.RunsText());
    return;
  }
  entry.Link = link->GetAttribute(u"w:anchor");
  String text;
  // Answering false for every node keeps the walk going through all runs. Runs "1" and "Scope"
  // join as "1 Scope".
  DocxFindBelow(link, [&text](THtNode* Node) {
    if (auto* run = dynamic_cast<TDOCXRNode*>(Node); run && !run->WebHidden()) text = HtTrim(text + u" " + run->Text());
    return false;
  });
  // Deliberately encoded like the entries without a link: one form for every entry.
  entry.Title = HtEncodeEntities(text);
}

void TDOCXPNode::AddTocEntry() {
  if (TDOCXDocument* doc = OwnerDocument()) vyk::AddTocEntry(*doc, *this);
}

}  // namespace vyk
