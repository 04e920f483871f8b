#include "platform/com/TypeLib.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComString.h"

namespace platform::com {

namespace {

constexpr std::string_view kMagic = "tessivo-typelib 1";
constexpr size_t kMaxSectionSize = 16 * 1024 * 1024;

struct TypeEntry {
  String name;
  GUID guid;
  TYPEKIND kind;
};

class TTypeInfo final : public TComObject<ITypeInfo> {
 public:
  explicit TTypeInfo(const TypeEntry& entry) : FAttr{entry.guid, entry.kind} {}
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    return QueryFor(iid, object, {IID_IUnknown, IID_ITypeInfo});
  }
  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_POINTER;
    *attributes = new TYPEATTR(FAttr);
    return S_OK;
  }
  void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

 private:
  TYPEATTR FAttr;
};

class TTypeLib final : public TComObject<ITypeLib> {
 public:
  explicit TTypeLib(std::vector<TypeEntry> entries) : FEntries(std::move(entries)) {}
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    return QueryFor(iid, object, {IID_IUnknown, IID_ITypeLib});
  }
  uint32_t GetTypeInfoCount() override { return static_cast<uint32_t>(FEntries.size()); }
  HRESULT GetTypeInfo(uint32_t index, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    if (index >= FEntries.size()) return TYPE_E_ELEMENTNOTFOUND;
    *info = new TTypeInfo(FEntries[index]);
    (*info)->AddRef();
    return S_OK;
  }
  HRESULT GetDocumentation(int32_t index, BSTR* name, BSTR* docString) override {
    if (index < 0 || static_cast<size_t>(index) >= FEntries.size()) return TYPE_E_ELEMENTNOTFOUND;
    if (name) *name = SysAllocString(FEntries[index].name);
    if (docString) *docString = nullptr;
    return S_OK;
  }

 private:
  std::vector<TypeEntry> FEntries;
};

bool KindFromWord(std::string_view word, TYPEKIND& kind) {
  static const std::pair<std::string_view, TYPEKIND> kKinds[] = {
      {"enum", TKIND_ENUM},         {"record", TKIND_RECORD},   {"module", TKIND_MODULE},
      {"interface", TKIND_INTERFACE}, {"dispatch", TKIND_DISPATCH}, {"coclass", TKIND_COCLASS},
      {"alias", TKIND_ALIAS},       {"union", TKIND_UNION},
  };
  for (const auto& [name, value] : kKinds) {
    if (name == word) {
      kind = value;
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <class T>
bool ReadAt(std::istream& in, uint64_t offset, T& value) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  return static_cast<bool>(in);
}

}  // namespace

HRESULT LoadTypeLibFromText(std::string_view text, ITypeLib** typeLib) {
  if (!typeLib) return E_POINTER;
  *typeLib = nullptr;
  // The embedded form ends with the literal's terminating zero.
  if (size_t zero = text.find('\0'); zero != std::string_view::npos) text = text.substr(0, zero);
  std::vector<TypeEntry> entries;
  bool sawMagic = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    auto words = SplitWords(line);
    if (words.empty() || words[0].front() == '#') continue;
    if (!sawMagic) {
      if (words.size() != 2 || words[0] != "tessivo-typelib" || words[1] != "1") return TYPE_E_CANTLOADLIBRARY;
      sawMagic = true;
      continue;
    }
    if (words.size() != 3) return TYPE_E_CANTLOADLIBRARY;
    auto guid = StringToGUID(Utf8ToString(words[2]));
    if (!guid) return TYPE_E_CANTLOADLIBRARY;
    if (words[0] == "library") continue;
    TYPEKIND kind;
    if (!KindFromWord(words[0], kind)) return TYPE_E_CANTLOADLIBRARY;
    entries.push_back({Utf8ToString(words[1]), *guid, kind});
  }
  if (!sawMagic) return TYPE_E_CANTLOADLIBRARY;
  *typeLib = new TTypeLib(std::move(entries));
  (*typeLib)->AddRef();
  return S_OK;
}

bool ReadElfSection(const std::filesystem::path& file, std::string_view sectionName, std::string& contents) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  Elf64_Ehdr header;
  if (!ReadAt(in, 0, header)) return false;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
    return false;
  const uint64_t count = header.e_shnum;
  if (count == 0 || count > 65535 || header.e_shstrndx >= count) return false;
  std::error_code ec;
  const uint64_t fileSize = std::filesystem::file_size(file, ec);
  if (ec || header.e_shoff > fileSize || count * sizeof(Elf64_Shdr) > fileSize - header.e_shoff) return false;

  std::vector<Elf64_Shdr> sections(count);
  in.seekg(static_cast<std::streamoff>(header.e_shoff));
  in.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(count * sizeof(Elf64_Shdr)));
  if (!in) return false;

  auto inFile = [&](const Elf64_Shdr& s) {
    return s.sh_type != SHT_NOBITS && s.sh_offset <= fileSize && s.sh_size <= fileSize - s.sh_offset &&
           s.sh_size <= kMaxSectionSize;
  };
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (!inFile(names)) return false;
  std::string nameTable(names.sh_size, '\0');
  in.seekg(static_cast<std::streamoff>(names.sh_offset));
  in.read(nameTable.data(), static_cast<std::streamsize>(nameTable.size()));
  if (!in) return false;

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= nameTable.size()) continue;
    std::string_view name(nameTable.c_str() + section.sh_name);
    if (name != sectionName || !inFile(section)) continue;
    contents.assign(section.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(section.sh_offset));
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(in);
  }
  return false;
}

HRESULT LoadTypeLibEx(const std::filesystem::path& file, REGKIND kind, ITypeLib** typeLib) {
  if (!typeLib) return E_POINTER;
  *typeLib = nullptr;
  if (kind != REGKIND_NONE) return E_NOTIMPL;
  std::string text;
  if (!ReadElfSection(file, ".typelib", text)) {
    // A plain type-library file.
    std::ifstream in(file, std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    char head[kMagic.size()];
    in.read(head, sizeof head);
    if (!in || std::string_view(head, sizeof head) != kMagic) return TYPE_E_CANTLOADLIBRARY;
    in.seekg(0);
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  return LoadTypeLibFromText(text, typeLib);
}

}  // namespace platform::com
