// The floating shapes of Word text: a drawn-object character's anchor (FFloatPics) names
// a shape of the drawings, which is drawn by the OfficeArt shape code and placed here:
// absolutely, behind or in front of the text, as a CSS float with its wrap distances as
// margins, or as an inline block. Header and footer stories place theirs on the page.
#include <algorithm>
#include <string>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordFloatPlacement.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// A four-byte operand by its sprm code, read in AnchorLineHeight as two words.
constexpr uint16_t kPDyaLine = 0x6412;
// Floats whose anchor x lies past this many px float right.
constexpr int32_t kLeftFloatLimit = 200;
// The line height of an anchor without a font size, and the leading of one with it.
constexpr float kDefaultLineHeight = 18.4f;
constexpr float kLineLeading = 1.15f;

String Decimal(int64_t N) { return platform::AsciiToString(std::to_string(N)); }

// Run before and after drawing, so the page measures set for one anchor do not stay on a shape
// that outlives the call.
void ClearRelativePosition(TOfficeArtShape& Shape) {
  Shape.HRelativeTo = Shape.VRelativeTo = 0;
  Shape.RelativeA = Shape.RelativeB = Shape.RelativeC = Shape.RelativeD = 0;
}

}  // namespace

// The anchor's own below-text flag counts only with wrap type 3; with other wrap types the shape's
// property alone decides.
bool TWordDocument::IsBehindText(const TOfficeArtShape* Shape, int32_t WrapType, bool BelowText) {
  return (Shape && Shape->IsBehindText()) || (BelowText && WrapType == 3);
}

// In the body, a box behind the text or with wrap type 3 gives 1 when measured from the paragraph
// and 2 when from the margin. A box of wrap type 0 or 2 measured from the paragraph gives 3. The
// remaining cases, headers, footers and page-anchored shapes among them, give 0.
int32_t TWordDocument::TextBoxPlacementMode(const TWordTextBox& Box, const TOfficeArtShape* Shape, bool Behind) const {
  if (FInHeaderFooter || IsPageAnchored(Shape, Box.VertRelation)) return 0;
  if (Behind || Box.WrapType == 3) {
    if (Box.VertRelation == 0) return 2;
    if (Box.VertRelation == 2) return 1;
    return 0;
  }
  return Box.VertRelation == 2 && (Box.WrapType == 0 || Box.WrapType == 2) ? 3 : 0;
}

// Kind 1 floats left with the distance from the left text edge, Kind 2 floats right with the
// distance left over on the right. With a text width of 624, X 400 and Width 200 measured from the
// text edge give Kind 2 and offset 24, and X 30 gives Kind 1 and offset 30.
TWordFloatPlacement TWordDocument::FloatPlacement(int32_t X, int32_t Width, int32_t HorzRelation, const THtNode* Node,
                                                  const TOfficeArtShape* Shape) {
  const TWordFloatPlacement none;
  if (FSections.empty()) return none;
  const TWordFloatContext ctx = FloatContext(Node);
  if ((ctx.Rtl && HasAlignedHPosition(Shape)) || ctx.Kind == 1 || ctx.Kind == 3) return none;
  int64_t m = 0, avail = 0, limit = 0;
  if (ctx.Kind == 2) {
    // The page width comes from the first section whose side margins equal the header's paddings,
    // or from the first section when none matches.
    const auto same = std::find_if(FSections.begin(), FSections.end(), [&](const TWordSection& S) {
      return S.LeftPx == ctx.PadLeft && S.RightPx == ctx.PadRight;
    });
    const TWordSection& s = same != FSections.end() ? *same : FSections.front();
    m = ctx.PadLeft;
    avail = static_cast<int64_t>(s.PageWidthPx) - ctx.PadLeft - ctx.PadRight;
    limit = s.PageWidthPx;
  } else {
    const int32_t r = FSectionIndex >= 0 && static_cast<size_t>(FSectionIndex) < FSections.size() ? FSectionIndex : 0;
    // Page width and margins come from the section PrevPageSection names, but the columns come
    // from the current one; an index out of range falls back to the first section.
    const int32_t pi = PrevPageSection(r);
    const TWordSection& p = FSections[static_cast<size_t>(pi >= 0 && static_cast<size_t>(pi) < FSections.size() ? pi : 0)];
    int32_t colLeft = 0, colRight = 0;
    SectionSideShift(r, colLeft, colRight);
    const TWordSection& sr = FSections[static_cast<size_t>(r)];
    // In even columns only a shape near the left edge with relation 2 is placed.
    if (sr.ColumnCount > 1 && sr.EvenColumns && !(X <= kLeftFloatLimit && HorzRelation == 2)) return none;
    if (ctx.Rtl && sr.ColumnCount > 1) return none;
    m = static_cast<int64_t>(p.LeftPx) + colLeft;
    avail = static_cast<int64_t>(p.PageWidthPx) - p.LeftPx - p.RightPx - colLeft - colRight;
    limit = p.PageWidthPx;
  }
  // With relation 1 X counts from the page edge, so the left text edge m is taken off; otherwise
  // it is used as it is.
  int64_t pos = HorzRelation == 1 ? X - m : X;
  if (ctx.Rtl) {
    // Right-to-left shapes are kept on the page. The left edge is tested last and therefore wins
    // when the shape is wider than the page.
    if (m + pos + Width > limit) pos = limit - m - Width;
    if (m + pos < 0) pos = -m;
  }
  const auto clamp = [](int64_t V) { return static_cast<int32_t>(std::clamp<int64_t>(V, -kMaxPicturePx, kMaxPicturePx)); };
  // The side depends on the raw X, not on pos: a page-relative X of 210 floats right even where a
  // margin of 96 makes pos 114.
  if (X > kLeftFloatLimit) {
    if (avail <= 0) return none;
    return TWordFloatPlacement{2, clamp(avail - ctx.Right - pos - Width)};
  }
  return TWordFloatPlacement{1, clamp(pos - ctx.Left)};
}

// Gives the height in px of the anchor's line: the font's height or a default, then adjusted by
// the paragraph's line spacing.
float TWordDocument::AnchorLineHeight(const TWordPropertyList* CharProps) {
  float base = kDefaultLineHeight;
  if (CharProps) {
    TCSSStyleSet css;
    // WordCharPropsToCss runs with both flags set here, and the caller may be in the middle of a
    // run, so the previous values are put back.
    const bool para = FParaLevelChars, run = FRunLevelChars;
    FParaLevelChars = FRunLevelChars = true;
    WordCharPropsToCss(*CharProps, css);
    FParaLevelChars = para;
    FRunLevelChars = run;
    if (!css.GetValue(u"font-size").empty()) base = css.GetPx(u"font-size") * kLineLeading;
  }
  const TWordProperty* line = FParaProps ? FParaProps->Find(kPDyaLine) : nullptr;
  if (!line) return base;
  const uint32_t dyaLine = static_cast<uint32_t>(line->Byte(0) | line->Byte(1) << 8);
  const uint32_t mult = static_cast<uint32_t>(line->Byte(2) | line->Byte(3) << 8);
  if (mult == 1 && dyaLine < 31680) return base * static_cast<float>(dyaLine) / 240.0f;
  if (mult != 0) return base;
  // A negative value, stored as an unsigned word, is an exact height that ignores the font: 65176
  // is -360 twips, or 24 px.
  if (dyaLine >= 33856) return static_cast<float>(65536 - dyaLine) / 15.0f;
  if (dyaLine == 0) return base;
  // A positive value is a minimum: 240 twips is 16 px and leaves a base of 18.4 as it is, 600
  // gives 40.
  return std::max(base, static_cast<float>(dyaLine) / 15.0f);
}

// Applies when the shape is moved down by less than its height plus its lower wrap distance: Top
// 20, Height 100 and distance 5 give a margin of 25 px. It is appended after FloatCss, so it
// overrides a bottom margin set there.
String TWordDocument::FloatBottomMarginCss(int32_t Top, int32_t Height, const TOfficeArtShape* Shape) {
  const TRect d = ShapeWrapDistances(Shape);
  if (Top > 0 && static_cast<int64_t>(Top) < static_cast<int64_t>(Height) + d.Bottom)
    return u"margin-bottom:" + Decimal(static_cast<int64_t>(Top) + d.Bottom) + u"px;";
  return {};
}

// Finds the anchor at Cp and its shape, picks one of four ways to place it, and adds the resulting
// HTML to the current node. Nothing is written when the anchor, the shape or the shape's HTML is
// missing.
void TWordDocument::WriteFloatingShape(int32_t Cp, bool NotInShapeField, const TWordPropertyList* CharProps) {
  const int32_t index = FindFloatPic(Cp, Cp);
  if (index < 0 || !FShapes || !FNode) return;
  const TWordFloatPic& f = FFloatPics[static_cast<size_t>(index)];
  TOfficeArtShape* shape = FShapes->FindShapeDeep(f.ShapeId);
  if (!shape) return;
  TRect rect{TwipsToPx(f.XaLeft), TwipsToPx(f.YaTop), TwipsToPx(f.XaRight), TwipsToPx(f.YaBottom)};
  const bool behind = IsBehindText(shape, f.WrapType, f.BelowText != 0);
  const String z = (NotInShapeField || FStoryObjectsOnly) && behind ? String(u"z-index:-100;") : String();
  if (!z.empty() && !FInHeaderFooter) FHasBackShapes = true;
  const bool inHeader = FInHeaderFooter && !FInFooter && FStoryDepth == 0;

  ClearRelativePosition(*shape);
  // Only shapes drawn absolutely at the top level of a header or footer get the page measures,
  // taken from the section the story belongs to.
  if (FInHeaderFooter && FStoryDepth == 0 && FHfSection >= 0 && static_cast<size_t>(FHfSection) < FSections.size() &&
      (FStoryObjectsOnly || (NotInShapeField && (f.WrapType == 3 || !z.empty())))) {
    const TWordSection& s = FSections[static_cast<size_t>(FHfSection)];
    shape->SetRelativePosition(s.PageWidthPx, s.PageHeightPx, s.LeftPx, s.BottomPx);
  }

  String html;
  TWordFloatPlacement placed;
  if (FStoryObjectsOnly) {
    // A top-and-bottom shape of a header that reaches into the body pushes the body down.
    const int64_t b = static_cast<int64_t>(FHfHeaderDist) + rect.Bottom;
    // The shape must start within the top margin and end between it and the body limit;
    // FHfPushBottom then keeps the lowest such bottom edge.
    if (f.WrapType == 1 && inHeader && rect.Top < rect.Bottom && FHfHeaderDist + rect.Top <= FHfTopMargin &&
        b > FHfTopMargin && b < FHfBodyLimit) {
      // Only shapes that overlap the text area sideways push. With relation 1 the sides already
      // count from the page edge, otherwise the left margin is added.
      const int64_t o = f.HorzRelation == 1 ? 0 : FHfLeftMargin;
      if (o + rect.Right > FHfLeftMargin && o + rect.Left < FHfTextRight)
        FHfPushBottom = std::max(FHfPushBottom, static_cast<int32_t>(b));
    }
    // Shifted only after the push test, which works with the unshifted sides.
    rect.Left += FMarginsPx[0];
    rect.Right += FMarginsPx[0];
    html = shape->AsHTML(this, &FShapeCounter, u"position: absolute;" + z, &rect);
  } else if ((f.WrapType == 3 || !z.empty()) && NotInShapeField) {
    if (IsPageAnchored(shape, f.VertRelation)) {
      // The page-based top is reduced by where the story's content begins: the header distance in
      // a header, the top margin elsewhere.
      const int32_t t = inHeader ? FHfHeaderDist : FMarginsPx[1];
      rect.Top -= t;
      rect.Bottom -= t;
      html = shape->AsHTML(this, &FShapeCounter, u"position: absolute;" + z, &rect);
    } else {
      const String inner = shape->AsHTML(this, &FShapeCounter, u"position: absolute;" + z, &rect);
      // The relative span makes the anchor the origin of the absolutely placed shape.
      if (!inner.empty()) html = u"<span style=\"position:relative\">" + inner + u"</span>";
    }
  } else if (f.WrapType == 0 || f.WrapType == 2) {
    const int32_t x = rect.Left;
    // Needs the original sides, so it comes before the rectangle is moved to left 0; the
    // horizontal place is carried by the float's CSS from then on.
    placed = FloatPlacement(x, rect.Right - x, f.HorzRelation, FNode, shape);
    rect = TRect{0, rect.Top, rect.Right - x, rect.Bottom};
    // May move the top, so the CSS below is built from the rectangle after this call.
    ClampCellFloatTop(rect, FNode, FInHeaderFooter);
    const int32_t height = rect.Bottom - rect.Top;
    const String css = FloatCss(x, f.WrapSide, shape, rect.Top, height, placed.Kind, placed.Offset) +
                       FloatBottomMarginCss(rect.Top, height, shape);
    const String inner = shape->AsHTML(this, &FShapeCounter, u"position: relative;", &rect);
    if (!inner.empty()) html = u"<div style=\"" + css + u"\">" + inner + u"</div>";
  } else {
    ClampCellFloatTop(rect, FNode, FInHeaderFooter);
    String extra;
    if (f.WrapType == 1 && FAnchorOnlyPara && rect.Top >= 0 && !FInHeaderFooter && IsAtCellStart(FNode)) {
      const float h = AnchorLineHeight(CharProps);
      // The margin adds the line height to the top: 5 and 18.4 give 23.4 px. A shape already a
      // full line down gets none.
      if (h > static_cast<float>(rect.Top)) extra = u" margin-bottom: " + HtFloatToStr(rect.Top + h, 2) + u"px;";
    }
    const String inner = shape->AsHTML(this, &FShapeCounter, u"position: relative;", &rect);
    if (!inner.empty()) html = u"<div style=\"position:relative; display: inline-block;" + extra + u"\">" + inner + u"</div>";
  }
  ClearRelativePosition(*shape);
  if (html.empty()) return;
  // Kind is set only by the float branch, whose HTML starts with a div tag and a blank; those five
  // characters are replaced by the same tag with the mark added.
  if (placed.Kind == 1 || placed.Kind == 2) html = u"<div float-atx=\"1\" " + html.substr(5);
  FNode->AddHTML(html);
}

}  // namespace vyk
