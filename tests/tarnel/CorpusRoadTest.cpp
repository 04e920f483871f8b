// The strace check of the corpus runs: which file calls count as strays, and a traced
// run that ends as an untraced one does (in the sanitizer build too).
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/CorpusRoad.h"

namespace tarnel::tests {
namespace {

using ::tests::TempDir;
using ::tests::WriteFileText;

// The private temporary folder's sweep (a bare name on the folder's descriptor, the
// owner's /proc/<pid>/stat) is the program's own business; a bare name relative to the
// working folder, another process's other files and a connection are not.
TEST(CorpusRoadTrace, TheTemporaryFolderSweepIsNoStray) {
  const TempDir dir;
  const std::string log = (dir / "run.strace").string();
  WriteFileText(log,
                "16139 statx(3, \"388897418_16126_3525653\", AT_STATX_SYNC_AS_STAT, STATX_TYPE, {}) = 0\n"
                "16139 openat(AT_FDCWD, \"/proc/16126/stat\", O_RDONLY|O_CLOEXEC) = 4\n"
                "16139 openat(AT_FDCWD, \"/proc/self/maps\", O_RDONLY) = 5\n"
                "16139 openat(AT_FDCWD, \"secret.txt\", O_RDONLY) = -1 ENOENT\n"
                "16139 openat(AT_FDCWD, \"/proc/16126/environ\", O_RDONLY) = 6\n"
                "16139 openat(AT_FDCWD, \"/home/someone/notes\", O_RDONLY) = -1 ENOENT\n"
                "16139 connect(7, {sa_family=AF_INET, sin_port=htons(80)}, 16) = -1\n");
  const std::vector<std::string> strays = TraceStrays(log, {});
  ASSERT_EQ(strays.size(), 4u) << ::testing::PrintToString(strays);
  EXPECT_NE(strays[0].find("secret.txt"), std::string::npos);
  EXPECT_NE(strays[1].find("/proc/16126/environ"), std::string::npos);
  EXPECT_NE(strays[2].find("/home/someone/notes"), std::string::npos);
  EXPECT_NE(strays[3].find("connect("), std::string::npos);
}

// Leak detection is turned off after whatever the environment asks for (a later flag
// wins), and everything else the environment asks for is kept.
TEST(CorpusRoadTrace, ATracedChildKeepsTheEnvironmentsSanitizerOptions) {
  struct TCase {
    const char* Inherited;
    const char* Expected;
  };
  for (const TCase& c : {TCase{nullptr, "detect_leaks=0"}, TCase{"", "detect_leaks=0"},
                         TCase{"halt_on_error=1:abort_on_error=1", "halt_on_error=1:abort_on_error=1:detect_leaks=0"},
                         TCase{"detect_leaks=1", "detect_leaks=1:detect_leaks=0"}})
    EXPECT_EQ(TracedAsanOptions(c.Inherited), c.Expected) << (c.Inherited ? c.Inherited : "(none)");
}

#ifdef HTML_TO_PDF_PROGRAM
// A page converted under strace ends with exit code 0, writes its PDF and reports
// nothing on standard error: under AddressSanitizer, LeakSanitizer is off for the traced
// child (it cannot work under ptrace) and only for it.
TEST(CorpusRoadTrace, ATracedConversionEndsCleanly) {
  if (!Has("strace")) GTEST_SKIP() << "strace is not installed";
  const TempDir dir;
  const std::filesystem::path log = dir / "run.strace", pdf = dir / "out.pdf";
  const TRun run = Convert(::tests::DataDir() / "html" / "tables.html", pdf, dir, 120, TraceWrapper(log));
  EXPECT_EQ(run.Exit, 0) << run.Error;
  EXPECT_EQ(run.Error, "");
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_NE(::tests::ReadFileText(log).find("execve("), std::string::npos) << "the run was not traced";
}
#endif

}  // namespace
}  // namespace tarnel::tests
