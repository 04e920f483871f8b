#include "vyk/htoffice/docx/DOCXTableCellNode.h"

#include <algorithm>
#include <utility>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htoffice/docx/DOCXBookmarkNode.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXTableCellNode, TDOCXNode);

namespace {

String TwipsOfPx(float Px) { return DocxDecimal(int64_t(HtRoundHalfEven(double(Px) * 1440 / 96))); }

// The rows after Row that continue the merge of a restart cell in Column, plus one;
// rows without a cell there are passed over, the first other cell ends the merge.
// Last is the last row the merge reaches.
int32_t MergedRows(const THtNode* Row, int32_t Column, const THtNode*& Last) {
  int64_t rows = 1;
  Last = Row;
  for (THtNode* node = Row->NextSibling(); node; node = node->NextSibling()) {
    auto* row = dynamic_cast<TDOCXTableRowNode*>(node);
    if (!row) continue;
    const THtXMLNode* cell = row->CellAtColumn(Column);
    if (!cell) continue;
    if (!DocxCellVMerged(cell)) break;
    ++rows;
    Last = row;
  }
  return int32_t(std::min<int64_t>(rows, kDocxMaxRowSpan));
}

// A cell margin element as pixels: dxa (also with no type) and nil apply, a negative
// length counts as 0; pct and auto are ignored, as Word ignores them for margins.
bool CellMarginPx(const THtNode* Margin, float& Px) {
  if (!Margin) return false;
  const String type = Margin->GetAttribute(u"w:type");
  if (type == u"nil") {
    Px = 0;
    return true;
  }
  if (!type.empty() && type != u"dxa") return false;
  Px = float(std::max(0, DocxTwips(Margin->GetAttribute(u"w:w")))) / 15;
  return true;
}

// One side of a margins element (left and right also as start and end).
bool SideMarginPx(const THtNode* Margins, std::u16string_view Side, float& Px) {
  if (!Margins) return false;
  const std::u16string_view logical = Side == u"left" ? u"start" : Side == u"right" ? u"end" : u"";
  for (std::u16string_view name : {Side, logical})
    if (!name.empty() && CellMarginPx(Margins->NodebyName(u"w:" + String(name)), Px)) return true;
  return false;
}

// The cell's own margin of one side, else its row's (the row's exceptions to the
// table's properties, w:tblPrEx): both stand over the table's.
bool CellOrRowMarginPx(const THtNode* Cell, std::u16string_view Side, float& Px) {
  if (SideMarginPx(Cell->NodebyName(u"w:tcPr/w:tcMar"), Side, Px)) return true;
  const THtNode* row = Cell->Parent();
  return row && row->Tag() == u"w:tr" && SideMarginPx(row->NodebyName(u"w:tblPrEx/w:tblCellMar"), Side, Px);
}

bool ChainSetsSpacing(const TDocxLiNodes& Chain, std::u16string_view Attribute) {
  for (const THtXMLNode* style : Chain)
    if (const THtNode* spacing = style->NodebyName(u"w:pPr/w:spacing"); spacing && spacing->HasAttribute(Attribute))
      return true;
  return false;
}

}  // namespace

void DocxCellParagraphSpacing(THtXMLNode* Paragraph, TCSSStyleSet& Style) {
  TDOCXTableNode* table = nullptr;
  for (THtNode* node = Paragraph->Parent(); node && !table; node = node->Parent())
    table = dynamic_cast<TDOCXTableNode*>(node);
  TDOCXDocument* doc = table ? table->OwnerDocument() : nullptr;
  const String tableStyleId = table ? table->GetStyleId() : String();
  THtXMLNode* tableStyle = doc && !tableStyleId.empty() ? doc->StyleById(tableStyleId) : nullptr;
  if (!tableStyle) return;
  TDocxLiNodes tableChain, paraChain;
  doc->StyleChain(tableStyle, tableChain);
  const THtNode* own = Paragraph->NodebyName(u"w:pPr/w:spacing");
  const THtNode* pStyle = Paragraph->NodebyName(u"w:pPr/w:pStyle");
  doc->StyleChain(pStyle ? doc->StyleById(pStyle->GetAttribute(u"w:val")) : doc->DefaultParagraphStyle(), paraChain);
  // The table style's paragraph properties, its farthest base first.
  TCSSStyleSet fromTable;
  for (auto it = tableChain.rbegin(); it != tableChain.rend(); ++it)
    if (const THtXMLNode* props = (*it)->NodebyName(u"w:pPr")) TDOCXNode::ParseStyle(props, fromTable, doc, true);
  const std::pair<std::u16string_view, std::u16string_view> kinds[] = {
      {u"w:before", u"margin-top"}, {u"w:after", u"margin-bottom"}, {u"w:line", u"line-height"}};
  for (const auto& [attribute, property] : kinds) {
    if ((own && own->HasAttribute(attribute)) || ChainSetsSpacing(paraChain, attribute)) continue;
    if (!ChainSetsSpacing(tableChain, attribute)) continue;
    if (const String value = fromTable.GetValue(property); !value.empty()) Style.SetValue(property, value);
  }
}

void TDOCXTableCellNode::Parse(THtmlParser* P) {
  if (P->FStackLevel < kDocxFlatCellDepth || P->TagClosed) {
    TDOCXNode::Parse(P);
    return;
  }
  SetTag(P->Tag);
  TagType = P->TagType;
  // Deliberately the cell's nested elements are walked, not kept: the texts of its runs
  // (w:t) go in order into one run, a blank where a paragraph ends.
  String text;
  int32_t open = 0, inText = 0;
  while (P->NextItem()) {
    if (P->TagType == htIdent && P->IsCloseTag) {
      if (open == 0) break;
      --open;
      if (P->Tag == u"w:t") inText = std::max(0, inText - 1);
      if (P->Tag == u"w:p" && !text.empty() && text.back() != u' ') text += u' ';
      continue;
    }
    if (P->Tag.empty()) {
      if (inText > 0 && (P->TagType == htString || P->TagType == htIdent || P->TagType == htSpace)) text += P->Value;
      continue;
    }
    if (P->TagType != htIdent || P->TagClosed) continue;
    ++open;
    if (P->Tag == u"w:t") ++inText;
  }
  THtXMLNode* t = Add(u"w:p")->Add(u"w:r")->Add(u"w:t");
  t->SetAttr(u"xml:space", u"preserve");
  t->SetContent(HtTrim(text));
}

int32_t DocxCellGridSpan(const THtNode* Cell) {
  const THtNode* span = Cell->NodebyName(u"w:tcPr/w:gridSpan");
  if (!span) return 1;
  // Word reads a span it cannot read as one column, so the conversion goes on.
  const int32_t value = DocxWholeNumber(span->GetAttribute(u"w:val"));
  return std::clamp(value, 1, kDocxMaxColSpan);
}

bool DocxCellVMerged(const THtNode* Cell) {
  const THtNode* merge = Cell->NodebyName(u"w:tcPr/w:vMerge");
  return merge && merge->GetAttribute(u"w:val") != u"restart";
}

int32_t TDOCXTableCellNode::Column() {
  if (FColumnHint >= 0) return FColumnHint;
  int64_t column = 0;
  for (const THtNode* node = PreviousSibling(); node; node = node->PreviousSibling())
    if (const auto* cell = dynamic_cast<const TDOCXTableCellNode*>(node)) column += DocxCellGridSpan(cell);
  return int32_t(std::min<int64_t>(column, INT32_MAX));
}

int32_t TDOCXTableCellNode::GridSpan() { return DocxCellGridSpan(this); }

bool TDOCXTableCellNode::IsLastCellOfRow() const {
  for (const THtNode* node = NextSibling(); node; node = node->NextSibling())
    if (dynamic_cast<const TDOCXTableCellNode*>(node)) return false;
  return true;
}

bool TDOCXTableCellNode::VMerged() { return DocxCellVMerged(this); }

bool TDOCXTableCellNode::VMergeRestart() {
  const THtNode* merge = NodebyName(u"w:tcPr/w:vMerge");
  return merge && merge->GetAttribute(u"w:val") == u"restart";
}

void TDOCXTableCellNode::AsHTML(TFastString& Out) {
  // 1. a continuing cell is written by the cell that starts its merge
  if (VMerged()) return;
  TDOCXDocument* doc = OwnerDocument();
  TCSSStyleSet set;
  // 2.
  Out.Add(u"<td");
  if (const int32_t span = GridSpan(); span > 1) Out.Add(u" colspan=\"").Add(span).AddChar(u'"');
  // 3. the table
  TDOCXTableNode* table = nullptr;
  for (THtNode* node = Parent() ? Parent()->Parent() : nullptr; node && !table; node = node->Parent())
    table = dynamic_cast<TDOCXTableNode*>(node);
  auto* row = dynamic_cast<TDOCXTableRowNode*>(Parent());
  if (table) {
    const int32_t column = Column();
    // 4. the row span
    const THtNode* lastRow = row;
    if (row && VMergeRestart())
      if (const int32_t rows = MergedRows(row, column, lastRow); rows > 1)
        Out.Add(u" rowspan=\"").Add(rows).AddChar(u'"');
    // The table's borders: outside ones on the table's edges, inside ones between cells.
    if (row)
      table->EdgeBorders(row, row == table->FFirstRow, column == 0, lastRow == table->FLastRow,
                         FLastInRowHint != 0 ? FLastInRowHint > 0 : IsLastCellOfRow(), set);
    // 5. the table style's bands
    if (THtXMLNode* style = table->StyleNode()) {
      if (table->UseVBand())
        TDOCXNode::ParseStyle(style->NodebyAttr(u"w:type", column % 2 ? u"band1Vert" : u"band2Vert"), set, doc,
                              false);
      if (table->UseHBand()) {
        const int32_t index = !row ? 0 : row->FWritingRow >= 0 ? row->FWritingRow : row->Row();
        TDOCXNode::ParseStyle(style->NodebyAttr(u"w:type", index % 2 ? u"band1Horz" : u"band2Horz"), set, doc,
                              false);
      }
    }
  }
  // 6. and 7. the cell's own properties
  if (const THtXMLNode* props = NodebyName(u"w:tcPr")) ParseStyle(props, set, doc, false);
  ApplyOwnMargins(table, set);
  if (table && table->BidiVisual()) DocxSwapBorderSides(set);
  // 8. to 10.
  String style;
  if (table) {
    style = table->FCellStyle;
    if (!table->FCellClass.empty()) Out.Add(u" class=\"").Add(HtEscapeHTML(table->FCellClass)).AddChar(u'"');
  }
  style += set.AsString();
  if (!style.empty()) Out.Add(u" style=\"").Add(HtEscapeHTML(style)).AddChar(u'"');
  Out.AddChar(u'>');
  // 11. a bookmark just before the cell (it writes no anchor of its own there)
  if (const auto* before = dynamic_cast<const TDOCXBookmarkNode*>(PreviousSibling()))
    Out.Add(DocxBookmarkAnchor(before->BookmarkName()));
  // 12. lists opened in the cell end with it
  ChildrenAsHTML(Out);
  if (doc) TDOCXPNode::CloseOpenLists(*doc, Out);
  Out.Add(u"</td>");
}

void TDOCXTableCellNode::ApplyOwnMargins(TDOCXTableNode* Table, TCSSStyleSet& Set) {
  float sides[4] = {0, 0, 0, 0};
  bool own[4] = {false, false, false, false};
  const std::u16string_view names[] = {u"top", u"left", u"bottom", u"right"};
  for (size_t i = 0; i < 4; ++i) own[i] = CellOrRowMarginPx(this, names[i], sides[i]);
  // A right-to-left table starts its cells on the right, as its borders do.
  if (Table && Table->BidiVisual()) {
    std::swap(sides[1], sides[3]);
    std::swap(own[1], own[3]);
  }
  for (size_t i = 0; i < 4; ++i)
    if (own[i]) Set.SetValue(u"padding-" + String(names[i]), HtFloatToStr(sides[i], 2) + u"px");
  // Word's cell width holds the side margins; CSS's holds neither them nor the borders.
  const THtNode* width = NodebyName(u"w:tcPr/w:tcW");
  const String type = width ? width->GetAttribute(u"w:type") : String();
  if (!Table || !width || (!type.empty() && type != u"dxa") || Set.GetValue(u"width").empty()) return;
  const int32_t twips = DocxTwips(width->GetAttribute(u"w:w"));
  if (twips <= 0) return;
  const float left = own[1] ? sides[1] : DocxCellMarginPx(Table, u"left");
  const float right = own[3] ? sides[3] : DocxCellMarginPx(Table, u"right");
  Set.SetValue(u"width", HtFloatToStr(std::max(0.0f, float(twips) / 15 - left - right), 2) + u"px");
}

THtXMLNode* TDOCXTableCellNode::Props() { return FirstChildOrNew(u"w:tcPr"); }

void TDOCXTableCellNode::SetShading(uint32_t Color) {
  SetDocxShading(DocxOrderedChild(Props(), u"w:shd"), Color);
}

void TDOCXTableCellNode::SetGridSpan(int32_t N) {
  DocxOrderedChild(Props(), u"w:gridSpan")->SetAttr(u"w:val", DocxDecimal(N));
  if (auto* row = dynamic_cast<TDOCXTableRowNode*>(Parent())) row->ForgetSpans();
}

void TDOCXTableCellNode::SetVMergeRestart() { DocxOrderedChild(Props(), u"w:vMerge")->SetAttr(u"w:val", u"restart"); }

void TDOCXTableCellNode::SetMargins(float Left, float Top, float Right, float Bottom) {
  THtXMLNode* margins = DocxOrderedChild(Props(), u"w:tcMar");
  const std::pair<std::u16string_view, float> sides[] = {
      {u"w:start", Left}, {u"w:end", Right}, {u"w:top", Top}, {u"w:bottom", Bottom}};
  for (const auto& [tag, value] : sides) {
    THtXMLNode* side = DocxOrderedChild(margins, tag);
    side->SetAttr(u"w:w", TwipsOfPx(value));
    side->SetAttr(u"w:type", u"dxa");
  }
}

void TDOCXTableCellNode::SetVerticalAlign(TVAlign Align) {
  const char16_t* value = Align == vaTop ? u"top" : Align == vaBottom ? u"bottom" : Align == vaMiddle ? u"center" : nullptr;
  if (value) DocxOrderedChild(Props(), u"w:vAlign")->SetAttr(u"w:val", value);
}

void TDOCXTableCellNode::SetBorder(std::u16string_view Side, TLineStyle Style, float WidthPx, uint32_t Color) {
  THtXMLNode* border = DocxOrderedChild(DocxOrderedChild(Props(), u"w:tcBorders"), u"w:" + String(Side));
  border->SetAttr(u"w:val", DocxBorderStyleName(Style));
  border->SetAttr(u"w:color", HtColorToHex6(Color));
  border->SetAttr(u"w:sz", DocxDecimal(HtRound(double(WidthPx) * 576 / 96)));
}

void TDOCXTableCellNode::ApplyHTMLCellStyle(TBaseElementStyle* ASource) {
  if (!ASource) return;
  // Sides in the style's order: 0 top, 1 right, 2 bottom, 3 left.
  if (ASource->BorderPresent()) {
    const TStyledHTMLNode* laidOut = ASource->Element();
    const float boxWidths[4] = {laidOut ? laidOut->BorderTop : 0, laidOut ? laidOut->BorderRight : 0,
                                laidOut ? laidOut->BorderBottom : 0, laidOut ? laidOut->BorderLeft : 0};
    const std::pair<std::u16string_view, int32_t> sides[] = {{u"top", 0}, {u"start", 3}, {u"bottom", 2}, {u"end", 1}};
    // Deliberately the wider of the declared and the laid-out width: a table's border
    // attribute gives its cells their borders in the box alone, and they were written 0 wide.
    for (const auto& [name, side] : sides)
      SetBorder(name, ASource->BorderStyleOf(side), std::max(ASource->BorderWidthPxOf(side), boxWidths[side]),
                ASource->BorderColorOf(side));
  }
  if (const uint32_t background = ASource->BackgroundColor(); background != 0) SetShading(background);
  SetVerticalAlign(ASource->VerticalAlign());
  const TStyledHTMLNode* box = ASource->Element();
  if (!box) return;
  const bool rtl = ASource->Direction() == cdRTL;
  const float paddingLeft = rtl ? box->FPaddingRight : box->FPaddingLeft;
  const float paddingRight = rtl ? box->FPaddingLeft : box->FPaddingRight;
  SetMargins(box->MarginLeft + paddingLeft, box->MarginTop + box->PaddingTop, box->MarginRight + paddingRight,
             box->MarginBottom + box->PaddingBottom);
}

}  // namespace vyk
