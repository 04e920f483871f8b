// The character-writing node: text (w:t), tabs, symbol characters (w:sym), the optional
// and the non-breaking hyphen, and the two check boxes (w14:checkbox of content
// controls, w:checkBox of legacy form fields).
#include <string>

#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXFields.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"
#include "vyk/htoffice/docx/DOCXValues.h"
#include "vyk/htutils/CharBidi.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDOCXTNode, TDOCXNode);

namespace {

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// The check-box child exists and its value is not "0" (an element without a value is on).
// A check box's state (ECMA-376 17.16.7, 17.16.13): its w:checked, else its w:default;
// either is on unless its value is one of ST_OnOff's off words.
bool IsChecked(const THtXMLNode& Box, std::u16string_view CheckedTag, std::u16string_view ValueAttr) {
  const THtXMLNode* checked = Box.NodebyName(CheckedTag);
  if (!checked && CheckedTag == u"w:checked") checked = Box.NodebyName(u"w:default");
  return checked && !DocxIsOff(checked->GetAttribute(ValueAttr));
}

void WriteSymbol(const THtXMLNode& Sym, TFastString& Out) {
  int32_t code = HtHexToInt(Sym.GetAttribute(u"w:char")) & 0xFFFF;
  const String font = Sym.GetAttribute(u"w:font");
  if (font == u"Symbol") {
    const char16_t mapped = SymbolToUnicode(char16_t(code));
    if (mapped != char16_t(code)) {
      Out.Add(u"<span style=\"font-family: Cambria\">&#").Add(Decimal(mapped)).Add(u";</span>");
      return;
    }
    Out.Add(SymbolCharSpan(font, code));
    return;
  }
  if (!font.empty()) {
    // A mapped code shows its meaning: the font's stand-in draws its code blank.
    if (const char32_t u = SymbolFontUnicode(font, char16_t(code)); u != 0) {
      Out.Add(u"<span style=\"font-family: ").Add(SymbolUnicodeFace(u)).Add(u"\">&#").Add(Decimal(u));
      Out.Add(u";</span>");
      return;
    }
    Out.Add(SymbolCharSpan(font, code));
    return;
  }
  if (code > 0xF000) code -= 0xF000;
  Out.Add(u"&#").Add(Decimal(code)).AddChar(u';');
}

bool LetterOrDigit(char16_t C) { return (C >= u'0' && C <= u'9') || HtIsLetter(C); }

// Escaped text with a break opportunity after each hyphen-minus inside a word (between
// letters or digits, "02-411" too): Word ends a line there, where the layout keeps a
// hyphenated word whole.
void AddTextBreakingAtHyphens(const String& Text, TFastString& Out) {
  const String escaped = HtEncodeEntities(Text);
  size_t from = 0;
  for (size_t at = escaped.find(u'-'); at != String::npos; at = escaped.find(u'-', at + 1)) {
    if (at == 0 || at + 1 >= escaped.size() || !LetterOrDigit(escaped[at - 1]) || !LetterOrDigit(escaped[at + 1]))
      continue;
    Out.Add(std::u16string_view(escaped).substr(from, at + 1 - from)).Add(u"<wbr>");
    from = at + 1;
  }
  Out.Add(std::u16string_view(escaped).substr(from));
}

}  // namespace

String TDOCXTNode::SymbolBoxGlyphs(std::u16string_view Text) {
  String out(Text);
  for (char16_t& c : out) c = IsSymbolBoxSlot(c) ? u'\u25A1' : SymbolToUnicode(c);
  return out;
}

void TDOCXTNode::AsHTML(TFastString& Out) {
  TDOCXDocument* doc = OwnerDocument();
  if (doc && DocxFieldResultHidden(*doc)) {
    if (Tag() == u"w:t") DocxWriteResultInPlace(*doc, Parent(), Out);
    return;
  }
  const String& tag = Tag();
  const bool formControls = doc && doc->EditableFormFields;
  // A positional tab (headers and footers: left, centre, right) goes to the next stop
  // as a tab does; dropped, it ran the columns of a band together.
  if (tag == u"w:tab" || tag == u"w:ptab") {
    Out.Add(u"&#9;");
    return;
  }
  if (tag == u"w:sym") {
    WriteSymbol(*this, Out);
    return;
  }
  // Dropped, the optional hyphen lost Word's break inside the word and the
  // non-breaking one lost its character.
  if (tag == u"w:softHyphen") {
    Out.Add(u"&shy;");
    return;
  }
  if (tag == u"w:noBreakHyphen") {
    Out.Add(u"&#8209;");
    return;
  }
  // A page-number block prints the page's number as a PAGE field does.
  if (tag == u"w:pgNum") {
    Out.Add(u"<span class=\"pagenum\"/>");
    return;
  }
  if (tag == u"w14:checkbox" && formControls) {
    Out.Add(u"<input type=\"checkbox\"");
    if (IsChecked(*this, u"w14:checked", u"w14:val")) Out.Add(u" checked");
    Out.Add(u"/>");
    return;
  }
  if (tag != u"w:checkBox") {
    const auto* run = dynamic_cast<const TDOCXNode*>(Parent());
    const auto* textRun = dynamic_cast<const TDOCXRNode*>(run);
    if (run && run->IsSymbolFontRun())
      Out.Add(HtEncodeEntities(SymbolBoxGlyphs(FContent)));
    else if (textRun && !textRun->FFontFamily.empty())
      AddTextBreakingAtHyphens(NonUnicodeFontText(textRun->FFontFamily, FContent), Out);
    else
      AddTextBreakingAtHyphens(FContent, Out);
    ChildrenAsHTML(Out);
    return;
  }
  if (formControls) {
    Out.Add(u"<input type=\"checkbox\"");
    if (IsChecked(*this, u"w:checked", u"w:val")) Out.Add(u" checked");
    Out.Add(u"/>");
    return;
  }
  Out.Add(IsChecked(*this, u"w:checked", u"w:val") ? u"&#9745;" : u"&#9744;");
}

void TDOCXTNode::AsText(TFastString& Out) {
  if (Tag() == u"w:noBreakHyphen")
    Out.AddChar(u'-');
  else
    Out.Add(FContent);
}

}  // namespace vyk
