// A data folder of the desktop pinned to two Debian packages, whatever else the machine
// has installed: a MIME database built by update-mime-database from shared-mime-info's
// own freedesktop.org.xml alone (the machine's database also holds the types other
// programs add), the Adwaita icon theme of adwaita-icon-theme, and hicolor's
// index.theme of hicolor-icon-theme (its folders hold other programs' icons). While the
// object lives XDG_DATA_DIRS names only this folder and XDG_DATA_HOME an empty one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TestSupport.h"

namespace tests {

class TPinnedDesktopData {
 public:
  TPinnedDesktopData();
  // False when a package's files or update-mime-database are missing.
  bool Ready() const { return FReady; }
  const std::filesystem::path& Folder() const { return FDir.Path(); }

 private:
  TempDir FDir;
  bool FReady = false;
  std::unique_ptr<ScopedEnv> FDataDirs, FDataHome;
};

}  // namespace tests
