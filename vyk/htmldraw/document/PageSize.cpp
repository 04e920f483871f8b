// THtDocument: the sheet of paged output. Its size, orientation and "fit" come from the
// first section's "size" attribute or the @page rule; its margins from @page, the section's
// "margins" and "margins-even" attributes, and the running header and footer bands.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PresentationalAttrs.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/PageBreakElement.h"
#include "vyk/htmldraw/document/PagingUtils.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The side order shared by PageMargins, MarginOf and the columns of kSource.
constexpr int32_t kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;

// The computed @page style: an element tagged "@page" styled as the document's child for
// as long as the object lives.
class TPageRuleStyle {
 public:
  // The structural pseudo-classes found for the last probe are reused while the thread and its
  // link counter are unchanged. The test comes before AddChild, because adding the probe may
  // itself move the counter.
  explicit TPageRuleStyle(THtDocument* D) : FDoc(D) {
    // The counter is the thread's own: the address of its copy tells the threads apart.
    const bool kept = D->FPageProbeKept && D->FPageProbeThread == &HtSiblingLinkChanges &&
                      D->FPageProbeLinks == HtSiblingLinkChanges;
    FElement = TElement::From(D->AddChild(&TElement::ClassInfo));
    FElement->SetTag(u"@page");
    if (TBaseElementStyle* s = FElement->BaseStyle()) {
      if (kept) {
        s->CurrentPC = D->FPageProbePC;
        FElement->SetFlag(efPseudoCalculated, true);
      } else {
        FElement->CalcStructuralPseudoClasses();
        D->FPageProbePC = s->CurrentPC;
      }
    }
    FElement->CalcStyle(D->Styles.get());
  }
  // The counter is noted after the probe is gone, so adding and removing it does not count as a
  // change of the tree.
  ~TPageRuleStyle() {
    FDoc->DeleteChild(FElement);
    FDoc->FPageProbeLinks = HtSiblingLinkChanges;
    FDoc->FPageProbeThread = &HtSiblingLinkChanges;
    FDoc->FPageProbeKept = true;
  }
  // A copy would delete the same probe element twice.
  TPageRuleStyle(const TPageRuleStyle&) = delete;
  TPageRuleStyle& operator=(const TPageRuleStyle&) = delete;
  TBaseElementStyle* Style() const { return FElement->BaseStyle(); }

 private:
  THtDocument* FDoc;
  TElement* FElement;
};

String FetchWord(String& S) { return HtFetchToken(S, u" ", true); }

// Folds only A to Z; other characters must match exactly.
bool SameTextAscii(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
    if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The row of the named size W (case ignored unless Exact); -1 when none.
int32_t NamedSize(std::u16string_view W, bool Exact) {
  if (Exact) return PageSizeIndex(W);
  for (int32_t i = 0; i < PageSizeCount; ++i)
    if (SameTextAscii(PageSizes[i].Name, W)) return i;
  return -1;
}

// Whole pixels of a length text, measured in Style's context (nil: none).
int32_t LengthPx(const String& Text, TBaseElementStyle* Style, bool& Auto) {
  // An "auto" text sets Auto and gives 0, so callers that care must test the flag.
  TMeasure m;
  if (Style) m.Init(Style);
  m.Flags = {};
  m.Parse(Text);
  Auto = m.GetAuto();
  return Auto ? 0 : m.Px();
}

// Reads the words size (a name or two lengths) and orientation from T into the sheet;
// MMPerPx converts a length's pixels. Answers what is left of T.
String ReadSheetWords(THtDocument* D, String T, bool ExactNames, float MMPerPx, TBaseElementStyle* Style) {
  // For a known name followed by "landscape fit", the name's row sets both sides, "landscape" sets
  // the orientation and "fit" is returned.
  String w = FetchWord(T);
  if (int32_t row = NamedSize(w, ExactNames); row >= 0) {
    D->PageWidthMM = PageSizes[row].Width;
    D->PageHeightMM = PageSizes[row].Height;
    w.clear();
  } else {
    bool isAuto = false;
    const int32_t px = LengthPx(w, Style, isAuto);
    if (!isAuto) {
      // At 96 dpi and scale 1 a pixel is 25.4 / 96 mm, so 816 pixels become 215.9 mm.
      D->PageWidthMM = float(px) * MMPerPx;
      if (!T.empty()) D->PageHeightMM = float(LengthPx(FetchWord(T), Style, isAuto)) * MMPerPx;
      w.clear();
    }
  }
  // w is empty once it has served as a size, and the next word is then the orientation. A first
  // word measuring as auto leaves the sheet alone and is itself tested as the orientation.
  if (w.empty()) w = FetchWord(T);
  // The orientation is rewritten on each call: a missing or different word means portrait.
  D->FOrientation = w == u"landscape" ? coLandscape : coPortrait;
  return T;
}

// 210 x 297 becomes 297 x 210. A sheet already wider than high is left alone, so a second call
// does not turn it back.
void SwapForLandscape(THtDocument* D) {
  if (D->FOrientation == coLandscape && D->PageHeightMM > D->PageWidthMM) std::swap(D->PageWidthMM, D->PageHeightMM);
}

// The lengths of a "margins" attribute: top, right, bottom, the rest for left.
// Deliberately fewer lengths stand for the sides as CSS's margin shorthand says (one for
// all four; two for top and bottom, then right and left; three for top, right and left,
// bottom): "0.5in 0.5in" gave the page no bottom and no left margin.
void ReadMarginsAttribute(String S, int32_t (&Margins)[4]) {
  bool isAuto = false;
  String words[4];
  for (int32_t side = 0; side < 3; ++side) words[side] = FetchWord(S);
  words[kLeft] = HtTrim(S);
  int32_t given = 0;
  while (given < 4 && !words[given].empty()) ++given;
  // The row is the number of lengths given, the column the side, the entry the word to use. "10px
  // 20px" takes row 2 and gives 10, 20, 10, 20.
  static constexpr int32_t kSource[5][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  int32_t px[4];
  for (int32_t side = 0; side < 4; ++side) px[side] = LengthPx(words[side], nullptr, isAuto);
  for (int32_t side = 0; side < 4; ++side) Margins[side] = px[kSource[given][side]];
}

// Joins the token names with spaces, so an @page size can be read by the same word reader as a
// "size" attribute.
String TokensText(const PCSSValue V) {
  String t;
  for (const TCSSToken& tok : V->Tokens) {
    t += tok.Name.str();
    t += u' ';
  }
  return HtTrim(t);
}

// The band's height as it takes page room.
float BandHeight(TElement* B) { return std::max(B->ContentHeight + B->OuterDeltaY(), B->CalcHeight()); }

// The guard lives to the end of the function and so spans both layout steps.
void LayOutBand(TElement* B) {
  const TWholeBandLayout whole(B->Document, B);
  if (TElement* c = TElement::From(B->Container)) c->EnsureSelfFlow();
  B->BeforeCalcLayout();
  B->CalcLayout();
}

bool IsFooterName(const String& Name) { return Name == u"footer"; }

}  // namespace

// Layout pixels, with the canvas scale divided out: 96 dpi gives about 3.78 at scale 1 and 1.89 at
// scale 2. The resolution comes from the canvas, else the document, else 96.
float PagingPixelsPerMM(const THtDocument* D) {
  const THtCanvas* c = D->Surface;
  const float dpi = c && c->DPI() > 0 ? float(c->DPI()) : float(D->DPI > 0 ? D->DPI : 96);
  const float sf = c && c->ScaleFactor() > 0 ? c->ScaleFactor() : 1.0f;
  return dpi / (sf * 25.4f);
}

// Walks backwards, so the last applicable band of each kind wins and at most one header and one
// footer come back.
std::vector<TElement*> ChosenRunningBands(THtDocument* D) {
  std::vector<TElement*> bands;
  bool footer = false, header = false;
  for (auto it = D->FRunningElements.rbegin(); it != D->FRunningElements.rend(); ++it) {
    TElement* e = *it;
    if (!e->PageRuleApplies(0) || !e->BaseStyle()) continue;
    const bool isFooter = IsFooterName(e->BaseStyle()->RunningBlock());
    if (isFooter ? footer : header) continue;
    (isFooter ? footer : header) = true;
    bands.push_back(e);
  }
  return bands;
}

// Settles the sheet first, then lets the running bands raise the top and bottom margins. Print
// media must be in force before the @page style is computed, hence the restyling at the start.
void THtDocument::GetPageBounds(TCSSOrientation AOrientation, const String& ASizeText, float) {
  if (Media != cmPrint) {
    Media = cmPrint;
    Paged = true;
    RecalcStyles();
  }
  {
    // The block ends the probe's life before any band is laid out.
    TPageRuleStyle page(this);
    TBaseElementStyle* ps = page.Style();
    const PCSSValue size = ps ? ps->FindProp(cspSize, false) : nullptr;
    // A size passed in wins over the one from @page.
    if (size || !ASizeText.empty()) {
      const String text = !ASizeText.empty() ? ASizeText : TokensText(size);
      const float mmPerPx = 1.0f / PagingPixelsPerMM(this);
      const String rest = ReadSheetWords(this, text, false, mmPerPx, BaseStyle());
      if (HtTrim(rest) == u"fit") FitInOnePage = true;
    }
  }
  // An explicit orientation overrides the one in the size words, so the swap has to wait until
  // here.
  if (AOrientation != coDefault) FOrientation = AOrientation;
  SwapForLandscape(this);

  if (FRunningElements.empty()) return;
  // An unset width counts as 210 mm. TextWidthNow reads this field, so it must be set first.
  PageWidthPixels = (PageWidthMM != 0 ? PageWidthMM : 210.0f) * PagingPixelsPerMM(this);
  const float textWidth = TextWidthNow();
  // Kept so that a refused band can be taken back below.
  const int32_t savedTop = PageMargins[kTop], savedBottom = PageMargins[kBottom];
  for (TElement* band : ChosenRunningBands(this)) {
    const TWholeBandLayout whole(this);
    TElement* c = TElement::From(band->Container);
    if (c) {
      c->EnsureSelfFlow();
      c->SelfFlow->Reset();
      // The band is measured across the whole sheet width, not just the text width.
      c->OuterRect.Right = c->OuterRect.Left + PageWidthPixels;
      c->CalcRects();
    }
    band->SizeFlags = SizeFlagBits(sfFixedWidth, sfDefiniteWidth);
    MarkBandWhole(band);
    band->CalcBoxes(c ? c->SelfFlow.get() : nullptr);
    band->PositionFromLine(nullptr);
    band->BeforeCalcLayout();
    band->CalcLayout();
    const float h = BandHeight(band);
    // Rounding is to the nearest pixel, and a band only ever raises a margin.
    if (!IsFooterName(band->BaseStyle()->RunningBlock())) {
      if (h > float(PageMargins[kTop])) PageMargins[kTop] = int32_t(std::nearbyint(h));
      const float reach = HeadingReach(band);
      if (reach > float(PageMargins[kTop])) PageMargins[kTop] = int32_t(std::nearbyint(reach));
    } else if (h > float(PageMargins[kBottom])) {
      PageMargins[kBottom] = int32_t(std::nearbyint(h));
    }
  }
  // Checked once all bands have had their say; a refusal restores the margin from before the loop.
  if (PageMargins[kTop] != savedTop && !BandTakesMargin(float(PageMargins[kTop]), true, textWidth))
    PageMargins[kTop] = savedTop;
  if (PageMargins[kBottom] != savedBottom && !BandTakesMargin(float(PageMargins[kBottom]), false, textWidth))
    PageMargins[kBottom] = savedBottom;
}

// Later sources override earlier ones: 15 pixels, then @page, then the section's "margins", then
// "margins-even" on even pages. Bands come last and can only raise the top and bottom.
void THtDocument::CalcPageMargins(bool ASkipBands) {
  {
    TPageRuleStyle page(this);
    for (int32_t& m : PageMargins) m = 15;
    if (TBaseElementStyle* ps = page.Style()) {
      for (int32_t side = 0; side < 4; ++side) {
        TMeasure m;
        ps->MarginOf(side, m);
        // A side that @page leaves at its initial value keeps the 15.
        if (!m.Flags.Contains(mfInitial)) PageMargins[side] = m.Px();
      }
    }
  }
  if (TPageBreakElement* section = PageSection()) {
    if (const String m = section->GetAttribute(u"margins"); !m.empty()) ReadMarginsAttribute(m, PageMargins);
    if (const String m = section->GetAttribute(u"margins-even"); !m.empty() && EvenPageNow(this))
      ReadMarginsAttribute(m, PageMargins);
  }
  // TextWidthNow and MeasurePageBox stop here, as they need the margins without any band.
  if (ASkipBands) return;
  HFRunawayFooter = false;
  if (FRunningElements.empty()) return;
  PageWidthPixels = (PageWidthMM != 0 ? PageWidthMM : 210.0f) * PagingPixelsPerMM(this);
  float headerBand = 0, footerBand = 0;
  const auto takeHeader = [&](TElement* B) {
    LayOutBand(B);
    headerBand = std::max({headerBand, B->ContentHeight + B->OuterDeltaY(), B->CalcHeight()});
    headerBand = std::max(headerBand, HeadingReach(B));
  };
  const auto takeFooter = [&](TElement* B) {
    LayOutBand(B);
    footerBand = std::max({footerBand, B->ContentHeight + B->OuterDeltaY(), B->CalcHeight()});
  };
  // A section looks up its bands along its chain for the current page; without one, the document's
  // last applicable bands serve.
  if (TPageBreakElement* section = PageSection()) {
    if (TElement* h = section->Header()) takeHeader(h);
    if (TElement* f = section->Footer()) takeFooter(f);
  } else {
    for (TElement* band : ChosenRunningBands(this)) {
      if (band->BaseStyle()->RunningBlock() == u"heading")
        takeHeader(band);
      else
        takeFooter(band);
    }
  }
  const float textWidth = PageWidthPixels - float(PageMargins[kRight]) - float(PageMargins[kLeft]);
  // A refused band counts as 0, so the maximum below leaves the declared margin standing.
  if (!BandTakesMargin(std::nearbyint(headerBand), true, textWidth)) headerBand = 0;
  if (!BandTakesMargin(std::nearbyint(footerBand), false, textWidth)) {
    footerBand = 0;
    HFRunawayFooter = true;
  }
  // A margin of 15 with a header band of 42.4 becomes 42.
  PageMargins[kTop] = std::max(PageMargins[kTop], int32_t(std::nearbyint(headerBand)));
  PageMargins[kBottom] = std::max(PageMargins[kBottom], int32_t(std::nearbyint(footerBand)));
}

// Size names must match exactly here, lengths are measured without a style, and words left after
// the orientation are ignored.
void THtDocument::ApplyPageSize(const String& S) {
  const float dpi = Surface && Surface->DPI() > 0 ? float(Surface->DPI()) : float(DPI > 0 ? DPI : 96);
  ReadSheetWords(this, S, true, 25.4f / dpi, nullptr);
  SwapForLandscape(this);
}

// Recomputes the margins without bands and puts the old ones back on leaving. The result is worked
// out before keep is destroyed, so it still sees the recomputed values.
float THtDocument::TextWidthNow() {
  struct TKeep {
    int32_t (&M)[4];
    int32_t Saved[4];
    explicit TKeep(int32_t (&A)[4]) : M(A) { std::copy(std::begin(A), std::end(A), Saved); }
    ~TKeep() { std::copy(std::begin(Saved), std::end(Saved), M); }
  } keep(PageMargins);
  CalcPageMargins(true);
  return PageWidthPixels - float(PageMargins[kRight]) - float(PageMargins[kLeft]);
}

// Refuses a band higher than the text is wide, and notes the refusal in the counter and info text.
// With a text width of 600, a band of 700 is refused and one of 600 is taken; a text width of 0 or
// less refuses nothing.
bool THtDocument::BandTakesMargin(float ABand, bool AHeader, float ATextWidth) {
  if (!(ATextWidth > 0 && ABand > ATextWidth)) return true;
  ++HFRunawayCount;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s band %d px > text width %d px (sheet %d px): not applied to the page margin",
                AHeader ? "heading" : "footer", int(std::nearbyint(ABand)), int(std::nearbyint(ATextWidth)),
                int(std::nearbyint(PageWidthPixels)));
  HFRunawayInfo = platform::Utf8ToString(buf);
  return false;
}

// Absolutely positioned children add nothing to the heading's content height, so marked ones are
// measured here. It reads finished rectangles, so the heading must be laid out first.
float THtDocument::HeadingReach(TElement* AHeading) {
  float best = 0;
  int32_t bestLimit = 0;
  for (int32_t i = 0; i < AHeading->Count(); ++i) {
    TElement* c = TElement::From(AHeading->ChildNodes(i));
    if (!c || HtAsTextElement(c) || !c->BaseStyle() || c->BaseStyle()->Position() != epAbsolute ||
        !c->HasAttribute(u"data-vyk-hf-reach"))
      continue;
    // Text that is no number gives 0, which the test below rejects.
    const int32_t limit = PagingIntDef(c->GetAttribute(u"data-vyk-hf-reach"), 0);
    const float reach = AHeading->PaddingRect().Top + c->OuterRect.Bottom;
    // The limit must exceed the reach: padding top 10 and child bottom 80 reach 90, which counts
    // under a limit of 120 but not of 90.
    if (limit > 0 && float(limit) > reach && reach > best) {
      best = reach;
      bestLimit = limit;
    }
  }
  if (best > 0 && AHeading->Document) {
    THtDocument* d = AHeading->Document;
    ++d->HFReachCount;
    char buf[120];
    std::snprintf(buf, sizeof buf, "marked child of the heading reaches %d px (limit %d px): asked of the top margin",
                  int(std::nearbyint(best)), int(bestLimit));
    d->HFReachInfo = platform::Utf8ToString(buf);
  }
  return best;
}

// AFrom itself counts as part of the chain, and a null AFrom gives false. The step limit ends the
// walk on a looped chain.
bool THtDocument::SectionChainContains(TPageBreakElement* AFrom, TPageBreakElement* ATarget) {
  TPageBreakElement* s = AFrom;
  for (int32_t steps = 0; s && steps <= 100000; ++steps, s = s->FPrevSection)
    if (s == ATarget) return true;
  return false;
}

}  // namespace vyk
