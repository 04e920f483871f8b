#include "vyk/htmldraw/element/GeneratedContent.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CounterLookup.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmlcss/HtQuoteData.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using platform::SameText;

namespace {

String DecimalText(int64_t N) {
  const std::string s = std::to_string(N);
  return String(s.begin(), s.end());
}

// The list style a counter() names ("upper-roman"), decimal when it names none.
TListStyleType CounterStyle(std::u16string_view Name) {
  int32_t e = -1;
  if (!Name.empty() && HtStrToEnum(u"lst", Name, TListStyleTypeNames, e) && e >= 0) return TListStyleType(e);
  return lstDecimal;
}

bool OwnCounter(THtNode* N, std::u16string_view Name, int32_t& Value) {
  TStyledHTMLNode* s = HtAsStyledNode(N);
  if (!s) return false;
  for (const TCSSCounter& c : s->NodeRareData().Counters)
    if (c.Name == Name) {
      Value = c.Value;
      return true;
    }
  return false;
}

// The counter Name of N or of the nearest preceding sibling that holds one.
bool CounterHereOrBefore(THtNode* N, std::u16string_view Name, int32_t& Value) {
  TStyledHTMLNode* holder = HtCounterHereOrBefore(N, Name);
  return holder && OwnCounter(holder, Name, Value);
}

// The list item's number: its place among the items plus the list's start.
int32_t ListItemNumber(TElement* Item) {
  int32_t start = 1;
  THtNode* list = Item->Container && Item->Container != Item ? Item->Container : Item->Parent();
  if (list && !HtTryStrToInt(list->GetAttribute(u"start"), start)) start = 1;
  const int64_t n = int64_t(Item->ListItemIndex()) + start;
  return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// The arguments of the function at Tokens[At], split at commas, up to its closing
// parenthesis; At moves onto that parenthesis.
std::vector<std::vector<const TCSSToken*>> FunctionArguments(const TCSSTokens& Tokens, size_t& At) {
  std::vector<std::vector<const TCSSToken*>> args(1);
  int32_t depth = 0;
  // The function token is followed by its opening parenthesis.
  if (At + 1 < Tokens.size() && Tokens[At + 1].CType == ctOpenPar) ++At;
  for (++At; At < Tokens.size(); ++At) {
    const TCSSToken& t = Tokens[At];
    if (t.CType == ctClosePar && depth == 0) break;
    if (t.CType == ctFunction || t.CType == ctOpenPar) ++depth;
    if (t.CType == ctClosePar) --depth;
    if (t.CType == ctComma && depth == 0)
      args.emplace_back();
    else
      args.back().push_back(&t);
  }
  return args;
}

String ArgumentText(const std::vector<const TCSSToken*>& Arg) {
  String text;
  for (const TCSSToken* t : Arg) text += t->Name;
  return text;
}

// The quote marks in force: the nearest declared quotes from the box up, else those of
// the language (for q and blockquote, the language around them).
THtQuotePairs QuotePairsFor(TElement* Box, TElement* Owner) {
  for (TStyledHTMLNode* n = Box; n; n = n->StyledParent()) {
    TBaseElementStyle* s = n->BaseStyle();
    if (!s || !s->PropertySet.Contains(cspQuotes)) continue;
    const PCSSValue v = s->LocalProp(cspQuotes);
    if (!v) continue;
    THtQuotePairs pairs;
    const int32_t kind = ParseQuotesValue(v->Tokens, pairs);
    if (kind == 4) return pairs;
    if (kind == 2) return {};
  }
  TStyledHTMLNode* from = Owner;
  if ((Owner->Tag() == u"q" || Owner->Tag() == u"blockquote") && Owner->StyledParent()) from = Owner->StyledParent();
  return HtQuotePairsForLang(from->Lang());
}

}  // namespace

// Whether E lies in a running band (as LineUtils.h's helper of that name answers).
bool IsInRunningElement(TElement* E);

namespace {

// The Arabic letters in their abjad order (أبجد هوز حطي ...) and in their alphabetical
// order, as page numbers count in them: after the last letter the first comes twice,
// then the second twice, as letters count in word processors.
constexpr std::u16string_view kAbjadLetters =
    u"\u0623\u0628\u062C\u062F\u0647\u0648\u0632\u062D\u0637\u064A\u0643\u0644\u0645\u0646\u0633\u0639"
    u"\u0641\u0635\u0642\u0631\u0634\u062A\u062B\u062E\u0630\u0636\u0638\u063A";
constexpr std::u16string_view kArabicAlphabet =
    u"\u0623\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631\u0632\u0633\u0634\u0635\u0636\u0637"
    u"\u0638\u0639\u063A\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064A";
// Letters repeat at most this often; a larger number is written in digits.
constexpr int32_t kMaxLetterRepeat = 20;

String RepeatedLetter(int32_t N, std::u16string_view Letters) {
  const int32_t count = int32_t(Letters.size());
  if (N < 1 || (N - 1) / count >= kMaxLetterRepeat) return DecimalText(N);
  return String(size_t((N - 1) / count + 1), Letters[size_t((N - 1) % count)]);
}

}  // namespace

String HtPageNumberText(const THtDocument* Document, int32_t N, std::u16string_view Style) {
  if (Style.empty() && Document && Document->CurrentSection) Style = Document->CurrentSection->FPageNumberStyle;
  if (SameText(Style, u"arabic-abjad")) return RepeatedLetter(N, kAbjadLetters);
  if (SameText(Style, u"arabic-alpha")) return RepeatedLetter(N, kArabicAlphabet);
  if (SameText(Style, u"arabic-indic")) {
    String digits = DecimalText(N);
    for (char16_t& c : digits)
      if (c >= u'0' && c <= u'9') c = char16_t(0x0660 + (c - u'0'));
    return digits;
  }
  return Style.empty() ? DecimalText(N) : TStyledHTMLNode::CounterText(CounterStyle(Style), N);
}

int32_t HtCurrentPageNumber(const THtDocument* Document) {
  if (!Document) return 1;
  const TPageBreakElement* section = Document->CurrentSection;
  const int64_t shift = section && section->FHasPageNumber ? section->FPageNumberShift : 0;
  return int32_t(std::clamp<int64_t>(Document->Page + shift + 1, INT32_MIN, INT32_MAX));
}

bool HtFindCounter(TElement* From, std::u16string_view Name, int32_t& Value) {
  for (THtNode* n = From; n; n = n->Parent())
    if (CounterHereOrBefore(n, Name, Value)) return true;
  return false;
}

String HtNestedCounters(TElement* From, std::u16string_view Name, std::u16string_view Separator,
                        TListStyleType Style) {
  // Each level contributes the counter of the node or of its nearest preceding sibling.
  std::vector<int32_t> values;
  for (THtNode* n = From; n; n = n->Parent())
    if (int32_t v = 0; CounterHereOrBefore(n, Name, v)) values.push_back(v);
  // A counter no node holds is started at 0 on the element that reads it (CSS Lists 3,
  // 4.4), whose later siblings and descendants then count on from it.
  if (values.empty() && From) {
    From->SetCounter(Name, 0);
    values.push_back(0);
  }
  String text;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (it != values.rbegin()) text += Separator;
    text += TStyledHTMLNode::CounterText(Style, *it);
  }
  return text;
}

namespace {

void AppendContentText(String& Text, std::u16string_view Piece) {
  const size_t at = Text.size();
  Text += Piece;
  for (size_t i = at; i < Text.size(); ++i)
    if (Text[i] == HtContentImageMark) Text[i] = u'\uFFFD';
}

}  // namespace

String HtGeneratedContent(TElement* Box, TElement* Owner, const TCSSTokens& Tokens, TGeneratedContentKind Kind) {
  String text;
  THtQuoteTemplate quotes;
  int32_t start = 1;
  bool hasQuotes = false;
  for (size_t i = 0; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    THtQuoteKind kind;
    if (t.CType == ctIdent && SameText(t.Name, u"none")) {
      text.clear();
      quotes.clear();
      start = 1;
    } else if (t.CType == ctIdent && HtQuoteKeyword(t.Name, kind)) {
      HtQuoteAddQuote(quotes, text, start, kind);
      hasQuotes = true;
    } else if (t.CType == ctIdent || t.CType == ctString) {
      AppendContentText(text, t.Name);
    } else if (t.CType == ctURI && Kind == TGeneratedContentKind::Box && !t.Name.empty()) {
      text += HtContentImageMark;
      AppendContentText(text, t.Name);
      text += HtContentImageMark;
    } else if (t.CType == ctFunction) {
      const auto is = [&](std::u16string_view Name) { return SameText(t.Name, Name); };
      const auto args = FunctionArguments(Tokens, i);
      const String first = ArgumentText(args[0]);
      if (is(u"attr")) {
        AppendContentText(text, Owner->GetAttribute(first));
      } else if (is(u"counter") && first == u"page") {
        // The style counter(page) names, else the one its element asks for (a field's
        // own number format), else the section's.
        String style = args.size() > 1 ? ArgumentText(args[1]) : String();
        if (style.empty()) style = Owner->GetAttribute(u"data-page-style");
        text += HtPageNumberText(Owner->Document, HtCurrentPageNumber(Owner->Document), style);
        // Bands are styled again on each page; body content is laid out once before
        // paging starts, so its box is made again for each page.
        if (Kind == TGeneratedContentKind::Box && Box->Document && !IsInRunningElement(Owner))
          Box->Document->AddPageNumberBox(Box);
      } else if (is(u"counter") && first == u"pagecount") {
        text += HtPageCountMarker;
      } else if (is(u"counter")) {
        const TListStyleType style = CounterStyle(args.size() > 1 ? ArgumentText(args[1]) : String());
        int32_t value = 0;
        if (first == u"list-item") {
          value = ListItemNumber(Owner);
        } else if (!HtFindCounter(Owner, first, value)) {
          // Out of scope: the element starts the counter at 0 (CSS Lists 3, 4.4).
          Owner->SetCounter(first, 0);
          value = 0;
        }
        // CSS Lists 3, 4.3: in the style none the counter reads as nothing.
        if (style != lstNone) text += TStyledHTMLNode::CounterText(style, value);
      } else if (is(u"counters")) {
        const TListStyleType style = CounterStyle(args.size() > 2 ? ArgumentText(args[2]) : String());
        const String nested = HtNestedCounters(Owner, first, args.size() > 1 ? ArgumentText(args[1]) : String(), style);
        if (style != lstNone) text += nested;
      }
    }
  }
  if (!hasQuotes) {
    if (Kind == TGeneratedContentKind::Box && Box->HasElementRareData()) Box->EnsureElementRareData().QuoteData.reset();
    return text;
  }
  HtQuoteAddTail(quotes, text, start);
  THtQuoteData temporary;
  THtQuoteData* data = &temporary;
  if (Kind == TGeneratedContentKind::Box) {
    std::unique_ptr<THtQuoteData>& boxQuotes = Box->EnsureElementRareData().QuoteData;
    if (!boxQuotes) boxQuotes = std::make_unique<THtQuoteData>();
    if (Box->Document) Box->Document->FUsesQuotes = true;
    data = boxQuotes.get();
  }
  data->Pieces = std::move(quotes);
  data->Pairs = QuotePairsFor(Box, Owner);
  int32_t depth = data->Depth;
  data->Applied = data->Render(depth);
  return data->Applied;
}

// --- the text-level form

String TElement::EvaluateContent(const String& S) {
  if (S == u"none") return S;
  TElement* owner = GetParent();
  String text = S;
  if (HtStartsWith(text, u"attr(")) {
    const size_t close = text.find(u')');
    const String name = text.substr(5, close == String::npos ? String::npos : close - 5);
    text = owner ? owner->GetAttribute(name) : String();
  }
  text = HtReplaceStr(text, u"counter(page)", HtPageNumberText(Document, HtCurrentPageNumber(Document)));
  text = HtReplaceStr(text, u"counter(pagecount)", HtPageCountMarker);
  const auto splitCall = [&](size_t Prefix, String& Name, String& Second) {
    const size_t close = text.find(u')');
    const String inner = text.substr(Prefix, close == String::npos ? String::npos : close - Prefix);
    text = close == String::npos ? String() : text.substr(close + 1);
    const size_t comma = inner.find(u',');
    Name = inner.substr(0, comma);
    Second = comma == String::npos ? String() : inner.substr(comma + 1);
  };
  String name, second;
  if (HtStartsWith(text, u"counter(")) {
    splitCall(8, name, second);
    const TListStyleType style = CounterStyle(HtTrim(second));
    name = HtTrim(name);
    for (TElement* e = this; e; e = e->GetParent()) {
      int32_t value = 0;
      if (OwnCounter(e, name, value)) {
        text = TStyledHTMLNode::CounterText(style, value) + text;
        break;
      }
    }
  } else if (HtStartsWith(text, u"counters(")) {
    splitCall(9, name, second);
    for (TElement* e = this; e; e = e->GetParent()) {
      int32_t value = 0;
      if (OwnCounter(e, name, value)) text = DecimalText(value) + second + text;
    }
  }
  return text;
}

}  // namespace vyk
