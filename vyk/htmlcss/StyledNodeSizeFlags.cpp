// TStyledHTMLNode: the size flags layout reads before laying out the content, relative
// sizes and the width and height constraints.
#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

// Stands for "no limit" in MaxWidth. It is 2 to the power of 30, which a float holds exactly.
constexpr float kNoMaxSize = 1073741824.0f;

// A property the size flags read: its identifier and the name its record is registered under.
struct TSizeProp {
  TCSSProperty ID;
  std::u16string_view Name;
};

// Each identifier must agree with the record registered under its name: ReadDeclared treats a
// mismatch as not declared, and the property would silently be ignored.
constexpr TSizeProp kWidth{cspWidth, u"width"}, kMinWidth{cspMinWidth, u"min-width"},
    kMaxWidth{cspMaxWidth, u"max-width"}, kHeight{cspHeight, u"height"}, kMinHeight{cspMinHeight, u"min-height"},
    kMaxHeight{cspMaxHeight, u"max-height"}, kLeft{cspLeft, u"left"}, kRight{cspRight, u"right"},
    kTop{cspTop, u"top"}, kBottom{cspBottom, u"bottom"}, kMarginLeft{cspMarginLeft, u"margin-left"},
    kMarginRight{cspMarginRight, u"margin-right"}, kMarginTop{cspMarginTop, u"margin-top"},
    kMarginBottom{cspMarginBottom, u"margin-bottom"}, kPaddingLeft{cspPaddingLeft, u"padding-left"},
    kPaddingRight{cspPaddingRight, u"padding-right"}, kPaddingTop{cspPaddingTop, u"padding-top"},
    kPaddingBottom{cspPaddingBottom, u"padding-bottom"};

// The flags are worked out for every box on every layout pass and page, and most boxes
// declare few of these properties: the style's set is asked first, inline where the
// property is known, and the record (for what a percentage refers to) is looked up by
// name, out of line, only for a declared one.
void ReadDeclared(TBaseElementStyle* S, const TSizeProp& P, TMeasure& M, bool& IsDeclared) {
  // When the record is missing or has another identifier, M keeps the state its caller
  // initialised.
  const TCSSPropRec* rec = FindPropRec(P.Name);
  IsDeclared = rec && rec->ID == P.ID;
  if (IsDeclared) S->GetMeasureProp(rec->ID, M, S->GetPropParent(rec), false);
}

// These sets decide whether CalcSizeFlags reads the group at all, so a property read in one of its
// guarded blocks must be listed here too.
constexpr TCSSproperties kWidthProps{cspWidth, cspMinWidth, cspMaxWidth};
constexpr TCSSproperties kHeightProps{cspHeight, cspMinHeight, cspMaxHeight};

// S may be null, which then counts as not declared. IsDeclared is written on every path, so
// callers may pass an uninitialised bool.
inline TMeasure Declared(TBaseElementStyle* S, const TSizeProp& P, bool& IsDeclared) {
  TMeasure m;
  m.Init(S);
  IsDeclared = false;
  if (S && S->PropertySet.Contains(P.ID)) ReadDeclared(S, P, m, IsDeclared);
  return m;
}

inline TMeasure Declared(TBaseElementStyle* S, const TSizeProp& P) {
  bool declared;
  return Declared(S, P, declared);
}

// An initial value counts as unset, just as auto does.
bool IsSet(const TMeasure& M) { return !M.GetAuto() && !M.Flags.Contains(mfInitial); }
// A calc() measure is not a percentage here, whatever its unit; RelativeWidth tests Calc
// separately.
bool IsPercent(const TMeasure& M) { return M.FMUnit == muPercent && !M.Calc; }
// The tolerance is 0.01 percent of the smaller value, but at least 0.0001. For 2000 and 2000.1 it
// is 0.2, so they are equal; for 0.5 and 0.501 it is 0.0001, so they are not.
bool NearlyEqual(float A, float B) {
  return std::fabs(A - B) <= std::max(0.0001f, 0.0001f * std::min(std::fabs(A), std::fabs(B)));
}
// Units are not converted: 1in and 96px count as different, and a calc() value never matches.
bool SameLength(const TMeasure& A, const TMeasure& B) {
  return !A.Calc && !B.Calc && A.FMUnit == B.FMUnit && NearlyEqual(A.FValue, B.FValue);
}

bool IsBoxDisplay(TDisplayStyle D) {
  switch (D) {
    case dsBlock: case dsInlineBlock: case dsTable: case dsTableCell: case dsListItem: case dsFlex:
    case dsInlineFlex: case dsInlineTable:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Reads the flags of Container, so the container must be worked out before its content. A "fixed"
// flag stands for a size that needs no percentage, a "definite" one also for a percentage whose
// reference is known. Flags are mostly added with |=, so without Reset those of an earlier pass
// remain.
void TStyledHTMLNode::CalcSizeFlags(bool Reset) {
  TBaseElementStyle* s = BaseStyle();
  // Leaves the old flags untouched, even when Reset is asked for.
  if (!s || s->Display() == dsNone) return;
  CalcRelativeEdges();
  const bool root = Container == this || !Container;
  // The root starts out fixed and definite; this is where the definite widths of its descendants
  // come from.
  if (Reset) SizeFlags = root ? SizeFlagBits(sfFixedWidth, sfDefiniteWidth) : 0;
  if (GetUserWidth() != 0) SizeFlags |= SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
  TDisplayStyle d = s->Display();
  if (d == dsInline && IsReplacedElement()) d = dsInlineBlock;
  // The root has no container to ask and uses its own flags, as just set above.
  const uint32_t containerFlags = Container && !root ? Container->SizeFlags : SizeFlags;
  const bool definite = (containerFlags & SizeFlagBit(sfDefiniteWidth)) != 0;
  // A measure adds F, or D when it is a percentage and Condition holds.
  auto adds = [&](const TMeasure& M, TCSSSizeFlags F, TCSSSizeFlags D, bool Condition) {
    // For example, min-width:200px adds the fixed and the definite flag, while min-width:50% adds
    // only the definite one, and only when the container's width is definite.
    if (M.FMUnit != muPercent) SizeFlags |= F;
    else if (Condition) SizeFlags |= D;
  };
  const bool margins = s->GeneralProps & CSSGeneralBit(cgMargin);
  const bool paddings = s->GeneralProps & CSSGeneralBit(cgPadding);
  const bool relMargins = s->RelativeProps & CSSGeneralBit(cgMargin);
  const bool relPaddings = s->RelativeProps & CSSGeneralBit(cgPadding);
  const TElementPosition pos = s->Position();

  // Horizontal.
  if (d == dsInline) {
    // Width properties are not read for an inline box. Only its margins and paddings matter: a
    // percentage among them makes the outer delta depend on the container.
    SizeFlags |= SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
    bool percent = margins && (IsPercent(Declared(s, kMarginRight)) || IsPercent(Declared(s, kMarginLeft)));
    if (!percent && paddings && relPaddings)
      percent = IsPercent(Declared(s, kPaddingRight)) || IsPercent(Declared(s, kPaddingLeft));
    if (!percent) SizeFlags |= SizeFlagBits(sfFixedOuterDelta, sfDefiniteOuterDelta);
    else if (definite) SizeFlags |= SizeFlagBit(sfDefiniteOuterDelta);
  } else if (d == dsTableRow || d == dsTableRowGroup) {
    // An assignment, not an addition: the row takes over the container's flags and loses any set
    // above. The vertical part has no branch for rows and leaves them as they are.
    SizeFlags = containerFlags;
  } else if (IsBoxDisplay(d)) {
    // Most boxes declare none of the widths, the heights or relative edges: their reads
    // are left out then, as they would answer auto.
    const bool widths = s->PropertySet.Intersects(kWidthProps);
    bool hasMin = false, hasMax = false, hasWidth = false;
    TMeasure minW, maxW;
    if (widths) {
      minW = Declared(s, kMinWidth, hasMin);
      maxW = Declared(s, kMaxWidth, hasMax);
      const TMeasure width = Declared(s, kWidth, hasWidth);
      hasMin = hasMin && !minW.GetAuto();
      hasMax = hasMax && IsSet(maxW);
      if (hasWidth && IsSet(width)) {
        // A table cell never gets the fixed flag from its own width: even width:100px only makes
        // it definite, and only in a definite container. Relative widths are treated the same way.
        if (!width.Relative() && d != dsTableCell) SizeFlags |= SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
        else if (definite) SizeFlags |= SizeFlagBit(sfDefiniteWidth);
      } else if (hasMin && hasMax && SameLength(minW, maxW)) {
        // Equal limits act as a width: min-width:200px with max-width:200px leaves no other
        // choice, so the box is flagged as if it had width:200px.
        adds(minW, SizeFlagBits(sfFixedWidth, sfDefiniteWidth), SizeFlagBit(sfDefiniteWidth), definite);
      }
    }
    const bool floats = s->Float() != fNone;
    const TBaseElementStyle* cs = Container ? Container->BaseStyle() : nullptr;
    // A block in normal flow fills its container, so it takes over a definite width, and a fixed
    // one if the container has that. Floats, positioned boxes and the children of a flex container
    // do not fill it and are left out.
    if (definite && (d == dsBlock || d == dsListItem || d == dsFlex) && !floats &&
        (pos == epStatic || pos == epRelative) && !(cs && cs->Display() == dsFlex)) {
      SizeFlags |= SizeFlagBit(sfDefiniteWidth);
      if (containerFlags & SizeFlagBit(sfFixedWidth)) SizeFlags |= SizeFlagBit(sfFixedWidth);
    } else if (definite && (pos == epAbsolute || pos == epFixed) && IsSet(Declared(s, kLeft)) &&
               IsSet(Declared(s, kRight))) {
      // With both left and right set, the width is what remains of a container of known width.
      SizeFlags |= SizeFlagBit(sfDefiniteWidth);
    } else if (pos == epRunning) {
      // Replaces all flags gathered so far; the limits and the outer delta are still added below.
      SizeFlags = SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
    }
    if (hasMin) adds(minW, SizeFlagBits(sfFixedMinWidth, sfDefiniteMinWidth), SizeFlagBit(sfDefiniteMinWidth), definite);
    if (hasMax) adds(maxW, SizeFlagBits(sfFixedMaxWidth, sfDefiniteMaxWidth), SizeFlagBit(sfDefiniteMaxWidth), definite);
    bool fixedDelta = !relMargins && !relPaddings;
    // The bits only tell that some margin or padding is relative, not on which side. With
    // margin-top:10% alone, no horizontal edge is declared and the delta is still fixed.
    if (!fixedDelta) {
      bool ml, mr, pl, pr;
      const TMeasure mL = Declared(s, kMarginLeft, ml), mR = Declared(s, kMarginRight, mr);
      const TMeasure pL = Declared(s, kPaddingLeft, pl), pR = Declared(s, kPaddingRight, pr);
      fixedDelta = !(ml || mr || pl || pr) || (!mL.GetAuto() && !mR.GetAuto() && !IsPercent(mL) && !IsPercent(mR) &&
                                               !IsPercent(pL) && !IsPercent(pR));
    }
    // A percentage or an auto margin rules out the fixed flag; the delta is then definite only if
    // the container's width is.
    if (fixedDelta) SizeFlags |= SizeFlagBits(sfFixedOuterDelta, sfDefiniteOuterDelta);
    else if (definite) SizeFlags |= SizeFlagBit(sfDefiniteOuterDelta);
  }

  // Vertical.
  const bool heightRef = (containerFlags & SizeFlagBit(sfDefiniteHeight)) || root ||
                         (pos == epFixed && FixedParentSize(true) != nullptr);
  if (d == dsInline) {
    // As with widths, an inline box gets all the height flags without its heights being read.
    SizeFlags |= SizeFlagBits(sfFixedHeight, sfDefiniteHeight) | SizeFlagBits(sfFixedMinHeight, sfDefiniteMinHeight) |
                 SizeFlagBits(sfFixedMaxHeight, sfDefiniteMaxHeight);
    bool percent = margins && (IsPercent(Declared(s, kMarginTop)) || IsPercent(Declared(s, kMarginBottom)));
    if (!percent && paddings)
      percent = IsPercent(Declared(s, kPaddingTop)) || IsPercent(Declared(s, kPaddingBottom));
    if (!percent) SizeFlags |= SizeFlagBits(sfFixedOuterVDelta, sfDefiniteOuterVDelta);
    else if (heightRef) SizeFlags |= SizeFlagBit(sfDefiniteOuterVDelta);
  } else if (IsBoxDisplay(d)) {
    const bool heights = s->PropertySet.Intersects(kHeightProps);
    TMeasure height, minH, maxH;
    if (heights) {
      height = Declared(s, kHeight);
      minH = Declared(s, kMinHeight);
      maxH = Declared(s, kMaxHeight);
    }
    const TCSSSizeFlags both = SizeFlagBits(sfFixedHeight, sfDefiniteHeight);
    // heightRef tells whether a percentage has a height to refer to. It is true for the root as
    // well, so height:50% there is definite, though not fixed.
    if (heights && IsSet(height)) adds(height, both, SizeFlagBit(sfDefiniteHeight), heightRef);
    if (heights && IsSet(minH) && IsSet(maxH) && SameLength(minH, maxH))
      adds(minH, both, SizeFlagBit(sfDefiniteHeight), heightRef);
    // The vertical counterpart of left and right: the offsets determine the height once the
    // reference height is known.
    if (heightRef && (pos == epAbsolute || pos == epFixed) && IsSet(Declared(s, kTop)) &&
        IsSet(Declared(s, kBottom)))
      SizeFlags |= SizeFlagBit(sfDefiniteHeight);
    if (heights && IsSet(minH))
      adds(minH, SizeFlagBits(sfFixedMinHeight, sfDefiniteMinHeight), SizeFlagBit(sfDefiniteMinHeight), heightRef);
    if (heights && IsSet(maxH))
      adds(maxH, SizeFlagBits(sfFixedMaxHeight, sfDefiniteMaxHeight), SizeFlagBit(sfDefiniteMaxHeight), heightRef);
    bool relative = false;
    if (relMargins || relPaddings) {
      bool mt, mb, pt, pb;
      const TMeasure mT = Declared(s, kMarginTop, mt), mB = Declared(s, kMarginBottom, mb);
      const TMeasure pT = Declared(s, kPaddingTop, pt), pB = Declared(s, kPaddingBottom, pb);
      // Margins are tested for auto only when declared, since one that is not declared also reads
      // as auto and would make the delta relative by mistake.
      relative = (mt || mb || pt || pb) &&
                 ((mt && (mT.GetAuto() || IsPercent(mT))) || (mb && (mB.GetAuto() || IsPercent(mB))) ||
                  IsPercent(pT) || IsPercent(pB));
    }
    if (!relative) SizeFlags |= SizeFlagBits(sfFixedOuterVDelta, sfDefiniteOuterVDelta);
    else if (heightRef) SizeFlags |= SizeFlagBit(sfDefiniteOuterVDelta);
  }
}

// Tells whether the width hangs on something not settled by a length. A box without a width asks
// its container, so a plain block inside an inline-block answers true, and one inside a box of
// 300px answers false.
bool TStyledHTMLNode::RelativeWidth() {
  if (!StyledParent()) return false;
  TBaseElementStyle* s = BaseStyle();
  bool declared;
  const TMeasure width = Declared(s, kWidth, declared);
  if (!declared || !IsSet(width)) {
    const TDisplayStyle d = s ? s->Display() : dsInline;
    // These boxes take their width from their content when none is set, so the container need not
    // be asked.
    if (OutofFlow() || d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable) return true;
    // The root may be its own Container; the comparison ends the recursion there.
    return Container && Container != this ? Container->RelativeWidth() : false;
  }
  if (IsPercent(width) || width.Calc) return Container && Container != this ? Container->RelativeWidth() : false;
  return false;
}

bool TStyledHTMLNode::RelativeHeight() {
  if (!StyledParent()) return false;
  bool declared;
  const TMeasure height = Declared(BaseStyle(), kHeight, declared);
  // Unlike a width, an unset height is relative at once, without asking the container. A height of
  // 50% is as relative as the container's own height.
  if (!declared || !IsSet(height)) return true;
  if (IsPercent(height)) return Container && Container != this ? Container->RelativeHeight() : false;
  return false;
}

float TStyledHTMLNode::MinWidth() {
  TBaseElementStyle* s = BaseStyle();
  bool declared;
  TMeasure m = Declared(s, kMinWidth, declared);
  float w = declared && !m.GetAuto() ? float(m.Px()) : 0;
  // For a table of fixed width, the width acts as a lower limit: width:300px with min-width:200px
  // gives 300. This reads SizeFlags, so CalcSizeFlags must have run.
  if (s && s->Display() == dsTable && (SizeFlags & SizeFlagBit(sfFixedWidth))) {
    TMeasure width = Declared(s, kWidth, declared);
    if (declared && IsSet(width)) w = std::max(w, float(width.Px()));
  }
  return w;
}

float TStyledHTMLNode::MaxWidth() {
  bool declared;
  TMeasure m = Declared(BaseStyle(), kMaxWidth, declared);
  if (!declared || !IsSet(m)) return kNoMaxSize;
  const bool definite = Container && (Container->SizeFlags & SizeFlagBit(sfDefiniteWidth));
  // A relative limit counts only when there is a width to refer to. In a container of indefinite
  // width and without a fixed parent size, max-width:50% means no limit.
  if (!m.Relative() || definite || FixedParentSize(false)) return float(m.Px());
  return kNoMaxSize;
}

void TStyledHTMLNode::GrowtoContainer() {
  // Iterative: the mark climbs until a container of fixed width or the root.
  for (TStyledHTMLNode* n = this; n;) {
    // The box that ends the climb is marked as well. A call on a box of fixed width therefore
    // marks only that box. CalcSizeFlags with Reset drops the mark again.
    const bool hadFixed = n->SizeFlags & SizeFlagBit(sfFixedWidth);
    n->SizeFlags |= SizeFlagBit(sfGrowToContainer);
    if (n->Container == n || !n->Container || hadFixed) break;
    n = n->Container;
  }
}

}  // namespace vyk
