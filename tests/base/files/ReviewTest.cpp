#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/xFileUtil.h"
#include "base/xWinExec.h"
#include "tests/base/files/LimitedRuns.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::String;
using platform::Utf8ToString;
using Lines = std::vector<String>;

using tests::kNoRealLimit;

namespace {

String U16(const fs::path& p) { return Utf8ToString(p.string()); }

}  // namespace

// A relative program path is taken from the caller's folder; Dir is only where
// the child then runs.
TEST(ProcessRunnerReview, RelativeProgramIsFoundFromTheCallersFolder) {
  tests::TempDir dir;
  fs::create_directories(dir / "tools");
  fs::create_directories(dir / "work");
  tests::WriteFileText(dir / "tools" / "prog", "#!/bin/sh\npwd\nexit 6\n");
  fs::permissions(dir / "tools" / "prog", fs::perms::owner_all);
  tests::KeepCurrentDir keep;
  fs::current_path(dir.Path());
  Lines out;
  EXPECT_EQ(base::xWinExec(u"tools/prog", u"", U16(dir / "work"), 0, true, kNoRealLimit, nullptr, &out), 6);
  EXPECT_EQ(out, Lines{U16(dir / "work")});
}

// Without a time limit there is no polling loop, so the abort flag is not looked at.
TEST(ProcessRunnerReview, UnlimitedWaitIgnoresTheAbortFlag) {
  std::atomic<uint8_t> abort{1};
  EXPECT_EQ(base::xWinExec(u"sh", u"-c \"sleep 0.3; exit 3\"", u"", 0, true, 0, &abort), 3);
}

// The list is replaced by what was captured, also when that is nothing.
TEST(ProcessRunnerReview, SilentChildEmptiesTheList) {
  Lines out{u"old", u"lines"};
  EXPECT_EQ(base::xWinExec(u"  true  ", u"", u"", 0, true, kNoRealLimit, nullptr, &out), 0);
  EXPECT_TRUE(out.empty());
}

// A child ended at the time limit takes the helpers it started along: nothing it
// started may outlive the program.
TEST(ProcessRunnerReview, TerminatedChildTakesItsHelpersAlong) {
  tests::TempDir dir;
  const fs::path pidFile = dir / "helper";
  EXPECT_EQ(tests::RunPastTheTimeLimit("sleep 600 & echo $! > " + pidFile.string() + "; exec sleep 600", pidFile),
            base::kStillActive);
  const pid_t helper = tests::ReadPid(pidFile);
  ASSERT_GT(helper, 0);
  tests::WaitUntilGone(helper);
}

// Started from a terminal, the child shares it with the caller: setting it up must
// not stop the child (it runs in a process group of its own).
TEST(ProcessRunnerReview, ChildMayUseTheCallersTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own whose controlling terminal is the new one.
    setsid();
    const int fd = open(terminal.c_str(), O_RDWR);
    if (fd < 0) _exit(2);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    // No time limit: a stopped child would hold the test until ctest ends it.
    const int32_t code = base::xWinExec(u"sh", u"-c \"stty sane\"", u"", 0, true, 0);
    _exit(code == 0 ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
