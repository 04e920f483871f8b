// Used content widths and heights from the style, the container and the page, and
// whether they are known before the content is laid out.
#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

namespace {

// Upper limit for a height from aspect-ratio, so a tiny ratio cannot produce an endless box: width
// 500 with ratio 0.001 would be 500000 and is cut to 100000.
constexpr float MaxAspectHeight = 100000;

bool HasSizeFlag(const TStyledHTMLNode* N, TCSSSizeFlag F) { return N && (N->SizeFlags & SizeFlagBit(F)); }

bool Positioned(const TBaseElementStyle* S) { return S->Position() == epAbsolute || S->Position() == epFixed; }

bool HasGroup(const TBaseElementStyle* S, TCSSGeneralProperty G) { return (S->GeneralProps >> G) & 1u; }

// Starts a block formatting context of its own.
bool NewFormattingContext(TElement* E, TBaseElementStyle* S) {
  // Such a box stands beside floats instead of letting its lines flow around them, so
  // CalcDefiniteWidth takes the room of the floats off its width. The root and the body count as
  // well.
  const TDisplayStyle d = S->Display();
  return !E->GetParent() || d == dsInlineBlock || d == dsTable || d == dsTableRow || d == dsTableCell ||
         d == dsFlex || d == dsInlineFlex || d == dsInlineTable || S->Position() == epAbsolute ||
         S->Position() == epFixed || S->Position() == epRunning || S->Float() != fNone ||
         S->OverflowX() != eoVisible || S->OverflowY() != eoVisible || E->Tag() == u"body";
}

}  // namespace

// Keeps an automatic width from collapsing, but does not exceed the available room to do so: 20
// with 300 available becomes 60, 20 with 40 available becomes 40, and 50 with 40 available stays
// 50.
float AutoWidthFloor(float W, float Avail) { return W < 60 ? std::max(W, std::min(60.0f, Avail)) : W; }

// The width one child has at its disposal: the whole container, or one column of it unless the
// child spans the columns.
float TElement::ColumnWidth() {
  TStyledHTMLNode* c = Container;
  if (!c) return InnerWidth;
  const float w = c->InnerWidth;
  if (c == this || FSpansColumns || SpansAllColumns()) return w;
  const int32_t count = c->ColumnCount();
  if (count <= 1 || !c->BaseStyle()) return w;
  TMeasure gap;
  c->BaseStyle()->ColumnGap(gap);
  // The gaps are taken off first and the rest divided in whole pixels: a width of 620 with 3
  // columns and a gap of 10 leaves 600, so 200 each. A remainder is dropped, and gaps wider than
  // the container give 0.
  const int64_t total = int64_t(std::nearbyint(w - float(count - 1) * gap.PxF()));
  return total < 0 ? 0 : float(total / count);
}

// Sets InnerWidth and returns whether the width is known without the content. On false InnerWidth
// still holds a usable estimate, except without a style, when it is left alone. In the code below
// v is the available width, a what is taken off it, and b says whether v can be relied on.
bool TElement::CalcDefiniteWidth(float DX, float MinW, float MaxW) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  // A width set by the user comes before the style and is not held to the minimum or maximum.
  // Replaced elements ignore it.
  if (GetUserWidth() != 0 && !IsReplacedElement()) {
    InnerWidth = float(GetUserWidth());
    return true;
  }
  TMeasure width;
  s->Width(width);
  const bool set = !width.GetAuto();
  const TBoxSizing sizing = s->BoxSizing();
  float a = DX;
  if (set && sizing == bsBorderbox) a = std::max(0.0f, MarginLeft + MarginRight);
  if (set && sizing == bsPaddingbox) a = BorderLeft + BorderRight + FPaddingLeft + FPaddingRight;
  TStyledHTMLNode* c = Container;
  bool b = HasSizeFlag(c, sfDefiniteWidth) || (c && c != this && TElement::From(c) && From(c)->IsFlexItem());
  const TElementPosition pos = s->Position();
  float v;
  if (pos == epRunning) {
    v = Document ? Document->PageWidthPixels : 0;
    if (s->Float() == fFootNote && Document) v = std::max(0.0f, v - float(Document->PageMargins[1] + Document->PageMargins[3]));
  } else if (Positioned(s) && c) {
    // A positioned box measures itself against the border box of its container and not against a
    // column.
    const TRectF r = c->BorderRect();
    v = r.Right - r.Left;
  } else {
    v = ColumnWidth();
  }
  const bool pageFixed = IsPageFixed();
  if (pageFixed) {
    // A box fixed to the page is measured against the page's content area, which is known, so b
    // becomes true whatever the container says.
    v = Document->FPageContentRect.Right - Document->FPageContentRect.Left;
    b = true;
    if (!set) {
      TMeasure l, r;
      s->LeftOffset(l);
      s->RightOffset(r);
      if (!l.GetAuto()) l.Parent = &c->InnerWidth, a += l.PxF();
      if (!r.GetAuto()) r.Parent = &c->InnerWidth, a += r.PxF();
    }
  }
  if (c && c != this && c->HasFloatMap() && !IsText() && NewFormattingContext(this, s) && s->Float() == fNone &&
      !Positioned(s)) {
    // The bottom is at least one pixel below the top, so a box without a height yet still meets
    // the floats beside it. With 600 available and a left float taking 150, 450 remain.
    const float top = OuterRect.Top, bottom = std::max(OuterRect.Top + 1, OuterRect.Bottom);
    v -= c->GetLeft(top, bottom) + c->GetRight(top, bottom);
  }
  float w;
  bool definite = false;
  const TDisplayStyle d = s->Display();
  // Taken for an auto width and for a relative width whose base is not known; any other width is
  // simply used in the branch at the end.
  if (!set || (width.Relative() && !b)) {
    TMeasure l, r;
    s->LeftOffset(l);
    s->RightOffset(r);
    const bool shrink = d == dsInlineBlock || d == dsTableCell || d == dsInlineFlex || d == dsInlineTable ||
                        s->Float() != fNone;
    // CSS 2.1 10.3.7: an absolute or fixed box of auto width with left or right auto is
    // shrink-to-fit too. Deliberately not the root and the body, which keep the page's
    // width whatever their position.
    const bool positionedShrink = !set && Positioned(s) && (l.GetAuto() || r.GetAuto()) && c &&
                                  c != this && Document && Parent() != Document && this != Document->BodyElement;
    if (Positioned(s) && b && !l.GetAuto() && !r.GetAuto()) {
      // Both offsets given fix the width without the content: 600 available with offsets of 20 and
      // 30 leaves 550, less the scroll bar.
      w = v - l.PxF() - r.PxF() - float(VScrollBarWidth());
      if (pageFixed) {
        w -= DX;
        if (sizing == bsPaddingbox) w += FPaddingLeft + FPaddingRight;
      }
      definite = true;
    } else if (b && d == dsTable) {
      w = v - a - float(c ? c->VScrollBarWidth() : 0);
    } else if (IsFlexItem()) {
      // In a column the item fills the width. In a row it keeps the width it already has, or takes
      // its max-content width when CalcBlockBoxes has reset it to 0.
      TBaseElementStyle* cs = c->BaseStyle();
      if (set)
        w = width.PxF();
      else if (cs->FlexDirection() == fdColumn || cs->FlexDirection() == fdColumnReverse)
        w = v - DX;
      else
        w = InnerWidth == 0 && SelfFlow ? MaxContentWidth() : InnerWidth;
    } else if (positionedShrink && !shrink) {
      // A multi-column box shrinks to its content in each column, not to one column.
      const float avail = v - a - (l.GetAuto() ? 0 : l.PxF()) - (r.GetAuto() ? 0 : r.PxF());
      // Shrink-to-fit: with a max-content width of 300 and a min-content width of 80, 200
      // available gives 200, 50 gives 80 and 500 gives 300.
      w = std::min(InEachColumn(this, MaxContentWidth()), std::max(InEachColumn(this, MinContentWidth()), avail));
    } else if (shrink) {
      const float maxContent = InEachColumn(this, MaxContentWidth()), minContent = InEachColumn(this, MinContentWidth());
      if (b) {
        w = std::max(minContent, std::min(maxContent, v - a));
        // A cell directly inside a table box fills at least the available width, even when its
        // content is narrower.
        if (HasFlag(efTableCell) && c->BaseStyle() && c->BaseStyle()->Display() == dsTable) w = std::max(w, v - a);
      } else if (s->Float() != fNone && set) {
        w = width.PxF();
      } else {
        w = std::min(maxContent, std::max(minContent, v - a));
        if (d == dsTableCell && set) w = std::max(w, float(width.Px()));
      }
      if (pos == epRunning && (d == dsBlock || d == dsListItem)) w = v - a - l.PxF() - r.PxF();
    } else if (c == this) {
      w = v;
    } else if (HasFlag(efVertical)) {
      w = 0;
    } else {
      // An ordinary block fills what is left after its own margins, borders and paddings, subject
      // to the floor for very narrow results.
      w = AutoWidthFloor(v - a, v);
    }
  } else {
    w = width.PxF() - float(VScrollBarWidth());
    if (b && d == dsTableCell) w = std::min(w, v - a);
    if (b && HasFlag(efTableCell) && c->BaseStyle() && c->BaseStyle()->Display() == dsTable) w = std::max(w, v - a);
    definite = true;
  }
  // The minimum is applied last and so wins over a smaller maximum.
  w = std::max(std::min(w, MaxW), MinW);
  if (c == this || sizing == bsContentbox)
    InnerWidth = w;
  else if (sizing == bsBorderbox)
    InnerWidth = set ? w - BorderLeft - BorderRight - FPaddingLeft - FPaddingRight : w;
  else
    InnerWidth = set ? w - BorderLeft - BorderRight - FPaddingLeft - FPaddingRight : w - FPaddingLeft - FPaddingRight;
  // Borders and padding wider than a border-box width leave an empty content box, not
  // a negative one.
  if (c != this && sizing != bsContentbox) InnerWidth = std::max(InnerWidth, 0.0f);
  return definite;
}

// Returns the content height that follows from InnerWidth, so the width must be settled first. A
// result of 0 means that no ratio applies.
float TElement::AspectRatioHeight() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !s->PropertySet.Contains(cspAspectRatio) || IsReplacedElement() || IsText()) return 0;
  const TDisplayStyle d = s->Display();
  if (d != dsBlock && d != dsInlineBlock && d != dsListItem && d != dsFlex && d != dsInlineFlex) return 0;
  const float ratio = s->AspectRatio();
  // Written as a negation so that a ratio that is not a number is refused along with zero and
  // negative ones.
  if (!(ratio > 0)) return 0;
  if (Document && Document->IgnoreAspectRatio) {
    Document->AspectSeen = true;
    return 0;
  }
  // Once part of the flow has been printed, the ratio no longer applies to what remains for later
  // pages.
  if (Document && Document->Paged && SelfFlow && SelfFlow->FirstNonPrintedBlock != SelfFlow->FirstBlock) return 0;
  float ew = 0, eh = 0;
  if (s->BoxSizing() == bsBorderbox) {
    ew = InnerDeltaX() + BorderLeft + BorderRight;
    eh = InnerDeltaY() + BorderTop + BorderBottom;
  } else if (s->BoxSizing() == bsPaddingbox) {
    ew = FPaddingLeft + FPaddingRight;
    eh = PaddingTop + PaddingBottom;
  }
  // The ratio relates the edges of the box that box-sizing names: content width 180 with ew 20 and
  // ratio 2 gives 100, and taking off eh of 20 leaves 80. The limits are applied before eh is
  // removed, as they refer to the same box.
  float h = (InnerWidth + ew) / ratio;
  h = std::max(std::min(h, MaxHeight()), MinHeight()) - eh;
  h = std::clamp(h, 0.0f, MaxAspectHeight);
  if (h > 0 && Document) Document->AspectApplied = true;
  return h;
}

// With visible overflow the content may push the box beyond its ratio; otherwise the ratio decides
// alone. For H 150 and a ratio height of 100 that means 150 and 100.
float TElement::AspectRatioMinHeight(float H) {
  const float a = AspectRatioHeight();
  if (a <= 0) return H;
  TBaseElementStyle* s = BaseStyle();
  if (s->OverflowX() != eoVisible || s->OverflowY() != eoVisible) return a;
  return std::max(H, a);
}

// Sets InnerHeight and returns whether it is known without the content. Returning true for a node
// that is its own container leaves the height as it stands.
bool TElement::CalcDefiniteHeight() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || Container == this) return true;
  if (GetUserHeight() != 0 && !IsReplacedElement()) {
    InnerHeight = float(GetUserHeight());
    return true;
  }
  TStyledHTMLNode* c = Container;
  const bool p = HasSizeFlag(c, sfDefiniteHeight) || s->Position() == epFixed;
  TMeasure height;
  s->Height(height);
  const bool set = !height.GetAuto();
  const bool percent = height.FMUnit == muPercent;
  float h;
  bool definite = false;
  TMeasure top, bottom;
  s->TopOffset(top);
  s->BottomOffset(bottom);
  // A percentage counts only if its base is known or the box is positioned; otherwise it falls
  // through and ends up as an auto height.
  if (set && (!percent || p || Positioned(s))) {
    h = height.PxF();
    definite = true;
  } else if (Positioned(s) && !top.GetAuto() && !bottom.GetAuto() && c) {
    if (IsPageFixed()) {
      const TRectF& page = Document->FPageContentRect;
      h = page.Bottom - page.Top - top.PxF() - bottom.PxF() - MarginTop - MarginBottom;
      const bool border = HasGroup(s, cgBorder), padding = HasGroup(s, cgPadding);
      if (s->BoxSizing() == bsContentbox) {
        if (border) h -= BorderTop + BorderBottom;
        if (padding) h -= PaddingTop + PaddingBottom;
      } else if (s->BoxSizing() == bsPaddingbox && border) {
        h -= BorderTop + BorderBottom;
      }
    } else {
      // The room between the two offsets within the container's inner height and InnerDeltaY: 400
      // and 20 with offsets of 10 and 30 give 380.
      h = c->InnerHeight + c->InnerDeltaY() - top.PxF() - bottom.PxF();
    }
    definite = true;
  } else if (Document && Document->BodyElement == this && GetParent()) {
    // The body fills its parent, less its own edges, and returns before the limits and the
    // box-sizing step below.
    InnerHeight = GetParent()->InnerHeight - InnerDeltaY() - OuterDeltaY();
    return true;
  } else {
    // This is 0 while boxes are built, because CalcBoxes has just cleared it.
    h = ContentHeight;
  }
  h = std::max(std::min(h, MaxHeight()), MinHeight());
  if (s->BoxSizing() == bsBorderbox) {
    // Borders and padding are removed only if the style sets properties of that group.
    if (HasGroup(s, cgBorder)) h -= BorderTop + BorderBottom;
    if (HasGroup(s, cgPadding)) h -= PaddingTop + PaddingBottom;
  } else if (s->BoxSizing() == bsPaddingbox) {
    h -= PaddingTop + PaddingBottom;
  }
  // Likewise the content box of a short border-box height (or of a box not laid out
  // yet) never goes below nothing.
  InnerHeight = s->BoxSizing() == bsContentbox ? h : std::max(h, 0.0f);
  // The ratio can only raise a height that depends on the content; a definite height is left as it
  // is.
  if (!definite && s->PropertySet.Contains(cspAspectRatio)) InnerHeight = std::max(InnerHeight, AspectRatioHeight());
  return definite;
}

}  // namespace vyk
