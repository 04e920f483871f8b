// Cases found in review: the decision line's time, the outline store's origin,
// image-only copies of pages the pack cannot render and page sizes past 32 bits.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "conversion/xPDF.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"
#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;

TEST(ReviewDecisionLine, ElapsedTimeIsWrittenInFull) {
  // Past 32 bits: 5,000,000,000 ms.
  EXPECT_EQ(EngineDecisionLine(pevTooBig, 1, 3, 0, 0, 5000000000LL),
            u"engine=debenu reason=file>200MB pages=1-3 ms=5000000000");
  EXPECT_EQ(EngineDecisionLine(pevNoPdfium, 2, 2, 0, 0, 2147483648LL),
            u"engine=debenu reason=pdfium-unavailable pages=2-2 ms=2147483648");
}

TEST(ReviewOutlineStore, RestoreWorksFromTheBottomLeftOrigin) {
  TxPDF pdf;
  pdf.NewDocument();
  pdf.NewPage();
  const int a = pdf.NewOutline(0, "One", 1, 792);
  pdf.NewOutline(a, "One.One", 2, 700);
  TOutlineStore store(&pdf);
  EXPECT_EQ(store.Count(), 2);
  const int old = pdf.SelectedDocument();
  pdf.NewDocument();
  pdf.CopyPageRanges(old, "1-2");
  pdf.DeletePages(1, 1);
  pdf.SetOrigin(1);
  store.Restore();
  EXPECT_EQ(pdf.Origin(), 0);
  const int first = pdf.GetFirstOutline();
  EXPECT_EQ(pdf.OutlineTitle(first), "One");
  EXPECT_EQ(pdf.OutlineTitle(pdf.GetFirstChildOutline(first)), "One.One");
}

TEST(ReviewImageOnlyCopy, APageThePackCannotRenderStaysBlank) {
  tests::TempDir dir;
  // Page 2 is too large for the pack at 300 dpi; page 1 carries the red square.
  tests::pdf::MakePdf(dir / "in.pdf", {{200, 200}, {4000, 4000}}, false);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  pdf.MakeNonSearchable();
  ASSERT_EQ(pdf.PageCount(), 2);
  pdf.SelectPage(2);
  EXPECT_EQ(pdf.PageWidth(), 4000);
  EXPECT_EQ(pdf.PageHeight(), 4000);
  std::vector<uint8_t> bmp;
  ASSERT_EQ(pdf.RenderPageToStream(9, 2, platform::pdf::rtBmp, bmp), 1);
  platform::imaging::TImageIO io;
  io.LoadFromStream(bmp);
  ASSERT_FALSE(io.Aborted);
  // Page 1 stretched over page 2 would put its red square around (180, 180) here.
  for (int y : {100, 180, 250})
    for (int x : {100, 180, 250}) {
      const uint8_t* px = io.Bitmap().ScanLine(y) + x * 3;
      EXPECT_EQ(px[0], 255) << x << "," << y;
      EXPECT_EQ(px[1], 255) << x << "," << y;
      EXPECT_EQ(px[2], 255) << x << "," << y;
    }
  // Page 1 still carries its square.
  ASSERT_EQ(pdf.RenderPageToStream(72, 1, platform::pdf::rtBmp, bmp), 1);
  io.LoadFromStream(bmp);
  const uint8_t* px = io.Bitmap().ScanLine(108) + 108 * 3;
  EXPECT_GT(px[2], 200);
  EXPECT_LT(px[1], 60);
}

}  // namespace

namespace {

TEST(ReviewPdfiumPixels, SizesPast32BitsGiveNoBitmap) {
  EXPECT_EQ(conversion::detail::PixelsForPoints(595, INT32_MAX), 0);
  EXPECT_EQ(conversion::detail::PixelsForPoints(14400, 200000000), 0);
  EXPECT_EQ(conversion::detail::PixelsForPoints(72, 2147483647), 2147483647);
}

}  // namespace
