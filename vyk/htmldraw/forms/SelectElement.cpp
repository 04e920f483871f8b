/*
 * Keeps a select's options as two parallel lists, FValues and FTexts, with the choice in
 * FSelectedIndex, and shows them in a live combo box or list box, or as one line of text on paper.
 * RebuildOptions fills the lists after parsing and CalcStyle measures the widest text. CalcBoxes
 * then has UpdateControl create and fill the control before the base class lays it out, and
 * UpdatePositions moves and shows it. A user's choice comes back through ControlChange, which
 * rewrites the options' "selected" attributes.
 */
#include "vyk/htmldraw/forms/SelectElement.h"

#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/forms/FormPaint.h"
#include "vyk/htmldraw/forms/FormText.h"
#include "vyk/htmldraw/forms/InternalListBox.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSelectElement, TBaseInputElement);

namespace {

// Runs of blanks as one space, none at either end: how an option's text shows.
String HtCollapseBlanks(const String& S) {
  String out;
  bool blank = false;
  for (char16_t c : S) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
      // A blank is only remembered here and written once another character follows, so blanks at
      // the end vanish; while nothing is written yet it is not even remembered. "  a \n b "
      // becomes "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += u' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

TSelectElement::~TSelectElement() = default;

// Both lists grow together, and OptionNode counts the same direct children in the same order, so
// one index fits the values, the texts and the nodes. With no selected option the index stays -1.
void TSelectElement::RebuildOptions() {
  FSelectedIndex = -1;
  FValues.clear();
  FTexts.clear();
  FDropDown = !HasAttribute(u"size");
  // Options inside groups are not collected; the last selected option wins.
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* n = ChildNodes(i);
    if (!n || n->Tag() != u"option") continue;
    FValues.push_back(n->GetAttribute(u"value"));
    auto* html = dynamic_cast<THtmlNode*>(n);
    // The markup is kept, not the plain text, because a list box draws its items as HTML.
    FTexts.push_back(html ? html->InnerHTML() : n->Content());
    if (n->HasAttribute(u"selected")) FSelectedIndex = int32_t(FValues.size()) - 1;
  }
  MarkCheckedOptions();
}

void TSelectElement::MarkCheckedOptions() {
  // HTML 4.16.3: :checked matches the selected options, by their "selected" attributes
  // (which a choice in the live control rewrites); one select has the last one marked,
  // a multiple select every one marked.
  const bool multiple = HasAttribute(u"multiple");
  // Found in a pass of its own, since only the end of the list tells which one is last. With none
  // selected it stays null, equals no option, and clears the mark on all of them.
  THtNode* last = nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* n = ChildNodes(i); n && n->Tag() == u"option" && n->HasAttribute(u"selected")) last = n;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* n = ChildNodes(i);
    if (!n || n->Tag() != u"option") continue;
    TElement* option = TElement::From(n);
    if (TBaseElementStyle* s = option ? option->BaseStyle() : nullptr)
      s->ApplyPseudoClass(pcChecked, multiple ? n->HasAttribute(u"selected") : n == last);
  }
}

void TSelectElement::AfterParse() {
  TBaseInputElement::AfterParse();
  RebuildOptions();
}

void TSelectElement::SetInnerHTML(const String& S) {
  TBaseInputElement::SetInnerHTML(S);
  AfterParse();
  if (FControl) {
    // The order matters: the new width is worked out from the widest text, which must be measured
    // from the new options first.
    MeasureOptions();
    UpdateControlWidth();
    FillControlItems();
  }
}

// Appends to lists, control and node tree without a rebuild, so the current choice stays. An empty
// key takes the name: "Red" alone gets the value "Red".
void TSelectElement::AddString(const String& AName, const String& AKey) {
  const String key = AKey.empty() ? AName : AKey;
  FTexts.push_back(AName);
  FValues.push_back(key);
  if (FControl) FControl->AddItem(AName);
  THtNode* option = CreateChild(GetElementClass(u"option", Document));
  if (!option) return;
  option->SetTag(u"option");
  option->SetAttr(u"value", key);
  if (auto* html = dynamic_cast<THtmlNode*>(option)) html->SetInnerText(AName);
}

// The index is counted down on options only, because the tag is tested first. For text, option A,
// text, option B and an index of 1, A lowers it to 0 and B is returned. A negative index, as
// FSelectedIndex is without a choice, gives null.
THtNode* TSelectElement::OptionNode(int32_t Index) {
  if (Index < 0) return nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (THtNode* n = ChildNodes(i); n && n->Tag() == u"option" && Index-- == 0) return n;
  return nullptr;
}

// Empty without a live control, whatever FSelectedIndex says. A multiple list with its first and
// third options chosen answers "a,c".
String TSelectElement::Value() {
  if (!FControl) return {};
  // A multiple list box answers the values of all its chosen options.
  if (!FDropDown && HasAttribute(u"multiple")) {
    String joined;
    bool first = true;
    for (size_t i = 0; i < FValues.size(); ++i)
      if (FControl->Selected(int32_t(i))) {
        if (!first) joined += u",";
        joined += FValues[i];
        first = false;
      }
    return joined;
  }
  // The chosen option's value; an option without one answers the control's text (a
  // list box's own text of that item).
  const int32_t i = FControl->ItemIndex();
  if (i >= 0 && size_t(i) < FValues.size() && !FValues[size_t(i)].empty()) return FValues[size_t(i)];
  if (FDropDown) return FControl->Text();
  return i >= 0 ? FControl->ItemText(i) : String();
}

// Takes the first option with that value; an unknown value gives -1, which clears a drop-down's
// choice. A live list box is not moved, and no "change" is run from here.
void TSelectElement::SetValue(const String& AValue) {
  const auto it = std::find(FValues.begin(), FValues.end(), AValue);
  FSelectedIndex = it == FValues.end() ? -1 : int32_t(it - FValues.begin());
  if (FControl && FDropDown) FControl->SetItemIndex(FSelectedIndex);
}

String TSelectElement::DisplayValue() {
  if (FSelectedIndex >= 0 && size_t(FSelectedIndex) < FTexts.size()) return FTexts[size_t(FSelectedIndex)];
  return {};
}

// The handler runs before the attributes are rewritten: Value() already answers the new choice
// there, while "selected" still marks the old one. MarkCheckedOptions comes after the loop because
// it reads those attributes.
void TSelectElement::ControlChange() {
  RunImmediateEvent(u"change");
  StyleChanged(true);
  const String v = Value();
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* n = ChildNodes(i);
    if (!n || n->Tag() != u"option") continue;
    if (n->Attributes()) n->Attributes()->ClearAttr(u"selected");
    if (n->GetAttribute(u"value") == v) n->SetAttr(u"selected", u"true");
  }
  MarkCheckedOptions();
  if (Document) Document->Repaint();
}

// The state is held by the live control alone; without one the answer is false and SetDisabled has
// no effect.
bool TSelectElement::Disabled() { return FControl && !FControl->Enabled(); }

void TSelectElement::SetDisabled(bool AValue) {
  if (FControl) FControl->SetEnabled(!AValue);
}

void TSelectElement::Focus() {
  TBaseInputElement::Focus();
  if (FControl) FControl->SetFocus();
}

// Works by choosing the last item, so the list's choice moves with it.
void TSelectElement::ScrolltoBottom() {
  if (FControl && !FDropDown && !FTexts.empty()) FControl->SetItemIndex(int32_t(FTexts.size()) - 1);
}

// Measured at scale 1 and rounded up, so that no fraction of a letter is lost: 80.2 gives 81.
// Without a font or canvas class the width stays 0.
void TSelectElement::MeasureOptions() {
  FWidestText = 0;
  TElementStyle* s = GetStyle();
  THtFont* font = s ? s->GetFont() : nullptr;
  const THtCanvasClass m = Document ? Document->GetCanvasClass() : nullptr;
  if (!font || !m) return;
  for (const String& t : FTexts)
    FWidestText = std::max(FWidestText, int32_t(std::ceil(m->MeasureString(t, font, HtDefaultTextStyle(), 1, 1, -1))));
}

float TSelectElement::AutoControlWidth() {
  float w = float(FWidestText + 24);
  TBaseElementStyle* s = BaseStyle();
  if (!s) return w;
  TMeasure maxW;
  s->MaxWidth(maxW);
  const auto* container = Container;
  // A relative maximum counts only when the container's width is fixed, as otherwise there is
  // nothing firm to take it from. A widest text of 100 gives 124, which a maximum of 110 cuts to
  // 110.
  if (!maxW.GetAuto() && (!maxW.Relative() || (container && (container->SizeFlags & SizeFlagBit(sfFixedWidth)))))
    w = std::min(w, float(maxW.Px()));
  return w;
}

bool TSelectElement::CalcStyle(TCSSStyleSheet* Sheet) {
  bool result = TBaseInputElement::CalcStyle(Sheet);
  if (Document && Document->Paged && GetAttribute(u"border") != u"0" && !HasFlag(efHasBorder) &&
      HtAddPrintedFrame(this))
    result = TBaseInputElement::CalcStyle(Sheet) || result;
  // After the cascade, which may have changed the font.
  MeasureOptions();
  // A list box draws its own border only where the style draws none.
  if (FListBox) {
    const bool single = !HasFlag(efHasBorder) && GetAttribute(u"border") != u"0";
    if (FListBox->SingleBorder() != single) FListBox->SetSingleBorder(single);
  }
  return result;
}

// A font of 16 pixels is 12 points before scaling. A list box is given its height in pixels as
// well, 24 at scale 1.5, because its item documents take their font size from it. Each value is
// compared first, so the toolkit is only called on a change.
void TSelectElement::SyncControlFont() {
  TBaseElementStyle* s = BaseStyle();
  if (!FControl || !s) return;
  THtCanvas* c = Document ? Document->Surface : nullptr;
  const float px = std::nearbyint(s->IntFontSize);
  // Points at the toolkit's 96 pixels to the inch, at the canvas's scale.
  const float points = px * 72 / 96;
  const int32_t size = c ? c->Scale(points) : int32_t(std::nearbyint(points));
  if (FControl->FontSize() != size) FControl->SetFontSize(size);
  if (FListBox) {
    const int32_t height = int32_t(std::nearbyint(px * (c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1)));
    if (std::abs(FListBox->FontHeight()) != height) FListBox->SetFontHeight(height);
  }
}

// Items go in before the choice, since an index means nothing in an empty list. An index of -1 is
// not passed on.
void TSelectElement::FillControlItems() {
  if (!FControl) return;
  if (FComboBox) {
    FComboBox->SetDropDownCount(20);
    FComboBox->SetDropDownList();
    FComboBox->SetItems(FTexts);
    if (FSelectedIndex != -1) FComboBox->SetItemIndex(FSelectedIndex);
    return;
  }
  FControl->SetItems(FTexts);
  if (HasAttribute(u"multiple")) {
    // A multiple select has no single index, so each option node is asked for its own "selected".
    for (int32_t i = 0; i < int32_t(FTexts.size()); ++i)
      if (THtNode* o = OptionNode(i); o && o->HasAttribute(u"selected")) FControl->SetSelected(i, true);
  } else if (FSelectedIndex != -1) {
    FControl->SetItemIndex(FSelectedIndex);
  }
}

void TSelectElement::UpdateControlWidth() {
  TBaseElementStyle* s = BaseStyle();
  if (!FControl || !s) return;
  TMeasure w;
  s->Width(w);
  // A width given by the style is left as it is.
  if (!w.GetAuto()) return;
  THtCanvas* c = Document ? Document->Surface : nullptr;
  int32_t width = c ? c->Scale(float(FWidestText + 24)) : FWidestText + 24;
  TMeasure maxW;
  s->MaxWidth(maxW);
  const auto* container = Container;
  if (!maxW.GetAuto() && (!maxW.Relative() || (container && (container->SizeFlags & SizeFlagBit(sfFixedWidth)))))
    width = std::min(width, maxW.Px());
  // A fixed layout width overrides both the text's width and the maximum.
  if (SizeFlags & SizeFlagBit(sfFixedWidth)) width = int32_t(std::nearbyint(InnerWidth));
  const TRect b = FControl->Bounds();
  if (width == b.Right - b.Left) return;
  FControl->SetBounds({b.Left, b.Top, b.Left + width, b.Bottom});
  if (FListBox && FListBox->ItemCount() > 0 && width < FWidestText) FListBox->RecreateWnd();
}

void TSelectElement::UpdatePositions() {
  if (!FControl || !FirstRun()) return;
  SyncControlFont();
  // Follows the font sync, as the row height is taken from the font height just set.
  if (FListBox) FListBox->SetItemHeight(std::abs(FListBox->FontHeight()));
  const TRectF inner = InnerRect();
  const TPoint p = ClientToDestCanvas(TPoint{int32_t(std::nearbyint(inner.Left)), int32_t(std::nearbyint(inner.Top))});
  const TRect b = FControl->Bounds();
  // A difference of one pixel is taken as rounding and leaves the control in place: from 100 to
  // 101 nothing happens, to 102 it moves. The width is renewed only along with a move.
  if (std::abs(p.X - b.Left) > 1 || std::abs(p.Y - b.Top) > 1) {
    THtCanvas* c = Document ? Document->Surface : nullptr;
    const int32_t w = c ? c->Scale(InnerWidth) : int32_t(std::nearbyint(InnerWidth));
    FControl->SetBounds({p.X, p.Y, p.X + w, p.Y + (b.Bottom - b.Top)});
  }
  if (FControl->Visible() != Visible()) FControl->SetVisible(Visible());
}

void TSelectElement::UpdateControl() {
  FDropDown = !HasAttribute(u"size");
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  TMeasure w;
  s->Width(w);
  ContentWidth = w.GetAuto() ? float(FWidestText) : float(w.Px());
  THtCanvas* c = Document ? Document->Surface : nullptr;
  const float scale = c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
  if (!FControl && HtCanHostControls(this)) {
    // The kind is chosen once: a later "size" does not switch it.
    if (FDropDown) {
      FControl = FormControlSeams().Create(this, fckComboBox);
      // FControl owns the control; FComboBox and FListBox only point at it, and at most one of
      // them is set.
      FComboBox = FControl.get();
    } else if (std::unique_ptr<THtFormControl> list = FormControlSeams().Create(this, fckListBox)) {
      auto internal = std::make_unique<TInternalListBox>(std::move(list));
      internal->SurfaceScale = scale;
      // The font size is rounded before scaling, as in SyncControlFont, so both reach the same
      // height: 15.6 becomes 16 and, at scale 1.5, 24.
      internal->SetFontHeight(int32_t(std::nearbyint(std::nearbyint(s->IntFontSize) * scale)));
      if (HasAttribute(u"multiple")) internal->SetMultiSelect(true);
      FListBox = internal.get();
      FControl = std::move(internal);
    }
    if (FControl) {
      // Hidden until UpdatePositions has put it in its place.
      FControl->SetVisible(false);
      FControl->OnChange = [this] { ControlChange(); };
      FControl->SetFontName(s->FontFamily());
      SyncControlFont();
      const TRectF inner = InnerRect();
      const float size = std::nearbyint(s->IntFontSize);
      const int32_t x = int32_t(std::nearbyint(SurfaceLeft() + inner.Left));
      const TRect b = FControl->Bounds();
      int32_t y, h;
      if (FDropDown) {
        // The quarter of the font size is a whole-number division here, so 18 gives 4; the list
        // box below adds 4.5 and rounds the sum.
        y = int32_t(std::nearbyint(SurfaceTop() + inner.Top)) + int32_t(size) / 4;
        h = b.Bottom - b.Top;
      } else {
        // A "size" of 5 with a font of 16 at scale 1.5 makes the list 120 pixels high.
        y = int32_t(std::nearbyint(SurfaceTop() + inner.Top + size / 4));
        // A "size" that is no whole number shows four rows.
        h = int32_t(std::nearbyint(float(HtParseHtmlInt(GetAttribute(u"size"), 4)) * size * scale));
      }
      FControl->SetBounds({x, y, x + int32_t(std::nearbyint(ContentWidth)), y + h});
      if (GetAttribute(u"border") == u"0") {
        FControl->SetBevelNone();
        if (FListBox) FListBox->SetSingleBorder(false);
      }
      FillControlItems();
      // Called last, so the receiver gets a control that is placed and filled.
      if (Document->AfterControlCreated) Document->AfterControlCreated(this, FControl.get());
    }
  }
  if (FControl) {
    // Before the bounds are read, because a new font can change the control's height.
    SyncControlFont();
    const TRect b = FControl->Bounds();
    ContentHeight = std::nearbyint(float(b.Bottom - b.Top) / scale);
  }
}

// The control is updated first, so that the base layout finds ContentWidth and ContentHeight set.
// The ascent needs the line block that the layout makes.
void TSelectElement::CalcBoxes(TFlow* Flow) {
  UpdateControl();
  TBaseInputElement::CalcBoxes(Flow);
  if (THtLineBlock* run = FirstRun()) run->Ascent = ReplacedAscent(run);
}

float TSelectElement::ReplacedAscent(const THtLineBlock* B) {
  // Printed, the option text is drawn one pixel below the inner top (DrawInnerElements).
  TElementStyle* s = GetStyle();
  THtFont* font = s ? s->GetFont() : nullptr;
  if (font && Document && Document->Paged && !FControl)
    return std::min(B->LogicalHeight, BorderTop + PaddingTop + 1 + font->Ascent);
  // An estimate of the text's baseline inside the control: a height of 24 gives 20 * 0.7 + 2 = 16.
  return (B->LogicalHeight - 4) * 0.7f + 2;
}

bool TSelectElement::GetNaturalSize(int32_t& W, int32_t& H, bool& KeepAspect) {
  KeepAspect = false;
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  if (FControl) {
    THtCanvas* c = Document ? Document->Surface : nullptr;
    const float scale = c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
    const TRect b = FControl->Bounds();
    TMeasure w;
    s->Width(w);
    // A styled or fixed width is read from the control, in surface pixels. The automatic width is
    // scaled up to match, so that the division below suits both.
    const float cw = !w.GetAuto() || (SizeFlags & SizeFlagBit(sfFixedWidth)) ? float(b.Right - b.Left)
                                                                             : AutoControlWidth() * scale;
    W = int32_t(std::nearbyint(cw / scale));
    // Two units more than the control itself: 36 pixels at scale 1.5 give 26.
    H = int32_t(std::nearbyint(float(b.Bottom - b.Top) / scale)) + 2;
    return true;
  }
  // Without a live control: as wide as the widest option with room for the arrow, and
  // one line of the element's font high.
  W = int32_t(std::nearbyint(AutoControlWidth()));
  H = int32_t(std::nearbyint(s->IntFontSize)) + 4;
  return true;
}

void TSelectElement::DrawInnerElements(TFlow*, const THtDrawInfo& DI) {
  TElementStyle* s = GetStyle();
  THtCanvas* c = Document ? Document->Surface : nullptr;
  // A live control paints itself, and outside paged documents nothing is drawn in its stead.
  if (!s || !c || !Document->Paged || FControl) return;
  if (s->ZIndex != DI.ZIndex) return;
  THtFont* font = s->GetFont();
  // The option's text: its markup would show tags and entity references on paper.
  THtNode* option = OptionNode(FSelectedIndex);
  // DisplayValue steps in when the index has no option node. With no choice both come out empty
  // and nothing is drawn.
  const String text = option ? HtCollapseBlanks(HtDescendantText(option)) : DisplayValue();
  if (!font || text.empty()) return;
  TRectF r = InnerRect();
  // The pixel added at the top is the same one that ReplacedAscent counts, so the two must change
  // together.
  r = {r.Left + DI.CX + 1, r.Top + DI.CY + 1, r.Right + DI.CX + 1, r.Bottom + DI.CY + 1};
  THtTextStyle ts;
  ts.RTL = s->CalculatedDirection == cdRTL;
  ts.Color = PenColor(s->TextColor());
  c->DrawString(text, r, font, ts, 1, -1);
}

}  // namespace vyk
