/*
 * Resolves the references of use elements and draws what they point to, symbols included. A target
 * found only by the search of the whole document is copied under the use by Instantiate when
 * styles are computed, and drawn as the use's own children. A target found nearer is drawn where
 * it stands by DrawReference, which lends it the use's position, paint and font for that one
 * drawing. A symbol draws nothing unless a use has marked it Instantiated, and it asks that use
 * for its viewport. Busy, Recursive and the two per-thread counters stop references that loop or
 * multiply.
 */
#include "vyk/htsvg/SvgUse.h"

#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgIdLookup.h"
#include "vyk/htsvg/SvgInherit.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGUseElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGSymbolElement, TSVGBaseElement);

namespace {

// Thread-local, so drawings on different threads neither share a budget nor add to each other's
// depth.
thread_local int32_t gUseDepth = 0;
thread_local int32_t gUseDrawsLeft = kSvgUseDrawBudget;

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

bool IsBlank(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; }

bool DisplayNone(TElement* E) { return E->BaseStyle() && E->BaseStyle()->Display() == dsNone; }

// Takes one use drawing (or path request) from the budget; false when none is left or
// uses already nest too deep.
bool EnterUse() {
  if (gUseDepth >= kSvgUseDrawDepth || gUseDrawsLeft <= 0) return false;
  --gUseDrawsLeft;
  ++gUseDepth;
  return true;
}

// The destructor gives the depth back but not the draw, so the budget limits the total number of
// drawings between resets while the depth limits nesting. An entry that was refused has nothing to
// give back.
struct TUseEntry {
  bool Entered = EnterUse();
  ~TUseEntry() {
    if (Entered) --gUseDepth;
  }
};

// Clears the flag on exceptions too. It does not remember an earlier value, so callers have to
// test the flag before constructing one.
struct TBusy {
  bool& Flag;
  explicit TBusy(bool& F) : Flag(F) { Flag = true; }
  ~TBusy() { Flag = false; }
};

// The outermost svg root above N, which counts the elements copies add.
TSVGElement* OutermostRoot(THtNode* N) {
  TSVGElement* found = nullptr;
  for (THtNode* p = N->Parent(); p; p = p->Parent())
    if (Is(p, TSVGElement::ClassInfo)) found = static_cast<TSVGElement*>(p);
  return found;
}

// Elements a markup text can hold at most: one per "<" that opens no end tag.
int32_t MarkupElementBound(const String& Markup) {
  // An upper bound found without parsing: "<g><a/></g>" gives 2, and a "<" in a comment or at the
  // very end only raises the result.
  int32_t n = 0;
  for (size_t i = 0; i < Markup.size(); ++i)
    n += Markup[i] == u'<' && (i + 1 == Markup.size() || Markup[i + 1] != u'/');
  return n;
}

int32_t CountElements(THtNode* N) {
  // Character data has an empty tag and counts as nothing.
  int32_t n = N->Tag().empty() ? 0 : 1;
  for (int32_t i = 0; i < N->Count(); ++i) n += CountElements(N->ChildNodes(i));
  return n;
}

// The value of the first attribute named Name exactly, else of the first whose name
// ends with ":" + Name.
String HrefValue(THtNode* N) {
  if (N->HasAttribute(u"href")) {
    const String v = N->GetAttribute(u"href");
    // An empty href does not end the search; a prefixed attribute may still supply the value.
    if (!v.empty()) return v;
  }
  const THtAttributes* attrs = N->Attributes();
  if (!attrs) return String();
  for (int32_t i = 0; i < attrs->Count(); ++i) {
    const THtAttribute& a = attrs->List()[size_t(i)];
    // The size test demands a prefix before the colon, so "xlink:href" matches and a bare ":href"
    // does not.
    if (a.Name.size() > 5 && a.Name.compare(a.Name.size() - 5, 5, u":href") == 0) return a.Value;
  }
  return String();
}

}  // namespace

void SvgResetUseBudget() {
  // Refilled only outside any use; a reset in the middle of a nested drawing would otherwise lift
  // the limit on that drawing.
  if (gUseDepth == 0) gUseDrawsLeft = kSvgUseDrawBudget;
}

int32_t SvgUseDrawsLeft() { return gUseDrawsLeft; }

// --- use

void TSVGUseElement::ResolveHref() {
  // A target once found is kept, so the callers can all start with this method at little cost.
  if (Target || TargetSvg || !Attributes() || !Attributes()->Count()) return;
  const String ref = HrefValue(this);
  if (ref.empty()) return;
  const bool fragment = ref[0] == u'#';
  const std::u16string_view id = std::u16string_view(ref).substr(1);
  if (id.empty()) return;
  THtNode* found = nullptr;
  // Inside a copy its own elements answer first.
  for (THtNode* p = Parent(); p && !found; p = p->Parent())
    if (Is(p, TSVGUseElement::ClassInfo) && static_cast<TSVGUseElement*>(p)->CopiedTarget)
      found = SvgFindById(p, u"", id, false);
  // Only the nearest enclosing svg is searched; the break ends the walk even when it holds no
  // match.
  for (THtNode* p = Parent(); p && !found; p = p->Parent())
    if (Is(p, TSVGElement::ClassInfo)) {
      found = SvgFindById(p, u"", id, true);
      break;
    }
  // The document is searched at most once per use, and only for a reference starting with "#". A
  // match here sets FoundOutsideScope, which is what makes Instantiate copy the target instead of
  // leaving it to DrawReference.
  if (!found && fragment && !DocumentSearchDone) {
    DocumentSearchDone = true;
    found = SvgFindByIdCached(Root(), u"", id);
    FoundOutsideScope = found != nullptr;
  }
  if (!found || found == this) return;
  // An ancestor as target would contain this very use and so draw itself again from within.
  for (THtNode* p = Parent(); p; p = p->Parent())
    if (p == found) return;
  if (Is(found, TSVGBaseElement::ClassInfo)) Target = static_cast<TSVGBaseElement*>(found);
  else if (Is(found, TSVGElement::ClassInfo)) TargetSvg = static_cast<TSVGElement*>(found);
}

void TSVGUseElement::AddToPath(THtPath* Path) {
  ResolveHref();
  // A target that is a whole svg element adds nothing to the path, since only Target is followed.
  if (!Target || Busy || Recursive) return;
  TUseEntry entry;
  if (!entry.Entered) return;
  TBusy busy(Busy);
  Target->AddToPath(Path);
}

void TSVGUseElement::NormalizeComputedStyle() {
  TSVGBaseElement::NormalizeComputedStyle();
  if (CopyAttempted) return;
  // Set before the copy is made, so that neither a later style pass nor one caused by the copying
  // itself starts a second copy.
  CopyAttempted = true;
  Instantiate();
}

// Looks at the enclosing uses that hold copies. If a copy of A holds a use of B and that copy
// again holds a use of A, the inner use meets A as a CopiedTarget and stops; chains of different
// targets end at kSvgUseCopyDepth.
bool TSVGUseElement::IsRecursive(THtNode* T) {
  int32_t copies = 0;
  for (THtNode* p = Parent(); p; p = p->Parent()) {
    if (!Is(p, TSVGUseElement::ClassInfo)) continue;
    THtNode* copied = static_cast<TSVGUseElement*>(p)->CopiedTarget;
    if (!copied) continue;
    if (copied == T || ++copies >= kSvgUseCopyDepth) return true;
  }
  return false;
}

void TSVGUseElement::Instantiate() {
  ResolveHref();
  THtNode* t = Target ? static_cast<THtNode*>(Target) : TargetSvg;
  if (!FoundOutsideScope || !t) return;
  if (IsRecursive(t)) {
    Recursive = true;
    return;
  }
  const String id = t->GetAttribute(u"id");
  int32_t i = 0;
  // A child with the target's tag and id already serves as the copy, and then nothing is parsed.
  // Otherwise i ends at the old Count(), which is where the new children will begin.
  for (; i < Count(); ++i)
    if (SvgSameText(ChildNodes(i)->Tag(), t->Tag()) && ChildNodes(i)->GetAttribute(u"id") == id) break;
  const bool hadIds = Count() > 0 && SvgSubtreeHasId(this);
  if (i == Count()) {
    const String markup = SvgStripElements(static_cast<THtmlNode*>(t)->GetOuterHTML());
    // Copies of copies multiply: each fragment takes at most so many copied elements.
    TSVGElement* root = OutermostRoot(this);
    const int32_t bound = MarkupElementBound(markup);
    // The limit is tested with the upper bound before any parsing; the exact number is added to
    // the root's count afterwards. Setting Recursive makes this use draw nothing from then on.
    if (!root || root->UseCopiedElements + bound > kSvgUseCopyElements) {
      Recursive = true;
      return;
    }
    // Filling in a copy should not count as a change of the document, so the flag is put back on
    // success and on failure alike.
    const bool changed = Document ? Document->Changed.load() : false;
    // If the use held no ids before, the id generation stays frozen during parsing and is bumped
    // only on failure. If it did hold ids, nothing is frozen and the bump comes once the copy is
    // in place.
    if (!hadIds) ++HtIdGenerationFrozen;
    bool done = false;
    try {
      // The temporary g gives the parser an SVG parent for the markup. Its children have to move
      // up to the use before it is deleted, or they would go with it.
      auto* g = static_cast<THtmlNode*>(AddChild(GetElementClass(u"g", Root())));
      g->SetTag(u"g");
      {
        THtmlParser hp(u"<g>" + markup + u"</g>");
        hp.Root = g;
        hp.GlobalRoot = static_cast<THtmlNode*>(Root());
        hp.SetCaseSensitive(false);
        if (hp.NextItem()) g->InternalParse(&hp);
      }
      g->MoveChildrentoParent(true);
      DeleteChild(g);
      done = true;
    } catch (...) {
      if (Document) Document->Changed = changed;
      if (!hadIds && --HtIdGenerationFrozen == 0) HtBumpIdGeneration();
      throw;
    }
    if (Document) Document->Changed = changed;
    if (!hadIds && --HtIdGenerationFrozen == 0 && !done) HtBumpIdGeneration();
    for (int32_t k = i; k < Count(); ++k) root->UseCopiedElements += CountElements(ChildNodes(k));
  }
  // When parsing gave no children, CopiedTarget stays null and DrawInline falls back to
  // DrawReference.
  if (i < Count()) {
    CopiedTarget = t;
    if (hadIds) HtBumpIdGeneration();
    for (int32_t k = i; k < Count(); ++k)
      if (Is(ChildNodes(k), TSVGSymbolElement::ClassInfo)) static_cast<TSVGSymbolElement*>(ChildNodes(k))->Instantiated = true;
  }
}

void TSVGUseElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  ResolveHref();
  if (Busy || Recursive) return;
  TUseEntry entry;
  if (!entry.Entered) return;
  THtCanvas* c = Canvas();
  TSVGElementStyle* s = SvgStyle();
  const bool shifted = c && (!s->X.GetAuto() || !s->Y.GetAuto());
  // Comes before the TBusy below because DrawReference sets the flag and shifts the canvas itself.
  if (!CopiedTarget) {
    DrawReference(Flow, DI);
    return;
  }
  TBusy busy(Busy);
  if (shifted) {
    c->SaveState();
    c->TranslateTransform(s->X.PxF(), s->Y.PxF());
  }
  try {
    // A fill set on the use itself is handed to copied svg children by writing it into their
    // styles, which belong to the copy and not to the original.
    if (s->PropertySet.Contains(cspFill))
      for (int32_t i = 0; i < Count(); ++i)
        if (TSVGElementStyle* cs = Is(ChildNodes(i), TSVGElement::ClassInfo)
                                       ? static_cast<TSVGElement*>(ChildNodes(i))->SvgStyle()
                                       : nullptr)
          cs->Fill = s->Fill;
    TSVGBaseElement::DrawInline(Flow, DI);
  } catch (...) {
    if (shifted) c->RestoreState();
    throw;
  }
  if (shifted) c->RestoreState();
}

// The target is drawn in place as if it stood under the use. What is pushed here has to be taken
// back on every way out, because the same target may be drawn again by another use or on its own.
void TSVGUseElement::DrawReference(TFlow* Flow, const THtDrawInfo& DI) {
  THtNode* t = Target ? static_cast<THtNode*>(Target) : TargetSvg;
  if (!t || (Target && DisplayNone(Target))) return;
  TBusy busy(Busy);
  THtCanvas* c = Canvas();
  TSVGElementStyle* s = SvgStyle();
  const bool shifted = c && (!s->X.GetAuto() || !s->Y.GetAuto());
  TSvgPaintSaves paint;
  TSvgFontSaves fonts;
  bool masked = false;
  // Undoes the canvas states in reverse order, the mask's before the shift's, and only those that
  // were really saved.
  const auto restore = [&] {
    if (masked) c->RestoreState();
    if (shifted) c->RestoreState();
    RestorePaint(paint);
    RestoreFont(fonts);
  };
  try {
    if (shifted) {
      const float x = s->X.PxF(), y = s->Y.PxF();
      c->SaveState();
      c->TranslateTransform(x, y);
      if (!MJoint()) InheritJointMatrix();
      if (MJoint()) {
        // The joint matrix gets the same shift as the canvas, so that what is computed from it
        // agrees with where the target is drawn.
        THtCustomMatrix shift(1, 0, 0, 1, x, y);
        shift.Multiply(*MJoint());
        MJoint()->Assign(shift);
      }
    }
    masked = c && ApplyMask();
    std::vector<TSVGElement*> roots;
    for (THtNode* p = t->Parent(); p; p = p->Parent())
      if (Is(p, TSVGElement::ClassInfo)) roots.push_back(static_cast<TSVGElement*>(p));
    // The roots were collected from the inside out, so walking backwards makes the boxes of an
    // outer svg before those of the ones inside it.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      if (!(*it)->ChildBoxesDone) (*it)->EnsureChildBoxes(Flow);
    if (Target) {
      // The font has to be pushed first: a text target compares its font key in BoxForUse and lays
      // itself out with the font it then has.
      PushFont(s, Target, fonts);
      Target->BoxForUse();
    }
    PushPaint(s, t, Flow, paint);
    if (TargetSvg && !TargetSvg->ChildBoxesDone && !TargetSvg->NaturalSizeDone) TargetSvg->ApplyNaturalSize();
    if (Is(t, TSVGSymbolElement::ClassInfo)) {
      auto* symbol = static_cast<TSVGSymbolElement*>(t);
      // Both fields hold only for this drawing and are cleared on exceptions too; a symbol left
      // marked would also draw at its own place in the document.
      symbol->Instantiated = true;
      symbol->UseOwner = this;
      try {
        symbol->Draw(Flow, DI);
      } catch (...) {
        symbol->Instantiated = false;
        symbol->UseOwner = nullptr;
        throw;
      }
      symbol->Instantiated = false;
      symbol->UseOwner = nullptr;
    } else {
      static_cast<TElement*>(t)->Draw(Flow, DI);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Takes the use's attribute, then the symbol's, then Reference. A negative Reference means an
// unknown size: 50% of 200 gives 100, but 50% of -1 stays -1.
float TSVGUseElement::UseLength(TSVGSymbolElement* Symbol, std::u16string_view Name, float Reference) {
  String text = HtTrim(GetAttribute(Name));
  if (text.empty() && Symbol) text = HtTrim(Symbol->GetAttribute(Name));
  if (text.empty() || SvgSameText(text, u"auto")) return Reference;
  TMeasure m;
  m.Init(SvgStyle());
  m.Parse(text);
  if (m.GetAuto()) return Reference;
  if (m.FMUnit == muPercent) return Reference >= 0 ? m.FValue * Reference / 100 : -1;
  return m.PxF();
}

// Returns false when there is nothing to draw. On true, M maps the view box into the viewport, and
// W or H may still be negative, meaning that the size is unknown.
bool TSVGUseElement::SymbolViewport(TSVGSymbolElement* S, THtMatrixData& M, float& W, float& H) {
  M.Reset();
  float rw = -1, rh = -1;
  for (THtNode* p = Parent(); p; p = p->Parent()) {
    // The nearest symbol or svg above ends the walk. A symbol with a view box gives percentages
    // that box as reference; otherwise the size comes from the containing svg, if there is one.
    if (Is(p, TSVGSymbolElement::ClassInfo) && static_cast<TSVGSymbolElement*>(p)->HasViewBox) {
      const TRectF& vb = static_cast<TSVGSymbolElement*>(p)->ViewBox;
      rw = vb.Right - vb.Left;
      rh = vb.Bottom - vb.Top;
      break;
    }
    if (Is(p, TSVGSymbolElement::ClassInfo) || Is(p, TSVGElement::ClassInfo)) {
      if (Container && Is(Container, TSVGElement::ClassInfo)) static_cast<TSVGElement*>(Container)->ViewportUserSize(rw, rh);
      else if (Is(p, TSVGElement::ClassInfo)) static_cast<TSVGElement*>(p)->ViewportUserSize(rw, rh);
      break;
    }
  }
  W = UseLength(S, u"width", rw);
  H = UseLength(S, u"height", rh);
  if (W == 0 || H == 0 || S->ZeroViewBox) return false;
  const float vbw = S->ViewBox.Right - S->ViewBox.Left, vbh = S->ViewBox.Bottom - S->ViewBox.Top;
  if (S->HasViewBox) {
    // An unknown size becomes the view box's own, which leaves a scale of 1 on that axis.
    if (W < 0) W = vbw;
    if (H < 0) H = vbh;
  }
  if (!(S->HasViewBox && W > 0 && H > 0)) return true;
  float sx = W / vbw, sy = H / vbh;
  // For a view box of 100 by 50 in a viewport of 200 by 200 the scales are 2 and 4: meet takes 2
  // and fits all of it, slice takes 4 and fills the viewport, and any other mode keeps both.
  if (S->AspectMode == paSlice) sx = sy = std::max(sx, sy);
  else if (S->AspectMode == paMeet) sx = sy = std::min(sx, sy);
  // Align values -1, 0 and 1 give none, half or all of the spare room. In the same example meet
  // leaves 100 below, so centring gives my = 50; slice has -200 across, so mx = -100.
  const float mx = (W - vbw * sx) * float(S->AlignX + 1) / 2;
  const float my = (H - vbh * sy) * float(S->AlignY + 1) / 2;
  // The order matters: the view box corner goes to the origin first, so that scaling does not move
  // it, and the alignment is added last in viewport units.
  M.Translate(-S->ViewBox.Left, -S->ViewBox.Top);
  if (!SvgNearlyEqual(sx, 1) || !SvgNearlyEqual(sy, 1)) M.Scale(sx, sy);
  M.Translate(mx, my);
  return true;
}

// --- symbol

void TSVGSymbolElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGBaseElement::ParseAttribute(Name, Value);
  if (SvgSameText(Name, u"viewbox")) {
    int32_t groups = 0;
    for (size_t i = 0; i < Value.size();) {
      while (i < Value.size() && (IsBlank(Value[i]) || Value[i] == u',')) ++i;
      if (i == Value.size()) break;
      ++groups;
      while (i < Value.size() && !IsBlank(Value[i]) && Value[i] != u',') ++i;
    }
    double v[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (double& x : v)
      if (!SvgReadNumberAt(Value, pos, x)) break;
    // Numbers that can't be read stay 0, so "0 0 100" gives no view box. ZeroViewBox needs exactly
    // four entries: "0 0 0 50" turns drawing off, while a negative size is treated as if no view
    // box were given.
    HasViewBox = v[2] > 0 && v[3] > 0;
    ZeroViewBox = groups == 4 && v[2] >= 0 && v[3] >= 0 && !HasViewBox;
    // Kept as edges, not sizes: "10 20 100 50" becomes 10, 20, 110, 70.
    ViewBox = {float(v[0]), float(v[1]), float(v[0] + v[2]), float(v[1] + v[3])};
  } else if (SvgSameText(Name, u"preserveaspectratio")) {
    // The defaults are set first, so a value that can't be parsed and does not end in "none" means
    // meet, centred both ways.
    AspectMode = paMeet;
    AlignX = AlignY = 0;
    float fx = 0.5f, fy = 0.5f;
    bool slice = false;
    if (SvgParseAspectRatio(Value, fx, fy, slice)) {
      if (slice) AspectMode = paSlice;
      // Turns the fractions 0, 0.5 and 1 into -1, 0 and 1.
      AlignX = int32_t(std::lround(2 * fx)) - 1;
      AlignY = int32_t(std::lround(2 * fy)) - 1;
    } else {
      const String v = SvgLowerAscii(HtTrim(Value));
      if (v.size() >= 4 && v.substr(v.size() - 4) == u"none") AspectMode = paNone;
    }
  }
}

void TSVGSymbolElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  if (!Instantiated) return;
  TSVGUseElement* use = UseOwner;
  // UseOwner is set while DrawReference runs; a symbol inside a copy finds its use as its parent
  // instead.
  if (!use && Is(Parent(), TSVGUseElement::ClassInfo)) use = static_cast<TSVGUseElement*>(Parent());
  if (!use) {
    TSVGBaseElement::DrawInline(Flow, DI);
    return;
  }
  THtMatrixData m;
  float w = 0, h = 0;
  if (!use->SymbolViewport(this, m, w, h)) return;
  THtCanvas* c = Canvas();
  if (!c) return;
  c->SaveState();
  try {
    // Clipping comes before the matrix because w and h are in the viewport's units, not the view
    // box's. An unknown, negative size leaves the drawing unclipped.
    if (w > 0 && h > 0) c->IntersectClip(TRectF{0, 0, w, h});
    if (m.Flags != mfIdentity) c->MatrixTransform(m, true);
    TSVGBaseElement::DrawInline(Flow, DI);
  } catch (...) {
    c->RestoreState();
    throw;
  }
  c->RestoreState();
}

// --- copies

String SvgStripElements(const String& Markup) {
  String result = Markup;
  // The search runs on a lower-case copy so that tag case does not matter. Both strings are cut at
  // the same places, which keeps positions found in one valid in the other.
  String work = SvgLowerAscii(Markup);
  for (std::u16string_view name : {u"style", u"script", u"link"}) {
    const String open = u"<" + String(name);
    size_t at = 0;
    while ((at = work.find(open, at)) != String::npos) {
      const size_t after = at + open.size();
      const char16_t next = after < work.size() ? work[after] : 0;
      // The name has to end here; a longer name such as "<styled>" is stepped over and kept.
      if (!(IsBlank(next) || next == u'/' || next == u'>')) {
        at = after;
        continue;
      }
      const size_t gt = work.find(u'>', after);
      if (gt == String::npos) break;
      size_t end;
      if (name == u"link" || work[gt - 1] == u'/') {
        end = gt;
      } else {
        const size_t close = work.find(u"</" + String(name), gt);
        const size_t closeGt = close == String::npos ? String::npos : work.find(u'>', close);
        if (closeGt == String::npos) break;
        end = closeGt;
      }
      // Cuts from the "<" up to and including the last ">": "a<style>x</style>b" becomes "ab". The
      // position stays put, so an element that directly follows is found next.
      result.erase(at, end - at + 1);
      work.erase(at, end - at + 1);
    }
  }
  return result;
}

}  // namespace vyk
