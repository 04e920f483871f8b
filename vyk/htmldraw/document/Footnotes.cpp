// THtDocument: footnotes and running bands of the page being made. Footnotes leave the
// text flow and stack at the bottom of the page, growing the bottom margin; a note that
// does not fit is cut after its last whole line and continues on the next page. Running
// elements are laid out and drawn as header and footer bands on every page.
#include <algorithm>
#include <climits>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/PagingUtils.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

constexpr int32_t kTop = 0, kBottom = 2, kLeft = 3;
// The page bottom while a band is laid out: out of reach of any band.
constexpr float kBandPageBottom = 1e7f;

int32_t RoundPx(float V) { return int32_t(std::nearbyint(V)); }

bool Listed(const std::vector<TElement*>& L, const TElement* E) { return std::find(L.begin(), L.end(), E) != L.end(); }

THtDrawInfo LayerOf(TElement* E) {
  THtDrawInfo di;
  if (const TBaseElementStyle* s = E->BaseStyle()) di.ZIndex = s->ZIndex;
  return di;
}

// The separator's rule: half a point.
constexpr float kSeparatorWidth = 96.0f / 72.0f / 2;
// A separator's height past this many pixels is taken as this.
constexpr int32_t kMaxSeparatorHeight = 200;

// The separator a note asks to stand above the page's notes when it is their first:
// "data-note-separator" = its height and its rule's length in pixels (0 length: the
// text area's width).
void ReadSeparator(TElement* E, int32_t& Height, float& Length) {
  Height = 0;
  Length = 0;
  const String text = E->GetAttribute(u"data-note-separator");
  if (text.empty()) return;
  const size_t blank = text.find(u' ');
  int32_t h = 0;
  if (!HtTryStrToInt(text.substr(0, blank), h) || h <= 0) return;
  Height = std::min(h, kMaxSeparatorHeight);
  int32_t l = 0;
  if (blank != String::npos && HtTryStrToInt(HtTrim(std::u16string_view(text).substr(blank + 1)), l) && l > 0)
    Length = float(l);
}

void MoveTo(TElement* E, float Left, float Top) {
  const float w = E->OuterRect.Right - E->OuterRect.Left, h = E->OuterRect.Bottom - E->OuterRect.Top;
  E->OuterRect = {Left, Top, Left + w, Top + h};
}

}  // namespace

float THtDocument::PageBottom() const {
  if (FPageBottom != 0) return FPageBottom;
  auto* self = const_cast<THtDocument*>(this);
  const float innerBottom = self->InnerRect().Bottom;
  if (!Paged) return innerBottom - FDocOffsetY;
  float b = PageHeightPixels - FDocOffsetY - float(PageMargins[kBottom]) - float(PageMargins[kTop]) -
            (OuterRect.Bottom - innerBottom);
  if (const TBaseElementStyle* s = BaseStyle();
      s && (s->GeneralProps & CSSGeneralBit(cgMargin)) != 0 && !HasFlag(efTableCell) && MarginBottom > 0)
    b += MarginBottom;
  return b + FPageBottomShift;
}

TWholeBandLayout::TWholeBandLayout(THtDocument* D, TElement* ABand) : FDoc(D), FSaved(D ? D->FPageBottom : 0) {
  if (!D) return;
  D->FPageBottom = kBandPageBottom;
  if (ABand) MarkBandWhole(ABand);
  TElement* c = ABand ? TElement::From(ABand->Container) : nullptr;
  if (!c || c == ABand) return;
  FContainer = c;
  FSavedRight = c->OuterRect.Right;
  c->OuterRect.Right = c->OuterRect.Left + D->PageWidthPixels;
  c->CalcRects();
}

void MarkBandWhole(TElement* ABand) {
  // Cleared first: setting the mark down a subtree stops at a node that has it.
  ABand->SetFlag(efCompletelyDrawn, false);
  ABand->SetFlag(efCompletelyDrawn, true, false, true, nullptr);
}

TWholeBandLayout::~TWholeBandLayout() {
  if (!FDoc) return;
  FDoc->FPageBottom = FSaved;
  if (FContainer) {
    FContainer->OuterRect.Right = FSavedRight;
    FContainer->CalcRects();
  }
}

void THtDocument::RelayoutFromOrigin(TElement* E) {
  // Laid out whole, out of reach of the page bottom, as a band is: a note is cut by its
  // own lines (FootNoteWindow), and a table in it otherwise placed none of its rows.
  const TWholeBandLayout whole(this, nullptr);
  E->SetFlag(efCompletelyDrawn, false);
  MoveTo(E, 0, 0);
  E->CalcBlockBoxes(nullptr);
  E->BeforeCalcLayout();
  E->CalcLayout();
}

THtFootNoteWindow THtDocument::FootNoteWindow(TElement* E, THtLineBlock* AStart, int32_t ARoom, bool AForce) {
  THtFootNoteWindow w;
  w.Start = AStart;
  // A table in the note was laid out against the page bottom by the body's pass, too
  // short (a note that fitted was cut): the whole note is measured laid out whole.
  const bool whole = !AStart && E->HasNestedTable();
  if (whole) RelayoutFromOrigin(E);
  w.Height = RoundPx(E->CalcHeight());
  if (!AStart && w.Height <= ARoom) return w;
  if (ARoom <= 0 && !AForce) {
    w.Height = 0;
    w.Empty = w.Rest = true;
    return w;
  }
  if (!AStart && !whole) {
    RelayoutFromOrigin(E);
    w.Height = RoundPx(E->CalcHeight());
    if (w.Height <= ARoom) return w;
  }
  TFlow* f = E->SelfFlow.get();
  if (!f || !f->FirstBlock || f->LineCount() == 0) {
    w.Height = std::max(0, std::min(w.Height, ARoom));
    return w;
  }
  const float h = E->CalcHeight(), d = E->TopDelta();
  const int32_t last = f->LineCount() - 1;
  const auto lineY = [f](int32_t I) { return f->Lines[size_t(I)].Y; };
  const int32_t first = AStart ? std::clamp(AStart->Line, 0, last) : 0;
  const float topY = AStart ? d + lineY(first) : 0;
  int32_t fit = first - 1;
  while (fit < last) {
    const float bottom = fit + 2 <= last ? d + lineY(fit + 2) : h;
    if (RoundPx(bottom - topY) > ARoom) break;
    ++fit;
  }
  if (fit < first) {
    if (!AForce) {
      w.Height = 0;
      w.Empty = w.Rest = true;
      return w;
    }
    fit = first;
  }
  w.Top = topY;
  if (fit >= last) {
    w.Height = RoundPx(h - topY);
    return w;
  }
  THtLineBlock* stop = AStart ? AStart : f->FirstBlock;
  while (stop && (stop->Flags.Contains(trfHidden) || stop->Line <= fit)) stop = stop->NextBlock();
  if (!stop) {
    w.Height = RoundPx(h - topY);
    return w;
  }
  w.Stop = stop;
  w.Rest = true;
  w.Height = RoundPx(d + lineY(fit + 1) - topY);
  return w;
}

void THtDocument::AddFootNote(TElement* E) {
  if (Listed(FPageFootNotes, E)) return;
  THtFootNoteWindow w = FootNoteWindow(E, nullptr, FFootNoteLimit - FFootNoteUsed, false);
  // The page's first note brings the separator above the notes.
  if (FPageFootNotes.empty() && !w.Empty) ReadSeparator(E, w.Separator, w.SeparatorLength);
  const int32_t g = w.Height + w.Separator;
  FPageFootNotes.push_back(E);
  FFootNoteWindows.resize(FPageFootNotes.size());
  FFootNoteWindows.back() = w;
  FFootNoteUsed += g;
  const int32_t c = std::min(g, FFootNoteReserve);
  FFootNoteReserve -= c;
  PageMargins[kBottom] += g - c;
}

int32_t THtDocument::FootNoteGrowth(TElement* E, bool AMeasure) {
  if (Listed(FPageFootNotes, E)) return 0;
  if (AMeasure) E->CalcLayout();
  int32_t separator = 0;
  float length = 0;
  if (FPageFootNotes.empty()) ReadSeparator(E, separator, length);
  return FootNoteWindow(E, nullptr, FFootNoteLimit - FFootNoteUsed - separator, false).Height + separator;
}

void THtDocument::PlaceCarriedFootNotes() {
  if (FFootNoteCarry.empty()) return;
  const std::vector<THtFootNoteCarry> carry = std::move(FFootNoteCarry);
  FFootNoteCarry.clear();
  for (const THtFootNoteCarry& c : carry) {
    TElement* e = c.E;
    if (Listed(FPageFootNotes, e)) continue;
    RelayoutFromOrigin(e);
    e->PositionOutOfFlow();
    Changed = false;
    NeedRecalc = false;
    if (c.Start) {
      // A start block that is no longer the note's drops the note.
      THtLineBlock* b = e->SelfFlow ? e->SelfFlow->FirstBlock : nullptr;
      while (b && b != c.Start) b = b->NextBlock();
      if (!b) continue;
    }
    THtFootNoteWindow w = FootNoteWindow(e, c.Start, FFootNoteLimit - FFootNoteUsed, FFootNoteUsed == 0);
    // The rest of a note carried over stands below a separator across the text area.
    if (FPageFootNotes.empty() && !w.Empty) {
      ReadSeparator(e, w.Separator, w.SeparatorLength);
      if (c.Start) w.SeparatorLength = 0;
    }
    FPageFootNotes.push_back(e);
    FFootNoteWindows.resize(FPageFootNotes.size());
    FFootNoteWindows.back() = w;
    NotePrintedFootNote(e);
    FFootNoteUsed += w.Height + w.Separator;
    PageMargins[kBottom] += w.Height + w.Separator;
  }
}

void THtDocument::CarryFootNote(TElement* E, THtLineBlock* AStart) { FFootNoteCarry.push_back({E, AStart}); }

namespace {

// The call's new text on its line, which is already laid out: what follows it on the line
// moves by the width the text gained or lost.
void RefreshCall(TElement* Call) {
  std::vector<std::pair<THtLineBlock*, float>> was;
  for (int32_t i = 0; i < Call->Count(); ++i)
    if (TElement* c = TElement::From(Call->ChildNodes(i)))
      for (int32_t k = 0; k < c->LineBlocks.Count(); ++k) was.emplace_back(c->LineBlocks.GetBlock(k), 0.0f);
  for (auto& [block, width] : was) width = block->XSize();
  if (!Call->RefreshGeneratedContent()) return;
  for (const auto& [block, width] : was) {
    const float delta = block->XSize() - width;
    if (delta == 0) continue;
    for (THtLineBlock* b = block->NextBlock(); b && b->Line == block->Line; b = b->NextBlock()) b->SetX(b->X() + delta);
  }
}

}  // namespace

void THtDocument::NumberPageFootNotes() {
  // Before the page is drawn its printed list holds only the notes carried over from the
  // page before, which keep the number their call was drawn with.
  int32_t n = 0;
  for (TElement* e : FPageFootNotes) {
    if (Listed(PrintedFootNotes, e) || !e->HasAttribute(u"data-page-marks")) continue;
    int32_t style = -1;
    if (!HtStrToEnum(u"lst", e->GetAttribute(u"data-page-marks"), TListStyleTypeNames, style) || style < 0)
      style = lstDecimal;
    int32_t start = 1;
    if (!HtTryStrToInt(e->GetAttribute(u"data-page-start"), start)) start = 1;
    const String mark = TStyledHTMLNode::CounterText(TListStyleType(style), int32_t(std::clamp<int64_t>(
                                                                                int64_t(start) + n++, INT32_MIN, INT32_MAX)));
    if (e->GetAttribute(u"data-mark") != mark) {
      e->SetAttr(u"data-mark", mark);
      if (TElement* call = TElement::From(e->After())) RefreshCall(call);
    }
    // The note's own marks; its text is laid out again below.
    for (THtNode* d = e->NextNode(); d && d->HasAsParent(e); d = d->NextNode()) {
      if (!d->HasAttribute(u"data-note-mark")) continue;
      TElement* span = TElement::From(d);
      TTextElement* text = span && span->Count() > 0 ? HtAsTextElement(span->ChildNodes(0)) : nullptr;
      if (!text) continue;
      text->SetContent(mark);
      text->PrepareTextContent();
    }
  }
}

void THtDocument::LayoutPageFootNotes() {
  if (FPageFootNotes.empty()) return;
  NumberPageFootNotes();
  for (TElement* e : FPageFootNotes) {
    RelayoutFromOrigin(e);
    e->PositionOutOfFlow();
    Changed = false;
    NeedRecalc = false;
  }
  FFootNoteAreaHeight = float(FFootNoteUsed);
}

void THtDocument::PaintPageFootNotes() {
  if (FPageFootNotes.empty() || PrintedFootNotes.empty()) return;
  const int32_t room = PageMargins[kBottom];
  int32_t y = 0;
  for (size_t i = 0; i < FPageFootNotes.size(); ++i) {
    TElement* e = FPageFootNotes[i];
    if (!Listed(PrintedFootNotes, e)) continue;
    if (i >= FFootNoteWindows.size()) {
      MoveTo(e, 0, float(y));
      e->Draw(FRootFlow.get(), LayerOf(e));
      y += RoundPx(e->CalcHeight());
      continue;
    }
    THtFootNoteWindow w = FFootNoteWindows[i];
    if (w.Separator > 0 && y == 0) {
      // A thin black rule in the middle of the separator's room, from the text's start.
      const float top = PageHeightPixels - float(PageMargins[kBottom]) - float(PageMargins[kTop]);
      const float length = w.SeparatorLength > 0 ? w.SeparatorLength : float(ClientWidth);
      const float middle = top + float(w.Separator) / 2;
      if (Surface)
        Surface->FillRectangle(Surface->GetBrush(0xFF000000u), 0, middle - kSeparatorWidth / 2, length, kSeparatorWidth);
      y = w.Separator;
    }
    if (!w.Empty) {
      const int32_t c = w.Start || w.Rest ? w.Height : RoundPx(e->CalcHeight());
      if (room < c + y) w = FootNoteWindow(e, w.Start, room - y, y == 0);
    }
    if (w.Empty) {
      CarryFootNote(e, w.Start);
      continue;
    }
    const bool partial = w.Start || w.Rest;
    TFlow* f = e->SelfFlow.get();
    THtLineBlock* savedFirst = f ? f->FirstBlocktoPrint : nullptr;
    THtLineBlock* savedLast = f ? f->LastBlocktoPrint : nullptr;
    if (partial && f) {
      if (w.Start) f->FirstBlocktoPrint = w.Start;
      f->LastBlocktoPrint = w.Stop;
    }
    MoveTo(e, 0, float(y) - w.Top);
    const TBaseElementStyle* s = e->BaseStyle();
    const bool boxed = s && (s->GeneralProps & (CSSGeneralBit(cgBackground) | CSSGeneralBit(cgBorder))) != 0;
    if (partial && boxed && Surface) {
      const float t = PageHeightPixels - float(PageMargins[kBottom]) - float(PageMargins[kTop]) + float(y);
      Surface->SaveState();
      Surface->IntersectClip(TRectF{-float(PageMargins[kLeft]), t, PageWidthPixels - float(PageMargins[kLeft]),
                                    t + float(w.Height)});
      e->Draw(FRootFlow.get(), LayerOf(e));
      Surface->RestoreState();
    } else {
      e->Draw(FRootFlow.get(), LayerOf(e));
    }
    if (f) {
      f->FirstBlocktoPrint = savedFirst;
      f->LastBlocktoPrint = savedLast;
    }
    y += partial ? w.Height : RoundPx(e->CalcHeight());
    if (w.Rest) CarryFootNote(e, w.Stop);
  }
  FPageFootNotes.clear();
  PrintedFootNotes.clear();
  FFootNoteWindows.clear();
}

void THtDocument::PaintRunningBands() {
  if (FRunningElements.empty()) return;
  const bool inlineContent = PageHasInlineContent, blockContent = PageHasBlockContent;
  FStylingNow = true;
  if (TPageBreakElement* section = PageSection()) {
    if (TElement* h = section->Header()) PaintBand(h);
    if (TElement* f = section->Footer()) PaintBand(f);
  } else {
    for (TElement* band : ChosenRunningBands(this)) PaintBand(band);
  }
  FStylingNow = false;
  // Laying the bands out is no page content.
  PageHasInlineContent = inlineContent;
  PageHasBlockContent = blockContent;
}

void THtDocument::PaintBand(TElement* E) {
  const TWholeBandLayout whole(this, E);
  E->SetFlag(efStyleCalculated, false);
  E->CalcStyle(Styles.get());
  RelayoutFromOrigin(E);
  E->PositionOutOfFlow();
  Changed = false;
  NeedRecalc = false;
  E->Draw(FRootFlow.get(), LayerOf(E));
  E->SetFlag(efCompletelyDrawn, true);
}

}  // namespace vyk
