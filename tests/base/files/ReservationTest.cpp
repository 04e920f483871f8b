// TempBaseName reservations: given back by their users, swept when their process
// is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/xFileUtil.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;

namespace {

bool Exists(const String& name) {
  struct stat st;
  return lstat(StringToUtf8(name).c_str(), &st) == 0;
}

// The id of a process that ran and was reaped.
pid_t EndedPid() {
  platform::process::SpawnRequest request;
  request.Argv = {"true"};
  int error = 0;
  std::unique_ptr<platform::process::ChildProcess> child = platform::process::Spawn(request, error);
  if (child == nullptr) return 0;
  child->Wait(-1);
  return child->Pid();
}

}  // namespace

TEST(TempReservations, GivenBackWhenTheUserIsDone) {
  const String name = base::TempBaseName();
  ASSERT_TRUE(Exists(name));
  base::ReleaseTempBaseName(name);
  EXPECT_FALSE(Exists(name));

  String scoped;
  {
    base::ScopedTempBaseName reserved;
    scoped = reserved.Name();
    EXPECT_TRUE(Exists(scoped));
  }
  EXPECT_FALSE(Exists(scoped));
}

TEST(TempReservations, SweepDeletesOnlyReservationsOfEndedProcesses) {
  tests::TempDir dir;
  const pid_t ended = EndedPid();
  ASSERT_GT(ended, 0);
  const std::string gone = std::to_string(ended), mine = std::to_string(getpid());
  struct Entry {
    std::string name;
    const char* content;  // null: a folder
    bool swept;
  } entries[] = {
      {"123_" + gone + "_456", "", true},
      {"2147483646_" + gone + "_18446744073709551615", "", true},
      {"124_" + mine + "_456", "", false},           // this process still runs
      {"125_" + gone + "_456", "data", false},       // not empty: no reservation
      {"126_" + gone + "_456_p1.bmp", "", false},    // made from a reservation that is not there
      {"123_" + gone + "_456_p1.bmp", "bitmap", true},  // a killed run's page bitmap
      {"123_" + gone + "_456.tmp", "", true},
      {"123_" + gone + "_4567", "x", false},         // another name, not made from it
      {"123_" + gone + "_456_dir", nullptr, false},  // a folder
      {"124_" + mine + "_456_p1.bmp", "bitmap", false},  // its run goes on
      {"127_" + gone, "", false},                    // two fields
      {"128_0_456", "", false},                      // no process id
      {"12a_" + gone + "_456", "", false},
      {"129_" + gone + "_456", nullptr, false},      // a folder
  };
  for (const Entry& e : entries) {
    if (e.content == nullptr)
      fs::create_directory(dir / e.name);
    else
      tests::WriteFileText(dir / e.name, e.content);
  }
  EXPECT_EQ(base::detail::SweepStaleReservations(Utf8ToString(dir.Path().string())), 4u);
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.swept) << e.name;
}

TEST(TempReservations, StartUpSweepsTheTemporaryFolder) {
  const pid_t ended = EndedPid();
  ASSERT_GT(ended, 0);
  const String stale = base::TempDir() + Utf8ToString("77_" + std::to_string(ended) + "_88");
  tests::WriteFileText(StringToUtf8(stale), "");
  const String held = base::TempBaseName();
  base::InitializeFileUtil();
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(held));
  base::ReleaseTempBaseName(held);
}
