#include "vyk/htmlcss/CSSSelector.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <vector>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSerialize.h"
#include "vyk/htmlcss/CSSTokenizer.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The attributes whose values HTML compares without regard to case (HTML Standard,
// "case-sensitivity of selectors"), sorted.
constexpr std::array<std::u16string_view, 46> kHtmlCaseInsensitiveAttrs = {
    u"accept",   u"accept-charset", u"align",    u"alink",     u"axis",      u"bgcolor",  u"charset",
    u"checked",  u"clear",          u"codetype", u"color",     u"compact",   u"declare",  u"defer",
    u"dir",      u"direction",      u"disabled", u"enctype",   u"face",      u"frame",    u"hreflang",
    u"http-equiv", u"lang",         u"language", u"link",      u"media",     u"method",   u"multiple",
    u"nohref",   u"noresize",       u"noshade",  u"nowrap",    u"readonly",  u"rel",      u"rev",
    u"rules",    u"scope",          u"scrolling", u"selected", u"shape",     u"target",   u"text",
    u"type",     u"valign",         u"valuetype", u"vlink"};

bool IsCSSWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

std::u16string_view TrimBlanks(std::u16string_view S) {
  while (!S.empty() && S.front() <= u' ') S.remove_prefix(1);
  while (!S.empty() && S.back() <= u' ') S.remove_suffix(1);
  return S;
}

// Digits of an An+B part, saturating at the largest 32-bit value as CSS Syntax clamps.
bool ReadDigits(std::u16string_view S, size_t& i, int64_t& Value) {
  const size_t start = i;
  Value = 0;
  while (i < S.size() && CSSIsDigit(S[i])) {
    Value = std::min<int64_t>(Value * 10 + (S[i] - u'0'), std::numeric_limits<int32_t>::max());
    ++i;
  }
  return i > start;
}

void AppendInt(String& Out, int64_t V) {
  const std::string digits = std::to_string(V);
  Out.append(digits.begin(), digits.end());
}

// The An+B text that reads back to A and B.
void AppendAnPlusB(String& Out, int32_t A, int32_t B) {
  if (A == 0) {
    AppendInt(Out, B);
    return;
  }
  if (A == -1)
    Out += u"-";
  else if (A != 1)
    AppendInt(Out, A);
  Out += u'n';
  if (B > 0) {
    Out += u'+';
    AppendInt(Out, B);
  } else if (B < 0) {
    AppendInt(Out, B);
  }
}

// Written, followed by a class when BeforeClass, reads back as the identifier Name.
bool ReadsBackAsName(const String& Written, const String& Name, bool BeforeClass) {
  const String probe = BeforeClass ? Written + u".x" : Written;
  TCSSTokenizer tokenizer(probe, true);
  tokenizer.Next();
  const TCSSToken& t = tokenizer.Token;
  return !tokenizer.Eof && t.CType == ctIdent && t.StartPos == 1 &&
         t.EndPos == static_cast<int32_t>(Written.size()) && t.Name == Name;
}

// The tag as written when it reads back as itself (a name, an at-keyword, a number or a
// percentage; inside :not() only a name), else escaped as a name. It is read together
// with what follows it: a number or a lone "-" would take a class's "." into itself.
void AppendTag(String& Out, const String& Tag, bool BeforeClass, bool InNegation) {
  if (Tag == u"*") {
    Out += Tag;
    return;
  }
  const String probe = BeforeClass ? Tag + u".x" : Tag;
  TCSSTokenizer tokenizer(probe, true);
  tokenizer.Next();
  const TCSSToken& t = tokenizer.Token;
  const bool whole = !tokenizer.Eof && t.StartPos == 1 && t.EndPos == static_cast<int32_t>(Tag.size());
  bool kindReadsBack = false;
  switch (t.CType) {
    case ctIdent:
      kindReadsBack = true;
      break;
    case ctAtKeyword:
    case ctNumber:
    case ctPercentage:
    case ctDimension:
      kindReadsBack = !InNegation;
      break;
    default:
      break;
  }
  if (whole && kindReadsBack && t.Name == Tag) {
    // Read back lower-cased, as the tag was.
    Out += Tag;
    return;
  }
  String name;
  CSSAppendName(name, Tag);
  if (!ReadsBackAsName(name, Tag, BeforeClass)) {
    // A byte-order mark at the start is skipped when the text is read; a lone "-" would
    // start a number with the class's ".". An escaped first character is neither.
    name.clear();
    CSSAppendHexEscape(name, Tag[0]);
    CSSAppendName(name, std::u16string_view(Tag).substr(1), TCSSNameStart::AfterMark);
  }
  Out += name;
}

void AppendCondition(String& Out, const TCSSCondition& C) {
  if (C.Invalid) {
    // Reads back as a malformed attribute selector.
    Out += u"[=]";
    return;
  }
  Out += u'[';
  CSSAppendName(Out, C.Name);
  if (C.Op != CSSOpExists) {
    static constexpr char16_t kOpChars[] = {0, u'^', u'$', u'*', u'~', u'|'};
    if (C.Op >= 1 && C.Op <= 5) Out += kOpChars[C.Op];
    Out += u'=';
    CSSAppendQuoted(Out, C.Value);
  }
  if (C.IgnoreCase)
    Out += u" i";
  else if (!C.HtmlCase && IsHtmlCaseInsensitiveAttr(C.Name))
    Out += u" s";
  Out += u']';
}

// A compound that is only a tag written as a number ("50%", "1e3", ".5e").
bool EndsWithNumberTag(const TCSSSelector* C) {
  if (C->Tag.empty() || !C->Id.empty() || !C->Classes.empty() || !C->AttrText.empty() || C->Pseudo != 0 ||
      !C->Negations.empty())
    return false;
  const char16_t first = C->Tag[0];
  return CSSIsDigit(first) || first == u'.' || first == u'+' || first == u'-';
}

bool CompoundIsEmpty(const TCSSSelector* C) {
  return C->Tag.empty() && C->Id.empty() && C->Classes.empty() && C->AttrText.empty() && C->Pseudo == 0 &&
         C->Negations.empty();
}

String ChainText(const TCSSSelector* S, bool InNegation);

void AppendCompound(String& Out, const TCSSSelector* C, bool InNegation) {
  // An empty compound accepts every node, as "*" does.
  if (CompoundIsEmpty(C)) {
    Out += u'*';
    return;
  }
  if (!C->Tag.empty()) AppendTag(Out, C->Tag, !C->Classes.empty(), InNegation);
  if (!C->Id.empty()) {
    Out += u'#';
    CSSAppendName(Out, C->Id, TCSSNameStart::AfterMark);
  }
  for (const TCSSSelectorClass& c : C->Classes) {
    Out += u'.';
    // A class trimmed to nothing (an escaped blank) reads back from an escaped space; a
    // lone "-" would start a number with the "." of a class after it.
    if (c.o.empty())
      CSSAppendHexEscape(Out, u' ');
    else if (c.o == u"-")
      CSSAppendHexEscape(Out, u'-');
    else
      CSSAppendName(Out, c.o);
  }
  if (!C->AttrText.empty()) {
    if (C->Conditions.empty()) {
      TCSSSelector copy;
      copy.AttrText = C->AttrText;
      copy.ParseConditions();
      for (const TCSSCondition& c : copy.Conditions) AppendCondition(Out, c);
    } else {
      for (const TCSSCondition& c : C->Conditions) AppendCondition(Out, c);
    }
  }
  for (int32_t m = 0; m < TCSSPseudoClassInfo.Count(); ++m) {
    const auto member = static_cast<TCSSPseudoClass>(m);
    if (!C->HasPseudo(member)) continue;
    Out += u':';
    Out += TCSSPseudoClassInfo.MemberName(m).substr(2);
    if (member == pcNthChild || member == pcNthOfType) {
      Out += u'(';
      AppendAnPlusB(Out, C->NthA, C->NthB);
      Out += u')';
    }
  }
  for (const auto& n : C->Negations) {
    Out += u":not(";
    Out += ChainText(n.get(), true);
    Out += u')';
  }
}

}  // namespace

bool IsHtmlCaseInsensitiveAttr(std::u16string_view Name) {
  if (Name.size() < 3 || Name.size() > 14) return false;
  char16_t buf[14];
  for (size_t i = 0; i < Name.size(); ++i) buf[i] = CSSLower(Name[i]);
  const std::u16string_view lower(buf, Name.size());
  return std::binary_search(kHtmlCaseInsensitiveAttrs.begin(), kHtmlCaseInsensitiveAttrs.end(), lower);
}

// https://www.w3.org/TR/css-syntax-3/#anb-microsyntax, read from the argument's text:
// [sign][digits]n, then optionally a sign and digits (white space allowed around the
// sign), or a signed integer alone.
bool ReadAnPlusB(std::u16string_view Text, int32_t& A, int32_t& B) {
  const std::u16string_view s = TrimBlanks(Text);
  A = 0;
  B = 0;
  if (CSSKeywordIs(s, u"odd")) {
    A = 2;
    B = 1;
    return true;
  }
  if (CSSKeywordIs(s, u"even")) {
    A = 2;
    return true;
  }
  size_t i = 0;
  int64_t sign = 1;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) sign = s[i++] == u'-' ? -1 : 1;
  int64_t value = 0;
  const bool digits = ReadDigits(s, i, value);
  if (i < s.size() && CSSLower(s[i]) == u'n') {
    ++i;
    const int64_t a = sign * (digits ? value : 1);
    int64_t b = 0;
    while (i < s.size() && IsCSSWhite(s[i])) ++i;
    if (i < s.size()) {
      if (s[i] != u'+' && s[i] != u'-') return false;
      const int64_t bSign = s[i++] == u'-' ? -1 : 1;
      while (i < s.size() && IsCSSWhite(s[i])) ++i;
      if (!ReadDigits(s, i, b) || i != s.size()) return false;
      b *= bSign;
    }
    A = static_cast<int32_t>(a);
    B = static_cast<int32_t>(b);
    return true;
  }
  if (!digits || i != s.size()) return false;
  B = static_cast<int32_t>(sign * value);
  return true;
}

bool NthMatches(int32_t A, int32_t B, int32_t Position) {
  if (A == 0) return Position == B;
  const int64_t d = static_cast<int64_t>(Position) - B;
  return d % A == 0 && d / A >= 0;
}

TCSSSelector::TCSSSelector(TCSSSelector* ANext, TCSSArena* AArena)
    : Classes(TCSSArenaAllocator<TCSSSelectorClass>(AArena)), Next(ANext), Matcher(CSSMatchCompound), Arena(AArena) {}

TCSSSelector* TCSSSelector::Make(TCSSSelector* ANext, TCSSArena* AArena) {
  return AArena ? new (AArena) TCSSSelector(ANext, AArena) : new TCSSSelector(ANext);
}

TCSSSelector::~TCSSSelector() {
  // Long chains are freed one compound at a time rather than recursively.
  std::unique_ptr<TCSSSelector> next = std::move(Next);
  while (next) {
    std::unique_ptr<TCSSSelector> after = std::move(next->Next);
    next.reset();
    next = std::move(after);
  }
}

void TCSSSelector::SetText(TCSSText& Field, std::u16string_view Text) {
  // Short texts fit in the field itself.
  if (Arena && Text.size() > 4) Field = TCSSText::Refer(Arena->Keep(Text));
  else Field = Text;
}

void TCSSSelector::AppendAttr(std::u16string_view Text) {
  if (AttrText.empty()) {
    SetText(AttrText, Text);
    return;
  }
  String joined(AttrText.view());
  joined += CSSAttrSeparator;
  joined += Text;
  SetText(AttrText, joined);
}

void TCSSSelector::AddClass(std::u16string_view Name) {
  TCSSSelectorClass rec = MakeCSSSelectorClass(TrimBlanks(Name), Arena);
  bool seen = false;
  for (const TCSSSelectorClass& c : Classes)
    if (c.o == rec.o) seen = true;
  if (!seen) ++ClassCount;
  Classes.push_back(std::move(rec));
}

void TCSSSelector::AddPseudo(std::u16string_view Name, std::u16string_view Arg, bool HasArg) {
  int32_t ordinal = pcUnknown;
  if (!HtStrToEnum(u"pc", Name, TCSSPseudoClassInfo.Members, ordinal)) ordinal = pcUnknown;
  const auto member = static_cast<TCSSPseudoClass>(ordinal);
  if (HasPseudo(member)) return;
  Pseudo |= CSSPseudoBit(member);
  ++PseudoCount;
  if (FirstPseudo == pcNone) FirstPseudo = member;
  // Deliberately the whole argument as An+B, not its first token: 2n+1 is every odd
  // position. An argument that does not read matches no position.
  if (HasArg && (member == pcNthChild || member == pcNthOfType) && !ReadAnPlusB(Arg, NthA, NthB)) {
    NthA = 0;
    NthB = 0;
  }
}

void TCSSSelector::ParseConditions() {
  Conditions.clear();
  if (AttrText.empty()) return;
  std::u16string_view rest(AttrText);
  for (;;) {
    const size_t cut = rest.find(CSSAttrSeparator);
    std::u16string_view part = rest.substr(0, cut);
    TCSSCondition c;
    if (part.size() == 1 && part[0] == CSSAttrInvalid) {
      c.Invalid = true;
    } else {
      bool flagS = false;
      if (part.size() >= 2 && part[part.size() - 2] == CSSAttrFlagMark) {
        const char16_t letter = part.back();
        c.IgnoreCase = letter == u'i';
        flagS = letter == u's';
        part.remove_suffix(2);
      }
      const size_t eq = part.find(u'=');
      if (eq == std::u16string_view::npos) {
        c.Name = String(part);
        c.Op = CSSOpExists;
      } else {
        std::u16string_view name = part.substr(0, eq);
        c.Value = String(part.substr(eq + 1));
        c.Op = CSSOpEquals;
        if (!name.empty()) {
          switch (name.back()) {
            case u'$': c.Op = CSSOpSuffix; break;
            case u'*': c.Op = CSSOpSubstring; break;
            case u'^': c.Op = CSSOpPrefix; break;
            case u'|': c.Op = CSSOpLangPrefix; break;
            case u'~': c.Op = CSSOpWord; break;
            default: break;
          }
          if (c.Op != CSSOpEquals) name.remove_suffix(1);
        }
        c.Name = String(name);
      }
      c.HtmlCase = !flagS && IsHtmlCaseInsensitiveAttr(c.Name);
    }
    Conditions.push_back(std::move(c));
    if (cut == std::u16string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
}

int32_t TCSSSelector::CalcWeight() const {
  // Summed from the leftmost compound: each adds its own parts and its correction to the
  // weight of its Next, and no partial weight goes below 0.
  // Most chains are short: their links are gathered on the stack.
  const TCSSSelector* inlineLinks[16];
  std::vector<const TCSSSelector*> moreLinks;
  size_t count = 0;
  for (const TCSSSelector* c = this; c; c = c->Next.get()) ++count;
  const TCSSSelector** chain = inlineLinks;
  if (count > std::size(inlineLinks)) {
    moreLinks.resize(count);
    chain = moreLinks.data();
  }
  size_t n = 0;
  for (const TCSSSelector* c = this; c; c = c->Next.get()) chain[n++] = c;
  int64_t total = 0;
  for (size_t k = count; k-- > 0;) {
    const TCSSSelector* c = chain[k];
    int64_t w = total;
    if (!c->Tag.empty() && !c->IsUniversal) w += 1;
    w += 16 * static_cast<int64_t>(c->Classes.size());
    w += 16 * static_cast<int64_t>(c->PseudoCount);
    if (!c->Id.empty()) w += 256;
    if (!c->AttrText.empty())
      w += 16 * (1 + static_cast<int64_t>(std::count(c->AttrText.begin(), c->AttrText.end(), CSSAttrSeparator)));
    w += c->WeightCorrection;
    total = std::clamp<int64_t>(w, 0, std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(total);
}

String SelectorToText(const TCSSSelector* S) { return ChainText(S, false); }

namespace {

String ChainText(const TCSSSelector* S, bool InNegation) {
  // Compounds from left to right: the chain holds them rightmost first.
  std::vector<const TCSSSelector*> chain;
  for (const TCSSSelector* c = S; c; c = c->Next.get()) chain.push_back(c);
  String out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TCSSSelector* c = *it;
    if (it != chain.rbegin()) {
      static constexpr char16_t kCombinators[] = {u' ', u'>', u'+', u'~'};
      const char16_t combinator = c->Combinator <= CSSSubsequentSibling ? kCombinators[c->Combinator] : u' ';
      // A number written right before "+" would take it into its exponent.
      if (combinator != u' ' && EndsWithNumberTag(*(it - 1))) out += u' ';
      out += combinator;
    }
    const size_t at = out.size();
    AppendCompound(out, c, InNegation);
    // "+" right before a digit, or "." and a digit, would read as the sign of a number.
    if (at > 0 && out[at - 1] == u'+' && at < out.size() &&
        (CSSIsDigit(out[at]) || (out[at] == u'.' && at + 1 < out.size() && CSSIsDigit(out[at + 1]))))
      out.insert(at, 1, u' ');
  }
  return out;
}

}  // namespace

}  // namespace vyk
