// A profile counts as held while another process keeps any lock on its lock
// file, a shared one included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ProfileLock, SharedLockOfAnotherProcessKeepsTheProfile) {
  unsetenv("ZV_NO_CHROMEPROFILELEAK");
  tests::TempDir temp;
  const fs::path profile = temp / "profile";
  fs::create_directories(profile);
  tests::WriteFileText(profile / "lockfile", "");
  const std::string lockFile = (profile / "lockfile").string();

  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    close(ready[0]);
    close(release[1]);
    const int fd = open(lockFile.c_str(), O_RDONLY);
    struct flock lock{};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    char byte;
    (void)!read(release[0], &byte, 1);  // until the parent closes its end
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');

  EXPECT_TRUE(conversion::ProfileStillLocked(platform::Utf8ToString(profile.string())));
  EXPECT_TRUE(fs::exists(profile / "lockfile"));

  close(release[1]);
  close(ready[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // The lock went with the process: the lock file is deleted now.
  EXPECT_FALSE(conversion::ProfileStillLocked(platform::Utf8ToString(profile.string())));
  EXPECT_FALSE(fs::exists(profile / "lockfile"));
}

}  // namespace
