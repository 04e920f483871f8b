/*
 * Exercises the PDFium binding and the document class built on it, using PDFs generated into a
 * temporary folder. The binding tests ask which groups of exports a given library offers; the
 * document tests open a file, render pages to 24-bit bitmaps and compare sizes and single pixels.
 * Loads, OpenNow and Reparses are static counters shared by all documents in the process, so a
 * test reads them first and then compares differences, never absolute values.
 */
#include "conversion/xPDF.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using conversion::TPdfiumDocument;
using platform::imaging::TBitmap24;
using tests::pdf::U16;

// readlink adds no terminating zero, so the string is built from the returned length. On failure
// the path is empty, rfind gives npos, and npos + 1 wraps to 0, so the result is an empty string
// and library names become relative. Otherwise the last slash is kept: "/a/b/tests" gives "/a/b/".
std::string ProgramFolder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path(buf, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

// 0xRRGGBB of a pixel.
uint32_t Pixel(const TBitmap24& bmp, int x, int y) {
  // Three bytes a pixel, blue first: the bytes 00 00 FF give 0xFF0000, red.
  const uint8_t* p = bmp.ScanLine(y) + x * 3;
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

TEST(PdfiumBinding, BindsTheEngineBesideTheProgram) {
  EXPECT_TRUE(conversion::BindPdfium());
  EXPECT_TRUE(conversion::PdfiumAvailable());
  EXPECT_TRUE(conversion::BindPdfium());  // bound once, answered again
}

TEST(PdfiumBinding, GroupFlagsFollowTheExportsFound) {
  const std::string folder = ProgramFolder();
  const auto full = conversion::ProbePdfiumLibrary(folder + conversion::kPdfiumLibraryName);
  EXPECT_TRUE(full.Core);
  EXPECT_TRUE(full.Render);
  EXPECT_TRUE(full.Annotations);
  EXPECT_TRUE(full.Forms);
  EXPECT_TRUE(full.PageObjects);
  EXPECT_TRUE(full.Progressive);
  EXPECT_TRUE(full.PageSizeByIndex);

  // A group whose exports are absent turns off its own flag and leaves the others standing.
  const auto noForms = conversion::ProbePdfiumLibrary(folder + "engine-variants/PDFium64-noforms.dll");
  EXPECT_TRUE(noForms.Core);
  EXPECT_TRUE(noForms.Render);
  EXPECT_TRUE(noForms.Annotations);
  EXPECT_FALSE(noForms.Forms);

  // Without FPDFText_GetText the library does not count at all.
  const auto noText = conversion::ProbePdfiumLibrary(folder + "engine-variants/PDFium64-notext.dll");
  // Render stays true although Core is false, so Render alone does not tell that a library is
  // usable.
  EXPECT_FALSE(noText.Core);
  EXPECT_TRUE(noText.Render);

  // A path with no file behind it is answered with false flags; the probe needs no existence check
  // before it.
  const auto missing = conversion::ProbePdfiumLibrary(folder + "engine-variants/absent.dll");
  EXPECT_FALSE(missing.Core);
  EXPECT_FALSE(missing.Render);
}

TEST(PdfiumBinding, PixelSizesRoundHalvesToEven) {
  // Points times dpi over 72: 595 * 150 / 72 = 1239.58.
  EXPECT_EQ(conversion::detail::PixelsForPoints(595, 150), 1240);  // 1239.58
  EXPECT_EQ(conversion::detail::PixelsForPoints(842, 150), 1754);  // 1754.17
  // Here the rule shows: half-up rounding would give 1. The 1.5 below would become 2 under either
  // rule.
  EXPECT_EQ(conversion::detail::PixelsForPoints(3, 12), 0);        // 0.5 goes to 0
  EXPECT_EQ(conversion::detail::PixelsForPoints(9, 12), 2);        // 1.5 goes to 2
}

class PdfiumDocumentTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so files of one test are not seen by
  // another.
  tests::TempDir dir;
};

TEST_F(PdfiumDocumentTest, RendersA4PagesAt150AndAtDefaultDpi) {
  const auto file = dir / "a4.pdf";
  tests::pdf::MakePdf(file, 2, false);
  TPdfiumDocument doc;
  ASSERT_TRUE(doc.Open(U16(file)));
  EXPECT_EQ(doc.PageCount(), 2);
  // A dpi of 0 selects the default, which has to give the same picture as 150.
  for (int dpi : {150, 0}) {
    std::unique_ptr<TBitmap24> bmp;
    ASSERT_TRUE(doc.RenderPage(1, dpi, bmp, true)) << dpi;
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Width(), 1240);
    EXPECT_EQ(bmp->Height(), 1754);
    // The red square at 72..144 pt is 150..300 px; the corner stays white.
    EXPECT_EQ(Pixel(*bmp, 225, 225), 0xFF0000u);
    EXPECT_EQ(Pixel(*bmp, 10, 10), 0xFFFFFFu);
  }
  double w = 0, h = 0;
  // Pages count from 1, so 2 is the last page and 3 lies outside.
  EXPECT_TRUE(doc.PageSizePt(2, w, h));
  EXPECT_DOUBLE_EQ(w, 595);
  EXPECT_DOUBLE_EQ(h, 842);
  EXPECT_FALSE(doc.PageSizePt(3, w, h));
  // w still held 595 from the call before, so the zero proves that a failed call overwrites its
  // outputs.
  EXPECT_EQ(w, 0);
}

TEST_F(PdfiumDocumentTest, PagesOutsideTheDocumentGiveNoBitmap) {
  const auto file = dir / "two.pdf";
  tests::pdf::MakePdf(file, 2, false);
  TPdfiumDocument doc;
  ASSERT_TRUE(doc.Open(U16(file)));
  for (int page : {0, 3, -1}) {
    // The pointer starts with a bitmap in it; a failed render must reset it, not leave the caller
    // an old picture.
    auto bmp = std::make_unique<TBitmap24>(1, 1);
    EXPECT_FALSE(doc.RenderPage(page, 72, bmp, true)) << page;
    EXPECT_FALSE(bmp) << page;
  }
}

TEST_F(PdfiumDocumentTest, CountersFollowOpenAndClose) {
  const auto file = dir / "c.pdf";
  tests::pdf::MakePdf(file, 1, false);
  // Earlier tests may have moved the counters, so these starting values are the base for the
  // checks below.
  const int loads = TPdfiumDocument::Loads();
  const int openNow = TPdfiumDocument::OpenNow();
  {
    TPdfiumDocument doc;
    ASSERT_TRUE(doc.Open(U16(file)));
    EXPECT_TRUE(doc.Open(U16(file)));  // same file: no second load
    EXPECT_EQ(TPdfiumDocument::Loads(), loads + 1);
    EXPECT_EQ(TPdfiumDocument::OpenNow(), openNow + 1);
  }
  // The destructor at the end of the block closed the document.
  EXPECT_EQ(TPdfiumDocument::OpenNow(), openNow);
  TPdfiumDocument doc;
  EXPECT_FALSE(doc.Open(U16(dir / "missing.pdf")));
  EXPECT_FALSE(doc.IsOpen());
  tests::WriteFileText(dir / "junk.pdf", "this is no PDF");
  EXPECT_FALSE(doc.Open(U16(dir / "junk.pdf")));
  // Neither the missing file nor the unreadable one may be counted as open.
  EXPECT_EQ(TPdfiumDocument::OpenNow(), openNow);
}

TEST_F(PdfiumDocumentTest, AFormFieldIsDrawnAndTheNextPageReloadsTheDocument) {
  const auto file = dir / "form.pdf";
  tests::pdf::MakeFormPdf(file);
  TPdfiumDocument doc;
  ASSERT_TRUE(doc.Open(U16(file)));
  const int reparses = TPdfiumDocument::Reparses();
  std::unique_ptr<TBitmap24> bmp;
  ASSERT_TRUE(doc.RenderPage(1, 72, bmp, true));
  // At 72 dpi one pixel is one point, so this spot lies inside the blue field.
  EXPECT_EQ(Pixel(*bmp, 100, 100), 0x0000FFu);
  EXPECT_EQ(TPdfiumDocument::Reparses(), reparses);
  // Drawing page 1 with its field causes no reload by itself; the reload comes with the next page
  // asked for. It must be invisible to the caller, who just gets page 2.
  ASSERT_TRUE(doc.RenderPage(2, 72, bmp, true));
  EXPECT_EQ(TPdfiumDocument::Reparses(), reparses + 1);
  EXPECT_EQ(Pixel(*bmp, 100, 100), 0xFFFFFFu);
  ASSERT_TRUE(doc.RenderPage(2, 72, bmp, true));  // no widget on page 2: no further reload
  EXPECT_EQ(TPdfiumDocument::Reparses(), reparses + 1);
}

TEST_F(PdfiumDocumentTest, OneShotRendererKeepsNoDocumentOpen) {
  const auto file = dir / "one.pdf";
  tests::pdf::MakePdf(file, 1, false);
  const int openNow = TPdfiumDocument::OpenNow();
  std::unique_ptr<TBitmap24> bmp;
  ASSERT_TRUE(conversion::RenderPdfiumFilePage(U16(file), 1, 72, bmp, true));
  EXPECT_EQ(bmp->Width(), 595);
  // bmp still holds page 1 here, so the null check below shows that the failed call cleared it.
  EXPECT_FALSE(conversion::RenderPdfiumFilePage(U16(file), 2, 72, bmp, true));
  EXPECT_FALSE(bmp);
  EXPECT_EQ(TPdfiumDocument::OpenNow(), openNow);
}

}  // namespace
