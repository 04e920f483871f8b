/*
 * Builds the data folder piece by piece and redirects the XDG variables only after the last check,
 * so a constructor that returns early leaves Ready() false and the environment as it was.
 */
#include "tests/support/DesktopData.h"

#include <cstdlib>

namespace tests {

namespace fs = std::filesystem;

TPinnedDesktopData::TPinnedDesktopData() {
  std::error_code ec;
  const fs::path mime = FDir / "data" / "mime";
  fs::create_directories(mime / "packages", ec);
  fs::create_directories(FDir / "home", ec);
  fs::create_directories(FDir / "data" / "icons" / "hicolor", ec);
  // This copy fails if the packages folder could not be made above, so its ec covers that step
  // too.
  fs::copy_file("/usr/share/mime/packages/freedesktop.org.xml", mime / "packages" / "freedesktop.org.xml", ec);
  if (ec) return;
  fs::copy_file("/usr/share/icons/hicolor/index.theme", FDir / "data" / "icons" / "hicolor" / "index.theme", ec);
  if (ec) return;
  fs::create_directory_symlink("/usr/share/icons/Adwaita", FDir / "data" / "icons" / "Adwaita", ec);
  // A symlink can be created to a missing target without an error, hence the separate look for the
  // theme's index.
  if (ec || !fs::exists("/usr/share/icons/Adwaita/index.theme")) return;
  const std::string command = "update-mime-database '" + mime.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !fs::exists(mime / "globs2")) return;
  FDataDirs = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", (FDir / "data").string().c_str());
  FDataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (FDir / "home").string().c_str());
  FReady = true;
}

}  // namespace tests
