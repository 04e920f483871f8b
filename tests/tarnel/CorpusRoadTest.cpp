// The strace check of the corpus runs: which file calls count as strays.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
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

}  // namespace
}  // namespace tarnel::tests
