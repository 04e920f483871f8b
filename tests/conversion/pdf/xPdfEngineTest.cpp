/*
 * Tests how a PDF engine is chosen for a file, how that choice is logged, and how pages are
 * written to image files through PDFium. A scan of the raw bytes for a type 2 pattern key leads to
 * a verdict, and the verdict together with page numbers becomes one log line, sent to a thread
 * sink or a process sink. The writer tests set the environment variable PDFRENDER_REFUSE_PAGES to
 * make a chosen page fail and then check what is left on disk and in the document object.
 */
#include "conversion/xPdfEngine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "conversion/xPDF.h"
#include "conversion/xPDF7.h"
#include "platform/imaging/ImagePack.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;

// The length is passed along, so the scan must stop at the last character and not count on the
// zero behind it. The case that ends right after the 2 depends on this.
bool Find(const std::string& s) {
  return FindShadingPattern(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int64_t>(s.size()));
}

TEST(ShadingScan, TypeTwoPatternKeys) {
  struct Case {
    std::string text;
    bool found;
  };
  // A match needs blanks between the name and the 2, and something after the 2 that ends the
  // number: a blank or ">" will do, while "25" and "2.0" run on. The gap may be 32 blanks at most;
  // the literal holds one, so 31 more still match and 32 more do not.
  const Case cases[] = {
      {"<</PatternType 2/Shading 5 0 R>>", true},
      {"/PatternType 2>>", true},
      {"/PatternType\r\n\t2 ", true},
      {"/PatternType 25 ", false},
      {"/PatternType 2.0 ", false},
      {"/PatternType2 ", false},
      {"/PatternType 2", false},  // the file ends right after the 2
      {"/PatternType 1 /PatternType 2 ", true},
      {"/patterntype 2 ", false},
      {"/PatternType " + std::string(31, ' ') + "2 ", true},   // 32 blanks in all
      {"/PatternType " + std::string(32, ' ') + "2 ", false},  // 33
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.text), c.found) << c.text;
}

class EngineChooserTest : public ::testing::Test {
 protected:
  tests::TempDir dir;
};

TEST_F(EngineChooserTest, VerdictsForRealFiles) {
  tests::pdf::MakePdf(dir / "plain.pdf", 1, false);
  tests::pdf::MakePdf(dir / "shaded.pdf", 1, true);
  tests::WriteFileText(dir / "empty.pdf", "");
  EXPECT_EQ(ChoosePdfEngine(U16(dir / "plain.pdf")), pevPlain);
  EXPECT_EQ(ChoosePdfEngine(U16(dir / "shaded.pdf")), pevPdfium);
  EXPECT_EQ(ChoosePdfEngine(U16(dir / "empty.pdf")), pevPlain);
  // A missing file gets the same verdict as an empty one: the chooser reports no error, and
  // opening the file is left to whoever uses the verdict.
  EXPECT_EQ(ChoosePdfEngine(U16(dir / "missing.pdf")), pevPlain);
}

TEST_F(EngineChooserTest, KeySplitAcrossTheReadBoundaryIsFound) {
  const std::string key = "/PatternType 2/Shading";
  // cut is the number of key bytes that fall before the boundary. 1 leaves just the slash, 6
  // leaves "/Patte", and 13 leaves the whole name with its blank, so that the 2 is the first byte
  // of the next read. A scan that forgot the end of the previous block would miss all three.
  for (size_t cut : {size_t{1}, size_t{6}, size_t{13}}) {
    std::string data(kShadingReadSize - cut, 'x');
    data += key;
    data += std::string(100, 'x');
    tests::WriteFileText(dir / "split.pdf", data);
    // Starts as true so that the call has to clear it.
    bool tooBig = true;
    EXPECT_TRUE(FileHasShadingPattern(U16(dir / "split.pdf"), tooBig)) << cut;
    EXPECT_FALSE(tooBig);
  }
}

TEST_F(EngineChooserTest, FilesOverTheLimitAreNotScanned) {
  const auto file = dir / "big.pdf";
  {
    std::ofstream(file) << "/PatternType 2/Shading";
  }
  // truncate lengthens the file with zero bytes and keeps the key at the start, so between the two
  // checks nothing but the size changes.
  ASSERT_EQ(truncate(file.c_str(), kShadingScanLimit), 0);
  bool tooBig = true;
  EXPECT_TRUE(FileHasShadingPattern(U16(file), tooBig));  // exactly the limit: scanned
  EXPECT_FALSE(tooBig);
  ASSERT_EQ(truncate(file.c_str(), kShadingScanLimit + 1), 0);
  // The key is still there, yet the answer is false. tooBig is what separates "not looked at" from
  // "looked and not found".
  EXPECT_FALSE(FileHasShadingPattern(U16(file), tooBig));
  EXPECT_TRUE(tooBig);
  EXPECT_EQ(ChoosePdfEngine(U16(file)), pevTooBig);
}

TEST(EngineDecision, LinesByVerdict) {
  // pdfium is the number of pages that engine rendered and refused the number of the page it
  // turned down, 0 for none. An empty line means that nothing is to be logged.
  struct Case {
    TPdfEngineVerdict verdict;
    int first, last, pdfium, refused;
    std::u16string line;
  };
  // Page numbers shape the text as well as the verdict. With pages 1 to 0 the range is empty and
  // the reason becomes no-pages. With 3 pages done and page 4 refused, both engines are named,
  // since the rest of 1 to 5 went to the other one.
  const Case cases[] = {
      {pevUnchecked, 1, 3, 3, 0, u""},
      {pevPlain, 1, 3, 0, 0, u""},
      {pevTooBig, 1, 3, 0, 0, u"engine=debenu reason=file>200MB pages=1-3 ms=15"},
      {pevNoPdfium, 1, 12, 0, 0, u"engine=debenu reason=pdfium-unavailable pages=1-12 ms=15"},
      {pevPdfium, 1, 12, 12, 0, u"engine=pdfium reason=shading-pattern pages=1-12 ms=15"},
      {pevPdfium, 1, 0, 0, 0, u"engine=debenu reason=no-pages pages=none ms=15"},
      {pevPdfium, 0, 3, 0, 2, u"engine=debenu reason=pdfium-refused page=2 pages=none ms=15"},
      {pevPdfium, 1, 5, 3, 4, u"engine=pdfium+debenu reason=pdfium-refused page=4 pdfium=3 pages=1-5 ms=15"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineDecisionLine(c.verdict, c.first, c.last, c.pdfium, c.refused, 15), c.line)
        << static_cast<int>(c.verdict);
}

struct Captured {
  std::vector<std::pair<std::u16string, std::u16string>> lines;
  // A static function has no object of its own, so the data pointer registered with the sink
  // brings it back.
  static void Sink(void* data, const String& target, const String& line) {
    static_cast<Captured*>(data)->lines.emplace_back(target, line);
  }
};

TEST(EngineDecision, ThreadSinkComesBeforeTheProcessSink) {
  Captured thread, process;
  SetProcessPdfLog({Captured::Sink, &process});
  LogEngineDecision(u"Convert_PDF_to_Image", u"/t/x.png", pevTooBig, 1, 3, 0, 0, 15);
  ASSERT_EQ(process.lines.size(), 1u);
  EXPECT_EQ(process.lines[0].first, u"/t/x.png");
  EXPECT_EQ(process.lines[0].second, u"Convert_PDF_to_Image: engine=debenu reason=file>200MB pages=1-3 ms=15");
  // From here the thread sink takes the lines alone; the process sink stays at its one line
  // instead of getting a copy.
  SetThreadPdfLog({Captured::Sink, &thread});
  LogEngineDecision(u"MakeNonSearchable", u"", pevNoPdfium, 1, 1, 0, 0, 0);
  LogEngineDecision(u"MakeNonSearchable", u"", pevPlain, 1, 1, 0, 0, 0);  // no line
  EXPECT_EQ(thread.lines.size(), 1u);
  EXPECT_EQ(process.lines.size(), 1u);
  // Both sinks hold the address of a local variable. Left set, they would make a later log call
  // write into an object that is gone.
  SetThreadPdfLog({});
  SetProcessPdfLog({});
}

class PdfiumWritersTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too. The variable belongs to the whole process and would
  // otherwise make pages fail in later tests.
  void TearDown() override { unsetenv("PDFRENDER_REFUSE_PAGES"); }
  tests::TempDir dir;
};

TEST_F(PdfiumWritersTest, RangeWritesNumberedFiles) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  int failed = -1;
  TPdfiumDocument doc;
  // The page number goes in front of the extension: page.png becomes page1.png, page2.png and
  // page3.png.
  ASSERT_TRUE(RenderPagesToImageFiles(U16(dir / "in.pdf"), 36, 1, 3, pifPng, U16(dir / "page.png"), failed, &doc));
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(doc.IsOpen());  // a given document stays open
  for (int p = 1; p <= 3; ++p) {
    const std::string f = (dir / ("page" + std::to_string(p) + ".png")).string();
    EXPECT_EQ(platform::imaging::DetectFileFormat(f), platform::imaging::TImageFormat::Png) << f;
  }
  // A range that runs backwards is a failure, not an empty success.
  EXPECT_FALSE(RenderPagesToImageFiles(U16(dir / "in.pdf"), 36, 2, 1, pifPng, U16(dir / "r.png"), failed, nullptr));
}

TEST_F(PdfiumWritersTest, ARefusedPageLeavesNoFilesOfTheRun) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  setenv("PDFRENDER_REFUSE_PAGES", "3", 1);
  int failed = 0;
  TPdfiumDocument doc;
  EXPECT_FALSE(RenderPagesToImageFiles(U16(dir / "in.pdf"), 36, 1, 3, pifJpeg, U16(dir / "p.jpg"), failed, &doc));
  EXPECT_EQ(failed, 3);
  // Unlike after a good run, the document passed in is closed when a page fails.
  EXPECT_FALSE(doc.IsOpen());
  for (const char* f : {"p1.jpg", "p2.jpg", "p3.jpg"}) EXPECT_FALSE(std::filesystem::exists(dir / f)) << f;
}

TEST_F(PdfiumWritersTest, TiffHoldsEveryPage) {
  tests::pdf::MakePdf(dir / "in.pdf", 4, true);
  int stopped = -1;
  for (bool bw : {false, true}) {
    // The second pass finds out.tif from the first and has to replace it; four more pages added to
    // it would give 8.
    ASSERT_TRUE(RenderPagesToTiff(U16(dir / "in.pdf"), 30, 1, 4, bw, U16(dir / "out.tif"), stopped, nullptr));
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(platform::imaging::TiffPageCount((dir / "out.tif").string()), 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tif.pdfium~"));
  }
}

TEST_F(PdfiumWritersTest, AFailedTiffRunKeepsTheOldTarget) {
  tests::pdf::MakePdf(dir / "in.pdf", 3, true);
  // Stands for the result of an earlier run, which must survive until a new one is complete.
  tests::WriteFileText(dir / "out.tif", "older");
  setenv("PDFRENDER_REFUSE_PAGES", "3", 1);
  int stopped = 0;
  EXPECT_FALSE(RenderPagesToTiff(U16(dir / "in.pdf"), 30, 1, 3, false, U16(dir / "out.tif"), stopped, nullptr));
  EXPECT_EQ(stopped, 3);
  EXPECT_EQ(tests::ReadFileText(dir / "out.tif"), "older");
  // The working file beside the target has to go after a failure as well.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tif.pdfium~"));
}

TEST_F(PdfiumWritersTest, PageIntoABitmapStream) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, true);
  TPdfiumDocument doc;
  // The three bytes must be replaced, not added to: left in front, they would hide the bitmap
  // signature.
  std::vector<uint8_t> stream{1, 2, 3};
  ASSERT_TRUE(RenderPageToBmpStream(U16(dir / "in.pdf"), &doc, 1, 72, stream));
  EXPECT_EQ(platform::imaging::DetectFormat(stream), platform::imaging::TImageFormat::Bmp);
  EXPECT_FALSE(RenderPageToBmpStream(U16(dir / "in.pdf"), &doc, 2, 72, stream));
  EXPECT_TRUE(stream.empty());
  // This call needs a document, whereas the TIFF writer above also works with a null one.
  EXPECT_FALSE(RenderPageToBmpStream(U16(dir / "in.pdf"), nullptr, 1, 72, stream));
}

}  // namespace
