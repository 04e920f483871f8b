/*
 * Gives temporary picture files their names and clears away those left by writers that no longer
 * run. PartFileName and PartOwner are two halves of one scheme: the first puts the process id into
 * the name, the second reads it back, so both must change together. SweepPartFilesOnce remembers
 * under a mutex which folders it has taken and passes a new one to detail::SweepPartFiles, which
 * does the deleting.
 */
#include "platform/imaging/PartFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/process/Process.h"

namespace platform::imaging {

namespace {

constexpr std::string_view kMark = ".~";
constexpr std::string_view kSuffix = ".part";

std::string FolderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  // A slash at position 0 keeps one character, so "/a.png" gives "/" and not an empty path.
  return slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
}

// The process id of "<name>.~<pid>.part", or 0.
pid_t PartOwner(std::string_view name) {
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return 0;
  name.remove_suffix(kSuffix.size());
  const size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view digits = name.substr(mark + kMark.size());
  // Ten digits cannot overflow the 64-bit sum; the range check below then refuses what pid_t
  // cannot hold.
  if (digits.empty() || digits.size() > 10) return 0;
  uint64_t pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + static_cast<uint64_t>(c - '0');
  }
  return pid >= 1 && pid <= static_cast<uint64_t>(std::numeric_limits<pid_t>::max()) ? static_cast<pid_t>(pid) : 0;
}

// Units of 100 nanoseconds: 2 s and 350 ns give 20000003.
int64_t ToUnits(const statx_timestamp& t) { return static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100; }

}  // namespace

std::string PartFileName(const std::string& target) {
  return target + std::string(kMark) + std::to_string(getpid()) + std::string(kSuffix);
}

int SweepPartFilesOnce(const std::string& target) {
  static std::mutex lock;
  static std::set<std::string> swept;
  const std::string folder = FolderOf(target);
  {
    std::lock_guard guard(lock);
    // The folder is entered before its sweep and the lock let go, so a slow sweep holds up no
    // other writer.
    if (!swept.insert(folder).second) return 0;
  }
  return detail::SweepPartFiles(folder);
}

namespace detail {

int SweepPartFiles(const std::string& folder) {
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    // closedir closes dirFd too; only when fdopendir fails must it be closed here.
    close(dirFd);
    return 0;
  }
  int looked = 0, deleted = 0;
  while (dirent* entry = readdir(dir)) {
    if (++looked > kMaxSweptPartEntries) break;
    const pid_t pid = PartOwner(entry->d_name);
    if (pid == 0) continue;
    struct statx sx {};
    if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_UID | STATX_BTIME | STATX_CTIME, &sx) != 0)
      continue;
    // Only a file of ours; a link or a folder of that name stays.
    if (!S_ISREG(sx.stx_mode) || sx.stx_uid != geteuid()) continue;
    // Without a birth time the change time stands in: never earlier than creation.
    const int64_t created = (sx.stx_mask & STATX_BTIME) != 0 ? ToUnits(sx.stx_btime) : ToUnits(sx.stx_ctime);
    if (platform::process::ProcessRunsSince(pid, created)) continue;
    if (unlinkat(dirFd, entry->d_name, 0) == 0) ++deleted;
  }
  closedir(dir);
  return deleted;
}

}  // namespace detail

}  // namespace platform::imaging
