// The line-end model: sub-paths built from path commands, lengths, shortening, the
// directions at the ends, the five marker shapes pinned at a fixed tip and direction,
// both marker modes, reading a:headEnd and a:tailEnd, and the model behind the shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TOOLEModel;
using vyk::TOOLESeg;
using vyk::TOOLESub;
using vyk::TOOLineEnd;

std::string A(const String& S) { return platform::StringToUtf8(S); }

TEST(LineEndModel, BuildsSubPathsAndPathData) {
  TOOLEModel m;
  m.MoveTo(0, 0);
  m.LineTo(10, 0);
  m.QuadTo(20, 0, 20, 10);
  m.MoveTo(30, 30);
  m.CubicTo(31, 31, 32, 32, 33.333, 34);
  m.LineTo(30, 40);
  m.ClosePath();
  // A move alone starts nothing; a close without an open sub-path does nothing.
  m.MoveTo(50, 50);
  m.ClosePath();
  ASSERT_EQ(m.SubPaths.size(), 2u);
  EXPECT_FALSE(m.SubPaths[0].Closed);
  EXPECT_TRUE(m.SubPaths[1].Closed);
  EXPECT_EQ(A(m.AsPathData()),
            "M 0 0 L 10 0 C 16.67 0,20 3.33,20 10 M 30 30 C 31 31,32 32,33.33 34 L 30 40 Z");
  // After a close a segment begins a new sub-path at the current point.
  m.LineTo(5, 5);
  ASSERT_EQ(m.SubPaths.size(), 3u);
  EXPECT_EQ(m.SubPaths[2].Start.X, 50);
  // Closing moves the current point to the sub-path's start.
  m.ClosePath();
  m.LineTo(6, 6);
  EXPECT_EQ(m.SubPaths[3].Start.X, 50);
  TOOLEModel n;
  n.MoveTo(1, 2);
  n.LineTo(3, 4);
  n.ClosePath();
  EXPECT_EQ(n.Current.X, 1);
  EXPECT_EQ(n.Current.Y, 2);
}

TEST(LineEndModel, Arcs) {
  // A degenerate arc is a straight segment.
  for (const auto& [rx, ry, x, y] : {std::tuple{0.0, 5.0, 10.0, 0.0}, {5.0, 1e-10, 10.0, 0.0}, {5.0, 5.0, 0.0, 0.0}}) {
    TOOLEModel m;
    m.MoveTo(0, 0);
    m.ArcTo(rx, ry, false, true, x, y);
    ASSERT_EQ(m.SubPaths[0].Segments.size(), 1u);
    EXPECT_EQ(m.SubPaths[0].Segments[0].Kind, 0);
    EXPECT_EQ(m.SubPaths[0].Segments[0].End.X, x);
  }
  // A half circle of radius 10: 60 steps of 3 degrees, all on the circle, the last at the end.
  TOOLEModel m;
  m.MoveTo(0, 0);
  m.ArcTo(10, 10, false, true, 20, 0);
  const auto& segs = m.SubPaths[0].Segments;
  ASSERT_EQ(segs.size(), 60u);
  for (const TOOLESeg& s : segs) EXPECT_NEAR(std::hypot(s.End.X - 10, s.End.Y), 10, 1e-9);
  EXPECT_EQ(segs.back().End.X, 20);
  EXPECT_EQ(segs.back().End.Y, 0);
  // Sweep set turns clockwise on screen: from the left end over the top (negative y).
  EXPECT_LT(segs[29].End.Y, -9.9);
  // Radii too small for the chord grow to fit it.
  TOOLEModel small;
  small.MoveTo(0, 0);
  small.ArcTo(1, 1, false, false, 20, 0);
  EXPECT_NEAR(small.SubPaths[0].Segments[29].End.Y, 10, 0.1);
}

TEST(LineEndModel, LengthsAndTrimEnd) {
  TOOLESub line{{0, 0}, {{0, {}, {}, {3, 4}}, {0, {}, {}, {3, 14}}}, false};
  EXPECT_DOUBLE_EQ(TOOLEModel::SubPathLength(line), 15);
  TOOLEModel::TrimEnd(line, 12);
  ASSERT_EQ(line.Segments.size(), 1u);
  EXPECT_NEAR(line.Segments[0].End.X, 1.8, 1e-12);
  EXPECT_NEAR(line.Segments[0].End.Y, 2.4, 1e-12);
  TOOLEModel::TrimEnd(line, 100);
  EXPECT_TRUE(line.Segments.empty());
  // A cubic's length is its 24 chords; trimming keeps the first part of the curve with
  // the kept length along those chords.
  TOOLESub curve{{0, 0}, {{1, {0, 10}, {10, 10}, {10, 0}}}, false};
  double chords = 0;
  for (int i = 1; i <= 24; ++i) {
    const auto p = [](double t) {
      const double u = 1 - t;
      return std::pair{3 * u * t * t * 10 + t * t * t * 10, 3 * u * u * t * 10 + 3 * u * t * t * 10};
    };
    const auto [x0, y0] = p((i - 1) / 24.0);
    const auto [x1, y1] = p(i / 24.0);
    chords += std::hypot(x1 - x0, y1 - y0);
  }
  EXPECT_DOUBLE_EQ(TOOLEModel::SubPathLength(curve), chords);
  TOOLEModel::TrimEnd(curve, chords / 2);
  // Symmetric curve: half its length ends at the top middle, t = 0.5.
  EXPECT_NEAR(curve.Segments[0].End.X, 5, 1e-9);
  EXPECT_NEAR(curve.Segments[0].End.Y, 7.5, 1e-9);
  EXPECT_NEAR(curve.Segments[0].C1.Y, 5, 1e-9);
  EXPECT_NEAR(curve.Segments[0].C2.X, 2.5, 1e-9);
  EXPECT_NEAR(TOOLEModel::SubPathLength(curve), chords / 2, 0.05);
}

TEST(LineEndModel, DirectionsAndReversal) {
  TOOLESub sub{{0, 0}, {{0, {}, {}, {10, 0}}, {1, {10, 5}, {20, 10}, {20, 10}}, {0, {}, {}, {20, 10}}}, false};
  vyk::TOOLEPoint d;
  // The zero-length last segment and the cubic's coinciding second control point are passed over.
  ASSERT_TRUE(TOOLEModel::EndDirection(sub, d));
  EXPECT_NEAR(d.X, 10 / std::hypot(10, 5), 1e-12);
  EXPECT_NEAR(d.Y, 5 / std::hypot(10, 5), 1e-12);
  const TOOLESub r = TOOLEModel::Reversed(sub);
  EXPECT_EQ(r.Start.X, 20);
  ASSERT_EQ(r.Segments.size(), 3u);
  EXPECT_EQ(r.Segments[1].C1.X, 20);
  EXPECT_EQ(r.Segments[1].C2.Y, 5);
  EXPECT_EQ(r.Segments[2].End.X, 0);
  ASSERT_TRUE(TOOLEModel::EndDirection(r, d));
  EXPECT_EQ(d.X, -1);
  TOOLESub dot{{1, 1}, {{0, {}, {}, {1, 1}}}, false};
  EXPECT_FALSE(TOOLEModel::EndDirection(dot, d));
}

TEST(LineEndModel, MarkerShapesPinned) {
  // Tip at (100, 50) pointing right, scale 10, relative stroke 0.5; medium width and length.
  const struct {
    uint8_t Type;
    const char* Path;
    double Inset;
  } cases[] = {
      {1, "M 100 50 L 70 65 L 70 35 Z", 28.125},
      {2, "M 100 50 L 70 65 L 82 50 L 70 35 Z", 16.125},
      {3, "M 115 50 L 100 65 L 85 50 L 100 35 Z", 13.125},
      {4, "M 115 50 C 115 58.28,108.28 65,100 65 C 91.72 65,85 58.28,85 50 C 85 41.72,91.72 35,100 35 "
          "C 108.28 35,115 41.72,115 50 Z",
       13.125},
      {5, "M 100 50 L 68.75 67.5 L 65 63.75 L 85.09 52.5 L 65 52.5 L 65 47.5 L 85.09 47.5 L 65 36.25 L 68.75 32.5 Z",
       33.125},
      {0, "", 0},
  };
  for (const auto& c : cases) {
    const TOOLineEnd end{c.Type, 1, 1};
    EXPECT_EQ(A(TOOLEModel::LineEndPath(end, {100, 50}, {1, 0}, 10, 0.5)), c.Path) << int(c.Type);
    EXPECT_DOUBLE_EQ(TOOLEModel::LineEndInset(end, 10), c.Inset) << int(c.Type);
  }
  // Sizes: small 2, large 5; the normal turns with the direction.
  EXPECT_EQ(A(TOOLEModel::LineEndPath({1, 0, 2}, {0, 0}, {0, 1}, 1, 1)), "M 0 0 L -1 -5 L 1 -5 Z");
  EXPECT_DOUBLE_EQ(TOOLEModel::LineEndInset({1, 2, 0}, 1), 2 - 5 / 16.0);
}

TEST(LineEndModel, DrawingMLMarkers) {
  const TOOLineEnd none{0, 1, 1}, tri{1, 1, 1}, arrow{5, 1, 1};
  const auto line = [](TOOLEModel& M, double Length) {
    M.MoveTo(0, 0);
    M.LineTo(Length, 0);
  };
  {
    TOOLEModel m;
    line(m, 100);
    String data = u"untouched";
    EXPECT_EQ(m.LineEndsSvg(none, none, 1, u"#ff0000", data), u"");
    EXPECT_EQ(data, u"untouched");
  }
  {
    // Stroke 1: scale 2.645669291338583; the tail's inset (3 - 3/16) x f shortens the end.
    TOOLEModel m;
    line(m, 100);
    String data;
    const String markers = m.LineEndsSvg(none, tri, 1, u"#ff0000", data);
    EXPECT_EQ(A(markers), "<path fill=\"#ff0000\" stroke=\"none\" d=\"M 100 0 L 92.06 3.97 L 92.06 -3.97 Z\"/>");
    EXPECT_EQ(A(data), "M 0 0 L " + A(vyk::HtFloatToStr(100 - 2.8125 * 2.645669291338583, 2)) + " 0");
    EXPECT_EQ(m.ReplacementWidth(), 0);
  }
  {
    // The arrow outline's stroke is 1 / 2.645669291338583 of the scale at stroke 1.
    TOOLEModel m;
    line(m, 100);
    String data;
    const double f = 2.645669291338583;
    const String expected = TOOLEModel::LineEndPath(arrow, {0, 0}, {-1, 0}, f, 1 / f);
    const String markers = m.LineEndsSvg(arrow, none, 1, u"a\"b", data);
    EXPECT_EQ(markers, u"<path fill=\"a&quot;b\" stroke=\"none\" d=\"" + expected + u"\"/>");
    EXPECT_EQ(A(data), "M " + A(vyk::HtFloatToStr(3.3125 * f, 2)) + " 0 L 100 0");
  }
  {
    // Shorter than its insets plus 0.5: markers drawn, length kept.
    TOOLEModel m;
    line(m, 2 * 2.8125 * 2.645669291338583 + 0.4);
    String data;
    EXPECT_FALSE(m.LineEndsSvg(tri, tri, 1, u"red", data).empty());
    EXPECT_NEAR(TOOLEModel::SubPathLength(m.SubPaths[0]), 2 * 2.8125 * 2.645669291338583 + 0.4, 1e-12);
  }
  {
    // A closed sub-path gets none; an open one beside it does.
    TOOLEModel m;
    m.MoveTo(0, 0);
    m.LineTo(50, 0);
    m.LineTo(50, 50);
    m.ClosePath();
    String data = u"closed";
    EXPECT_EQ(m.LineEndsSvg(tri, tri, 1, u"red", data), u"");
    EXPECT_EQ(data, u"closed");
    m.MoveTo(0, 100);
    m.LineTo(100, 100);
    EXPECT_NE(A(m.LineEndsSvg(none, tri, 1, u"red", data)).find("d=\"M 100 100 L 92.06 103.97"), std::string::npos);
    EXPECT_EQ(A(data).substr(0, 26), "M 0 0 L 50 0 L 50 50 Z M 0");
  }
}

int FakeCalls = 0;
String FakeMarker(const TOOLineEnd& End, vyk::TOOLEPoint Tip, vyk::TOOLEPoint Direction, double Scale, double Stroke,
                  const String& Color, double& Inset) {
  ++FakeCalls;
  Inset = 2;
  return platform::AsciiToString("<m " + std::to_string(End.Type) + " " + std::to_string(int(Tip.X)) + " " +
                                 std::to_string(int(Direction.X)) + " " + std::to_string(Scale) + " " +
                                 std::to_string(Stroke) + "/>") +
         Color;
}

TEST(LineEndModel, VMLMarkersThroughTheSeam) {
  const TOOLineEnd oval{4, 1, 1};
  const vyk::TOOLineEndMarkerPath saved = vyk::OOLineEndMarkerPath();
  vyk::OOLineEndMarkerPath() = nullptr;
  {
    TOOLEModel m;
    m.VMLMarkers = true;
    m.MoveTo(0, 0);
    m.LineTo(10, 0);
    String data = u"kept";
    EXPECT_EQ(m.LineEndsSvg(oval, oval, 1, u"red", data), u"");
    EXPECT_EQ(data, u"kept");
  }
  vyk::OOLineEndMarkerPath() = FakeMarker;
  {
    // 2 pt and 1 pt at least; tail first; shortened by both insets.
    TOOLEModel m;
    m.VMLMarkers = true;
    m.MoveTo(0, 0);
    m.LineTo(10, 0);
    String data;
    EXPECT_EQ(A(m.LineEndsSvg(oval, oval, 1, u"red", data)),
              "<m 4 10 1 2.666667 1.333333/>red<m 4 0 -1 2.666667 1.333333/>red");
    EXPECT_EQ(A(data), "M 2 0 L 8 0");
    EXPECT_FLOAT_EQ(m.ReplacementWidth(), 1.3333333f);
  }
  {
    // Not longer than the insets plus 0.005: the segments go, the markers stay.
    TOOLEModel m;
    m.VMLMarkers = true;
    m.MoveTo(0, 0);
    m.LineTo(4.004, 0);
    m.MoveTo(0, 10);
    m.LineTo(30, 10);
    String data;
    EXPECT_EQ(A(m.LineEndsSvg(oval, oval, 3, u"", data)),
              "<m 4 4 1 3.000000 3.000000/><m 4 0 -1 3.000000 3.000000/>"
              "<m 4 30 1 3.000000 3.000000/><m 4 0 -1 3.000000 3.000000/>");
    EXPECT_TRUE(m.SubPaths[0].Segments.empty());
    EXPECT_EQ(A(data), "M 2 10 L 28 10");
    EXPECT_FLOAT_EQ(m.ReplacementWidth(), 3);
  }
  vyk::OOLineEndMarkerPath() = saved;
}

TEST(LineEndModel, ReadingLineEnds) {
  const auto root = vyk::THtXMLNode::Create(
      u"<a:ln xmlns:a=\"a\"><a:headEnd type=\"ARROW\" w=\"LG\" len=\"sm\"/><a:tailEnd type=\"Oval\" w=\"med\"/></a:ln>");
  TOOLineEnd head, tail;
  vyk::ReadLineEnds(root.get(), head, tail);
  EXPECT_EQ(head.Type, 5);
  EXPECT_EQ(head.Width, 2);
  EXPECT_EQ(head.Length, 0);
  EXPECT_EQ(tail.Type, 4);
  EXPECT_EQ(tail.Width, 1);
  EXPECT_EQ(tail.Length, 1);
  const struct {
    const char16_t* Xml;
    TOOLineEnd Expected;
  } cases[] = {
      {u"<e type=\"none\" w=\"lg\" len=\"lg\"/>", {0, 1, 1}},
      {u"<e w=\"lg\"/>", {0, 1, 1}},
      {u"<e type=\"tri\"/>", {0, 1, 1}},
      {u"<e type=\"triangle\"/>", {1, 1, 1}},
      {u"<e type=\"STEALTH\" len=\"LG\"/>", {2, 1, 2}},
      {u"<e type=\"diamond\" w=\"Sm\" len=\"x\"/>", {3, 0, 1}},
  };
  for (const auto& c : cases) {
    TOOLineEnd end{9, 9, 9};
    vyk::ReadLineEnd(vyk::THtXMLNode::Create(c.Xml).get(), end);
    EXPECT_EQ(end.Type, c.Expected.Type) << A(c.Xml);
    EXPECT_EQ(end.Width, c.Expected.Width) << A(c.Xml);
    EXPECT_EQ(end.Length, c.Expected.Length) << A(c.Xml);
  }
  vyk::ReadLineEnds(nullptr, head, tail);
  EXPECT_EQ(head.Type, 0);
  EXPECT_EQ(tail.Width, 1);
}

TEST(LineEndModel, ReplaceStrokeWidth) {
  const String svg = u"<path stroke-width=\"1\"/><path stroke-width=\"1\"/><p stroke-width=\"2\"/>";
  EXPECT_EQ(vyk::ReplaceStrokeWidth(svg, u"1", u"px", 1.3333333),
            u"<path stroke-width=\"1\"/><path stroke-width=\"1.3333px\"/><p stroke-width=\"2\"/>");
  EXPECT_EQ(vyk::ReplaceStrokeWidth(svg, u"1", u"px", 0), svg);
  EXPECT_EQ(vyk::ReplaceStrokeWidth(svg, u"3", u"px", 2), svg);
}

// The registered model draws the markers of the shapes' paths.
TEST(LineEndModel, RegisteredBehindTheShapes) {
  ASSERT_NE(vyk::OOLineEndModelFactory(), nullptr);
  vyk::TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(u"straightConnector1")->Code(), u"");
  shape.FTailEnd = {1, 1, 1};
  shape.FLineWidth = 1;
  String svg;
  int32_t images = 0;
  shape.AsSVG(svg, vyk::TRectF{0, 0, 100, 0}, u"", u"#000000", u"1px", images, {}, {}, {}, 0);
  const std::string s = A(svg);
  EXPECT_NE(s.find("fill=\"#000000\" stroke=\"none\" d=\"M 100 0 L 92.06 3.97 L 92.06 -3.97 Z\""), std::string::npos)
      << s;
  EXPECT_NE(s.find("d=\"M 0 0 L 92.56 0\""), std::string::npos) << s;
}

}  // namespace
}  // namespace tests::office
