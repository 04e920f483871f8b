#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "conversion/TempStageSweep.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace conversion;
using platform::String;

constexpr uint64_t kBaseTick = 10000000000ULL;
constexpr int64_t kUnitsPerSecond = 10000000;

uint64_t gTick = kBaseTick;
int64_t gNow = 0;
uint64_t FakeTick() { return gTick; }
int64_t FakeNow() { return gNow; }
const detail::TStageClock kFakeClock{FakeTick, FakeNow};

int64_t RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kUnitsPerSecond + ts.tv_nsec / 100;
}

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }
std::string S(std::u16string_view s) { return platform::StringToUtf8(s); }

// A process id that no process can have.
int64_t DeadPid() {
  std::ifstream in("/proc/sys/kernel/pid_max");
  int64_t max = 4194304;
  in >> max;
  return max + 1;
}

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ZV_NO_MAGICKTEMPDIR");
    Root = Temp.Path() / "zv_magick";
    detail::SetMagickTempRootOverride(U(Root) + u"/");
    gTick = kBaseTick;
    gNow = RealNow() + 31 * 60 * kUnitsPerSecond;  // every folder made now looks 31 minutes old
    detail::SetStageClock(&kFakeClock);
    detail::ResetSweepState();
  }
  void TearDown() override {
    unsetenv("ZV_NO_MAGICKTEMPDIR");
    detail::SetStageClock(nullptr);
    detail::SetMagickTempRootOverride(u"");
    detail::ResetSweepState();
  }
  fs::path MakeStage(const std::string& name) {
    fs::create_directories(Root / name);
    tests::WriteFileText(Root / name / "left.tmp", "x");
    return Root / name;
  }
  tests::TempDir Temp;
  fs::path Root;
};

TEST_F(StageTest, BeginCreatesPrivateFolderAndEndRemovesIt) {
  const String saved = BeginMagickStage();
  EXPECT_TRUE(saved.empty());
  const String entry = MagickTmpDirEnvEntry();
  ASSERT_TRUE(entry.starts_with(u"MAGICK_TMPDIR=" + U(Root) + u"/"));
  const fs::path folder = S(entry.substr(14));
  EXPECT_NE(entry.back(), u'/');
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(Root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  detail::TStageDirName parsed;
  ASSERT_TRUE(detail::ParseStageDirName(U(folder.filename()), parsed));
  EXPECT_EQ(parsed.Pid, getpid());
  EXPECT_EQ(static_cast<uint64_t>(parsed.Tick), kBaseTick);
  EXPECT_EQ(detail::StageDirCount(), 1u);
  tests::WriteFileText(folder / "magick-123", "scratch");

  EndMagickStage(saved);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(MagickTmpDirEnvEntry().empty());
  EXPECT_EQ(detail::StageDirCount(), 0u);
}

TEST_F(StageTest, NestedStagesEachGetAFolderAndRestoreTheCaller) {
  const String outer = BeginMagickStage();
  const String first = MagickTmpDirEnvEntry();
  const String inner = BeginMagickStage();
  const String second = MagickTmpDirEnvEntry();
  EXPECT_NE(first, second);
  EXPECT_EQ(u"MAGICK_TMPDIR=" + inner.substr(0, inner.size() - 1), first);
  EndMagickStage(inner);
  EXPECT_EQ(MagickTmpDirEnvEntry(), first);
  EXPECT_FALSE(fs::exists(S(second.substr(14))));
  EXPECT_TRUE(fs::exists(S(first.substr(14))));
  EndMagickStage(outer);
  EXPECT_TRUE(MagickTmpDirEnvEntry().empty());
  EXPECT_FALSE(fs::exists(S(first.substr(14))));
}

TEST_F(StageTest, ThreadsHaveTheirOwnFolders) {
  const String saved = BeginMagickStage();
  const String mine = MagickTmpDirEnvEntry();
  String theirs, theirsAfter;
  std::thread other([&] {
    theirs = MagickTmpDirEnvEntry();  // empty at thread start
    const String s = BeginMagickStage();
    theirsAfter = MagickTmpDirEnvEntry();
    EndMagickStage(s);
  });
  other.join();
  EXPECT_TRUE(theirs.empty());
  EXPECT_FALSE(theirsAfter.empty());
  EXPECT_NE(theirsAfter, mine);
  EXPECT_EQ(MagickTmpDirEnvEntry(), mine);
  EndMagickStage(saved);
}

TEST_F(StageTest, SwitchTurnsStagingOffOnlyForExactlyOne) {
  setenv("ZV_NO_MAGICKTEMPDIR", "1", 1);
  EXPECT_TRUE(MagickStagingDisabled());
  const String saved = BeginMagickStage();
  EXPECT_TRUE(MagickTmpDirEnvEntry().empty());
  EndMagickStage(saved);
  EXPECT_FALSE(fs::exists(Root));
  uint32_t c = 9, d = 9, k = 9;
  EXPECT_FALSE(SweepMagickTemp(c, d, k));
  EXPECT_EQ(c + d + k, 0u);

  setenv("ZV_NO_MAGICKTEMPDIR", "true", 1);
  EXPECT_FALSE(MagickStagingDisabled());
  const String again = BeginMagickStage();
  EXPECT_FALSE(MagickTmpDirEnvEntry().empty());
  EndMagickStage(again);
}

TEST_F(StageTest, RootThatIsALinkIsRefused) {
  fs::create_directories(Temp.Path() / "elsewhere");
  fs::create_directory_symlink(Temp.Path() / "elsewhere", Root);
  EXPECT_TRUE(CreateMagickStageDir().empty());
  EXPECT_TRUE(fs::is_empty(Temp.Path() / "elsewhere"));
}

TEST(StageDirName, AcceptsOnlyThreeDecimalFields) {
  struct Case {
    const char16_t* name;
    bool ok;
    int64_t pid;
    int64_t tick;
  } cases[] = {
      {u"12_345_6", true, 12, 345},
      {u"4294967295_0_1", true, 4294967295LL, 0},
      {u"7_99999999999999999999_1", true, 7, -1},  // too large for 64 bits: negative
      {u"7_1_99999999999999999999", true, 7, 1},
      {u"4294967296_1_1", false, 0, -1},
      {u"0_5_1", false, 0, -1},
      {u"12_345", false, 0, -1},
      {u"12_345_6x", false, 0, -1},
      {u"12__6", false, 0, -1},
      {u"12_345_6_7", false, 0, -1},
      {u"12_123456789012345678901_1", false, 0, -1},  // 21 digits
      {u"_1_2", false, 0, -1},
  };
  for (const Case& c : cases) {
    detail::TStageDirName parsed;
    EXPECT_EQ(detail::ParseStageDirName(c.name, parsed), c.ok) << S(c.name);
    EXPECT_EQ(parsed.Pid, c.pid) << S(c.name);
    EXPECT_EQ(parsed.Tick, c.tick) << S(c.name);
  }
}

TEST(StageOwner, RunningProcessCountsOnlyWhenStartedBeforeTheFolder) {
  EXPECT_TRUE(detail::StageOwnerAlive(getpid(), RealNow()));
  // A folder older than the process: the id was reused.
  EXPECT_FALSE(detail::StageOwnerAlive(getpid(), kUnitsPerSecond));
  EXPECT_FALSE(detail::StageOwnerAlive(DeadPid(), RealNow()));
  EXPECT_FALSE(detail::StageOwnerAlive(0, RealNow()));
  EXPECT_FALSE(detail::StageOwnerAlive(4294967295LL, RealNow()));
}

TEST_F(StageTest, SweepDeletesOnlyFoldersOfEndedOwners) {
  const std::string dead = std::to_string(DeadPid());
  const std::string old = std::to_string(kBaseTick - 31 * 60000);
  MakeStage(dead + "_" + old + "_1");                              // stale, owner gone: deleted
  MakeStage(std::to_string(getpid()) + "_" + old + "_2");          // owner runs: kept
  MakeStage(dead + "_" + std::to_string(kBaseTick + 5000) + "_3");  // tick in the future: deleted
  MakeStage(dead + "_99999999999999999999_4");                     // unreadable tick: deleted
  MakeStage(dead + "_" + std::to_string(kBaseTick - 1000) + "_5");  // recent tick, owner gone: deleted
  MakeStage(dead + "_" + old);                                      // two fields
  MakeStage("0_" + old + "_6");                                     // process id 0
  MakeStage(dead + "_" + old + "_7a");                              // a letter
  const fs::path readOnly = MakeStage(dead + "_" + old + "_8");
  chmod(readOnly.c_str(), 0500);
  // A folder holding a link to a folder outside: never followed, so it stays.
  const fs::path outside = Temp.Path() / "outside";
  fs::create_directories(outside);
  tests::WriteFileText(outside / "keep.txt", "precious");
  const fs::path linked = MakeStage(dead + "_" + old + "_9");
  fs::create_directory_symlink(outside, linked / "link");

  uint32_t checked = 0, deleted = 0, kept = 0;
  ASSERT_TRUE(SweepMagickTemp(checked, deleted, kept));
  EXPECT_EQ(checked, 6u);
  EXPECT_EQ(deleted, 4u);
  EXPECT_EQ(kept, 2u);
  EXPECT_FALSE(fs::exists(Root / (dead + "_" + old + "_1")));
  EXPECT_FALSE(fs::exists(Root / (dead + "_" + std::to_string(kBaseTick + 5000) + "_3")));
  EXPECT_FALSE(fs::exists(Root / (dead + "_99999999999999999999_4")));
  EXPECT_TRUE(fs::exists(Root / (std::to_string(getpid()) + "_" + old + "_2")));
  EXPECT_FALSE(fs::exists(Root / (dead + "_" + std::to_string(kBaseTick - 1000) + "_5")));
  EXPECT_TRUE(fs::exists(Root / (dead + "_" + old)));
  EXPECT_TRUE(fs::exists(Root / ("0_" + old + "_6")));
  EXPECT_TRUE(fs::exists(Root / (dead + "_" + old + "_7a")));
  EXPECT_TRUE(fs::exists(readOnly));
  EXPECT_TRUE(fs::is_symlink(linked / "link"));
  EXPECT_EQ(tests::ReadFileText(outside / "keep.txt"), "precious");
  chmod(readOnly.c_str(), 0700);
}

// A run killed a moment ago leaves a folder with a copy of its source and
// ImageMagick's cache: the next process's first sweep takes it at once, even
// right after another process swept.
TEST_F(StageTest, FoldersOfEndedOwnersGoWhateverTheirAge) {
  gNow = RealNow();
  fs::create_directories(Root);
  uint32_t checked = 0, deleted = 0, kept = 0;
  ASSERT_TRUE(SweepMagickTemp(checked, deleted, kept));  // another process's sweep, just now
  detail::ResetSweepState();
  const std::string killed = std::to_string(DeadPid()) + "_" + std::to_string(kBaseTick) + "_1";
  const std::string running = std::to_string(getpid()) + "_" + std::to_string(kBaseTick) + "_2";
  MakeStage(killed);
  MakeStage(running);
  ASSERT_TRUE(SweepMagickTemp(checked, deleted, kept));
  EXPECT_EQ(checked, 2u);
  EXPECT_EQ(deleted, 1u);
  EXPECT_FALSE(fs::exists(Root / killed));
  EXPECT_TRUE(fs::exists(Root / running));
}

TEST_F(StageTest, SweepsAreRateLimitedInAndAcrossProcesses) {
  fs::create_directories(Root);
  uint32_t c, d, k;
  ASSERT_TRUE(SweepMagickTemp(c, d, k));
  const fs::path stamp = Root / "zv_magick_sweep.stamp";
  struct stat st;
  ASSERT_EQ(stat(stamp.c_str(), &st), 0);
  EXPECT_EQ(static_cast<int64_t>(st.st_mtim.tv_sec), gNow / kUnitsPerSecond);

  // Same process, within 10 minutes: no sweep, the stamp is not touched.
  gTick += 599999;
  gNow += 300 * kUnitsPerSecond;
  EXPECT_FALSE(SweepMagickTemp(c, d, k));
  ASSERT_EQ(stat(stamp.c_str(), &st), 0);
  EXPECT_EQ(static_cast<int64_t>(st.st_mtim.tv_sec), (gNow - 300 * kUnitsPerSecond) / kUnitsPerSecond);

  // Another process's first sweep runs whatever the stamp's age...
  detail::ResetSweepState();
  EXPECT_TRUE(SweepMagickTemp(c, d, k));
  // ...its later ones wait for the stamp to be 120 s old, past its own 10 minutes.
  gTick += 600000;
  gNow += 119 * kUnitsPerSecond;
  EXPECT_FALSE(SweepMagickTemp(c, d, k));
  gNow += 2 * kUnitsPerSecond;
  EXPECT_TRUE(SweepMagickTemp(c, d, k));

  // A stamp another process holds: no sweep.
  detail::ResetSweepState();
  gNow += 1000 * kUnitsPerSecond;
  int fd = open(stamp.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(SweepMagickTemp(c, d, k));
  close(fd);
  EXPECT_TRUE(SweepMagickTemp(c, d, k));
}

TEST_F(StageTest, NoRootFolderNoSweep) {
  uint32_t c, d, k;
  EXPECT_FALSE(SweepMagickTemp(c, d, k));
  EXPECT_FALSE(fs::exists(Root));
}

TEST_F(StageTest, DeleteTreeDepthStopsAtItsDepthAndAtLinks) {
  const fs::path shallow = Temp.Path() / "shallow";
  fs::create_directories(shallow / "a" / "b");
  tests::WriteFileText(shallow / "a" / "b" / "f", "1");
  tests::WriteFileText(shallow / "f", "1");
  chmod((shallow / "f").c_str(), 0400);  // read-only files go as they are
  fs::create_symlink(Temp.Path() / "nowhere", shallow / "dangling");
  EXPECT_TRUE(DeleteTreeDepth(U(shallow) + u"/", 2));
  EXPECT_FALSE(fs::exists(shallow));

  const fs::path deep = Temp.Path() / "deep";
  fs::create_directories(deep / "a" / "b" / "c");
  EXPECT_FALSE(DeleteTreeDepth(U(deep), 2));
  EXPECT_TRUE(fs::exists(deep / "a" / "b" / "c"));

  // The folder itself being a link: not removed, not entered.
  fs::create_directories(Temp.Path() / "target");
  tests::WriteFileText(Temp.Path() / "target" / "f", "1");
  fs::create_directory_symlink(Temp.Path() / "target", Temp.Path() / "alias");
  EXPECT_FALSE(DeleteTreeDepth(U(Temp.Path() / "alias"), 2));
  EXPECT_TRUE(fs::exists(Temp.Path() / "target" / "f"));
}

TEST_F(StageTest, ShutDownRemovesFoldersStillHeld) {
  const String a = CreateMagickStageDir();
  const String b = CreateMagickStageDir();
  ASSERT_FALSE(a.empty());
  ASSERT_NE(a, b);
  EXPECT_EQ(detail::StageDirCount(), 2u);
  FinalizeTempStageSweep();
  EXPECT_EQ(detail::StageDirCount(), 0u);
  EXPECT_FALSE(fs::exists(S(a)));
  EXPECT_FALSE(fs::exists(S(b)));
}

}  // namespace
