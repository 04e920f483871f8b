// TStyledHTMLNode: margins, borders and paddings in px, the rectangles derived from the
// margin box, the flow and formatting-context tests layout asks, and columns.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

using namespace std::string_view_literals;

namespace {

// No max-height: a size beyond any layout.
constexpr float kNoMaxSize = 1073741824.0f;

// A node without a style answers false here, so callers can go on to use S behind this test
// without checking it for null themselves.
bool Has(const TBaseElementStyle* S, TCSSGeneralProperty P) { return S && (S->GeneralProps & CSSGeneralBit(P)); }
// Marks a whole property group as depending on the container. CalcBoxEdges passes over such a
// group, and CalcRelativeEdges computes the paddings and borders among them later.
bool Relative(const TBaseElementStyle* S, TCSSGeneralProperty P) {
  return S && (S->RelativeProps & CSSGeneralBit(P));
}

// A property these reads take: its identifier and the name its record is registered under.
struct TNamedProp {
  TCSSProperty ID;
  std::u16string_view Name;
};

constexpr TNamedProp kMarginTop{cspMarginTop, u"margin-top"}, kMarginRight{cspMarginRight, u"margin-right"},
    kMarginBottom{cspMarginBottom, u"margin-bottom"}, kMarginLeft{cspMarginLeft, u"margin-left"},
    kPaddingTop{cspPaddingTop, u"padding-top"}, kPaddingRight{cspPaddingRight, u"padding-right"},
    kPaddingBottom{cspPaddingBottom, u"padding-bottom"}, kPaddingLeft{cspPaddingLeft, u"padding-left"},
    kColumnWidth{cspColumnWidth, u"column-width"}, kColumnGap{cspColumnGap, u"column-gap"},
    kMinHeight{cspMinHeight, u"min-height"}, kMaxHeight{cspMaxHeight, u"max-height"};

// The declared (or initial) measure of P, through its record (for inheritance and what a
// percentage refers to); a property no style has held is its initial value at once.
void ReadStyleMeasure(TBaseElementStyle* S, const TNamedProp& P, TMeasure& M) {
  // When no record is registered under P.Name, M stays as the caller initialised it.
  if (const TCSSPropRec* rec = FindPropRec(P.Name)) S->GetMeasureProp(rec->ID, M, S->GetPropParent(rec), rec->Inherited);
}

// Without a style, or for a property no style has ever held, the result is the freshly initialised
// measure. Callers that must tell this from a declared value test mfInitial.
inline TMeasure StyleMeasure(TBaseElementStyle* S, const TNamedProp& P) {
  TMeasure m;
  m.Init(S);
  if (S && TCSSproperties::EverHeld(P.ID)) ReadStyleMeasure(S, P, m);
  return m;
}

// The px value of P for sums of edges: auto, undeclared and non-finite results all become 0, so
// one bad length cannot spread through the box arithmetic.
float StylePx(TBaseElementStyle* S, const TNamedProp& P) {
  TMeasure m = StyleMeasure(S, P);
  if (m.GetAuto() || m.Flags.Contains(mfInitial)) return 0;
  const float px = m.PxF();
  return std::isfinite(px) ? px : 0;
}

// A margin left undeclared takes its initial value, 0, which is no auto margin.
bool AutoMargin(const TMeasure& M) { return M.GetAuto() && !M.Flags.Contains(mfInitial); }

bool NearlyZero(float V) { return std::fabs(V) <= 0.0001f; }

// A node with an empty tag is treated as text even when efText is not set.
bool IsTextNode(const TStyledHTMLNode* N) { return N->HasFlag(efText) || N->Tag().empty(); }

bool IsPositioned(TElementPosition P) { return P == epRelative || P == epAbsolute || P == epFixed || P == epRunning; }

bool Floats(const TBaseElementStyle* S) { return S && S->Float() != fNone; }

// Only the first token decides: any identifier except visible counts as clipping, and a missing or
// empty value does not.
bool OverflowClips(TBaseElementStyle* S, TCSSProperty Id) {
  const PCSSValue v = S->FindProp(Id, false);
  return v && !v->Tokens.empty() && v->Tokens[0].CType == ctIdent && !CSSKeywordIs(v->Tokens[0].Name, u"visible");
}

}  // namespace

// Reads the sides as the style names them and exchanges them for vertical writing only at the end.
// Groups that depend on the container cannot be resolved yet and are left to CalcRelativeEdges.
// Without a style all edges keep their values.
void TStyledHTMLNode::CalcBoxEdges() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const TDisplayStyle d = s->Display();
  // Margins do not apply to table rows, row groups and cells, so those displays are passed over,
  // as are margins relative to the container. The fields then keep what they held.
  if (Has(s, cgMargin) && !Relative(s, cgMargin) && d != dsTableRow && d != dsTableRowGroup && d != dsTableCell) {
    MarginRight = StylePx(s, kMarginRight);
    MarginLeft = StylePx(s, kMarginLeft);
  }
  if (Has(s, cgPadding) && !Relative(s, cgPadding)) {
    PaddingTop = StylePx(s, kPaddingTop);
    FPaddingRight = StylePx(s, kPaddingRight);
    PaddingBottom = StylePx(s, kPaddingBottom);
    FPaddingLeft = StylePx(s, kPaddingLeft);
  } else {
    // Clears the values of an earlier layout. This branch also takes paddings relative to the
    // container, which stay 0 until CalcRelativeEdges runs.
    PaddingTop = FPaddingRight = PaddingBottom = FPaddingLeft = 0;
  }
  if (Has(s, cgBorder) && !Relative(s, cgBorder)) {
    // The array order must match the side numbers BorderSidePx takes: 0 top, 1 right, 2 bottom, 3
    // left.
    float* sides[4] = {&BorderTop, &BorderRight, &BorderBottom, &BorderLeft};
    for (int32_t i = 0; i < 4; ++i) {
      const float w = TBaseElementStyle::BorderSidePx(s, i);
      *sides[i] = NearlyZero(w) ? 0 : w;
    }
  } else {
    BorderTop = BorderRight = BorderBottom = BorderLeft = 0;
  }
  // The exchange has to follow all the reads above. With a declared padding-top of 10 and
  // padding-left of 4, PaddingTop ends as 4 and FPaddingLeft as 10.
  if (HasFlag(efVertical)) {
    std::swap(MarginTop, MarginLeft);
    std::swap(MarginBottom, MarginRight);
    std::swap(PaddingTop, FPaddingLeft);
    std::swap(PaddingBottom, FPaddingRight);
    std::swap(BorderTop, BorderLeft);
    std::swap(BorderBottom, BorderRight);
  }
}

// Runs after CalcBoxEdges and overwrites only the groups that one set to 0 for being relative.
// Each group does its own vertical exchange: the groups resolved earlier are already exchanged,
// and a second swap would undo that.
void TStyledHTMLNode::CalcRelativeEdges() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const bool vertical = HasFlag(efVertical);
  if (Relative(s, cgPadding)) {
    PaddingTop = StylePx(s, kPaddingTop);
    FPaddingRight = StylePx(s, kPaddingRight);
    PaddingBottom = StylePx(s, kPaddingBottom);
    FPaddingLeft = StylePx(s, kPaddingLeft);
    if (vertical) {
      std::swap(PaddingTop, FPaddingLeft);
      std::swap(PaddingBottom, FPaddingRight);
    }
  }
  if (Relative(s, cgBorder)) {
    BorderTop = TBaseElementStyle::BorderSidePx(s, 0);
    BorderRight = TBaseElementStyle::BorderSidePx(s, 1);
    BorderBottom = TBaseElementStyle::BorderSidePx(s, 2);
    BorderLeft = TBaseElementStyle::BorderSidePx(s, 3);
    if (vertical) {
      std::swap(BorderTop, BorderLeft);
      std::swap(BorderBottom, BorderRight);
    }
  }
}

// Works inward from the margin box: scroll bars, margins, paddings and borders come off in turn.
// An OuterRect 200 wide with margins of 10, paddings of 5 and borders of 1 on both sides and no
// scroll bar gives InnerWidth 168. The result is not clamped at 0. The raw padding fields will do,
// since mirroring under rtl does not change their sum.
void TStyledHTMLNode::CalcRects() {
  TBaseElementStyle* s = BaseStyle();
  float w = CalcWidth() - float(VScrollBarWidth());
  float h = CalcHeight() - float(HScrollBarHeight());
  // Has is tested first because s may be null here.
  if (Has(s, cgMargin) && s->Display() != dsTableCell) {
    w -= MarginLeft + MarginRight;
    h -= MarginTop + MarginBottom;
  }
  if (Has(s, cgPadding)) {
    w -= FPaddingLeft + FPaddingRight;
    h -= PaddingTop + PaddingBottom;
  }
  if (Has(s, cgBorder)) {
    w -= BorderLeft + BorderRight;
    h -= BorderTop + BorderBottom;
  }
  InnerWidth = w;
  InnerHeight = h;
}

// Moving the margin box is enough: BorderRect, PaddingRect and InnerRect are computed from it on
// each call, and the inner sizes do not depend on position.
void TStyledHTMLNode::OffsetRects(float dx, float dy) {
  OuterRect.Left += dx;
  OuterRect.Right += dx;
  OuterRect.Top += dy;
  OuterRect.Bottom += dy;
}

TRectF TStyledHTMLNode::BorderRect() const {
  return {OuterRect.Left + MarginLeft, OuterRect.Top + MarginTop, OuterRect.Right - MarginRight,
          OuterRect.Bottom - MarginBottom};
}

// Scroll bars are not taken off here; InnerRect does that.
TRectF TStyledHTMLNode::PaddingRect() const {
  const TRectF b = BorderRect();
  return {b.Left + BorderLeft, b.Top + BorderTop, b.Right - BorderRight, b.Bottom - BorderBottom};
}

// With OuterRect.Left 100, margin 10, border 1 and left padding 5 the content starts at 116.
// Scroll bars take their room at the right and bottom. The edges come off without the group tests
// of CalcRects, so the sizes agree with InnerWidth and InnerHeight as long as the edges skipped
// there are 0.
TRectF TStyledHTMLNode::InnerRect() {
  return {OuterRect.Left + MarginLeft + BorderLeft + PaddingLeft(), OuterRect.Top + MarginTop + BorderTop + PaddingTop,
          OuterRect.Right - float(VScrollBarWidth()) - MarginRight - PaddingRight() - BorderRight,
          OuterRect.Bottom - float(HScrollBarHeight()) - MarginBottom - BorderBottom - PaddingBottom};
}

// On this level every line number gets the same answer, the border box.
TRectF TStyledHTMLNode::Rects(int32_t) { return BorderRect(); }

// Under rtl the two fields trade places: with FPaddingLeft 4 and FPaddingRight 12 this returns 12.
// Margins and borders are not mirrored.
float TStyledHTMLNode::PaddingLeft() const {
  return FStyle && FStyle->CalculatedDirection == cdRTL ? FPaddingRight : FPaddingLeft;
}

float TStyledHTMLNode::PaddingRight() const {
  return FStyle && FStyle->CalculatedDirection == cdRTL ? FPaddingLeft : FPaddingRight;
}

// The four deltas are the distances from the margin box to the content box on each side, the same
// sums InnerRect uses; right and bottom include the scroll bar.
float TStyledHTMLNode::LeftDelta() { return PaddingLeft() + MarginLeft + BorderLeft; }
float TStyledHTMLNode::RightDelta() { return PaddingRight() + MarginRight + BorderRight + float(VScrollBarWidth()); }
float TStyledHTMLNode::TopDelta() { return PaddingTop + MarginTop + BorderTop; }
float TStyledHTMLNode::BottomDelta() {
  return PaddingBottom + MarginBottom + BorderBottom + float(HScrollBarHeight());
}

// The room between the content width and the padding box, scroll bar included. OuterDeltaX adds
// the margins and borders, so the two together lead from content width to margin box width. Text
// nodes have neither.
float TStyledHTMLNode::InnerDeltaX() {
  if (IsTextNode(this)) return 0;
  float d = float(VScrollBarWidth());
  if (Has(BaseStyle(), cgPadding)) d += PaddingLeft() + PaddingRight();
  return d;
}

float TStyledHTMLNode::InnerDeltaY() {
  if (IsTextNode(this)) return 0;
  float d = float(HScrollBarHeight());
  if (Has(BaseStyle(), cgPadding)) d += PaddingTop + PaddingBottom;
  return d;
}

float TStyledHTMLNode::OuterDeltaX() {
  if (IsTextNode(this)) return 0;
  float d = 0;
  if (Has(BaseStyle(), cgMargin)) d += MarginLeft + MarginRight;
  if (Has(BaseStyle(), cgBorder)) d += BorderLeft + BorderRight;
  return d;
}

float TStyledHTMLNode::OuterDeltaY() {
  // Vertical margins and borders of an inline box do not add to the height of its line, so it
  // counts 0 here, while OuterDeltaX still counts its horizontal ones.
  if (IsTextNode(this) || (FStyle && FStyle->Display() == dsInline)) return 0;
  float d = 0;
  if (Has(BaseStyle(), cgMargin)) d += MarginTop + MarginBottom;
  if (Has(BaseStyle(), cgBorder)) d += BorderTop + BorderBottom;
  return d;
}

int32_t TStyledHTMLNode::ColumnCount() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return 1;
  float count = 0;
  // A fraction is cut off, so 2.7 gives 2. The cap keeps the conversion to int32_t in range.
  if (s->GetNumberProp(cspColumnCount, count, false) && count > 1) return int32_t(std::fmin(count, 1e6f));
  const TMeasure width = StyleMeasure(s, kColumnWidth);
  if (width.GetAuto() || width.Flags.Contains(mfInitial)) return 1;
  TMeasure w = width;
  const float gap = StylePx(s, kColumnGap);
  const float column = w.PxF() + gap;
  if (!(column > 0)) return 1;
  // The gap is added to the width because n columns have only n - 1 gaps. With InnerWidth 500,
  // column-width 150 and gap 20 this is 520 / 170, so 3 columns; with InnerWidth 100 it is 0.
  // InnerWidth must therefore be current before the call.
  const float n = std::floor((InnerWidth + gap) / column);
  return std::isfinite(n) ? int32_t(std::clamp(n, 0.0f, 1e6f)) : 1;
}

bool TStyledHTMLNode::SpansAllColumns() {
  const TBaseElementStyle* s = BaseStyle();
  if (!s || !s->PropertySet.Contains(cspColumnSpan) || s->ColumnSpan() != clsAll) return false;
  const TElementPosition pos = s->Position();
  if (s->Float() != fNone || pos == epAbsolute || pos == epFixed || pos == epRunning) return false;
  const TDisplayStyle d = s->Display();
  if (d != dsBlock && d != dsListItem && d != dsTable && d != dsFlex) return false;
  TStyledHTMLNode* p = StyledParent();
  // The parent must also be the containing block, so a block nested deeper in the columns does not
  // span them.
  return p && p == Container && p->ColumnCount() > 1;
}

// The pointer leads into the container's own fields, so it is valid only as long as the container
// is, and its value follows later layouts. It is null without a container.
const float* TStyledHTMLNode::ContainerWidthRef() {
  TStyledHTMLNode* c = Container;
  if (!c) return nullptr;
  TBaseElementStyle* cs = c->BaseStyle();
  // Testing the declared properties first spares ordinary containers the column count. Absolute
  // and fixed nodes and those spanning all columns refer to the full inner width instead.
  if (cs && FStyle && (cs->PropertySet.Contains(cspColumnWidth) || cs->PropertySet.Contains(cspColumnCount)) &&
      FStyle->Position() != epAbsolute && FStyle->Position() != epFixed && !FSpansColumns && !SpansAllColumns()) {
    const int32_t count = c->ColumnCount();
    if (count > 1) {
      const float gap = StylePx(cs, kColumnGap);
      const int64_t usable = std::llround(double(c->InnerWidth) - double(count - 1) * gap);
      float& width = c->EnsureNodeRareData().FColumnBoxWidth;
      // The division drops the remainder: InnerWidth 610 with 3 columns and gap 10 leaves 590, so
      // each column is 196 wide. Gaps wider than the box give 0, not a negative width. The field
      // is one per container and is written again on each call.
      width = float(std::max<int64_t>(usable / count, 0));
      return &width;
    }
  }
  return &c->InnerWidth;
}

float TStyledHTMLNode::MinHeight() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->PropertySet.Contains(cspMinHeight)) return 0;
  TMeasure m = StyleMeasure(s, kMinHeight);
  return m.GetAuto() ? 0 : float(m.Px());
}

float TStyledHTMLNode::MaxHeight() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->PropertySet.Contains(cspMaxHeight)) return kNoMaxSize;
  TMeasure m = StyleMeasure(s, kMaxHeight);
  // No limit is expressed as a huge size, so a caller can take the minimum without a special case.
  if (m.GetAuto() || m.Flags.Contains(mfInitial)) return kNoMaxSize;
  return float(m.Px());
}

// Floats count as out of flow here, along with absolute, fixed and running nodes. A node without a
// style is in flow.
bool TStyledHTMLNode::OutofFlow() const {
  if (!FStyle) return false;
  const TElementPosition p = FStyle->Position();
  return p == epAbsolute || p == epFixed || p == epRunning || Floats(FStyle.get());
}

bool TStyledHTMLNode::IsBlock() const {
  if (IsTextNode(this) || !FStyle) return false;
  switch (FStyle->Display()) {
    case dsBlock: case dsTable: case dsTableRow: case dsTableRowGroup: case dsListItem: case dsFlex: return true;
    default: return false;
  }
}

bool TStyledHTMLNode::IsBlockOrInlineBlock() const {
  if (IsTextNode(this) || !FStyle) return false;
  switch (FStyle->Display()) {
    case dsBlock: case dsInlineBlock: case dsTable: case dsTableRow: case dsTableRowGroup: case dsTableCell:
    case dsListItem: case dsFlex: case dsInlineTable:
      return true;
    default:
      return false;
  }
}

// Tells whether the node starts a formatting context of its own. The top node, a node that is its
// own container and body qualify even without a style; others need a fitting display, a position,
// a float or clipped overflow on either axis. A plain block in flow does not qualify.
bool TStyledHTMLNode::IsBlockContainer() const {
  if (IsTextNode(this)) return false;
  if (!StyledParent() || Container == this || Tag() == u"body"sv) return true;
  if (!FStyle) return false;
  switch (FStyle->Display()) {
    case dsInlineBlock: case dsTable: case dsTableRow: case dsTableCell: case dsFlex: case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      break;
  }
  const TElementPosition p = FStyle->Position();
  if (p == epAbsolute || p == epFixed || p == epRunning || Floats(FStyle.get())) return true;
  return OverflowClips(FStyle.get(), cspOverflowX) || OverflowClips(FStyle.get(), cspOverflowY);
}

// Besides positioned nodes, floats and nodes with a transform other than none qualify, as does the
// top node.
bool TStyledHTMLNode::IsAbsoluteContainer() const {
  if (IsTextNode(this)) return false;
  if (!StyledParent() || Container == this) return true;
  if (!FStyle) return false;
  if (IsPositioned(FStyle->Position()) || Floats(FStyle.get())) return true;
  const PCSSValue t = FStyle->PropertySet.Contains(cspTransform) ? FStyle->LocalProp(cspTransform) : nullptr;
  return t && !t->Tokens.empty() && !CSSKeywordIs(t->Tokens[0].Name, u"none");
}

TStyledHTMLNode* TStyledHTMLNode::BlockContainer() const {
  const TStyledHTMLNode* prev = this;
  // The search starts above the node. A node that is its own container ends the chain, and
  // comparing with prev keeps the loop from circling there.
  for (TStyledHTMLNode* c = Container; c && c != prev; prev = c, c = c->Container)
    if (c->IsBlockContainer()) return c;
  return nullptr;
}

// Walks the tree parents, not the container chain, and accepts floats as well. Without a match it
// returns the topmost styled ancestor, or the node itself when it has no styled parent, so the
// result is never null.
TStyledHTMLNode* TStyledHTMLNode::PositionedParent() const {
  TStyledHTMLNode* top = const_cast<TStyledHTMLNode*>(this);
  for (TStyledHTMLNode* p = StyledParent(); p; p = p->StyledParent()) {
    if (p->FStyle && (IsPositioned(p->FStyle->Position()) || Floats(p->FStyle.get()))) return p;
    top = p;
  }
  return top;
}

namespace {

template <class Test>
bool InContainerChain(const TStyledHTMLNode* N, Test T) {
  for (const TStyledHTMLNode* c = N; c; c = c->Container) {
    if (c->BaseStyle() && T(c->BaseStyle()->Position())) return true;
    // The test runs before this check, so a node that is its own container is still examined once
    // before the walk ends.
    if (c->Container == c) break;
  }
  return false;
}

}  // namespace

bool TStyledHTMLNode::InFixedBlock() const {
  return InContainerChain(this, [](TElementPosition P) { return P == epFixed || P == epRunning; });
}

bool TStyledHTMLNode::InPositionedBlock() const {
  return InContainerChain(this, [](TElementPosition P) { return P == epAbsolute || P == epFixed || P == epRunning; });
}

bool TStyledHTMLNode::CanCollapseMargin(int32_t Side) {
  if (IsTextNode(this) || !FStyle || OutofFlow()) return false;
  const TDisplayStyle d = FStyle->Display();
  if (d != dsBlock && d != dsTableRow && d != dsTableRowGroup && d != dsListItem) return false;
  // Only the top and bottom sides depend on border, padding and auto margins.
  if (Side != 0 && Side != 2) return true;
  // The root's margins do not collapse (CSS 2.1, 8.3.1).
  if (Tag() == u"html"sv) return false;
  TMeasure m;
  const TCSSToken style = TBaseElementStyle::BorderSideToken(FStyle.get(), Side, 1, m, DefaultBorderColor());
  const bool noBorder = style.Name.empty() || CSSKeywordIs(style.Name, u"none");
  const TMeasure margin = StyleMeasure(FStyle.get(), Side == 0 ? kMarginTop : kMarginBottom);
  const float padding = Side == 0 ? PaddingTop : PaddingBottom;
  // Anything between the margin and the content keeps it from collapsing: a padding-top of 1
  // already gives false for side 0. The padding is the computed field, so CalcBoxEdges and, for
  // relative paddings, CalcRelativeEdges must have run before.
  return noBorder && !AutoMargin(margin) && padding == 0;
}

// False for a margin declared auto; an undeclared one counts as set, its initial value being 0.
// Text, out-of-flow nodes and other displays answer false for every side.
bool TStyledHTMLNode::MarginIsSet(int32_t Side) {
  if (IsTextNode(this) || !FStyle || OutofFlow()) return false;
  const TDisplayStyle d = FStyle->Display();
  if (d != dsBlock && d != dsTableRow && d != dsTableRowGroup && d != dsListItem && d != dsFlex) return false;
  static constexpr const TNamedProp* kSides[] = {&kMarginTop, &kMarginRight, &kMarginBottom, &kMarginLeft};
  // Keeps the index inside kSides, whose order follows the side numbers.
  if (Side < 0 || Side > 3) return true;
  return !AutoMargin(StyleMeasure(FStyle.get(), *kSides[Side]));
}

}  // namespace vyk
