#include "conversion/NeutralNameFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/xFileUtil.h"
#include "conversion/ZipDelivery.h"

namespace conversion {

namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

bool IsAsciiAlnum(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

}  // namespace

bool IsNeutralExtension(std::u16string_view Ext) {
  if (Ext.empty()) return false;
  for (char16_t c : Ext)
    if (!IsAsciiAlnum(c)) return false;
  return true;
}

NeutralNameFolder::NeutralNameFolder(std::u16string_view Folder) {
  if (!Folder.empty()) {
    FFolder = String(Folder);
    if (FFolder.back() != u'/') FFolder.push_back(u'/');
    return;
  }
  try {
    std::string pattern = StringToUtf8(base::TempDir()) + "zv_names_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    FOwnedFolder = Utf8ToString(pattern);
    FFolder = FOwnedFolder + u"/";
  } catch (const platform::Exception&) {
    FFolder.clear();  // no temporary folder: nothing can be named
  }
}

NeutralNameFolder::~NeutralNameFolder() {
  for (const String& file : FFiles) unlink(StringToUtf8(file).c_str());
  if (!FOwnedFolder.empty()) base::DeleteDirTree(FOwnedFolder, true, true);
}

String NeutralNameFolder::Name(std::u16string_view Stem, std::u16string_view Ext) {
  if (!Ok()) return {};
  String name = FFolder + String(Stem);
  if (IsNeutralExtension(Ext)) {
    name.push_back(u'.');
    for (char16_t c : Ext) name.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
  }
  FFiles.push_back(name);
  return name;
}

String NeutralNameFolder::Bring(std::u16string_view File, std::u16string_view Stem) {
  const String name = Name(Stem, base::FileExtLower(File));
  if (name.empty()) return {};
  const std::string from = StringToUtf8(File), to = StringToUtf8(name);
  unlink(to.c_str());
  // A link costs nothing; a link to a link would follow the wrong way from here.
  if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
  std::error_code ec;
  if (std::filesystem::copy_file(from, to, ec) && !ec) return name;
  unlink(to.c_str());
  return {};
}

bool MoveFileOnto(std::u16string_view From, std::u16string_view Target) {
  const std::string from = StringToUtf8(From), target = StringToUtf8(Target);
  if (rename(from.c_str(), target.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system: a whole copy first, then the name.
  const String part = PartFileName(Target);
  std::error_code ec;
  std::filesystem::copy_file(from, StringToUtf8(part), std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    DropPartFile(part);
    return false;
  }
  if (!CommitPartFile(part, Target)) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace conversion
