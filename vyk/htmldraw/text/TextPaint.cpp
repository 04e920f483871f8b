// A text element paints its blocks: the search-match background, the selection
// background, the text with its shadow and the spell-check mark; and the touch
// selection markers with the magnifier shown while one is dragged.
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

// Counts every code unit up to U+0020 as blank, so tabs and newlines qualify and an empty string
// does too, while a no-break space (U+00A0) does not.
bool IsBlank(const String& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

// Zero without a style, so a caller's test for zero opacity also stops text that has none.
float Opacity(TTextElement* E) { return E->BaseStyle() ? E->BaseStyle()->CalculatedOpacity : 0; }

// An underline or strike-out shows even across spaces, so blank text that has one must still be
// painted.
bool Decorated(TTextElement* E) {
  const THtFontStyles look = E->BaseStyle() ? E->BaseStyle()->TextStyle() : THtFontStyles();
  return look.Contains(hfsUnderline) || look.Contains(hfsStrikeOut);
}

// Blank text that collapses away and carries no decoration paints nothing.
bool PaintsNothing(TTextElement* E) {
  const TWhiteSpace ws = E->GetWhiteSpace();
  return (ws == wsNormal || ws == wsNowrap) && IsBlank(E->DisplayText()) && !Decorated(E);
}

// Marks fill the whole line's height, so runs in different fonts on one line get a band of equal
// height. A block whose line index is not in the flow falls back to its own height.
float LineHeightOf(TFlow* Flow, const THtLineBlock* LB) {
  if (Flow && LB->Line >= 0 && LB->Line < Flow->LineCount()) return Flow->Lines[size_t(LB->Line)].Height;
  return LB->LogicalHeight;
}

TFlow* FlowOf(TTextElement* E) { return E->Container ? HtFlowOf(E->Container) : nullptr; }

THtCanvas* SurfaceOf(TTextElement* E) { return E->Document ? E->Document->Surface : nullptr; }

// The caller must already know that the element has a surface: the canvas is used here without a
// test.
void Fill(TTextElement* E, uint32_t Color, float X, float Y, float W, float H) {
  THtCanvas* c = SurfaceOf(E);
  std::unique_ptr<THtBrush> brush(c->ClassType()->BrushClass()->Create(E->BrushColor(Color)));
  c->FillRectangle(brush.get(), X, Y, W, H);
}

constexpr uint32_t kMarkerColor = 0xA09090FEu;
// A magnified line stops after this many runs; no real line comes near it.
constexpr int32_t kMaxMagnifiedRuns = 4096;

// Where the magnifier's caret lies in E. Deliberately the end whose marker is dragged
// comes first: a selection inside one element has both ends in E, and its start may lie
// on another line than the dragged marker. Otherwise E's start, else its end.
int32_t MagnifiedPosition(TTextElement* E, TDocSelection* Sel, THtTouchMarker Tracking) {
  if (Tracking == tmLeft && Sel->RealStartElement() == E) return Sel->RealStartPos();
  if (Tracking == tmRight && Sel->RealEndElement() == E) return Sel->RealEndPos();
  return Sel->StartElement == E ? Sel->StartPos : Sel->EndPos;
}

// Folds only A to Z and keeps the length, so a position found in the copy is also valid in the
// original text.
String LowerCase(const String& S) {
  String out = S;
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

}  // namespace

void TTextElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  // Set before any early return: ContainsPoint refuses an element without this flag, so text
  // skipped below, for instance because it is out of view, can still be hit.
  SetFlag(efDrawn, true);
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = SurfaceOf(this);
  // An element paints only in the pass whose z-index equals its own; in the other passes it leaves
  // here.
  if (!s || !c || LineBlocks.Count() == 0 || DI.ZIndex != s->ZIndex || Opacity(this) == 0 ||
      (Empty && HasTextFlag(tfNearBlock)))
    return;
  // The union of the blocks lets one view test drop the whole element before its font is touched.
  // Blocks without width add nothing to it.
  TRectF bounds = LineBlocks.GetBlock(0)->R();
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    const THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->LogicalWidth <= 0) continue;
    bounds = {std::min(bounds.Left, b->X()), std::min(bounds.Top, b->Y()), std::max(bounds.Right, b->X() + b->XSize()),
              std::max(bounds.Bottom, b->Y() + b->YSize())};
  }
  if (!c->DocumentRectInView(Shifted(bounds, DI.CX, DI.CY))) return;
  // Must come before the blocks are painted: it may replace the font and measure the runs again,
  // and it puts opacity, colours and decoration into the TextStyle that DT paints with.
  if (!PaintsNothing(this)) ApplyFont(Opacity(this), true);
  for (int32_t i = 0; i < LineBlocks.Count(); ++i) {
    THtLineBlock* b = LineBlocks.GetBlock(i);
    if (b->Flags.Contains(trfHidden) || b->LogicalWidth <= 0) continue;
    const TRectF r = Shifted(b->R(), DI.CX, DI.CY);
    if (c->DocumentRectInView(r)) DT(b, Flow, r, DI);
  }
}

// Paints one run for a caller that walks the line itself, as the magnifier does. Unlike Draw it
// compares no z-index but tests inherited hiding, and it looks up no font, so the one set by an
// earlier ApplyFont is used.
void TTextElement::DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) {
  SetFlag(efDrawn, true);
  if (!Run || !BaseStyle() || Opacity(this) == 0 || (Empty && HasTextFlag(tfNearBlock)) || IsInheritedHidden(this))
    return;
  // The draw info carries the flow's paint origin.
  const TRectF r = Shifted(Run->R(), DI.CX, DI.CY);
  if (!PaintsNothing(this)) TextStyle.Set(&THtTextStyle::Opacity, Opacity(this));
  DT(Run, Flow, r, DI);
}

// The order matters: the animated style colour is written first and the adjusted colour last, so
// the adjusted one wins when both apply.
void RefreshTextColors(TTextElement* T) {
  THtDocument* d = T->Document;
  TBaseElementStyle* s = T->BaseStyle();
  if (!d || !s) return;
  if (!d->FAnimations.empty() && !d->DefaultColorOnly) {
    T->TextStyle.Set(&THtTextStyle::Color, T->PenColor(s->TextColor()));
    T->TextStyle.Set(&THtTextStyle::DecorationColor, s->TextDecorationColor());
  }
  // A fully transparent text colour keeps its colour: the clipped background shows.
  constexpr uint32_t kUnset = 0x00FFFFFEu;
  // Starts as a marker value: if the call succeeds but leaves it unchanged, the text colour set so
  // far stays.
  uint32_t adjusted = kUnset;
  if (AdjustedTextColor(T, adjusted) && adjusted != kUnset) T->TextStyle.Set(&THtTextStyle::Color, T->PenColor(adjusted));
}

// Paints from back to front: search matches, selection, glyphs, spelling mark. R is the block's
// rectangle already moved to the surface, and the marks use the same rectangle as the text.
void TTextElement::DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R, const THtDrawInfo&) {
  THtCanvas* c = SurfaceOf(this);
  TBaseElementStyle* s = BaseStyle();
  if (!c || !s || Opacity(this) == 0 || !c->DocumentRectInView(R)) return;
  TRectF r = R;
  // Rounded up to a whole unit, 40.25 to 41 for example, so the text and its marks get the full
  // last unit.
  r.Right = std::ceil(r.Right);
  // Not null here: SurfaceOf returns a canvas only for an element that has a document.
  THtDocument* d = Document;
  RefreshTextColors(this);
  if (!d->HighlightText().empty()) DrawSearchHighlight(LB, r, Flow);
  if (HasTextFlag(tfInSelection) && !d->HideSelection) {
    const int32_t end = LB->Start + LB->Count, selStart = SelStart(), selEnd = SelEnd();
    // Lets through a block that starts inside the selection or in which the selection starts. A
    // selection starting exactly at end passes too, and DrawHighlight then returns at once.
    if ((LB->Start >= selStart && LB->Start <= selEnd) || (selStart >= LB->Start && selStart <= end))
      DrawHighlight(LB, Flow, r);
  }
  if (Decorated(this) || !IsBlank(LB->DisplayText())) {
    // Set for each block, because the blocks of an element share one TextStyle and may run in
    // different directions.
    TextStyle.Set(&THtTextStyle::RTL, LB->Bidi == bdRTL);
    if (s->PropertySet.Contains(cspTextShadow) && !s->TextShadow().IsEmpty()) {
      TElementShadow shadow = s->TextShadow();
      c->DrawTextShadow(LB->DisplayText(), r, TextStyle, Font, shadow.OffsetX.PxF(), shadow.OffsetY.PxF(),
                        shadow.Blur.PxF(), shadow.Color);
    } else {
      // Passes the element's whole text with the block's 1-based range, where the shadow call
      // above gets the block's own text.
      c->DrawString(DisplayText(), r, Font, TextStyle, LB->Start, LB->Count);
    }
  }
  if (d->SpellChecking) DrawSpellMark(LB, r, r.Bottom - r.Top);
}

// Turns the selected characters into offsets from the block's left edge; selEnd is the last
// selected character, not one past it. With Start 5 and Count 4, end is 9. Selecting 6 to 7 left
// to right gives from = width of character 5 and to = width of 5 to 7. Right to left, from is the
// width of character 8 and to the width of 6 to 8.
void TTextElement::DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R) {
  const int32_t end = LB->Start + LB->Count, selStart = SelStart(), selEnd = SelEnd();
  if (selStart >= end) return;
  float from, to;
  if (LB->Bidi != bdRTL) {
    from = selStart <= LB->Start ? 0 : TextWidth(LB->Start, selStart - LB->Start);
    to = selEnd >= end - 1 ? R.Right - R.Left : TextWidth(LB->Start, selEnd - LB->Start + 1);
  } else {
    // Right to left: the selection's end lies towards the block's left edge.
    from = selEnd >= end - 1 ? 0 : TextWidth(selEnd + 1, end - 1 - selEnd);
    to = selStart <= LB->Start ? R.Right - R.Left : TextWidth(selStart, end - selStart);
  }
  // Drops slivers of one unit or less, and empty or reversed ranges with them.
  if (to - from <= 1) return;
  // The mask keeps the colour and cuts an opaque alpha of FF to 40, about a quarter, so what was
  // painted before stays visible through the band.
  const uint32_t color = HtSystemColorByName(u"highlight") & 0x40FFFFFFu;
  Fill(this, color, R.Left + from, R.Top, to - from, LineHeightOf(Flow ? Flow : FlowOf(this), LB));
}

// A match may cross blocks, so each block searches its own text plus one search length on both
// sides and paints just its share. Take "hello world" and "lo wo", which starts at character 4.
// The block "hello" (Start 1, Count 5) paints from after "hel" to its right edge; the block
// "world" (Start 7) paints from its left edge over "wo", 4 + 5 - 7 = 2 characters.
void TTextElement::DrawSearchHighlight(THtLineBlock* LB, const TRectF& R, TFlow* Flow) {
  const String& text = DisplayText();
  const String& find = Document->HighlightText();
  const int32_t a = int32_t(find.size()), len = int32_t(text.size());
  if (a == 0 || len == 0) return;
  const int32_t from = std::max(1, LB->Start - a), to = std::min(len, LB->Start + LB->Count + a);
  if (to < from) return;
  // Positions are 1-based and substr is 0-based, hence the - 1. Only the document's text is
  // folded, so the search text matches only if its own letters A to Z are already lower case.
  const String searched = LowerCase(text.substr(size_t(from - 1), size_t(to - from + 1)));
  const int32_t last = LB->Start + LB->Count - 1;
  const float height = LineHeightOf(Flow ? Flow : FlowOf(this), LB);
  std::unique_ptr<THtBrush> brush;
  for (size_t at = searched.find(find); at != String::npos; at = searched.find(find, at + size_t(a))) {
    const int32_t p = from + int32_t(at);
    if (p > LB->Start + LB->Count) break;
    if (!((p <= LB->Start && LB->Start <= p + a - 1) || (LB->Start <= p && p <= LB->Start + LB->Count))) continue;
    const float g = p <= LB->Start ? 0 : TextWidth(LB->Start, p - LB->Start);
    const float h = p + a - 1 < last ? TextWidth(LB->Start, p + a - LB->Start) : R.Right - R.Left + 1;
    if (h - g <= 1) continue;
    THtCanvas* c = SurfaceOf(this);
    // Created at the first match that is painted and reused for the rest, so a block without
    // matches costs no brush.
    if (!brush) brush.reset(c->ClassType()->BrushClass()->Create(BrushColor(Document->HighlightTextColor)));
    c->FillRectangle(brush.get(), R.Left + g, R.Top, h - g + 1, height);
  }
}

void TTextElement::DrawSpellMark(THtLineBlock* LB, const TRectF& R, float Height) {
  // Tested here as well as in DT, because the run painter's hook calls this method directly.
  if (!LB->Flags.Contains(trfSpellIncorrect) || !Visible() || Opacity(this) == 0) return;
  THtCanvas* c = SurfaceOf(this);
  std::unique_ptr<THtPen> pen(c->ClassType()->PenClass()->Create(PenColor(0xFFFF0000u), 0.5f));
  pen->SetStyle(hpsSolid);
  // Half a unit above the rounded bottom edge, so the wave is centred in the last row: top 10 and
  // height 18.3 give 28, then 27.5.
  const float y = std::nearbyint(R.Top + Height) - 0.5f;
  c->DrawWavyLine(R.Left, y, R.Right, y, pen.get());
}

void DrawSelectionMarker(TTextElement* E, const TRectF& R, bool IsLeft, bool Tracking, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  THtCanvas* c = SurfaceOf(E);
  if (!c) return;
  // Widened by 30 on both sides to give the lens its width; DrawMagnifier adds the 30 back to find
  // the caret, so the two numbers must change together.
  if (Tracking) DrawMagnifier(E, TRectF{R.Left - 30, R.Top, R.Right + 30, R.Bottom}, FlowOf(E), DI);
  const float scale = c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
  // Shrinks with the square root of the scale: 8 at scale 1, 4 at scale 4.
  const int32_t size = int32_t(HtRound(8 / std::sqrt(double(scale))));
  const THtSelectHandleStyle look = d->SelectHandleStyle == shPlatform ? shWindows : d->SelectHandleStyle;
  DrawSizingHandle(E, R.Left, R.Bottom + 8, size, kMarkerColor, uint8_t(look));
  c->DrawLine(c->GetPen(E->PenColor(kMarkerColor), 2), R.Left, R.Top, R.Left, R.Bottom + 8);
  // Touch input hit-tests the handle in document coordinates.
  const TPointF handle{R.Left - E->SurfaceLeft() + E->RealLeft(), R.Bottom - E->SurfaceTop() + E->RealTop() + 8};
  // The point was moved from surface to document coordinates by taking off the element's surface
  // origin and adding its document origin: 150 on the surface, with origins 120 and 20, becomes
  // 50.
  if (d->Selection) (IsLeft ? d->Selection->LeftPoint : d->Selection->RightPoint) = handle;
}

void DrawMagnifier(TTextElement* E, const TRectF& R, TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  THtCanvas* c = SurfaceOf(E);
  if (!c) return;
  const float w = R.Right - R.Left, h = R.Bottom - R.Top;
  // Twice as wide and high as R, centred on it and ending 10 above it. With R at left 70, top 200,
  // width 70 and height 20, the lens spans 35 to 175 across and 150 to 190 down.
  const TRectF lens{R.Left - w / 2, R.Top - 2 * h - 10, R.Left + w * 1.5f, R.Top - 10};
  const TRectF frame{lens.Left - 3, lens.Top - 3, lens.Right + 3, lens.Bottom + 3};
  THtPathClass paths = c->ClassType()->PathClass();
  std::unique_ptr<THtPath> path(paths->Create(false));
  path->AddRoundRect(frame, 5, 5);
  std::unique_ptr<THtBrush> white(c->ClassType()->BrushClass()->Create(E->BrushColor(0xFFFFFFFFu)));
  c->FillPath(white.get(), path.get());
  c->DrawPath(c->GetPen(E->PenColor(0xFFAAAAAAu), 1), path.get());
  THtShadowProps shadow;
  MakeShadowProps(shadow, frame, 5, true, 3, 3, 4, 0xFF808080u, 255, false);
  c->DrawShadow(path.get(), shadow);

  // The frame and its shadow are painted before this, unclipped and unscaled. The clip and the
  // matrix set below last until RestoreState.
  c->SaveState();
  std::unique_ptr<THtPath> clip(paths->Create(true));
  clip->AddRoundRect(frame, 5, 5);
  c->IntersectClip(clip.get());
  THtLineBlock* caret = d->Selection ? E->CharBlock(MagnifiedPosition(E, d->Selection.get(), d->TouchMarkerTracking))
                                     : nullptr;
  // Without a selection, or when no block holds the position, the line of the element's first run
  // is shown instead.
  if (!caret) caret = E->FirstRun();
  if (caret) {
    // The caret's point (R.Left + 30, R.Top) lands 5 px below the lens's top.
    const float x = R.Left + 30;
    THtMatrixData m;
    // Scaling moves the caret's point, so the offsets bring it back. With x = 100, R.Top = 200 and
    // h = 20, they are -50 and -145: x stays at 150 - 50 = 100, and the top lands at 300 - 145 =
    // 155, in a lens that starts at 150.
    m.Init(1.5f, 0, 0, 1.5f, -(x * 1.5f - x), -(R.Top * 1.5f - R.Top) - 2 * h - 5);
    c->MatrixTransform(m, true);
    int32_t runs = 0;
    // Starts at the line's first block, not at the caret, so the text before the caret shows too,
    // and ends at the first block on another line.
    for (THtLineBlock* b = caret->LineStart(); b && runs < kMaxMagnifiedRuns && (b == caret || caret->SameLine(b));
         b = b->Next(), ++runs) {
      if (!b->E) continue;
      // What the line painter passes over stays out; boxes placed off the line too.
      const bool text = b->IsText();
      const THtTextRunFlags& f = b->Flags;
      if (!f.Contains(trfHidden) && !f.Contains(trfInlineEnd) && !f.Contains(trfOutofFlow) &&
          (text || b->E->HasFlag(efVisible))) {
        // Each run paints from its own flow's origin: a line may pass through nested flows.
        THtDrawInfo di = DI;
        di.CX = b->E->SurfaceLeft();
        di.CY = b->E->SurfaceTop();
        // The flow passed in serves only for a run whose container gives none.
        TFlow* own = b->E->Container ? HtFlowOf(b->E->Container) : nullptr;
        b->E->DrawRun(own ? own : Flow, b, di);
      }
      // A box with lines of its own (an inline-block) has painted them with itself.
      if (!text && b->E->SelfFlow) b = b->Last();
    }
  }
  c->RestoreState();
}

// The run painter's hooks for text: the same marks as the element paints itself.
void InstallTextPaint() {
  // The hooks move the run by the painter's origin and call the mark methods without going through
  // DT. Its tests of opacity, tfInSelection and HideSelection do not run here, so the run painter
  // has to decide whether to call.
  TTextPaintSeams& seams = TextPaintSeams();
  seams.DrawSearchHighlight = [](TTextElement* E, THtLineBlock* Run, const TPointF& Origin) {
    E->DrawSearchHighlight(Run, Shifted(Run->R(), Origin.X, Origin.Y), FlowOf(E));
  };
  seams.DrawHighlight = [](TTextElement* E, THtLineBlock* Run, const TPointF& Origin) {
    E->DrawHighlight(Run, FlowOf(E), Shifted(Run->R(), Origin.X, Origin.Y));
  };
  seams.DrawSpellMark = [](TTextElement* E, THtLineBlock* Run, const TPointF& Origin) {
    const TRectF r = Shifted(Run->R(), Origin.X, Origin.Y);
    E->DrawSpellMark(Run, r, r.Bottom - r.Top);
  };
  seams.ProcessSpellcheck = [](TElement* E) { E->ProcessSpellcheck(); };
}

}  // namespace vyk
