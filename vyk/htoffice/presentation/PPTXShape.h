// TPPTXShape: a DrawingML shape of a presentation part (slide, layout, master). Missing
// properties come from the placeholder it inherits from, along the layout and master
// chain; colours and pictures resolve through its owner part.
#pragma once

#include <cstdint>

#include "vyk/htoffice/drawing/Bullets.h"
#include "vyk/htoffice/presentation/MSOShape.h"

namespace vyk {

class TPPTXSlide;
struct TCSSStyleSet;

// The level properties (a:lvl1pPr .. a:lvl9pPr) a paragraph inherits from, nearest
// first; the nodes belong to the parsed parts.
struct TLevelStyleChain {
  static constexpr int32_t kMaxEntries = 6;
  int32_t Count = 0;
  const THtXMLNode* Entries[kMaxEntries] = {};
  // Keeps Node when it is there and there is room.
  void Add(const THtXMLNode* Node);
  void Clear() { Count = 0; }
};

class TPPTXShape : public TMSOShape {
 public:
  // A placeholder chain longer than this (slide, layout, master, with room for odd
  // packages) is a loop and ends the lookup.
  static constexpr int32_t kMaxInheritDepth = 16;

  explicit TPPTXShape(TPPTXSlide* AOwner) : Owner(AOwner) {}

  // The part the shape belongs to; not owned.
  TPPTXSlide* Owner;
  // The p:ph type and idx, empty when absent.
  String PlaceholderType;
  String PlaceholderIndex;
  // The numbers of the shape's numbered lists, counted once.
  TAutoNumberCache NumberCache;

  String Prefix() const override;
  // The run HTML of a symbol-font run: its private-use characters in that font.
  bool SymbolText(const THtXMLNode* Symbol, const String& Text, String& Out) const override;
  // A "slidenum" field gets the slide number of the slide the document is writing.
  void FieldText(const THtXMLNode* Field, String& Run) const override;
  bool IsHidden() const override;
  // Every paragraph through RenderParagraph; the paragraph number is not used.
  void ParagraphToHtml(TFastString& Out, const THtXMLNode* Paragraph, const THtXMLNode* Relations, int32_t Number,
                       const TCSSStyleSet* Override) override;
  // One a:p as a div with its level's spacing, indents, tab stops and sizes, its bullet
  // and its runs (DrawingParagraph.cpp). Base is a table cell's style.
  String RenderParagraph(const THtXMLNode* Paragraph, const THtXMLNode* Relations, const TCSSStyleSet* Base);
  // The filler that keeps the height of an empty line ended by the a:br at Index.
  String BlankLineSpan(const THtXMLNode* Paragraph, int32_t Index, const THtXMLNode* Relations,
                       const TCSSStyleSet* Base, const TCSSStyleSet& Runs);
  String PictureToHtml(const THtXMLNode* Blip, const THtXMLNode* Context, int32_t Width, int32_t Height,
                       const String& Style) override;
  bool PictureSizePx(const THtXMLNode* Blip, const THtXMLNode* Context, float& Width, float& Height) override;
  // The equation of an a14:m child of Paragraph as inline HTML, its texts styled from
  // Base (a table cell's style, or none), the text body's level 1 defaults and Runs;
  // ReportedSize gets the font-size of its first text (OfficeMath.cpp).
  String MathHTML(const THtXMLNode* Math, const THtXMLNode* Paragraph, const TCSSStyleSet* Base,
                  const TCSSStyleSet& Runs, String& ReportedSize);
  String NodeColor(const THtXMLNode* ColorNode, const String& PlaceholderColor, bool SvgForm) override;
  TOODocument* Document() const override;
  // The own node at Path, else the inherited shape's, and so on; Context becomes the
  // relationships of the part whose shape gave the node (of the last one tried when
  // none did), so that its pictures resolve against that part.
  THtXMLNode* NodebyName(std::u16string_view Path, const THtXMLNode*& Context) const override;
  using TMSOShape::NodebyName;
  // The run style a placeholder's text starts from: the presentation's, the part
  // chain's and the master's text styles, the inherited list styles, the font
  // reference's colour (PPTXGroup.cpp).
  void DefaultRunStyle(TCSSStyleSet& Style) override;
  // The drawing part of a diagram whose data model is RelationshipId among Relations:
  // the target of the drawing relationship the data model names; empty for none.
  String DiagramDrawingTarget(const String& RelationshipId, const THtXMLNode* Relations) override;
  // The drawing part Target (below "ppt/") rendered as a pseudo slide in a box at Left,
  // Top of Width by Height pixels; empty inside a drawing part.
  String DiagramDrawingToHtml(const String& Target, int32_t Left, int32_t Top, int32_t Width, int32_t Height) override;
};

// Placeholder classes: 1 title, 2 body (any other placeholder), 0 date, footer, slide
// number, header or no placeholder.
int32_t PlaceholderClass(const TPPTXShape* Shape, String& Type);
// The first shape of Master (or a direct child of a group of it) that matches.
TPPTXShape* FindMasterPlaceholder(const TPPTXSlide* Master, int32_t Class, const String& Type);
bool PlaceholderMatches(const TMSOShape* Candidate, int32_t Class, const String& Type);
bool IsTextBox(const THtXMLNode* ShapeNode, const String& Prefix);
// The shape or a placeholder it inherits from says wrap "none".
bool NoWrap(const TPPTXShape* Shape);
// The a:pPr lvl, 0 to 8.
int32_t ParagraphLevel(const THtXMLNode* Paragraph);
String LevelPPrName(int32_t Level);
// The level properties Paragraph of Shape inherits at Level. TextBoxRule puts the
// presentation's default text style before the master's other style for text boxes.
void LevelStyleChain(const TPPTXShape* Shape, const THtXMLNode* Paragraph, int32_t Level, bool TextBoxRule,
                     TLevelStyleChain& Chain);
// The attribute on PPr, else on the first chain entry that has it non-empty.
String ChainAttribute(const THtXMLNode* PPr, const TLevelStyleChain& Chain, std::u16string_view Name);
// The a:defRPr of the chain, farthest first, then the colour of the shape style's font
// reference.
void ApplyRunDefaults(TPPTXShape* Shape, const TLevelStyleChain& Chain, TCSSStyleSet& Style);

}  // namespace vyk
