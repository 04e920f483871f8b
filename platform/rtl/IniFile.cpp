#include "platform/rtl/IniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exception.h"

namespace platform {

namespace {

std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

}  // namespace

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

IniFile::IniFile(std::filesystem::path fileName) : FFileName(std::move(fileName)) {
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(FFileName, ec)) return;
    throw EInOutError("Cannot open file \"" + FFileName.string() + "\": " + std::strerror(errno), errno);
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  LoadFromText(buffer.str());
}

void IniFile::LoadFromText(std::string_view text) {
  FSections.clear();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = TrimAscii(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.rfind(']');
      String name = Utf8ToString(TrimAscii(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
      current = FindSection(name);
      if (!current) {
        FSections.push_back({name, {}});
        current = &FSections.back();
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;
    String key = Utf8ToString(TrimAscii(line.substr(0, eq)));
    String value = Utf8ToString(TrimAscii(line.substr(eq + 1)));
    bool replaced = false;
    for (Entry& entry : current->entries) {
      if (SameTextAscii(entry.key, key)) {
        entry.value = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) current->entries.push_back({key, value});
  }
}

std::string IniFile::SaveToText() const {
  std::string out;
  for (const Section& section : FSections) {
    out += '[' + StringToUtf8(section.name) + "]\n";
    for (const Entry& entry : section.entries) out += StringToUtf8(entry.key) + '=' + StringToUtf8(entry.value) + '\n';
    out += '\n';
  }
  return out;
}

void IniFile::UpdateFile() const {
  std::error_code ec;
  if (FFileName.has_parent_path()) std::filesystem::create_directories(FFileName.parent_path(), ec);
  std::ofstream out(FFileName, std::ios::binary | std::ios::trunc);
  std::string text = SaveToText();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw EInOutError("Cannot write file \"" + FFileName.string() + "\": " + std::strerror(errno), errno);
}

IniFile::Section* IniFile::FindSection(std::u16string_view name) {
  for (Section& section : FSections)
    if (SameTextAscii(section.name, name)) return &section;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::u16string_view name) const {
  return const_cast<IniFile*>(this)->FindSection(name);
}

std::optional<String> IniFile::Find(std::u16string_view section, std::u16string_view key) const {
  if (const Section* s = FindSection(section))
    for (const Entry& entry : s->entries)
      if (SameTextAscii(entry.key, key)) return entry.value;
  return std::nullopt;
}

String IniFile::ReadString(std::u16string_view section, std::u16string_view key, std::u16string_view fallback) const {
  auto value = Find(section, key);
  return value ? *value : String(fallback);
}

void IniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  Section* s = FindSection(section);
  if (!s) {
    FSections.push_back({String(section), {}});
    s = &FSections.back();
  }
  for (Entry& entry : s->entries) {
    if (SameTextAscii(entry.key, key)) {
      entry.value = value;
      return;
    }
  }
  s->entries.push_back({String(key), String(value)});
}

void IniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  if (Section* s = FindSection(section))
    std::erase_if(s->entries, [&](const Entry& entry) { return SameTextAscii(entry.key, key); });
}

void IniFile::EraseSection(std::u16string_view section) {
  std::erase_if(FSections, [&](const Section& s) { return SameTextAscii(s.name, section); });
}

std::vector<String> IniFile::Sections() const {
  std::vector<String> names;
  for (const Section& s : FSections) names.push_back(s.name);
  return names;
}

std::vector<String> IniFile::Keys(std::u16string_view section) const {
  std::vector<String> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& entry : s->entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace platform
