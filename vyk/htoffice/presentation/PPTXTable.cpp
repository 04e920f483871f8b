// DrawingML tables (ECMA-376 Part 1, 21.1.3.13 a:tbl, 20.1.4.2 table styles) as HTML.
#include "vyk/htoffice/presentation/PPTXTable.h"

#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXShape.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Turns one DrawingML table into an absolutely placed HTML table, with its CSS inline. TableToHtml
// writes the columns and then walks rows and cells, and for each cell it fills two style sets: one
// for the td and one handed to the shape's paragraph writer. ApplyStylePart fills these sets from
// parts of the table style that TableStyle finds by id, and the cell's own borders are set
// afterwards so that they win. TableBorderText words a border the same way for both sources, and
// colours come from the shape's NodeColor.
const THtXMLNode* NodeAt(const THtXMLNode* Node, int32_t I) { return static_cast<const THtXMLNode*>(Node->GetNode(I)); }

// A null node counts as a flag that is off, so a table without a:tblPr can pass its null pointer
// for all six flags.
bool Flag(const THtXMLNode* Node, std::u16string_view Name) {
  if (!Node) return false;
  const String v = Node->GetAttribute(Name);
  return v == u"1" || v == u"true" || v == u"on";
}

int64_t EmuAttr(const THtXMLNode* Node, std::u16string_view Name) { return Node->GetAttrInt64(Name); }

// A span in the bounded range, else 0.
int32_t Span(const THtXMLNode* Cell, std::u16string_view Name) {
  int32_t value = 0;
  // Absent, unreadable and out-of-range values all become 0, which the caller takes as no
  // attribute at all: "3" gives 3, while "0" and "1001" give 0.
  if (!Cell->HasAttribute(Name) || !HtTryStrToInt(Cell->GetAttribute(Name), value)) return 0;
  return value >= 1 && value <= kMaxTableSpan ? value : 0;
}

// Compares the text of a:tableStyleId with the styleId of each child of the styles part, and the
// first equal one wins. With null, for want of an id, a styles part or a match, the cells show
// just their own a:tcPr settings.
const THtXMLNode* TableStyle(const TPPTXShape* Shape, const THtXMLNode* TableProps) {
  const THtXMLNode* id = TableProps ? TableProps->NodebyName(u"a:tableStyleId") : nullptr;
  const TOODocument* doc = Shape->Document();
  if (!id || !doc || !doc->StylesXml) return nullptr;
  const String wanted = const_cast<THtXMLNode*>(id)->TextContent();
  for (int32_t i = 0; i < doc->StylesXml->Count(); ++i)
    if (NodeAt(doc->StylesXml.get(), i)->GetAttribute(u"styleId") == wanted) return NodeAt(doc->StylesXml.get(), i);
  return nullptr;
}

// Writes over what the sets already hold, so the general part must be applied before the more
// specific one. A property that the part does not mention keeps its earlier value, except for the
// borders below.
void ApplyStylePart(TPPTXShape* Shape, const THtXMLNode* Part, TCSSStyleSet& Cell, TCSSStyleSet& Text) {
  if (const THtXMLNode* tx = Part->NodebyName(u"a:tcTxStyle")) {
    // A part without b set leaves the weight as it was; it does not switch off the bold of an
    // earlier part.
    if (Flag(tx, u"b")) Text.SetValue(u"font-weight", u"bold");
    if (tx->NodebyName(u"a:schemeClr")) Text.SetValue(u"color", Shape->NodeColor(tx, {}, false));
  }
  if (const THtXMLNode* borders = Part->NodebyName(u"a:tcStyle/a:tcBdr")) {
    // A part that has a:tcBdr replaces the borders as a whole: all four sides are emptied first,
    // so a side it leaves out does not keep the line that a:wholeTbl gave it.
    for (const char16_t* side : {u"border-left", u"border-right", u"border-top", u"border-bottom"})
      Cell.SetValue(side, u"");
    for (int32_t i = 0; i < borders->Count(); ++i) {
      const THtXMLNode* side = NodeAt(borders, i);
      const String& tag = side->Tag();
      // Other children, such as the inner lines between cells, have no matching CSS side here and
      // are passed over.
      if (tag != u"a:left" && tag != u"a:top" && tag != u"a:right" && tag != u"a:bottom") continue;
      // The tag without its "a:" prefix completes the property name, so a:left becomes
      // border-left. A side without a:ln stays emptied.
      if (const THtXMLNode* ln = side->NodebyName(u"a:ln"))
        Cell.SetValue(u"border-" + tag.substr(2), TableBorderText(Shape, ln));
    }
  }
  if (const THtXMLNode* fill = Part->NodebyName(u"a:tcStyle/a:fill/a:solidFill"))
    Cell.SetValue(u"background", Shape->NodeColor(fill, {}, false));
}

}  // namespace

String TableBorderText(TPPTXShape* Shape, const THtXMLNode* Line) {
  String text = u"solid ";
  if (const THtXMLNode* fill = Line->NodebyName(u"a:solidFill")) text += Shape->NodeColor(fill, {}, false);
  // The width is in EMU, 9525 to a pixel at 96 dpi, so w="19050" makes a border 2 pixels wide.
  // Without a:solidFill the text names no colour, and CSS then uses the text colour of the cell.
  const double w = HtStrToFloat(Line->GetAttribute(u"w"));
  return text + u" " + HtFloatToStr(w / 9525, 2) + u"px";
}

String TableToHtml(TPPTXShape* Shape, const THtXMLNode* Table, const THtXMLNode* Relations, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height) {
  TFastString out(4096);
  // 1. The table; unlike the bare numbers of older writers, the place carries its unit.
  out.Add(u"<table style=\"position: absolute; table-layout: fixed; border-collapse: collapse; left: ").Add(Left);
  out.Add(u"px; top: ").Add(Top).Add(u"px; width: ").Add(Width).Add(u"px; height:").Add(Height).Add(u"px;\">");
  // 2. The columns.
  if (const THtXMLNode* grid = Table->NodebyName(u"a:tblGrid"))
    for (int32_t i = 0; i < grid->Count(); ++i)
      if (NodeAt(grid, i)->Tag() == u"a:gridCol")
        out.Add(u"<col width=\"").Add(EmuToPx(EmuAttr(NodeAt(grid, i), u"w"))).Add(u"\"/>");
  // 3. Style and flags.
  const THtXMLNode* props = Table->NodebyName(u"a:tblPr");
  const THtXMLNode* style = TableStyle(Shape, props);
  const bool firstRow = Flag(props, u"firstRow"), lastRow = Flag(props, u"lastRow"), bandRow = Flag(props, u"bandRow");
  const bool firstCol = Flag(props, u"firstCol"), lastCol = Flag(props, u"lastCol"), bandCol = Flag(props, u"bandCol");
  // 4. and 5. Rows and cells.
  int32_t rowIndex = -1;
  // Both sets are shared by all cells and must be cleared at the start of each one, or a cell
  // would show its neighbour's fill and borders.
  TCSSStyleSet cellStyle, textStyle;
  for (int32_t r = 0; r < Table->Count(); ++r) {
    const THtXMLNode* row = NodeAt(Table, r);
    // The table's children also include a:tblPr and a:tblGrid, so rowIndex counts the rows apart
    // from the child index r.
    if (row->Tag() != u"a:tr") continue;
    ++rowIndex;
    const bool isLastRow = r == Table->Count() - 1;
    out.Add(u"<tr height=\"").Add(EmuToPx(EmuAttr(row, u"h"))).Add(u"\">");
    int32_t colIndex = 0;
    for (int32_t c = 0; c < row->Count(); ++c) {
      const THtXMLNode* cell = NodeAt(row, c);
      // A cell merged into another writes no td, since the rowspan or colspan of the cell it
      // belongs to already covers its place; an extra td would push the rest of the row to the
      // right.
      if (cell->Tag() != u"a:tc" || Flag(cell, u"vMerge") || Flag(cell, u"hMerge")) continue;
      const bool isLastCol = c == row->Count() - 1;
      cellStyle.Clear();
      textStyle.Clear();
      out.Add(u"<td ");
      if (const int32_t span = Span(cell, u"rowSpan")) out.Add(u"rowspan=\"").Add(span).Add(u"\" ");
      if (const int32_t span = Span(cell, u"gridSpan")) out.Add(u"colspan=\"").Add(span).Add(u"\" ");
      if (style) {
        // The whole-table part lays the ground, and then at most one further part is put over it.
        if (const THtXMLNode* whole = style->NodebyName(u"a:wholeTbl")) ApplyStylePart(Shape, whole, cellStyle, textStyle);
        // The first part that both applies and exists in the style is taken. Row 0 with firstRow
        // and bandRow set gets a:firstRow and no band; if the style has no a:firstRow, the search
        // goes on to the band.
        const auto part = [&]() -> const THtXMLNode* {
          const THtXMLNode* found = nullptr;
          if (rowIndex == 0 && firstRow && (found = style->NodebyName(u"a:firstRow"))) return found;
          if (isLastRow && lastRow && (found = style->NodebyName(u"a:lastRow"))) return found;
          // Row 1 takes a:band1H and row 2 a:band2H, so under a header in row 0 the banding starts
          // with the first band.
          if (bandRow && (found = style->NodebyName(rowIndex % 2 ? u"a:band1H" : u"a:band2H"))) return found;
          if (colIndex == 0 && firstCol && (found = style->NodebyName(u"a:firstCol"))) return found;
          if (isLastCol && lastCol && (found = style->NodebyName(u"a:lastCol"))) return found;
          if (bandCol && (found = style->NodebyName(colIndex % 2 ? u"a:band1V" : u"a:band2V"))) return found;
          return nullptr;
        }();
        if (part) ApplyStylePart(Shape, part, cellStyle, textStyle);
      }
      const THtXMLNode* tcPr = cell->NodebyName(u"a:tcPr");
      if (const THtXMLNode* fill = tcPr ? tcPr->NodebyName(u"a:solidFill") : nullptr)
        cellStyle.SetValue(u"background-color", Shape->NodeColor(fill, {}, false));
      // The cell's own lines use the same property names as the style parts, so setting them last
      // replaces the style's border on that side. The test of tcPr in the condition covers a cell
      // without properties.
      for (int32_t i = 0; tcPr && i < tcPr->Count(); ++i) {
        const THtXMLNode* line = NodeAt(tcPr, i);
        const String& tag = line->Tag();
        const std::u16string_view side = tag == u"a:lnL"   ? u"border-left"
                                         : tag == u"a:lnR" ? u"border-right"
                                         : tag == u"a:lnT" ? u"border-top"
                                         : tag == u"a:lnB" ? u"border-bottom"
                                                           : u"";
        if (!side.empty()) cellStyle.SetValue(side, TableBorderText(Shape, line));
      }
      // The CSS stands inside a double-quoted attribute and is therefore escaped.
      if (const String css = cellStyle.AsString(); !css.empty()) out.Add(u" style=\"").Add(HtEscapeHTML(css)).Add(u"\"");
      out.Add(u">");
      if (const THtXMLNode* body = cell->NodebyName(u"a:txBody")) {
        // Paragraph numbers start at 1 in each cell and count the a:p children alone. The writer
        // gets the address of textStyle, whose content lasts until the next cell clears it.
        int32_t number = 0;
        for (int32_t i = 0; i < body->Count(); ++i)
          if (NodeAt(body, i)->Tag() == u"a:p") Shape->ParagraphToHtml(out, NodeAt(body, i), Relations, ++number, &textStyle);
      }
      out.Add(u"</td>");
      ++colIndex;
    }
    out.Add(u"</tr>");
  }
  out.Add(u"</table>");
  return out.AsString();
}

}  // namespace vyk
