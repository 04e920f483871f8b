/*
 * Exercises the text and raw file helpers against real files in a temporary directory. Loading is
 * fed exact bytes, and the UTF-16 save is checked byte by byte before the same text is loaded
 * back, so matching mistakes in load and save cannot cancel out. The last test pins the exception
 * types of a failed open and a failed create.
 */
#include "vyk/htutils/TextFiles.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"

using platform::String;

TEST(HtLoadTextFile, TellsTheEncodingFromTheFirstBytes) {
  tests::TempDir dir;
  struct Case {
    std::string bytes;
    String text;
  } cases[] = {
      {std::string("\xFE\xFF\x00\x41", 4), u"A"},
      {std::string("\xFF\xFE\x41\x00", 4), u"A"},
      {std::string("\x41\x00\x42\x00", 4), u"AB"},
      {std::string("\x41\x00\x42", 3), u"A"},  // odd last byte dropped
      {"\xEF\xBB\xBF\x41", u"A"},
      {"\xEF\xBB\xBF\xC3\xA9", u"\u00E9"},
      {"caf\xE9 \x80", u"caf\u00E9 \u20AC"},  // ANSI
      {"Z", u"Z"},
      {"", u""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto file = dir / ("f" + std::to_string(n++));
    tests::WriteFileText(file, c.bytes);
    EXPECT_EQ(vyk::HtLoadTextFile(platform::Utf8ToString(file.string())), c.text) << n;
  }
}

TEST(HtSaveTextFileUTF16, WritesTheMarkAndReadsBack) {
  tests::TempDir dir;
  const String file = platform::Utf8ToString((dir / "t.txt").string());
  vyk::HtSaveTextFileUTF16(u"h\u00E9\U0001F600", file);
  // FF FE marks little-endian; U+1F600 follows as the surrogate pair D83D DE00, so 2 + 2 + 2 + 4 =
  // 10 bytes. The length is passed because the text holds zero bytes.
  EXPECT_EQ(tests::ReadFileText(dir / "t.txt"), std::string("\xFF\xFE" "h\0\xE9\0\x3D\xD8\x00\xDE", 10));
  EXPECT_EQ(vyk::HtLoadTextFile(file), u"h\u00E9\U0001F600");
  vyk::HtSaveRawToFile("xyz", file);
  EXPECT_EQ(vyk::HtFileToRaw(file), "xyz");
  vyk::HtSaveBytesToFile({1, 2}, file);
  EXPECT_EQ(vyk::HtFileToRaw(file), std::string("\x01\x02", 2));
}

TEST(HtFileToRaw, MissingFileRaisesTheOpenError) {
  tests::TempDir dir;
  const std::string missing = (dir / "none.txt").string();
  try {
    vyk::HtFileToRaw(platform::Utf8ToString(missing));
    FAIL();
  } catch (const platform::EFOpenError& e) {
    EXPECT_EQ(platform::StringToUtf8(e.Message()), "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_THROW(vyk::HtSaveRawToFile("x", platform::Utf8ToString((dir / "no" / "dir.txt").string())),
               platform::EFCreateError);
}
