#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::String;

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ZV_NO_CHROMEPROFILELEAK");
    Profile = Temp.Path() / "profile";
    fs::create_directories(Profile / "Default" / "Cache");
    tests::WriteFileText(Profile / "lockfile", "");
    tests::WriteFileText(Profile / "Default" / "Cache" / "data_0", "cache");
    tests::WriteFileText(Profile / "Default" / "Preferences", "{}");
    chmod((Profile / "Default" / "Preferences").c_str(), 0400);
  }
  void TearDown() override { unsetenv("ZV_NO_CHROMEPROFILELEAK"); }
  tests::TempDir Temp;
  fs::path Profile;
};

TEST_F(ProfileTest, HeldLockFileKeepsTheProfile) {
  int fd = open((Profile / "lockfile").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(conversion::ProfileStillLocked(U(Profile)));
  EXPECT_TRUE(fs::exists(Profile / "lockfile"));

  conversion::AddBrowserProfile(U(Profile));
  conversion::detail::SweepBrowserProfiles();
  EXPECT_TRUE(fs::exists(Profile / "Default" / "Preferences"));

  // With the switch the probe is skipped and the profile goes.
  setenv("ZV_NO_CHROMEPROFILELEAK", "1", 1);
  EXPECT_FALSE(conversion::ProfileStillLocked(U(Profile)));
  conversion::AddBrowserProfile(U(Profile));
  conversion::detail::SweepBrowserProfiles();
  EXPECT_FALSE(fs::exists(Profile));
  close(fd);
}

TEST_F(ProfileTest, FreeLockFileIsDeletedAndAnswersFalse) {
  EXPECT_FALSE(conversion::ProfileStillLocked(U(Profile)));
  EXPECT_FALSE(fs::exists(Profile / "lockfile"));
  EXPECT_FALSE(conversion::ProfileStillLocked(U(Profile)));  // no such file: false too
}

TEST_F(ProfileTest, DeleteProfileTreeRemovesLinksWithoutEnteringThem) {
  const fs::path other = Temp.Path() / "other";
  fs::create_directories(other);
  tests::WriteFileText(other / "keep.txt", "keep");
  fs::create_directory_symlink(other, Profile / "Default" / "junction");
  EXPECT_TRUE(conversion::DeleteProfileTree(U(Profile) + u"/", 0));
  EXPECT_FALSE(fs::exists(Profile));
  EXPECT_EQ(tests::ReadFileText(other / "keep.txt"), "keep");
}

TEST_F(ProfileTest, PassedDeadlineStopsTheListing) {
  EXPECT_FALSE(conversion::DeleteProfileTree(U(Profile), 1));  // tick 1 lies in the past
  EXPECT_TRUE(fs::exists(Profile));
}

TEST(SmallServices, PdfTimeLimitIsNone) { EXPECT_EQ(conversion::PdfTimeLimitMS(), 0); }

TEST(SmallServices, StartUpPublishesTheImageMagickEntry) {
  EXPECT_EQ(conversion::ImageMagickProc, &conversion::ImageMagickEntry);
}

}  // namespace
