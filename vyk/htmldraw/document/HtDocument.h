// THtDocument: the root element of a rendered HTML document. It owns the tree below it,
// the document style sheet, the selection and the queues the elements feed. This is the
// part the element layer stands on: the fields elements read and write, the style pass
// over the tree with quote resolution, the quirks decision when a text is parsed, the
// element-order counter, the event queue, and the markup of the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class TAbstractAnimation;
class THtCanvas;
class THtImage;
class THtImages;
class TCSSStyleSheet;
class TCSSWeightList;
class TSelfStyles;

// The current mouse event: its target and whether a handler stopped it.
struct THtMouseEvent {
  TElement* Target = nullptr;
  bool Stopped = false;
  void StopPropagation() { Stopped = true; }
};

// A rectangle a repaint must cover: a fixed box's OuterRect, or a filtered box's moved
// into document space.
struct THtLayerRect {
  bool Fixed = false;
  TRectF Rect;
};

// One queued element event.
struct THtElementEvent {
  TElement* E = nullptr;
  TElement* Target = nullptr;
  String Event;
  uint32_t Shift = 0;
};

class THtDocument : public TElement {
  HT_NODE_CLASS(THtDocument)

 public:
  THtDocument();
  // Destroying is set first; the tree goes before the caches its elements use.
  ~THtDocument() override;

  // --- paging
  bool Paged = false;
  // Painted colours have their lightness inverted (TElement::PenColor, BrushColor).
  bool DarkMode = false;
  int32_t Page = 0;
  float PageWidthPixels = 0;
  float PageHeightPixels = 0;
  // Top, right, bottom, left in whole pixels.
  int32_t PageMargins[4] = {0, 0, 0, 0};
  // The current sheet's content area while paging has set one.
  TRectF FPageContentRect;
  // The bottom of the current page's content area in document pixels; set by paging.
  float FPageBottom = 0;
  float PageBottom() const { return FPageBottom; }
  // The mark of the page being made: non-zero, one per page of a paging pass; a page
  // mark of paging proper takes its place.
  int32_t FPageMark = 1;
  int32_t PageMark() const { return FPageMark; }
  bool MarkIsThisPage(int32_t Mark) const { return Mark == FPageMark; }
  // Called with every element before Draw decides anything.
  std::function<void(TElement* E, const THtDrawInfo& DI)> BeforeElementDraw;
  float FPageContentWidth = 0;
  float FPageContentHeight = 0;
  // The section whose numbering counter(page) follows; not owned.
  TPageBreakElement* CurrentSection = nullptr;

  // The canvas the document paints on; not owned, nil while nothing paints.
  THtCanvas* Surface = nullptr;
  bool ShowImages = true;
  // Paged output writes link areas for :link elements.
  bool ExportHyperlinks = true;
  // Where the document's origin lies on the canvas (fixed backgrounds stay put).
  float FDocOffsetX = 0, FDocOffsetY = 0;

  // --- layout viewport and media
  TRectF FViewport{0, 0, 1024, 768};
  int32_t ClientWidth = 1024;
  int32_t ClientHeight = 768;
  int32_t DeviceWidth = 1024;
  TCSSMedia Media = cmScreen;

  // --- tree and styles
  // The body element; the document itself until parsing finds one.
  TElement* BodyElement = nullptr;
  std::unique_ptr<TCSSStyleSheet> Styles;
  bool SharedStyles = true;
  float FDefaultFontSize = 16;
  String FDefaultFontName = u"Times New Roman";
  THAlign FDefaultTextAlign = thStart;
  uint32_t FDefaultTextColor = 0xFF000000u;
  float Opacity = 1;
  bool HasFixedAttachment = false;
  // Class names met while parsing, each once.
  std::vector<String> DocumentClasses;
  THtQuirksMode QuirksModeSelector = qmAuto;
  // Quirks rendering of class names, fonts and tables; LineBoxQuirks for line boxes.
  bool FQuirksMode = true;
  bool LineBoxQuirks = true;
  bool EnableAnimations = true;

  // --- state flags
  bool NeedRecalc = true;
  bool NeedRepaint = false;
  bool Changed = false;
  bool Active = true;
  bool Destroying = false;
  // Set while the document styles itself: generated content is evaluated anew.
  bool FStylingNow = false;
  // Some generated content uses quotes: ResolveQuotes runs after the style pass.
  bool FUsesQuotes = false;
  bool FUsesContainerQueries = false;
  bool HasFootNotes = false;
  // aspect-ratio is not applied; AspectSeen tells that some element asked for it,
  // AspectApplied that one got a height from it.
  bool IgnoreAspectRatio = false;
  bool AspectSeen = false;
  bool AspectApplied = false;
  // Scale of text and natural sizes against CSS pixels.
  float FontScale = 1;
  // Layout time budget in milliseconds (0: none), the tick it runs from, and whether it
  // ran out; set through SetLayoutBudgetMS. LayoutTimedOut latches.
  uint32_t LayoutBudgetMS = 0;
  uint32_t FLayoutBudgetStart = 0;
  bool LayoutTimedOut = false;
  // A display changed in the last style pass.
  bool FLayoutChanged = false;
  // Set while the markup of the selection is written.
  bool FSelectedOnly = false;
  // The three weight lists are lent to an element's pass.
  bool FWeightListsLent = false;

  // --- interaction
  std::unique_ptr<TDocSelection> Selection;
  THtMouseEvent Event;
  TElement* DragElement = nullptr;
  TElement* SizingElement = nullptr;
  TElement* ActiveTable = nullptr;
  // Editing marks: the selection tint of designer-selected elements (alpha 0: none),
  // the current block's frame, sizing handles, and the frames of border-less table cells.
  uint32_t DesignerSelectionColor = 0;
  bool HighlightCurrentBlock = false;
  bool EnableResize = false;
  bool ProportionalImageResize = false;
  bool DesignerGrid = false;
  // The handle being dragged: 0 none, 1 top-left, 2 top, 3 top-right, 4 left, 5 right,
  // 6 bottom-left, 7 bottom, 8 bottom-right; ProportionalSizing while Shift is held.
  int32_t SizingHandle = 0;
  bool ProportionalSizing = false;
  int32_t FSizingUserWidth = 0;
  int32_t FSizingUserHeight = 0;
  // Not owned; nil when scripting is off.
  THtScriptAdapter* ScriptAdapter = nullptr;

  // --- text measuring (the canvas class and fonts of the text elements)
  // The canvas class text is split and measured with; nil: the default one.
  THtCanvasClass CanvasClass = nullptr;
  // Where the elements' fonts come from; not owned; nil: the canvas class's shared one.
  THtFontCollection* FontCollection = nullptr;
  // The locale fonts are chosen for (CJK glyph forms); empty: none.
  String FontLocale;
  // Pixels per inch of paged output: paged text is measured at PrintDPI / 96.
  int32_t PrintDPI = 96;
  // Text typed by an editor: its spaces stay as typed.
  bool EditorMode = false;
  // Text is painted in the document's default colour only.
  bool DefaultColorOnly = false;
  // Digits the page count is given room for in running bands (0: none).
  int32_t PageCountDigits = 0;
  // Asked for the text of a template text node: Value holds the content on the way in
  // and takes the answer.
  std::function<void(String& Value, TElement* E, const String& Template)> OnGetParam;

  // --- element layout and positioning
  // The offset of the element being dragged, while it has efDrag and efDragMoved.
  int32_t DragX = 0;
  int32_t DragY = 0;
  // The document is shown in a host window, whose scroll bars scrolling boxes get.
  bool HasHostControl = false;
  // Set while the layout driver runs a viewport layout: no container-query re-layout.
  bool Calculating = false;
  // The viewport of the last unpaged CalcSize.
  TRectF LastMeasureViewPort;
  // Height of the footnote area of the current page; set by paging.
  float FFootNoteAreaHeight = 0;
  // Fixed boxes, and boxes with a filter, that a repaint must cover; emptied by the
  // layout driver before the out-of-flow boxes are placed.
  std::vector<THtLayerRect> LayerRects;
  // The layout size of the window in CSS pixels (ClientWidth / ClientHeight over the
  // scale factor).
  float ScaledClientWidth();
  float ScaledClientHeight();
  // The file the document was loaded from; relative addresses resolve against its folder.
  String CurrentFile;
  // The text behind Url (a linked style sheet, a script). Fetching is the image and URL
  // loader's, which decides what may be read; here nothing is.
  virtual String GetURL(const String& Url);
  // Custom font faces of the document: here none; the font loader answers its faces.
  virtual bool IsCustomFontFamily(const String& Family);
  virtual String CustomFontFaceName(const String& Family, THtFontStyles Style);
  // Clears (Reset) or checks the container-query marks of the tree; nothing while no
  // element read a container size.
  void ResetContainerQueries();
  bool ContainerQueriesChanged();
  // Styles the tree again, for a container-query re-layout.
  void RecalcStyles();
  // Lays out for Viewport, then again (at most kMaxContainerQueryRelayouts times) while
  // a container has moved away from the size its queries read.
  void CalcSize(const TRectF& Viewport);
  static constexpr int32_t kMaxContainerQueryRelayouts = 3;
  // One layout of the tree for Viewport: the passes, then the out-of-flow boxes.
  virtual void CalcViewportLayout(const TRectF& Viewport);

  // --- lists the elements feed
  std::vector<TElement*> FTransitionElements;
  std::vector<TElement*> FRunningElements;
  std::vector<THtElementEvent> FElementEvents;
  std::vector<std::unique_ptr<TAbstractAnimation>> FAnimations;

  // --- images
  // Images by URL, and gradient pattern images; made on first use.
  THtImages* Images();
  // The image Url names for E: the one already listed under it, nil when there is none.
  // Loading from outside is the image loader's, which overrides this.
  virtual THtImage* GetImage(const String& Url, TElement* E, bool SetURLOnly);

  // --- operations
  // Decides quirks mode from the text, parses it into the document, takes the html
  // element's place, finds the body, reads the style elements and styles the tree.
  void Parse(const String& HTML);
  // The style pass over the whole tree with Sheet; quotes are resolved afterwards.
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  // Parses a style sheet text into Styles.
  void ParseStyles(const String& Text) override;
  // The document is its own container.
  void FindContainer() override;
  // Resets the style; a non-zero default font size becomes its font size.
  void ResetStyle(bool Value) override;
  // The quote depths of the generated boxes in document order.
  void ResolveQuotes();
  // The next element index: generations 10000 apart, so that elements inserted later
  // find room between two neighbours.
  double GenIndex() { return double(FNextIndex++) * kIndexSpacing; }
  static constexpr double kIndexSpacing = 10000;
  // Starts a layout budget of MS milliseconds from now (0: none).
  void SetLayoutBudgetMS(uint32_t MS);
  // False without a budget; true, and from then on, once more than the budget passed.
  bool LayoutBudgetSpent();
  // Forgets every reference to E, which is being destroyed.
  void ElementDestroyed(TElement* E);
  void AddElementEvent(TElement* E, const String& EventName, uint32_t Shift);
  void AddRunningElement(TElement* E);
  void AddAnimation(std::unique_ptr<TAbstractAnimation> Animation);
  // Removes E's animations but Except.
  void DeleteElementAnimations(TElement* E, TAbstractAnimation* Except);
  // The markup of the selection; empty for an empty selection.
  String GetSelectedHTML();
  THtScriptAdapter* GetScriptAdapter() const { return ScriptAdapter; }
  // CanvasClass, else the default canvas class, else the base canvas.
  THtCanvasClass GetCanvasClass() const;
  // FontCollection, else the canvas class's shared collection (nil when it has none).
  THtFontCollection* GetFontCollection() const;
  // One of the three weight lists the style pass lends the elements (FWeightListsLent).
  TCSSWeightList& WeightList(int32_t Index) { return *FWeightLists[size_t(Index)]; }
  TSelfStyles& SelfStyles() { return *FSelfStyles; }

 private:
  void NormalizeTree();
  // Element indexes in document order from 1.
  void RenumberIndexes();
  void ReadStyleElements();

  int64_t FNextIndex = 1;
  std::unique_ptr<THtImages> FImages;
  std::unique_ptr<TCSSWeightList> FWeightLists[3];
  std::unique_ptr<TSelfStyles> FSelfStyles;
  std::mutex FLayoutLock;
  std::mutex FEventLock;
  std::mutex FAnimationLock;
};

}  // namespace vyk
