/*
 * Exercises the file helpers of base against a real file system: reading and writing whole files,
 * sizes, tree deletion, read sharing, console logging and opening a document. Each test works in a
 * temporary folder of its own, hands names over through U16, and checks most outcomes by other
 * means (std::filesystem, POSIX calls, the test support's readers), so a helper is not merely
 * compared with itself. Several tests change state of the whole process, such as the current
 * folder, standard output, VerboseLog or PATH, and it must be put back before the next test runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/SrcShareRead.h"
#include "base/xFileUtil.h"
#include "base/xWinExec.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;

namespace {

String U16(const fs::path& p) { return Utf8ToString(p.string()); }

// The braces pick the iterator-range constructor, so each char becomes one byte of the result and
// an empty text gives an empty vector.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(FileBytes, ReadsWholeOrFirstBytes) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "f.bin", "abcdef");
  const String name = U16(dir / "f.bin");
  struct Case {
    int64_t max;
    // A maximum of -1 means no limit and 0 reads nothing; 100 on a six-byte file gives the six
    // bytes, without padding.
    std::string want;
  } cases[] = {{-1, "abcdef"}, {0, ""}, {3, "abc"}, {6, "abcdef"}, {100, "abcdef"}};
  for (const Case& c : cases) EXPECT_EQ(base::ReadFileBytes(name, c.max), Bytes(c.want)) << c.max;
  // An empty name and a missing file both give an empty result instead of an exception, so a
  // caller cannot tell them from an empty file.
  EXPECT_TRUE(base::ReadFileBytes(u"").empty());
  EXPECT_TRUE(base::ReadFileBytes(U16(dir / "missing")).empty());
}

TEST(FileBytes, WriteCreatesTruncatesAndReportsCreateErrors) {
  tests::TempDir dir;
  const String name = U16(dir / "out.bin");
  base::WriteFileBytes(Bytes("long content"), name);
  // Shorter than the first write on purpose: without truncation the file would read "abng
  // content".
  base::WriteFileBytes(Bytes("ab"), name);
  EXPECT_EQ(tests::ReadFileText(dir / "out.bin"), "ab");
  base::WriteFileBytes({}, name);
  EXPECT_TRUE(fs::exists(dir / "out.bin"));
  EXPECT_EQ(fs::file_size(dir / "out.bin"), 0u);
  try {
    // The folder "no" does not exist, and WriteFileBytes does not create it, unlike SaveTextFile
    // below.
    base::WriteFileBytes(Bytes("x"), U16(dir / "no" / "such.bin"));
    FAIL() << "no exception";
  } catch (const base::EFCreateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot create file \"" + U16(dir / "no" / "such.bin") + u"\". No such file or directory");
  }
}

TEST(OpenNoAtime, RaisesTheFileOpenErrorWithTheExpandedName) {
  tests::TempDir dir;
  tests::KeepCurrentDir keep;
  fs::current_path(dir.Path());
  try {
    // The name is relative while the expected message holds the full path, which shows that it is
    // expanded against the current folder.
    base::OpenNoAtime(u"sub/missing.txt");
    FAIL() << "no exception";
  } catch (const base::EFOpenError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + U16(dir / "sub" / "missing.txt") + u"\". No such file or directory");
  }
}

TEST(OpenNoAtime, ReadingLeavesTheAccessTimeAlone) {
  tests::TempDir dir;
  const fs::path file = dir / "a.txt";
  tests::WriteFileText(file, "content");
  auto setOldAtime = [&] {
    // Under Linux's relatime rule a read updates the access time when it is not later than the
    // last change, so second 1000 makes a plain read visible. UTIME_OMIT leaves the modification
    // time as it is.
    timespec times[2] = {{1000, 0}, {0, UTIME_OMIT}};  // access time far before the change time
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  auto atime = [&] {
    struct stat st;
    stat(file.c_str(), &st);
    return st.st_atim.tv_sec;
  };
  // Where even plain reads keep the access time, there is nothing to show.
  setOldAtime();
  {
    int fd = open(file.c_str(), O_RDONLY);
    char c;
    ASSERT_EQ(read(fd, &c, 1), 1);
    close(fd);
  }
  if (atime() == 1000) GTEST_SKIP() << "the file system does not update access times";
  // The control read above has moved the access time on, so it is set back before the helper is
  // tried.
  setOldAtime();
  std::unique_ptr<base::TNoAtimeFileStream> stream = base::OpenNoAtime(U16(file));
  EXPECT_EQ(stream->Size(), 7);
  char buffer[16];
  EXPECT_EQ(stream->Read(buffer, sizeof buffer), 7);
  stream.reset();
  // ReadFileBytes falls under the same check: the access time is looked at only after both ways of
  // reading.
  EXPECT_EQ(base::ReadFileBytes(U16(file)), Bytes("content"));
  EXPECT_EQ(atime(), 1000);
}

TEST(SaveTextFile, WritesUtf8WithMarkOrWindows1252AndCreatesFolders) {
  tests::TempDir dir;
  const String text = u"\u20AC \u00E9 \u2713 \u0178\r\n";
  base::SaveTextFile(text, U16(dir / "a" / "b" / "u.txt"), true);
  EXPECT_EQ(tests::ReadFileText(dir / "a" / "b" / "u.txt"), "\xEF\xBB\xBF" + StringToUtf8(text));
  base::SaveTextFile(text, U16(dir / "c" / "w.txt"), false);
  // Windows-1252 has the euro sign at 0x80, é at 0xE9 and Ÿ at 0x9F; the check mark has no place
  // there and becomes "?". The line end passes unchanged.
  EXPECT_EQ(tests::ReadFileText(dir / "c" / "w.txt"), std::string("\x80 \xE9 ? \x9F\r\n"));
  // An existing folder in the way: the error names the file.
  fs::create_directory(dir / "taken");
  try {
    base::SaveTextFile(u"x", U16(dir / "taken"), false);
    FAIL() << "no exception";
  } catch (const platform::EInOutError& e) {
    const String tail = u" [" + U16(dir / "taken") + u"]";
    // Guards the subtraction in the next line, which would wrap around for a message shorter than
    // the tail.
    ASSERT_GE(e.Message().size(), tail.size());
    EXPECT_EQ(e.Message().substr(e.Message().size() - tail.size()), tail);
  }
}

TEST(FileSizeByName, FindsFilesFoldersAndPatterns) {
  tests::TempDir dir;
  tests::WriteFileText(dir / "five.bin", "12345");
  fs::create_directory(dir / "sub");
  EXPECT_EQ(base::FileSizeByName(U16(dir / "five.bin")), 5);
  // The star stands for "ive" and the question mark for "i".
  EXPECT_EQ(base::FileSizeByName(U16(dir / "f*.b?n")), 5);
  // A folder counts as found with size 0, which keeps it apart from the -1 of a name that matches
  // nothing.
  EXPECT_EQ(base::FileSizeByName(U16(dir / "sub")), 0);
  EXPECT_EQ(base::FileSizeByName(U16(dir / "none")), -1);
  EXPECT_EQ(base::FileSizeByName(U16(dir / "*.txt")), -1);
}

TEST(DeleteDirTree, DeletesFilesReadOnlyOnesAndSubfolders) {
  tests::TempDir dir;
  const fs::path root = dir / "tree";
  fs::create_directories(root / "sub" / "deeper");
  tests::WriteFileText(root / "ro.txt", "x");
  fs::permissions(root / "ro.txt", fs::perms::owner_read);
  tests::WriteFileText(root / "sub" / "deeper" / "f", "x");

  // Without Recurse the subfolder stays, and so the folder cannot go.
  EXPECT_FALSE(base::DeleteDirTree(U16(root), true, false));
  // A false result does not mean nothing was done: files directly in the folder are already gone.
  EXPECT_FALSE(fs::exists(root / "ro.txt"));
  EXPECT_TRUE(fs::exists(root / "sub" / "deeper" / "f"));

  EXPECT_TRUE(base::DeleteDirTree(U16(root), true, true));
  EXPECT_FALSE(fs::exists(root));

  EXPECT_FALSE(base::DeleteDirTree(U16(root), true, true)) << "missing folder";
  EXPECT_FALSE(base::DeleteDirTree(u"  ", true, true));
}

TEST(DeleteDirTree, KeepsTheFolderWhenRemoveSelfIsOffAndNeverFollowsLinks) {
  tests::TempDir dir;
  const fs::path root = dir / "tree";
  const fs::path outside = dir / "outside";
  fs::create_directories(root / "sub");
  fs::create_directories(outside);
  tests::WriteFileText(outside / "precious", "keep");
  tests::WriteFileText(root / "sub" / "f", "x");
  fs::create_directory_symlink(outside, root / "link");

  // With RemoveSelf off, the folders and the link left behind do not count as failure.
  EXPECT_TRUE(base::DeleteDirTree(U16(root), false, true));
  EXPECT_TRUE(fs::exists(root / "sub")) << "RemoveSelf applies to subfolders too";
  EXPECT_FALSE(fs::exists(root / "sub" / "f"));
  EXPECT_TRUE(fs::is_symlink(root / "link"));
  EXPECT_EQ(tests::ReadFileText(outside / "precious"), "keep");

  // With RemoveSelf the link stays in the way: failure, and still nothing outside touched.
  EXPECT_FALSE(base::DeleteDirTree(U16(root), true, true));
  EXPECT_EQ(tests::ReadFileText(outside / "precious"), "keep");
}

TEST(DeleteDirTree, NeverRemovesABareDriveAndStepsOutOfTheCurrentFolder) {
  tests::TempDir dir;
  tests::KeepCurrentDir keep;
  fs::current_path(dir.Path());
  fs::create_directory("C:");
  tests::WriteFileText(dir / "C:" / "f", "x");
  // Here "C:" is an ordinary folder name relative to the current folder. Its contents go, but the
  // folder stays although RemoveSelf is on, and the call still succeeds.
  EXPECT_TRUE(base::DeleteDirTree(u"C:", true, true));
  EXPECT_TRUE(fs::exists(dir / "C:"));
  EXPECT_FALSE(fs::exists(dir / "C:" / "f"));

  fs::create_directories(dir / "tree" / "inner");
  fs::current_path(dir / "tree" / "inner");
  EXPECT_TRUE(base::DeleteDirTree(U16(dir / "tree"), true, true));
  EXPECT_FALSE(fs::exists(dir / "tree"));
  // The call started two levels inside the tree and ends in the parent of the deleted root.
  EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST(LeaveDirIfCurrent, MovesToTheParentOnlyFromInside) {
  tests::TempDir dir;
  tests::KeepCurrentDir keep;
  fs::create_directories(dir / "a" / "b");
  fs::create_directories(dir / "ab");
  fs::current_path(dir / "ab");
  EXPECT_FALSE(base::LeaveDirIfCurrent(U16(dir / "a"))) << "a prefix of the name is not inside";
  EXPECT_EQ(fs::current_path(), dir / "ab");
  fs::current_path(dir / "a" / "b");
  EXPECT_TRUE(base::LeaveDirIfCurrent(U16(dir / "a") + u"/"));
  EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST(CanShareRead, TrueOnlyWhileSomeoneWrites) {
  tests::TempDir dir;
  const fs::path file = dir / "source.pdf";
  tests::WriteFileText(file, "data");
  EXPECT_FALSE(base::CanShareRead(u""));
  EXPECT_FALSE(base::CanShareRead(U16(dir / "missing")));
  EXPECT_FALSE(base::CanShareRead(U16(file))) << "nobody has it open";
  {
    int reader = open(file.c_str(), O_RDONLY);
    EXPECT_FALSE(base::CanShareRead(U16(file))) << "readers do not count";
    close(reader);
  }
  // Another process holds it open for writing.
  const fs::path pidFile = dir / "pid";
  // The shell opens the file for appending before it writes its process id, so a readable id means
  // the file is already open. The final exec keeps both the id and descriptor 3, so sleep holds
  // the file and the kill reaches it.
  base::xWinExec(u"sh", Utf8ToString("-c \"exec 3>>" + file.string() + "; echo $$ > " + pidFile.string() +
                                     "; exec sleep 10\""),
                 u"", 0, false, 0);
  pid_t writer = 0;
  tests::WaitUntil([&] { return (writer = static_cast<pid_t>(std::atoi(tests::ReadFileText(pidFile).c_str()))) > 0; });
  EXPECT_TRUE(base::CanShareRead(U16(file)));
  kill(writer, SIGKILL);
}

TEST(ConsoleLog, WritesOnlyWhenForcedOrVerbose) {
  tests::TempDir dir;
  const fs::path out = dir / "stdout.txt";
  // Text still buffered would otherwise be flushed into the capture file after the switch.
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  base::ConsoleLog(u"quiet", false);
  base::ConsoleLog(u"forced \u00E9", true);
  base::VerboseLog = true;
  base::ConsoleLog(u"verbose", false);
  base::xWinExec(u" true ", u"", u"", 0, true, 0);
  base::VerboseLog = false;
  base::xWinExec(u"true", u"", u"", 0, true, 0);
  // Standard output is restored before the check, so that a failure message reaches the real
  // output and not the file.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_EQ(tests::ReadFileText(out), "forced \xC3\xA9\nverbose\nxWinExec: true\n");
}

TEST(ConsoleLog, AFailedWriteSilencesTheLog) {
  tests::TempDir dir;
  const std::string out = (dir / "after.txt").string();
  // The statement runs in a child process, so the broken output and the silenced log do not reach
  // other tests. Exit code 10 means no pipe could be made, 11 that the second, forced message was
  // written after all.
  EXPECT_EXIT(
      {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) _exit(10);
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);  // a pipe nobody reads: EPIPE, and no SIGPIPE death
        base::ConsoleLog(u"lost", true);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        base::ConsoleLog(u"not attempted", true);
        struct stat st;
        fstat(fd, &st);
        _exit(st.st_size == 0 ? 0 : 11);
      },
      ::testing::ExitedWithCode(0), "");
}

// The opener is looked for as the runner looks for programs: in PATH's folders, and
// never in the current folder, which an empty PATH entry would otherwise mean.
TEST(ShellOpen, FindsTheOpenerOnlyInPathFolders) {
  tests::KeepCurrentDir keep;
  tests::TempDir dir;
  const fs::path marker = dir / "opened";
  tests::WriteFileText(dir / "xdg-open", "#!/bin/sh\necho \"$@\" > '" + marker.string() + "'\n");
  ASSERT_EQ(chmod((dir / "xdg-open").c_str(), 0755), 0);
  const char* oldPath = getenv("PATH");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = oldPath != nullptr ? oldPath : "";
  fs::current_path(dir.Path());
  // The leading colon makes an empty entry, which a shell would take as the current folder, where
  // the script lies.
  setenv("PATH", ":/nonexistent", 1);
  const int fromCurrentFolder = base::ShellOpen(u"doc.pdf");
  setenv("PATH", dir.Path().c_str(), 1);
  const int fromPath = base::ShellOpen(u"doc.pdf");
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(fromCurrentFolder, 2);
  ASSERT_GT(fromPath, 32);
  // The opener runs on its own after ShellOpen returns; waiting for the newline that echo writes
  // last avoids comparing a half-written marker.
  tests::WaitUntil([&] { return tests::ReadFileText(marker).ends_with("\n"); });
  EXPECT_EQ(tests::ReadFileText(marker), "doc.pdf\n");
}
