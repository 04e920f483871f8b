// Revision marks (ECMA-376 Part 1, 17.13.5) resolved as if every change were accepted,
// on the XML tree of a part right after its parse. Inserted and moved-to content is
// ordinary content and deleted runs hold w:delText, which nothing writes; what needs
// work is moved-away text (w:moveFrom, still w:t), paragraphs whose mark was deleted
// (they join the paragraph after them) and deleted table rows.
#pragma once

namespace vyk {

class THtXMLNode;
class TDOCXDocument;

// Acts on a w:document (its w:body), w:hdr or w:ftr root and on nothing else. Never
// raises: a part that cannot be cleaned stays as far as it was cleaned. Document (may
// be none) loses the open fields that lay in freed content.
void CleanTrackedChanges(THtXMLNode* Root, TDOCXDocument* Document);

}  // namespace vyk
