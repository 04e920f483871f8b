/*
 * Pins down the PDF graphics state: its defaults, what Assign copies, how the setters convert
 * operands, and the stack that saves and restores states. The setters store values in the form
 * that later code reads, so the expected fields often differ from the operands. States are built
 * with a null or made-up document pointer, since these tests need only the pointer's value.
 */
#include "vyk/htoffice/pdf/PDFState.h"

#include <gtest/gtest.h>

#include "vyk/htcanvas/CustomMatrix.h"

namespace tests::pdf {
namespace {

using namespace vyk;

TEST(PDFState, ANewStateHasTheDefaults) {
  TPDFState s(nullptr);
  EXPECT_EQ(s.FillColor, 0xFF000000u);
  EXPECT_EQ(s.StrokeColor, 0xFF000000u);
  EXPECT_EQ(s.LineWidth, 1.0);
  EXPECT_EQ(s.HorizScale, 1.0);
  EXPECT_EQ(s.FillAlpha, 1.0);
  EXPECT_EQ(s.StrokeAlpha, 1.0);
  EXPECT_EQ(s.SnValue, 1.0);
  EXPECT_EQ(s.CTM.Flags, mfIdentity);
  EXPECT_EQ(s.CTM.a11(), 1);
  EXPECT_EQ(s.CTM.a22(), 1);
  EXPECT_EQ(s.CTM.a31(), 0);
  EXPECT_TRUE(s.TextMatrix && s.TextMatrix->IsIdentity());
  EXPECT_TRUE(s.ClipMatrix && s.ClipMatrix->IsIdentity());
  EXPECT_EQ(s.TextMatrix->Matrix.a11(), 1);
  // The text line matrix starts as all zeros, unlike the text and clip matrices, which start as
  // the identity.
  for (const float v : s.TextLineMatrix.Data) EXPECT_EQ(v, 0);
  EXPECT_EQ(s.Font, nullptr);
  EXPECT_EQ(s.ClipPath, nullptr);
  EXPECT_EQ(s.FontSize, 0);
  EXPECT_EQ(s.DashStyle, 0);
  EXPECT_TRUE(s.DashArray.empty());
  EXPECT_TRUE(s.BlendMode.empty());
  EXPECT_FALSE(s.Overprint);
  EXPECT_EQ(s.RenderMode, 0);
  EXPECT_FALSE(s.HasClipBox());
  EXPECT_EQ(s.FillColorWithAlpha(), 0xFF000000u);
}

TEST(PDFState, AssignCopiesAllButTheTextLineMatrixClipPathAndDocument) {
  // These addresses point at nothing. They are only stored and compared, so neither the
  // constructor nor Assign may follow them.
  auto* doc = reinterpret_cast<TPDFDocument*>(0x1000);
  auto* other = reinterpret_cast<TPDFDocument*>(0x2000);
  auto* path = reinterpret_cast<THtCustomPath*>(0x3000);
  TPDFState source(doc);
  source.WordSpacing = 2;
  source.HorizScale = 0.5;
  source.CTM.Init(2, 0, 0, 2, 10, 20);
  source.TextMatrix->Translate(5, 6);
  source.ClipMatrix->Scale(3, 3);
  source.TextLineMatrix.Init(1, 0, 0, 1, 7, 8);
  source.ClipPath = path;
  source.ClipBox = {1, 2, 30, 40};
  source.FillColor = 0xFF112233u;
  source.FillAlpha = 0.5;
  source.BlendMode = "Multiply";
  source.DashArray = {3, 1};
  source.SavedClipDepth = 4;
  source.LineJoin = 2;
  TPDFState copy(other);
  copy.Assign(source);
  EXPECT_EQ(copy.WordSpacing, 2);
  EXPECT_EQ(copy.HorizScale, 0.5);
  EXPECT_EQ(copy.CTM.a11(), 2);
  EXPECT_EQ(copy.CTM.a32(), 20);
  EXPECT_EQ(copy.TextMatrix->Matrix.a31(), 5);
  EXPECT_EQ(copy.ClipMatrix->Matrix.a11(), 3);
  // Both matrices are held by pointer, so Assign has to copy what they point at; a shared one
  // would let a later Translate on the source move the copy's text.
  EXPECT_NE(copy.TextMatrix.get(), source.TextMatrix.get());
  for (const float v : copy.TextLineMatrix.Data) EXPECT_EQ(v, 0);
  EXPECT_EQ(copy.ClipPath, nullptr);
  EXPECT_EQ(copy.Document, other);
  EXPECT_EQ(copy.ClipBox.Right, 30);
  // Half of 255 is 127.5, which rounds up to 128, the 0x80 in the top byte.
  EXPECT_EQ(copy.FillColorWithAlpha(), 0x80112233u);
  EXPECT_EQ(copy.BlendMode, "Multiply");
  EXPECT_EQ(copy.DashArray, (std::vector<float>{3, 1}));
  EXPECT_EQ(copy.SavedClipDepth, 4);
  EXPECT_EQ(copy.LineJoin, 2);
  // The copies are values: changing the source later leaves the copy.
  source.TextMatrix->Translate(100, 0);
  source.DashArray.clear();
  EXPECT_EQ(copy.TextMatrix->Matrix.a31(), 5);
  EXPECT_EQ(copy.DashArray.size(), 2u);
}

TEST(PDFState, TheOperandsLandAsTheFieldsKeepThem) {
  TPDFState s(nullptr);
  // Zero and negative widths become 0.1. Joins 1 and 2 change places while 0 stays, and cap 1 is
  // kept as 2. Leading changes its sign, and the horizontal scale is a percentage whose sign is
  // dropped: -50 becomes 0.5.
  s.SetLineWidth(0);
  EXPECT_EQ(s.LineWidth, 0.1);
  s.SetLineWidth(-3);
  EXPECT_EQ(s.LineWidth, 0.1);
  s.SetLineWidth(2.5);
  EXPECT_EQ(s.LineWidth, 2.5);
  s.SetLineJoin(1);
  EXPECT_EQ(s.LineJoin, 2);
  s.SetLineJoin(2);
  EXPECT_EQ(s.LineJoin, 1);
  s.SetLineJoin(7);
  EXPECT_EQ(s.LineJoin, 1);
  s.SetLineJoin(0);
  EXPECT_EQ(s.LineJoin, 0);
  s.SetLineCap(1);
  EXPECT_EQ(s.LineCap, 2);
  s.SetLeading(12);
  EXPECT_EQ(s.Leading, -12);
  s.SetHorizScale(-50);
  EXPECT_EQ(s.HorizScale, 0.5);
}

TEST(PDFState, DashArraysChooseTheDashStyle) {
  struct TCase {
    std::vector<float> Lengths;
    uint8_t Style;
  };
  // The first two lengths decide: equal, or only one given, is style 1, and different is style 3.
  // A third length changes nothing, as {2, 2, 5} and {1, 2, 1} show.
  const TCase cases[] = {{{3}, 1}, {{3, 3}, 1}, {{5, 2}, 3}, {{}, 0}, {{2, 2, 5}, 1}, {{1, 2, 1}, 3}};
  for (const TCase& c : cases) {
    TPDFState s(nullptr);
    // A value no case expects, so that the empty array has to write its 0.
    s.DashStyle = 9;
    s.SetDash(c.Lengths);
    EXPECT_EQ(s.DashStyle, c.Style) << c.Lengths.size();
    EXPECT_EQ(s.DashArray, c.Lengths);
  }
}

TEST(PDFState, AClipBoxOnePixelWideIsNone) {
  TPDFState s(nullptr);
  // The width must exceed 1: from 10 to 11 is no box, from 10 to 11.5 is one, and a right edge
  // left of the left edge is none.
  s.ClipBox = {10, 0, 11, 50};
  EXPECT_FALSE(s.HasClipBox());
  s.ClipBox = {10, 0, 11.5f, 50};
  EXPECT_TRUE(s.HasClipBox());
  s.ClipBox = {10, 0, 5, 50};
  EXPECT_FALSE(s.HasClipBox());
}

TEST(PDFState, TheFillAlphaBecomesTheAlphaByte) {
  TPDFState s(nullptr);
  s.FillColor = 0x20ABCDEFu;
  // The alpha replaces the colour's own top byte, here 0x20, and is held to the range 0 to 1: 0.2
  // gives 51, which is 0x33, and 2 gives 0xFF.
  const std::pair<double, uint32_t> cases[] = {{1, 0xFF}, {0, 0}, {0.5, 0x80}, {2, 0xFF}, {-1, 0}, {0.2, 0x33}};
  for (const auto& [alpha, top] : cases) {
    s.FillAlpha = alpha;
    EXPECT_EQ(s.FillColorWithAlpha(), (top << 24) | 0xABCDEFu) << alpha;
  }
}

TEST(PDFStateStack, PopAnswersThePushedStateOrANewOne) {
  auto* doc = reinterpret_cast<TPDFDocument*>(0x1000);
  TPDFStateStack stack(doc);
  auto first = std::make_unique<TPDFState>(nullptr);
  first->WordSpacing = 3;
  TPDFState* pushed = first.get();
  stack.Push(std::move(first));
  stack.Push(std::make_unique<TPDFState>(nullptr));
  EXPECT_EQ(stack.Count(), 2u);
  // The state pushed last comes off first and is freed here, as nobody takes the returned pointer.
  stack.Pop();
  std::unique_ptr<TPDFState> back = stack.Pop();
  EXPECT_EQ(back.get(), pushed);
  EXPECT_EQ(stack.Count(), 0u);
  // Popping an empty stack is allowed: it gives a default state that carries the stack's document,
  // and the count stays 0.
  std::unique_ptr<TPDFState> fresh = stack.Pop();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Document, doc);
  EXPECT_EQ(fresh->WordSpacing, 0);
  EXPECT_EQ(fresh->LineWidth, 1.0);
  EXPECT_EQ(stack.Count(), 0u);
  // What is left is freed with the stack.
  stack.Push(std::move(back));
}

}  // namespace
}  // namespace tests::pdf
