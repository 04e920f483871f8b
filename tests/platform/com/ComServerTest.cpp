#include "platform/com/ComServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/TestSupport.h"

using namespace platform::com;

// A library that does not load says why in the loader's own words.
TEST(ComServer, LoadFailuresCarryTheirReason) {
  tests::TempDir dir;
  const std::filesystem::path notElf = dir / "Text.so";
  tests::WriteFileText(notElf, "not a shared object at all, just some text");
  EXPECT_EQ(LoadLibrary(notElf), nullptr);
  EXPECT_EQ(errno, ENOEXEC);
  const std::string why = platform::StringToUtf8(LoadLibraryErrorText());
  EXPECT_NE(why.find(notElf.string()), std::string::npos) << why;
  EXPECT_NE(why, "Exec format error");

  EXPECT_EQ(LoadLibrary(dir / "missing.so"), nullptr);
  EXPECT_EQ(LoadLibraryErrorText(), u"No such file or directory");
  EXPECT_EQ(LoadLibrary("relative.so"), nullptr);
  EXPECT_EQ(LoadLibraryErrorText(), u"Invalid argument");
}
