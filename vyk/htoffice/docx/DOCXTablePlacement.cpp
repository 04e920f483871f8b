// A table's width and horizontal place. A width the document gives is written as it is;
// otherwise only a grid wider than the page band of the table's story gets a width.
// Word before compatibility mode 15 moves an indented table left by its left cell
// margin, so that the text of its first column lines up with the paragraphs around it.
#include <cmath>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXTableNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

enum class TDocxStory { None, Body, HeaderFooter, Nested };

// The story of the nearest ancestor that names one; a cell or text box first is Nested.
TDocxStory StoryOf(const THtNode* Table) {
  // The walk starts at the parent, so a table in a cell of a body table is Nested although w:body
  // lies further up.
  for (const THtNode* node = Table->Parent(); node; node = node->Parent()) {
    const String& tag = node->Tag();
    if (tag == u"w:body") return TDocxStory::Body;
    if (tag == u"w:hdr" || tag == u"w:ftr") return TDocxStory::HeaderFooter;
    if (tag == u"w:tc" || tag == u"w:txbxContent") return TDocxStory::Nested;
  }
  // None gets neither a text band nor a grid width.
  return TDocxStory::None;
}

// Only these three words switch the element off; an empty or unknown value leaves it on.
bool BidiOff(const THtNode* Bidi) {
  const String val = platform::LowerCase(HtTrim(Bidi->GetAttribute(u"w:val")));
  return val == u"0" || val == u"false" || val == u"off";
}

bool LeftJc(const String& Val) { return Val.empty() || Val == u"left" || Val == u"start"; }

// The points of "width:<n>pt;" (or "<n>pt;") in pixels; 0 for any other text.
double PtWidthPx(std::u16string_view Text) {
  // "width:360pt;" gives 360 * 96 / 72 = 480. Percentages and "auto" give 0, which no caller can
  // mistake for a width beyond the band.
  if (Text.starts_with(u"width:")) Text.remove_prefix(6);
  if (!Text.ends_with(u"pt;")) return 0;
  return HtStrToFloat(Text.substr(0, Text.size() - 3)) * 96 / 72;
}

}  // namespace

int32_t DocxCompatibilityMode(TDOCXDocument* Document) {
  const THtXMLNode* settings = Document ? Document->SettingsXml.get() : nullptr;
  const THtXMLNode* compat = settings ? settings->NodebyName(u"w:compat") : nullptr;
  for (int32_t i = 0; compat && i < compat->Count(); ++i) {
    const THtNode* child = compat->GetNode(i);
    if (child->GetAttribute(u"w:name") != u"compatibilityMode") continue;
    const String val = child->GetAttribute(u"w:val");
    const int32_t mode = DocxWholeNumber(val);
    // A value that merely reads as 0, such as a word, falls back to the default; only the literal
    // "0" is taken as mode 0.
    return mode == 0 && val != u"0" ? kDocxDefaultCompatibilityMode : mode;
  }
  return kDocxDefaultCompatibilityMode;
}

String TDOCXTableNode::TableWidth() {
  const THtXMLNode* w = NodebyName(u"w:tblPr/w:tblW");
  const String value = w ? DocxWidthValue(w) : String();
  return value.empty() ? value : value + u";";
}

int32_t TDOCXTableNode::StoryPageWidthPx() {
  TDOCXDocument* doc = OwnerDocument();
  if (!doc) return 0;
  if (!doc->FCurrentSectPr && !doc->FSectPrList.empty()) {
    const THtXMLNode* size = doc->FSectPrList.front()->NodebyName(u"w:pgSz");
    // Twips to pixels, 15 to one, in whole numbers: 12240 gives 816, and 11906 gives 793 with the
    // fraction dropped.
    return size ? DocxWholeNumber(size->GetAttribute(u"w:w")) / 15 : 0;
  }
  return doc->PageWidthPx();
}

bool TDOCXTableNode::TextBand(float& ABand) {
  ABand = 0;
  TDOCXDocument* doc = OwnerDocument();
  const TDocxStory story = StoryOf(this);
  if (!doc || (story != TDocxStory::Body && story != TDocxStory::HeaderFooter)) return false;
  const int32_t page = story == TDocxStory::Body ? doc->PageWidthPx() : StoryPageWidthPx();
  // A page of 816 px with margins of 96 on both sides leaves 624. A result at or below 0 stays in
  // ABand, so callers must test the return value.
  ABand = float(page) - doc->FPageMarginLeft - doc->FPageMarginRight;
  return ABand > 0;
}

String TDOCXTableNode::StoryGridWidth() { return GridWidth(true); }

String TDOCXTableNode::BodyGridWidth() { return GridWidth(false); }

String TDOCXTableNode::GridWidth(bool Story) {
  TDOCXDocument* doc = OwnerDocument();
  // 1. the story
  if (!doc || StoryOf(this) != (Story ? TDocxStory::HeaderFooter : TDocxStory::Body)) return {};
  // 2. and 3.
  if (FindTableProp(u"w:tblPr/w:tblpPr") || FindTableProp(u"w:tblPr/w:bidiVisual")) return {};
  // An alignment that is not left but that AlignJc answers with 0 gets no width; centred and
  // right-aligned tables go on.
  if (const THtXMLNode* jc = FindTableProp(u"w:tblPr/w:jc"); jc && !LeftJc(jc->GetAttribute(u"w:val")) && AlignJc() == 0)
    return {};
  // 4. the grid's sum
  const THtXMLNode* grid = NodebyName(u"w:tblGrid");
  if (!grid) return {};
  // Summed in 64 bits and kept in twips until the end. A sum of 10000 is 666.67 px, which
  // overflows a band of 624 without an indent and comes out as 500pt.
  int64_t sum = 0;
  for (int32_t i = 0; i < grid->Count(); ++i) {
    const THtNode* column = grid->GetNode(i);
    if (column->Tag() == u"w:gridCol") sum += DocxTwips(column->GetAttribute(u"w:w"));
  }
  // 5. the band
  const double band =
      double(Story ? StoryPageWidthPx() : doc->PageWidthPx()) - doc->FPageMarginLeft - doc->FPageMarginRight;
  // 6. and 7. tolerance and indent
  const int32_t mode = DocxCompatibilityMode(doc);
  double tolerance = 1;
  // An indented table of an older mode may stick out further before it counts as too wide. With
  // the fallback margin of 7.2 px the tolerance is 1 + 21.6 = 22.6; a dxa left margin of 150 twips
  // is 10 px and makes it 31.
  if (FindTableProp(u"w:tblPr/w:tblInd") && mode < 15 && AlignJc() == 0) {
    double margin = 7.2;
    const THtXMLNode* left = FindTableProp(u"w:tblPr/w:tblCellMar/w:left");
    if (left && left->GetAttribute(u"w:type") == u"dxa")
      margin = std::max(DocxTwips(left->GetAttribute(u"w:w")), 0) / 15.0;
    tolerance = 1 + 3 * margin;
  }
  double indent = AlignJc() != 0 ? 0 : Indent();
  // Once the shift itself is known it goes into the indent, and the wide tolerance would count it
  // again. That tolerance stays only where CompatShift refuses the table, for example for an
  // indent in neither dxa nor pt.
  if (float shift = 0; CompatShift(shift)) {
    indent -= shift;
    tolerance = 1;
  }
  // 8. and 9.
  if (!(sum > 0 && band > 0 && double(sum) / 15 + indent > band + tolerance)) return {};
  // Asked last because it may walk every cell, while the tests above have already let most work be
  // skipped for grids that fit.
  if (!Story && !HasFixedColumnWidths()) return {};
  // 10.
  return u"width:" + DocxTwipsToPt(DocxDecimal(sum), 20, true) + u"pt;";
}

bool TDOCXTableNode::HasFixedColumnWidths() {
  if (const THtXMLNode* layout = FindTableProp(u"w:tblPr/w:tblLayout");
      layout && layout->GetAttribute(u"w:type") == u"fixed")
    return true;
  // One matching cell is enough and ends the walk. Cell widths of another type, or dxa widths of 0
  // or less, do not count.
  return DocxFindBelow(
             this,
             [](THtNode* Node) {
               if (Node->Tag() != u"w:tc") return false;
               const THtNode* w = Node->NodebyName(u"w:tcPr/w:tcW");
               return w && w->GetAttribute(u"w:type") == u"dxa" && DocxTwips(w->GetAttribute(u"w:w")) > 0;
             },
             DocxEntersTableRows) != nullptr;
}

float TDOCXTableNode::Indent() {
  const THtXMLNode* ind = FindTableProp(u"w:tblPr/w:tblInd");
  if (!ind) return 0;
  const String w = ind->GetAttribute(u"w:w");
  // The "pt" ending is tested before the type and rounds to whole pixels, halves to even: "18.4pt"
  // is 24.53 and gives 25. A dxa indent keeps its fraction: 720 gives 48, 100 gives 6.67. Any
  // other type counts as no indent.
  if (w.ends_with(u"pt"))
    return float(HtRoundHalfEven(HtStrToFloat(std::u16string_view(w).substr(0, w.size() - 2)) * 96 / 72));
  if (ind->GetAttribute(u"w:type") == u"dxa") return float(HtStrToFloat(w) * 96 / 1440);
  return 0;
}

bool TDOCXTableNode::CompatShift(float& AShift) {
  AShift = 0;
  // From here each test that fails leaves AShift at 0 and returns false. True means the rule
  // applies, even with a shift of 0, and GridWidth then narrows its tolerance.
  TDOCXDocument* doc = OwnerDocument();
  // 1. to 6.
  if (DocxCompatibilityMode(doc) >= 15) return false;
  const THtXMLNode* ind = FindTableProp(u"w:tblPr/w:tblInd");
  if (!ind || (ind->GetAttribute(u"w:type") != u"dxa" && !ind->GetAttribute(u"w:w").ends_with(u"pt"))) return false;
  if (FindTableProp(u"w:tblPr/w:tblpPr")) return false;
  // Unlike in GridWidth, an element that is switched off does not stand in the way here.
  if (const THtXMLNode* bidi = FindTableProp(u"w:tblPr/w:bidiVisual"); bidi && !BidiOff(bidi)) return false;
  if (const THtXMLNode* jc = FindTableProp(u"w:tblPr/w:jc"); jc && !LeftJc(jc->GetAttribute(u"w:val"))) return false;
  // Only the answer matters, not the width: it keeps nested and detached tables out.
  float band = 0;
  if (!TextBand(band)) return false;
  // 7. the left cell margin as the paragraphs read it
  float shift = DocxCellMarginPx(this, u"left");
  // 8. uniform margins
  const float t = CellMarginTop(), r = CellMarginRight(), b = CellMarginBottom();
  // Top, right and bottom agreeing can overrule the left margin. The order of the branches below
  // decides which value wins.
  if (t == r && t == b) {
    const THtXMLNode* left = FindTableProp(u"w:tblPr/w:tblCellMar/w:left");
    const bool leftDxa = left && left->GetAttribute(u"w:type") == u"dxa";
    // Deliberately empty: an explicit zero on the left keeps the shift read above. Without this
    // branch a common margin of 5 px would replace it.
    if (leftDxa && std::fabs(CellMarginLeft()) < 1e-4f) {
    } else if (std::fabs(t) >= 1e-4f) {
      // The common margin wins over a different left one: 5, 5, 5 with 10 on the left shifts by 5.
      shift = t;
    } else if (leftDxa) {
      // A left margin set alone, with the other three at zero, moves nothing.
      return false;
    }
  }
  // 9.
  AShift = std::max(shift, 0.0f);
  return true;
}

String TDOCXTableNode::JcMargin() {
  const int32_t align = AlignJc();
  if (align == 0) return {};
  // These auto margins stay for a table that fits its band, has no width in points or stands in no
  // band.
  String out = align == 1 ? u"margin-left:auto;margin-right:auto;" : u"margin-left:auto;";
  float band = 0;
  if (!TextBand(band)) return out;
  const String width = TableWidth();
  // The table's own width goes first. At most one of the two grid widths is non-empty, since each
  // demands a different story, so joining them yields a single declaration.
  const double x = !width.empty() ? PtWidthPx(width) : PtWidthPx(StoryGridWidth() + BodyGridWidth());
  if (x > band + 1) {
    // Auto margins cannot become negative, so a table wider than its band would start at the left
    // edge and hang out on the right. At 700 px in a band of 624 the excess is 76: centred it
    // moves left by 38, right-aligned by 76.
    const double excess = align == 1 ? (x - band) / 2 : x - band;
    out = u"margin-left:-" + HtFloatToStr(excess, 2) + u"px;";
  }
  return out;
}

}  // namespace vyk
