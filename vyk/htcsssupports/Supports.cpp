/*
 * Evaluates a CSS supports condition straight from its text, without building a token list or
 * tree. SupportsCondition starts a recursive descent in which the parse functions return whether
 * the syntax fits and pass the truth value back through a reference, so a malformed condition
 * stays distinct from a false one. Operands end in SupportsDeclaration, SupportsSelector or a font
 * table lookup. A declaration is looked up in the property table, whose flags then steer a
 * left-to-right scan of the value. Names are lower-cased before the table lookups, which compare
 * exactly. One TConditionState is shared by all levels of a parse and records excessive nesting.
 */
#include "vyk/htcsssupports/Supports.h"

#include <algorithm>
#include <span>

#include "platform/rtl/String.h"
#include "vyk/htcsssupports/SupportsTables.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

using platform::String;
using TText = std::u16string_view;
constexpr size_t kNone = TText::npos;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsNameStart(char16_t c) { return IsLetter(c) || c == u'-' || c == u'_' || c >= 0x80; }
bool IsNameChar(char16_t c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char16_t c) { return c <= u' '; }
// Changes ASCII letters only, which is how CSS matches its keywords; other characters compare
// exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

String LowerAscii(TText S) {
  String out(S);
  for (char16_t& c : out) c = Lower(c);
  return out;
}

TText Trim(TText S) {
  while (!S.empty() && IsSpace(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsSpace(S.back())) S.remove_suffix(1);
  return S;
}

bool SameIgnoringCase(TText A, TText B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Lower(A[i]) != Lower(B[i])) return false;
  return true;
}

// List must be sorted by UTF-16 code unit and in lower case where callers pass lower-cased keys;
// an entry out of order can be missed by the binary search.
bool InSorted(std::span<const TText> List, TText Key) { return std::binary_search(List.begin(), List.end(), Key); }

// List needs a bar before its first word and after its last: in "|grid|flex|" the key "|flex|" is
// found, while "inline-flex" does not match "flex" because the bars are part of the search.
bool InBarList(TText List, TText Word) {
  String key = u"|";
  key += Word;
  key += u'|';
  return List.find(key) != kNone;
}

bool StartsComment(TText S, size_t I) { return I + 1 < S.size() && S[I] == u'/' && S[I + 1] == u'*'; }

// Past white space (any character up to U+0020) and comments.
void SkipSpace(TText S, size_t& I) {
  while (I < S.size()) {
    if (IsSpace(S[I])) {
      ++I;
    } else if (StartsComment(S, I)) {
      const size_t end = S.find(u"*/", I + 2);
      // A comment left open runs to the end of the text.
      I = end == kNone ? S.size() : end + 2;
    } else {
      break;
    }
  }
}

// Past the quoted text starting at I; a backslash inside skips one character.
void SkipQuoted(TText S, size_t& I) {
  const char16_t quote = S[I++];
  while (I < S.size() && S[I] != quote) I += S[I] == u'\\' ? 2 : 1;
  if (I < S.size()) ++I;
}

// The ")" that balances the "(" at Open, skipping strings, comments and escapes.
size_t FindMatchingParen(TText S, size_t Open) {
  int32_t depth = 0;
  size_t i = Open;
  while (i < S.size()) {
    const char16_t c = S[i];
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (depth == 1) return i;
      --depth;
    } else if (c == u'"' || c == u'\'') {
      SkipQuoted(S, i);
      continue;
    } else if (StartsComment(S, i)) {
      const size_t end = S.find(u"*/", i + 2);
      if (end == kNone) return kNone;
      i = end + 2;
      continue;
    } else if (c == u'\\') {
      // Together with the step below this passes the escaped character, so "\)" does not close
      // anything.
      ++i;
    }
    ++i;
  }
  return kNone;
}

// The keyword stands at I: the text there equals it, and no name character or "("
// follows.
bool KeywordAt(TText S, size_t I, TText Keyword) {
  if (S.size() - I < Keyword.size() || !SameIgnoringCase(S.substr(I, Keyword.size()), Keyword)) return false;
  const size_t after = I + Keyword.size();
  return after >= S.size() || (!IsNameChar(S[after]) && S[after] != u'(');
}

bool SpaceOrCommentAt(TText S, size_t I) { return I < S.size() && (IsSpace(S[I]) || StartsComment(S, I)); }

// ---- declarations

const TSupportsProperty* FindProperty(TText Name) {
  const TSupportsProperty* end = SupportsProperties + SupportsPropertyCount;
  const TSupportsProperty* p =
      std::lower_bound(SupportsProperties, end, Name, [](const TSupportsProperty& P, TText N) { return P.Name < N; });
  return p != end && p->Name == Name ? p : nullptr;
}

const TSupportsKeywordList* FindGated(TText Property) {
  for (const TSupportsKeywordList& g : SupportsGated)
    if (g.Name == Property) return &g;
  return nullptr;
}

// This table is keyed the other way round from SupportsGated: the entry is a keyword and its words
// are the properties that take it.
bool VendorKeywordListsProperty(TText Keyword, TText Property) {
  for (const TSupportsKeywordList& v : SupportsVendorKeywords)
    if (v.Name == Keyword) return InBarList(v.Words, Property);
  return false;
}

bool IsColorKeyword(TText Word) {
  return InSorted(SupportsColorKeywords, Word) || HtNamedColor(Word) != 0;
}

bool IsCSSWideKeyword(TText Word) {
  return Word == u"inherit" || Word == u"initial" || Word == u"unset" || Word == u"revert" || Word == u"revert-layer";
}

// A decimal number: sign, digits with at most one point, an exponent. Zero tells whether
// its digits are all 0.
bool ReadDecimal(TText S, bool& Zero) {
  size_t i = 0;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
  bool digits = false, point = false;
  Zero = true;
  for (; i < S.size(); ++i) {
    if (IsDigit(S[i])) {
      digits = true;
      if (S[i] != u'0') Zero = false;
    } else if (S[i] == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < S.size() && (S[i] == u'e' || S[i] == u'E')) {
    ++i;
    if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
    if (i >= S.size() || !IsDigit(S[i])) return false;
    while (i < S.size() && IsDigit(S[i])) ++i;
  }
  return i == S.size();
}

// Without sfStrict any listed unit passes, as does a bare number. With it, a bare number needs
// sfNumber or must be zero, so "0" passes where "5" does not; listed length units pass either way.
bool CheckNumberUnit(uint16_t Flags, TText Number, TText Unit) {
  bool zero;
  // Digits and points that do not form one decimal are not judged here.
  if (!ReadDecimal(Number, zero)) return true;
  const bool strict = (Flags & sfStrict) != 0;
  if (Unit.empty()) return !strict || (Flags & sfNumber) || zero;
  if (Unit == u"%") return !strict || (Flags & sfPercent);
  const String unit = LowerAscii(Unit);
  if (InSorted(SupportsLengthUnits, unit)) return true;
  // A unit in neither table is refused even when the property is not strict.
  if (!InSorted(SupportsOtherUnits, unit)) return false;
  if (!strict) return true;
  if (unit == u"s" || unit == u"ms") return (Flags & sfTime) != 0;
  if (unit == u"deg" || unit == u"grad" || unit == u"rad" || unit == u"turn") return (Flags & sfAngle) != 0;
  if (unit == u"fr") return (Flags & sfFlex) != 0;
  return false;
}

// Refuses on the first part known not to fit and accepts whatever it has no rule against, so it is
// no full grammar check. Flags of 0 admit strings, hashes and urls of any property. Property must
// already be lower-cased, as it is compared with table names.
bool CheckSupportsValue(TText Property, uint16_t Flags, TText Value) {
  const TSupportsKeywordList* gated = FindGated(Property);
  const bool anyKind = Flags == 0;
  bool numberSeen = false;
  size_t i = 0;
  for (;;) {
    SkipSpace(Value, i);
    if (i >= Value.size()) return true;
    const char16_t c = Value[i];
    const char16_t next = i + 1 < Value.size() ? Value[i + 1] : char16_t(0);
    if (c == u'!') return true;
    if (c == u'"' || c == u'\'') {
      if (!anyKind && !(Flags & sfString)) return false;
      SkipQuoted(Value, i);
      continue;
    }
    if (c == u'#') {
      size_t k = i + 1;
      while (k < Value.size() && IsHexDigit(Value[k])) ++k;
      const size_t count = k - i - 1;
      if ((count != 3 && count != 4 && count != 6 && count != 8) || (!anyKind && !(Flags & sfHash))) return false;
      i = k;
      continue;
    }
    // This has to come before the name test, because "-" also starts a name: "-5px" is a number,
    // "-webkit-box" a word.
    if (IsDigit(c) || ((c == u'+' || c == u'-' || c == u'.') && (IsDigit(next) || next == u'.'))) {
      const size_t start = i;
      if (c == u'+' || c == u'-') ++i;
      while (i < Value.size() && (IsDigit(Value[i]) || Value[i] == u'.')) ++i;
      if (i < Value.size() && (Value[i] == u'e' || Value[i] == u'E')) {
        const char16_t a = i + 1 < Value.size() ? Value[i + 1] : 0;
        const char16_t b = i + 2 < Value.size() ? Value[i + 2] : 0;
        // The "e" belongs to the number only if digits follow, with or without a sign. In "1e3" it
        // is an exponent; in "2em" the "m" follows, so the number is "2" and the unit "em".
        if (IsDigit(a) || ((a == u'+' || a == u'-') && IsDigit(b))) {
          i += IsDigit(a) ? 1 : 2;
          while (i < Value.size() && IsDigit(Value[i])) ++i;
        }
      }
      const TText number = Value.substr(start, i - start);
      const size_t unitStart = i;
      if (i < Value.size() && Value[i] == u'%') {
        ++i;
      } else {
        while (i < Value.size() && IsNameChar(Value[i])) ++i;
      }
      if (!CheckNumberUnit(Flags, number, Value.substr(unitStart, i - unitStart))) return false;
      numberSeen = true;
      continue;
    }
    // Commas, slashes and other punctuation are passed over. So is a bare "(", which means its
    // content is checked like the rest of the value.
    if (!IsNameStart(c) && c != u'\\') {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < Value.size() && (IsNameChar(Value[i]) || Value[i] == u'\\')) ++i;
    const String word = LowerAscii(Value.substr(start, i - start));
    if (i < Value.size() && Value[i] == u'(') {
      // What these functions yield is not known at this point, so the remainder of the value is
      // accepted unread. Parts before them have already been checked.
      if (word == u"var" || word == u"env" || word == u"attr" || word == u"if") return true;
      if (word == u"url") {
        if (!anyKind && !(Flags & sfUrl)) return false;
      } else if (!InSorted(SupportsFunctions, word)) {
        return false;
      }
      // The arguments are skipped, not checked; only the function's name counts.
      const size_t close = FindMatchingParen(Value, i);
      if (close == kNone) return true;
      i = close + 1;
      continue;
    }
    // These are accepted ahead of the property's own keyword rules, so the tables below need not
    // list them.
    if (IsCSSWideKeyword(word)) continue;
    // Single-hyphen words are settled entirely here. A word starting with two hyphens goes on to
    // the tests below.
    if (word.size() >= 2 && word[0] == u'-' && word[1] != u'-') {
      if ((Flags & sfVendorKeywords) || VendorKeywordListsProperty(word, Property) || (anyKind && numberSeen))
        continue;
      return false;
    }
    // Entries have the form "property|word". The bar sorts after letters and hyphen, so
    // "color-x|a" comes before "color|a" in the table.
    if (InSorted(SupportsRefusedPairs, String(Property) + u"|" + word)) return false;
    // Both outcomes leave this block, so a property with sfColorKeywords never reaches its gated
    // list.
    if (Flags & sfColorKeywords) {
      if (IsColorKeyword(word) || ((Flags & sfAuto) && word == u"auto")) continue;
      return false;
    }
    // A gated list is the full set of words allowed; without one, any word that got this far
    // passes.
    if (gated && !InBarList(gated->Words, word)) return false;
  }
}

// ---- conditions

struct TConditionState {
  bool TooDeep = false;
};

bool ParseSupportsCondition(TText S, int Depth, TConditionState& State, bool& Value);

// A declaration: a run of name characters, optional space, ":" and the value.
bool ReadDeclaration(TText Inner, TText& Name, TText& Value) {
  size_t i = 0;
  SkipSpace(Inner, i);
  const size_t start = i;
  while (i < Inner.size() && IsNameChar(Inner[i])) ++i;
  if (i == start) return false;
  Name = Inner.substr(start, i - start);
  SkipSpace(Inner, i);
  if (i >= Inner.size() || Inner[i] != u':') return false;
  Value = Inner.substr(i + 1);
  return true;
}

bool ParseSupportsInParens(TText S, size_t& I, int Depth, TConditionState& State, bool& Value) {
  if (I >= S.size()) return false;
  if (S[I] == u'(') {
    // Depth is the number of parentheses already open, starting at 0, so SupportsMaxNesting levels
    // are accepted and one more sets the flag.
    if (Depth >= SupportsMaxNesting) {
      State.TooDeep = true;
      return false;
    }
    const size_t close = FindMatchingParen(S, I);
    if (close == kNone) return false;
    const TText inner = S.substr(I + 1, close - I - 1);
    I = close + 1;
    // The content is tried as a condition first. "display: grid" fails there, since its name is
    // not followed by "(", and is then read as a declaration.
    if (ParseSupportsCondition(inner, Depth + 1, State, Value)) return true;
    // A nesting failure has to end the parse; otherwise the content would go on to be read as a
    // declaration.
    if (State.TooDeep) return false;
    TText name, value;
    // Content that is no declaration either is false but not an error, so "not (foo bar)" comes
    // out true.
    Value = ReadDeclaration(inner, name, value) && SupportsDeclaration(name, value);
    return true;
  }
  if (!IsNameStart(S[I])) return false;
  const size_t start = I;
  while (I < S.size() && IsNameChar(S[I])) ++I;
  if (I >= S.size() || S[I] != u'(') return false;
  const String name = LowerAscii(S.substr(start, I - start));
  const size_t close = FindMatchingParen(S, I);
  if (close == kNone) return false;
  const TText inner = S.substr(I + 1, close - I - 1);
  I = close + 1;
  if (name == u"selector")
    Value = SupportsSelector(inner);
  else if (name == u"font-tech")
    Value = InSorted(SupportsFontTechnologies, LowerAscii(Trim(inner)));
  else if (name == u"font-format")
    Value = InSorted(SupportsFontFormats, LowerAscii(Trim(inner)));
  else
    Value = false;
  // A function with any other name is well formed but false, so "not foo(x)" is true.
  return true;
}

// https://www.w3.org/TR/css-conditional-3/#typedef-supports-condition: not operand, or
// operands joined by one of "and" and "or".
bool ParseSupportsCondition(TText S, int Depth, TConditionState& State, bool& Value) {
  size_t i = 0;
  SkipSpace(S, i);
  if (i >= S.size()) return false;
  if (KeywordAt(S, i, u"not")) {
    i += 3;
    if (!SpaceOrCommentAt(S, i)) return false;
    SkipSpace(S, i);
    bool operand;
    if (!ParseSupportsInParens(S, i, Depth, State, operand)) return false;
    SkipSpace(S, i);
    if (i != S.size()) return false;
    Value = !operand;
    return true;
  }
  bool result;
  if (!ParseSupportsInParens(S, i, Depth, State, result)) return false;
  TText joiner;
  for (;;) {
    SkipSpace(S, i);
    if (i >= S.size()) break;
    TText word;
    if (KeywordAt(S, i, u"and"))
      word = u"and";
    else if (KeywordAt(S, i, u"or"))
      word = u"or";
    else
      return false;
    // Mixing fails at this level: "(a) and (b) or (c)" is an error, while "((a) and (b)) or (c)"
    // is fine because the inner pair is parsed by its own call.
    if (!joiner.empty() && joiner != word) return false;
    joiner = word;
    i += word.size();
    if (!SpaceOrCommentAt(S, i)) return false;
    SkipSpace(S, i);
    bool operand;
    if (!ParseSupportsInParens(S, i, Depth, State, operand)) return false;
    // Operands are parsed even when the result is already settled, because a syntax error further
    // on must still fail the condition.
    result = word == u"and" ? (result && operand) : (result || operand);
  }
  Value = result;
  return true;
}

}  // namespace

bool SupportsCondition(std::u16string_view Text) {
  TConditionState state;
  bool value = false;
  // Deliberately false as a whole when the nesting is too deep, even under "not" or
  // beside a true "or" operand.
  return ParseSupportsCondition(Text, 0, state, value) && !state.TooDeep && value;
}

bool SupportsDeclaration(std::u16string_view Name, std::u16string_view Value) {
  const String name = LowerAscii(Trim(Name));
  if (name.empty()) return false;
  // A custom property takes any value, even an empty one, so Value is not looked at.
  if (name.size() > 2 && name.starts_with(u"--")) return true;
  const TSupportsProperty* property = FindProperty(name);
  if (!property) return false;
  TText value = Trim(Value);
  // The size test keeps the subtraction from wrapping. For "red ! important" the rest trims to
  // "red !", and dropping the mark leaves "red"; without a "!" before the word the value stays
  // whole.
  if (value.size() > 8 && SameIgnoringCase(value.substr(value.size() - 9), u"important")) {
    TText rest = value.substr(0, value.size() - 9);
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == u'!') value = Trim(rest.substr(0, rest.size() - 1));
  }
  if (value.empty()) return false;
  return CheckSupportsValue(name, property->Flags, value);
}

// Only pseudo-class and pseudo-element names are checked. Parentheses are stepped over as ordinary
// characters, so in ":is(a, :hover)" the inner ":hover" is checked as well.
bool SupportsSelector(std::u16string_view Text) {
  const TText s = Trim(Text);
  if (s.empty()) return false;
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'"' || c == u'\'') {
      SkipQuoted(s, i);
    } else if (c == u'[') {
      // Colons inside an attribute selector are not pseudo names, and a "]" within quotes does not
      // end it.
      while (i < s.size() && s[i] != u']') {
        if (s[i] == u'"' || s[i] == u'\'')
          SkipQuoted(s, i);
        else
          ++i;
      }
      if (i < s.size()) ++i;
    } else if (c == u'\\') {
      // The escaped character is skipped so that the colon in "a\:b" is not taken for a
      // pseudo-class.
      i += 2;
    } else if (c == u':') {
      const bool element = i + 1 < s.size() && s[i + 1] == u':';
      i += element ? 2 : 1;
      const size_t start = i;
      while (i < s.size() && IsNameChar(s[i])) ++i;
      const String name = LowerAscii(s.substr(start, i - start));
      if (name.empty()) return false;
      // These four pseudo-elements may also be written with a single colon, as CSS keeps that
      // older form valid.
      const bool known = element ? InSorted(SupportsPseudoElements, name)
                                 : InSorted(SupportsPseudoClasses, name) || name == u"before" || name == u"after" ||
                                       name == u"first-line" || name == u"first-letter";
      if (!known) return false;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace vyk
