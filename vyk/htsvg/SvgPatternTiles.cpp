/*
 * Turns the attributes of an SVG pattern into a grid of repeated tiles over a box, and paints the
 * case where the pattern holds a single picture. Both tile calculations build the rectangle of the
 * tile at column 0 and row 0, find the inclusive column and row ranges that cover the box, and
 * finish with a budget check on their count. A false result means the grid must not be used,
 * although the output struct may be partly filled by then. DrawPatternImage looks its nodes up
 * once per element, gets the grid from SvgImageTiles and draws the picture tile by tile.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgPaintServers.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Infinity fails the magnitude test, so what passes is finite and below ten million either way.
bool Usable(float V) { return !std::isnan(V) && std::fabs(V) < 1e7f; }

bool IsBlankOrComma(char16_t C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' ' || C == u','; }

// Column and row ranges of tiles over the bounds of Corners.
bool TileRange(const TPointF* Corners, const TRectF& Tile, float TW, float TH, int32_t& C0, int32_t& C1, int32_t& R0,
               int32_t& R1) {
  // The corners may come from a rotated or mirrored box, so their order says nothing and the
  // bounds are taken over all four.
  float minX = Corners[0].X, maxX = minX, minY = Corners[0].Y, maxY = minY;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, Corners[i].X);
    maxX = std::max(maxX, Corners[i].X);
    minY = std::min(minY, Corners[i].Y);
    maxY = std::max(maxY, Corners[i].Y);
  }
  // The far edge is pulled in by a thousandth of a tile so that rounding noise adds no extra
  // column. With tiles 10 wide from 0 and a box from 0 to 30.005, cb is 2.9995, its ceiling is 3
  // and the last column is 2; without the allowance it would be 3.
  const double ca = (minX - Tile.Left) / double(TW), cb = (maxX - Tile.Left) / double(TW) - 0.001;
  const double ra = (minY - Tile.Top) / double(TH), rb = (maxY - Tile.Top) / double(TH) - 0.001;
  // Must come before the casts: converting a double beyond the int32_t range is undefined. The
  // limit also keeps the column and row counts computed by the callers from overflowing.
  for (double v : {ca, cb, ra, rb})
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return false;
  C0 = int32_t(std::floor(ca));
  // A box without width still gets one column: at 20 with tiles 10 wide, ca is 2 and cb 1.999,
  // which alone would give last column 1, before the first.
  C1 = std::max(int32_t(std::ceil(cb)) - 1, C0);
  R0 = int32_t(std::floor(ra));
  R1 = std::max(int32_t(std::ceil(rb)) - 1, R0);
  return true;
}

void BoxCorners(const TRectF& Box, TPointF* C) {
  C[0] = {Box.Left, Box.Top};
  C[1] = {Box.Right, Box.Top};
  C[2] = {Box.Left, Box.Bottom};
  C[3] = {Box.Right, Box.Bottom};
}

// Each units attribute is tested for its non-default keyword: patternUnits with this,
// patternContentUnits with IsBBox. A missing or unknown value thus falls back to the default.
bool IsUserSpace(std::u16string_view V) { return SvgSameText(SvgStrip(V), u"userSpaceOnUse"); }
bool IsBBox(std::u16string_view V) { return SvgSameText(SvgStrip(V), u"objectBoundingBox"); }

// The tile rectangle from x, y, width and height (fractions of Box with BBoxUnits).
bool TileRect(std::u16string_view X, std::u16string_view Y, std::u16string_view W, std::u16string_view H,
              bool BBoxUnits, const TRectF& Box, TRectF& Tile) {
  float x, y, w, h;
  // Written as !(w > 0) so that NaN is refused along with zero and negative sizes.
  if (!SvgParseUserLengthOpt(X, BBoxUnits, x) || !SvgParseUserLengthOpt(Y, BBoxUnits, y) ||
      !SvgParseUserLength(W, BBoxUnits, w) || !SvgParseUserLength(H, BBoxUnits, h) || !(w > 0) || !(h > 0))
    return false;
  const float bw = Box.Right - Box.Left, bh = Box.Bottom - Box.Top;
  // With fractions, a box from 100 to 300 and x = 0.25, width = 0.5 give a tile from 150 to 250.
  if (BBoxUnits) Tile = {Box.Left + x * bw, Box.Top + y * bh, Box.Left + x * bw + w * bw, Box.Top + y * bh + h * bh};
  else Tile = {x, y, x + w, y + h};
  // Measured again from the float edges, because a small width added to a large coordinate can
  // round away to nothing, and TileRange divides by this size.
  return Tile.Right - Tile.Left >= 1e-4f && Tile.Bottom - Tile.Top >= 1e-4f && SvgRectIsUsable(Tile);
}

}  // namespace

// Looks at the edges alone: an empty or inverted rectangle passes, so callers that divide by the
// size or scale by it test that themselves.
bool SvgRectIsUsable(const TRectF& R) { return Usable(R.Left) && Usable(R.Top) && Usable(R.Right) && Usable(R.Bottom); }

// Columns and rows are doubles so that the product cannot overflow an integer. A pattern without
// content counts as one draw per tile, which keeps the second limit in force.
bool SvgPatternTileBudget(double Cols, double Rows, int32_t ContentCount) {
  const double n = Cols * Rows;
  return n <= kSvgPatternTileLimit && n * std::max(ContentCount, 1) <= kSvgPatternDrawLimit;
}

// With no positive picture size only the tile count is limited. Otherwise each tile is charged the
// picture's full pixels at four bytes: 10 tiles of 100 by 100 cost 400,000.
bool SvgImageTileBudget(double Cols, double Rows, double W, double H) {
  const double n = Cols * Rows;
  if (n > kSvgImageTileLimit) return false;
  return !(W > 0 && H > 0) || n * W * H * 4 <= kSvgImageBytesLimit;
}

// The tile may fall short of the box on each side by 2% of its size, but at least by 4 units: 4
// for a tile 100 wide, 10 for one 500 wide. Reaching beyond the box gives a negative difference,
// which passes.
bool SvgTileCoversBox(const TSvgImageTiles& T, const TRectF& Box) {
  const float tx = std::max(0.02f * (T.Tile.Right - T.Tile.Left), 4.f);
  const float ty = std::max(0.02f * (T.Tile.Bottom - T.Tile.Top), 4.f);
  return T.Tile.Left - Box.Left <= tx && Box.Right - T.Tile.Right <= tx && T.Tile.Top - Box.Top <= ty &&
         Box.Bottom - T.Tile.Bottom <= ty;
}

// Reads the attributes through the pattern chain. The order matters: the view box can overrule the
// content units, which decide whether an empty box is acceptable, and the scales need the finished
// tile.
bool SvgPatternTiles(const TSvgPatternChain& Chain, int32_t Count, const TRectF& Box,
                     const THtMatrixData& PatternMatrix, bool HasPatternTransform, TSvgPatternTiles& T,
                     int32_t ContentCount) {
  T = TSvgPatternTiles();
  if (!SvgRectIsUsable(Box)) return false;
  const float bw = Box.Right - Box.Left, bh = Box.Bottom - Box.Top;
  const bool bboxUnits = !IsUserSpace(SvgChainAttr(Chain, Count, u"patternUnits"));
  T.ContentBBox = IsBBox(SvgChainAttr(Chain, Count, u"patternContentUnits"));
  float vb[4] = {0, 0, 0, 0};
  {
    const String text = SvgChainAttr(Chain, Count, u"viewBox");
    std::u16string_view rest = text;
    int32_t n = 0;
    bool ok = true;
    // Any run of blanks and commas separates two tokens. Bad and surplus tokens are counted too,
    // so five numbers do not pass as a view box of four.
    while (!rest.empty()) {
      size_t i = 0;
      while (i < rest.size() && IsBlankOrComma(rest[i])) ++i;
      size_t j = i;
      while (j < rest.size() && !IsBlankOrComma(rest[j])) ++j;
      if (j > i) {
        float v;
        if (n < 4 && SvgParseUserLength(rest.substr(i, j - i), false, v)) vb[n] = v;
        else ok = false;
        ++n;
      }
      rest = rest.substr(j);
    }
    // A malformed view box is ignored as if absent, whereas a well-formed one with a zero or
    // negative size disables the pattern.
    if (ok && n == 4) {
      if (vb[2] <= 0 || vb[3] <= 0) return false;
      T.HasViewBox = true;
      T.ContentBBox = false;
    }
  }
  // A box without width or height, such as that of a straight line, is acceptable only when
  // neither the tile nor its content is measured in fractions of it.
  if (!((!bboxUnits && !T.ContentBBox) || (bw > 0 && bh > 0))) return false;
  if (!TileRect(SvgChainAttr(Chain, Count, u"x"), SvgChainAttr(Chain, Count, u"y"),
                SvgChainAttr(Chain, Count, u"width"), SvgChainAttr(Chain, Count, u"height"), bboxUnits, Box, T.Tile))
    return false;
  T.TileWidth = T.Tile.Right - T.Tile.Left;
  T.TileHeight = T.Tile.Bottom - T.Tile.Top;
  if (T.HasViewBox) {
    T.ViewX = vb[0];
    T.ViewY = vb[1];
    T.ScaleX = T.TileWidth / vb[2];
    T.ScaleY = T.TileHeight / vb[3];
    const String par = SvgChainAttr(Chain, Count, u"preserveAspectRatio");
    float ax = 0.5f, ay = 0.5f;
    bool slice = false;
    // An empty value means centred and fitted inside. When the parser returns false for other
    // text, the two scales stay separate and the view box is stretched over the tile.
    if (par.empty() || SvgParseAspectRatio(par, ax, ay, slice)) {
      if (par.empty()) {
        ax = ay = 0.5f;
        slice = false;
      }
      // A 200 by 100 tile with a 50 by 50 view box has scales 4 and 2. Fitting takes 2, so the
      // content is 100 by 100 with OffsetX 50; slicing takes 4, so it is 200 by 200 with OffsetY
      // -50 when centred.
      const float s = slice ? std::max(T.ScaleX, T.ScaleY) : std::min(T.ScaleX, T.ScaleY);
      T.OffsetX = (T.TileWidth - vb[2] * s) * ax;
      T.OffsetY = (T.TileHeight - vb[3] * s) * ay;
      T.ScaleX = T.ScaleY = s;
    }
  }
  TPointF corners[4];
  BoxCorners(Box, corners);
  // The grid is laid out in pattern space, so the box is taken there through the inverse matrix;
  // without an inverse there is no grid. The bounds of a rotated box can include tiles that it
  // does not touch.
  if (HasPatternTransform) {
    THtMatrixData inv = PatternMatrix;
    if (!inv.Inverse()) return false;
    for (TPointF& c : corners) c = inv.TransformPoint(c);
  }
  if (!TileRange(corners, T.Tile, T.TileWidth, T.TileHeight, T.FirstCol, T.LastCol, T.FirstRow, T.LastRow))
    return false;
  return SvgPatternTileBudget(double(T.LastCol - T.FirstCol + 1), double(T.LastRow - T.FirstRow + 1), ContentCount);
}

// Overwrites the calculated opacity of the subtree for drawing it as pattern content. Ops receives
// each element with its previous value, parents before children, which is what a caller needs to
// put the styles back. With Factor 0.5, a group of opacity 0.5 gets 0.25 and its child of opacity
// 0.8 gets 0.2.
void SvgCollectPatternOps(THtNode* Root, float Factor, TSvgPatternOps& Ops, int32_t Depth) {
  if (Depth > kSvgPatternOpsDepth || !Root) return;
  for (int32_t i = 0; i < Root->Count(); ++i) {
    TElement* child = TElement::From(Root->ChildNodes(i));
    if (!child || child->Tag().empty() || !child->BaseStyle()) continue;
    // Beyond the limit the style is left alone as well, so no opacity is changed without a saved
    // entry.
    if (int32_t(Ops.size()) >= kSvgPatternOpsLimit) continue;
    TBaseElementStyle* s = child->BaseStyle();
    Ops.push_back({child, s->CalculatedOpacity});
    s->CalculatedOpacity = s->Opacity() * Factor;
    SvgCollectPatternOps(child, s->CalculatedOpacity, Ops, Depth + 1);
  }
}

// Collects the svg elements from Node outwards, then lays them out from the outermost inwards,
// because a nested svg may take its size as a percentage of the viewport around it.
void SvgPrepareViewports(THtNode* Node, TFlow* Flow) {
  std::vector<TSVGElement*> roots;
  for (THtNode* p = Node; p; p = p->Parent())
    if (p->ClassType()->InheritsFrom(&TSVGElement::ClassInfo)) roots.push_back(static_cast<TSVGElement*>(p));
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (!(*it)->ChildBoxesDone) (*it)->EnsureChildBoxes(Flow);
}

// Degenerate is set only when SvgParseScaleTranslate returns 1 for the use element's transform;
// DrawPatternImage then treats the fill as done with nothing drawn. Any other false leaves the
// painting to the caller.
bool SvgImageTiles(THtNode* Pattern, THtNode* Image, THtNode* Use, const TRectF& Box, float NW, float NH,
                   TSvgImageTiles& T, bool& Degenerate) {
  Degenerate = false;
  T = TSvgImageTiles();
  if (Pattern->HasAttribute(u"viewBox") || Pattern->HasAttribute(u"patternTransform") ||
      Image->HasAttribute(u"transform") || !SvgRectIsUsable(Box))
    return false;
  const float bw = Box.Right - Box.Left, bh = Box.Bottom - Box.Top;
  const bool bboxUnits = !IsUserSpace(Pattern->GetAttribute(u"patternUnits"));
  const bool contentBBox = IsBBox(Pattern->GetAttribute(u"patternContentUnits"));
  if ((bboxUnits || contentBBox) && !(bw > 0 && bh > 0)) return false;
  float ix, iy, iw, ih;
  if (!SvgParseUserLengthOpt(Image->GetAttribute(u"x"), contentBBox, ix) ||
      !SvgParseUserLengthOpt(Image->GetAttribute(u"y"), contentBBox, iy) ||
      !SvgParseUserLength(Image->GetAttribute(u"width"), contentBBox, iw) ||
      !SvgParseUserLength(Image->GetAttribute(u"height"), contentBBox, ih))
    return false;
  if (Use) {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    const int32_t r = SvgParseScaleTranslate(Use->GetAttribute(u"transform"), sx, sy, tx, ty);
    if (r == 1) Degenerate = true;
    if (r != 0) return false;
    float ux, uy;
    if (!SvgParseUserLengthOpt(Use->GetAttribute(u"x"), contentBBox, ux) ||
        !SvgParseUserLengthOpt(Use->GetAttribute(u"y"), contentBBox, uy))
      return false;
    // The use element's offset is added before scaling and the translation after it: with sx = 2,
    // tx = 3, ux = 10 and ix = 5 the result is 33. A negative scale makes the size negative, which
    // the test below refuses.
    ix = float(sx * (ux + ix) + tx);
    iy = float(sy * (uy + iy) + ty);
    iw = float(iw * sx);
    ih = float(ih * sy);
  }
  if (!(iw > 0) || !(ih > 0)) return false;
  if (!TileRect(Pattern->GetAttribute(u"x"), Pattern->GetAttribute(u"y"), Pattern->GetAttribute(u"width"),
                Pattern->GetAttribute(u"height"), bboxUnits, Box, T.Tile))
    return false;
  const float tw = T.Tile.Right - T.Tile.Left, th = T.Tile.Bottom - T.Tile.Top;
  float ax = 0.5f, ay = 0.5f;
  bool slice = false;
  const bool aspect = SvgParseAspectRatio(Image->GetAttribute(u"preserveAspectRatio"), ax, ay, slice);
  // One tile over the whole box with a stretched picture filling it needs no tiling, so this case
  // is handed back to the caller. The comparison is with 0 and 1 for fractions, else with the tile
  // size.
  if (!aspect && SvgTileCoversBox(T, Box)) {
    const bool fills = contentBBox ? std::fabs(ix) <= 1e-4f && std::fabs(iy) <= 1e-4f &&
                                         std::fabs(iw - 1) <= 1e-4f && std::fabs(ih - 1) <= 1e-4f
                                   : std::fabs(ix) <= 0.01f && std::fabs(iy) <= 0.01f &&
                                         std::fabs(iw - tw) <= 0.01f && std::fabs(ih - th) <= 0.01f;
    if (fills) return false;
  }
  // Fractions are scaled by the box but start at the tile: with a box 200 wide, a tile at 100 and
  // ix = 0.1, the left edge is 120.
  if (contentBBox) T.ImageRect = {T.Tile.Left + ix * bw, T.Tile.Top + iy * bh, 0, 0};
  else T.ImageRect = {T.Tile.Left + ix, T.Tile.Top + iy, 0, 0};
  T.ImageRect.Right = T.ImageRect.Left + (contentBBox ? iw * bw : iw);
  T.ImageRect.Bottom = T.ImageRect.Top + (contentBBox ? ih * bh : ih);
  T.PlacedRect = T.ImageRect;
  // ImageRect is the area given to the picture, PlacedRect where the whole picture lands. For a
  // 200 by 100 picture in a 100 by 100 area, fitting gives 100 by 50; slicing gives 200 by 100,
  // overhanging by 50 on either side when centred.
  if (aspect && NW > 0 && NH > 0) {
    const float rw = T.ImageRect.Right - T.ImageRect.Left, rh = T.ImageRect.Bottom - T.ImageRect.Top;
    const float s = slice ? std::max(rw / NW, rh / NH) : std::min(rw / NW, rh / NH);
    const float left = T.ImageRect.Left + (rw - NW * s) * ax, top = T.ImageRect.Top + (rh - NH * s) * ay;
    T.PlacedRect = {left, top, left + NW * s, top + NH * s};
  }
  if (!SvgRectIsUsable(T.Tile) || !SvgRectIsUsable(T.ImageRect) || !SvgRectIsUsable(T.PlacedRect)) return false;
  TPointF corners[4];
  BoxCorners(Box, corners);
  if (!TileRange(corners, T.Tile, tw, th, T.FirstCol, T.LastCol, T.FirstRow, T.LastRow)) return false;
  return SvgImageTileBudget(double(T.LastCol - T.FirstCol + 1), double(T.LastRow - T.FirstRow + 1), NW, NH);
}

bool SvgPatternImageOff() {
  // Read once per process, so later changes to the environment have no effect.
  static const bool off = [] {
    const char* v = std::getenv("ZV_NO_SVGPATTERNIMG");
    return v && std::string_view(v) == "1";
  }();
  return off;
}

// True means the fill needs no further painting, even if nothing was drawn; false asks the caller
// to paint it another way.
bool TSVGBaseElement::DrawPatternImage(THtCanvas* Canvas, THtImage* Picture) {
  if (!Container || Container == static_cast<TStyledHTMLNode*>(Document) || !Picture) return false;
  if (!FPatternImageResolved) {
    // Raised before the lookup so that a failed one is not repeated at every paint.
    FPatternImageResolved = true;
    TSVGElementStyle* s = SvgStyle();
    const String id = s->FillUrl.size() > 1 ? s->FillUrl.substr(1) : String();
    if (THtNode* node = SvgFindElementById(this, u"", id)) {
      // A direct image child is preferred; a use element is consulted only when there is none.
      for (int32_t i = 0; i < node->Count() && !FPatternImage; ++i)
        if (SvgSameText(node->ChildNodes(i)->Tag(), u"image")) FPatternImage = node->ChildNodes(i);
      if (!FPatternImage) FPatternImage = SvgPatternUseImage(node, Container, FPatternImageUse);
      if (FPatternImage) FPatternElement = node;
    }
  }
  if (!FPatternElement || !FPatternImage) return false;
  TSvgImageTiles t;
  bool degenerate = false;
  if (!SvgImageTiles(FPatternElement, FPatternImage, FPatternImageUse, OuterRect, float(Picture->Width),
                     float(Picture->Height), t, degenerate))
    return degenerate;
  const float tw = t.Tile.Right - t.Tile.Left, th = t.Tile.Bottom - t.Tile.Top;
  const auto shifted = [](const TRectF& R, float DX, float DY) {
    return TRectF{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
  };
  for (int32_t row = t.FirstRow; row <= t.LastRow; ++row)
    for (int32_t col = t.FirstCol; col <= t.LastCol; ++col) {
      const float dx = col * tw, dy = row * th;
      const TRectF tile = shifted(t.Tile, dx, dy);
      // The overlap only decides whether the tile is drawn at all. The clip further down is to the
      // tile, not to the box.
      const TRectF overlap = HtIntersectRectF(tile, OuterRect);
      if (!(overlap.Right > overlap.Left && overlap.Bottom > overlap.Top)) continue;
      const TRectF visible = HtIntersectRectF(shifted(t.ImageRect, dx, dy), tile);
      if (!(visible.Right > visible.Left && visible.Bottom > visible.Top)) continue;
      const TRectF placed = shifted(t.PlacedRect, dx, dy);
      // Saving the state and clipping are skipped unless the placed picture sticks out of its
      // visible part by more than 0.01.
      const bool clip = visible.Left - placed.Left > 0.01f || visible.Top - placed.Top > 0.01f ||
                        placed.Right - visible.Right > 0.01f || placed.Bottom - visible.Bottom > 0.01f;
      if (clip) {
        Canvas->SaveState();
        Canvas->IntersectClip(visible);
      }
      Canvas->DrawImage(Picture, placed, BaseStyle()->CalculatedOpacity);
      if (clip) Canvas->RestoreState();
    }
  return true;
}

}  // namespace vyk
