// Footnotes and endnotes (ECMA-376 Part 1, 17.11). TDOCXNoteReferenceNode is
// w:footnoteReference and w:endnoteReference: a footnote is written where it is
// referenced, as a span the paged layout moves to the page's foot (its paragraphs as
// spans, a line break between them); an endnote reference writes its mark, and the
// endnotes follow the body (TDOCXDocument::WriteEndnotes). TDOCXNoteMarkNode is
// w:footnoteRef and w:endnoteRef, the note's own mark inside its text.
#pragma once

#include <cstdint>

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

class TDOCXNoteReferenceNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXNoteReferenceNode)

 public:
  // A reference inside a note's text writes its mark only: notes do not nest.
  static constexpr int32_t kMaxNoteDepth = 1;

  TDOCXNoteReferenceNode() = default;
  void AsHTML(TFastString& Out) override;
  bool IsEndnote() const;
};

class TDOCXNoteMarkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXNoteMarkNode)

 public:
  TDOCXNoteMarkNode() = default;
  // The mark of the note being written: nothing for a footnote (the layout draws its
  // mark in front of it), the endnote's mark for an endnote.
  void AsHTML(TFastString& Out) override;
};

}  // namespace vyk
