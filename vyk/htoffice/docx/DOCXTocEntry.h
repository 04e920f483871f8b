// Contents entries: a paragraph in a TOC style (TOC1 to TOC9) adds one entry to the
// document's table-of-contents list, with its level, its link's anchor and its text.
#pragma once

namespace vyk {

class TDOCXDocument;
class TDOCXPNode;

// Level: the style id's fourth character as a digit, else 0. With a w:hyperlink below
// the paragraph, the first one's anchor and the text of its runs that are not hidden
// on the web; without, the text of all the paragraph's runs and no anchor. The text is
// entity-encoded either way.
void AddTocEntry(TDOCXDocument& Document, TDOCXPNode& Paragraph);

}  // namespace vyk
