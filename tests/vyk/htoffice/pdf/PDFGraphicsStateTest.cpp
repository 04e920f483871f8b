// The graphics state parameters of ExtGState resources (transparency, blend modes, soft
// masks), shadings written as linear gradients and pattern fills, over small pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFPageRun.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::vector<std::string> Warnings;
void KeepWarning(const String& Text) { Warnings.push_back(platform::StringToUtf8(Text)); }

class PDFGraphicsStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Warnings.clear();
    PdfPageWarningSink = KeepWarning;
  }
  void TearDown() override { PdfPageWarningSink = nullptr; }
};

const char* const kStates =
    "/ExtGState << /Half << /ca 0.5 >> /Mul << /BM /Multiply >> /Both << /BM [/Multiply /Normal] >> "
    "/Masked << /SMask << /S /Luminosity /G 10 0 R >> >> /Clear << /SMask /None >> /Dodge << /BM /ColorDodge >> >>";

TEST_F(PDFGraphicsStateTest, FillAlphaAndBlendModes) {
  TImageDoc doc({{"/Subtype /Form", ""}}, "", kStates);
  EXPECT_EQ(doc.Svg("/Half gs 1 0 0 rg 0 0 10 10 re f"), " <path  fill=\"#ff000080\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
  EXPECT_EQ(doc.Svg("/Mul gs 0 0 10 10 re f"),
            " <path  style=\"mix-blend-mode:multiply\" fill=\"#000000\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
  EXPECT_EQ(doc.Svg("/Mul gs /Both gs 0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
  EXPECT_NE(doc.Svg("/Dodge gs 0 0 10 10 re f").find("mix-blend-mode:colordodge"), std::string::npos);
  // A name that is no resource changes nothing.
  EXPECT_EQ(doc.Svg("/Half gs /Nothing gs 0 0 10 10 re f"), " <path  fill=\"#00000080\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
}

TEST_F(PDFGraphicsStateTest, ASoftMaskStopsFillsUntilTheNextGsOrQ) {
  TImageDoc doc({{"/Subtype /Form", ""}}, "", kStates);
  EXPECT_EQ(doc.Svg("/Masked gs 0 0 10 10 re f"), "");
  EXPECT_EQ(doc.Svg("/Masked gs /Clear gs 0 0 10 10 re f"), " <path  fill=\"#000000\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
  EXPECT_EQ(doc.Svg("/Masked gs /Half gs 0 0 10 10 re f"), " <path  fill=\"#00000080\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
  EXPECT_EQ(doc.Svg("q /Masked gs 0 0 5 5 re f Q 0 0 10 10 re f"),
            " <path  fill=\"#000000\" d=\"M0 100h10 v-10 h-10 z \"/>\r");
}

TEST_F(PDFGraphicsStateTest, AResourceOfTheWrongKindRaisesTheInvalidCast) {
  TImageDoc doc({}, "", "/ExtGState 5 /Shading [1] /XObject (x)");
  EXPECT_THROW(doc.Svg("/A gs"), EInvalidCast);
  EXPECT_THROW(doc.Svg("/A sh"), EInvalidCast);
  EXPECT_THROW(doc.Svg("/A Do"), EInvalidCast);
}

// --- shadings ---

const char* const kShadings =
    "/Shading << /Axial << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> "
    "/Down << /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 0 0 50 10] "
    "/Function << /FunctionType 2 /C0 [0] /C1 [1] >> >> "
    "/Stitched << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 3 "
    "/Functions [<< /FunctionType 2 /C0 [1 0 0] /C1 [0 1 0] >> << /FunctionType 2 /C0 [0 1 0] /C1 [1 1 0] >> "
    "<< /FunctionType 2 /C0 [1 1 0] /C1 [0 0 1] >>] /Bounds [0.3 0.6] /Encode [0 1 0 1 0 1] >> >> "
    "/Sampled << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function 10 0 R >> "
    "/NoFunction << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] >> >>";

// It wrote every shading as two colours along the direction its first coordinates
// pointed to (a radial one too), in the box of the painted area: function-based and
// radial shadings came out wrong, stitched and sampled functions as their ends only.
TEST_F(PDFGraphicsStateTest, AnAxialShadingBecomesALinearGradientOverTheClip) {
  TImageDoc doc({{"/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                  std::string("\xFF\x00\x00\x00\x80\xFF", 6)}},
                "", kShadings);
  const std::string svg = doc.Svg("0 0 50 50 re W n /Axial sh");
  // In the shading's own space, mapped to the page by the current matrix.
  EXPECT_NE(svg.find("<linearGradient id=\"grad0\" data-vyk-css-line=\"1\" gradientUnits=\"userSpaceOnUse\" "
                     "gradientTransform=\"matrix(1 0 0 -1 0 100)\" x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\">"
                     "<stop offset=\"0%\" stop-color=\"#ff0000\"/><stop offset=\"100%\" stop-color=\"#0000ff\"/>"
                     "</linearGradient>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<path  fill=\"url(#grad0)\" d=\"M0 100h50 v-50 h-50 z"), std::string::npos) << svg;
  // A radial one from its start circle (the focus) to its end circle.
  const std::string down = doc.Svg("/Down sh");
  EXPECT_NE(down.find("<radialGradient id=\"grad1\" data-vyk-css-line=\"1\" gradientUnits=\"userSpaceOnUse\" "
                      "gradientTransform=\"matrix(1 0 0 -1 0 100)\" cx=\"0\" cy=\"50\" r=\"10\" fx=\"0\" fy=\"0\">"
                      "<stop offset=\"0%\" stop-color=\"#000000\"/><stop offset=\"100%\" stop-color=\"#ffffff\"/>"),
            std::string::npos)
      << down;
  // A stitching function through all three of its parts: green at 0.3, yellow at 0.6.
  const std::string stitched = doc.Svg("/Stitched sh");
  EXPECT_NE(stitched.find("<stop offset=\"0%\" stop-color=\"#ff0000\"/>"), std::string::npos) << stitched;
  EXPECT_NE(stitched.find("<stop offset=\"31.25%\" stop-color=\"#0bff00\"/>"), std::string::npos) << stitched;
  EXPECT_NE(stitched.find("<stop offset=\"59.375%\" stop-color=\"#faff00\"/>"), std::string::npos) << stitched;
  EXPECT_NE(stitched.find("<stop offset=\"100%\" stop-color=\"#0000ff\"/></linearGradient>"), std::string::npos)
      << stitched;
  // A sampled function: its two samples, read again each time, for its decoded table is
  // let go after each use; one decoded before keeps its bytes.
  for (int round = 0; round < 2; ++round) {
    const std::string sampled = doc.Svg("/Sampled sh");
    EXPECT_NE(sampled.find("stop-color=\"#ff0000\"/><stop offset=\"100%\" stop-color=\"#0080ff\"/>"),
              std::string::npos)
        << sampled;
    EXPECT_FALSE(doc.Stream(10).Decoded());
  }
  doc.Stream(10).EnsureDecoded();
  EXPECT_NE(doc.Svg("/Sampled sh").find("stop-color=\"#0080ff\""), std::string::npos);
  EXPECT_TRUE(doc.Stream(10).Decoded());
  EXPECT_EQ(doc.Svg("/NoFunction sh"), "");
}

size_t Count(const std::string& Text, std::string_view Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// A function-based shading is a grid of cells of its function's colours; a mesh its mean
// colour over its vertices' box (it drew nothing); the fill alpha holds for both.
TEST_F(PDFGraphicsStateTest, FunctionBasedAndMeshShadingsShowTheirColours) {
  std::string mesh;
  for (const char* v : {"\x00\x00\x00\xFF\x00\x00", "\x00\xFF\x00\x00\xFF\x00", "\x00\x00\xFF\x00\x00\xFF"})
    mesh.append(v, 6);
  TImageDoc doc({{"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ pop }"},
                 {"/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                  "/Decode [0 100 0 100 0 1 0 1 0 1]",
                  mesh}},
                "",
                "/Shading << /Grey << /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] "
                "/Matrix [50 0 0 50 0 0] /Function 10 0 R >> /Mesh 11 0 R >> "
                "/ExtGState << /Half << /ca 0.5 >> >>");
  const std::string grey = doc.Svg("0 0 50 50 re W n /Grey sh");
  EXPECT_EQ(Count(grey, "<path  fill="), 32 * 32) << grey.substr(0, 2000);
  // The first column's cells are nearly black, the last nearly white: the grey is x.
  EXPECT_NE(grey.find("fill=\"#040404\""), std::string::npos) << grey.substr(0, 2000);
  EXPECT_NE(grey.find("fill=\"#fbfbfb\""), std::string::npos);
  EXPECT_EQ(grey.find("fill=\"#808080\""), std::string::npos);
  const std::string mean = doc.Svg("/Half gs /Mesh sh");
  EXPECT_NE(mean.find("<path style=\"fill-opacity:.5;\" fill=\"#555555\" d=\"M0 100h100 v-100 h-100 z"), std::string::npos) << mean;
  EXPECT_TRUE(Warnings.empty()) << Warnings[0];
}

// What a shading reads serves its gradient alone: it is let go once the gradient is
// written and read again by the next one, which comes out the same. A read that warned
// keeps its objects, so that drawing again does not warn again.
TEST_F(PDFGraphicsStateTest, AShadingsObjectsAreLetGoOnceItsGradientIsWritten) {
  TImageDoc doc({{"/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                  std::string("\xFF\x00\x00\x00\x80\xFF", 6)},
                 {"/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "\x80"},
                 {"", "a"},
                 {"", "b"}},
                "",
                std::string(kShadings) +
                    " /XObject << /Im 11 0 R >> /Pattern << /P << /PatternType 2 /Shading << /ShadingType 2 "
                    "/ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 10 0 R >> >> >>");
  const size_t before = doc.Doc->ObjectCount();
  const std::string first = doc.Svg("/Sampled sh");
  EXPECT_NE(first.find("stop-color=\"#ff0000\"/><stop offset=\"100%\" stop-color=\"#0080ff\"/>"), std::string::npos)
      << first;
  EXPECT_EQ(doc.Doc->ObjectCount(), before);
  const std::string pattern = doc.Svg("/Pattern cs /P scn 0 0 5 5 re f");
  EXPECT_NE(pattern.find("stop-color=\"#0080ff\""), std::string::npos) << pattern;
  EXPECT_EQ(doc.Doc->ObjectCount(), before);
  // The next gradient reads the function again and gives the same stops.
  std::string second = doc.Svg("/Sampled sh");
  for (size_t at = 0; (at = second.find("grad2", at)) != std::string::npos;) second.replace(at, 5, "grad0");
  EXPECT_EQ(second, first);
  EXPECT_EQ(doc.Doc->ObjectCount(), before);
  // A picture is kept with its stream: objects read outside a shading stay.
  doc.Svg("q 10 0 0 10 0 0 cm /Im Do Q");
  const size_t withPicture = doc.Doc->ObjectCount();
  EXPECT_GT(withPicture, before);
  EXPECT_TRUE(Warnings.empty());
  // The guard itself: a read let go, one kept for a warning given meanwhile and one kept
  // for the exception that ends the scope.
  {
    const TPDFTransientReads transient(doc.Doc.get());
    ASSERT_NE(doc.Doc->GetObjectByNumber(12), nullptr);
  }
  EXPECT_EQ(doc.Doc->ObjectCount(), withPicture);
  {
    const TPDFTransientReads transient(doc.Doc.get());
    ASSERT_NE(doc.Doc->GetObjectByNumber(12), nullptr);
    ReportPageWarning(doc.Doc.get(), doc.Doc->Pages(0), "a warning");
  }
  EXPECT_EQ(doc.Doc->ObjectCount(), withPicture + 1);
  try {
    const TPDFTransientReads transient(doc.Doc.get());
    ASSERT_NE(doc.Doc->GetObjectByNumber(13), nullptr);
    throw EInvalidCast();
  } catch (const EInvalidCast&) {
  }
  EXPECT_EQ(doc.Doc->ObjectCount(), withPicture + 2);
}

TEST_F(PDFGraphicsStateTest, ShWithoutAClipWritesEmptyPathDataAndIdsRunAcrossPages) {
  TImageDoc doc({}, "", kShadings);
  const std::string first = doc.Svg("/Axial sh");
  EXPECT_NE(first.find("<path  fill=\"url(#grad0)\" d=\"\"/>"), std::string::npos) << first;
  const std::string second = doc.Svg("/Axial sh /Axial sh");
  EXPECT_NE(second.find("id=\"grad1\""), std::string::npos);
  EXPECT_NE(second.find("id=\"grad2\""), std::string::npos);
}

// --- patterns ---

TEST_F(PDFGraphicsStateTest, ATilingCellIsDrawnOnceAndAShadingPatternFillsThePath) {
  TImageDoc doc({{"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 5 5] /XStep 5 /YStep 5 "
                  "/Matrix [1 0 0 1 20 0] /Resources << >>",
                  "1 0 0 rg 0 0 5 5 re f"},
                 {"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 5 5] /XStep 5 /YStep 5 "
                  "/Resources << /Pattern << /Self 11 0 R >> >>",
                  "0 0 1 1 re f /Pattern cs /Self scn 0 0 5 5 re f"}},
                "",
                std::string("/Pattern << /Cell 10 0 R /Loop 11 0 R /Shade << /PatternType 2 /Shading "
                            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function << /FunctionType 2 "
                            "/C0 [0 1 0] /C1 [1 1 1] >> >> >> >>"));
  EXPECT_EQ(doc.Svg("/Pattern cs /Cell scn 0 0 50 50 re f"),
            " <path  fill=\"#ff0000\" d=\"M20 100h5 v-5 h-5 z \"/>\r");
  const std::string shaded = doc.Svg("/Pattern cs /Shade scn 0 0 50 50 re f");
  // The pattern's space is the page's default one.
  EXPECT_NE(shaded.find("gradientTransform=\"matrix(1 0 0 -1 0 100)\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
                        "<stop offset=\"0%\" stop-color=\"#00ff00\"/>"),
            std::string::npos)
      << shaded;
  EXPECT_NE(shaded.find("fill=\"url(#grad0)\" d=\"M0 100h50 v-50 h-50 z"), std::string::npos) << shaded;
  EXPECT_EQ(doc.Svg("/Pattern cs /Loop scn 0 0 50 50 re f"), " <path  fill=\"#000000\" d=\"M0 100h1 v-1 h-1 z \"/>\r");
  ASSERT_EQ(Warnings.size(), 1u);
}

}  // namespace
}  // namespace tests::pdf
