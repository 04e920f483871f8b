// TOOLEModel: the sub-paths of one stroked outline, from which the arrow heads, stealth
// heads, diamonds, ovals and open arrows of DrawingML line ends (a:headEnd, a:tailEnd)
// are drawn as filled SVG paths at the open ends, the line shortened under them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vyk/htoffice/drawing/LineEndSeam.h"
#include "vyk/htutils/Object.h"

namespace vyk {

class THtXMLNode;

struct TOOLEPoint {
  double X = 0;
  double Y = 0;
};

inline TOOLEPoint MakePointD(double X, double Y) { return TOOLEPoint{X, Y}; }

struct TOOLESeg {
  // 0 straight, 1 cubic Bézier; a straight segment ignores its control points.
  uint8_t Kind = 0;
  TOOLEPoint C1;
  TOOLEPoint C2;
  TOOLEPoint End;
};

struct TOOLESub {
  TOOLEPoint Start;
  std::vector<TOOLESeg> Segments;
  bool Closed = false;
};

// The word-processing reader's marker shapes: the marker path of End with its tip at
// Tip pointing along the unit Direction, and its inset.
using TOOLineEndMarkerPath = String (*)(const TOOLineEnd& End, TOOLEPoint Tip, TOOLEPoint Direction, double Scale,
                                         double Stroke, const String& Color, double& Inset);
// Null until that reader registers it; the VML marker mode draws no markers without it.
TOOLineEndMarkerPath& OOLineEndMarkerPath();

class TOOLEModel : public TObject, public IOOLineEndModel {
 public:
  TOOLEModel() = default;

  std::vector<TOOLESub> SubPaths;
  TOOLEPoint Current;
  bool Open = false;
  // Set by the caller before LineEndsSvg for the word-processing reader's markers.
  bool VMLMarkers = false;
  // Written by LineEndsSvg in the VML marker mode; 0 when no marker was drawn.
  double MarkerStrokeWidth = 0;

  void MoveTo(double X, double Y) override;
  void LineTo(double X, double Y) override;
  void QuadTo(double X1, double Y1, double X2, double Y2) override;
  void CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) override;
  // Without axis rotation, as straight segments of at most 3 degrees.
  void ArcTo(double Rx, double Ry, bool LargeArc, bool Sweep, double X, double Y) override;
  void ClosePath() override;

  // SVG path data of every sub-path that has a segment, two decimals.
  String AsPathData() const;
  String LineEndsSvg(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, float LineWidth, const String& Color,
                     String& PathData) override;
  float ReplacementWidth() const override { return static_cast<float>(MarkerStrokeWidth); }

  // The pieces, open for their tests.
  static double SegmentLength(TOOLEPoint Start, const TOOLESeg& Seg);
  static double SubPathLength(const TOOLESub& Sub);
  // Shortens the end of Sub by D pixels.
  static void TrimEnd(TOOLESub& Sub, double D);
  static TOOLESub Reversed(const TOOLESub& Sub);
  // The unit direction at the end of Sub; false when its segments have no length.
  static bool EndDirection(const TOOLESub& Sub, TOOLEPoint& Direction);
  static String LineEndPath(const TOOLineEnd& End, TOOLEPoint Tip, TOOLEPoint Direction, double Scale,
                            double RelativeStroke);
  static double LineEndInset(const TOOLineEnd& End, double Scale);

 private:
  // Mark gets every open sub-path with an end to mark, and the directions of its marked
  // ends (null for an end without a marker).
  using TMarkEnds = std::function<void(TOOLESub& Sub, const TOOLEPoint* TailDir, const TOOLEPoint* HeadDir)>;
  void ForEachMarkedSubPath(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, const TMarkEnds& Mark);
  static void TrimBothEnds(TOOLESub& Sub, double TailInset, double HeadInset);
  void AddSegment(const TOOLESeg& Seg);
  String DrawingMLMarkers(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, double LineWidth, const String& Color);
  String VMLMarkersSvg(const TOOLineEnd& HeadEnd, const TOOLineEnd& TailEnd, double LineWidth, const String& Color);
};

// The line end of an a:headEnd or a:tailEnd (defaults for none): type, w and len
// compared without case.
void ReadLineEnd(const THtXMLNode* Node, TOOLineEnd& End);
// The head and tail of an a:ln.
void ReadLineEnds(const THtXMLNode* Line, TOOLineEnd& HeadEnd, TOOLineEnd& TailEnd);
// In Markup, the last stroke-width="OldWidth" becomes NewWidth with Unit when NewWidth
// is above 0.
String ReplaceStrokeWidth(const String& Markup, const String& OldWidth, const String& Unit, double NewWidth);

// Makes TOOLEModel the geometry engine's line-end model.
void RegisterLineEndModel();

}  // namespace vyk
