// TDOCXPNode: w:p, one paragraph of the main part, a header or footer, a table cell or
// a text box. It writes one block element (a "docpara" div, a heading h1 to h6, or a
// list item) with its direct formatting as the style attribute, then its children
// inside; a paragraph that ends a section writes the section's markup before itself
// and breaks the page after itself unless the next section is continuous.
//
// A numbered paragraph steps its numbering's counter and brings the document's list
// stack to its level, opening and closing ol and ul elements; once a numbering's open
// list was closed by other content, its paragraphs are blocks that write their label
// text. Runs of paragraphs with the same frame, or the same borders, share one box.
// Floating drawings anchored to the paragraph are written right after its opening tag
// (TDOCXDrawingNode::BodyHoist and StoryHoist).
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXNode.h"

namespace vyk {

// One tab stop of a paragraph.
struct TDocxTabEntry {
  String Kind;
  int32_t Position = 0;  // twips
  uint8_t Cleared = 0;
};

class TBaseElementStyle;
class TDOCXBrNode;
class TDOCXNumbering;
class TDOCXRNode;
struct TDOCXListStackItem;

class TDOCXPNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXPNode)

 public:
  TDOCXPNode() = default;

  // w:pPr/w:pStyle/@w:val; empty when absent.
  String GetStyleId() override;
  // Creates w:pPr and w:pStyle when absent.
  void SetStyleId(const String& Value) override;
  void AsHTML(TFastString& Out) override;
  // The children's text, then CR LF.
  void AsText(TFastString& Out) override;

  // "div", "h1" to "h6" for a heading style (by id or by name), or "li" when in a list
  // whose numbering was not interrupted.
  String HTMLTag();
  // No w:r at any depth, or the first one has no children.
  bool IsEmpty() const;
  // Runs of drawings anchored away from the text and nothing else: no line of their own.
  bool HoldsOnlyAnchoredDrawings() const;
  // The paragraph, or failing that its style, has w:pPr/w:numPr.
  bool IsNumbered();
  // w:ilvl of the numbering element; 0 when absent or no number.
  int32_t ListLevel();
  // The numbering of the paragraph's numbering id (an empty one for an id the part
  // does not define); none outside a document.
  TDOCXNumbering* Numbering();
  // The level paragraph properties of its level; none when the numbering has none.
  THtXMLNode* ListProps();
  // Numbered with a numbering id other than 0 at a level of 0 to 20 (the others are
  // plain blocks).
  bool InList();
  // Closes every list still open in Document, innermost first.
  static void CloseOpenLists(TDOCXDocument& Document, TFastString& Out);
  // w:pPr, created as the first child when absent.
  THtXMLNode* Props();
  // w:contextualSpacing of the paragraph, else of its style, and on.
  bool ContextualSpacing();
  // The on/off attribute Attribute (w:beforeAutospacing, w:afterAutospacing) of the
  // paragraph's w:spacing, else of the nearest style of its chain that has it; off
  // without one.
  bool AutoSpacing(std::u16string_view Attribute);
  // The size of the mark's run (or the style's run) in points; 10 without one.
  float MarkFontSizePt();
  // The texts of every run below the paragraph, concatenated.
  String RunsText();
  // The w:numPr that numbers the paragraph: its own, else its style's; none when it is
  // not numbered.
  THtXMLNode* NumberingElement();

  // --- tab stops (DOCXTabStops.cpp) ---
  // Fills FTabs from the indents and the stops of the paragraph and its style, and
  // writes the tab properties into Style: the whole cascade when the paragraph holds a
  // tab, else the stops collected (a cell's single decimal stop as "cell decimal").
  void ApplyTabStops(TCSSStyleSet& Style);
  // All four tab properties from the document defaults, the style chain, the list
  // level and the paragraph; false, writing nothing, without a tab or in a right to
  // left paragraph.
  bool WordTabCss(TCSSStyleSet& Style);
  // One entry into FTabs in position order; Clear marks the entry at Position cleared.
  void AddTabStop(const String& Kind, int32_t Position, bool Clear);
  // Pixels from the start indent to the Index-th (0-based) stop of the paragraph's own
  // stops; past them the stops go on every 48 pixels.
  int32_t TabOffset(int32_t Index);

  // --- list labels (DOCXListLabels.cpp) ---
  // The label span of a numbered list item, followed by its level's suffix as Word puts
  // it (a tab to the hanging indent, a blank or nothing); it switches the item's marker
  // off in Set and may add the label's tab properties. Empty when the span cannot show
  // the label (a centred level, right to left, a symbol font ...).
  String WideListLabel(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set);
  // The number of a numbered heading as a span; may add the label's tab properties to
  // Set. Empty when the level or the heading cannot show one.
  String HeadingLabel(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set);
  // The indents, alignment and direction of an empty right-to-left numbered paragraph.
  void RtlListIndent(TDOCXNumbering* Numbering, int32_t Level, TCSSStyleSet& Set);
  // w:bidi of the paragraph, else of the level, else of the style chain (the default
  // paragraph style's without a style), else of the document defaults; false without one.
  bool IsBidi(TDOCXNumbering* Numbering, int32_t Level);
  // A right-to-left paragraph (w:bidi) that is no list item: its alignment
  // and indents, its own or its style's, name its start and end. Its runs keep their
  // own directions.
  void MirrorBidiParagraph(TCSSStyleSet& Set);
  // The size of the label's font in points: the level's run, Set, the style chain's
  // runs, the document defaults; 10 when none reads above 0.
  float LabelFontSizePt(TDOCXNumbering* Numbering, int32_t Level, const TCSSStyleSet& Set);

  // The width in points the paragraph's table cell leaves for content: the cell's
  // w:tcW in points less its table's left and right cell margins. False outside a cell,
  // in a text box within a cell, and for a cell without a width in points.
  bool CellContentWidthPt(double& Width);
  // The text label of an empty numbered paragraph is wider than its cell leaves, so the
  // paragraph writes no &nbsp; and the cell stays one line high. Set is the
  // paragraph's own CSS.
  bool TextLabelOverflowsCell(const String& Label, const TCSSStyleSet& Set);

  // --- border and frame groups (DOCXParagraphGroups.cpp) ---
  // The paragraph's own box has a top, bottom or whole border, or its style gives one.
  bool HasBorder();
  // The declarations of the paragraph's border element; empty without one.
  String BorderCss();
  // Word draws a border w:space points from the text and outside the indents: the
  // paragraph's own CSS gets the paddings and the margins that put it there. In a group
  // the shared box holds the top and bottom spaces, which GroupBorderCss adds.
  void SpaceBorders(bool Grouped);
  String GroupBorderCss();
  // Other has a border element too, and both give the same top, bottom and whole border.
  bool SameBorders(THtNode* Other);
  // The CSS of a frame group's box: the sheet position of a header or footer frame,
  // else the general frame position. A header frame centred or right-aligned in its
  // band aligns the paragraph's text.
  String FrameStyle(const THtXMLNode* Frame);
  // The absolute position on the sheet of a frame of a header or footer that has a
  // vertical position; empty when the frame is placed the general way. AAlign is
  // "center", "right" or empty (DOCXFrameCss.cpp).
  String HeaderFooterFrameCss(const THtXMLNode* Frame, String& AAlign);
  // A frame of the body aligned to the foot of the margin (w:yAlign bottom), written
  // for paper, where the page's foot area holds it.
  bool FootFrame(const THtXMLNode* Frame);
  // Its box inside that area: its place across the sheet as a band frame's, its width
  // and height. Empty when it is no such frame (DOCXFrameCss.cpp).
  String FootFrameCss(const THtXMLNode* Frame, String& AAlign);

  // --- properties from imported HTML (DOCXImportParagraph.cpp) ---
  // Indents, spacing, shading and alignment from the laid-out box of Style's element:
  // block ancestors up to body add their start margin and padding, and lend their
  // background while the element has none.
  void ApplyImportedBox(TBaseElementStyle* Style);
  // w:ind start and end, w:spacing before and after, from pixels.
  void SetBox(float Start, float Before, float End, float After);
  // w:shd fill.
  void SetShading(uint32_t Color);
  // w:jc; thInherit and thXCenter write nothing.
  void SetAlignment(THAlign Alignment);
  void SetNumId(int32_t Value);
  void SetListLevel(int32_t Value);
  // A new run with empty run properties at the end.
  TDOCXRNode* AddSpan();
  // A new break at the end; a column break when ColumnBreak.
  TDOCXBrNode* AddLineBreak(bool ColumnBreak);

  // CSS of the mark's run properties; not written into the markup.
  TCSSStyleSet FMarkStyle;
  // The paragraph's own CSS, written as its style attribute.
  TCSSStyleSet FStyle;
  // The tab stops ApplyTabStops collected, cleared ones marked, in position order.
  std::vector<TDocxTabEntry> FTabs;

 private:
  // Advances the numbering, merges its level properties and brings the list stack to
  // this paragraph, opening and closing lists; answers whether the numbering was taken.
  bool TakeNumbering(TFastString& Out, bool Numbered);
  static void OpenList(TFastString& Out, TDOCXNumbering& Numbering, int32_t NumId, int32_t Level);
  static void CloseList(TFastString& Out, const TDOCXListStackItem& Item);
  // The label text of an interrupted numbering or of a bullet with a text; else empty.
  String TextLabel();

  // A contents entry for a TOC style (DOCXTocEntry.h).
  void AddTocEntry();

  // Every child of a w:tabs element (none: nothing) into FTabs.
  void AddTabStops(const THtNode* Tabs);
  // Sibling is a paragraph whose frame element is written the same.
  bool SameFrame(THtNode* Sibling);
};

// The numbering id of a paragraph, or of the nearest paragraph above any other node;
// 0 without one, when absent or not a number.
int32_t DocxNumId(THtNode* Node);
// The node has a direct w:pict or w:drawing child.
bool DocxRunHasPicture(const THtNode* Run);
// The frame element of a paragraph: its own w:pPr/w:framePr, else its style's; none
// without one.
THtXMLNode* DocxParagraphFramePr(THtNode* Node);
// The position and size of a frame's box as CSS.
String DocxFrameFallbackCss(const THtXMLNode* Frame, const TDOCXDocument* Document);

}  // namespace vyk
