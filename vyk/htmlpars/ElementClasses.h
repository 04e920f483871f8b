// TElementClasses: the table from lower-case tag to the node class a tree creates
// for it, with fall-backs for unknown tags and for text nodes.
#pragma once

#include "platform/rtl/String.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/HtNode.h"

namespace vyk {

using platform::String;

// The class of the plain HTML node, a table's DefaultClass at creation. The HTML node
// module sets it at start-up; THtNode until then.
extern THtNodeClass HtHtmlNodeClass;

class THtElementClassContainer : public TObject {
 public:
  // ATag is passed lower-cased.
  THtElementClassContainer(const String& ATag, THtNodeClass AClass) : Tag(ATag), NodeClass(AClass) {}

  String Tag;
  THtNodeClass NodeClass;
};

class TElementClasses : public THtObjectDictionary {
 public:
  TElementClasses();

  // Empty tag: TextNodeClass; else the entry for the tag with A-Z lower-cased, or
  // UnknownTagClass when set, else DefaultClass.
  THtNodeClass GetElementClass(std::u16string_view Tag) const;

  // Set by registering the tag "*".
  THtNodeClass UnknownTagClass = nullptr;
  // Set by registering the empty tag.
  THtNodeClass TextNodeClass = nullptr;
  THtNodeClass DefaultClass;
};

}  // namespace vyk
