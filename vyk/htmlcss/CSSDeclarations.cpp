#include "vyk/htmlcss/CSSDeclarations.h"

#include <algorithm>
#include <iterator>

#include "vyk/htmlcss/ApplyProcs.h"
#include "vyk/htmlcss/CSSCalc.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSProperties.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSSyntax.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htmlcss/HtQuoteData.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {
// The cached ordinal of a vertical-align length: no keyword's, and none the shorthand
// compiler drops as an unknown keyword.
constexpr uint32_t kCachedVerticalAlignLength = CSSCachedUnknownKeyword - 1;
}  // namespace

using namespace std::string_view_literals;

namespace {

// The properties whose values the general procedure applies; every other one that got
// it keeps no procedure and is read on demand.
constexpr TCSSproperties kGeneralApplyProps = {
    cspPosition,         cspTransition,           cspTextDecorationLine,     cspTextDecoration,
    cspFontStyle,        cspBackgroundColor,      cspBackgroundImage,        cspBackgroundPositionX,
    cspbackgroundPositionY, cspBackgroundPosition, cspBackgroundAttachment,  cspBackgroundSize,
    cspVisibility,       cspZIndex,               cspDirection,              cspWordWrap,
    cspWordBreak,        cspClipPath,             cspDominantBaseline,       cspFill,
    cspFillRule,         cspStroke,               cspStrokeWidth,            cspStopColor,
    cspStopOpacity,      cspStrokeDasharray,      cspStrokeDashoffset,       cspStrokeLinejoin,
    cspStrokeLinecap,    cspShapeRendering,       cspTextAnchor,             cspZoom,
    cspHyphens,          cspAnimation,            cspAnimationName,          cspAnimationDuration,
    cspAnimationTimingFunction, cspClear,         cspCounterReset,           cspCounterIncrement,
    cspTransitionDuration, cspMarkerStart,        cspMarkerEnd};

// Shorthands for which "unset" among other tokens drops the declaration.
constexpr std::u16string_view kMixedUnsetNames =
    u"|border-radius|background-position|background|text-decoration|margin-block|margin-inline|padding-block|"sv
    u"padding-inline|border-block-width|border-inline-width|border-block-style|border-inline-style|"sv
    u"border-block-color|border-inline-color|border-block|border-inline|"sv;

bool IsIdent(const TCSSToken& T, std::u16string_view LowerKeyword) {
  return T.CType == ctIdent && CSSKeywordIs(T.Name, LowerKeyword);
}

bool IsExactIdent(const TCSSToken& T, std::u16string_view Keyword) { return T.CType == ctIdent && T.Name == Keyword; }

bool HasVarFunction(const TCSSTokens& Tokens) {
  for (const TCSSToken& t : Tokens)
    if (t.CType == ctFunction && t.Name == u"var"sv) return true;
  return false;
}

bool InNameList(std::u16string_view List, std::u16string_view Name) {
  String key;
  key.reserve(Name.size() + 2);
  key += u'|';
  key += Name;
  key += u'|';
  return List.find(key) != std::u16string_view::npos;
}

// V.Name, the lower-case name, and its record (nil when it is not registered). The name
// refers to the record's own text when there is one, to the written name when that is
// in lower case already and refers to a sheet's text, and is kept by Owner's arena or
// held by the value otherwise.
TCSSPropRec* NameValue(TCSSValue& V, TCSSSection* Owner) {
  const TCSSText& written = V.NameToken.Name;
  // A value made with its record in hand (the shorthand expansion's) is named already.
  if (V.Prop && written.size() == V.Prop->Name.size() && written.data() == V.Prop->Name.data()) {
    V.Name = written;
    return V.Prop;
  }
  bool upper = false;
  for (char16_t c : written) upper = upper || (c >= u'A' && c <= u'Z');
  String lowered;
  std::u16string_view lower = written;
  if (upper) {
    lowered = CSSLowerText(written);
    lower = lowered;
  }
  TCSSPropRec* rec = FindPropRec(lower);
  if (rec) V.Name = TCSSText::Refer(rec->Name);
  else if (!upper && written.Refers()) V.Name = written;
  else if (Owner && Owner->Arena) V.Name = TCSSText::Refer(Owner->Arena->Keep(lower));
  else V.Name = lower;
  return rec;
}

// The line bits of text-decoration, as the font style set numbers them (4 underline,
// 8 strike-out), from the first token's text as written.
uint32_t DecorationBits(std::u16string_view Text) {
  if (Text == u"underline"sv) return 4;
  if (Text == u"line-through"sv) return 8;
  if (Text == u"underline line-through"sv || Text == u"line-through underline "sv) return 12;
  return 0;
}

// font-family: an entry that is one CSS-wide keyword drops the whole list.
bool FamilyListHasWideKeyword(const TCSSTokens& Tokens) {
  size_t start = 0;
  for (size_t i = 0; i <= Tokens.size(); ++i) {
    if (i < Tokens.size() && Tokens[i].CType != ctComma) continue;
    if (i - start == 1 && Tokens[start].CType == ctIdent && IsCSSWideKeyword(Tokens[start].Name)) return true;
    start = i + 1;
  }
  return false;
}

// The colour of a hash token's name; 1 when it is none. Short names are spelt with their
// "#" on the stack.
uint32_t HashColor(std::u16string_view Name) {
  char16_t buf[16];
  if (Name.size() >= std::size(buf)) return HtParseColor(u"#" + String(Name));
  buf[0] = u'#';
  std::copy(Name.begin(), Name.end(), buf + 1);
  return HtParseColor(std::u16string_view(buf, Name.size() + 1));
}

bool IsMathStart(const TCSSToken& T) {
  return T.CType == ctFunction &&
         (T.Name == u"calc"sv || T.Name == u"clamp"sv || T.Name == u"min"sv || T.Name == u"max"sv);
}

// The length rules; true to accept.
bool PrepareLength(TCSSValue& V, TCSSSection* Owner) {
  const TCSSProperty id = V.Prop->ID;
  if (HasUnknownUnit(&V.Tokens)) return false;
  const TCSSToken& first = V.Tokens[0];
  if (first.CType == ctString || first.CType == ctHash) return false;
  if (id == cspFontSize && HasTopLevelComma(V.Tokens)) return false;

  TCSSTokenSequence ts;
  if (IsMathStart(first) && Owner) {
    // The section keeps the tokens the measure's calc reference points into, so that
    // copies of the value record stay valid.
    auto* calc = new TCSSCalcValueObject();
    calc->Tokens = V.Tokens;
    if (!Owner->FCalcValues) Owner->FCalcValues = std::make_unique<THtObjectList>(true);
    Owner->FCalcValues->Add(calc);
    ts.Init(&calc->Tokens);
  } else {
    ts.Init(&V.Tokens);
  }
  V.Measure.Decode(ts);

  // A second length after "/": the decoder does not move, so this is a leading "/".
  if (!ts.Eof && ts.T->Name == u"/"sv) {
    ts.Next();
    if (ts.Eof && (id == cspLineHeight || id == cspFontSize)) return false;
    V.Measure2.Decode(ts);
  } else {
    V.Measure2.Flags = {mfInitial};
  }

  if (id == cspLineHeight && (ts.Eof || (ts.T->CType != ctPercentage && ts.T->CType != ctDimension)))
    V.Measure.FMUnit = muNone;  // a multiplier of the font size

  if (id == cspFontSize) {
    if (first.CType == ctIdent && FontSizeKeywordMeasure(first.Name, V.Measure)) return true;
    if (FontSizeIdentDrop(V.Tokens)) return false;
  }

  if (IsPhysicalSizeProperty(id)) {
    const int32_t keyword = SizeKeyword(id, V.Tokens, V.Measure);
    if (keyword == 1) return false;
    if (keyword == 2) return true;
  }
  if (IsLogicalSizeProperty(id) && IsBadSizeKeyword(V.Tokens)) return false;
  if (IsBorderWidthProperty(id) && first.CType == ctIdent) BorderWidthKeyword(first.Name, V.Measure);
  return true;
}

}  // namespace

bool PrepareValue(TCSSValue& V, TCSSSection* Owner) {
  // 1 to 2: the name, and the empty declaration.
  TCSSPropRec* const rec = NameValue(V, Owner);
  const auto Bind = [rec](TCSSValue& Value) { Value.Prop = rec ? rec : UnknownPropRec; };
  V.Apply = nullptr;
  if (V.Name.empty() || V.Tokens.empty()) return true;

  // 3 to 7: the CSS-wide keywords.
  ResolveInitialUnset(V);
  const size_t count = V.Tokens.size();
  if (count >= 2 && !HasVarFunction(V.Tokens)) {
    bool initial = false, unset = false;
    for (const TCSSToken& t : V.Tokens) {
      initial = initial || IsIdent(t, u"initial"sv);
      unset = unset || IsIdent(t, u"unset"sv);
    }
    if ((initial && HasInitialValue(V.Name)) || (unset && InNameList(kMixedUnsetNames, V.Name))) {
      Bind(V);
      return false;
    }
  }
  V.IsRevert = false;
  if (count == 1 && IsIdent(V.Tokens[0], u"revert"sv)) {
    V.IsRevert = true;
    V.IsInherit = false;
    V.Prefixed = HtStartsWith(V.Name, u"-"sv);
    Bind(V);
    return true;
  }
  if (V.Name == u"all"sv && count == 1 && IsIdent(V.Tokens[0], u"unset"sv)) {
    V.IsInherit = false;
    Bind(V);
    return true;
  }

  // 8 to 10: hash colours, var(), the dedicated procedures.
  V.Apply = ApplyGeneral;
  V.HasVar = false;
  for (TCSSToken& t : V.Tokens) {
    if (t.CType == ctHash && t.Color == 0) {
      const uint32_t color = HashColor(t.Name);
      if (color != 1) t.Color = color;
    } else if (t.CType == ctFunction && t.Name == u"var"sv) {
      V.HasVar = true;
    }
  }
  if (V.Name == u"background"sv) V.Apply = ApplyBackground;
  else if (V.Name == u"display"sv) V.Apply = ApplyDisplay;
  else if (V.Name == u"font-weight"sv) V.Apply = ApplyFontWeight;
  else if (V.Name == u"white-space"sv) V.Apply = ApplyWhiteSpace;
  else if (V.Name == u"text-decoration"sv || V.Name == u"text-decoration-line"sv)
    V.Tokens[0].Color = DecorationBits(V.Tokens[0].Name);
  V.Prefixed = HtStartsWith(V.Name, u"-"sv);

  // 11 to 13: font-family lists, inherit, stray wide keywords.
  if (V.Name == u"font-family"sv) {
    if (count == 1 && IsIdent(V.Tokens[0], u"unset"sv)) V.Tokens[0].Name = TCSSText::Refer(u"inherit"sv);
    else if (count >= 2 && FamilyListHasWideKeyword(V.Tokens)) return false;
  }
  V.IsInherit = IsExactIdent(V.Tokens[0], u"inherit"sv);
  if (!V.IsInherit && (IsExactIdent(V.Tokens[0], u"revert"sv) || IsExactIdent(V.Tokens[0], u"revert-layer"sv) ||
                       IsExactIdent(V.Tokens[0], u"unset"sv)))
    return false;

  // 14 to 18: the record, the process-wide flags, the properties that lose their prefix.
  Bind(V);
  const TCSSProperty id = V.Prop->ID;
  if (id >= cspInsetBlock && id <= cspInsetInlineEnd) LogicalInsetsUsed = true;
  if (IsLogicalBoxProperty(id)) LogicalBoxPropsUsed = true;
  if (IsLogicalSizeProperty(id)) LogicalSizesUsed = true;
  if (id == cspVykLineClamp || id == cspVykBoxOrient) {
    V.Prefixed = false;
    if (id == cspVykLineClamp && !V.IsInherit && !V.HasVar && !IsNoneOrPositiveInteger(V.Tokens)) return false;
  }
  if (id == cspVykBgClip || id == cspVykTextFill) {
    V.Prefixed = false;
    if (id == cspVykBgClip && IsIdent(V.Tokens[0], u"text"sv)) BackgroundClipTextUsed = true;
  }
  if (V.Apply == ApplyGeneral && !kGeneralApplyProps.Contains(id)) V.Apply = nullptr;

  // 19 to 21: decode once.
  if (V.IsInherit) {
    V.Tokens[0].Color = CSSCachedInherit;
    return true;
  }
  if (V.HasVar) return true;  // decoded after substitution
  switch (V.Prop->PropType) {
    case cptLength:
      return PrepareLength(V, Owner);
    case cptNumber:
      if (id == cspOpacity || id == cspFillOpacity || id == cspStrokeOpacity || id == cspStopOpacity)
        return NormalizeAlphaValue(V.Tokens);
      return true;
    case cptColor: {
      TCSSTokenSequence ts;
      ts.Init(&V.Tokens);
      return ts.ReadColor(V.Tokens[0].Color);
    }
    case cptString:
      return id != cspQuotes || IsValidQuotesValue(V.Tokens);
    case cptEnum: {
      TCSSToken& first = V.Tokens[0];
      if (!V.Prop->EnumType) {
        first.Color = 0;
        return true;
      }
      int32_t ordinal = -1;
      if (CSSKeywordToEnum(*V.Prop, first.Name, ordinal)) {
        first.Color = static_cast<uint32_t>(ordinal);
        return true;
      }
      if (id == cspDisplay &&
          (CSSKeywordIs(first.Name, u"table-header-group"sv) || CSSKeywordIs(first.Name, u"table-footer-group"sv))) {
        first.Color = CSSCachedTableGroup;
        return true;
      }
      // The wrap enumeration's reverse member is written wrap-reverse.
      if (id == cspFlexWrap && CSSKeywordIs(first.Name, u"wrap-reverse"sv)) {
        first.Color = static_cast<uint32_t>(fwReverse);
        return true;
      }
      if (id == cspDisplay &&
          (CSSKeywordIs(first.Name, u"table-column"sv) || CSSKeywordIs(first.Name, u"table-column-group"sv))) {
        first.Color = CSSCachedTableColumn;
        return true;
      }
      // vertical-align lengths and percentages (CSS 2.1 10.8.1) are read when applied; the
      // alignment they give is the baseline, moved.
      if (id == cspVerticalAlign && V.Tokens.size() == 1 &&
          (first.CType == ctDimension || first.CType == ctPercentage ||
           (first.CType == ctNumber && first.Name.view() == u"0"sv))) {
        first.Color = kCachedVerticalAlignLength;
        return true;
      }
      first.Color = CSSCachedUnknownKeyword;
      return id == cspFontWeight;  // numeric weights are read when applied
    }
    case cptComplex:
      return true;
  }
  return true;
}

}  // namespace vyk
