// THtDocument: the root element of a rendered HTML document. It owns the tree below it,
// the document style sheet, the selection and the queues the elements feed. This is the
// part the element layer stands on: the fields elements read and write, the style pass
// over the tree with quote resolution, the quirks decision when a text is parsed, the
// element-order counter, the event queue, and the markup of the selection.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/CssSeams.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htmlcss/CSSTypes.generated.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/forward.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/FontStyles.h"
#include "vyk/htutils/Geometry.h"

namespace platform {
class TStream;
}

namespace vyk {

class TAbstractAnimation;
class THtCanvas;
class THtImage;
class THtImages;
class THtRecordedPages;
class TCSSStyleSheet;
class TCSSWeightList;
class TSelfStyles;
class THtHostForm;
class THtMetaTextRec;
class THtHostedControl;
class TFormValuesList;
struct THtPrintDialog;

// What the document's layout driver asks of the element layout pass. The element
// module connects them at start-up; unset, the tree keeps the boxes it has.
struct TDocumentLayoutSeams {
  // Builds the tree's boxes into RootFlow and lays them out (box building, the
  // before-layout step and the layout pass), the document's budget permitting.
  std::function<void(THtDocument* Doc, TFlow* RootFlow)> LayoutTree;
  // Places the out-of-flow boxes after the layout pass.
  std::function<void(THtDocument* Doc)> PositionOutOfFlow;
  // A container that a container query read changed its inner size by more than 0.51 px.
  std::function<bool(THtDocument* Doc)> ContainerSizesChanged;
  // Lays the document out in pages on its print surface, which it leaves in Surface
  // (the paging driver); the one-call PDF conversions need it.
  std::function<void(THtDocument* Doc)> GeneratePages;
};
TDocumentLayoutSeams& DocumentLayoutSeams();


// The current mouse event: its target and whether a handler stopped it.
struct THtMouseEvent {
  TElement* Target = nullptr;
  bool Stopped = false;
  void StopPropagation() { Stopped = true; }
  // The pointer in viewport pixels and in whole document pixels.
  int32_t ClientX = 0, ClientY = 0;
  int32_t PageX = 0, PageY = 0;
  // Set for each event dispatched: 1 left, 2 middle, 3 right, 0 none; and the shift state.
  int32_t Button = 0;
  uint32_t Shift = 0;
};

// Bits of an input event's shift state.
enum THtShiftState : uint32_t {
  hssShift = 1,
  hssAlt = 2,
  hssCtrl = 4,
  hssLeft = 8,
  hssRight = 16,
  hssMiddle = 32,
  hssDouble = 64,
  hssTouch = 128,
};

// The platform's standard cursors, as the host control is told them.
enum THtCursor : int32_t {
  hcDefault = 0,
  hcCross = -3,
  hcIBeam = -4,
  hcSizeNESW = -6,
  hcSizeNS = -7,
  hcSizeNWSE = -8,
  hcSizeWE = -9,
  hcHSplit = -14,
  hcVSplit = -15,
  hcHelp = -20,
  hcHandPoint = -21,
};

// Which selection marker a touch drags.
enum THtTouchMarker : uint8_t { tmNone, tmLeft, tmRight };

// How the touch selection markers' handles look; the platform's own look is the
// Windows one, a round handle.
enum THtSelectHandleStyle : uint8_t { shPlatform, shWindows };

// Editing options: the table shows marks for adding a column or a row at its edges.
enum THtDocumentOption : uint8_t { hoAddColMarks, hoAddRowMarks };
struct THtDocumentOptions {
  uint8_t Bits = 0;
  bool Contains(THtDocumentOption O) const { return (Bits >> O) & 1u; }
  void Include(THtDocumentOption O) { Bits = uint8_t(Bits | (1u << O)); }
  void Exclude(THtDocumentOption O) { Bits = uint8_t(Bits & ~(1u << O)); }
};

// A table column moved from OldIndex to NewIndex.
using THtTableColumnMoveEvent = std::function<void(TElement* Table, int32_t OldIndex, int32_t NewIndex)>;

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

// The part of one footnote shown on the current page.
struct THtFootNoteWindow {
  // The first block shown (nil: the note's beginning) and the first not shown (nil: the
  // note ends on this page).
  THtLineBlock* Start = nullptr;
  THtLineBlock* Stop = nullptr;
  // Y of the first shown line within the note, and the pixels the window takes.
  float Top = 0;
  int32_t Height = 0;
  bool Empty = false;
  bool Rest = false;
  // The first note of a page: the pixels above it for the separator its element asks for
  // ("data-note-separator": its height and the rule's length in pixels), 0 without.
  int32_t Separator = 0;
  float SeparatorLength = 0;
};

// A footnote continued on the next page from Start (nil: its beginning).
struct THtFootNoteCarry {
  TElement* E = nullptr;
  THtLineBlock* Start = nullptr;
};

// A table kept beside the lines it was pulled up to: the block lines it covers (from its
// anchor), its geometry when measured, and whether its float area holds on this page.
struct THtWrapPin {
  TElement* M = nullptr;
  TElement* Cont = nullptr;
  TElement* Anchor = nullptr;
  // Table top and the table's own line, from the anchor line's y.
  float D = 0;
  float Span = 0;
  TRectF Rect;
  // The container's inner width when measured.
  float W0 = 0;
  // Extra gaps: left of a right-hand table, right of a left-hand one.
  float DL = 0;
  float DR = 0;
  bool Active = false;
  float BandTop = 0;
};

// Answers whether paging may lay out page Page (0 for the first); false ends it.
using TNewPageEvent = std::function<bool(THtDocument* Sender, int32_t Page)>;

// What a pass changed of an element's vertical margins, to take back.
struct THtMarginUndo {
  TElement* E = nullptr;
  float OuterBottom = 0;
  float MarginTop = 0;
  float MarginBottom = 0;
  // The style declared margins (cgMargin of its general properties).
  bool MarginsDeclared = false;
};

class THtDocument : public TElement {
  HT_NODE_CLASS(THtDocument)

 public:
  THtDocument();
  // ACanvasClass nil: the process's default canvas class; raises "No canvas class
  // provided to HTML document" when there is none. Threaded documents share no font
  // state with other documents.
  THtDocument(THtCanvasClass ACanvasClass, bool Threaded);
  // Destroying is set first; the tree goes before the caches its elements use.
  ~THtDocument() override;

  // --- paging
  bool Paged = false;
  // Painted colours have their lightness inverted (TElement::PenColor, BrushColor).
  bool DarkMode = false;
  int32_t Page = 0;
  // The horizontal page of the paging pass.
  int32_t HPage = 0;
  // Kept for hosts; the document's own operations neither read nor write these.
  int32_t NextRealTop = 0;
  int32_t MaxNonBreakPart = 10;
  bool RepeatPage = false;
  float PageWidthPixels = 0;
  float PageHeightPixels = 0;
  // Top, right, bottom, left in whole pixels.
  int32_t PageMargins[4] = {0, 0, 0, 0};
  // The current sheet's content area while paging has set one.
  TRectF FPageContentRect;
  // A fixed page bottom for layouts without a sheet (0: computed from the sheet, the
  // margins and the shift the line builder sets).
  float FPageBottom = 0;
  // The bottom of the usable page area in document pixels.
  float PageBottom() const;
  // Page marks: elements note on which page something happened to them. The mark of the
  // current page is Page + 3, so that the pages before the first printed one stay above
  // 0, which means "never set".
  int32_t PageMark() const { return Page + 3; }
  bool MarkIsThisPage(int32_t Mark) const { return Mark == Page + 3; }
  bool MarkIsPreviousPage(int32_t Mark) const { return Mark == Page + 2; }
  // 0 for an unset mark, 1 for the current page's, 2 for the previous page's, 3 else.
  int32_t MarkAge(int32_t Mark) const;
  // Forced page breaks before the current page (the counter page-selector rules read);
  // the line builder advances the copy taken for the running page pass when it takes one.
  int32_t ForcedPage = 0;
  int32_t FNextForcedPage = 0;
  // The orientation paging gives the next page.
  TCSSOrientation NextPageOrientation = coDefault;
  // Called with every element before Draw decides anything.
  std::function<void(TElement* E, const THtDrawInfo& DI)> BeforeElementDraw;
  float FPageContentWidth = 0;
  float FPageContentHeight = 0;
  // The section whose numbering counter(page) follows; not owned.
  TPageBreakElement* CurrentSection = nullptr;

  // The canvas the document paints on; not owned, nil while nothing paints.
  THtCanvas* Surface = nullptr;
  bool ShowImages = true;
  // Images load when first painted rather than while the document loads.
  bool LazyImageLoading = false;
  // Paged output writes link areas for :link elements.
  bool ExportHyperlinks = true;
  // On screen, forced page breaks are marked with a dashed line.
  bool ShowPageBreaks = false;
  // Text painting: the selection is not shown; it is painted as one blended rectangle
  // per text group (collected by AddSelectionRect); matches of HighlightText are
  // highlighted; misspelt words are marked.
  bool HideSelection = false;
  bool BlendedSelection = false;
  const String& HighlightText() const { return FHighlightText; }
  // Stores the text lower-cased; what the paint cache holds is stale.
  void SetHighlightText(const String& Value);
  bool SpellChecking = false;
  // Painting goes through an off-screen buffer.
  bool DoubleBuffered = false;
  // The blended selection rectangles of the current painting, and the footnotes printed
  // on the current page.
  std::vector<TRectF> SelectionRects;
  std::vector<TElement*> PrintedFootNotes;
  // Where the document's origin lies on the canvas (fixed backgrounds stay put).
  float FDocOffsetX = 0, FDocOffsetY = 0;

  // --- layout viewport and media
  TRectF FViewport{0, 0, 1024, 768};
  int32_t ClientWidth = 1024;
  int32_t ClientHeight = 768;
  int32_t DeviceWidth = 1024;
  // The viewport width media queries see while paging without a page box (0: the client's).
  int32_t MediaViewportWidth = 0;
  // The document that holds this one as a frame; nil for a top document.
  THtDocument* ParentDocument = nullptr;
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
  // Spell checking: the handler answers whether Word, the text of a word of E, is
  // correct; asked only while SpellChecking is on.
  std::function<bool(TElement* E, const String& Word)> OnSpellCheck;
  // Set by the line builder when it places inline content on the page being made.
  bool PageHasInlineContent = false;
  bool EnableAnimations = true;

  // --- state flags
  // The animation thread sets these three (and reads Visible, SubscribedtoAnimation and
  // HasAnimatedImages) while the document's own thread works with them.
  std::atomic<bool> NeedRecalc{true};
  std::atomic<bool> NeedRepaint{false};
  std::atomic<bool> Changed{false};
  bool Active = true;
  bool Destroying = false;
  // Set while the document styles itself: generated content is evaluated anew.
  bool FStylingNow = false;
  // Plain elements the style pass found with a table display (table, inline-table,
  // table-row-group, table-row, table-cell) and that display, in document order: the
  // table boxes are built for them once the pass is over (AnonymousTables.h).
  std::vector<std::pair<TElement*, TDisplayStyle>> FTableDisplayQueue;
  // While a whole style pass runs: 1, or 2 when the document's font settings are those
  // the previous whole pass saw, so that text nodes under a style not cascaded again may
  // keep their fonts unchecked (TTextElement::CalcStyle); 0 outside.
  uint8_t FTextFontPass = 0;
  // Counts the times the document registered fonts of its own.
  uint32_t FCustomFontLoads = 0;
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
  // Picture-size cap of svg pictures in CSS pixels (0 or less: none), and the count and
  // text of the last picture it shrank; for the library's users.
  float ImgPageCapWidth = 0;
  float ImgPageCapHeight = 0;
  int32_t SvgPageCapCount = 0;
  String SvgPageCapInfo;
  // Layout time budget in milliseconds (0: none), the tick it runs from, and whether it
  // ran out; set through SetLayoutBudgetMS. LayoutTimedOut latches.
  uint32_t LayoutBudgetMS = 0;
  uint32_t FLayoutBudgetStart = 0;
  bool LayoutTimedOut = false;
  // A display changed in the last style pass.
  bool FLayoutChanged = false;
  // Line breaking keeps nowrap text whole even where its word-break would cut it;
  // NoWrapRunKept latches once such a run overflowed its line.
  bool NoWrapRunsWhole = false;
  bool NoWrapRunKept = false;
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
  bool EnableResize = true;
  THtDocumentOptions Options;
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
  // The element last under the mouse, and the one under the last button press.
  TElement* FHoverElement = nullptr;
  TElement* FPressedElement = nullptr;
  // Told of every element being destroyed, while the element is still whole.
  std::function<void(THtDocument* Sender, TElement* E)> OnElementDeleted;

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

  // --- footnotes of the page being made and the trial layouts that search them
  // Footnotes placed on the current page, in order, with one window each.
  std::vector<TElement*> FPageFootNotes;
  std::vector<THtFootNoteWindow> FFootNoteWindows;
  // Whole pixels of footnote area used on the page; the bottom page margin includes it.
  int32_t FFootNoteUsed = 0;
  // Footnote height a trial layout took off the page in advance and no footnote used yet.
  int32_t FFootNoteReserve = 0;
  // Trial layouts in progress; above 0 no further search starts.
  int32_t FootNoteTrialDepth = 0;
  // Margins the line builder changed during passes, so that a trial can be taken back.
  std::vector<THtMarginUndo> FMarginUndo;
  // Notices of boxes that did not fit the rest of a page.
  int32_t ReplacedPageBreakCount = 0;
  String ReplacedPageBreakInfo;
  // Notes E's outer bottom and vertical margins before a pass changes them.
  void NoteMarginUndo(TElement* E);
  // Takes back the notes from the last down to index AKeep, which stays the length.
  void UndoMargins(int32_t AKeep);
  // --- element layout and positioning
  // The offset of the element being dragged, while it has efDrag and efDragMoved.
  int32_t DragX = 0;
  int32_t DragY = 0;
  // The document is shown in a host window, whose scroll bars scrolling boxes get.
  bool HasHostControl = false;
  // Height of the footnote area of the current page; set by paging.
  float FFootNoteAreaHeight = 0;
  // Fixed boxes, and boxes with a filter, that a repaint must cover; emptied by the
  // layout driver before the out-of-flow boxes are placed.
  std::vector<THtLayerRect> LayerRects;
  // Custom font faces of the document (DocFonts.cpp): a family of the sheet's @font-face
  // rules one of whose faces loaded; the registered face name for a family and style
  // (the family itself, taken over, when none is registered).
  virtual bool IsCustomFontFamily(const String& Family);
  virtual String CustomFontFaceName(String Family, THtFontStyles Style);
  // Fetches and registers every @font-face face, each in its own guard.
  void LoadCustomFonts();
  // At least 16 bytes starting with a font-file signature.
  static bool IsFontFileMagic(const THtBytes& Bytes);
  // IsFontFileMagic, or the check is switched off (ZV_NO_VYKFONTMAGIC exactly "1").
  static bool FontBytesAcceptable(const THtBytes& Bytes);
  // The same for the first 16 bytes of a file; a file that cannot be opened raises.
  static bool FontFileAcceptable(const String& FileName);
  // Lower-cased families of which a face loaded.
  std::set<String> FAvailableFontFamilies;
  // Clears (Reset) or checks the container-query marks of the tree; nothing while no
  // element read a container size.
  void ResetContainerQueries();
  bool ContainerQueriesChanged();
  static constexpr int32_t kMaxContainerQueryRelayouts = 3;

  // --- lists the elements feed
  std::vector<TElement*> FTransitionElements;
  std::vector<TElement*> FRunningElements;
  // Generated boxes of the body whose content names the page: made again before each
  // page is laid out, so that they show the page they are drawn on.
  std::vector<TElement*> FPageNumberBoxes;
  // The listed boxes are being made again: they are listed already.
  bool FRefreshingPageNumbers = false;
  // The first listed box not drawn on an earlier page.
  size_t FPageNumberFirst = 0;
  // Page-counter boxes made again before one page, at most.
  static constexpr size_t kMaxPageNumberRefreshes = 2000;
  void RefreshPageNumberBoxes();
  std::vector<THtElementEvent> FElementEvents;
  std::vector<std::unique_ptr<TAbstractAnimation>> FAnimations;

  // --- images
  // Images by URL, and gradient pattern images; made on first use.
  THtImages* Images();
  // The image Url names for E, one object per URL (DocImages.cpp): data URLs, virtual
  // sources, background loads, the host's callbacks, allowed local files, GetURL.
  virtual THtImage* GetImage(const String& Url, TElement* E, bool SetURLOnly);
  // Local folders besides the loaded file's own that the document may read from.
  std::vector<String> AllowedFolders;
  // The host's image objects, asked before OnGetImage.
  std::function<THtImage*(THtDocument* Sender, const String& Url, TElement* E)> OnGetImageObject;
  // Lays SVG markup out in a nested recording document and gives Image its picture.
  void RenderMarkupImage(THtImage* Image, const THtBytes& Bytes, const String& Markup);
  // Every img element's src becomes a data URL of its decoded picture.
  void EmbedAllImages();
  static THtBytes ImageFiletoBytes(const String& FileName);
  static String ImageFiletoString(const String& FileName);
  THtBytes ImageListItemtoBytes(TObject* ImageList, int32_t Index);
  void ResetImageCache();
  void ClearSharedImages();
  // No image of the cache is still loading in the background.
  bool AllImagesLoaded();
  // The recorded pages with what their records borrow (RecordedPages.cpp): the
  // surface, the pictures and the own fonts of this document and of its frames'
  // documents. The document keeps no surface and can only be freed.
  std::unique_ptr<THtRecordedPages> TakeRecordedPages();

  // --- painting (DocPaint.cpp)
  // The background is left as it is; nothing clears the canvas first.
  bool Transparent = false;
  void SetTransparent(bool Value) { Transparent = Value; }
  // Transparent white: no colour set. Painting clears with it made opaque (PaperColor).
  uint32_t DefaultBackgroundColor = 0x00FFFFFFu;
  // What a document that is not Transparent clears its canvas with: DefaultBackgroundColor,
  // opaque when its alpha is 0.
  uint32_t PaperColor() const;
  int32_t PaintCount = 0;
  std::function<void(THtDocument* Sender)> BeforePaint;
  // Paints the laid-out document onto Canvas: AViewPort and AClipRect in device pixels,
  // the document moved by the offsets. A call while a paint runs only sets NeedRepaint.
  void Draw(THtCanvas* Canvas, const TRect& AViewPort, const TRect& AClipRect, float ADocOffsetX,
            float ADocOffsetY, uint64_t AWindowHandle);
  void Draw(THtCanvas* Canvas, const TRect& DrawRect);
  // Paints the body onto ASurface inside AViewPort (clipped to AClipRect), without
  // beginning or ending a scene.
  void RawPaint(THtCanvas* ASurface, const TRect& AViewPort, const TRect& AClipRect);
  // Nesting of markup pictures and frames: a document inside this many others lays out
  // no further pictures.
  int32_t NestingDepth = 0;
  static constexpr int32_t kMaxNestingDepth = 8;
  // A broken picture with alternative text shows the text; with BrokenImageAltEmpty an
  // empty alternative text hides a broken picture.
  bool BrokenImageAlt = false;
  bool BrokenImageAltEmpty = false;
  // The off-screen buffer of double-buffered painting, made through the canvas class.
  std::shared_ptr<THtBitmap> B;
  // Canvases that keep a cache of the painted document: a complete scene is in it, the
  // document offsets it was drawn at, and whether it holds the whole document.
  bool fCacheReady = false;
  int32_t FCachedOffset[2] = {0, 0};
  bool FCacheHoldsDocument = false;
  // Around the painting of a scene: before it begins and before it ends.
  std::function<void(THtDocument* Sender, const THtCanvasScene& Scene)> BeforeBeginScene;
  std::function<void(THtDocument* Sender, const THtCanvasScene& Scene)> BeforeEndScene;
  // Scroll distance since the last painted scene: the host sets it, the next Draw
  // carries it in its scene (fixed boxes are then painted again) and clears it.
  float SceneScrollX = 0, SceneScrollY = 0;
  // A picture resized in crop mode (Shift held) is cut to the sizing rectangle instead of
  // scaled; set by the mouse handling.
  bool CropSizing = false;
  // Shown instead of the painted size label while SizingElement is being resized.
  std::function<void(THtDocument* Sender, TElement* E)> OnShowResizeHint;
  // The text record of a recorded page (0-based) whose rectangle, placed by the page's
  // matrices, holds (X, Y); nil on other canvases, other pages or where no text lies.
  THtMetaTextRec* GetMetaTextRecAt(int32_t APage, float X, float Y);

  // --- source, loading and layout state
  String CurrentFile;
  // heUTF16 until a parse sets it.
  THtmlEncoding Encoding;
  int32_t Codepage = 0;
  String Title;
  // The declarations before the root element, each as "<!" text ">".
  std::vector<String> ProcessingInstructions;
  // Set while parsing or painting: style passes and repaints wait.
  bool Painting = false;
  // Set while the layout driver runs: it does not run again inside itself.
  bool Calculating = false;
  int32_t DPI = 96;
  int32_t DocumentWidth = 0;
  int32_t DocumentHeight = 0;
  int32_t ScaledClientWidth = 1024;
  int32_t ScaledClientHeight = 768;
  TRectF LastMeasureViewPort;
  TRectF FLastViewport{0, 0, 1024, 768};
  // Styles use viewport units: every viewport change restyles.
  bool DependOnViewport = false;
  // The layout width follows the surface's scale factor.
  bool AdaptiveZoom = false;
  bool ForceFullRepaint = false;
  std::atomic<bool> Visible{true};
  std::atomic<bool> SubscribedtoAnimation{false};
  std::atomic<bool> HasAnimatedImages{false};
  // Images load on the process's image-loader thread.
  bool BackgroundImageLoading = false;
  // Element indexes must be renumbered before the next restyle.
  bool FIndexesStale = false;
  bool FScriptLoaded = false;
  // The owner of the host control, whose published methods "form." scripts call; not
  // owned, nil without one.
  THtHostForm* HostForm = nullptr;

  // --- host callbacks; the loader calls the image ones on its own thread
  std::function<String(THtDocument* Sender, const String& Url, TElement* E)> OnGetUrl;
  std::function<THtBytes(THtDocument* Sender, const String& Url, TElement* E)> OnGetImage;
  std::function<void(THtImage* Image)> AfterImageLoaded;
  std::function<void(THtImage* Image)> OnImageLoadedFailed;
  std::function<void(THtDocument* Sender)> OnRepaint;
  std::function<void(THtDocument* Sender)> OnSizeChanged;

  // --- loading
  // Reads the file (its byte-order mark tells UTF-8 or UTF-16) and parses it.
  void LoadfromFile(const String& FileName);
  // Reads the stream from its position to its end; a byte-order mark wins, else
  // UTF-16 LE for heUTF16, Windows-1252 for heANSI, UTF-8 otherwise.
  void LoadfromStream(platform::TStream& Stream, THtmlEncoding AEncoding, int32_t ACodepage = 0);
  // The content of Url: OnGetUrl, else the process's services.
  virtual String GetURL(const String& Url, TElement* E);
  // A linked or imported sheet: a local file's bytes decoded as style sheets are (a byte
  // order mark, an @charset rule, the encoding of the document that links it, UTF-8),
  // or the host's text as it gives it; empty for nothing or an HTML page.
  String FetchSheet(const String& Href, TElement* E, THtmlEncoding AEncoding, uint32_t ACodepage);

  // --- the tree
  // An element of the class registered for Tag.
  TElement* CreateElement(const String& Tag);
  TElement* CreateTextNode(const String& Content);
  // A new style or script element with Text, in the head (the document without one).
  TElement* AddStyleElement(const String& Text);
  TElement* AddScriptElement(const String& Text);
  // The head element, made when missing.
  TElement* Head();
  TElement* Body() const { return BodyElement; }
  // Indexes from 0 in document order.
  void RecalcIndexes();
  // Renumbers when stale, then the whole style pass again.
  void RecalcStyles();

  // --- setters
  // Same class: nothing. Raises while background image loads are pending. The surface is
  // made anew (its scale kept); the fonts stay when one class records for the other,
  // else the document takes the new class's shared fonts and starts a new image cache.
  void SetCanvasClass(THtCanvasClass Value);
  void SetDPI(int32_t Value);
  void SetQuirksModeSelector(THtQuirksMode Value);
  // The new adapter is not owned; an owned one is freed.
  void SetScriptAdapter(THtScriptAdapter* Value);
  void SetScrollLeft(int32_t Value);
  void SetScrollTop(int32_t Value);

  // --- layout driver
  void CalcSize(int32_t Width, int32_t Height);
  // The full layout with the container-query re-runs (at most 3).
  void CalcSize(const TRectF& Viewport);
  // One layout run; nothing while one runs already.
  virtual void CalcViewportLayout(const TRectF& Viewport);
  // The styling half of a layout run alone: the viewport, the media queries it settles
  // and the style pass, without laying the boxes out (paging lays them out for the sheet
  // itself). Nothing while a layout runs.
  void StyleForViewport(const TRectF& Viewport);
  // CalcSize with the last viewport; the paint cache is stale then.
  void Recalc();
  // Lays the boxes already built out again for the current viewport, without the lock;
  // the mouse handling's cheaper layout while an element is being resized.
  // DocumentWidth and DocumentHeight stay as they are.
  void RecalcLayout();
  // The widest content of the tree in whole pixels; what lies inside an SVG root is left
  // out.
  int32_t RealContentWidth();
  // The bottom of the body's last line plus the top page margin; the top margin alone
  // without lines.
  float LastPageHeight();
  // A picture of the document: a bitmap of the surface's bitmap class as large as
  // ADestRect's right and bottom edges, painted for ASourceRect at AScale (which also
  // becomes the DPI of the document and its surface). Raises without a surface.
  virtual std::unique_ptr<THtBitmap> AsBitmap(const TRect& ASourceRect, const TRect& ADestRect, float AScale);
  // Pages the document first unless it is paged, then has the surface print it under
  // Title; answers what the surface's printing answered.
  bool Print(THtPrintDialog* PrintDialog, bool AsBitmap);
  void Refresh();
  // What a paint cache holds is stale: fCacheReady drops, and a surface that keeps a
  // cache is told so.
  void ResetCache();
  virtual void Repaint();
  bool NeedFullRepaint() const { return HasFixedAttachment || ForceFullRepaint; }
  // Advances the animations by ElapsedMS; RepaintWanted is set when one changed. Runs on
  // the animation thread: the elements whose style it changed lose their computed style
  // when this document's own thread next styles (TakeAnimatedStyles), the paint cache is
  // reset when it next paints, and animated images' frames move there by the time it
  // gathers (StepAnimatedImages).
  bool Animate(int32_t ElapsedMS, bool& RepaintWanted);
  // On the document's own thread: the elements animation steps changed lose their
  // computed style.
  void TakeAnimatedStyles();
  bool AnimatedStylesPending();
  // On the document's own thread: animated images advance by the time Animate gathered
  // for them and show their new frames; true when one changed.
  bool StepAnimatedImages();
  // With no animation and no animated image left, the document is no longer subscribed
  // (true); the animation thread drops it then.
  bool UnsubscribeWhenIdle();
  // The document has animated images (backgrounds among them) to step.
  void NoteAnimatedImages();
  // Registers with the module's animation thread.
  void SubscribeToAnimation();

  // --- operations
  // Decides quirks mode from the text, parses it into the document, takes the html
  // element's place, finds the body, reads the style elements and styles the tree.
  void Parse(const String& HTML);
  void Parse(const String& HTML, THtmlEncoding AEncoding, int32_t ACodepage);
  // The style pass over the whole tree with Sheet; quotes are resolved afterwards.
  bool CalcStyle(TCSSStyleSheet* Sheet) override;
  // Parses a style sheet text into Styles.
  void ParseStyles(const String& Text) override;
  // A linked sheet's text, read after the sheets it imports; BaseURL resolves its
  // relative addresses. While the document is read, the sheet of the link element Link
  // waits for the style elements before it, so that the sheets cascade in the order the
  // document gives them (ReadStyleElements).
  void ParseLinkedSheet(const String& Text, const String& BaseURL, const THtNode* Link = nullptr);
  // The document is its own container.
  void FindContainer() override;
  // Resets the style; a non-zero default font size becomes its font size.
  void ResetStyle(bool Value) override;
  // The quote depths of the generated boxes in document order.
  void ResolveQuotes();
  // Every element's presentational attributes become part of its style attribute, and
  // those attributes are removed.
  void ConvertAttributesToStyle();
  // An HTML table of every registered CSS property (name, type, inherited, keywords),
  // rows sorted by name, as indented XML.
  static String SupportedCSSProperties();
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
  // Queues an event of E, any thread; the target is the current event's unless given.
  void AddElementEvent(TElement* E, const String& EventName, uint32_t Shift);
  void AddElementEvent(TElement* E, TElement* Target, const String& EventName, uint32_t Shift);
  void AddRunningElement(TElement* E);
  void AddPageNumberBox(TElement* E);
  void AddAnimation(std::unique_ptr<TAbstractAnimation> Animation);
  // Removes E's animations but Except.
  void DeleteElementAnimations(TElement* E, TAbstractAnimation* Except);
  // Keeps SelectionRects in rows by top (DocSelectionOutline.cpp).
  void AddSelectionRect(const TRectF& R);
  // Each footnote once.
  void NotePrintedFootNote(TElement* E);
  // The markup of the selection; empty for an empty selection.
  String GetSelectedHTML();
  // The adapter, made on first use from the process's adapter class and then owned.
  THtScriptAdapter* GetScriptAdapter();
  // CanvasClass, else the default canvas class, else the base canvas.
  THtCanvasClass GetCanvasClass() const;
  // FontCollection, else the canvas class's shared collection (nil when it has none).
  THtFontCollection* GetFontCollection() const;
  // One of the three weight lists the style pass lends the elements (FWeightListsLent).
  TCSSWeightList& WeightList(int32_t Index) { return *FWeightLists[size_t(Index)]; }
  TSelfStyles& SelfStyles() { return *FSelfStyles; }
  // The own sheets of elements that have only presentational hints, by the hints' text:
  // elements with the same hints share one, and the first change one of them makes
  // gives it a sheet of its own. Made on first use.
  TSelfStyles& HintSheets();
  // Removes animation A; a transition it drove stops running.
  void RemoveAnimation(TAbstractAnimation* A);
  // Removes the element runs that step Animation, a style's keyframe animation about to go.
  void RemoveKeyframeRuns(const TObject* Animation);

  // --- paging driver, page size and margins, footnotes, running bands, wrap pins and
  // the normalisation of positioned blocks (Paging.cpp, PageSize.cpp, Footnotes.cpp,
  // WrapPins.cpp, PagingNormalise.cpp)
  float PageWidthMM = 0;
  float PageHeightMM = 0;
  TCSSOrientation FOrientation = coDefault;
  TCSSOrientation Orientation() const { return FOrientation; }
  bool FitInOnePage = false;
  // The last pass placed block content (a pass that starts with carried footnotes does).
  bool PageHasBlockContent = false;
  // Deletes the last page when the last pass placed nothing.
  bool DropTrailingContentlessPage = false;
  // Counts pages whose pager state equalled the previous page's.
  bool PagerWitness = false;
  int32_t PagesWithoutProgress = 0;
  int64_t FPagerHash = 0;
  // The log of cleared completely-drawn marks this document holds while it pages (none
  // before its first page): the pages after the first mark the logged nodes alone.
  TDrawnMarkLog* FDrawnMarkLog = nullptr;
  void MarkLoggedNodesDrawn();
  void ReleaseDrawnMarkLog();
  // The structural pseudo-classes the page-rule probe (PageSize.cpp) took when last
  // appended, and the child-list changes counted once it went: while no list changed
  // since, the next probe takes them as they were instead of scanning the document's
  // children again for every page.
  uint64_t FPageProbeLinks = 0;
  const void* FPageProbeThread = nullptr;
  uint32_t FPageProbePC = 0;
  bool FPageProbeKept = false;
  // PagerProgressMark, found from the log while the document pages with one: the
  // elements without the mark are the logged ones, so the finished part of a long
  // document is not stepped over after every page.
  int64_t PagedProgressMark();
  // The last page's pager state equalled the page's before it, or one of the few pages'
  // before that: pages that come back to an earlier state go round in a cycle.
  bool FPagerHashRepeated = false;
  // The body was drawn to its end while footnotes went on: the pages after it carry the
  // rest of those notes alone.
  bool FBodyDone = false;
  // The pager states of the last pages, oldest first.
  std::vector<int64_t> FRecentPagerHashes;
  // Paged: per element, how many of its leading children PositionOutOfFlowOfPage passes
  // over, and the last of them (a child list that changed since starts over).
  struct TOutOfFlowResume {
    int32_t Count = 0;
    const THtNode* Last = nullptr;
  };
  std::unordered_map<const TElement*, TOutOfFlowResume> FOutOfFlowResume;
  static constexpr size_t kPagerCycleWindow = 8;
  // Paging ends with an error after this many pages, or after this many pages in a row
  // that repeated a recent pager state.
  int32_t MaxPages = 10000;
  static constexpr int32_t kMaxPagesWithoutProgress = 3;
  TNewPageEvent OnNewPage;
  // The first "doc-section" element while paging; not owned.
  TPageBreakElement* FDocSection = nullptr;
  // The section whose bands and margins the page being laid out takes: the last section
  // drawn on an earlier page, else the first one. A later section's marker is drawn on
  // the page before its own first page.
  TPageBreakElement* PageSection() const { return CurrentSection ? CurrentSection : FDocSection; }
  // Header and footer bands refused as wider than the text, and heading children that
  // asked more of the top margin.
  String HFRunawayInfo;
  int32_t HFRunawayCount = 0;
  bool HFRunawayFooter = false;
  String HFReachInfo;
  int32_t HFReachCount = 0;
  // The page content box without bands, for media queries while paging.
  TRectF FPageBox;
  bool FPageBoxValid = false;
  bool FPageBoxMedia = false;
  int32_t FSheetWidthPx = 0;
  int32_t FSheetHeightPx = 0;
  // Largest footnote area of the page, notes to continue on the next page, and a shift
  // the line builder adds to the page bottom.
  int32_t FFootNoteLimit = 0;
  std::vector<THtFootNoteCarry> FFootNoteCarry;
  float FPageBottomShift = 0;
  std::vector<THtWrapPin> FWrapPins;
  bool FMeasuringWrapPins = false;
  // Paging shrinks an image that would cross the page bottom, so that it stays with the
  // text of its line.
  bool ImgKeepWithText = false;

  // Paging: BeginPaging, NextPage until it answers false, EndPaging. A width of 0 mm
  // lets the document settle the sheet. Raises when a run would not end.
  virtual void GeneratePagesForPrint(float APageWidthMM, float APageHeightMM, bool AFitInOnePage, float AOffset);
  // Pages at the sheet the document settles, through the host's paging driver when it
  // installed one.
  void GenerateDefaultPages();
  virtual void BeginPaging(float APageWidthMM, float APageHeightMM, bool AFitInOnePage, float AOffset);
  virtual bool NextPage(int32_t AExtraBottom);
  void EndPaging();
  void MeasurePageBox();
  // One layout at page width, which settles container sizes before the pages.
  void MeasureForPaging();
  int32_t PagedMediaWidth() const;
  int32_t PagedMediaDeviceWidth() const;
  int32_t PagedMediaHeight() const;
  int32_t PagedMediaDeviceHeight() const;
  // Lays the page out and draws it: bands, body, then footnotes.
  virtual void DrawPage(const TRectF& Viewport, const TRectF& Clip);

  void GetPageBounds(TCSSOrientation AOrientation, const String& ASizeText, float AUnused = 4);
  void CalcPageMargins(bool ASkipBands);
  void ApplyPageSize(const String& S);
  float TextWidthNow();
  bool BandTakesMargin(float ABand, bool AHeader, float ATextWidth);
  float HeadingReach(TElement* AHeading);
  static bool SectionChainContains(TPageBreakElement* AFrom, TPageBreakElement* ATarget);

  void AddFootNote(TElement* E);
  int32_t FootNoteGrowth(TElement* E, bool AMeasure);
  THtFootNoteWindow FootNoteWindow(TElement* E, THtLineBlock* AStart, int32_t ARoom, bool AForce);
  void PlaceCarriedFootNotes();
  void CarryFootNote(TElement* E, THtLineBlock* AStart);
  void LayoutPageFootNotes();
  // Notes numbered by page (their "data-page-marks" names the list style, and
  // "data-page-start" the first number, else 1) take their place among the notes this
  // page starts as their mark: "data-mark", the call's generated box and each
  // "data-note-mark" span of the note's own text.
  void NumberPageFootNotes();
  void PaintPageFootNotes();
  void PaintRunningBands();
  void PaintBand(TElement* E);
  void RelayoutFromOrigin(TElement* E);

  void MeasureWrapPins();
  void RecordWrapPin(TFlow* AFlow, TElement* E);
  int32_t ApplyWrapPins(TFlow* AFlow, TElement* E, float AY);
  bool WrapPinOn(TElement* E) const;
  void ForgetWrapPins(TElement* AOwner);

  void DropFloatTables();
  bool FlowDisplacedRows();
  bool RebaseSheetStack();
  // --- writing markup (DocSave.cpp)
  // The document's markup, the declarations kept from the source first; the node
  // writers announce the charset of Encoding.
  String GetOuterHTML() override;
  // The same indented by Spaces per level.
  String FormattedHTML(int32_t Spaces);
  void SetInnerHTML(const String& s) override;
  void SetOuterHTML(const String& s) override;
  // Files are created or truncated; Encoding and Codepage come back on every path.
  void SaveToFileANSI(const String& FileName, int32_t ACodepage);
  void SaveToFileANSIEncoded(const String& FileName);
  void SaveToStreamANSIEncoded(platform::TStream& Stream);
  void SaveToFileUTF8(const String& FileName);
  void SavetoFileUnicode(const String& FileName);
  void SavetoFile(const String& FileName, THtmlEncoding AEncoding);
  void SavetoStream(platform::TStream& Stream, THtmlEncoding AEncoding);
  // Saves with copies of the linked sheets and pictures in FileName + ".files".
  void SavetoLocalFile(const String& FileName, THtmlEncoding AEncoding);
  static THtBytes HTMLtoPDF(const String& HTML, const String& Style, THtCanvasClass ACanvasClass);
  static void HTMLtoPDFFile(const String& HTML, const String& FileName, THtCanvasClass ACanvasClass);
  static String HTMLtoText(const String& HTML);

  // --- the flex memo, container stamps and unpaged fit attempts (text/FlexMemo.cpp)
  // Grows by one at each container stamp.
  int64_t ContentStamp = 0;
  // Flex layouts asked through the memo, run, and answered from it in this layout run.
  int64_t FlexMemoCalls = 0;
  int64_t FlexLineRuns = 0;
  int64_t FlexLineRunsSkipped = 0;
  // Grows by one for each layout run.
  int32_t LayoutGeneration = 0;
  bool FlexMemoOn = false;
  bool StampingOn = false;
  int32_t UnpagedFitDepth = 0;
  // Work units fit attempts spent since paging began.
  int32_t FitWork = 0;
  int32_t FlexFitTried = 0;
  int32_t FlexFitKept = 0;
  // After how many memo calls in one layout run the memo may answer; -1 when unset
  // (200000 applies). A negative value unsets it.
  int64_t FlexMemoFuse() const { return FFlexMemoFuse - 1; }
  void SetFlexMemoFuse(int64_t Value) { FFlexMemoFuse = Value < 0 ? 0 : Value + 1; }
  // The visible characters of the recorded pages of the surface.
  int32_t SeenTextLength();
  // Text painting: the background of matches of HighlightText; mouse selection allowed.
  uint32_t HighlightTextColor = 0xFFFFEF80;
  bool EnableSelection = true;
  // A "control" element asks the host for its control (a control it supplies belongs to
  // the element), and tells it of a control it placed.
  std::function<void(THtDocument* Sender, TElement* Element, std::unique_ptr<THtHostedControl>& Control)>
      OnCreateControl;
  // A live control was made for Element: the "control" element's hosted control, a
  // form element's THtFormControl.
  std::function<void(TElement* Element, TObject* Control)> AfterControlCreated;

  // --- the blended selection outline (DocSelectionOutline.cpp)
  // After the body: the collected rectangles merged by row, filled translucent and framed.
  void PaintSelectionOutline();

  // --- mouse and touch input (DocMouse.cpp); X and Y are viewport pixels
  int32_t Cursor = hcDefault;
  int32_t DefaultCursor = hcDefault;
  // Where the drag started, and the dragged element's position before it.
  TPoint DragPoint;
  TElementPosition FSavedDragPosition = epStatic;
  bool TouchEnabled = false;
  THtTouchMarker TouchMarkerTracking = tmNone;
  THtSelectHandleStyle SelectHandleStyle = shPlatform;
  // The scroll offset at the last press, and the element under a dragged one with its
  // ancestors as of the last drag move.
  TPoint FPressOffset;
  std::vector<TElement*> FDragChain;
  std::function<void(TElement* E)> OnURLEnter;
  std::function<void(TElement* E)> OnURLExit;
  std::function<void(TElement* E)> OnElementResizeEnd;
  THtTableColumnMoveEvent AfterTableColumnMoved;
  // A live control got the focus; a key went down in a live edit.
  std::function<void(TElement* E)> OnControlMouseUp;
  std::function<void(TElement* Sender, uint16_t& Key, uint32_t Shift)> OnControlKeyDown;
  std::function<void(TElement* E, const TPoint& DragStart)> OnElementDragMoved;
  std::function<void(TElement* E, TPoint* DropPoint)> OnElementDragEnd;
  TPointF ViewporttoDocument(const TPointF& P);
  TPointF DocumenttoViewport(const TPointF& P);
  void OnMouseDown(int32_t X, int32_t Y, bool Down, uint32_t Shift);
  void OnMouseMove(int32_t X, int32_t Y, uint32_t Shift);
  void OnMouseWheel(uint32_t Shift, int32_t WheelDelta, const TPoint& MousePos);
  // The document's own MouseMove and MouseWheel walks from the root flow.
  void MouseMoveAt(int32_t X, int32_t Y, uint32_t Shift);
  // The touch selection markers at the selection's ends.
  void PaintTouchMarkers();

 private:
  // The fuse + 1; 0 while unset.
  int64_t FFlexMemoFuse = 0;
  String FHighlightText;
  void NormalizeTree();
  // A layout run's first steps: takes the viewport, tests the media queries, styles.
  void TakeViewportAndStyles(const TRectF& Viewport);
  // Reads the declarations before the root; answers whether tags match case-sensitively.
  bool ReadPrologue(const String& HTML);
  // Element indexes in document order from 1.
  void RenumberIndexes();
  // The style elements' sheets and the linked sheets that wait, in document order.
  void ReadStyleElements();
  void ReadImports();
  // Linked sheets fetched while the document is read: their link, text and base address.
  struct TPendingLinkedSheet {
    const THtNode* Link;
    String Text, BaseURL;
  };
  std::vector<TPendingLinkedSheet> FPendingLinkedSheets;
  // Parses Text into the document's style sheet with BaseURL as its base address.
  void ParseSheetAt(const String& Text, const String& BaseURL);
  // Reads the sheet at Href once; what it imports in turn is not followed.
  void ReadImport(const String& Href);
  // Reads the sheets a style sheet Text (base address BaseURL) imports into the
  // document's style sheet, before Text itself is read: imported rules come first.
  void ReadImportsOf(const String& Text, const String& BaseURL);
  // The imported sheets read so far, by address: each is read once.
  std::vector<String> FReadImports;

  // The settings besides its style that a text node's font follows, as the last whole
  // style pass saw them.
  struct TTextFontSettings {
    bool Seen = false;
    float Scale = 0;
    const THtFontCollection* Fonts = nullptr;
    const TCSSStyleSheet* Sheet = nullptr;
    const void* CustomFonts = nullptr;
    uint32_t CustomFontLoads = 0;
    String Locale;
    String DefaultFontName;
  };
  TTextFontSettings FTextFontSettings;
  bool SameTextFontSettings() const;
  void NoteTextFontSettings();

  int64_t FNextIndex = 1;
  std::unique_ptr<THtImages> FImages;
  std::unique_ptr<TCSSWeightList> FWeightLists[3];
  std::unique_ptr<TSelfStyles> FSelfStyles;
  std::unique_ptr<TSelfStyles> FHintSheets;
  std::unique_ptr<THtScriptAdapter> FOwnedScriptAdapter;
  std::unique_ptr<THtFontCollection> FOwnFontCollection;
  // The canvas made with a canvas class (Surface unless a caller lends another); goes
  // before the fonts and pictures its recorded pages borrow.
  std::unique_ptr<THtCanvas> FOwnSurface;
  std::unique_ptr<TFlow> FRootFlow;
  // Re-entrant: a layout pass may restyle (container queries) under it.
  std::recursive_mutex FLayoutLock;
  std::mutex FEventLock;
  std::mutex FAnimationLock;
  // Under FAnimationLock: the elements whose style animation steps changed, for the
  // document's own thread to mark.
  std::vector<TElement*> FAnimatedStyles;
  // Set by animation steps that change no layout: the paint cache is stale.
  std::atomic<bool> FAnimatedCacheStale{false};
  // Milliseconds the animation thread gathered for the animated images.
  std::atomic<int32_t> FImageClockMs{0};
  // The document's images include animated ones (a background's among them).
  std::atomic<bool> FAnimatedImagesSeen{false};
  // Registered with the animation thread at some time: it must forget the document.
  bool FEverSubscribed = false;
  // Moves the pictures and own fonts of this document and its frames' into APages.
  void GiveUpBorrowedObjects(THtRecordedPages& APages);
  // Saving helpers.
  String SavingCharset() const;
  bool WritesOwnTags() const;
  bool WriteHead(TFastString& FS);
  bool NeedsHtmlWrapper() const;
  std::string ANSIEncodedBytes();
  // Draw's scene: the cache, the buffer, the passes of paged documents and the marks.
  void PaintScene(THtCanvas* Canvas, THtCanvasScene AScene);
  // The size label of the element being resized by the mouse.
  void PaintSizeHint();
  // Frees the animations Which picks; the caller holds FAnimationLock.
  void EraseAnimations(const std::function<bool(const TAbstractAnimation*)>& Which);

 public:
  // --- lookups, search, words, selected text and reports (DocSearch.cpp); points given
  // as viewport pixels are divided by the canvas scale and moved by the scroll offset
  // The first element after the document whose id is exactly Id; nil for none or "".
  TElement* GetElementbyId(const String& Id);
  void GetElementsbyID(const String& Id, std::vector<TElement*>& List);
  // Elements whose attribute Name equals Value; an absent attribute reads as "".
  void GetElementsbyAttr(const String& Name, const String& Value, std::vector<TElement*>& List);
  // The Index-th tagged element in document order (text nodes not counted); the
  // document itself for 0 or less, nil past the end.
  TElement* ElementbyAbsoluteTagIndex(int32_t Index);
  // The elements under a viewport point, z-layers from the top down.
  std::vector<TElement*> ElementsFromPoint(float X, float Y);
  using TElement::GetLineBlockAt;
  // The line block at a document point, of elements of Tag and StyleClass when given.
  void GetLineBlockAt(float X, float Y, std::u16string_view Tag, std::u16string_view StyleClass,
                      THtLineBlock*& Block);
  // The element of the line block at a viewport point, nil when none.
  TElement* GetElementAt(float X, float Y, std::u16string_view Tag, std::u16string_view StyleClass);
  // The element holding text position Position (counted over the whole document); with
  // SelectRight a position at an element's end gives the next line element.
  TElement* GetElementbyAbsolutePosition(int32_t Position, bool SelectRight);
  // The block holding text position Position, which becomes the character index in
  // the block's text element; nil when a text element does not hold it.
  THtLineBlock* GetLineBlockbyAbsoluteCharPosition(int32_t& Position);
  // The line element nearest to a document point, and in a text the caret position.
  void GetNearestElement(float X, float Y, TElement*& E, int32_t& CharPos);
  // The text element from Start on (down) or back (up) holding Text, searched from
  // Position in the first element; Position takes the 1-based start of the hit (0: none).
  static TElement* FindText(const String& Text, int32_t& Position, TElement* Start, bool Down, bool CaseSensitive);
  // Words of text runs across inline marks, over the whole document.
  bool GetFirstWord(THtWord& W);
  bool GetNextWord(THtWord& W, bool LettersOnly);
  // Puts NewText in place of W; W then refers to the word at or after its old start.
  bool ReplaceWord(THtWord& W, const String& NewText);
  // The selection as plain text: CR LF between blocks and at line breaks, a space
  // between table cells.
  String GetSelectedText();
  // The headings h1 to h5 as elements of the same tag whose "content" holds the text.
  String CreateTableofContents();
  // The hits of the words of Query in the text, numbered paragraphs with links under
  // the last h2 before them; "<h3>-</h3>" without a hit. AllWords changes nothing.
  String CreateSearchResult(const String& Query, bool AllWords);
  // The length the two intervals share, 0 when they do not meet.
  static float IntervalOverlap(float Start1, float End1, float Start2, float End2);

  // --- element events and animations (DocEvents.cpp)
  std::function<void(TElement* E)> OnClick;
  std::function<void(TElement* E)> OnElementEnter;
  std::function<void(TElement* E)> OnElementExit;
  std::function<void(THtDocument* Sender, TAbstractAnimation* Animation)> OnAnimationEnd;
  // Sends the queued element events to the scripts and the host, in order; a click on a
  // link or a stopped event ends the run.
  void DispatchElementEvents();
  void ClearElementsEvents();
  // "click", and "dblclick" too when Shift holds the double-click bit.
  void DoOnClick(TElement* E, uint32_t Shift);
  void DoElementEnter(TElement* E);
  void DoElementExit(TElement* E);
  // OnAnimationEnd, then "transitionend" on the animation's element.
  void AnimationEnded(TAbstractAnimation* Animation);
  void DeleteAllAnimations();

  // --- form values (DocFormValues.cpp)
  // The named inputs' values as "name=value" lines, read afresh from the inputs; a line
  // written to the list writes its value into every input of that name.
  TFormValuesList* GetFormValues();
  // Each "name=value" line's value goes into the inputs of that name (any case).
  void SetFormValues(const std::vector<String>& Lines);
  // False as soon as an input is invalid.
  bool FormValid();

 private:
  bool FDispatching = false;
  std::vector<THtElementEvent> FDispatchQueue;
  std::unique_ptr<TFormValuesList> FFormValues;
};

}  // namespace vyk
