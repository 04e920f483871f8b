#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "base/xFileUtil.h"
#include "tests/support/TestSupport.h"

using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;

namespace {

String U16(const std::filesystem::path& p) { return Utf8ToString(p.string()); }

bool Exists(const String& name) { return std::filesystem::exists(StringToUtf8(name)); }

}  // namespace

TEST(FileNames, ExtensionsAndNames) {
  struct Case {
    String in, ext, noExtKeep, noExt, nameAny;
  } cases[] = {
      {u"a/B.TXT", u"txt", u"a/B", u"B", u"B.TXT"},
      {u"C:\\d\\f.Doc", u"doc", u"C:\\d\\f", u"f", u"f.Doc"},
      {u"a.b/c", u"", u"a.b/c", u"c", u"c"},
      {u"x.tar.GZ", u"gz", u"x.tar", u"x.tar", u"x.tar.GZ"},
      {u"noext", u"", u"noext", u"noext", u"noext"},
      {u".bashrc", u"bashrc", u"", u"", u".bashrc"},
      {u"dir/", u"", u"dir/", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.in));
    EXPECT_EQ(base::FileExtLower(c.in), c.ext);
    EXPECT_EQ(base::FileNameNoExt(c.in, true), c.noExtKeep);
    EXPECT_EQ(base::FileNameNoExt(c.in, false), c.noExt);
    EXPECT_EQ(base::ExtractFileNameAny(c.in), c.nameAny);
  }
}

TEST(LongPath, PrefixesLongPathsAndEscapesDeviceNames) {
  const String tail(290, u'x');
  const String unc = u"\\\\server\\share\\" + tail;
  const String drive = u"C:\\" + String(252, u'y');  // 255 characters
  struct Case {
    String in, out;
  } cases[] = {
      {unc, u"\\\\?\\UNC\\server\\share\\" + tail},
      {u"http://" + tail, u"http://" + tail},
      {u"\\\\?\\C:\\" + tail, u"\\\\?\\C:\\" + tail},
      {drive, u"\\\\?\\" + drive},
      {drive.substr(0, 254), drive.substr(0, 254)},
      {u"C:\\nul\\x", u"C:\\_nul_\\x"},
      {u"C:\\dir\\con.txt", u"C:\\dir\\con.txt"},
      {u"COM1\\Lpt9\\com10\\AUX", u"_COM1_\\_Lpt9_\\com10\\_AUX_"},
      {u"C:\\" + tail + u"\\prn", u"\\\\?\\C:\\" + tail + u"\\_prn_"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(base::ToLongPath(c.in), c.out) << StringToUtf8(c.in.substr(0, 40));
  EXPECT_EQ(base::EscapeDeviceNames(u"a/nul/b"), u"a/nul/b");  // only "\" separates components
}

TEST(UniqueNumberedName, CountsUpFromZeroWithWidth) {
  tests::TempDir dir;
  const String pattern = U16(dir.Path()) + u"/x_???.txt";
  EXPECT_EQ(base::UniqueNumberedName(pattern), U16(dir / "x_000.txt"));
  EXPECT_FALSE(Exists(U16(dir / "x_000.txt"))) << "naming must not create";
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "x_%03d.txt", i);
    tests::WriteFileText(dir / name, "");
    if (i == 0) {
      EXPECT_EQ(base::UniqueNumberedName(pattern), U16(dir / "x_001.txt"));
    }
  }
  EXPECT_EQ(base::UniqueNumberedName(pattern), U16(dir / "x_1000.txt"));

  // Every "?" widens the one counter; "%" is literal.
  EXPECT_EQ(base::UniqueNumberedName(U16(dir.Path()) + u"/a?b?%"), U16(dir / "a00b%"));
  // No counter: unchanged even when the file exists.
  EXPECT_EQ(base::UniqueNumberedName(U16(dir / "x_000.txt")), U16(dir / "x_000.txt"));
  // A long-path prefix is set aside, its "?" is no counter.
  EXPECT_EQ(base::UniqueNumberedName(u"\\\\?\\" + U16(dir.Path()) + u"/y_?"), u"\\\\?\\" + U16(dir / "y_0"));
}

TEST(TempNames, LiveInAPrivateFolderAndAreCreatedExclusively) {
  const String dir = base::TempDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), u'/');
  struct stat st;
  ASSERT_EQ(lstat(StringToUtf8(dir).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  const String a = base::TempFileWithExt(u"stderr");
  const String b = base::TempFileWithExt(u".stderr");
  EXPECT_NE(a, b);
  for (const String& name : {a, b}) {
    ASSERT_EQ(name.substr(0, dir.size()), dir);
    EXPECT_TRUE(std::regex_match(StringToUtf8(name.substr(dir.size())), std::regex(R"(\d+_\d+_\d{3}\.stderr)")))
        << StringToUtf8(name);
    ASSERT_EQ(lstat(StringToUtf8(name).c_str(), &st), 0) << "the name is reserved by the file itself";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
  }

  tests::TempDir other;
  const String blank = base::UniqueTempName(U16(other.Path()), u"  ");
  EXPECT_TRUE(std::regex_match(StringToUtf8(base::ExtractFileNameAny(blank)), std::regex(R"(\d+_\d+_\d{3})")));
  EXPECT_TRUE(Exists(blank));

  const String baseName = base::TempBaseName();
  ASSERT_EQ(baseName.substr(0, dir.size()), dir);
  const std::string pid = std::to_string(getpid());
  EXPECT_TRUE(std::regex_match(StringToUtf8(baseName.substr(dir.size())), std::regex(R"(\d+_)" + pid + R"(_\d+)")));
  EXPECT_TRUE(Exists(baseName));

  // Shut-down deletes what was made in the temporary folder, nothing elsewhere.
  base::FinalizeFileUtil();
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_FALSE(Exists(baseName));
  EXPECT_TRUE(Exists(blank));
}
