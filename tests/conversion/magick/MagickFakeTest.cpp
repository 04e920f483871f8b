// The converter's decisions, seen through stand-in ImageMagick programs that record
// the arguments they get and write what the test asks for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/xWinExec.h"
#include "conversion/TempStageSweep.h"
#include "conversion/xWeb.h"
#include "platform/rtl/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::String;
using Args = std::vector<std::string>;

// Everything the script reads or writes for the test lies beside it, found through $0. It sets its
// own PATH because some tests replace PATH for the whole process. Each call is logged as CALL, one
// argument per line, then ENV= and, if that folder exists, STAGE=yes. The last argument is the
// output, with any "JPEG:" removed. Encoder probes are answered before the mode is read, so a mode
// affects real conversions only. "exec sleep" replaces the shell, so killing the started process
// leaves no sleeping child behind.
constexpr const char kFakeConvert[] = R"(#!/bin/sh
PATH=/usr/bin:/bin
dir=$(dirname "$0")
{ echo CALL; for a in "$@"; do printf '%s\n' "$a"; done
  echo "ENV=$MAGICK_TMPDIR"; if [ -n "$MAGICK_TMPDIR" ] && [ -d "$MAGICK_TMPDIR" ]; then echo STAGE=yes; fi; } >> "$dir/calls.log"
for last in "$@"; do :; done
out=${last#JPEG:}
case "$out" in
  */probe.nope) exit 1;;
  */probe.*|*/control.png) printf probe > "$out"; exit 0;;
esac
mode=$(cat "$dir/mode" 2>/dev/null)
case "$mode" in
  sleep) head -c 10240 /dev/zero > "$out"; : > "$dir/wrote"; exec sleep 30;;
  sleepsmall) head -c 10 /dev/zero > "$out"; exec sleep 30;;
  pcd) case "$1" in *"[3]") head -c 300 /dev/zero > "$out";; *) head -c 10 /dev/zero > "$out";; esac;;
  frames) base=${out%.*}; ext=${out##*.}; head -c 400 /dev/zero > "$base-1.$ext"; head -c 500 /dev/zero > "$base-0.$ext"; exit 1;;
  *) head -c 1000 /dev/zero > "$out";;
esac
)";

// Prints the orientation file a test has written; without one it prints nothing and still
// succeeds.
constexpr const char kFakeIdentify[] = R"(#!/bin/sh
PATH=/usr/bin:/bin
dir=$(dirname "$0")
{ echo CALL; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$dir/identify.log"
cat "$dir/orientation" 2>/dev/null
exit 0
)";

// Guards gLog. RecordLog takes it during a conversion, so a test must not hold it while calling
// the converter: std::mutex is not recursive.
std::mutex gLogLock;
std::vector<std::pair<std::string, std::string>> gLog;

void RecordLog(std::u16string_view kind, std::u16string_view text) {
  std::lock_guard guard(gLogLock);
  gLog.emplace_back(platform::StringToUtf8(kind), platform::StringToUtf8(text));
}

String U(const fs::path& p) { return platform::Utf8ToString(p.string()); }

// A missing log gives an empty list, which is how tests see that a program was never started.
std::vector<Args> ReadCalls(const fs::path& log) {
  std::vector<Args> calls;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "CALL")
      calls.emplace_back();
    else if (!calls.empty())
      calls.back().push_back(line);
  }
  return calls;
}

void WriteScript(const fs::path& file, const char* text) {
  tests::WriteFileText(file, text);
  // Without the execute bits the converter could not start the script.
  chmod(file.c_str(), 0755);
}

// Gives each test its own folder with both fake programs, an ini file naming the fake convert, and
// a root for staging folders. Tests choose the fake's behaviour through files in Bin, run the
// converter, and then read the logs the fakes left there.
class MagickFake : public ::testing::Test {
 protected:
  void SetUp() override {
    Bin = Temp.Path() / "bin";
    fs::create_directories(Bin);
    WriteScript(Bin / "convert", kFakeConvert);
    WriteScript(Bin / "identify", kFakeIdentify);
    Ini = Temp.Path() / "tessivo.ini";
    tests::WriteFileText(Ini, "[Magick]\nApp=" + (Bin / "convert").string() + "\n");
    conversion::detail::SetProgramIniOverride(U(Ini));
    fs::create_directories(Temp.Path() / "stage");
    // Only "stage" is created here; "zv_magick" below it is left to the converter.
    conversion::detail::SetMagickTempRootOverride(U(Temp.Path() / "stage" / "zv_magick") + u"/");
    // Encoder answers are remembered between runs, so one from an earlier test would suppress the
    // probes this test expects to see.
    conversion::detail::ClearEncoderCache();
    conversion::detail::SetWebLogHook(RecordLog);
    std::lock_guard guard(gLogLock);
    gLog.clear();
  }
  // These settings live outside the fixture and would otherwise reach later tests, pointing them
  // at a deleted folder. The run limit is reset here for the tests that change it.
  void TearDown() override {
    conversion::detail::SetWebLogHook(nullptr);
    conversion::detail::SetProgramIniOverride(u"");
    conversion::detail::SetMagickTempRootOverride(u"");
    conversion::detail::SetMagickRunLimitOverride(0);
    conversion::detail::ClearEncoderCache();
  }

  // The script reads this file on each conversion. Without it the fake writes 1000 bytes and
  // succeeds.
  void Mode(const std::string& mode) { tests::WriteFileText(Bin / "mode", mode); }
  // The content is filler, since the fakes never open the source; only its name and size steer the
  // converter.
  fs::path Source(const std::string& name, size_t size = 100) {
    const fs::path p = Temp.Path() / name;
    tests::WriteFileText(p, std::string(size, 's'));
    return p;
  }
  // The calls that converted (not the encoder probes).
  std::vector<Args> Conversions() {
    std::vector<Args> result;
    for (Args& call : ReadCalls(Bin / "calls.log")) {
      // Probes draw a white canvas, "-size", a size, "xc:white", and then name their output at
      // index 3.
      if (call.size() > 2 && call[0] == "-size" && call[2] == "xc:white") continue;
      result.push_back(std::move(call));
    }
    return result;
  }
  // The staging folder the call ran in (from its MAGICK_TMPDIR).
  static std::string StageOf(const Args& call) {
    // Gives an empty string both when the variable was unset and when no ENV= line exists.
    for (const std::string& a : call)
      if (a.starts_with("ENV=")) return a.substr(4);
    return {};
  }
  static Args ArgsOnly(const Args& call) {
    Args result;
    for (const std::string& a : call)
      if (!a.starts_with("ENV=") && a != "STAGE=yes") result.push_back(a);
    return result;
  }
  bool Logged(const std::string& kind, const std::string& text) {
    std::lock_guard guard(gLogLock);
    for (const auto& [k, t] : gLog)
      if (k == kind && t == text) return true;
    return false;
  }

  tests::TempDir Temp;
  fs::path Bin;
  fs::path Ini;
};

// The options in "middle" belong between source and target, those in "pre" before the source.
struct ArgCase {
  const char* src;
  size_t srcSize;
  const char* dst;
  const char16_t* middle;
  const char16_t* pre;
  Args expected;  // "{in}" and "{out}" stand for the names the tool gets
};

TEST_F(MagickFake, ArgumentListsFollowSourceAndTargetTypes) {
  // The rows pin decisions made from the extensions: LZW for TIFF targets, "[0]" for sources that
  // may hold several pictures, "JPEG:" for jfif. The two emf rows sit on either side of 1048576
  // bytes; only the larger one gets a density. A "pre" density is passed on for heif but not for
  // webp. The quotes in the last name must not turn into a "-write" option.
  const std::vector<ArgCase> cases = {
      {"a.png", 100, "a.jpg", u"-resize 50%", u"", {"{in}", "-resize", "50%", "{out}"}},
      {"b.png", 100, "b.tif", u"", u"", {"{in}", "-compress", "LZW", "{out}"}},
      {"c.webp", 100, "c.tiff", u"-strip", u"-density 99", {"{in}[0]", "-strip", "-compress", "LZW", "{out}"}},
      {"d.heic", 100, "d.png", u"", u"", {"{in}[0]", "{out}"}},
      {"e.heif", 100, "e.png", u"", u"-density 150", {"-density", "150", "{in}[0]", "{out}"}},
      {"f.emf", 1048577, "f.png", u"", u"", {"-density", "300", "{in}", "{out}"}},
      {"g.emf", 1048576, "g.png", u"", u"", {"{in}", "{out}"}},
      {"h.png", 100, "h.jfif", u"", u"", {"{in}", "JPEG:{out}"}},
      {"i.png", 100, "i.png", u"-annotate 0 \"two words\"", u"", {"{in}", "-annotate", "0", "two words", "{out}"}},
      {"j\" -write \"evil.png", 100, "j.png", u"", u"", {"{in}", "{out}"}},
  };
  for (const ArgCase& c : cases) {
    // Starting with no log lets the single-call check below count this row alone.
    fs::remove(Bin / "calls.log");
    const fs::path src = Source(c.src, c.srcSize);
    const fs::path dst = Temp.Path() / c.dst;
    EXPECT_TRUE(conversion::ImageMagickConvert(U(src), U(dst), false, c.middle, 255, u"", u"", false, c.pre)) << c.src;
    const std::vector<Args> calls = Conversions();
    ASSERT_EQ(calls.size(), 1u) << c.src;
    const std::string stage = StageOf(calls[0]);
    Args expected;
    for (std::string a : c.expected) {
      // Only the placeholder is replaced, so "{in}[0]" becomes the staged source with "[0]" kept.
      // The tool sees fixed names, but the extensions of the real files survive.
      if (auto at = a.find("{in}"); at != std::string::npos) a.replace(at, 4, stage + "/source" + src.extension().string());
      if (auto at = a.find("{out}"); at != std::string::npos) a.replace(at, 5, stage + "/result" + dst.extension().string());
      expected.push_back(a);
    }
    EXPECT_EQ(ArgsOnly(calls[0]), expected) << c.src;
    EXPECT_EQ(fs::file_size(dst), 1000u) << c.dst;
  }
  EXPECT_FALSE(fs::exists(Temp.Path() / "evil.png"));
}

TEST_F(MagickFake, JfifTargetIsProbedAsJpg) {
  const fs::path src = Source("a.png");
  ASSERT_TRUE(conversion::ImageMagickEntry(U(src), U(Temp.Path() / "a.jfif"), false));
  bool probedJpg = false;
  for (const Args& call : ReadCalls(Bin / "calls.log"))
    if (call.size() > 3 && call[3].ends_with("/probe.jpg")) probedJpg = true;
  EXPECT_TRUE(probedJpg);
}

TEST_F(MagickFake, EachRunHasItsStagingFolderWhichIsGoneAfterwards) {
  const fs::path src = Source("a.png");
  ASSERT_TRUE(conversion::ImageMagickEntry(U(src), U(Temp.Path() / "a.gif"), false));
  const std::vector<Args> calls = ReadCalls(Bin / "calls.log");
  ASSERT_FALSE(calls.empty());
  // Looks at the unfiltered log, so probes are held to the same rule as conversions. The fake
  // writes ENV= and STAGE=yes last: the folder existed during the call, and the check after the
  // run shows it gone.
  for (const Args& call : calls) {
    ASSERT_GE(call.size(), 2u);
    const std::string env = call[call.size() - 2];
    EXPECT_TRUE(env.starts_with("ENV=" + (Temp.Path() / "stage" / "zv_magick").string() + "/")) << env;
    EXPECT_EQ(call.back(), "STAGE=yes");
    EXPECT_FALSE(fs::exists(env.substr(4)));
  }
  EXPECT_EQ(conversion::MagickTmpDirEnvEntry(), u"");
}

// The tool never sees the caller's names; without staging the fixed names live in
// a private folder that goes with the run.
TEST_F(MagickFake, ToolSeesOnlyNamesOfItsRun) {
  for (bool staging : {true, false}) {
    if (!staging) setenv("ZV_NO_MAGICKTEMPDIR", "1", 1);
    fs::remove(Bin / "calls.log");
    // The names are full of characters ImageMagick gives a meaning to: a leading dash, "[0]",
    // "%d", wildcards and a colon.
    const fs::path src = Source("-x[0] %d*?.png"), dst = Temp.Path() / "{a,b} %d:.jpg";
    EXPECT_TRUE(conversion::ImageMagickEntry(U(src), U(dst), false));
    unsetenv("ZV_NO_MAGICKTEMPDIR");
    const std::vector<Args> calls = Conversions();
    ASSERT_EQ(calls.size(), 1u);
    const Args args = ArgsOnly(calls[0]);
    ASSERT_EQ(args.size(), 2u);
    const std::string folder = fs::path(args[0]).parent_path().string();
    EXPECT_EQ(args, (Args{folder + "/source.png", folder + "/result.jpg"})) << staging;
    // With staging, the files lie in the folder named by MAGICK_TMPDIR; without it they lie in
    // some other one, which must vanish just the same.
    EXPECT_EQ(StageOf(calls[0]) == folder, staging);
    EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_EQ(fs::file_size(dst), 1000u);
    // Removed so that the second pass has to produce the target itself.
    fs::remove(dst);
  }
}

// "TopLeft" and "Undefined" need no turn, so "-auto-orient" is left out. An empty answer counts as
// unknown and keeps the option. Case, outer blanks and a noise line before the value do not
// matter. When the caller ordered a rotation, identify is not run at all, since a second turn
// would be added to the ordered one.
TEST_F(MagickFake, CameraRawOrientationDecidesAutoOrient) {
  struct Case {
    const char* orientation;  // what identify prints
    bool ordered;
    bool autoOrient;
    const char* logTail;
  } cases[] = {
      {"TopLeft\n", false, false, " has no turn to apply (TopLeft) - "},
      {"  undefined \n", false, false, " has no turn to apply (Undefined) - "},
      {"noise\nRightTop\n", false, true, ", orientation RightTop) - "},
      {"", false, true, ", orientation unknown) - "},
      {"RightTop\n", true, false, " - rotation was ordered by the caller, no -auto-orient - "},
  };
  for (const Case& c : cases) {
    fs::remove(Bin / "calls.log");
    fs::remove(Bin / "identify.log");
    tests::WriteFileText(Bin / "orientation", c.orientation);
    const fs::path src = Source("photo.nef");
    const fs::path dst = Temp.Path() / "photo.jpg";
    {
      std::lock_guard guard(gLogLock);
      gLog.clear();
    }
    ASSERT_TRUE(conversion::ImageMagickConvert(U(src), U(dst), false, u"", 255, u"", u"", c.ordered, u""));
    const std::vector<Args> calls = Conversions();
    ASSERT_EQ(calls.size(), 1u);
    const Args args = ArgsOnly(calls[0]);
    EXPECT_EQ(std::find(args.begin(), args.end(), "-auto-orient") != args.end(), c.autoOrient) << c.orientation;
    const std::vector<Args> probes = ReadCalls(Bin / "identify.log");
    if (c.ordered) {
      EXPECT_TRUE(probes.empty());
    } else {
      ASSERT_EQ(probes.size(), 1u);
      // The format holds a backslash and an "n" as two characters, which identify itself turns
      // into a line end; the log therefore keeps it on one line.
      EXPECT_EQ(probes[0], (Args{"-ping", "-format", "%[orientation]\\n", StageOf(calls[0]) + "/source.nef[0]"}));
    }
    bool found = false;
    std::lock_guard guard(gLogLock);
    // Only the tail and the source path are compared, so the wording in front may change freely.
    for (const auto& [kind, text] : gLog)
      if (kind == "log" && text.find(c.logTail) != std::string::npos && text.ends_with(src.string())) found = true;
    EXPECT_TRUE(found) << c.orientation;
  }
}

// The failed probe is followed by a control run writing png. That one succeeds, so the program
// itself works and the failure is put down to the missing encoder. A second conversion that probed
// again would make four calls instead of two.
TEST_F(MagickFake, MissingEncoderSkipsAndIsRemembered) {
  const fs::path src = Source("a.png");
  const fs::path dst = Temp.Path() / "a.nope";
  EXPECT_FALSE(conversion::ImageMagickEntry(U(src), U(dst), false));
  EXPECT_FALSE(conversion::ImageMagickEntry(U(src), U(dst), false));
  const std::vector<Args> calls = ReadCalls(Bin / "calls.log");
  ASSERT_EQ(calls.size(), 2u);  // probe and control, once: the answer is cached
  EXPECT_TRUE(calls[0][3].ends_with("/probe.nope"));
  EXPECT_TRUE(calls[1][3].ends_with("/control.png"));
  EXPECT_TRUE(Logged("log", "Try_ImageMagik: " + (Bin / "convert").string() + " has no encoder for nope - skipped"));
  EXPECT_TRUE(Logged("note", "Skip Image Magick: no encoder for NOPE - " + src.string()));
  EXPECT_FALSE(fs::exists(dst));
}

TEST_F(MagickFake, RunKilledAtTheTimeLimitLeavesNoTarget) {
  Mode("sleep");
  const fs::path src = Source("a.png");
  const fs::path dst = Temp.Path() / "a.jpg";
  // The fake marks when its whole partial file is written and then sleeps for good. On
  // a loaded machine the limit can end it before that: run again under a longer limit
  // until the kill came after the write.
  for (int32_t limit = 300; !fs::exists(Bin / "wrote"); limit *= 2) {
    ASSERT_LT(limit, 1 << 20) << "the fake never wrote its output";
    conversion::detail::SetMagickRunLimitOverride(limit);
    {
      std::lock_guard guard(gLogLock);
      gLog.clear();
    }
    EXPECT_FALSE(conversion::ImageMagickEntry(U(src), U(dst), false));
    EXPECT_FALSE(fs::exists(dst));
  }
  // The expected text says 333 s although the override set another limit, so the message does not
  // follow the override.
  EXPECT_TRUE(Logged("log", "Try_ImageMagik: convert exceeded the 333 s limit and was terminated - partial output "
                            "discarded: " + dst.string()));
}

TEST_F(MagickFake, RunKilledWithATooSmallPartialFileLeavesTheTargetAlone) {
  Mode("sleepsmall");
  // One run is enough here: whether the kill comes before or after the 10 bytes are written, the
  // old target has to survive.
  conversion::detail::SetMagickRunLimitOverride(300);
  const fs::path src = Source("a.png");
  const fs::path dst = Temp.Path() / "a.jpg";
  tests::WriteFileText(dst, "old");  // a killed run neither replaces nor removes it
  EXPECT_FALSE(conversion::ImageMagickEntry(U(src), U(dst), false));
  EXPECT_EQ(tests::ReadFileText(dst), "old");
}

// The size must be greater than the minimum, not equal to it: 1000 bytes fail against 1000 and
// pass against 999. Failing here does not delete the file.
TEST_F(MagickFake, SmallTargetCountsAsNotProducedAndStays) {
  const fs::path src = Source("a.png");
  const fs::path dst = Temp.Path() / "a.jpg";
  EXPECT_FALSE(conversion::ImageMagickConvert(U(src), U(dst), false, u"", 1000, u"", u"", false, u""));
  EXPECT_TRUE(fs::exists(dst));  // 1000 bytes, not more than MinSize
  EXPECT_TRUE(conversion::ImageMagickConvert(U(src), U(dst), false, u"", 999, u"", u"", false, u""));
}

// Image numbers are tried downwards from 5. The fake gives 10 bytes for [5] and [4], not above the
// minimum of 255, and 300 for [3], which ends the search. All three tries share one staging
// folder.
TEST_F(MagickFake, PhotoCdStopsAtTheFirstImageThatGivesATarget) {
  Mode("pcd");
  const fs::path src = Source("disc.pcd");
  const fs::path dst = Temp.Path() / "disc.png";
  EXPECT_TRUE(conversion::ImageMagickConvert(U(src), U(dst), false, u"", 255, u"", u"", false, u""));
  const std::vector<Args> calls = Conversions();
  ASSERT_EQ(calls.size(), 3u);
  const std::string in = StageOf(calls[0]) + "/source.pcd", out = StageOf(calls[0]) + "/result.png";
  EXPECT_EQ(ArgsOnly(calls[0]), (Args{in + "[5]", out}));
  EXPECT_EQ(ArgsOnly(calls[1]), (Args{in + "[4]", out}));
  EXPECT_EQ(ArgsOnly(calls[2]), (Args{in + "[3]", out}));
  EXPECT_EQ(fs::file_size(dst), 300u);
}

// The fake writes frame 1 with 400 bytes, then frame 0 with 500, no plain result, and exits with
// 1. A target of 500 bytes therefore proves that the lowest number was adopted, not the first one
// written, and that the exit code alone does not decide.
TEST_F(MagickFake, AnimatedJpegXlAdoptsItsFirstFrame) {
  Mode("frames");
  const fs::path src = Source("anim.jxl");
  const fs::path dst = Temp.Path() / "anim.png";
  tests::WriteFileText(Temp.Path() / "anim-7.png", std::string(900, 'o'));  // there before: not ours
  EXPECT_TRUE(conversion::ImageMagickEntry(U(src), U(dst), false));
  EXPECT_EQ(fs::file_size(dst), 500u);
  EXPECT_FALSE(fs::exists(Temp.Path() / "anim-0.png"));
  EXPECT_FALSE(fs::exists(Temp.Path() / "anim-1.png"));
  EXPECT_TRUE(fs::exists(Temp.Path() / "anim-7.png"));
  EXPECT_TRUE(Logged("note", "Animated source: the first frame was converted (PNG holds a single picture) - " +
                                 src.string()));
}

TEST_F(MagickFake, DegenerateEpsIsSkippedWithoutARun) {
  tests::WriteFileText(Temp.Path() / "flat.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 0 10 100\n");
  EXPECT_FALSE(conversion::ImageMagickEntry(U(Temp.Path() / "flat.eps"), U(Temp.Path() / "flat.png"), false));
  EXPECT_TRUE(Conversions().empty());
  tests::WriteFileText(Temp.Path() / "late.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n");
  EXPECT_TRUE(conversion::ImageMagickEntry(U(Temp.Path() / "late.eps"), U(Temp.Path() / "late.png"), false));
  // Still one conversion in the whole log, so the flat file added none.
  EXPECT_EQ(Conversions().size(), 1u);
}

TEST_F(MagickFake, IniNamingAMissingProgramIsReplacedAndWrittenBack) {
  tests::WriteFileText(Ini, "[Magick]\nApp=/nonexistent/magick\n");
  const char* oldPath = getenv("PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", Bin.c_str(), 1);
  const bool ok = conversion::ImageMagickEntry(U(Source("a.png")), U(Temp.Path() / "a.jpg"), false);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(ok);
  platform::IniFile ini(Ini);
  EXPECT_EQ(ini.ReadString(u"Magick", u"App"), U(Bin / "convert"));
}

// With no ini file and an empty folder as PATH there is no program to find. The missing log shows
// nothing was started, and the ini file must not be created just to record a failed search.
TEST_F(MagickFake, NoImageMagickAnswersFalseAndStartsNothing) {
  fs::remove(Ini);
  fs::create_directories(Temp.Path() / "empty");
  const char* oldPath = getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", (Temp.Path() / "empty").c_str(), 1);
  const bool ok = conversion::ImageMagickEntry(U(Source("a.png")), U(Temp.Path() / "a.jpg"), false);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(fs::exists(Bin / "calls.log"));
  EXPECT_FALSE(fs::exists(Ini));
}

}  // namespace
