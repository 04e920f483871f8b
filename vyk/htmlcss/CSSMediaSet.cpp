#include "vyk/htmlcss/CSSMediaSet.h"

#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htmlcss/CSSSerialize.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {

namespace {

TCSSMediaSet* DefaultMediaSet = nullptr;

bool WithinLimits(int64_t W, int64_t D, int64_t MinW, int64_t MaxW, int64_t MinD, int64_t MaxD) {
  return (MinW == -1 || W >= MinW) && (MaxW == -1 || W <= MaxW) && (MinD == -1 || D >= MinD) &&
         (MaxD == -1 || D <= MaxD);
}

}  // namespace

TCSSMediaSet::TCSSMediaSet() = default;

TCSSMediaSet::TCSSMediaSet(TCSSArena* Arena) : Tokens(TCSSArenaAllocator<TCSSToken>(Arena)) {}

TCSSMediaSet::~TCSSMediaSet() = default;

bool TCSSMediaSet::AppendPreludeToken(TCSSTokenizer& Tokenizer) {
  if (!Tokenizer.Next()) return false;
  const TCSSTokenType kind = Tokenizer.Token.CType;
  if (kind != ctBlockStart && kind != ctSemicolon) Tokens.push_back(Tokenizer.Token);
  return true;
}

String TCSSMediaSet::PreludeText() const {
  // The white space after the keyword is written once, and names and strings are
  // written to read back, so that text written and read again gives the same text.
  String text = u"@media ";
  size_t i = 0;
  while (i < Tokens.size() && Tokens[i].CType == ctSpace) ++i;
  for (; i < Tokens.size(); ++i) {
    const TCSSToken& t = Tokens[i];
    switch (t.CType) {
      case ctIdent:
      case ctFunction:
        CSSAppendName(text, t.Name);
        break;
      case ctAtKeyword:
        text += u'@';
        CSSAppendName(text, std::u16string_view(t.Name).substr(1), TCSSNameStart::AfterMark);
        break;
      case ctHash:
        text += u'#';
        CSSAppendName(text, t.Name, TCSSNameStart::AfterMark);
        break;
      case ctString:
        CSSAppendQuoted(text, t.Name);
        break;
      case ctURI:
        CSSAppendURL(text, t.Name);
        break;
      case ctOpenPar:
        // A name right before "(" would read back as a function name.
        if (i > 0 && (Tokens[i - 1].CType == ctIdent || Tokens[i - 1].CType == ctAtKeyword ||
                      Tokens[i - 1].CType == ctHash))
          text += u' ';
        text += t.Name;
        break;
      case ctDelimiter:
        text += t.Name;
        // A backslash stays a delimiter only before a line break.
        if (t.Name == u"\\" && (i + 1 == Tokens.size() || Tokens[i + 1].CType != ctSpace)) text += u'\n';
        break;
      default:
        text += t.Name;
        break;
    }
  }
  return text;
}

bool TCSSMediaSet::Matches(TCSSMedia M, int32_t W, int32_t DW, int32_t H, int32_t DH) const {
  if (Query) {
    THtMediaEnv env;
    env.Medium = M == cmPrint ? hmmPrint : hmmScreen;
    env.W = W;
    env.H = H;
    env.DW = DW;
    env.DH = DH;
    return Query->Matches(env);
  }
  const int64_t d = DW != 0 ? DW : W;
  if (!Clauses.empty()) {
    for (const TCSSMediaClause& c : Clauses) {
      const bool medium = c.Media == 0 || (c.Media & CSSMediaBit(cmAll)) || (c.Media & CSSMediaBit(M));
      const bool test = medium && WithinLimits(W, d, c.MinWidth, c.MaxWidth, c.MinDeviceWidth, c.MaxDeviceWidth);
      if (test != c.Negated) return true;
    }
    return false;
  }
  if (Media != CSSMediaBit(cmAll) && !(Media & CSSMediaBit(M))) return false;
  if (SizeDependent) {
    if (W < MinWidth || (MaxWidth != 0 && MaxWidth < W)) return false;
    if (d < MinDeviceWidth || (MaxDeviceWidth != 0 && MaxDeviceWidth < d)) return false;
  }
  return true;
}

bool TCSSMediaSet::ChainMatches(TCSSMedia M, int32_t W, int32_t DW, int32_t H, int32_t DH) const {
  for (const TCSSMediaSet* set = this; set; set = set->Parent)
    if (!set->Matches(M, W, DW, H, DH)) return false;
  return true;
}

TCSSMediaSet* CSSDefaultMediaSet() { return DefaultMediaSet; }

void CreateCSSDefaultMediaSet() {
  if (!DefaultMediaSet) DefaultMediaSet = new TCSSMediaSet();
}

void FreeCSSDefaultMediaSet() {
  delete DefaultMediaSet;
  DefaultMediaSet = nullptr;
}

}  // namespace vyk
