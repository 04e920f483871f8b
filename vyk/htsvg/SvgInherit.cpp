/*
 * Lends a use element's computed paint and font values to the styles of the subtree it draws, then
 * takes them back. PushPaint asks SvgPaintKinds which values differ and may change, and walks down
 * from the target; PushFont does the like for the font, but only when the subtree holds text still
 * to be laid out. Both walks go parent first, carrying values that an element's own declarations
 * replace for its descendants. They write straight into the live style objects and record the
 * earlier values in a save list, so a push needs its RestorePaint or RestoreFont on the same list.
 */
#include "vyk/htsvg/SvgInherit.h"

#include <algorithm>

#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgText.h"
#include "vyk/htsvg/SvgUse.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// SvgPaintKinds leaves out a fill or stroke whose colour in the use's style equals this value.
constexpr uint32_t kInheritMarker = 888;

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

// Gives null for a null node or one that is not styled, so callers can test the result instead of
// the node type.
TSVGElementStyle* StyleOfNode(THtNode* N) {
  return Is(N, TStyledHTMLNode::ClassInfo) ? SvgStyleOf(static_cast<TStyledHTMLNode*>(N)) : nullptr;
}

bool Declares(TSVGElementStyle* S, TCSSProperty P) { return S->PropertySet.Contains(P); }

// Patterns are compared entry by entry, so 5 and 5 5 count as different although they draw the
// same dashes.
bool SameDash(const std::vector<float>& A, const std::vector<float>& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (!SvgNearlyEqual(A[i], B[i])) return false;
  return true;
}

float DashOffsetPx(TSVGElementStyle* S) { return S->StrokeDashOffset.PxF(); }

constexpr TSvgPaintKinds Bit(TSvgPaintKind K) { return TSvgPaintKinds(1u << K); }

// Italic is missing here because ApplyFontDown settles it by a separate rule.
constexpr THtFontStyle kWeights[] = {hfsBold, hfsThin, hfsUltraLight, hfsLight, hfsMedium, hfsSemibold, hfsExtrabold, hfsBlack};

// Declares the property itself, so that what it holds is its own.
bool OwnsKind(THtNode* E, TSVGElementStyle* S, TSvgPaintKind K) {
  // Fill, stroke and rule go through PaintOwned, where a declared "inherit" does not count as the
  // element's own. For the other kinds any declaration is enough.
  switch (K) {
    case spFill: return PaintOwned(E, 0);
    case spStroke: return PaintOwned(E, 1);
    case spRule: return PaintOwned(E, 2);
    case spFillOp: return Declares(S, cspFillOpacity);
    case spStrokeOp: return Declares(S, cspStrokeOpacity);
    case spStrokeW: return Declares(S, cspStrokeWidth);
    case spCap: return Declares(S, cspStrokeLinecap);
    case spJoin: return Declares(S, cspStrokeLinejoin);
    case spDash: return Declares(S, cspStrokeDasharray);
    case spDashOff: return Declares(S, cspStrokeDashoffset);
  }
  return false;
}

// The paint values of S: the line cap, join and dashes only for the kinds given. The fill
// opacity is the one handed down (-1 for none).
TSvgPaintVals ValuesOf(TSVGElementStyle* S, TSvgPaintKinds Kinds) {
  TSvgPaintVals v;
  v.Fill = S->Fill;
  v.Stroke = S->Stroke;
  v.FillUrl = S->FillUrl;
  v.StrokeUrl = S->StrokeUrl;
  v.Rule = S->FillRule;
  // The raw field is kept instead of FillOpacity(), so that RestorePaint can put back -1 where
  // nothing was handed down. PushPaint replaces it with the effective value before handing it on.
  v.FillOp = S->FHandedFillOpacity;
  v.StrokeOp = S->FStrokeOpacity;
  v.StrokeW = S->FStrokeWidth;
  // RestorePaint tests the same bits, so a kind left at its default here is not written back.
  if (SvgHasKind(Kinds, spCap)) v.Cap = S->StrokeLineCap;
  if (SvgHasKind(Kinds, spJoin)) v.Join = S->StrokeLineJoin;
  if (SvgHasKind(Kinds, spDash)) v.Dash = S->StrokeDashArray;
  if (SvgHasKind(Kinds, spDashOff)) v.DashOff = DashOffsetPx(S);
  return v;
}

void SaveStyle(TSVGElementStyle* S, TSvgPaintKinds Kinds, TSvgPaintSaves& Saves) {
  Saves.push_back({S, ValuesOf(S, Kinds), Kinds});
}

// Takes the element's own value into L (descendants inherit it), or gives it L's.
void Exchange(THtNode* E, TSVGElementStyle* S, TSvgPaintKinds Kinds, TSvgPaintVals& L) {
  // Take copies from the style into L, Give from L into the style. Kinds outside the set touch
  // neither side.
  const auto each = [&](TSvgPaintKind K, auto&& Take, auto&& Give) {
    if (!SvgHasKind(Kinds, K)) return;
    if (OwnsKind(E, S, K)) Take();
    else Give();
  };
  // Fill has to be settled before fill opacity: the opacity step calls TextHasFillUrl, which reads
  // the FillUrl written here.
  each(spFill, [&] { L.Fill = S->Fill, L.FillUrl = S->FillUrl; }, [&] { S->Fill = L.Fill, S->FillUrl = L.FillUrl; });
  each(spStroke, [&] { L.Stroke = S->Stroke, L.StrokeUrl = S->StrokeUrl; },
       [&] { S->Stroke = L.Stroke, S->StrokeUrl = L.StrokeUrl; });
  each(spRule, [&] { L.Rule = S->FillRule; }, [&] { S->FillRule = L.Rule; });
  each(spFillOp, [&] { L.FillOp = S->FillOpacity(); }, [&] {
    // A text painted by a paint server does not receive the opacity, but L keeps it for the
    // descendants.
    if (!TextHasFillUrl(S)) S->FHandedFillOpacity = L.FillOp;
  });
  each(spStrokeOp, [&] { L.StrokeOp = S->FStrokeOpacity; }, [&] { S->FStrokeOpacity = L.StrokeOp; });
  each(spStrokeW, [&] { L.StrokeW = S->FStrokeWidth; }, [&] { S->FStrokeWidth = L.StrokeW; });
  each(spCap, [&] { L.Cap = S->StrokeLineCap; }, [&] { S->StrokeLineCap = L.Cap; });
  each(spJoin, [&] { L.Join = S->StrokeLineJoin; }, [&] { S->StrokeLineJoin = L.Join; });
  each(spDash, [&] { L.Dash = S->StrokeDashArray; }, [&] { S->StrokeDashArray = L.Dash; });
  each(spDashOff, [&] { L.DashOff = DashOffsetPx(S); }, [&] { S->StrokeDashOffset.SetPx(L.DashOff); });
}

// V is copied at each level, so what one child declares reaches its own descendants and not its
// siblings. If red is pushed onto a group with one path declaring blue and another declaring no
// fill, the first stays blue and the second turns red.
void ApplyPaintDown(THtNode* N, TFlow* Flow, TSvgPaintKinds Kinds, const TSvgPaintVals& V, TSvgPaintSaves& Saves) {
  TSVGElementStyle* s = StyleOfNode(N);
  if (!s || Is(N, TTextElement::ClassInfo)) return;
  if (Is(N, TSVGElement::ClassInfo)) static_cast<TSVGElement*>(N)->EnsureChildBoxes(Flow);
  // The save has to come before Exchange, which overwrites the style.
  SaveStyle(s, Kinds, Saves);
  TSvgPaintVals local = V;
  Exchange(N, s, Kinds, local);
  for (int32_t i = 0; i < N->Count(); ++i)
    if (Is(N->ChildNodes(i), TElement::ClassInfo)) ApplyPaintDown(N->ChildNodes(i), Flow, Kinds, local, Saves);
}

bool SetsFamily(TSVGElementStyle* S) { return Declares(S, cspFontFamily) || Declares(S, cspFont); }

// Family and Bits are passed by value, so a change made for one element affects its subtree and
// not its siblings. An empty Family means there is none to hand on.
void ApplyFontDown(THtNode* N, String Family, THtFontStyles Bits, TSvgFontSaves& Saves) {
  if (Is(N, TTextElement::ClassInfo) || Is(N, TSVGElement::ClassInfo)) return;
  TSVGElementStyle* s = StyleOfNode(N);
  if (!s) return;
  if (Is(N, TSVGTextElement::ClassInfo)) {
    auto* t = static_cast<TSVGTextElement*>(N);
    // Existing boxes belong to the font in force now, so its key is noted before the style changes
    // underneath them.
    if (t->BoxesDone && t->FontKey.empty()) t->FontKey = SvgFontKey(s);
  }
  Saves.push_back({s, s->FontEm(), s->FUseFamily, s->CalculatedTextStyle});
  // An element that sets its family keeps it, and clearing Family lets its descendants keep theirs
  // as well.
  if (SetsFamily(s)) Family.clear();
  else if (!Family.empty()) s->FUseFamily = Family;
  // A declared weight is read into Bits for the descendants. Otherwise the style's weight bits are
  // made equal to Bits, removing as well as adding, so that a use of normal weight can undo a bold
  // taken from the tree.
  if (Declares(s, cspFontWeight) || Declares(s, cspFont)) {
    for (THtFontStyle w : kWeights)
      if (s->CalculatedTextStyle.Contains(w)) Bits.Include(w);
      else Bits.Exclude(w);
  } else {
    for (THtFontStyle w : kWeights)
      if (Bits.Contains(w)) s->CalculatedTextStyle.Include(w);
      else s->CalculatedTextStyle.Exclude(w);
  }
  if (Declares(s, cspFontStyle) || Declares(s, cspFont) || N->HasAttribute(u"font-style")) {
    if (s->CalculatedTextStyle.Contains(hfsItalic)) Bits.Include(hfsItalic);
    else Bits.Exclude(hfsItalic);
  } else if (Bits.Contains(hfsItalic)) {
    s->CalculatedTextStyle.Include(hfsItalic);
  } else {
    s->CalculatedTextStyle.Exclude(hfsItalic);
  }
  // The size is asked for after the parent's em has been replaced, because a relative size depends
  // on it. Zoom is divided out before storing: 24 px at a zoom of 1.5 gives an em of 16. A zoom of
  // 0 is treated as 1 to avoid dividing by zero.
  TMeasure size;
  s->FontSize(size);
  s->SetFontEm(size.PxF() / (s->Zoom == 0 ? 1 : s->Zoom));
  for (int32_t i = 0; i < N->Count(); ++i) ApplyFontDown(N->ChildNodes(i), Family, Bits, Saves);
}

bool IsTextTag(THtNode* N) { return Is(N, TSVGTextElement::ClassInfo) && N->Tag() == u"text"; }

// The search starts at the parent, so what N itself is does not matter.
bool UnderDefsOrSymbol(THtNode* N) {
  for (THtNode* p = N->Parent(); p; p = p->Parent())
    if (Is(p, TSVGDefsElement::ClassInfo) || Is(p, TSVGSymbolElement::ClassInfo)) return true;
  return false;
}

// Blank, or one number: a sign, digits with at most one point, an exponent.
bool PlainNumberText(std::u16string_view Text) {
  // The scan stops at the first character that does not fit, and the text passes if that is its
  // end: 0.5, 5. and 1e3 pass, while 50%, 1.2.3 and 1e fail.
  const String t = HtTrim(Text);
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9') digits = true;
    else if (t[i] == u'.' && !point) point = true;
    else break;
  }
  if (t.empty()) return true;
  if (!digits) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    const size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    if (i == start) return false;
  }
  return i == t.size();
}

}  // namespace

// Dropping the other bits keeps PushFont from treating a difference in them as a different font.
THtFontStyles SvgFaceBits(THtFontStyles Bits) {
  THtFontStyles out;
  for (THtFontStyle b : {hfsBold, hfsItalic, hfsThin, hfsUltraLight, hfsLight, hfsMedium, hfsSemibold, hfsExtrabold, hfsBlack})
    if (Bits.Contains(b)) out.Include(b);
  return out;
}

bool PaintOwned(THtNode* Element, int32_t Kind) {
  TSVGElementStyle* s = StyleOfNode(Element);
  if (!s) return false;
  const TCSSProperty prop = Kind == 0 ? cspFill : (Kind == 1 ? cspStroke : cspFillRule);
  if (!Declares(s, prop)) return false;
  // A declared "inherit" takes its value from above, so the use's value may replace it.
  if (PCSSValue v = s->LocalProp(prop); v && v->IsInherit) return false;
  if (Kind == 0 && Is(Element, TSVGElement::ClassInfo) && FillIsDefaultBlack(Element, s)) return false;
  return true;
}

bool DeclaredIsPlainNumber(TSVGElementStyle* Style, TCSSProperty Prop) {
  TStyledHTMLNode* owner = nullptr;
  PCSSValue v = Style ? Style->FindPropOwner(Prop, owner) : nullptr;
  if (!v) return true;
  // The engine stores a percentage of a number property as its fraction: the text as
  // written tells them apart.
  if (owner && v->Prop) {
    const String written = DeclaredValue(owner, v->Name.view());
    if (!written.empty()) return PlainNumberText(written);
  }
  // Without the written text the tokens decide: spaces are skipped, and either nothing at all or
  // exactly one number passes.
  int32_t n = 0;
  bool number = false;
  for (const TCSSToken& t : v->Tokens) {
    if (t.CType == ctSpace) continue;
    ++n;
    number = t.CType == ctNumber;
  }
  return n == 0 || (n == 1 && number);
}

// Tells whether the computed width can be handed down as it stands. Widths such as 2, 2px or a
// calc without percentages pass; 10%, a negative width, a keyword or a unit of time or angle does
// not.
bool StrokeWidthIsPlain(TSVGElementStyle* Style) {
  if (!Style) return false;
  TMeasure w = Style->StrokeWidth();
  if (w.FMUnit == muPercent || w.PxF() < 0) return false;
  if (w.Calc)
    for (const TCSSToken& t : *w.Calc)
      if (t.CType == ctPercentage) return false;
  PCSSValue v = Style->FindProp(cspStrokeWidth, true);
  if (!v) return true;
  std::vector<const TCSSToken*> tokens;
  for (const TCSSToken& t : v->Tokens)
    if (t.CType != ctSpace) tokens.push_back(&t);
  if (tokens.empty()) return true;
  // A function can pass without a look at its arguments because a calc containing a percentage was
  // turned away above.
  if (tokens[0]->CType == ctFunction) return true;
  if (tokens.size() != 1) return false;
  if (tokens[0]->CType == ctNumber) return true;
  if (tokens[0]->CType != ctDimension) return false;
  const TMeasureUnit u = tokens[0]->MUnit;
  return u != muMS && u != muS && u != muDeg && u != muNone;
}

bool TextHasFillUrl(TSVGElementStyle* Style) {
  THtNode* e = Style ? Style->FElement : nullptr;
  if (!Is(e, TSVGTextElement::ClassInfo)) return false;
  TSVGElementStyle* parent = StyleOfNode(e->Parent());
  // A text that declares no fill takes the paint server of its SVG parent. That parent's FillUrl
  // must therefore be up to date already, which ApplyPaintDown ensures by going parent first.
  const bool own = Declares(Style, cspFill) || !Is(e->Parent(), TSVGBaseElement::ClassInfo);
  const String& url = own || !parent ? Style->FillUrl : parent->FillUrl;
  return !url.empty();
}

int32_t TextLayoutState(THtNode* Node) {
  if (Is(Node, TSVGTextElement::ClassInfo)) {
    if (!IsTextTag(Node)) return 0;
    auto* t = static_cast<TSVGTextElement*>(Node);
    // A text laid out for a use, or lying under defs or a symbol, does not count as laid out in
    // place and can still give 1.
    if (t->BoxesDone && !t->LaidOutForUse && !UnderDefsOrSymbol(Node)) return 2;
    return t->IsRenderable() && SvgCanLayoutText(Node) ? 1 : 0;
  }
  if (!Is(Node, TSVGBaseElement::ClassInfo) || Is(Node, TSVGDefsElement::ClassInfo) ||
      Is(Node, TSVGClipPathElement::ClassInfo) || !static_cast<TSVGBaseElement*>(Node)->IsRenderable())
    return 0;
  int32_t best = 0;
  // The loop ends at 2 because no state is larger. One text laid out in place thus outweighs any
  // number of texts that could be laid out now.
  for (int32_t i = 0; i < Node->Count() && best < 2; ++i) best = std::max(best, TextLayoutState(Node->ChildNodes(i)));
  return best;
}

// A kind is chosen when the use's value differs from the target's and the target does not set it.
// With a plain stroke width of 3 on the use and 1 on the target, spStrokeW is set unless the
// target declares stroke-width. Descendants are not compared here; Exchange deals with their
// declarations during the walk.
TSvgPaintKinds SvgPaintKinds(TSVGElementStyle* U, THtNode* Target) {
  TSVGElementStyle* s = StyleOfNode(Target);
  if (!U || !s) return 0;
  TSvgPaintKinds k = 0;
  if ((U->Fill != s->Fill || U->FillUrl != s->FillUrl) && U->Fill != kInheritMarker && !PaintOwned(Target, 0))
    k |= Bit(spFill);
  if ((U->Stroke != s->Stroke || U->StrokeUrl != s->StrokeUrl) && U->Stroke != kInheritMarker && !PaintOwned(Target, 1))
    k |= Bit(spStroke);
  if (U->FillRule != s->FillRule && !PaintOwned(Target, 2)) k |= Bit(spRule);
  // The opacities also depend on how the use's value was declared, so that one written as a
  // percentage is not handed down.
  if (!SvgNearlyEqual(U->FillOpacity(), s->FillOpacity()) && !Declares(s, cspFillOpacity) &&
      DeclaredIsPlainNumber(U, cspFillOpacity))
    k |= Bit(spFillOp);
  if (!SvgNearlyEqual(U->FStrokeOpacity, s->FStrokeOpacity) && !Declares(s, cspStrokeOpacity) &&
      DeclaredIsPlainNumber(U, cspStrokeOpacity))
    k |= Bit(spStrokeOp);
  if (!SvgNearlyEqual(U->FStrokeWidth, s->FStrokeWidth) && !Declares(s, cspStrokeWidth) && StrokeWidthIsPlain(U))
    k |= Bit(spStrokeW);
  if (U->StrokeLineCap != s->StrokeLineCap && !Declares(s, cspStrokeLinecap)) k |= Bit(spCap);
  if (U->StrokeLineJoin != s->StrokeLineJoin && !Declares(s, cspStrokeLinejoin)) k |= Bit(spJoin);
  if (!SameDash(U->StrokeDashArray, s->StrokeDashArray) && !Declares(s, cspStrokeDasharray)) k |= Bit(spDash);
  if (!SvgNearlyEqual(DashOffsetPx(U), DashOffsetPx(s)) && !Declares(s, cspStrokeDashoffset)) k |= Bit(spDashOff);
  return k;
}

void PushPaint(TSVGElementStyle* U, THtNode* Target, TFlow* Flow, TSvgPaintSaves& Saves) {
  const TSvgPaintKinds kinds = SvgPaintKinds(U, Target);
  if (!kinds) return;
  TSvgPaintVals v = ValuesOf(U, kinds);
  // Clamping at 0 keeps a negative opacity from being stored as -1, which stands for no
  // handed-down value.
  v.FillOp = std::max(0.f, U->FillOpacity());
  ApplyPaintDown(Target, Flow, kinds, v, Saves);
}

void RestorePaint(TSvgPaintSaves& Saves) {
  // If one list holds two saves of the same style, going backwards writes the older one last, so
  // the values from before the first push win. Clearing the list makes a second call do nothing.
  for (auto it = Saves.rbegin(); it != Saves.rend(); ++it) {
    TSVGElementStyle* s = it->Style;
    const TSvgPaintVals& v = it->Vals;
    s->Fill = v.Fill;
    s->Stroke = v.Stroke;
    s->FillUrl = v.FillUrl;
    s->StrokeUrl = v.StrokeUrl;
    s->FillRule = v.Rule;
    s->FHandedFillOpacity = v.FillOp;
    s->FStrokeOpacity = v.StrokeOp;
    s->FStrokeWidth = v.StrokeW;
    if (SvgHasKind(it->Kinds, spCap)) s->StrokeLineCap = v.Cap;
    if (SvgHasKind(it->Kinds, spJoin)) s->StrokeLineJoin = v.Join;
    if (SvgHasKind(it->Kinds, spDash)) s->StrokeDashArray = v.Dash;
    if (SvgHasKind(it->Kinds, spDashOff)) s->StrokeDashOffset.SetPx(v.DashOff);
  }
  Saves.clear();
}

void PushFont(TSVGElementStyle* U, THtNode* Target, TSvgFontSaves& Saves) {
  TSVGElementStyle* s = StyleOfNode(Target);
  // The use is compared with the target's parent, since that is where the target's inherited font
  // comes from.
  TSVGElementStyle* p = Target ? StyleOfNode(Target->Parent()) : nullptr;
  if (!U || !s || !p) return;
  const THtFontStyles bits = SvgFaceBits(U->CalculatedTextStyle);
  // Equal computed values are not enough to skip the push; the same declarations must also stand
  // behind both styles.
  const bool sameRecords = U->FindProp(cspFontFamily, true) == p->FindProp(cspFontFamily, true) &&
                           U->FindProp(cspFontWeight, true) == p->FindProp(cspFontWeight, true) &&
                           U->FindProp(cspFontStyle, true) == p->FindProp(cspFontStyle, true) &&
                           U->FindProp(cspFont, true) == p->FindProp(cspFont, true);
  if (SvgNearlyEqual(U->FontEm(), p->FontEm()) && sameRecords && SvgFaceBits(p->CalculatedTextStyle) == bits &&
      U->FontFamily() == p->FontFamily())
    return;
  // With 2, a text in the subtree already has boxes made for its present font; with 0 there is no
  // text to lay out.
  if (TextLayoutState(Target) != 1) return;
  Saves.push_back({p, p->FontEm(), p->FUseFamily, p->CalculatedTextStyle});
  // The parent takes the use's em before the walk, because ApplyFontDown then asks the target for
  // its font size. The parent's other two values are not changed.
  p->SetFontEm(U->FontEm());
  ApplyFontDown(Target, U->FontFamily(), bits, Saves);
}

void RestoreFont(TSvgFontSaves& Saves) {
  for (auto it = Saves.rbegin(); it != Saves.rend(); ++it) {
    it->Style->SetFontEm(it->Em);
    it->Style->FUseFamily = it->Family;
    it->Style->CalculatedTextStyle = it->Bits;
  }
  Saves.clear();
}

}  // namespace vyk
