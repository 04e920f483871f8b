// TStyledHTMLNode: the HTML node that carries a computed style. This is its ground
// floor: the style it owns, the box sizes measures read, and the virtual operations
// through which the engine asks the layout layer about viewports and containers.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/ConstInit.h"
#include "vyk/htmlcss/CSSClassRec.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmlcss/forward.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class TCSSStyleSheet;
class TBlockFloats;
struct TBlockFloatsDeleter {
  void operator()(TBlockFloats* Map) const;
};

struct TCSSCounter {
  String Name;
  int32_t Value = 0;
};

// What few styled nodes carry: a node holds it only once one of them is set.
struct TStyledNodeRareData {
  // Declarations added by code and by presentational attributes in hint mode, as
  // name:value; text.
  String FVirtualSelfStyle;
  String FHintSelfStyle;
  // Counters declared on this node.
  std::vector<TCSSCounter> Counters;
  // What container queries read from this node as a container; bit 0 of the mask: width
  // recorded, bit 1: height.
  float CQReadW = 0;
  float CQReadH = 0;
  uint8_t CQReadMask = 0;
  // The column box width of a multi-column container.
  float FColumnBoxWidth = 0;
  // Generated ::before and ::after nodes; they belong to the tree.
  TStyledHTMLNode* Before = nullptr;
  TStyledHTMLNode* After = nullptr;
  // Float bands, made on first use.
  std::unique_ptr<TBlockFloats, TBlockFloatsDeleter> FFloatMap;
};
// What NodeRareData answers for a node without any.
extern PLATFORM_CONSTINIT const TStyledNodeRareData kNoStyledNodeRareData;

// Roman numerals are written up to this value; beyond it counters fall back to decimal.
constexpr int32_t CSSMaxRomanCounter = 3999;
// Alphabetic counters (a..z) are written up to this value (zz...); beyond, decimal.
constexpr int32_t CSSMaxAlphaCounter = 18278;

// A set of TElementFlag members: bit n stands for member n.
using TElementFlags = uint64_t;
constexpr TElementFlags ElementFlagBit(TElementFlag Flag) { return TElementFlags(1) << Flag; }

// The log a pager keeps on its thread (DrawnMarkLog.h); none while no pager pages.
class TDrawnMarkLog;
extern thread_local constinit TDrawnMarkLog* tDrawnMarkLog;

class TStyledHTMLNode : public THtmlNode {
  HT_NODE_CLASS(TStyledHTMLNode)

 public:
  TStyledHTMLNode();
  ~TStyledHTMLNode() override;

  // The one-byte fields first: they fill the room the plain node leaves after its own.
  bool FIgnorePageBreakInside = false;
  bool FSpansColumns = false;
  // The computed style, owned; created by CreateStyle.
  std::unique_ptr<TBaseElementStyle> FStyle;
  // Margin box in px.
  TRectF OuterRect;
  // The containing block node.
  TStyledHTMLNode* Container = nullptr;
  // Content-box size.
  float InnerWidth = 0;
  float InnerHeight = 0;
  // The hint-mode depth: presentational attributes being read as hints.
  int32_t FHintMode = 0;
  float FPaddingRight = 0;
  float FPaddingLeft = 0;
  // Box edges of the last layout, in px.
  float MarginTop = 0, MarginRight = 0, MarginBottom = 0, MarginLeft = 0;
  float BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  float PaddingTop = 0, PaddingBottom = 0;
  float ContentWidth = 0, ContentHeight = 0;
  // Added by layout to the positions of the in-flow children.
  float VDelta = 0;
  uint32_t SizeFlags = 0;
  int32_t StartPage = 0;
  // Ordering key kept by the element layer.
  double Index = 0;
  TElementFlags Flags = 0;
  // The parsed class list (ParseClassNames). In the node, not the rare data: many
  // documents give most of their elements a class.
  TClassesArray FClassHashes;

 private:
  std::unique_ptr<TStyledNodeRareData> FNodeRareData;
  // In the node: a style attribute on every element is common.
  TCSSStyleSheet* FSelfStyleSheet = nullptr;

 public:
  // The fields few nodes ever set (TStyledNodeRareData), made on first write: a long
  // document has tens of thousands of nodes and would carry them empty.
  const TStyledNodeRareData& NodeRareData() const { return FNodeRareData ? *FNodeRareData : kNoStyledNodeRareData; }
  TStyledNodeRareData& EnsureNodeRareData();
  bool HasNodeRareData() const { return FNodeRareData != nullptr; }

  // The rare fields most code reads (nil and empty while the node has no rare data).
  TStyledHTMLNode* Before() const { return NodeRareData().Before; }
  TStyledHTMLNode* After() const { return NodeRareData().After; }
  void SetBefore(TStyledHTMLNode* Value) {
    if (Value || FNodeRareData) EnsureNodeRareData().Before = Value;
  }
  void SetAfter(TStyledHTMLNode* Value) {
    if (Value || FNodeRareData) EnsureNodeRareData().After = Value;
  }
  // The node's own declarations (style attribute, hints); shared through the document's
  // cache when RefCounter says so, else owned.
  TCSSStyleSheet* SelfStyleSheet() const { return FSelfStyleSheet; }
  void SetSelfStyleSheet(TCSSStyleSheet* Value) { FSelfStyleSheet = Value; }
  const TClassesArray& ClassHashes() const { return FClassHashes; }

  TBaseElementStyle* BaseStyle() const { return FStyle.get(); }
  // The styled parent, nil at the top or under a node without style.
  inline TStyledHTMLNode* StyledParent() const;

  // A table, row or cell box the layout made round table parts that lack it (CSS 2.1
  // 17.2.1), tagged "::table", "::table-inline", "::table-row-group", "::table-row" or
  // "::table-cell". Selectors look through it to the element the document has there. A
  // bit, not the tag: selector matching asks at every ancestor.
  bool IsAnonymousTableBox() const { return AnonymousBox; }
  // The display such a box has: its tag names it.
  TDisplayStyle AnonymousTableDisplay() const {
    const std::u16string_view tag = Tag();
    if (tag == u"::table-row") return dsTableRow;
    if (tag == u"::table-cell") return dsTableCell;
    if (tag == u"::table-row-group") return dsTableRowGroup;
    return tag == u"::table-inline" ? dsInlineTable : dsTable;
  }
  bool HasFlag(TElementFlag Flag) const { return (Flags & ElementFlagBit(Flag)) != 0; }
  void SetFlag(TElementFlag Flag, bool Value) {
    if (Flag == efCompletelyDrawn && !Value && tDrawnMarkLog && HasFlag(efCompletelyDrawn)) NoteInDrawnMarkLog();
    Flags = Value ? Flags | ElementFlagBit(Flag) : Flags & ~ElementFlagBit(Flag);
  }
  // Puts the node in the pager's log, when one is kept.
  void NoteInDrawnMarkLog();
  // SetFlag on this node, then up the ancestors and/or down the subtree; StopElement
  // ends the spread at that node.
  void SetFlag(TElementFlag Flag, bool Value, bool RecursiveUp, bool RecursiveDown, TStyledHTMLNode* StopElement);
  // FClassHashes from the class attribute: the trimmed text as one class, or, when it
  // holds several (efMultiClass; control white space counts as a space and sets it),
  // one record per word.
  void ParseClassNames();
  // The class attribute, with the class list parsed again.
  void SetStyleClass(const String& Value) override;
  void AddClass(std::u16string_view CSSClass) override;
  void RemoveClass(std::u16string_view CSSClass) override;
  // Exact comparison with the lower-case class names; callers pass lower case.
  bool HasClass(std::u16string_view CSSClass) override;

  // --- counters
  void SetCounter(std::u16string_view Name, int32_t Value);
  // Adds By to the nearest counter Name: own, a preceding sibling's, then up the tree;
  // without one in scope this node starts it at 0 first (CSS Lists 3, 4.5).
  void IncrementCounter(std::u16string_view Name, int32_t By = 1);
  // N as a list marker of ListStyle; letters and Roman numerals outside their range
  // fall back to decimal.
  static String CounterText(TListStyleType ListStyle, int32_t N);

  // The first non-empty lang attribute up the tree; "en" when there is none.
  String Lang() const;
  // The nearest ancestor whose display is not inline.
  TStyledHTMLNode* NearestBlockParent() const;
  // The first (last) child that is an element or a visible text with content.
  THtNode* FirstNonEmptyChild() const;
  THtNode* LastNonEmptyChild() const;
  // The declared background colour of the node or of the inline ancestors up to the
  // first block; 0 when there is none.
  uint32_t BackgroundColor() const;
  // X moves by Value against the text direction.
  void RTLInc(int32_t& X, int32_t Value) const;
  bool IsLineBreak() const { return HasFlag(efLineBreak); }
  // The containing block: the nearest ancestor that is neither inline nor floated.
  virtual void FindContainer();
  // Matching descendants in document order: a list the caller owns, or a counted one.
  THtNodeList* GetJQueryList(std::u16string_view Query, bool FirstOnly) override;
  platform::com::ComPtr<IHtNodeList> JQuery(const String& Query, bool FirstOnly = false);
  void JQuery(const String& Query, THtNodeProcRef Proc);
  // The inner text; list items get their marker in front.
  String GetInnerText() override;
  void SetOuterHTML(const String& s) override;
  // Forgets the own sheet, freeing it unless it is shared.
  void ClearSelfStyle();

  // --- container queries (ContainerMatch.cpp)
  // The node declares container-name with an identifier equal to Name (as written).
  bool HasContainerName(const String& Name) const;
  // The node can be a size container: it is displayed as a box that is not part of a
  // table and no ancestor is display: none.
  bool IsSizeContainerCandidate() const;
  // AContainer's size on one axis as this node's queries read it: the laid-out inner
  // size, else 0 under a sized parent, else this node's viewport.
  float ContainerSize(TStyledHTMLNode* AContainer, bool Inline);
  // --- own declarations and presentational attributes (StyledNodeOwnCSS.cpp) ---

  // Declarations added to the own sheet with AWeight (0: the style attribute's weight);
  // UpdateStyleAttr writes the sheet back into the style attribute.
  void AddCSS(const String& css, bool UpdateStyleAttr = false, int32_t AWeight = 0);
  // Declarations added by code, kept in FVirtualSelfStyle (a hint in hint mode); a later
  // declaration of a property replaces the earlier one.
  void AddVirtualCSS(const String& css);
  void CSS(const String& Value) override { AddVirtualCSS(Value); }
  void AddVirtualCSS2(const String& CSSName, const String& CSSValue);
  // Presentational-hint declarations, kept in FHintSelfStyle.
  void AddHintCSS(const String& css, std::u16string_view PropName);
  // Gives the node a private copy of an own sheet it shares.
  void UniqueSelfStyle();
  // The same for a sheet shared by hints alone, before the texts it was built from
  // change: the copy is then the sheet those texts gave.
  void UnshareHintSheet();
  void ClearCSS(std::u16string_view PropName, bool UpdateStyleAttr);
  void ClearCSSRecursive(std::u16string_view PropName, bool UpdateStyleAttr);
  // AddCSS on the node and its subtree, stopping at text and inline nodes.
  void AddCSSRecursive(const String& css, bool UpdateStyleAttr);
  // A presentational attribute as declarations (align, bgcolor, face, size, width ...).
  virtual void ParseAttribute(std::u16string_view Param, std::u16string_view Value);
  void ParseAttributeAsHint(std::u16string_view Param, std::u16string_view Value);
  bool SetAttribute(std::u16string_view Name, std::u16string_view Value) override;
  // Parsed attributes become presentational hints.
  using THtmlNode::ParseAttributes;
  void ParseAttributes(THtmlParser* HP) override;
  // The inherited parse, then nested body/html tags and c:colour tags are fixed.
  THtmlNode* InternalParse(THtmlParser* HP) override;
  // A new sheet (caller owns) from the hint text, the style attribute and FVirtualSelfStyle.
  TCSSStyleSheet* BuildSelfStyleSheet();

  // --- box edges, rectangles, flow and columns (StyledNodeBoxEdges.cpp) ---

  // Left and right margins, paddings and borders in px from the style; vertical writing
  // exchanges top with left and bottom with right.
  void CalcBoxEdges();
  // The paddings and borders that depend on the container, once its width is known.
  void CalcRelativeEdges();
  float CalcWidth() const { return OuterRect.Right - OuterRect.Left; }
  float CalcHeight() const { return OuterRect.Bottom - OuterRect.Top; }
  void OffsetRects(float dx, float dy);
  TRectF BorderRect() const;
  TRectF PaddingRect() const;
  // Mirrored under rtl.
  float PaddingLeft() const;
  float PaddingRight() const;
  float LeftDelta();
  float RightDelta();
  float TopDelta();
  float BottomDelta();
  float InnerDeltaX();
  float InnerDeltaY();
  float OuterDeltaX();
  float OuterDeltaY();
  // column-count above 1, else how many columns of column-width fit (0: narrower than one).
  int32_t ColumnCount();
  // Declares column-span: all as an in-flow block child of a box of several columns: it
  // is laid out across all of them, ending the column set before it.
  bool SpansAllColumns();
  // What the node's percentages and auto widths refer to: the container's inner width, or
  // the column box width of a multi-column container (kept in its FColumnBoxWidth).
  const float* ContainerWidthRef();
  float MinHeight();
  bool OutofFlow() const;
  bool InFlow() const { return !OutofFlow(); }
  bool IsBlock() const;
  bool IsBlockOrInlineBlock() const;
  bool IsBlockContainer() const;
  bool IsAbsoluteContainer() const;
  TStyledHTMLNode* BlockContainer() const;
  TStyledHTMLNode* PositionedParent() const;
  // The node or a node up its container chain is fixed or running (InFixedBlock), or
  // absolute, fixed or running (InPositionedBlock).
  bool InFixedBlock() const;
  bool InPositionedBlock() const;
  // Sides 0 top, 1 right, 2 bottom, 3 left.
  bool CanCollapseMargin(int32_t Side);
  bool MarginIsSet(int32_t Side);
  // --- float map (BlockFloats.cpp)
  // The node's float bands, made on first use.
  TBlockFloats* FloatMap();
  bool HasFloatMap() const { return NodeRareData().FFloatMap != nullptr; }
  // The widest left (right) float band overlapping y1..y2; 0 without a float map.
  float GetLeft(float y1, float y2);
  float GetRight(float y1, float y2);
  // The bottom of the last left (right) band; 0 without a float map.
  float GetLeftClearTop(TStyledHTMLNode* LastElement);
  float GetRightClearTop(TStyledHTMLNode* LastElement);

  // --- size flags and constraints (StyledNodeSizeFlags.cpp)
  // SizeFlags (TCSSSizeFlag bits) from the style and the container's flags; Reset starts
  // afresh, otherwise flags are added.
  void CalcSizeFlags(bool Reset);
  bool RelativeHeight();
  float MinWidth();
  // Marks the node, and the containers up to one of fixed width, as growing to the container.
  void GrowtoContainer();
  virtual bool RelativeWidth();
  virtual float MaxWidth();
  // Content box from OuterRect.
  virtual void CalcRects();
  virtual TRectF InnerRect();
  virtual TRectF Rects(int32_t Line);
  virtual float MaxHeight();

  // --- virtual operations ---

  // The rectangle viewport units refer to; here the node's own margin box.
  virtual const TRectF* ViewportRect();
  // The document's and the view's rectangles the root's sizes refer to; the element
  // layer answers its own, here the styler's default 1024 x 768 screen.
  virtual TRectF DocumentRect();
  virtual TRectF ViewRect();
  // Makes the node's style (a TBaseElementStyle here) and points it at the node.
  virtual void CreateStyle();
  // The nearest ancestor tagged "html", else the topmost styled ancestor (the node
  // itself without parent).
  virtual TStyledHTMLNode* HtmlRoot();
  // Device pixels per CSS pixel of the viewport.
  virtual float ScaleFactor();
  // Called when a container unit read Value from Container; elements record it.
  virtual void NoteContainerRead(TStyledHTMLNode* AContainer, bool Horizontal, float Value);
  // The style must be computed again.
  virtual void StyleChanged(bool ForceRecalc);
  virtual float DefaultFontSize();
  virtual String DefaultFontName();
  virtual uint32_t DefaultTextColor();
  // The text colour of the style, else DefaultTextColor.
  virtual uint32_t DefaultBorderColor();
  // Hands the argument to the style's Reset.
  virtual void ResetStyle(bool Value);
  // What percentages of a fixed-position element refer to; nil: the container.
  virtual const float* FixedParentSize(bool Vertical);
  virtual int32_t GetUserWidth();
  virtual int32_t GetUserHeight();
  virtual void SetUserWidth(int32_t Value);
  virtual void SetUserHeight(int32_t Value);
  virtual void UpdateFontSize();
  // S with attr() and counters expanded; the ground floor answers S.
  virtual String EvaluateContent(const String& S);
  virtual THAlign DefaultTextAlign();
  virtual TLineStyle DefaultBorderStyle();
  virtual void UpdatePseudoClasses();
  virtual int32_t VScrollBarWidth();
  virtual int32_t HScrollBarHeight();
  virtual float MinContentWidth();
  virtual float MaxContentWidth();
  virtual int32_t StartLine();
  virtual int32_t EndLine();
  virtual bool Visible();
  virtual bool IsText();
  virtual bool IsReplacedElement();
  // The style's height in whole pixels; 0 without a style.
  virtual int32_t StyleHeight();
  // The object behind the node (an img element's picture); nil here.
  virtual TObject* InternalObject();
  // The origin of the space OuterRect lies in, on the document and on the drawing
  // surface; the element layer answers them, the ground floor 0.
  virtual float RealLeft();
  virtual float RealTop();
  virtual float SurfaceLeft();
  virtual float SurfaceTop();
  // The content box's top left on the document.
  float PageX() { return RealLeft() + InnerRect().Left; }
  float PageY() { return RealTop() + InnerRect().Top; }
  // One line per node of the subtree, in HTML: Offset (its blanks as &nbsp;), the tag in
  // bold, ".class" and "#id" when set, the content in green, the position "[x, y]" and
  // the margin box "(l, t, r, b)" rounded to whole pixels; children indented by two.
  void DebugPrint(const String& Offset, std::vector<String>& L);

 private:
  void InternalAddCSS(const String& css, bool UpdateStyleAttr, int32_t AWeight, bool AsHint);
};

// Node as a styled node, nil when it is none. Inline: every inherited property read
// walks up the tree through it.
inline TStyledHTMLNode* HtAsStyledNode(THtNode* Node) {
  return Node && (Node->ClassBits & kHtNodeStyled) ? static_cast<TStyledHTMLNode*>(Node) : nullptr;
}

inline TStyledHTMLNode* TStyledHTMLNode::StyledParent() const { return HtAsStyledNode(Parent()); }

}  // namespace vyk
