// The cascade application: the declarations that matched one element, in ascending
// priority, become its computed-style store. On the way revert rolls back author
// declarations, an author background colour drops the user-agent background image,
// custom properties are settled and var() is substituted, logical properties land on
// their physical sides and explicit inherit is resolved against the parent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSPropertyRule.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/CSSWeightList.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

bool IsCustomName(std::u16string_view Name) { return Name.size() > 2 && Name[0] == u'-' && Name[1] == u'-'; }

TCSSProperty IdOf(const TCSSValue* V) { return V && V->Prop ? V->Prop->ID : cspUnknown; }

bool IsIdentText(const TCSSToken& T, std::u16string_view Text) {
  return T.CType == ctIdent && CSSKeywordIs(T.Name, Text);
}

// 0 a plain value, 1 "initial", 2 inherit, unset, revert or revert-layer.
int32_t CustomWideKind(const TCSSTokens& Tokens) {
  const TCSSToken* only = nullptr;
  for (const TCSSToken& t : Tokens) {
    if (t.CType == ctSpace || t.CType == ctComment) continue;
    if (only) return 0;
    only = &t;
  }
  if (!only || only->CType != ctIdent) return 0;
  if (CSSKeywordIs(only->Name, u"initial")) return 1;
  for (std::u16string_view k : {u"inherit", u"unset", u"revert", u"revert-layer"})
    if (CSSKeywordIs(only->Name, k)) return 2;
  return 0;
}

bool IsVarStart(const TCSSToken& T) { return T.CType == ctFunction && CSSKeywordIs(T.Name, u"var"); }

// Index of the parenthesis closing the one at Open; npos when it is missing.
size_t MatchingParen(const TCSSTokens& Tokens, size_t Open) {
  int32_t depth = 0;
  for (size_t i = Open; i < Tokens.size(); ++i) {
    const TCSSTokenType t = Tokens[i].CType;
    if (t == ctOpenPar) ++depth;
    else if (t == ctClosePar && --depth == 0) return i;
  }
  return String::npos;
}

// Logical side (block-start, block-end, inline-start, inline-end) to physical side
// (0 top, 1 right, 2 bottom, 3 left).
int32_t PhysicalSide(int32_t Logical, TCSSWritingMode WM, bool RTL) {
  switch (WM) {
    case wmVerticalRL:
    case wmSidewaysRL: {
      static const int32_t ltr[4] = {1, 3, 0, 2}, rtl[4] = {1, 3, 2, 0};
      return (RTL ? rtl : ltr)[Logical];
    }
    case wmVerticalLR: {
      static const int32_t ltr[4] = {3, 1, 0, 2}, rtl[4] = {3, 1, 2, 0};
      return (RTL ? rtl : ltr)[Logical];
    }
    case wmSidewaysLR: {
      static const int32_t ltr[4] = {3, 1, 2, 0}, rtl[4] = {3, 1, 0, 2};
      return (RTL ? rtl : ltr)[Logical];
    }
    default: {
      static const int32_t ltr[4] = {0, 2, 3, 1}, rtl[4] = {0, 2, 1, 3};
      return (RTL ? rtl : ltr)[Logical];
    }
  }
}

constexpr std::u16string_view kSideNames[4] = {u"top", u"right", u"bottom", u"left"};

String BoxPhysicalName(int32_t Group, int32_t Side) {
  const String side(kSideNames[Side]);
  switch (Group) {
    case 0: return u"margin-" + side;
    case 1: return u"padding-" + side;
    case 2: return u"border-" + side + u"-width";
    case 3: return u"border-" + side + u"-style";
    case 4: return u"border-" + side + u"-color";
    default: return u"border-" + side;
  }
}

// Properties whose explicit inherit is settled during the cascade; the others keep the
// keyword and their accessors follow it.
bool NeedsEarlyInherit(const TCSSPropRec& P) {
  const TCSSProperty id = P.ID;
  if (id == cspFontFamily) return true;
  switch (P.PropType) {
    case cptLength:
      return id != cspLineHeight && id != cspTextIndent && id != cspLetterSpacing && id != cspFontSize;
    case cptColor:
      return id >= cspBorderTopColor && id <= cspBorderLeftColor;
    case cptComplex:
      return id == cspColumnRule || id == cspTextShadow || id == cspBackgroundImage || id == cspBackgroundSize ||
             id == cspTransform;
    case cptNumber:
    case cptEnum:
      return id != cspUnknown && id != cspDisplay && id != cspTransitionDelay && id != cspTextDecorationLine &&
             id != cspTextAlign && id != cspBoxSizing && id != cspVerticalAlign && id != cspZoom &&
             id != cspAnimationDuration && id != cspAnimationTimingFunction && id != cspTransitionDuration;
    default:
      return false;
  }
}

// A px length as a dimension token writes it.
String PxText(float Value) {
  const double v = double(Value);
  // A whole number below a million is its digits under "%g" too; negative zero is not.
  if (std::fabs(v) < 1e6 && v == std::trunc(v) && !(v == 0 && std::signbit(v))) {
    int64_t n = int64_t(v);
    char16_t digits[8];
    size_t count = 0;
    const bool negative = n < 0;
    if (negative) n = -n;
    do {
      digits[count++] = char16_t(u'0' + n % 10);
      n /= 10;
    } while (n != 0);
    String out;
    if (negative) out += u'-';
    while (count > 0) out += digits[--count];
    return out + u"px";
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  String out;
  for (const char* c = buf; *c; ++c) out += char16_t(*c);
  return out + u"px";
}

bool IsMargin(TCSSProperty Id) { return Id >= cspMarginLeft && Id <= cspMargin; }

}  // namespace

TCSSOwnRecs& TBaseElementStyle::OwnRecs() {
  std::unique_ptr<TCSSOwnRecs>& own = EnsureStyleRareData().FOwn;
  if (!own) own = std::make_unique<TCSSOwnRecs>();
  return *own;
}

PCSSValue TBaseElementStyle::OwnedCopy(const TCSSValue& Source) {
  std::vector<std::unique_ptr<TCSSValue>>& owned = OwnRecs().Owned;
  owned.push_back(std::make_unique<TCSSValue>(Source));
  return owned.back().get();
}

// ---------------------------------------------------------------- var()

bool TBaseElementStyle::SubstituteVars(const TCSSTokens& Tokens, TCSSTokens& Out, TCSSVarNames& Stack,
                                       int32_t Depth) {
  if (Depth > CSSMaxVarDepth) return false;
  size_t i = 0;
  while (i < Tokens.size()) {
    const TCSSToken& t = Tokens[i];
    if (!IsVarStart(t)) {
      Out.push_back(t);
      ++i;
      continue;
    }
    // var ( --name [, fallback] )
    size_t open = i + 1;
    if (open >= Tokens.size() || Tokens[open].CType != ctOpenPar) return false;
    size_t nameAt = open + 1;
    while (nameAt < Tokens.size() && Tokens[nameAt].CType == ctSpace) ++nameAt;
    if (nameAt >= Tokens.size() || Tokens[nameAt].CType != ctIdent || !IsCustomName(Tokens[nameAt].Name))
      return false;
    const size_t close = MatchingParen(Tokens, open);
    if (close == String::npos) return false;
    const String name = CSSLowerText(std::u16string_view(Tokens[nameAt].Name).substr(2));
    size_t comma = nameAt + 1;
    while (comma < close && Tokens[comma].CType == ctSpace) ++comma;
    const bool hasFallback = comma < close && Tokens[comma].CType == ctComma;
    for (const String& s : Stack)
      if (s == name) return false;

    const TCSSTokens* found = nullptr;
    const TCSSPropReg* reg = nullptr;
    FindVariable(name, found, reg);
    TCSSTokens value;
    bool ok = false;
    if (found) {
      Stack.push_back(name);
      ok = SubstituteVars(*found, value, Stack, Depth + 1);
      Stack.pop_back();
      if (reg && reg->HasInitialValue && !reg->Universal && (!ok || !reg->Accepts(value))) {
        value.clear();
        ok = false;
        TStyledHTMLNode* parent = reg->InheritsFlag && FElement ? FElement->StyledParent() : nullptr;
        if (parent && parent->BaseStyle()) {
          TCSSVarNames fresh;
          TCSSTokens ref = CSSTokenRange(Tokens, i, nameAt + 1);
          ref.push_back(Tokens[close]);
          ok = parent->BaseStyle()->SubstituteVars(ref, value, fresh, Depth + 1);
        }
        if (!ok) {
          value = reg->InitialTokens;
          ok = true;
        }
      }
    }
    if (!ok) {
      if (!hasFallback) return false;
      value.clear();
      if (!SubstituteVars(CSSTokenRange(Tokens, comma + 1, close), value, Stack, Depth + 1)) return false;
    }
    Out.insert(Out.end(), value.begin(), value.end());
    if (Out.size() > CSSMaxVarTokens) return false;
    i = close + 1;
  }
  return true;
}

void TBaseElementStyle::ExpandVarValue(TCSSValuePtrs& Out, PCSSValue Source) {
  Out.clear();
  TCSSVarCacheEntry* entry = nullptr;
  std::vector<TCSSVarCacheEntry>& cache = OwnRecs().VarCache;
  for (TCSSVarCacheEntry& e : cache)
    if (e.Source == Source) {
      entry = &e;
      break;
    }
  if (!entry) {
    cache.push_back({Source, {}});
    entry = &cache.back();
  }
  TCSSTokens tokens;
  TCSSVarNames stack;
  if (!SubstituteVars(Source->Tokens, tokens, stack, 0) || tokens.empty()) {
    if (!HasKeywordDefault(Source->Name) || !VarRefsWellFormed(Source->Tokens)) return;
    tokens.assign(1, TCSSToken());
    tokens[0].CType = ctIdent;
    tokens[0].Name = u"unset";
  }
  TCSSValue copy = *Source;
  copy.Tokens = std::move(tokens);
  copy.HasVar = false;
  copy.Apply = nullptr;
  copy.IsInherit = false;
  copy.Measure = TMeasure();
  copy.Measure2 = TMeasure();
  copy.Section = nullptr;
  if (!PrepareValue(copy, nullptr) || copy.HasVar) return;
  TCSSValues expanded;
  TCSSSection::CompileValueInto(copy, expanded, nullptr);

  bool reuse = entry->Values.size() == expanded.size();
  for (size_t i = 0; reuse && i < expanded.size(); ++i) reuse = entry->Values[i]->Prop == expanded[i].Prop;
  if (!reuse) {
    entry->Values.clear();
    for (size_t i = 0; i < expanded.size(); ++i) entry->Values.push_back(OwnedCopy(TCSSValue()));
  }
  for (size_t i = 0; i < expanded.size(); ++i) {
    TCSSValue& rec = *entry->Values[i];
    const bool calc1 = expanded[i].Measure.Calc == &expanded[i].Tokens;
    const bool calc2 = expanded[i].Measure2.Calc == &expanded[i].Tokens;
    rec = std::move(expanded[i]);
    rec.Section = Source->Section;
    if (calc1) rec.Measure.Calc = &rec.Tokens;
    if (calc2) rec.Measure2.Calc = &rec.Tokens;
  }
  Out = entry->Values;
}

// ---------------------------------------------------------------- custom properties

void TBaseElementStyle::IndexCustomProps() {
  std::vector<TCSSCustomProp>& props = Custom()->Props;
  std::vector<uint32_t>& order = Custom()->Order;
  order.clear();
  // A few names are found faster by looking at each.
  constexpr size_t kIndexFrom = 16;
  if (props.size() < kIndexFrom) return;
  order.resize(props.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&props](uint32_t A, uint32_t B) { return props[A].Name < props[B].Name; });
}

void TBaseElementStyle::CollectCustomProps(const TCSSWeightList& List, const std::vector<bool>& Skip) {
  if (Custom()) {
    Custom()->Props.clear();
    Custom()->Order.clear();
    Custom()->Tokens.clear();
  }
  // The highest-priority declaration of each name wins, as for any property.
  std::unordered_set<String> seen;
  for (int32_t i = List.Count() - 1; i >= 0; --i) {
    if (!Skip.empty() && Skip[size_t(i)]) continue;
    const PCSSValue v = List.ValueAt(i);
    if (!v || !IsCustomName(v->Name)) continue;
    String name = CSSLowerText(std::u16string_view(v->Name).substr(2));
    if (!seen.insert(name).second) continue;
    if (!Custom()) EditCustom() = std::make_unique<TCSSCustomProps>();
    switch (CustomWideKind(v->Tokens)) {
      case 0: Custom()->Props.push_back({std::move(name), &v->Tokens, false}); break;
      case 1: Custom()->Props.push_back({std::move(name), nullptr, false}); break;
      default: Custom()->Props.push_back({std::move(name), nullptr, true}); break;  // takes the parent's
    }
  }
  if (!Custom()) return;
  std::vector<TCSSCustomProp>& props = Custom()->Props;
  IndexCustomProps();
  // var() inside a custom property is settled here, on the declaring element, so that
  // descendants inherit the substituted value; a cycle or a missing value makes the
  // property guaranteed-invalid.
  std::vector<const TCSSTokens*> settled(props.size());
  for (size_t i = 0; i < props.size(); ++i) {
    const TCSSTokens* raw = props[i].Tokens;
    settled[i] = raw;
    if (!raw) continue;
    bool hasVar = false;
    for (const TCSSToken& t : *raw) hasVar = hasVar || IsVarStart(t);
    if (!hasVar) continue;
    auto out = std::make_unique<TCSSTokens>();
    TCSSVarNames stack{props[i].Name};
    if (SubstituteVars(*raw, *out, stack, 0)) {
      settled[i] = out.get();
      Custom()->Tokens.push_back(std::move(out));
    } else {
      settled[i] = nullptr;
    }
  }
  // Set only now: the substitutions above read the declared values.
  for (size_t i = 0; i < props.size(); ++i) props[i].Tokens = settled[i];
  // Names that defer to the parent are dropped, so the lookup walks on to it.
  if (std::erase_if(props, [](const TCSSCustomProp& c) { return c.FromParent; }) > 0) IndexCustomProps();
}

// ---------------------------------------------------------------- logical properties

TCSSWritingMode TBaseElementStyle::WorkWritingMode(const TCSSValuePtrs& Work) const {
  for (size_t i = Work.size(); i-- > 0;)
    if (IdOf(Work[i]) == cspWritingMode) {
      const PCSSValue v = Work[i];
      if (!v->IsInherit && !v->Tokens.empty() && v->Tokens[0].Color < uint32_t(TCSSWritingModeInfo.Count()))
        return static_cast<TCSSWritingMode>(v->Tokens[0].Color);
      break;
    }
  TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr;
  return p && p->BaseStyle() ? p->BaseStyle()->WritingMode() : wmHorizontalTB;
}

TCSSDirection TBaseElementStyle::WorkDirection(const TCSSValuePtrs& Work) const {
  for (size_t i = Work.size(); i-- > 0;)
    if (IdOf(Work[i]) == cspDirection) {
      const PCSSValue v = Work[i];
      if (!v->IsInherit && !v->Tokens.empty()) return v->Tokens[0].Color == cdRTL ? cdRTL : cdLTR;
      break;
    }
  TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr;
  return p && p->BaseStyle() ? p->BaseStyle()->CalculatedDirection : cdLTR;
}

void TBaseElementStyle::MapSide(TCSSValuePtrs& Work, size_t Index, PCSSValue& Slot, std::u16string_view PhysicalName) {
  TCSSPropRec* rec = FindPropRec(PhysicalName);
  if (!rec) return;
  const TCSSValue& src = *Work[Index];
  if (!Slot) Slot = OwnedCopy(src);
  else *Slot = src;
  Slot->Prop = rec;
  Slot->Name = String(PhysicalName);
  if (src.Measure.Calc == &src.Tokens) Slot->Measure.Calc = &Slot->Tokens;
  if (src.Measure2.Calc == &src.Tokens) Slot->Measure2.Calc = &Slot->Tokens;
  Work[Index] = Slot;
}

void TBaseElementStyle::MapLogicalInsets(TCSSValuePtrs& Work) {
  bool any = false;
  for (PCSSValue v : Work) any = any || (IdOf(v) >= cspInsetBlockStart && IdOf(v) <= cspInsetInlineEnd);
  if (!any) return;
  const TCSSWritingMode wm = WorkWritingMode(Work);
  const bool rtl = WorkDirection(Work) == cdRTL;
  for (size_t i = 0; i < Work.size(); ++i) {
    const TCSSProperty id = IdOf(Work[i]);
    if (id < cspInsetBlockStart || id > cspInsetInlineEnd) continue;
    const int32_t side = PhysicalSide(id - cspInsetBlockStart, wm, rtl);
    MapSide(Work, i, OwnRecs().InsetRecs[size_t(side)], kSideNames[side]);
  }
}

void TBaseElementStyle::MapLogicalBoxProps(TCSSValuePtrs& Work) {
  bool any = false;
  for (PCSSValue v : Work) any = any || (IdOf(v) >= cspMarginBlockStart && IdOf(v) <= cspBorderInlineEnd);
  if (!any) return;
  const TCSSWritingMode wm = WorkWritingMode(Work);
  const bool rtl = WorkDirection(Work) == cdRTL;
  TCSSValuePtrs& boxRecs = OwnRecs().BoxRecs;
  if (boxRecs.empty()) boxRecs.assign(24, nullptr);
  for (size_t i = 0; i < Work.size(); ++i) {
    const TCSSProperty id = IdOf(Work[i]);
    if (id < cspMarginBlockStart || id > cspBorderInlineEnd) continue;
    const int32_t n = id - cspMarginBlockStart, group = n / 4;
    const int32_t side = PhysicalSide(n % 4, wm, rtl);
    MapSide(Work, i, boxRecs[size_t(group * 4 + side)], BoxPhysicalName(group, side));
  }
}

void TBaseElementStyle::MapLogicalSizes(TCSSValuePtrs& Work) {
  bool any = false;
  for (PCSSValue v : Work) any = any || (IdOf(v) >= cspInlineSize && IdOf(v) <= cspMaxBlockSize);
  if (!any) return;
  static constexpr std::u16string_view names[6] = {u"width",     u"height",     u"min-width",
                                                   u"min-height", u"max-width", u"max-height"};
  const bool vertical = WorkWritingMode(Work) != wmHorizontalTB;
  for (size_t i = 0; i < Work.size(); ++i) {
    const TCSSProperty id = IdOf(Work[i]);
    if (id < cspInlineSize || id > cspMaxBlockSize) continue;
    int32_t slot = id - cspInlineSize;  // inline, block, min-inline, min-block, max-inline, max-block
    if (vertical) slot ^= 1;
    MapSide(Work, i, OwnRecs().SizeRecs[size_t(slot)], names[slot]);
  }
}

// ---------------------------------------------------------------- inherit

namespace {

bool IsWidthKeyword(const TCSSToken& T) {
  return T.CType == ctIdent && (CSSKeywordIs(T.Name, u"thin") || CSSKeywordIs(T.Name, u"medium") ||
                                CSSKeywordIs(T.Name, u"thick"));
}

// The TLineStyle a keyword names, or -1.
int32_t LineStyleOf(const TCSSToken& T) {
  if (T.CType != ctIdent) return -1;
  // The keywords, made once: "lsDotted" -> "dotted".
  static const std::vector<String> keywords = [] {
    std::vector<String> k;
    for (int32_t i = 0; i < TLineStyleInfo.Count(); ++i)
      k.push_back(CSSLowerText(std::u16string(TLineStyleInfo.MemberName(i).substr(2))));
    return k;
  }();
  for (size_t i = 0; i < keywords.size(); ++i)
    if (CSSKeywordIs(T.Name, keywords[i])) return int32_t(i);
  return -1;
}

// The winning declaration of one border side's component (Kind 0 width, 1 style, 2
// colour) into V, and the token of it there; nil when V has none.
const TCSSToken* BorderSidePick(const TBaseElementStyle* P, int32_t Side, int32_t Kind, PCSSValue& V) {
  static constexpr TCSSProperty groups[3] = {cspBorderWidth, cspBorderStyle, cspBorderColor};
  static constexpr TCSSProperty firsts[3] = {cspBorderTopWidth, cspBorderTopStyle, cspBorderTopColor};
  const TCSSProperty longhand = static_cast<TCSSProperty>(firsts[Kind] + Side);
  const TCSSProperty sideShorthand = static_cast<TCSSProperty>(cspBorderTop + Side);
  V = P->FirstPropOf(TCSSproperties{cspBorder, sideShorthand, groups[Kind], longhand});
  if (!V || V->Tokens.empty()) return nullptr;
  const TCSSProperty vid = IdOf(V);
  if (vid == longhand) return &V->Tokens[0];
  if (vid == groups[Kind]) {
    const size_t n = V->Tokens.size();
    const size_t at = n == 1 ? 0 : n == 2 ? size_t(Side % 2) : n == 3 ? (Side == 3 ? 1 : size_t(Side)) : size_t(Side);
    return at < n ? &V->Tokens[at] : nullptr;
  }
  for (const TCSSToken& t : V->Tokens) {
    const bool width = t.CType == ctDimension || t.CType == ctNumber || IsWidthKeyword(t);
    const bool style = LineStyleOf(t) >= 0;
    if ((Kind == 0 && width) || (Kind == 1 && style) || (Kind == 2 && !width && !style)) return &t;
  }
  return nullptr;
}

// The px width of a side whose width component is Pick in the declaration V: medium
// when V gives none, 0 without V.
float BorderPickPx(TBaseElementStyle* P, const TCSSToken* Pick, PCSSValue V) {
  float px = 0;
  if (Pick) {
    TMeasure m;
    m.Init(P);
    if (!BorderWidthKeyword(Pick->Name, m)) {
      TCSSTokens one{*Pick};
      TCSSTokenSequence ts;
      ts.Init(&one);
      m.Decode(ts);
    }
    px = m.PxF();
  } else if (V) {
    TMeasure m;
    m.Init(P);
    BorderWidthKeyword(u"medium", m);
    px = m.PxF();
  }
  return !std::isfinite(px) || px < 0 ? 0 : px;
}

}  // namespace

float TBaseElementStyle::BorderSidePx(TBaseElementStyle* P, int32_t Side) {
  PCSSValue v = nullptr;
  const TCSSToken* pick = BorderSidePick(P, Side, 0, v);
  // A side whose style is none or hidden has no width ("border-left:none" beside a
  // drawn bottom border drew a medium left one).
  PCSSValue styled = nullptr;
  if (const TCSSToken* style = BorderSidePick(P, Side, 1, styled)) {
    const int32_t ls = LineStyleOf(*style);
    if (ls == lsNone || ls == lsHidden) return 0;
  }
  return BorderPickPx(P, pick, v);
}

TCSSToken TBaseElementStyle::BorderSideToken(TBaseElementStyle* P, int32_t Side, int32_t Kind, TMeasure& M,
                                              uint32_t DefaultColor) {
  PCSSValue v = nullptr;
  const TCSSToken* pick = BorderSidePick(P, Side, Kind, v);
  TCSSToken out;
  M.Init(nullptr);
  if (Kind == 0) {
    const float px = BorderPickPx(P, pick, v);
    out.CType = ctDimension;
    out.AsFloat = px;
    out.MUnit = muPX;
    out.Name = PxText(px);
    M.SetPx(px);
  } else if (Kind == 1) {
    const int32_t ls = pick ? LineStyleOf(*pick) : -1;
    out.CType = ctIdent;
    out.Color = static_cast<uint32_t>(ls < 0 ? lsNone : ls);
    out.Name = CSSLowerText(TLineStyleInfo.MemberName(int32_t(out.Color)).substr(2));
  } else {
    uint32_t color = DefaultColor;
    if (pick) {
      const TCSSToken* end = v->Tokens.data() + v->Tokens.size();
      TCSSTokens one(pick, end);
      TCSSTokenSequence ts;
      ts.Init(&one);
      uint32_t c = 0;
      // currentColor is the default, the element's own colour.
      if (ts.ReadColor(c) && c != HtColorCurrent) color = c;
    }
    out.CType = ctHash;
    out.Color = color;
  }
  return out;
}

uint32_t TBaseElementStyle::WorkTextColor(const TCSSValuePtrs& Work) {
  for (size_t i = Work.size(); i-- > 0;)
    if (IdOf(Work[i]) == cspColor) {
      const PCSSValue v = Work[i];
      // currentColor on color itself is the parent's colour.
      if (!v->IsInherit && !v->Tokens.empty() && !v->HasVar && v->Tokens[0].Color != HtColorCurrent)
        return v->Tokens[0].Color;
      break;
    }
  TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr;
  uint32_t color = FElement ? FElement->DefaultTextColor() : 0xFF000000u;
  if (p && p->BaseStyle()) p->BaseStyle()->GetColorProp(cspColor, color, true);
  return color;
}

PCSSValue TBaseElementStyle::InheritedValue(PCSSValue Value, TStyledHTMLNode* Parent, bool Ancestors,
                                            const TCSSValuePtrs& Work) {
  TBaseElementStyle* ps = Parent->BaseStyle();
  const TCSSProperty id = IdOf(Value);
  PCSSValue found = ps->FindProp(id, Ancestors);
  const bool sideWidth = id >= cspBorderTopWidth && id <= cspBorderLeftWidth;
  const bool sideStyle = id >= cspBorderTopStyle && id <= cspBorderLeftStyle;
  const bool sideColor = id >= cspBorderTopColor && id <= cspBorderLeftColor;
  if (sideWidth || sideStyle || sideColor) {
    // The parent's computed side, whichever of border, the side's shorthand, the group
    // shorthand and the longhand gave it.
    const int32_t side = sideWidth ? id - cspBorderTopWidth : sideStyle ? id - cspBorderTopStyle : id - cspBorderTopColor;
    const int32_t kind = sideWidth ? 0 : sideStyle ? 1 : 2;
    TCSSValue synth;
    synth.Name = Value->Name;
    synth.Prop = Value->Prop;
    synth.Apply = Value->Apply;
    synth.Tokens.push_back(BorderSideToken(ps, side, kind, synth.Measure, WorkTextColor(Work)));
    std::vector<TCSSInheritRec>& recs = OwnRecs().InheritRecs;
    for (TCSSInheritRec& r : recs)
      if (r.Prop == Value->Prop) {
        *r.Value = synth;
        return r.Value;
      }
    PCSSValue copy = OwnedCopy(synth);
    recs.push_back({Value->Prop, copy});
    return copy;
  }
  if (!found || found->IsInherit) return found;
  if (found->Prop->PropType != cptLength || found->Measure.Calc) return found;
  bool fontRelative = found->Measure.FMUnit == muEM || found->Measure.FMUnit == muCH;
  for (const TCSSToken& t : found->Tokens) {
    if (t.CType == ctFunction) break;
    fontRelative = fontRelative || (t.CType == ctDimension && (t.MUnit == muEM || t.MUnit == muCH));
  }
  if (!fontRelative) return found;
  // em and ch refer to the parent's font, so they are settled in px here.
  TCSSInheritRec* rec = nullptr;
  std::vector<TCSSInheritRec>& recs = OwnRecs().InheritRecs;
  for (TCSSInheritRec& r : recs)
    if (r.Prop == Value->Prop) rec = &r;
  if (!rec) {
    PCSSValue copy = OwnedCopy(TCSSValue());
    recs.push_back({Value->Prop, copy});
    rec = &recs.back();
  }
  TCSSValue& v = *rec->Value;
  v = *found;
  const float em = ps->IntFontSize;
  const float ch = em * 0.5f;
  for (TCSSToken& t : v.Tokens)
    if (t.CType == ctDimension && (t.MUnit == muEM || t.MUnit == muCH)) {
      t.AsFloat *= t.MUnit == muEM ? em : ch;
      t.MUnit = muPX;
      t.Name = PxText(t.AsFloat);
    }
  if (v.Measure.FMUnit == muEM || v.Measure.FMUnit == muCH) {
    v.Measure.FValue *= v.Measure.FMUnit == muEM ? em : ch;
    v.Measure.FMUnit = muPX;
  }
  return &v;
}

void TBaseElementStyle::ResolveInherits(TCSSValuePtrs& Work) {
  if (Work.empty() || !FElement) return;
  // Only inherit values are resolved here, and most cascades hold none.
  if (std::none_of(Work.begin(), Work.end(), [](PCSSValue v) { return v->IsInherit; })) return;
  TStyledHTMLNode* parent = FElement->StyledParent();
  TCSSproperties seen, drop;
  for (size_t i = Work.size(); i-- > 0;) {
    const PCSSValue v = Work[i];
    const TCSSProperty id = IdOf(v);
    if (!v->Prop || id == cspUnknown || seen.Contains(id)) continue;
    seen.Include(id);
    if (!v->IsInherit || !NeedsEarlyInherit(*v->Prop)) continue;
    PCSSValue found = nullptr;
    if (parent && parent->BaseStyle())
      found = InheritedValue(v, parent, v->Prop->Inherited || id == cspVisibility || id == cspWordSpacing, Work);
    if (found && !found->IsInherit) Work[i] = found;
    else drop.Include(id);
  }
  if (!drop.Empty()) std::erase_if(Work, [&](PCSSValue v) { return v->Prop && drop.Contains(IdOf(v)); });
}

// ---------------------------------------------------------------- general groups

namespace {

// The properties whose values UpdateGeneralProps sorts into groups.
constexpr TCSSproperties kGeneralGroupProps{
    cspMarginLeft,       cspMarginTop,         cspMarginRight,        cspMarginBottom,       cspPaddingLeft,
    cspPaddingTop,       cspPaddingRight,      cspPaddingBottom,      cspBorderStyle,        cspBorderTopStyle,
    cspBorderRightStyle, cspBorderBottomStyle, cspBorderLeftStyle,    cspBorderRadius,       cspBackgroundColor,
    cspBackgroundImage};

}  // namespace

void TBaseElementStyle::UpdateGeneralProps() {
  GeneralProps = 0;
  RelativeProps = 0;
  MarginOfContainer = false;
  for (PCSSValue v : FProps) {
    const TCSSProperty id = IdOf(v);
    // Most values are of none of the groups.
    if (!kGeneralGroupProps.Contains(id)) continue;
    const TMeasure& m = v->Measure;
    const bool relative = m.FMUnit == muPercent || m.FMUnit == muEM;
    if (id >= cspMarginLeft && id <= cspMarginBottom) {
      if (m.FValue != 0 || m.Calc) {
        GeneralProps |= CSSGeneralBit(cgMargin);
        if (relative) RelativeProps |= CSSGeneralBit(cgMargin);
        if (m.FMUnit == muPercent || (m.Calc && HasPercentToken(m.Calc))) MarginOfContainer = true;
      }
    } else if (id >= cspPaddingLeft && id <= cspPaddingBottom) {
      const bool fn = !v->Tokens.empty() && v->Tokens[0].CType == ctFunction;
      if ((m.Flags.Contains(mfNotAuto) && (m.FValue != 0 || m.Calc)) || fn) {
        GeneralProps |= CSSGeneralBit(cgPadding);
        if (relative) RelativeProps |= CSSGeneralBit(cgPadding);
      }
    } else if ((id >= cspBorderStyle && id <= cspBorderLeftStyle)) {
      if (!v->Tokens.empty() && v->Tokens[0].Color != lsNone) GeneralProps |= CSSGeneralBit(cgBorder);
    } else if (id == cspBorderRadius) {
      GeneralProps |= CSSGeneralBit(cgBorder);
    } else if (id == cspBackgroundColor) {
      const bool none = v->Tokens.size() == 1 && (IsIdentText(v->Tokens[0], u"none") ||
                                                  IsIdentText(v->Tokens[0], u"transparent"));
      TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr;
      const bool parentHas = p && p->BaseStyle() && (p->BaseStyle()->GeneralProps & CSSGeneralBit(cgBackground));
      if (none || (v->IsInherit && !parentHas)) GeneralProps &= uint8_t(~CSSGeneralBit(cgBackground));
      else GeneralProps |= CSSGeneralBit(cgBackground);
    } else if (id == cspBackgroundImage) {
      GeneralProps |= CSSGeneralBit(cgBackground);
    }
  }
  // A border shorthand with a visible width draws a border.
  if (!(GeneralProps & CSSGeneralBit(cgBorder)) &&
      (PropertySet.Contains(cspBorder) || PropertySet.Contains(cspBorderTop) || PropertySet.Contains(cspBorderRight) ||
       PropertySet.Contains(cspBorderBottom) || PropertySet.Contains(cspBorderLeft)))
    for (int32_t side = 0; side < 4; ++side) {
      if (BorderSidePx(this, side) != 0) {
        GeneralProps |= CSSGeneralBit(cgBorder);
        break;
      }
    }
}

// ---------------------------------------------------------------- the cascade

namespace {

// The cascade's work list keeps its memory from one element to the next; a nested
// cascade finds none kept and makes its own.
thread_local TCSSValuePtrs tKeptWork;
// The winners are gathered here and copied into the style at their exact number: a
// first cascade would otherwise grow each style's list one step at a time.
thread_local TCSSValuePtrs tWinners;

struct TWorkList {
  TCSSValuePtrs List = std::move(tKeptWork);
  TWorkList() { List.clear(); }
  ~TWorkList() {
    List.clear();
    tKeptWork = std::move(List);
  }
  TWorkList(const TWorkList&) = delete;
  TWorkList& operator=(const TWorkList&) = delete;
};

}  // namespace

void TBaseElementStyle::ApplyCascade(const TCSSWeightList& List, bool Append) {
  FExRatio = 0;
  const int32_t count = List.Count();

  // Roll-back: a revert drops the lower author declarations of its property.
  std::vector<bool> skip;
  bool anyRevert = false, anyCustom = false;
  for (int32_t i = 0; i < count; ++i) {
    const PCSSValue v = List.ValueAt(i);
    anyRevert = anyRevert || v->IsRevert;
    anyCustom = anyCustom || IsCustomName(v->Name);
  }
  if (anyRevert) {
    skip.assign(size_t(count), false);
    TCSSproperties seen, rolledBack;
    bool allRolledBack = false;
    for (int32_t i = count - 1; i >= 0; --i) {
      const PCSSValue v = List.ValueAt(i);
      const bool author = List.OrderAt(i) >= CSSHintOrderFirst;
      const TCSSProperty id = IdOf(v);
      if (v->IsRevert) {
        skip[size_t(i)] = true;
        if (v->Name == u"all") allRolledBack = true;
        else if (!seen.Contains(id)) {
          seen.Include(id);
          rolledBack.Include(id);
        }
      } else if (id != cspUnknown && rolledBack.Contains(id)) {
        skip[size_t(i)] = author;
      } else {
        if (!seen.Contains(id)) seen.Include(id);
        if (allRolledBack && author && id != cspDirection && id != cspUnicodeBidi && !IsCustomName(v->Name)) {
          skip[size_t(i)] = true;
          rolledBack.Include(id);
        }
      }
    }
  }
  auto skipped = [&](int32_t i) { return !skip.empty() && skip[size_t(i)]; };

  // Without custom properties before or now there is nothing to collect or clear.
  if (!Append && (anyCustom || Custom())) CollectCustomProps(List, skip);

  // An author background colour hides the user-agent background image.
  TCSSValuePtrs expansion;
  bool authorColor = false, uaImage = false;
  for (int32_t i = 0; i < count; ++i) {
    if (skipped(i)) continue;
    const PCSSValue v = List.ValueAt(i);
    const TCSSProperty id = IdOf(v);
    if (id == cspBackgroundColor && List.OrderAt(i) >= CSSHintOrderFirst && !authorColor) {
      if (!v->HasVar) authorColor = true;
      else {
        ExpandVarValue(expansion, v);
        for (PCSSValue e : expansion) authorColor = authorColor || !e->IsRevert;
      }
    } else if (id == cspBackgroundImage && List.OrderAt(i) < CSSHintOrderFirst) {
      uaImage = true;
    }
  }
  if (authorColor && uaImage) {
    if (skip.empty()) skip.assign(size_t(count), false);
    for (int32_t i = 0; i < count; ++i)
      if (IdOf(List.ValueAt(i)) == cspBackgroundImage && List.OrderAt(i) < CSSHintOrderFirst) skip[size_t(i)] = true;
  }

  TWorkList kept;
  TCSSValuePtrs& work = kept.List;
  work.reserve(size_t(count) + 8);
  for (int32_t i = 0; i < count; ++i) {
    if (skipped(i)) continue;
    const PCSSValue v = List.ValueAt(i);
    if (anyCustom && IsCustomName(v->Name)) continue;
    if (!v->HasVar) {
      work.push_back(v);
      continue;
    }
    ExpandVarValue(expansion, v);
    for (PCSSValue e : expansion)
      if (!e->IsRevert) work.push_back(e);
  }

  if (LogicalInsetsUsed) MapLogicalInsets(work);
  if (LogicalBoxPropsUsed) MapLogicalBoxProps(work);
  if (LogicalSizesUsed) MapLogicalSizes(work);
  ResolveInherits(work);

  const size_t n = work.size();
  if (!Append) {
    FProps.clear();
    PropertySet = TCSSproperties();
    if (n == 0) {
      UpdateGeneralProps();
      return;
    }
    TCSSValuePtrs& winners = tWinners;
    winners.clear();
    for (size_t i = n; i-- > 0;) {
      const PCSSValue v = work[i];
      const TCSSProperty id = IdOf(v);
      if (id != cspUnknown && PropertySet.Contains(id)) continue;
      winners.push_back(v);
      PropertySet.Include(id);
    }
    FProps.assign(winners.begin(), winners.end());
  } else {
    TCSSValuePtrs fresh(work.rbegin(), work.rend());
    FProps.insert(FProps.begin(), fresh.begin(), fresh.end());
    for (PCSSValue v : work) PropertySet.Include(IdOf(v));
  }

  for (PCSSValue v : work) {
    const TCSSProperty id = IdOf(v);
    const bool undeclared = v->Prop && v->Prop->PropType == cptLength && !IsMargin(id) &&
                            !v->Measure.Flags.Contains(mfNotAuto) &&
                            !(!v->Tokens.empty() && v->Tokens[0].CType == ctFunction);
    if (undeclared) PropertySet.Exclude(id);
    else PropertySet.Include(id);
    if (v->Apply) {
      TCSSTokenSequence ts;
      ts.Init(&v->Tokens);
      v->Apply(this, v, ts);
    }
  }
  UpdateGeneralProps();
}

}  // namespace vyk
