// The conversion program as users run it: what its arguments may be, and conversions
// started side by side into one folder, as batches run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/CorpusRoad.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

TEST(ConversionProgram, ADestinationOfAnotherTypeIsRefusedAndNothingIsWritten) {
  const TempDir dir;
  const fs::path source = ::tests::DataDir() / "html" / "tables.html";
  for (const char* name : {"out.xyz", "out", "out.pdf.part", "out.docx"}) {
    SCOPED_TRACE(name);
    const TRun run = Convert(source, dir / name, dir, 60);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Error.find("must end in .pdf, .html, .htm or .txt"), std::string::npos) << run.Error;
    EXPECT_FALSE(fs::exists(dir / name));
  }
  // The types it writes, in any letter case.
  for (const char* name : {"out.PDF", "out.Html", "out.htm", "out.TXT"}) {
    SCOPED_TRACE(name);
    const TRun run = Convert(source, dir / name, dir, 60);
    EXPECT_EQ(run.Exit, 0) << run.Error;
    EXPECT_TRUE(fs::exists(dir / name));
  }
  const std::string pdf = ::tests::ReadFileText(dir / "out.PDF");
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_EQ(::tests::ReadFileText(dir / "out.Html").find("%PDF-"), std::string::npos);
}

// A PDF of more pages than paging makes (10,000) is delivered cut short: the first
// pages are written, the notice names the cap, and the exit code is 3, where a result cut
// short exited 0 as if whole.
TEST(ConversionProgram, AResultCutShortAtThePageCapExitsWithItsOwnCode) {
  const TempDir dir;
  const fs::path source = dir / "pages.pdf";
  const std::string made = ::tests::CommandOutput(
      "python3 " + Quote(::tests::DataDir().parent_path().parent_path() / "scripts" / "generate" / "large_inputs.py") +
      " pdf-pages 10003 " + Quote(source) + " && echo made");
  ASSERT_EQ(made, "made\n");
  const TRun run = Convert(source, dir / "out.pdf", dir, 200);
  EXPECT_EQ(run.Exit, 3) << run.Error;
  EXPECT_NE(run.Error.find("Only part of this document was converted. Paging stopped: the document needs more than "
                           "10000 pages"),
            std::string::npos)
      << run.Error;
  EXPECT_EQ(::tests::CommandOutput("pdfinfo " + Quote(dir / "out.pdf") + " | grep '^Pages:' | tr -s ' '"),
            "Pages: 10000\n");
  // Its HTML holds every page: the reader's own bound is far larger.
  EXPECT_EQ(Convert(source, dir / "out.html", dir, 200).Exit, 0);
}

std::string MakeLargeInput(const std::string& Kind, int64_t Size, const fs::path& File) {
  return ::tests::CommandOutput(
      "python3 " + Quote(::tests::DataDir().parent_path().parent_path() / "scripts" / "generate" / "large_inputs.py") +
      " " + Kind + " " + std::to_string(Size) + " " + Quote(File) + " && echo made");
}

// One bad part of a document leaves that part out, not the whole document: each input
// converts, the text around the bad part is in the PDF, and the notice names what is
// missing where one is due.
TEST(ConversionProgram, OneBadPartLeavesTheRestOfTheDocument) {
  if (!Has("pdftotext")) GTEST_SKIP() << "no pdftotext";
  struct TCase {
    const char* Kind;
    int64_t Size;
    const char* Extension;
    std::vector<std::string> Texts;  // in the PDF, in order
    const char* Notice;              // on standard error, or null
  };
  const TCase cases[] = {
      // A picture whose entry inflates to 300 MB of zeros: it refused the whole package.
      {"bomb-picture-docx", 300, ".docx", {"Before the picture", "After the picture"},
       "Some pictures of this document are too large"},
      // A table nested 10,000 deep: the paragraph after it was dropped too.
      {"deep-table-docx", 10000, ".docx", {"Before the table", "Deep inside", "After the table"}, nullptr},
      // A sheet holding A1 and XFD1048576 was refused for the rectangle they span.
      {"far-cells-xlsx", 0, ".xlsx", {"Numbers", "1", "2"}, nullptr},
      // A page dictionary nested past the parser's bound: the whole file was refused.
      {"deep-object-pdf", 1000, ".pdf", {"The first page", "The third page"}, nullptr},
      // Content nested 100,000 deep in q operators draws its line.
      {"deep-pdf", 100000, ".pdf", {"The first page", "The deep page"}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    const TempDir dir;
    const fs::path source = dir / (std::string("in") + c.Extension);
    ASSERT_EQ(MakeLargeInput(c.Kind, c.Size, source), "made\n");
    const TRun run = Convert(source, dir / "out.pdf", dir, 120);
    ASSERT_EQ(run.Exit, 0) << run.Error;
    const std::string text = ::tests::CommandOutput("pdftotext " + Quote(dir / "out.pdf") + " -");
    size_t at = 0;
    for (const std::string& t : c.Texts) {
      at = text.find(t, at);
      ASSERT_NE(at, std::string::npos) << t << " in\n" << text;
    }
    if (c.Notice) {
      EXPECT_NE(run.Error.find(c.Notice), std::string::npos) << run.Error;
    }
  }
  // The page that cannot be read is left out, not drawn empty.
  const TempDir dir;
  ASSERT_EQ(MakeLargeInput("deep-object-pdf", 1000, dir / "in.pdf"), "made\n");
  ASSERT_EQ(Convert(dir / "in.pdf", dir / "out.pdf", dir, 120).Exit, 0);
  EXPECT_EQ(::tests::CommandOutput("pdfinfo " + Quote(dir / "out.pdf") + " | grep '^Pages:' | tr -s ' '"),
            "Pages: 2\n");
}

// A package of 5,000 entries looks at the time-zone file a few times, not once an entry
// (the zip reader's mktime per entry did, with TZ unset).
TEST(ConversionProgram, APackageOfManyEntriesReadsTheTimeZoneOnce) {
  if (!Has("strace")) GTEST_SKIP() << "no strace";
  const TempDir dir;
  ASSERT_EQ(MakeLargeInput("zip-entries", 5000, dir / "in.docx"), "made\n");
  const fs::path log = dir / "run.strace";
  const std::string wrapper =
      "env -u TZ " + TracedSanitizerEnv() + "strace -f -qq -e trace=stat,newfstatat,openat -o " + Quote(log);
  ASSERT_EQ(Convert(dir / "in.docx", dir / "out.pdf", dir, 120, wrapper).Exit, 0);
  const std::string calls = ::tests::ReadFileText(log);
  size_t count = 0;
  for (size_t at = calls.find("/etc/localtime"); at != std::string::npos; at = calls.find("/etc/localtime", at + 1))
    ++count;
  EXPECT_LT(count, 10u);
}

// Eight conversion processes at once write into one folder, each sweeping it of the
// temporaries of writers that ended: every conversion that succeeds alone succeeds.
TEST(ConversionProgram, ConversionsSideBySideIntoOneFolderAllSucceed) {
  const fs::path data = ::tests::DataDir();
  const std::vector<fs::path> sources = {data / "html" / "tables.html",      data / "html" / "messy.html",
                                         data / "office" / "letter.doc",     data / "office" / "sheet.xls",
                                         data / "office" / "two-pages.tif",  data / "pdf" / "paths-cairo.pdf",
                                         data / "office" / "docx" / "canvases.docx"};
  const TempDir dir;
  for (const fs::path& source : sources) {
    ASSERT_EQ(Convert(source, dir / "alone.pdf", dir, 60).Exit, 0) << source;
    ASSERT_EQ(Convert(source, dir / "alone.html", dir, 60).Exit, 0) << source;
  }
  constexpr int kWorkers = 8, kRounds = 3;
  const fs::path out = dir / "out";
  fs::create_directory(out);
  std::ostringstream script;
  script << "program=" << Quote(HTML_TO_PDF_PROGRAM) << "\n";
  for (int w = 0; w < kWorkers; ++w) {
    script << "(";
    for (int r = 0; r < kRounds; ++r)
      for (size_t s = 0; s < sources.size(); ++s)
        for (const char* ext : {"pdf", "html"}) {
          const std::string name = "w" + std::to_string(w) + "-" + std::to_string(r) + "-" + std::to_string(s) + "." + ext;
          script << "timeout 120 \"$program\" " << Quote(sources[s]) << " " << Quote(out / name) << " >/dev/null 2>>"
                 << Quote(dir / ("err" + std::to_string(w))) << " || echo " << name << "\n";
        }
    script << ") &\n";
  }
  script << "wait\n";
  ::tests::WriteFileText(dir / "batch.sh", script.str());
  const std::string failed = ::tests::CommandOutput("bash " + Quote(dir / "batch.sh"));
  std::string errors;
  for (int w = 0; w < kWorkers; ++w)
    if (fs::exists(dir / ("err" + std::to_string(w)))) errors += ::tests::ReadFileText(dir / ("err" + std::to_string(w)));
  EXPECT_EQ(failed, "") << errors;
  size_t delivered = 0, temporaries = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".tessivo-")) ++temporaries;
    else if (fs::file_size(e.path()) > 0) ++delivered;
  }
  EXPECT_EQ(delivered, size_t(kWorkers * kRounds) * sources.size() * 2);
  EXPECT_EQ(temporaries, 0u);
}

}  // namespace
}  // namespace tarnel::tests
#endif
