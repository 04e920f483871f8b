// The desktop's icon of a file type read from a MIME database and icon themes pinned to
// shared-mime-info, adwaita-icon-theme and hicolor-icon-theme.
#include "platform/imaging/DesktopIcons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/DesktopData.h"

namespace platform::imaging {
namespace {

namespace fs = std::filesystem;

class DesktopIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FData.Ready()) GTEST_SKIP() << "shared-mime-info or adwaita-icon-theme is not installed";
    FDirs = DesktopDataDirs();
  }
  ::tests::TPinnedDesktopData FData;
  std::vector<std::string> FDirs;
};

TEST_F(DesktopIcons, TheDataFoldersFollowTheEnvironment) {
  ASSERT_EQ(FDirs.size(), 2u);
  EXPECT_EQ(FDirs[0], (FData.Folder() / "home").string());
  EXPECT_EQ(FDirs[1], (FData.Folder() / "data").string());
}

TEST_F(DesktopIcons, ExtensionsNameTheirTypes) {
  const struct {
    const char* Ext;
    const char* Type;
  } cases[] = {
      {"txt", "text/plain"},      {".TXT", "text/plain"},          {"pdf", "application/pdf"},
      {"html", "text/html"},      {"png", "image/png"},            {"tar.gz", "application/x-compressed-tar"},
      {"zzqq", "application/octet-stream"}, {"", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(MimeTypeOfExtension(c.Ext, FDirs), c.Type) << c.Ext;
}

TEST_F(DesktopIcons, IconNamesFallBackToGenericOnes) {
  const std::vector<std::string> pdf = IconNamesOfMimeType("application/pdf", FDirs);
  ASSERT_GE(pdf.size(), 3u);
  EXPECT_EQ(pdf[0], "application-pdf");
  EXPECT_EQ(pdf[1], "x-office-document");
  EXPECT_EQ(pdf.back(), "application-x-generic");
  const std::vector<std::string> text = IconNamesOfMimeType("text/plain", FDirs);
  EXPECT_EQ(text[0], "text-plain");
  EXPECT_NE(std::find(text.begin(), text.end(), "text-x-generic"), text.end());
}

TEST_F(DesktopIcons, TheThemeGivesTheNearestSizeOfTheFirstNameItHas) {
  const std::string adwaita = (FData.Folder() / "data" / "icons" / "Adwaita").string();
  EXPECT_EQ(FileTypeIconFile("txt", true), adwaita + "/16x16/mimetypes/text-x-generic.png");
  EXPECT_EQ(FileTypeIconFile("txt", false), adwaita + "/32x32/mimetypes/text-x-generic.png");
  EXPECT_EQ(FileTypeIconFile("pdf", true), adwaita + "/16x16/mimetypes/x-office-document.png");
  EXPECT_EQ(FileTypeIconFile("zzqq", true), adwaita + "/16x16/mimetypes/application-x-generic.png");
  // 20 pixels: no folder of that size, the nearest (16 or 22, both 2 away: the first listed).
  const std::string near = FindIconFile({"text-x-generic"}, 20, FDirs);
  EXPECT_TRUE(near == adwaita + "/16x16/mimetypes/text-x-generic.png" ||
              near == adwaita + "/22x22/mimetypes/text-x-generic.png")
      << near;
  // A name that is a path is never looked up.
  EXPECT_EQ(FindIconFile({"../../../etc/passwd", "a/b"}, 16, FDirs), "");
  EXPECT_EQ(FindIconFile({"no-such-icon-anywhere"}, 16, FDirs), "");
}

TEST(DesktopIconsWithoutData, NoDatabaseAndNoThemeGiveNoIcon) {
  ::tests::TempDir empty;
  const ::tests::ScopedEnv dirs("XDG_DATA_DIRS", empty.Path().string().c_str());
  const ::tests::ScopedEnv home("XDG_DATA_HOME", empty.Path().string().c_str());
  EXPECT_EQ(MimeTypeOfExtension("txt", DesktopDataDirs()), "application/octet-stream");
  EXPECT_EQ(FileTypeIconFile("txt", true), "");
}

}  // namespace
}  // namespace platform::imaging
