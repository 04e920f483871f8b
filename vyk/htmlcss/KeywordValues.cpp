#include "vyk/htmlcss/KeywordValues.h"

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSwitches.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk {

using namespace std::string_view_literals;

std::atomic<bool> BackgroundClipTextUsed{false};

namespace {

constexpr std::u16string_view kFontSizeKeywords[] = {u"xx-small"sv, u"x-small"sv,  u"small"sv,    u"medium"sv,
                                                     u"large"sv,    u"x-large"sv,  u"xx-large"sv, u"xxx-large"sv};

struct TKeywordSizes {
  float Proportional, Monospace, MonospaceQuirks;
};
// By index 1..8.
constexpr TKeywordSizes kKeywordSizes[] = {{9, 9, 9},    {10, 10, 9},  {13, 12, 10}, {16, 13, 13},
                                           {18, 16, 16}, {24, 20, 20}, {32, 26, 26}, {48, 39, 40}};

void SetKeywordMeasure(TMeasure& M, TMeasureUnit Unit, float Value) {
  M.Flags = {mfNotAuto};
  M.Calc = nullptr;
  M.FMUnit = Unit;
  M.SetValue(Value);
}

bool IdentIs(const TCSSToken& T, std::u16string_view Keyword) {
  return T.CType == ctIdent && KeywordEquals(T.Name, Keyword);
}

}  // namespace

bool KeywordEquals(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (CSSLower(A[i]) != CSSLower(B[i])) return false;
  return true;
}

int32_t FontSizeKeywordIndex(std::u16string_view S) {
  for (size_t i = 0; i < std::size(kFontSizeKeywords); ++i)
    if (KeywordEquals(S, kFontSizeKeywords[i])) return static_cast<int32_t>(i) + 1;
  return 0;
}

bool IsFontSizeKeyword(std::u16string_view S) {
  return FontSizeKeywordIndex(S) > 0 || KeywordEquals(S, u"smaller"sv) || KeywordEquals(S, u"larger"sv);
}

bool FontSizeKeywordMeasure(std::u16string_view S, TMeasure& M) {
  if (const int32_t index = FontSizeKeywordIndex(S)) {
    SetKeywordMeasure(M, muPX, kKeywordSizes[index - 1].Proportional);
  } else if (KeywordEquals(S, u"larger"sv)) {
    SetKeywordMeasure(M, muPercent, 120);
  } else if (KeywordEquals(S, u"smaller"sv)) {
    SetKeywordMeasure(M, muPercent, 83.333336f);
  } else {
    return false;
  }
  return true;
}

float FontSizeKeywordPx(int32_t Index, bool Monospace, bool Quirks) {
  if (Index < 1 || Index > 8) return 16;
  const TKeywordSizes& s = kKeywordSizes[Index - 1];
  if (!Monospace) return s.Proportional;
  return Quirks ? s.MonospaceQuirks : s.Monospace;
}

int32_t IsMonospaceFamily(const TCSSValue& Value) {
  if (Value.IsInherit) return 2;
  return Value.Tokens.size() == 1 && IdentIs(Value.Tokens[0], u"monospace"sv) ? 1 : 0;
}

void DecodeFontState(uint8_t State, int32_t& Index, bool& Fixed, bool& Monospace) {
  if (State & 0x80) {
    Index = State & 0x0F;
    Fixed = (State & 0x40) != 0;
    Monospace = (State & 0x20) != 0;
  } else {
    Index = 4;
    Fixed = false;
    Monospace = false;
  }
}

bool HasTopLevelComma(const TCSSTokens& Tokens) {
  int32_t depth = 0;
  for (const TCSSToken& t : Tokens) {
    if (t.CType == ctOpenPar) ++depth;
    else if (t.CType == ctClosePar && depth > 0) --depth;
    else if (t.CType == ctComma && depth == 0) return true;
  }
  return false;
}

bool FontSizeIdentDrop(const TCSSTokens& Tokens) {
  if (CSSSwitches().NoFontSizeIdentDrop) return false;
  if (Tokens.empty() || Tokens[0].CType != ctIdent) return false;
  TMeasure m;
  TCSSTokenSequence ts;
  ts.Init(&Tokens);
  m.Decode(ts);
  // Only words Decode does not know leave nothing but the "not auto" mark and 0; left
  // and top also read 0 but carry marks of their own.
  return m.Flags == TMeasureFlags{mfNotAuto} && m.FValue == 0;
}

bool BorderWidthKeyword(std::u16string_view S, TMeasure& M) {
  float width;
  if (KeywordEquals(S, u"thin"sv)) width = 1;
  else if (KeywordEquals(S, u"medium"sv)) width = 3;
  else if (KeywordEquals(S, u"thick"sv)) width = 5;
  else return false;
  SetKeywordMeasure(M, muPX, width);
  return true;
}

bool IsBorderWidthProperty(TCSSProperty ID) {
  switch (ID) {
    case cspBorderBlockStartWidth:
    case cspBorderBlockEndWidth:
    case cspBorderInlineStartWidth:
    case cspBorderInlineEndWidth:
    case cspBorderBlockWidth:
    case cspBorderInlineWidth:
    case cspBorderWidth:
    case cspBorderTopWidth:
    case cspBorderRightWidth:
    case cspBorderBottomWidth:
    case cspBorderLeftWidth:
    case cspOutlineWidth: return true;
    default: return false;
  }
}

bool IsPhysicalSizeProperty(TCSSProperty ID) {
  switch (ID) {
    case cspMinWidth:
    case cspMaxWidth:
    case cspMinHeight:
    case cspMaxHeight:
    case cspWidth:
    case cspHeight: return true;
    default: return false;
  }
}

bool IsLogicalLonghand(TCSSProperty ID) { return ID >= cspMarginBlockStart && ID <= cspBorderInlineEnd; }
bool IsLogicalPairShorthand(TCSSProperty ID) { return ID >= cspMarginBlock && ID <= cspBorderInlineColor; }
bool IsLogicalBoxProperty(TCSSProperty ID) { return ID >= cspMarginBlockStart && ID <= cspBorderInline; }
bool IsLogicalSizeProperty(TCSSProperty ID) { return ID >= cspInlineSize && ID <= cspMaxBlockSize; }

bool IsBadSizeKeyword(const TCSSTokens& Tokens) {
  if (Tokens.empty() || Tokens[0].CType != ctIdent) return false;
  for (std::u16string_view ok :
       {u"auto"sv, u"none"sv, u"min-content"sv, u"max-content"sv, u"fit-content"sv, u"inherit"sv, u"initial"sv})
    if (KeywordEquals(Tokens[0].Name, ok)) return false;
  return true;
}

int32_t SizeKeyword(TCSSProperty ID, const TCSSTokens& Tokens, TMeasure& M) {
  if (Tokens.empty() || Tokens[0].CType != ctIdent) return 0;
  const TCSSToken& first = Tokens[0];
  if (KeywordEquals(first.Name, u"stretch"sv) || KeywordEquals(first.Name, u"-webkit-fill-available"sv)) {
    if (Tokens.size() != 1 || ID != cspMaxWidth) return 1;
    SetKeywordMeasure(M, muPercent, 100);
    return 2;
  }
  if (KeywordEquals(first.Name, u"-webkit-fit-content"sv) || KeywordEquals(first.Name, u"-webkit-max-content"sv) ||
      KeywordEquals(first.Name, u"-webkit-min-content"sv)) {
    if (Tokens.size() != 1) return 1;
    M.Flags = {};
    M.Calc = nullptr;
    M.FValue = 0;
    M.FMUnit = muNone;
    return 2;
  }
  return IsBadSizeKeyword(Tokens) ? 1 : 0;
}

}  // namespace vyk
