// The scroll bars of an overflowing element as values: clamped offsets, the bars'
// change handler and their placement over the element's border box.
#include "vyk/htmldraw/document/OverflowData.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Whole(double V) { return int32_t(std::lround(V)); }

}  // namespace

// The outer max keeps the upper bound at 0 or more, as std::clamp needs ordered bounds: Max 500
// with PageSize 200 turns 350 into 300, while content that fits gives 0.
void TOverflowData::SetOffset(TOverflowScrollBar& Bar, int32_t& Offset, int32_t Value) {
  const int32_t v = std::clamp(Value, 0, std::max(0, Bar.Max - Bar.PageSize));
  if (v == Offset) return;
  // Moving the bar here is no user change: Change does not run.
  Bar.Position = v;
  Offset = v;
  if (Element && Element->Document) Element->Document->Repaint();
}

void TOverflowData::SetHOffset(int32_t Value) { SetOffset(HBar, HOffset, Value); }
void TOverflowData::SetVOffset(int32_t Value) { SetOffset(VBar, VOffset, Value); }

// Each Position goes through SetOffset, which writes the clamped value back when the offset
// changes. Both offsets are settled before "scroll" runs, so its handlers read the new values.
void TOverflowData::Change() {
  SetVOffset(VBar.Position);
  SetHOffset(HBar.Position);
  if (!Element) return;
  // Set even when neither offset changed, a case in which SetOffset returns before asking for a
  // repaint.
  if (Element->Document) Element->Document->NeedRepaint = true;
  Element->RunImmediateEvent(u"scroll");
}

void TOverflowData::Updatepos() {
  THtDocument* d = Element ? Element->Document : nullptr;
  if (!d || !Element->Visible() || d->Paged) {
    HBar.Shown = VBar.Shown = false;
    return;
  }
  // Without a surface the bars are placed at scale 1 from origin 0.
  THtCanvas* c = d->Surface;
  const double scale = c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
  const double vx = c ? c->Scene.ViewPort.Left : 0, vy = c ? c->Scene.ViewPort.Top : 0;
  const TRectF b = Element->BorderRect();
  const double x = d->FDocOffsetX + Element->RealLeft(), y = d->FDocOffsetY + Element->RealTop();
  // Document coordinates are scaled, then moved by the viewport: origin 10, position 20 and scale
  // 1.5 give 40.
  const int32_t left = Whole(vx + (x + b.Left) * scale), top = Whole(vy + (y + b.Top) * scale);
  const int32_t right = Whole(vx + (x + b.Right) * scale), bottom = Whole(vy + (y + b.Bottom) * scale);
  TBaseElementStyle* s = Element->BaseStyle();
  const auto shown = [](TElementOverflow O, const TOverflowScrollBar& Bar) {
    return O == eoScroll || (O == eoAuto && Bar.PageSize < Bar.Max);
  };
  // Both flags are decided before either bar is placed, because the horizontal bar gives up the
  // vertical one's width: 300 becomes 283 beside a 17 pixel bar.
  HBar.Shown = s && shown(s->OverflowX(), HBar);
  VBar.Shown = s && shown(s->OverflowY(), VBar);
  if (HBar.Shown) {
    int32_t w = Whole(Element->CalcWidth() * scale);
    if (VBar.Shown) w -= VBar.Width;
    const int32_t t = bottom - HBar.Height;
    if (HBar.Left != left || HBar.Top != t || HBar.Width != w) {
      HBar.Left = left;
      HBar.Top = t;
      HBar.Width = w;
      HBar.Height = FBarThickness;
    }
  }
  if (VBar.Shown) {
    const int32_t l = right - VBar.Width;
    // Content and padding only; the borders are left out.
    const int32_t h = Whole((Element->InnerHeight + Element->PaddingTop + Element->PaddingBottom) * scale);
    if (VBar.Left != l || VBar.Top != top || VBar.Width != FBarThickness || VBar.Height != h) {
      VBar.Left = l;
      VBar.Top = top;
      VBar.Width = FBarThickness;
      VBar.Height = h;
      d->NeedRepaint = true;
    }
  }
}

}  // namespace vyk
