// TCSSParser::ReadSelector: the tokens of one selector of a rule prelude into a chain of
// compound selectors, with attribute selectors, pseudo-classes and :not() lists.
#include <memory>
#include <span>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

using TTokenSpan = std::span<const TCSSToken>;

bool IsDelim(const TCSSToken& T, char16_t C) { return T.CType == ctDelimiter && T.Name.size() == 1 && T.Name[0] == C; }

bool IsCombinator(const TCSSToken& T) { return IsDelim(T, u'+') || IsDelim(T, u'>') || IsDelim(T, u'~'); }

uint8_t CombinatorOf(const TCSSToken& T) {
  if (IsDelim(T, u'+')) return CSSNextSibling;
  if (IsDelim(T, u'>')) return CSSChild;
  if (IsDelim(T, u'~')) return CSSSubsequentSibling;
  return CSSDescendant;
}

void SkipSpace(TTokenSpan Tokens, size_t& I) {
  while (I < Tokens.size() && Tokens[I].CType == ctSpace) ++I;
}

String LowerAscii(std::u16string_view S) {
  String out(S);
  for (char16_t& c : out) c = CSSLower(c);
  return out;
}

// Index of the ")" that balances the "(" at Open, or the end of the tokens.
size_t BalancingParen(TTokenSpan Tokens, size_t Open) {
  int32_t depth = 0;
  for (size_t k = Open; k < Tokens.size(); ++k) {
    if (Tokens[k].CType == ctOpenPar) {
      ++depth;
    } else if (Tokens[k].CType == ctClosePar && --depth == 0) {
      return k;
    }
  }
  return Tokens.size();
}

// The text of tokens: white space as one space, everything else as its text.
String TokensText(TTokenSpan Tokens) {
  String out;
  for (const TCSSToken& t : Tokens) out += t.CType == ctSpace ? u" "sv : t.Name.view();
  return out;
}

// A type or id as the tokenizer gave it, U+0000 replaced as CSS Syntax's input
// preprocessing does (a string, or an unquoted url() after "#" or "@", can carry it).
String NameOf(const TCSSToken& T) {
  String name = T.Name;
  for (char16_t& c : name)
    if (c == 0) c = 0xFFFD;
  return name;
}

// NameOf in lower case, in one string.
String LowerAsciiNameOf(const TCSSToken& T) {
  String name = T.Name;
  for (char16_t& c : name) c = c == 0 ? char16_t(0xFFFD) : CSSLower(c);
  return name;
}

bool IsAttrNameDelimiter(const TCSSToken& T) {
  return T.CType == ctDelimiter && T.Name.size() == 1 && T.Name[0] >= 0x80 && T.Name[0] <= 0xFF;
}

// Identifiers and single delimiter characters from U+0080 to U+00FF, alternating.
String ReadAttrName(TTokenSpan Tokens, size_t& K) {
  String name;
  bool lastIdent = false;
  while (K < Tokens.size()) {
    const TCSSToken& t = Tokens[K];
    if (t.CType == ctIdent) {
      if (lastIdent) break;
      lastIdent = true;
    } else if (IsAttrNameDelimiter(t)) {
      lastIdent = false;
    } else {
      break;
    }
    name += t.Name;
    ++K;
  }
  return name;
}

bool HoldsMarkCharacter(std::u16string_view S) {
  for (char16_t c : S)
    if (c >= CSSAttrSeparator && c <= CSSAttrInvalid) return true;
  return false;
}

// One attribute selector from the token after "[" (at I) up to the first "]"; I moves
// past that "]". Valid: its normalised text is appended to Out.
bool ReadAttributeSelector(TTokenSpan Tokens, size_t& I, bool UserAgent, String& Out) {
  size_t end = I;
  while (end < Tokens.size() && Tokens[end].CType != ctCloseBr) ++end;
  const TTokenSpan inner = Tokens.subspan(I, end - I);
  I = end < Tokens.size() ? end + 1 : end;

  size_t k = 0;
  SkipSpace(inner, k);
  if (k + 1 < inner.size() && IsDelim(inner[k], u'*') && IsDelim(inner[k + 1], u'|')) {
    k += 2;
  } else if (k + 1 < inner.size() && IsDelim(inner[k], u'|') && inner[k + 1].CType == ctIdent) {
    ++k;
  }
  const String name = ReadAttrName(inner, k);
  if (name.empty()) return false;
  SkipSpace(inner, k);
  String text = name;
  if (k < inner.size()) {
    const TCSSToken& op = inner[k];
    if (IsDelim(op, u'=')) {
      ++k;
    } else if (op.CType == ctDelimiter && op.Name.size() == 1 && String(u"~|^$*"sv).find(op.Name[0]) != String::npos &&
               k + 1 < inner.size() && IsDelim(inner[k + 1], u'=')) {
      text += op.Name[0];
      k += 2;
    } else {
      return false;
    }
    text += u'=';
    SkipSpace(inner, k);
    String value;
    if (k < inner.size() && inner[k].CType == ctString) {
      value = inner[k++].Name;
    } else if (k < inner.size() && UserAgent && inner[k].CType == ctNumber) {
      value = inner[k++].Name;
    } else {
      value = ReadAttrName(inner, k);
      if (value.empty()) return false;
    }
    if (HoldsMarkCharacter(value)) return false;
    text += value;
    SkipSpace(inner, k);
    if (k < inner.size()) {
      const TCSSToken& flag = inner[k];
      if (flag.CType != ctIdent || flag.Name.size() != 1) return false;
      const char16_t letter = CSSLower(flag.Name[0]);
      if (letter == u'i' || (letter == u's' && UserAgent)) {
        text += CSSAttrFlagMark;
        text += letter;
      } else {
        return false;
      }
      ++k;
      SkipSpace(inner, k);
      if (k < inner.size()) return false;
    }
  }
  if (name.find(u'=') != String::npos || String(u"~|^$*!"sv).find(name.back()) != String::npos ||
      HoldsMarkCharacter(name))
    return false;
  Out += text;
  return true;
}

// Reads the pseudo-class whose name token is at I (after its colons): a name alone, or a
// function with its argument up to the balancing ")".
void ReadPseudo(TCSSSelector* C, TTokenSpan Tokens, size_t& I) {
  const TCSSToken& name = Tokens[I];
  ++I;
  if (I < Tokens.size() && Tokens[I].CType == ctOpenPar) {
    const size_t close = BalancingParen(Tokens, I);
    const TTokenSpan arg = Tokens.subspan(I + 1, (close < Tokens.size() ? close : Tokens.size()) - I - 1);
    C->AddPseudo(name.Name, TokensText(arg), !arg.empty());
    I = close < Tokens.size() ? close + 1 : close;
  } else {
    C->AddPseudo(name.Name);
  }
}

bool IsNotFunction(TTokenSpan Tokens, size_t I) {
  return I + 1 < Tokens.size() && (Tokens[I].CType == ctFunction || Tokens[I].CType == ctIdent) &&
         CSSKeywordIs(Tokens[I].Name, u"not"sv) && Tokens[I + 1].CType == ctOpenPar;
}

// One piece of a :not() list as a chain; nil when it is invalid.
std::unique_ptr<TCSSSelector> ReadNegationPiece(TTokenSpan Tokens, bool UserAgent) {
  size_t first = 0, last = Tokens.size();
  while (first < last && Tokens[first].CType == ctSpace) ++first;
  while (last > first && Tokens[last - 1].CType == ctSpace) --last;
  const TTokenSpan piece = Tokens.subspan(first, last - first);
  if (piece.empty() || IsCombinator(piece.front()) || IsCombinator(piece.back())) return nullptr;
  std::unique_ptr<TCSSSelector> chain;
  uint8_t combinator = CSSDescendant;
  int32_t compounds = 0;
  size_t i = 0;
  while (i < piece.size()) {
    if (++compounds > CSSMaxSelectorCompounds) return nullptr;
    chain = std::make_unique<TCSSSelector>(chain.release());
    TCSSSelector* c = chain.get();
    c->Combinator = combinator;
    const size_t start = i;
    if (piece[i].CType == ctIdent || IsDelim(piece[i], u'*')) {
      c->SetText(c->Tag, LowerAscii(piece[i].Name));
      c->IsUniversal = c->Tag == u"*"sv;
      ++i;
    }
    while (i < piece.size() && piece[i].CType != ctSpace && !IsCombinator(piece[i])) {
      const TCSSToken& t = piece[i];
      if (t.CType == ctColon) {
        ++i;
        if (i < piece.size() && piece[i].CType == ctColon) ++i;
        if (i >= piece.size() || (piece[i].CType != ctIdent && piece[i].CType != ctFunction)) return nullptr;
        ReadPseudo(c, piece, i);
      } else if (t.CType == ctHash) {
        c->SetText(c->Id, NameOf(t));
        ++i;
      } else if (IsDelim(t, u'.') && i + 1 < piece.size() && piece[i + 1].CType == ctIdent) {
        c->AddClass(piece[i + 1].Name);
        i += 2;
      } else if (t.CType == ctOpenBr) {
        ++i;
        String attr;
        if (!ReadAttributeSelector(piece, i, UserAgent, attr)) return nullptr;
        c->AppendAttr(attr);
      } else {
        return nullptr;
      }
    }
    if (i == start) return nullptr;
    // Between compounds: white space, a combinator, or both.
    combinator = CSSDescendant;
    SkipSpace(piece, i);
    if (i < piece.size() && IsCombinator(piece[i])) {
      combinator = CombinatorOf(piece[i]);
      ++i;
      SkipSpace(piece, i);
    }
  }
  for (TCSSSelector* c = chain.get(); c; c = c->Next.get()) c->ParseConditions();
  return chain;
}

// The :not() list between the parentheses: one negation per comma-separated piece; an
// invalid or empty piece becomes an empty compound, which matches every node.
void ReadNegations(TCSSSelector* C, TTokenSpan Inner, bool UserAgent) {
  int32_t depth = 0;
  size_t from = 0;
  for (size_t k = 0; k <= Inner.size(); ++k) {
    if (k < Inner.size()) {
      const TCSSTokenType kind = Inner[k].CType;
      if (kind == ctOpenPar || kind == ctOpenBr) {
        ++depth;
        continue;
      }
      if ((kind == ctClosePar || kind == ctCloseBr) && depth > 0) {
        --depth;
        continue;
      }
      if (kind != ctComma || depth > 0) continue;
    }
    std::unique_ptr<TCSSSelector> piece = ReadNegationPiece(Inner.subspan(from, k - from), UserAgent);
    C->Negations.push_back(piece ? std::move(piece) : std::make_unique<TCSSSelector>());
    from = k + 1;
  }
}

// Tokens of a function or parenthesis in a compound go into the attribute text as they
// are, up to and including the balancing ")": a condition no attribute name meets.
// Deliberately a condition of its own, without "=", U+0000 or mark characters and closed
// by ")", so that it cannot merge with a neighbour or read as a comparison, and the text
// form writes it as an attribute name that reads back.
void AppendRawTokens(TCSSSelector* C, TTokenSpan Tokens, size_t& I) {
  size_t open = I;
  if (Tokens[I].CType == ctFunction && I + 1 < Tokens.size() && Tokens[I + 1].CType == ctOpenPar) open = I + 1;
  const size_t close = BalancingParen(Tokens, open);
  const size_t end = close < Tokens.size() ? close + 1 : close;
  String text = TokensText(Tokens.subspan(I, end - I));
  for (char16_t& ch : text)
    if (ch <= CSSAttrInvalid || ch == u'=') ch = 0xFFFD;
  if (text.empty() || text.back() != u')') text += u')';
  C->AppendAttr(text);
  I = end;
}

}  // namespace

bool TCSSParser::ReadSelector() {
  if (!Tokenizer || Tokenizer->Eof) return false;
  TCSSTokenizer& tz = *Tokenizer;

  // 1. The tokens up to "{", or "," outside parentheses and brackets.
  Tokens.clear();
  Tokens.push_back(tz.Token);
  int32_t depth = tz.Token.CType == ctOpenBr ? 1 : 0;
  for (;;) {
    const bool more = tz.Next();
    if (tz.Eof) break;
    const TCSSToken& t = tz.Token;
    bool ended = false;
    switch (t.CType) {
      case ctBlockStart:
        ended = true;
        break;
      case ctComma:
        if (depth == 0) ended = true;
        else Tokens.push_back(t);
        break;
      case ctOpenPar:
      case ctOpenBr:
        ++depth;
        Tokens.push_back(t);
        break;
      case ctClosePar:
      case ctCloseBr:
        if (depth > 0) --depth;
        Tokens.push_back(t);
        break;
      case ctUnknown:
      case ctComment:
      case ctSlash:
        break;
      case ctBlockEnd:
      case ctURI:
      case ctCDO:
      case ctCDC:
      case ctSemicolon:
        SkipBlock();
        Tokens.clear();
        return false;
      default:
        Tokens.push_back(t);
        break;
    }
    if (ended || !more) break;
  }

  // 2. Inside @scope the scope stands in for "&" and :scope, or goes before the selector.
  SubstCount = 0;
  ScopeSubstCount = 0;
  SubstituteScope();
  if (!Section) return false;

  std::unique_ptr<TCSSSelector> sel = BuildSelector();
  if (!sel) return false;
  // 7. The nesting correction.
  if (SubstCount > 0) {
    sel->WeightCorrection = 16 * ScopeSubstCount - SubstCount * ScopeWeight;
    sel->Nested = true;
  }
  Section->AddSelector(sel.release());
  return true;
}

std::unique_ptr<TCSSSelector> TCSSParser::BuildSelector() {
  // 3. Trailing white space.
  while (!Tokens.empty() && Tokens.back().CType == ctSpace) Tokens.pop_back();
  if (Tokens.empty()) return nullptr;

  // 4 to 6. The compounds, from left to right.
  const TTokenSpan tokens(Tokens);
  std::unique_ptr<TCSSSelector> sel;
  int32_t compounds = 0;
  size_t i = 0;
  while (i < tokens.size()) {
    if (++compounds > CSSMaxSelectorCompounds) return nullptr;
    sel.reset(TCSSSelector::Make(sel.release(), Store));
    TCSSSelector* c = sel.get();
    SkipSpace(tokens, i);
    while (i < tokens.size() && tokens[i].CType == ctDelimiter && !IsDelim(tokens[i], u'*') &&
           !IsDelim(tokens[i], u'.')) {
      if (IsCombinator(tokens[i])) c->Combinator = CombinatorOf(tokens[i]);
      ++i;
    }
    SkipSpace(tokens, i);
    if (i < tokens.size()) {
      switch (tokens[i].CType) {
        case ctIdent:
        case ctAtKeyword:
        case ctString:
        case ctNumber:
        case ctPercentage:
        case ctDimension:
          c->SetText(c->Tag, LowerAsciiNameOf(tokens[i++]));
          break;
        case ctDelimiter:
          if (IsDelim(tokens[i], u'*')) c->SetText(c->Tag, tokens[i++].Name);
          break;
        default:
          break;
      }
    }
    c->IsUniversal = c->Tag == u"*"sv;
    bool ended = false;
    while (!ended && i < tokens.size()) {
      const TCSSToken& t = tokens[i];
      if (t.CType == ctSpace || IsCombinator(t)) break;
      switch (t.CType) {
        case ctColon:
          ++i;
          if (i < tokens.size() && tokens[i].CType == ctColon) ++i;
          if (i >= tokens.size() || (tokens[i].CType != ctIdent && tokens[i].CType != ctFunction)) break;
          if (IsNotFunction(tokens, i)) {
            const size_t close = BalancingParen(tokens, i + 1);
            ReadNegations(c, tokens.subspan(i + 2, close - (i + 2)), UserAgent);
            i = close < tokens.size() ? close + 1 : close;
          } else {
            ReadPseudo(c, tokens, i);
          }
          break;
        case ctHash:
          c->SetText(c->Id, NameOf(t));
          ++i;
          break;
        case ctDelimiter:
          if (IsDelim(t, u'.') && i + 1 < tokens.size() && tokens[i + 1].CType == ctIdent) {
            c->AddClass(tokens[i + 1].Name);
            i += 2;
          } else {
            ++i;
          }
          break;
        case ctFunction:
        case ctOpenPar:
          AppendRawTokens(c, tokens, i);
          break;
        case ctOpenBr: {
          ++i;
          String attr;
          if (ReadAttributeSelector(tokens, i, UserAgent, attr)) {
            c->AppendAttr(attr);
          } else {
            c->AppendAttr(std::u16string_view(&CSSAttrInvalid, 1));
            InvalidSelector = true;
          }
          break;
        }
        case ctBlockStart:
        case ctBlockEnd:
        case ctURI:
        case ctCDO:
        case ctCDC:
        case ctSemicolon:
        case ctClosePar:
        case ctCloseBr:
        case ctSlash:
          ++i;
          ended = true;
          break;
        default:
          ++i;
          break;
      }
    }
  }

  // 7. Positions and the tests.
  sel->StartPos = Tokens.front().StartPos;
  sel->EndPos = Tokens.back().EndPos;
  sel->ChooseMatcher();
  return sel;
}

void TCSSParser::SubstituteScope() {
  if (ParentTokens.empty() || Tokens.empty() || Tokens.front().CType == ctAtKeyword || !KeyframesName.empty())
    return;
  const int32_t start = Tokens.front().StartPos, end = Tokens.front().EndPos;
  TCSSTokens parent = ParentTokens;
  for (TCSSToken& t : parent) {
    t.StartPos = start;
    t.EndPos = end;
  }
  auto isScope = [&](size_t I) {
    return Tokens[I].CType == ctColon && I + 1 < Tokens.size() && Tokens[I + 1].CType == ctIdent &&
           LowerAscii(Tokens[I + 1].Name) == u"scope"sv;
  };
  bool marked = false;
  for (size_t i = 0; i < Tokens.size() && !marked; ++i) marked = IsDelim(Tokens[i], u'&') || isScope(i);
  TCSSTokens out;
  if (!marked) {
    out = parent;
    TCSSToken space;
    space.CType = ctSpace;
    space.Name = u" "sv;
    space.StartPos = start;
    space.EndPos = start;
    out.push_back(space);
    out.insert(out.end(), Tokens.begin(), Tokens.end());
    SubstCount = 1;
  } else {
    for (size_t i = 0; i < Tokens.size(); ++i) {
      if (out.size() > CSSMaxSelectorTokens) {
        Tokens.clear();
        SubstCount = ScopeSubstCount = 0;
        return;
      }
      if (IsDelim(Tokens[i], u'&')) {
        out.insert(out.end(), parent.begin(), parent.end());
        ++SubstCount;
      } else if (isScope(i)) {
        out.insert(out.end(), parent.begin(), parent.end());
        ++SubstCount;
        ++ScopeSubstCount;
        ++i;
      } else {
        out.push_back(Tokens[i]);
      }
    }
  }
  Tokens = std::move(out);
}

}  // namespace vyk
