/*
 * Table tests for path delimiters, the program's folder and system error texts, on a system that
 * offers /proc.
 */
#include "base/xFileUtil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

using platform::String;

TEST(PathDelim, AddFollowsTheDelimiterInUse) {
  // The delimiter added is the one the path already uses, or a backslash if it has none. A single
  // letter counts as a drive and gets a colon too.
  struct Case {
    String in, out;
  } cases[] = {
      {u"", u""}, {u"C", u"C:\\"}, {u"a/b", u"a/b/"}, {u"a\\b", u"a\\b\\"},
      {u"ab", u"ab\\"}, {u"a/b/", u"a/b/"}, {u"a\\", u"a\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::AddPathDelim(c.in), c.out);
}

TEST(PathDelim, DelKeepsDriveRootsAndSingleCharacters) {
  // One delimiter is removed at most, and "1:" is no drive because a digit is no drive letter.
  struct Case {
    String in, out;
  } cases[] = {
      {u"C:\\", u"C:\\"}, {u"z:/", u"z:/"}, {u"\\", u"\\"}, {u"C:\\x\\", u"C:\\x"},
      {u"/tmp/", u"/tmp"}, {u"1:\\", u"1:"}, {u"ab", u"ab"}, {u"", u""}, {u"a\\\\", u"a\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::DelPathDelim(c.in), c.out);
}

TEST(ExeDir, IsTheRunningProgramsFolderWithDelimiter) {
  String dir = base::ExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), u'/');
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(platform::StringToUtf8(dir), self.parent_path().string() + "/");
}

TEST(SysErrorText, GivesTheSystemMessage) {
  EXPECT_EQ(base::SysErrorText(ENOENT), u"No such file or directory");
  EXPECT_EQ(base::SysErrorText(99999), u"");
  // Code 0 stands for the current errno.
  errno = EACCES;
  EXPECT_EQ(base::SysErrorText(0), u"Permission denied");
}
