// THtDocument: wrap pins. Converted documents pull a table up beside paragraphs with a
// negative relative top ("data-vyk-wrap-pin"); on one long screen page that works, but
// cut into pages the table would lose its neighbours. One measuring layout before paging
// records the block lines each such table covers; during paged layout, when the first of
// those lines is placed, the table's area is reserved in its container's float map so that
// the following lines wrap beside it on whatever page they land.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PagingUtils.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// Indices into PageMargins, which runs top, right, bottom, left.
constexpr int32_t kRight = 1, kLeft = 3;
// A table must be pulled up by at least this many pixels to be pinned: -8 qualifies, -7 does not.
constexpr float kMinPull = -8;
constexpr int32_t kMaxGap = 200;

bool IsWrapPinTable(TElement* E) { return E && E->Tag() == u"table" && E->HasAttribute(u"data-vyk-wrap-pin"); }

bool OwnFloatNone(TBaseElementStyle* S) { return !S->FindProp(cspFloat, false) || S->Float() == fNone; }

bool OutOfFlowPosition(TBaseElementStyle* S) {
  const TElementPosition p = S->Position();
  return p == epAbsolute || p == epFixed || p == epRunning;
}

bool BlockOrListItem(TBaseElementStyle* S) { return S->Display() == dsBlock || S->Display() == dsListItem; }

// Gathers in document order, an outer table before those inside it, since the walk goes on into a
// pinned table as well.
void CollectWrapPinTables(TElement* E, std::vector<TElement*>& Out) {
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = TElement::From(E->ChildNodes(i)); c && !c->Tag().empty()) {
      if (IsWrapPinTable(c)) Out.push_back(c);
      CollectWrapPinTables(c, Out);
    }
}

// A block line's element that a pinned table may sit beside.
bool PlainBlockOfOwner(TElement* E, TElement* Owner) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && E->Parent() == Owner && BlockOrListItem(s) && !OutOfFlowPosition(s) && OwnFloatNone(s) &&
         !E->IsReplacedElement() && !E->HasFlag(efVertical);
}

}  // namespace

// Steps over siblings that are no elements or have an empty tag, such as the text between two
// blocks; null when none is left.
TElement* NextElementSibling(THtNode* Node, bool AForward) {
  for (THtNode* n = AForward ? Node->NextSibling() : Node->PreviousSibling(); n;
       n = AForward ? n->NextSibling() : n->PreviousSibling())
    if (TElement* e = TElement::From(n); e && !e->Tag().empty()) return e;
  return nullptr;
}

// The attribute's value is "left,right" in pixels, each held to 0 to 200: "12,300" gives 12 and
// 200. Without a comma it is a mere mark and both gaps are 0.
void WrapPinGaps(TElement* E, float& DL, float& DR) {
  DL = DR = 0;
  const String v = E->GetAttribute(u"data-vyk-wrap-pin");
  const size_t comma = v.find(u',');
  if (comma == String::npos) return;
  const auto gap = [](std::u16string_view S) { return float(std::clamp(PagingIntDef(S, 0), 0, kMaxGap)); };
  DL = gap(std::u16string_view(v).substr(0, comma));
  DR = gap(std::u16string_view(v).substr(comma + 1));
}

// True when something in E would end a page or, with ATables, when E is or holds a table. AFirst
// excuses a forced break before E itself, as that falls ahead of the covered lines. Descendants
// are tested without this excuse.
bool BreaksPaging(TElement* E, bool AFirst, bool ATables) {
  TBaseElementStyle* s = E->BaseStyle();
  if (ATables && E->Tag() == u"table") return true;
  if (s) {
    if (s->FindProp(cspFloat, false) && s->Float() == fFootNote) return true;
    if (s->PageBreakAfter() == pbAlways) return true;
    if (!AFirst && s->PageBreakBefore() == pbAlways) return true;
  }
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TElement* c = TElement::From(E->ChildNodes(i)); c && !c->Tag().empty() && BreaksPaging(c, false, ATables))
      return true;
  return false;
}

// Lays the document out once on a page tall enough for everything. RecordWrapPin works while
// FMeasuringWrapPins is set and fills FWrapPins; everything changed for this is put back when the
// function returns.
void THtDocument::MeasureWrapPins() {
  FWrapPins.clear();
  if (FitInOnePage) return;
  std::vector<TElement*> tables;
  CollectWrapPinTables(this, tables);
  if (tables.empty()) return;
  // Skipped once more than a quarter of the layout budget is gone: with 2000 ms, from 501 ms on.
  if (LayoutBudgetMS > 0 && (HtExportTickCount() - FLayoutBudgetStart) * 4 > LayoutBudgetMS) return;
  // The restoring destructor empties the footnote lists, so notes gathered earlier would be lost.
  if (!FPageFootNotes.empty()) return;

  // Undoes the measuring setup in its destructor, so the state also comes back when the layout
  // throws.
  struct TRestore {
    THtDocument* D;
    float PageHeight;
    std::function<void(THtDocument*)> SizeChanged;
    int32_t Margins[4];
    int32_t Width, Height, NextForced;
    std::vector<std::pair<TElement*, bool>> Drawn;
    ~TRestore() {
      D->FMeasuringWrapPins = false;
      D->FPageFootNotes.clear();
      D->FFootNoteWindows.clear();
      D->FFootNoteUsed = 0;
      D->FFootNoteReserve = 0;
      D->PageHeightPixels = PageHeight;
      D->OnSizeChanged = std::move(SizeChanged);
      std::copy(std::begin(Margins), std::end(Margins), D->PageMargins);
      D->ClientWidth = Width;
      D->ClientHeight = Height;
      D->FNextForcedPage = NextForced;
      for (auto& [e, drawn] : Drawn) e->SetFlag(efCompletelyDrawn, drawn);
    }
  } restore{this, PageHeightPixels, OnSizeChanged, {}, ClientWidth, ClientHeight, FNextForcedPage, {}};
  std::copy(std::begin(PageMargins), std::end(PageMargins), restore.Margins);
  for (TElement* t : tables) {
    // The old flag is saved before the next line overwrites it.
    restore.Drawn.emplace_back(t, t->HasFlag(efCompletelyDrawn));
    t->SetFlag(efCompletelyDrawn, true);
  }
  // The callback is off during measuring, so that no one is told of the temporary sizes.
  OnSizeChanged = nullptr;
  FMeasuringWrapPins = true;
  CalcPageMargins(true);
  ClientWidth = int32_t(std::nearbyint(PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft])));
  // One page that holds everything.
  PageHeightPixels = 1000000;
  // Sizes are held at 96 dots per inch and scaled for the layout: at 192 a width of 700 becomes
  // 1400.
  const float dpiScale = float(DPI) / 96.0f;
  CalcSize(TRectF{0, 0, std::nearbyint(float(ClientWidth) * dpiScale), std::nearbyint(float(ClientHeight) * dpiScale)});
}

// Accepts a table just when it is relatively positioned, pulled up, not floated, and stands in a
// plain left-to-right block with one column. Each failed test leaves the table without a new pin.
void THtDocument::RecordWrapPin(TFlow* AFlow, TElement* E) {
  if (!FMeasuringWrapPins || !AFlow || !E || !IsWrapPinTable(E)) return;
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->Position() != epRelative || !OwnFloatNone(s)) return;
  TMeasure top;
  s->TopOffset(top);
  // A percentage in top needs the container's height before PxF can resolve it.
  if (E->Container) top.Parent = &E->Container->InnerHeight;
  if (top.GetAuto() || top.PxF() > kMinPull) return;

  TElement* o = AFlow->Owner;
  TBaseElementStyle* os = o ? o->BaseStyle() : nullptr;
  if (!os || !BlockOrListItem(os) || OutOfFlowPosition(os) || !OwnFloatNone(os) || o->InFixedBlock() ||
      o->IsReplacedElement() || os->ColumnCount() > 1 || o->HasFlag(efVertical) || os->Direction() == cdRTL)
    return;
  if (TElement* next = NextElementSibling(E, true); next && next->Tag() == u"table") return;

  const TRectF r = E->OuterRect;
  // The table's own line. For a flow without lines it is -1, the walk does not run, and c == l
  // below ends the matter.
  const int32_t l = std::min(AFlow->Line, AFlow->LineCount() - 1);
  int32_t c = l;
  while (c > 0) {
    const THtLineInfo& li = AFlow->Lines[size_t(c - 1)];
    if (!(li.Y + li.Height > r.Top + 0.5f)) break;
    --c;
  }
  if (c == l || (c == 0 && AFlow->Lines[0].Y > r.Top + 0.5f)) return;
  // Each covered line must be a plain block of the same owner. This also guarantees that line c
  // has the first box read for Anchor below.
  for (int32_t i = c; i < l; ++i) {
    const THtLineInfo& li = AFlow->Lines[size_t(i)];
    TElement* e = li.IsBlock && li.FirstBox ? li.FirstBox->E : nullptr;
    if (!PlainBlockOfOwner(e, o) || BreaksPaging(e, i == c, true)) return;
  }
  if (BreaksPaging(E, false, false)) return;

  // A table laid out again overwrites its pin, so there is one pin for each table.
  auto it = std::find_if(FWrapPins.begin(), FWrapPins.end(), [E](const THtWrapPin& P) { return P.M == E; });
  if (it == FWrapPins.end()) it = FWrapPins.insert(FWrapPins.end(), THtWrapPin{});
  THtWrapPin& p = *it;
  const float lineC = AFlow->Lines[size_t(c)].Y;
  p.M = E;
  p.Cont = o;
  p.Anchor = AFlow->Lines[size_t(c)].FirstBox->E;
  // Distances are kept from the anchor line, so they hold wherever that line lands. In the example
  // above D is 60 - 40 = 20 and Span is 120 - 40 = 80.
  p.D = r.Top - lineC;
  p.Span = AFlow->Lines[size_t(l)].Y - lineC;
  p.Rect = r;
  p.W0 = o->InnerWidth;
  WrapPinGaps(E, p.DL, p.DR);
  p.Active = false;
  p.BandTop = 0;
}

// Takes the element being placed at AY. An anchor reserves the area of its table; for a table
// whose pin is active the index of that pin is returned, otherwise -1.
int32_t THtDocument::ApplyWrapPins(TFlow* AFlow, TElement* E, float AY) {
  if (FMeasuringWrapPins || !Paged || Page < 0 || !AFlow) return -1;
  TElement* o = AFlow->Owner;
  int32_t answer = -1;
  for (size_t i = 0; i < FWrapPins.size(); ++i) {
    THtWrapPin& p = FWrapPins[i];
    if (p.Cont != o) continue;
    if (E == p.M && p.Active) answer = int32_t(i);
    if (E != p.Anchor) continue;
    // An anchor placed again starts afresh: the pin stays off unless the tests below pass for the
    // new position.
    p.Active = false;
    // The rectangle was measured at width W0 and says nothing about a container of another width.
    if (std::fabs(o->InnerWidth - p.W0) > 0.5f) continue;
    const float y1 = AY + p.D, h = p.Rect.Bottom - p.Rect.Top;
    // The covered lines, the table and 24 more pixels must fit above the page's bottom. With AY
    // 300, Span 80 and a table 60 high, that takes 464 in the container's coordinates.
    if (y1 < 0 || PageBottom() - o->SurfaceTop() - o->InnerRect().Top < AY + p.Span + h + 24) continue;
    TBlockFloats* map = o->FloatMap();
    // The band must be free of floats on both sides, or the two areas could collide.
    if (!map || map->Left.WidthAt(y1, y1 + h) > 0 || map->Right.WidthAt(y1, y1 + h) > 0) continue;
    const float width = o->InnerWidth;
    // The table's middle decides the side. In a container 600 wide a table from 400 to 600 goes
    // right and, with a left gap of 10, reserves 600 - 400 + 10 = 210.
    if ((p.Rect.Left + p.Rect.Right) / 2 < width / 2) {
      if (p.Rect.Right <= 0) continue;
      map->AddArea(y1, y1 + h, p.Rect.Right + p.DR, 0, p.M, false);
    } else {
      if (width - p.Rect.Left <= 0) continue;
      map->AddArea(y1, y1 + h, 0, width - p.Rect.Left + p.DL, p.M, false);
    }
    p.BandTop = y1;
    p.Active = true;
  }
  return answer;
}

bool THtDocument::WrapPinOn(TElement* E) const {
  for (const THtWrapPin& p : FWrapPins)
    if (p.M == E) return p.Active;
  return false;
}

// Pins are switched off, not erased, so a later placing of the anchor can switch them on again.
void THtDocument::ForgetWrapPins(TElement* AOwner) {
  for (THtWrapPin& p : FWrapPins)
    if (p.Cont == AOwner) p.Active = false;
}

}  // namespace vyk
