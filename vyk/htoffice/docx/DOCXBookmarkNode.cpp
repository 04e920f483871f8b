#include "vyk/htoffice/docx/DOCXBookmarkNode.h"

#include "vyk/htmlpars/Attributes.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXBookmarkNode, TDOCXNode);

String DocxBookmarkAnchor(const String& Name) {
  const String name = HtEscapeHTML(Name);
  return u"<a class=\"bookmark\" id=\"" + name + u"\" data-toc-id=\"" + name + u"\"></a>";
}

void TDOCXBookmarkNode::AsHTML(TFastString& Out) {
  if (!Parent() || Parent()->Tag() != u"w:tr") Out.Add(DocxBookmarkAnchor(BookmarkName()));
  ChildrenAsHTML(Out);
}

String TDOCXBookmarkNode::Text() const {
  const String id = BookmarkId();
  TFastString out;
  // Document order after the start: the first child, else the next sibling, else the
  // next sibling of the nearest ancestor that has one.
  const THtNode* n = this;
  while (true) {
    const THtNode* next = n->Count() > 0 ? n->GetNode(0) : nullptr;
    for (const THtNode* up = n; !next && up; up = up->Parent()) next = up->NextSibling();
    if (!next) break;
    n = next;
    if (n->Tag() == u"w:t")
      out.Add(n->Content());
    else if (n->Tag() == u"w:br")
      out.Add(u"\r\n");
    else if (n->Tag() == u"w:bookmarkEnd" && n->GetAttribute(u"w:id") == id)
      break;
  }
  return out.AsString();
}

}  // namespace vyk
