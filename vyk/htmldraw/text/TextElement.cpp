#include "vyk/htmldraw/text/TextElement.h"

#include <algorithm>

#include "vyk/htcanvas/TextCase.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTextElement, TElement);

TTextElement* HtAsTextElement(THtNode* Node) {
  return Node && Node->ClassType()->InheritsFrom(&TTextElement::ClassInfo) ? static_cast<TTextElement*>(Node) : nullptr;
}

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
  if (Template.empty() && Value && Value->Tag() == u"xtemplate") Template = FContent;
}

void TTextElement::SetContent(const String& Value) {
  TElement::SetContent(Value);
  SetTextFlagBit(tfTextPrepared, false);
  if (FParent && FParent->Tag() == u"xtemplate") Template = Value;
}

namespace {

bool InSvgText(const THtNode* N) {
  for (const THtNode* p = N->Parent(); p; p = p->Parent()) {
    if (p->Tag() == u"svg") return true;
    if (p->Tag() == u"foreignobject") return false;
  }
  return false;
}

}  // namespace

bool TTextElement::CalcStyle(TCSSStyleSheet*) {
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
      SetContent(InSvgText(this) ? String() : String(u"\u200B"));
      Empty = FContent.empty();
    }
  }
  if (FTag.empty()) Empty = FContent.empty();
  SetTextFlagBit(tfFontChanged, true);
  TStyledHTMLNode* parent = StyledParent();
  SetFlag(efVisible, !parent || parent->HasFlag(efVisible));
  return false;
}

void TTextElement::PrepareTextContent() {
  Text = FContent;
  if (TBaseElementStyle* s = BaseStyle()) {
    const TCSSTextTransform transform = s->TextTransform();
    if (transform == cttLowerCase)
      Text = AnsiLowerCase(Text);
    else if (transform == cttUpperCase)
      Text = AnsiUpperCase(Text);
  }
  SetTextFlagBit(tfTextPrepared, true);
}

int32_t TTextElement::FirstChar() {
  if (LineBlocks && LineBlocks->Count() > 0) return LineBlocks->GetBlock(0)->Start;
  return DisplayText().empty() ? 0 : 1;
}

int32_t TTextElement::LastChar() {
  const auto length = int32_t(DisplayText().size());
  if (LineBlocks && LineBlocks->Count() > 0) {
    THtLineBlock* last = LineBlocks->GetBlock(LineBlocks->Count() - 1);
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
  SelStart = 1;
  SelEnd = int32_t(DisplayText().size());
  if (sel->Inverted()) {
    if (sel->StartElement == this) SelEnd = sel->StartPos - 1;
    if (sel->EndElement == this) SelStart = sel->EndPos;
  } else {
    if (sel->StartElement == this) SelStart = sel->StartPos;
    if (sel->EndElement == this) SelEnd = sel->EndPos - 1;
  }
}

String TTextElement::SelectedHTMLText() {
  GetSelectionRange();
  if (!HasTextFlag(tfInSelection)) return String();
  const String& text = DisplayText();
  if (Document->Selection->FullSelected(this)) return FContent;
  const int32_t from = std::max(SelStart, 1);
  const int32_t to = std::min(SelEnd, int32_t(text.size()));
  return to >= from ? text.substr(size_t(from - 1), size_t(to - from + 1)) : String();
}

void TTextElement::FastInnerHTML(TFastString& FS) {
  const bool selectedOnly = Document && Document->FSelectedOnly;
  if (selectedOnly && !(Document->Selection && Document->Selection->PartiallyInSelection(this))) return;
  if (HasFlag(efLineBreak) || (FTag == u"br")) {
    FS.Add(u"<br/>");
  } else if (FTag == u"wbr") {
    FS.Add(u"<wbr/>");
  } else if (!Template.empty()) {
    HtAddEncodedEntities(FS, Template);
  } else {
    HtAddEncodedEntities(FS, selectedOnly ? SelectedHTMLText() : FContent);
  }
}

}  // namespace vyk
