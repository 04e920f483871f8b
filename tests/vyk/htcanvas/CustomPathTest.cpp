// The record path: merging of moves and lines, bounds, rectangles, hit tests,
// transforms, flattening and its SVG path text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>
#include <string>

#include "tests/vyk/htcanvas/PathRecords.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htcanvas/CustomPath.h"

namespace tests {
namespace {

using namespace vyk;

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }

TEST(CustomPath, StartsEmptyAndIsItsOwnRecordForm) {
  THtCustomPath path(true);
  EXPECT_TRUE(path.Empty());
  EXPECT_TRUE(path.ForClip());
  EXPECT_EQ(path.CustomPath(), &path);
  EXPECT_FLOAT_EQ(path.Tolerance, 0.000001f);
  EXPECT_EQ(path.AsString(), u"");
  TRectF r{1, 2, 3, 4};
  path.GetBounds(r, nullptr);
  EXPECT_EQ(RectText(r), "(0,0,0,0)");
  EXPECT_EQ(path.LastPoint().X, 0);
}

TEST(CustomPath, MovesOntoTheFiguresEndAddNothing) {
  THtCustomPath path(false);
  path.MoveTo(0, 0);
  path.MoveTo(3, 3);  // a move after a move replaces it
  path.LineTo(10, 10);
  path.MoveTo(10, 10);
  EXPECT_EQ(RecordsText(path), "M 3 3 | L 10 10");
  path.MoveTo(10.00001f, 10);  // nearly equal
  EXPECT_EQ(path.Count(), 2);
  path.KeepMoveTo(10, 10);  // an explicit move is kept
  EXPECT_EQ(RecordsText(path), "M 3 3 | L 10 10 | M 10 10");
  path.KeepMoveTo(20, 20);  // but not after another move
  EXPECT_EQ(path.Count(), 3);
  path.CloseFigure();
  path.MoveTo(10, 10);  // a move after a close always counts
  EXPECT_EQ(RecordsText(path), "M 3 3 | L 10 10 | M 10 10 | Z | M 10 10");
}

TEST(CustomPath, LinesThatContinueTheLastOneExtendIt) {
  struct {
    const char* Name;
    float Points[4];
    const char* Records;
  } cases[] = {
      {"down, further down", {0, 10, 0, 20}, "M 0 0 | L 0 20"},
      {"down, back up", {0, 10, 0, 5}, "M 0 0 | L 0 10 | L 0 5"},
      {"right, further right", {10, 0, 30, 0}, "M 0 0 | L 30 0"},
      {"right, back left", {10, 0, -5, 0}, "M 0 0 | L 10 0 | L -5 0"},
      {"a turn", {10, 0, 10, 10}, "M 0 0 | L 10 0 | L 10 10"},
      {"the same point", {10, 0, 10, 0}, "M 0 0 | L 10 0"},
  };
  for (const auto& c : cases) {
    THtCustomPath path(false);
    path.MoveTo(0, 0);
    path.LineTo(c.Points[0], c.Points[1]);
    path.LineTo(c.Points[2], c.Points[3]);
    EXPECT_EQ(RecordsText(path), c.Records) << c.Name;
  }
  THtCustomPath closed(false);
  closed.MoveTo(0, 0);
  closed.LineTo(5, 5);
  closed.CloseFigure();
  closed.LineTo(7, 7);  // a line straight after a close starts the next figure
  EXPECT_EQ(RecordsText(closed), "M 0 0 | L 5 5 | Z | M 7 7");
}

TEST(CustomPath, BezierTriplesOnTheirStartAreLines) {
  THtCustomPath path(false);
  path.MoveTo(5, 5);
  path.AddBeziers(std::vector<TPointF>{{5, 5}, {5, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 8}, {1, 1}});
  EXPECT_EQ(RecordsText(path), "M 5 5 | L 5 5 | C 6 5 7 5 8 8");
  path.AddBeziers(std::vector<TPointF>{{1, 1}, {2, 2}});  // no whole triple
  EXPECT_EQ(path.Count(), 3);
}

TEST(CustomPath, LastPointOfEachKind) {
  THtCustomPath path(false);
  path.AddArc(0, 0, 20, 10, 0, 90, 1);  // ends at the bottom of the ellipse
  EXPECT_NEAR(path.LastPoint().X, 10, 1e-4);
  EXPECT_NEAR(path.LastPoint().Y, 10, 1e-4);
  path.Clear();
  path.AddArc(0, 0, 20, 10, 0, 45, 1);  // a geometric 45 degrees: on the diagonal from the centre
  const TPointF p = path.LastPoint();
  EXPECT_NEAR(p.X - 10, p.Y - 5, 1e-4);
  EXPECT_NEAR((p.X - 10) * (p.X - 10) / 100 + (p.Y - 5) * (p.Y - 5) / 25, 1, 1e-4);
  path.MoveTo(1, 2);
  path.StartFigure();
  path.CloseFigure();
  EXPECT_EQ(path.LastPoint().X, 1);
  path.AddEllipse(0, 0, 5, 5);
  EXPECT_EQ(path.LastPoint().X, 0);
}

TEST(CustomPath, BoundsHoldEveryPointAndWholeArcBoxes) {
  THtCustomPath path(false);
  path.AddEllipse(100, 100, 10, 10);
  TRectF r;
  path.GetBounds(r, nullptr);
  EXPECT_EQ(RectText(r), "(100,100,110,110)");
  path.MoveTo(0, 50);
  path.AddBeziers(std::vector<TPointF>{{-5, 0}, {130, 60}, {20, 20}});  // control points count
  path.AddArc(0, 0, 10, 10, 0, 10, 1);                                   // the whole box
  path.GetBounds(r, nullptr);
  EXPECT_EQ(RectText(r), "(-5,0,130,110)");
  const THtMatrixData m = M(2, 0, 0, 2, 1, 1);
  path.GetBounds(r, &m);
  EXPECT_EQ(RectText(r), "(-9,1,261,221)");
}

TEST(CustomPath, IsRectOnlyForOneAxisAlignedRectangle) {
  struct {
    const char16_t* Data;
    bool Rect;
  } cases[] = {
      {u"M0 0 L10 0 L10 5 L0 5 Z", true},
      {u"M0 0 L0 5 L10 5 L10 0", true},         // three lines, closed by the fill
      {u"M0 0 L10 0 L10 5 L0 5 L0 0", true},    // four lines back to the start
      {u"M0 0 L10 0 L10 5 L20 5", false},       // a staircase
      {u"M0 0 L10 0 L10 5 L0 5 L0 10", false},  // an open L of four lines
      {u"M0 0 L10 0 L10 5", false},             // two lines
      {u"M5 0 L10 5 L5 10 L0 5 Z", false},      // a diamond
      {u"M0 0 L10 0 L10 5 L0 5 Z M20 20 L30 20 L30 30 Z", false},
      {u"M0 0 L10 0 C10 5 10 5 10 5 L0 5 Z", false},
      {u"M0 0 L10 0 L0 0 L0 5 Z", false},  // turning straight back
  };
  for (const auto& c : cases) {
    THtCustomPath path(false);
    path.Parse(c.Data);
    EXPECT_EQ(path.IsRect(), c.Rect) << Utf8(c.Data);
  }
  THtCustomPath rect(false);
  rect.AddRectangle(1, 2, 3, 4);
  EXPECT_EQ(RecordsText(rect), "M 1 2 | L 4 2 | L 4 6 | L 1 6 | Z");
  EXPECT_TRUE(rect.IsRect());
  rect.AddArc(0, 0, 1, 1, 0, 90, 1);
  EXPECT_FALSE(rect.IsRect());
}

TEST(CustomPath, CurvesAndLossyRecords) {
  THtCustomPath path(false);
  path.AddRectangle(0, 0, 1, 1);
  EXPECT_FALSE(path.HasCurves());
  EXPECT_FALSE(path.HasLossyRecords());
  path.AddArc(0, 0, 10, 10, 0, 90, 1);
  EXPECT_TRUE(path.HasCurves());
  EXPECT_FALSE(path.HasLossyRecords());
  path.AddArc(0, 0, 0.00001f, 10, 0, 90, 1);  // too thin to survive path text
  EXPECT_TRUE(path.HasLossyRecords());
  THtCustomPath ellipse(false);
  ellipse.AddEllipse(0, 0, 4, 4);
  EXPECT_TRUE(ellipse.HasCurves());
  EXPECT_TRUE(ellipse.HasLossyRecords());
}

TEST(CustomPath, ContainsPointByTheEvenOddRule) {
  struct {
    const char16_t* Data;
    float X, Y;
    bool Inside;
  } cases[] = {
      {u"M0 0 L10 0 L10 10 L0 10 Z", 5, 5, true},
      {u"M0 0 L10 0 L10 10 L0 10 Z", 15, 5, false},
      {u"M0 0 L10 0 L10 10 L0 10 Z", 5, -1, false},
      {u"M0 0 L10 0 L10 10 L0 10 Z", 0, 5, true},  // on the left edge
      // A vertex at the point's height is crossed once.
      {u"M5 0 L10 5 L5 10 L0 5 Z", 5, 5, true},
      {u"M5 0 L10 5 L5 10 L0 5 Z", 1, 1, false},
      // A figure left open is filled as if it were closed.
      {u"M0 0 L10 0 L10 10 L0 10", 5, 5, true},
      {u"M0 0 L10 0 L10 10 L0 10 M20 20 L21 20", 5, 5, true},
      // Each figure is tested on its own: a point inside either is inside.
      {u"M0 0 L10 0 L10 10 L0 10 Z M20 0 L30 0 L30 10 L20 10 Z", 25, 5, true},
      // Curves count with their control polygon.
      {u"M0 0 C10 0 10 10 0 10 Z", 4, 5, true},
      {u"M0 0 L10 10", 5, 5, false},
      {u"M0 0", 0, 0, false},
  };
  for (const auto& c : cases) {
    THtCustomPath path(false);
    path.Parse(c.Data);
    EXPECT_EQ(path.ContainsPoint(c.X, c.Y), c.Inside) << Utf8(c.Data) << " at " << c.X << "," << c.Y;
  }
}

TEST(CustomPath, TranslateMovesEveryCoordinate) {
  THtCustomPath path(false);
  path.Parse(u"M0 0 L1 1 C2 2 3 3 4 4");
  path.AddArc(0, 0, 2, 2, 0, 90, 1);
  path.AddEllipse(5, 5, 1, 1);
  path.Translate(10, 20);
  EXPECT_EQ(RecordsText(path), "M 10 20 | L 11 21 | C 12 22 13 23 14 24 | A 10 20 2 2 0 90 | E 15 25 1 1");
}

TEST(CustomPath, TransformTurnsArcsIntoCurvesThatStartWhereTheArcDoes) {
  THtCustomPath path(false);
  path.AddArc(0, 0, 20, 20, 0, 90, 1);  // the first record: the curve starts with a move
  path.Transform(M(1, 0, 0, 1, 100, 0));
  const std::string text = RecordsText(path);
  EXPECT_EQ(text.rfind("M 120 10 | C ", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 7), " 110 20") << text;

  // After a line ending elsewhere, the line to the arc's start is kept, as path text
  // draws it; after one ending on it, nothing is added.
  THtCustomPath after(false);
  after.MoveTo(0, 0);
  after.LineTo(20, 10);
  after.AddArc(0, 0, 20, 20, 0, 90, 1);
  after.LineTo(0, 0);
  after.AddArc(0, 0, 20, 20, 180, -90, 1);
  after.Transform(M(1, 0, 0, 1, 0, 0));
  EXPECT_EQ(RecordsText(after).substr(0, 22), "M 0 0 | L 20 10 | C 20") << RecordsText(after);
  EXPECT_NE(RecordsText(after).find("L 0 0 | L 0 10 | C "), std::string::npos) << RecordsText(after);

  // An elliptic arc keeps its end points, whichever the transform.
  THtCustomPath elliptic(false);
  elliptic.AddArc(0, 0, 40, 20, 30, 100, 1);
  const TPointF end = elliptic.LastPoint();
  elliptic.Transform(M(2, 0, 0, 2, 0, 0));
  EXPECT_NEAR(elliptic.LastPoint().X, 2 * end.X, 1e-3);
  EXPECT_NEAR(elliptic.LastPoint().Y, 2 * end.Y, 1e-3);
  // A zero sweep leaves only the move to where the arc stands.
  THtCustomPath zero(false);
  zero.AddArc(0, 0, 10, 10, 0, 0, 1);
  zero.Transform(M(1, 0, 0, 1, 0, 0));
  EXPECT_EQ(RecordsText(zero), "M 10 5");
}

TEST(CustomPath, TransformKeepsEllipsesUnderTranslationAndCurvesThemOtherwise) {
  THtCustomPath path(false);
  path.AddEllipse(0, 0, 10, 20);
  path.Transform(M(1, 0, 0, 1, 5, 6));
  EXPECT_EQ(RecordsText(path), "E 5 6 10 20");
  path.Transform(M(2, 0, 0, 1, 0, 0));
  const std::string text = RecordsText(path);
  EXPECT_EQ(text.rfind("M 30 16 | C ", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 10), " 30 16 | Z") << text;
  TRectF r;
  path.GetBounds(r, nullptr);
  EXPECT_NEAR(r.Left, 10, 1e-3);
  EXPECT_NEAR(r.Right, 30, 1e-3);
}

TEST(CustomPath, PathTextWritesShortestCommands) {
  struct {
    const char* Name;
    void (*Build)(THtCustomPath&);
    const char16_t* Text;
  } cases[] = {
      {"a closed triangle",
       [](THtCustomPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(10, 0);
         p.LineTo(0, 10);
         p.LineTo(0, 0);
       },
       u"M0 0h10 l-10 10 z"},
      {"a straight figure back to its start is not closed",
       [](THtCustomPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(0, 0);
       },
       u"M0 0h0 "},
      {"a line there and back is not closed",
       [](THtCustomPath& p) {
         p.MoveTo(0, 0);
         p.LineTo(10, 10);
         p.AddLine(10, 10, 0, 0);
       },
       u"M0 0l10 10 -10 -10 "},
      {"vertical and repeated lines",
       [](THtCustomPath& p) {
         p.MoveTo(1, 1);
         p.LineTo(1, 5);
         p.LineTo(3, 5);
         p.LineTo(5, 5.5f);
       },
       u"M1 1v4 h2 l2 .5 "},
      {"a rectangle",
       [](THtCustomPath& p) { p.AddRectangle(0, 0, 10, 5); },
       u"M0 0h10 v5 h-10 z "},
      {"relative curves with three decimals",
       [](THtCustomPath& p) {
         p.MoveTo(1, 1);
         p.AddBeziers(std::vector<TPointF>{{2, 1}, {3, 2}, {3, 3}, {3, 4}, {2.12345f, 5}, {1, 5}});
       },
       u"M1 1c1 0,2 1,2 2 0 1,-.877 2,-2 2"},
      {"a curve after a close is absolute",
       [](THtCustomPath& p) {
         p.AddRectangle(0, 0, 1, 1);
         p.AddBeziers(std::vector<TPointF>{{2, 1}, {3, 2}, {3, 3}});
       },
       u"M0 0h1 v1 h-1 z C2 1,3 2,3 3 "},
      {"a half arc with a line to its start",
       [](THtCustomPath& p) {
         p.MoveTo(0, 0);
         p.AddArc(0, -10, 20, 20, 180, 180, 1);
       },
       u"M0 0A10 10 0 0 1 20 0 "},
      {"a large arc backwards",
       [](THtCustomPath& p) {
         p.MoveTo(5, 5);
         p.AddArc(0, 0, 20, 20, 90, -270, 1);
       },
       u"M5 5 10 20A10 10 0 1 0 0 10 "},
      {"a full circle as two arcs",
       [](THtCustomPath& p) { p.AddArc(0, 0, 20, 10, 0, 360, 1); },
       u"M20 5A10 5 0 0 1 0 5 10 5 0 0 1 20 5 "},
      {"a polyline",
       [](THtCustomPath& p) {
         p.MoveTo(0, 0);
         p.Add()->Kind = prPolyline;
         p.GetRec(1)->Points = {{1, 1}, {4, 1}, {4, 3}};
       },
       u"M0 0 1 1h3 v2 "},
      {"a path that starts without a move starts at the origin",
       [](THtCustomPath& p) { p.AddBeziers(std::vector<TPointF>{{1, 0}, {2, 0}, {3, 3}}); },
       u"M0 0C1 0,2 0,3 3 "},
      {"a close without a figure before it",
       [](THtCustomPath& p) { p.Parse(u"z z"); },
       u"M0 0z "},
      {"ellipses and starts of figures write nothing",
       [](THtCustomPath& p) {
         p.StartFigure();
         p.AddEllipse(0, 0, 1, 1);
       },
       u""},
  };
  for (const auto& c : cases) {
    THtCustomPath path(false);
    c.Build(path);
    EXPECT_EQ(path.AsString(), c.Text) << c.Name;
  }
}

TEST(CustomPath, PathTextParsesBackToTheSameText) {
  const char16_t* data[] = {
      u"M0 0L10 0L10 10Z",
      u"M3 4C5 6 7 8 9 10S1 2 3 4",
      u"M0 0A10 10 0 0 1 20 0A10 10 0 0 1 0 0Z",
      u"M0 0A30 10 20 1 0 40 15",
      u"M1.5 2.25H7.125V9L4 4ZM20 20l1 1",
      u"M0 0Q5 5 10 0T20 0",
  };
  for (const char16_t* d : data) {
    THtCustomPath first(false);
    first.Parse(d);
    const String text = first.AsString();
    THtCustomPath second(false);
    second.Parse(text);
    EXPECT_EQ(Utf8(second.AsString()), Utf8(text)) << Utf8(d);
    EXPECT_FALSE(text.empty());
  }
}

// Relative coordinates are written from where a reader of the text stands, so a path
// rebuilt from its text writes that text again, to the last digit: random figures of
// lines, curves and closes, with coordinates of every size up to 5000.
TEST(CustomPath, PathTextStaysTheSameWhenReadAndWrittenAgain) {
  std::mt19937 random(86);
  const auto coordinate = [&] { return static_cast<float>(static_cast<double>(random()) / 4294967295.0 * 10000 - 5000); };
  const auto point = [&] { return TPointF{coordinate(), coordinate()}; };
  for (int n = 0; n < 3000; ++n) {
    THtCustomPath path(false);
    const TPointF start = point();
    path.MoveTo(start.X, start.Y);
    for (int k = 0; k < 4; ++k) {
      const TPointF p = point();
      switch (random() % 4) {
        case 0: path.LineTo(p.X, p.Y); break;
        case 1: path.AddBeziers(std::vector<TPointF>{p, point(), point(), point(), point(), point()}); break;
        case 2: path.AddBeziers(std::vector<TPointF>{p, point(), point()}); break;
        default: path.LineTo(p.X, p.Y); path.CloseFigure(); path.MoveTo(start.X, start.Y); break;
      }
    }
    const String text = path.AsString();
    THtCustomPath again(false);
    again.Parse(text);
    ASSERT_EQ(Utf8(again.AsString()), Utf8(text)) << n;
  }
}

TEST(CustomPath, FlattenReplacesCurvesAndArcsByLines) {
  THtCustomPath path(false);
  path.MoveTo(0, 0);
  path.LineTo(10, 0);
  // Closer than a quarter of the tolerance: replaces the point (LineTo would merge it).
  THtPathRec* near = path.Add();
  near->Kind = prLineTo;
  near->Point = {10.01f, 0};
  path.AddBeziers(std::vector<TPointF>{{20, 0}, {20, 10}, {10, 10}});
  path.CloseFigure();
  THtCustomPath flat(false);
  path.Flatten(1, flat);
  EXPECT_FALSE(flat.HasCurves());
  EXPECT_EQ(flat.GetRec(1)->Point.X, 10.01f);
  // A curve of 10 units with tolerance 1 takes the least number of steps, 6.
  EXPECT_EQ(flat.Count(), 1 + 1 + 6 + 1);
  const std::string text = RecordsText(flat);
  EXPECT_EQ(text.substr(text.size() - 12), " L 10 10 | Z") << text;

  // Arcs are sampled in the direction of their sweep: a negative sweep is no chord.
  for (float sweep : {90.0f, -90.0f}) {
    THtCustomPath arc(false);
    arc.AddArc(-10, -10, 20, 20, 0, sweep, 1);
    arc.Flatten(0.5f, flat);
    ASSERT_GT(flat.Count(), 5) << sweep;
    for (int32_t i = 0; i < flat.Count(); ++i) {
      const TPointF p = flat.GetRec(i)->Point;
      EXPECT_NEAR(std::hypot(p.X, p.Y), 10, 1e-3) << sweep;
      EXPECT_GE(p.Y * sweep, -1e-3) << sweep;  // on the side the sweep turns to
    }
    EXPECT_NEAR(flat.GetRec(flat.Count() - 1)->Point.Y, sweep > 0 ? 10 : -10, 1e-3);
  }
  // However large the arc and small the tolerance, the chords stay bounded.
  THtCustomPath huge(false);
  huge.AddArc(0, 0, 1e9f, 1e9f, 0, 360, 1);
  huge.Flatten(1, flat);
  EXPECT_LE(flat.Count(), 4100);
  EXPECT_GT(flat.Count(), 4000);
}

TEST(CustomPath, AddPathCloneAndAssignCopyRecords) {
  THtCustomPath a(false), b(false);
  a.AddRectangle(0, 0, 2, 2);
  b.MoveTo(9, 9);
  b.AddPath(&a);
  EXPECT_EQ(RecordsText(b), "M 9 9 | M 0 0 | L 2 0 | L 2 2 | L 0 2 | Z");
  b.AddPath(&b);
  EXPECT_EQ(b.Count(), 12);
  std::unique_ptr<THtPath> copy(a.Clone());
  ASSERT_EQ(copy->ClassType(), &THtCustomPath::ClassInfo);
  EXPECT_FALSE(copy->ForClip());
  a.Clear();
  EXPECT_EQ(RecordsText(*static_cast<THtCustomPath*>(copy.get())), "M 0 0 | L 2 0 | L 2 2 | L 0 2 | Z");
  a.Assign(b);
  EXPECT_EQ(a.Count(), 12);
  TTestPath other(false);
  EXPECT_THROW(a.AddPath(&other), EInvalidCast);
}

TEST(CustomPath, DrawPathStrokesLinesArcsAndEllipses) {
  TTestCanvas canvas;
  THtPen pen(0xFF000000, 1);
  THtCustomPath path(false);
  path.MoveTo(1, 1);
  path.LineTo(5, 1);
  path.AddArc(0, 0, 10, 10, 0, 90, 1);
  path.AddBeziers(std::vector<TPointF>{{1, 1}, {2, 2}, {3, 3}});
  path.AddEllipse(2, 2, 4, 4);
  path.DrawPath(&canvas, &pen);
  const std::string log = canvas.TakeLog();
  EXPECT_EQ(log.substr(0, log.find('\n')), "DrawLine(pen #ff000000 w1, 1 1 5 1)");
  EXPECT_NE(log.find("DrawArc(pen #ff000000 w1, 0 0 10 10 0 90)"), std::string::npos) << log;
  EXPECT_NE(log.find("DrawEllipse(pen #ff000000 w1, 2 2 4 4)"), std::string::npos) << log;
  EXPECT_EQ(log.find("C "), std::string::npos) << log;  // curves are not drawn
}

TEST(CustomPath, IsThePathClassOfTheBaseCanvas) {
  std::unique_ptr<THtPath> p(THtCanvas::ClassInfo.PathClass()->Create(true));
  EXPECT_EQ(p->ClassType(), &THtCustomPath::ClassInfo);
  EXPECT_EQ(p->CustomPath(), p.get());
  p->AddRectangle(0, 0, 3, 3);
  EXPECT_EQ(p->AsString(), u"M0 0h3 v3 h-3 z ");
}

}  // namespace
}  // namespace tests
