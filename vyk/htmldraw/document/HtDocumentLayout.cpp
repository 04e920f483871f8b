// THtDocument: the layout driver. It scales the viewport by the DPI, restyles when
// media queries change, has the element layout pass lay the tree out within the layout
// budget, measures the document, and runs again while container queries change sizes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/HtGlobal.h"
#include "vyk/htmldraw/document/ImageLoader.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// The element's CSS height (or width) in px; false when auto.
bool CSSLength(TElement* E, bool Height, float& Value) {
  // Value is written only on success, so a caller can preload its fallback: with w = 800 and an
  // auto width, w is still 800 afterwards. A null element or one without a style counts as auto.
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return false;
  TMeasure m;
  if (Height)
    s->Height(m);
  else
    s->Width(m);
  if (m.GetAuto()) return false;
  Value = m.PxF();
  return true;
}

// The document's box before its layout: W wide (in surface pixels with adaptive zoom,
// the surface scaled by SF) and as tall as the client area.
TRectF LayoutFrame(const THtDocument* D, float W, float SF) {
  // D->ClientHeight is read here, so it must be current before the call. SF is a divisor on the
  // zoom path; both callers substitute 1 when the surface reports no positive scale.
  if (!D->AdaptiveZoom) return {0, 0, W, float(D->ClientHeight)};
  const float dpi = D->Surface ? float(D->Surface->DPI()) : 96.0f;
  return {0, 0, std::ceil(W / SF) * (dpi / 96.0f), std::ceil(float(D->ClientHeight) / SF)};
}

// Clears a flag when the scope ends, whichever way.
struct TFlagScope {
  bool& Flag;
  explicit TFlagScope(bool& F) : Flag(F) { Flag = true; }
  // The flag drops to false rather than to its earlier value, so scopes on the same flag must not
  // nest: the inner one would clear it while the outer still runs.
  ~TFlagScope() { Flag = false; }
};

}  // namespace

TDocumentLayoutSeams& DocumentLayoutSeams() {
  // One instance serves every document. It is returned by reference, so a seam set here stays in
  // force for later layouts, and an empty seam selects the document's own method.
  static TDocumentLayoutSeams seams;
  return seams;
}

void THtDocument::CalcSize(int32_t Width, int32_t Height) { CalcSize(TRectF{0, 0, float(Width), float(Height)}); }

void THtDocument::CalcSize(const TRectF& Viewport) {
  // A layout or styling pass that calls back into here gets nothing done: the running pass keeps
  // its viewport, and the nested request is not queued.
  if (Calculating) return;
  if (!Paged) LastMeasureViewPort = Viewport;
  CalcViewportLayout(Viewport);
  if (!FUsesContainerQueries) return;
  // Sizes are known only after a layout, so each turn tests them, restyles and lays out again.
  // Calculating is clear between the passes, otherwise the repeated CalcViewportLayout would
  // return at once.
  const TDocumentLayoutSeams& seams = DocumentLayoutSeams();
  // Bounded: container sizes that keep moving do not hold the layout forever.
  for (int32_t run = 0; run < kMaxContainerQueryRelayouts &&
                        (seams.ContainerSizesChanged ? seams.ContainerSizesChanged(this) : ContainerQueriesChanged());
       ++run) {
    RecalcStyles();
    CalcViewportLayout(Viewport);
  }
}

// Brings the client sizes and styles up to date for a viewport without laying anything out, so box
// sizes and document measurements remain those of the last layout.
void THtDocument::StyleForViewport(const TRectF& Viewport) {
  if (Calculating) return;
  if (!Paged) LastMeasureViewPort = Viewport;
  TFlagScope calculating(Calculating);
  TFlagScope styling(FStylingNow);
  SetFlag(efNeedRecalc, true);
  TakeViewportAndStyles(Viewport);
}

// Callers must hold a TFlagScope on FStylingNow, because this method leaves the flag true when it
// returns.
void THtDocument::TakeViewportAndStyles(const TRectF& Viewport) {
  // The raw rectangle is kept for Recalc, which sends it through the scaling again. Storing the
  // scaled one would shrink the viewport on each recalculation at a high DPI.
  FLastViewport = Viewport;
  // A DPI of 144 gives 2/3, so a viewport 1200 wide becomes 800 CSS pixels. Only the extent is
  // scaled, the origin stays, and an unset DPI counts as 96.
  const float scale = 96.0f / float(DPI > 0 ? DPI : 96);
  FViewport = {Viewport.Left, Viewport.Top, Viewport.Left + (Viewport.Right - Viewport.Left) * scale,
               Viewport.Top + (Viewport.Bottom - Viewport.Top) * scale};
  ClientWidth = int32_t(std::nearbyint(FViewport.Right - FViewport.Left));
  ClientHeight = int32_t(std::nearbyint(FViewport.Bottom - FViewport.Top));
  InnerHeight = float(ClientHeight);
  ScaledClientWidth = ClientWidth;
  ScaledClientHeight = ClientHeight;

  // Lowered while the styles are recalculated, then raised again for the rest of the caller's
  // pass.
  FStylingNow = false;
  const bool mediaChanged =
      FPageBoxMedia ? Styles->TestMediaSets(Media, PagedMediaWidth(), PagedMediaDeviceWidth(), PagedMediaHeight(),
                                            PagedMediaDeviceHeight())
                    : Styles->TestMediaSets(Media, ClientWidth, DeviceWidth, ClientHeight, ClientHeight);
  // A full restyle covers the narrower case, so a pending Changed matters only when neither the
  // media result nor viewport-dependent styles call for one.
  if (mediaChanged || DependOnViewport)
    RecalcStyles();
  else if (Changed)
    CalcStyle(Styles.get());
  FStylingNow = true;
}

void THtDocument::CalcViewportLayout(const TRectF& Viewport) {
  if (Calculating) return;
  TFlagScope calculating(Calculating);
  TFlagScope styling(FStylingNow);
  SetFlag(efNeedRecalc, true);
  // Saved before the content size is zeroed below; the comparison near the end needs them to
  // decide whether to report a size change.
  const float oldWidth = ContentWidth, oldHeight = ContentHeight;
  TakeViewportAndStyles(Viewport);

  // Cleared after styling but before layout, so a request raised during layout survives and
  // Refresh can answer it with a second pass.
  NeedRecalc = false;
  NeedRepaint = true;
  FLayoutChanged = false;
  if (Surface && Surface->Paged()) GetPageBounds(coDefault, String());
  if (!FRootFlow) FRootFlow = std::make_unique<TFlow>(this);
  else FRootFlow->Reset();
  ContentWidth = ContentHeight = 0;
  const float sf = Surface && Surface->ScaleFactor() > 0 ? Surface->ScaleFactor() : 1.0f;
  {
    // Held for layout and measuring only. The block closes before the host and script callbacks,
    // so they do not run under this hold.
    std::lock_guard<std::recursive_mutex> guard(FLayoutLock);
    if (!Paged) {
      PageWidthPixels = float(ClientWidth);
      PageHeightPixels = float(ClientHeight);
    }
    float w = float(ClientWidth);
    CSSLength(this, false, w);
    // w is the outer width: 800 with deltas of 16 and 20 leaves 764 for the content.
    InnerWidth = w - InnerDeltaX() - OuterDeltaX();
    OuterRect = LayoutFrame(this, w, sf);
    CalcRects();
    Container = this;
    const TDocumentLayoutSeams& seams = DocumentLayoutSeams();
    // Each run starts the flex memo afresh; both flags drop when it ends, also on a throw.
    ++LayoutGeneration;
    FlexMemoCalls = FlexLineRuns = FlexLineRunsSkipped = 0;
    TFlagScope memoOn(FlexMemoOn), stamping(StampingOn);
    // The scopes above have just set both flags to true, so the real starting values must be
    // assigned after them. Paged layout runs without the memo.
    FlexMemoOn = !Paged;
    StampingOn = false;
    if (seams.LayoutTree) {
      seams.LayoutTree(this, FRootFlow.get());
    } else {
      CalcBoxes(FRootFlow.get());
      BeforeCalcLayout();
      if (THtLineBlock* first = FirstRun()) {
        first->Left = 0;
        first->Top = 0;
      }
      CalcLayoutPass();
    }
    // Emptied after the tree is laid out and before out-of-flow elements are placed, so no
    // rectangles remain from the previous run.
    LayerRects.clear();
    if (seams.PositionOutOfFlow)
      seams.PositionOutOfFlow(this);
    else
      PositionOutOfFlow();

    DocumentWidth = int32_t(std::nearbyint(CalcWidth()));
    DocumentHeight = int32_t(std::nearbyint(CalcHeight()));
    if (SelfFlow) {
      const float flowWidth = float(SelfFlow->ContentWidth) + InnerDeltaX() + OuterDeltaX();
      const float flowHeight = SelfFlow->ContentBottom + InnerDeltaY() + OuterDeltaY();
      // Rounded up so that a fractional flow edge still fits: 800.2 becomes 801. Taking the
      // maximum means the flow can widen the document but not narrow it.
      DocumentWidth = std::max(DocumentWidth, int32_t(std::ceil(flowWidth)));
      DocumentHeight = std::max(DocumentHeight, int32_t(std::ceil(flowHeight)));
      if (AdaptiveZoom) DocumentHeight = int32_t(std::nearbyint(float(DocumentHeight) * sf));
    }
    DocumentWidth = std::max(DocumentWidth, int32_t(std::nearbyint(ContentWidth)));
    float bodyHeight = 0, bodyWidth = 0;
    const bool fixedHeight = CSSLength(BodyElement, true, bodyHeight);
    // Overflowing content stretches the box only while the body's height is auto; a CSS height
    // wins and is applied just below.
    if (ContentHeight > CalcHeight() && !fixedHeight) {
      OuterRect.Bottom = std::max(OuterRect.Bottom, ContentHeight);
      DocumentHeight = std::max(DocumentHeight, int32_t(std::nearbyint(CalcHeight())));
    }
    if (fixedHeight) OuterRect.Bottom = bodyHeight;
    if (CSSLength(BodyElement, false, bodyWidth)) OuterRect.Right = bodyWidth;
    // The client area is the lower limit even for a fixed height: a body of 300 in a client area
    // of 600 at scale 1 gives 600. CalcRects must follow, since the outer box changed.
    OuterRect = {0, 0, OuterRect.Right, std::max(OuterRect.Bottom, float(ClientHeight) / sf)};
    CalcRects();
  }
  ContentHeight += InnerDeltaY() + OuterDeltaY();
  ResetCache();
  // Differences of up to one pixel are ignored. Calculating is still set here, so a handler that
  // calls CalcSize has no effect.
  if ((std::fabs(ContentHeight - oldHeight) > 1 || std::fabs(ContentWidth - oldWidth) > 1) && !Painting &&
      OnSizeChanged)
    OnSizeChanged(this);
  if (ScriptAdapter && !FScriptLoaded) {
    // Set before the call, so OnLoad runs once per document even if the handler leads back here.
    FScriptLoaded = true;
    ScriptAdapter->OnLoad(this);
  }
}

// Lays out again from the stored viewport and existing styles and boxes. It updates OuterRect but
// leaves DocumentWidth and DocumentHeight alone.
void THtDocument::RecalcLayout() {
  ClientWidth = int32_t(std::nearbyint(FViewport.Right - FViewport.Left));
  float w = float(ClientWidth);
  CSSLength(this, false, w);
  const float sf = Surface && Surface->ScaleFactor() > 0 ? Surface->ScaleFactor() : 1.0f;
  OuterRect = LayoutFrame(this, w, sf);
  CalcRects();
  BeforeCalcLayout();
  if (THtLineBlock* first = FirstRun()) {
    first->Left = 0;
    first->Top = 0;
  }
  CalcLayout();
  LayerRects.clear();
  if (const TDocumentLayoutSeams& seams = DocumentLayoutSeams(); seams.PositionOutOfFlow)
    seams.PositionOutOfFlow(this);
  else
    PositionOutOfFlow();
  if (SelfFlow) {
    OuterRect.Right = std::max(OuterRect.Right, std::ceil(float(SelfFlow->ContentWidth) + InnerDeltaX() + OuterDeltaX()));
    OuterRect.Bottom = std::max(OuterRect.Bottom, std::ceil(SelfFlow->ContentBottom + InnerDeltaY() + OuterDeltaY()));
  }
  OuterRect.Right = std::max(OuterRect.Right, ContentWidth);
  float bodyHeight = 0, bodyWidth = 0;
  const bool fixedHeight = CSSLength(BodyElement, true, bodyHeight);
  if (CalcHeight() < ContentHeight / sf && !fixedHeight) OuterRect.Bottom = std::max(OuterRect.Bottom, ContentHeight);
  if (fixedHeight) OuterRect.Bottom = bodyHeight;
  if (CSSLength(BodyElement, false, bodyWidth)) OuterRect.Right = bodyWidth;
  OuterRect = {0, 0, OuterRect.Right, std::max(OuterRect.Bottom, float(ClientHeight))};
  CalcRects();
}

int32_t THtDocument::RealContentWidth() {
  int32_t widest = int32_t(CalcWidth());
  // Depth first; what an SVG root holds is its own picture's business.
  std::vector<TElement*> pending;
  const auto pushChildren = [&pending](TElement* E) {
    // Pushed last to first, so the stack hands children back in document order.
    for (int32_t i = E->Count() - 1; i >= 0; --i)
      if (TElement* c = From(E->ChildNodes(i))) pending.push_back(c);
  };
  pushChildren(this);
  while (!pending.empty()) {
    TElement* e = pending.back();
    pending.pop_back();
    widest = std::max(widest, int32_t(e->ContentWidth));
    // An element that owns its viewport still counts with its own width; only its descendants are
    // skipped.
    if (!e->OwnsViewport()) pushChildren(e);
  }
  return widest;
}

float THtDocument::LastPageHeight() {
  const float top = float(PageMargins[0]);
  TFlow* flow = BodyElement ? BodyElement->SelfFlow.get() : nullptr;
  // Without any lines the result is the top margin alone. Otherwise a margin of 40 and a last line
  // at 500 with height 20 give 560.
  if (!flow || flow->Lines.empty()) return top;
  const THtLineInfo& last = flow->Lines.back();
  return last.Y + last.Height + top;
}

void THtDocument::Recalc() {
  CalcSize(FLastViewport);
  // Needed even after CalcSize, which returns early during a running layout and then never reaches
  // ResetCache.
  fCacheReady = false;
}

void THtDocument::ResetCache() {
  // Deliberately dropped whatever the surface: Draw paints on the canvas it is given,
  // which may keep a cache where the document's own surface does not.
  fCacheReady = false;
  if (Surface && Surface->Cached()) Surface->SetNeedCacheUpdate(true);
}

void THtDocument::Refresh() {
  RecalcIndexes();
  RecalcStyles();
  Recalc();
  // At most one extra pass: a request raised again by this second run is left pending.
  if (NeedRecalc) Recalc();
  Repaint();
}

void THtDocument::Repaint() {
  if (Painting) {
    // The request is only recorded, so the host is not called back in the middle of a paint.
    NeedRepaint = true;
    return;
  }
  if (THtGlobal* g = HtGlobalIfExists(); g && g->Loader() && g->Loader()->Terminated()) return;
  // Cleared first: an animation step taken while the host paints asks for the next one.
  NeedRepaint = false;
  if (OnRepaint) OnRepaint(this);
}

}  // namespace vyk
