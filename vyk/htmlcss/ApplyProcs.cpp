// The effects a few properties have at the moment the cascade applies them: display,
// position, visibility, z-index, font style bits, white-space, word breaking, direction,
// zoom, clear and counters go into fields of the computed style or the node.
#include "vyk/htmlcss/ApplyProcs.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSAnimation.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementBackground.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/FastStringList.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr uint32_t kInheritOrdinal = CSSCachedInherit;
// Tokens of one counter-reset or counter-increment value read at most.
constexpr size_t kMaxCounterTokens = 256;
constexpr float kMaxZIndex = 100000000.0f;

// The number a token is written as (its leading numeric text); the first token of a
// prepared value caches an ordinal over its number, so the text is read again.
bool TokenNumber(const TCSSToken& T, double& Out) {
  if (T.CType != ctNumber && T.CType != ctDimension && T.CType != ctPercentage) return false;
  std::string ascii;
  // A unit that begins with e is partly collected: 1.5em gives 1.5e, from which strtod still reads
  // 1.5.
  for (char16_t c : T.Name) {
    if (!(CSSIsDigit(c) || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) break;
    ascii += static_cast<char>(c);
  }
  char* end = nullptr;
  Out = std::strtod(ascii.c_str(), &end);
  // Text without digits and numbers that overflow to infinity give false. Out is written even
  // then, so use it only after a true answer.
  return end && end != ascii.c_str() && std::isfinite(Out);
}

// Null when the style has no element or the element has no styled parent, so callers that inherit
// must test the answer.
TBaseElementStyle* ParentStyleOf(TBaseElementStyle* Style) {
  TStyledHTMLNode* e = Style->FElement;
  TStyledHTMLNode* p = e ? e->StyledParent() : nullptr;
  return p ? p->BaseStyle() : nullptr;
}

bool Is(const TCSSToken* T, std::u16string_view Keyword) {
  return T && T->CType == ctIdent && CSSKeywordIs(T->Name, Keyword);
}

// Each weight is a bit of its own in a set that also holds italic, underline and strike-out, so
// the old weight must go before another is included.
void ClearWeightBits(THtFontStyles& S) {
  for (THtFontStyle f : {hfsBold, hfsThin, hfsUltraLight, hfsLight, hfsMedium, hfsSemibold, hfsExtrabold, hfsBlack})
    S.Exclude(f);
}

// Normal also undoes a break-word that word-wrap put into CalculatedWordBreak. CalculatedWbWord
// marks one that word-break itself asked for, and that one stays.
void SetOverflowWrap(TBaseElementStyle* S, uint32_t V) {
  if (V > 2) return;
  S->CalculatedOw = static_cast<TCSSWordWrap>(V);
  if (V == wwNormal && S->CalculatedWordBreak == wbBreakWord && !S->CalculatedWbWord) S->CalculatedWordBreak = wbNormal;
}

bool IsBackgroundProperty(TCSSProperty Id) {
  return Id == cspBackgroundImage || Id == cspBackgroundPositionX || Id == cspbackgroundPositionY ||
         Id == cspBackgroundPosition || Id == cspBackgroundAttachment || Id == cspBackgroundSize;
}

// animation, its longhands, transition and transition-duration.
bool ApplyAnimationValue(TBaseElementStyle* S, TCSSProperty Id, TCSSTokenSequence& TS) {
  // ApplyValue has checked that TS.T is not null. A true answer means the property is dealt with
  // here, even when its value was unusable and changed nothing.
  const TCSSToken& t = *TS.T;
  switch (Id) {
    case cspAnimation:
      S->ParseAnimation(TS);
      return true;
    case cspTransition:
      S->ParseTransition(TS);
      return true;
    case cspAnimationName:
      S->EnsureAnimation()->Name = t.Name;
      return true;
    case cspAnimationDuration:
      if (t.CType == ctDimension || t.CType == ctNumber) S->EnsureAnimation()->Duration = CSSTimeMs(t.AsFloat, t.MUnit == muS);
      return true;
    case cspAnimationTimingFunction: {
      int32_t e = -1;
      TCSSAnimation* a = S->EnsureAnimation();
      if (t.CType == ctIdent && HtStrToEnum(u"tm", t.Name, TCSSTimingNames, e)) a->Timing = TCSSTiming(e);
      return true;
    }
    case cspTransitionDuration:
      // Only transitions already in the list are changed, all to the one duration of the current
      // token; none is created.
      if (S->Transitions() && (t.CType == ctDimension || t.CType == ctNumber))
        for (int32_t i = 0; i < S->Transitions()->Count(); ++i)
          if (auto* tr = static_cast<TCSSTransition*>(S->Transitions()->GetObject(i)))
            tr->Duration = CSSTimeMs(t.AsFloat, t.MUnit == muS);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ApplyGeneral(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS) {
  if (Style) Style->ApplyValue(Value, TS);
}

void ApplyBackground(TBaseElementStyle* Style, TCSSValue*, TCSSTokenSequence& TS) {
  if (Style) Style->GetBackground()->Parse(TS);
}

// Works from the ordinal cached in the token's Color, not from its text; an ordinal that fits no
// branch leaves FDisplay as it was.
void ApplyDisplay(TBaseElementStyle* Style, TCSSValue*, TCSSTokenSequence& TS) {
  if (!Style || !TS.T) return;
  const uint32_t ordinal = TS.T->Color;
  if (ordinal == kInheritOrdinal) {
    TBaseElementStyle* p = ParentStyleOf(Style);
    Style->FDisplay = p ? p->FDisplay : dsInline;
  } else if (ordinal < uint32_t(TDisplayStyleInfo.Count())) {
    Style->FDisplay = static_cast<TDisplayStyle>(ordinal);
  } else if (ordinal == CSSCachedTableGroup) {
    Style->FDisplay = dsTableRowGroup;
  } else if (ordinal == CSSCachedTableColumn) {
    // CSS 2 17.2: column boxes hold no content and are never rendered. The table reads
    // col and colgroup itself, so they keep the display they had.
    const TStyledHTMLNode* e = Style->Element();
    if (!e || (e->Tag() != u"col" && e->Tag() != u"colgroup")) Style->FDisplay = dsNone;
  }
}

void ApplyFontWeight(TBaseElementStyle* Style, TCSSValue*, TCSSTokenSequence& TS) {
  if (!Style || !TS.T) return;
  THtFontStyles& s = Style->CalculatedTextStyle;
  // Cleared before the token is read, so normal, 400 and the values refused below all end with no
  // weight bit.
  ClearWeightBits(s);
  const TCSSToken& t = *TS.T;
  if (t.CType == ctIdent) {
    if (CSSKeywordIs(t.Name, u"bold") || CSSKeywordIs(t.Name, u"bolder")) s.Include(hfsBold);
    else if (CSSKeywordIs(t.Name, u"lighter")) s.Include(hfsLight);
    return;
  }
  double n = 0;
  if (t.CType != ctNumber || !TokenNumber(t, n) || n != std::floor(n)) return;
  // Tested from heavy to light, and above 400 each band includes its upper bound: 700 is bold, 701
  // extrabold, 500 medium. Below 400 the lower bound counts: 350 is light, 199 thin.
  if (n > 800) s.Include(hfsBlack);
  else if (n > 700) s.Include(hfsExtrabold);
  else if (n > 600) s.Include(hfsBold);
  else if (n > 500) s.Include(hfsSemibold);
  else if (n > 400) s.Include(hfsMedium);
  else if (n == 400) return;
  else if (n >= 300) s.Include(hfsLight);
  else if (n >= 200) s.Include(hfsUltraLight);
  else s.Include(hfsThin);
}

void ApplyWhiteSpace(TBaseElementStyle* Style, TCSSValue*, TCSSTokenSequence& TS) {
  if (!Style || !TS.T) return;
  const uint32_t ordinal = TS.T->Color;
  if (ordinal == kInheritOrdinal) {
    // Without a parent the value already held stays, unlike display, which falls back to inline.
    if (TBaseElementStyle* p = ParentStyleOf(Style)) Style->WhiteSpace = p->WhiteSpace;
  } else if (ordinal < uint32_t(TWhiteSpaceInfo.Count())) {
    Style->WhiteSpace = static_cast<TWhiteSpace>(ordinal);
  }
}

// Offers one declaration to the background, then to the animation properties, then to the switch;
// the first that accepts it ends the work. Cases that cast an ordinal to an enum check its range
// first.
void TBaseElementStyle::ApplyValue(TCSSValue* Value, TCSSTokenSequence& TS) {
  if (!Value || !Value->Prop || Value->Name.size() < 2) return;
  // Must come before t and ordinal are read, so that both describe the resolved value and not the
  // var call.
  if (TS.T && TS.T->CType == ctFunction && CSSKeywordIs(TS.T->Name, u"var")) ResolveVars(TS);
  const TCSSToken* t = TS.T;
  if (!t) return;
  const uint32_t ordinal = t->Color;
  TBaseElementStyle* parent = ParentStyleOf(this);
  if (IsBackgroundProperty(Value->Prop->ID) && GetBackground()->ApplyValue(*Value, TS)) return;
  if (ApplyAnimationValue(this, Value->Prop->ID, TS)) return;
  switch (Value->Prop->ID) {
    case cspPosition:
      // Sticky is stored as static, so FPosition never receives epSticky from this step.
      if (ordinal < uint32_t(TElementPositionInfo.Count()))
        FPosition = ordinal == epSticky ? epStatic : static_cast<TElementPosition>(ordinal);
      break;
    case cspTextDecorationLine:
      if (ordinal == kInheritOrdinal) {
        if (parent) {
          if (parent->CalculatedTextStyle.Contains(hfsUnderline)) CalculatedTextStyle.Include(hfsUnderline);
          else CalculatedTextStyle.Exclude(hfsUnderline);
        }
      } else if (Is(t, u"none")) {
        CalculatedTextStyle.Exclude(hfsUnderline);
        CalculatedTextStyle.Exclude(hfsStrikeOut);
      } else if (Is(t, u"underline")) {
        CalculatedTextStyle.Include(hfsUnderline);
      } else if (Is(t, u"line-through")) {
        CalculatedTextStyle.Include(hfsStrikeOut);
      }
      break;
    case cspTextDecoration:
      CalculatedTextStyle.Exclude(hfsUnderline);
      CalculatedTextStyle.Exclude(hfsStrikeOut);
      if (ordinal == kInheritOrdinal) {
        if (parent) CalculatedTextStyle = parent->CalculatedTextStyle;
      } else {
        // Here the ordinal is a set of bits, 4 for underline and 8 for strike-out, so 12 sets
        // both. Inherit is tested first so that its ordinal is not read as bits.
        if (ordinal & 4) CalculatedTextStyle.Include(hfsUnderline);
        if (ordinal & 8) CalculatedTextStyle.Include(hfsStrikeOut);
      }
      break;
    case cspFontStyle:
      if (Is(t, u"italic")) CalculatedTextStyle.Include(hfsItalic);
      else CalculatedTextStyle.Exclude(hfsItalic);
      break;
    case cspVisibility:
      if (ordinal < uint32_t(TCSSVisibilityInfo.Count())) Visibility = static_cast<TCSSVisibility>(ordinal);
      break;
    case cspZIndex: {
      double n = 0;
      // Clamped before rounding so the result fits an int32_t: 3000000000 becomes 100000000. A
      // keyword such as auto is no number and leaves ZIndex as it was.
      if (TokenNumber(*t, n)) ZIndex = static_cast<int32_t>(std::lround(std::fmax(std::fmin(n, kMaxZIndex), -kMaxZIndex)));
      break;
    }
    case cspDirection:
      if (ordinal < uint32_t(TCSSDirectionInfo.Count())) CalculatedDirection = static_cast<TCSSDirection>(ordinal);
      break;
    case cspWordWrap:
      // word-wrap and overflow-wrap share one property ID, and the record tells them apart. Under
      // word-wrap, break-word goes into CalculatedWordBreak, and an earlier anywhere is lowered to
      // break-word.
      if (Value->Prop == OverflowWrapRec) {
        SetOverflowWrap(this, ordinal);
      } else if (ordinal == wwNormal) {
        if (CalculatedOw != wwNormal) SetOverflowWrap(this, wwNormal);
      } else if (ordinal == wwBreakWord) {
        CalculatedWordBreak = wbBreakWord;
        if (CalculatedOw == wwAnywhere) CalculatedOw = wwBreakWord;
      } else if (ordinal == wwAnywhere) {
        SetOverflowWrap(this, wwAnywhere);
      }
      break;
    case cspWordBreak:
      if (ordinal < uint32_t(TCSSWordBreakInfo.Count())) {
        CalculatedWordBreak = static_cast<TCSSWordBreak>(ordinal);
        // Kept apart because word-wrap and hyphens can overwrite CalculatedWordBreak later, while
        // these two flags still tell what word-break asked for.
        CalculatedKeepAll = ordinal == wbKeepAll;
        CalculatedWbWord = ordinal == wbBreakWord || ordinal == wbBreakAll;
      }
      break;
    case cspZoom: {
      double n = 0;
      // 150% and 1.5 both give 1.5; zero, negative and non-numeric values leave Zoom as it was.
      if (TokenNumber(*t, n) && n > 0) Zoom = static_cast<float>(t->CType == ctPercentage ? n / 100 : n);
      break;
    }
    case cspHyphens:
      if (Is(t, u"auto")) CalculatedWordBreak = wbHyphens;
      break;
    case cspClear:
      if (Is(t, u"left")) Clear = 1;
      else if (Is(t, u"right")) Clear = 2;
      else if (Is(t, u"both")) Clear = 3;
      break;
    case cspCounterReset:
    case cspCounterIncrement: {
      // CSS Lists 3, 4.1 and 4.2: a list of names, each with an optional whole number
      // (reset to 0 or add 1 when left out).
      if (!FElement) break;
      const bool reset = Value->Prop->ID == cspCounterReset;
      const auto apply = [&](std::u16string_view Name, double N) {
        // The bound lies inside int32_t, whose top is 2147483647, so huge counts clamp instead of
        // overflowing.
        const int32_t number = static_cast<int32_t>(std::lround(std::fmax(std::fmin(N, 2e9), -2e9)));
        if (reset) FElement->SetCounter(Name, number);
        else FElement->IncrementCounter(Name, number);
      };
      // Holds a counter name until its number is known. For counter-increment with "a 3 b", a is
      // held, 3 is applied to it, and b is held and raised by 1 after the loop; counter-reset
      // would set b to 0.
      std::u16string name;
      size_t steps = 0;
      for (; TS.T && steps < kMaxCounterTokens; TS.Next(), ++steps) {
        const TCSSToken& k = *TS.T;
        double n = 0;
        if (!name.empty() && TokenNumber(k, n)) {
          apply(name, n);
          name.clear();
          continue;
        }
        // Any other token closes the waiting name with the default: in "a b 5", reading b applies
        // a first, and 5 then goes to b. A number with no name waiting is ignored.
        if (!name.empty()) apply(name, reset ? 0 : 1);
        name.clear();
        if (k.CType == ctIdent && !CSSKeywordIs(k.Name, u"none")) name = k.Name;
      }
      // Applies a name that ends the list, or one still waiting when the token limit stops the
      // loop.
      if (!name.empty()) apply(name, reset ? 0 : 1);
      break;
    }
    default:
      // Transitions, animations, backgrounds and the SVG properties have no eager
      // effect on this style.
      break;
  }
}

}  // namespace vyk
