#include "vyk/htoffice/docx/DOCXRNode.h"

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/docx/DOCXAlternateNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXRNode, TDOCXNode);

namespace {

// A w:t of the run, or one in the branch of its alternative content that is written.
bool WritesText(TDOCXRNode& Run) {
  if (Run.NodebyName(u"w:t")) return true;
  for (int32_t i = 0; i < Run.Count(); ++i)
    if (auto* alternate = dynamic_cast<TDOCXAlternateNode*>(Run.GetNode(i))) {
      TDOCXNode* branch = alternate->WrittenBranch();
      if (branch != alternate && branch->NodebyName(u"w:t")) return true;
    }
  return false;
}

bool IsBlank(char16_t C) { return C == u' ' || C == u'\t'; }

// Cuts the next line off the front of Rest: CRs in front are skipped, the line runs to
// the next CR, which goes with it.
String CutLine(String& Rest) {
  size_t from = 0;
  while (from < Rest.size() && Rest[from] == u'\r') ++from;
  const size_t cr = Rest.find(u'\r', from);
  const size_t end = cr == String::npos ? Rest.size() : cr;
  String line = Rest.substr(from, end - from);
  Rest.erase(0, cr == String::npos ? Rest.size() : cr + 1);
  return line;
}

}  // namespace

String TDOCXRNode::GetStyleId() {
  const THtNode* style = NodebyName(u"w:rPr/w:rStyle");
  return style ? style->GetAttribute(u"w:val") : String();
}

void TDOCXRNode::SetStyleId(const String& Value) { DocxOrderedChild(Props(), u"w:rStyle")->SetAttr(u"w:val", Value); }

THtXMLNode* TDOCXRNode::Props() { return FirstChildOrNew(u"w:rPr"); }

TDOCXPNode* DocxParagraphAbove(THtNode* Node) {
  for (THtNode* p = Node->Parent(); p; p = p->Parent())
    if (p->Tag() == u"w:p")
      if (auto* para = dynamic_cast<TDOCXPNode*>(p)) return para;
  throw EHtOfficeFileCorrupted(u"w:r element do not have w:p parent");
}

TDOCXPNode* TDOCXRNode::Para() { return DocxParagraphAbove(this); }

bool TDOCXRNode::WebHidden() const { return NodebyName(u"w:rPr/w:webHidden") != nullptr; }

String TDOCXRNode::Text() const {
  if (NodebyName(u"w:t/w:br")) return u"\r\n";
  const THtXMLNode* text = NodebyName(u"w:t");
  return text ? text->Content() : String();
}

void TDOCXRNode::AddLineBreak() { Add(u"w:br"); }

void TDOCXRNode::SetText(const String& Value) {
  if (Value == u"\r\n") {
    GetCreateNode(u"w:t")->SetContent(String());
    AddLineBreak();
    return;
  }
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (GetNode(i)->Tag() == u"w:t") Delete(i);
  String rest = Value;
  bool brokenLine = rest.find(u'\r') != String::npos;
  // Only the line feed of a CR LF pair goes with its CR; any other ends a line of its
  // own, also one at the very start.
  bool afterCr = !rest.empty() && rest.front() == u'\r';
  for (String line = CutLine(rest); !line.empty(); line = CutLine(rest)) {
    if (afterCr && line.front() == u'\n') line.erase(0, 1);
    afterCr = true;
    size_t from = 0;
    for (size_t lf = line.find(u'\n'); lf != String::npos; lf = line.find(u'\n', from)) {
      if (lf > from) AddTextPiece(line.substr(from, lf - from));
      AddLineBreak();
      from = lf + 1;
    }
    if (from < line.size() || from == 0) AddTextPiece(line.substr(from));
    if (brokenLine) AddLineBreak();
    brokenLine = rest.find(u'\r') != String::npos;
  }
  if (brokenLine) AddLineBreak();
}

void TDOCXRNode::AddTextPiece(const String& Piece) {
  THtXMLNode* text = Add(u"w:t");
  text->SetContent(Piece);
  if (!Piece.empty() && (IsBlank(Piece.front()) || IsBlank(Piece.back()))) text->SetAttr(u"xml:space", u"preserve");
}

// Deliberately top, bottom and middle write nothing: a run's properties have no such
// position (w:textAlignment is a paragraph's, and "middle" none of its values), and a
// w:rPr that holds it is one Word refuses. Every text in a middle-aligned cell had it.
void TDOCXRNode::SetVerticalAlign(TVAlign Align) {
  const char16_t* value;
  switch (Align) {
    case vaSub: value = u"subscript"; break;
    case vaSuper: value = u"superscript"; break;
    default: return;
  }
  DocxOrderedChild(Props(), u"w:vertAlign")->SetAttr(u"w:val", value);
}

void TDOCXRNode::AsHTML(TFastString& Out) {
  if (Count() == 0) return;
  TDOCXDocument* doc = OwnerDocument();
  FRunStyle.Clear();
  FSymbolFont = false;
  FFontFamily.clear();
  if (const THtXMLNode* props = NodebyName(u"w:rPr")) {
    if (props->Count() == 0) {
      ChildrenAsHTML(Out);
      return;
    }
    ParseStyle(props, FRunStyle, doc, false);
  }
  ApplyComplexScriptCss();
  const String family = FRunStyle.GetValue(u"font-family");
  FFontFamily = family;
  FSymbolFont = family == u"Symbol" || family == u"'Symbol'";
  if (FSymbolFont) FRunStyle.SetValue(u"font-family", u"Cambria");
  String classes = GetStyleId();
  if (!classes.empty() && doc) classes = doc->FStyleIndexer->ResolveAlias(u"s_" + DocxStyleIdToClass(classes));
  if (FRunStyle.Count() > 0 && doc)
    if (const String font = doc->FStyleIndexer->FontClass(FRunStyle); !font.empty()) classes += u" " + font;
  // The font class empties its entries but keeps them: only values count.
  const String declarations = FRunStyle.AsString();
  // Deliberately no wrapper around a field mark: a HYPERLINK field opens its link at the
  // begin mark and closes it at the end mark, in other runs, and a wrapper of either
  // would cross the link. A mark shows nothing its formatting could change.
  const bool fieldMark = NodebyName(u"w:fldChar") != nullptr;
  const bool inComment = !fieldMark && doc && !doc->FCurrentComment.empty();
  const bool wrapped = !fieldMark && (!classes.empty() || !declarations.empty());
  if (inComment || wrapped) {
    Out.Add(inComment ? u"<abbr title=\"" + HtEscapeHTML(doc->FCurrentComment) + u"\"" : String(u"<span"));
    if (!classes.empty()) Out.Add(u" class=\"").Add(HtEscapeHTML(classes)).AddChar(u'"');
    if (!declarations.empty()) Out.Add(u" style=\"").Add(HtEscapeHTML(declarations)).AddChar(u'"');
    Out.AddChar(u'>');
  }
  ChildrenAsHTML(Out);
  // A run of a tab, a break, a drawing or a field mark keeps a character of its own; one
  // of text (also text in alternative content: an emoji written as a symbol) does not,
  // so that an emoji selector or joiner in the next run stays with its emoji; a hyphen
  // is text too (a zero-width space after it would break the word there).
  if (!WritesText(*this) && !NodebyName(u"w:pict") && !NodebyName(u"w:softHyphen") &&
      !NodebyName(u"w:noBreakHyphen"))
    Out.Add(u"&#8203;");
  if (inComment)
    Out.Add(u"</abbr>");
  else if (wrapped)
    Out.Add(u"</span>");
}

}  // namespace vyk
