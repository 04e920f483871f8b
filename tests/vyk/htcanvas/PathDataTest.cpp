// SVG path data read by THtPath::Parse: the calls it makes on a path (through the test
// path, which writes each call as text) and the records it leaves in a record path.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/PathRecords.h"
#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/CustomPath.h"

namespace tests {
namespace {

using namespace vyk;

std::string ParsedCalls(const char16_t* Data) {
  TTestPath path(false);
  path.Parse(Data);
  return path.Text;
}

struct TParseCase {
  const char16_t* Data;
  const char* Calls;
};

class PathDataGrammar : public ::testing::TestWithParam<TParseCase> {};

TEST_P(PathDataGrammar, MakesTheseCalls) { EXPECT_EQ(ParsedCalls(GetParam().Data), GetParam().Calls); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PathDataGrammar,
    ::testing::Values(
        // Numbers after a move are lines; relative moves likewise.
        TParseCase{u"M10 10 20 20 30 10", "M 10 10 L 20 20 L 30 10"},
        TParseCase{u"m10 10 5 5", "M 10 10 L 15 15"},
        // Separators: commas, blanks or none at all.
        TParseCase{u"M0,0L10,0", "M 0 0 L 10 0"},
        TParseCase{u"M0 0 L 10 0", "M 0 0 L 10 0"},
        TParseCase{u"M0 0L10-5", "M 0 0 L 10 -5"},
        TParseCase{u"M0 0 L.5.5", "M 0 0 L .5 .5"},
        TParseCase{u"M0 0 L1.5.5", "M 0 0 L 1.5 .5"},
        // Stray punctuation is skipped where a command or group is expected; inside a
        // group it ends a number, and a missing number counts as 0.
        TParseCase{u"M0 0 ;L10 5 ! 20,5)", "M 0 0 L 10 5 L 20 5"},
        TParseCase{u"M0 0 L#10 5", "M 0 0 L 0 0 L 10 5"},
        TParseCase{u"M0 0 L+10 +5", "M 0 0 L 10 5"},
        TParseCase{u"M0 0 L10", "M 0 0 L 10 0"},
        // Exponents; 38 and more is dropped, leaving the mantissa.
        TParseCase{u"M0 0 L1e40 1e5", "M 0 0 L 1 100000"},
        TParseCase{u"M0 0 L2E-1 -3e+1", "M 0 0 L .2 -30"},
        // A letter that is no command, or numbers before the first one, end the data.
        TParseCase{u"M0 0 L10 20 X 5 5", "M 0 0 L 10 20"},
        TParseCase{u"10 10 L 20 20", ""},
        TParseCase{u"", ""},
        // Horizontal and vertical lines, absolute and relative.
        TParseCase{u"M1 2 H5 V7 h-1 v-2", "M 1 2 L 5 2 L 5 7 L 4 7 L 4 5"},
        // A close returns to the figure's start; a drawing command after it reopens
        // the figure there; a number straight after it ends the data.
        TParseCase{u"M0 0 L10 0 L10 10 Z L20 20", "M 0 0 L 10 0 L 10 10 Z M 0 0 L 20 20"},
        TParseCase{u"M0 0 L10 0 Z 5 5", "M 0 0 L 10 0 Z"},
        TParseCase{u"M0 0 l10 0 l0 10 z m5 5 l1 1", "M 0 0 L 10 0 L 10 10 Z M 5 5 L 6 6"},
        TParseCase{u"M2 2 L4 4 z M9 9", "M 2 2 L 4 4 Z M 9 9"},
        // Cubic curves: one call per run of the command; S reflects the last control
        // point of a curve before it, otherwise it starts at the current point.
        TParseCase{u"M0 0 C10 0 20 10 20 20 S30 40 40 40", "M 0 0 C 10 0 20 10 20 20 C 20 30 30 40 40 40"},
        TParseCase{u"M0 0 c1 1 2 2 3 3 1 1 2 2 3 3", "M 0 0 C 1 1 2 2 3 3 4 4 5 5 6 6"},
        TParseCase{u"M10 10 S20 20 30 30", "M 10 10 C 10 10 20 20 30 30"},
        TParseCase{u"M0 0 C10 0 20 10 20 20 L5 5 S1 1 2 2", "M 0 0 C 10 0 20 10 20 20 L 5 5 C 5 5 1 1 2 2"},
        TParseCase{u"M0 0 s10 0 10 10 10 0 10 10", "M 0 0 C 0 0 10 0 10 10 10 20 20 10 20 20"},
        // A curve cut short passes on only whole triples.
        TParseCase{u"M0 0 C1 1 2 2", "M 0 0"},
        // Arcs: unrotated and large enough, the quick route with one arc call; rotated,
        // the exact route with curves; without radius, a line.
        TParseCase{u"M0 0 A10 10 0 0 1 20 0", "M 0 0 A 0 -10 20 20 180 180"},
        TParseCase{u"M0 0 A10 10 0 0 0 20 0", "M 0 0 A 0 -10 20 20 180 -180"},
        TParseCase{u"M0 0 a10 10 0 0 1 20 0", "M 0 0 A 0 -10 20 20 180 180"},
        TParseCase{u"M0 0 A0 10 0 0 1 20 0", "M 0 0 L 20 0"},
        TParseCase{u"M0 0 A10 10 0 0 1 0 0", "M 0 0"},
        // An arc without a move before it starts its figure where it stands.
        TParseCase{u"A0 5 0 0 1 3 4", "M 0 0 L 3 4"}));

TEST(PathData, RotatedOrTooSmallArcsTakeTheExactRoute) {
  // Rotated: curves from the current point, ending exactly at the end point.
  const std::string rotated = ParsedCalls(u"M0 0 A10 10 30 0 1 20 0");
  ASSERT_EQ(rotated.rfind("M 0 0 C ", 0), 0u) << rotated;
  EXPECT_EQ(rotated.substr(rotated.size() - 5), " 20 0") << rotated;

  // Radii too small for the chord are scaled up: a half circle of radius 10 in two
  // quarter curves, passing (10, -10) for the positive sweep, (10, 10) otherwise.
  TTestPath small(false);
  small.Parse(u"M0 0 A1 1 0 0 1 20 0");
  EXPECT_EQ(small.Text.rfind("M 0 0 C ", 0), 0u) << small.Text;
  EXPECT_NE(small.Text.find(" 10 -10 "), std::string::npos) << small.Text;
  EXPECT_EQ(small.Text.substr(small.Text.size() - 5), " 20 0") << small.Text;
  EXPECT_NE(ParsedCalls(u"M0 0 A1 1 0 0 0 20 0").find(" 10 10 "), std::string::npos);
}

TEST(PathData, ArcFlagsReadOneCharacterEach) {
  // "1020 20": large-arc 1, sweep 0 and the end point (20, 20), as when written apart.
  EXPECT_EQ(ParsedCalls(u"M0 0 A10 10 0 1020 20"), ParsedCalls(u"M0 0 A10 10 0 1 0 20 20"));
  EXPECT_EQ(ParsedCalls(u"M0 0 A10 10 0,1,0,20,20"), ParsedCalls(u"M0 0 A10 10 0 1 0 20 20"));
  // The sweep decides the side the half circle bulges to: through (0, 20) here.
  EXPECT_NE(ParsedCalls(u"M0 0 A10 10 0 1020 20").find(" 0 20 "), std::string::npos);
  EXPECT_NE(ParsedCalls(u"M0 0 A10 10 0 1120 20").find(" 20 0 "), std::string::npos);
  // Only a flag that reads 1 is set.
  EXPECT_EQ(ParsedCalls(u"M0 0 A10 10 0 2 7 20 0"), ParsedCalls(u"M0 0 A10 10 0 0 0 20 0"));
}

TEST(PathData, NumbersKeepSevenFractionDigits) {
  THtCustomPath path(false);
  path.Parse(u"M2.123456789 -0.5e1");
  ASSERT_EQ(path.Count(), 1);
  EXPECT_FLOAT_EQ(path.GetRec(0)->Point.X, 2.1234567f);
  EXPECT_FLOAT_EQ(path.GetRec(0)->Point.Y, -5);
}

TEST(PathData, QuadraticCurvesBecomeCubicsFromTheRecordPathsEnd) {
  // T reflects Q's control point (10, 0) about (10, 10): the second curve's control
  // point is (10, 20); each converted curve starts where the path stands.
  EXPECT_EQ(ParsedRecords(u"M0 0 Q10 0 10 10 T10 20"),
            "M 0 0 | C 6.6667 0 10 3.3333 10 10 | C 10 16.6667 10 20 10 20");
  EXPECT_EQ(ParsedRecords(u"M0 0 q5 5 10 0 t10 0"), "M 0 0 | C 3.3333 3.3333 6.6667 3.3333 10 0 | "
                                                    "C 13.3333 -3.3333 16.6667 -3.3333 20 0");
  // T without a curve before it starts from the current point.
  EXPECT_EQ(ParsedRecords(u"M3 3 T9 3"), "M 3 3 | C 3 3 5 3 9 3");
}

TEST(PathData, AnExplicitMoveAlwaysStartsAFigureRecord) {
  // The move onto the end of the line would add nothing through MoveTo alone.
  EXPECT_EQ(ParsedRecords(u"M0 0 L10 10 M10 10 L20 0"), "M 0 0 | L 10 10 | M 10 10 | L 20 0");
  EXPECT_EQ(ParsedRecords(u"M0 0 M5 5 L6 6"), "M 5 5 | L 6 6");
}

TEST(PathData, ParseAppendsToWhatThePathHolds) {
  THtCustomPath path(false);
  path.Parse(u"M0 0 L5 0");
  path.Parse(u"M0 10 L5 10");
  EXPECT_EQ(RecordsText(path), "M 0 0 | L 5 0 | M 0 10 | L 5 10");
}

}  // namespace
}  // namespace tests
