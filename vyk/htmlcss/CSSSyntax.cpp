/*
 * Decides whether a list of CSS tokens fits one component of a property syntax, and answers the
 * small text questions needed for that. A value is walked in two steps: SyntaxComponentEnd finds
 * where the component at a position ends, then MatchesSyntaxComponent judges that range by its
 * single token or by its function name. TCSSPropSynComp::Matches repeats the two steps as its
 * multiplier asks. The work rests on the tokens' types and texts, and nothing is changed or kept
 * between calls.
 */
#include "vyk/htmlcss/CSSSyntax.h"

#include <cmath>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

String Lowered(std::u16string_view S) {
  String s(S);
  for (char16_t& c : s) c = CSSLower(c);
  return s;
}

// Whether "|" + Word + "|" occurs in the list.
bool InList(std::u16string_view List, std::u16string_view Word) {
  if (Word.empty()) return false;
  // A hit inside a longer word doesn't end the search. With "rad" in the angle units the first hit
  // lies within "grad", where the character before it is "g", so the loop goes on to the real
  // entry.
  for (size_t at = List.find(Word); at != std::u16string_view::npos; at = List.find(Word, at + 1))
    if (at > 0 && List[at - 1] == u'|' && at + Word.size() < List.size() && List[at + Word.size()] == u'|')
      return true;
  return false;
}

// The lists are in lower case with a bar at both ends, because InList wants a bar on each side of
// a word and its callers pass lowered text.
constexpr std::u16string_view kAngleUnits = u"|deg|grad|rad|turn|";
constexpr std::u16string_view kTimeUnits = u"|s|ms|";
constexpr std::u16string_view kResolutionUnits = u"|dpi|dpcm|dppx|x|";
// Viewport units stand here too, so HasComputedDependency doesn't report them.
constexpr std::u16string_view kAbsoluteLengthUnits =
    u"|px|cm|mm|q|in|pt|pc|vw|vh|vmin|vmax|vi|vb|svw|svh|svi|svb|svmin|svmax|lvw|lvh|lvi|lvb|lvmin|lvmax|dvw|dvh|"
    u"dvi|dvb|dvmin|dvmax|";
// Besides font units this holds the line-height and container units. IsLength accepts both lists,
// but HasComputedDependency looks only at this one.
constexpr std::u16string_view kRelativeLengthUnits =
    u"|em|ex|ch|rem|lh|rlh|cap|ic|rcap|ric|rex|rch|cqw|cqh|cqi|cqb|cqmin|cqmax|";
constexpr std::u16string_view kSystemColors =
    u"|canvas|canvastext|linktext|visitedtext|activetext|buttonface|buttontext|buttonborder|field|fieldtext|"
    u"highlight|highlighttext|selecteditem|selecteditemtext|mark|marktext|graytext|accentcolor|accentcolortext|"
    u"activeborder|activecaption|appworkspace|background|buttonhighlight|buttonshadow|captiontext|"
    u"inactiveborder|inactivecaption|inactivecaptiontext|infobackground|infotext|menu|menutext|scrollbar|"
    u"threeddarkshadow|threedface|threedhighlight|threedlightshadow|threedshadow|window|windowframe|windowtext|";
constexpr std::u16string_view kMathFunctions =
    u"|calc|min|max|clamp|abs|sign|round|mod|rem|sin|cos|tan|asin|acos|atan|atan2|pow|sqrt|hypot|log|exp|"
    u"-webkit-calc|-moz-calc|";
constexpr std::u16string_view kColorFunctions =
    u"|rgb|rgba|hsl|hsla|hwb|lab|lch|oklab|oklch|color|color-mix|light-dark|device-cmyk|";

bool IsWholeNumberText(const TCSSToken& T) {
  if (T.CType != ctNumber) return false;
  // The spelling counts as well as the value: "1.0" and "1e3" are refused although both are whole.
  for (char16_t c : T.Name)
    if (c == u'.' || CSSLower(c) == u'e') return false;
  return std::floor(T.AsFloat) == T.AsFloat;
}

bool IsLength(const TCSSToken& T) {
  // A number without a unit is a length only when it is zero.
  if (T.CType == ctNumber) return IsZeroNumberText(T.Name);
  if (T.CType != ctDimension) return false;
  const String unit = DimensionUnit(T.Name);
  return InList(kAbsoluteLengthUnits, unit) || InList(kRelativeLengthUnits, unit);
}

bool IsColorKeyword(const TCSSToken& T) {
  if (T.CType == ctHash) {
    // Three or four digits are the short forms, six or eight the long ones; the even lengths four
    // and eight carry alpha.
    const size_t n = T.Name.size();
    return (n == 3 || n == 4 || n == 6 || n == 8) && IsHexDigits(T.Name);
  }
  if (T.CType != ctIdent) return false;
  const String name = Lowered(T.Name);
  return name == u"currentcolor" || name == u"transparent" || HtNamedColor(name) != 0 ||
         HtSystemColorByName(name) != 0 || InList(kSystemColors, name);
}

bool DimensionIn(const TCSSToken& T, std::u16string_view Units) {
  return T.CType == ctDimension && InList(Units, DimensionUnit(T.Name));
}

bool MatchesSingle(const TCSSPropSynComp& C, const TCSSToken& T) {
  switch (C.Kind) {
    case sckAny: return true;
    // The one comparison here that respects letter case: the token must be spelled exactly as the
    // syntax has it.
    case sckIdent: return T.CType == ctIdent && T.Name == C.Ident;
    case sckCustomIdent: return T.CType == ctIdent && !IsCSSWideKeyword(T.Name);
    case sckLength: return IsLength(T);
    case sckNumber: return T.CType == ctNumber;
    case sckInteger: return IsWholeNumberText(T);
    case sckPercentage: return T.CType == ctPercentage;
    case sckLengthPercentage: return IsLength(T) || T.CType == ctPercentage;
    case sckColor: return IsColorKeyword(T);
    case sckAngle: return DimensionIn(T, kAngleUnits);
    case sckTime: return DimensionIn(T, kTimeUnits);
    case sckResolution: return DimensionIn(T, kResolutionUnits);
    case sckString: return T.CType == ctString;
    case sckUrl:
    case sckImage: return T.CType == ctURI;
    default: return false;
  }
}

bool MatchesFunction(const TCSSPropSynComp& C, const TCSSToken& T) {
  // Only the function's name is judged; its arguments are not looked at.
  if (T.CType != ctFunction) return false;
  const String name = Lowered(T.Name);
  switch (C.Kind) {
    case sckLength:
    case sckNumber:
    case sckInteger:
    case sckPercentage:
    case sckLengthPercentage:
    case sckAngle:
    case sckTime:
    case sckResolution: return InList(kMathFunctions, name);
    case sckColor: return InList(kColorFunctions, name);
    case sckUrl: return name == u"url" || name == u"src";
    case sckImage:
    case sckTransformFunction:
    case sckTransformList: return true;
    default: return false;
  }
}

// The ")" that balances the "(" at Open; -1 when none does.
int32_t ClosingPar(const TCSSTokens& Tokens, int32_t Open) {
  // Open must be the index of a "(", which brings the depth to 1. For calc ( ( 1 ) ) with Open 1,
  // the depth reaches 2, falls to 1 at token 4 and to 0 at token 5, which is returned.
  int32_t depth = 0;
  for (int32_t i = Open; i < static_cast<int32_t>(Tokens.size()); ++i) {
    const TCSSTokenType k = Tokens[static_cast<size_t>(i)].CType;
    if (k == ctOpenPar) ++depth;
    else if (k == ctClosePar && --depth == 0) return i;
  }
  return -1;
}

}  // namespace

bool IsNoneOrPositiveInteger(const TCSSTokens& Tokens) {
  if (Tokens.size() != 1) return false;
  const TCSSToken& t = Tokens[0];
  if (t.CType == ctIdent) return Lowered(t.Name) == u"none";
  // The text test also refuses tokens that aren't numbers; the value test then refuses zero and
  // negatives.
  return IsWholeNumberText(t) && t.AsFloat >= 1;
}

bool IsHexDigits(std::u16string_view S) {
  if (S.empty()) return false;
  for (char16_t c : S)
    if (!CSSIsDigit(c) && !(CSSLower(c) >= u'a' && CSSLower(c) <= u'f')) return false;
  return true;
}

// Steps over the number at the front of S and returns the rest in lower case, empty when nothing
// follows: "-1.5E+2PX" gives "px".
String DimensionUnit(std::u16string_view S) {
  size_t i = 0;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) ++i;
  while (i < S.size() && CSSIsDigit(S[i])) ++i;
  if (i < S.size() && S[i] == u'.') {
    ++i;
    while (i < S.size() && CSSIsDigit(S[i])) ++i;
  }
  if (i < S.size() && (S[i] == u'e' || S[i] == u'E')) {
    size_t k = i + 1;
    if (k < S.size() && (S[k] == u'+' || S[k] == u'-')) ++k;
    // An "e" is an exponent only when a digit follows it, after an optional sign. In "2em" the "m"
    // follows, so i stays on the "e" and the unit is "em".
    if (k < S.size() && CSSIsDigit(S[k])) {
      i = k;
      while (i < S.size() && CSSIsDigit(S[i])) ++i;
    }
  }
  return Lowered(S.substr(i));
}

// Works on the text alone: "-0.00" is zero, while "0.5", "0e0", "." and an empty text are not,
// since at least one "0" is needed and other characters than signs and dots end the test.
bool IsZeroNumberText(std::u16string_view S) {
  bool zero = false;
  for (char16_t c : S) {
    if (c == u'0') zero = true;
    else if (c != u'+' && c != u'-' && c != u'.') return false;
  }
  return zero;
}

// Returns the index of the component's last token, or -1 when First is out of range, a function
// lacks its "(" or a parenthesis stays open.
int32_t SyntaxComponentEnd(const TCSSTokens& Tokens, int32_t First) {
  const int32_t n = static_cast<int32_t>(Tokens.size());
  if (First < 0 || First >= n) return -1;
  const TCSSToken& t = Tokens[static_cast<size_t>(First)];
  // A "+" standing as its own token belongs to the number after it, so the pair is one component.
  if (t.CType == ctDelimiter && t.Name == u"+" && First + 1 < n) {
    const TCSSTokenType k = Tokens[static_cast<size_t>(First) + 1].CType;
    if (k == ctNumber || k == ctPercentage || k == ctDimension) return First + 1;
  }
  if (t.CType == ctFunction) {
    if (First + 1 >= n || Tokens[static_cast<size_t>(First) + 1].CType != ctOpenPar) return -1;
    return ClosingPar(Tokens, First + 1);
  }
  if (t.CType == ctOpenPar) return ClosingPar(Tokens, First);
  return First;
}

bool MatchesSyntaxComponent(const TCSSPropSynComp& C, const TCSSTokens& Tokens, int32_t First, int32_t Last) {
  const int32_t n = static_cast<int32_t>(Tokens.size());
  if (First < 0 || Last < First || Last >= n) return false;
  // Drops the separate "+" so that the number is judged as a single token.
  if (First + 1 == Last && Tokens[static_cast<size_t>(First)].CType == ctDelimiter &&
      Tokens[static_cast<size_t>(First)].Name == u"+")
    First = Last;
  if (First == Last) return MatchesSingle(C, Tokens[static_cast<size_t>(First)]);
  return MatchesFunction(C, Tokens[static_cast<size_t>(First)]);
}

bool TCSSPropSynComp::Matches(const TCSSTokens& Tokens) const {
  const int32_t n = static_cast<int32_t>(Tokens.size());
  if (n == 0) return false;
  if (Multiplier == u'#') {
    for (int32_t at = 0;;) {
      const int32_t last = SyntaxComponentEnd(Tokens, at);
      // A trailing comma fails here: at then equals n and SyntaxComponentEnd gives -1.
      if (last < 0 || !MatchesSyntaxComponent(*this, Tokens, at, last)) return false;
      if (last == n - 1) return true;
      if (last + 1 >= n || Tokens[static_cast<size_t>(last) + 1].CType != ctComma) return false;
      // Skips the comma. For "1px, 2px" the first component ends at 0, the comma is token 1, and
      // the second starts and ends at 2, the last token.
      at = last + 2;
    }
  }
  if (Multiplier == u'+') {
    for (int32_t at = 0; at < n;) {
      const int32_t last = SyntaxComponentEnd(Tokens, at);
      if (last < 0 || !MatchesSyntaxComponent(*this, Tokens, at, last)) return false;
      at = last + 1;
    }
    return true;
  }
  const int32_t last = SyntaxComponentEnd(Tokens, 0);
  // Without a multiplier one component must span the whole value, so "1px 2px" fails with last 0
  // against 1. A last of -1 fails too, as n is at least 1.
  return last == n - 1 && MatchesSyntaxComponent(*this, Tokens, 0, last);
}

bool HasComputedDependency(const TCSSTokens& Tokens, bool FontRelative) {
  // Arguments lie in the same flat list as their function, so a var() nested inside calc() is
  // found as well.
  for (const TCSSToken& t : Tokens) {
    if (t.CType == ctFunction) {
      const String name = Lowered(t.Name);
      if (name == u"var" || name == u"env" || name == u"attr") return true;
    } else if (FontRelative && t.CType == ctDimension && InList(kRelativeLengthUnits, DimensionUnit(t.Name))) {
      return true;
    }
  }
  return false;
}

}  // namespace vyk
