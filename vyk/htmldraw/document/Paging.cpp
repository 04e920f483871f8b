// THtDocument: the paging driver. BeginPaging settles the sheet and lays the document out
// for it, each NextPage lays out and draws one page onto the surface, EndPaging closes the
// canvas's paging. A run that would not end (too many pages, or pages that keep coming
// back to a recent pager state) raises instead of filling the canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/DrawnMarkLog.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/PagingErrors.h"
#include "vyk/htmldraw/document/PagingUtils.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {

namespace {

constexpr int32_t kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;

int32_t RoundPx(float V) { return int32_t(std::nearbyint(V)); }

int32_t DigitCount(int32_t N) {
  int32_t d = 1;
  for (; N >= 10; N /= 10) ++d;
  return d;
}

String FormatText(const char* Format, int32_t A, int32_t B) {
  char buf[160];
  std::snprintf(buf, sizeof buf, Format, int(A), int(B));
  return platform::Utf8ToString(buf);
}

}  // namespace

int32_t PagingIntDef(std::u16string_view S, int32_t Default) {
  size_t i = 0;
  while (i < S.size() && S[i] == u' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) negative = S[i++] == u'-';
  if (i >= S.size() || S[i] < u'0' || S[i] > u'9') return Default;
  int64_t v = 0;
  for (; i < S.size() && S[i] >= u'0' && S[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (S[i] - u'0'), INT32_MAX);
  return int32_t(negative ? -v : v);
}

void THtDocument::GeneratePagesForPrint(float APageWidthMM, float APageHeightMM, bool AFitInOnePage, float AOffset) {
  BeginPaging(APageWidthMM, APageHeightMM, AFitInOnePage, AOffset);
  int32_t stuck = 0;
  String failure;
  bool capped = false;
  try {
    while (NextPage(0)) {
      // The pager state of every page is compared with the last pages', witness or not:
      // pages on which nothing advanced would repeat for ever.
      stuck = FPagerHashRepeated ? stuck + 1 : 0;
      if (stuck >= kMaxPagesWithoutProgress) {
        failure = FormatText("Paging made no progress on %d pages in a row (stopped after page %d)", stuck, Page + 1);
        break;
      }
      if (Page + 1 >= MaxPages) {
        failure = FormatText("Paging stopped: the document needs more than %d pages (page %d)", MaxPages, Page + 1);
        capped = true;
        break;
      }
    }
  } catch (...) {
    EndPaging();
    throw;
  }
  if (failure.empty() && DropTrailingContentlessPage && Surface && Surface->PageCount() > 1 &&
      !PageHasInlineContent && !PageHasBlockContent)
    Surface->DeleteLastPage();
  EndPaging();
  if (capped) throw EPageCapReached(failure);
  if (!failure.empty()) throw platform::Exception(failure);
}

void THtDocument::BeginPaging(float APageWidthMM, float APageHeightMM, bool AFitInOnePage, float) {
  if (!Surface) throw platform::Exception(u"No canvas to page the HTML document onto");
  EnableAnimations = false;
  Media = cmPrint;
  FitInOnePage = AFitInOnePage;
  FitWork = 0;
  Page = -1;
  ForcedPage = 0;
  FNextForcedPage = 0;
  FPagerHash = 0;
  FPagerHashRepeated = false;
  FRecentPagerHashes.clear();
  FFootNoteCarry.clear();
  FBodyDone = false;
  PagesWithoutProgress = 0;
  PageCountDigits = 1;
  PageWidthMM = APageWidthMM;
  PageHeightMM = APageHeightMM;
  ParseStyles(u".footnote:before {display: inline} .vykfootnote:after {display: inline; padding: 0}");
  Styles->TestMediaSets(Media, ClientWidth, DeviceWidth, ClientHeight, ClientHeight);

  FDocSection = nullptr;
  CurrentSection = nullptr;
  for (THtNode* n = this; n; n = n->NextNode())
    if (n->Tag() == u"doc-section") {
      FDocSection = dynamic_cast<TPageBreakElement*>(n);
      break;
    }
  if (FDocSection) {
    FDocSection->FIsFirstSection = true;
    FDocSection->UpdatePageNumbering();
    GetPageBounds(coDefault, FDocSection->GetAttribute(u"size"));
  } else {
    GetPageBounds(coDefault, String());
  }
  if (APageWidthMM != 0) {
    PageWidthMM = APageWidthMM;
    PageHeightMM = APageHeightMM;
    if (FOrientation == coLandscape && PageHeightMM > PageWidthMM) std::swap(PageWidthMM, PageHeightMM);
  }
  if (PageWidthMM == 0) {
    PageWidthMM = FOrientation == coLandscape ? 297 : 210;
    PageHeightMM = FOrientation == coLandscape ? 210 : 297;
  }
  const float pxPerMM = PagingPixelsPerMM(this);
  PageWidthPixels = float(RoundPx(PageWidthMM * pxPerMM));
  PageHeightPixels = float(RoundPx(PageHeightMM * pxPerMM));
  Paged = true;
  ClientWidth = RoundPx(PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft]));
  ClientHeight = RoundPx(PageHeightPixels - float(PageMargins[kTop] + PageMargins[kBottom]));

  FOutOfFlowResume.clear();
  MeasurePageBox();
  DropFloatTables();
  RecalcStyles();
  if (FlowDisplacedRows()) RecalcStyles();
  if (RebaseSheetStack()) RecalcStyles();
  MeasureWrapPins();

  const float dpiScale = float(DPI) / 96.0f;
  CalcSize(TRectF{0, 0, float(RoundPx(float(ClientWidth) * dpiScale)), float(RoundPx(float(ClientHeight) * dpiScale))});

  Surface->BeginPaging(PageWidthMM, PageHeightMM, DPI, FOrientation);
  const float sf = Surface->ScaleFactor() > 0 ? Surface->ScaleFactor() : 1.0f;
  PageWidthPixels = float(Surface->PageWidthPixels()) / sf;
  PageHeightPixels = float(Surface->PageHeightPixels()) / sf;

  if (FitInOnePage) {
    const float dpi = float(Surface->DPI() > 0 ? Surface->DPI() : 96);
    const TRectF sheet{0, 0, float(RoundPx(PageWidthMM * dpi / 25.4f)), float(RoundPx(PageHeightMM * dpi / 25.4f))};
    CalcSize(sheet);
    while (FontScale > 0.5f && OuterRect.Bottom * 25.4f / dpi > PageHeightMM) {
      FontScale *= 0.95f;
      RecalcStyles();
      CalcSize(sheet);
    }
  }
  if (FUsesContainerQueries && !FitInOnePage) MeasureForPaging();

  NextPageOrientation = coDefault;
  float top = 0;
  if (TBaseElementStyle* s = BaseStyle()) {
    TMeasure m;
    s->MarginOf(kTop, m);
    top = m.GetAuto() ? 0 : m.PxF();
  }
  FViewport.Top = top;
  FViewport.Bottom = top + float(ClientHeight);

  CalcStyle(Styles.get());
  if (!FRootFlow)
    FRootFlow = std::make_unique<TFlow>(this);
  else
    FRootFlow->Reset();
  InnerWidth = PageWidthPixels - OuterDeltaX() - InnerDeltaX() - float(PageMargins[kRight] + PageMargins[kLeft]);
  InnerHeight = PageHeightPixels - OuterDeltaY() - InnerDeltaY() - float(PageMargins[kTop] + PageMargins[kBottom]);
  CalcBoxes(FRootFlow.get());
  BeforeCalcLayout();
  AspectApplied = AspectSeen = false;
}

void THtDocument::RefreshPageNumberBoxes() {
  // The drawing marks the boxes it paints; generated boxes are in no child list, so the
  // pass's marks of what is left for later do not reach them. Painted before paging
  // (on a screen) counts for nothing.
  if (Page == 0) {
    FPageNumberFirst = 0;
    for (TElement* box : FPageNumberBoxes) box->SetFlag(efDrawn, false);
  }
  // The boxes painted on earlier pages, in document order, are not looked at again.
  while (FPageNumberFirst < FPageNumberBoxes.size() && FPageNumberBoxes[FPageNumberFirst]->HasFlag(efDrawn))
    ++FPageNumberFirst;
  struct TRefreshing {
    bool& Flag;
    explicit TRefreshing(bool& F) : Flag(F) { Flag = true; }
    ~TRefreshing() { Flag = false; }
  } refreshing(FRefreshingPageNumbers);
  // Bounded: a box beyond the first so many waiting ones is made again on a later page,
  // before it can be drawn, unless one page draws more of them than that.
  size_t made = 0;
  for (size_t i = FPageNumberFirst; i < FPageNumberBoxes.size() && made < kMaxPageNumberRefreshes; ++i) {
    TElement* box = FPageNumberBoxes[i];
    if (box->HasFlag(efDrawn)) continue;
    box->RefreshGeneratedContent();
    ++made;
  }
}

void THtDocument::MeasureForPaging() {
  const float dpiScale = float(DPI) / 96.0f;
  CalcSize(TRectF{0, 0, float(RoundPx(float(ClientWidth) * dpiScale)), float(RoundPx(float(ClientHeight) * dpiScale))});
}

bool THtDocument::NextPage(int32_t AExtraBottom) {
  FNextForcedPage = ForcedPage;
  ++Page;
  if (PageCountDigits > 0) PageCountDigits = std::max(PageCountDigits, DigitCount(Page + 1));
  const float sf = Surface->ScaleFactor() > 0 ? Surface->ScaleFactor() : 1.0f;
  if (Page > 0) {
    Surface->SetPageWidthMM(PageWidthMM);
    Surface->SetPageHeightMM(PageHeightMM);
    Surface->NewPage(NextPageOrientation);
    PageWidthPixels = float(Surface->PageWidthPixels()) / sf;
    PageHeightPixels = float(Surface->PageHeightPixels()) / sf;
    PageWidthMM = Surface->PageWidthMM();
    PageHeightMM = Surface->PageHeightMM();
    ClientWidth = RoundPx(PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft]));
    ClientHeight = RoundPx(PageHeightPixels - float(PageMargins[kTop] + PageMargins[kBottom]));
  }
  if (OnNewPage && !OnNewPage(this, Page)) return false;

  CalcPageMargins(false);
  PageMargins[kBottom] += AExtraBottom;
  ClientWidth = RoundPx(PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft]));
  ClientHeight = RoundPx(PageHeightPixels) - PageMargins[kTop] - PageMargins[kBottom];

  FPageFootNotes.clear();
  PrintedFootNotes.clear();
  FFootNoteWindows.clear();
  FFootNoteUsed = 0;
  FFootNoteReserve = 0;
  FFootNoteLimit = std::max(0, RoundPx(float(ClientHeight) * 0.7f));
  const bool hadCarry = !FFootNoteCarry.empty();
  PlaceCarriedFootNotes();

  // A box not painted yet shows this page.
  RefreshPageNumberBoxes();

  // Every element starts the pass completely drawn; the line breaker clears the mark up
  // the chain of whatever it leaves for a later page. Marking only the document left each
  // flow unfinished after its first line. After the first page, only the nodes whose mark
  // went since, or that came into the tree since, can lack it.
  if (FDrawnMarkLog && FDrawnMarkLog == tDrawnMarkLog) {
    SetFlag(efCompletelyDrawn, true);
    MarkLoggedNodesDrawn();
  } else {
    SetFlag(efCompletelyDrawn, false);
    SetFlag(efCompletelyDrawn, true, false, true, nullptr);
    if (!FDrawnMarkLog) FDrawnMarkLog = TDrawnMarkLog::Hold();
  }
  PageHasInlineContent = false;
  PageHasBlockContent = hadCarry;

  const float textW = PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft]);
  const float textH = PageHeightPixels - float(PageMargins[kTop] + PageMargins[kBottom]);
  InnerWidth = textW - OuterDeltaX() - InnerDeltaX();
  InnerHeight = textH - OuterDeltaY() - InnerDeltaY();
  OuterRect = {0, 0, textW, textH};
  FPageContentRect = OuterRect;
  FPageContentHeight = textH;
  FPageContentWidth = textW;
  CalcRects();
  Container = this;
  // Laid out again after its end, the body would start over on a page of carried notes.
  if (Page == 0) FOutOfFlowResume.clear();
  if (!FBodyDone) {
    CalcLayout();
    PositionOutOfFlowOfPage();
  }
  Changed = false;
  NeedRecalc = false;

  DrawPage(TRectF{float(PageMargins[kLeft]), float(PageMargins[kTop]), float(RoundPx(PageWidthPixels) - PageMargins[kRight]),
                  float(RoundPx(PageHeightPixels) - PageMargins[kBottom])},
           TRectF{0, 0, float(RoundPx(PageWidthPixels * sf)), float(RoundPx(PageHeightPixels * sf))});

  const bool carryPending = !FFootNoteCarry.empty();
  if (!carryPending && HasFlag(efCompletelyDrawn)) return false;
  if (HasFlag(efCompletelyDrawn)) FBodyDone = true;
  if (!carryPending && !PageHasInlineContent && !PageHasBlockContent) return false;
  const bool result = RoundPx(PageHeightPixels) - PageMargins[kBottom] >= 0;

  // The witness counts by the whole tree's mark; the progress check alone needs only the
  // part still to be drawn.
  uint64_t hash = uint64_t(PagerWitness ? PagerStateMark() : PagedProgressMark());
  for (const THtFootNoteCarry& c : FFootNoteCarry)
    hash = hash * 961u + uint64_t(reinterpret_cast<uintptr_t>(c.E)) * 31u + uint64_t(reinterpret_cast<uintptr_t>(c.Start));
  const bool sameAsLast = result && Page > 0 && int64_t(hash) == FPagerHash;
  if (PagerWitness && sameAsLast) ++PagesWithoutProgress;
  // Comparing with the last page alone misses pages that alternate between two states
  // (a flow held back one page, then restarted) and would page on up to the cap.
  std::vector<int64_t>& recent = FRecentPagerHashes;
  FPagerHashRepeated =
      sameAsLast || (result && Page > 0 && std::find(recent.begin(), recent.end(), int64_t(hash)) != recent.end());
  if (recent.size() >= kPagerCycleWindow) recent.erase(recent.begin());
  recent.push_back(int64_t(hash));
  FPagerHash = int64_t(hash);
  ForcedPage = FNextForcedPage;
  return result;
}

thread_local constinit int64_t HtDrawnMarkSearchSteps = 0;

namespace {

// Whether List holds C, looked for outwards from Hint over the whole list; Hint becomes
// where it was found. Each page's logged chain sits a little further down the same long
// lists, so a search from the front would cost their length times the pages.
bool ListHolds(const THtNodeList* List, const THtNode* C, int32_t& Hint) {
  const std::span<TObject* const> items = List->List();
  const int64_t n = int64_t(items.size());
  const int64_t at = Hint >= 0 && Hint < n ? Hint : 0;
  const TObject* item = C;
  for (int64_t d = 0; at + d < n || at - d >= 0; ++d) {
    if (at + d < n) {
      ++HtDrawnMarkSearchSteps;
      if (items[size_t(at + d)] == item) return Hint = int32_t(at + d), true;
    }
    if (d > 0 && at - d >= 0) {
      ++HtDrawnMarkSearchSteps;
      if (items[size_t(at - d)] == item) return Hint = int32_t(at - d), true;
    }
  }
  return false;
}

}  // namespace

// What the walk down the document's child lists would reach of the logged nodes gets the
// mark; the others stay in the log, for when they are put into the tree.
void THtDocument::MarkLoggedNodesDrawn() {
  std::unordered_set<const THtNode*> reached{this};
  std::vector<const THtNode*> path;
  std::unordered_map<const void*, int32_t>& hints = FDrawnMarkLog->ChildHints;
  const auto inTree = [&](const THtNode* N) {
    path.clear();
    for (const THtNode* c = N;; c = c->Parent()) {
      if (reached.count(c)) break;
      const THtNode* p = c->Parent();
      if (!p || !p->ChildNodeList() || !ListHolds(p->ChildNodeList(), c, hints[p])) return false;
      path.push_back(c);
    }
    reached.insert(path.begin(), path.end());
    return true;
  };
  std::unordered_set<TStyledHTMLNode*>& nodes = FDrawnMarkLog->Nodes;
  for (auto it = nodes.begin(); it != nodes.end();) {
    if (inTree(*it)) {
      (*it)->SetFlag(efCompletelyDrawn, true);
      it = nodes.erase(it);
    } else {
      ++it;
    }
  }
}

int64_t THtDocument::PagedProgressMark() {
  if (!FDrawnMarkLog || FDrawnMarkLog != tDrawnMarkLog || HasFlag(efCompletelyDrawn)) return PagerProgressMark();
  // Every element of the tree without the mark went into the log when it lost it or
  // came into the tree; the walk folds a child without the mark under a parent it
  // reached, in the order of the parent's list.
  struct TEdge {
    const THtNode* Parent;
    int32_t Index;
    TElement* Child;
  };
  std::vector<TEdge> edges;
  std::unordered_map<const void*, int32_t>& hints = FDrawnMarkLog->ChildHints;
  HtPagerMarkSteps += int64_t(FDrawnMarkLog->Nodes.size());
  for (TStyledHTMLNode* n : FDrawnMarkLog->Nodes) {
    if (!(n->ClassBits & kHtNodeElement) || n->HasFlag(efCompletelyDrawn)) continue;
    const THtNode* p = n->Parent();
    if (!p || !p->ChildNodeList()) continue;
    int32_t& hint = hints[p];
    if (ListHolds(p->ChildNodeList(), n, hint)) edges.push_back({p, hint, static_cast<TElement*>(n)});
  }
  std::sort(edges.begin(), edges.end(), [](const TEdge& A, const TEdge& B) {
    return A.Parent != B.Parent ? std::less<const THtNode*>()(A.Parent, B.Parent) : A.Index < B.Index;
  });
  const auto childrenOf = [&edges](const THtNode* P) {
    const auto first = std::lower_bound(edges.begin(), edges.end(), P, [](const TEdge& E, const THtNode* Q) {
      return std::less<const THtNode*>()(E.Parent, Q);
    });
    auto last = first;
    while (last != edges.end() && last->Parent == P) ++last;
    return std::pair{first, last};
  };
  // Depth first without recursion: documents can be deeper than the stack allows.
  struct TFrame {
    TElement* E;
    uint64_t H;
    std::vector<TEdge>::iterator Next, End;
  };
  std::vector<TFrame> stack;
  const auto open = [&](TElement* E) {
    const auto [first, last] = childrenOf(E);
    stack.push_back({E, E->OwnPagerState(), first, last});
  };
  open(this);
  uint64_t result = 0;
  while (!stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next != top.End) {
      TElement* child = (top.Next++)->Child;
      open(child);
      continue;
    }
    const uint64_t mark = uint64_t(top.E->WithOwnPagerRows(int64_t(top.H)));
    stack.pop_back();
    if (stack.empty())
      result = mark;
    else
      stack.back().H = stack.back().H * 31u + mark;
  }
  return int64_t(result);
}

void THtDocument::ReleaseDrawnMarkLog() {
  TDrawnMarkLog::Release(FDrawnMarkLog);
  FDrawnMarkLog = nullptr;
}

void THtDocument::EndPaging() {
  ReleaseDrawnMarkLog();
  FPageBoxMedia = false;
  FWrapPins.clear();
  if (Surface) Surface->EndPaging();
}

void THtDocument::DrawPage(const TRectF& Viewport, const TRectF& Clip) {
  THtCanvas* c = Surface;
  const float sf = c->ScaleFactor() > 0 ? c->ScaleFactor() : 1.0f;
  // The page's scene: its origin at the top-left page margin, clipped to the sheet.
  THtCanvasScene scene;
  scene.Init(TRect{RoundPx(Viewport.Left * sf), RoundPx(Viewport.Top * sf), RoundPx(Viewport.Right * sf),
                   RoundPx(Viewport.Bottom * sf)},
             nullptr);
  scene.ClipRect = TRect{RoundPx(Clip.Left), RoundPx(Clip.Top), RoundPx(Clip.Right), RoundPx(Clip.Bottom)};
  scene.Scale = sf;
  c->BeginScene(scene);
  LayoutPageFootNotes();
  Painting = true;
  struct TPaintingOff {
    bool& F;
    ~TPaintingOff() { F = false; }
  } off{Painting};
  PaintRunningBands();
  if (!FBodyDone) TElement::Draw(FRootFlow.get(), THtDrawInfo{});
  PaintPageFootNotes();
  FFootNoteAreaHeight = 0;
  c->BeforeEndScene();
  c->EndScene();
}

void THtDocument::MeasurePageBox() {
  FPageBoxValid = false;
  FPageBoxMedia = false;
  if (FitInOnePage) return;
  int32_t saved[4];
  std::copy(std::begin(PageMargins), std::end(PageMargins), saved);
  CalcPageMargins(true);
  const int32_t w = RoundPx(PageWidthPixels - float(PageMargins[kRight] + PageMargins[kLeft]));
  const int32_t h = RoundPx(PageHeightPixels) - PageMargins[kTop] - PageMargins[kBottom];
  std::copy(std::begin(saved), std::end(saved), PageMargins);
  if (w < 1 || h < 1) return;
  FPageBox = {0, 0, float(w), float(h)};
  FPageBoxValid = true;
  FSheetWidthPx = RoundPx(PageWidthPixels);
  FSheetHeightPx = RoundPx(PageHeightPixels);
  FPageBoxMedia = true;
}

int32_t THtDocument::PagedMediaWidth() const {
  if (FPageBoxMedia) return RoundPx(FPageBox.Right - FPageBox.Left);
  if (MediaViewportWidth > 0) return MediaViewportWidth;
  return ClientWidth;
}

int32_t THtDocument::PagedMediaDeviceWidth() const {
  if (DeviceWidth != 0 || !FPageBoxMedia) return DeviceWidth;
  return FSheetWidthPx;
}

int32_t THtDocument::PagedMediaHeight() const {
  if (FPageBoxMedia) return RoundPx(FPageBox.Bottom - FPageBox.Top);
  return ClientHeight;
}

int32_t THtDocument::PagedMediaDeviceHeight() const { return FPageBoxMedia ? FSheetHeightPx : 0; }

}  // namespace vyk
