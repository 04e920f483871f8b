#include "vyk/htmlcss/HtQuoteData.h"

#include <algorithm>
#include <atomic>

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

namespace {

std::atomic<int32_t> LiveQuoteData{0};

const THtQuoteLang* FindLang(std::u16string_view Tag) {
  for (const THtQuoteLang& row : HtQuoteLangs)
    if (row.Tag == Tag) return &row;
  return nullptr;
}

void AddText(THtQuoteTemplate& Template, std::u16string_view Text, int32_t Start) {
  const size_t from = Start < 1 ? 0 : static_cast<size_t>(Start - 1);
  if (from >= Text.size()) return;
  THtQuotePiece piece;
  piece.Text = String(Text.substr(from));
  Template.push_back(std::move(piece));
}

}  // namespace

THtQuoteData::THtQuoteData() { LiveQuoteData.fetch_add(1); }

THtQuoteData::~THtQuoteData() { LiveQuoteData.fetch_sub(1); }

int32_t THtQuoteData::Live() { return LiveQuoteData.load(); }

String THtQuoteData::Render(int32_t& ADepth) const {
  String text;
  for (const THtQuotePiece& piece : Pieces) text += piece.IsQuote ? QuoteText(piece.Kind, Pairs, ADepth) : piece.Text;
  return text;
}

String QuoteText(THtQuoteKind Kind, const THtQuotePairs& Pairs, int32_t& Depth) {
  const int32_t pairs = static_cast<int32_t>(Pairs.size() / 2);
  String text;
  switch (Kind) {
    case qkOpen:
      if (pairs >= 1) text = Pairs[static_cast<size_t>(2 * std::min(Depth, pairs - 1))];
      ++Depth;
      break;
    case qkClose:
      if (Depth > 0) {
        if (pairs >= 1) text = Pairs[static_cast<size_t>(2 * std::min(Depth - 1, pairs - 1) + 1)];
        --Depth;
      }
      break;
    case qkNoOpen:
      ++Depth;
      break;
    case qkNoClose:
      if (Depth > 0) --Depth;
      break;
  }
  return text;
}

bool HtQuoteKeyword(std::u16string_view S, THtQuoteKind& Kind) {
  if (S.size() < 10 || S.size() > 14) return false;
  static constexpr std::pair<std::u16string_view, THtQuoteKind> kKeywords[] = {
      {u"open-quote", qkOpen}, {u"close-quote", qkClose}, {u"no-open-quote", qkNoOpen}, {u"no-close-quote", qkNoClose}};
  for (const auto& [keyword, kind] : kKeywords)
    if (CSSKeywordIs(S, keyword)) {
      Kind = kind;
      return true;
    }
  return false;
}

THtQuotePairs HtQuotePairsForLang(std::u16string_view Lang) {
  String tag(Lang);
  for (char16_t& c : tag) c = c == u'_' ? u'-' : CSSLower(c);
  while (!tag.empty()) {
    if (const THtQuoteLang* row = FindLang(tag))
      return {String(1, row->Open0), String(1, row->Close0), String(1, row->Open1), String(1, row->Close1)};
    const size_t dash = tag.rfind(u'-');
    if (dash == String::npos) break;
    tag.resize(dash);
  }
  return {u"\u201C", u"\u201D", u"\u2018", u"\u2019"};
}

void HtQuoteAddQuote(THtQuoteTemplate& Template, std::u16string_view Text, int32_t& Start, THtQuoteKind Kind) {
  AddText(Template, Text, Start);
  THtQuotePiece quote;
  quote.IsQuote = true;
  quote.Kind = Kind;
  Template.push_back(std::move(quote));
  Start = static_cast<int32_t>(Text.size()) + 1;
}

void HtQuoteAddTail(THtQuoteTemplate& Template, std::u16string_view Text, int32_t Start) {
  AddText(Template, Text, Start);
}

int32_t ParseQuotesValue(const TCSSTokens& Tokens, THtQuotePairs& Pairs) {
  Pairs.clear();
  if (Tokens.empty()) return 0;
  if (Tokens[0].CType == ctIdent) {
    if (Tokens.size() > 1) return 0;
    const std::u16string_view word = Tokens[0].Name;
    if (CSSKeywordIs(word, u"none")) return 2;
    if (CSSKeywordIs(word, u"auto") || CSSKeywordIs(word, u"initial")) return 3;
    if (CSSKeywordIs(word, u"inherit")) return 1;
    return 0;
  }
  if (Tokens.size() % 2 != 0) return 0;
  for (const TCSSToken& t : Tokens)
    if (t.CType != ctString) return 0;
  for (const TCSSToken& t : Tokens) Pairs.push_back(t.Name);
  return 4;
}

bool IsValidQuotesValue(const TCSSTokens& Tokens) {
  THtQuotePairs pairs;
  return ParseQuotesValue(Tokens, pairs) != 0;
}

}  // namespace vyk
