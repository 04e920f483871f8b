// A text element paints its blocks: the search-match background, the selection
// background, the text with its shadow and the spell-check mark.
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

bool IsBlank(const String& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

float Opacity(TTextElement* E) { return E->BaseStyle() ? E->BaseStyle()->CalculatedOpacity : 0; }

bool Decorated(TTextElement* E) {
  const THtFontStyles look = E->BaseStyle() ? E->BaseStyle()->TextStyle() : THtFontStyles();
  return look.Contains(hfsUnderline) || look.Contains(hfsStrikeOut);
}

// Blank text that collapses away and carries no decoration paints nothing.
bool PaintsNothing(TTextElement* E) {
  const TWhiteSpace ws = E->GetWhiteSpace();
  return (ws == wsNormal || ws == wsNowrap) && IsBlank(E->DisplayText()) && !Decorated(E);
}

float LineHeightOf(TFlow* Flow, const THtLineBlock* LB) {
  if (Flow && LB->Line >= 0 && LB->Line < Flow->LineCount()) return Flow->Lines[size_t(LB->Line)].Height;
  return LB->LogicalHeight;
}

TFlow* FlowOf(TTextElement* E) { return E->Container ? HtFlowOf(E->Container) : nullptr; }

THtCanvas* SurfaceOf(TTextElement* E) { return E->Document ? E->Document->Surface : nullptr; }

void Fill(TTextElement* E, uint32_t Color, float X, float Y, float W, float H) {
  THtCanvas* c = SurfaceOf(E);
  std::unique_ptr<THtBrush> brush(c->ClassType()->BrushClass()->Create(E->BrushColor(Color)));
  c->FillRectangle(brush.get(), X, Y, W, H);
}

String LowerCase(const String& S) {
  String out = S;
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

}  // namespace

void TTextElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  SetFlag(efDrawn, true);
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = SurfaceOf(this);
  if (!s || !c || !LineBlocks || LineBlocks->Count() == 0 || DI.ZIndex != s->ZIndex || Opacity(this) == 0 ||
      (Empty && HasTextFlag(tfNearBlock)))
    return;
  TRectF bounds = LineBlocks->GetBlock(0)->R();
  for (int32_t i = 0; i < LineBlocks->Count(); ++i) {
    const THtLineBlock* b = LineBlocks->GetBlock(i);
    if (b->LogicalWidth <= 0) continue;
    bounds = {std::min(bounds.Left, b->X()), std::min(bounds.Top, b->Y()), std::max(bounds.Right, b->X() + b->XSize()),
              std::max(bounds.Bottom, b->Y() + b->YSize())};
  }
  if (!c->DocumentRectInView(Shifted(bounds, DI.CX, DI.CY))) return;
  if (!PaintsNothing(this)) ApplyFont(Opacity(this), true);
  for (int32_t i = 0; i < LineBlocks->Count(); ++i) {
    THtLineBlock* b = LineBlocks->GetBlock(i);
    if (b->Flags.Contains(trfHidden) || b->LogicalWidth <= 0) continue;
    const TRectF r = Shifted(b->R(), DI.CX, DI.CY);
    if (c->DocumentRectInView(r)) DT(b, Flow, r, DI);
  }
}

void TTextElement::DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) {
  SetFlag(efDrawn, true);
  if (!Run || !BaseStyle() || Opacity(this) == 0 || (Empty && HasTextFlag(tfNearBlock)) || IsInheritedHidden(this))
    return;
  // The draw info carries the flow's paint origin.
  const TRectF r = Shifted(Run->R(), DI.CX, DI.CY);
  if (!PaintsNothing(this)) TextStyle.Opacity = Opacity(this);
  DT(Run, Flow, r, DI);
}

void RefreshTextColors(TTextElement* T) {
  THtDocument* d = T->Document;
  TBaseElementStyle* s = T->BaseStyle();
  if (!d || !s) return;
  if (!d->FAnimations.empty() && !d->DefaultColorOnly) {
    T->TextStyle.Color = T->PenColor(s->TextColor());
    T->TextStyle.DecorationColor = s->TextDecorationColor();
  }
  // A fully transparent text colour keeps its colour: the clipped background shows.
  constexpr uint32_t kUnset = 0x00FFFFFEu;
  uint32_t adjusted = kUnset;
  if (AdjustedTextColor(T, adjusted) && adjusted != kUnset) T->TextStyle.Color = T->PenColor(adjusted);
}

void TTextElement::DT(THtLineBlock* LB, TFlow* Flow, const TRectF& R, const THtDrawInfo&) {
  THtCanvas* c = SurfaceOf(this);
  TBaseElementStyle* s = BaseStyle();
  if (!c || !s || Opacity(this) == 0 || !c->DocumentRectInView(R)) return;
  TRectF r = R;
  r.Right = std::ceil(r.Right);
  THtDocument* d = Document;
  RefreshTextColors(this);
  if (!d->HighlightText().empty()) DrawSearchHighlight(LB, r, Flow);
  const int32_t end = LB->Start + LB->Count;
  const bool overlaps =
      (LB->Start >= SelStart && LB->Start <= SelEnd) || (SelStart >= LB->Start && SelStart <= end);
  if (HasTextFlag(tfInSelection) && overlaps && !d->HideSelection) DrawHighlight(LB, Flow, r);
  if (Decorated(this) || !IsBlank(LB->DisplayText())) {
    TextStyle.RTL = LB->Bidi == bdRTL;
    if (s->PropertySet.Contains(cspTextShadow) && !s->TextShadow().IsEmpty()) {
      TElementShadow shadow = s->TextShadow();
      c->DrawTextShadow(LB->DisplayText(), r, TextStyle, Font, shadow.OffsetX.PxF(), shadow.OffsetY.PxF(),
                        shadow.Blur.PxF(), shadow.Color);
    } else {
      c->DrawString(DisplayText(), r, Font, TextStyle, LB->Start, LB->Count);
    }
  }
  if (d->SpellChecking) DrawSpellMark(LB, r, r.Bottom - r.Top);
}

void TTextElement::DrawHighlight(THtLineBlock* LB, TFlow* Flow, const TRectF& R) {
  const int32_t end = LB->Start + LB->Count;
  if (SelStart >= end) return;
  float from, to;
  if (LB->Bidi != bdRTL) {
    from = SelStart <= LB->Start ? 0 : TextWidth(LB->Start, SelStart - LB->Start);
    to = SelEnd >= end - 1 ? R.Right - R.Left : TextWidth(LB->Start, SelEnd - LB->Start + 1);
  } else {
    // Right to left: the selection's end lies towards the block's left edge.
    from = SelEnd >= end - 1 ? 0 : TextWidth(SelEnd + 1, end - 1 - SelEnd);
    to = SelStart <= LB->Start ? R.Right - R.Left : TextWidth(SelStart, end - SelStart);
  }
  if (to - from <= 1) return;
  const uint32_t color = HtSystemColorByName(u"highlight") & 0x40FFFFFFu;
  Fill(this, color, R.Left + from, R.Top, to - from, LineHeightOf(Flow ? Flow : FlowOf(this), LB));
}

void TTextElement::DrawSearchHighlight(THtLineBlock* LB, const TRectF& R, TFlow* Flow) {
  const String& text = DisplayText();
  const String& find = Document->HighlightText();
  const int32_t a = int32_t(find.size()), len = int32_t(text.size());
  if (a == 0 || len == 0) return;
  const int32_t from = std::max(1, LB->Start - a), to = std::min(len, LB->Start + LB->Count + a);
  if (to < from) return;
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
    if (!brush) brush.reset(c->ClassType()->BrushClass()->Create(BrushColor(Document->HighlightTextColor)));
    c->FillRectangle(brush.get(), R.Left + g, R.Top, h - g + 1, height);
  }
}

void TTextElement::DrawSpellMark(THtLineBlock* LB, const TRectF& R, float Height) {
  if (!LB->Flags.Contains(trfSpellIncorrect) || !Visible() || Opacity(this) == 0) return;
  THtCanvas* c = SurfaceOf(this);
  std::unique_ptr<THtPen> pen(c->ClassType()->PenClass()->Create(PenColor(0xFFFF0000u), 0.5f));
  pen->SetStyle(hpsSolid);
  const float y = std::nearbyint(R.Top + Height) - 0.5f;
  c->DrawWavyLine(R.Left, y, R.Right, y, pen.get());
}

// The run painter's hooks for text: the same marks as the element paints itself.
void InstallTextPaint() {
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
}

}  // namespace vyk
