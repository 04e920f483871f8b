// The document's side of element layout: the container-query re-layout around the
// viewport layout, the window size in CSS pixels, and the stand-ins of the font and URL
// services that their own units override.
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

float THtDocument::ScaledClientWidth() {
  const float scale = ScaleFactor();
  return scale > 0 ? float(ClientWidth) / scale : float(ClientWidth);
}

float THtDocument::ScaledClientHeight() {
  const float scale = ScaleFactor();
  return scale > 0 ? float(ClientHeight) / scale : float(ClientHeight);
}

bool THtDocument::IsCustomFontFamily(const String&) { return false; }

String THtDocument::CustomFontFaceName(const String& Family, THtFontStyles) { return Family; }

String THtDocument::GetURL(const String&) { return {}; }

void THtDocument::ResetContainerQueries() {
  if (!FUsesContainerQueries) return;
  bool changed = false;
  CheckContainerQueries(true, changed);
}

bool THtDocument::ContainerQueriesChanged() {
  if (!FUsesContainerQueries) return false;
  bool changed = false;
  CheckContainerQueries(false, changed);
  return changed;
}

void THtDocument::RecalcStyles() {
  SetFlag(efStyleCalculated, false, false, true, nullptr);
  ResetContainerQueries();
  CalcStyle(Styles.get());
}

void THtDocument::CalcViewportLayout(const TRectF& Viewport) {
  struct TCalculating {
    bool& Flag;
    ~TCalculating() { Flag = false; }
  } calculating{Calculating};
  Calculating = true;
  FViewport = Viewport;
  BeforeCalcLayout();
  CalcLayoutPass();
  LayerRects.clear();
  PositionOutOfFlow();
}

void THtDocument::CalcSize(const TRectF& Viewport) {
  if (!Paged) LastMeasureViewPort = Viewport;
  CalcViewportLayout(Viewport);
  if (Calculating || !FUsesContainerQueries) return;
  // Sizes that answer queries can swing between two layouts: the count is bounded.
  for (int32_t i = 0; i < kMaxContainerQueryRelayouts && ContainerQueriesChanged(); ++i) {
    RecalcStyles();
    CalcViewportLayout(Viewport);
  }
}

}  // namespace vyk
