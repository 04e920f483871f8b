/*
 * Writes a w:tbl as an HTML table and holds the setters that build one. AsHTML drives the output:
 * it looks properties up through FindTableProp (the table first, then its style), writes the
 * opening tag with the table's own CSS, gathers the CSS its cells share, and then has the children
 * write themselves. That order matters, because the shared cell text or class, the edge borders
 * and the first and last row are left in fields before the first child is written. The reading
 * direction and the alignment are worked out once and cached, so a later change of those
 * properties is not seen.
 */
#include "vyk/htoffice/docx/DOCXTableNode.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXSchemaOrder.h"
#include "vyk/htoffice/docx/DOCXTableCellNode.h"
#include "vyk/htoffice/docx/DOCXTableRowNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXTableNode, TDOCXNode);

namespace {

// Callers pass 1e-12 for numbers parsed from text and 1e-4 for pixel margins, which have been
// through float arithmetic.
bool IsZero(double Value, double Tolerance) { return std::fabs(Value) < Tolerance; }

String Px(double Value) { return HtFloatToStr(Value, 2) + u"px"; }

// A margin element that sets a margin other than zero.
bool SetsNonZeroMargin(const THtNode* Margin) {
  // A nil margin counts as not set, whatever its w:w says.
  if (!Margin || Margin->GetAttribute(u"w:type") == u"nil") return false;
  const String w = Margin->GetAttribute(u"w:w");
  double value = 0;
  // Text that is not a plain number still counts as a margin when it holds a digit from 1 to 9:
  // "5pt" does, "0pt" does not.
  if (DocxStrictNumber(w, value)) return !IsZero(value, 1e-12);
  for (char16_t c : w)
    if (c >= u'1' && c <= u'9') return true;
  return false;
}

// Path ends just before the side's name. Left is also looked for as start and right as end; top
// and bottom have no second name, so the empty one is skipped.
bool MarginOverrideIn(const THtNode* Container, std::u16string_view Path, std::u16string_view Side) {
  const std::u16string_view other = Side == u"left" ? u"start" : Side == u"right" ? u"end" : u"";
  for (std::u16string_view name : {Side, other}) {
    if (name.empty()) continue;
    if (SetsNonZeroMargin(Container->NodebyName(String(Path) + String(name)))) return true;
  }
  return false;
}

// Nodes without a tag are not elements and are left out, so the result can be held against
// kDocxSharedCellClassChildren.
int32_t ChildElementCount(const THtNode* Node) {
  int32_t count = 0;
  for (int32_t i = 0; i < Node->Count(); ++i)
    if (!Node->GetNode(i)->Tag().empty()) ++count;
  return count;
}

// HtParseColor's answer for text it cannot read.
constexpr uint32_t kUnreadableColor = 1;

// Cell spacing past this many twips (11 inches) is taken as this.
constexpr int32_t kMaxCellSpacingTwips = 15840;

// A w:tblCellSpacing as twips: dxa (also with no type) or nil; false for pct and auto,
// which the format says to ignore, and without the element.
bool SpacingTwips(const THtNode* Spacing, int32_t& Twips) {
  // On false Twips keeps the value the caller put there. CellSpacingPx relies on this to let a row
  // inherit the table's spacing.
  if (!Spacing) return false;
  const String type = Spacing->GetAttribute(u"w:type");
  if (type == u"nil") {
    Twips = 0;
    return true;
  }
  if (!type.empty() && type != u"dxa") return false;
  // A negative spacing becomes 0, and 20000 becomes 15840.
  Twips = std::clamp(DocxTwips(Spacing->GetAttribute(u"w:w")), 0, kMaxCellSpacingTwips);
  return true;
}

// A shading's fill as a background colour, as cells and paragraphs take it: none for
// auto, none and white (the page's), nor for a colour that cannot be read.
String ShadingBackground(const THtNode* Shading) {
  if (!Shading || !Shading->HasAttribute(u"w:fill")) return {};
  const String fill = Shading->GetAttribute(u"w:fill");
  if (fill == u"auto" || fill == u"none" || fill == u"FFFFFF") return {};
  const uint32_t color = HtParseColor(fill);
  return color == kUnreadableColor ? String() : HtColorToHTML(color);
}

// ZeroCellPaddings walks this array in step with its own list of sides, so the order top, left,
// bottom, right must stay the same in both.
constexpr std::u16string_view kPaddingSides[] = {u"padding-top", u"padding-left", u"padding-bottom",
                                                 u"padding-right"};

// Sides in the order top, left (start), bottom, right (end).
constexpr std::u16string_view kBorderSides[] = {u"border-top", u"border-left", u"border-bottom", u"border-right"};

// The border of one side of a w:tblBorders (0 top, 1 left or start, 2 bottom, 3 right or
// end), or the inside border that side of a cell takes inside the table (insideH for
// top and bottom, insideV for left and right); none without.
const THtNode* TableBorder(const THtNode* Borders, int32_t Side, bool Inside) {
  if (!Borders) return nullptr;
  // The odd sides, 1 and 3, are left and right and take the vertical inside border; 0 and 2 take
  // the horizontal one.
  if (Inside) return Borders->NodebyName(Side % 2 ? u"w:insideV" : u"w:insideH");
  static constexpr std::u16string_view kNames[4][2] = {
      {u"w:top", u""}, {u"w:left", u"w:start"}, {u"w:bottom", u""}, {u"w:right", u"w:end"}};
  // The left or right name wins over start or end when an element has both.
  for (std::u16string_view name : kNames[Side])
    if (!name.empty())
      if (const THtNode* border = Borders->NodebyName(name)) return border;
  return nullptr;
}

// Four equal sides as the one shorthand, as the cells' own borders are written.
void CollapseBorderSides(TCSSStyleSet& S) {
  // Without a top border the four sides cannot all be equal and set, so the set stays as it is;
  // the same goes when one side differs from the top.
  const String top = S.GetValue(kBorderSides[0]);
  if (top.empty()) return;
  for (std::u16string_view side : kBorderSides)
    if (S.GetValue(side) != top) return;
  // The four entries are removed first, so that the set holds the border once, as the shorthand
  // alone.
  for (std::u16string_view side : kBorderSides) {
    int32_t index;
    if (S.Find(side, index)) S.Delete(index);
  }
  S.SetValue(u"border", top);
}

}  // namespace

// --- small conversions

bool DocxEntersTableRows(const THtNode* Node) {
  // Says which elements a search for rows and cells may go down into. A w:tc is not among them, so
  // a search can test a cell but does not reach the rows of a table nested in it.
  const String& tag = Node->Tag();
  return tag == u"w:tr" || tag == u"w:customXml" || tag == u"w:sdt" ||
         (tag == u"w:sdtContent" && Node->Parent() && Node->Parent()->Tag() == u"w:sdt");
}

void DocxSwapBorderSides(TCSSStyleSet& S) {
  // Both values are read before either is written. Equal sides, also two unset ones as after
  // CollapseBorderSides, need no change.
  const String left = S.GetValue(u"border-left");
  const String right = S.GetValue(u"border-right");
  if (left == right) return;
  S.SetValue(u"border-left", right);
  S.SetValue(u"border-right", left);
}

// The whole text must be a number: one sign at the very start, digits and at most one point.
// "-1.5", ".5" and "5." pass; "1e3", "12 " and "5px" fail. Value is 0 on failure.
bool DocxStrictNumber(std::u16string_view Text, double& Value) {
  Value = 0;
  bool digit = false;
  bool point = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if ((c == u'+' || c == u'-') && i == 0) {
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Turns away empty text, a lone sign and a lone point, which also makes reading Text[0] below
  // valid.
  if (!digit) return false;
  Value = HtStrToFloat(Text[0] == u'+' ? Text.substr(1) : Text);
  return true;
}

bool DocxCssLengthPx(std::u16string_view Text, double& Px) {
  Px = 0;
  const String text = HtTrim(Text);
  // The shortest length is one digit and a two-letter unit, as "0px"; a bare "0" has no unit and
  // is refused.
  if (text.size() < 3) return false;
  const std::u16string_view unit = std::u16string_view(text).substr(text.size() - 2);
  double value = 0;
  if (unit != u"px" && unit != u"pt") return false;
  if (!DocxStrictNumber(std::u16string_view(text).substr(0, text.size() - 2), value)) return false;
  // A point is 4/3 of a pixel at 96 pixels an inch: 9pt gives 12.
  Px = unit == u"px" ? value : value * 4 / 3;
  return true;
}

// Tells three cases apart: false when the property is absent, true with its pixels, and true with
// -1 when it is there but cannot be read, so callers must check the sign. The last declaration of
// a name wins. Names match exactly, so a "padding" shorthand does not answer for "padding-left".
bool DocxFindCssLength(std::u16string_view Declarations, std::u16string_view Name, double& Px) {
  Px = 0;
  bool found = false;
  size_t start = 0;
  // The bound takes in start equal to the size, the empty piece after a closing semicolon, which
  // has no colon and is passed over. The next start lies past the size and ends the loop.
  while (start <= Declarations.size()) {
    size_t end = Declarations.find(u';', start);
    if (end == std::u16string_view::npos) end = Declarations.size();
    const std::u16string_view decl = Declarations.substr(start, end - start);
    const size_t colon = decl.find(u':');
    if (colon != std::u16string_view::npos && HtTrim(decl.substr(0, colon)) == Name) {
      found = true;
      if (!DocxCssLengthPx(decl.substr(colon + 1), Px)) Px = -1;
    }
    start = end + 1;
  }
  return found;
}

// Empty when there is no document, no default table style or no cell margins in that style;
// DocxFindCssLength then finds nothing in it.
String DefaultCellPaddingCss(TDOCXDocument* Document) {
  const THtXMLNode* style = Document ? Document->FDefaultTableStyle : nullptr;
  const THtXMLNode* margins = style ? style->NodebyName(u"w:tblPr/w:tblCellMar") : nullptr;
  return margins ? TDOCXDocument::PaddingCSS(margins) : String();
}

// Tries the table's or its style's dxa margin (108 twips give 7.2 pixels), then the default table
// style's padding, then settles for 1 pixel. A margin of another type is passed over like a
// missing one.
float DocxCellMarginPx(TDOCXTableNode* Table, std::u16string_view Side) {
  const THtXMLNode* margin = Table->FindTableProp(u"w:tblPr/w:tblCellMar/w:" + String(Side));
  if (margin && margin->GetAttribute(u"w:type") == u"dxa")
    return float(HtStrToFloat(margin->GetAttribute(u"w:w")) * 96 / 1440);
  double px = 0;
  if (DocxFindCssLength(DefaultCellPaddingCss(Table->OwnerDocument()), u"padding-" + String(Side), px) && px >= 0)
    return float(px);
  return 1;
}

// --- the table's properties

String TDOCXTableNode::GetStyleId() {
  const THtXMLNode* style = NodebyName(u"w:tblPr/w:tblStyle");
  return style ? style->GetAttribute(u"w:val") : String();
}

void TDOCXTableNode::SetStyleId(const String& Value) {
  DocxOrderedChild(FirstChildOrNew(u"w:tblPr"), u"w:tblStyle")->SetAttr(u"w:val", Value);
}

// The first place that has the whole path wins: the table, its style, then the style that one is
// based on. A found element is not merged with those behind it, so asking for w:tblBorders hides
// all the style's borders once the table has the element, while a path down to one margin side is
// resolved for that side alone.
THtXMLNode* TDOCXTableNode::FindTableProp(std::u16string_view Path) {
  if (THtXMLNode* own = NodebyName(Path)) return own;
  TDOCXDocument* doc = OwnerDocument();
  const String id = GetStyleId();
  THtXMLNode* style = doc && !id.empty() ? doc->StyleById(id) : nullptr;
  if (!style) return nullptr;
  if (THtXMLNode* fromStyle = style->NodebyName(Path)) return fromStyle;
  const THtXMLNode* basedOn = style->NodebyName(u"w:basedOn");
  THtXMLNode* base = basedOn ? doc->StyleById(basedOn->GetAttribute(u"w:val")) : nullptr;
  return base ? base->NodebyName(Path) : nullptr;
}

bool TDOCXTableNode::BidiVisual() {
  // 0 means not worked out yet, 1 off and 2 on.
  if (FBidiVisualState == 0) {
    const THtXMLNode* bidi = FindTableProp(u"w:tblPr/w:bidiVisual");
    bool on = false;
    if (bidi) {
      const String val = platform::LowerCase(HtTrim(bidi->GetAttribute(u"w:val")));
      // An element without w:val switches the property on; just these three words switch it off.
      on = val != u"0" && val != u"false" && val != u"off";
    }
    FBidiVisualState = on ? 2 : 1;
  }
  return FBidiVisualState == 2;
}

// 0 is no alignment, 1 centre and 2 right or end. The field keeps the answer plus one, so that its
// 0 can mean not worked out yet.
int32_t TDOCXTableNode::AlignJc() {
  if (FAlignState == 0) {
    int32_t align = 0;
    // A floating table is placed by its w:tblpPr, so its w:jc is not looked at.
    if (!FindTableProp(u"w:tblPr/w:tblpPr")) {
      const THtXMLNode* jc = FindTableProp(u"w:tblPr/w:jc");
      const String val = jc ? jc->GetAttribute(u"w:val") : String();
      if (val == u"center")
        align = 1;
      else if (val == u"right" || val == u"end")
        align = 2;
    }
    FAlignState = uint8_t(align + 1);
  }
  return FAlignState - 1;
}

bool TDOCXTableNode::UseHBand() const {
  const THtXMLNode* look = NodebyName(u"w:tblPr/w:tblLook");
  // Bands are on unless w:noHBand is exactly "1"; a table without w:tblLook has them too.
  return !look || look->GetAttribute(u"w:noHBand") != u"1";
}

bool TDOCXTableNode::UseVBand() const {
  const THtXMLNode* look = NodebyName(u"w:tblPr/w:tblLook");
  return !look || look->GetAttribute(u"w:noVBand") != u"1";
}

THtXMLNode* TDOCXTableNode::GridColumn(int32_t N) const {
  const THtXMLNode* grid = NodebyName(u"w:tblGrid");
  if (!grid || N < 0) return nullptr;
  for (int32_t i = 0; i < grid->Count(); ++i) {
    THtXMLNode* child = grid->GetNode(i);
    // N counts down on w:gridCol elements only, since the tag is tested first, so other children
    // of the grid do not shift the numbering. An N past the last column ends in null.
    if (child->Tag() == u"w:gridCol" && N-- == 0) return child;
  }
  return nullptr;
}

int32_t TDOCXTableNode::GridColumnCount() const {
  const THtXMLNode* grid = NodebyName(u"w:tblGrid");
  return grid ? grid->Countof(u"w:gridCol") : 0;
}

// Twips to pixels at 96 an inch. The answer 0 covers a margin of zero as well as a missing one or
// one of another type; CellMarginIsZero tells them apart.
float TDOCXTableNode::CellMargin(std::u16string_view Side) {
  const THtXMLNode* margin = FindTableProp(u"w:tblPr/w:tblCellMar/w:" + String(Side));
  if (!margin || margin->GetAttribute(u"w:type") != u"dxa") return 0;
  return float(HtStrToFloat(margin->GetAttribute(u"w:w")) * 96 / 1440);
}

float TDOCXTableNode::CellMarginTop() { return CellMargin(u"top"); }
float TDOCXTableNode::CellMarginLeft() { return CellMargin(u"left"); }
float TDOCXTableNode::CellMarginRight() { return CellMargin(u"right"); }
float TDOCXTableNode::CellMarginBottom() { return CellMargin(u"bottom"); }

// True only for a zero that is really written as a dxa number; an absent margin or unreadable text
// is not zero here.
bool TDOCXTableNode::CellMarginIsZero(std::u16string_view Side) {
  const THtXMLNode* margin = FindTableProp(u"w:tblPr/w:tblCellMar/w:" + String(Side));
  double value = 0;
  return margin && margin->GetAttribute(u"w:type") == u"dxa" &&
         DocxStrictNumber(margin->GetAttribute(u"w:w"), value) && IsZero(value, 1e-12);
}

// Whether a row or cell of this table sets its own margin other than zero on that side. Cells of
// nested tables do not count, as DocxEntersTableRows keeps the search out of cells.
bool TDOCXTableNode::HasCellMarginOverride(std::u16string_view Side) {
  return DocxFindBelow(
             this,
             [Side](THtNode* Node) {
               if (Node->Tag() == u"w:tc") return MarginOverrideIn(Node, u"w:tcPr/w:tcMar/w:", Side);
               if (Node->Tag() == u"w:tr") return MarginOverrideIn(Node, u"w:tblPrEx/w:tblCellMar/w:", Side);
               return false;
             },
             DocxEntersTableRows) != nullptr;
}

// Adds an explicit 0px for each side whose margin is set to zero, which the padding code in AsHTML
// leaves out, so that a padding from elsewhere does not show there.
void TDOCXTableNode::ZeroCellPaddings(TCSSStyleSet& S) {
  constexpr std::u16string_view sides[] = {u"top", u"left", u"bottom", u"right"};
  const String defaults = DefaultCellPaddingCss(OwnerDocument());
  // Asked anew for each side, as a 0px written for an earlier side counts as a padding too.
  const auto hasPadding = [&S] {
    for (const TCSSStyleSetRec& entry : S.Items)
      if (entry.Name.starts_with(u"padding") && !HtTrim(entry.Value).empty()) return true;
    return false;
  };
  for (size_t i = 0; i < std::size(sides); ++i) {
    if (!CellMarginIsZero(sides[i])) continue;
    double px = 0;
    // With a default padding of zero on this side and no padding in the set there is nothing to
    // cancel.
    if (DocxFindCssLength(defaults, kPaddingSides[i], px) && IsZero(px, 1e-12) && !hasPadding()) continue;
    // One row or cell with its own margin on this side is enough to keep the zero out of the
    // shared text.
    if (!HasCellMarginOverride(sides[i])) S.SetValue(kPaddingSides[i], u"0px");
  }
}

// Takes the paddings out of a set that is about to become a class when they differ from the
// default table style's, and returns them as inline CSS. An empty result means S is unchanged.
String TDOCXTableNode::SplitCellPadding(TCSSStyleSet& S) {
  // A table this small gets its shared text inline as a whole, so there is nothing to take apart.
  if (ChildElementCount(this) < kDocxSharedCellClassChildren) return {};
  const String defaults = DefaultCellPaddingCss(OwnerDocument());
  // A side the default style does not set never differs. A value that cannot be read does, and so
  // does one 0.1 pixel or more away: 9.6px against 7.2px differs, 7.25px does not.
  const auto differs = [&defaults](std::u16string_view Name, const String& Value) {
    double fallback = 0;
    if (!DocxFindCssLength(defaults, Name, fallback)) return false;
    double px = 0;
    return !DocxCssLengthPx(Value, px) || std::fabs(px - fallback) >= 0.1;
  };
  bool different = false;
  for (const TCSSStyleSetRec& entry : S.Items) {
    if (HtTrim(entry.Value).empty()) continue;
    if (entry.Name == u"padding") {
      // The shorthand stands for all four sides, so it is held against each default.
      for (std::u16string_view side : kPaddingSides) different = different || differs(side, entry.Value);
    } else if (entry.Name.starts_with(u"padding-")) {
      different = different || differs(entry.Name, entry.Value);
    }
  }
  if (!different) return {};
  String out;
  TCSSStyleSet rest;
  // Once one side differs all the paddings move out together, the matching ones too; blank entries
  // stay behind with the rest.
  for (const TCSSStyleSetRec& entry : S.Items) {
    if (!HtTrim(entry.Value).empty() && entry.Name.starts_with(u"padding"))
      out += entry.Name + u":" + entry.Value + u";";
    else
      rest.Items.push_back(entry);
  }
  S.Items = std::move(rest.Items);
  return out;
}

// The spacing all the direct rows agree on, else the table's. Twips times 2/15 is pixels (96/1440)
// doubled. With 15 on the table, rows of 30 and 30 give 4 pixels; rows of 30 and 45 disagree, and
// the table's 15 gives 2.
float TDOCXTableNode::CellSpacingPx() {
  int32_t table = 0;
  SpacingTwips(FindTableProp(u"w:tblPr/w:tblCellSpacing"), table);
  // -1 means no row seen yet, as a spacing is never negative.
  int32_t rows = -1;
  bool agree = true;
  for (int32_t i = 0; i < Count() && agree; ++i) {
    const THtNode* row = GetNode(i);
    if (row->Tag() != u"w:tr") continue;
    // Starts from the table's value, which stays when neither the row's w:trPr nor its w:tblPrEx
    // gives a usable one.
    int32_t own = table;
    if (!SpacingTwips(row->NodebyName(u"w:trPr/w:tblCellSpacing"), own))
      SpacingTwips(row->NodebyName(u"w:tblPrEx/w:tblCellSpacing"), own);
    if (rows >= 0 && own != rows) agree = false;
    rows = own;
  }
  // Word's spacing between two cells, and between a cell and the table's edge, is twice
  // the value: its HTML import halves a cellspacing attribute into it.
  return float(rows >= 0 && agree ? rows : table) * 2 / 15;
}

int32_t TDOCXTableNode::HeaderRowCount() {
  int32_t headers = 0;
  // The first row that is not a header row; finding it ends the loop.
  const THtNode* next = nullptr;
  for (int32_t i = 0; i < Count() && !next; ++i) {
    const THtNode* child = GetNode(i);
    if (child->Tag() != u"w:tr") {
      // Rows inside a content control end the header rows a page repeats.
      if (DocxEntersTableRows(child)) break;
      continue;
    }
    const THtNode* header = child->NodebyName(u"w:trPr/w:tblHeader");
    if (header && !DocxIsOff(header->GetAttribute(u"w:val")))
      ++headers;
    else
      next = child;
  }
  // next is null when each row is a header row and also when a content control ended the loop.
  // Either way the table gets no header group, so a group, when there is one, has a row below it.
  if (headers == 0 || !next) return 0;
  // A row group ends the row spans in it: a merge running on from the header keeps the
  // rows together instead.
  for (int32_t i = 0; i < next->Count(); ++i)
    if (next->GetNode(i)->Tag() == u"w:tc" && DocxCellVMerged(next->GetNode(i))) return 0;
  return headers;
}

// --- the table element

void TDOCXTableNode::AsHTML(TFastString& Out) {
  // Collects the CSS each cell shares while the opening tag is being written; it is turned into
  // FCellStyle or FCellClass before the children run.
  TDOCXDocument* doc = OwnerDocument();
  TCSSStyleSet cells;
  // An HTML list cannot run into a table: lists open before it close first.
  if (doc) TDOCXPNode::CloseOpenLists(*doc, Out);
  // 1. and 2.
  const int32_t id = doc ? doc->NextId() : 1;
  const THtXMLNode* floating = FindTableProp(u"w:tblPr/w:tblpPr");
  Out.Add(u"<table id=\"_t").Add(id).AddChar(u'"');
  const String styleId = GetStyleId();
  if (!styleId.empty() && doc)
    Out.Add(u" class=\"")
        .Add(HtEscapeHTML(doc->FStyleIndexer->ResolveAlias(u"s_" + DocxStyleIdToClass(styleId))))
        .AddChar(u'"');
  // Cell spacing draws the cells apart, each in a frame of its own (the table's inside
  // borders) inside the table's outside borders, with the table's shading between them.
  const float spacing = CellSpacingPx();
  if (spacing > 0)
    Out.Add(u" style=\"border-collapse: separate;border-spacing:").Add(Px(spacing)).AddChar(u';');
  else
    Out.Add(u" style=\"border-collapse: collapse;");
  if (BidiVisual()) Out.Add(u"direction:rtl;");
  // 3. width
  const String width = TableWidth();
  if (!width.empty())
    Out.Add(u"width:").Add(HtEscapeHTML(width));
  else
    Out.Add(StoryGridWidth()).Add(BodyGridWidth());
  // 4. float
  if (floating) {
    // 180 twips become 12px.
    const auto twipsPx = [](const String& Text) { return Px(HtStrToFloat(Text) * 96 / 1440); };
    if (floating->GetAttribute(u"w:tblpXSpec") == u"right") {
      Out.Add(u"float:right;clear:both;");
      const String left = floating->GetAttribute(u"w:leftFromText");
      if (!left.empty()) Out.Add(u"margin-left:").Add(twipsPx(left)).AddChar(u';');
    } else {
      const String right = floating->GetAttribute(u"w:rightFromText");
      if (!right.empty()) Out.Add(u"margin-right:").Add(twipsPx(right)).AddChar(u';');
    }
  }
  // 5. and 6. indent or alignment
  float indent = Indent();
  if (float shift = 0; CompatShift(shift)) {
    indent -= shift;
    // Two nearly equal floats can leave a tiny remainder, which would otherwise be written as a
    // margin of no size.
    if (std::fabs(indent) < 0.01f) indent = 0;
  }
  const String jc = JcMargin();
  if (!jc.empty())
    Out.Add(jc);
  else if (indent != 0)
    Out.Add(u"margin-left:").Add(Px(indent)).AddChar(u';');
  // The table's own shading is its background, behind the cells without their own (a
  // table style's comes with its class).
  if (const String background = ShadingBackground(NodebyName(u"w:tblPr/w:shd")); !background.empty())
    Out.Add(u"background-color:").Add(background).AddChar(u';');
  // One element, the table's or a style's, serves for the outside frame, the inside borders and
  // the edges below; it may be null.
  const THtXMLNode* borders = FindTableProp(u"w:tblPr/w:tblBorders");
  // Only spaced cells leave the outside frame to the table element. With collapsed borders the
  // cells on the edges draw it, through EdgeBorders.
  if (spacing > 0 && borders) {
    TCSSStyleSet outside;
    ParseBorders(borders, outside);
    if (BidiVisual()) DocxSwapBorderSides(outside);
    Out.Add(HtEscapeHTML(outside.AsString()));
  }
  // 7.
  Out.Add(u"\">");
  // 8. what every cell shares
  if (spacing > 0 && borders) {
    // Spaced cells do not share a line, so each inside border goes on both sides that face each
    // other.
    const std::pair<std::u16string_view, std::u16string_view> inside[] = {
        {u"w:insideH", u"border-top"}, {u"w:insideH", u"border-bottom"},
        {u"w:insideV", u"border-left"}, {u"w:insideV", u"border-right"}};
    for (const auto& [tag, property] : inside)
      if (const THtNode* border = borders->NodebyName(tag)) cells.SetValue(property, BorderValue(border));
  } else if (borders) {
    // Collapsed borders as Word draws them: the inside borders between the cells, the
    // outside ones on the table's edges only (EdgeBorders), never the other way round.
    for (int32_t side = 0; side < 4; ++side)
      if (const THtNode* inside = TableBorder(borders, side, true))
        cells.SetValue(kBorderSides[side], BorderValue(inside));
    CollapseBorderSides(cells);
  }
  FSeparateCells = spacing > 0;
  // Three outcomes for a side: the outside border; "none" when the table has only an inside border
  // there, so that an edge cell cancels the one from the shared text; and empty, which EdgeBorders
  // leaves alone.
  for (int32_t side = 0; side < 4; ++side) {
    const THtNode* outside = FSeparateCells ? nullptr : TableBorder(borders, side, false);
    FEdgeBorders[side] = outside                                                ? BorderValue(outside)
                         : !FSeparateCells && TableBorder(borders, side, true) ? String(u"none")
                                                                               : String();
  }
  // The test below answers false for each node, so the walk goes on to the end: the first row is
  // kept and the last one overwritten each time. Rows in content controls are found too, but no
  // row is entered. The reset keeps rows of an earlier call from staying.
  FFirstRow = FLastRow = nullptr;
  DocxFindBelow(
      this,
      [this](THtNode* Node) {
        if (Node->Tag() == u"w:tr") {
          if (!FFirstRow) FFirstRow = Node;
          FLastRow = Node;
        }
        return false;
      },
      [](const THtNode* Node) { return Node->Tag() != u"w:tr" && DocxEntersTableRows(Node); });
  if (BidiVisual()) {
    DocxSwapBorderSides(cells);
    // CSS direction is inherited, so the rtl written on the table would otherwise also turn the
    // text in its cells.
    cells.SetValue(u"direction", u"ltr");
  }
  const float t = CellMarginTop(), l = CellMarginLeft(), r = CellMarginRight(), b = CellMarginBottom();
  // Margins of 0, 7.2, 7.2 and 0 write only padding-left and padding-right; four times 7.2 write
  // one padding.
  if (t == l && t == r && t == b) {
    if (!IsZero(t, 1e-4)) cells.SetValue(u"padding", Px(t));
  } else {
    const std::pair<std::u16string_view, float> sides[] = {
        {u"padding-top", t}, {u"padding-left", l}, {u"padding-right", r}, {u"padding-bottom", b}};
    for (const auto& [name, value] : sides)
      if (!IsZero(value, 1e-4)) cells.SetValue(name, Px(value));
  }
  // Must come after the paddings above, since it looks at whether the set already holds one.
  ZeroCellPaddings(cells);
  // 9. columns
  const THtXMLNode* grid = NodebyName(u"w:tblGrid");
  for (int32_t i = 0; grid && i < grid->Count(); ++i) {
    const THtXMLNode* column = grid->GetNode(i);
    if (column->Tag() != u"w:gridCol") continue;
    if (!column->HasAttribute(u"w:w")) {
      // A column without a width still needs its element, or the widths after it would move one
      // column to the left.
      Out.Add(u"<col/>");
      continue;
    }
    // Whole pixels: 2000 twips are 133.33 and give 133.
    const double px = HtRoundHalfEven(DocxWholeNumber(column->GetAttribute(u"w:w")) * 96.0 / 1440);
    Out.Add(u"<col width=\"").Add(HtFloatToStr(px, 0)).Add(u"\"/>");
  }
  // 10. sharing
  const String split = SplitCellPadding(cells);
  if (const String declarations = cells.AsString(); !declarations.empty()) {
    if (ChildElementCount(this) < kDocxSharedCellClassChildren)
      FCellStyle = declarations;
    else if (doc)
      FCellClass = doc->FStyleIndexer->AddStyle(declarations, String());
  }
  // Paddings taken out of the class stay inline, also when nothing else is shared.
  if (!split.empty()) FCellStyle = split;
  // 11. and 12. The leading header rows are the table's header group, which the pager
  // repeats at the top of each page the table runs onto.
  const int32_t headers = HeaderRowCount();
  int32_t rows = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // Children that are not document nodes, or have no tag, write nothing into the table.
    auto* child = dynamic_cast<TDOCXNode*>(GetNode(i));
    if (!child || child->Tag().empty()) continue;
    // Only direct rows are counted. HeaderRowCount has made sure that the first ones are the
    // header rows, so the group opens at the first and closes right after the last of them.
    const bool row = child->Tag() == u"w:tr";
    if (row && headers > 0 && rows == 0) Out.Add(u"<thead>");
    child->AsHTML(Out);
    if (row && headers > 0 && ++rows == headers) Out.Add(u"</thead><tbody>");
  }
  if (headers > 0) Out.Add(u"</tbody>");
  Out.Add(u"</table>");
}

void TDOCXTableNode::EdgeBorders(const THtNode* Row, bool Top, bool Left, bool Bottom, bool Right,
                                 TCSSStyleSet& Set) {
  // With spaced cells the table element draws the outside frame, so a cell gets nothing here.
  if (FSeparateCells) return;
  // The order must match kBorderSides and FEdgeBorders, as one index runs through all three.
  const bool edge[4] = {Top, Left, Bottom, Right};
  for (int32_t side = 0; side < 4; ++side)
    if (edge[side] && !FEdgeBorders[side].empty()) Set.SetValue(kBorderSides[side], FEdgeBorders[side]);
  // A row's exceptions stand over the table's borders, side by side.
  const THtNode* exceptions = Row ? Row->NodebyName(u"w:tblPrEx/w:tblBorders") : nullptr;
  // On the table's edge a side takes the exceptions' outside border, elsewhere their inside one: a
  // cell with only Left set takes w:left, and insideH or insideV on its other sides. Written last,
  // these replace the table's.
  for (int32_t side = 0; exceptions && side < 4; ++side)
    if (const THtNode* border = TableBorder(exceptions, side, !edge[side]))
      Set.SetValue(kBorderSides[side], BorderValue(border));
}

// --- building tables

void TDOCXTableNode::AddColumn(float ColWidth) {
  THtXMLNode* column = DocxOrderedChild(this, u"w:tblGrid")->Add(u"w:gridCol");
  // A width of 0 leaves w:w out, which AsHTML writes as a plain col; 96 pixels become 1440 twips.
  if (ColWidth != 0) column->SetAttr(u"w:w", DocxDecimal(HtRound(double(ColWidth) * 1440 / 96)));
}

void TDOCXTableNode::SetShading(uint32_t Color) { SetDocxShading(DocxOrderedChild(FirstChildOrNew(u"w:tblPr"), u"w:shd"), Color); }

TDOCXTableRowNode* TDOCXTableNode::AddRow() { return dynamic_cast<TDOCXTableRowNode*>(Add(u"w:tr")); }

void TDOCXTableNode::SetWidth(const String& Width) {
  THtXMLNode* w = DocxOrderedChild(FirstChildOrNew(u"w:tblPr"), u"w:tblW");
  if (Width.ends_with(u"%")) {
    // Percentages are stored in fiftieths of a percent: "50%" becomes 2500.
    w->SetAttr(u"w:w", DocxDecimal(int64_t(DocxWholeNumber(std::u16string_view(Width).substr(0, Width.size() - 1))) * 50));
    w->SetAttr(u"w:type", u"pct");
  } else if (Width == u"auto") {
    w->SetAttr(u"w:w", u"0");
    w->SetAttr(u"w:type", u"auto");
  } else {
    TMeasure m;
    m.Parse(Width);
    // A point is 20 twips, and a value in another unit is taken as pixels of 15 twips: "72pt"
    // gives 1440 and "100px" 1500.
    const double twips = m.FMUnit == muPt ? double(m.FValue) * 20 : double(m.FValue) * 1440 / 96;
    w->SetAttr(u"w:w", DocxDecimal(int64_t(HtRound(twips))));
    w->SetAttr(u"w:type", u"dxa");
  }
}

}  // namespace vyk
