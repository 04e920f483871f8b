/*
 * Lays out and paints SVG character data. CalcBoxes on a text element fills a flow of its own with
 * the runs of its characters and nested spans, and PlaceRuns then moves those runs to their SVG
 * positions and derives OuterRect, which Draw and ContainsPoint read. Spans add to the flow they
 * are handed and leave the placing to the text around them. BoxesDone guards the layout, so a
 * change of characters or font has to clear it before CalcBoxes works again. BoxForUse makes the
 * boxes of a text that a use element is about to draw.
 */
#include "vyk/htsvg/SvgText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgUse.h"
#include "vyk/htutils/StringParser.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TSVGTextElement, TSVGBaseElement);
HT_NODE_CLASS_IMPL(TSVGText, TTextElement);

namespace {

bool Is(const THtNode* N, const THtNodeClassInfo& Class) { return N && N->ClassType()->InheritsFrom(&Class); }

bool DisplayNone(THtNode* N) {
  auto* e = TElement::From(N);
  return e && e->BaseStyle() && e->BaseStyle()->Display() == dsNone;
}

// Reads numbers up to the first that fails; blanks after each are skipped.
void ReadDxList(std::u16string_view Value, std::vector<float>& List, float& Total) {
  List.clear();
  // A number takes at least one character, so this reserve lasts for the whole loop; shrink_to_fit
  // gives the rest back.
  List.reserve(Value.size());
  Total = 0;
  size_t pos = 0;
  double v = 0;
  while (SvgReadNumberAt(Value, pos, v)) {
    // The first number stays out of Total: "2 3 4" gives the list 2, 3, 4 and a Total of 7.
    if (!List.empty()) Total += float(v);
    List.push_back(float(v));
  }
  List.shrink_to_fit();
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom edges do not.
bool RectHas(const TRectF& R, float X, float Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// BoxForUse compares this key with the one from its last layout, so a font property left out of it
// would not cause a new layout when it changes.
String SvgFontKey(TSVGElementStyle* Style) {
  char head[64];
  std::snprintf(head, sizeof head, "%g|", double(Style->FontEm()));
  String key = platform::AsciiToString(head) + Style->FontFamily() + u"|";
  for (THtFontStyle b : {hfsBold, hfsItalic, hfsThin, hfsUltraLight, hfsLight, hfsMedium, hfsSemibold, hfsExtrabold, hfsBlack})
    if (Style->CalculatedTextStyle.Contains(b)) key += platform::AsciiToString(std::to_string(int(b))) + u",";
  return key;
}

// One child that fits none of the cases makes the whole answer false, also from deep inside nested
// text, and BoxForUse then makes no boxes at all.
bool SvgCanLayoutText(THtNode* Node) {
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* c = Node->ChildNodes(i);
    if (c->Tag().empty()) continue;
    if (Is(c, TSVGTextElement::ClassInfo) && SvgCanLayoutText(c)) continue;
    if (SvgSameText(c->Tag(), u"title") || SvgSameText(c->Tag(), u"desc")) continue;
    if (DisplayNone(c)) continue;
    if (auto* e = TElement::From(c); e && e->Container && TElement::From(e->Container) && TElement::From(e->Container)->SelfFlow)
      continue;
    return false;
  }
  return true;
}

// Goes down through nested SVG elements, because a span with BoxesDone still set would return
// early from CalcBoxes and add no runs to the reset flow.
void SvgInvalidateText(THtNode* Node) {
  if (Is(Node, TSVGTextElement::ClassInfo)) static_cast<TSVGTextElement*>(Node)->BoxesDone = false;
  for (int32_t i = 0; i < Node->Count(); ++i) {
    THtNode* c = Node->ChildNodes(i);
    if (Is(c, TTextElement::ClassInfo)) static_cast<TTextElement*>(c)->SetTextFlagBit(tfFontChanged, true);
    else if (Is(c, TSVGBaseElement::ClassInfo)) SvgInvalidateText(c);
  }
}

THtNodeClass TSVGTextElement::GetElementClass(std::u16string_view Tag, THtNode* ARoot) {
  if (Tag.empty()) return &TSVGText::ClassInfo;
  return TSVGBaseElement::GetElementClass(Tag, ARoot);
}

void TSVGTextElement::SetInnerText(const String& Value) {
  TSVGBaseElement::SetInnerText(Value);
  BoxesDone = false;
}

void TSVGTextElement::ParseAttribute(std::u16string_view Name, std::u16string_view Value) {
  TSVGBaseElement::ParseAttribute(Name, Value);
  // A dx without a space leaves DxList alone, and DrawCharacters then draws run by run instead of
  // with per-character advances.
  if (Name == u"xml:space" && Value == u"preserve") AddVirtualCSS2(u"white-space", u"nowrap");
  else if (Name == u"dx" && Value.find(u' ') != std::u16string_view::npos) ReadDxList(Value, DxList, DxTotal);
}

void TSVGTextElement::GetStats(TSVGStats& Stats) {
  TSVGBaseElement::GetStats(Stats);
  ++Stats.Texts;
}

// A text element lays out in SelfFlow, made on first use and reset later; a span uses the caller's
// flow. Flow may be null for a text, which then simply adds no block to an outer flow.
void TSVGTextElement::CalcBoxes(TFlow* Flow) {
  if (!Count() || BoxesDone) return;
  const bool own = Tag() == u"text";
  TFlow* f = Flow;
  if (own) {
    if (!SelfFlow) EnsureSelfFlow();
    else SelfFlow->Reset();
    f = SelfFlow.get();
  }
  // A span called without a flow leaves here with BoxesDone still clear, so a later call with a
  // flow can lay it out.
  if (!f) return;
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = TElement::From(ChildNodes(i)); c && !DisplayNone(c)) c->CalcBoxes(f);
  // Placing has to wait until the children have added their runs, since the anchor shift needs the
  // full width of each chunk.
  if (own) PlaceRuns(f);
  // PlaceRuns leaves this start value in Left when no run was visible; taking Right gives a box of
  // no width instead of an inverted one.
  if (OuterRect.Left == 2147483648.f) OuterRect.Left = OuterRect.Right;
  THtLineBlock* block = LineBlocks.Count() ? LineBlocks.GetBlock(0) : LineBlocks.CreateBlock(this);
  // The per-character advances widen the drawn text beyond what the line builder measured, so the
  // box grows by their sum.
  OuterRect.Right += DxTotal;
  block->Flags.Exclude(trfProcessed);
  block->Flags.Include(trfOutofFlow);
  if (Flow) Flow->AddBlock(block);
  BoxesDone = true;
}

// Works in two passes: the first shifts the runs by x, y, dx and dy and collects the extent of
// each chunk, the second applies the anchor and builds OuterRect.
void TSVGTextElement::PlaceRuns(TFlow* F) {
  TSVGElementStyle* s = SvgStyle();
  F->UpdateMinMax();
  // SVG text never wraps: the line is as wide as its content.
  InnerWidth = std::ceil(F->MaxContentWidth) + 1;
  F->StartY = s->Y.PxF();
  F->FirstNonPrintedBlock = F->FirstBlock;
  F->CalcLines();
  // SVG y names the baseline while a block's Top is its upper edge, so the first line's ascent is
  // taken off below: a run at Top 100 with ascent 12 ends at 88.
  const float ascent = F->LineCount() ? F->GetLine(0)->Ascent : 0;
  const float x = s->X.PxF(), y = s->Y.PxF(), dx = s->DX.PxF(), dy = s->DY.PxF();
  // Every absolute x starts a chunk of its own, anchored by itself (SVG 1.1, 10.9.1):
  // a tspan per line of a centred label is centred line by line.
  struct TChunk {
    THtTextAnchor Anchor;
    float Left, Right;
  };
  // The inverted bounds make the first run of a chunk set both edges through min and max.
  std::vector<TChunk> chunks{{s->TextAnchor, 2147483648.f, -2147483648.f}};
  std::vector<std::pair<THtLineBlock*, size_t>> placed;
  float sx = 0, sy = 0;
  THtNode* lastSpan = nullptr;
  for (THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (!b->Flags.Contains(trfHidden)) {
      THtNode* p = b->E ? b->E->Parent() : nullptr;
      TSVGElementStyle* ps = Is(p, TStyledHTMLNode::ClassInfo) ? SvgStyleOf(static_cast<TStyledHTMLNode*>(p)) : nullptr;
      // A span's own shifts are taken once, at its first visible run. sx and sy are not reset
      // afterwards, so the runs that follow the span keep them.
      if (p && p != this && p != lastSpan && ps) {
        if (!ps->X.GetAuto()) {
          // Chosen so that b->Left and x cancel out below: with x 10, a run at 30 and a span x of
          // 50, sx is 10 and the run lands at 30 + 10 + 10 = 50, plus the text's dx.
          sx = ps->X.PxF() - b->Left - x;
          chunks.push_back({ps->TextAnchor, 2147483648.f, -2147483648.f});
        }
        if (!ps->Y.GetAuto()) sy = ps->Y.PxF() - y;
        if (!ps->DX.GetAuto()) sx += ps->DX.PxF();
        if (!ps->DY.GetAuto()) sy += ps->DY.PxF();
        lastSpan = p;
      }
      b->Left += x + sx + dx;
      // y is not added here as x is above, because StartY already brought it into the line
      // positions.
      b->Top = b->Top - ascent + sy + dy;
      TChunk& c = chunks.back();
      c.Left = std::min(c.Left, b->Left);
      c.Right = std::max(c.Right, b->Left + b->XSize());
      placed.emplace_back(b, chunks.size() - 1);
    }
    if (b == F->LastBlock) break;
  }
  // A flow without blocks gets an empty box at the origin; otherwise the bounds start inverted and
  // grow with the placed runs.
  OuterRect = F->FirstBlock ? TRectF{2147483648.f, 2147483648.f, -2147483648.f, -2147483648.f} : TRectF{0, 0, 0, 0};
  for (auto& [b, index] : placed) {
    const TChunk& c = chunks[index];
    const float width = c.Right - c.Left;
    // All runs of a chunk move by the same amount, which keeps their spacing. A chunk from 50 to
    // 90 moves to 30 to 70 for a middle anchor and to 10 to 50 for an end anchor.
    b->Left -= c.Anchor == taEnd ? width : (c.Anchor == taMiddle ? width / 2 : 0);
    OuterRect.Left = std::min(OuterRect.Left, b->Left);
    OuterRect.Top = std::min(OuterRect.Top, b->Top);
    OuterRect.Right = std::max(OuterRect.Right, b->Left + b->XSize());
    OuterRect.Bottom = std::max(OuterRect.Bottom, b->Top + b->YSize());
  }
}

// Called by a use after it has pushed its font onto the target. A text laid out the ordinary way
// has an empty FontKey and keeps its boxes; one laid out here is laid out again when the key
// differs, for example when a second use brings another font size.
void TSVGTextElement::BoxForUse() {
  if (Tag() != u"text") return;
  TSVGElementStyle* s = SvgStyle();
  const String key = SvgFontKey(s);
  const bool changed = BoxesDone && !FontKey.empty() && FontKey != key;
  if ((BoxesDone && !changed) || !IsRenderable() || !SvgCanLayoutText(this)) return;
  if (changed) SvgInvalidateText(this);
  const bool was = BoxesDone;
  CalcBoxes(nullptr);
  // Draw reads this flag: under a defs or symbol parent such a text takes its own FillBrush rather
  // than the parent's.
  if (!was) LaidOutForUse = true;
  FontKey = key;
}

void TSVGTextElement::Draw(TFlow* Flow, const THtDrawInfo& DI) {
  SetFlag(efDrawn, true);
  SetFlag(efCompletelyDrawn, true);
  TSVGElementStyle* s = SvgStyle();
  THtCanvas* c = Canvas();
  if (!c) return;
  bool transformed = false;
  if (s->HasTransform()) {
    if (!ApplyTransform(DI.CX, DI.CY)) return;
    transformed = M().Flags != mfIdentity;
  }
  try {
    // The length test picks "text" and passes over "tspan": PlaceRuns computes OuterRect for the
    // text alone, so a span's box can't decide whether it is in view.
    if (Tag().size() == 4 && !c->DocumentRectInView(OuterRect)) {
      if (transformed) RestoreTransform();
      return;
    }
    TElement* parent = GetParent();
    const float above = parent && parent->BaseStyle() ? parent->BaseStyle()->CalculatedOpacity : 1;
    // Stored before the children are drawn, because a nested span multiplies its own opacity by
    // this value: 0.5 inside 0.5 gives 0.25.
    s->CalculatedOpacity = s->Opacity() * above;
    const float opacity = s->CalculatedOpacity;
    auto* ps = Is(parent, TSVGBaseElement::ClassInfo) ? static_cast<TSVGBaseElement*>(parent) : nullptr;
    const bool forUse = LaidOutForUse && (Is(parent, TSVGDefsElement::ClassInfo) || Is(parent, TSVGSymbolElement::ClassInfo));
    // The solid brush and the pen belong to the canvas: a tspan drawn in between sets
    // them up for itself, so they are made again for each run of characters.
    const auto brushNow = [&]() -> THtBrush* {
      if (s->PropertySet.Contains(cspFill) || forUse) return FillBrush(opacity, OuterRect);
      if (!s->FillUrl.empty()) {
        const float saved = s->FHandedFillOpacity;
        TSVGElementStyle* pstyle = parent ? SvgStyleOf(parent) : nullptr;
        // An inherited paint reference is resolved against this element's box but with the
        // parent's fill opacity, unless the element sets its own. The handed value is lent for
        // this one call and then put back.
        if (!s->PropertySet.Contains(cspFillOpacity) && pstyle) s->FHandedFillOpacity = pstyle->FillOpacity();
        THtBrush* b = FillBrush(opacity, OuterRect);
        s->FHandedFillOpacity = saved;
        return b;
      }
      // An inherited plain fill comes from the parent's brush, made with the parent's opacity and
      // box.
      if (ps) return ps->FillBrush(ps->SvgStyle()->CalculatedOpacity, ps->OuterRect);
      return FillBrush(opacity, OuterRect);
    };
    if (!brushNow() && !StrokePen(opacity)) {
      if (transformed) RestoreTransform();
      return;
    }
    for (int32_t i = 0; i < Count(); ++i) {
      THtNode* n = ChildNodes(i);
      if (Is(n, TTextElement::ClassInfo)) {
        // Skips only this element's characters; child elements still get their Draw call and
        // decide for themselves.
        if (SvgHiddenByVisibility(this)) continue;
        THtBrush* brush = brushNow();
        DrawCharacters(static_cast<TTextElement*>(n), brush, StrokePen(opacity), opacity);
      } else if (TElement* e = TElement::From(n); e && !DisplayNone(e)) {
        e->Draw(Flow, DI);
      }
    }
  } catch (...) {
    if (transformed) RestoreTransform();
    throw;
  }
  if (transformed) RestoreTransform();
}

void TSVGTextElement::DrawCharacters(TTextElement* T, THtBrush* Brush, THtPen* Pen, float Opacity) {
  TSVGElementStyle* s = SvgStyle();
  THtCanvas* c = Canvas();
  const float fillOpacity = SvgClamp01(s->FillOpacity());
  T->ApplyFont(Opacity * fillOpacity, true);
  T->TextStyle.Set(&THtTextStyle::Color, s->Fill == 0x1FFFFFFFu || s->Fill == 0 ? s->TextColor() : s->Fill);
  T->TextStyle.Set(&THtTextStyle::Opacity, fillOpacity);
  if (!T->LineBlocks.Count() || !T->Font) return;
  const bool vertical = HasFlag(efVertical);
  // Swaps the axes for vertical text: left 10, top 20, right 110, bottom 40 becomes left 20, top
  // 10, right 40, bottom 110.
  const auto rect = [&](float L, float Tp, float R, float B) {
    return vertical ? TRectF{Tp, L, B, R} : TRectF{L, Tp, R, B};
  };
  const String& text = T->DisplayText();
  if (!DxList.empty()) {
    // Advances count characters from the first: one drawing keeps them in step.
    THtLineBlock* first = T->LineBlocks.GetBlock(0);
    THtLineBlock* last = T->LineBlocks.GetBlock(T->LineBlocks.Count() - 1);
    // The max calls keep the rectangle from turning inside out when OuterRect ends before the run
    // starts.
    const TRectF r = rect(first->Left, first->Top, std::max(first->Left, OuterRect.Right), std::max(first->Top, OuterRect.Bottom));
    // The length spans from the first block's start to the last block's end: blocks starting at 0
    // and at 6, the latter with 5 characters, give 11, including what lies between them.
    c->DrawStringEx(text, r, T->Font, T->TextStyle, DxList, Brush, Pen, first->Start, last->Start + last->Count - first->Start);
    return;
  }
  // Run by run: collapsed white space stays out of the drawing.
  for (int32_t i = 0; i < T->LineBlocks.Count(); ++i) {
    THtLineBlock* b = T->LineBlocks.GetBlock(i);
    if (b->Flags.Contains(trfHidden) || b->IsBlankSpace() || b->Count <= 0) continue;
    const TRectF r = rect(b->Left, b->Top, std::max(b->Left + b->LogicalWidth, OuterRect.Right),
                          std::max(b->Top, OuterRect.Bottom));
    c->DrawStringEx(text, r, T->Font, T->TextStyle, {}, Brush, Pen, b->Start, b->Count);
  }
}

// The point is mapped back into this element's coordinates for its own boxes, while children get
// the original X and Y, since a nested text does that mapping itself.
bool TSVGTextElement::ContainsPoint(float X, float Y, float, float, bool SelfOnly, bool Outside) {
  const TPointF p = SvgUnmapped(this, X, Y);
  // This test rounds the point, so 9.6 counts as inside a box starting at 10; the run boxes below
  // are tested with the exact point.
  if (RectHas(OuterRect, std::round(p.X), std::round(p.Y))) return true;
  for (int32_t i = 0; i < Count(); ++i) {
    THtNode* n = ChildNodes(i);
    if (Is(n, TTextElement::ClassInfo)) {
      auto* t = static_cast<TTextElement*>(n);
      for (int32_t k = 0; k < t->LineBlocks.Count(); ++k) {
        THtLineBlock* b = t->LineBlocks.GetBlock(k);
        // In a vertical run the logical width runs down the page, so width and height change
        // places.
        const TRectF r = b->Vertical() ? TRectF{b->Left, b->Top, b->Left + b->LogicalHeight, b->Top + b->LogicalWidth}
                                       : TRectF{b->Left, b->Top, b->Left + b->LogicalWidth, b->Top + b->LogicalHeight};
        if (p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom) return true;
      }
    } else if (Is(n, TSVGBaseElement::ClassInfo) && static_cast<TSVGBaseElement*>(n)->HitTest(X, Y, SelfOnly, Outside)) {
      return true;
    }
  }
  return false;
}

}  // namespace vyk
