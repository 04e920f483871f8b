// The HTML import's walk (TDOCXDocument::ImportHTML): the state one call keeps while it
// imports one element, the grid work object of a table, and the steps that the walk,
// the table grid (DOCXImportTable.cpp) and the pictures (DOCXImportDrawing.cpp) share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"

namespace vyk {

using platform::String;

class TDOCXDocument;
class THtXMLNode;
class TStyledHTMLNode;
class TBaseElementStyle;

// Grid columns of an imported table: index 0 to kDocxImportGridColumns - 1.
inline constexpr int32_t kDocxImportGridColumns = 32769;
// Elements nested deeper than this import as the text of the deepest open node.
inline constexpr int32_t kDocxMaxImportDepth = 200;

// Per imported table: the row spans still open in each grid column, the column span of
// the cell that opened each, the column widths, and where the next cell starts.
class THtmlImportData {
 public:
  std::array<int32_t, kDocxImportGridColumns> FRowsLeft{};
  std::array<int32_t, kDocxImportGridColumns> FMergeSpan{};
  std::array<float, kDocxImportGridColumns> FColWidths{};
  int32_t FCurrentCol = 0;
  int32_t FLastCol = 0;
  int32_t FColSpecIndex = 0;
};

// The state of one ImportHTML call.
struct TDocxImportCall {
  TDOCXDocument* Doc = nullptr;
  // The current node: where the element's children go.
  THtXMLNode* C = nullptr;
  TStyledHTMLNode* E = nullptr;
  // The w:numId list items get.
  int32_t N = 0;
  THtmlImportData* G = nullptr;
  // The grid of the table this call opened, and that table.
  std::unique_ptr<THtmlImportData> OwnGrid;
  THtXMLNode* Table = nullptr;
  // The cell this call opened.
  THtXMLNode* Cell = nullptr;
};

// The display of a styled element (a text element reads its parent's style); inline
// without a style.
TDisplayStyle DocxImportDisplay(const TStyledHTMLNode* E);
// The computed style an element's runs take: its own, else its parent's.
TBaseElementStyle* DocxImportStyle(const TStyledHTMLNode* E);
// A copy in which every character below U+0020 but backspace, tab, line feed and
// carriage return is a space.
String ImportCleanText(std::u16string_view Text);
// Some descendant (through inline ones) is a block or a table; text, img and svg aside.
bool HasBlockDescendant(const TStyledHTMLNode* E);
// Some descendant is block-level content (a block, table, row, cell or list item).
bool HasBlockContent(const TStyledHTMLNode* E);
// The nearest of Node and its ancestors tagged A or B; none when there is none.
THtXMLNode* DocxImportNearest(THtXMLNode* Node, std::u16string_view A, std::u16string_view B = {});
// A whole decimal number with an optional sign as its value; Default for any other text
// and for one past 32 bits.
int32_t DocxImportWholeNumber(std::u16string_view Text, int32_t Default);

// The sides of w:pBdr and w:tblBorders in the schema's order, each with its index in the
// computed style's sides (0 top, 1 right, 2 bottom, 3 left).
inline constexpr std::pair<std::u16string_view, int32_t> kDocxImportBorderSides[] = {
    {u"w:top", 0}, {u"w:left", 3}, {u"w:bottom", 2}, {u"w:right", 1}};
// Style draws a line on side Side: a style other than none, a width above 0.
bool ImportedBorderDrawn(TBaseElementStyle* Style, int32_t Side);
// Style's border of side Side as the child Tag of Parent: w:val, w:sz in eighths of a
// point from 2 to 96, w:space in points, w:color.
void SetImportedBorder(THtXMLNode* Parent, std::u16string_view Tag, TBaseElementStyle* Style, int32_t Side,
                       int64_t SpacePt);

// --- paragraphs the import left directly in tables and rows
// Node holds more than blank text (w:pPr and w:rPr aside).
bool HasNonBlankContent(const THtXMLNode* Node);
// The w:p children of Table and of its rows moved in front of Table in Parent, blank
// ones freed; answers how many were moved.
int32_t HoistTableParagraphs(THtXMLNode* Parent, THtXMLNode* Table);
// HoistTableParagraphs for every table below Root, depth first.
void HoistStrayTableParagraphs(THtXMLNode* Root);
// Empty paragraphs (w:pPr at most) that stand just before a table below Root, freed.
void DropEmptyParagraphsBeforeTables(THtXMLNode* Root);

// --- steps of the walk (DOCXImportHTML.cpp)
void EnsureImportParagraph(TDocxImportCall& S);
void EnsureImportRun(TDocxImportCall& S);
void StartImportParagraph(TDocxImportCall& S);

// --- the table grid (DOCXImportTable.cpp)
void ImportTableStep(TDocxImportCall& S);
void ImportRowStep(TDocxImportCall& S);
void ImportCellStep(TDocxImportCall& S);
void ImportColumnStep(TDocxImportCall& S);
// The closing steps of the table, cell and row the call opened.
void ImportClosingSteps(TDocxImportCall& S);

// --- pictures (DOCXImportDrawing.cpp)
// The img step; false when the element's import ends here.
bool ImportPictureStep(TDocxImportCall& S);
void ImportDrawingStep(TDocxImportCall& S);
// Whether a percentage width of E can be taken from the page or from a table cell: no
// ancestor up to html (table parts passed over) floats, is positioned, is not a block
// or inline box, or narrows it by a relative width.
bool PercentChainResolvable(TStyledHTMLNode* E);

}  // namespace vyk
