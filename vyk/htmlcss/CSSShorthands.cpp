// TCSSSection::CompileValueInto: declared values to the longhand (and intermediate
// shorthand) values the cascade reads.
#include "vyk/htmlcss/CSSSection.h"

#include <cmath>
#include <string>
#include <vector>

#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

// revert spreads through members and extra lists; the registry has no deeper chains.
constexpr int32_t kMaxRevertDepth = 8;

constexpr size_t kNone = static_cast<size_t>(-1);

bool IsIdent(const TCSSToken& T, std::u16string_view LowerKeyword) {
  return T.CType == ctIdent && CSSKeywordIs(T.Name, LowerKeyword);
}

bool IsExactIdent(const TCSSToken& T, std::u16string_view Keyword) { return T.CType == ctIdent && T.Name == Keyword; }

bool IsNumeric(const TCSSToken& T) {
  return T.CType == ctNumber || T.CType == ctPercentage || T.CType == ctDimension;
}

bool IsMathCall(const TCSSToken& T) { return T.CType == ctFunction && IsMathFunctionName(T.Name); }

bool NamesMember(std::u16string_view Prefix, const TCSSEnumInfo& Info, std::u16string_view Keyword,
                 int32_t* Ordinal = nullptr) {
  int32_t ordinal = -1;
  const bool found = CSSKeywordToEnum(Prefix, Keyword, &Info, ordinal);
  if (Ordinal) *Ordinal = ordinal;
  return found;
}

bool IsWidthKeyword(const TCSSToken& T) { return IsIdent(T, u"thin"sv) || IsIdent(T, u"medium"sv) || IsIdent(T, u"thick"sv); }

// The five keywords that make some shorthands give nothing ("default" is not one here).
bool IsWideKeywordOfFive(const TCSSToken& T) {
  for (std::u16string_view k : {u"inherit"sv, u"initial"sv, u"unset"sv, u"revert"sv, u"revert-layer"sv})
    if (IsIdent(T, k)) return true;
  return false;
}

// The last token of the component starting at I: a function's call ends at the
// parenthesis that balances its own (an unclosed call runs to the end).
size_t ComponentEnd(const TCSSTokens& Tokens, size_t I) {
  if (Tokens[I].CType != ctFunction) return I;
  int32_t depth = 0;
  for (size_t k = I + 1; k < Tokens.size(); ++k) {
    if (Tokens[k].CType == ctOpenPar) ++depth;
    else if (Tokens[k].CType == ctClosePar && --depth <= 0) return k;
  }
  return Tokens.size() - 1;
}

// The first comma outside parentheses at or after From; kNone when there is none.
size_t TopLevelComma(const TCSSTokens& Tokens, size_t From = 0) {
  int32_t depth = 0;
  for (size_t i = From; i < Tokens.size(); ++i) {
    const TCSSTokenType type = Tokens[i].CType;
    if (type == ctOpenPar) ++depth;
    else if (type == ctClosePar && depth > 0) --depth;
    else if (type == ctComma && depth == 0) return i;
  }
  return kNone;
}

using TTokenAlloc = TCSSArenaAllocator<TCSSToken>;

TCSSTokens Slice(const TCSSTokens& Tokens, size_t A, size_t B, TTokenAlloc Alloc) {
  return TCSSTokens(Tokens.begin() + static_cast<ptrdiff_t>(A), Tokens.begin() + static_cast<ptrdiff_t>(B + 1), Alloc);
}

// A token whose text is a literal.
TCSSToken NewToken(TCSSTokenType Type, std::u16string_view Literal, float Value = 0, TMeasureUnit Unit = muNone) {
  TCSSToken t;
  t.CType = Type;
  t.Name = TCSSText::Refer(Literal);
  t.AsFloat = Value;
  t.MUnit = Unit;
  return t;
}

TCSSToken NumberToken(int32_t Value) {
  TCSSToken t;
  t.CType = ctNumber;
  t.Name = platform::AsciiToString(std::to_string(Value));
  t.AsFloat = static_cast<float>(Value);
  return t;
}

// The revert extras beyond a record's members.
std::u16string_view RevertExtras(TCSSProperty ID) {
  switch (ID) {
    case cspFont: return u"line-height|"sv;
    case cspBorderBlockStart: return u"border-block-start-width|border-block-start-style|border-block-start-color|"sv;
    case cspBorderBlockEnd: return u"border-block-end-width|border-block-end-style|border-block-end-color|"sv;
    case cspBorderInlineStart: return u"border-inline-start-width|border-inline-start-style|border-inline-start-color|"sv;
    case cspBorderInlineEnd: return u"border-inline-end-width|border-inline-end-style|border-inline-end-color|"sv;
    case cspBorderTop: return u"border-top-width|border-top-style|border-top-color|"sv;
    case cspBorderRight: return u"border-right-width|border-right-style|border-right-color|"sv;
    case cspBorderBottom: return u"border-bottom-width|border-bottom-style|border-bottom-color|"sv;
    case cspBorderLeft: return u"border-left-width|border-left-style|border-left-color|"sv;
    case cspBorderBlock: return u"border-block-start|border-block-end|"sv;
    case cspBorderInline: return u"border-inline-start|border-inline-end|"sv;
    case cspListStyle: return u"list-style-position|"sv;
    case cspBackground:
      return u"background-color|background-image|background-repeat|background-attachment|background-origin|"sv
             u"background-size|background-position-x|background-position-y|"sv;
    default: return {};
  }
}

enum class TRejected { Remove, KeepUnlessUnknownKeyword };

class TShorthandCompiler {
 public:
  // Own: PV belongs to Section, and a copy of PV alone is not made but answered by
  // Compile.
  TShorthandCompiler(const TCSSValue& PV, TCSSValues& Output, TCSSSection* Section, bool Own = false)
      : FPV(PV),
        FOut(Output),
        FSection(Section),
        FAlloc(Section ? Section->Arena : nullptr),
        FOwn(Own),
        FOwnSrc(CachesColors(PV) ? PV.Tokens : TCSSTokens()),
        FSrc(CachesColors(PV) ? FOwnSrc : PV.Tokens) {}

  // True when the value compiles to a copy of itself alone (made only without Own).
  bool Compile();

 private:
  const TCSSValue& FPV;
  TCSSValues& FOut;
  TCSSSection* FSection;
  // Where the token arrays of the values made go: the section's arena.
  TTokenAlloc FAlloc;
  const bool FOwn;
  bool FCopied = false;
  // A copy of the source tokens for the rules whose colour reads cache colours in them
  // (border, outline); empty for the rest, which only read the source.
  TCSSTokens FOwnSrc;
  const TCSSTokens& FSrc;

  static bool CachesColors(const TCSSValue& PV) {
    return PV.Prop && (PV.Prop->ID == cspBorder || PV.Prop->ID == cspOutline);
  }

  // ---- appending operations
  bool Append(std::u16string_view Name, TCSSTokens Tokens, TRejected Rule);
  void CopyValue();
  bool AddTokens(std::u16string_view Name, TCSSTokens Tokens) {
    return Append(Name, std::move(Tokens), TRejected::Remove);
  }
  bool AddToken(std::u16string_view Name, const TCSSToken& T) {
    TCSSTokens tokens(FAlloc);
    tokens.push_back(T);
    return AddTokens(Name, std::move(tokens));
  }
  bool AddKeyword(std::u16string_view Name, std::u16string_view Text) {
    return AddToken(Name, NewToken(ctIdent, Text));
  }
  void AddRange(std::u16string_view Name, const TCSSTokens& From, size_t A, size_t B) {
    Append(Name, Slice(From, A, B, FAlloc), TRejected::KeepUnlessUnknownKeyword);
  }
  void AddComponent(std::u16string_view Name, size_t& P);

  // ---- rules
  void CompileByType(const TCSSPropRec& rec);
  void FourValues(bool Inset);
  bool RadiusSlash();
  void TwoValues(bool CutOnThird);
  void Pair();
  bool SplitBackgroundPosition(const TCSSTokens& S, size_t A, size_t B);
  void BorderSide();
  void BorderBlockOrInline();
  void Font();
  void Border();
  void Outline();
  void TextDecoration();
  void Flex();
  void FlexFlow();
  void ListStyle();
  void Background(const TCSSTokens& L);
  void BackgroundLayers(const TCSSTokens& L, size_t FirstComma);
  void Container();
  void Columns();
  void ExpandRevert(std::u16string_view Name, int32_t Depth);
  void ExpandAllUnset();

  // Reads the colour at source token I into that token; answers the sequence after it.
  TCSSTokenSequence ReadColorAt(size_t I) {
    TCSSTokenSequence ts;
    ts.Init(&FOwnSrc);
    ts.Next(static_cast<int32_t>(I));
    ts.ReadColor(FOwnSrc[I].Color);
    return ts;
  }

  // Text made here, for as long as the values made keep it.
  TCSSText Keep(std::u16string_view Text) const {
    if (FSection && FSection->Arena) return TCSSText::Refer(FSection->Arena->Keep(Text));
    return TCSSText(Text);
  }

  std::u16string_view Member(size_t I) const {
    const auto& members = FPV.Prop->Members;
    return I < members.size() ? std::u16string_view(members[I]->Name) : std::u16string_view();
  }
};

bool TShorthandCompiler::Append(std::u16string_view Name, TCSSTokens Tokens, TRejected Rule) {
  TCSSValue v;
  v.NameToken.CType = ctIdent;
  // Every name made here is a registered one; the record's own text outlives the value.
  v.Prop = FindPropRec(Name);
  if (v.Prop) v.NameToken.Name = TCSSText::Refer(v.Prop->Name);
  else v.NameToken.Name = Name;
  v.Tokens.swap(Tokens);
  v.Important = FPV.Important;
  const bool accepted = PrepareValue(v, FSection);
  if (Rule == TRejected::Remove && !accepted) return false;
  if (Rule == TRejected::KeepUnlessUnknownKeyword && v.Prop && v.Prop->PropType == cptEnum && !v.Tokens.empty() &&
      v.Tokens[0].Color == CSSCachedUnknownKeyword)
    return false;
  FOut.push_back(std::move(v));
  return true;
}

void TShorthandCompiler::CopyValue() {
  if (FPV.Prop && FPV.Prop->PropType == cptEnum && FPV.Prop->ID != cspFontWeight && !FPV.Tokens.empty() &&
      FPV.Tokens[0].Color == CSSCachedUnknownKeyword)
    return;
  if (FOwn) FCopied = true;
  else FOut.push_back(FPV);
}

// Deliberately every call runs to the parenthesis that closes it, so that
// margin: calc(10px + (5px * 2)) keeps its whole expression.
void TShorthandCompiler::AddComponent(std::u16string_view Name, size_t& P) {
  if (P >= FSrc.size()) return;
  const size_t end = ComponentEnd(FSrc, P);
  TCSSTokens tokens = Slice(FSrc, P, end, FAlloc);
  P = end + 1;
  AddTokens(Name, std::move(tokens));
}

bool TShorthandCompiler::Compile() {
  if (!FPV.Prop) return false;
  const TCSSPropRec& rec = *FPV.Prop;
  if (FPV.HasVar && FSection) {
    CopyValue();  // var() is resolved per element
    return FCopied;
  }
  if (FPV.IsRevert) {
    if (FPV.Prefixed) return false;
    if (rec.Name == u"all"sv) CopyValue();
    else if (rec.ID != cspUnknown) ExpandRevert(rec.Name, 0);
    return FCopied;
  }
  if (rec.Name == u"all"sv && !FPV.Prefixed && FSrc.size() == 1 && IsIdent(FSrc[0], u"unset"sv)) {
    ExpandAllUnset();
    return false;
  }
  // columns has no record of its own: it only sets the two longhands the layout reads.
  if (rec.ID == cspUnknown && !FPV.Prefixed && FPV.Name == u"columns"sv) {
    Columns();
    return false;
  }
  if (FPV.Prefixed || rec.ID == cspUnknown) return false;
  CompileByType(rec);
  return FCopied;
}

void TShorthandCompiler::CompileByType(const TCSSPropRec& rec) {
  switch (rec.PropType) {
    case cptNumber:
      CopyValue();
      return;
    case cptComplex:
      switch (rec.ID) {
        case cspFont: Font(); return;
        case cspTextDecoration: TextDecoration(); return;
        case cspBorder: Border(); return;
        case cspBackground: Background(FSrc); return;
        case cspContainer: Container(); return;
        case cspOutline: Outline(); return;
        case cspFlex: Flex(); return;
        case cspListStyle: ListStyle(); return;
        case cspFlexFlow: FlexFlow(); return;
        case cspBorderTop:
        case cspBorderRight:
        case cspBorderBottom:
        case cspBorderLeft:
        case cspBorderBlockStart:
        case cspBorderBlockEnd:
        case cspBorderInlineStart:
        case cspBorderInlineEnd: BorderSide(); return;
        case cspBorderBlock:
        case cspBorderInline: BorderBlockOrInline(); return;
        default: CopyValue(); return;
      }
    default:
      if (FSrc.empty()) {
        CopyValue();
      } else if (rec.ID == cspInset) {
        FourValues(true);
      } else if (rec.ID == cspInsetBlock || rec.ID == cspInsetInline || IsLogicalPairShorthand(rec.ID)) {
        TwoValues(IsLogicalPairShorthand(rec.ID));
      } else if (rec.Members.size() == 4) {
        FourValues(false);
      } else if (rec.Members.size() == 2) {
        Pair();
      } else {
        CopyValue();
      }
      return;
  }
}

// ---- four, two and paired values

void TShorthandCompiler::FourValues(bool Inset) {
  const size_t n = FSrc.size();
  if (!Inset) {
    if (n == 3 && FSrc[1].CType == ctDelimiter) {
      CopyValue();
      return;
    }
    if (FPV.Prop->ID == cspBorderRadius && RadiusSlash()) return;
  }
  size_t p = 0;
  AddComponent(Member(0), p);
  if (p < n) {
    const size_t s = p;
    AddComponent(Member(1), p);
    if (p < n) {
      AddComponent(Member(2), p);
      size_t q = s;
      AddComponent(Member(3), p < n ? p : q);  // left = right when three were given
    } else {
      size_t q = 0;
      AddComponent(Member(2), q);  // bottom = top
      q = s;
      AddComponent(Member(3), q);  // left = right
    }
  } else {
    for (size_t m = 1; m < 4; ++m) {
      size_t q = 0;
      AddComponent(Member(m), q);
    }
  }
}

bool TShorthandCompiler::RadiusSlash() {
  size_t slash = kNone;
  for (size_t i = 0; i < FSrc.size(); ++i) {
    if (FSrc[i].CType == ctSlash) {
      if (slash != kNone) return false;
      slash = i;
    } else if (!IsNumeric(FSrc[i])) {
      return false;
    }
  }
  if (slash == kNone) return false;
  const size_t h = slash, v = FSrc.size() - slash - 1;
  if (h < 1 || h > 4 || v < 1 || v > 4) return false;
  // The token of corner i among n: one for all, two alternate, three repeat the second
  // for the last corner, four in order.
  auto pick = [](size_t Corner, size_t Count) -> size_t {
    switch (Count) {
      case 1: return 0;
      case 2: return Corner % 2;
      case 3: return Corner == 3 ? 1 : Corner;
      default: return Corner;
    }
  };
  for (size_t corner = 0; corner < 4; ++corner)
    AddTokens(Member(corner),
              TCSSTokens({FSrc[pick(corner, h)], FSrc[slash], FSrc[slash + 1 + pick(corner, v)]}, FAlloc));
  return true;
}

void TShorthandCompiler::TwoValues(bool CutOnThird) {
  const size_t mark = FOut.size();
  size_t p = 0;
  AddComponent(Member(0), p);
  if (p < FSrc.size()) {
    AddComponent(Member(1), p);
  } else {
    size_t q = 0;
    AddComponent(Member(1), q);
  }
  // The logical box shorthands take two values at most: a third drops the declaration.
  if (CutOnThird && p < FSrc.size()) FOut.erase(FOut.begin() + static_cast<ptrdiff_t>(mark), FOut.end());
}

void TShorthandCompiler::Pair() {
  if (FPV.Prop->ID == cspBackgroundPosition) {
    const size_t comma = TopLevelComma(FSrc);
    if (SplitBackgroundPosition(FSrc, 0, comma == kNone ? FSrc.size() : comma)) return;
  }
  AddToken(Member(0), FSrc[0]);
  AddToken(Member(1), FSrc.size() > 1 ? FSrc[1] : FSrc[0]);
}

// Tokens A to B (exclusive) of S as one background position.
bool TShorthandCompiler::SplitBackgroundPosition(const TCSSTokens& S, size_t A, size_t B) {
  enum TKind { kLeft, kRight, kTop, kBottom, kCenter, kOffset };
  struct TComponent {
    TKind Kind;
    size_t From, To;
  };
  std::vector<TComponent> parts;
  for (size_t i = A; i < B;) {
    if (parts.size() == 4) return false;
    const TCSSToken& t = S[i];
    if (t.CType == ctIdent) {
      static constexpr std::pair<std::u16string_view, TKind> kWords[] = {
          {u"left"sv, kLeft}, {u"right"sv, kRight}, {u"top"sv, kTop}, {u"bottom"sv, kBottom}, {u"center"sv, kCenter}};
      bool known = false;
      for (const auto& [word, kind] : kWords)
        if (CSSKeywordIs(t.Name, word)) {
          parts.push_back({kind, i, i});
          known = true;
          break;
        }
      if (!known) return false;
      ++i;
    } else if (IsNumeric(t)) {
      parts.push_back({kOffset, i, i});
      ++i;
    } else if (IsMathCall(t)) {
      const size_t end = ComponentEnd(S, i);
      if (end >= B || S[end].CType != ctClosePar) return false;
      parts.push_back({kOffset, i, end});
      i = end + 1;
    } else {
      return false;
    }
  }
  if (parts.empty()) return false;
  auto tokensOf = [&](const TComponent& c) { return Slice(S, c.From, c.To, FAlloc); };
  auto vertical = [](TKind k) { return k == kTop || k == kBottom; };
  auto horizontal = [](TKind k) { return k == kLeft || k == kRight; };
  const TCSSTokens center({NewToken(ctIdent, u"center"sv)}, FAlloc);
  TCSSTokens x(FAlloc), y(FAlloc);
  if (parts.size() == 1) {
    if (vertical(parts[0].Kind)) {
      x = center;
      y = tokensOf(parts[0]);
    } else {
      x = tokensOf(parts[0]);
      y = center;
    }
  } else if (parts.size() == 2) {
    const TComponent &c0 = parts[0], &c1 = parts[1];
    if (!vertical(c0.Kind) && !horizontal(c1.Kind)) {
      x = tokensOf(c0);
      y = tokensOf(c1);
    } else if (horizontal(c0.Kind) || c0.Kind == kOffset || vertical(c1.Kind) || c1.Kind == kOffset) {
      return false;
    } else {
      x = tokensOf(c1);
      y = tokensOf(c0);
    }
  } else {
    struct TGroup {
      TComponent Keyword;
      const TComponent* Offset = nullptr;
    };
    std::vector<TGroup> groups;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].Kind == kOffset) return false;  // an offset cannot start a group
      TGroup g{parts[i]};
      if (parts[i].Kind != kCenter && i + 1 < parts.size() && parts[i + 1].Kind == kOffset) g.Offset = &parts[++i];
      groups.push_back(g);
    }
    if (groups.size() != 2) return false;
    const bool swap = vertical(groups[0].Keyword.Kind) || horizontal(groups[1].Keyword.Kind);
    const TGroup& hg = swap ? groups[1] : groups[0];
    const TGroup& vg = swap ? groups[0] : groups[1];
    if (vertical(hg.Keyword.Kind) || horizontal(vg.Keyword.Kind)) return false;
    auto axis = [&](const TGroup& g) {
      if (!g.Offset) return tokensOf(g.Keyword);
      if (g.Keyword.Kind == kLeft || g.Keyword.Kind == kTop) return tokensOf(*g.Offset);
      // From the far edge: calc(100% - offset).
      TCSSTokens t({NewToken(ctFunction, u"calc"sv), NewToken(ctOpenPar, u"("sv),
                    NewToken(ctPercentage, u"100%"sv, 100, muPercent), NewToken(ctDelimiter, u"-"sv)},
                   FAlloc);
      const TCSSTokens offset = tokensOf(*g.Offset);
      t.insert(t.end(), offset.begin(), offset.end());
      t.push_back(NewToken(ctClosePar, u")"sv));
      return t;
    };
    x = axis(hg);
    y = axis(vg);
  }
  AddTokens(u"background-position-x"sv, std::move(x));
  AddTokens(u"background-position-y"sv, std::move(y));
  return true;
}

// ---- borders

void TShorthandCompiler::BorderSide() {
  if (FSrc.size() == 1 && IsExactIdent(FSrc[0], u"inherit"sv)) {
    const String& side = FPV.Prop->Name;
    for (std::u16string_view part : {u"-width"sv, u"-style"sv, u"-color"sv}) AddToken(side + String(part), FSrc[0]);
    return;
  }
  CopyValue();  // the side stays whole
}

void TShorthandCompiler::BorderBlockOrInline() {
  if (FSrc.empty()) return;
  const String& name = FPV.Prop->Name;
  if (FSrc.size() == 1 && IsExactIdent(FSrc[0], u"inherit"sv)) {
    for (std::u16string_view side : {u"-start"sv, u"-end"sv})
      for (std::u16string_view part : {u"-width"sv, u"-style"sv, u"-color"sv})
        AddToken(name + String(side) + String(part), FSrc[0]);
    return;
  }
  AddRange(name + u"-start", FSrc, 0, FSrc.size() - 1);
  AddRange(name + u"-end", FSrc, 0, FSrc.size() - 1);
}

void TShorthandCompiler::Border() {
  static constexpr std::u16string_view kSides[] = {u"top"sv, u"right"sv, u"bottom"sv, u"left"sv};
  if (FSrc.size() == 1 && IsExactIdent(FSrc[0], u"inherit"sv)) {
    for (std::u16string_view side : kSides)
      for (std::u16string_view part : {u"-width"sv, u"-style"sv, u"-color"sv})
        AddToken(u"border-" + String(side) + String(part), FSrc[0]);
    return;
  }
  // Widths and colours stay in the intermediate shorthands border-width and border-color.
  for (size_t i = 0; i < FSrc.size();) {
    const TCSSToken& t = FSrc[i];
    switch (t.CType) {
      case ctIdent:
        if (NamesMember(u"ls"sv, TLineStyleInfo, t.Name)) {
          for (std::u16string_view side : kSides) AddToken(u"border-" + String(side) + u"-style", t);
        } else if (IsWidthKeyword(t)) {
          AddToken(u"border-width"sv, t);
        } else {
          AddToken(u"border-color"sv, t);
        }
        ++i;
        break;
      case ctHash:
        AddToken(u"border-color"sv, t);
        ++i;
        break;
      case ctNumber:
      case ctDimension:
        AddToken(u"border-width"sv, t);
        ++i;
        break;
      case ctFunction:
        if (IsColorFunction(t.Name)) {
          const size_t end = ComponentEnd(FSrc, i);
          AddTokens(u"border-color"sv, Slice(FSrc, i, end, FAlloc));
          i = end + 1;
        } else {
          // The function token alone carries the colour read here.
          const TCSSTokenSequence ts = ReadColorAt(i);
          AddToken(u"border-color"sv, FSrc[i]);
          if (HtStartsWith(FSrc[i].Name, u"rgb"sv)) i = ts.Eof ? FSrc.size() : static_cast<size_t>(ts.Index) + 1;
          else ++i;
        }
        break;
      default:
        ++i;
        break;
    }
  }
}

void TShorthandCompiler::Outline() {
  for (size_t i = 0; i < FSrc.size();) {
    const TCSSToken& t = FSrc[i];
    switch (t.CType) {
      case ctIdent:
        if (NamesMember(u"ls"sv, TLineStyleInfo, t.Name)) AddToken(u"outline-style"sv, t);
        else if (IsWidthKeyword(t)) AddToken(u"outline-width"sv, t);
        else if (!IsWideKeywordOfFive(t)) AddToken(u"outline-color"sv, t);
        ++i;
        break;
      case ctHash:
        AddToken(u"outline-color"sv, t);
        ++i;
        break;
      case ctNumber:
        if (t.AsFloat == 0) AddToken(u"outline-width"sv, t);
        ++i;
        break;
      case ctDimension:
        AddToken(u"outline-width"sv, t);
        ++i;
        break;
      case ctFunction: {
        const size_t end = ComponentEnd(FSrc, i);
        if (IsColorFunction(t.Name)) {
          AddTokens(u"outline-color"sv, Slice(FSrc, i, end, FAlloc));
        } else if (HtStartsWith(t.Name, u"rgb"sv)) {
          ReadColorAt(i);
          AddToken(u"outline-color"sv, FSrc[i]);
        } else if (IsMathFunctionName(t.Name)) {
          AddTokens(u"outline-width"sv, Slice(FSrc, i, end, FAlloc));
        }
        i = end + 1;
        break;
      }
      default:
        ++i;
        break;
    }
  }
}

// ---- text

void TShorthandCompiler::TextDecoration() {
  for (const TCSSToken& t : FSrc) {
    if (IsExactIdent(t, u"inherit"sv)) {
      TCSSToken marked = t;
      marked.Color = CSSCachedInherit;
      AddToken(u"text-decoration-line"sv, marked);
    } else if (t.CType == ctIdent && NamesMember(u"tl"sv, TCSSTextDecorationLineInfo, t.Name)) {
      AddToken(u"text-decoration-line"sv, t);
    } else if (t.CType == ctIdent && NamesMember(u"ts"sv, TCSSTextDecorationStyleInfo, t.Name)) {
      AddToken(u"text-decoration-style"sv, t);
    } else if (t.CType == ctHash) {
      AddToken(u"text-decoration-color"sv, t);
    }
  }
}

void TShorthandCompiler::Font() {
  const size_t n = FSrc.size();
  if (n == 1 && IsExactIdent(FSrc[0], u"inherit"sv)) {
    for (std::u16string_view name : {u"font-style"sv, u"font-weight"sv, u"font-size"sv, u"line-height"sv, u"font-family"sv})
      AddToken(name, FSrc[0]);
    return;
  }
  bool sizeSeen = false, styleSet = false, weightSet = false, styleNormal = false, weightNormal = false;
  size_t familyStart = kNone, firstUnclaimed = kNone;
  size_t i = 0;

  // After a size: "/" and the line height.
  auto lineHeight = [&]() {
    if (i >= n || FSrc[i].Name != u"/"sv) return;
    if (++i >= n) return;
    const TCSSToken& t = FSrc[i];
    if (IsMathCall(t)) {
      const size_t end = ComponentEnd(FSrc, i);
      AddTokens(u"line-height"sv, Slice(FSrc, i, end, FAlloc));
      i = end + 1;
      return;
    }
    if (t.CType == ctIdent || IsNumeric(t)) AddToken(u"line-height"sv, t);
    ++i;
  };
  // A later token that could be the size, so that a number before it is a weight.
  auto sizeFollows = [&](size_t From) {
    for (size_t k = From; k < n; ++k) {
      const TCSSToken& t = FSrc[k];
      if ((t.CType == ctIdent && IsFontSizeKeyword(t.Name)) || t.CType == ctPercentage || t.CType == ctDimension ||
          t.CType == ctFunction || (t.CType == ctNumber && FSrc[k - 1].Name != u"/"sv))
        return true;
    }
    return false;
  };
  // A word or string that is none of the above: the family once the size is known.
  auto unclaimed = [&](size_t At) {
    if (sizeSeen) {
      familyStart = At;
      return true;
    }
    if (firstUnclaimed == kNone) firstUnclaimed = At;
    return false;
  };

  while (i < n) {
    const TCSSToken& t = FSrc[i];
    int32_t ordinal = -1;
    if (t.CType == ctIdent) {
      if (NamesMember(u"cfs"sv, TCSSFontStyleInfo, t.Name, &ordinal) && (!styleSet || (styleNormal && !sizeSeen))) {
        AddToken(u"font-style"sv, t);
        styleSet = true;
        styleNormal = ordinal == cfsNormal;
        ++i;
      } else if (NamesMember(u"fw"sv, TCSSFontWeightInfo, t.Name, &ordinal) && (!weightSet || weightNormal)) {
        AddToken(u"font-weight"sv, t);
        weightSet = true;
        weightNormal = ordinal == fwNormal;
        ++i;
      } else if (!sizeSeen && IsFontSizeKeyword(t.Name)) {
        TCSSToken lower = t;
        lower.Name = Keep(CSSLowerText(t.Name));
        AddToken(u"font-size"sv, lower);
        sizeSeen = true;
        ++i;
        lineHeight();
      } else {
        if (unclaimed(i)) break;
        ++i;
      }
    } else if (t.CType == ctString) {
      if (unclaimed(i)) break;
      ++i;
    } else if (IsNumeric(t)) {
      // Deliberately as the engine has always read it: a number is a weight only when a
      // size can still follow, so "font: 700 x" makes 700 the size.
      if (t.CType == ctNumber && !sizeSeen && (!weightSet || weightNormal) && t.AsFloat >= 1 && t.AsFloat <= 1000 &&
          (i == 0 || FSrc[i - 1].Name != u"/"sv) && sizeFollows(i + 1)) {
        AddToken(u"font-weight"sv, t);
        weightSet = true;
        weightNormal = false;
        ++i;
      } else {
        AddToken(u"font-size"sv, t);
        sizeSeen = true;
        ++i;
        lineHeight();
      }
    } else if (t.CType == ctFunction) {
      if (!sizeSeen && IsMathFunctionName(t.Name)) {
        const size_t end = ComponentEnd(FSrc, i);
        AddTokens(u"font-size"sv, Slice(FSrc, i, end, FAlloc));
        sizeSeen = true;
        i = end + 1;
        lineHeight();
      } else {
        while (i < n && FSrc[i].CType != ctClosePar) ++i;
        ++i;
      }
    } else {
      ++i;
    }
  }
  if (familyStart == kNone && !sizeSeen) familyStart = firstUnclaimed;
  if (familyStart != kNone) AddRange(u"font-family"sv, FSrc, familyStart, n - 1);
  if (!styleSet) AddKeyword(u"font-style"sv, u"normal"sv);
  if (!weightSet) AddKeyword(u"font-weight"sv, u"normal"sv);
}

// ---- flex

void TShorthandCompiler::Flex() {
  if (FSrc.size() == 1 && (IsIdent(FSrc[0], u"none"sv) || IsIdent(FSrc[0], u"initial"sv))) {
    AddToken(u"flex-grow"sv, NumberToken(0));
    AddToken(u"flex-shrink"sv, NumberToken(IsIdent(FSrc[0], u"none"sv) ? 0 : 1));
    AddKeyword(u"flex-basis"sv, u"auto"sv);
    return;
  }
  struct TComponent {
    bool Number;
    size_t From, To;
  };
  std::vector<TComponent> parts;
  for (size_t i = 0; i < FSrc.size();) {
    if (parts.size() == 4) return;
    const TCSSToken& t = FSrc[i];
    bool basis = false;
    size_t end = i;
    if (t.CType == ctIdent) {
      for (std::u16string_view k : {u"auto"sv, u"content"sv, u"min-content"sv, u"max-content"sv, u"fit-content"sv, u"stretch"sv})
        basis = basis || CSSKeywordIs(t.Name, k);
      if (!basis) return;
    } else if (t.CType == ctNumber) {
      if (!(t.AsFloat >= 0)) return;
    } else if (t.CType == ctPercentage) {
      if (!(t.AsFloat >= 0)) return;
      basis = true;
    } else if (t.CType == ctDimension) {
      if (!(t.AsFloat >= 0) || t.MUnit == muMS || t.MUnit == muS || t.MUnit == muDeg || t.MUnit == muNone) return;
      basis = true;
    } else if (IsMathCall(t)) {
      end = ComponentEnd(FSrc, i);
      basis = true;
    } else {
      return;
    }
    parts.push_back({!basis, i, end});
    i = end + 1;
  }
  const TComponent *grow = nullptr, *shrink = nullptr, *basis = nullptr;
  auto isNumber = [&](size_t k) { return parts[k].Number; };
  switch (parts.size()) {
    case 1:
      (isNumber(0) ? grow : basis) = &parts[0];
      break;
    case 2:
      if (isNumber(0) && isNumber(1)) {
        grow = &parts[0];
        shrink = &parts[1];
      } else if (isNumber(0)) {
        grow = &parts[0];
        basis = &parts[1];
      } else if (isNumber(1)) {
        basis = &parts[0];
        grow = &parts[1];
      } else {
        return;
      }
      break;
    case 3:
      if (isNumber(0) && isNumber(1) && !isNumber(2)) {
        grow = &parts[0], shrink = &parts[1], basis = &parts[2];
      } else if (!isNumber(0) && isNumber(1) && isNumber(2)) {
        basis = &parts[0], grow = &parts[1], shrink = &parts[2];
      } else if (isNumber(0) && isNumber(1) && isNumber(2) && FSrc[parts[2].From].AsFloat == 0) {
        grow = &parts[0], shrink = &parts[1], basis = &parts[2];
      } else {
        return;
      }
      break;
    default:
      return;
  }
  auto add = [&](std::u16string_view Name, const TComponent* C, const TCSSToken& Missing) {
    if (C) AddTokens(Name, Slice(FSrc, C->From, C->To, FAlloc));
    else AddToken(Name, Missing);
  };
  add(u"flex-grow"sv, grow, NumberToken(1));
  add(u"flex-shrink"sv, shrink, NumberToken(1));
  add(u"flex-basis"sv, basis, NewToken(ctPercentage, u"0%"sv, 0, muPercent));
}

void TShorthandCompiler::FlexFlow() {
  if (FSrc.size() == 1 && IsIdent(FSrc[0], u"initial"sv)) {
    AddKeyword(u"flex-direction"sv, u"row"sv);
    AddKeyword(u"flex-wrap"sv, u"nowrap"sv);
    return;
  }
  const TCSSToken *direction = nullptr, *wrap = nullptr;
  for (const TCSSToken& t : FSrc) {
    if (t.CType != ctIdent) return;
    if (NamesMember(u"fd"sv, TCSSFlexDirectionInfo, t.Name)) {
      if (direction) return;
      direction = &t;
    } else if (NamesMember(u"fw"sv, TCSSFlexWrapInfo, t.Name) || CSSKeywordIs(t.Name, u"wrap-reverse"sv)) {
      if (wrap) return;
      wrap = &t;
    } else {
      return;
    }
  }
  if (!direction && !wrap) return;
  if (direction) AddToken(u"flex-direction"sv, *direction);
  else AddKeyword(u"flex-direction"sv, u"row"sv);
  if (wrap) AddToken(u"flex-wrap"sv, *wrap);
  else AddKeyword(u"flex-wrap"sv, u"nowrap"sv);
}

// ---- multi-column

// CSS Multi-column Layout 1, 3.3: columns = <'column-width'> || <'column-count'>, each
// auto when left out; a whole number above 0 is the count, a length the width.
void TShorthandCompiler::Columns() {
  if (FSrc.size() == 1 && IsWideKeywordOfFive(FSrc[0])) {
    AddToken(u"column-width"sv, FSrc[0]);
    AddToken(u"column-count"sv, FSrc[0]);
    return;
  }
  if (FSrc.empty() || FSrc.size() > 2) return;
  const TCSSToken *width = nullptr, *count = nullptr;
  int32_t autos = 0;
  for (const TCSSToken& t : FSrc) {
    if (IsIdent(t, u"auto"sv)) {
      ++autos;
    } else if (t.CType == ctNumber) {
      if (count || !(t.AsFloat >= 1) || t.AsFloat != std::floor(t.AsFloat)) return;
      count = &t;
    } else if (t.CType == ctDimension) {
      if (width) return;
      width = &t;
    } else {
      return;
    }
  }
  if (width) AddToken(u"column-width"sv, *width);
  else AddKeyword(u"column-width"sv, u"auto"sv);
  if (count) AddToken(u"column-count"sv, *count);
  else AddKeyword(u"column-count"sv, u"auto"sv);
}

// ---- lists

void TShorthandCompiler::ListStyle() {
  if (FSrc.size() == 1 && IsIdent(FSrc[0], u"initial"sv)) {
    AddKeyword(u"list-style-type"sv, u"disc"sv);
    AddKeyword(u"list-style-position"sv, u"outside"sv);
    return;
  }
  int32_t nones = 0, candidates = 0, images = 0;
  const TCSSToken *position = nullptr, *type = nullptr;
  for (size_t i = 0; i < FSrc.size(); ++i) {
    const TCSSToken& t = FSrc[i];
    switch (t.CType) {
      case ctIdent:
        if (IsIdent(t, u"none"sv)) {
          ++nones;
        } else if (NamesMember(u"lsp"sv, TCSSListStylePositionInfo, t.Name)) {
          if (position) ++candidates;
          else position = &t;
        } else if (IsWideKeywordOfFive(t)) {
          return;
        } else {
          ++candidates;
          if (NamesMember(u"lst"sv, TListStyleTypeInfo, t.Name)) type = &t;
        }
        break;
      case ctString:
        ++candidates;
        break;
      case ctURI:
        ++images;
        break;
      case ctFunction: {
        const std::u16string_view name = t.Name;
        const bool gradient = name.size() >= 8 && name.ends_with(u"gradient"sv) && !name.starts_with(u"-moz-"sv) &&
                              !name.starts_with(u"-o-"sv) && !name.starts_with(u"-ms-"sv);
        if (name == u"symbols"sv) ++candidates;
        else if (name == u"image-set"sv || name == u"-webkit-image-set"sv || name == u"-webkit-cross-fade"sv ||
                 name == u"paint"sv || gradient)
          ++images;
        else return;
        i = ComponentEnd(FSrc, i);
        break;
      }
      default:
        return;
    }
  }
  if (candidates > 1 || images > 1 || nones + candidates + images > 2) return;
  if (position) AddToken(u"list-style-position"sv, *position);
  else AddKeyword(u"list-style-position"sv, u"outside"sv);
  if (candidates == 0) AddKeyword(u"list-style-type"sv, nones > 0 ? u"none"sv : u"disc"sv);
  else if (type) AddToken(u"list-style-type"sv, *type);
}

// ---- backgrounds

void TShorthandCompiler::Background(const TCSSTokens& L) {
  const size_t n = L.size();
  if (n == 0) return;
  if (n == 1 && IsExactIdent(L[0], u"inherit"sv)) {
    for (std::u16string_view name : {u"background-color"sv, u"background-image"sv, u"background-repeat"sv,
                                     u"background-attachment"sv, u"background-origin"sv, u"background-position-x"sv,
                                     u"background-position-y"sv, u"background-size"sv})
      AddToken(name, L[0]);
    return;
  }
  const size_t firstComma = TopLevelComma(L);
  if (firstComma != kNone) {
    for (size_t i = 0; i < firstComma; ++i) {
      const TCSSToken& t = L[i];
      if (t.CType == ctFunction && !HtStartsWith(t.Name, u"rgb"sv) && !IsColorFunction(t.Name) && t.Name != u"var"sv &&
          !IsMathFunctionName(t.Name)) {
        BackgroundLayers(L, firstComma);
        return;
      }
    }
  }
  const bool commaMode = firstComma != kNone;
  // Where a comma-mode image or skipped call ends: at "]" or the end of the value.
  auto toBracket = [&](size_t From) {
    size_t k = From;
    while (k < n && L[k].CType != ctCloseBr) ++k;
    return k;
  };
  bool imageSet = false, xGiven = false, afterSlash = false;
  TCSSTokens positions, sizes(FAlloc);
  size_t gradientFrom = kNone, gradientTo = kNone;
  for (size_t i = 0; i < n;) {
    const TCSSToken& t = L[i];
    if (!commaMode) {
      if (t.CType == ctSlash) {
        afterSlash = true;
        ++i;
        continue;
      }
      bool positionLike = IsNumeric(t) || IsMathCall(t);
      for (std::u16string_view k : {u"left"sv, u"right"sv, u"top"sv, u"bottom"sv, u"center"sv, u"middle"sv})
        positionLike = positionLike || IsIdent(t, k);
      if (afterSlash)
        for (std::u16string_view k : {u"auto"sv, u"cover"sv, u"contain"sv}) positionLike = positionLike || IsIdent(t, k);
      if (positionLike) {
        const size_t end = ComponentEnd(L, i);
        TCSSTokens& list = afterSlash ? sizes : positions;
        list.insert(list.end(), L.begin() + static_cast<ptrdiff_t>(i), L.begin() + static_cast<ptrdiff_t>(end + 1));
        i = end + 1;
        continue;
      }
      afterSlash = false;
    }
    switch (t.CType) {
      case ctIdent:
        if (t.Name == u"none"sv) {
          AddToken(u"background-color"sv, t);
          AddToken(u"background-image"sv, t);
          imageSet = true;
        } else if (t.Color != 0) {
          AddToken(u"background-color"sv, t);  // a leading inherit, marked by the preparation
        } else if (NamesMember(u"br"sv, TBackgroundRepeatInfo, t.Name)) {
          AddToken(u"background-repeat"sv, t);
        } else if (NamesMember(u"bo"sv, TBackgroundOriginInfo, t.Name)) {
          AddToken(u"background-origin"sv, t);
        } else if (NamesMember(u"ba"sv, TBackgroundAttachmentInfo, t.Name)) {
          AddToken(u"background-attachment"sv, t);
        } else if (t.Name == u"left"sv || t.Name == u"right"sv || (t.Name == u"center"sv && !xGiven)) {
          AddToken(u"background-position-x"sv, t);
          xGiven = true;
        } else if (t.Name == u"top"sv || t.Name == u"bottom"sv || t.Name == u"middle"sv || t.Name == u"center"sv) {
          AddToken(u"background-position-y"sv, t);
        } else {
          AddToken(u"background-color"sv, t);
        }
        ++i;
        break;
      case ctHash:
        AddToken(u"background-color"sv, t);
        ++i;
        break;
      case ctNumber:
      case ctDimension:
        if (commaMode) {
          AddToken(xGiven ? u"background-position-y"sv : u"background-position-x"sv, t);
          xGiven = true;
        }
        ++i;
        break;
      case ctURI:
        AddToken(u"background-image"sv, t);
        imageSet = true;
        ++i;
        break;
      case ctFunction: {
        const size_t end = ComponentEnd(L, i);
        if (t.Name == u"linear-gradient"sv || t.Name == u"radial-gradient"sv) {
          imageSet = true;
          if (!commaMode) {
            gradientFrom = i;
            gradientTo = end;
            i = end + 1;
          } else {
            const size_t stop = toBracket(i);
            AddRange(u"background-image"sv, L, i, stop - 1);
            i = stop;
          }
        } else if (HtStartsWith(t.Name, u"rgb"sv) || t.Name == u"var"sv) {
          AddRange(u"background-color"sv, L, i, end);
          i = end + 1;
        } else if (IsColorFunction(t.Name)) {
          AddTokens(u"background-color"sv, Slice(L, i, end, FAlloc));
          i = end + 1;
        } else {
          i = commaMode ? toBracket(i) : end + 1;
        }
        break;
      }
      default:
        ++i;
        break;
    }
  }
  if (!commaMode) {
    if (!positions.empty() && !SplitBackgroundPosition(positions, 0, positions.size())) {
      bool given = false;
      for (size_t i = 0; i < positions.size();) {
        const TCSSToken& t = positions[i];
        const size_t end = ComponentEnd(positions, i);
        TCSSTokens item = Slice(positions, i, end, FAlloc);
        bool toX;
        if (t.CType == ctIdent)
          toX = IsIdent(t, u"left"sv) || IsIdent(t, u"right"sv) || (IsIdent(t, u"center"sv) && !given);
        else
          toX = !given;  // numbers, percentages, dimensions and math calls
        AddTokens(toX ? u"background-position-x"sv : u"background-position-y"sv, std::move(item));
        given = given || toX;
        i = end + 1;
      }
    }
    if (!sizes.empty()) AddTokens(u"background-size"sv, std::move(sizes));
  }
  if (gradientFrom != kNone) AddRange(u"background-image"sv, L, gradientFrom, gradientTo);
  if (!imageSet) AddKeyword(u"background-image"sv, u"none"sv);
}

// Several layers with an image function in the first: the last layer gives the colour,
// the first the image; layers between give nothing.
void TShorthandCompiler::BackgroundLayers(const TCSSTokens& L, size_t FirstComma) {
  size_t lastComma = FirstComma;
  for (size_t c = FirstComma; c != kNone; c = TopLevelComma(L, c + 1)) lastComma = c;
  const size_t mark = FOut.size();
  Background(TCSSTokens(L.begin() + static_cast<ptrdiff_t>(lastComma + 1), L.end()));
  for (size_t k = FOut.size(); k-- > mark;) {
    const TCSSValue& v = FOut[k];
    const bool keep = v.Name == u"background-color"sv && !(v.Tokens.size() == 1 && v.Tokens[0].Name == u"none"sv);
    if (!keep) FOut.erase(FOut.begin() + static_cast<ptrdiff_t>(k));
  }
  Background(TCSSTokens(L.begin(), L.begin() + static_cast<ptrdiff_t>(FirstComma)));
}

void TShorthandCompiler::Container() {
  size_t slash = 0;
  while (slash < FSrc.size() && FSrc[slash].Name != u"/"sv) ++slash;
  TCSSTokens names(FAlloc);
  for (size_t i = 0; i < slash; ++i)
    if (FSrc[i].CType == ctIdent) names.push_back(FSrc[i]);
  if (!names.empty()) AddTokens(u"container-name"sv, std::move(names));
  if (slash == FSrc.size()) AddKeyword(u"container-type"sv, u"normal"sv);
  else if (slash + 1 < FSrc.size() && FSrc[slash + 1].CType == ctIdent) AddToken(u"container-type"sv, FSrc[slash + 1]);
}

// ---- revert and all: unset

void TShorthandCompiler::ExpandRevert(std::u16string_view Name, int32_t Depth) {
  const TCSSPropRec* rec = FindPropRec(Name);
  if (!rec || Depth > kMaxRevertDepth) return;
  for (const TCSSPropRec* member : rec->Members) ExpandRevert(member->Name, Depth + 1);
  const std::u16string_view extras = RevertExtras(rec->ID);
  for (size_t at = 0; at < extras.size();) {
    const size_t end = extras.find(u'|', at);
    ExpandRevert(extras.substr(at, end - at), Depth + 1);
    at = end + 1;
  }
  if (rec->Members.empty() && rec->ID != cspBackground) AddKeyword(rec->Name, u"revert"sv);
}

void TShorthandCompiler::ExpandAllUnset() {
  std::vector<std::u16string_view> names = InheritedPropertyNames();
  names.push_back(u"font-family"sv);
  for (std::u16string_view name : InitialValueNames(2)) names.push_back(name);
  for (std::u16string_view name : names) {
    if (name == u"direction"sv || name == u"unicode-bidi"sv) continue;
    TCSSValue v;
    v.NameToken.CType = ctIdent;
    v.NameToken.Name = name;
    v.Tokens.push_back(NewToken(ctIdent, u"unset"sv));
    v.Important = FPV.Important;
    if (PrepareValue(v, FSection)) TCSSSection::CompileValueInto(v, FOut, FSection);
  }
}

}  // namespace

bool TCSSSection::CompileOwnValue(const TCSSValue& PV, TCSSValues& Output) {
  return TShorthandCompiler(PV, Output, this, true).Compile();
}

void TCSSSection::CompileValueInto(const TCSSValue& PV, TCSSValues& Output, TCSSSection* ASection) {
  const size_t first = Output.size();
  TShorthandCompiler(PV, Output, ASection).Compile();
  // Values prepared here point their calc() measures at their own tokens, which moved
  // into the output; a section keeps the first measure's tokens itself.
  for (size_t i = first; i < Output.size(); ++i) {
    TCSSValue& v = Output[i];
    if (v.Measure.Calc && !ASection) v.Measure.Calc = &v.Tokens;
    if (v.Measure2.Calc) v.Measure2.Calc = &v.Tokens;
  }
}

}  // namespace vyk
