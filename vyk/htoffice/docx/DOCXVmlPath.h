// VML connectors and path shapes as inline SVG: a v:shape whose outline is one straight
// segment (or the straight connector shapetype) is drawn by the line writers with its
// ends, caps and dashes; any other path of moves, lines, Bézier curves and closes with
// a plain fill and stroke becomes one filled and one stroked SVG path. Anything that
// cannot be drawn faithfully answers the empty text and leaves the declarations alone.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;
class TDOCXVMLNode;
class TFastString;
struct TCSSStyleSet;

// Bounds of a path: its text, its points, a number token and its integer digits, and
// every number and mapped coordinate.
inline constexpr size_t kVmlMaxPathText = 4000000;
inline constexpr int32_t kVmlMaxPathPoints = 400000;
inline constexpr size_t kVmlMaxNumberToken = 40;
inline constexpr int kVmlMaxIntegerDigits = 12;
inline constexpr double kVmlMaxCoordinate = 1e9;

// A parsed path: commands (0 move, 1 line, 2 curve, 3 close) and their points in path
// units (a curve has two control points and its end).
struct TDocxVmlPath {
  std::vector<uint8_t> Cmds;
  std::vector<double> Xs, Ys;
  int32_t CmdCount = 0;
  int32_t PtCount = 0;
  double MinX = 1e30, MaxX = -1e30, MinY = 1e30, MaxY = -1e30;
  bool HasCurves = false;
};

// The commands FirstCmd (its move) to EndCmd (exclusive) and their points.
struct TDocxVmlSub {
  int32_t FirstCmd = 0, EndCmd = 0;
  int32_t FirstPt = 0, PtCount = 0;
  bool ExplicitClose = false;
  // ExplicitClose, or at least 4 points whose last is exactly the first.
  bool Closed = false;
  bool HasCurve = false;
};

// A trimmed decimal ("-", digits, at most one point, at most 12 integer digits) within
// the coordinate bound; empty text gives Default and succeeds, a failure Default.
bool ParseVmlNumber(std::u16string_view Text, double Default, double& Value);
// The trimmed text cut at its first "," (else its first blank); false when the second
// part holds another "," or blank.
bool SplitVmlPair(std::u16string_view Text, String& First, String& Second);
// "m" pair, "l" pair or "r" pair, an optional "e": one straight segment.
bool ParseSegmentPath(std::u16string_view Text, double& StartX, double& StartY, double& EndX, double& EndY);
// The commands m, l, r, c, v, x and e; false for any other, a wrong argument count, a
// number that does not read, or a point beyond the bounds.
bool ParseVmlPath(std::u16string_view Text, TDocxVmlPath& Path);
// The subpaths with a drawing command; answers their count.
int32_t SplitVmlSubpaths(const TDocxVmlPath& Path, std::vector<TDocxVmlSub>& Subs);
void WriteSubpath(TFastString& Out, const TDocxVmlPath& Path, const std::vector<double>& Xs,
                  const std::vector<double>& Ys, const TDocxVmlSub& Sub, bool Close);
// The length of a subpath without curves (with its closing segment when closed by "x").
double SubpathLength(const std::vector<double>& Xs, const std::vector<double>& Ys, const TDocxVmlSub& Sub);
void WriteDashedSubpath(TFastString& Out, const std::vector<double>& Xs, const std::vector<double>& Ys,
                        const TDocxVmlSub& Sub, const std::vector<float>& Dashes, double Width);

// The straight connector of Shape (box size and flip from Style); on an answer the box's
// own paint is cleared from Style.
String VmlConnectorSvg(const TDOCXVMLNode* Shape, TCSSStyleSet& Style);
// The path shape of Shape with its plain fill and stroke; clears the box's paint too.
String VmlPathSvg(const TDOCXVMLNode* Shape, TCSSStyleSet& Style);

}  // namespace vyk
