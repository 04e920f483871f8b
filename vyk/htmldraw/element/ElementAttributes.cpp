// The attributes of an element's start tag: scripts and linked style sheets go to the
// document, every attribute becomes a presentational hint of the cascade; and the
// element's small style entry points.
#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/PresentationalAttrs.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/ScriptAdapter.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/StringUtils.h"
#include "vyk/htutils/UrlUtils.h"

namespace vyk {

using platform::SameText;

namespace {

// The folder part of a file name or address, with its last separator.
String FolderOf(const String& File) {
  const size_t at = File.find_last_of(u"/\\");
  return at == String::npos ? String() : File.substr(0, at + 1);
}

// The media attribute names a medium other than the document's.
bool OtherMedium(const String& Media, TCSSMedia Current) {
  if (Media.empty() || CSSKeywordIs(Media, u"all")) return false;
  String name = u"cm";
  for (char16_t c : Media)
    if (c != u'-') name.push_back(c);
  for (int32_t i = 0; i < TCSSMediaInfo.Count(); ++i)
    if (SameText(TCSSMediaInfo.MemberName(i), name)) return TCSSMedia(i) != Current;
  return false;
}

bool IsAsciiWhiteSpace(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\f' || C == u'\r' || C == u' '; }

// WHATWG HTML, 4.6.7: rel is a set of keywords apart by ASCII white space, in any case.
bool RelHas(const String& Rel, std::u16string_view Keyword) {
  size_t at = 0;
  while (at < Rel.size()) {
    while (at < Rel.size() && IsAsciiWhiteSpace(Rel[at])) ++at;
    size_t end = at;
    while (end < Rel.size() && !IsAsciiWhiteSpace(Rel[end])) ++end;
    if (end > at && SameText(std::u16string_view(Rel).substr(at, end - at), Keyword)) return true;
    at = end;
  }
  return false;
}

// Encoding and Codepage: the parser's, while the document is being read.
void LoadLinkedSheet(TElement* E, THtmlEncoding Encoding, uint32_t Codepage) {
  THtDocument* doc = E->Document;
  if (!doc || !doc->Styles) return;
  // A style sheet is a link whose keywords hold "stylesheet" ("appendix stylesheet" too,
  // which was left out), not one that is an alternative to the page's own.
  const String rel = E->GetAttribute(u"rel");
  if (!SameText(E->GetAttribute(u"type"), u"text/css") && !RelHas(rel, u"stylesheet")) return;
  if (OtherMedium(E->GetAttribute(u"media"), doc->Media)) return;
  const String href = E->GetAttribute(u"href");
  if (href.empty() || RelHas(rel, u"alternate") || HtStartsWith(rel, u"alternate")) return;
  const String text = doc->FetchSheet(href, E, Encoding, Codepage);
  if (text.empty()) return;
  // Relative addresses inside the sheet resolve against the sheet; the sheets it
  // imports are read before it.
  doc->ParseLinkedSheet(text, HtCombineURL(FolderOf(doc->CurrentFile), href), E);
}

// A script's text goes to the document's scripts: fetched for src, else its own content.
void AddScript(TElement* E) {
  THtDocument* doc = E->Document;
  THtScriptAdapter* adapter = doc ? doc->GetScriptAdapter() : nullptr;
  if (!adapter) return;
  const String src = E->GetAttribute(u"src");
  const String text = src.empty() ? E->Content() : doc->GetURL(src, E);
  if (!text.empty()) adapter->AddScript(text, E->GetAttribute(u"type"));
}

}  // namespace

void TElement::ParseAttributes(THtmlParser* HP) {
  if (FTag == u"xbody" && Container != this && Document && Document != this) {
    Document->ParseAttributes(HP);
    return;
  }
  // The attribute set is taken over and every attribute read as a hint; style elements
  // are read by the document once their text is parsed.
  TStyledHTMLNode::ParseAttributes(HP);
  if (FTag == u"script") AddScript(this);
  if (FTag == u"link" && Attributes()) LoadLinkedSheet(this, HP->Encoding, HP->Codepage);
}

void TElement::ParseAttributesString(const String& S) {
  // A space before "/>": an unquoted last value would take the '/' in.
  THtmlParser HP(u"<p " + S + u" />");
  if (HP.NextItem()) ParseAttributes(&HP);
}

void TElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TStyledHTMLNode::ParseAttribute(Param, Value);
  // The value goes into a rule: only one that cannot close the declaration or the rule.
  if (FTag == u"body" && Param == u"link" && !Value.empty() && CSSAttrValueIsInert(Value) && Document &&
      Document->Styles)
    Document->Styles->Parse(u"a {color: " + String(Value) + u";}");
}

void TElement::RecalcStyle() {
  if (Document) CalcStyle(Document->Styles.get());
}

void TElement::ResetStyle(bool Value) {
  TStyledHTMLNode::ResetStyle(Value);
  TElement* body = Document ? Document->BodyElement : nullptr;
  if (FStyle && body && body != this && body->BaseStyle())
    FStyle->CalculatedTextStyle = body->BaseStyle()->CalculatedTextStyle;
}

}  // namespace vyk
