/*
 * Turns a frame's Word properties into placement CSS by filling one style set in numbered steps.
 * Later steps read back what earlier ones wrote, so their order matters. The horizontal and
 * vertical positions first become left, top, float and position values; the steps after that
 * replace or shift them for headers, footers and side margins. The result also depends on the
 * document object's current state, such as its margins and whether a header or footer is being
 * converted. Wrap values and the lowest header frame bottom are written back into that object.
 */
#include "vyk/htoffice/word/WordFrame.h"

#include <algorithm>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/word/WordCssText.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

namespace sprm {
constexpr uint16_t kPPc = 0x261B;
constexpr uint16_t kPDxaAbs = 0x8418;
constexpr uint16_t kPDyaAbs = 0x8419;
constexpr uint16_t kPDxaWidth = 0x841A;
constexpr uint16_t kPDyaFromText = 0x442B;
constexpr uint16_t kTPc = 0x360D;
constexpr uint16_t kTDxaAbs = 0x940E;
constexpr uint16_t kTDyaAbs = 0x940F;
constexpr uint16_t kTDxaFromText = 0x9410;
constexpr uint16_t kTDxaFromTextRight = 0x941E;
}  // namespace sprm

// pcVert and pcHorz: 3 (none) when no position code is given.
struct TPositionCode {
  int32_t Vert = 3;
  int32_t Horz = 3;
};

// Both codes sit in the first operand byte, two bits each: 0x60 gives Vert 2 and Horz 1.
TPositionCode ReadPositionCode(const TWordProperty* Pc) {
  TPositionCode pc;
  if (Pc) {
    pc.Vert = (Pc->Byte(0) >> 4) & 3;
    pc.Horz = (Pc->Byte(0) >> 6) & 3;
  }
  return pc;
}

// The vertical positions 0, -4 (top), -8 (centre), -12 (bottom), -16 (inside), -20 (outside).
bool IsSpecialVertical(int32_t V) { return V == 0 || V == -4 || V == -8 || V == -12 || V == -16 || V == -20; }
// Unlike in the vertical test, 0 is not special here: a frame at 0 gets a left value of its own.
bool IsSpecialHorizontal(int32_t V) { return V == -4 || V == -8 || V == -12 || V == -16; }

// A px value's number; 0 when it is none.
int32_t PxNumber(const String& Value) {
  int32_t v = 0;
  return ParsePxInt(Value, v) ? v : 0;
}

bool InHeader(const TWordDocument& D) { return D.FInHeaderFooter && !D.FInFooter && D.FStoryDepth == 0; }

}  // namespace

String WordFramePropsToCss(const TWordPropertyList& Para, TWordDocument& Doc, bool AllFrames,
                           const TWordPropertyList* Table) {
  TCSSStyleSet css;
  const TWordDocument& D = Doc;
  // 1-2.
  const TWordProperty* tpc = Table ? Table->Find(sprm::kTPc) : nullptr;
  const TWordProperty* tdx = Table ? Table->Find(sprm::kTDxaAbs) : nullptr;
  const TWordProperty* tdy = Table ? Table->Find(sprm::kTDyaAbs) : nullptr;
  // A table's position code replaces the paragraph's as a whole; the two are not merged.
  const TPositionCode pc = ReadPositionCode(tpc ? tpc : Para.Find(sprm::kPPc));
  const bool inHeader = InHeader(D);
  // 3.
  int32_t forcedLeft = -1;
  // This box is only a proposal: a forcedLeft of -1 means there is none, and step 7 decides
  // whether it is applied.
  int32_t forcedWidth = 0;
  const TWordProperty* width = Para.Find(sprm::kPDxaWidth);
  // A width of 0 counts the same as no width property.
  const bool fullWidthHF = D.FInHeaderFooter && D.FFrameId >= 2 && !(width && width->AsWord() != 0);
  // 4.
  const int32_t pageWidth = static_cast<int32_t>(HtRound(D.FPageWidthPx));
  const int32_t leftMargin = D.FMarginsPx[0];
  const int32_t textWidth = pageWidth - D.FMarginsPx[0] - D.FMarginsPx[2];
  // With Horz 2 the frame is measured across the page, otherwise across the text column: a page of
  // 800 px with side margins of 100 px gives origin 0 and extent 800, or origin 100 and extent
  // 600.
  const int32_t originX = pc.Horz == 2 ? 0 : leftMargin;
  const int32_t extent = pc.Horz == 2 ? pageWidth : textWidth;
  // 5.
  bool haveHx = false;
  int32_t hx = 0;
  // Position codes are resolved to a side only in headers and footers, where -16 and -12 swap
  // sides on even pages: -16 floats right on an odd page, but on an even one gets neither float
  // nor left. -8 floats right everywhere unless the frame takes the full width.
  const auto horizontal = [&](int32_t V) {
    int32_t side = 0;
    if (D.FInHeaderFooter) {
      if (V == -16)
        side = D.FEvenPageStory ? 3 : 2;
      else if (V == -12)
        side = D.FEvenPageStory ? 2 : 3;
      else if (V == -4)
        side = 1;
    }
    if (fullWidthHF && IsSpecialHorizontal(V)) {
      RemoveCssValue(css, u"float");
      forcedLeft = originX;
      forcedWidth = extent;
      return;
    }
    if (V == -8 || side == 2) {
      css.SetValue(u"float", u"right");
      return;
    }
    RemoveCssValue(css, u"float");
    if (side == 1) {
      forcedLeft = originX;
      forcedWidth = extent;
    } else if (side == 0 && V != -12) {
      // Outside footers a page-based distance loses the left margin, so 120 px with a margin of
      // 100 px gives 20 px. In footers the margin is added to the other distances instead, so that
      // all of them count from the page edge.
      int32_t left = TwipsToPx(V);
      if (D.FInFooter) {
        if (pc.Horz != 2) left += leftMargin;
      } else if (pc.Horz == 2) {
        left -= leftMargin;
      }
      css.SetValue(u"left", PxText(left));
      // The unshifted distance is kept because step 6 recomputes left for absolute header frames
      // from the header's own left margin.
      hx = TwipsToPx(V);
      haveHx = true;
    }
  };
  const auto vertical = [&](int32_t V) {
    // An aligned vertical position sets neither position nor top, so the later steps that ask for
    // either pass such a frame by.
    if (IsSpecialVertical(V)) return;
    const int32_t h = TwipsToPx(V);
    // Only a positive distance makes the frame absolute; zero and negative ones stay relative to
    // the flow, even with AllFrames.
    if (h > 0 && (AllFrames || pc.Vert == 0 || pc.Vert == 1)) {
      // The page or margin distance is rebased to the container. In a header with a top margin of
      // 96 px and a header distance of 48 px, 60 px from the page becomes 12 px, and 10 px from
      // the margin becomes 58 px.
      int32_t top = h;
      const TWordSection* first = D.FSections.empty() ? nullptr : &D.FSections.front();
      if (D.FInFooter)
        top = h - (first ? first->PageHeightPx - first->BottomPx - first->FooterDistPx : 0);
      else if (inHeader && pc.Vert == 1)
        top = h - D.FHfHeaderDist;
      else if (inHeader && pc.Vert == 0)
        top = h + D.FHfTopMargin - D.FHfHeaderDist;
      else if (pc.Vert == 1)
        top = h - (first ? first->TopPx : 0);
      css.SetValue(u"position", u"absolute");
      css.SetValue(u"top", PxText(top));
    } else {
      css.SetValue(u"position", u"relative");
      css.SetValue(u"top", PxText(h));
    }
  };
  const String maxWidth = PxText(textWidth);
  // The properties are applied in list order, so a later one overrides an earlier one. Positions
  // that the table gives itself are skipped here and applied after the loop.
  for (const TWordProperty& p : Para.Props) {
    if ((p.Sprm == sprm::kPDxaAbs && tdx) || (p.Sprm == sprm::kPDyaAbs && tdy)) continue;
    css.SetValue(u"max-width", maxWidth);
    if (p.Group() != 0) continue;
    if (p.Sprm == sprm::kPDxaAbs)
      horizontal(SignedWord(p));
    else if (p.Sprm == sprm::kPDyaAbs)
      vertical(SignedWord(p));
    else if (p.Sprm == sprm::kPDxaWidth && p.AsWord() != 0)
      css.SetValue(u"width", PxText(TwipsToPx(SignedWord(p))));
  }
  if (tdx) {
    css.SetValue(u"max-width", maxWidth);
    horizontal(SignedWord(*tdx));
  }
  if (tdy) {
    css.SetValue(u"max-width", maxWidth);
    vertical(SignedWord(*tdy));
  }
  // 6.
  if (haveHx && inHeader && css.GetValue(u"position") == u"absolute")
    css.SetValue(u"left", PxText(pc.Horz == 2 ? hx : hx + D.FHfLeftMargin));
  // 7.
  const String position = css.GetValue(u"position");
  // The forced box is used only where no width was given and the frame is absolute or still at the
  // top of the flow.
  if (forcedLeft >= 0 && css.GetValue(u"width").empty() &&
      (position == u"absolute" || (position == u"relative" && css.GetValue(u"top") == u"0px"))) {
    // Without a top, the absolute box keeps the vertical place it had in the flow; a top of 0px
    // would move it to the container's top.
    if (position != u"absolute") RemoveCssValue(css, u"top");
    css.SetValue(u"position", u"absolute");
    RemoveCssValue(css, u"float");
    css.SetValue(u"left", PxText(forcedLeft));
    css.SetValue(u"width", PxText(forcedWidth));
    css.SetValue(u"max-width", PxText(forcedWidth));
    if (!fullWidthHF) css.SetValue(u"text-align", u"center");
  }
  // 8. A header frame at the top of the flow floats left, as its text wraps around it.
  if (D.FInHeaderFooter && css.GetValue(u"position") == u"relative" && css.GetValue(u"float").empty() &&
      css.GetValue(u"top") == u"0px")
    css.SetValue(u"float", u"left");
  // 9.
  FooterFrameAbsolute(Para, D, css);
  // 10-11.
  Doc.FWrapPin.clear();
  // Both values are cleared on each call so that a former frame's wrap does not carry over, and at
  // most one is filled below.
  Doc.FWrapDrop.clear();
  if (Table && pc.Vert == 2 && D.FListsActive && !D.FInHeaderFooter && !D.FInFooter &&
      css.GetValue(u"position") == u"relative") {
    const int32_t top = PxNumber(css.GetValue(u"top"));
    // A top from -7 to 0 px sets neither value. A top of -20 px with a left distance of 12 px and
    // no right one gives "12,0"; a top of 15 px gives "15".
    if (top < -7) {
      const TWordProperty* l = Table->Find(sprm::kTDxaFromText);
      const TWordProperty* r = Table->Find(sprm::kTDxaFromTextRight);
      const int32_t left = l ? std::max(0, TwipsToPx(SignedWord(*l))) : 0;
      const int32_t right = r ? std::max(0, TwipsToPx(SignedWord(*r))) : 0;
      Doc.FWrapPin = platform::AsciiToString(std::to_string(left) + "," + std::to_string(right));
    } else if (top > 0) {
      Doc.FWrapDrop = platform::AsciiToString(std::to_string(top));
    }
  }
  // 12.
  int32_t left = 0;
  // With a side margin of 30 px, a left of 20 px becomes -10 px for a page-based relative frame
  // and 50 px for an absolute one that is not page-based. The other combinations keep their left.
  if (D.FSectionSideMargin != 0 && D.FListsActive && !D.FInHeaderFooter && !D.FInFooter &&
      ParsePxInt(css.GetValue(u"left"), left)) {
    const String pos = css.GetValue(u"position");
    if (pc.Horz == 2 && pos == u"relative")
      css.SetValue(u"left", PxText(left - D.FSectionSideMargin));
    else if (pc.Horz != 2 && pos == u"absolute")
      css.SetValue(u"left", PxText(left + D.FSectionSideMargin));
  }
  // 13.
  if (inHeader && css.GetValue(u"position") == u"absolute" && !Table)
    Doc.FHfPushBottom = std::max(Doc.FHfPushBottom, FrameReachesBody(Para, D));
  return css.AsString();
}

int32_t FrameReachesBody(const TWordPropertyList& Para, const TWordDocument& Doc) {
  const TWordProperty* pcProp = Para.Find(sprm::kPPc);
  if (!pcProp) return 0;
  const TPositionCode pc = ReadPositionCode(pcProp);
  const TWordProperty* fromText = Para.Find(sprm::kPDyaFromText);
  if (pc.Vert != 1 || pc.Horz == 3 || !Para.IsWrapNoBeside() || !fromText) return 0;
  const int32_t distance = fromText->AsWord() & 0x7FFF;
  if (distance == 0) return 0;
  const TWordProperty* y = Para.Find(sprm::kPDyaAbs);
  if (!y || IsSpecialVertical(SignedWord(*y))) return 0;
  const int32_t top = TwipsToPx(SignedWord(*y));
  // The frame has to start inside the header's top margin; one that starts lower pushes nothing.
  if (top <= 0 || top > Doc.FHfTopMargin) return 0;
  const TWordProperty* x = Para.Find(sprm::kPDxaAbs);
  if (!x || IsSpecialHorizontal(SignedWord(*x))) return 0;
  int32_t left = TwipsToPx(SignedWord(*x));
  if (pc.Horz == 0 || pc.Horz == 1) left += Doc.FHfLeftMargin;
  const TWordProperty* w = Para.Find(sprm::kPDxaWidth);
  const int32_t width = w ? TwipsToPx(w->AsWord()) : 0;
  // The frame must overlap the text column horizontally, so one that stands wholly in a side
  // margin returns 0.
  if (width <= 0 || left >= Doc.FHfTextRight || Doc.FHfLeftMargin >= left + width) return 0;
  const int32_t bottom = top + TwipsToPx(distance);
  // A top of 80 px and a distance of 30 px give 110, which counts when the top margin is 96 px and
  // the body limit is above 110.
  return bottom > Doc.FHfTopMargin && bottom < Doc.FHfBodyLimit ? bottom : 0;
}

void FooterFrameAbsolute(const TWordPropertyList& Para, const TWordDocument& Doc, TCSSStyleSet& Css) {
  // Step 8 runs first, so a footer frame it has floated is left alone here.
  if (!Doc.FInHeaderFooter || !Css.GetValue(u"float").empty() || !Doc.FInFooter) return;
  const TWordProperty* y = Para.Find(sprm::kPDyaAbs);
  if (!y || IsSpecialVertical(SignedWord(*y))) return;
  const int32_t a = TwipsToPx(SignedWord(*y));
  const int32_t vert = ReadPositionCode(Para.Find(sprm::kPPc)).Vert;
  if (a == 0 || (vert != 2 && vert != 3)) return;
  // This must be read before position is overwritten, as it decides below whether left moves into
  // the margin.
  const bool wasAbsolute = Css.GetValue(u"position") == u"absolute";
  Css.SetValue(u"position", u"absolute");
  // An absolute box without a width shrinks to its content, so the maximum width becomes the
  // width.
  if (Css.GetValue(u"width").empty() && !Css.GetValue(u"max-width").empty())
    Css.SetValue(u"width", Css.GetValue(u"max-width"));
  // With top on auto the box stays at its place in the flow, and the margin moves it from there.
  Css.SetValue(u"top", u"auto");
  Css.SetValue(u"margin-top", PxText(a));
  const String left = Css.GetValue(u"left");
  if (!wasAbsolute && !left.empty()) {
    Css.SetValue(u"margin-left", left);
    Css.SetValue(u"left", u"auto");
  }
}

}  // namespace vyk
