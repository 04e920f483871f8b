/*
 * Keeps key, name and value text in an ini file, with a table of defaults held in memory behind
 * it. Reads, writes and deletions take one shared mutex and build a fresh IniFile on the path from
 * RegistryFile. Writes and deletions change that object and then call UpdateFile; SetDefault
 * touches only the in-memory table.
 */
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <mutex>

#include "platform/rtl/IniFile.h"

namespace platform::registry {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

IniFile& Defaults() {
  static IniFile defaults;
  return defaults;
}

}  // namespace

std::filesystem::path RegistryFile() {
  std::filesystem::path base;
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "tessivo" / "registry.ini";
}

std::optional<String> ReadString(std::u16string_view key, std::u16string_view name) {
  std::lock_guard guard(Lock());
  IniFile file(RegistryFile());
  if (auto value = file.Find(key, name)) return value;
  return Defaults().Find(key, name);
}

void WriteString(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  std::lock_guard guard(Lock());
  IniFile file(RegistryFile());
  file.WriteString(key, name, value);
  file.UpdateFile();
}

void DeleteKey(std::u16string_view key) {
  std::lock_guard guard(Lock());
  IniFile file(RegistryFile());
  // For the key "A\B" this erases "A\B" and "A\B\C" but not "A\BC", whose character at index 3 is
  // no backslash. Defaults stay, so ReadString may still answer for an erased key.
  for (const String& section : file.Sections()) {
    // A key and every key below it.
    if (SameTextAscii(section, key) ||
        (section.size() > key.size() && section[key.size()] == u'\\' &&
         SameTextAscii(std::u16string_view(section).substr(0, key.size()), key)))
      file.EraseSection(section);
  }
  file.UpdateFile();
}

void SetDefault(std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  std::lock_guard guard(Lock());
  Defaults().WriteString(key, name, value);
}

}  // namespace platform::registry
