/*
 * Gives an input node its kind, its state and its look. ParseAttribute settles InputType, and
 * sizing, baseline, background, painting and mouse handling all branch on it. A text box is laid
 * out first; CalcBoxes then asks CreateControl for a live control, which stays hidden until
 * UpdatePositions or DrawInnerElements shows it, and code that uses FControl allows for it being
 * null. The other kinds are given no control here and draw a face on the canvas. User actions end
 * in SetChecked or ControlChange, which run the "change" event and refresh the style.
 */
#include "vyk/htmldraw/forms/InputElement.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/PresentationalAttrs.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/forms/FormPaint.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/Attributes.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TInputElement, TBaseInputElement);

// Compares exactly, so callers lower-case first. A name without a case here, such as "password" or
// an empty string, gives itText.
TInputType HtInputTypeOf(std::u16string_view Type) {
  if (Type == u"check" || Type == u"checkbox") return itCheck;
  if (Type == u"radio") return itRadio;
  if (Type == u"button" || Type == u"submit" || Type == u"reset" || Type == u"color") return itButton;
  return itText;
}

TInputElement::~TInputElement() = default;

TInputElement* TInputElement::AsInput(THtNode* Node) {
  return Node && Node->ClassType()->InheritsFrom(&ClassInfo) ? static_cast<TInputElement*>(Node) : nullptr;
}

// The kind is worked out again at each call, whichever attribute came in. A "size" of 20 becomes
// the virtual rule "width: 20em".
void TInputElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TBaseInputElement::ParseAttribute(Param, Value);
  const String type = CSSLowerText(GetAttribute(u"type"));
  InputType = HtInputTypeOf(type);
  if (InputType == itButton) {
    // The caption: the value, else the node's text, else the default of the kind.
    String caption = GetAttribute(u"value");
    if (caption.empty()) caption = Content();
    if (caption.empty() && type == u"submit") caption = u"Submit";
    if (caption.empty() && type == u"reset") caption = u"Reset";
    // Written back because GetNaturalSize, ReplacedAscent and DrawInnerElements all read the
    // caption from "value". A "submit" with neither value nor text is thus measured and drawn as
    // "Submit", while a plain "button" stays empty.
    SetAttr(u"value", caption);
  }
  if (Param == u"checked") {
    if (InputType != itRadio) InputType = itCheck;
    // Set directly and not through SetChecked, so that parsing runs no "change" event and unchecks
    // no other radio button.
    SetFlag(efChecked, true);
    if (BaseStyle()) BaseStyle()->ApplyPseudoClass(pcChecked, true);
  } else if (Param == u"disabled") {
    FDisabled = true;
  } else if (Param == u"size") {
    // Only a value that cannot end the declaration goes into the style.
    if (!Value.empty() && CSSAttrValueIsInert(Value)) AddVirtualCSS(u"width: " + String(Value) + u"em");
  } else if (Param == u"value") {
    SetValue(String(Value));
  }
}

void TInputElement::StyleChanged(bool ForceRecalc) {
  TBaseInputElement::StyleChanged(ForceRecalc);
  if (InputType != itText && Document) Document->NeedRepaint = true;
}

bool TInputElement::Checked() const { return HasFlag(efChecked); }

// Flag, attribute and pseudo-class change together before anything else runs. The group is cleared
// by calling this method with false on the others, which cannot recurse further because only a
// true value starts the walk. With A checked and B chosen, B is marked, A is cleared and runs its
// "change", and then B runs its own. Setting the value it already has still runs "change".
void TInputElement::SetChecked(bool Value) {
  SetFlag(efChecked, Value);
  if (Value)
    SetAttr(u"checked", u"true");
  else if (Attributes())
    Attributes()->ClearAttr(u"checked");
  if (BaseStyle()) BaseStyle()->ApplyPseudoClass(pcChecked, Value);
  if (Value && InputType == itRadio && Document) {
    // The group is every input of the same name in the whole document, not a form.
    const String name = GetAttribute(u"name");
    for (THtNode* n = Document; n; n = n->NextNode())
      if (TInputElement* other = AsInput(n); other && other != this && other->Checked() && n->GetAttribute(u"name") == name)
        other->SetChecked(false);
  }
  ControlChange();
}

// The event runs before the style is recalculated, so a handler's changes are taken in. For a text
// box the attribute is written last: during the handler Value() already answers the live text
// while "value" still holds the old one.
void TInputElement::ControlChange() {
  RunImmediateEvent(u"change");
  StyleChanged(true);
  if (InputType == itText)
    SetAttr(u"value", Value());
  else if (Document)
    Document->Repaint();
}

// The walk starts at the parent, so the input gets :focus and its styled ancestors :focus-within.
// Both are set before the handler runs.
void TInputElement::ControlEnter() {
  if (BaseStyle()) BaseStyle()->ApplyPseudoClass(pcFocus, true);
  for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent())
    if (p->BaseStyle()) p->BaseStyle()->ApplyPseudoClass(pcFocusWithin, true);
  RunImmediateEvent(u"focus");
  if (Document) Document->Repaint();
}

// Undoes ControlEnter, with the event last, so nothing here touches the element after the handler.
void TInputElement::ControlExit() {
  if (BaseStyle()) BaseStyle()->ApplyPseudoClass(pcFocus, false);
  for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent())
    if (p->BaseStyle()) p->BaseStyle()->ApplyPseudoClass(pcFocusWithin, false);
  if (Document) Document->Repaint();
  RunImmediateEvent(u"blur");
}

// Live text comes first, then the checked state, then the attribute. A check box without a control
// therefore answers "true" or "false", not its "value" attribute.
String TInputElement::Value() {
  if (FControl) return FControl->Text();
  if (InputType == itCheck || InputType == itRadio) return Checked() ? u"true" : u"false";
  return GetAttribute(u"value");
}

void TInputElement::SetValue(const String& AValue) {
  if (FControl) FControl->SetText(AValue);
  SetAttr(u"value", AValue);
}

bool TInputElement::Disabled() {
  if (InputType == itText && FControl) return !FControl->Enabled();
  return FDisabled;
}

// Both places are written because Disabled() asks the live control of a text box and FDisabled in
// all other cases.
void TInputElement::SetDisabled(bool AValue) {
  FDisabled = AValue;
  if (InputType == itText && FControl) FControl->SetEnabled(!AValue);
  if (Document) Document->Repaint();
}

bool TInputElement::Focused() const { return FControl && FControl->Focused(); }

// A live control reports its focus through ControlEnter; a check box has no control to do so, and
// gets :focus here.
void TInputElement::Focus() {
  TBaseInputElement::Focus();
  if (FControl && !FControl->Focused() && FControl->Visible()) FControl->SetFocus();
  if (InputType == itCheck && BaseStyle()) BaseStyle()->ApplyPseudoClass(pcFocus, true);
}

// Acts on the release. A radio button is set to true and not toggled, so a click on a checked one
// leaves it checked. The mere presence of "readonly" stops both the change and the move of focus
// to a live control.
void TInputElement::DoMouseDown(int32_t, int32_t, bool Down) {
  if (HasAttribute(u"readonly")) return;
  if (!Down && (InputType == itCheck || InputType == itRadio) && !Disabled()) {
    SetChecked(InputType == itRadio ? true : !Checked());
    if (Document) {
      Document->Changed = true;
      Document->NeedRepaint = true;
    }
  } else if (!Down && FControl) {
    FControl->SetFocus();
  }
}

// When HtAddPrintedFrame answers true the cascade runs a second time to take the frame in. That
// call stands left of the "or", so it runs even if the first pass already gave true.
bool TInputElement::CalcStyle(TCSSStyleSheet* Sheet) {
  TBaseElementStyle* s = BaseStyle();
  if (InputType == itText && s) {
    // Before the cascade, so that :valid and :invalid rules apply.
    const bool invalid = HasAttribute(u"required") && Value().empty();
    // Both are set each time, so that one goes off as the other comes on. An empty box is :invalid
    // only with "required"; without it, it counts as :valid.
    s->ApplyPseudoClass(pcInvalid, invalid);
    s->ApplyPseudoClass(pcValid, !invalid);
  }
  bool result = TBaseInputElement::CalcStyle(Sheet);
  if (FControl) ApplyControlStyle();
  // Printed text boxes show a frame.
  if (InputType == itText && Document && Document->Paged && GetAttribute(u"border") != u"0" &&
      !HasFlag(efHasBorder) && HtAddPrintedFrame(this))
    result = TBaseInputElement::CalcStyle(Sheet) || result;
  return result;
}

// Called at each layout; the test of FControl keeps the first control for good.
void TInputElement::CreateControl() {
  if (InputType != itText || FControl || !HtCanHostControls(this)) return;
  // The kind comes from the exact text: "DATE" gives an edit.
  const String type = GetAttribute(u"type");
  const THtFormControlKind kind = type == u"date"     ? fckDate
                                  : type == u"time"   ? fckTime
                                  : type == u"number" ? fckNumber
                                                      : fckEdit;
  FControl = FormControlSeams().Create(this, kind);
  if (!FControl) return;
  FControl->SetVisible(false);
  ApplyControlStyle();
  const TRectF inner = InnerRect();
  const TRect b = FControl->Bounds();
  // Left and right edges are rounded separately, so the width can differ from ContentWidth: a left
  // of 10.4 and a width of 150.3 give 10 and 161, 151 pixels. The height stays the toolkit's own.
  FControl->SetBounds({int32_t(std::nearbyint(SurfaceLeft() + inner.Left)), int32_t(std::nearbyint(SurfaceTop() + inner.Top)),
                       int32_t(std::nearbyint(SurfaceLeft() + inner.Left + ContentWidth)),
                       int32_t(std::nearbyint(SurfaceTop() + inner.Top)) + (b.Bottom - b.Top)});
  if (kind == fckEdit || kind == fckNumber) FControl->SetText(GetAttribute(u"value"));
}

void TInputElement::ApplyControlStyle() {
  // Fonts, colours and borders belong to the host's toolkit.
}

void TInputElement::UpdatePositions() {
  if (!FirstRun()) return;
  if (Document && Document->Surface) FControlScale = Document->Surface->ScaleFactor();
  if (!FControl) return;
  HtPlaceControl(this, FControl.get(), false);
  SyncControlVisible();
}

void TInputElement::SyncControlVisible() {
  if (FControl && FControl->Visible() != HasFlag(efVisible)) FControl->SetVisible(HasFlag(efVisible));
}

void TInputElement::HideBoxes() {
  TBaseInputElement::HideBoxes();
  if (FControl && FControl->Visible()) FControl->SetVisible(false);
}

// The control comes after the base layout because its bounds need the inner rectangle and
// ContentWidth. A natural height asked for earlier comes from the font, later from the control.
void TInputElement::CalcBoxes(TFlow* Flow) {
  TBaseInputElement::CalcBoxes(Flow);
  CreateControl();
  THtLineBlock* run = FirstRun();
  if (run && (InputType == itText || InputType == itCheck)) run->Ascent = ReplacedAscent(run);
}

// Falls back to the base class without a font. A check box 14 high answers 12.6. A button 24 high
// with a line height of 16 and an ascent of 12 answers 1 + 4 + 12 = 17, never more than its own
// height.
float TInputElement::ReplacedAscent(const THtLineBlock* B) {
  TElementStyle* s = GetStyle();
  THtFont* font = s ? s->GetFont() : nullptr;
  switch (InputType) {
    case itText:
      if (font) return font->Ascent + 4 - BorderTop + PaddingTop;
      break;
    case itCheck:
      return 0.9f * B->LogicalHeight;
    case itButton:
      // Where DrawInnerElements puts the caption, one pixel below the box's top; taken
      // as the baseline so that a caption sits on the line like the text beside it.
      if (font && !GetAttribute(u"value").empty())
        return std::min(B->LogicalHeight, 1 + std::nearbyint((B->LogicalHeight - font->LineHeight) / 2) + font->Ascent);
      break;
    case itRadio:
      break;
  }
  return TBaseInputElement::ReplacedAscent(B);
}

bool TInputElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  TElementStyle* s = GetStyle();
  if (!s) return false;
  if (InputType == itCheck || InputType == itRadio) {
    // A zoom of 1.5 gives a square of 21.
    W = H = int32_t(std::nearbyint(s->Zoom * 14));
    KeepAspect = true;
    return true;
  }
  KeepAspect = false;
  W = 150;
  if (InputType == itButton) {
    THtFont* font = s->GetFont();
    const THtCanvasClass m = Document ? Document->GetCanvasClass() : nullptr;
    const float caption = font && m ? m->MeasureString(GetAttribute(u"value"), font, HtDefaultTextStyle(), 1, 1, -1) : 0;
    // The caption is measured at scale 1, with 16 pixels to spare: 42.3 gives 58. Without a font
    // or canvas class the width is 16.
    W = int32_t(std::nearbyint(caption + 16));
  }
  if (FControl) {
    const TRect b = FControl->Bounds();
    THtCanvas* c = Document ? Document->Surface : nullptr;
    const float scale = c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
    // The control's bounds are in surface pixels, the result in layout units: 33 pixels at scale
    // 1.5 give 22, before any borders.
    H = int32_t(std::nearbyint(float(b.Bottom - b.Top) / scale));
    if (HasFlag(efHasBorder)) H += int32_t(std::nearbyint(BorderTop + BorderBottom));
  } else {
    H = int32_t(std::nearbyint(s->IntFontSize)) + 4;
  }
  return true;
}

// A check box gets no background, a text box only one its style sets, and a radio button only when
// its appearance is no longer that of a radio button.
void TInputElement::FillBackground(const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const bool radioFace = InputType == itRadio && s->Appearance() == caRadio;
  if (InputType == itButton || (InputType == itRadio && !radioFace) || (InputType == itText && HasFlag(efHasBackground)))
    TBaseInputElement::FillBackground(DI);
}

void TInputElement::DrawCheck(const TRectF& R) {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c || !BaseStyle()) return;
  const TCSSPseudo pc = BaseStyle()->CurrentPC;
  c->DrawCheck(R, Document->DPI, Checked(), pc & CSSPseudoBit(pcActive), pc & CSSPseudoBit(pcHover), Disabled());
}

void TInputElement::DrawRadio(const TRectF& R) {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c || !BaseStyle()) return;
  const TCSSPseudo pc = BaseStyle()->CurrentPC;
  c->DrawRadio(R, Document->DPI, Checked(), pc & CSSPseudoBit(pcActive), pc & CSSPseudoBit(pcHover), Disabled());
}

void TInputElement::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  TElementStyle* s = GetStyle();
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!s || !c) return;
  if (InputType == itRadio && s->PropertySet.Contains(cspAppearance) && s->Appearance() != caRadio)
    return TBaseInputElement::DrawInnerElements(Flow, DI);
  // Painted only in the pass of its own z-index.
  if (s->ZIndex != DI.ZIndex) return;
  TRectF r = Rects(0);
  r = {r.Left + DI.CX, r.Top + DI.CY + 1, r.Right + DI.CX, r.Bottom + DI.CY + 1};
  THtTextStyle ts;
  ts.RTL = s->CalculatedDirection == cdRTL;
  ts.Color = PenColor(s->TextColor());
  if (s->Opacity() == 0 || s->CalculatedOpacity == 0) return;
  switch (InputType) {
    case itCheck:
      DrawCheck(r);
      break;
    case itRadio:
      DrawRadio(r);
      break;
    case itButton: {
      // The canvas's button face is used only where the style gives neither border nor background;
      // otherwise those make the look.
      if (!HasFlag(efHasBorder) && !HasFlag(efHasBackground)) {
        const TCSSPseudo pc = s->CurrentPC;
        c->DrawButton(r, Document->DPI, Checked(), pc & CSSPseudoBit(pcActive), pc & CSSPseudoBit(pcHover), Disabled());
      }
      THtFont* font = s->GetFont();
      const String caption = GetAttribute(u"value");
      if (!font || caption.empty()) break;
      const float w = c->ClassType()->MeasureString(caption, font, ts, c->ScaleFactor(), 1, -1);
      // Centres the caption: 60 in a box of 100 moves it 20 to the right. A wider caption gives a
      // negative shift and hangs out on both sides.
      r.Left += (r.Right - r.Left - std::nearbyint(w)) / 2;
      r.Top += std::nearbyint((r.Bottom - r.Top - font->LineHeight) / 2);
      c->DrawString(caption, r, font, ts, 1, -1);
      break;
    }
    case itText:
      // A live control paints itself, so drawing merely shows it. Without one, the value is drawn
      // in a paged document and nothing in others.
      if (FControl) {
        if (!FControl->Visible()) FControl->SetVisible(true);
      } else if (Document->Paged) {
        THtFont* font = s->GetFont();
        const String value = Value();
        if (!font || value.empty()) break;
        // Lowers the text by three sixteenths of the font size, 3 pixels at 16.
        r.Top += std::nearbyint(s->IntFontSize) / 16 * 3;
        c->DrawString(value, r, font, ts, 1, -1);
      }
      break;
  }
}

}  // namespace vyk
