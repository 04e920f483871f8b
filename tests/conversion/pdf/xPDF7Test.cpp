/*
 * Exercises TxPDF on real files: loading, error texts, page rendering, multipage TIFFs, outlines,
 * placeholder pages and image-only copies. Tests make a source in a temporary folder, call an
 * operation and judge the result from its return value and from outside, by decoding the image or
 * by running qpdf and pdftotext, which must therefore be installed. WriterProcess provides the
 * second process that a sharing test needs, and ImageOnlyCopyTest captures the decision lines of
 * its thread. The last tests follow a loaded document from plain reading to its first change and
 * check that drawn pages agree on both sides of it.
 */
#include "conversion/xPDF7.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/SrcShareRead.h"
#include "base/xFileUtil.h"
#include "conversion/PdfAnnotShift.h"
#include "platform/imaging/ImagePack.h"
#include "platform/pdf/PdfPackDoc.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;
namespace fs = std::filesystem;

using tests::CommandOutput;
using platform::imaging::TImageIO;

// Another process that holds a file open for writing until destroyed.
class WriterProcess {
 public:
  // Two pipes keep the processes in step. The child opens the file and answers over the first one;
  // the parent waits for that byte, so the file is already open, or known not to be, when the
  // constructor returns. The child then blocks on the second pipe with the file still open.
  explicit WriterProcess(const fs::path& file) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(FRelease) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      // Append mode without truncation leaves the contents alone, so the PDF stays loadable.
      const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
      char c = fd >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &c, 1);
      (void)!read(FRelease[0], &c, 1);
      // _exit skips exit handlers, static destructors and the flushing of output buffers, all of
      // which the child merely copied from the test program.
      _exit(0);
    }
    char c = 0;
    FHolding = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    close(ready[1]);
  }
  ~WriterProcess() {
    // After a failed fork there is no child to release or wait for. Otherwise one byte ends the
    // child's wait, and waitpid makes sure the file is closed before the destructor returns.
    if (FPid > 0) {
      (void)!write(FRelease[1], "x", 1);
      waitpid(FPid, nullptr, 0);
    }
    close(FRelease[0]);
    close(FRelease[1]);
  }
  bool Holding() const { return FHolding; }

 private:
  pid_t FPid = -1;
  int FRelease[2] = {-1, -1};
  bool FHolding = false;
};

class TxPDFTest : public ::testing::Test {
 protected:
  tests::TempDir dir;
};

TEST_F(TxPDFTest, AFileHeldOpenByAnotherProcessStillLoads) {
  tests::pdf::MakePdf(dir / "held.pdf", 2, false);
  WriterProcess writer(dir / "held.pdf");
  ASSERT_TRUE(writer.Holding());
  // Without file leases another writer cannot be noticed, and the refusal expected from the pack
  // below would not come.
  if (!base::CanShareRead(U16(dir / "held.pdf"))) GTEST_SKIP() << "no file leases on this file system";
  platform::pdf::TPdfPack pack;
  EXPECT_EQ(pack.LoadFromFile((dir / "held.pdf").string(), ""), 0);  // the pack alone denies writers
  EXPECT_EQ(pack.LastErrorCode(), 401);
  // TxPDF loads the same file that the pack has just refused, and reports the original path as its
  // source rather than some other name.
  TxPDF pdf;
  EXPECT_EQ(pdf.LoadFromFile(U16(dir / "held.pdf"), u""), 1);
  EXPECT_EQ(pdf.PageCount(), 2);
  EXPECT_EQ(pdf.LoadedPdf(), U16(dir / "held.pdf"));
  // The same contrast for direct access: the pack gives handle 0, while TxPDF returns a usable
  // one.
  EXPECT_EQ(pack.DAOpenFile((dir / "held.pdf").string(), ""), 0);
  const int handle = pdf.DAOpenFileReadOnly(U16(dir / "held.pdf"), u"");
  ASSERT_NE(handle, 0);
  EXPECT_EQ(pdf.DAGetPageCount(handle), 2);
  EXPECT_EQ(pdf.DACloseFile(handle), 1);
  // A handle is good for one close; the second returns 0 and sets the error text checked next.
  EXPECT_EQ(pdf.DACloseFile(handle), 0);
  EXPECT_EQ(pdf.LastErrorStr(), u"The specified FileHandle was invalid");
}

// One object goes through a missing file, a damaged one and a wrong password and then loads
// properly, so a failure must not spoil later attempts.
TEST_F(TxPDFTest, LoadFailuresKeepThePacksCodes) {
  TxPDF pdf;
  EXPECT_EQ(pdf.LoadFromFile(U16(dir / "missing.pdf"), u""), 0);
  EXPECT_EQ(pdf.LastErrorStr(), u"File not found");
  EXPECT_TRUE(pdf.LoadedPdf().empty());
  tests::WriteFileText(dir / "junk.pdf", "not a PDF at all");
  EXPECT_EQ(pdf.LoadFromFile(U16(dir / "junk.pdf"), u""), 0);
  EXPECT_EQ(pdf.LastErrorStr(), u"Invalid file structure, file is damaged");
  tests::pdf::MakePdf(dir / "plain.pdf", 1, false);
  // qpdf takes the user password, the owner password and the key length in that order; "user" is
  // the one that opens the file below.
  CommandOutput("qpdf --encrypt user owner 256 -- " + (dir / "plain.pdf").string() + " " + (dir / "locked.pdf").string());
  EXPECT_EQ(pdf.LoadFromFile(U16(dir / "locked.pdf"), u"wrong"), 0);
  EXPECT_EQ(pdf.LastErrorStr(), u"Invalid password");
  EXPECT_EQ(pdf.LoadFromFile(U16(dir / "locked.pdf"), u"user"), 1);
  EXPECT_EQ(pdf.PageCount(), 1);
}

TEST(TxPDFNames, PaperNames) {
  // Sizes are in points and match in either orientation. The unit matters only for sizes without a
  // name: 600 * 25.4 / 72 gives 211.67 mm, and 144 / 72 gives 2 inches.
  EXPECT_EQ(TxPDF::PageName(842, 595, TPageUnits::dpuMM), u"A4");
  EXPECT_EQ(TxPDF::PageName(595, 842, TPageUnits::dpuInch), u"A4");
  EXPECT_EQ(TxPDF::PageName(1224, 792, TPageUnits::dpuMM), u"Ledger");  // never Tabloid
  EXPECT_EQ(TxPDF::PageName(612, 792, TPageUnits::dpuMM), u"Letter");
  EXPECT_EQ(TxPDF::PageName(600, 800, TPageUnits::dpuMM), u"Custom (211.67 x 282.22 mm)");
  EXPECT_EQ(TxPDF::PageName(144, 72, TPageUnits::dpuInch), u"Custom (2 x 1 inch)");
}

TEST(TxPDFNames, ErrorTexts) {
  TxPDF pdf;
  // An object that has not failed yet still gives a text, built from code 0.
  EXPECT_EQ(pdf.LastErrorStr(), u"Unknown error: 0");
  pdf.NewDocument();
  EXPECT_EQ(pdf.SetInformation(9, "x"), 0);
  EXPECT_EQ(pdf.LastErrorStr(), u"The Key parameter passed to the SetInformation function was out of range");
}

TEST(TxPDFNames, FontsByName) {
  TxPDF pdf;
  pdf.NewDocument();
  // Adding a font also selects it, so GetFontName reads back the name that was really used. Known
  // names match in any case; a six-letter subset prefix and a style after the comma are dropped.
  EXPECT_GT(pdf.AddFont(u"helvetica"), 0);
  EXPECT_EQ(pdf.GetFontName(), u"Helvetica");
  pdf.AddFont(u"COURIER");
  EXPECT_EQ(pdf.GetFontName(), u"Courier");
  pdf.AddFont(u"ABCDEF+Liberation Serif,Bold");
  EXPECT_EQ(pdf.GetFontName(), u"Liberation Serif");
  // UTF-8 bytes that were read as ANSI characters are decoded; real names stay.
  const std::pair<const char16_t*, const char16_t*> names[] = {
      {u"Caf\u00C3\u00A9 Sans", u"Caf\u00E9 Sans"},
      {u"XYZABC+Mincho\u00E2\u20AC\u2122s,Italic", u"Mincho\u2019s"},
      {u"Caf\u00E9 Sans", u"Caf\u00E9 Sans"},
      {u"\u5B8B\u4F53", u"\u5B8B\u4F53"},
  };
  // C3 A9 is the UTF-8 form of U+00E9. In the second name U+20AC and U+2122 are the Windows-1252
  // characters for bytes 80 and 99, so E2 80 99 becomes U+2019. The last two pairs must come back
  // unchanged, since they are not misread UTF-8.
  for (const auto& [added, read] : names) {
    pdf.AddFont(added);
    EXPECT_EQ(pdf.GetFontName(), read) << platform::StringToUtf8(added);
  }
}

TEST(TxPDFNames, NoXpsPrinterOnThisPlatform) {
  TxPDF pdf;
  pdf.NewDocument();
  EXPECT_FALSE(pdf.SaveToXPS(u"/nonexistent/x.xps"));
}

TEST_F(TxPDFTest, NumberedPageNames) {
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  // A folder called "x.jpg" puts the extension into the path twice, so a replacement of its first
  // occurrence would change the folder instead of the file name.
  fs::create_directory(dir / "x.jpg");
  // An extension that also occurs earlier in the name gets "%p" before the last one.
  EXPECT_EQ(pdf.RenderDocumentToPageNames(10, 1, 2, 1, U16(dir / "x.jpg" / "x.jpg")), 1);
  EXPECT_TRUE(fs::exists(dir / "x.jpg" / "x1.jpg"));
  EXPECT_TRUE(fs::exists(dir / "x.jpg" / "x2.jpg"));
  // A name holding "%p" renders page by page; reversed ranges are swapped and cut.
  EXPECT_EQ(pdf.RenderDocumentToPageNames(10, 5, 0, 5, U16(dir / "p%p.png")), 1);
  // The range 5 to 0 becomes 0 to 5 and is cut to pages 1 and 2. The "%p" from the caller stays in
  // the name, and the number goes before the extension.
  EXPECT_TRUE(fs::exists(dir / "p%p1.png"));
  EXPECT_TRUE(fs::exists(dir / "p%p2.png"));
  // Without an extension the number is simply appended.
  EXPECT_EQ(pdf.RenderDocumentToPageNames(10, 1, 2, 5, U16(dir / "noext")), 1);
  EXPECT_TRUE(fs::exists(dir / "noext1"));
  // With "%p" in the name a missing folder raises an exception; the next test shows a plain name
  // answering with a return value instead.
  EXPECT_THROW(pdf.RenderDocumentToPageNames(10, 1, 1, 5, U16(dir / "missing" / "q%p.png")), base::EFCreateError);
}

// A page that cannot be drawn says why: a box of a billion points, a page the
// document counts but does not hold, a name that cannot be written.
TEST_F(TxPDFTest, UnrenderablePagesSayWhatFailed) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>";
  tests::pdf::WriteRawPdf(dir / "huge.pdf", {"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1000000000 1000000000] >>"});
  // The page tree counts three pages and holds one.
  tests::pdf::WriteRawPdf(dir / "lies.pdf", {"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Kids [3 0 R] /Count 3 >>", page});
  struct Case {
    const char* source;
    const char* target;
    int first, last;
    const char16_t* error;
  } cases[] = {
      {"huge.pdf", "h.png", 1, 1, u"Invalid file structure, file is damaged"},
      {"huge.pdf", "h%p.png", 1, 1, u"Invalid file structure, file is damaged"},
      {"lies.pdf", "l.png", 1, 3, u"Invalid file structure, file is damaged"},
      {"lies.pdf", "l%p.bmp", 1, 3, u"Invalid file structure, file is damaged"},
  };
  // Each case gets a new object, so the error text cannot come from an earlier one. Both sources
  // load without complaint; the damage only shows once a page has to be drawn, and both kinds of
  // name must then report it alike.
  for (const Case& c : cases) {
    TxPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(U16(dir / c.source), u""), 1) << c.source;
    EXPECT_EQ(pdf.RenderDocumentToPageNames(10, c.first, c.last, 5, U16(dir / c.target)), 0) << c.target;
    EXPECT_EQ(pdf.LastErrorStr(), c.error) << c.target;
  }
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "lies.pdf"), u""), 1);
  // The result 2 stands for a file that could not be opened, unlike the 0 for a page that could
  // not be drawn. Page 1 does exist in this document, so the folder is the only obstacle.
  EXPECT_EQ(pdf.RenderDocumentToPageNames(10, 1, 1, 5, U16(dir / "missing" / "m.png")), 2);
  EXPECT_EQ(pdf.LastErrorStr(), u"Could not open output file");
}

TEST_F(TxPDFTest, TiffOptionsOtherThanZeroNeverUseTheSecondEngine) {
  tests::pdf::MakePdf(dir / "in.pdf", 2, true);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  pdf.ShadingTiffPdf = U16(dir / "in.pdf");
  // The fourth argument is 1 here, which keeps all pages with the pack although the source has a
  // gradient.
  EXPECT_EQ(pdf.RenderAsMultipageTIFFToFile(20, u"1-2", 0, 1, U16(dir / "a.tif")), 1);
  EXPECT_EQ(pdf.ShadingTiffPdfiumPages, 0);
  // Blanks within the range are accepted. The third argument may differ from 0 without shutting
  // out the second engine, which now draws both pages.
  EXPECT_EQ(pdf.RenderAsMultipageTIFFToFile(20, u" 1 - 2 ", 1, 0, U16(dir / "b.tif")), 1);
  EXPECT_EQ(pdf.ShadingTiffPdfiumPages, 2);
  EXPECT_EQ(platform::imaging::TiffPageCount((dir / "b.tif").string()), 2);
  // One more page is added to the 2 already counted.
  EXPECT_EQ(pdf.RenderAsMultipageTIFFToFile(20, u"2", 0, 0, U16(dir / "c.tif")), 1);
  EXPECT_EQ(pdf.ShadingTiffPdfiumPages, 3);  // not reset: the range did not start at 1
}

TEST_F(TxPDFTest, LimitDpiKeepsPagesUnderThePixelLimit) {
  tests::pdf::MakePdf(dir / "in.pdf", {{595, 842}, {2000, 2000}}, false);
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
  // The largest page decides. 2000 points at 227 dpi are about 6306 pixels, or 39.8 million in the
  // square; at 228 dpi it would be 40.1 million and over the limit.
  EXPECT_EQ(pdf.LimitDpi(300, 40000000), 227);
  EXPECT_EQ(pdf.LimitDpi(100, 40000000), 100);
  tests::pdf::MakePdf(dir / "a4.pdf", 1, false);
  TxPDF a4;
  ASSERT_EQ(a4.LoadFromFile(U16(dir / "a4.pdf"), u""), 1);
  EXPECT_EQ(a4.LimitDpi(643, 40000000), 643);
  // For 595 x 842 points, 643 dpi gives about 39.96 million pixels and 644 about 40.08 million. A
  // request of exactly 643 therefore passes unchanged, and 700 is lowered to it.
  EXPECT_EQ(a4.LimitDpi(700, 40000000), 643);
}

TEST_F(TxPDFTest, VersionChangeKeepsTheOutlines) {
  {
    TxPDF pdf;
    pdf.NewDocument();
    pdf.NewPage();
    pdf.NewPage();
    const int a = pdf.NewOutline(0, "Chapter 1", 1, 792);
    pdf.NewOutline(a, "Section 1.1", 2, 700);
    const int b = pdf.NewOutline(0, "Chapter 2", 3, 792);
    // The flags say which coordinate is left open: the left edge is set to 36, the top stays null.
    // This is the detail most easily lost when outlines are rebuilt.
    pdf.SetOutlineDestinationXYZ(b, false, true, 36, 0);
    pdf.SetInformation(0, "1.4");
    ASSERT_EQ(pdf.SaveToFile((dir / "outlined.pdf").string()), 1);
  }
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "outlined.pdf"), u""), 1);
  EXPECT_EQ(pdf.GetVersion(), u"1.4");
  pdf.SetVersion(u"2.0");  // minor number 0: nothing changes
  EXPECT_EQ(pdf.GetVersion(), u"1.4");
  const int before = pdf.SelectedDocument();
  // The change moves the pages into a new document and drops the old one: the selected id differs,
  // yet the count stays at 1. Outlines do not travel with copied pages by themselves, so they are
  // checked below, after saving and loading again.
  pdf.SetVersion(u"1.7");
  EXPECT_NE(pdf.SelectedDocument(), before);
  EXPECT_EQ(pdf.DocumentCount(), 1);
  EXPECT_EQ(pdf.GetVersion(), u"1.7");
  EXPECT_EQ(pdf.PageCount(), 3);
  ASSERT_EQ(pdf.SaveToFile((dir / "v17.pdf").string()), 1);
  // The shell prints qpdf's exit code, and 0 means neither errors nor warnings.
  EXPECT_EQ(CommandOutput("qpdf --check " + (dir / "v17.pdf").string() + " >/dev/null 2>&1; echo $?"), "0\n");

  TxPDF again;
  ASSERT_EQ(again.LoadFromFile(U16(dir / "v17.pdf"), u""), 1);
  EXPECT_EQ(again.GetVersion(), u"1.7");
  const int c1 = again.GetFirstOutline();
  EXPECT_EQ(again.OutlineTitle(c1), "Chapter 1");
  EXPECT_EQ(again.GetOutlinePage(c1), 1);
  const int s11 = again.GetFirstChildOutline(c1);
  EXPECT_EQ(again.OutlineTitle(s11), "Section 1.1");
  EXPECT_EQ(again.GetOutlinePage(s11), 2);
  const int c2 = again.GetNextOutline(c1);
  EXPECT_EQ(again.OutlineTitle(c2), "Chapter 2");
  EXPECT_EQ(again.GetOutlinePage(c2), 3);
  // Both flags start out as the opposite of what is expected, so a call that left them untouched
  // would fail the checks.
  bool leftNull = true, topNull = false;
  double left = 0, top = 0;
  EXPECT_NE(again.GetOutlineDestinationXYZ(c2, leftNull, topNull, left, top), 0);
  EXPECT_FALSE(leftNull);
  EXPECT_TRUE(topNull);
  EXPECT_EQ(left, 36);
  // 0 marks the end of the siblings; together with the count of 3 it rules out duplicated entries.
  EXPECT_EQ(again.GetNextOutline(c2), 0);
  EXPECT_EQ(again.OutlineCount(), 3);
}

TEST_F(TxPDFTest, PlaceholderPdfCarriesTheMessage) {
  struct Case {
    std::u16string message;
    std::string expected;
  };
  const std::string longText = "This conversion produced no pages, so this file stands in for the result";
  const Case cases[] = {{u"", "This is empty file"},
                        {u"Short message here", "Short message here"},
                        {platform::Utf8ToString(longText), longText}};
  for (const Case& c : cases) {
    const auto target = dir / "placeholder.pdf";
    // Removing the file makes each case start without a target, so text from the case before
    // cannot satisfy the search.
    fs::remove(target);
    WritePlaceholderPdf(U16(target), c.message, false, u"");
    EXPECT_EQ(CommandOutput("qpdf --check " + target.string() + " >/dev/null 2>&1; echo $?"), "0\n");
    std::string text = CommandOutput("pdftotext " + target.string() + " - 2>/dev/null");
    // The long message is wrapped on the page, and pdftotext returns it in several lines. Turning
    // breaks into blanks and squeezing runs of blanks into one makes it searchable as a single
    // string again.
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    std::string squeezed;
    for (char ch : text)
      if (!(ch == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += ch;
    EXPECT_NE(squeezed.find(c.expected), std::string::npos) << squeezed;
  }
  // An existing target gains a page.
  WritePlaceholderPdf(U16(dir / "placeholder.pdf"), u"Second page", true, u"");
  EXPECT_EQ(CommandOutput("qpdf --show-npages " + (dir / "placeholder.pdf").string()), "2\n");
}

TEST(TxPDFWrap, CountsWrappedLines) {
  TxPDF pdf;
  pdf.NewDocument();
  pdf.SetTextSize(10);
  const double word = pdf.GetTextWidth("word");
  const double blank = pdf.GetTextWidth(" ");
  // Empty text still takes up a line.
  EXPECT_EQ(pdf.CountWrappedLines(u"", 100), 1);
  // The limit is inclusive: a width of exactly two words and a blank holds both, and 0.01 less
  // breaks the line.
  EXPECT_EQ(pdf.CountWrappedLines(u"word word", 2 * word + blank), 1);
  EXPECT_EQ(pdf.CountWrappedLines(u"word word", 2 * word + blank - 0.01), 2);
  // Two lines come from the newline alone. If the second blank counted towards the width, the
  // first part would not fit and the result would be 3.
  EXPECT_EQ(pdf.CountWrappedLines(u"word  word\nword", 2 * word + blank), 2);
  EXPECT_EQ(pdf.CountWrappedLines(u"word", 1), 1);  // a word wider than the width takes one line
}

TEST(TxPDFProducer, FixProducerNamesTheProgram) {
  TxPDF pdf;
  pdf.NewDocument();
  pdf.FixProducer();
  EXPECT_EQ(pdf.GetInformation(5), "conversion_tests");
  EXPECT_EQ(pdf.GetInformation(6), "Quillmarsh");
}

}  // namespace

namespace {

// The sink drops the elapsed time before storing a line, so whole lists can be compared with fixed
// texts.
struct Lines {
  std::vector<std::u16string> lines;
  static void Sink(void* data, const conversion::String&, const conversion::String& line) {
    static_cast<Lines*>(data)->lines.push_back(line.substr(0, line.rfind(u" ms=")));
  }
};

class ImageOnlyCopyTest : public ::testing::Test {
 protected:
  // This log belongs to the thread and points into the fixture; TearDown detaches it before the
  // member is destroyed.
  void SetUp() override { conversion::SetThreadPdfLog({Lines::Sink, &log}); }
  void TearDown() override {
    conversion::SetThreadPdfLog({});
    unsetenv("PDFRENDER_REFUSE_PAGES");
  }
  // Text of the saved selected document.
  std::string SavedText(conversion::TxPDF& pdf) {
    // Saves over the same file on each call, so the text belongs to the document as it is now. The
    // qpdf check comes first to tell a damaged file from one without text.
    const auto file = dir / "saved.pdf";
    EXPECT_EQ(pdf.SaveToFile(file.string()), 1);
    EXPECT_EQ(CommandOutput("qpdf --check " + file.string() + " >/dev/null 2>&1; echo $?"), "0\n");
    return CommandOutput("pdftotext " + file.string() + " - 2>/dev/null");
  }
  tests::TempDir dir;
  Lines log;
};

// The three cases are the pack alone, pdfium alone, and pdfium with page 2 handed to the pack.
// Unlike the conversion to image files, a refusal here keeps the pages pdfium has already drawn,
// which is why the last line names both engines.
TEST_F(ImageOnlyCopyTest, PagesBecomeImagesThroughEitherEngine) {
  struct Case {
    bool shading;
    const char* refuse;
    std::u16string line;
  };
  const Case cases[] = {
      {false, nullptr, u""},
      {true, nullptr, u"MakeNonSearchable: engine=pdfium reason=shading-pattern pages=1-2"},
      {true, "2", u"MakeNonSearchable: engine=pdfium+debenu reason=pdfium-refused page=2 pdfium=1 pages=1-2"},
  };
  for (const Case& c : cases) {
    if (c.refuse != nullptr) setenv("PDFRENDER_REFUSE_PAGES", c.refuse, 1);
    tests::pdf::MakePdf(dir / "in.pdf", {{200, 200}, {100, 150}}, c.shading);  // small: 300 dpi is costly
    conversion::TxPDF pdf;
    ASSERT_EQ(pdf.LoadFromFile(U16(dir / "in.pdf"), u""), 1);
    // Shows that the text can be found before the change; otherwise its absence afterwards would
    // prove nothing.
    ASSERT_NE(SavedText(pdf).find("Page 1"), std::string::npos);
    // Drops anything logged so far, leaving only what the next call writes.
    log.lines.clear();
    pdf.MakeNonSearchable();
    EXPECT_EQ(pdf.DocumentCount(), 1);
    ASSERT_EQ(pdf.PageCount(), 2);
    pdf.SelectPage(2);
    // The page keeps its size in points although its content is now an image made at a much higher
    // resolution.
    EXPECT_EQ(pdf.PageWidth(), 100);
    EXPECT_EQ(pdf.PageHeight(), 150);
    std::string text = SavedText(pdf);
    EXPECT_EQ(text.find("Page"), std::string::npos) << text;
    // The red square is still there, now as pixels.
    std::vector<uint8_t> bmp;
    ASSERT_EQ(pdf.RenderPageToStream(72, 1, platform::pdf::rtBmp, bmp), 1);
    platform::imaging::TImageIO io;
    io.LoadFromStream(bmp);
    // At 72 dpi one pixel is one point, so (108, 108) is the middle of the square that spans 72 to
    // 144. Bytes are in blue, green, red order: px[2] is red.
    const uint8_t* px = io.Bitmap().ScanLine(108) + 108 * 3;
    EXPECT_GT(px[2], 200);
    EXPECT_LT(px[1], 60);
    EXPECT_EQ(log.lines, c.line.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.line});
    // The next case may need pdfium for all its pages, so the refusal ends with this one.
    unsetenv("PDFRENDER_REFUSE_PAGES");
  }
}

TEST_F(ImageOnlyCopyTest, ExtractsChosenPagesAsImages) {
  tests::pdf::MakePdf(dir / "in.pdf", 4, false);
  conversion::TxPDF pdf;
  // Pages 2 and 4 are picked from four, which gives two pages, and these hold pictures without
  // searchable text.
  ASSERT_TRUE(pdf.ExtractFilePagesEx2(U16(dir / "in.pdf"), u"", U16(dir / "out.pdf"), u"2,4"));
  EXPECT_EQ(CommandOutput("qpdf --show-npages " + (dir / "out.pdf").string()), "2\n");
  EXPECT_EQ(CommandOutput("pdftotext " + (dir / "out.pdf").string() + " - 2>/dev/null").find("Page"), std::string::npos);
  EXPECT_FALSE(pdf.ExtractFilePagesEx2(U16(dir / "missing.pdf"), u"", U16(dir / "none.pdf"), u"1"));
}

}  // namespace

namespace {

// Boxes as a reader meets them: a crop box inside a rotated page's media box, and a
// media box the second page inherits from its parent.
void MakeBoxedPdf(const fs::path& file) {
  // Larger than both media boxes, so one content stream can fill either page.
  const std::string fill = "0 0 1 rg 0 0 1000 1000 re f";
  // The crop box lists its upper right corner first: 350 - 50 and 460 - 60 give 300 x 400 points.
  // The second page has no box of its own and takes 300 x 200 from the page tree.
  tests::pdf::WriteRawPdf(
      file, {"<< /Type /Catalog /Pages 2 0 R >>",
             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 200] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [350 460 50 60] /Rotate 90 "
             "/Resources << >> /Contents 5 0 R >>",
             "<< /Type /Page /Parent 2 0 R /Resources << >> /Contents 5 0 R >>",
             "<< /Length " + std::to_string(fill.size()) + " >>\nstream\n" + fill + "\nendstream"});
}

// The defaulted comparison is exact, which fits its use: two readings of one document have to
// agree to the last bit.
struct TPageSizes {
  int pages = 0;
  double size[2][2] = {};
  bool operator==(const TPageSizes&) const = default;
};

// Walks through both pages by selecting them, then goes back to page 1, so the selection
// afterwards is the same whatever it was before.
TPageSizes ReadPageSizes(TxPDF& pdf) {
  TPageSizes s;
  s.pages = pdf.PageCount();
  for (int p = 1; p <= 2; ++p) {
    pdf.SelectPage(p);
    s.size[p - 1][0] = pdf.PageWidth();
    s.size[p - 1][1] = pdf.PageHeight();
  }
  pdf.SelectPage(1);
  return s;
}

}  // namespace

// Converting pages to images only reads the document: the editing side's object model
// is parsed when something first needs it, and both sides read the same pages.
TEST_F(TxPDFTest, ALoadedDocumentIsReadWithoutItsObjectModel) {
  MakeBoxedPdf(dir / "boxes.pdf");
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "boxes.pdf"), u""), 1);
  // Taken before any reading, so the same document can be asked later whether its model has been
  // parsed.
  platform::pdf::TPdfPack::Doc* doc = SelectedPdfDocument(pdf);
  ASSERT_NE(doc, nullptr);
  const TPageSizes read = ReadPageSizes(pdf);
  EXPECT_EQ(read.pages, 2);
  EXPECT_EQ(read.size[0][0], 300);  // the crop box, normalised; rotation leaves it as it is
  EXPECT_EQ(read.size[0][1], 400);
  EXPECT_EQ(read.size[1][0], 300);  // inherited
  EXPECT_EQ(read.size[1][1], 200);
  // 300 x 400 points at 36 dpi are 150 x 200 = 30000 pixels, exactly the limit, which is still
  // allowed.
  EXPECT_EQ(pdf.LimitDpi(72, 30000), 36);  // the larger page: 300 x 400 points
  ASSERT_EQ(pdf.RenderDocumentToPageNames(36, 1, 2, platform::pdf::rtPng, U16(dir / "p.png")), 1);
  // Page count, sizes, the dpi limit and the rendering above must all have worked without the
  // model.
  EXPECT_FALSE(doc->HasModel());
  TImageIO first;
  first.LoadFromFile((dir / "p1.png").string());
  ASSERT_FALSE(first.Aborted);
  EXPECT_EQ(first.Bitmap().Width(), 200);  // turned a quarter: the crop box's 400 points across
  EXPECT_EQ(first.Bitmap().Height(), 150);

  EXPECT_EQ(pdf.GetVersion(), u"1.4");  // reads the model
  EXPECT_TRUE(doc->HasModel());
  // Sizes now come with the model in place and must equal those read without it.
  EXPECT_EQ(ReadPageSizes(pdf), read);

  // Changes go through the model, and the pages drawn afterwards show them.
  pdf.SelectPage(2);
  // The page was 300 x 200 points and would come out 150 x 100 at 36 dpi. The 72 x 36 expected
  // below shows that the drawing uses the changed size and not the file as loaded.
  ASSERT_EQ(pdf.SetPageDimensions(144, 72), 1);
  ASSERT_EQ(pdf.RenderPageToFile(36, 2, platform::pdf::rtPng, (dir / "changed.png").string()), 1);
  TImageIO changed;
  changed.LoadFromFile((dir / "changed.png").string());
  ASSERT_FALSE(changed.Aborted);
  EXPECT_EQ(changed.Bitmap().Width(), 72);
  EXPECT_EQ(changed.Bitmap().Height(), 36);
}

// A document opened with its user password is drawn with it, before and after a change.
TEST_F(TxPDFTest, AnEncryptedDocumentRendersWithItsPassword) {
  tests::pdf::MakePdf(dir / "plain.pdf", 1, false);
  CommandOutput("qpdf --encrypt user owner 256 -- " + (dir / "plain.pdf").string() + " " + (dir / "locked.pdf").string());
  TxPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(U16(dir / "locked.pdf"), u"user"), 1);
  EXPECT_EQ(pdf.RenderPageToFile(36, 1, platform::pdf::rtPng, (dir / "before.png").string()), 1);
  // The added page is the change: page 2 exists only in memory, so drawing it cannot rely on the
  // file on disk alone.
  EXPECT_EQ(pdf.NewPage(), 2);
  EXPECT_EQ(pdf.RenderPageToFile(36, 2, platform::pdf::rtPng, (dir / "after.png").string()), 1);
  EXPECT_EQ(pdf.RenderPageToFile(36, 1, platform::pdf::rtPng, (dir / "again.png").string()), 1);
  // Page 1 was not touched, so its picture must be the same byte for byte after the change.
  EXPECT_EQ(tests::ReadFileText(dir / "again.png"), tests::ReadFileText(dir / "before.png"));
}
