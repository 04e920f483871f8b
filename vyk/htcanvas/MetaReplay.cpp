// Replay: each record performs its drawing call again on a target canvas, faded by an
// extra opacity. Objects a record keeps are used directly when they are of exactly the
// classes the target uses; otherwise the record makes counterparts of the target's
// classes for the call. Faded colours are put back afterwards.
#include <memory>
#include <utility>

#include "platform/rtl/Switches.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htutils/ColorUtils.h"

namespace vyk {

namespace {

// A function-local static is set at the first call and kept. It is returned by reference so that
// RereadRadialGradSwitch can overwrite the same variable.
bool& RadialGradSwitch() {
  static bool value = platform::SwitchIsSet("RADIALGRAD");
  return value;
}

// Runs its action when the scope ends, also by an exception.
template <class F>
class TOnScopeExit {
 public:
  explicit TOnScopeExit(F Action) : FAction(std::move(Action)) {}
  ~TOnScopeExit() { FAction(); }
  TOnScopeExit(const TOnScopeExit&) = delete;
  TOnScopeExit& operator=(const TOnScopeExit&) = delete;

 private:
  F FAction;
};

bool OfBrushClass(const THtBrush* Brush, THtCanvas* Canvas) {
  return Brush->ClassType() == Canvas->ClassType()->BrushClass();
}

bool OfPenClass(const THtPen* Pen, THtCanvas* Canvas) { return Pen->ClassType() == Canvas->ClassType()->PenClass(); }

bool OfPathClass(const THtPath* Path, THtCanvas* Canvas) {
  return Path->ClassType() == Canvas->ClassType()->PathClass();
}

// Works on a copy, so the caller can fade a brush and still hold its true stops to put back.
TCardinalArray FadedColors(const TCardinalArray& Colors, float AOpacity) {
  TCardinalArray faded(Colors);
  for (uint32_t& c : faded) c = HtApplyOpacity(c, AOpacity);
  return faded;
}

// A brush of the target's class standing for B: a new gradient (owned by Owner), or
// the target's reusable brush in B's colour, faded.
THtBrush* CounterpartBrush(THtCanvas* Canvas, const THtBrush& B, float AOpacity, std::unique_ptr<THtBrush>& Owner) {
  THtBrushClass brushClass = Canvas->ClassType()->BrushClass();
  if (B.Kind == hbGradient) {
    // The two zero colours are placeholders; the stops set below replace them.
    Owner.reset(brushClass->CreateGradient(B.GradientRect, 0, 0, B.Angle, B.FillRect));
    Owner->ExactGeometry = B.ExactGeometry;
    Owner->SetGradientColors(B.GradientPositions, B.GradientColors);
    return Owner.get();
  }
  if (B.Kind == hbRadial) {
    Owner.reset(brushClass->CreateRadialGradient(B.OffsetX, B.OffsetY, B.CX, B.CY, B.FX, B.FY, B.Radius, B.Matrix()));
    // Without stops in the recorded brush, or with the switch set, the gradient keeps just the
    // geometry it was created with.
    if (!B.GradientColors.empty() && !HtRadialGradSwitch()) {
      Owner->FillRect = B.FillRect;
      Owner->ExactGeometry = B.ExactGeometry;
      Owner->SetGradientColors(B.GradientPositions, B.GradientColors);
    }
    return Owner.get();
  }
  // Reached by each kind that is not a gradient. This brush belongs to the canvas, so Owner stays
  // empty and the caller must not delete it.
  return Canvas->GetBrush(HtApplyOpacity(B.Color(), AOpacity));
}

// The target's reusable pen with P's settings; the replay opacity is not applied.
THtPen* CounterpartPen(THtCanvas* Canvas, const THtPen& P) {
  THtPen* pen = Canvas->GetPen(P.Color(), P.Width());
  pen->SetStyle(P.Style());
  pen->SetLineJoin(P.LineJoin());
  pen->SetLineCap(P.LineCap());
  pen->SetDashOffset(P.DashOffset());
  pen->SetSvgStroke(P.SvgStroke());
  // The dashes go over as held, in multiples of the width, without the scaling HtReadPenBlock does
  // for SetDashes; and last, for the reason given there.
  pen->AssignDashes(P.Dashes);
  return pen;
}

// A path of the target's class made from the recorded path's text.
std::unique_ptr<THtPath> RebuiltPath(THtCanvas* Canvas, const THtPath& Recorded) {
  std::unique_ptr<THtPath> path(Canvas->ClassType()->PathClass()->Create(Recorded.ForClip()));
  path->Parse(Recorded.CustomPath()->AsString());
  return path;
}

}  // namespace

bool HtRadialGradSwitch() { return RadialGradSwitch(); }

void RereadRadialGradSwitch() { RadialGradSwitch() = platform::SwitchIsSet("RADIALGRAD"); }

// --- text ---

bool THtMetaTextRec::PrepareDraw(THtCanvas* Canvas, float AOpacity) {
  // A list read without a font collection has no fonts to draw with.
  if (!Font || !Canvas->DocumentRectInView(R)) return false;
  Font->SetStyle(FontStyle);
  // Computed from the recorded Opacity, not from the style's present one, so that replays do not
  // build up: 0.8 drawn twice at 0.5 gives 0.4 both times, not 0.4 and then 0.2.
  TextStyle.Set(&THtTextStyle::Opacity, Opacity * AOpacity);
  // Another user of the shared font may have left a scale on it. TargetFont copies the value set
  // here.
  Font->SetScale(1);
  return true;
}

namespace {

// A font of the target's collection like the recorded one; the recorded font itself
// when the target has no collection.
THtFont* TargetFont(THtCanvas* Canvas, THtFont* Recorded) {
  // A canvas without a collection of its own draws from its class's shared one: the
  // recorded font belongs to another canvas class and cannot be drawn here.
  THtFontCollection* collection = Canvas->FontCollection();
  if (!collection) collection = Canvas->ClassType()->SharedFontCollection();
  if (!collection) return Recorded;
  THtFont* font = collection->GetFont(Recorded->Name(), Recorded->Height(), Recorded->Style());
  font->SetStyle(Recorded->Style());
  font->SetScale(Recorded->Scale());
  return font;
}

// The target measures with the recorded font while the text is drawn.
class TMeasureFontScope {
 public:
  TMeasureFontScope(THtCanvas* Canvas, THtFont* Font) : FCanvas(Canvas) { FCanvas->MeasureFont = Font; }
  // Sets null rather than the former font, so two of these scopes must not be nested on one
  // canvas.
  ~TMeasureFontScope() { FCanvas->MeasureFont = nullptr; }
  TMeasureFontScope(const TMeasureFontScope&) = delete;
  TMeasureFontScope& operator=(const TMeasureFontScope&) = delete;

 private:
  THtCanvas* FCanvas;
};

}  // namespace

void THtMetaTextRec::Draw(THtCanvas* Canvas, float AOpacity) {
  if (!PrepareDraw(Canvas, AOpacity)) return;
  const auto length = static_cast<int32_t>(Text.size());
  if (Font->ClassType() == Canvas->ClassType()->FontClass()) {
    Canvas->DrawString(Text, R, Font, TextStyle, 1, length);
    return;
  }
  THtFont* font = TargetFont(Canvas, Font);
  // The scope needs a name: an unnamed object would be destroyed at the end of its own statement,
  // before the text is drawn.
  TMeasureFontScope measure(Canvas, Font);
  Canvas->DrawString(Text, R, font, TextStyle, 1, length);
}

void THtMetaTextExRec::Draw(THtCanvas* Canvas, float AOpacity) {
  if (!PrepareDraw(Canvas, AOpacity)) return;
  const auto length = static_cast<int32_t>(Text.size());
  if (Font->ClassType() == Canvas->ClassType()->FontClass()) {
    // A kept brush goes first; failing that, HasFill decides between the canvas's brush in the
    // plain colour and no fill. The pen is chosen alike.
    THtBrush* fill = Fill ? Fill.get() : (HasFill ? Canvas->GetBrush(FillColor) : nullptr);
    THtPen* stroke = Stroke ? Stroke.get() : (HasStroke ? Canvas->GetPen(StrokeColor, StrokeWidth) : nullptr);
    Canvas->DrawStringEx(Text, R, Font, TextStyle, Spacing, fill, stroke, 1, length);
    return;
  }
  THtFont* font = TargetFont(Canvas, Font);
  // Must outlive DrawStringEx, because fill may point to the gradient it owns.
  std::unique_ptr<THtBrush> ownedFill;
  THtBrush* fill = nullptr;
  if (Fill)
    fill = CounterpartBrush(Canvas, *Fill, AOpacity, ownedFill);
  else if (HasFill)
    fill = Canvas->GetBrush(FillColor);
  THtPen* stroke = nullptr;
  if (Stroke)
    stroke = CounterpartPen(Canvas, *Stroke);
  else if (HasStroke)
    stroke = Canvas->GetPen(StrokeColor, StrokeWidth);
  // The pen is the canvas's reusable one. A dash style left on it could show in whatever is drawn
  // with it next, so it goes back to solid.
  TOnScopeExit solid([stroke] {
    if (stroke) stroke->SetStyle(hpsSolid);
  });
  TMeasureFontScope measure(Canvas, Font);
  Canvas->DrawStringEx(Text, R, font, TextStyle, Spacing, fill, stroke, 1, length);
}

// --- path ---

void THtMetaPathRec::Draw(THtCanvas* Canvas, float AOpacity) {
  // A fill cannot be drawn without its brush nor a stroke without its pen; the constructor accepts
  // both cases.
  if (!Path || (Fill ? !Brush : !Pen)) return;
  if (!Canvas->DocumentRectInView(Bounds)) return;
  const bool fade = AOpacity != 1;
  if (OfPathClass(Path.get(), Canvas) && (!Brush || OfBrushClass(Brush.get(), Canvas))) {
    if (Fill) {
      const uint32_t color = Brush->Color();
      // A copy, as SetGradientColors replaces the brush's own array.
      const TCardinalArray stops = Brush->GradientColors;
      if (fade) {
        if (Brush->Kind == hbSolid)
          Brush->SetColor(HtApplyOpacity(color, AOpacity));
        else if (Brush->Kind == hbGradient)
          Brush->SetGradientColors(Brush->GradientPositions, FadedColors(stops, AOpacity));
      }
      // Runs after the call on the canvas, or when it throws, and returns the recorded colour or
      // stops; without it each faded replay would fade the record further. color and stops are
      // declared earlier and so outlive the lambda that refers to them.
      TOnScopeExit restore([&] {
        if (Brush->Kind == hbSolid)
          Brush->SetColor(color);
        else if (Brush->Kind == hbGradient)
          Brush->GradientColors = stops;
      });
      Canvas->FillPath(Brush.get(), Path.get());
      return;
    }
    const uint32_t color = Pen->Color();
    if (fade) Pen->SetColor(HtApplyOpacity(color, AOpacity));
    TOnScopeExit restore([&] { Pen->SetColor(color); });
    if (Brush)
      Canvas->StrokePath(Pen.get(), Brush.get(), Path.get());
    else
      Canvas->DrawPath(Pen.get(), Path.get());
    return;
  }

  // From here on the record's own objects are left unchanged, so nothing has to be put back.
  // ownedBrush is declared at this level to live until the last drawing call.
  std::unique_ptr<THtBrush> ownedBrush;
  THtBrush* brush = nullptr;
  THtPen* pen = nullptr;
  if (Fill) {
    brush = CounterpartBrush(Canvas, *Brush, AOpacity, ownedBrush);
  } else {
    pen = CounterpartPen(Canvas, *Pen);
    if (Brush) {
      brush = CounterpartBrush(Canvas, *Brush, AOpacity, ownedBrush);
      // CounterpartBrush has faded a solid brush already; doing it again would turn 0.5 into 0.25.
      // A gradient is a new one owned here, so changing its stops does not touch the record.
      if (fade && brush->Kind != hbSolid)
        brush->SetGradientColors(brush->GradientPositions, FadedColors(brush->GradientColors, AOpacity));
    }
  }
  THtCustomPath* custom = Path->CustomPath();
  if (!custom) return;
  // A target whose path class is THtCustomPath takes the recorded form directly and needs no
  // rebuilding from text.
  if (Canvas->ClassType()->PathClass() == &THtCustomPath::ClassInfo) {
    if (Fill)
      Canvas->FillPath(brush, custom);
    else
      Canvas->DrawPath(pen, custom);
    return;
  }
  std::unique_ptr<THtPath> path = RebuiltPath(Canvas, *Path);
  // RebuiltPath hands over ForClip and the path text, so the even-odd rule recorded apart has to
  // be set on the new path.
  if (Fill && EvenOdd) path->SetEvenOdd(true);
  if (Fill)
    Canvas->FillPath(brush, path.get());
  else if (brush)
    Canvas->StrokePath(pen, brush, path.get());
  else
    Canvas->DrawPath(pen, path.get());
}

// --- line ---

void THtMetaLineRec::Draw(THtCanvas* Canvas, float AOpacity) {
  if (!Pen) return;
  const uint32_t color = HtApplyOpacity(Pen->Color(), AOpacity);
  THtPen* pen = Canvas->GetPen(color, Pen->Width());
  pen->Assign(*Pen);
  // Comes after Assign, which could bring back the unfaded colour. The record's own pen is not
  // changed, so there is nothing to restore.
  pen->SetColor(color);
  Canvas->DrawLine(pen, x1, y1, x2, y2);
}

// --- matrix, state, clip ---

void THtMetaMatrixRec::Draw(THtCanvas* Canvas, float) { Canvas->MatrixTransform(M, true); }

void THtMetaStateRec::Draw(THtCanvas* Canvas, float) {
  if (Save)
    Canvas->SaveState();
  else
    Canvas->RestoreState();
}

void THtMetaClipRec::Draw(THtCanvas* Canvas, float) {
  if (!Path) {
    Canvas->IntersectClip(Clip);
    return;
  }
  if (OfPathClass(Path.get(), Canvas)) {
    Canvas->IntersectClip(Path.get());
    return;
  }
  THtCustomPath* custom = Path->CustomPath();
  if (!custom) return;
  if (Canvas->ClassType()->PathClass() == &THtCustomPath::ClassInfo) {
    Canvas->IntersectClip(custom);
    return;
  }
  std::unique_ptr<THtPath> path(Canvas->ClassType()->PathClass()->Create(Path->ForClip()));
  // Stands between Create and Parse, a step that RebuiltPath does not have.
  path->SetClipTransferLossy(custom->HasLossyRecords());
  path->Parse(custom->AsString());
  Canvas->IntersectClip(path.get());
}

// --- ellipse ---

void THtMetaEllipseRec::Draw(THtCanvas* Canvas, float AOpacity) {
  const bool fade = AOpacity != 1;
  // Fill and outline are independent; when both are kept, the outline is drawn second and lies on
  // top.
  if (Brush) {
    if (OfBrushClass(Brush.get(), Canvas)) {
      const uint32_t color = Brush->Color();
      if (fade) Brush->SetColor(HtApplyOpacity(color, AOpacity));
      TOnScopeExit restore([&] { Brush->SetColor(color); });
      Canvas->FillEllipse(Brush.get(), X, Y, w, h);
    } else {
      // Keeps a new gradient alive until FillEllipse has returned.
      std::unique_ptr<THtBrush> owned;
      Canvas->FillEllipse(CounterpartBrush(Canvas, *Brush, AOpacity, owned), X, Y, w, h);
    }
  }
  if (Pen) {
    if (OfPenClass(Pen.get(), Canvas)) {
      const uint32_t color = Pen->Color();
      if (fade) Pen->SetColor(HtApplyOpacity(color, AOpacity));
      TOnScopeExit restore([&] { Pen->SetColor(color); });
      Canvas->DrawEllipse(Pen.get(), X, Y, w, h);
    } else {
      Canvas->DrawEllipse(CounterpartPen(Canvas, *Pen), X, Y, w, h);
    }
  }
}

// --- rectangle ---

void THtMetaRectRec::Draw(THtCanvas* Canvas, float AOpacity) {
  // From position and size to edges: X 10, Y 20, w 30, h 40 gives 10, 20, 40, 60.
  const TRectF r{X, Y, X + w, Y + h};
  if (!Canvas->DocumentRectInView(r)) return;
  const bool fade = AOpacity != 1;
  if (Fill) {
    std::unique_ptr<THtBrush> owned;
    THtBrush* brush;
    uint32_t saved = 0;
    if (Brush && OfBrushClass(Brush.get(), Canvas)) {
      brush = Brush.get();
      saved = brush->Color();
      if (fade) brush->SetColor(HtApplyOpacity(saved, AOpacity));
    } else if (Brush) {
      brush = CounterpartBrush(Canvas, *Brush, AOpacity, owned);
    } else {
      brush = Canvas->GetBrush(HtApplyOpacity(BrushColor, AOpacity));
    }
    // Puts the colour back just when the record's own brush was used; the other brushes belong to
    // the canvas or to owned. It runs at the end of the fill block, before the stroke starts.
    TOnScopeExit restore([&] {
      if (brush == Brush.get()) brush->SetColor(saved);
    });
    if (Rounded)
      Canvas->FillRoundRect(brush, r, Rx, Ry);
    else
      Canvas->FillRectangle(brush, X, Y, w, h);
  }
  if (Stroke) {
    THtPen* pen;
    uint32_t saved = 0;
    if (!Pen) {
      pen = Canvas->GetPen(HtApplyOpacity(PenColor, AOpacity), PenWidth);
    } else if (OfPenClass(Pen.get(), Canvas)) {
      pen = Pen.get();
      saved = pen->Color();
      if (fade) pen->SetColor(HtApplyOpacity(saved, AOpacity));
    } else {
      pen = CounterpartPen(Canvas, *Pen);
    }
    // Three ways out: a pen made from colour and width needs no undoing; the record's own pen gets
    // its colour back; the canvas's pen with copied settings returns to solid, so a dash style
    // does not reach its next user.
    TOnScopeExit restore([&] {
      if (!Pen) return;
      if (pen == Pen.get())
        pen->SetColor(saved);
      else
        pen->SetStyle(hpsSolid);
    });
    if (Rounded)
      Canvas->RoundRect(pen, r, Rx, Ry);
    else
      Canvas->DrawRectangle(pen, X, Y, w, h);
  }
}

// --- link ---

void THtMetaLinkRec::Draw(THtCanvas* Canvas, float) { Canvas->DrawLink(R, Href, IsAnchor); }

}  // namespace vyk
