// Fields (ECMA-376 Part 1, 17.16): a complex field is spread over runs, from a begin
// mark (w:fldChar) through its instruction (w:instrText) and a separate mark to its
// last result and an end mark. The document keeps the begin marks of the open fields,
// innermost last (FOpenFields, FCurrentField the innermost), while the part is parsed
// and again while it is written: page numbers
// and counts become spans the page CSS fills, HYPERLINK a link around its result, and
// the stored results of page and form fields are not written. Also the default text of
// a form text input and the internal links of w:hyperlink.
#pragma once

#include <cstdint>
#include <string_view>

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
  // The begin mark wrote the start tag of its link.
  bool FAnchorOpen = false;
  // The run of a PAGE or NUMPAGES result that writes the live result in place of its
  // own text, in its own formatting; none once written, or when there is none.
  const THtNode* FResultRun = nullptr;
  String FResultInstruction;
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

// Writes the live result of the open field in place of the text of Run when Run is that
// field's result run (the result's formatting is Word's); false when it is not.
bool DocxWriteResultInPlace(TDOCXDocument& Document, const THtNode* Run, TFastString& Out);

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

// w:fldSimple: a page number or page count as the spans of the complex form (its
// stored result would show the same number on every page); any other simple field
// writes its result.
class TDOCXFldSimpleNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXFldSimpleNode)

 public:
  TDOCXFldSimpleNode() = default;
  void AsHTML(TFastString& Out) override;
};

// The text of an open field is not written: a page, page-count or form field writes its
// own result. Any open field counts, not only the innermost.
bool DocxFieldResultHidden(TDOCXDocument& Document);
// The end of Para: the fields begun in it that hide their result and never ended stop
// hiding, so that a lost end mark does not hide the rest of the document, and the links
// begun in it end.
void DocxEndParagraphFields(TDOCXDocument& Document, const THtNode* Para, TFastString& Out);

// Milliseconds since 1970 UTC; the DATE field's clock.
using TDocxClock = int64_t (*)();
// None restores the system clock.
void DocxSetFieldClock(TDocxClock Clock);
// Today's date (the field clock's) in the short date pattern of the process's locale;
// M/D/YYYY when the date formatter cannot be had.
String DocxTodayText();

}  // namespace vyk
