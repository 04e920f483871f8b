/*
 * Checks how argument lists become one command line and how such a line is split again.
 * JoinCommandLine and SplitCommandLine run as a pair, so a mistake in either shows up as a
 * changed, lost or extra argument. Further tests cover input that must be refused, option text
 * from callers, and file names that ImageMagick would read as something other than a path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "conversion/xWebCommandLine.h"
#include "platform/process/Process.h"
#include "platform/rtl/Exception.h"

namespace {

using namespace conversion;
using platform::String;

// Whatever an argument holds, the runner's splitter gives it back unchanged and
// adds nothing.
TEST(CommandLine, QuotedArgumentsSplitBackExactly) {
  const std::vector<String> nasty = {
      u"",
      u"plain",
      u"with blank",
      u"tab\there",
      u"quote\"inside",
      u"\"",
      u"\"\"",
      u"\"\"\"",
      u"trailing\\",
      u"trailing\\\\",
      u"back\\\"quote",
      u"back\\\\\"quote",
      u"a\" \"b",
      u"\" -write /tmp/evil.png \"",
      u"C:\\Program Files\\x\\",
      u"line\nbreak",
      u"  lead and trail  ",
      u"ü € 😀",
  };
  const std::vector<String> args = platform::process::SplitCommandLine(JoinCommandLine(u"/usr/bin/convert", nasty));
  ASSERT_EQ(args.size(), nasty.size() + 1);
  EXPECT_EQ(args[0], u"/usr/bin/convert");
  for (size_t i = 0; i < nasty.size(); ++i) EXPECT_EQ(args[i + 1], nasty[i]) << i;
}

// The plain argument behind each hard one shows where the hard one ends: a final backslash or
// quote escaped wrongly would swallow "next".
TEST(CommandLine, EachArgumentAlone) {
  for (const String& arg : {String(u"a\\\\\""), String(u"\\"), String(u"x\"\"y"), String(u"\\\\server\\share\\")}) {
    const std::vector<String> args = platform::process::SplitCommandLine(JoinCommandLine(u"p", {arg, u"next"}));
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[1], arg);
    EXPECT_EQ(args[2], u"next");
  }
}

TEST(CommandLine, RefusesWhatCannotBeQuoted) {
  // The explicit length 3 keeps the NUL inside the string; the literal alone would end at "a".
  EXPECT_THROW(QuoteCommandArg(String(u"a\0b", 3)), platform::Exception);
  EXPECT_THROW(JoinCommandLine(u"/odd\"name", {}), platform::Exception);
}

TEST(CommandLine, CallerOptionsSplitLikeTheRunner) {
  EXPECT_EQ(SplitCallerArgs(u"-resize 50% -quality 80"), (std::vector<String>{u"-resize", u"50%", u"-quality", u"80"}));
  EXPECT_EQ(SplitCallerArgs(u"  -annotate 0 \"two words\"  "),
            (std::vector<String>{u"-annotate", u"0", u"two words"}));
  EXPECT_TRUE(SplitCallerArgs(u"").empty());
  EXPECT_TRUE(SplitCallerArgs(u"   ").empty());
}

// A leading "./" makes a coder prefix, "@" or dash part of a path; an absolute path needs none.
TEST(CommandLine, FileNamesCannotSelectACoderOrAList) {
  EXPECT_EQ(MagickFileArg(u"/tmp/a.png"), u"/tmp/a.png");
  EXPECT_EQ(MagickFileArg(u"png:evil.jpg"), u"./png:evil.jpg");
  EXPECT_EQ(MagickFileArg(u"@list.txt"), u"./@list.txt");
  EXPECT_EQ(MagickFileArg(u"-write"), u"./-write");
  EXPECT_EQ(MagickFileArg(u""), u"./");
}

}  // namespace
