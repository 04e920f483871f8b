// TElement: the node of the rendered element tree and the base of every laid-out
// element (the document, text nodes, images, tables, the generated ::before and ::after
// boxes). It adds to the styled node its document, its own line flow and line blocks,
// generated quote data, paging marks, its transform and the state that style
// computation, layout and painting share. Style computation is in ElementCalcStyle.cpp
// and GeneratedContent.cpp, the selected markup in SelectedMarkup.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/ConstInit.h"
#include "platform/rtl/String.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

using platform::String;

class THtCustomMatrix;
class THtPath;
class THtPathClassInfo;
struct THtDrawInfo;
struct THtWord;
struct THtLayoutPass;
class THtQuoteData;
class TCSSStyleSheet;
class TCSSWeightList;
class TFastString;

// One registered handler: the event name and the script's function object (not owned).
struct TElementEventListener {
  String EventName;
  TObject* Func = nullptr;
};

// Whether an element makes a style of its own or uses its parent's (text nodes).
enum class TElementStyleMode : uint8_t { Own, Parent };

// Where a point lies against an element's inner box.
enum THitTestArea : uint8_t { htOutside, htBefore, htInside, htAfter };

// Text flags of text elements (TTextElement::TextFlags); bit n is member n.
enum THtTextFlag : uint8_t {
  tfFontChanged,
  tfLeftIsBlock,
  tfRightIsBlock,
  tfTextPrepared,
  tfSpaceElement,
  tfSingleWord,
  tfNearBlock,
  tfInSelection,
  tfRelativeFont,
  // The display text is the node's content (TTextElement::Text).
  tfTextIsContent,
};

// The marks paging leaves on an element; most elements never get one.
struct TElementPagingMarks {
  // The float's PagedPendingMark when it was last pushed to the next page.
  int64_t FFloatProgressMark = 0;
  int32_t FFloatPageMark = 0;
  int32_t FFloatDeferPage = 0;
  int32_t FMarginBreakPage = 0;
  int32_t FFloatSplitPage = 0;
  int32_t FFloatMovedPage = 0;
  int32_t FRelDropPage = 0;
  float FPagedHeightUsed = 0;
  int32_t FPagedHeightPage = 0;
  float FPagedHeightSlice = 0;
  int32_t FPagedSlicePage = 0;
  // The page pass in which the element's flow ended in a forced page break: the break
  // takes effect after the element in its container's flow.
  int32_t FBreakAfterPage = 0;
  bool FFloatSplitArmed = false;
};

// What few elements carry: an element holds it only once one of them is set.
struct TElementRareData {
  TElementRareData() = default;
  ~TElementRareData();
  TElementRareData(const TElementRareData&) = delete;
  TElementRareData& operator=(const TElementRareData&) = delete;

  TElementPagingMarks Paging;
  // For a stacking context: the z-index values used inside it, ascending, always with 0.
  std::vector<int32_t> FZLayers;
  // Made on first use.
  std::unique_ptr<std::vector<TElementEventListener>> FEventListeners;
  // Quote template, pairs and applied text of generated content with quotes.
  std::unique_ptr<THtQuoteData> QuoteData;
  // Text elements: the text of a template text node (a text child of "xtemplate").
  String Template;
  // Text elements: extra advance after a space run, by run index; empty when no space
  // run needs one.
  std::vector<float> RunKerning;
  // The element's own transform; identity until a transform is computed.
  THtMatrixData M{{1, 0, 0, 1, 0, 0}, mfIdentity};
  // Text elements: the letter spacing the runs were last measured with; elements without
  // rare data measured with none.
  float MeasuredLetterSpacing = 0;
  // Text elements: the first and last selected character (1-based).
  int32_t SelStart = 0;
  int32_t SelEnd = 0;
  // The scroll state of a box that scrolls in a host control.
  std::unique_ptr<TOverflowData> FOverflowData;
  // The accumulated transform of the element and its transformed ancestors.
  std::unique_ptr<THtCustomMatrix> MJoint;
};
// What ElementRareData answers for an element without any.
extern PLATFORM_CONSTINIT const TElementRareData kNoElementRareData;

class TElement : public TStyledHTMLNode {
  HT_NODE_CLASS(TElement)

 public:
  TElement();
  // Frees what the element owns: line blocks, own flow, generated boxes, quote data,
  // overflow data, listeners, joint matrix and the children; the document forgets it.
  ~TElement() override;

 protected:
  explicit TElement(TElementStyleMode Mode);

 public:
  // --- fields. The fields few elements ever set live in the rare data (below), made on
  // first write.
  // The runs the element contributes to its container's flow. Held in the element:
  // every element gets its runs when boxes are built, and a list apart would be one
  // more allocation per node of a long document. First, and free to overlap: the small
  // fields after it take the room its last word leaves.
  [[no_unique_address]] THtLineBlocks LineBlocks;
  // One-shot: the next box re-sizing restores the box's right edge.
  bool FKeepBoxRight : 1 = false;
  // Displayed, but invisible through visibility.
  bool FHiddenByVisibility : 1 = false;
  // A descendant of this invisible element is visible again.
  bool FHasVisibleDescendant : 1 = false;
  // While the box is painted: only the contents are painted.
  bool FContentsOnly : 1 = false;
  // While the end mark of an inline split around a block-level box is painted: only
  // its borders, over the boxes inside it.
  bool FSplitEdgesOnly : 1 = false;
  // An absolute or fixed box that was inline-level before it was made a block: its
  // static position is its place along the line, not the line's start.
  bool FStaticInline : 1 = false;

 private:
  // The style has been computed at least once.
  bool FStyledOnce : 1 = false;

 public:
  // Width of hanging content at the end of the line last asked for.
  float FHangWidth = 0;
  // The pseudo-classes the user-agent and document sheets use for this element;
  // pcBefore and pcAfter decide whether ::before and ::after are styled.
  TCSSPseudo FRulePseudoClasses = 0;
  // The width the container-relative margins were last resolved against.
  float FMarginBase = 0;
  // The owning document, taken from the parent.
  THtDocument* Document = nullptr;
  // The element's own line flow, made on demand.
  std::unique_ptr<TFlow> SelfFlow;
  // The document's container stamp of the last change inside the element.
  int64_t ContentStamp = 0;

 private:
  std::unique_ptr<TElementRareData> FRareData;

 public:

  // --- rare data: answers the shared empty record while the element has none
  const TElementRareData& ElementRareData() const { return FRareData ? *FRareData : kNoElementRareData; }
  TElementRareData& EnsureElementRareData();
  bool HasElementRareData() const { return FRareData != nullptr; }
  const TElementPagingMarks& PagingMarks() const { return ElementRareData().Paging; }
  TElementPagingMarks& EditPagingMarks() { return EnsureElementRareData().Paging; }
  // The element's own transform (rare data): most elements have none and read the identity.
  const THtMatrixData& M() const { return ElementRareData().M; }
  THtMatrixData& EditM() { return EnsureElementRareData().M; }
  // The overflow data and the joint transform (rare data): nil for most elements.
  TOverflowData* OverflowData() const { return FRareData ? FRareData->FOverflowData.get() : nullptr; }
  std::unique_ptr<TOverflowData>& EditOverflowData() { return EnsureElementRareData().FOverflowData; }
  THtCustomMatrix* MJoint() const { return FRareData ? FRareData->MJoint.get() : nullptr; }
  std::unique_ptr<THtCustomMatrix>& EditMJoint() { return EnsureElementRareData().MJoint; }
  void ClearMJoint();

  // --- typed views
  // Inline: layout and styling ask it for nearly every node they visit.
  TElement* GetParent() const { return From(FParent); }
  TElementList* GetElements();
  // The computed style: the element's own, or for a text node its parent's.
  TElementStyle* GetStyle() const;
  bool StyleCalculated() const { return HasFlag(efStyleCalculated); }
  // The node as an element, nil when it is none.
  static TElement* From(THtNode* Node) {
    return Node && (Node->ClassBits & kHtNodeElement) ? static_cast<TElement*>(Node) : nullptr;
  }

  // --- overrides of node operations, in slot order
  // 0: an owning TElementList.
  THtNodeList* GetNodes() override;
  // 1: takes over the parent's document and hands it to the subtree when the element
  // had none; the structural pseudo-classes and the style must be found again.
  void SetParent(THtNode* Value) override;
  // 5: the class registered for Tag in the element-class table; ARoot is not used.
  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override;
  // 6: the child gets the document and the next index; no container lookup.
  THtNode* CreateChild(THtNodeClass NodeClass) override;
  // 9: as CreateChild, then the container when this element's style is calculated.
  THtNode* AddChild(THtNodeClass NodeClass) override;
  // 16: a noscript element hands its style sheets to the document (unless it holds a
  // refresh); the class names join the document's list.
  void AfterParse() override;
  // 27: the document's quirks-mode flag.
  bool ClassNamesIgnoreCase() override;
  // 29: in the document's selected-markup mode only what the selection touches.
  void FastInnerHTML(TFastString& FS) override;
  // 39: the page content rectangle while paging has set one, else the viewport.
  const TRectF* ViewportRect() override;
  // 40, 41: what the root's width and height refer to.
  TRectF DocumentRect() override;
  TRectF ViewRect() override;
  // 42: for an element fixed to the paged sheet, the sheet's content size.
  const float* FixedParentSize(bool Vertical) override;
  // 43 to 46: the document's user size while this element is the one being sized.
  int32_t GetUserWidth() override;
  int32_t GetUserHeight() override;
  void SetUserWidth(int32_t Value) override;
  void SetUserHeight(int32_t Value) override;
  // 47: a TElementStyle (nothing for an element that uses its parent's).
  void CreateStyle() override;
  // 54: the computed font size in unrounded px into IntFontSize.
  void UpdateFontSize() override;
  // 56: a content value with attr(), page counters, counter() and counters() expanded.
  String EvaluateContent(const String& S) override;
  // 59, 60, 61, 64: the document's defaults.
  float DefaultFontSize() override;
  String DefaultFontName() override;
  THAlign DefaultTextAlign() override;
  uint32_t DefaultTextColor() override;
  // 65: FRulePseudoClasses from the user-agent and document sheets.
  void UpdatePseudoClasses() override;
  // 67: the first read of each axis is kept on the container.
  void NoteContainerRead(TStyledHTMLNode* AContainer, bool Horizontal, float Value) override;
  // 74: the style must be computed again; the document learns of it when active.
  void StyleChanged(bool ForceRecalc) override;

  // --- new virtual operations, in slot order
  // 88: tables override it.
  virtual bool HangContentTable();
  // 102: the SVG root overrides it.
  virtual bool OwnsViewport();
  // 110: passes the arguments on up; nothing at the root.
  virtual void NotifyParent(TElement* Sender, int32_t Param1, int32_t Param2);
  // 114: display and stacking fix-ups after the cascade.
  virtual void NormalizeComputedStyle();
  // 117: background, border and fixed-attachment flags.
  virtual void UpdateStyleFlags();
  // 118: CalcStyle on every child; whether any needs a new layout.
  virtual bool CalcChildStyles(TCSSStyleSheet* Sheet);
  // 122: parses a style sheet text into the document.
  virtual void ParseStyles(const String& Text);
  // 123: queues the event in the document's event queue.
  virtual void RunEvent(const String& Event, uint32_t Shift);
  // 124: runs the inline handler and the first registered listener now.
  virtual void RunImmediateEvent(const String& Event);
  // 128: tables override it.
  virtual void CalcTableColumns();
  // 129 (ElementLayout.cpp): readies the subtree for a new series of layout passes: the
  // paging marks of the last layout are cleared (StartPage -1), margins read, the own
  // flow's line table started afresh.
  virtual void BeforeCalcLayout();
  // 131: computes the style of the element and its subtree; true when something changed
  // that needs a new layout.
  virtual bool CalcStyle(TCSSStyleSheet* Sheet);
  // 144: writes the user size into the element's own style.
  virtual void ApplyUserSize();
  // 147: the first line block, nil when there is none.
  virtual THtLineBlock* FirstRun();
  // 150: form controls take the focus; nothing here.
  virtual void Focus() {}
  // 148, 149 (text/Flow.cpp): a colour as painted; in dark mode its lightness is
  // inverted, and a fill never turns fully black.
  virtual uint32_t PenColor(uint32_t Color);
  virtual uint32_t BrushColor(uint32_t Color);

  // --- tree helpers
  // Moves E from its old parent to just after Reference (first when Reference is nil),
  // with indexes between its new neighbours' in document order; raises "Element not
  // found" when Reference is not a child.
  void InsertAfter(TElement* Reference, TElement* E);
  // Moves E from its old parent to the end of the children.
  void AppendChild(TElement* E);
  // Moves the elements, in order, to the end of the children as AppendChild one by one
  // would; their keys are spread over the gap once for the lot, where one by one each
  // would take what the one before left and the document were numbered anew every few.
  void AppendChildren(std::span<TElement* const> Elements);
  // The child at Index; no bounds check.
  TElement* ChildElement(int32_t Index) const;
  // The nearest sibling that is not a text node, or a text node with something in it.
  TElement* NextNonEmptySibling() const;
  TElement* PreviousNonEmptySibling() const;
  void EnsureSelfFlow();
  // Sets or clears text flag TextFlag of text nodes, optionally up or down the tree;
  // flags above 15 change nothing but the walk still happens.
  void SetTextFlag(int32_t TextFlag, bool Value, bool RecursiveUp, bool RecursiveDown, TElement* StopElement);
  // The element or, with fixed attachments, a container up the chain is fixed or running.
  bool InFixedLayer();
  // A visible text node, or a visible in-flow replaced inline-level element.
  bool IsLineElement();
  // The next element in document order that can hold the caret on a line.
  TElement* NextLineElement();
  // Fixed to the paged sheet, and positioned against the page.
  bool IsPageFixed();
  bool IsPageAnchored();

  // --- events, sizing, animations
  void AddEventListener(const String& EventName, TObject* Func);
  // Ends a user resize.
  void EndSizing();
  // Removes the element's animations from the document.
  void DeleteAllAnimations();

  // --- layout predicates (LayoutPredicates.cpp)
  // Displayed, in a flex container, not absolute or fixed, and not blank text.
  bool IsFlexItem();
  // Absolute, in a column, with justify-content other than flex-start.
  bool JustifiedColumnFlex();
  // The align-items shift the items (AlignShiftsItem), or the direction is rtl.
  bool FlexAlignShiftsItems();
  // Whether the paged line builder may take the subtree as one plain flow. Ctx is the
  // parent asking, Level its depth; MaxLevel grows with nested flex containers; each call
  // spends one step of Budget and an exhausted budget answers false; HasContent is set
  // once some text or replaced content is met. Flex alignment and text straight in a
  // flex container keep it plain: its flex lines lay it out whole.
  bool IsPlainFlowContent(TElement* Ctx, int32_t Level, int32_t& MaxLevel, int32_t& Budget, bool& HasContent);
  // For a static or relative element: the inner and outer deltas of the element and its
  // ancestors up to the first positioned one (both 0 under an svg element).
  bool StackedDeltas(float& DX, float& DY);
  // The nearest ancestor, from the parent up, that is also an ancestor of AElement.
  TElement* CommonParentWith(TElement* AElement);

  // --- boxes in table cells and shrink-to-fit boxes, for intrinsic widths
  // (text/IntrinsicWidths.cpp)
  // Some container up the chain, below the document, is a table cell.
  bool InTableCell();
  // Declares max-width, is no replaced, image, flex item, vertical or table box, and is
  // in a table cell.
  bool IsCellMaxWidthBox();
  // X capped to a fixed max-width (and raised to min-width) of such a box.
  float CellMaxWidthCap(float X);
  bool FluidWidthFixedMax();
  bool InFixedLayoutTable();
  // A clipping box of relative width whose content the cell (the shrink-to-fit
  // inline-block) around it should see whole.
  bool OverflowBoxFitsCell();
  bool InShrinkInlineBlock();
  bool OverflowBoxFitsShrink();
  // Current, or max(Fit, Candidate) for a shrink-to-fit inline-block with max-width
  // around a clipping block that Fit still holds.
  float InlineBlockFitWidth(float Current, float Candidate, float Fit);

  // --- lines and words of the own flow (text/LineBlock.cpp, text/Words.cpp)
  // Spaces hidden behind inline end markers at the end of the line closed by LastBox
  // stay: they hang in a table cell at its max-content width after a bare forced break.
  bool KeepsHangingSpace(THtLineBlock* LastBox);
  // The first word of the own flow, letters only.
  bool GetFirstWord(THtWord& W);
  // The word after W (the first when W has no start), across inline element marks.
  bool GetNextSiblingWord(THtWord& W, bool LettersOnly);
  // Asks the document's spell-check handler about every word and flags the runs of the
  // misspelled ones; marks the element checked in any case.
  void ProcessSpellcheck();

  // --- definite sizes (DefiniteSizes.cpp)
  // InnerWidth from the style, the container and the page; DX is the horizontal
  // paddings, borders, margins and scroll bar. Answers whether the width is known before
  // the content is laid out.
  bool CalcDefiniteWidth(float DX, float MinW, float MaxW);
  // InnerHeight likewise.
  bool CalcDefiniteHeight();
  // The content height aspect-ratio asks for, 0 for none.
  float AspectRatioHeight();
  // H raised to the aspect-ratio height (replaced by it when the box clips).
  float AspectRatioMinHeight(float H);
  // One column of a multi-column container, or the container's inner width.
  float ColumnWidth();

  // --- box building (BoxBuilding.cpp)
  // 127: builds the element's boxes into Flow, its container's flow (nil: the element is
  // built without being placed).
  virtual void CalcBoxes(TFlow* Flow);
  // 96: CalcBoxes of each child into Flow (HideBoxes for display none) until the
  // document's layout budget is spent.
  virtual void CalcChildBoxes(TFlow* Flow);
  // 101: the natural size of replaced content; false for ordinary elements.
  virtual bool GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect);
  // The baseline of replaced content laid out as block B, from B's top: its full height
  // (half of it when middle-aligned). Form controls answer where their text sits.
  virtual float ReplacedAscent(const THtLineBlock* B);
  // 108: the own flow's min-content and max-content widths, settled.
  virtual void CalcMinMaxWidth(float MinW, float MaxW);
  // 113: instead of CalcBoxes for a display-none subtree.
  virtual void HideBoxes();
  // 137: the used height (CalcDefiniteHeight).
  virtual void CalcElementHeight();
  bool SplitsEmptyOnPages(TBaseElementStyle* S);
  // 71, 72: from the own flow, the fixed width or the content width.
  float MinContentWidth() override;
  float MaxContentWidth() override;
  void CalcBlockBoxes(TFlow* Flow);
  void CalcInlineBoxes(TFlow* Flow);
  // The used size with a natural size applied; sets OuterRect and answers its bottom.
  float CalcReplacedSize(float DX, float DY, float MinW, float MaxW);
  // The width of the inline start mark (AEnd false) or end mark.
  float InlineMarkWidth(bool AEnd);

  // --- margins that collapse through the flow's line table (LayoutPredicates.cpp)
  // Whole pixels of the top margin that collapse with the block above or through the
  // container (whose top margin grows to Wanted when it falls short).
  int32_t CollapsedTopMargin(TFlow* Flow, int32_t Wanted);
  // Whole pixels of the bottom margin handed on to the container when the element is its
  // last block; the container's bottom margin grows to it.
  int32_t PropagateBottomMargin(TFlow* Flow);
  // --- transforms and border paths (ElementTransform.cpp)
  // M from the style's transform at paint offsets (CX, CY); false when a scale factor
  // is 0 (nothing may be painted).
  bool CalcTransformMatrix(float CX, float CY);
  // 95: CalcTransformMatrix, then MJoint, and M pushed on the document's canvas.
  virtual bool ApplyTransform(float CX, float CY);
  // 97: the transform origin in document pixels at paint offsets (CX, CY).
  virtual TPointF GetTransformOrigin(float CX, float CY);
  // Undoes a true ApplyTransform.
  void RestoreTransform();
  // A point of the element's box in document pixels through the transforms above it.
  TPointF ClienttoDocument(const TPointF& P);
  // A point of the element's space on the destination canvas, in its device units.
  TPoint ClientToDestCanvas(const TPoint& P);
  // The border box through the joint transform and the canvas's root matrix.
  TRectF GetBoundingClientRect();
  // The nearest joint matrix from this element up; nil when nothing is transformed.
  THtCustomMatrix* JointMatrix();
  // The rectangle R with the element's corner radii, as a winding path of PathClass (nil:
  // the document canvas's); empty for an empty R. The caller owns the path.
  THtPath* BorderBoxPath(const TRectF& R, const THtPathClassInfo* PathClass = nullptr);
  // The clip path of an overflow rectangle, right and bottom one pixel in at the corners.
  THtPath* OverflowClipPath(const TRectF& R, const THtPathClassInfo* PathClass = nullptr);

  // --- painting (ElementDraw.cpp, BlockPainting.cpp, Backgrounds.cpp); coordinates are
  // document pixels shifted by the draw info's paint offsets
  // 99: the paint offsets for the element's positioning; layout's, nothing here.
  virtual void AdjustDrawInfo(THtDrawInfo& DI);
  // 103: the runs of the own flow, in flow order per z-layer (InnerPainting.cpp).
  virtual void DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI);
  // 104: an inline box.
  virtual void DrawInline(TFlow* Flow, const THtDrawInfo& DI);
  // 105: a block here; the table model paints its grid.
  virtual void DrawTable(TFlow* Flow, const THtDrawInfo& DI);
  // 106: the background colour, image and gradient layers of the box.
  virtual void FillBackground(const THtDrawInfo& DI);
  // 109: one line block of the element.
  virtual void DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI);
  // At Run, the end mark of an inline split around a block-level box: its borders,
  // after the boxes inside have painted their backgrounds.
  void DrawSplitInlineEdges(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI);
  // 115: the border box, grown by the box shadow, at the offsets is in view.
  virtual bool BoxInView(float CX, float CY);
  // BoxInView at the element's surface position.
  bool InView();
  // 126: a block box in its fixed order.
  virtual void DrawBlock(TFlow* Flow, const THtDrawInfo& DI);
  // 132: the borders in every line style, with radii (BorderPainting.cpp).
  virtual void DrawBorder(const THtDrawInfo& DI);
  // 133
  virtual void DrawOutline(const THtDrawInfo& DI);
  // 134: the entry of every element's painting, once per z-layer pass.
  virtual void Draw(TFlow* Flow, const THtDrawInfo& DI);
  // The box shadow (first shadow of the value) under or inside the box (InnerPainting.cpp).
  virtual void DrawShadow(const THtDrawInfo& DI);
  // Frees the accumulated transforms of the element, its generated boxes and its
  // subtree; pictures held from the document's cache are let go here too (InnerPainting.cpp).
  virtual void ResetJointMatrix();
  // The document or its html element anchored to the page area of paged output.
  bool ClipsToPageArea();

  // --- the layout entry and the footnote searches of paged output (LayoutEntry.cpp)
  // The element's layout once its boxes are built: the multi-column footnote search when
  // it applies, else one CalcLayoutPass. Answers the Boolean of the last pass run.
  virtual bool CalcLayout();
  // Re-sizes the box after its content or its given width changed, and its block
  // children's (FlexMemo.cpp); answers the new right edge of OuterRect.
  virtual float RecalcBoxWidth();
  // Places the element's scroll bars, and those of the displayed children; elements with
  // live controls of the host move them too (ElementPosition.cpp).
  virtual void UpdatePositions();
  // One layout pass of the element (its lines, its own block, its out-of-flow boxes);
  // true when the pass ended early (ElementLayout.cpp).
  virtual bool CalcLayoutPass();
  // Paged multi-column block whose footnotes are searched for the best reserve.
  bool FootnoteColumnsApply();
  bool CalcLayoutFootnoteColumns();
  // A table row (the caller) whose cells hold footnotes; APass is the row's own pass.
  bool FootnoteCellsApply();
  bool CalcLayoutFootnoteCells(const THtLayoutPass& APass);
  // The element's subtree holds a table (a table element or display table/inline-table).
  bool HasNestedTable();
  // The subtree holds a footnote float and no table.
  bool RowHasFootnote();

  // --- pager marks (PagerMarks.cpp): fingerprints of the paging state of the subtree,
  // equal from one page to the next exactly when nothing advanced
  // Marks of the element's flows and fields, folded with its children's (tables override).
  virtual int64_t PagerStateMark();
  // The print positions of the flows of the element and its subtree.
  int64_t PagedPendingMark();
  // PagerStateMark over the part of the subtree not completely drawn: the pager's progress
  // check, which must not walk the finished part of a long document after every page.
  // Unplaced content clears the flag on all its ancestors, so no progress is skipped.
  virtual int64_t PagerProgressMark();
  // What this element's marks become once its children's are folded in: tables fold in
  // their rows in print.
  virtual int64_t WithOwnPagerRows(int64_t Mark) const { return Mark; }
  // The element's own marks, before its children are folded in.
  uint64_t OwnPagerState() const;

  // --- paged height slices and line clamp (PagedSlices.cpp)
  // Not yet drawn, or first drawn on the current page (always outside paged output).
  bool StartsOnCurrentPage();
  // The element's definite height or min-height continues across pages.
  bool PagedHeightRestApplies();
  // The height spent on earlier pages; 0 on the page where the element starts.
  float PagedHeightUsed();
  // Notes the part of the inner height that lies above the page bottom on this page.
  void RecordPagedHeightSlice();
  // A clipping box split over pages without its clip.
  bool PagedSplitUnclipped();
  // The element's page selector matches the current page (Offset: first page's number).
  bool PageRuleApplies(int32_t Offset);
  // The orientation the "orientation" or "data-orientation" attribute asks of the next page.
  void ReadPageOrientation();
  // The lines -webkit-line-clamp keeps; 0 when no clamp applies.
  int32_t LineClampLines();

  // --- style computation pieces (ElementCalcStyle.cpp)
  // The structural pseudo-classes, until a new parent clears efPseudoCalculated.
  void CalcStructuralPseudoClasses();
  // Whether the element is out of flow: absolute, fixed, running or floated.
  bool IsOutOfFlow() const;

  // --- position and geometry (ElementPosition.cpp)
  // Document position of the origin of the space OuterRect lies in.
  float RealLeft() override;
  float RealTop() override;
  // The same origin on the drawing surface: fixed and running boxes leave the document.
  float SurfaceLeft() override;
  float SurfaceTop() override;
  // A fixed box with both offsets of an axis auto: how far its static place lies from
  // the viewport's origin on that axis; 0 for any other box or axis.
  float FixedStaticShift(bool Horizontal);
  // 146: the document point of character CharIndex; a block-level box answers its page
  // position.
  virtual TPointF CharPoint(int32_t CharIndex, bool AfterPrevious);
  int32_t ScrollLeft() const;
  int32_t ScrollTop() const;
  // The visible horizontal (vertical) scroll bar's height (width), whole pixels; else 0.
  int32_t HScrollBarHeight() override;
  int32_t VScrollBarWidth() override;
  // Live percentage bases of the page size.
  const float* PageWidthBase();
  const float* PageHeightBase();
  // MJoint becomes a copy of the nearest ancestor's, else identity; it always exists after.
  void InheritJointMatrix();
  // The first rectangle's corner in device pixels of the surface.
  TPoint AbsolutePosition();

  // --- layout pass (ElementLayout.cpp)
  // Margins from the style; vertical writing turns them with the writing mode.
  void ReadAreaMargins();
  // BeforeCalcLayout's own part; with Twin, an element of the same style that read its
  // margins just now, the margins come from Twin's instead of the style again.
  void PrepareLayout(const TElement* Twin);
  // The margins in style order (top, right, bottom, left) onto the sides; top and bottom
  // only for Block (inline boxes keep theirs).
  void SetAreaMargins(const float* Px, bool Block);
  // ReadAreaMargins again when percentage margins' container width moved.
  void ReadContainerMargins();
  // CalcLayoutPass (declared with the layout entry): shrink-to-fit width, place at the own
  // line block, UpdateOwnBlock; true when it ends early (inline, display none, no line
  // block, budget spent).
  // Reports the laid-out size and baseline through the own line block (first of
  // LineBlocks); answers the own flow's line building result, true when it did not run.
  bool UpdateOwnBlock(bool ResetFloats, bool Settle);
  void UpdateScrollBars();
  // VDelta of a table cell from its vertical alignment.
  virtual void UpdateVAlign();
  // Places the absolute, fixed and running boxes of the subtree after the pass.
  void PositionOutOfFlow();
  // The same after a page's pass of paged output, passing over the leading children of
  // each element that were finished on an earlier page with every box they hold placed
  // against a box of their own (Document's resume points): placing them again on every
  // page cost the document's boxes times its pages. Answers what the subtree holds that
  // is placed against something outside it (TOutOfFlowReach).
  int32_t PositionOutOfFlowOfPage();
  // With Reset the marks of the subtree are cleared; else Changed is set at the first
  // container whose size moved more than 0.51 px from what its queries read.
  void CheckContainerQueries(bool Reset, bool& Changed);

  // --- position from line (ElementPositionFromLine.cpp)
  // The final place from the own line block; Flow is the flow being built, nil after the pass.
  void PositionFromLine(TFlow* Flow);
  // Grows the document's scrollable extent and the container flow's content rectangle.
  void ExtendDocumentExtent();

  // --- attributes (ElementAttributes.cpp)
  // The attributes of a start tag: style, script and link elements, then every
  // attribute as a presentational hint.
  void ParseAttributes(THtmlParser* HP) override;
  // S as the attribute text of a start tag, given to ParseAttributes.
  void ParseAttributesString(const String& S);
  // The presentational mapping; on body, "link" colours the anchors.
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  virtual void RecalcStyle();
  // The style's reset; the text style follows the body's.
  void ResetStyle(bool Value) override;

  // --- frames and paint offsets (ElementCoords.cpp)
  // Adds the origin of the children's space to a point: the inner corner, less the
  // scroll offsets; in paged output a point pushed far right by nested margins on a
  // narrow page is held at x 300.
  virtual void AddClientOrigin(float& X, float& Y);
  // P through the inverse of the element's own transform; unchanged when there is none
  // or it cannot be inverted. UntransformPoint is the same, not overridable.
  virtual void PointToLocal(TPointF& P);
  void UntransformPoint(TPointF& P);
  // A document point through the inverse of the nearest accumulated transform.
  TPointF DocumenttoClient(const TPointF& P);
  // The canvas's device scale against 96 dpi; 1 without a canvas.
  virtual float CanvasScale();
  // The inner box's corner in device pixels, where native controls go.
  int32_t DeviceInnerLeft();
  int32_t DeviceInnerTop();
  // Scrolls the vertical overflow so that descendant E shows, its top never leaving.
  void ScrollIntoView(TElement* E);
  // Within the scroll bar's range; nothing without overflow data.
  virtual void SetScrollLeft(int32_t Value);
  virtual void SetScrollTop(int32_t Value);

  // --- line rectangles and line blocks at a point (ElementLineRects.cpp)
  // The rectangle of the element on line Line counted from its start line; the border
  // box for block-level boxes and boxes of fewer than two line blocks.
  TRectF Rects(int32_t Line) override;
  // Rects with the width of a space hanging past the line end in HangW, added to the
  // right edge when KeepHang.
  TRectF RectsEx(int32_t Line, bool KeepHang, float& HangW);
  // The container lines of the first and last shown line block; 0 without blocks.
  int32_t StartLine() override;
  int32_t EndLine() override;
  // The line block under (X, Y), filtered by tag ("*": any element) and class, climbing
  // to the parents' first runs; a higher z-index found earlier stays in Res.
  void GetLineBlockAt(float X, float Y, std::u16string_view ATag, std::u16string_view AStyleClass,
                      THtLineBlock*& Res, const THtDrawInfo& DI, bool Outside);
  // The line block of the own flow nearest to document point (X, Y), down to line elements.
  virtual THtLineBlock* GetNearestLineBlockAt(float X, float Y);

  // --- content and state setters (ElementSetters.cpp): each marks the document for a
  // new layout and repaint; markup that brings new elements marks the keys stale
  void SetInnerHTML(const String& S) override;
  void SetInnerText(const String& S) override;
  void SetOuterHTML(const String& S) override;
  void SetSelfStyle(const String& S) override;
  // Applies or removes a pseudo-class on the style, with Recursive on the whole subtree.
  void SetPseudoClass(TCSSPseudoClass PClass, bool Add, bool Recursive);
  // The document's next keys to the element and its subtree, in tree order.
  void AssignIndexes();
  // The script function Func run with this element and Param; 0 without an adapter.
  int32_t ScriptEventParam(TObject* Func, THtNode* Param) override;
  // 3: the script function Func run with this element; its result is dropped.
  void ScriptEvent(TObject* Func) override;

  // --- navigation (ElementNavigation.cpp)
  TElement* Next() const;
  TElement* Previous() const;
  // Document order: the next node, and the last leaf of the previous sibling (or the parent).
  TElement* NextElement() const;
  TElement* PreviousElement() const;
  TElement* NextVisibleElement() const;
  // The previous element that can hold the caret on a line; an empty inline table is
  // found going forwards only.
  TElement* PreviousLineElement();
  // Text positions the element itself contributes: 0 for elements, 2 for a br, the
  // shown characters of a text.
  virtual int32_t AbsolutePositionDelta();
  // The text positions before the element in document order.
  int32_t AbsoluteLinePosition();

  // --- hit testing (ElementHitTest.cpp); points in document pixels
  // The point is on the element, or unless SelfOnly on a descendant; Clipped: an
  // ancestor clips the point away, so only descendants (positioned ones) can be hit.
  virtual bool HitTest(float X, float Y, bool SelfOnly, bool Clipped);
  virtual bool ContainsPoint(float X, float Y, float OriginX, float OriginY, bool SelfOnly, bool Clipped);
  THitTestArea HitTestEx(int32_t X, int32_t Y);
  // Adds the elements under the point with a z-index of at least MinZ, descendants first.
  void CollectElementsAtPoint(float X, float Y, int32_t MinZ, bool Clipped, std::vector<TElement*>& List,
                              const THtDrawInfo& DI);
  bool HorizontallyOutOfView(float DX, float DY);
  bool RectInView(const TRectF& R);
  bool RectInView(const TRect& R);

  // --- tree editing (ElementTreeEdit.cpp); keys follow document order
  // Appends E as the last child; returns E.
  TElement* Add(TElement* E);
  // Moves E just before EBefore; raises "Element not found" when EBefore is no child.
  TElement* InsertBefore(TElement* EBefore, TElement* E);
  // Appends the parsed markup, then styles the document again.
  THtmlNode* AddHTML(const String& HTML) override;
  // Puts the parsed markup before the children; the first node put in, or nil.
  THtNode* InsertHTML(const String& Html);
  // Z joins the stacking context's layers unless present.
  void AddZIndex(int32_t Z);

  // --- mouse handling (ElementMouse.cpp): points are whole document pixels, State and
  // Shift the shift state of the event (THtShiftState bits), cursors platform cursor
  // numbers (THtCursor)
  // Walks the subtree under the point with the paint offsets of painting, sets the
  // document's Event.Target, and may offer a resize cursor and SizingElement.
  virtual void MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI);
  // Hover on and off, with the enter and leave notifications.
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Press (Down) or release of a button over the element.
  virtual void DoMouseDown(int32_t X, int32_t Y, bool Down, bool& Handled, uint32_t Shift);
  // Scrolls the overflowing boxes under MousePos by a tenth of WheelDelta.
  virtual void MouseWheel(uint32_t Shift, int32_t WheelDelta, const TPoint& MousePos);
  static int32_t CSSCursorToCursor(TCSSCursor Cursor);
  static int32_t SizingHandleCursor(int32_t Handle);
  // The sizing handle of border box R under (X, Y): 1 top-left, 2 top, 3 top-right,
  // 4 left, 5 right, 6 bottom-left, 7 bottom, 8 bottom-right; 0 none.
  static int32_t SizingHandleAt(const TRectF& R, int32_t X, int32_t Y);

  // --- dragging and user sizing (ElementDrag.cpp)
  void BeginDrag(int32_t X, int32_t Y);
  void TrackDrag(int32_t X, int32_t Y, uint32_t Shift);
  virtual void EndDrag(int32_t X, int32_t Y);
  virtual void BeginSizing(bool Horizontal, bool Vertical, int32_t X, int32_t Y);
  void SizeByMouse(int32_t X, int32_t Y);
  void DropIntoSortable(int32_t X, int32_t Y);

 // A generated box: its content evaluated again (the page number of the page being
  // laid out); answers whether its text changed.
  bool RefreshGeneratedContent();

 private:
  void TakeChild(TElement* Child, bool FindChildContainer);
  // ElementTreeEdit.cpp: InsertAfter without the keys and the container.
  void PlaceAfter(TElement* Reference, TElement* E);
  // ElementCalcStyle.cpp
  void RebuildSelfStyleSheet();
  void ApplyAnimation(TCSSStyleSheet* Sheet);
  void CleanFootnoteText();
  // Styles the ::before (Which pcBefore) or ::after box from List; answers whether the
  // box appeared or disappeared.
  void StylePseudoBox(TCSSPseudoClass Which, TCSSWeightList* List, bool HasMatches);
  void StylePseudoChildren(TElement* Box, TCSSStyleSheet* Sheet);
  void ApplyMarker(TCSSStyleSheet* Sheet);
  void SetVisibility();
  bool NothingBeforeOnLine();
  void AddZLayer(int32_t Z);
  // BoxBuilding.cpp
  void CalcReplacedInlineBox(TFlow* Flow);
  void CalcInlineMarks(TFlow* Flow);
  // Line height and ascent of the font the inline marks use.
  void InlineFontMetrics(float& LineHeight, float& Ascent);
};

// The own flow of N as an element; nil when it has none.
TFlow* HtFlowOf(TStyledHTMLNode* N);

// An auto width below 60 px is raised to 60, or to all of Avail when that is less.
float AutoWidthFloor(float W, float Avail);

// The sheet text of a style element: empty unless its type is absent or text/css;
// trimmed, without a leading "<!--" or "<![CDATA[" and the last three characters.
String HtStyleElementSheetText(THtNode* Style);

// The position of N among its parent's children; -1 without a parent. Walks back through
// siblings count down from here: each previous-sibling lookup scans the list anew.
int32_t HtSiblingPosition(const THtNode* N);

// A node list whose items are elements.
class TElementList : public THtNodeList {
 public:
  explicit TElementList(bool AOwnsObjects = true) : THtNodeList(AOwnsObjects, false) {}
  TElement* Items(int32_t Index) const { return static_cast<TElement*>(GetNode(Index)); }
};

// Every position and size of a block asks this: inline, where the element is complete.
inline bool THtLineBlock::Vertical() const { return E && E->HasFlag(efVertical); }

// Children and logged nodes the pager marks looked at on this thread: a deterministic
// count for the tests.
extern thread_local constinit int64_t HtPagerMarkSteps;

}  // namespace vyk
