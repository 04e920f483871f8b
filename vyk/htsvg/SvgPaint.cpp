/*
 * Turns an element's fill and stroke style into brushes and pens, and paints the fills that need
 * drawing of their own: pictures and patterns. Solid colours use the canvas's brushes, while url
 * fills get a brush cached on the element. Picture and pattern fills clip the canvas to the shape
 * and draw inside, with the canvas state restored even when drawing throws. Pattern content is
 * drawn through the normal Draw call and may itself hold pattern fills, so a depth, a stack and a
 * running tile count kept per thread bound the work. Transform lists and corner radii are resolved
 * here as well.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htsvg/SVGElementStyle.h"
#include "vyk/htsvg/SvgAttrValues.h"
#include "vyk/htsvg/SvgElements.h"
#include "vyk/htsvg/SvgPaintServers.h"
#include "vyk/htsvg/SvgPathGeometry.h"
#include "vyk/htsvg/SvgShapes.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The pattern painter's state of this thread.
thread_local int32_t tPatternDepth = 0;
// Only the entries below tPatternDepth are live: the patterns being painted now, outermost first.
thread_local THtNode* tPatternStack[kSvgPatternNesting] = {};
// Only grows while patterns paint; SetSvgThreadPatternTiles is the way to start it afresh.
thread_local double tPatternTiles = 0;

float Clamp01(float V) { return V < 0 ? 0 : (V > 1 ? 1 : V); }

bool NoPaint(uint32_t C) { return C == 0 || C == HtColorNone; }

}  // namespace

int32_t SvgPatternDepth() { return tPatternDepth; }
double SvgThreadPatternTiles() { return tPatternTiles; }
void SetSvgThreadPatternTiles(double Value) { tPatternTiles = Value; }

// A result of 0 means no solid fill. The two opacities multiply: an Opacity of 0.5 with a fill
// opacity of 0.5 applies 0.25.
uint32_t TSVGBaseElement::SolidFillColor(float Opacity) {
  TSVGElementStyle* s = SvgStyle();
  if (NoPaint(s->Fill)) return 0;
  return HtApplyOpacity(s->Fill, Clamp01(Opacity) * s->FillOpacity());
}

// A url fill takes precedence over the colour, and Opacity plays no part in it. A colour whose
// alpha byte ends up 0 gives null, so nothing is drawn for it.
THtBrush* TSVGBaseElement::FillBrush(float Opacity, const TRectF& Rect) {
  TSVGElementStyle* s = SvgStyle();
  if (!s->FillUrl.empty()) return PaintServerBrush(s->FillOpacity(), Rect);
  const uint32_t color = SolidFillColor(Opacity);
  THtCanvas* c = Canvas();
  return (color >> 24) && c ? c->GetBrush(color) : nullptr;
}

// Looks up the element's cached brushes by opacity and url, and builds one only on a miss; Rect
// matters only at that moment. The element owns the result, so callers must not delete it. A
// failed build is not remembered and is tried again on the next call.
THtBrush* TSVGBaseElement::PaintServerBrush(float OpacityKey, const TRectF& Rect) {
  const String& url = SvgStyle()->FillUrl;
  if (FFillBrush && SvgNearlyEqual(FFillBrushOpacity, OpacityKey) && FFillBrushUrl == url) return FFillBrush.get();
  for (size_t i = 0; i < FExtraBrushes.size(); ++i)
    if (SvgNearlyEqual(FExtraBrushOpacities[i], OpacityKey) && FExtraBrushUrls[i] == url) return FExtraBrushes[i].get();
  THtBrush* brush = SvgFillPaintBrush(this, Rect);
  if (!brush) return nullptr;
  if (!FFillBrush) {
    FFillBrush.reset(brush);
    FFillBrushOpacity = OpacityKey;
    FFillBrushUrl = url;
  } else {
    // The three lists run in parallel: the lookup above uses one index for all of them, so they
    // must grow together.
    FExtraBrushes.emplace_back(brush);
    FExtraBrushOpacities.push_back(OpacityKey);
    FExtraBrushUrls.push_back(url);
  }
  return brush;
}

// Strokes thinner than this (in user units) are not drawn.
constexpr float kSvgThinnestStroke = 1e-4f;

// Null means there is no stroke to draw. The width test is written as a negated >= so that a width
// that is not a number is refused too. The width of 1 given to GetPen is replaced by the real one
// in SetupPen.
THtPen* TSVGBaseElement::StrokePen(float Opacity) {
  TSVGElementStyle* s = SvgStyle();
  THtCanvas* c = Canvas();
  // A stroke with no width covers nothing; the canvas would draw a hairline for it.
  if (!c || NoPaint(s->Stroke) || !(s->FStrokeWidth >= kSvgThinnestStroke)) return nullptr;
  const uint32_t color = HtApplyOpacity(s->Stroke, s->FStrokeOpacity * Clamp01(Opacity));
  if (!(color >> 24)) return nullptr;
  THtPen* pen = c->GetPen(color, 1);
  SetupPen(pen);
  return pen;
}

void TSVGBaseElement::SetupPen(THtPen* Pen) {
  TSVGElementStyle* s = SvgStyle();
  Pen->SetSvgStroke(true);
  Pen->SetLineJoin(s->StrokeLineJoin);
  Pen->SetLineCap(s->StrokeLineCap);
  Pen->SetWidth(s->FStrokeWidth);
  Pen->SetDashOffset(s->StrokeDashOffset.PxF());
  if (!s->StrokeDashArray.empty()) Pen->SetDashes(s->StrokeDashArray);
}

bool TSVGBaseElement::FillVisible() {
  TSVGElementStyle* s = SvgStyle();
  return !s->FillUrl.empty() || !NoPaint(s->Fill);
}

bool TSVGBaseElement::StrokeVisible() {
  TSVGElementStyle* s = SvgStyle();
  if (NoPaint(s->Stroke)) return false;
  const uint32_t c = HtApplyOpacity(s->Stroke, s->FStrokeOpacity * std::min(1.f, s->Opacity()));
  return (c >> 24) && s->FStrokeWidth != 0;
}

// True means the brush was a picture and the fill is settled, even if nothing could be drawn;
// false tells the caller to fill another way. A picture not yet loaded is still drawn on a canvas
// that supports image references.
bool TSVGBaseElement::FillImageBrush(THtBrush* Brush, THtPath* ClipPath) {
  if (!Brush || Brush->Kind != hbImage) return false;
  THtCanvas* c = Canvas();
  if (!c) return true;
  THtImage* img = Brush->Image;
  if (!img || (!img->IsLoaded() && !c->ClassType()->GetFlags().Contains(hcfSupportsImageRef))) return true;
  c->SaveState();
  try {
    if (ClipPath) c->IntersectClip(ClipPath);
    else c->IntersectClip(OuterRect);
    // Tiling is tried first; when DrawPatternImage declines, the picture is stretched over the
    // element's whole box.
    if (!DrawPatternImage(c, img)) c->DrawImage(img, OuterRect, BaseStyle()->CalculatedOpacity);
  } catch (...) {
    c->RestoreState();
    throw;
  }
  c->RestoreState();
  return true;
}

// A picture brush without a picture gives false here, before FillImageBrush could report it as
// settled. Square corners need no path, because a null ClipPath clips to OuterRect.
bool TSVGBaseElement::FillImageBrushRect(THtBrush* Brush) {
  if (!Brush || Brush->Kind != hbImage || !Brush->Image) return false;
  float rx, ry;
  RectRadii(OuterRect, rx, ry);
  if (rx <= 0) return FillImageBrush(Brush, nullptr);
  std::unique_ptr<THtPath> path(NewPath());
  SvgAddRoundRectPath(*path, OuterRect, rx, ry);
  path->EndPath();
  return FillImageBrush(Brush, path.get());
}

bool TSVGBaseElement::FillImageBrushEllipse(THtBrush* Brush) {
  if (!Brush || Brush->Kind != hbImage || !Brush->Image) return false;
  std::unique_ptr<THtPath> path(NewPath());
  SvgAddEllipsePath(*path, OuterRect);
  path->EndPath();
  return FillImageBrush(Brush, path.get());
}

// Paints the referenced pattern tile by tile inside ClipPath, or inside OuterRect when that is
// null. Every refusal returns false before the canvas state or any opacity is touched, so the
// caller can still choose another fill.
bool TSVGBaseElement::FillPattern(TFlow* Flow, const THtDrawInfo& DI, THtPath* ClipPath) {
  THtCanvas* c = Canvas();
  if (!c || !Container || Container == static_cast<TStyledHTMLNode*>(Document) || tPatternDepth >= kSvgPatternNesting) return false;
  TSVGElementStyle* style = SvgStyle();
  // Drops the first character of the reference, the "#" before the id; a reference of one
  // character or less gives an empty id.
  const String id = style->FillUrl.size() > 1 ? style->FillUrl.substr(1) : String();
  THtNode* pattern = SvgFindElementById(this, u"", id);
  if (!pattern || !SvgSameText(pattern->Tag(), u"pattern")) return false;
  // A pattern never paints itself.
  for (int32_t i = 0; i < tPatternDepth; ++i)
    if (tPatternStack[i] == pattern) return false;
  TSvgPatternChain chain{};
  const int32_t count = SvgPatternChain(this, pattern, chain);
  THtNode* content = SvgChainContent(chain, count);
  if (!content) return false;
  THtMatrixData matrix;
  matrix.Reset();
  bool transformed = false;
  if (const String t = SvgChainAttr(chain, count, u"patternTransform"); !t.empty())
    transformed = ParseTransformList(matrix, t);
  const int32_t contentCount = SvgCountDrawables(content, 0);
  TSvgPatternTiles tiles;
  if (!SvgPatternTiles(chain, count, OuterRect, matrix, transformed, tiles, contentCount)) return false;
  // The cost is tiles times drawables, counting at least one drawable: 10 columns by 10 rows with
  // 3 drawables cost 300. Nested patterns add to the same thread total.
  const double draws =
      double(tiles.LastCol - tiles.FirstCol + 1) * (tiles.LastRow - tiles.FirstRow + 1) * std::max(contentCount, 1);
  if (tPatternTiles + draws > kSvgThreadTileBudget) return false;
  // Comes after the other checks, so that a pattern refused for another reason is not charged to
  // the document.
  if (!SvgChargePatternCost(Root(), draws)) return false;
  tPatternTiles += std::trunc(draws);

  SvgPrepareViewports(content, Flow);
  for (int32_t i = 0; i < content->Count(); ++i)
    if (content->ChildNodes(i)->ClassType()->InheritsFrom(&TSVGBaseElement::ClassInfo))
      static_cast<TSVGBaseElement*>(content->ChildNodes(i))->BoxForUse();

  c->SaveState();
  tPatternStack[tPatternDepth++] = pattern;
  TSvgPatternOps ops;
  TElement* contentElement = TElement::From(content);
  if (contentElement && contentElement->BaseStyle()) {
    TBaseElementStyle* cs = contentElement->BaseStyle();
    // The old opacity is noted before it is overwritten, so that finish can put it back. The
    // content then takes on the filled element's opacity times its fill opacity.
    ops.push_back({contentElement, cs->CalculatedOpacity});
    cs->CalculatedOpacity = Clamp01(style->CalculatedOpacity) * style->FillOpacity();
    SvgCollectPatternOps(content, cs->CalculatedOpacity, ops, 0);
  }
  std::unique_ptr<THtPath> tilePath;
  const auto finish = [&]() {
    // Undone last to first, so an element noted twice ends with its earliest value, the true
    // original.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) it->E->BaseStyle()->CalculatedOpacity = it->Op;
    --tPatternDepth;
    c->RestoreState();
  };
  try {
    // The shape's clip is set before the pattern transform, because it is given in the element's
    // own coordinates.
    if (ClipPath) c->IntersectClip(ClipPath);
    else c->IntersectClip(OuterRect);
    if (transformed) {
      c->MatrixTransform(matrix, true);
      // A turned tile is no longer an upright rectangle, so it is clipped by a path instead.
      if (matrix.Flags == mfRotation) {
        tilePath.reset(NewPath());
        tilePath->AddRectangle(0, 0, tiles.TileWidth, tiles.TileHeight);
        tilePath->EndPath();
      }
    }
    const float bw = OuterRect.Right - OuterRect.Left, bh = OuterRect.Bottom - OuterRect.Top;
    for (int32_t row = tiles.FirstRow; row <= tiles.LastRow; ++row)
      for (int32_t col = tiles.FirstCol; col <= tiles.LastCol; ++col) {
        c->SaveState();
        // With a Tile.Left of 5 and a width of 20, column 2 starts at 45 and column -1 at -15.
        c->TranslateTransform(tiles.Tile.Left + col * tiles.TileWidth, tiles.Tile.Top + row * tiles.TileHeight);
        if (tilePath) c->IntersectClip(tilePath.get());
        else c->IntersectClip(TRectF{0, 0, tiles.TileWidth, tiles.TileHeight});
        if (tiles.HasViewBox) {
          // Read from the last call back: a view box x of 12 with ViewX 10, ScaleX 2 and OffsetX 5
          // becomes 2, then 4, then 9 within the tile.
          c->TranslateTransform(tiles.OffsetX, tiles.OffsetY);
          c->ScaleTransform(tiles.ScaleX, tiles.ScaleY);
          c->TranslateTransform(-tiles.ViewX, -tiles.ViewY);
        } else if (tiles.ContentBBox) {
          // Content in box units: a coordinate of 0.5 lands halfway across the filled box.
          c->ScaleTransform(bw, bh);
        }
        for (int32_t i = 0; i < content->Count(); ++i) {
          TElement* e = TElement::From(content->ChildNodes(i));
          if (!e || e->Tag().empty() || (e->BaseStyle() && e->BaseStyle()->Display() == dsNone)) continue;
          e->Draw(Flow, DI);
        }
        c->RestoreState();
      }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return true;
}

bool TSVGBaseElement::FillPatternRect(TFlow* Flow, const THtDrawInfo& DI) {
  float rx, ry;
  RectRadii(OuterRect, rx, ry);
  if (!(rx > 0 && ry > 0)) return FillPattern(Flow, DI, nullptr);
  std::unique_ptr<THtPath> path(NewPath());
  SvgAddRoundRectPath(*path, OuterRect, rx, ry);
  path->EndPath();
  return FillPattern(Flow, DI, path.get());
}

bool TSVGBaseElement::FillPatternEllipse(TFlow* Flow, const THtDrawInfo& DI) {
  std::unique_ptr<THtPath> path(NewPath());
  SvgAddEllipsePath(*path, OuterRect);
  path->EndPath();
  return FillPattern(Flow, DI, path.get());
}

// Matrix is reset first, so an empty or unreadable list leaves the identity and returns false.
bool TSVGBaseElement::ParseTransformList(THtMatrixData& Matrix, std::u16string_view Text) {
  Matrix.Reset();
  TCSSParser parser(SvgCompactTransformText(Text), true);
  TCSSTokens tokens;
  parser.ReadTokens(tokens);
  std::erase_if(tokens, [](const TCSSToken& T) { return T.CType == ctSpace || T.CType == ctComment; });
  TTransform transform;
  transform.Style = BaseStyle();
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  transform.Parse(ts);
  const auto px = [](std::vector<TMeasure>& V, size_t I) {
    if (I >= V.size()) return 0.f;
    return V[I].FMUnit == muNone ? V[I].FValue : V[I].PxF();
  };
  const auto num = [](std::vector<TMeasure>& V, size_t I, float Default) {
    return I < V.size() ? V[I].FValue : Default;
  };
  // The last item of a list acts on a point first, so the list is walked backwards while each step
  // is added after the earlier ones. For "translate(10,0) scale(2)" an x of 3 becomes 6 and then
  // 16.
  for (auto it = transform.Items.rbegin(); it != transform.Items.rend(); ++it) {
    std::vector<TMeasure>& v = it->Values;
    switch (it->Kind) {
      case ttTranslate:
      case ttTranslate3d:
        Matrix.Translate(px(v, 0), px(v, 1));
        break;
      case ttTranslateX:
        Matrix.Translate(px(v, 0), 0);
        break;
      case ttTranslateY:
        Matrix.Translate(0, px(v, 0));
        break;
      case ttRotate: {
        const float angle = num(v, 0, 0);
        // With a centre given, it is moved to the origin, the turn is made and the centre is moved
        // back. A lone second value is not enough for a centre and is ignored.
        if (v.size() > 2) {
          Matrix.Translate(-v[1].FValue, -v[2].FValue);
          if (!SvgNearlyEqual(angle, 0)) Matrix.Rotate(angle);
          Matrix.Translate(v[1].FValue, v[2].FValue);
        } else if (!SvgNearlyEqual(angle, 0)) {
          Matrix.Rotate(angle);
        }
        break;
      }
      case ttScale: {
        // A single value scales both axes: scale(2) is 2 by 2.
        const float sx = num(v, 0, 1), sy = num(v, 1, sx);
        if (!(SvgNearlyEqual(sx, 1) && SvgNearlyEqual(sy, 1))) Matrix.Scale(sx, sy);
        break;
      }
      case ttScaleX:
        if (const float sx = num(v, 0, 1); !SvgNearlyEqual(sx, 1)) Matrix.Scale(sx, 1);
        break;
      case ttScaleY:
        if (const float sy = num(v, 0, 1); !SvgNearlyEqual(sy, 1)) Matrix.Scale(1, sy);
        break;
      case ttMatrix:
        if (v.size() >= 6) {
          THtMatrixData m;
          m.Init(v[0].FValue, v[1].FValue, v[2].FValue, v[3].FValue, v[4].FValue, v[5].FValue);
          m.Multiply(Matrix);  // what came before acts first
          Matrix = m;
        }
        break;
      default:
        break;
    }
  }
  return Matrix.Flags != mfIdentity;
}

// Resolves rx and ry for Rect, percentages against the reference size. Rect elements use their
// already parsed lengths; other elements have the attributes read anew.
void TSVGBaseElement::RectRadii(const TRectF& Rect, float& RX, float& RY) {
  RX = RY = 0;
  TSVGElementStyle* s = SvgStyle();
  float rw, rh;
  PercentReferenceSize(this, rw, rh);
  // An attribute that is not there is no radius (a blank one is a radius of 0).
  TSvgLengthAttr ax, ay;
  if (ClassType()->InheritsFrom(&TSVGRectElement::ClassInfo)) {
    ax = static_cast<TSVGRectElement*>(this)->FRXLength;
    ay = static_cast<TSVGRectElement*>(this)->FRYLength;
  } else {
    if (HasAttribute(u"rx")) ax = SvgParseLengthAttr(GetAttribute(u"rx"));
    if (HasAttribute(u"ry")) ay = SvgParseLengthAttr(GetAttribute(u"ry"));
  }
  const bool hasX = SvgResolveRadius(*s, ax, false, rw, RX);
  const bool hasY = SvgResolveRadius(*s, ay, true, rh, RY);
  // A missing radius copies the other before either is limited to half its side. For a box 40 by
  // 100 with only rx at 30, both become 30, then RX drops to 20 while RY stays 30.
  if (hasX && !hasY) RY = RX;
  else if (hasY && !hasX) RX = RY;
  else if (!hasX && !hasY) RX = RY = 0;
  RX = std::min(RX, (Rect.Right - Rect.Left) / 2);
  RY = std::min(RY, (Rect.Bottom - Rect.Top) / 2);
}

}  // namespace vyk
