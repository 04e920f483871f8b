#include "conversion/FolderEmptying.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process/Process.h"

namespace conversion {

void EmptyFolderAt(int dirFd, const TEmptyFolderRules& Rules) {
  int listFd = dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  std::vector<std::string> files;
  std::vector<std::string> folders;
  while (dirent* entry = readdir(dir)) {
    if (Rules.DeadlineTick != 0 && platform::process::TickCount64() > Rules.DeadlineTick) break;
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (Rules.Depth != 0) folders.push_back(std::move(name));
    } else if (S_ISLNK(st.st_mode)) {
      struct stat target;
      if (Rules.KeepFolderLinks && fstatat(dirFd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
        continue;
      files.push_back(std::move(name));
    } else {
      if (Rules.MakeWritable && (st.st_mode & S_IWUSR) == 0)
        fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IWUSR, 0);
      files.push_back(std::move(name));
    }
  }
  closedir(dir);
  for (const std::string& name : files) unlinkat(dirFd, name.c_str(), 0);
  TEmptyFolderRules inner = Rules;
  if (inner.Depth > 0) --inner.Depth;
  for (const std::string& name : folders) {
    int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    EmptyFolderAt(sub, inner);
    close(sub);
    unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace conversion
