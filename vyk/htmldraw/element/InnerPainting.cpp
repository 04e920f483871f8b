// The content of an element's own flow painted run by run for one z-layer at a time:
// neighbouring text runs of one look joined into one string with the soft hyphen and
// ellipsis they need, selection, highlights and text shadows; every other run painted
// by its own element. In paged output the same walk advances the flow's print
// position. Also the box shadow, the blur filter and the joint-matrix reset.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSChars.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/element/LineBlockPainting.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/UnitScan.h"

namespace vyk {

namespace {

constexpr char16_t kEllipsis[] = u"\u2026";

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

inline TRectF Union(const TRectF& A, const TRectF& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

bool IsBlank(const String& S) {
  return std::all_of(S.begin(), S.end(), [](char16_t C) { return C <= u' '; });
}

// The length of B->DisplayText() without copying it out: painting a group counts the
// characters of each of its runs.
int32_t DisplayLength(const THtLineBlock* B) {
  if (B->IsLineBreak() || !B->E) return 0;
  TTextElement* t = HtAsTextElement(B->E);
  if (!t) return int32_t(B->Text().size());
  const String& text = t->DisplayText();
  if (B->Start < 1 || B->Count <= 0 || size_t(B->Start) > text.size()) return 0;
  return int32_t(std::min(size_t(B->Count), text.size() - size_t(B->Start) + 1));
}

// The text element of B, Known when B is Known's run: most runs of a group are runs of
// the group's own element, whose class need not be asked again.
TTextElement* TextElementOf(const THtLineBlock* B, TTextElement* Known) {
  return B->E == Known ? Known : HtAsTextElement(B->E);
}

// Appends B->DisplayText() to Out without making a string of its own: a group's text
// is built from the runs of every line of the document.
void AppendDisplayText(String& Out, const THtLineBlock* B, TTextElement* Known) {
  if (B->IsLineBreak() || !B->E) return;
  TTextElement* t = TextElementOf(B, Known);
  if (!t) {
    Out += B->Text();
    return;
  }
  const String& text = t->DisplayText();
  if (B->Start < 1 || B->Count <= 0 || size_t(B->Start) > text.size()) return;
  Out.append(text, size_t(B->Start) - 1, size_t(B->Count));
}

int32_t ZOf(TElement* E) { return E && E->BaseStyle() ? E->BaseStyle()->ZIndex : 0; }

bool HasTextShadow(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && s->PropertySet.Contains(cspTextShadow) && !s->TextShadow().IsEmpty();
}

bool SameFont(THtFont* A, THtFont* B) {
  if (A == B) return true;
  return A && B && A->Height() == B->Height() && A->Family() == B->Family();
}

// One call of DrawInnerElements: the flow, where it paints, and the state of the run
// painter for the layer being walked.
class TInnerPainter {
 public:
  TInnerPainter(TElement* AOwner, TFlow* AFlow, const THtDrawInfo& DI) : Owner(AOwner), F(AFlow) {
    D = Owner->Document;
    C = D->Surface;
    S = Owner->BaseStyle();
    const THtCanvasFlags flags = C->ClassType()->GetFlags();
    TextObjects = flags.Contains(hcfSupportsTextLayouts);
    RunPainting = TextObjects || flags.Contains(hcfSupportsSimpleLayouts);
    const TRectF inner = Owner->InnerRect();
    Origin = {DI.CX + inner.Left, DI.CY + inner.Top + Owner->VDelta};
    if (Owner->OverflowData()) {
      Origin.X -= float(Owner->OverflowData()->HOffset);
      Origin.Y -= float(Owner->OverflowData()->VOffset);
    }
    Child = DI;
    AddClientOrigin(Owner, Child);
    THtLineBlock* first = Owner->FirstRun();
    Justify = S->TextAlign() == thJustify || (first && HasWordSpacing(first->E)) || HasWordSpacing(Owner);
  }

  TElement* Owner;
  TFlow* F;
  THtDocument* D;
  THtCanvas* C;
  TBaseElementStyle* S;
  bool TextObjects = false;
  bool RunPainting = false;
  bool Justify = false;
  TPointF Origin;
  THtDrawInfo Child;
  // The painter's state, reset for each layer.
  int32_t Layer = 0;
  int32_t TrackedLine = -1;
  bool EllipsisPlaced = false;
  bool LineHasContent = false;
  // IsInheritedHidden(Owner) once known: 0 or 1, -1 before.
  mutable int8_t OwnerHidden = -1;
  // The text of the group being painted, kept for the next group: the canvas copies
  // what it keeps.
  String GroupText;

  // The children are painted for the layer being walked: a block of another layer paints
  // only what it holds of this one, so nothing is painted once per layer.
  void ResetLayer(int32_t Z) {
    Layer = Z;
    Child.ZIndex = Z;
    TrackedLine = -1;
    EllipsisPlaced = LineHasContent = false;
  }
  void TrackLine(int32_t Line) {
    if (Line == TrackedLine) return;
    TrackedLine = Line;
    EllipsisPlaced = LineHasContent = false;
  }
  // The layer a run paints in: text directly in a stacking context paints in layer 0.
  int32_t RunLayer(THtLineBlock* B) const {
    if (B->Flags.Contains(trfText) && Owner->HasFlag(efStackingContext) && B->E && B->E->GetParent() == Owner) return 0;
    return ZOf(B->E);
  }
  void WalkScreen();
  void PaintBoxRun(THtLineBlock* B);
  // Paged: the backgrounds and borders of the inline boxes begun on an earlier page and
  // going on at First, the page's first block.
  void PaintContinuedInlines(THtLineBlock* First);
  // IsInheritedHidden of an element of the flow: the walk up stops at the owner, whose
  // own answer is found once for all its runs.
  bool Hidden(TElement* E) const;
  void EllipsisCheck(THtLineBlock* B);
  // Paints the group starting at B; answers its last run.
  THtLineBlock* PaintText(THtLineBlock* B);

 private:
  bool JoinsGroup(THtLineBlock* First, THtLineBlock* Next, TTextElement* E) const;
  bool PlaceEllipsis(THtLineBlock* First, THtLineBlock* Last, TTextElement* E, String& Text, const TRectF& R);
  void PaintGroup(THtLineBlock* First, THtLineBlock* Last, TTextElement* E, const String& Text, const TRectF& R,
                  bool Ellipsis);
};

namespace {

// Every text run of First .. Last was resolved to Dir, left to right or right to left.
bool ResolvedAs(const THtLineBlock* First, const THtLineBlock* Last, THtTextRunBidi Dir) {
  if (Dir != bdLTR && Dir != bdRTL) return false;
  for (const THtLineBlock* n = First; n; n = n->NextBlock()) {
    if (n->Flags.Contains(trfText) && n->Bidi != Dir) return false;
    if (n == Last) break;
  }
  return true;
}

}  // namespace

bool TInnerPainter::Hidden(TElement* E) const {
  for (TElement* e = E; e; e = e->GetParent()) {
    if (e == Owner) {
      if (OwnerHidden < 0) OwnerHidden = IsInheritedHidden(Owner) ? 1 : 0;
      return OwnerHidden == 1;
    }
    TBaseElementStyle* s = e->BaseStyle();
    if (s && s->PropertySet.Contains(cspVisibility)) return s->Visibility == cvHidden;
  }
  return false;
}

bool TInnerPainter::JoinsGroup(THtLineBlock* First, THtLineBlock* Next, TTextElement* E) const {
  const bool text = Next->Flags.Contains(trfText);
  if (!text && !Next->IsInlineMarker()) return false;
  if (Next->Bidi != First->Bidi && (Next->Bidi == bdRTL || First->Bidi == bdRTL)) return false;
  if (Next->Line != First->Line || Next->NestLvl != First->NestLvl || Next->VAlign != First->VAlign) return false;
  if (Next->Flags.Contains(trfTab) || First->Flags.Contains(trfTab)) return false;
  if (D->Paged && Next == F->LastBlocktoPrint) return false;
  if (Next->E != E) {
    if (!Next->E || Hidden(Next->E) || HasTextShadow(Next->E) != HasTextShadow(E) ||
        ZOf(Next->E) != ZOf(E))
      return false;
  }
  if (text) {
    TTextElement* t = TextElementOf(Next, E);
    // Word spacing widens the space runs as justifying does, and drawing cannot know it.
    const bool widened = Justify || E->TextStyle->WordSpacing != 0 || (t && t->TextStyle->WordSpacing != 0);
    if (widened && (Next->Flags.Contains(trfBlank) || Next->Flags.Contains(trfSpace))) return false;
    // Deliberately a justified space paints alone: drawn before its word it would take
    // its own width, not the widened one, and leave the word short of its place, with a
    // gap where the word meets a run of another element ("en frentar").
    if (widened && First->Bidi != bdRTL && (First->Flags.Contains(trfBlank) || First->Flags.Contains(trfSpace)))
      return false;
    if (!t || !SameFont(t->Font, E->Font)) return false;
    return !Next->Flags.Contains(trfHidden);
  }
  // Inline marks join only text objects, and only when they take no room.
  return TextObjects && Next->LogicalWidth == 0;
}

THtLineBlock* TInnerPainter::PaintText(THtLineBlock* B) {
  TTextElement* e = HtAsTextElement(B->E);
  if (!e) {
    PaintBoxRun(B);
    return B;
  }
  if (Hidden(e)) {
    e->SetFlag(efDrawn, true);
    return B;
  }
  e->ApplyFont(RunOpacity(Owner, e), true);
  TrackLine(B->Line);
  // Joining.
  String& text = GroupText;
  text.clear();
  AppendDisplayText(text, B, e);
  THtLineBlock* last = B;
  THtLineBlock* lastText = B;
  for (THtLineBlock* n = B->NextBlock(); n && JoinsGroup(B, n, e); n = n->NextBlock()) {
    last = n;
    if (n->Flags.Contains(trfText)) {
      if (n->LogicalWidth != 0 || n->Count > 0) AppendDisplayText(text, n, e);
      lastText = n;
    } else if (n->Flags.Contains(trfInlineStart) && n->E) {
      n->E->DrawRun(F, n, Child);
    } else if (n->Flags.Contains(trfInlineEnd) && n->E) {
      n->E->DrawSplitInlineEdges(F, n, Child);
    }
  }
  // Line feeds too: a collapsed space run keeps the one it was read from.
  HtReplaceUnits(
      text.data(), text.size(), u' ', [](uint64_t W) { return detail::HasUnitBelow(W, u'\r' + 1); },
      [](char16_t C) { return C == u'\r' || C == u'\n' || C == u'\t'; });
  TRectF r = LineBlockRect(B);
  for (THtLineBlock* n = B; n; n = n->NextBlock()) {
    if (n->Flags.Contains(trfText) && !n->Flags.Contains(trfHidden)) r = Union(r, LineBlockRect(n));
    if (n == last) break;
  }
  if (lastText->Flags.Contains(trfHyphen)) {
    text += u'-';
    if (B->Bidi != bdRTL) r.Right += C->ClassType()->MeasureString(u"-", e->Font, e->TextStyle, 1, 1, -1);
  }
  if (EllipsisPlaced) return last;  // the rest of the line is cut off
  const bool ellipsis = PlaceEllipsis(B, lastText, e, text, r);
  if (text.empty()) return last;
  LineHasContent = true;
  // Right-to-left lines: misplaced neutral runs paint where they stand, trailing white
  // space again at its own place.
  THtLineBlock* lineStart = B->Line >= 0 && B->Line < F->LineCount() ? F->Lines[size_t(B->Line)].FirstBox : nullptr;
  const float space = e->Font ? e->Font->SpaceWidth : 0;
  if (lineStart && lineStart->Bidi == bdRTL && last != B && HtRtlMisplaced(lineStart, lastText, r.Left, space, text)) {
    for (THtLineBlock* n = B; n; n = n->NextBlock()) {
      if (n->Flags.Contains(trfText) && !n->Flags.Contains(trfHidden))
        PaintGroup(n, n, e, n->DisplayText(), LineBlockRect(n), false);
      if (n == last) break;
    }
    return last;
  }
  PaintGroup(B, last, e, text, r, ellipsis);
  THtLineBlock* trail = nullptr;
  if (B->Bidi == bdRTL && HtTrailingSpaceRuns(lineStart, lastText, e, text, trail))
    for (THtLineBlock* n = trail; n; n = n->NextBlock()) {
      if (n->Flags.Contains(trfText)) PaintGroup(n, n, e, n->DisplayText(), LineBlockRect(n), false);
      if (n == lastText) break;
    }
  return last;
}

// Cuts Text before an ellipsis where the line's box ends; false when none was placed.
// Text empty: nothing of the group is painted.
bool TInnerPainter::PlaceEllipsis(THtLineBlock* First, THtLineBlock* Last, TTextElement* E, String& Text,
                                  const TRectF& R) {
  const int32_t line = First->Line;
  const THtLineInfo* info = line >= 0 && line < F->LineCount() ? &F->Lines[size_t(line)] : nullptr;
  const bool clamp = info && info->ClampMark;
  const bool overflow = S->TextOverflow() == toEllipsis;
  if (!clamp && !overflow) return false;
  THtCanvasClass m = C->ClassType();
  const THtTextStyle& style = E->TextStyle;
  size_t trimmed = Text.size();
  while (trimmed > 0 && Text[trimmed - 1] <= u' ') --trimmed;
  const float textEnd = R.Left + m->MeasureString(Text, E->Font, style, 1, 1, int32_t(trimmed));
  float edge = Owner->InnerWidth;
  if (clamp) {
    edge -= float(info->RightOffset);
    if (info->Align == thEnd || info->Align == thRight || info->Align == thCenter || info->Align == thXCenter)
      edge += float(info->LeftOffset);
  }
  const float ellW = m->MeasureString(kEllipsis, E->Font, style, 1, 1, -1);
  const auto cut = [&] {
    int32_t n = HtTextFitCount(Text, edge - ellW - R.Left, m, E->Font, style);
    if (n == 0 && !LineHasContent) n = HtFirstClusterLength(Text);
    Text = Text.substr(0, size_t(n)) + kEllipsis;
    EllipsisPlaced = true;
    return true;
  };
  if (clamp && !TextObjects) {
    if (textEnd + ellW > edge + 0.01f) {
      if (R.Left > edge) {
        Text.clear();
        return false;
      }
      return cut();
    }
    if (!HtLineHasVisibleText(Last->NextBlock(), line)) {
      while (!Text.empty() && Text.back() < 33) Text.pop_back();
      Text += kEllipsis;
      EllipsisPlaced = true;
      return true;
    }
    return false;
  }
  if (!overflow || (S->OverflowX() == eoVisible && S->OverflowY() == eoVisible) || S->Display() == dsFlex ||
      S->Display() == dsInlineFlex || Owner->LineClampLines() > 0 || edge < ellW - 0.01f || textEnd <= edge - ellW + 0.01f)
    return false;
  if (textEnd > edge + 0.5f) {
    if (IsBlank(Text) && IsSpaceOrBreak(First)) return false;
    return cut();
  }
  return HtTextRunBeyond(Last->NextBlock(), line, edge) ? cut() : false;
}

void TInnerPainter::PaintGroup(THtLineBlock* First, THtLineBlock* Last, TTextElement* E, const String& Text,
                               const TRectF& R, bool Ellipsis) {
  const TRectF at = Shifted(R, Origin.X, Origin.Y);
  const THtFontStyles look = E->BaseStyle() ? E->BaseStyle()->TextStyle() : THtFontStyles();
  if (!C->DocumentRectInView(at)) return;
  if (IsBlank(Text) && !look.Contains(hfsUnderline) && !look.Contains(hfsStrikeOut)) return;
  // The element's shared record, held for the call: no copy of its values.
  const THtSharedTextStyle held = E->TextStyle;
  // The group is drawn in the direction its runs were resolved to on the line: drawn in
  // the element's, a group cut at an inline box's edge would be ordered again on its own
  // ("/C/BGD" after a span would put its leading slash on the wrong side).
  // A line left unresolved keeps neutral runs: the element's direction orders them.
  std::optional<THtTextStyle> turned;
  if (const bool rtl = First->Bidi == bdRTL; ResolvedAs(First, Last, First->Bidi) && held->RTL != rtl) {
    turned = *held;
    turned->RTL = rtl;
  }
  const THtTextStyle& style = turned ? *turned : *held;
  // Made only for a text with a shadow, rare.
  std::optional<TElementShadow> shadow;
  const bool hasShadow = HasTextShadow(E);
  if (hasShadow) shadow = E->BaseStyle()->TextShadow();
  std::unique_ptr<THtTextObject> object;
  if (TextObjects) {
    object.reset(C->CreateTextObject(Text, E->Font, style, at, 1, -1));
    if (object) {
      object->Ellipsis = Ellipsis;
      if (hasShadow) {
        object->Shadow = true;
        object->ShadowX = shadow->OffsetX.PxF();
        object->ShadowY = shadow->OffsetY.PxF();
        object->ShadowColor = shadow->Color;
      }
    }
  }
  TTextPaintSeams& seams = TextPaintSeams();
  TRectF selection;
  bool selected = false;
  int32_t pos = 1;  // where the run's characters start in Text; only a text object needs it
  for (THtLineBlock* n = First; n; n = n->NextBlock()) {
    TTextElement* t = n->Flags.Contains(trfText) ? TextElementOf(n, E) : nullptr;
    if (t && object && t != E) {
      // The runs of other elements in the group keep their own look.
      const int32_t len = DisplayLength(n);
      const THtFontStyles runLook = t->BaseStyle() ? t->BaseStyle()->TextStyle() : THtFontStyles();
      if (runLook != look) object->SetStyle(runLook, pos, len, t->TextStyle->DecorationColor, t->TextStyle->DecorationStyle);
      if (t->TextStyle->Color != style.Color && !D->DefaultColorOnly) object->SetColor(t->TextStyle->Color, pos, len);
    }
    if (object && n->Flags.Contains(trfText)) pos += DisplayLength(n);
    if (t) {
      if (!D->HighlightText().empty() && seams.DrawSearchHighlight) seams.DrawSearchHighlight(t, n, Origin);
      // SelStart .. SelEnd: the selected characters, both ends included.
      const int32_t lastChar = n->Start + n->Count - 1;
      if (t->HasTextFlag(tfInSelection) && t->SelStart() <= lastChar && t->SelEnd() >= n->Start && !D->HideSelection) {
        if (D->BlendedSelection) {
          // The selected span of the run, measured with the canvas.
          THtCanvasClass m = C->ClassType();
          const String run = n->DisplayText();
          const int32_t a = std::max(0, t->SelStart() - n->Start), b = std::min(n->Count, t->SelEnd() - n->Start + 1);
          const float x1 = m->MeasureString(run, t->Font, t->TextStyle, 1, 1, a);
          const float x2 = m->MeasureString(run, t->Font, t->TextStyle, 1, 1, b);
          const TRectF r = Shifted(LineBlockRect(n), Origin.X, Origin.Y);
          const TRectF span{r.Left + x1, r.Top, r.Left + x2, r.Bottom};
          selection = selected ? Union(selection, span) : span;
          selected = true;
        } else if (seams.DrawHighlight) {
          seams.DrawHighlight(t, n, Origin);
        }
      }
      if (D->SpellChecking && seams.DrawSpellMark) seams.DrawSpellMark(t, n, Origin);
    }
    if (n == Last) break;
  }
  // The canvas's kind is asked only for a shadow: every run of every page comes by here.
  const bool shadowOnly = hasShadow && dynamic_cast<THtMetaCanvas*>(C) != nullptr &&
                          (shadow->OffsetX.PxF() != 0 || shadow->OffsetY.PxF() != 0);
  if (object) {
    C->DrawTextObject(object.get(), at, E->Font);
  } else if (shadowOnly) {
    C->DrawTextShadow(Text, at, style, E->Font, shadow->OffsetX.PxF(), shadow->OffsetY.PxF(), shadow->Blur.PxF(),
                      shadow->Color);
    return;
  } else if (Ellipsis && style.Opacity != S->CalculatedOpacity) {
    // The ellipsis belongs to the block: its opacity and colour, not the run's.
    const String body = Text.substr(0, Text.size() - 1);
    const float w = C->ClassType()->MeasureString(body, E->Font, style, 1, 1, -1);
    C->DrawString(body, at, E->Font, style, 1, -1);
    THtTextStyle own = style;
    own.Opacity = S->CalculatedOpacity;
    if (!D->DefaultColorOnly) own.Color = Owner->PenColor(S->TextColor());
    C->DrawString(kEllipsis, {at.Left + w, at.Top, at.Right + w, at.Bottom}, E->Font, own, 1, -1);
  } else {
    C->DrawString(Text, at, E->Font, style, 1, -1);
  }
  if (selected) D->AddSelectionRect(selection);
  if (hasShadow && !TextObjects)
    C->DrawTextShadow(Text, at, style, E->Font, shadow->OffsetX.PxF(), shadow->OffsetY.PxF(), shadow->Blur.PxF(),
                      shadow->Color);
}

void TInnerPainter::EllipsisCheck(THtLineBlock* B) {
  if (S->TextOverflow() != toEllipsis || B->LogicalWidth <= 0) return;
  const THtTextRunFlags& f = B->Flags;
  if (f.Contains(trfText) || f.Contains(trfHidden) || f.Contains(trfBlock) || f.Contains(trfOutofFlow) ||
      B->IsInlineMarker() || f.Contains(trfLineBreak))
    return;
  TrackLine(B->Line);
  LineHasContent = true;
}

void TInnerPainter::PaintBoxRun(THtLineBlock* B) {
  EllipsisCheck(B);
  if (B->E) B->E->DrawRun(F, B, Child);
}

void TInnerPainter::PaintContinuedInlines(THtLineBlock* First) {
  if (!First || !First->E) return;
  // The inline boxes round the page's first block, outermost first: their start marks,
  // which paint their backgrounds and borders, lie on earlier pages.
  std::vector<TElement*> open;
  for (TElement* e = First->E; e && e != Owner; e = e->GetParent()) {
    TBaseElementStyle* s = e->BaseStyle();
    if (!s || s->Display() != dsInline || e->IsText() || e->LineBlocks.Count() < 2) continue;
    if (e->FirstRun() == First || !e->FirstRun()->IsInlineMarker()) continue;
    if (e->HasFlag(efHasBackground) || e->HasFlag(efHasBorder)) open.push_back(e);
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) PaintBoxRun((*it)->FirstRun());
}

void TInnerPainter::WalkScreen() {
  for (THtLineBlock* b = F->FirstBlock; b; b = b->NextBlock()) {
    if (b->Flags.Contains(trfHidden)) continue;
    if (b->Flags.Contains(trfInlineEnd)) {
      if (b->E && b->E->HasFlag(efVisible)) b->E->DrawSplitInlineEdges(F, b, Child);
      continue;
    }
    if (b->Flags.Contains(trfText)) {
      if (RunLayer(b) != Layer) continue;
      // Deliberately also text with a shadow: the run painter paints the shadow itself.
      if (RunPainting) {
        THtLineBlock* next = b->NextBlock();
        if (b->Flags.Contains(trfSpace) && next && next->Line != b->Line) continue;
        b = PaintText(b);
        continue;
      }
      if (b->E) b->E->DrawRun(F, b, Child);
      continue;
    }
    EllipsisCheck(b);
    if (b->E && b->E->HasFlag(efVisible)) b->E->DrawRun(F, b, Child);
  }
}

// Deliberately: before the boxes are built (no layout pass ran) an element paints its
// children in tree order, as block boxes.
void PaintChildrenInOrder(TElement* E, const THtDrawInfo& DI) {
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = TElement::From(E->ChildNodes(i)); c && c->BaseStyle()) c->Draw(E->SelfFlow.get(), DI);
}

}  // namespace

TTextPaintSeams& TextPaintSeams() {
  static TTextPaintSeams seams;
  return seams;
}

void TElement::DrawInnerElements(TFlow*, const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!s || !c) return;
  TFlow* f = SelfFlow.get();
  if (!f || !f->FirstBlock) {
    PaintChildrenInOrder(this, DI);
    return;
  }
  if (d->Paged) RestoreShiftedRuns(this, DI);
  const TDisplayStyle display = s->Display();
  if (display == dsListItem && DI.ZIndex == s->ZIndex && FirstBlockPrinted(this) && !FContentsOnly)
    DrawListMarker(this, DI);
  if (!HasFlag(efHasOutOfFlowElements) && display != dsTableRow && display != dsTableRowGroup &&
      !c->DocumentRectInView(Shifted(f->ContentRect, DI.CX + OuterRect.Left, DI.CY + OuterRect.Top))) {
    if (!d->Paged) return;
    if (HasFlag(efCompletelyDrawn) || (f->CullSkippedPage != 0 && !d->MarkIsThisPage(f->CullSkippedPage))) {
      // Out of view on two pages in a row: taken as printed.
      f->FirstNonPrintedBlock = f->LastBlocktoPrint;
      f->CullSkippedPage = 0;
    } else {
      f->CullSkippedPage = d->Page >= 0 ? d->PageMark() : 0;
    }
    return;
  }
  f->CullSkippedPage = 0;
  if (!HasFlag(efSpellChecked) && TextPaintSeams().ProcessSpellcheck) TextPaintSeams().ProcessSpellcheck(this);
  TInnerPainter p(this, f, DI);
  const std::vector<int32_t>& zLayers = ElementRareData().FZLayers;
  std::vector<int32_t> layers = HasFlag(efStackingContext) && !zLayers.empty() ? zLayers : std::vector{DI.ZIndex};
  if (!d->Paged) {
    for (int32_t z : layers) {
      p.ResetLayer(z);
      p.WalkScreen();
    }
    return;
  }
  const bool link = (s->CurrentPC & CSSPseudoBit(pcLink)) && !FContentsOnly;
  bool blocked = false;
  for (int32_t z : layers) {
    if (f->FirstBlocktoPrint == f->LastBlocktoPrint) return;
    p.ResetLayer(z);
    if (link) DrawLinkAreas(this);
    const TPagePrintRangeScope range(f->FirstBlocktoPrint, f->LastBlocktoPrint);
    p.PaintContinuedInlines(f->FirstBlocktoPrint);
    for (THtLineBlock* b = f->FirstBlocktoPrint; b && b != f->LastBlocktoPrint; b = b->NextBlock()) {
      TElement* e = b->E;
      TBaseElementStyle* es = e ? e->BaseStyle() : nullptr;
      const bool text = b->Flags.Contains(trfText);
      THtLineBlock* last = b;
      if (!(text && p.RunLayer(b) != z)) {
        if (b->Flags.Contains(trfOutofFlow) && es && es->Float() == fFootNote) d->NotePrintedFootNote(e);
        if (!b->Flags.Contains(trfHidden) && e && (text || !es || es->Position() != epRunning)) {
          if (text && p.RunPainting) last = p.PaintText(b);
          else p.PaintBoxRun(b);
        }
      }
      // The print position follows the runs whose elements are completely drawn.
      for (THtLineBlock* r = b;; r = r->NextBlock()) {
        TElement* re = r->E;
        if (!blocked && re) {
          if (!re->HasFlag(efCompletelyDrawn)) {
            TBaseElementStyle* rs = re->BaseStyle();
            if (re->SelfFlow && rs && rs->Position() != epAbsolute && rs->Position() != epRunning &&
                rs->CalculatedOpacity != 0)
              blocked = true;
          } else if (!r->Flags.Contains(trfInlineEnd)) {
            f->FirstNonPrintedBlock = r->NextBlock();
          }
        }
        if (r == last) break;
      }
      b = last;
    }
  }
  if (link) c->EndLink();
  if (!blocked) f->FirstNonPrintedBlock = f->LastBlocktoPrint;
}

void TElement::DrawTable(TFlow* Flow, const THtDrawInfo& DI) { DrawBlock(Flow, DI); }

void TElement::DrawShadow(const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!s || !c || !s->PropertySet.Contains(cspBoxShadow)) return;
  TElementShadow sh = s->BoxShadow();
  if (sh.IsEmpty()) return;
  TRectF r = Shifted(BorderRect(), DI.CX, DI.CY);
  if (this == d->BodyElement && this != d) r = d->BorderRect();
  if (this == d && !d->DoubleBuffered) {
    const TRect vp = c->Scene.ViewPort;
    r = {0, 0, float(HtRoundHalfEven(vp.Right - vp.Left)), float(HtRoundHalfEven(vp.Bottom - vp.Top))};
  }
  const auto tooSmall = [&] { return r.Right - r.Left < 2 || r.Bottom - r.Top < 2; };
  if (tooSmall()) return;
  if (d->Paged && !IsOutOfFlow() && s->Position() != epAbsolute && s->Position() != epFixed &&
      s->Position() != epRunning && !InFixedLayer()) {
    // A box continued from an earlier page starts at the page's top margin; one that
    // starts lower on the page keeps its own top.
    r.Top = std::max(r.Top, float(HtRoundHalfEven(d->TopDelta())));
    if (tooSmall()) return;
  }
  float rx = 0, ry = 0;
  s->MaxBorderRadiusXY(rx, ry);
  const float maxRadius = std::min({float(HtRoundHalfEven(std::max(rx, ry))), (r.Bottom - r.Top) / 2,
                                    (r.Right - r.Left) / 2});
  const float opacity = s->CalculatedOpacity;
  const uint32_t color = sh.NoColor ? s->TextColor() : sh.Color;
  THtShadowProps p;
  MakeShadowProps(p, r, maxRadius, s->BorderOneRadius(rx, ry, 1000), sh.OffsetX.PxF(), sh.OffsetY.PxF(),
                  sh.Blur.PxF(), PenColor(color),
                  uint8_t(std::clamp(HtRoundHalfEven(sh.Opacity * opacity * 255), 0.0, 255.0)), sh.Inset);
  p.Spread = sh.Spread.PxF();
  const uint32_t bg = s->BackgroundColor();
  p.HasBackground = HasFlag(efHasBackground) && s->BackgroundPresent() && (bg >> 24) == 0xFF && opacity == 1;
  p.BackgroundColor = HtApplyOpacity(bg, opacity);
  if (p.OneBorderRadius) {
    c->DrawShadow(nullptr, p);
    return;
  }
  std::unique_ptr<THtPath> path(BorderBoxPath(r));
  c->DrawShadow(path.get(), p);
}

void DrawFilterBlur(TElement* E, const THtDrawInfo& DI) {
  TBaseElementStyle* s = E->BaseStyle();
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  const PCSSValue v = s ? s->Filter() : nullptr;
  if (!c || !v || v->Tokens.size() < 3 || v->Tokens[0].CType != ctFunction || !CSSKeywordIs(v->Tokens[0].Name, u"blur"))
    return;
  TCSSTokenSequence ts;
  ts.Init(&v->Tokens);
  // The radius: the function's first length.
  for (ts.Next(); ts.T && ts.T->CType != ctNumber && ts.T->CType != ctDimension && ts.T->CType != ctClosePar;)
    ts.Next();
  TMeasure m;
  if (ts.T && ts.T->CType != ctClosePar) m.Decode(ts);
  m.Style = s;
  const TRectF r = Shifted(E->BorderRect(), DI.CX, DI.CY);
  std::unique_ptr<THtPath> clip(E->OverflowClipPath(r));
  c->BlurRect(r, clip.get(), m.PxF());
}

void TElement::ResetJointMatrix() {
  ClearMJoint();
  if (TElement* b = TElement::From(Before())) b->ResetJointMatrix();
  if (TElement* a = TElement::From(After())) a->ResetJointMatrix();
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = TElement::From(ChildNodes(i))) c->ResetJointMatrix();
}

}  // namespace vyk
