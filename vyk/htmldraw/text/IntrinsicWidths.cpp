// The tests that decide whether a box in a table cell or in a shrink-to-fit inline-block
// gives its container its full intrinsic widths or only what its own box holds.
#include "vyk/htmldraw/text/IntrinsicWidths.h"

#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

namespace {

// Until the image element has a class of its own, a picture is known by its tag.
bool IsImageElement(TElement* E) { return E->Tag() == u"img"; }

bool IsTableBox(TDisplayStyle D) { return D == dsTable || D == dsTableCell || D == dsInlineTable; }

bool AbsoluteOrFixed(const TBaseElementStyle* S) { return S->Position() == epAbsolute || S->Position() == epFixed; }

// Width() fills the measure passed to it, so the answer comes from the declared width and not from
// a laid-out one.
bool WidthIsRelative(TBaseElementStyle* S) {
  TMeasure m;
  S->Width(m);
  return m.Relative();
}

bool DeclaresMaxWidth(const TBaseElementStyle* S) { return S->PropertySet.Contains(cspMaxWidth); }

// The containers of E up the chain, below the document.
template <class TVisit>
bool AnyContainer(TElement* E, TVisit Visit) {
  // E itself is not visited, since the walk starts at its container.
  for (TStyledHTMLNode* c = E->Container; c && c != E->Document; c = c->Container) {
    if (Visit(c)) return true;
    // A node that is its own container would keep this loop going for ever.
    if (c->Container == c) break;
  }
  return false;
}

// The test a box of relative width with a clip passes before its whole content counts.
bool FluidClippingBox(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  // The box passes while its InnerWidth is still below half a pixel. The null test on the style
  // comes first because the tests after it read the style.
  return s && s->OverflowX() != eoVisible && WidthIsRelative(s) && E->InnerWidth < 0.5f && !E->IsReplacedElement() &&
         !IsImageElement(E) && !E->IsFlexItem() && !E->HasFlag(efVertical) && !IsTableBox(s->Display());
}

// OutOfBudget is kept apart from NotFound so that each caller can decide what an unfinished scan
// means.
enum class TScanEnd : uint8_t { NotFound, Found, OutOfBudget };

struct TFlowScan {
  bool (*Hit)(TElement* E);
  bool (*Enters)(TElement* E);
  // One count serves all nested levels, because the scan is handed down by reference.
  int32_t Blocks = kFlowScanBlockLimit;
};

// Goes depth first in chain order. Hit is asked before Enters, so a box that hits ends the scan
// without its own flow being looked at.
TScanEnd ScanFlow(TFlow* Flow, int32_t Depth, TFlowScan& Scan) {
  for (THtLineBlock* b = Flow->FirstBlock; b; b = b->NextBlock()) {
    // Text blocks use up the budget too, as the count drops before they are skipped. With a limit
    // of 600, the 601st block ends the scan.
    if (--Scan.Blocks < 0) return TScanEnd::OutOfBudget;
    TElement* e = b->E;
    // Hit and Enters read the style without a null test and rely on this line.
    if (b->IsText() || !e || !e->BaseStyle()) continue;
    if (Scan.Hit(e)) return TScanEnd::Found;
    // A flow that holds its owner's own block would otherwise be scanned again inside itself.
    if (!e->SelfFlow || e->SelfFlow.get() == Flow || !Scan.Enters(e)) continue;
    // The outermost flow has depth 0, so with a limit of 16 the depths 0 to 15 are scanned.
    if (Depth + 1 >= kFlowScanDepthLimit) return TScanEnd::OutOfBudget;
    const TScanEnd inner = ScanFlow(e->SelfFlow.get(), Depth + 1, Scan);
    if (inner != TScanEnd::NotFound) return inner;
  }
  return TScanEnd::NotFound;
}

bool FluidReplacedHit(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!(E->IsReplacedElement() || IsImageElement(E)) || !DeclaresMaxWidth(s)) return false;
  TMeasure m;
  s->MaxWidth(m);
  return m.Relative();
}

bool EntersAll(TElement*) { return true; }

// Any width that is not relative keeps the scan out of these three displays. Boxes of other
// displays are entered whatever their width.
bool EntersUnlessFixedBox(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  const TDisplayStyle d = s->Display();
  return !((d == dsBlock || d == dsInlineBlock || d == dsListItem) && !WidthIsRelative(s));
}

// Floats and positioned boxes are ruled out first. An inline-block that clips falls to the default
// and does not count.
bool ClippingBlockHit(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (s->Float() != fNone || AbsoluteOrFixed(s) || s->OverflowX() == eoVisible) return false;
  switch (s->Display()) {
    case dsBlock:
    case dsTable:
    case dsTableRow:
    case dsTableRowGroup:
    case dsListItem:
    case dsFlex:
      return true;
    default:
      return false;
  }
}

// Tables, rows and flex boxes are tested by ClippingBlockHit but their content is not entered.
bool EntersInlineAndBlocks(TElement* E) {
  const TDisplayStyle d = E->BaseStyle()->Display();
  return d == dsInline || d == dsBlock || d == dsListItem;
}

TScanEnd RunScan(TFlow* Flow, bool (*Hit)(TElement*), bool (*Enters)(TElement*)) {
  if (!Flow) return TScanEnd::NotFound;
  TFlowScan scan{Hit, Enters};
  return ScanFlow(Flow, 0, scan);
}

}  // namespace

// A scan that runs out of budget counts as nothing found here, unlike in HasFluidContent.
bool HasFluidReplaced(TFlow* Flow) { return RunScan(Flow, FluidReplacedHit, EntersAll) == TScanEnd::Found; }

bool HasFluidContent(TFlow* Flow) {
  return RunScan(Flow, FluidReplacedHit, EntersUnlessFixedBox) != TScanEnd::NotFound;
}

bool HasClippingBlock(TFlow* Flow) { return RunScan(Flow, ClippingBlockHit, EntersInlineAndBlocks) == TScanEnd::Found; }

bool TElement::InTableCell() {
  return AnyContainer(this,
                      [](TStyledHTMLNode* c) { return c->BaseStyle() && c->BaseStyle()->Display() == dsTableCell; });
}

// InTableCell stands last because it walks up the containers, while the other tests look at this
// element alone.
bool TElement::IsCellMaxWidthBox() {
  TBaseElementStyle* s = BaseStyle();
  return s && DeclaresMaxWidth(s) && !IsReplacedElement() && !IsImageElement(this) && !IsFlexItem() &&
         !HasFlag(efVertical) && !IsTableBox(s->Display()) && InTableCell();
}

// The minimum wins over the maximum. With X 500, a maximum of 300 and a minimum of 350 the result
// is 350; an X of 200 stays 200. A negative maximum counts as 0.
float TElement::CellMaxWidthCap(float X) {
  if (!IsCellMaxWidthBox()) return X;
  TBaseElementStyle* s = BaseStyle();
  TMeasure mx;
  s->MaxWidth(mx);
  if (mx.Relative()) return X;
  TMeasure mn;
  s->MinWidth(mn);
  const float least = mn.GetAuto() ? 0 : mn.PxF();
  return std::min(X, std::max(std::max(0.0f, mx.PxF()), least));
}

bool TElement::FluidWidthFixedMax() {
  if (!IsCellMaxWidthBox()) return false;
  TBaseElementStyle* s = BaseStyle();
  TMeasure mx;
  s->MaxWidth(mx);
  return WidthIsRelative(s) && !mx.Relative();
}

// For each table cell around the element, the nearest table above that cell decides. If that one
// is not fixed the walk goes on outwards, so an outer fixed table still counts.
bool TElement::InFixedLayoutTable() {
  return AnyContainer(this, [](TStyledHTMLNode* c) {
    if (!c->BaseStyle() || c->BaseStyle()->Display() != dsTableCell) return false;
    for (TStyledHTMLNode* t = c->StyledParent(); t; t = t->StyledParent()) {
      const TBaseElementStyle* s = t->BaseStyle();
      if (s && (s->Display() == dsTable || s->Display() == dsInlineTable)) return s->TableLayout() == tlFixed;
    }
    return false;
  });
}

// Document is tested before its InnerWidth is read, and the flow scan comes last, after the
// cheaper tests have passed.
bool TElement::OverflowBoxFitsCell() {
  return FluidClippingBox(this) && InTableCell() && !InFixedLayoutTable() && Document &&
         MinContentWidth() <= Document->InnerWidth && !HasFluidReplaced(SelfFlow.get());
}

// Up to the inline-block, each container must be an unfloated, unpositioned inline, block or list
// item of relative width. One block of fixed width in between makes the answer false.
bool TElement::InShrinkInlineBlock() {
  for (TStyledHTMLNode* c = Container; c && c != Document; c = c->Container) {
    TBaseElementStyle* s = c->BaseStyle();
    if (!s) return false;
    const TDisplayStyle d = s->Display();
    if ((d == dsInline || d == dsBlock || d == dsListItem) && WidthIsRelative(s) && s->Float() == fNone) {
      if (AbsoluteOrFixed(s)) return false;
    } else if (d == dsInlineBlock && s->Float() == fNone) {
      TMeasure w;
      s->Width(w);
      // The first unfloated inline-block reached settles the answer, and walking further out
      // cannot change it.
      if (w.GetAuto()) return !AbsoluteOrFixed(s);
      return false;
    } else {
      return false;
    }
    if (c->Container == c) break;
  }
  return false;
}

// An unfinished content scan counts as fluid content, so the box is then refused.
bool TElement::OverflowBoxFitsShrink() {
  return FluidClippingBox(this) && InShrinkInlineBlock() && Document && MinContentWidth() <= Document->InnerWidth &&
         !HasFluidContent(SelfFlow.get());
}

// Current is kept unless Fit is at least 1 and smaller than it. With Current 400 and Fit 300, a
// Candidate of 250 gives 300 and one of 350 gives 350.
float TElement::InlineBlockFitWidth(float Current, float Candidate, float Fit) {
  TBaseElementStyle* s = BaseStyle();
  if (!(Fit < Current) || Fit < 1 || !s || s->Display() != dsInlineBlock ||
      (SizeFlags & SizeFlagBit(sfDefiniteWidth)) || !DeclaresMaxWidth(s) || !HasClippingBlock(SelfFlow.get()))
    return Current;
  return std::max(Fit, Candidate);
}

}  // namespace vyk
