// The HTML import's walk: a laid-out element tree becomes paragraphs, runs, links and
// list items of the main part's body; tables and pictures have their own files. The
// entry sets the page size first and repairs paragraphs left in tables afterwards.
#include "vyk/htoffice/docx/DOCXImportHTML.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>
#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/forms/InputElement.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htoffice/ooxml/OORelations.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr std::u16string_view kHyperlinkRelType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

bool IsInlineDisplay(TDisplayStyle D) { return D == dsInline || D == dsInlineBlock; }

bool IsPictureTag(const TStyledHTMLNode* E) { return E->Tag() == u"img" || E->Tag() == u"svg"; }

TElementPosition PositionOf(const TStyledHTMLNode* E) {
  const TBaseElementStyle* style = E->BaseStyle();
  return style && !const_cast<TStyledHTMLNode*>(E)->IsText() ? style->Position() : epStatic;
}

bool IsTextNode(TStyledHTMLNode* E) { return E->IsText(); }

// Counts one level of the walk while it lives.
class TImportDepth {
 public:
  explicit TImportDepth(int32_t& Depth) : FDepth(Depth) { ++FDepth; }
  ~TImportDepth() { --FDepth; }
  TImportDepth(const TImportDepth&) = delete;
  TImportDepth& operator=(const TImportDepth&) = delete;

 private:
  int32_t& FDepth;
};

bool IsCollapsibleBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r'; }

// Whether the paragraph that holds Node (or that text into Node opens) has no content
// on its current line yet, or its last text ends with a blank: a blank that starts new
// text there is one the layout does not show.
// The last text, break, tab or drawing below Node, looking from its end (so a long
// paragraph costs no more than a short one).
const THtNode* LastLineContent(const THtNode* Node) {
  for (int32_t i = Node->Count() - 1; i >= 0; --i) {
    const THtNode* child = Node->GetNode(i);
    const std::u16string_view tag = child->Tag();
    if (tag == u"w:t" || tag == u"w:br" || tag == u"w:drawing" || tag == u"w:tab") return child;
    if (tag == u"w:r" || tag == u"w:hyperlink")
      if (const THtNode* found = LastLineContent(child)) return found;
  }
  return nullptr;
}

// Whether something that takes room in the flow follows Para: a table, or a paragraph
// other than one holding only anchored pictures (a positioned group's picture is
// appended to the body and stands at the page's origin, wherever its paragraph is).
bool HasFlowAfter(const THtXMLNode* Para) {
  for (const THtNode* n = Para->NextSibling(); n; n = n->NextSibling()) {
    if (n->Tag() != u"w:p") {
      if (n->Tag() == u"w:tbl") return true;
      continue;
    }
    const bool anchored = DocxFindBelow(n, [](THtNode* N) { return N->Tag() == u"wp:anchor"; }) != nullptr;
    const bool text = DocxFindBelow(n, [](THtNode* N) { return N->Tag() == u"w:t" || N->Tag() == u"wp:inline"; }) !=
                      nullptr;
    if (!anchored || text) return true;
  }
  return false;
}

bool AfterCollapsedBlank(THtXMLNode* Node) {
  THtXMLNode* para = DocxImportNearest(Node, u"w:p");
  // Text after a block the paragraph is followed by starts a paragraph of its own.
  if (!para || HasFlowAfter(para)) return true;
  const THtNode* last = LastLineContent(para);
  if (!last || last->Tag() == u"w:br") return true;
  if (last->Tag() != u"w:t") return false;
  const String text = last->Content();
  return !text.empty() && IsCollapsibleBlank(text.back());
}

// Text as the layout shows it where white space collapses (white-space normal, nowrap
// and pre-line): each run of blanks one space, none at the start of a line or after a
// blank, and for pre-line the line feeds kept without the blanks around them.
String CollapseImportBlanks(const String& Text, TWhiteSpace WhiteSpace, bool AfterBlank) {
  if (WhiteSpace == wsPre || WhiteSpace == wsPreWrap) return Text;
  const bool keepLines = WhiteSpace == wsPreLine;
  String out;
  out.reserve(Text.size());
  bool blank = AfterBlank;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (keepLines && c == u'\n') {
      while (!out.empty() && out.back() == u' ') out.pop_back();
      out += c;
      blank = true;
    } else if (IsCollapsibleBlank(c) && !(keepLines && c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')) {
      if (!blank) out += u' ';
      blank = true;
    } else if (c != u'\r') {
      out += c;
      blank = false;
    }
  }
  return out;
}

TWhiteSpace WhiteSpaceOf(TStyledHTMLNode* E) {
  for (TStyledHTMLNode* n = E; n; n = n->StyledParent())
    if (const TBaseElementStyle* style = n->BaseStyle()) return style->WhiteSpace;
  return wsNormal;
}

// A button's label is text the page shows (a form has no place in the body): it
// becomes a run of its own, kept apart from the text around it as its box kept it.
void ImportButtonLabel(TDocxImportCall& S) {
  String label = CollapseImportBlanks(HtTrim(ImportCleanText(S.E->GetAttribute(u"value"))), wsNormal, true);
  if (label.empty()) return;
  if (!AfterCollapsedBlank(S.C)) label.insert(label.begin(), u' ');
  EnsureImportRun(S);
  if (auto* run = dynamic_cast<TDOCXRNode*>(S.C)) run->SetText(label + u" ");
}

// Types that show no text box, or not as one line of text.
bool ShowsNoTextBox(std::u16string_view Type) {
  return Type == u"hidden" || Type == u"image" || Type == u"file" || Type == u"range";
}

// A text box's width in blanks, at most this many: the box is a line's part, not a page.
constexpr int32_t kMaxTextBoxBlanks = 400;

// Deliberately a text box becomes its value (a password's as bullets) padded with
// no-break spaces to the box's width, inside the box's border: the body has no form
// fields, and a box left out made its line, and so its column, shorter than the page's.
// No-break spaces, as they neither collapse nor hang at a line's end.
void ImportTextBox(TDocxImportCall& S, std::u16string_view Type) {
  auto* element = dynamic_cast<TElement*>(S.E);
  TElementStyle* style = element ? element->GetStyle() : nullptr;
  THtFont* font = style ? style->GetFont() : nullptr;
  const THtCanvasClass measure = element && element->Document ? element->Document->GetCanvasClass() : nullptr;
  if (!font || !measure || !(font->SpaceWidth > 0)) return;
  String text = CollapseImportBlanks(ImportCleanText(S.E->GetAttribute(u"value")), wsNormal, true);
  if (Type == u"password") text.assign(text.size(), u'\u2022');
  const float used = text.empty() ? 0 : measure->MeasureString(text, font, HtDefaultTextStyle(), 1, 1, -1);
  const float room = S.E->ContentWidth + S.E->FPaddingLeft + S.E->FPaddingRight - used;
  if (room > 0)
    text.append(size_t(std::min<double>(kMaxTextBoxBlanks, std::floor(room / font->SpaceWidth))), u'\u00a0');
  if (text.empty()) return;
  // The box's margin as a blank, where the text before it does not end with one.
  if (S.E->MarginLeft > 0 && !AfterCollapsedBlank(S.C)) text.insert(text.begin(), u' ');
  EnsureImportRun(S);
  auto* run = dynamic_cast<TDOCXRNode*>(S.C);
  if (!run) return;
  run->SetText(text);
  TBaseElementStyle* base = S.E->BaseStyle();
  if (base && base->BorderPresent() && base->BorderStyleOf(0) != lsNone) {
    THtXMLNode* bdr = run->NodebyName(u"w:rPr")->GetCreateNode(u"w:bdr");
    bdr->SetAttr(u"w:val", DocxBorderStyleName(base->BorderStyleOf(0)));
    // Eighths of a point, within what a border may be.
    const double eighths = std::clamp(double(base->BorderWidthPxOf(0)) * 6, 2.0, 96.0);
    bdr->SetAttr(u"w:sz", platform::AsciiToString(std::to_string(std::lround(std::isfinite(eighths) ? eighths : 2.0))));
    bdr->SetAttr(u"w:space", u"0");
    bdr->SetAttr(u"w:color", HtColorToHex6(base->BorderColorOf(0)));
  }
}

// A form control shows on paper as its box: a button its label, a text box its value
// across its width; check boxes, radio buttons and hidden fields bring nothing.
void ImportFormControl(TDocxImportCall& S) {
  const String type = platform::LowerCase(HtTrim(S.E->GetAttribute(u"type")));
  if (type == u"submit" || type == u"button" || type == u"reset") {
    ImportButtonLabel(S);
    return;
  }
  auto* input = TInputElement::AsInput(S.E);
  if (input && input->InputType == itText && !ShowsNoTextBox(type)) ImportTextBox(S, type);
}

// The text step.
void ImportText(TDocxImportCall& S) {
  // 1. Text continues the cell's last paragraph.
  if (S.C->ClassType() == &TDOCXTableCellNode::ClassInfo && S.C->Count() > 0) {
    THtXMLNode* last = S.C->GetNode(S.C->Count() - 1);
    if (last->ClassType() == &TDOCXPNode::ClassInfo) S.C = last;
  }
  // 2.
  if (S.E->IsLineBreak()) {
    EnsureImportRun(S);
    if (auto* run = dynamic_cast<TDOCXRNode*>(S.C)) run->AddLineBreak();
    return;
  }
  // 3.
  String text = ImportCleanText(S.E->InnerText());
  const std::u16string_view tag = S.C->Tag();
  if (text.empty() || (HtIsBlank(text) && (S.C == S.Doc->BodyNode() || tag == u"w:tbl" || tag == u"w:tr"))) return;
  // Deliberately the blanks the layout collapsed are not written: the body's writer
  // keeps every blank, so a source's line feed and indent would show as a gap and
  // break lines elsewhere.
  const TWhiteSpace whiteSpace = WhiteSpaceOf(S.E);
  if (whiteSpace != wsPre && whiteSpace != wsPreWrap) {
    text = CollapseImportBlanks(text, whiteSpace, AfterCollapsedBlank(S.C));
    if (text.empty()) return;
  }
  // 4.
  EnsureImportRun(S);
  auto* run = dynamic_cast<TDOCXRNode*>(S.C);
  if (!run) return;
  run->SetText(text);
}

// Whether an inline box keeps the text before it (Start) or after it apart by its own
// margin, border and padding of at least a fifth of its font size: a blank stands for
// that room, where blanks collapse (a badge's padding read as no gap joined its word to
// the next).
bool InlineSideRoom(TStyledHTMLNode* E, bool Start) {
  if (E->IsText() || IsPictureTag(E) || E->Tag() == u"input" || E->IsAnonymousTableBox()) return false;
  TBaseElementStyle* style = E->BaseStyle();
  if (!style || style->WhiteSpace == wsPre || style->WhiteSpace == wsPreWrap) return false;
  const float room = Start ? E->MarginLeft + E->BorderLeft + E->FPaddingLeft
                           : E->MarginRight + E->BorderRight + E->FPaddingRight;
  const float size = style->FontSize().PxF();
  return size > 0 && room >= size / 5;
}

// A blank run for an inline box's room, unless the line has a blank there already.
void ImportInlineSideBlank(TDocxImportCall& S) {
  if (AfterCollapsedBlank(S.C)) return;
  THtXMLNode* at = S.C;
  EnsureImportRun(S);
  if (auto* run = dynamic_cast<TDOCXRNode*>(S.C)) {
    run->SetText(u" ");
    if (S.C->XMLParent()) at = S.C->XMLParent();
  }
  S.C = at;
}

// A w:hyperlink's target: a bookmark for "#name" (FImportLinkId holds such a fragment
// for links into the document), else the relationship Id.
void SetImportedLinkTarget(THtXMLNode* Link, const String& Id) {
  if (Id.starts_with(u'#'))
    Link->SetAttr(u"w:anchor", Id.substr(1));
  else
    Link->SetAttr(u"r:id", Id);
}

// The link step; answers whether FImportLinkId was replaced (Saved holds the old id).
bool ImportLink(TDocxImportCall& S, String& Saved) {
  EnsureImportParagraph(S);
  const String href = S.E->GetAttribute(u"href");
  String id;
  if (href.size() > 1 && href[0] == u'#') {
    // A link into the document is a link to its bookmark (w:anchor), not an address.
    id = href;
  } else {
    TOORelations* rels = S.Doc->DocumentRels.get();
    if (!rels) return false;
    id = rels->GenRelID();
    // Written as it stands: nothing opens it, and the body's writer decides which
    // addresses become links.
    if (THtXMLNode* rel = rels->AddRelation(kHyperlinkRelType, href, id)) rel->SetAttr(u"TargetMode", u"External");
  }
  if (!HasBlockContent(S.E)) {
    S.C = S.C->Add(u"w:hyperlink");
    SetImportedLinkTarget(S.C, id);
    return false;
  }
  Saved = S.Doc->FImportLinkId;
  S.Doc->FImportLinkId = id;
  return true;
}

// The inline children from I on, as one table row of cells.
void ImportInlineRowTable(TDocxImportCall& S, int32_t& I) {
  THtXMLNode* holder = DocxImportNearest(S.C, u"w:body", u"w:tc");
  if (!holder) holder = S.Doc->BodyNode();
  auto* table = holder ? dynamic_cast<TDOCXTableNode*>(holder->Add(u"w:tbl")) : nullptr;
  if (!table) return;
  table->SetWidth(u"auto");
  table->Add(u"w:tblGrid");
  TDOCXTableRowNode* row = table->AddRow();
  if (!row) return;
  for (; I < S.E->Count(); ++I) {
    TStyledHTMLNode* child = HtAsStyledNode(S.E->GetNode(I));
    if (!child || !(IsTextNode(child) || IsInlineDisplay(DocxImportDisplay(child)))) break;
    TDOCXTableCellNode* cell = row->AddCell();
    table->AddColumn(0);
    S.Doc->ImportHTML(cell, child, S.N, S.G);
    if (cell->Count() == 0 || cell->GetNode(cell->Count() - 1)->Tag() != u"w:p") cell->Add(u"w:p/w:pPr");
  }
}

// Deliberately a positioned box the layout placed wholly above or left of the page
// (a skip link at top: -300%) brings nothing: it is on no page, and its text used to
// come back in the flow.
bool OffThePage(TStyledHTMLNode* E) {
  if (IsTextNode(E)) return false;
  const TElementPosition position = PositionOf(E);
  if (position != epAbsolute && position != epFixed) return false;
  const TRectF& r = E->OuterRect;
  return r.Bottom < 0 || r.Right < 0;
}

// The children walk. Deliberately the generated ::before and ::after boxes come first
// and last: they are no children of the element, and their text ("experimental" badges,
// counters) was lost.
void ImportChildren(TDocxImportCall& S) {
  if (TStyledHTMLNode* before = S.E->IsText() ? nullptr : S.E->Before(); before && !OffThePage(before))
    S.Doc->ImportHTML(S.C, before, S.N, S.G);
  for (int32_t i = 0; i < S.E->Count();) {
    TStyledHTMLNode* first = HtAsStyledNode(S.E->GetNode(i));
    if (!first || OffThePage(first)) {
      ++i;
      continue;
    }
    // 1. The run of inline children from i.
    int32_t j = i;
    bool blockInside = false;
    for (; j < S.E->Count(); ++j) {
      TStyledHTMLNode* child = HtAsStyledNode(S.E->GetNode(j));
      if (!child) break;
      if (IsTextNode(child)) continue;
      if (PositionOf(child) == epAbsolute || !IsInlineDisplay(DocxImportDisplay(child))) break;
      if (!blockInside && HasBlockDescendant(child)) blockInside = true;
    }
    // 2. and 3.
    if (j - i > 2 && blockInside) {
      ImportInlineRowTable(S, i);
      continue;
    }
    if (!IsTextNode(first) && PositionOf(first) == epAbsolute) {
      S.Doc->ImportPositionedRun(S.E, S.C, i);
      continue;
    }
    S.Doc->ImportHTML(S.C, first, S.N, S.G);
    ++i;
  }
  if (TStyledHTMLNode* after = S.E->IsText() ? nullptr : S.E->After(); after && !OffThePage(after))
    S.Doc->ImportHTML(S.C, after, S.N, S.G);
}

}  // namespace

// --- the repair of paragraphs left in tables

bool HasNonBlankContent(const THtXMLNode* Node) {
  for (int32_t i = 0; i < Node->Count(); ++i) {
    const THtXMLNode* child = Node->GetNode(i);
    const std::u16string_view tag = child->Tag();
    if (tag == u"w:pPr" || tag == u"w:rPr") continue;
    if (tag == u"w:t") {
      if (!HtIsBlank(child->GetValue())) return true;
      continue;
    }
    if (tag == u"w:r" || tag == u"w:hyperlink") {
      if (HasNonBlankContent(child)) return true;
      continue;
    }
    return true;
  }
  return false;
}

int32_t HoistTableParagraphs(THtXMLNode* Parent, THtXMLNode* Table) {
  std::vector<THtXMLNode*> found;
  for (int32_t i = 0; i < Table->Count(); ++i) {
    THtXMLNode* child = Table->GetNode(i);
    if (child->Tag() == u"w:p") {
      found.push_back(child);
    } else if (child->Tag() == u"w:tr") {
      for (int32_t k = 0; k < child->Count(); ++k)
        if (child->GetNode(k)->Tag() == u"w:p") found.push_back(child->GetNode(k));
    }
  }
  int32_t moved = 0;
  for (THtXMLNode* para : found) {
    THtXMLNode* from = para->XMLParent();
    if (!HasNonBlankContent(para)) {
      from->DeleteChild(para);
      continue;
    }
    from->Extract(para);
    Parent->InsertNode(Table->ChildIndex(), para);
    ++moved;
  }
  return moved;
}

// With a stack of its own: imported trees are as deep as the import's bound.
void HoistStrayTableParagraphs(THtXMLNode* Root) {
  struct TFrame {
    THtXMLNode* Node;
    int32_t Index;
  };
  std::vector<TFrame> stack{{Root, 0}};
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Index >= top.Node->Count()) {
      stack.pop_back();
      if (stack.empty()) break;
      // The child just finished: hoist behind it when it is a table.
      TFrame& parent = stack.back();
      THtXMLNode* child = parent.Node->GetNode(parent.Index);
      if (child->Tag() == u"w:tbl") parent.Index += HoistTableParagraphs(parent.Node, child);
      ++parent.Index;
      continue;
    }
    stack.push_back({top.Node->GetNode(top.Index), 0});
  }
}

// Deliberately an empty paragraph just before a table goes: it is what a block holding
// the table (a shaded div) opened, which has no line of its own in the page, while Word
// gives an empty paragraph one, in the block's shading. The table's cells show that
// shading themselves. One after a table stays, as Word would join the two tables. With a
// stack of its own, as the hoisting walk.
void DropEmptyParagraphsBeforeTables(THtXMLNode* Root) {
  std::vector<THtXMLNode*> stack{Root};
  while (!stack.empty()) {
    THtXMLNode* node = stack.back();
    stack.pop_back();
    for (int32_t i = node->Count() - 1; i >= 0; --i) {
      THtXMLNode* child = node->GetNode(i);
      const bool empty = child->Tag() == u"w:p" && child->Count() <= 1 &&
                         (child->Count() == 0 || child->GetNode(0)->Tag() == u"w:pPr");
      const THtXMLNode* next = i + 1 < node->Count() ? node->GetNode(i + 1) : nullptr;
      // One between two tables keeps them apart: Word joins adjacent tables.
      const bool afterTable = i > 0 && node->GetNode(i - 1)->Tag() == u"w:tbl";
      if (empty && !afterTable && next && next->Tag() == u"w:tbl") {
        if (auto* cell = dynamic_cast<TDOCXTableCellNode*>(node); cell && cell->FImportInlineParagraph == child)
          cell->FImportInlineParagraph = nullptr;
        node->DeleteChild(child);
        continue;
      }
      if (child->Tag() == u"w:tbl" || child->Tag() == u"w:tr" || child->Tag() == u"w:tc" || child->Tag() == u"w:sdt" ||
          child->Tag() == u"w:sdtContent")
        stack.push_back(child);
    }
  }
}

// --- shared helpers

bool ImportedBorderDrawn(TBaseElementStyle* Style, int32_t Side) {
  const float width = Style->BorderWidthPxOf(Side);
  return Style->BorderStyleOf(Side) != lsNone && width > 0 && std::isfinite(width);
}

void SetImportedBorder(THtXMLNode* Parent, std::u16string_view Tag, TBaseElementStyle* Style, int32_t Side,
                       int64_t SpacePt) {
  const double eighths = std::clamp(double(Style->BorderWidthPxOf(Side)) * 6, 2.0, 96.0);
  THtXMLNode* border = DocxOrderedChild(Parent, Tag);
  border->SetAttr(u"w:val", DocxBorderStyleName(Style->BorderStyleOf(Side)));
  border->SetAttr(u"w:sz", platform::AsciiToString(std::to_string(std::lround(eighths))));
  border->SetAttr(u"w:space", platform::AsciiToString(std::to_string(SpacePt)));
  border->SetAttr(u"w:color", HtColorToHex6(Style->BorderColorOf(Side)));
}

TBaseElementStyle* DocxImportStyle(const TStyledHTMLNode* E) {
  if (!E) return nullptr;
  if (TBaseElementStyle* style = E->BaseStyle()) return style;
  const TStyledHTMLNode* parent = E->StyledParent();
  return parent ? parent->BaseStyle() : nullptr;
}

TDisplayStyle DocxImportDisplay(const TStyledHTMLNode* E) {
  if (!E || const_cast<TStyledHTMLNode*>(E)->IsText()) return dsInline;
  return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline;
}

String ImportCleanText(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out)
    if (c < u' ' && c != 0x08 && c != u'\t' && c != u'\n' && c != u'\r') c = u' ';
  return out;
}

bool HasBlockDescendant(const TStyledHTMLNode* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(i));
    if (!child || child->IsText() || IsPictureTag(child)) continue;
    const TDisplayStyle d = DocxImportDisplay(child);
    if (d == dsBlock || d == dsTable || HasBlockDescendant(child)) return true;
  }
  return false;
}

bool HasBlockContent(const TStyledHTMLNode* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(i));
    if (!child || child->IsText() || IsPictureTag(child)) continue;
    const TDisplayStyle d = DocxImportDisplay(child);
    if (d == dsNone) continue;
    if (d == dsBlock || d == dsTable || d == dsTableRow || d == dsTableCell || d == dsListItem ||
        child->Tag() == u"table" || child->Tag() == u"tr" || HasBlockContent(child))
      return true;
  }
  return false;
}

THtXMLNode* DocxImportNearest(THtXMLNode* Node, std::u16string_view A, std::u16string_view B) {
  for (THtXMLNode* n = Node; n; n = n->XMLParent())
    if (n->Tag() == A || (!B.empty() && n->Tag() == B)) return n;
  return nullptr;
}

int32_t DocxImportWholeNumber(std::u16string_view Text, int32_t Default) {
  int32_t value = 0;
  return HtTryStrToInt(Text, value) ? value : Default;
}

// --- the call's steps

// Deliberately content that comes after a table (or other block) the import added
// behind the current paragraph goes into a new paragraph after it, with the same
// properties but no list number: the current paragraph stands before that block, and
// writing into it would put the content in front of the block.
void ContinueAfterAddedBlock(TDocxImportCall& S) {
  THtXMLNode* para = DocxImportNearest(S.C, u"w:p", u"w:tc");
  if (!para || para->Tag() != u"w:p" || !HasFlowAfter(para) || !para->XMLParent()) return;
  THtXMLNode* link = S.C->Tag() == u"w:hyperlink" ? S.C : nullptr;
  THtXMLNode* next = para->XMLParent()->Add(u"w:p");
  THtXMLNode* props = next->Add(u"w:pPr");
  if (THtXMLNode* old = para->NodebyName(u"w:pPr")) {
    props->Assign(old);
    for (int32_t i = props->Count() - 1; i >= 0; --i)
      if (props->GetNode(i)->Tag() == u"w:numPr") props->Delete(i);
  }
  S.C = next;
  if (link) {
    S.C = next->Add(u"w:hyperlink");
    S.C->SetAttr(u"r:id", link->GetAttribute(u"r:id"));
  }
}

void EnsureImportParagraph(TDocxImportCall& S) {
  ContinueAfterAddedBlock(S);
  // 1.
  if (S.C->ClassType() == &TDOCXPNode::ClassInfo) return;
  // 2.
  if (S.C->Tag() == u"w:tc") {
    auto* cell = dynamic_cast<TDOCXTableCellNode*>(S.C);
    // Deliberately inline content goes on in the paragraph the cell's inline content
    // before it opened, while nothing came after that paragraph: a paragraph for each
    // inline element broke a cell's line at every link or bold word.
    if (cell && cell->FImportInlineParagraph && cell->Count() > 0 &&
        cell->GetNode(cell->Count() - 1) == cell->FImportInlineParagraph) {
      S.C = cell->FImportInlineParagraph;
      return;
    }
    S.C = S.C->Add(u"w:p");
    if (auto* para = dynamic_cast<TDOCXPNode*>(S.C); para && cell) {
      // The cell keeps its element's text-align by the alignment's name.
      for (size_t k = 0; k < std::size(THAlignNames); ++k)
        if (cell->FImportTextAlign == THAlignNames[k]) para->SetAlignment(static_cast<THAlign>(k));
      cell->FImportInlineParagraph = para;
    }
  }
  // 3.
  if (S.C->Tag() == u"w:p" || S.C->Tag() == u"w:hyperlink") return;
  S.C = S.C->Add(u"w:p");
  S.C->Add(u"w:pPr");
}

void EnsureImportRun(TDocxImportCall& S) {
  ContinueAfterAddedBlock(S);
  // 1. to 3.
  if (S.C->ClassType() == &TDOCXRNode::ClassInfo) return;
  EnsureImportParagraph(S);
  if (!S.Doc->FImportLinkId.empty() && S.C->Tag() == u"w:p") {
    S.C = S.C->Add(u"w:hyperlink");
    SetImportedLinkTarget(S.C, S.Doc->FImportLinkId);
  }
  // 4.
  S.C = S.C->Add(u"w:r");
  S.C->Add(u"w:rPr");
  if (auto* run = dynamic_cast<TDOCXRNode*>(S.C))
    if (TBaseElementStyle* style = DocxImportStyle(S.E)) run->ApplyHTMLSpanStyle(style);
}

// Kept text's tabs reach the next multiple of eight spaces of its font, measured from its
// box; the document's default tab interval is one length for every font, so such a
// paragraph gets the stops it needs across its box (at most kMaxImportTabStops).
constexpr int32_t kMaxImportTabStops = 64;
constexpr int32_t kImportTabSizeSpaces = 8;

void ImportKeptTextTabStops(TDocxImportCall& S, TDOCXPNode& Para) {
  const TWhiteSpace whiteSpace = WhiteSpaceOf(S.E);
  if (whiteSpace != wsPre && whiteSpace != wsPreWrap) return;
  auto* element = dynamic_cast<TElement*>(S.E);
  TElementStyle* style = element ? element->GetStyle() : nullptr;
  const THtFont* font = style ? style->GetFont() : nullptr;
  const float step = font ? font->SpaceWidth * kImportTabSizeSpaces : 0;
  if (!(step > 0) || S.E->InnerText().find(u'\t') == String::npos) return;
  const THtNode* ind = Para.NodebyName(u"w:pPr/w:ind");
  const int64_t start = ind ? DocxTwips(ind->GetAttribute(u"w:start")) : 0;
  const float width = std::max(step, S.E->CalcWidth());
  const int32_t count = int32_t(std::min<double>(kMaxImportTabStops, std::ceil(double(width) / step)));
  THtXMLNode* tabs = DocxOrderedChild(Para.Props(), u"w:tabs");
  for (int32_t k = 1; k <= count; ++k) {
    THtXMLNode* tab = tabs->Add(u"w:tab");
    tab->SetAttr(u"w:val", u"left");
    tab->SetAttr(u"w:pos", platform::AsciiToString(std::to_string(start + std::llround(double(step) * k * 15))));
  }
}

// Deliberately a bordered block of lines (a pre, a framed note) keeps its border as the
// paragraph's (w:pBdr): the border was lost. Word draws it outside the paragraph's
// indents, its w:space (points, at most 31) from the text, so the indents take the
// border and the padding in. A block holding blocks gives its paragraphs none: their
// boxes would each get a frame.
constexpr double kMaxBorderSpacePt = 31;

bool HasPictureBelow(const TStyledHTMLNode* E) {
  for (int32_t i = 0; i < E->Count(); ++i) {
    const TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(i));
    if (child && !const_cast<TStyledHTMLNode*>(child)->IsText() && (IsPictureTag(child) || HasPictureBelow(child)))
      return true;
  }
  return false;
}

void ImportParagraphBorders(TDocxImportCall& S, TDOCXPNode& Para) {
  THtXMLNode* props = Para.Props();
  // A paragraph taken over from an empty block keeps no border of that block's, nor the
  // small mark that made that block's line a rule's.
  if (THtXMLNode* old = props->NodebyName(u"w:pBdr")) {
    props->DeleteChild(old);
    if (THtXMLNode* size = props->NodebyName(u"w:rPr/w:sz")) size->XMLParent()->DeleteChild(size);
  }
  TBaseElementStyle* style = S.E->BaseStyle();
  if (!style || !style->BorderPresent() || HasBlockContent(S.E)) return;
  // Sides in the style's order: 0 top, 1 right, 2 bottom, 3 left.
  const float paddings[4] = {S.E->PaddingTop, S.E->FPaddingRight, S.E->PaddingBottom, S.E->FPaddingLeft};
  float start = 0, end = 0;
  for (const auto& [tag, side] : kDocxImportBorderSides) {
    if (!ImportedBorderDrawn(style, side)) continue;
    const float padding = paddings[side];
    const double space = std::isfinite(padding) ? std::clamp(double(padding) * 0.75, 0.0, kMaxBorderSpacePt) : 0;
    SetImportedBorder(DocxOrderedChild(props, u"w:pBdr"), tag, style, side, std::lround(space));
    if (side == 3) start = style->BorderWidthPxOf(side);
    if (side == 1) end = style->BorderWidthPxOf(side);
  }
  // A bordered box without text (an hr) is a rule, not a line of text: Word gives its
  // empty paragraph the height of the mark's font, here a point.
  if (props->NodebyName(u"w:pBdr") && HtIsBlank(ImportCleanText(S.E->InnerText())) && !HasPictureBelow(S.E))
    DocxOrderedPath(props, u"w:rPr/w:sz")->SetAttr(u"w:val", u"2");
  // The indents measured the text from the margin and padding alone.
  if (THtXMLNode* ind = props->NodebyName(u"w:ind"); ind && (start > 0 || end > 0)) {
    const bool rtl = style->CalculatedDirection == cdRTL;
    const auto widen = [ind](std::u16string_view Side, float Px) {
      const int64_t twips = int64_t(DocxTwips(ind->GetAttribute(Side))) + std::llround(double(Px) * 15);
      ind->SetAttr(Side, platform::AsciiToString(std::to_string(std::clamp<int64_t>(twips, INT32_MIN, INT32_MAX))));
    };
    widen(u"w:start", rtl ? end : start);
    widen(u"w:end", rtl ? start : end);
  }
}

void StartImportParagraph(TDocxImportCall& S) {
  // 1.
  if (S.C->Tag() != u"w:p") {
    S.C = S.C->Add(u"w:p");
  } else if (auto* para = dynamic_cast<TDOCXPNode*>(S.C); !para || !para->IsEmpty() || HasFlowAfter(para)) {
    S.C = S.C->XMLParent()->Add(u"w:p");
  }
  auto* para = dynamic_cast<TDOCXPNode*>(S.C);
  if (!para) return;
  para->Props();
  // 2. and 3.
  if (DocxImportDisplay(S.E) == dsListItem) {
    para->SetListLevel(0);
    para->SetNumId(S.N);
  }
  para->ApplyImportedBox(S.E->BaseStyle());
  ImportParagraphBorders(S, *para);
  // Deliberately an item of a list without markers keeps no room for one: the hanging
  // indent of its numbering put its first line left of its others, and left of the page
  // where the list has no indent of its own.
  if (DocxImportDisplay(S.E) == dsListItem && S.E->BaseStyle() && S.E->BaseStyle()->ListStyleType() == lstNone)
    para->Props()->GetCreateNode(u"w:ind")->SetAttr(u"w:hanging", u"0");
  ImportKeptTextTabStops(S, *para);
}

// --- the walk

void TDOCXDocument::ImportHTML(THtXMLNode* Parent, TStyledHTMLNode* Element, int32_t ListNumber,
                               THtmlImportData* Grid) {
  if (!Parent || !Element) return;
  TImportDepth depth(FImportDepth);
  TDocxImportCall S;
  S.Doc = this;
  S.C = Parent;
  S.E = Element;
  S.N = ListNumber;
  S.G = Grid;
  // 1.
  const TDisplayStyle display = DocxImportDisplay(Element);
  if (display == dsNone) return;
  // Deliberately an element past the depth bound brings only its text, into the
  // deepest node open.
  if (FImportDepth > kDocxMaxImportDepth) {
    const String text = ImportCleanText(Element->InnerText());
    if (HtIsBlank(text) && (S.C == BodyNode() || S.C->Tag() == u"w:tbl" || S.C->Tag() == u"w:tr")) return;
    if (text.empty()) return;
    EnsureImportRun(S);
    if (auto* run = dynamic_cast<TDOCXRNode*>(S.C)) run->SetText(text);
    return;
  }
  // 2. The element step.
  const std::u16string_view tag = Element->Tag();
  if (tag == u"html" || tag == u"body") {
    if (THtXMLNode* body = BodyNode()) S.C = body;
  } else if (Element->IsText()) {
    ImportText(S);
    return;
  } else if (display == dsTable || tag == u"table") {
    ImportTableStep(S);
  } else if (display == dsTableRow || tag == u"tr") {
    ImportRowStep(S);
  } else if ((display == dsBlock || display == dsListItem) && !IsPictureTag(Element)) {
    StartImportParagraph(S);
  } else if (IsInlineDisplay(display)) {
    if (S.C->Tag() == u"w:r" && S.C->XMLParent()) S.C = S.C->XMLParent();
  } else if (display == dsTableCell) {
    ImportCellStep(S);
  }
  // 3. The tag step.
  bool linkSaved = false;
  String savedLink;
  if (tag == u"a") {
    linkSaved = ImportLink(S, savedLink);
  } else if (tag == u"img") {
    if (!ImportPictureStep(S)) return;
  } else if (tag == u"svg") {
    ImportDrawingStep(S);
    return;
  } else if (tag == u"ol" || tag == u"ul") {
    const TBaseElementStyle* style = Element->BaseStyle();
    if (THtXMLNode* num = AddNumberingDefinition(style ? int32_t(style->ListStyleType()) : int32_t(lstDisc)))
      S.N = DocxImportWholeNumber(num->GetAttribute(u"w:numId"), 0);
  } else if (tag == u"col") {
    ImportColumnStep(S);
  } else if (tag == u"input") {
    ImportFormControl(S);
  }
  // 4. to 6.
  const bool inlineBox = IsInlineDisplay(display) && S.C->Tag() != u"w:tbl" && S.C->Tag() != u"w:tr";
  if (inlineBox && InlineSideRoom(Element, true)) ImportInlineSideBlank(S);
  ImportChildren(S);
  if (inlineBox && InlineSideRoom(Element, false)) ImportInlineSideBlank(S);
  if (linkSaved) FImportLinkId = savedLink;
  ImportClosingSteps(S);
}

void TDOCXDocument::ImportElement(TElement* Element) {
  if (!Element) return;
  THtXMLNode* body = BodyNode();
  if (!body) return;
  // 1. and 2. A4 at 96 pixels per inch, turned when the content is wider than 800.
  auto grid = std::make_unique<THtmlImportData>();
  const float minimum = Element->MinContentWidth();
  if (minimum > 800.0f) {
    const double rounded = std::isfinite(minimum) ? HtRoundHalfEven(std::min<double>(minimum, 1.0e6)) : 1123;
    SetPageWidth(std::max<int32_t>(1123, static_cast<int32_t>(rounded)));
    SetPageHeight(793);
  } else {
    SetPageWidth(793);
    SetPageHeight(1123);
  }
  // 3. and 4.
  ImportHTML(body, Element, 0, grid.get());
  HoistStrayTableParagraphs(body);
  DropEmptyParagraphsBeforeTables(body);
  // The body's section properties come after its content; the page size wrote them
  // into the empty body first.
  if (THtXMLNode* section = body->NodebyName(u"w:sectPr"); section && section != body->GetNode(body->Count() - 1)) {
    body->Extract(section);
    body->AddNode(section);
  }
}

}  // namespace vyk
