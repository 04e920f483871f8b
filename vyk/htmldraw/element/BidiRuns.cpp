/*
 * Classifies runs for bidi reordering from the style, tag and dir attribute of the elements above
 * them. ResolveBidiScope does the walk up the parents once and keeps its answer in the run;
 * ObjectBidiClass, IsBidiObjectRun and EndsBidiRun go through it, so asking them can write to the
 * run. A change to an ancestor's style or dir shows only after the scope is back at bsUnknown.
 */
#include "vyk/htmldraw/element/BidiRuns.h"

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

String DirAttr(TElement* E) { return CSSLowerText(HtTrim(E->GetAttribute(u"dir"))); }

bool IsInline(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return s && s->Display() == dsInline;
}

}  // namespace

bool IsAtomicInline(const THtLineBlock* Run) {
  TElement* e = Run ? Run->E : nullptr;
  if (!e) return false;
  if (Run->Flags.Contains(trfText) || Run->Flags.Contains(trfInlineStart) || Run->Flags.Contains(trfInlineEnd))
    return false;
  // Tested before trfBlock, so an out-of-flow box that also carries the block flag still counts as
  // atomic.
  if (Run->Flags.Contains(trfOutofFlow)) return true;
  if (Run->Flags.Contains(trfBlock)) return false;
  if (e->IsReplacedElement()) return true;
  TBaseElementStyle* s = e->BaseStyle();
  if (!s) return false;
  const TDisplayStyle d = s->Display();
  return d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable;
}

bool IsBidiOverrideElement(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s) return false;
  const TCSSUnicodeBidi ub = s->UnicodeBidi();
  return ub == ubIsolateOverride || (E->Tag() == u"bdo" && ub == ubNormal);
}

bool HasBidiContext(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  if (!s || s->Display() != dsInline) return false;
  if (s->UnicodeBidi() != ubNormal) return true;
  if (E->Tag() == u"bdi" || E->Tag() == u"bdo") return true;
  const String dir = DirAttr(E);
  return dir == u"ltr" || dir == u"rtl" || dir == u"auto";
}

bool HasBidiContextAbove(TElement* E) {
  for (TElement* p = E ? E->GetParent() : nullptr; p && p != E->Document && IsInline(p); p = p->GetParent())
    if (HasBidiContext(p)) return true;
  return false;
}

bool ResolveBidiScope(THtLineBlock* Run) {
  if (!Run) return false;
  // Relies on the order of the enum: bsIsolate and bsOverrideRTL pass the comparison, bsNone does
  // not.
  if (Run->BidiScope != bsUnknown) return Run->BidiScope >= bsIsolate;
  int8_t scope = bsNone;
  Run->BidiScope = scope;
  TElement* e = Run->E;
  if (!e) return false;
  // chain holds while all ancestors so far are inline; crossed is set once the walk has left a
  // block that declares no direction; dirSeen and dirRTL keep the innermost inline context that
  // did not settle the scope itself.
  bool chain = true, crossed = false, dirSeen = false, dirRTL = false;
  for (TElement* p = e->GetParent(); p && p != e->Document && scope == bsNone; p = p->GetParent()) {
    TBaseElementStyle* s = p->BaseStyle();
    const bool inl = IsInline(p);
    if (s) {
      const TCSSUnicodeBidi ub = s->UnicodeBidi();
      const bool override = ub == ubBidiOverride || ub == ubIsolateOverride || p->Tag() == u"bdo";
      chain = chain && inl;
      // An override nested in an inline bidi context is left to that context; a top
      // one decides the scope itself.
      const bool nested = chain && IsBidiOverrideElement(p) && !dirSeen && HasBidiContextAbove(p);
      if (!override || nested || crossed) {
        if (!nested && (ub == ubPlainText || p->Tag() == u"bdi" || (chain && ub != ubNormal))) scope = bsIsolate;
      } else if (dirSeen) {
        // The inner context decides the direction. An image in a span with dir ltr and normal
        // unicode-bidi, inside a top "bdo" of direction rtl, gets bsIsolate, not bsOverrideRTL.
        scope = dirRTL ? bsOverrideRTL : bsIsolate;
      } else {
        scope = s->Direction() == cdRTL ? bsOverrideRTL : bsIsolate;
      }
    }
    if (scope == bsNone && DirAttr(p) == u"auto") scope = bsIsolate;
    if (scope == bsNone && !inl) {
      // A block that declares a direction ends the walk. Past any other block, overrides no longer
      // count, while plaintext, "bdi" and dir auto still isolate.
      if (s && s->PropertySet.Contains(cspDirection)) break;
      crossed = true;
    }
    if (chain && scope == bsNone && !dirSeen && HasBidiContext(p)) {
      dirSeen = true;
      const String dir = DirAttr(p);
      dirRTL = (IsBidiOverrideElement(p) && dir == u"rtl") || (dir != u"ltr" && s && s->Direction() == cdRTL);
    }
  }
  Run->BidiScope = scope;
  return scope != bsNone;
}

THtTextRunBidi ObjectBidiClass(THtLineBlock* Run) {
  // The call must come first, as it fills the BidiScope read after it; a null run stops there and
  // gives bdLTR.
  return ResolveBidiScope(Run) && Run->BidiScope == bsOverrideRTL ? bdRTL : bdLTR;
}

bool IsBidiObjectRun(THtLineBlock* Run) { return IsAtomicInline(Run) && !ResolveBidiScope(Run); }

bool EndsBidiRun(THtLineBlock* Run) {
  if (!Run) return false;
  if (Run->Flags.Contains(trfLineBreak)) return true;
  return Run->Flags.Contains(trfBlock) && !IsBidiObjectRun(Run);
}

}  // namespace vyk
