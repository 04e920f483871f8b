// TDOCXBookmarkNode: w:bookmarkStart writes an empty named anchor, the target of
// internal links and of the contents list; it can also collect the text it marks.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXBookmarkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXBookmarkNode)

 public:
  TDOCXBookmarkNode() = default;
  // The anchor, unless the bookmark stands directly in a table row: the cell after it
  // writes the anchor there.
  void AsHTML(TFastString& Out) override;

  String BookmarkId() const { return GetAttribute(u"w:id"); }
  String BookmarkName() const { return GetAttribute(u"w:name"); }
  // The text up to the w:bookmarkEnd of the same id (to the end of the tree without
  // one): w:t text and CR LF for each w:br.
  String Text() const;
};

// The anchor of a bookmark name, its id and contents id both the HTML-escaped name.
String DocxBookmarkAnchor(const String& Name);

}  // namespace vyk
