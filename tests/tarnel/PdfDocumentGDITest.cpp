// The document whose pages are drawn with desktop drawing calls: each page's metafile
// is kept compressed while later pages are drawn and replayed onto the PDF canvas when
// the file is saved or the page flushed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Paint.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/PdfCanvas.h"
#include "tarnel/PdfDocumentGDI.h"
#include "tarnel/PdfEmfReplay.h"
#include "tarnel/PdfErrors.h"
#include "tarnel/PdfForm.h"
#include "tarnel/PdfObjects.h"
#include "tarnel/PdfWrite.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

// Every replay: the page drawn on, the metafile's size and the settings passed; each
// draws a square so that the page shows it was replayed.
struct TReplayCall {
  TPdfPage* Page;
  int32_t Width, Height;
  TPdfMetaFileReplayArgs Args;
};

std::vector<TReplayCall> Calls;

void RecordReplay(TPdfCanvas& Canvas, std::span<const uint8_t> MetaFile, const TPdfMetaFileReplayArgs& Args) {
  TReplayCall call{Canvas.CurrentPage(), 0, 0, Args};
  EXPECT_TRUE(MetaFileSize(MetaFile, call.Width, call.Height));
  Calls.push_back(call);
  Canvas.Rectangle(0, 0, 10, 10);
  Canvas.Fill();
}

class PdfDocumentGDI : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls.clear();
    PdfMetaFileReplay = &RecordReplay;
  }
  void TearDown() override { PdfMetaFileReplay = &PdfEmfReplay; }
};

void DrawSquare(platform::graphics::TGraphics& G) {
  G.FillRectangle(platform::graphics::TPaint(0xFFFF0000), {10, 10, 100, 50});
}

TEST_F(PdfDocumentGDI, FinishedPagesAreKeptCompressedUntilTheSave) {
  TPdfDocumentGDI doc;
  doc.SetUseMetaFileTextClipping(tcNeverClip);
  doc.SetKerningHScaleTop(105);
  TPdfPage* first = doc.AddPage();
  auto* firstGDI = static_cast<TPdfPageGDI*>(first);
  EXPECT_TRUE(first->ValueByName("Contents")->SaveAtTheEnd());
  EXPECT_FALSE(firstGDI->CanvasOpen());
  // A4 at 96 pixels an inch.
  EXPECT_EQ(doc.VCLCanvasSize().X, 793);
  EXPECT_EQ(doc.VCLCanvasSize().Y, 1123);
  DrawSquare(*doc.VCLCanvas());
  EXPECT_TRUE(firstGDI->CanvasOpen());
  TPdfPage* second = doc.AddPage();
  EXPECT_FALSE(firstGDI->CanvasOpen());
  ASSERT_EQ(firstGDI->MetaFiles().size(), 1u);
  const std::vector<std::vector<uint8_t>> expanded = firstGDI->ExpandedMetaFiles();
  EXPECT_LT(firstGDI->MetaFiles()[0].size(), expanded[0].size());
  EXPECT_EQ(Calls.size(), 0u);
  TPdfPage* third = doc.AddPage();
  DrawSquare(*doc.VCLCanvas());  // left open: the save finishes it

  ::tests::TempDir dir;
  platform::TMemoryStream stream;
  doc.SaveToStream(stream, kFixedDate);
  // The page never drawn on is not replayed.
  ASSERT_EQ(Calls.size(), 2u);
  EXPECT_EQ(Calls[0].Page, first);
  EXPECT_EQ(Calls[1].Page, third);
  EXPECT_EQ(Calls[0].Width, 793);
  EXPECT_EQ(Calls[0].Height, 1123);
  EXPECT_EQ(Calls[0].Args.TextClipping, tcNeverClip);
  EXPECT_EQ(Calls[0].Args.KerningHScaleTop, 105);
  EXPECT_EQ(Calls[0].Args.TextPositioning, tpSetTextJustification);
  EXPECT_EQ(Calls[0].Args.ScaleX, 1);
  const std::string file(stream.Bytes().begin(), stream.Bytes().end());
  auto contentsOf = [&](TPdfPage* Page) { return StreamData(file, Page->ValueByName("Contents")->ObjectNumber()); };
  EXPECT_EQ(contentsOf(first), "0 0 10 10 re\nf\n");
  EXPECT_EQ(contentsOf(second), "");
  EXPECT_EQ(contentsOf(third), "0 0 10 10 re\nf\n");
  const auto path = dir / "gdi.pdf";
  ::tests::WriteFileText(path, file);
  EXPECT_EQ(QpdfProblems(path), "");
  EXPECT_EQ(PdfInfoField(path, "Pages"), "3");
}

TEST_F(PdfDocumentGDI, AFlushReplaysThePageBeingDrawnAndWritesItsContentNow) {
  TPdfDocumentGDI doc;
  platform::TMemoryStream stream;
  doc.SaveToStreamDirectBegin(stream, kFixedDate);
  doc.AddPage();
  DrawSquare(*doc.VCLCanvas());
  doc.SaveToStreamDirectPageFlush();
  ASSERT_EQ(Calls.size(), 1u);
  const std::string flushed(stream.Bytes().begin(), stream.Bytes().end());
  EXPECT_EQ(StreamData(flushed, 5), "0 0 10 10 re\nf\n");
  doc.AddPage();
  doc.SaveToStreamDirectEnd();
  EXPECT_EQ(Calls.size(), 1u);
}

TEST_F(PdfDocumentGDI, WithoutTheReplayTheSaveFailsAndCanBeMadeAgain) {
  TPdfDocumentGDI doc;
  doc.AddPage();
  DrawSquare(*doc.VCLCanvas());
  PdfMetaFileReplay = nullptr;
  platform::TMemoryStream stream;
  EXPECT_THROW(doc.SaveToStream(stream, kFixedDate), EPdfInvalidOperation);
  PdfMetaFileReplay = &RecordReplay;
  platform::TMemoryStream again;
  doc.SaveToStream(again, kFixedDate);
  EXPECT_EQ(Calls.size(), 1u);
}

}  // namespace
}  // namespace tarnel::tests
