// Pictures are written under a part name and renamed when whole; part files of
// ended processes are swept, and a run killed half-way leaves no target behind.
#include "platform/imaging/PartFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/ImagePack.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::imaging;

// The id of a process that has ended and been reaped.
pid_t EndedPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::string Part(const fs::path& target, pid_t pid) { return target.string() + ".~" + std::to_string(pid) + ".part"; }

TBitmap24 Grey(int w, int h) {
  TBitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) bmp.ScanLine(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
  return bmp;
}

TEST(PartFiles, SaveRenamesAWholeFileAndAFailedSaveKeepsTheTarget) {
  tests::TempDir dir;
  TBitmap24 bmp = Grey(8, 8);
  for (TImageFormat format : {TImageFormat::Png, TImageFormat::Jpeg, TImageFormat::Gif, TImageFormat::Tiff,
                              TImageFormat::Bmp}) {
    const fs::path target = dir / ("page." + std::to_string(static_cast<int>(format)));
    TImageIO io(&bmp);
    io.SaveToFile(target.string(), format);
    EXPECT_FALSE(io.Aborted);
    EXPECT_GT(fs::file_size(target), 0u);
    EXPECT_FALSE(fs::exists(Part(target, getpid())));
  }
  const fs::path kept = dir / "kept.png";
  tests::WriteFileText(kept, "old");
  TImageIO io(&bmp);
  io.SaveToFile(kept.string(), TImageFormat::Unknown);
  EXPECT_TRUE(io.Aborted);
  EXPECT_EQ(tests::ReadFileText(kept), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 6);
}

TEST(PartFiles, SweepTakesOnlyPartFilesOfEndedProcesses) {
  tests::TempDir dir;
  const pid_t ended = EndedPid();
  ASSERT_GT(ended, 0);
  const std::string gone = std::to_string(ended);
  struct Entry {
    std::string name;
    const char* content;  // null: a folder
    bool swept;
  } entries[] = {
      {"a.png.~" + gone + ".part", "cut", true},
      {"b.tif.~" + gone + ".part", "", true},
      {"a.png.~" + std::to_string(getpid()) + ".part", "mine", false},  // this process runs
      {"a.png", "source", false},
      {".~" + gone + ".part", "x", false},                               // no name before the mark
      {"a.png.~" + gone + "x.part", "x", false},
      {"a.png.~" + gone + ".part2", "x", false},
      {"a.png.~0.part", "x", false},
      {"c.png.~" + gone + ".part", nullptr, false},                      // a folder
  };
  for (const Entry& e : entries) {
    if (e.content == nullptr)
      fs::create_directory(dir / e.name);
    else
      tests::WriteFileText(dir / e.name, e.content);
  }
  fs::create_symlink(dir / "a.png", dir / ("d.png.~" + gone + ".part"));
  EXPECT_EQ(detail::SweepPartFiles(dir.Path().string()), 2);
  for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.swept) << e.name;
  EXPECT_TRUE(fs::is_symlink(dir / ("d.png.~" + gone + ".part")));
}

TEST(PartFiles, AFolderIsSweptOncePerProcess) {
  tests::TempDir dir;
  const pid_t ended = EndedPid();
  const fs::path target = dir / "t.png";
  tests::WriteFileText(Part(target, ended), "cut");
  EXPECT_EQ(SweepPartFilesOnce(target.string()), 1);
  tests::WriteFileText(Part(target, ended), "cut");
  EXPECT_EQ(SweepPartFilesOnce((dir / "other.png").string()), 0);
  EXPECT_TRUE(fs::exists(Part(target, ended)));
}

// A run killed while it writes leaves no cut picture under a target's name, only
// its part file; the next run's first save into the folder sweeps that: the source
// and the whole pages stay.
TEST(PartFiles, AKilledRunLeavesNoCutTargetAndTheNextRunSweepsItsPart) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "source.pdf", "%PDF-1.4");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Page after page until killed.
    TBitmap24 bmp = Grey(1500, 1500);
    TImageIO io(&bmp);
    for (int page = 0;; ++page) io.SaveToFile((dir / ("page" + std::to_string(page) + ".png")).string(), TImageFormat::Png);
  }
  // Killed as soon as its first part file appears, most likely half-way through it.
  while (!fs::exists(Part(dir / "page0.png", child))) usleep(500);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".png")) pages.push_back(name);
  }
  for (const std::string& page : pages) {
    TImageIO whole;
    whole.LoadFromFile((dir / page).string());
    EXPECT_FALSE(whole.Aborted) << page;
    EXPECT_EQ(whole.Bitmap().Width(), 1500) << page;
  }

  TBitmap24 bmp = Grey(4, 4);
  TImageIO io(&bmp);
  io.SaveToFile((dir / "next.png").string(), TImageFormat::Png);
  ASSERT_FALSE(io.Aborted);
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "source.pdf" || name == "next.png" || std::find(pages.begin(), pages.end(), name) != pages.end())
        << name;
  }
}

}  // namespace
