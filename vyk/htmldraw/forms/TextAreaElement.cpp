/*
 * Lays out a multi-line text field in one of two modes and paints its text itself in one of them.
 * When the host can lend controls, layout creates one before the boxes are computed, and value,
 * focus and enabled state are then passed on to it. Otherwise the element gets a built-in style, a
 * size counted in columns and rows, and its own wrapped text. SelfDrawn is asked afresh by
 * styling, sizing and painting, so they switch mode together. Text is measured with the zoomed
 * font and divided by TextZoom for layout, while painting stays in zoomed units.
 */
#include "vyk/htmldraw/forms/TextAreaElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/forms/FormPaint.h"
#include "vyk/htmldraw/forms/FormText.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTextAreaElement, TBaseInputElement);

namespace {

// Caps sizes while they are still float, because converting a float beyond the int32_t range is
// undefined.
constexpr float kSizeCap = 33554432;
constexpr uint32_t kPlaceholderColor = 0xFF757575u;

// Turns CR LF and lone CR into LF: "a\r\n\rb" becomes "a\n\nb". Text without a CR is returned as
// it came.
String NormaliseBreaks(String S) {
  if (S.find(u'\r') == String::npos) return S;
  String out;
  out.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != u'\r') {
      out += S[i];
      continue;
    }
    out += u'\n';
    if (i + 1 < S.size() && S[i + 1] == u'\n') ++i;
  }
  return out;
}

}  // namespace

TTextAreaElement::~TTextAreaElement() = default;

bool TTextAreaElement::SelfDrawn() { return Document && !FControl && !HtCanHostControls(this); }

String TTextAreaElement::GetOwnText() {
  // Raw text kept on the node itself when the parser made no child.
  String text = Count() == 0 ? Content() : HtDescendantText(this);
  // Breaks are normalised first, so that a leading CR LF is one LF by the time the first character
  // is tested and dropped.
  text = NormaliseBreaks(std::move(text));
  if (!text.empty() && text[0] == u'\n') text.erase(0, 1);
  return text;
}

float TTextAreaElement::TextZoom() {
  TBaseElementStyle* s = BaseStyle();
  const float zoom = (s ? s->Zoom : 1) * (Document ? Document->FontScale : 1);
  // A zoom near zero counts as 1, which keeps the divisions by this result in LineStep and
  // GetNaturalSize valid.
  return zoom < 0.01f ? 1 : zoom;
}

float TTextAreaElement::LineStep() {
  TElementStyle* s = GetStyle();
  if (!s) return 0;
  TMeasure m;
  s->LineHeightNoLift(m);
  // A normal line height comes from the font, which is already zoomed, hence the division.
  if (m.Flags.Contains(mfInitial) || !m.Flags.Contains(mfNotAuto)) {
    THtFont* font = s->GetFont();
    return font ? font->LineHeight / TextZoom() : s->IntFontSize * 1.2f;
  }
  // A unitless line height multiplies the font size: 1.5 at 20 px gives 30.
  if (!m.Calc && m.FMUnit == muNone) return s->FontSize().PxF() * m.FValue;
  return m.PxF();
}

bool TTextAreaElement::CalcStyle(TCSSStyleSheet* Sheet) {
  // The flag keeps repeated styling from adding the hint twice. The hint has to be in place before
  // the inherited CalcStyle runs, or that pass would miss it.
  if (SelfDrawn() && !FHintStyleApplied) {
    FHintStyleApplied = true;
    String hint =
        u"box-sizing: content-box; margin: 0; padding: 2px; line-height: normal; letter-spacing: normal; "
        u"word-spacing: normal; text-transform: none; text-indent: 0; text-align: start; font-family: monospace; "
        u"font-size: 13.3333px; font-style: normal; font-weight: normal; overflow: auto; ";
    hint += HasAttribute(u"disabled") ? u"color: #545454; background-color: rgba(239, 239, 239, 0.3); "
                                        u"border: 1px solid rgba(118, 118, 118, 0.3);"
                                      : u"color: #000; background-color: #fff; border: 1px solid #767676;";
    AddHintCSS(hint, {});
  }
  bool result = TBaseInputElement::CalcStyle(Sheet);
  // A frame added for paged output needs a second style pass. The call stands left of the || so
  // that it runs even when the first pass already returned true.
  if (!SelfDrawn() && Document && Document->Paged && GetAttribute(u"border") != u"0" && !HasFlag(efHasBorder) &&
      HtAddPrintedFrame(this))
    result = TBaseInputElement::CalcStyle(Sheet) || result;
  return result;
}

void TTextAreaElement::CreateControl() {
  // Every CalcBoxes comes through here; once a control exists it is kept, along with its text and
  // bounds.
  if (FControl || !HtCanHostControls(this)) return;
  FControl = FormControlSeams().Create(this, fckMemo);
  if (!FControl) return;
  // Stays hidden until UpdatePositions has placed it.
  FControl->SetVisible(false);
  TElementStyle* s = GetStyle();
  const float size = s ? std::nearbyint(s->IntFontSize) : 16;
  const TRectF inner = InnerRect();
  const int32_t x = int32_t(std::nearbyint(SurfaceLeft() + inner.Left));
  const int32_t y = int32_t(std::nearbyint(SurfaceTop() + inner.Top));
  TRect b = FControl->Bounds();
  int32_t w = int32_t(std::nearbyint(ContentWidth)), h = b.Bottom - b.Top;
  FCols = HasAttribute(u"cols") ? HtParseHtmlInt(GetAttribute(u"cols"), 0) : 0;
  FRows = HasAttribute(u"rows") ? HtParseHtmlInt(GetAttribute(u"rows"), 0) : 0;
  // A column counts as half the font size and a row as the whole: 20 columns and 2 rows at 16 px
  // give 160 by 32.
  if (FCols > 0) w = int32_t(std::nearbyint(std::min(size * float(FCols) * 0.5f, kSizeCap)));
  if (FRows > 0) h = int32_t(std::min(size * float(FRows), kSizeCap));
  FControl->SetBounds({x, y, x + w, y + h});
  String text;
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* n = ChildNodes(i); n && n->Tag().empty()) text += n->Content();
  FControl->SetText(text);
}

void TTextAreaElement::UpdatePositions() {
  if (!FControl) return;
  HtPlaceControl(this, FControl.get(), true);
  TBaseElementStyle* s = BaseStyle();
  // Zero opacity hides the control just as a cleared efVisible does.
  const bool visible = HasFlag(efVisible) && s && s->CalculatedOpacity != 0;
  if (FControl->Visible() != visible) FControl->SetVisible(visible);
}

String TTextAreaElement::Value() { return FControl ? FControl->Text() : String(); }

void TTextAreaElement::SetValue(const String& AValue) {
  if (FControl) FControl->SetText(AValue);
}

bool TTextAreaElement::Disabled() { return FControl && !FControl->Enabled(); }

void TTextAreaElement::SetDisabled(bool AValue) {
  if (FControl) FControl->SetEnabled(!AValue);
}

void TTextAreaElement::Focus() {
  TBaseInputElement::Focus();
  if (FControl) FControl->SetFocus();
}

float TTextAreaElement::MinContentWidth() {
  const float inherited = TBaseInputElement::MinContentWidth();
  // A fixed width is also the minimum, so the self-drawn box does not report less than its
  // InnerWidth.
  if (SelfDrawn() && (SizeFlags & SizeFlagBit(sfFixedWidth))) return std::max(inherited, InnerWidth);
  return inherited;
}

void TTextAreaElement::CalcChildBoxes(TFlow* Flow) {
  // The element paints its text itself.
  if (!SelfDrawn()) TBaseInputElement::CalcChildBoxes(Flow);
}

void TTextAreaElement::CalcBoxes(TFlow* Flow) {
  CreateControl();
  TBaseInputElement::CalcBoxes(Flow);
}

bool TTextAreaElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  KeepAspect = false;
  W = H = 0;
  TElementStyle* s = GetStyle();
  if (!s || !Document) return false;
  if (FControl) {
    // Control bounds are in surface pixels and are divided back to layout units: 300 wide at scale
    // 1.5 gives 200.
    const float scale = Document->Surface && Document->Surface->ScaleFactor() > 0 ? Document->Surface->ScaleFactor() : 1;
    const TRect b = FControl->Bounds();
    W = int32_t(std::nearbyint(float(b.Right - b.Left) / scale));
    H = int32_t(std::nearbyint(float(b.Bottom - b.Top) / scale)) + 2;
    return true;
  }
  if (!SelfDrawn()) return true;
  THtFont* font = s->GetFont();
  const THtCanvasClass m = Document->GetCanvasClass();
  const float charW = font && m ? m->MeasureString(u"x", font, HtDefaultTextStyle(), 1, 1, -1) / TextZoom() : 0;
  const float cols = float(HtParseHtmlInt(GetAttribute(u"cols"), 20));
  const float rows = float(HtParseHtmlInt(GetAttribute(u"rows"), 2));
  // The small subtraction stops float noise from adding a pixel: 160.0005 gives 160, not 161.
  W = int32_t(std::ceil(std::min(cols * charW, kSizeCap) - 0.001f));
  const TElementOverflow oy = s->OverflowY();
  // With auto overflow the bar's width is reserved here whether or not the text overflows;
  // DrawText takes it only when needed.
  if (oy == eoScroll || oy == eoAuto) W += 15;
  H = int32_t(std::nearbyint(std::min(rows * LineStep(), kSizeCap)));
  return true;
}

void TTextAreaElement::FillBackground(const THtDrawInfo& DI) {
  if (SelfDrawn()) TBaseInputElement::FillBackground(DI);
}

void TTextAreaElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  if (!SelfDrawn()) return TBaseInputElement::DrawInnerElements(Flow, DI);
  TBaseElementStyle* s = BaseStyle();
  // Paints only in the pass for its own z-index.
  if (!s || s->ZIndex != DI.ZIndex) return;
  DrawText(DI);
}

void TTextAreaElement::DrawText(const THtDrawInfo& DI) {
  TElementStyle* s = GetStyle();
  THtCanvas* c = Document ? Document->Surface : nullptr;
  THtFont* font = s ? s->GetFont() : nullptr;
  if (!c || !font) return;
  String text = GetOwnText();
  bool placeholder = false;
  if (text.empty()) {
    text = NormaliseBreaks(GetAttribute(u"placeholder"));
    placeholder = true;
  }
  if (text.empty()) return;
  const float zoom = TextZoom();
  const float step = LineStep() * zoom;
  // Also covers a zero step, which would break the division that counts visible lines.
  if (step < 1) return;
  const bool rtl = s->CalculatedDirection == cdRTL;
  const TRectF pad = PaddingRect();
  TRectF box{pad.Left + DI.CX + (rtl ? FPaddingRight : FPaddingLeft), pad.Top + DI.CY + PaddingTop,
             pad.Right + DI.CX - (rtl ? FPaddingLeft : FPaddingRight), pad.Bottom + DI.CY - PaddingBottom};
  float boxW = box.Right - box.Left;
  const float boxH = box.Bottom - box.Top;
  if (boxW < 1 || boxH < 1) return;
  // A partly visible line counts once more than about half a pixel of it shows: height 40 at step
  // 16 gives 3, height 32.4 gives 2.
  const int32_t visible = std::max(1, int32_t(std::ceil((boxH - 0.5f) / step - 0.0001f)));
  THtTextStyle ts;
  ts.RTL = rtl;
  ts.Opacity = s->CalculatedOpacity;
  ts.Color = placeholder ? kPlaceholderColor : PenColor(s->TextColor());
  const bool wrap = !CSSKeywordIs(GetAttribute(u"wrap"), u"off");
  const THtCanvasClass m = c->ClassType();
  // One line more than fits is requested, so a longer result reveals overflow. The extra line is
  // never painted.
  std::vector<String> lines = HtWrapLines(text, boxW, visible + 1, wrap, m, font, ts);
  // Room for a scroll bar is kept; the bar itself is not painted.
  const TElementOverflow oy = s->OverflowY();
  if (oy == eoScroll || (oy == eoAuto && visible < int32_t(lines.size()))) {
    const float bar = zoom * 15;
    // The narrower width can change every break, so the text is wrapped again from the start.
    if (wrap && boxW - bar > 1) lines = HtWrapLines(text, boxW - bar, visible + 1, wrap, m, font, ts);
    boxW -= bar;
    if (rtl) box.Left += bar;
  }
  const THAlign align = s->TextAlign();
  // Centres the font's height in the step: 20 against 16 leaves 2 above. It goes negative when
  // lines are tighter than the font.
  const float gap = (step - font->LineHeight) / 2;
  c->SaveState();
  try {
    c->IntersectClip(TRectF{pad.Left + DI.CX, pad.Top + DI.CY, pad.Right + DI.CX, pad.Bottom + DI.CY});
    float y = box.Top;
    const size_t shown = std::min(size_t(visible), lines.size());
    for (size_t i = 0; i < shown; ++i, y += step) {
      // Blank lines draw nothing, but the loop still advances y past them.
      if (HtTrimTrailingSpaces(lines[i]).empty()) continue;
      const float w = m->MeasureString(HtTrimTrailingSpaces(lines[i]), font, ts, 1, 1, -1);
      float x = box.Left;
      // Alignments other than left, right and centre follow the direction. Trailing spaces are
      // left out of w, so they do not shift the line: w 50 in 200 starts at 150 on the right, 75
      // centred.
      if (align == thRight || (align != thLeft && align != thCenter && align != thXCenter && rtl))
        x = box.Left + boxW - w;
      else if (align == thCenter || align == thXCenter)
        x = box.Left + (boxW - w) / 2;
      c->DrawString(lines[i], {x, y + gap, x + w + 1, y + gap + font->LineHeight}, font, ts, 1, -1);
    }
  } catch (...) {
    // Keeps the canvas state balanced when measuring or drawing throws.
    c->RestoreState();
    throw;
  }
  c->RestoreState();
}

}  // namespace vyk
