// Fields (ECMA-376 Part 1, 17.16): a complex field is spread over runs, from a begin
// mark (w:fldChar) through its instruction (w:instrText) and a separate mark to its
// last result and an end mark. The document keeps the begin mark of the open field
// (FCurrentField) while the part is parsed and again while it is written: page numbers
// and counts become spans the page CSS fills, HYPERLINK a link around its result, and
// the stored results of page and form fields are not written. Also the default text of
// a form text input and the internal links of w:hyperlink.
#pragma once

#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

// w:fldChar; its content collects the field's instruction during the parse.
class TDOCXFieldNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXFieldNode)

 public:
  TDOCXFieldNode() = default;
  void Parse(THtmlParser* P) override;
  void AsHTML(TFastString& Out) override;

  // The instruction, trimmed, stored when the begin mark is written.
  String FInstruction;
};

// w:instrText: appends its text to the open field's instruction, and writes the live
// result of PAGE, NUMPAGES and DATE.
class TDOCXInstrNode : public TDOCXTNode {
  HT_NODE_CLASS(TDOCXInstrNode)

 public:
  TDOCXInstrNode() = default;
  void Parse(THtmlParser* P) override;
  void AsHTML(TFastString& Out) override;
};

// w:textInput of a form field: its default text.
class TDOCXTextInputNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTextInputNode)

 public:
  TDOCXTextInputNode() = default;
  void AsHTML(TFastString& Out) override;
};

// w:hyperlink: a link to the bookmark its w:anchor names around its children.
class TDOCXHyperlinkNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXHyperlinkNode)

 public:
  TDOCXHyperlinkNode() = default;
  void AsHTML(TFastString& Out) override;
};

// Today's date (UTC) in the fixed English short date form, M/D/YYYY.
String DocxTodayText();

}  // namespace vyk
