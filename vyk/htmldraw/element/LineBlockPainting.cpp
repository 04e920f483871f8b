// List markers, the paged shifts of relative inline runs, text fitting for ellipses and
// the run predicates the inner painting asks on right-to-left lines.
#include "vyk/htmldraw/element/LineBlockPainting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/CharBidi.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

float RoundEven(float X) { return float(HtRoundHalfEven(X)); }

// Without a document or a surface there is nothing to test against, so the answer is true and
// callers skip nothing.
bool InView(TElement* E, const TRectF& R) {
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  return !c || c->DocumentRectInView(R);
}

bool Shown(const THtLineBlock* B) { return !B->Flags.Contains(trfHidden); }
bool ShownText(const THtLineBlock* B) { return B->Flags.Contains(trfText) && Shown(B); }
bool PlainBlank(const THtLineBlock* B) {
  return B->Flags.Contains(trfBlank) && !B->Flags.Contains(trfTab) && !B->Flags.Contains(trfLineBreak);
}
// Runs the scans along a line look through: they neither end a row of trailing blanks nor count as
// part of it.
bool Transparent(const THtLineBlock* B) {
  return !Shown(B) || B->Flags.Contains(trfOutofFlow) || B->IsInlineMarker();
}
// Empty text counts as blank here and a no-break space does not; HtIsWhiteSpaceText decides both
// the other way.
bool IsBlankText(const String& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

// The origin of E's flow at the paint offsets, less its scroll offsets.
TPointF FlowOrigin(TElement* E, const THtDrawInfo& DI) {
  const TRectF inner = E->InnerRect();
  TPointF o{DI.CX + inner.Left, DI.CY + inner.Top + E->VDelta};
  if (E->OverflowData()) {
    o.X -= float(E->OverflowData()->HOffset);
    o.Y -= float(E->OverflowData()->VOffset);
  }
  return o;
}

// The font E paints its own text with: a text element's, else one of its style.
THtFont* ElementFont(TElement* E) {
  if (TTextElement* t = HtAsTextElement(E)) {
    // The font is applied on first need, so the marker can be measured before the text itself has
    // been painted. The result may still be null, and callers test for that.
    if (!t->Font) t->ApplyFont(1, false);
    return t->Font;
  }
  TElementStyle* s = E->GetStyle();
  return s ? s->GetFont() : nullptr;
}

// From the content top of E down to the content top of Inner's container.
float ContentTopWithin(TElement* Inner, TElement* E) {
  // E's own top is left out because callers start from E's content top. Text directly in E gives
  // 0; text in a paragraph whose OuterRect.Top is 12 and TopDelta 3 gives 15. The guard bounds the
  // climb when E is not met.
  float y = 0;
  int32_t guard = 0;
  for (TStyledHTMLNode* c = Inner->Container; c && c != E && guard < 10000; c = c->Container, ++guard)
    y += c->OuterRect.Top + c->TopDelta();
  return y;
}

// The first text of E on its lines, when the line element after E is one.
TTextElement* FirstLineText(TElement* E) {
  TElement* next = E->NextLineElement();
  TTextElement* t = HtAsTextElement(next);
  if (!t || !t->FirstRun()) return nullptr;
  // The next line element may already lie outside E, as after an empty item, so it counts only
  // when E is among its ancestors.
  for (TElement* a = t->GetParent(); a; a = a->GetParent())
    if (a == E) return t;
  return nullptr;
}

// An optionally signed decimal integer and nothing else, within 32 bits.
bool WholeNumber(std::u16string_view S, int32_t& N) {
  size_t i = !S.empty() && (S[0] == u'-' || S[0] == u'+') ? 1 : 0;
  // Refuses empty text and a lone sign; it also keeps S[0] below from being read on empty text.
  if (i >= S.size()) return false;
  int64_t v = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return false;
    v = v * 10 + (S[i] - u'0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the text is. The
    // test is on the magnitude, before the sign is applied, so -2147483648 is refused too.
    if (v > INT32_MAX) return false;
  }
  N = int32_t(S[0] == u'-' ? -v : v);
  return true;
}

// Relies on the order of the enumerators: a counter style has to stand between lstDecimal and
// lstUpperRoman to get a label.
bool IsCounterType(TListStyleType T) { return T >= lstDecimal && T <= lstUpperRoman; }

// A marker drawn as a shape also goes down as its character in a text without ink (a
// fill of no alpha, which the PDF writer makes invisible text), so that copying and text
// extraction read the bullet the eye sees, as beside a marker drawn as a glyph. The
// character sits on the shape's bottom edge.
void DrawMarkerShapeText(THtCanvas* C, TListStyleType Type, float X, float Y, THtFont* Font) {
  if (!Font) return;
  const String bullet = Type == lstCircle ? u"\u25E6" : Type == lstSquare ? u"\u25AA" : u"\u2022";
  const THtTextStyle style;
  const float w = C->ClassType()->MeasureString(bullet, Font, style, 1, 1, -1);
  // Y + 5 is the bottom of the 5 px shape, and taking off the ascent puts the baseline there: with
  // Y 20 and an ascent of 12 the text box starts at 13 and its baseline is at 25.
  const float top = Y + 5 - Font->Ascent;
  C->DrawStringEx(bullet, {X, top, X + w, top + Font->LineHeight}, Font, style, {}, C->GetBrush(0x00000000), nullptr,
                  1, -1);
}

}  // namespace

// Compares the first run that is not hidden with the flow's print range, level by level into
// nested blocks. Unpaged output, an element without a flow and a flow with nothing shown all
// answer true, so the marker is not held back there.
bool FirstBlockPrinted(TElement* E) {
  THtDocument* d = E->Document;
  if (!d || !d->Paged || !E->SelfFlow) return true;
  // A first block that is a box holding lines of its own (a paragraph in the item) is
  // followed down: what counts is where the first line prints.
  constexpr int32_t kMaxNesting = 32;
  for (int32_t depth = 0; depth < kMaxNesting; ++depth) {
    const TFlow* f = E->SelfFlow.get();
    THtLineBlock* b = f->FirstBlock;
    int32_t guard = 0;
    while (b && b->Flags.Contains(trfHidden) && guard++ < 1000000) b = b->NextBlock();
    if (!b) return true;
    if (b != f->FirstBlocktoPrint) return false;
    // Deliberately the share of this page must hold the block too: an item whose first
    // line went on to the next page left its marker alone at the bottom of this one, and
    // drew it again beside the line.
    if (b == f->LastBlocktoPrint) return false;
    TElement* inner = b->E;
    if (!b->Flags.Contains(trfBlock) || !inner || inner == E || !inner->SelfFlow || !inner->SelfFlow->FirstBlock)
      return true;
    // Goes one level down: the outer block starts on this page, but its own first line may not.
    // After kMaxNesting levels that all passed, the answer is true.
    E = inner;
  }
  return true;
}

// Content set on the element wins over counting. Otherwise the number is the count of list items
// before E plus the list's start: the third item of a list with start 5 has index 2 and gets "7.",
// or ".7" right to left.
String ListMarkerText(TElement* E) {
  if (!E->Content().empty()) return E->Content();
  TBaseElementStyle* s = E->BaseStyle();
  TElement* list = E->GetParent();
  int32_t start = 1;
  if (list && list->HasAttribute(u"start")) {
    const String v = HtTrim(list->GetAttribute(u"start"));
    int32_t n = 0;
    // A start value that is not a whole number is ignored and counting begins at 1.
    if (WholeNumber(v, n)) start = n;
  }
  int32_t index = 0;
  if (list)
    for (int32_t i = 0; i < list->Count(); ++i) {
      TElement* c = TElement::From(list->ChildNodes(i));
      if (c == E) break;
      // Only siblings displayed as list items advance the number. E itself ends the loop before it
      // is counted, so index is zero-based.
      if (c && c->BaseStyle() && c->BaseStyle()->Display() == dsListItem) ++index;
    }
  const String counter = TStyledHTMLNode::CounterText(s ? s->ListStyleType() : lstDecimal, index + start);
  return s && s->CalculatedDirection == cdRTL ? u"." + counter : counter + u".";
}

// How far an outside marker stands back from the content box.
constexpr float kOutsideMarkerIndent = 10;

// Works out one anchor for all marker kinds: r.Left + m across and r.Top + o down. Shapes are 5 px
// wide, start at the anchor and are centred on its height; counter labels reuse m as their right
// edge but find their own baseline.
void DrawListMarker(TElement* E, const THtDrawInfo& DI) {
  TBaseElementStyle* s = E->BaseStyle();
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  if (!s || !c) return;
  const TListStyleType type = s->ListStyleType();
  if (type == lstNone) return;
  const bool rtl = s->CalculatedDirection == cdRTL;
  const float indent = s->ListStylePosition() == lspInside ? 0 : kOutsideMarkerIndent;
  const float padStart = rtl ? E->FPaddingRight : E->FPaddingLeft;
  const TRectF inner = E->InnerRect();
  // The rectangle is widened by the marker's room for the view test, so that a marker is still
  // drawn when only it is in view. The indent is added back right after, as m is measured from the
  // edge without it.
  TRectF r{DI.CX + inner.Left - indent - padStart, DI.CY + inner.Top, DI.CX + inner.Right, DI.CY + inner.Bottom};
  if (!InView(E, r)) return;
  r.Left += indent;
  const uint32_t color = E->PenColor(s->TextColor());
  THtFont* font = ElementFont(E);
  const float fontH = font ? font->Height() : s->IntFontSize;
  const float ascent = font ? font->Ascent : fontH * 0.8f;
  TFlow* flow = E->SelfFlow.get();
  const bool lines = flow && flow->FirstBlock;
  TTextElement* text = lines ? FirstLineText(E) : nullptr;
  const float lineTop = r.Top;
  float o = 0, m = 0;
  if (lines) {
    const THtLineInfo& l0 = flow->Lines[0];
    const float v = std::trunc(std::max(fontH, l0.Height) - fontH);
    if (text) {
      // Moves r.Top to 70% of the ascent below the first run's top, about the middle of small
      // letters, and leaves o at 0. With an ascent of 10 the shape's centre is 7 px below the
      // run's top. lineTop keeps the old value for the label.
      r.Top = lineTop + ContentTopWithin(text, E) + text->FirstRun()->Top + 0.7f * text->FirstRun()->Ascent;
      o = 0;
    } else {
      // No text to align with, so the first line's height decides: the line's extra height plus
      // two thirds of the ascent. A 16 px font with an ascent of 12 on a 20 px line gives 4 + 12 -
      // 4 = 12.
      o = v + ascent - ascent / 3;
    }
    if (fontH < 8) o = (l0.Height - 5) * 0.5f + 1;
    if (rtl) {
      // m counts from r.Left, so adding the box's width carries the marker to the far side, 20 px
      // past the right edge.
      m = RoundEven(r.Right - r.Left) + 20;
      if (!l0.IsBlock) m -= float(flow->TextIndent);
    } else {
      // An inside marker keeps the outside marker's 5 px before the text: the text
      // already starts 20 px in, past the marker's room.
      m = float(l0.LeftOffset) - kOutsideMarkerIndent / 2 - RoundEven(fontH / 2);
    }
  } else {
    o = std::ceil((r.Bottom - r.Top) / 2);
    m = -10;
  }
  // Half of the 5 px shape is taken off so that o names its centre, not its top.
  const float x = r.Left + m, y = r.Top + o - 2.5f;
  switch (type) {
    case lstCircle:
      c->DrawEllipse(c->GetPen(color, 1), x, y, 5, 5);
      DrawMarkerShapeText(c, type, x, y, font);
      return;
    case lstDisc:
      c->FillEllipse(c->GetBrush(color), x, y, 5, 5);
      DrawMarkerShapeText(c, type, x, y, font);
      return;
    case lstSquare:
      c->FillRectangle(c->GetBrush(color), x, y, 5, 5);
      DrawMarkerShapeText(c, type, x, y, font);
      return;
    default:
      break;
  }
  // A style that is neither a shape nor a counter draws nothing, and a label cannot be drawn
  // without a font.
  if (!IsCounterType(type) || !font) return;
  // Takes back the half font height that only shapes stand off by. With LeftOffset 0 and a 16 px
  // font m was -13 and becomes -5, so the label ends 5 px before the text.
  if (!rtl) m += RoundEven(fontH / 2);
  const String label = ListMarkerText(E);
  // The label is already in visual order (".7" right to left, the dot beside the
  // text): drawn without reordering, as a browser shows it.
  THtTextStyle style;
  style.Color = color;
  const float w = c->ClassType()->MeasureString(label, font, style, 1, 1, -1);
  // The label grows leftwards from its right edge, towards right-to-left text. Past 15 px the edge
  // moves out by the excess, 7 px for a width of 22, which keeps the gap to the box at about 5 px.
  if (rtl && w > 15) m += RoundEven(w) - 15;
  float top = 0;
  if (!lines) {
    top = r.Top + 0.8f * font->LineHeight - ascent;
  } else if (text) {
    THtFont* tf = ElementFont(text);
    // Puts the label on the text's baseline even when the fonts differ: a text ascent of 15 and a
    // label ascent of 12 start the label 3 px below the run's top. It starts from lineTop because
    // r.Top was already moved for the shapes.
    top = lineTop + ContentTopWithin(text, E) + text->FirstRun()->Top + (tf ? tf->Ascent : ascent) - ascent;
  } else {
    top = r.Top + 0.8f * flow->Lines[0].Height - ascent;
  }
  // Labels are aligned by their right edge, so "9." and "10." end at the same place.
  const float right = r.Left + m;
  c->DrawString(label, {right - w, top, right, top + font->LineHeight}, font, style, 1, -1);
}

// Carrier stays null when the run is no visible part of a relatively placed inline box or its top
// is auto. A set carrier can still come with an offset of 0, so callers test both.
float RelativeTopOffset(THtLineBlock* Run, TElement*& Carrier) {
  Carrier = nullptr;
  TElement* e = Run ? Run->E : nullptr;
  if (!e || Run->Flags.Contains(trfHidden) ||
      !(Run->Flags.Contains(trfText) || Run->Flags.Contains(trfInlineStart) || Run->Flags.Contains(trfInlineEnd)))
    return 0;
  TBaseElementStyle* s = e->BaseStyle();
  if (!s || s->Display() != dsInline || s->Position() != epRelative) return 0;
  TMeasure m;
  s->TopOffset(m);
  if (m.GetAuto()) return 0;
  // The measure gets the container's inner height to resolve against, and this has to happen
  // before PxF is read.
  if (e->Container) m.Parent = &e->Container->InnerHeight;
  // A text run names its parent as the carrier, so the texts and the inline marks of one box share
  // a carrier and can be moved together.
  Carrier = Run->Flags.Contains(trfText) && e->GetParent() ? e->GetParent() : e;
  return m.PxF();
}

namespace {

// A run of a flow's print range that a relative top moves.
struct TShiftedRun {
  THtLineBlock* Run;
  float Off;
  TElement* Carrier;
};

// The runs of F's print range with an offset and a carrier: the only ones either pass
// moves. Most flows have none.
std::vector<TShiftedRun> ShiftedRuns(TFlow* F) {
  std::vector<TShiftedRun> runs;
  // RelativeTopOffset is 0 for every run of an element that is not a relatively placed
  // inline box; neighbouring runs mostly share their element, asked once.
  TElement* last = nullptr;
  bool relative = false;
  // The range is half open: LastBlocktoPrint is the first run that is not printed, and null means
  // up to the flow's end.
  for (THtLineBlock* b = F->FirstBlocktoPrint; b && b != F->LastBlocktoPrint; b = b->NextBlock()) {
    if (b->E != last) {
      last = b->E;
      const TBaseElementStyle* s = last ? last->BaseStyle() : nullptr;
      relative = s && s->Display() == dsInline && s->Position() == epRelative;
    }
    if (!relative) continue;
    TElement* carrier = nullptr;
    const float off = RelativeTopOffset(b, carrier);
    if (off != 0 && carrier) runs.push_back({b, off, carrier});
  }
  return runs;
}

// Handles negative offsets only. Subtracting one moves the run down, back to its place without the
// offset: Top 100 with an offset of -8 becomes 108.
void RaiseRuns(TElement* E, const TPointF& O, const std::vector<TShiftedRun>& Runs) {
  THtDocument* d = E->Document;
  for (const TShiftedRun& s : Runs) {
    if (s.Off >= 0) continue;
    THtLineBlock* b = s.Run;
    // Once a run of a carrier was moved on this page, its later runs follow without a view test of
    // their own, inline marks included. The page mark on the carrier records this.
    bool done = d->MarkIsThisPage(s.Carrier->PagingMarks().FRelDropPage);
    if (!done && b->Flags.Contains(trfText) && b->LogicalWidth > 0 && d->PageBottom() >= -s.Off) {
      const TRectF r = Shifted(LineBlockRect(b), O.X, O.Y);
      // A run qualifies only when it is out of view where it stands and in view without its
      // offset; a run that already shows stays put.
      if (!InView(E, r)) done = InView(E, Shifted(r, 0, -s.Off));
    }
    if (!done) continue;
    b->Top -= s.Off;
    s.Carrier->EditPagingMarks().FRelDropPage = d->PageMark();
  }
}

// Handles positive offsets in two passes. The first finds the carriers with a text run that is out
// of view as placed but in view without its offset; the second moves the runs of those carriers,
// including those ahead of the run that decided it. Top 100 with an offset of 8 becomes 92.
void LowerRuns(TElement* E, const TPointF& O, const std::vector<TShiftedRun>& Runs) {
  THtDocument* d = E->Document;
  std::vector<TElement*> carriers;
  const auto collected = [&](TElement* C) { return std::find(carriers.begin(), carriers.end(), C) != carriers.end(); };
  for (const TShiftedRun& s : Runs) {
    THtLineBlock* b = s.Run;
    if (s.Off <= 0 || d->PageBottom() < s.Off || !b->Flags.Contains(trfText) || b->LogicalWidth <= 0 ||
        collected(s.Carrier))
      continue;
    const TRectF r = Shifted(LineBlockRect(b), O.X, O.Y);
    if (!InView(E, r) && InView(E, Shifted(r, 0, -s.Off))) carriers.push_back(s.Carrier);
  }
  for (const TShiftedRun& s : Runs)
    if (s.Off > 0 && collected(s.Carrier)) s.Run->Top -= s.Off;
}

// Raised runs are restored once per page of the flow, from the second page on.
bool RaisesThisPage(THtDocument* D, TFlow* F) {
  // Asking also stamps the flow, so a second call on the same page answers false.
  // RestoreRaisedRuns and RestoreShiftedRuns share the stamp; as each move changes Top for good, a
  // repeat would shift the runs twice.
  if (D->Page < 1 || F->RelPassPage == D->PageMark()) return false;
  F->RelPassPage = D->PageMark();
  return true;
}

}  // namespace

void RestoreRaisedRuns(TElement* E, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  TFlow* f = E->SelfFlow.get();
  if (!d || !d->Paged || !f || !RaisesThisPage(d, f)) return;
  const std::vector<TShiftedRun> runs = ShiftedRuns(f);
  if (!runs.empty()) RaiseRuns(E, FlowOrigin(E, DI), runs);
}

void RestoreLoweredRuns(TElement* E, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  TFlow* f = E->SelfFlow.get();
  if (!d || !d->Paged || !f) return;
  const std::vector<TShiftedRun> runs = ShiftedRuns(f);
  if (!runs.empty()) LowerRuns(E, FlowOrigin(E, DI), runs);
}

// Does the work of RestoreRaisedRuns and RestoreLoweredRuns with a single collection of the runs.
// The two steps never touch the same run, since one takes negative offsets and the other positive
// ones.
void RestoreShiftedRuns(TElement* E, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  TFlow* f = E->SelfFlow.get();
  if (!d || !d->Paged || !f) return;
  const bool raise = RaisesThisPage(d, f);
  // The offsets depend on styles alone, not on where the raised runs moved.
  const std::vector<TShiftedRun> runs = ShiftedRuns(f);
  if (runs.empty()) return;
  const TPointF o = FlowOrigin(E, DI);
  if (raise) RaiseRuns(E, o, runs);
  LowerRuns(E, o, runs);
}

// Binary search for the longest prefix no wider than Width, which takes for granted that a longer
// prefix is not narrower. With ten characters of 10 px and a Width of 47 it tries 5, 2, 3 and 4
// and answers 4; 0 means that not even the first fits.
int32_t HtTextFitCount(const String& Text, float Width, THtCanvasClass Measurer, THtFont* Font,
                       const THtTextStyle& Style) {
  const int32_t len = int32_t(Text.size());
  int32_t lo = 0, hi = len;
  while (lo < hi) {
    // Rounds up, as otherwise mid would equal lo when hi is lo + 1 and the loop would not end.
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (Measurer->MeasureString(Text, Font, Style, 1, 1, mid) <= Width) lo = mid;
    else hi = mid - 1;
  }
  const char16_t* s = Text.data();
  while (lo > 0 && lo < len && HtClusterContinues(s, s + lo, s + len) > 0) --lo;
  return lo;
}

// Counted in UTF-16 units: a base letter followed by a combining accent gives 2, and empty text
// gives 0.
int32_t HtFirstClusterLength(const String& Text) {
  const int32_t len = int32_t(Text.size());
  if (len < 2) return len;
  const char16_t* s = Text.data();
  int32_t unitLen = 1;
  HtCodePointAt(s, s + len, unitLen);
  int32_t p = unitLen;
  while (p < len) {
    const int32_t more = HtClusterContinues(s, s + p, s + len);
    if (more <= 0) break;
    p += more;
  }
  return std::min(p, len);
}

// A plain blank counts only under pre-wrap; in other modes the collapsible flag has to mark the
// space.
bool IsSpaceOrBreak(const THtLineBlock* Run) {
  if (Run->Flags.Contains(trfCollapsible) || Run->Flags.Contains(trfLineBreak)) return true;
  return Run->Flags.Contains(trfBlank) && Run->E && LineBlockWhiteSpace(Run) == wsPreWrap;
}

bool IsTrailingBlank(const THtLineBlock* Run) {
  const THtTextRunFlags& f = Run->Flags;
  if (!f.Contains(trfText) || !f.Contains(trfBlank) || f.Contains(trfTab) || f.Contains(trfHidden) ||
      f.Contains(trfLineBreak) || Run->LogicalWidth <= 0 || LineBlockWhiteSpace(Run) == wsPre)
    return false;
  for (const THtLineBlock* b = Run->NextBlock(); b && b->Line == Run->Line; b = b->NextBlock()) {
    // A shown line break ends the scan with true only under pre-wrap; in another mode it falls
    // through to false unless it is a run to look through. Reaching the line's end also answers
    // true.
    if (Shown(b) && b->Flags.Contains(trfLineBreak) && LineBlockWhiteSpace(b) == wsPreWrap) return true;
    if (Transparent(b) || PlainBlank(b)) continue;
    return false;
  }
  return true;
}

// Stricter than IsTrailingBlank about the end: a real line break must follow on the same line, and
// a line that simply wraps answers false. Run itself is not tested for being blank.
bool BlanksToLineBreak(const THtLineBlock* Run) {
  if (LineBlockWhiteSpace(Run) == wsPre) return false;
  for (const THtLineBlock* b = Run->NextBlock(); b && b->Line == Run->Line; b = b->NextBlock()) {
    if (Transparent(b)) continue;
    if (b->Flags.Contains(trfLineBreak)) return true;
    if (!PlainBlank(b)) return false;
  }
  return false;
}

bool IsIgnorableOnly(const THtLineBlock* Run) {
  const String t = Run->DisplayText();
  // The test for empty text is needed because all_of answers true on an empty range.
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char16_t C) { return HtIsIgnorableChar(C); });
}

// Half a pixel is allowed for rounding: with X at 100, a run ending at 100.4 is not beyond and one
// ending at 100.6 is. Spaces and breaks may stick out.
bool HtTextRunBeyond(const THtLineBlock* Run, int32_t Line, float X) {
  for (const THtLineBlock* b = Run; b && b->Line == Line; b = b->NextBlock())
    if (ShownText(b) && !IsSpaceOrBreak(b) && b->Left + b->LogicalWidth > X + 0.5f) return true;
  return false;
}

bool HtLineHasVisibleText(const THtLineBlock* Run, int32_t Line) {
  for (const THtLineBlock* b = Run; b && b->Line == Line; b = b->NextBlock())
    if (ShownText(b) && !IsSpaceOrBreak(b) && !IsBlankText(b->DisplayText())) return true;
  return false;
}

bool HtIsWhiteSpaceText(const String& Text) {
  if (Text.empty()) return false;
  for (char16_t c : Text)
    if (!(c <= 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F)) return false;
  return true;
}

bool HtIsRTLRun(const String& Text) {
  int32_t count = 0, run = 0, longest = 0;
  for (char16_t c : Text) {
    const bool rtl = (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    if (rtl) {
      ++count;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
  }
  // A lone right-to-left character never decides; two in a row are needed. Then a tenth of the
  // text is enough: 3 of 30 units pass here, while 2 of 30 are left to HtIsRTLText.
  if (longest < 2) return false;
  if (int64_t(count) * 10 >= int64_t(Text.size())) return true;
  return HtIsRTLText(Text);
}

// Mirrored is meaningful only when the answer is true, as it may be set before a later character
// ends the scan. Text of fewer than two units is refused.
bool HtNeutralOnlyText(const String& Text, bool& Mirrored) {
  Mirrored = false;
  if (Text.size() < 2) return false;
  for (char16_t c : Text) {
    if (!HtIsBreakNeutral(c)) return false;
    if (HtMirrorChar(c) != c) Mirrored = true;
  }
  return true;
}

float HtNeutralRunWidth(const THtLineBlock* Run, float SpaceWidth) {
  const String t = Run->DisplayText();
  // A blank run counts as its characters times SpaceWidth, whatever width it was laid out with:
  // three blanks at 4 px make 12.
  if (!t.empty() && IsBlankText(t)) return SpaceWidth * float(t.size());
  return Run->LogicalWidth;
}

// Rebuilds where the shown text runs from LineStart through Run should start and answers true when
// one is more than half a pixel away from that place.
bool HtRtlMisplaced(THtLineBlock* LineStart, THtLineBlock* Run, float X, float SpaceWidth, const String& Text) {
  bool mirrored = false;
  if (!HtNeutralOnlyText(Text, mirrored) || !LineStart || !Run) return false;
  std::vector<THtLineBlock*> runs;
  for (THtLineBlock* b = LineStart; b; b = b->NextBlock()) {
    if (ShownText(b)) runs.push_back(b);
    if (b == Run) break;
  }
  float total = 0;
  for (THtLineBlock* b : runs) {
    if (b->LogicalWidth < 0 && !IsBlankText(b->DisplayText())) return false;
    total += HtNeutralRunWidth(b, SpaceWidth);
  }
  float t = 0;
  for (THtLineBlock* b : runs) {
    const float w = HtNeutralRunWidth(b, SpaceWidth);
    // Mirrored text is laid from the right end. With X 0 and widths 10, 20 and 30 the runs are
    // expected at 50, 30 and 0; without mirroring, at 0, 10 and 30.
    const float expected = mirrored ? X + total - t - w : X + t;
    // Blank and ignorable runs are not compared, but their widths still move the place expected of
    // the runs after them.
    if (!IsBlankText(b->DisplayText()) && !IsIgnorableOnly(b) && std::fabs(b->Left - expected) > 0.5f) return true;
    t += w;
  }
  return false;
}

// Walks back from Run over white-space runs that look like E; Last becomes the one farthest back,
// and is null whenever the answer is false.
bool HtTrailingSpaceRuns(THtLineBlock* LineStart, THtLineBlock* Run, TElement* E, const String& Text,
                         THtLineBlock*& Last) {
  Last = nullptr;
  if (!Run || BlanksToLineBreak(Run)) return false;
  TBaseElementStyle* es = E ? E->BaseStyle() : nullptr;
  const auto look = [](TElement* X) {
    TBaseElementStyle* s = X ? X->BaseStyle() : nullptr;
    const THtFontStyles f = s ? s->FontStyle() : THtFontStyles();
    return std::pair(f.Contains(hfsBold), f.Contains(hfsItalic));
  };
  const auto own = look(E);
  int32_t sum = 0;
  bool stopped = false;
  for (THtLineBlock* b = Run; b; b = b->PreviousBlock()) {
    if (b != Run && !ShownText(b)) continue;
    // LineStart ends the walk without being counted. If Run itself fails here, Last is still null
    // and the answer is false; so it is when the walk runs out of runs without meeting a stop.
    if (b == LineStart || b->Flags.Contains(trfTab) || b->Flags.Contains(trfLineBreak) || b->LogicalWidth == 0 ||
        !HtIsWhiteSpaceText(b->DisplayText()) || IsTrailingBlank(b) || (es && look(b->E) != own)) {
      stopped = true;
      break;
    }
    sum += int32_t(b->DisplayText().size());
    Last = b;
  }
  // The length of Text ahead of the collected blanks: 12 units with blank runs of 2 and 1 leave 9.
  // The test below then wants those last 3 units to be white space and the first 9 not to be.
  const int32_t a = int32_t(Text.size()) - sum;
  if (!stopped || !Last || a <= 0) {
    Last = nullptr;
    return false;
  }
  if (HtIsWhiteSpaceText(Text.substr(size_t(a))) && !HtIsWhiteSpaceText(Text.substr(0, size_t(a))) && HtIsRTLRun(Text))
    return true;
  Last = nullptr;
  return false;
}

bool HasWordSpacing(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return false;
  TMeasure m;
  s->WordSpacing(m);
  return !m.GetAuto() && m.PxF() != 0;
}

}  // namespace vyk
