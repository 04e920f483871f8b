#include "conversion/PdfAnnotShift.h"

#include <gtest/gtest.h>

#include "conversion/xPDF7.h"
#include "platform/pdf/PdfPackDoc.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;

// Page 1: crop box at (50, 40); a text note, a line, an ink path, an unset note, a
// note with a five-number Rect, and a widget whose Rect x is an indirect number.
// Page 2: two widgets. Page 3: one text note.
void MakeAnnotPdf(const std::filesystem::path& file) {
  tests::pdf::WriteRawPdf(
      file, {
                "<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /CropBox [50 40 250 240] /Resources << >> "
                "/Annots [6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> /Annots [13 0 R 14 0 R] >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << >> /Annots [15 0 R] >>",
                "<< /Type /Annot /Subtype /Text /Rect [60 60 80 80] /QuadPoints [60 60 80 60 60 80 80 80] >>",
                "<< /Type /Annot /Subtype /Line /Rect [60 60 100 100] /L [60 70 90 100] >>",
                "<< /Type /Annot /Subtype /Ink /Rect [60 60 90 90] /InkList [[60 60 70 70] [80 80 90 90]] >>",
                "<< /Type /Annot /Subtype /Text /Rect [0 0 0 0] >>",
                "<< /Type /Annot /Subtype /Text /Rect [1 2 3 4 5] >>",
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [12 0 R 100 120 120] >>",
                "70",
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (b) /Rect [10 10 20 20] >>",
                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /Rect [30 30 40 40] >>",
                "<< /Type /Annot /Subtype /Text /Rect [10 10 20 20] >>",
            });
}

std::string Numbers(QPDFObjectHandle array) {
  std::string out;
  for (int i = 0; i < array.getArrayNItems(); ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (i > 0) out += ' ';
    out += item.isArray() ? "[" + Numbers(item) + "]" : item.unparseResolved();
  }
  return out;
}

class AnnotShiftTest : public ::testing::Test {
 protected:
  QPDFObjectHandle Annot(TxPDF& pdf, int index) {
    auto* doc = SelectedPdfDocument(pdf);
    return doc->Page(pdf.SelectedPage()).getObjectHandle().getKey("/Annots").getArrayItem(index);
  }
  tests::TempDir dir;
};

TEST_F(AnnotShiftTest, NormalizedPageMovesItsAnnotations) {
  MakeAnnotPdf(dir / "a.pdf");
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "a.pdf"), u""), 1);
  pdf.SelectPage(1);
  ASSERT_EQ(pdf.NormalizePage(0), 1);
  EXPECT_EQ(pdf.GetPageBox(1, 0), 0);
  EXPECT_EQ(pdf.GetPageBox(1, 2), 200);
  EXPECT_EQ(Numbers(Annot(pdf, 0).getKey("/Rect")), "10 20 30 40");
  EXPECT_EQ(Numbers(Annot(pdf, 0).getKey("/QuadPoints")), "10 20 30 20 10 40 30 40");
  EXPECT_EQ(Numbers(Annot(pdf, 1).getKey("/L")), "10 30 40 60");
  EXPECT_EQ(Numbers(Annot(pdf, 2).getKey("/InkList")), "[10 20 20 30] [30 40 40 50]");
  EXPECT_EQ(Numbers(Annot(pdf, 3).getKey("/Rect")), "0 0 0 0");
  EXPECT_EQ(Numbers(Annot(pdf, 4).getKey("/Rect")), "1 2 3 4 5");
  EXPECT_EQ(Numbers(Annot(pdf, 5).getKey("/Rect")), "20 60 70 80");  // the indirect number moved in place
  EXPECT_EQ(SelectedPdfDocument(pdf)->formReloads, 1);
  // The moved page still renders and saves as a sound file.
  ASSERT_EQ(pdf.SaveToFile((dir / "b.pdf").string()), 1);
  TxPDF again;
  ASSERT_EQ(again.LoadFromFile(U16(dir / "b.pdf"), u""), 1);
  EXPECT_EQ(Numbers(Annot(again, 1).getKey("/Rect")), "10 20 50 60");
}

TEST_F(AnnotShiftTest, WidgetsReloadFormDataOnce) {
  MakeAnnotPdf(dir / "a.pdf");
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "a.pdf"), u""), 1);
  pdf.SelectPage(2);
  ShiftPageAnnots(pdf, 5, -5);
  EXPECT_EQ(SelectedPdfDocument(pdf)->formReloads, 1);
  EXPECT_EQ(Numbers(Annot(pdf, 1).getKey("/Rect")), "35 25 45 35");
  pdf.SelectPage(3);
  ShiftPageAnnots(pdf, 5, -5);
  EXPECT_EQ(SelectedPdfDocument(pdf)->formReloads, 1);
  EXPECT_EQ(Numbers(Annot(pdf, 0).getKey("/Rect")), "15 5 25 15");
}

TEST_F(AnnotShiftTest, ScaleDividesTheOffset) {
  MakeAnnotPdf(dir / "a.pdf");
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "a.pdf"), u""), 1);
  pdf.SelectPage(3);
  SelectedPdfDocument(pdf)->scaleFactor = 2;
  ShiftPageAnnots(pdf, 10, 20);
  EXPECT_EQ(Numbers(Annot(pdf, 0).getKey("/Rect")), "15 20 25 30");
}

TEST_F(AnnotShiftTest, UnsetRectangles) {
  EXPECT_FALSE(RectIsSet(QPDFObjectHandle::parse("[0 0 0 0]")));
  EXPECT_FALSE(RectIsSet(QPDFObjectHandle::parse("[0 0.0 0 0]")));
  EXPECT_TRUE(RectIsSet(QPDFObjectHandle::parse("[0 0 0 1]")));
  EXPECT_TRUE(RectIsSet(QPDFObjectHandle::parse("[0 0 /X 0]")));
  EXPECT_FALSE(RectIsSet(QPDFObjectHandle::parse("[1 2 3]")));
  EXPECT_FALSE(RectIsSet(QPDFObjectHandle::parse("<< >>")));
  TxPDF none;
  ShiftPageAnnots(none, 1, 1);  // no document: nothing happens
  EXPECT_EQ(SelectedPdfDocument(none), nullptr);
}

}  // namespace
