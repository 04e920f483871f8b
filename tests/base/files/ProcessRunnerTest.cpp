#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/xFileUtil.h"
#include "base/xWinExec.h"
#include "platform/process/Process.h"
#include "tests/base/files/LimitedRuns.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;
using Lines = std::vector<String>;
using namespace std::string_literals;

using tests::kNoRealLimit;

namespace {

const String kHelper = Utf8ToString(TESSIVO_CHILD_HELPER);

// A temporary folder of this test program's own, so that capture files of test
// programs running beside it cannot be mistaken for ours.
class PrivateTmpDir : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessivo-tests-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
    setenv("TMPDIR", FDir.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }

 private:
  std::string FDir;
};

// Registered before main adds the start-up environment, so it is set up first.
[[maybe_unused]] ::testing::Environment* const gPrivateTmpDir =
    ::testing::AddGlobalTestEnvironment(new PrivateTmpDir);

String U16(const fs::path& p) { return Utf8ToString(p.string()); }

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The .stderr files in the temporary folder.
std::vector<fs::path> CaptureFiles() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(StringToUtf8(base::TempDir()))) {
    if (entry.path().extension() == ".stderr") found.push_back(entry.path());
  }
  return found;
}

using tests::ProcessRuns;
using tests::ReadPid;

}  // namespace

TEST(SplitCommandLine, FollowsTheWindowsQuotingRules) {
  struct Case {
    String line;
    std::vector<String> args;
  } cases[] = {
      {u"", {}},
      {u"prog", {u"prog"}},
      {u"\"C:\\Program Files\\a.exe\" x", {u"C:\\Program Files\\a.exe", u"x"}},
      {u"\"pro\"g x", {u"pro", u"g", u"x"}},
      {u"C:\\a\\b.exe \\\\server\\share", {u"C:\\a\\b.exe", u"\\\\server\\share"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p \"a b\" \"c\\\"d\"", {u"p", u"a b", u"c\"d"}},
      {u"p a\"b\"\" c d", {u"p", u"ab\"", u"c", u"d"}},
      {u"p \"\"\"a\"\"\"", {u"p", u"\"a\""}},
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p\ta \t b  ", {u"p", u"a", u"b"}},
      {u"p a\\\\", {u"p", u"a\\\\"}},
      {u"p \"unterminated arg", {u"p", u"unterminated arg"}},
      {u"p $HOME;rm *|x`y`", {u"p", u"$HOME;rm", u"*|x`y`"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::process::SplitCommandLine(c.line), c.args) << StringToUtf8(c.line);
}

TEST(ProcessRunner, PassesArgumentsStraightToTheProgram) {
  Lines out;
  EXPECT_EQ(base::xWinExec(kHelper, u"argv \"$HOME\" 'q' a;b \"x y\" a\\\"b * `id`", u"", 0, true, 0, nullptr, &out),
            0);
  EXPECT_EQ(out, (Lines{u"[$HOME]", u"['q']", u"[a;b]", u"[x y]", u"[a\"b]", u"[*]", u"[`id`]"}));
}

TEST(ProcessRunner, ChildGetsNoDescriptorsBeyondTheStandardOnes) {
  tests::TempDir dir;
  int leaked = open((dir / "f").c_str(), O_WRONLY | O_CREAT, 0600);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 3);
  Lines out;
  base::xWinExec(kHelper, u"fds", u"", 0, true, kNoRealLimit, nullptr, &out);
  close(leaked);
  EXPECT_EQ(out, Lines{u"0"});
}

TEST(CmdSwitchPresent, MatchesDashOrSlashAndIgnoresCase) {
  struct Case {
    const char16_t* params;
    const char16_t* answer;
  } cases[] = {
      {u"switch NoGUI /nogui", u"yes"}, {u"switch NoGUI -NOGUI", u"yes"}, {u"switch NoGUI nogui", u"no"},
      {u"switch NoGUI -NoGUIx", u"no"}, {u"switch NoGUI --NoGUI", u"no"},
  };
  for (const Case& c : cases) {
    Lines out;
    base::xWinExec(kHelper, c.params, u"", 0, true, kNoRealLimit, nullptr, &out);
    EXPECT_EQ(out, Lines{c.answer}) << StringToUtf8(c.params);
  }
}

TEST(ProcessRunner, ReturnsTheExitCodeAndRunsInTheGivenFolder) {
  tests::TempDir dir;
  EXPECT_EQ(base::xWinExec(u"sh", u"-c \"exit 7\"", u"", 0, true, 0), 7);
  EXPECT_EQ(base::xWinExec(u"sh", u"-c \"exit 0\"", u"", 0, true, kNoRealLimit), 0);
  EXPECT_EQ(base::xWinExec(u"sh", u"-c \"kill -9 $$\"", u"", 0, true, 0), 128 + 9);
  Lines out;
  EXPECT_EQ(base::xWinExec(u"  sh  ", u"-c pwd", U16(dir.Path()), 0, true, 0, nullptr, &out), 0);
  EXPECT_EQ(out, Lines{U16(dir.Path())});
}

TEST(ProcessRunner, CapturesBothOutputsAndLeavesNoCaptureFile) {
  const auto before = CaptureFiles();
  Lines out{u"old"};
  EXPECT_EQ(base::xWinExec(kHelper, u"out", u"", 0, true, kNoRealLimit, nullptr, &out), 3);
  EXPECT_EQ(out, (Lines{u"to stdout", u"to stderr"}));
  EXPECT_EQ(CaptureFiles(), before);

  // Without waiting there is no capture.
  Lines untouched{u"keep"};
  EXPECT_EQ(base::xWinExec(kHelper, u"argv", u"", 0, false, 5000, nullptr, &untouched), 0);
  EXPECT_EQ(untouched, Lines{u"keep"});
}

TEST(ProcessRunner, FailedStartRaisesAndLeavesNoCaptureFile) {
  const auto before = CaptureFiles();
  Lines out{u"keep"};
  try {
    base::xWinExec(u"no-such-program-here", u"x", u"", 0, true, 1000, nullptr, &out);
    FAIL() << "no exception";
  } catch (const base::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_EQ(e.Message(), u"System Error.  Code: 2.\nNo such file or directory");
  }
  EXPECT_THROW(base::xWinExec(u"sh", u"-c true", u"/no/such/folder", 0, true, 1000, nullptr, &out), base::EOSError);
  EXPECT_EQ(out, Lines{u"keep"});
  EXPECT_EQ(CaptureFiles(), before);
}

TEST(ProcessRunner, CommandLineLimitIs32767Characters) {
  const String prefix = u"-c \"exit 5\" ";
  const String atLimit = prefix + String(32767 - 3 - prefix.size(), u'x');  // "sh " + params
  EXPECT_EQ(base::xWinExec(u"sh", atLimit, u"", 0, true, kNoRealLimit), 5);
  const auto before = CaptureFiles();
  Lines out{u"keep"};
  try {
    base::xWinExec(u"sh", atLimit + u"x", u"", 0, true, kNoRealLimit, nullptr, &out);
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Command line exceeds maximum allowed length.");
  }
  EXPECT_EQ(CaptureFiles(), before);
  EXPECT_EQ(out, Lines{u"keep"});
}

// The child would sleep for ten minutes: only the limit can end the run.
TEST(ProcessRunner, TimeoutEndsTheChild) {
  tests::TempDir dir;
  const fs::path pidFile = dir / "pid";
  EXPECT_EQ(tests::RunPastTheTimeLimit("echo $$ > " + pidFile.string() + "; exec sleep 600", pidFile),
            base::kStillActive);
  pid_t child = ReadPid(pidFile);
  ASSERT_GT(child, 0);
  tests::WaitUntilGone(child);
}

// Set once the child runs; the limit lies beyond any test's life, so only the flag
// can end the wait.
TEST(ProcessRunner, AbortFlagEndsTheWait) {
  tests::TempDir dir;
  const fs::path pidFile = dir / "pid";
  std::atomic<uint8_t> abort{0};
  std::thread setter([&] {
    tests::WaitUntil([&] { return ReadPid(pidFile) > 0; });
    abort = 1;
  });
  EXPECT_EQ(base::xWinExec(u"sh", Utf8ToString("-c \"echo $$ > " + pidFile.string() + "; exec sleep 600\""), u"", 0,
                           true, kNoRealLimit, &abort),
            base::kStillActive);
  setter.join();
  tests::WaitUntilGone(ReadPid(pidFile));
  // Not set: the child's own end decides.
  std::atomic<uint8_t> never{0};
  EXPECT_EQ(base::xWinExec(u"sh", u"-c \"exit 4\"", u"", 0, true, kNoRealLimit, &never), 4);
}

TEST(ProcessRunner, StallLimitEndsAChildWithoutCpuProgress) {
  const base::detail::ExecTiming fast{20, 50, 3000};
  // The limit lies beyond any test's life: only the stall can end the run.
  EXPECT_EQ(base::detail::xWinExecTimed(u"sleep", u"600", u"", true, kNoRealLimit, nullptr, nullptr, 150, u"", fast),
            base::kStillActive);

  // A busy child makes progress: only the time limit ends it.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(base::detail::xWinExecTimed(u"sh", u"-c \"while :; do :; done\"", u"", true, 700, nullptr, nullptr, 300,
                                        u"", fast),
            base::kStillActive);
  EXPECT_GE(ElapsedMs(start), 700);
}

TEST(ProcessRunner, ChildSeesTheMergedEnvironment) {
  setenv("TESSIVO_INHERITED", "yes", 1);
  setenv("TESSIVO_REPLACED", "old", 1);
  Lines out;
  base::xWinExec(kHelper, u"env TESSIVO_INHERITED TESSIVO_REPLACED tessivo_replaced TESSIVO_NEW", u"", 0, true, kNoRealLimit,
                 nullptr, &out, 0, u"tessivo_replaced=new value");
  EXPECT_EQ(out, (Lines{u"TESSIVO_INHERITED=yes", u"TESSIVO_REPLACED=old", u"tessivo_replaced=new value",
                        u"TESSIVO_NEW unset"}));
  out.clear();
  base::xWinExec(kHelper, u"env TESSIVO_REPLACED", u"", 0, true, kNoRealLimit, nullptr, &out, 0, u"TESSIVO_REPLACED=new");
  EXPECT_EQ(out, (Lines{u"TESSIVO_REPLACED=new"}));
  for (const String& invalid : {String(u"NOEQUALS"), String(u"=x")}) {
    out.clear();
    base::xWinExec(kHelper, u"env TESSIVO_INHERITED TESSIVO_REPLACED", u"", 0, true, kNoRealLimit, nullptr, &out, 0, invalid);
    EXPECT_EQ(out, (Lines{u"TESSIVO_INHERITED=yes", u"TESSIVO_REPLACED=old"})) << StringToUtf8(invalid);
  }
  unsetenv("TESSIVO_INHERITED");
  unsetenv("TESSIVO_REPLACED");
}

TEST(MergeEnvironmentBlock, ReplacesByNameAndInsertsInOrder) {
  std::string e0 = "=C:=C:\\x", e1 = "ALPHA=1", e2 = "Path=/bin", e3 = "ZETA=9";
  char* fake[] = {e0.data(), e1.data(), e2.data(), e3.data(), nullptr};
  char** saved = environ;
  environ = fake;
  const String overrides[] = {u"PATH=/usr/bin", u"beta=2", u"AAA=0"};
  String block = base::MergeEnvironmentBlock(overrides);
  const String bad[] = {u"AAA=0", u"NOEQUALS"};
  String invalid = base::MergeEnvironmentBlock(bad);
  environ = saved;
  // Path and PATH are two names; ordering is by code unit, upper case first.
  EXPECT_EQ(block, u"=C:=C:\\x\0AAA=0\0ALPHA=1\0PATH=/usr/bin\0Path=/bin\0ZETA=9\0beta=2\0\0"s);
  EXPECT_EQ(invalid, u"");
}

TEST(ProcessRunner, WaitedChildrenAreInTheJob) {
  tests::TempDir dir;
  const fs::path pidFile = dir / "pid";
  std::atomic<int32_t> code{-1};
  std::thread runner([&] {
    code = base::xWinExec(u"sh", Utf8ToString("-c \"echo $$ > " + pidFile.string() + "; exec sleep 20\""), u"", 0,
                          true, 0);
  });
  tests::WaitUntil([&] { return ReadPid(pidFile) > 0; });
  platform::process::Job::KillAll();  // what the program's end does
  runner.join();
  EXPECT_EQ(code, 128 + SIGKILL);
}

// A helper program starts a waited-for child and a detached one, then ends in
// the given way: the waited-for child must go with it, the detached one stays.
class ChildrenAtProgramEnd : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(ChildrenAtProgramEnd, WaitedChildrenDieDetachedOnesLive) {
  tests::TempDir dir;
  const fs::path waited = dir / "waited", detached = dir / "detached";
  Lines output;  // keeps the helper's last words off the test's own output
  const int code = base::xWinExec(
      kHelper, Utf8ToString(std::string("orphan ") + GetParam().first + " " + waited.string() + " " + detached.string()),
      u"", 0, true, 0, nullptr, &output);
  std::string said;
  for (const String& line : output) said += StringToUtf8(line) + "\n";
  EXPECT_EQ(code, GetParam().second) << said;
  const pid_t waitedPid = ReadPid(waited), detachedPid = ReadPid(detached);
  ASSERT_GT(waitedPid, 0);
  ASSERT_GT(detachedPid, 0);
  tests::WaitUntilGone(waitedPid);
  EXPECT_TRUE(ProcessRuns(detachedPid));
  kill(detachedPid, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ends, ChildrenAtProgramEnd,
                         ::testing::Values(std::make_pair("exit", 0), std::make_pair("throw", 128 + SIGABRT),
                                           std::make_pair("signal", 128 + SIGTERM),
                                           std::make_pair("sigkill", 128 + SIGKILL)),
                         [](const auto& info) { return std::string(info.param.first); });

// Killed outright, the program runs no handler at all: its helpers of helpers
// must still go.
TEST(ProcessRunner, GrandchildrenDieWhenTheProgramIsKilled) {
  tests::TempDir dir;
  const fs::path helperFile = dir / "helper";
  platform::process::SpawnRequest request;
  request.Argv = {StringToUtf8(kHelper), "grandchild", helperFile.string()};
  int error = 0;
  std::unique_ptr<platform::process::ChildProcess> program = platform::process::Spawn(request, error);
  ASSERT_NE(program, nullptr) << error;
  tests::WaitUntil([&] { return ReadPid(helperFile) > 0; });
  const pid_t helper = ReadPid(helperFile);
  ASSERT_TRUE(ProcessRuns(helper));
  ASSERT_EQ(kill(program->Pid(), SIGKILL), 0);
  program->Wait(-1);
  tests::WaitUntilGone(helper);
}

// The watcher that ends the job's groups when the program is killed outright is
// forked with the first waited-for child, once: a program that runs none has none.
TEST(ProcessRunner, TheWatcherStartsWithTheFirstWaitedChild) {
  Lines output;
  ASSERT_EQ(base::xWinExec(kHelper, u"watcher", u"", 0, true, 0, nullptr, &output), 0);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(StringToUtf8(output[0]), "0 1");
}

TEST(ProcessCpuTime, CountsThisProcess) {
  const int64_t before = platform::process::ProcessCpuTime(getpid());
  ASSERT_GE(before, 0);
  // Spin until the counter moves: on a loaded machine 60 ms of wall time can hold
  // less than one accounting tick of CPU time.
  volatile uint64_t spin = 0;
  int64_t after = before;
  while (after <= before) {
    for (int i = 0; i < 1000000; ++i) spin = spin + 1;
    after = platform::process::ProcessCpuTime(getpid());
  }
  EXPECT_GT(after, before);
  EXPECT_EQ(platform::process::ProcessCpuTime(0), -1);
}
