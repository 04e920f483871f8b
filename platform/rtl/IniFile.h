// Ini files: "[section]" headers and "key=value" lines, UTF-8 (a BOM is skipped).
// Section and key names compare without regard to ASCII case; lines starting with
// ";" or "#" are comments. Writing keeps the order in which entries were first seen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {

class IniFile {
 public:
  IniFile() = default;
  // A missing file reads as empty; an unreadable one raises EInOutError.
  explicit IniFile(std::filesystem::path fileName);

  void LoadFromText(std::string_view text);
  std::string SaveToText() const;
  // Writes the file (creating its folder); raises EInOutError on failure.
  void UpdateFile() const;

  std::optional<String> Find(std::u16string_view section, std::u16string_view key) const;
  String ReadString(std::u16string_view section, std::u16string_view key, std::u16string_view fallback = {}) const;
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  void EraseSection(std::u16string_view section);
  std::vector<String> Sections() const;
  std::vector<String> Keys(std::u16string_view section) const;

  const std::filesystem::path& FileName() const { return FFileName; }

 private:
  struct Entry {
    String key;
    String value;
  };
  struct Section {
    String name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::u16string_view name);
  const Section* FindSection(std::u16string_view name) const;

  std::filesystem::path FFileName;
  std::vector<Section> FSections;
};

// ASCII-only case-insensitive comparison, shared by the ini file and the registry.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);

}  // namespace platform
