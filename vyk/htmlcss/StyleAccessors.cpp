// The computed values layout and painting ask for: text colour and alignment, opacity,
// overflow, word breaking, shadows, border sides and corners, margins, paddings,
// outlines, pages. Each reads the declared-value store on demand.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Geometry.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The cached ordinal that stands for the inherit keyword. It is no enum member, so code that
// honours it has to test for it before casting an ordinal.
constexpr uint32_t kInherit = CSSCachedInherit;
// The width in px of a border or outline that has a visible style but no width; the same as the
// keyword medium below.
constexpr float kMediumBorder = 3;

// The property identifiers of one border side, so that the four sides can share one
// implementation.
struct TSideProps {
  TCSSProperty Shorthand, Width, Style, Color;
};
// Indexed by side: 0 top, 1 right, 2 bottom, 3 left. Callers mask the index with 3, which keeps it
// inside the table.
constexpr TSideProps kSides[4] = {
    {cspBorderTop, cspBorderTopWidth, cspBorderTopStyle, cspBorderTopColor},
    {cspBorderRight, cspBorderRightWidth, cspBorderRightStyle, cspBorderRightColor},
    {cspBorderBottom, cspBorderBottomWidth, cspBorderBottomStyle, cspBorderBottomColor},
    {cspBorderLeft, cspBorderLeftWidth, cspBorderLeftStyle, cspBorderLeftColor}};
// Clockwise from the top left, the order THtCornerRadii uses.
constexpr TCSSProperty kCorners[4] = {cspBorderTopLeftradius, cspBorderTopRightRadius, cspBorderBottomRightRadius,
                                      cspBorderBottomLeftRadius};
// In the same side order as kSides, so bit 0 of the index tells the horizontal sides (1 right, 3
// left) from the vertical ones.
constexpr TCSSProperty kMargins[4] = {cspMarginTop, cspMarginRight, cspMarginBottom, cspMarginLeft};
constexpr TCSSProperty kPaddings[4] = {cspPaddingTop, cspPaddingRight, cspPaddingBottom, cspPaddingLeft};

// Answers cspUnknown for a missing value or record, so callers can compare identifiers without
// checking for null first.
TCSSProperty IdOf(PCSSValue V) { return V && V->Prop ? V->Prop->ID : cspUnknown; }

// Keyword properties keep the ordinal of their enum member in the Color field of the first token.
// A missing value answers 0, which is also the first member of an enum, so callers have to find
// out separately whether there is a declaration at all.
uint32_t Ordinal(PCSSValue V) { return V && !V->Tokens.empty() ? V->Tokens[0].Color : 0; }

// Puts "ls" in front of the keyword and looks up the member: solid is matched as lssolid against
// lsSolid. Out is written only on success, so a caller's lsNone survives a failed try.
bool LineStyleOf(const TCSSToken& T, TLineStyle& Out) {
  int32_t e = -1;
  if (T.CType != ctIdent || !HtStrToEnum(u"ls", T.Name, TLineStyleNames, e)) return false;
  Out = TLineStyle(e);
  return true;
}

// Functions are not included, so a calc() does not pass as a number here.
bool IsNumeric(const TCSSToken& T) {
  return T.CType == ctNumber || T.CType == ctPercentage || T.CType == ctDimension;
}

// The first entry of FProps that is one of Ids.
PCSSValue FirstOf(const TBaseElementStyle& S, std::initializer_list<TCSSProperty> Ids) {
  // The position in FProps decides which declaration is found. Ids is only a set of candidates,
  // and reordering it changes nothing.
  for (PCSSValue v : S.FProps) {
    const TCSSProperty id = IdOf(v);
    for (TCSSProperty want : Ids)
      if (id == want) return v;
  }
  return nullptr;
}

// A test on the property set alone. The accessors use it to leave early, before FProps is walked.
bool AnyDeclared(const TBaseElementStyle& S, std::initializer_list<TCSSProperty> Ids) {
  for (TCSSProperty id : Ids)
    if (S.PropertySet.Contains(id)) return true;
  return false;
}

// A measure of 0 px with the given flags, owned by S.
void InitMeasure(TMeasure& M, TBaseElementStyle* S, TMeasureFlags Flags) {
  // Init also clears Parent, so a percentage base has to be set after this call, not before it.
  M.Init(S);
  M.FValue = 0;
  M.FMUnit = muPX;
  M.Flags = Flags;
  M.Calc = nullptr;
}

void DecodeAt(TMeasure& M, const TCSSTokens& Tokens, size_t Index) {
  TCSSTokenSequence ts;
  ts.Init(&Tokens);
  ts.Next(int32_t(Index));
  // The caller's style and base are put aside and restored, so the decoded measure still belongs
  // to them whatever Decode writes into the two fields.
  const TBaseElementStyle* style = M.Style;
  const float* parent = M.Parent;
  M.Decode(ts);
  M.Style = const_cast<TBaseElementStyle*>(style);
  M.Parent = parent;
}

// Advances to the next token, over one slash; answers whether it is a length.
bool NextIsLength(TCSSTokenSequence& TS) {
  // On true the sequence stands on the length, ready for Decode. From the first value of "10px /
  // 5px" it steps onto the slash and then onto 5px. A slash at the end leaves T null, hence the
  // check in the last line.
  if (!TS.Next()) return false;
  if (TS.T->CType == ctSlash || (TS.T->CType == ctDelimiter && TS.T->Name == u"/")) TS.Next();
  return TS.T && IsNumeric(*TS.T);
}

}  // namespace

// A running transition goes first, then the declared colour (inherited ones included), then the
// element's default, and opaque black for a style without an element. Colours carry their alpha in
// the top byte.
uint32_t TBaseElementStyle::TextColor() {
  uint32_t c = 0;
  if (TransitionColor(cspColor, c)) return c;
  if (GetColorProp(cspColor, c, true)) return c;
  return FElement ? FElement->DefaultTextColor() : 0xFF000000u;
}

// Has to be applied to each stored colour before it is painted, as currentcolor is stored as a
// marker and takes its value from the text colour at the time of the call.
uint32_t TBaseElementStyle::UsedColor(uint32_t Color) { return Color == HtColorCurrent ? TextColor() : Color; }

// A value in transition hides the declared one; with neither, the box is fully opaque.
float TBaseElementStyle::Opacity() const {
  float v = 1;
  if (TransitionValue(cspOpacity, v)) return v;
  if (!GetNumberProp(cspOpacity, v, false)) return 1;
  return v;
}

TElementOverflow TBaseElementStyle::OverflowX() const {
  // Keyword properties are in the property set whenever they are stored.
  if (!AnyDeclared(*this, {cspOverflowX, cspOverflow})) return eoVisible;
  // The longhand and the shorthand compete by their position in FProps, so the one found first
  // decides for this axis.
  const PCSSValue v = FirstOf(*this, {cspOverflowX, cspOverflow});
  // v is tested as well as the range, because Ordinal answers 0 both for a missing value and for
  // the first member.
  const uint32_t o = Ordinal(v);
  return v && o < uint32_t(TElementOverflowInfo.Count()) ? TElementOverflow(o) : eoVisible;
}

TElementOverflow TBaseElementStyle::OverflowY() const {
  // Keyword properties are in the property set whenever they are stored.
  if (!AnyDeclared(*this, {cspOverflowY, cspOverflow})) return eoVisible;
  const PCSSValue v = FirstOf(*this, {cspOverflowY, cspOverflow});
  const uint32_t o = Ordinal(v);
  return v && o < uint32_t(TElementOverflowInfo.Count()) ? TElementOverflow(o) : eoVisible;
}

// Climbs to the nearest declaration, then turns start and end into a side by the direction of this
// style. The answer is never thStart or thEnd, so callers deal with actual alignments only.
THAlign TBaseElementStyle::TextAlign() {
  THAlign a = thStart;
  bool found = false;
  bool pastTable = false;
  for (TStyledHTMLNode* e = FElement; e && !found; e = e->StyledParent()) {
    TBaseElementStyle* s = e->BaseStyle();
    if (!s) break;
    // Set before the table's own declaration is read, so thXCenter is ignored on the table itself
    // as well as on what lies above it. Other alignments pass through a table normally.
    if (s->FDisplay == dsTable) pastTable = true;
    if (!s->PropertySet.Contains(cspTextAlign)) continue;
    const uint32_t o = Ordinal(s->LocalProp(cspTextAlign));
    if (pastTable && o == thXCenter) continue;
    found = true;
    // The parent's answer is already resolved for the parent's own direction, so an inherited
    // start arrives here as a side and is not turned round again.
    if (o == kInherit) {
      TStyledHTMLNode* p = e->StyledParent();
      a = p && p->BaseStyle() ? p->BaseStyle()->TextAlign() : thStart;
    } else if (o < uint32_t(THAlignInfo.Count())) {
      a = THAlign(o);
    }
  }
  const THAlign def = FElement ? FElement->DefaultTextAlign() : thStart;
  if (!found) a = def;
  // In right-to-left text start is the right side and end falls back to the default. With a
  // default of thStart, end thus becomes thStart here and thLeft in the last step.
  if (CalculatedDirection == cdRTL) {
    if (a == thStart) a = thRight;
    else if (a == thEnd) a = def;
  } else {
    if (a == thStart) a = def;
    else if (a == thEnd) a = thRight;
  }
  // Needed because the default may itself be start or end.
  if (a == thStart) a = thLeft;
  else if (a == thEnd) a = thRight;
  return a;
}

// An own declaration decides, following inherit upwards. Without one, an inline box takes over sub
// or super from the inline boxes around it.
TVAlign TBaseElementStyle::VerticalAlign() const {
  if (PropertySet.Contains(cspVerticalAlign)) {
    // Each inherit moves to the parent style. The walk ends at the first other value, or with the
    // baseline where a parent declares nothing.
    for (const TBaseElementStyle* s = this; s && s->PropertySet.Contains(cspVerticalAlign);) {
      const uint32_t o = Ordinal(s->LocalProp(cspVerticalAlign));
      if (o != kInherit) return o < uint32_t(TVAlignInfo.Count()) ? TVAlign(o) : vaBaseLine;
      TStyledHTMLNode* p = s->FElement ? s->FElement->StyledParent() : nullptr;
      s = p ? p->BaseStyle() : nullptr;
    }
    return vaBaseLine;
  }
  // In a b inside a sup the b declares nothing itself, yet its text has to be raised with the sup.
  // Boxes that are not inline do not take part.
  if (FDisplay != dsInline) return vaBaseLine;
  for (TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr; p; p = p->StyledParent()) {
    TBaseElementStyle* s = p->BaseStyle();
    // The first ancestor that is not inline ends the search, so a raised outer box has no effect
    // across a block.
    if (!s || s->FDisplay != dsInline) break;
    if (s->PropertySet.Contains(cspVerticalAlign)) {
      const uint32_t o = Ordinal(s->LocalProp(cspVerticalAlign));
      // The nearest declaring ancestor settles the matter even when its value is neither sub nor
      // super; the search does not go on behind it.
      return o == vaSub || o == vaSuper ? TVAlign(o) : vaBaseLine;
    }
  }
  return vaBaseLine;
}

// CSS 2.1 10.8.1: "<percentage> Raise (positive value) or lower (negative value) the box
// by this distance (a percentage of the line-height value)"; "<length> Raise (positive
// value) or lower (negative value) the box by this distance".
bool TBaseElementStyle::VerticalAlignRaise(float LineHeightPx, float& RaisePx) {
  // Only an own declaration of exactly one numeric token gives a distance. Keywords such as sub
  // answer false and are left to VerticalAlign.
  if (!PropertySet.Contains(cspVerticalAlign)) return false;
  const PCSSValue v = LocalProp(cspVerticalAlign);
  if (!v || v->Tokens.size() != 1) return false;
  const TCSSToken& t = v->Tokens[0];
  if (t.CType != ctDimension && t.CType != ctPercentage && t.CType != ctNumber) return false;
  // The declaration keeps the length as written (its first token caches no number for an
  // enumerated property): it is read here, where it is applied.
  String text = t.Name.str();
  // The token's text may lack its unit, and Parse needs it: a text "5" with the unit em becomes
  // "5em", while one that already ends in the unit stays as it is.
  const std::u16string_view unit = t.CType == ctPercentage ? std::u16string_view(u"%") : MeasureUnitText(t.MUnit);
  if (t.CType != ctNumber && !std::u16string_view(text).ends_with(unit)) text += unit;
  TMeasure m;
  m.Init(this);
  m.Parse(text);
  // Style and Parent are set after Parse, right before they are used: em needs the style, and a
  // percentage refers to the line height, so 50% of 20 px raises by 10 px. The pointer is to a
  // parameter, which is fine only because m is local.
  m.Style = this;
  m.Parent = &LineHeightPx;
  if (m.GetAuto()) return false;
  RaisePx = m.PxF();
  // RaisePx is written even when the value is not finite, so callers must look at the answer
  // before using it.
  return std::isfinite(RaisePx);
}

// True when break-word is the effective word break, CalculatedOw asks for the same and
// CalculatedWbWord is not set. CutsMinContent needs the distinction.
bool TBaseElementStyle::BreakWordIsSoft() const {
  return EffectiveWordBreak() == wbBreakWord && CalculatedOw == wwBreakWord && !CalculatedWbWord;
}

// Whether break opportunities inside words may shrink the min-content width. break-all and a
// break-word that is not soft do so, and CalculatedOw at wwAnywhere does so whatever the word
// break is; a soft break-word on its own leaves the longest word whole.
bool TBaseElementStyle::CutsMinContent() const {
  const TCSSWordBreak w = EffectiveWordBreak();
  return ((w == wbBreakWord || w == wbBreakAll) && !BreakWordIsSoft()) || CalculatedOw == wwAnywhere;
}

// CSS 2 11.1.2: rect(<top>, <right>, <bottom>, <left>), the commas optional as in the
// older form; every edge is a length or auto.
bool TBaseElementStyle::ClipRectEdges(float W, float H, std::array<float, 4>& Edges) {
  const PCSSValue v = PropertySet.Contains(cspClip) ? LocalProp(cspClip) : nullptr;
  if (!v || v->Tokens.empty() || v->Tokens[0].CType != ctFunction || !CSSKeywordIs(v->Tokens[0].Name, u"rect"))
    return false;
  // What auto means for each edge, in the order top, right, bottom, left: the edges of the box
  // itself.
  const std::array<float, 4> autos = {0, W, H, 0};
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  size_t n = 0;
  ts.Next();
  // The function token is followed by its opening parenthesis.
  if (ts.T && ts.T->CType == ctOpenPar) ts.Next();
  // rect(auto, 50px, 20px, 0) on a box of 100 by 40 gives 0, 50, 20, 0. Numbers other than 0 need
  // a unit, and a fifth value or a foreign token fails the whole rectangle.
  for (; ts.T && ts.T->CType != ctClosePar; ts.Next()) {
    const TCSSToken& t = *ts.T;
    if (t.CType == ctComma) continue;
    if (n == 4) return false;
    if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"auto")) {
      Edges[n] = autos[n];
    } else if (t.CType == ctDimension || (t.CType == ctNumber && t.AsFloat == 0)) {
      TMeasure m;
      m.Init(this);
      m.Decode(ts);
      Edges[n] = m.PxF();
    } else {
      return false;
    }
    ++n;
  }
  // Fewer than four edges is a failure too. Edges may be partly filled by then, so it counts only
  // when the answer is true.
  return n == 4;
}

// auto and a missing declaration both answer 1. The rounded number is clamped before the cast, as
// a value outside int32_t could not be converted.
int32_t TBaseElementStyle::ColumnCount() const {
  const PCSSValue v = PropertySet.Contains(cspColumnCount) ? LocalProp(cspColumnCount) : nullptr;
  if (!v || v->Tokens.empty() || v->Tokens[0].CType != ctNumber) return 1;
  return int32_t(std::clamp<int64_t>(HtRound(v->Tokens[0].AsFloat), INT32_MIN, INT32_MAX));
}

// ---- shadows

TElementShadow TBaseElementStyle::BoxShadow() {
  TElementShadow r;
  // The style is bound before the early return, so that even an empty shadow can be converted to
  // px.
  for (TMeasure* m : {&r.OffsetX, &r.OffsetY, &r.Blur, &r.Spread}) m->Style = this;
  if (!PropertySet.Contains(cspBoxShadow)) return r;
  // Offsets and spread get a percentage base, the inner width for both axes; the blur gets none.
  if (FElement)
    for (TMeasure* m : {&r.OffsetX, &r.OffsetY, &r.Spread}) m->Parent = &FElement->InnerWidth;
  if (const PCSSValue v = LocalProp(cspBoxShadow)) {
    TCSSTokenSequence ts;
    ts.Init(&v->Tokens);
    r.ParseBoxShadow(ts);
    // Bound again, because the parser may have replaced the measures as a whole.
    for (TMeasure* m : {&r.OffsetX, &r.OffsetY, &r.Blur, &r.Spread}) m->Style = this;
  }
  // A shadow written without a colour takes the text colour; a written currentcolor ends at the
  // same value through UsedColor.
  r.Color = r.NoColor ? TextColor() : UsedColor(r.Color);
  return r;
}

TElementShadow TBaseElementStyle::TextShadow() {
  TElementShadow r;
  for (TMeasure* m : {&r.OffsetX, &r.OffsetY, &r.Blur}) m->Style = this;
  TBaseElementStyle* owner = nullptr;
  // Text shadows inherit: the nearest declaration on the element or above it is used. Its lengths
  // are then bound to this style, so an em offset follows the font of the element painted, not of
  // the one that declared it.
  for (TStyledHTMLNode* e = FElement; e && !owner; e = e->StyledParent())
    if (TBaseElementStyle* s = e->BaseStyle(); s && s->PropertySet.Contains(cspTextShadow)) owner = s;
  // A style without an element has no ancestors to ask and can only use its own declaration.
  if (!FElement && PropertySet.Contains(cspTextShadow)) owner = this;
  if (!owner) return r;
  if (FElement)
    for (TMeasure* m : {&r.OffsetX, &r.OffsetY}) m->Parent = &FElement->InnerWidth;
  if (const PCSSValue v = owner->LocalProp(cspTextShadow)) {
    TCSSTokenSequence ts;
    ts.Init(&v->Tokens);
    r.ParseTextShadow(ts);
    for (TMeasure* m : {&r.OffsetX, &r.OffsetY, &r.Blur}) m->Style = this;
  }
  r.Color = UsedColor(r.Color);
  return r;
}

// The property set is asked first, so boxes without a shadow never build one.
bool TBaseElementStyle::NoShadow() {
  if (!PropertySet.Contains(cspBoxShadow) || Opacity() == 0) return true;
  return BoxShadow().IsEmpty();
}

// Unlike NoShadow this cannot leave on the own property set, since the shadow may come from an
// ancestor.
bool TBaseElementStyle::NoTextShadow() {
  if (Opacity() == 0) return true;
  return TextShadow().IsEmpty();
}

// ---- border sides

TLineStyle TBaseElementStyle::BorderSideStyle(TCSSProperty S, TCSSProperty T, int32_t Side) {
  // S is the side's shorthand and T its style longhand. With nothing declared a side has no
  // border, except on a table cell whose element carries a border width for it: that one gets the
  // element's default style.
  if (!AnyDeclared(*this, {cspBorder, cspBorderStyle, T, S})) {
    if (FDisplay == dsTableCell && FElement) {
      const float widths[4] = {FElement->BorderTop, FElement->BorderRight, FElement->BorderBottom, FElement->BorderLeft};
      if (widths[Side & 3] != 0) return FElement->DefaultBorderStyle();
    }
    return lsNone;
  }
  const PCSSValue v = FirstOf(*this, {T, cspBorderStyle, cspBorder, S});
  if (!v || v->Tokens.empty()) return lsNone;
  const TCSSProperty id = IdOf(v);
  if (id == T) {
    const uint32_t o = Ordinal(v);
    return o < uint32_t(TLineStyleInfo.Count()) ? TLineStyle(o) : lsNone;
  }
  TLineStyle ls = lsNone;
  if (id == cspBorderStyle) {
    // The usual one to four values. With two, top and bottom take the first, right and left the
    // second; with three, left has none of its own and shares the second with right; with four,
    // each side has its own.
    const size_t n = v->Tokens.size();
    size_t i = 0;
    if (n == 3 && Side == 3) i = 1;
    else if (n > 1) i = size_t(Side) % n;
    return LineStyleOf(v->Tokens[i], ls) ? ls : lsNone;
  }
  // In a shorthand such as "1px solid red" the parts may come in any order, so the first token
  // that reads as a line style is taken.
  for (const TCSSToken& t : v->Tokens)
    if (LineStyleOf(t, ls)) return ls;
  return lsNone;
}

// An answer that is still auto means that no width was found. BorderWidthOf and BorderWidthPxOf
// turn that into the medium width.
void TBaseElementStyle::BorderSideWidth(TCSSProperty S, TCSSProperty W, TMeasure& M) {
  InitMeasure(M, this, {});
  if (!AnyDeclared(*this, {cspBorder, cspBorderWidth, W, S})) return;
  // A transition of border-width goes before one of the single side.
  if (TransitionMeasure(cspBorderWidth, M) || TransitionMeasure(W, M)) return;
  const PCSSValue v = FirstOf(*this, {W, cspBorderWidth, cspBorder, S});
  if (!v) return;
  const TCSSProperty id = IdOf(v);
  if (id == W || id == cspBorderWidth) {
    // The fields are copied one by one, so that M keeps its binding to this style instead of
    // taking over the one of the stored measure.
    M.FValue = v->Measure.FValue;
    M.FMUnit = v->Measure.FMUnit;
    M.Flags = v->Measure.Flags;
    M.Calc = v->Measure.Calc;
    return;
  }
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  for (; ts.T; ts.Next()) {
    const TCSSToken& t = *ts.T;
    if (t.CType == ctIdent) {
      // Leaves the width auto; the border style read from the same declaration is none, which
      // makes the width 0 later on.
      if (CSSKeywordIs(t.Name, u"none")) {
        M.Flags = {};
        return;
      }
      // -1 marks an identifier that is no width, such as a style or colour name, and the walk goes
      // on behind it.
      const float px = CSSKeywordIs(t.Name, u"thin") ? 1 : CSSKeywordIs(t.Name, u"medium") ? 3 : CSSKeywordIs(t.Name, u"thick") ? 5 : -1;
      if (px >= 0) {
        M.FMUnit = muPX;
        M.SetValue(px);
        // Set by hand, so that the measure stops being auto even if the value did not change.
        M.Flags.Include(mfNotAuto);
      }
    } else if (t.CType == ctNumber || t.CType == ctDimension) {
      M.Decode(ts);
      M.Style = this;
    } else if (t.CType == ctFunction) {
      // A function is skipped as a whole, nested parentheses included, so that the numbers in
      // rgb(1, 2, 3) are not taken for widths. The walk stops on the closing parenthesis and the
      // outer loop steps over it.
      int32_t depth = 0;
      for (; ts.T; ts.Next()) {
        if (ts.T->CType == ctOpenPar) ++depth;
        else if (ts.T->CType == ctClosePar && --depth <= 0) break;
      }
      if (!ts.T) return;
    }
  }
}

uint32_t TBaseElementStyle::BorderSideColor(TCSSProperty S, TCSSProperty C, TCSSProperty T, int32_t Side) {
  // Colour 0 stands for no border. Table cells go on regardless, because they can have a border
  // that no declaration asked for.
  if (!AnyDeclared(*this, {cspBorderColor, S, C, T}) && FDisplay != dsTableCell) return 0;
  uint32_t c = 0;
  if (TransitionColor(cspBorderColor, c) || TransitionColor(C, c)) return c;
  // The default: the border colour, or light grey for 3-D styles outside tables.
  c = FElement ? FElement->DefaultBorderColor() : 0xFF000000u;
  // The style is needed before the colour: inset, outset, groove and ridge shade their default, so
  // outside tables and captions it becomes a light grey.
  const TLineStyle ls = BorderSideStyle(S, T, Side);
  if (ls == lsGroove || ls == lsRidge || ls == lsInset || ls == lsOutset) {
    const bool tableBox = FDisplay == dsTable || FDisplay == dsTableRow || FDisplay == dsTableRowGroup ||
                          FDisplay == dsTableCell || FDisplay == dsInlineTable;
    const bool caption = FElement && CSSKeywordIs(FElement->Tag(), u"caption");
    if (!tableBox && !caption) c = 0xFFEEEEEE;
  }
  const PCSSValue v = FirstOf(*this, {C, cspBorderColor, cspBorder, S});
  if (!v || v->Tokens.empty()) return c;
  const TCSSProperty id = IdOf(v);
  if (id == C || id == cspBorderColor) {
    // A var() could not be cached as a colour when the sheet was read, so it is resolved at each
    // call. If it does not end in a colour, the default stays.
    if (v->Tokens[0].CType == ctFunction && CSSKeywordIs(v->Tokens[0].Name, u"var")) {
      TCSSTokenSequence ts;
      ts.Init(&v->Tokens);
      ResolveVars(ts);
      uint32_t r = 0;
      if (ts.T && ts.ReadColor(r)) c = UsedColor(r);
      return c;
    }
    return UsedColor(v->Tokens[0].Color);
  }
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  for (; ts.T; ts.Next()) {
    const TCSSToken& t = *ts.T;
    TLineStyle ignored;
    if (t.CType == ctIdent) {
      // Style keywords are skipped before the colour is tried. An identifier that is neither, such
      // as thin, simply leads on to the next token.
      if (LineStyleOf(t, ignored)) continue;
      uint32_t r = 0;
      if (ts.ReadColor(r)) return UsedColor(r);
    } else if (t.CType == ctHash || t.CType == ctFunction) {
      uint32_t r = 0;
      if (ts.ReadColor(r)) return UsedColor(r);
      // A hash or function ends the search even when it is no colour, and the default is used.
      return c;
    }
  }
  return c;
}

TLineStyle TBaseElementStyle::BorderStyleOf(int32_t Side) {
  const TSideProps& p = kSides[Side & 3];
  return BorderSideStyle(p.Shorthand, p.Style, Side & 3);
}

// CSS gives a side with style none or hidden a width of 0 whatever its declared width, so the
// style is looked at after the width and overrules it.
void TBaseElementStyle::BorderWidthOf(int32_t Side, TMeasure& M) {
  const TSideProps& p = kSides[Side & 3];
  BorderSideWidth(p.Shorthand, p.Width, M);
  const TLineStyle ls = BorderStyleOf(Side);
  if (ls == lsNone || ls == lsHidden) {
    M.SetPx(0);
    // Set explicitly, because the measure may have been an auto 0 before and must not be read as
    // auto now.
    M.Flags.Include(mfNotAuto);
  } else if (M.GetAuto()) {
    M.SetPx(kMediumBorder);
    M.Flags.Include(mfNotAuto);
  }
}

// The px form of BorderWidthOf for layout's frequent calls. The group bit and the property set are
// asked first, so that most of the work is skipped on boxes without border declarations.
float TBaseElementStyle::BorderWidthPxOf(int32_t Side) {
  const TSideProps& p = kSides[Side & 3];
  if (!(GeneralProps & CSSGeneralBit(cgBorder)) || !AnyDeclared(*this, {cspBorder, cspBorderStyle, p.Style, p.Shorthand}))
    return 0;
  const TLineStyle ls = BorderStyleOf(Side);
  if (ls == lsNone || ls == lsHidden) return 0;
  TMeasure m;
  BorderSideWidth(p.Shorthand, p.Width, m);
  return m.GetAuto() ? kMediumBorder : m.PxF();
}

uint32_t TBaseElementStyle::BorderColorOf(int32_t Side) {
  const TSideProps& p = kSides[Side & 3];
  return BorderSideColor(p.Shorthand, p.Color, p.Style, Side & 3);
}

// ---- corners

void TBaseElementStyle::BorderCornerRadius(int32_t Corner, TMeasure& RX, TMeasure& RY) {
  InitMeasure(RX, this, {mfNotAuto, mfInitial});
  InitMeasure(RY, this, {mfNotAuto, mfInitial});
  const TCSSProperty own = kCorners[Corner & 3];
  if (!AnyDeclared(*this, {cspBorderRadius, own})) return;
  // Percentages of a radius refer to the border box, which is put together here: an inner width of
  // 100 with paddings of 10 and borders of 2 on both sides gives 124, so 50% is 62 px.
  float baseW = 0, baseH = 0;
  if (FElement) {
    baseW = FElement->InnerWidth + PaddingPx(3) + PaddingPx(1) + FElement->BorderLeft + FElement->BorderRight;
    baseH = FElement->InnerHeight + PaddingPx(0) + PaddingPx(2) + FElement->BorderTop + FElement->BorderBottom;
  }
  if (TransitionMeasure(cspBorderRadius, RX) || TransitionMeasure(own, RX)) {
    // A radius in transition is a single measure, so the corner is circular while it runs.
    RY = RX;
    return;
  }
  const PCSSValue v = FirstOf(*this, {cspBorderRadius, own});
  if (!v || v->Tokens.empty()) return;
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  RX.Decode(ts);
  RX.Style = this;
  if (NextIsLength(ts)) {
    RY.Decode(ts);
    RY.Style = this;
  } else {
    // Without a second length the vertical radius equals the horizontal one.
    RY.Assign(RX);
  }
  // Relative radii become px against the border box.
  auto settle = [](TMeasure& M, float Base) {
    // Base is a copy that ends with this call, so Parent must be cleared again. That is possible
    // because a relative measure has been turned into px by then.
    M.Parent = &Base;
    if (M.Relative()) M.SetPx(M.PxF());
    M.Parent = nullptr;
  };
  settle(RX, baseW);
  settle(RY, baseH);
}

bool TBaseElementStyle::BorderCornerRadii(double W, double H, THtCornerRadii& C) {
  if (!AnyDeclared(*this, {cspBorderRadius, cspBorderTopLeftradius, cspBorderTopRightRadius,
                           cspBorderBottomRightRadius, cspBorderBottomLeftRadius}))
    return false;
  for (int32_t i = 0; i < 4; ++i) {
    TMeasure rx, ry;
    BorderCornerRadius(i, rx, ry);
    // Converted at once, since NormalizeCornerRadii compares the corners with each other as plain
    // numbers.
    C[size_t(i)] = {rx.PxF(), ry.PxF()};
  }
  // On false C holds the radii as declared, not scaled to the box, so it is usable only after a
  // true answer. Without any radius declaration C is not touched at all.
  if (!CornerRadiiElliptic(C)) return false;
  NormalizeCornerRadii(float(W), float(H), C);
  return true;
}

void TBaseElementStyle::BorderRadius(TMeasure& RX, TMeasure& RY) {
  InitMeasure(RX, this, {mfNotAuto, mfInitial});
  InitMeasure(RY, this, {mfNotAuto, mfInitial});
  if (!AnyDeclared(*this, {cspBorderRadius, cspBorderTopLeftradius})) return;
  // One base serves both axes here: the longer of the inner width and height. BorderCornerRadius,
  // by contrast, measures each axis against the border box.
  if (FElement) RX.Parent = RY.Parent = FElement->InnerWidth >= FElement->InnerHeight ? &FElement->InnerWidth
                                                                                     : &FElement->InnerHeight;
  if (TransitionMeasure(cspBorderRadius, RX) || TransitionMeasure(cspBorderTopLeftradius, RX)) {
    RY = RX;
    return;
  }
  // The first of the two in declaration order.
  PCSSValue v = nullptr;
  // Walks FProps from the back, the opposite of FirstOf, so the two can pick different
  // declarations when both properties are present.
  for (auto it = FProps.rbegin(); it != FProps.rend() && !v; ++it)
    if (IdOf(*it) == cspBorderRadius || IdOf(*it) == cspBorderTopLeftradius) v = *it;
  if (!v || v->Tokens.empty()) return;
  const float* base = RX.Parent;
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  RX.Decode(ts);
  RX.Style = this;
  RX.Parent = base;
  // The vertical radius follows the slash, behind every horizontal one.
  auto isSlash = [](const TCSSToken* T) { return T && (T->CType == ctSlash || (T->CType == ctDelimiter && T->Name == u"/")); };
  // The shorthand may list up to four horizontal radii before the slash: "10px 20px / 5px" gives
  // 10 for RX and 5 for RY. The corner property has one, so a single step reaches its slash.
  if (IdOf(v) == cspBorderRadius)
    while (ts.Next() && !isSlash(ts.T)) {
    }
  else
    ts.Next();
  if (isSlash(ts.T) && ts.Next()) {
    RY.Decode(ts);
    RY.Style = this;
    RY.Parent = base;
  } else {
    // Without a slash both axes share the horizontal radius.
    RY = RX;
  }
}

// ---- margins and paddings

float TBaseElementStyle::MarginBaseWidth() const {
  // 0 without a container, so percentage margins vanish. A fixed box refers to its fixed parent
  // where there is one, and otherwise to its container like other boxes.
  if (!FElement || !FElement->Container) return 0;
  if (FPosition == epFixed)
    if (const float* f = FElement->FixedParentSize(false)) return *f;
  return FElement->Container->InnerWidth;
}

// Reads the side's own longhand only, and answers 0 without a lookup when the style has no padding
// declarations.
float TBaseElementStyle::PaddingPx(int32_t Side) {
  const TCSSProperty id = kPaddings[Side & 3];
  if (!(GeneralProps & CSSGeneralBit(cgPadding)) || !PropertySet.Contains(id)) return 0;
  return LocalPx(id);
}

void TBaseElementStyle::MarginOf(int32_t Side, TMeasure& M) {
  const bool horizontal = (Side & 1) != 0;
  // An undeclared margin is 0 and not auto. The horizontal sides carry mfZero in addition, so the
  // flags differ by axis even though the value is the same.
  InitMeasure(M, this, horizontal ? TMeasureFlags{mfNotAuto, mfInitial, mfZero} : TMeasureFlags{mfNotAuto, mfInitial});
  const TCSSProperty id = kMargins[Side & 3];
  if (!PropertySet.Contains(id)) return;
  // CSS measures vertical margins against the container's width too, so every side gets the same
  // base.
  if (FElement && FElement->Container) M.Parent = &FElement->Container->InnerWidth;
  if (TransitionMeasure(id, M)) return;
  if (const PCSSValue v = LocalProp(id)) {
    // Style and Parent of the stored measure are not copied, which keeps the base set above.
    M.FValue = v->Measure.FValue;
    M.FMUnit = v->Measure.FMUnit;
    M.Flags = v->Measure.Flags;
    M.Calc = v->Measure.Calc;
  }
}

void TBaseElementStyle::PaddingOf(int32_t Side, TMeasure& M) {
  const bool horizontal = (Side & 1) != 0;
  InitMeasure(M, this, horizontal ? TMeasureFlags{mfNotAuto, mfInitial, mfZero} : TMeasureFlags{mfNotAuto, mfInitial});
  if (FElement && FElement->Container) M.Parent = &FElement->Container->InnerWidth;
  const TCSSProperty id = kPaddings[Side & 3];
  if (Side == 0 ? !PropertySet.Contains(id) : !AnyDeclared(*this, {id, cspPadding})) return;
  if (TransitionMeasure(id, M)) return;
  const PCSSValue v = Side == 0 ? LocalProp(id) : FirstOf(*this, {id, cspPadding});
  if (!v) return;
  // The longhand has its measure ready. The shorthand below holds up to four values in its tokens,
  // and the one for this side has to be decoded first.
  if (IdOf(v) == id) {
    M.FValue = v->Measure.FValue;
    M.FMUnit = v->Measure.FMUnit;
    M.Flags = v->Measure.Flags;
    M.Calc = v->Measure.Calc;
    return;
  }
  const size_t n = v->Tokens.size();
  if (n == 0) return;
  // Picks the token for the side by the usual rule for one to four values. For "1px 2px 3px" right
  // and left both take index 1, bottom takes index 2; a single value serves every side.
  size_t i = 0;
  if (Side == 1) i = n >= 2 ? 1 : 0;
  else if (Side == 2) i = n == 3 || n == 4 ? 2 : 0;
  else if (Side == 3) i = n == 2 || n == 3 ? 1 : n == 4 ? 3 : 0;
  DecodeAt(M, v->Tokens, i);
}

// ---- outline

TLineStyle TBaseElementStyle::OutlineStyle() const {
  const PCSSValue v = AnyDeclared(*this, {cspOutline, cspOutlineStyle}) ? FirstOf(*this, {cspOutline, cspOutlineStyle}) : nullptr;
  if (!v) return lsNone;
  // The longhand stores an ordinal, while the shorthand has to be searched for the first token
  // that reads as a style.
  if (IdOf(v) == cspOutlineStyle) {
    const uint32_t o = Ordinal(v);
    return o < uint32_t(TLineStyleInfo.Count()) ? TLineStyle(o) : lsNone;
  }
  TLineStyle ls = lsNone;
  for (const TCSSToken& t : v->Tokens)
    if (LineStyleOf(t, ls)) return ls;
  return lsNone;
}

uint32_t TBaseElementStyle::OutlineColor() {
  const uint32_t def = FElement ? FElement->DefaultBorderColor() : 0xFF000000u;
  if (!AnyDeclared(*this, {cspOutline, cspOutlineColor})) return def;
  uint32_t c = 0;
  if (TransitionColor(cspOutlineColor, c)) return c;
  const PCSSValue v = FirstOf(*this, {cspOutline, cspOutlineColor});
  if (!v || v->Tokens.empty()) return def;
  if (IdOf(v) == cspOutlineColor) return UsedColor(v->Tokens[0].Color);
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  for (; ts.T; ts.Next()) {
    const TCSSToken& t = *ts.T;
    TLineStyle ignored;
    if (t.CType == ctIdent && !LineStyleOf(t, ignored)) {
      uint32_t r = 0;
      // An identifier that reads as colour 0 is passed over like one that is no colour, and the
      // search goes on.
      if (ts.ReadColor(r) && r != 0) return UsedColor(r);
    } else if (t.CType == ctHash || t.CType == ctFunction) {
      uint32_t r = 0;
      // A hash or a function ends the search: what it gives is the colour, or else the default.
      return ts.ReadColor(r) ? UsedColor(r) : def;
    }
  }
  return def;
}

float TBaseElementStyle::OutlineWidthPx() {
  // An outline-style on its own still shows an outline, at the medium width.
  if (!AnyDeclared(*this, {cspOutline, cspOutlineWidth})) {
    const TLineStyle ls = OutlineStyle();
    return ls != lsNone && ls != lsHidden ? kMediumBorder : 0;
  }
  TMeasure m;
  m.Init(this);
  if (TransitionMeasure(cspOutlineWidth, m)) return m.PxF();
  const PCSSValue v = FirstOf(*this, {cspOutline, cspOutlineWidth});
  if (!v) return 0;
  if (IdOf(v) == cspOutlineWidth) {
    // Assign leaves Style alone, so em widths are converted with this style's font.
    m.Assign(v->Measure);
    return m.PxF();
  }
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  for (; ts.T; ts.Next()) {
    const TCSSToken& t = *ts.T;
    // The first width in the shorthand wins. none makes the outline disappear, so no width is
    // looked for behind it.
    if (t.CType == ctIdent) {
      if (t.Name == u"none") return 0;
      if (t.Name == u"thin") return 1;
      if (t.Name == u"medium") return 3;
      if (t.Name == u"thick") return 5;
    } else if (t.CType == ctNumber || t.CType == ctDimension) {
      m.Decode(ts);
      m.Style = this;
      return m.PxF();
    }
  }
  return 0;
}

bool TBaseElementStyle::OutlineVisible() {
  const TLineStyle ls = OutlineStyle();
  // The last test reads the alpha byte: a fully transparent outline counts as invisible.
  return ls != lsNone && ls != lsHidden && OutlineWidthPx() > 0 && (OutlineColor() >> 24) != 0;
}

// ---- boxes and pages

float TBaseElementStyle::AspectRatio() const {
  const PCSSValue v = PropertySet.Contains(cspAspectRatio) ? LocalProp(cspAspectRatio) : nullptr;
  if (!v) return 0;
  // -1 marks a number not yet read. "16 / 9" gives about 1.78, a lone "2" is taken as 2 / 1, and
  // auto may stand beside the ratio. 0 is the answer for no ratio, including any malformed one.
  double w = -1, h = -1;
  bool slash = false;
  for (const TCSSToken& t : v->Tokens) {
    if (t.CType == ctIdent && CSSKeywordIs(t.Name, u"auto")) continue;
    if (t.CType == ctNumber) {
      if (w < 0) w = t.AsFloat;
      else if (slash && h < 0) h = t.AsFloat;
      else return 0;
    } else if (t.CType == ctSlash || (t.CType == ctDelimiter && t.Name == u"/")) {
      // A slash needs a number before it and may appear once.
      if (w < 0 || slash) return 0;
      slash = true;
    } else {
      return 0;
    }
  }
  if (slash && h < 0) return 0;
  if (h < 0) h = 1;
  // A zero on either side means no ratio, which also rules out a division by zero.
  return w > 0 && h > 0 ? float(w / h) : 0;
}

int32_t TBaseElementStyle::Page() const {
  const PCSSValue v = PropertySet.Contains(cspPage) ? LocalProp(cspPage) : nullptr;
  if (!v || v->Tokens.empty()) return 0;
  const TCSSToken& t = v->Tokens[0];
  // The named pages become fixed negative numbers, apart from first, which is simply page 1. 0 is
  // kept for no declaration and for anything unreadable.
  if (t.Name == u"first") return 1;
  if (t.Name == u"last") return -9991;
  if (t.Name == u"odd") return -9992;
  if (t.Name == u"even") return -9993;
  if (t.Name == u"last-") return -9994;
  // Fractions are refused, and the limit keeps the cast below within int32_t.
  if (t.CType != ctNumber || t.AsFloat != std::floor(t.AsFloat) || std::fabs(t.AsFloat) > 1e9f) return 0;
  const int32_t n = int32_t(t.AsFloat);
  // A number followed by further tokens is answered negated, so the sign tells an open form from a
  // single page: 3 alone gives 3, with something behind it -3.
  return v->Tokens.size() == 1 ? n : -n;
}

String TBaseElementStyle::PageSize() const {
  const PCSSValue v = PropertySet.Contains(cspSize) ? LocalProp(cspSize) : nullptr;
  String out;
  if (!v) return out;
  for (const TCSSToken& t : v->Tokens) {
    if (!out.empty()) out += u' ';
    out += t.Name;
  }
  return out;
}

// ---- keyword accessors

namespace {

// The ordinal of the own declaration, Default when none or out of range.
template <class E>
E OwnKeyword(const TBaseElementStyle& S, TCSSProperty Id, E Default, const TCSSEnumInfo& Info) {
  // The property set has to be asked first: for a missing value Ordinal answers 0, and the first
  // enum member would be taken for the declared one instead of Default.
  if (!S.PropertySet.Contains(Id)) return Default;
  const uint32_t o = Ordinal(S.LocalProp(Id));
  return o < uint32_t(Info.Count()) ? E(o) : Default;
}

// The ordinal of the nearest declaration on the element or an ancestor.
template <class E>
E InheritedKeyword(const TBaseElementStyle& S, TCSSProperty Id, E Default, const TCSSEnumInfo& Info) {
  const PCSSValue v = S.FindProp(Id, true);
  const uint32_t o = Ordinal(v);
  // v is tested for the same reason as the property set in OwnKeyword.
  return v && o < uint32_t(Info.Count()) ? E(o) : Default;
}

}  // namespace

TCSSJustifyContent TBaseElementStyle::JustifyContent() const {
  return OwnKeyword(*this, cspJustifyContent, jcFlexStart, TCSSJustifyContentInfo);
}
TCSSAppearance TBaseElementStyle::Appearance() const {
  return OwnKeyword(*this, cspAppearance, caNone, TCSSAppearanceInfo);
}
TElementResize TBaseElementStyle::Resize() const { return OwnKeyword(*this, cspResize, erNone, TElementResizeInfo); }
TCSSTableLayout TBaseElementStyle::TableLayout() const {
  return OwnKeyword(*this, cspTableLayout, tlAuto, TCSSTableLayoutInfo);
}
TCSSTextOverflow TBaseElementStyle::TextOverflow() const {
  return OwnKeyword(*this, cspTextOverflow, toClip, TCSSTextOverflowInfo);
}
TCSSTextDecorationStyle TBaseElementStyle::TextDecorationStyle() const {
  return OwnKeyword(*this, cspTextDecorationStyle, tsSolid, TCSSTextDecorationStyleInfo);
}
TCSSTextTransform TBaseElementStyle::TextTransform() const {
  return InheritedKeyword(*this, cspTextTransform, cttNone, TCSSTextTransformInfo);
}
TCSSUnicodeBidi TBaseElementStyle::UnicodeBidi() const {
  return OwnKeyword(*this, cspUnicodeBidi, ubNormal, TCSSUnicodeBidiInfo);
}
TCSSHyphens TBaseElementStyle::Hyphens() const { return InheritedKeyword(*this, cspHyphens, chNone, TCSSHyphensInfo); }
TCSSAlignItems TBaseElementStyle::AlignItems() const {
  return OwnKeyword(*this, cspAlignItems, aiNormal, TCSSAlignItemsInfo);
}
// Shares the enum of align-items. The default aiInherit says that the element sets nothing itself.
TCSSAlignItems TBaseElementStyle::AlignSelf() const {
  return OwnKeyword(*this, cspAlignSelf, aiInherit, TCSSAlignItemsInfo);
}
TBorderCollapse TBaseElementStyle::BorderCollapse() const {
  return InheritedKeyword(*this, cspBorderCollapse, bcSeparate, TBorderCollapseInfo);
}
TBoxSizing TBaseElementStyle::DeclaredBoxSizing() const {
  // inherit is settled before OwnKeyword, which knows only enum members and a default. The
  // parent's BoxSizing is asked, so a chain of inherits is followed upwards.
  if (Ordinal(LocalProp(cspBoxSizing)) == kInherit) {
    TStyledHTMLNode* p = FElement ? FElement->StyledParent() : nullptr;
    return p && p->BaseStyle() ? p->BaseStyle()->BoxSizing() : bsContentbox;
  }
  return OwnKeyword(*this, cspBoxSizing, bsContentbox, TBoxSizingInfo);
}
TCSSBreakAfter TBaseElementStyle::BreakAfter() const {
  return OwnKeyword(*this, cspBreakAfter, cbaAuto, TCSSBreakAfterInfo);
}
TCSSColumnSpan TBaseElementStyle::ColumnSpan() const {
  return OwnKeyword(*this, cspColumnSpan, clsNone, TCSSColumnSpanInfo);
}
TCSSColumnFill TBaseElementStyle::ColumnFill() const {
  return OwnKeyword(*this, cspColumnFill, cflBalance, TCSSColumnFillInfo);
}
namespace {
// A positive whole line count of an inherited number property, 2 when none is declared.
int32_t InheritedLineCount(const TBaseElementStyle& S, TCSSProperty Id) {
  const PCSSValue v = S.FindProp(Id, true);
  if (!v || v->Tokens.empty() || v->Tokens[0].CType != ctNumber) return 2;
  const double n = v->Tokens[0].AsFloat;
  // Fractions are cut off, so 2.7 gives 2. Anything below 1 becomes 1 and huge numbers stop at
  // 1000000, which keeps the cast in range.
  return n >= 1 && n < 1e6 ? int32_t(n) : (n >= 1e6 ? 1000000 : 1);
}
}  // namespace
int32_t TBaseElementStyle::Widows() const { return InheritedLineCount(*this, cspWidows); }
int32_t TBaseElementStyle::Orphans() const { return InheritedLineCount(*this, cspOrphans); }
TCSSCursor TBaseElementStyle::Cursor() const { return InheritedKeyword(*this, cspCursor, ecAuto, TCSSCursorInfo); }
TCSSDraggable TBaseElementStyle::Draggable() const {
  return OwnKeyword(*this, cspDraggable, dgFalse, TCSSDraggableInfo);
}
TCSSFlexDirection TBaseElementStyle::FlexDirection() const {
  return OwnKeyword(*this, cspFlexDirection, fdRow, TCSSFlexDirectionInfo);
}
TCSSFlexWrap TBaseElementStyle::FlexWrap() const { return OwnKeyword(*this, cspFlexWrap, fwNowrap, TCSSFlexWrapInfo); }
TCSSListStylePosition TBaseElementStyle::ListStylePosition() const {
  return InheritedKeyword(*this, cspListStylePosition, lspOutside, TCSSListStylePositionInfo);
}
TListStyleType TBaseElementStyle::ListStyleType() const {
  return InheritedKeyword(*this, cspListStyleType, lstDisc, TListStyleTypeInfo);
}
TCSSPageBreak TBaseElementStyle::PageBreakBefore() const {
  return OwnKeyword(*this, cspPageBreakBefore, pbAuto, TCSSPageBreakInfo);
}
TCSSPageBreak TBaseElementStyle::PageBreakAfter() const {
  return OwnKeyword(*this, cspPageBreakAfter, pbAuto, TCSSPageBreakInfo);
}
TCSSPointerEvents TBaseElementStyle::PointerEvents() const {
  if (!PropertySet.Contains(cspPointerEvents)) return peAuto;
  return InheritedKeyword(*this, cspPointerEvents, peAuto, TCSSPointerEventsInfo);
}
TBackgroundRepeat TBaseElementStyle::BackgroundRepeat() const {
  return OwnKeyword(*this, cspBackgroundRepeat, brRepeat, TBackgroundRepeatInfo);
}
TBackgroundOrigin TBaseElementStyle::BackgroundOrigin() const {
  return OwnKeyword(*this, cspBackgroundOrigin, boPaddingBox, TBackgroundOriginInfo);
}
TBackgroundAttachment TBaseElementStyle::BackgroundAttachment() const {
  return OwnKeyword(*this, cspBackgroundAttachment, baScroll, TBackgroundAttachmentInfo);
}

float TBaseElementStyle::FlexGrow() const {
  const PCSSValue v = PropertySet.Contains(cspFlexGrow) ? LocalProp(cspFlexGrow) : nullptr;
  return v && !v->Tokens.empty() && v->Tokens[0].CType == ctNumber ? v->Tokens[0].AsFloat : 0;
}

float TBaseElementStyle::FlexShrink() const {
  const PCSSValue v = PropertySet.Contains(cspFlexShrink) ? LocalProp(cspFlexShrink) : nullptr;
  // A missing factor is 1 here but 0 in FlexGrow, as in CSS: items shrink by default and do not
  // grow.
  return v && !v->Tokens.empty() && v->Tokens[0].CType == ctNumber ? v->Tokens[0].AsFloat : 1;
}

bool TBaseElementStyle::ContentEditable() const {
  const PCSSValue v = FindProp(cspContentEditable, true);
  // Only a nearest declaration of false answers false. Without any declaration the answer is true,
  // so it does not show that editing was asked for.
  return !(v && !v->Tokens.empty() && v->Tokens[0].Name == u"false");
}

// 0 stands for no background colour. The group bit saves the lookup on the many boxes that declare
// no background.
uint32_t TBaseElementStyle::BackgroundColor() {
  if (!(GeneralProps & CSSGeneralBit(cgBackground)) || !PropertySet.Contains(cspBackgroundColor)) return 0;
  uint32_t c = 0;
  if (TransitionColor(cspBackgroundColor, c)) return c;
  return GetColorProp(cspBackgroundColor, c, false) ? c : 0;
}

bool TBaseElementStyle::BackgroundPresent() {
  return (GeneralProps & CSSGeneralBit(cgBackground)) && BackgroundColor() != 0x1FFFFFFFu;
}

uint32_t TBaseElementStyle::TextDecorationColor() {
  uint32_t c = 0;
  if (TransitionColor(cspTextDecorationColor, c)) return c;
  if (GetColorProp(cspTextDecorationColor, c, false)) return c;
  return TextColor();
}

// The same lookup with a fallback given by the caller, for text painted in a colour other than the
// computed one. Inside, the parameter hides the method TextColor.
uint32_t TBaseElementStyle::TextDecorationColor(uint32_t TextColor) {
  uint32_t c = 0;
  if (TransitionColor(cspTextDecorationColor, c)) return c;
  if (GetColorProp(cspTextDecorationColor, c, false)) return c;
  return TextColor;
}

}  // namespace vyk

// ---- lengths, clamps and box summaries

namespace vyk {

void TBaseElementStyle::AdjustFixedParent(TMeasure& M, int32_t Axis) {
  // Runs after LengthOf, which has just set the container as base. Axis 0 stands for the width,
  // anything else for the height; without a fixed parent the container stays.
  if (FPosition != epFixed || M.Flags.Contains(mfInitial) || !FElement) return;
  if (const float* f = FElement->FixedParentSize(Axis != 0)) M.Parent = f;
}

namespace {

// Answers the address and not the value, so a measure sees the container's width at the moment it
// is converted. It must not outlive the node.
const float* ContainerWidth(TStyledHTMLNode* E) { return E && E->Container ? &E->Container->InnerWidth : nullptr; }
const float* ContainerHeight(TStyledHTMLNode* E) { return E && E->Container ? &E->Container->InnerHeight : nullptr; }

// A running length transition of Id, else the own declaration against Base.
void LengthOf(TBaseElementStyle& S, TCSSProperty Id, const float* Base, bool Inherit, TMeasure& M) {
  // The declared value is read first and a running transition written over it, after which the
  // base is set once more.
  S.GetMeasureProp(Id, M, Base, Inherit);
  if (S.TransitionMeasure(Id, M)) M.Parent = Base;
}

// What LengthOf answers for an own (not inherited) length the style neither declares
// nor runs a transition of: the initial value, which reads no base and which the fixed
// parent leaves alone. Most boxes declare few of their lengths, and layout asks for them
// over and over: the base is not even looked for then.
bool ReadsOwnLength(const TBaseElementStyle& S, TCSSProperty Id) {
  // Any transition at all sends the lookup the long way, even one of another property; that costs
  // time but does not change the result.
  return S.PropertySet.Contains(Id) || S.Transitions();
}

void SetInitialLength(TBaseElementStyle& S, TMeasure& M) {
  // Leaves an auto measure: 0 px without mfNotAuto. Callers tell it from a declared 0 by GetAuto
  // or mfInitial.
  M.Init(&S);
  M.FMUnit = muPX;
  M.Flags = TMeasureFlags{mfInitial};
}

// True means that M is complete and the caller can return. False leaves M untouched for LengthOf.
bool InitialOwnLength(TBaseElementStyle& S, TCSSProperty Id, TMeasure& M) {
  if (ReadsOwnLength(S, Id)) return false;
  SetInitialLength(S, M);
  return true;
}

// Whether the container of E lays out columns: its column box width is then worked out
// (and kept) by each lookup of the width a percentage refers to.
bool InColumns(const TStyledHTMLNode* E) {
  const TBaseElementStyle* cs = E && E->Container ? E->Container->BaseStyle() : nullptr;
  return cs && (cs->PropertySet.Contains(cspColumnWidth) || cs->PropertySet.Contains(cspColumnCount));
}

}  // namespace

// The four offsets work alike: the initial value if nothing is declared, else the declared one
// against the container, then the fixed parent as base for fixed boxes. left and right refer to
// its width, top and bottom to its height.
void TBaseElementStyle::LeftOffset(TMeasure& M) {
  if (InitialOwnLength(*this, cspLeft, M)) return;
  LengthOf(*this, cspLeft, ContainerWidth(FElement), false, M);
  AdjustFixedParent(M, 0);
}

void TBaseElementStyle::TopOffset(TMeasure& M) {
  if (InitialOwnLength(*this, cspTop, M)) return;
  LengthOf(*this, cspTop, ContainerHeight(FElement), false, M);
  AdjustFixedParent(M, 1);
}

void TBaseElementStyle::RightOffset(TMeasure& M) {
  if (InitialOwnLength(*this, cspRight, M)) return;
  LengthOf(*this, cspRight, ContainerWidth(FElement), false, M);
  AdjustFixedParent(M, 0);
}

void TBaseElementStyle::BottomOffset(TMeasure& M) {
  if (InitialOwnLength(*this, cspBottom, M)) return;
  LengthOf(*this, cspBottom, ContainerHeight(FElement), false, M);
  AdjustFixedParent(M, 1);
}

void TBaseElementStyle::MinHeight(TMeasure& M) {
  if (InitialOwnLength(*this, cspMinHeight, M)) return;
  LengthOf(*this, cspMinHeight, ContainerHeight(FElement), false, M);
  AdjustFixedParent(M, 1);
}

void TBaseElementStyle::FlexBasis(TMeasure& M) { LengthOf(*this, cspFlexBasis, ContainerWidth(FElement), false, M); }

void TBaseElementStyle::TextIndent(TMeasure& M) {
  // Inherits, but a percentage refers to the inner width of the element asked, not of the one that
  // declared it.
  LengthOf(*this, cspTextIndent, FElement ? &FElement->InnerWidth : nullptr, true, M);
}

void TBaseElementStyle::ColumnWidth(TMeasure& M) {
  LengthOf(*this, cspColumnWidth, FElement ? &FElement->InnerWidth : nullptr, false, M);
}

void TBaseElementStyle::ColumnGap(TMeasure& M) {
  LengthOf(*this, cspColumnGap, FElement ? &FElement->InnerWidth : nullptr, false, M);
  // An undeclared gap, like one without a length, becomes 1em. The unit is em rather than px, so
  // the gap still follows the font when it is converted.
  if (M.GetAuto()) {
    M.FMUnit = muEM;
    M.SetValue(1);
    M.Flags.Include(mfNotAuto);
  }
}

void TBaseElementStyle::TabInterval(TMeasure& M) {
  LengthOf(*this, cspTabInterval, FElement ? &FElement->InnerWidth : nullptr, false, M);
}

void TBaseElementStyle::TabOrigin(TMeasure& M) {
  LengthOf(*this, cspTabOrigin, FElement ? &FElement->InnerWidth : nullptr, false, M);
}

// A percentage refers to this style's own font size, although the declaration may come from an
// ancestor.
void TBaseElementStyle::LetterSpacing(TMeasure& M) { LengthOf(*this, cspLetterSpacing, &IntFontSize, true, M); }

void TBaseElementStyle::WordSpacing(TMeasure& M) { LengthOf(*this, cspWordSpacing, &IntFontSize, true, M); }

// Answers 0, no clamp, unless the line count comes together with the box display and a vertical
// orientation; the count alone has no effect.
int32_t TBaseElementStyle::VykLineClamp() const {
  if (!PropertySet.Contains(cspVykLineClamp) || !PropertySet.Contains(cspVykBoxOrient) ||
      !PropertySet.Contains(cspVykWebkitBox))
    return 0;
  if (Ordinal(LocalProp(cspVykWebkitBox)) != chwYes) return 0;
  const uint32_t orient = Ordinal(LocalProp(cspVykBoxOrient));
  if (orient != cboVertical && orient != cboBlockAxis) return 0;
  const PCSSValue v = LocalProp(cspVykLineClamp);
  if (!v || v->Tokens.empty() || v->Tokens[0].CType != ctNumber) return 0;
  return int32_t(std::clamp<int64_t>(HtRound(v->Tokens[0].AsFloat), INT32_MIN, 1000000));
}

bool TBaseElementStyle::BorderPresent() {
  if (!(GeneralProps & CSSGeneralBit(cgBorder))) return false;
  // A top-left radius counts as a border even without a line. The sides are then asked one by one,
  // and hidden counts as present too, being different from none.
  if (PropertySet.Contains(cspBorderTopLeftradius)) return true;
  for (int32_t side = 0; side < 4; ++side)
    if (BorderStyleOf(side) != lsNone) return true;
  return false;
}

bool TBaseElementStyle::BorderOneStyle() {
  // Without border declarations the four sides are trivially equal.
  if (!(GeneralProps & CSSGeneralBit(cgBorder))) return true;
  const TLineStyle ls = BorderStyleOf(0);
  const float w = BorderWidthPxOf(0);
  const uint32_t c = BorderColorOf(0);
  // The top side is the model for the rest. Style, width and colour must all match it exactly
  // before the border can be treated as one.
  for (int32_t side = 1; side < 4; ++side)
    if (BorderStyleOf(side) != ls || BorderWidthPxOf(side) != w || BorderColorOf(side) != c) return false;
  return true;
}

void TBaseElementStyle::MaxBorderRadiusXY(float& RX, float& RY) {
  RX = RY = 0;
  if (!AnyDeclared(*this, {cspBorderRadius, cspBorderTopLeftradius, cspBorderTopRightRadius,
                           cspBorderBottomRightRadius, cspBorderBottomLeftRadius}))
    return;
  for (int32_t c = 0; c < 4; ++c) {
    TMeasure rx, ry;
    BorderCornerRadius(c, rx, ry);
    // The axes are maximised separately, so the two results may come from different corners: radii
    // of 10 by 2 and 4 by 8 give 10 and 8.
    RX = std::max(RX, rx.PxF());
    RY = std::max(RY, ry.PxF());
  }
}

int32_t TBaseElementStyle::MaxBorderRadius() {
  float rx = 0, ry = 0;
  MaxBorderRadiusXY(rx, ry);
  return int32_t(std::clamp<int64_t>(HtRound(std::max(rx, ry)), INT32_MIN, INT32_MAX));
}

TCSSPageBreak TBaseElementStyle::PageBreakInside() const {
  for (TStyledHTMLNode* e = FElement; e; e = e->StyledParent()) {
    // Tested before the node's own declaration is read, so a marked node shuts out its own value
    // as well as those above it.
    if (e->FIgnorePageBreakInside) break;
    const TBaseElementStyle* s = e->BaseStyle();
    if (s && s->PropertySet.Contains(cspPageBreakInside)) {
      const uint32_t o = Ordinal(s->LocalProp(cspPageBreakInside));
      return o < uint32_t(TCSSPageBreakInfo.Count()) ? TCSSPageBreak(o) : pbAuto;
    }
  }
  return pbAuto;
}

String TBaseElementStyle::RunningBlock() const {
  const PCSSValue v = PropertySet.Contains(cspPosition) ? LocalProp(cspPosition) : nullptr;
  // In "running(name)" the tokens are the function, its opening parenthesis and the name, hence
  // index 2. Any shorter value has no block name and answers an empty text.
  return v && v->Tokens.size() > 2 ? v->Tokens[2].Name.str() : String();
}

}  // namespace vyk

namespace vyk {

bool TBaseElementStyle::TextFillColor(uint32_t& Color) {
  if (TransitionColor(cspVykTextFill, Color)) return true;
  return GetColorProp(cspVykTextFill, Color, true);
}

PCSSValue TBaseElementStyle::Filter() const { return PropertySet.Contains(cspFilter) ? LocalProp(cspFilter) : nullptr; }

PCSSValue TBaseElementStyle::BoxReflect() const {
  return PropertySet.Contains(cspBoxReflect) ? LocalProp(cspBoxReflect) : nullptr;
}

bool TBaseElementStyle::BackgroundClipText() const {
  const PCSSValue v = PropertySet.Contains(cspVykBgClip) ? LocalProp(cspVykBgClip) : nullptr;
  // The Color field holds the keyword's ordinal here, not a colour.
  return v && !v->Tokens.empty() && v->Tokens[0].Color == bclText;
}

void TBaseElementStyle::BackgroundPositionX(TMeasure& M) {
  LengthOf(*this, cspBackgroundPositionX, FElement ? &FElement->InnerWidth : nullptr, false, M);
}

void TBaseElementStyle::BackgroundPositionY(TMeasure& M) {
  LengthOf(*this, cspbackgroundPositionY, FElement ? &FElement->InnerHeight : nullptr, false, M);
}

// ---- sizes

namespace {

// A percentage or calc() of M becomes px against Size (a base that lives only here).
void SettleAgainst(TMeasure& M, float Size) {
  // Relative is true for auto as well, so auto is sorted out first; otherwise it would be turned
  // into a px number.
  if (M.GetAuto() || !M.Relative()) return;
  M.Parent = &Size;
  M.SetPx(M.PxF());
  // Size ends with this call, so no pointer to it may stay in M.
  M.Parent = nullptr;
}

// The html element, or the topmost styled node of a fragment without one.
bool IsRootNode(TStyledHTMLNode* E) {
  // A root may be its own container. Walks along Container therefore need an end test besides
  // null, as in MaxHeight.
  return E && (E->Container == E || !E->StyledParent() || E->Tag() == std::u16string_view(u"html", 4));
}

}  // namespace

void TBaseElementStyle::Width(TMeasure& M) {
  // The width of a column box is worked out by its lookup.
  if (ReadsOwnLength(*this, cspWidth) || InColumns(FElement)) {
    LengthOf(*this, cspWidth, FElement ? FElement->ContainerWidthRef() : nullptr, false, M);
    AdjustFixedParent(M, 0);
  } else {
    SetInitialLength(*this, M);
  }
  // A root's percentages are settled at once against the document rectangle: 50% of a width of 800
  // becomes 400 px. An undeclared width stays auto, as SettleAgainst leaves it alone.
  if (IsRootNode(FElement)) {
    const TRectF r = FElement->DocumentRect();
    SettleAgainst(M, r.Right - r.Left);
  }
}

void TBaseElementStyle::Height(TMeasure& M) {
  // A cell's percentages refer to its table, not to the row.
  TStyledHTMLNode* base = FElement ? FElement->Container : nullptr;
  // From the cell the first step up leads to the row and the next to what holds the row. If that
  // is a row group and not the table, one more step is taken.
  if (FDisplay == dsTableCell && base && base->Container) {
    base = base->Container;
    const TBaseElementStyle* bs = base->BaseStyle();
    if ((!bs || bs->FDisplay != dsTable) && base->Container) base = base->Container;
  }
  if (!InitialOwnLength(*this, cspHeight, M))
    LengthOf(*this, cspHeight, base ? &base->InnerHeight : nullptr, false, M);
  // Fixed boxes are settled against the height of the view here, so AdjustFixedParent is not used
  // as it is for the width.
  if (IsRootNode(FElement) || (FElement && FPosition == epFixed)) {
    const TRectF r = FElement->ViewRect();
    SettleAgainst(M, r.Bottom - r.Top);
  }
}

namespace {

// What min-width and max-width refer to: the root's width for running elements.
const float* MinMaxWidthBase(TStyledHTMLNode* E, TElementPosition Position) {
  if (!E) return nullptr;
  if (Position != epRunning) return E->ContainerWidthRef();
  // A running element is shown away from its place in the document, so the topmost styled node
  // supplies the width instead of the container.
  TStyledHTMLNode* root = E;
  while (TStyledHTMLNode* p = root->StyledParent()) root = p;
  return &root->InnerWidth;
}

}  // namespace

void TBaseElementStyle::MinWidth(TMeasure& M) {
  // The shortcut is closed inside columns, as in Width: looking up the base works out and keeps
  // the column width, and that must happen even for an undeclared limit.
  if (!ReadsOwnLength(*this, cspMinWidth) && !InColumns(FElement)) return SetInitialLength(*this, M);
  LengthOf(*this, cspMinWidth, MinMaxWidthBase(FElement, FPosition), false, M);
  AdjustFixedParent(M, 0);
}

void TBaseElementStyle::MaxWidth(TMeasure& M) {
  if (!ReadsOwnLength(*this, cspMaxWidth) && !InColumns(FElement)) return SetInitialLength(*this, M);
  LengthOf(*this, cspMaxWidth, MinMaxWidthBase(FElement, FPosition), false, M);
  AdjustFixedParent(M, 0);
}

void TBaseElementStyle::MaxHeight(TMeasure& M) {
  if (InitialOwnLength(*this, cspMaxHeight, M)) return;
  const float* base = nullptr;
  for (TStyledHTMLNode* c = FElement ? FElement->Container : nullptr; c; c = c->Container) {
    // A percentage needs a height that does not depend on the content, so containers without a
    // fixed or definite one are passed over. If there is none, the base stays null.
    if (c->SizeFlags & SizeFlagBits(sfFixedHeight, sfDefiniteHeight)) {
      base = &c->InnerHeight;
      break;
    }
    // Without this a root that is its own container would loop for ever.
    if (c->Container == c) break;
  }
  LengthOf(*this, cspMaxHeight, base, false, M);
  AdjustFixedParent(M, 1);
}

void TBaseElementStyle::BorderSpacingX(TMeasure& M) {
  GetMeasureProp(cspBorderSpacing, M, FElement ? &FElement->InnerHeight : nullptr, false);
}

void TBaseElementStyle::BorderSpacingY(TMeasure& M) {
  const float* base = FElement ? &FElement->InnerHeight : nullptr;
  GetMeasureProp(cspBorderSpacing, M, base, false);
  if (!PropertySet.Contains(cspBorderSpacing)) return;
  const PCSSValue v = FindProp(cspBorderSpacing, true);
  if (!v || v->Tokens.empty()) return;
  // Set before DecodeAt, which keeps the base it finds in M.
  M.Parent = base;
  // "4px 8px" gives 8px for the vertical spacing, and a single "4px" serves both directions.
  DecodeAt(M, v->Tokens, v->Tokens.size() > 1 && IsNumeric(v->Tokens[1]) ? 1 : 0);
}

bool TBaseElementStyle::BorderOneRadius(float RX, float RY, float MaxRadius) {
  const bool declared = AnyDeclared(*this, {cspBorderRadius, cspBorderTopLeftradius, cspBorderTopRightRadius,
                                            cspBorderBottomRightRadius, cspBorderBottomLeftRadius});
  // Without a declaration every corner is square, which matches only a pair of zeros.
  if (!declared) return RX == 0 && RY == 0;
  // Top-left, top-right, bottom-left, bottom-right.
  constexpr int32_t kOrder[4] = {0, 1, 3, 2};
  for (int32_t corner : kOrder) {
    TMeasure rx, ry;
    BorderCornerRadius(corner, rx, ry);
    // Each corner is cut to MaxRadius before it is compared, so with a limit of 20 a corner of 50
    // matches 20. The tolerance of 0.1 px absorbs rounding in the conversions.
    if (std::fabs(std::min(rx.PxF(), MaxRadius) - RX) > 0.1f || std::fabs(std::min(ry.PxF(), MaxRadius) - RY) > 0.1f)
      return false;
  }
  return true;
}

TCSSColumnRule TBaseElementStyle::ColumnRule() {
  TCSSColumnRule r;
  InitMeasure(r.Width, this, {mfInitial});
  if (!PropertySet.Contains(cspColumnRule)) return r;
  if (FElement) r.Width.Parent = &FElement->InnerWidth;
  const PCSSValue v = LocalProp(cspColumnRule);
  if (!v) return r;
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  // Stops at the first comma, so only the first rule of a list is read. Width, style and colour
  // may come in any order.
  for (; ts.T && ts.T->CType != ctComma; ts.Next()) {
    const TCSSToken& t = *ts.T;
    if (IsNumeric(t)) {
      // The base is put aside while Decode fills the measure, and set again behind it.
      const float* base = r.Width.Parent;
      r.Width.Decode(ts);
      r.Width.Style = this;
      r.Width.Parent = base;
      continue;
    }
    if (t.CType != ctIdent && t.CType != ctHash && t.CType != ctFunction) continue;
    if (t.CType == ctIdent) {
      TLineStyle ls;
      if (LineStyleOf(t, ls)) {
        r.Style = ls;
        continue;
      }
      // As in BorderSideWidth, -1 means no width keyword; the identifier is then tried as a
      // colour.
      const float px = CSSKeywordIs(t.Name, u"thin") ? 1 : CSSKeywordIs(t.Name, u"medium") ? 3 : CSSKeywordIs(t.Name, u"thick") ? 5 : -1;
      if (px >= 0) {
        r.Width.SetPx(px);
        r.Width.Flags.Include(mfNotAuto);
        continue;
      }
    }
    // A colour; a function leaves the walk on its closing parenthesis.
    ts.ReadColor(r.Color);
  }
  r.Color = UsedColor(r.Color);
  return r;
}

PCSSValue TBaseElementStyle::TabStops() const {
  return PropertySet.Contains(cspTabStops) ? LocalProp(cspTabStops) : nullptr;
}

// Works on a copy, so underline and strike-out stay set in CalculatedTextStyle; only this answer
// leaves the two decorations out.
THtFontStyles TBaseElementStyle::FontStyle() const {
  THtFontStyles s = CalculatedTextStyle;
  s.Exclude(hfsUnderline);
  s.Exclude(hfsStrikeOut);
  return s;
}

int32_t TBaseElementStyle::FontWeight() const { return HtFontStylesToWeight(FontStyle()); }

TCSSWordBreak TBaseElementStyle::WordBreak() const {
  return InheritedKeyword(*this, cspWordBreak, wbNormal, TCSSWordBreakInfo);
}

TCSSWordWrap TBaseElementStyle::WordWrap() const {
  return InheritedKeyword(*this, cspWordWrap, wwNormal, TCSSWordWrapInfo);
}

TRect TBaseElementStyle::ScaleRect(const TRect& R) const {
  const double f = FElement ? FElement->ScaleFactor() : 1.0;
  // Each edge is scaled and rounded by itself, so rectangles that share an edge still share it
  // afterwards, though a width can differ by a pixel from the scaled width. The clamp keeps the
  // cast in range.
  auto scale = [f](int32_t V) { return int32_t(std::clamp<int64_t>(HtRound(V * f), INT32_MIN, INT32_MAX)); };
  return {scale(R.Left), scale(R.Top), scale(R.Right), scale(R.Bottom)};
}

}  // namespace vyk
