// Paint servers of SVG fills and strokes: gradient brushes (with href inheritance, units,
// transforms and stops), the older gradient form the system's converters write, and the
// geometry of pattern tiles and picture patterns with the limits that keep a pattern
// from flooding a page.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htsvg/SvgIdLookup.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {

class THtBrush;
class TSVGBaseElement;
class TBaseElementStyle;
class TElement;

// Tile geometry of a general pattern over one box.
struct TSvgPatternTiles {
  TRectF Tile;
  float TileWidth = 0, TileHeight = 0;
  int32_t FirstCol = 0, LastCol = 0, FirstRow = 0, LastRow = 0;
  bool ContentBBox = false;
  bool HasViewBox = false;
  float ViewX = 0, ViewY = 0;
  float ScaleX = 0, ScaleY = 0;
  float OffsetX = 0, OffsetY = 0;
};

// Tile geometry of a picture pattern over one box.
struct TSvgImageTiles {
  TRectF Tile;
  TRectF ImageRect;
  TRectF PlacedRect;
  int32_t FirstCol = 0, LastCol = 0, FirstRow = 0, LastRow = 0;
};

struct TSvgPatternOp {
  TElement* E = nullptr;
  float Op = 0;
};
using TSvgPatternOps = std::vector<TSvgPatternOp>;

inline constexpr double kSvgPatternTileLimit = 20000;
inline constexpr double kSvgPatternDrawLimit = 40000;
inline constexpr double kSvgImageTileLimit = 32768;
inline constexpr double kSvgImageBytesLimit = 134217728;
inline constexpr int32_t kSvgPatternOpsLimit = 20000;
inline constexpr int32_t kSvgPatternOpsDepth = 12;
inline constexpr int32_t kSvgPatternNesting = 3;
inline constexpr double kSvgThreadTileBudget = 1000000;

// --- gradients
// The brush of Element's fill reference for FillRect (caller owns); nil for none.
THtBrush* SvgFillPaintBrush(TSVGBaseElement* Element, const TRectF& FillRect);
THtBrush* SvgGradientBrush(TSVGBaseElement* Element, THtNode* Gradient, TRectF Box, const TRectF& FillRect,
                           float Opacity, bool ForStroke);
double SvgGradCoord(std::u16string_view Text, TBaseElementStyle* Style, bool Fraction, double Size, double Default);
bool SvgLinearParamsAgree(const TRectF& G, const TRectF& FillRect, const TPointF& P1, const TPointF& Grad);
float SvgMaxOf(const std::vector<float>& Values, size_t N);

// --- pattern tiles
bool SvgPatternTiles(const TSvgPatternChain& Chain, int32_t Count, const TRectF& Box,
                     const THtMatrixData& PatternMatrix, bool HasPatternTransform, TSvgPatternTiles& T,
                     int32_t ContentCount);
bool SvgPatternTileBudget(double Cols, double Rows, int32_t ContentCount);
void SvgCollectPatternOps(THtNode* Root, float Factor, TSvgPatternOps& Ops, int32_t Depth);
void SvgPrepareViewports(THtNode* Node, TFlow* Flow);
bool SvgImageTiles(THtNode* Pattern, THtNode* Image, THtNode* Use, const TRectF& Box, float NaturalWidth,
                   float NaturalHeight, TSvgImageTiles& T, bool& Degenerate);
bool SvgImageTileBudget(double Cols, double Rows, double W, double H);
bool SvgTileCoversBox(const TSvgImageTiles& T, const TRectF& Box);
bool SvgRectIsUsable(const TRectF& R);
// ZV_NO_SVGPATTERNIMG is "1" (read once).
bool SvgPatternImageOff();

// The per-thread pattern state, for tests and the svg root's painting pass.
int32_t SvgPatternDepth();
double SvgThreadPatternTiles();
void SetSvgThreadPatternTiles(double Value);

}  // namespace vyk
