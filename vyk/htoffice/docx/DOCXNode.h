// The node tree of a WordprocessingML main part: every element becomes a node of the
// class registered for its tag (lower-cased), and every class writes itself as HTML.
// TDOCXNode is the base (it writes its children); TDOCXRootNode reads w:document and
// w:body under the document's block and page limits; TDOCXTNode writes characters.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "vyk/htutils/FontStyles.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

class TDOCXDocument;
class TFastString;
struct TCSSStyleSet;

class TDOCXNode : public THtXMLNode {
  HT_NODE_CLASS(TDOCXNode)

 public:
  TDOCXNode() = default;

  // The class of the element-class table for Tag; TDOCXNode when it has none.
  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;

  virtual String GetStyleId() { return {}; }
  virtual void SetStyleId(const String&) {}
  // The tag object of the tree's root: the document that loaded the part.
  virtual TDOCXDocument* OwnerDocument();
  // Each child's AsHTML in child order (text children write nothing).
  virtual void AsHTML(TFastString& Out);
  // Each child's AsText in child order.
  virtual void AsText(TFastString& Out);
  // Asks the parent to free this node.
  virtual void Delete();
  // The XML node's removal of a child by index stays reachable.
  using THtXMLNode::Delete;
  // A run whose font is Symbol, while it writes its children; only runs answer true.
  virtual bool IsSymbolFontRun() const { return false; }

  // --- formatting to CSS (DOCXNodeStyle.cpp) ---
  // Applies the children of one property container (w:pPr, w:rPr, w:tcPr, w:tblPr,
  // w:trPr) in order to Style; IsPara keeps run formatting (highlight, a nested w:rPr)
  // out of a paragraph box. Nothing is raised for bad input.
  static void ParseStyle(const THtNode* PX, TCSSStyleSet& Style, TDOCXDocument* Document, bool IsPara);
  // "style colour width" of a border element, or "none".
  static String BorderValue(const THtNode* Element);
  // The side children of a borders container to border-top/-left/-bottom/-right,
  // collapsed into border when all four are the same.
  static void ParseBorders(const THtNode* Container, TCSSStyleSet& Style);
  // The w:style named by the node's style id; searched again while missing.
  THtXMLNode* StyleNode();

  // --- run formatting, read and written (DOCXRunFormat.cpp) ---
  // The getters read the node's own w:rPr child, then its character style's w:rPr (not
  // the styles it is based on). Colours are ARGB, 0 for none.
  // w:highlight, then w:shd (its fill), own before the style's; "auto" and "none" give 0.
  uint32_t HighlightColor();
  // w:color; "auto" gives opaque black.
  uint32_t TextColor();
  // w:sz in points; without one, the size of the paragraph's mark (10 without one). A
  // node outside a paragraph then raises EHtOfficeFileCorrupted.
  float FontSizePt();
  // Bold, italic, underline and strike-out, each set when its element exists and its
  // value is not "0", "none" or "false".
  THtFontStyles TextStyles();
  // Some ancestor is a w:hdr, or a w:ftr.
  bool InHeader() const;
  bool InFooter() const;
  // The setters write single elements into the node's w:rPr, created when missing.
  // A w:shd fill (the highlight element goes: it knows only its palette).
  void SetHighlightColor(uint32_t Color);
  void SetTextColor(uint32_t Color);
  void SetFontFamily(const String& Name);
  // w:sz in half points, halves rounded to even.
  void SetFontSizePt(float Points);
  // Writes only the flags that differ from TextStyles.
  void SetTextStyles(THtFontStyles Styles);

 protected:
  void ChildrenAsHTML(TFastString& Out);
  void ChildrenAsText(TFastString& Out);
  // The first child of that tag; when there is none, one of the table's class for it,
  // inserted as the first child.
  THtXMLNode* FirstChildOrNew(std::u16string_view Tag);

 private:
  THtXMLNode* FStyleNode = nullptr;
};

// w:document and w:body: the generic parse, except that a closing tag out of order
// raises EHtXML and the parse stops early at the block and page limits.
class TDOCXRootNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXRootNode)

 public:
  TDOCXRootNode() = default;
  void Parse(THtmlParser* P) override;
};

// w:t, w:tab, w:sym, w14:checkbox and w:checkBox.
class TDOCXTNode : public TDOCXNode {
  HT_NODE_CLASS(TDOCXTNode)

 public:
  TDOCXTNode() = default;
  void AsHTML(TFastString& Out) override;
  // The content text as it is.
  void AsText(TFastString& Out) override;

  // Text of a run in the Symbol font: private-use codes that show as empty boxes
  // become U+25A1, every other character its Unicode mapping.
  static String SymbolBoxGlyphs(std::u16string_view Text);
};

// One row of the element-class table: the key (lower case) and the class's name.
// Class is none until the stage that writes that element exists; such an element
// is a TDOCXNode meanwhile and writes its children.
struct TDocxElementRow {
  const char16_t* Key;
  const char* ClassName;
  THtNodeClass Class;
};

// Visits the nodes below Root in document order, depth first, until Visit answers true,
// and answers that node (none when Visit never does); the walk goes below a node only
// when Enter (if given) answers true for it. Without recursion: the tree may be as deep
// as the parse allows.
THtNode* DocxFindBelow(const THtNode* Root, const std::function<bool(THtNode*)>& Visit,
                       const std::function<bool(const THtNode*)>& Enter = nullptr);

// The rows in registration order.
std::span<const TDocxElementRow> DocxElementRows();
// The row for Tag (ASCII capitals lower-cased); none for an unknown tag.
const TDocxElementRow* DocxElementRow(std::u16string_view Tag);
// Builds the table; the office module's start-up calls it once.
void RegisterDocxElementClasses();

}  // namespace vyk
