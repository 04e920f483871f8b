// The desktop's icon of a file type, as the shell's file information answers it: the
// type from the shared MIME database (the globs of shared-mime-info), its icon name and
// fallbacks, and the icon file from the icon theme (Adwaita, then what it inherits,
// then hicolor), by the freedesktop.org specifications. Data folders are
// $XDG_DATA_HOME (else ~/.local/share) and then $XDG_DATA_DIRS (else
// /usr/local/share:/usr/share).
//   https://specifications.freedesktop.org/shared-mime-info-spec/latest/
//   https://specifications.freedesktop.org/icon-theme-spec/latest/
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::imaging {

// The sizes the shell's small and large icons have.
constexpr int kSmallShellIcon = 16;
constexpr int kLargeShellIcon = 32;
// The theme looked in first, the one the desktop's toolkit defaults to.
constexpr const char* kDesktopIconTheme = "Adwaita";

// The MIME type of files named *.Ext (Ext with or without its dot; letter case as the
// database says), "application/octet-stream" when no glob names it.
std::string MimeTypeOfExtension(std::string_view Ext, const std::vector<std::string>& DataDirs);
// The icon names to try for a MIME type, in order: the database's icon, the type with
// "/" as "-", the database's generic icon, "<media>-x-generic", "application-x-generic".
std::vector<std::string> IconNamesOfMimeType(const std::string& MimeType, const std::vector<std::string>& DataDirs);
// The PNG file of the first name the theme chain has, at the size nearest Size; empty
// when none is found (scalable-only icons are not read).
std::string FindIconFile(const std::vector<std::string>& Names, int Size, const std::vector<std::string>& DataDirs);
// The data folders of the environment, in the order they are searched.
std::vector<std::string> DesktopDataDirs();

// The PNG file of the icon of a file type at the shell's small (Small) or large size;
// empty when the desktop has none.
std::string FileTypeIconFile(std::string_view Ext, bool Small);

}  // namespace platform::imaging
