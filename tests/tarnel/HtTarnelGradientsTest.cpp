// Gradient brushes in the library's PDF exporter: each becomes an axial or radial
// shading painted inside the filled outline (stops as a stitching function, alpha as a
// soft mask or one alpha state), and pdftoppm renders the pages to the pixels the
// raster canvas paints from the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/HtTarnelExport.h"
#include "tarnel/PdfDocument.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvasGDIP/BrushGP.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using namespace vyk;

// Serves as both the page size given to the exporter and the size of the raster surface, so the
// two pictures can be compared pixel by pixel.
constexpr int kWidth = 200, kHeight = 120;
// Gradients are smooth: a channel may be off by a few levels where the two rasterisers
// step their colours differently, and an edge pixel may be shaded otherwise.
constexpr int kChannelTolerance = 12;
// Of the 200 x 120 = 24000 pixels, up to 240 may differ by more than the tolerance.
constexpr double kDifferingShare = 0.01;

// Left, top, right, bottom: 160 wide and 100 high with its centre at (100, 60). The coordinates
// expected in the case table follow from these figures, so changing the box means changing them
// too.
const TRectF kBox{20, 10, 180, 110};

// The gradient line follows from the box and the angle: 90 runs left to right through the centre,
// from (20, 60) to (180, 60). Colours are written alpha first, so 0x80FF0000 is red at about half
// opacity.
std::unique_ptr<THtBrush> Linear(float Angle, std::vector<float> Pos, std::vector<uint32_t> Colors) {
  std::unique_ptr<THtBrush> b(THtBrushGP::ClassInfo.CreateGradient(kBox, 0, 0, Angle, kBox));
  b->SetGradientColors(Pos, Colors);
  return b;
}

// With ExactGeometry set, the corners of Line are the end points themselves: {50, 20, 150, 100}
// must come out as /Coords [50 20 150 100], whatever the angle passed here.
std::unique_ptr<THtBrush> ExactLinear(const TRectF& Line, std::vector<float> Pos, std::vector<uint32_t> Colors) {
  std::unique_ptr<THtBrush> b(THtBrushGP::ClassInfo.CreateGradient(Line, 0, 0, 90, kBox));
  b->ExactGeometry = true;
  b->SetGradientColors(Pos, Colors);
  return b;
}

// CX, CY and R give the outer circle, FX and FY the point the colours start from. In the file the
// start comes first, with radius 0: focus (70, 40) and circle (100, 60, 60) become [70 40 0 100 60
// 60].
std::unique_ptr<THtBrush> Radial(float CX, float CY, float FX, float FY, float R, const THtMatrixData& M,
                                 std::vector<float> Pos, std::vector<uint32_t> Colors) {
  std::unique_ptr<THtBrush> b(THtBrushGP::ClassInfo.CreateRadialGradient(kBox.Left, kBox.Top, CX, CY, FX, FY, R, M));
  // The creation call receives just the box's left and top, so the full rectangle is set
  // separately.
  b->FillRect = kBox;
  b->SetGradientColors(Pos, Colors);
  return b;
}

THtMatrixData Matrix(float A, float B, float C, float D, float E, float F) {
  THtMatrixData m;
  m.Init(A, B, C, D, E, F);
  return m;
}

enum class TShape { Rect, Ellipse, Path };

// Brush is a factory, not a brush, so each call of Records builds a fresh one and the table can be
// shared between tests.
struct TCase {
  const char* Name;
  std::function<std::unique_ptr<THtBrush>()> Brush;
  TShape Shape = TShape::Rect;
  // What the exported file holds for it.
  std::vector<std::string> Objects;
  // A hard colour change is one sharp row here and a shaded one on the raster canvas.
  double Share = kDifferingShare;
};

// The order matters to the raster test: the case at index i is exported as page i + 1.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"to the right", [] { return Linear(90, {0, 1}, {0xFFFF0000, 0xFF0000FF}); }, TShape::Rect,
       {"/ShadingType 2", "/Coords [20 60 180 60]", "/C0[1 0 0]/C1[0 0 1]"}},
      {"diagonal with three stops", [] { return Linear(45, {0, 0.3f, 1}, {0xFFFF0000, 0xFFFFFF00, 0xFF0000FF}); },
       TShape::Path, {"/FunctionType 3", "/Bounds[0.3]", "/Encode[0 1 0 1]"}},
      {"a hard stop", [] { return Linear(180, {0, 0.5f, 0.5f, 1}, {0xFF00FF00, 0xFF00FF00, 0xFF000080, 0xFF000080}); },
       TShape::Rect, {"/Bounds[0.5]"}, 0.02},
      {"stops inside the line", [] { return Linear(270, {0.25f, 0.75f}, {0xFFFFA000, 0xFF8000FF}); }, TShape::Rect,
       {"/Bounds[0.25 0.75]"}},
      {"an exact line", [] { return ExactLinear({50, 20, 150, 100}, {0, 1}, {0xFF208020, 0xFFF0F0A0}); },
       TShape::Path, {"/Coords [50 20 150 100]"}},
      {"fading out", [] { return Linear(90, {0, 1}, {0xFF00A000, 0x000000FF}); }, TShape::Rect,
       {"/SMask", "/S/Luminosity", "/ColorSpace/DeviceGray", "/C0[1]/C1[0]"}},
      {"half transparent", [] { return Linear(0, {0, 1}, {0x80FF0000, 0x800000FF}); }, TShape::Rect,
       {"/ca 0.5"}},
      {"radial", [] { return Radial(100, 60, 100, 60, 80, HtIdentityMatrix(), {0, 1}, {0xFFFF0000, 0xFF0000FF}); },
       TShape::Rect, {"/ShadingType 3", "/Coords [100 60 0 100 60 80]"}},
      {"radial off centre",
       [] { return Radial(100, 60, 70, 40, 60, HtIdentityMatrix(), {0, 0.5f, 1}, {0xFFFFFFFF, 0xFF00C000, 0xFF002000}); },
       TShape::Ellipse, {"/Coords [70 40 0 100 60 60]"}},
      {"radial under a matrix",
       [] {
         // Maps (x, y) to (1.5x + 100, 0.8y + 60), so the circle of radius 50 about the origin
         // becomes an ellipse with half-axes 75 and 40 about the box's centre.
         return Radial(0, 0, 0, 0, 50, Matrix(1.5f, 0, 0, 0.8f, 100, 60), {0, 1}, {0xFFFFFF00, 0xFFC00000});
       },
       TShape::Path, {"1.500000 0.000000 0.000000 0.800000 100.000000 60.000000 cm"}},
  };
  return cases;
}

// Builds a list holding one filled shape. The local brush and path are gone once this returns,
// while the list is played later, so it relies on the records not needing those objects any more.
std::unique_ptr<THtMetaList> Records(const TCase& C) {
  auto list = std::make_unique<THtMetaList>(true);
  std::unique_ptr<THtBrush> brush = C.Brush();
  switch (C.Shape) {
    case TShape::Rect:
      // The record takes width and height, not right and bottom, hence the subtractions: 160 and
      // 100.
      list->Add(new THtMetaRectRec(kBox.Left, kBox.Top, kBox.Right - kBox.Left, kBox.Bottom - kBox.Top, brush.get(),
                                   nullptr));
      break;
    case TShape::Ellipse:
      list->Add(new THtMetaEllipseRec(kBox.Left, kBox.Top, kBox.Right - kBox.Left, kBox.Bottom - kBox.Top,
                                      brush.get(), nullptr));
      break;
    case TShape::Path: {
      // A triangle over the box.
      std::unique_ptr<THtPath> path(THtCanvasGP::ClassInfo.PathClass()->Create(false));
      // The corners are (20, 110), (100, 10) and (180, 110); the sloping sides show whether the
      // shading is clipped to the outline and not to its bounding box.
      path->MoveTo(kBox.Left, kBox.Bottom);
      path->LineTo((kBox.Left + kBox.Right) / 2, kBox.Top);
      path->LineTo(kBox.Right, kBox.Bottom);
      path->CloseFigure();
      path->EndPath();
      list->Add(new THtMetaPathRec(path.get(), brush.get(), nullptr, true));
      break;
    }
  }
  return list;
}

// Writes the lists as consecutive pages of one document and returns the file's bytes. The string
// may hold binary data, zero bytes included, so it is built from iterators and not from a C
// string.
std::string ExportPages(const std::vector<THtMetaList*>& Pages, bool Compressed) {
  THtTarnelExport exporter;
  exporter.BeginDocument();
  // Without compression the page operators and dictionaries stay readable, which the text searches
  // in the tests depend on. It is set before the first page is rendered.
  if (!Compressed) exporter.PDF()->SetCompressionMethod(cmNone);
  for (THtMetaList* page : Pages) EXPECT_TRUE(exporter.RenderPage(page, kWidth, kHeight));
  exporter.EndDocument();
  platform::TMemoryStream out;
  exporter.SavetoStream(out);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Plays the records at scale 1 over opaque white, the ground pdftoppm also puts under a page, so
// that translucent gradients blend with the same colour in both pictures.
std::vector<uint8_t> RasterPixels(THtMetaList& List) {
  ::tests::TGPScene g(kWidth, kHeight);
  g.Canvas.Clear(0xFFFFFFFF);
  List.Play(&g.Canvas, 1);
  g.End();
  return SurfaceRgb(g.Surface);
}

TEST(HtTarnelGradients, EachBrushBecomesItsShading) {
  for (const TCase& c : Cases()) {
    std::unique_ptr<THtMetaList> list = Records(c);
    const std::string file = ExportPages({list.get()}, false);
    // No solid fill stands in for the gradient: the outline clips and the shading paints.
    EXPECT_NE(file.find(" sh\n"), std::string::npos) << c.Name;
    // Both ends must extend, or areas beyond the gradient would stay bare: the box's corners lie
    // about 94 from the centre, outside the radial case's radius of 80.
    EXPECT_NE(file.find("/Extend [true true]"), std::string::npos) << c.Name;
    // These are substring matches, so "/ca 0.5" also accepts a longer figure such as 0.501961,
    // which is 128/255.
    for (const std::string& part : c.Objects) EXPECT_NE(file.find(part), std::string::npos) << c.Name << ": " << part;
  }
}

// What a shading does not draw: without colours, a radial brush without a radius and a
// line of no length keep the plain fill of their first colour; stops all transparent
// paint nothing.
TEST(HtTarnelGradients, BrushesNoShadingDraws) {
  // SetGradientColors is deliberately not called here; this is the brush without colours.
  std::unique_ptr<THtBrush> none(THtBrushGP::ClassInfo.CreateGradient(kBox, 0, 0, 90, kBox));
  std::unique_ptr<THtBrush> flat = Radial(100, 60, 100, 60, 0, HtIdentityMatrix(), {0, 1}, {0xFFFF0000, 0xFF0000FF});
  std::unique_ptr<THtBrush> point = ExactLinear({50, 50, 50, 50}, {0, 1}, {0xFFFF0000, 0xFF0000FF});
  for (THtBrush* b : {none.get(), flat.get(), point.get()}) {
    EXPECT_FALSE(THtTarnelExport::IsShadedBrush(b));
    THtMetaList list(true);
    list.Add(new THtMetaRectRec(20, 10, 160, 100, b, nullptr));
    const std::string file = ExportPages({&list}, false);
    EXPECT_EQ(file.find(" sh\n"), std::string::npos);
    // A fill operator alone on its line is the sign of the plain fill.
    EXPECT_NE(file.find("\nf\n"), std::string::npos);
  }
  // Both stops have alpha 0 though their colours differ, so neither a shading nor a plain fill may
  // appear.
  std::unique_ptr<THtBrush> clear = Linear(90, {0, 1}, {0x00FF0000, 0x000000FF});
  THtMetaList list(true);
  list.Add(new THtMetaRectRec(20, 10, 160, 100, clear.get(), nullptr));
  const std::string file = ExportPages({&list}, false);
  EXPECT_EQ(file.find(" sh\n"), std::string::npos);
  EXPECT_EQ(file.find("\nf\n"), std::string::npos);
}

TEST(HtTarnelGradients, PagesMatchTheRasterCanvas) {
  for (const char* tool : {"qpdf", "pdftoppm"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  // lists owns the records and pages only borrows them. Growing the vector moves the owning
  // pointers but not the lists, so the borrowed addresses stay valid, and the same lists are
  // played again for the raster pictures.
  std::vector<std::unique_ptr<THtMetaList>> lists;
  std::vector<THtMetaList*> pages;
  for (const TCase& c : Cases()) {
    lists.push_back(Records(c));
    pages.push_back(lists.back().get());
  }
  ::tests::TempDir temp;
  const fs::path pdf = temp / "gradients.pdf";
  ::tests::WriteFileText(pdf, ExportPages(pages, true));
  EXPECT_EQ(QpdfProblems(pdf), "");
  // At 96 dpi one page unit is expected to become one pixel, giving pictures of 200 x 120.
  RunTool("pdftoppm -r 96 -aa yes -aaVector yes '" + pdf.string() + "' '" + (temp / "page").string() + "'");
  // When this variable names a folder, both pictures of each case are written there for viewing by
  // eye.
  const char* keep = std::getenv("PDF_RENDER_TEST_KEEP");
  const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  for (size_t i = 0; i < Cases().size(); ++i) {
    const TCase& c = Cases()[i];
    // pdftoppm pads page numbers to the digits of the last one. The ten cases give 01 to 10; with
    // fewer than ten the files would be named without the zero, and this would have to change.
    const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    const std::vector<uint8_t> actual = ::tests::PpmPixels(temp / ("page-" + number + ".ppm"), kWidth, kHeight);
    const std::vector<uint8_t> expected = RasterPixels(*lists[i]);
    // A fatal check, because the pixel comparison below needs two buffers of equal size.
    ASSERT_EQ(actual.size(), expected.size()) << c.Name << ": no page of " << kWidth << " x " << kHeight;
    if (keep) {
      ::tests::WriteFileText(fs::path(keep) / ("gradient-" + number + "-pdf.ppm"),
                             header + std::string(actual.begin(), actual.end()));
      ::tests::WriteFileText(fs::path(keep) / ("gradient-" + number + "-raster.ppm"),
                             header + std::string(expected.begin(), expected.end()));
    }
    const size_t differing = ::tests::DifferingPixels(actual, expected, kWidth, kHeight, kChannelTolerance);
    // The limit is the case's own: the hard stop's 0.02 allows 480 pixels, a little over two rows
    // of the page.
    EXPECT_LE(double(differing) / (kWidth * kHeight), c.Share)
        << c.Name << ": " << differing << " pixels differ from the raster canvas's";
  }
}

}  // namespace
}  // namespace tarnel::tests
