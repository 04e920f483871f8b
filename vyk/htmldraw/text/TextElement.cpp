#include "vyk/htmldraw/text/TextElement.h"

#include <algorithm>

#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

// A long document holds one per run of text between tags: keep it from growing unnoticed.
static_assert(sizeof(void*) != 8 || sizeof(TTextElement) <= 416, "TTextElement grew");

HT_NODE_CLASS_IMPL(TTextElement, TElement);

TTextElement::TTextElement() : TElement(TElementStyleMode::Parent) { SetFlag(efText, true); }

TTextElement::~TTextElement() {
  // Deliberately a borrowed pointer in the owning slot: the parent's style object is
  // read as this element's, so it must not go with it.
  (void)FStyle.release();
}

void TTextElement::ShareParentStyle() {
  (void)FStyle.release();
  TStyledHTMLNode* parent = StyledParent();
  FStyle.reset(parent ? parent->BaseStyle() : nullptr);
}

void TTextElement::SetParent(THtNode* Value) {
  TElement::SetParent(Value);
  ShareParentStyle();
  if (Template().empty() && Value && Value->Tag() == u"xtemplate") EnsureElementRareData().Template = FContent;
}

const String TTextElement::kNoText;

void TTextElement::SetText(const String& Value) {
  const bool isContent = &Value == &FContent || Value == FContent;
  SetTextFlagBit(tfTextIsContent, isContent);
  if (isContent || Value.empty()) FOwnText.reset();
  else if (FOwnText) *FOwnText = Value;
  else FOwnText = std::make_unique<String>(Value);
}

void TTextElement::DetachText() {
  if (!HasTextFlag(tfTextIsContent)) return;
  SetTextFlagBit(tfTextIsContent, false);
  if (!FContent.empty()) FOwnText = std::make_unique<String>(FContent);
}

void TTextElement::SetContent(const String& Value) {
  if (Value != FContent) DetachText();
  TElement::SetContent(Value);
  SetTextFlagBit(tfTextPrepared, false);
  if (FParent && FParent->Tag() == u"xtemplate") EnsureElementRareData().Template = Value;
}

bool TTextElement::InSvgText() const {
  for (const THtNode* p = Parent(); p; p = p->Parent()) {
    if (p->Tag() == u"svg") return true;
    if (p->Tag() == u"foreignobject") return false;
  }
  return false;
}

namespace {

float SpacingPx(TBaseElementStyle* S, TCSSProperty Id, void (TBaseElementStyle::*Read)(TMeasure&)) {
  // Declared by no style and no transition of the element's own: the initial value,
  // which reads as none, without the walk up the tree.
  if (!TCSSproperties::EverHeld(Id) && !S->Transitions()) return 0;
  TMeasure m;
  (S->*Read)(m);
  return m.GetAuto() ? 0 : m.PxF();
}

}  // namespace

bool TTextElement::HasAutoDirection(TElement* E) {
  if (!E) return false;
  if (const TBaseElementStyle* s = E->BaseStyle(); s && s->UnicodeBidi() == ubPlainText) return true;
  for (TElement* e = E; e && e != e->Document; e = e->GetParent())
    if (e->Attributes() && AnsiLowerCase(HtTrim(e->GetAttribute(u"dir"))) == u"auto") return true;
  return false;
}

TWhiteSpace TTextElement::GetWhiteSpace() const {
  if (HasFlag(efLineBreak)) return wsPreLine;
  const TBaseElementStyle* s = BaseStyle();
  return s ? s->WhiteSpace : wsNormal;
}

void TTextElement::TakeStyleColors(THtTextStyle& Style) {
  TBaseElementStyle* s = BaseStyle();
  if (Document && Document->DefaultColorOnly) {
    Style.Color = Style.DecorationColor = DefaultTextColor();
  } else if (s) {
    // The colour walks up to the nearest declaration: once serves both.
    const uint32_t color = s->TextColor();
    Style.Color = PenColor(color);
    Style.DecorationColor = s->TextDecorationColor(color);
  }
}

void TTextElement::StyleNode() {
  TStyledHTMLNode* c = StyledParent();
  while (c && c->BaseStyle() && c->BaseStyle()->Display() == dsInline && c->BaseStyle()->Float() == fNone)
    c = c->StyledParent();
  Container = c;
  if (!FTag.empty() && !HasFlag(efLineBreak)) {
    if (FTag != u"wbr") {
      SetFlag(efLineBreak, true);
      SetContent(u"\n");
      Empty = false;
    } else {
      SetContent(InSvgText() ? String() : String(u"\u200B"));
      Empty = FContent.empty();
    }
  }
  if (FTag.empty()) Empty = FContent.empty();
  TStyledHTMLNode* parent = StyledParent();
  // The layout looks at the font again unless nothing it follows can have changed since
  // this node's last whole pass: the node was styled then, and not moved since (its mark
  // goes with either), its parent kept its style in this pass (a parent cascaded again
  // sets its mark after its children), and so did the document's font settings. Other
  // kinds of text change their styles' fonts outside the pass.
  const uint8_t pass = Document ? Document->FTextFontPass : 0;
  const bool fontKept = pass == 2 && HasFlag(efStyleCalculated) && parent && parent->HasFlag(efStyleCalculated) &&
                        ClassType() == &ClassInfo;
  if (!fontKept) SetTextFlagBit(tfFontChanged, true);
  SetFlag(efStyleCalculated, pass != 0);
  SetFlag(efVisible, !parent || parent->HasFlag(efVisible));
}

bool TTextElement::CalcStyle(TCSSStyleSheet*) {
  StyleNode();
  THtTextStyle style;
  style.EditorMode = Document && Document->EditorMode;
  if (TBaseElementStyle* s = BaseStyle()) {
    style.WordSpacing = SpacingPx(s, cspWordSpacing, &TBaseElementStyle::WordSpacing);
    style.LetterSpacing = SpacingPx(s, cspLetterSpacing, &TBaseElementStyle::LetterSpacing);
    style.Overflow = s->TextOverflow();
    style.RTL = s->Direction() == cdRTL;
    style.WritingMode = s->WritingMode();
    style.UnicodeBidi = s->UnicodeBidi();
  }
  TakeStyleColors(style);
  TextStyle = style;
  return false;
}

void TTextElement::CalcStyleLike(const THtSharedTextStyle& Style) {
  StyleNode();
  if (!TextStyle.SharesRecordWith(Style)) TextStyle = Style;
}

bool TTextElement::AskTemplate() {
  if (Template().empty() || !Document || !Document->OnGetParam) return false;
  String value = FContent;
  Document->OnGetParam(value, this, Template());
  if (value == FContent) return false;
  // Deliberately the node's own setter: the template stays the template.
  DetachText();
  TElement::SetContent(value);
  SetTextFlagBit(tfTextPrepared, false);
  return true;
}

void TTextElement::TransformText() {
  const TBaseElementStyle* s = BaseStyle();
  const TCSSTextTransform transform = s ? s->TextTransform() : cttNone;
  if (transform == cttLowerCase)
    SetText(AnsiLowerCase(Text()));
  else if (transform == cttUpperCase)
    SetText(AnsiUpperCase(Text()));
}

void TTextElement::PrepareTextContent() {
  AskTemplate();
  SetText(FContent);
  TransformText();
  SetTextFlagBit(tfTextPrepared, true);
  BuildTextRuns();
  if (Font) MeasureRuns();
}

void TTextElement::BuildTextRuns() {
  if (!Runs) Runs = std::make_unique<THtTextRuns>();
  Runs->Clear();
  const TBaseElementStyle* s = BaseStyle();
  const bool keepAll = s && s->WordBreak() == wbKeepAll;
  MeasuringClass()->SplitString(Text(), Runs.get(), &THtTextRun::ClassInfo, !keepAll);
}

float TTextElement::LineHeight() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return Font ? Font->LineHeight : 0;
  TMeasure m;
  s->LineHeight(m);
  const bool definite = !m.GetAuto() && !m.Flags.Contains(mfInherit) && !m.Flags.Contains(mfInitial);
  if (!definite) return Font ? Font->LineHeight : s->IntFontSize;
  const float fontLine = Font ? Font->LineHeight : 0;
  const float h = !m.Calc && m.FMUnit == muNone ? m.FValue * fontLine : float(m.Px());
  return std::max(h, fontLine);
}

namespace {

bool IsSpaceChar(char16_t C) { return C == u' '; }

// From B over blank, hidden and inline-marker blocks (Step -1 back, +1 forward): nothing
// left, or a block-level box reached.
bool NextToBlockBox(THtLineBlock* B, int32_t Step) {
  for (int32_t steps = 0; B && steps < 1024; ++steps) {
    if (!(B->Flags.Contains(trfBlank) || B->Flags.Contains(trfHidden) || B->IsInlineMarker()))
      return B->Flags.Contains(trfBlock);
    B = Step < 0 ? B->PreviousBlock() : B->NextBlock();
  }
  return B == nullptr;
}

// Nothing shown before the element on its line: its first block starts the line.
bool StartsLine(TTextElement* T) {
  THtLineBlock* first = T->FirstRun();
  if (!first) return true;
  const THtLineBlock* before = first->PreviousVisible();
  return !before || before->Flags.Contains(trfLineBreak) || before->Flags.Contains(trfBlock);
}

}  // namespace

void TTextElement::SetAndPrepareContent(const String& S) {
  const TWhiteSpace ws = GetWhiteSpace();
  if (ws == wsPre || ws == wsPreWrap) {
    SetContent(S);
    return;
  }
  String t = S;
  if (!t.empty()) {
    THtLineBlock* first = FirstRun();
    THtLineBlock* last = LineBlocks.Count() > 0 ? LineBlocks.GetBlock(LineBlocks.Count() - 1) : nullptr;
    const bool atStart = NextToBlockBox(first ? first->PreviousBlock() : nullptr, -1);
    const bool atEnd = NextToBlockBox(last ? last->NextBlock() : nullptr, 1);
    if (IsSpaceChar(t.front()) && (atStart || StartsLine(this))) t.front() = 0x00A0;
    if (IsSpaceChar(t.back()) && atEnd) t.back() = 0x00A0;
    // A no-break space between two other characters becomes a plain one again.
    for (size_t i = 1; i + 1 < t.size(); ++i)
      if (t[i] == 0x00A0 && !IsSpaceChar(t[i - 1]) && !IsSpaceChar(t[i + 1])) t[i] = u' ';
  }
  // Two spaces in a row would collapse: the first of each pair becomes a no-break space.
  for (size_t at = t.find(u"  "); at != String::npos; at = t.find(u"  ", at)) t[at] = 0x00A0;
  SetContent(t);
  SetText(FContent);
  if (TStyledHTMLNode* c = Container) c->SetFlag(efSpellChecked, false);
  if (TElement* parent = GetParent()) parent->NotifyParent(this, 0, 0);
}

String TTextElement::RawInnerText() {
  if (HasFlag(efLineBreak)) return u"\r\n";
  if (FTag == u"wbr") return String();
  return DisplayText();
}

String TTextElement::InnerText() {
  if (HasFlag(efLineBreak)) return u"\r\n";
  if (FTag == u"wbr") return String();
  String t = !Template().empty() ? Template() : DisplayText();
  if (GetWhiteSpace() == wsNormal)
    for (char16_t& c : t)
      if (c == u'\r' || c == u'\n') c = u' ';
  return t;
}

int32_t TTextElement::FirstChar() {
  if (LineBlocks.Count() > 0) return LineBlocks.GetBlock(0)->Start;
  return DisplayText().empty() ? 0 : 1;
}

int32_t TTextElement::LastChar() {
  const auto length = int32_t(DisplayText().size());
  if (LineBlocks.Count() > 0) {
    THtLineBlock* last = LineBlocks.GetBlock(LineBlocks.Count() - 1);
    return std::min(last->Start + last->Count - 1, length);
  }
  return length;
}

void TTextElement::GetSelectionRange() {
  TDocSelection* sel = Document ? Document->Selection.get() : nullptr;
  if (!sel || !sel->InSelection(this)) {
    SetTextFlagBit(tfInSelection, false);
    return;
  }
  SetTextFlagBit(tfInSelection, true);
  int32_t start = 1, end = int32_t(DisplayText().size());
  if (sel->Inverted()) {
    if (sel->StartElement == this) end = sel->StartPos - 1;
    if (sel->EndElement == this) start = sel->EndPos;
  } else {
    if (sel->StartElement == this) start = sel->StartPos;
    if (sel->EndElement == this) end = sel->EndPos - 1;
  }
  SetSelection(start, end);
}

void TTextElement::SetSelection(int32_t Start, int32_t End) {
  if (Start == 0 && End == 0 && !HasElementRareData()) return;
  TElementRareData& r = EnsureElementRareData();
  r.SelStart = Start;
  r.SelEnd = End;
}

String TTextElement::SelectedHTMLText() {
  GetSelectionRange();
  if (!HasTextFlag(tfInSelection)) return String();
  const String& text = DisplayText();
  if (Document->Selection->FullSelected(this)) return FContent;
  const int32_t from = std::max(SelStart(), 1);
  const int32_t to = std::min(SelEnd(), int32_t(text.size()));
  return to >= from ? text.substr(size_t(from - 1), size_t(to - from + 1)) : String();
}

void TTextElement::FastInnerHTML(TFastString& FS) {
  const bool selectedOnly = Document && Document->FSelectedOnly;
  if (selectedOnly && !(Document->Selection && Document->Selection->PartiallyInSelection(this))) return;
  if (HasFlag(efLineBreak) || (FTag == u"br")) {
    FS.Add(u"<br/>");
  } else if (FTag == u"wbr") {
    FS.Add(u"<wbr/>");
  } else if (!Template().empty()) {
    HtAddEncodedEntities(FS, Template());
  } else {
    HtAddEncodedEntities(FS, selectedOnly ? SelectedHTMLText() : FContent);
  }
}

}  // namespace vyk
