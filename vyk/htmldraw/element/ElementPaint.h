// What element painting shares: the draw info handed down a painting pass, gradients
// resolved for one box size, gradient tiles and their cached pattern images, and the
// background sizing rules. Painting goes through the document's THtCanvas only.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmlcss/Measure.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class TBaseElementStyle;
class TElement;
class THtBrush;
class THtDocument;
class THtImage;
class THtPath;
class THtLineBlock;
class TTextElement;

// Copied before it is changed: each element paints with its own offsets.
struct THtDrawInfo {
  // The z-layer being painted.
  int32_t ZIndex = 0;
  // Paint offsets of the element's container, added to every box rectangle.
  float CX = 0, CY = 0;
  // Accumulated offsets of the containing block.
  float ACX = 0, ACY = 0;
};

// A gradient resolved for one box size: stop colours (opacity applied) at fractions of
// the gradient line or radius.
struct THtGradStops {
  std::vector<uint32_t> Colors;
  std::vector<float> Pos;
  bool Radial = false;
  // Centre in pixels from the tile's top-left.
  float CX = 0, CY = 0;
  float Radius = 0, RadiusY = 0;
  // Degrees, CSS sense: 0 up, 90 right.
  float Angle = 0;

  bool IsElliptic() const;
  // The colour at fraction X, channels interpolated.
  uint32_t ColorAt(float X) const;
  // The fraction at a point of a W x H tile.
  float ParamAt(double X, double Y, float W, float H) const;
  // Alpha-weighted mean of 12 x 12 samples over the tile.
  uint32_t AverageColor(float W, float H) const;
  // Cols x Rows ARGB pixels of the tile, G x G samples each; true when any is not 0.
  bool Rasterize(float W, float H, int32_t Cols, int32_t Rows, int32_t G, std::vector<uint32_t>& Pixels) const;
};

// One gradient tile in document pixels.
struct THtGradientTile {
  float Width = 0, Height = 0;
  float Left = 0, Top = 0;
  bool RepeatX = false, RepeatY = false;
};

// The offset a position measure asks for in Free pixels: the centre keyword half of
// it, the far keyword all of it, a length or percentage (of Free) itself, else 0.
float MeasureOffset(TMeasure& M, float Free, TMeasureFlag NearFlag, TMeasureFlag FarFlag);

// Resolve E's background gradient for a W x H box.
void ResolveGradStops(TElement* E, float W, float H, THtGradStops& Stops);
// The radial extent of E's gradient for a W x H box with the centre at (CX, CY).
void RadialRadii(TElement* E, float W, float H, float CX, float CY, float& RX, float& RY);
// A brush of the canvas's brush class filling R with the resolved stops; caller owns it.
THtBrush* GradientBrush(TElement* E, const TRectF& R, const THtGradStops& Stops);
// An elliptic radial gradient over R: a circle squeezed by a matrix.
void FillEllipticGradient(TElement* E, const TRectF& R, const THtGradStops& Stops);
// The gradient resolved for R's size, filling Path (nil: R).
void PaintGradientStops(TElement* E, const TRectF& R, THtPath* Path);
bool NeedsGeneralRadial(TElement* E, float W, float H);
// The gradient covering box R of size W x H, through Path (nil: R).
void PaintDirectGradient(TElement* E, const TRectF& R, float W, float H, THtPath* Path);
// The box backgrounds are positioned in, by background-origin, at the draw offsets.
TRectF BackgroundPositioningArea(TElement* E, const THtDrawInfo& DI);
void GradientTileGeometry(TElement* E, const TRectF& Area, THtGradientTile& Tile);
bool GradientTileFillsArea(TElement* E, const THtGradientTile& Tile, const TRectF& Area);
// A sized or positioned gradient painted as tiles over R; false leaves the plain fill.
bool PaintSizedGradient(TElement* E, const THtDrawInfo& DI, const TRectF& R);
// Tiles over R, clipped to R (square) or to its border-box path; at most MaxTiles drawn
// as brushes, more through pattern images or one averaged colour.
void PaintGradientTiles(TElement* E, const THtGradientTile& Tile, const TRectF& R, bool SquareClip, int32_t MaxTiles);
bool PaintGradientPattern(TElement* E, const THtGradientTile& Tile, const THtGradStops& Stops, int32_t I0, int32_t I1,
                          int32_t J0, int32_t J1);
// The cached pattern image of TA x TD tiles of TW x TH pixels; nil with Empty set when
// the tile shows nothing, nil without it when over budget or not made (a failure is
// remembered under the key).
THtImage* GradientPatternImage(THtDocument* Doc, const THtGradientTile& Tile, const THtGradStops& Stops, int32_t TA,
                               int32_t TD, int32_t TW, int32_t TH, int32_t G, bool& Empty);
// Pixels of the pattern images the document caches.
int64_t GradientPatternPixels(THtDocument* Doc);

// --- backgrounds
// Drops an image loaded for another URL, loads the current one; a URL that gives no image
// is cleared so that it is not asked for again.
void LoadBackgroundImage(TElement* E);
// The image layer over box R (at paint offsets); Clip (page-area painting) extends
// repeated tiles over it.
void PaintBackgroundImage(TElement* E, const TRectF& R, float Opacity, const TRectF* Clip, bool CrossFadeOld = false);
// background-clip: text on a box that paints no background of its own.
bool BackgroundClippedToText(TElement* E);
// The colour text shows over E's clipped background: the gradient's average over the colour.
bool ClipTextBackgroundColor(TElement* E, uint32_t& Color);
bool FindClipTextBackground(TElement* E, uint32_t& Color);
// A translucent text colour over an ancestor's clipped background, composited.
bool AdjustedTextColor(TElement* E, uint32_t& Color);
// Paged output: the page-area backgrounds of the document and the body. RootPageArea and
// PageColorArea answer 0 (none), 1 (an opaque fill of R) or 2 (a fill of R in place of
// the box's own).
int32_t RootPageArea(TElement* E, const THtDrawInfo& DI, TRectF& R);
int32_t PageColorArea(TElement* E, TRectF& R);
void FillPageAreaColor(TElement* E, const TRectF& R);
bool PageAreaHasImage(TElement* E);
bool FixedCssHeight(TElement* E, float& H);
bool PageAreaImageApplies(TElement* E, const THtDrawInfo& DI, TRectF& R);
void PaintPageAreaImage(TElement* E, const THtDrawInfo& DI, const TRectF& R);
void PaintPageAreaGradient(TElement* E, const TRectF& A);
bool BodyPageColorApplies(TElement* E);
bool DocumentHasOwnBackground(THtDocument* D);
// A repeating gradient of the root or body continued from page to page.
bool PaintPagedGradientTiles(TElement* E, bool IsBody);

// --- the painting entry and block painting
// Paged output: the vertical shift of a relative block whose first (last) printed line
// would fall just outside the page; 0 for none.
float RelBlockDrop(TElement* E, const THtDrawInfo& DI);
float RelBlockDownDrop(TElement* E, const THtDrawInfo& DI);
bool RelBlockFirstLine(TElement* E, const THtDrawInfo& DI, int32_t Depth, TRectF& R);
bool RelBlockLastLine(TElement* E, const THtDrawInfo& DI, int32_t Depth, TRectF& R);
// Named targets (id, and an anchor's name) on the canvas, one per line.
void DrawLinkTargets(TElement* E);
// The document, or its html element, positioned absolute or fixed in paged output.
bool IsPagedRootPositioned(TElement* E);
bool UnderPagedRootPositioned(TElement* E);
// The declared opacity when it is a single number, else 1.
float PlainOpacity(TBaseElementStyle* S);
// The opacity a run of RunElement inside E paints with.
float RunOpacity(TElement* E, TElement* RunElement);
// The nearest declared visibility up from E is hidden.
bool IsInheritedHidden(TElement* E);
// The border box at the offsets, stretched a million pixels up and down, is in view.
bool BoxInViewBand(TElement* E, float CX, float CY);
bool StartsOnCurrentPage(TElement* E);
// Paged output: a clipping box split over pages without its clip.
bool PagedSplitUnclipped(TElement* E);
bool WithinPageAreaClip(TElement* E);
bool PageAreaPositioned(TElement* E);
bool SheetEdgeFixed(TElement* E);
// Editing marks: the tint, frame and sizing handles of a designer-selected element.
void DrawDesignerSelection(TElement* E, const THtDrawInfo& DI);
// The rectangle the sizing marks frame, moved by the handle being dragged.
TRectF SizingRect(TElement* E);
// Kind 1 a round handle, any other a square one.
void DrawSizingHandle(TElement* E, float X, float Y, int32_t Size, uint32_t Color, uint8_t Kind);
void DrawCellGridFrame(TElement* E, const THtDrawInfo& DI);
// The painting of a declared box-reflect; reflections are not painted.
void DrawBoxReflect(TElement* E, const THtDrawInfo& DI);
// The link rectangles of a :link element in paged output.
void DrawLinkAreas(TElement* E);

// --- inner painting (InnerPainting.cpp)
// Seams to the text element's own marks and to the spell checker, which come with text
// layout; unset, nothing is painted or checked for them. Origin is the flow's paint origin.
struct TTextPaintSeams {
  void (*DrawSearchHighlight)(TTextElement* E, THtLineBlock* Run, const TPointF& Origin) = nullptr;
  void (*DrawHighlight)(TTextElement* E, THtLineBlock* Run, const TPointF& Origin) = nullptr;
  void (*DrawSpellMark)(TTextElement* E, THtLineBlock* Run, const TPointF& Origin) = nullptr;
  void (*ProcessSpellcheck)(TElement* E) = nullptr;
};
TTextPaintSeams& TextPaintSeams();
// The draw info handed to the children of E's flow: its paint origin added.
void AddClientOrigin(TElement* E, THtDrawInfo& DI);
// The blur() filter of E over its border box.
void DrawFilterBlur(TElement* E, const THtDrawInfo& DI);

// The element sits inside an absolute, fixed or running container.
bool InPositionedContainer(TElement* E);

// --- borders (BorderPainting.cpp)
// The shade a 3-D border style paints a side colour with: Dark the darker of the two.
// Near-black colours lighten instead (once for the dark shade, twice for the light one).
uint32_t BorderShade(uint32_t Color, bool Dark);
// The rules between the columns of a multi-column box.
void DrawColumnRules(TElement* E, const THtDrawInfo& DI);
// The blocks of the flow whose page is being painted (First up to, not including, Last),
// while its paged painting runs; none otherwise. An inline box broken across pages
// paints the pieces on the lines of this page only.
struct TPagePrintRange {
  const THtLineBlock* First = nullptr;
  const THtLineBlock* Last = nullptr;
  // Tells ranges apart for what is remembered of one.
  uint64_t Generation = 0;
};
const TPagePrintRange* HtPagePrintRange();
// Sets the range for its lifetime; the range of an enclosing flow comes back after it.
class TPagePrintRangeScope {
 public:
  TPagePrintRangeScope(const THtLineBlock* First, const THtLineBlock* Last);
  ~TPagePrintRangeScope();
  TPagePrintRangeScope(const TPagePrintRangeScope&) = delete;
  TPagePrintRangeScope& operator=(const TPagePrintRangeScope&) = delete;

 private:
  TPagePrintRange FRange;
  const TPagePrintRange* FOuter;
};

// Whether the pieces InlineLineRects gave are the box's first and last: a box broken
// across pages has pieces before or after them on other pages.
struct TInlinePieceEnds {
  bool First = true;
  bool Last = true;
};

// The rectangles of inline E on each of its lines, in line order, in its flow's
// coordinates: the union of the blocks of E and of everything between its first and last
// block in the flow's chain; StartLine is the first line's index. Lines that hold a
// block-level box inside E are not E's lines: E is split around them. Lines, when given,
// receives each piece's line index. While a page is painted (HtPagePrintRange), only the
// lines of that page count; Ends, when given, says whether the box begins and ends there.
std::vector<TRectF> InlineLineRects(TElement* E, int32_t& StartLine, std::vector<int32_t>* Lines = nullptr,
                                    TInlinePieceEnds* Ends = nullptr);
// Inline E holds a block-level box in flow: it is split around the box's lines.
bool InlineHoldsBlockBox(TElement* E);

// Image tile size for an image of IW x IH in an area of AW x AH under background-size.
void BackgroundTileSize(TElement* E, float IW, float IH, float AW, float AH, float& W, float& H);
// Source-over of two ARGB colours.
uint32_t HtCompositeOver(uint32_t Top, uint32_t Bottom);

}  // namespace vyk
