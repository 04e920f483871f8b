#include "platform/pdf/PdfPack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/imaging/ImagePack.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform::pdf;
using tests::CommandOutput;
using platform::imaging::TBitmap24;
using platform::imaging::TImageFormat;
using platform::imaging::TImageIO;
namespace fs = std::filesystem;

std::vector<uint8_t> GreenBmp(int w, int h) {
  TBitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.ScanLine(y)[x * 3 + 1] = 255;
  std::vector<uint8_t> bytes;
  TImageIO(&bmp).SaveToStreamBMP(bytes);
  return bytes;
}

uint32_t Rgb(TBitmap24& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + x * 3;
  return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

class PdfPackTest : public ::testing::Test {
 protected:
  tests::TempDir dir;
};

TEST_F(PdfPackTest, NewDocumentWithImageAndText) {
  TPdfPack pack;
  const int doc = pack.NewDocument();
  EXPECT_GT(doc, 0);
  EXPECT_EQ(pack.PageCount(), 1);
  EXPECT_EQ(pack.PageWidth(), 612);
  EXPECT_EQ(pack.PageHeight(), 792);
  const int image = pack.AddImageFromStream(GreenBmp(4, 2), 0);
  ASSERT_GT(image, 0);
  EXPECT_EQ(pack.ImageWidth(), 4);
  EXPECT_EQ(pack.ImageHeight(), 2);
  // 144 x 72 pt box whose top edge is 72 pt below the page's top.
  EXPECT_EQ(pack.DrawImage(72, 720, 144, 72), 1);
  pack.AddStandardFont(4);
  pack.SetTextSize(20);
  EXPECT_EQ(pack.DrawText(72, 400, "Hello pack"), 1);
  EXPECT_EQ(pack.NewPage(), 2);
  EXPECT_EQ(pack.DrawWrappedText(72, 700, 100, "one two three four five six"), 1);
  const std::string file = (dir / "new.pdf").string();
  ASSERT_EQ(pack.SaveToFile(file), 1);
  EXPECT_EQ(CommandOutput("qpdf --check " + file + " >/dev/null 2>&1; echo $?"), "0\n");
  EXPECT_NE(CommandOutput("pdftotext -f 1 -l 1 " + file + " -").find("Hello pack"), std::string::npos);
  EXPECT_NE(CommandOutput("pdftotext -f 2 -l 2 " + file + " -").find("five"), std::string::npos);

  TPdfPack again;
  ASSERT_EQ(again.LoadFromFile(file, ""), 1);
  EXPECT_EQ(again.PageCount(), 2);
  std::vector<uint8_t> stream;
  ASSERT_EQ(again.RenderPageToStream(72, 1, rtBmp, stream), 1);
  TImageIO io;
  io.LoadFromStream(stream);
  ASSERT_FALSE(io.Aborted);
  EXPECT_EQ(io.Bitmap().Width(), 612);
  EXPECT_EQ(Rgb(io.Bitmap(), 144, 108), 0x00FF00u);  // inside the image
  EXPECT_EQ(Rgb(io.Bitmap(), 144, 160), 0xFFFFFFu);  // below it
}

TEST_F(PdfPackTest, PageOperations) {
  TPdfPack pack;
  const int source = pack.NewDocument();
  pack.NewPage();
  pack.SetPageDimensions(300, 400);
  pack.NewPage();  // takes the selected page's size
  EXPECT_EQ(pack.PageWidth(), 300);
  EXPECT_EQ(pack.PageCount(), 3);
  const int target = pack.NewDocument();
  EXPECT_EQ(pack.CopyPageRanges(source, "2-3,1"), 1);
  EXPECT_EQ(pack.PageCount(), 4);
  EXPECT_EQ(pack.DeletePages(1, 1), 3);
  pack.SelectPage(1);
  EXPECT_EQ(pack.PageWidth(), 300);
  pack.SelectPage(3);
  EXPECT_EQ(pack.PageWidth(), 612);
  EXPECT_EQ(pack.CopyPageRanges(source, "2-9"), 0);
  EXPECT_EQ(pack.LastErrorCode(), 412);
  EXPECT_EQ(pack.RemoveDocument(source), 1);
  EXPECT_EQ(pack.SelectedDocument(), target);
  const std::string file = (dir / "copied.pdf").string();
  ASSERT_EQ(pack.SaveToFile(file), 1);  // the pages outlive their source document
  EXPECT_EQ(CommandOutput("qpdf --show-npages " + file), "3\n");
}

// Range texts are read as the conversion services' page-range sets read them
// (PageRanges.h): commas in runs, blanks, "^n" from the end; anything that is not a
// number is an invalid list, never page 0 or page 1.
TEST_F(PdfPackTest, PageRangesOfCopiesAndTiffPages) {
  TPdfPack pack;
  const int source = pack.NewDocument();
  pack.SetPageDimensions(100, 100);
  pack.NewPage();
  pack.SetPageDimensions(200, 100);
  pack.NewPage();
  pack.SetPageDimensions(300, 100);
  ASSERT_EQ(pack.PageCount(), 3);
  const struct {
    const char* ranges;
    const char* widths;  // of the copied pages, or "412"
  } copies[] = {
      {"2-3,1", "200 300 100"}, {"^0", "300"},      {"^1-^0", "200 300"}, {" 1 ,,3 ", "100 300"},
      {"3--3", "300"},          {"x", "412"},       {"1-", "412"},        {"0-2", "412"},
      {"3-2", "412"},           {"2-9", "412"},     {"^5", "412"},        {"2,1x", "412"},
  };
  for (const auto& c : copies) {
    const int target = pack.NewDocument();  // starts with one blank page
    std::string widths;
    if (pack.CopyPageRanges(source, c.ranges) != 1) {
      widths = std::to_string(pack.LastErrorCode());
    } else {
      for (int p = 2; p <= pack.PageCount(); ++p) {
        pack.SelectPage(p);
        widths += (widths.empty() ? "" : " ") + std::to_string(static_cast<int>(pack.PageWidth()));
      }
    }
    EXPECT_EQ(widths, c.widths) << c.ranges;
    pack.RemoveDocument(target);
  }
  pack.SelectDocument(source);
  const struct {
    const char* ranges;
    int pages;  // in the TIFF, or -412 for refused
  } tiffs[] = {{"1-3", 3}, {"^0", 1}, {"2-9", 2}, {"3,1", 2}, {"0-1", 1}, {"x", -412}, {"3-2", -412}, {"9", -412}};
  for (const auto& c : tiffs) {
    const std::string file = (dir / "pages.tif").string();
    std::remove(file.c_str());
    const int result = pack.RenderAsMultipageTIFFToFile(5, c.ranges, 1, 0, file);
    EXPECT_EQ(result == 1 ? platform::imaging::TiffPageCount(file) : -pack.LastErrorCode(), c.pages) << c.ranges;
  }
}

TEST_F(PdfPackTest, InformationEntries) {
  TPdfPack pack;
  pack.NewDocument();
  EXPECT_EQ(pack.SetInformation(6, "Producer \xc3\xa9"), 1);
  EXPECT_EQ(pack.SetInformation(2, "Title"), 1);
  EXPECT_EQ(pack.SetInformation(0, "1.6"), 1);
  const std::string file = (dir / "info.pdf").string();
  ASSERT_EQ(pack.SaveToFile(file), 1);
  TPdfPack again;
  ASSERT_EQ(again.LoadFromFile(file, ""), 1);
  EXPECT_EQ(again.GetInformation(6), "Producer \xc3\xa9");
  EXPECT_EQ(again.GetInformation(2), "Title");
  EXPECT_EQ(again.GetInformation(0), "1.6");
  EXPECT_EQ(again.GetInformation(4), "");
}

TEST_F(PdfPackTest, RenderResultsAndPageNames) {
  TPdfPack pack;
  pack.NewDocument();
  pack.NewPage();
  pack.NewPage();
  EXPECT_EQ(pack.RenderPageToFile(10, 1, rtPng, (dir / "missing" / "x.png").string()), 2);
  EXPECT_EQ(pack.RenderPageToFile(10, 4, rtPng, (dir / "x.png").string()), 0);
  EXPECT_EQ(pack.RenderDocumentToFile(10, 1, 2, rtJpeg, (dir / "a%p.b.jpg").string()), 1);
  EXPECT_TRUE(fs::exists(dir / "a1.b.jpg"));
  EXPECT_TRUE(fs::exists(dir / "a2.b.jpg"));
  // Without "%p" the number goes before the first occurrence of the extension.
  EXPECT_EQ(pack.RenderDocumentToFile(10, 3, 2, rtGif, (dir / "c.gif").string()), 1);
  EXPECT_EQ(platform::imaging::DetectFileFormat((dir / "c2.gif").string()), TImageFormat::Gif);
  EXPECT_EQ(platform::imaging::DetectFileFormat((dir / "c3.gif").string()), TImageFormat::Gif);
  EXPECT_EQ(pack.RenderAsMultipageTIFFToFile(10, "1-3", 1, 0, (dir / "all.tif").string()), 1);
  EXPECT_EQ(platform::imaging::TiffPageCount((dir / "all.tif").string()), 3);
  EXPECT_EQ(pack.RenderPageToFile(10, 1, rtEps, (dir / "p.eps").string()), 1);
  EXPECT_EQ(tests::ReadFileText(dir / "p.eps").substr(0, 10), "%!PS-Adobe");
}

TEST_F(PdfPackTest, MetafilePages) {
  TPdfPack pack;
  pack.NewDocument();
  for (int type : {rtWmf, rtEmf, rtEmfPlus}) {
    SCOPED_TRACE(type);
    const std::string file = (dir / ("p" + std::to_string(type))).string();
    EXPECT_EQ(pack.RenderPageToFile(10, 1, type, (dir / "missing" / "x").string()), 2);
    ASSERT_EQ(pack.RenderPageToFile(10, 1, type, file), 1);
    std::vector<uint8_t> stream;
    ASSERT_EQ(pack.RenderPageToStream(10, 1, type, stream), 1);
    EXPECT_EQ(tests::ReadFileText(file), std::string(stream.begin(), stream.end()));
    ASSERT_GT(stream.size(), 4u);
    EXPECT_EQ(stream[0], type == rtWmf ? 0xD7 : 0x01);  // the placeable key, or the EMF header's type
    EXPECT_EQ(pack.RenderPageToFile(10, 2, type, file + "2"), 0);
    EXPECT_FALSE(fs::exists(file + "2"));
  }
}

// Page images are as many pixels as the page covers, a part pixel counting whole,
// as PDF renderers size them; a whole number stays whole.
TEST_F(PdfPackTest, PageImagesRoundTheirSizeUp) {
  const struct {
    double width, height, dpi;
    int pixelsWide, pixelsHigh;
  } cases[] = {
      {100.0004, 100.4, 72, 100, 101},  // noise above a whole number is no further column
      {595, 842, 36, 298, 421},         // 297.5 x 421
      {595, 842, 150, 1240, 1755},      // 1239.58 x 1754.17
      {612, 792, 150, 1275, 1650},      // exactly whole
  };
  for (const auto& c : cases) {
    TPdfPack pack;
    pack.NewDocument();
    ASSERT_EQ(pack.SetPageDimensions(c.width, c.height), 1);
    const std::string file = (dir / "size.png").string();
    ASSERT_EQ(pack.RenderPageToFile(c.dpi, 1, rtPng, file), 1) << c.width;
    TImageIO in;
    in.LoadFromFile(file);
    ASSERT_FALSE(in.Aborted);
    EXPECT_EQ(in.Bitmap().Width(), c.pixelsWide) << c.width << " at " << c.dpi;
    EXPECT_EQ(in.Bitmap().Height(), c.pixelsHigh) << c.height << " at " << c.dpi;
    EXPECT_EQ(Rgb(in.Bitmap(), c.pixelsWide - 1, c.pixelsHigh - 1), 0xFFFFFFu);  // blank paper is white
  }
}

// The pages of a run share one page's pixel memory: a page drawn after a full one
// (whose rows the PNG writer packed in place) holds nothing of it.
TEST_F(PdfPackTest, PagesOfARunStartOnWhitePaper) {
  TPdfPack pack;
  pack.NewDocument();
  ASSERT_EQ(pack.SetPageDimensions(144, 72), 1);
  ASSERT_GT(pack.AddImageFromStream(GreenBmp(4, 2), 0), 0);
  ASSERT_EQ(pack.DrawImage(0, 72, 144, 72), 1);  // the whole page
  pack.NewPage();
  pack.NewPage();
  pack.SetPageDimensions(72, 72);  // another size between two of the same
  pack.NewPage();
  pack.SetPageDimensions(72, 72);
  ASSERT_EQ(pack.PageCount(), 4);
  for (int type : {rtPng, rtBmp, rtGif}) {
    const std::string ext = type == rtPng ? ".png" : type == rtBmp ? ".bmp" : ".gif";
    ASSERT_EQ(pack.RenderDocumentToFile(72, 1, 4, type, (dir / ("run%p" + ext)).string()), 1) << ext;
    for (int page = 1; page <= 4; ++page) {
      TImageIO in;
      in.LoadFromFile((dir / ("run" + std::to_string(page) + ext)).string());
      ASSERT_FALSE(in.Aborted) << page << ext;
      TBitmap24& bmp = in.Bitmap();
      ASSERT_EQ(bmp.Width(), page <= 2 ? 144 : 72) << page << ext;
      int green = 0, white = 0;
      for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
          green += Rgb(bmp, x, y) == 0x00FF00u;
          white += Rgb(bmp, x, y) == 0xFFFFFFu;
        }
      if (page == 1)
        EXPECT_EQ(green, bmp.Width() * bmp.Height()) << ext;
      else
        EXPECT_EQ(white, bmp.Width() * bmp.Height()) << page << ext;
    }
  }
}

TEST_F(PdfPackTest, WhatThisPlatformCannotDo) {
  TPdfPack pack;
  pack.NewDocument();
  EXPECT_EQ(pack.ImportEMFFromStream({1, 2, 3}, 1, 1), 0);
  EXPECT_EQ(pack.SetPDFAMode(1), 0);
  EXPECT_EQ(pack.LoadFromStream({'%', 'P', 'D', 'F'}, ""), 0);
  EXPECT_EQ(pack.LastErrorCode(), 409);
}

}  // namespace
