// The conversion program as users run it: what its arguments may be, and conversions
// started side by side into one folder, as batches run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"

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
