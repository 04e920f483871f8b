#include "base/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "base/xFileUtil.h"
#include "platform/process/Process.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"

namespace base {

namespace {

std::atomic<uint32_t> gReplacingCounter{0};

constexpr std::string_view kPrefix = ".tessivo-";
constexpr std::string_view kSuffix = ".tmp";

// The writer's process id of a temporary's name, 0 when the name is none.
pid_t WriterOf(std::string_view Name) {
  if (!Name.starts_with(kPrefix) || !Name.ends_with(kSuffix)) return 0;
  Name.remove_prefix(kPrefix.size());
  Name.remove_suffix(kSuffix.size());
  const size_t dash = Name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == Name.size()) return 0;
  for (char c : Name)
    if (c != '-' && (c < '0' || c > '9')) return 0;
  if (Name.find('-', dash + 1) != std::string_view::npos) return 0;
  int64_t pid = 0;
  const auto [end, error] = std::from_chars(Name.data(), Name.data() + dash, pid);
  if (error != std::errc() || end != Name.data() + dash || pid < 1 || pid > INT32_MAX) return 0;
  return pid_t(pid);
}

std::string FolderOf(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
}

}  // namespace

std::string NextReplacingTemporary(const std::string& Folder) {
  return Folder + std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(gReplacingCounter.fetch_add(1)) +
         std::string(kSuffix);
}

size_t SweepDeadWriterTemporaries(const std::string& Folder) {
  const std::string path = Folder.empty() ? std::string(".") : Folder;
  const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    close(dirFd);
    return 0;
  }
  size_t looked = 0, deleted = 0;
  while (dirent* entry = readdir(dir)) {
    if (++looked > detail::kMaxSweptReservations) break;
    const pid_t pid = WriterOf(entry->d_name);
    if (pid == 0) continue;
    struct statx sx {};
    if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_UID | STATX_BTIME | STATX_CTIME, &sx) != 0)
      continue;
    if (!S_ISREG(sx.stx_mode) || sx.stx_uid != geteuid()) continue;
    // A live writer holds a lock on its temporary: that says so without any clock. The
    // process check covers the moment between its creation and its lock.
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    // Without a birth time the change time stands in: never earlier than creation.
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
    const int64_t created = int64_t(t.tv_sec) * 10000000 + t.tv_nsec / 100;
    if (!platform::process::ProcessRunsSince(pid, created) && unlinkat(dirFd, entry->d_name, 0) == 0) ++deleted;
    close(fd);
  }
  closedir(dir);
  return deleted;
}

TReplacingFile::TReplacingFile(const platform::String& Destination) : FTarget(platform::StringToUtf8(Destination)) {
  if (FTarget.empty()) platform::RaiseFileCreateError(FTarget, ENOENT);
  // A link is followed: the file it names gets the new content, the link stays.
  if (char* real = realpath(FTarget.c_str(), nullptr)) {
    struct stat st;
    if (lstat(FTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) FTarget = real;
    free(real);
  }
  const std::string folder = FolderOf(FTarget);
  SweepDeadWriterTemporaries(folder);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    FTemp = NextReplacingTemporary(folder);
    fd = open(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) platform::RaiseFileCreateError(FTarget, errno);
  // Held until the temporary is committed or discarded: the sign to other writers'
  // sweeps that this one still runs.
  flock(fd, LOCK_EX);
  FLock = fd;
  struct stat st;
  if (stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  try {
    FStream = std::make_unique<platform::TFileStream>(FTemp, platform::FileMode::Create);
  } catch (...) {
    unlink(FTemp.c_str());
    ReleaseLock();
    throw;
  }
}

TReplacingFile::~TReplacingFile() { Discard(); }

void TReplacingFile::ReleaseLock() {
  if (FLock >= 0) close(FLock);
  FLock = -1;
}

platform::TStream& TReplacingFile::Stream() { return *FStream; }

int64_t TReplacingFile::Size() const { return FStream ? FStream->Size() : 0; }

void TReplacingFile::Discard() {
  if (FTemp.empty()) return;
  FStream.reset();
  unlink(FTemp.c_str());
  FTemp.clear();
  ReleaseLock();
}

void TReplacingFile::Commit() {
  if (FTemp.empty()) throw platform::EInOutError(u"The file was already committed or discarded", EINVAL);
  FStream.reset();
  // On disk before the name moves, so that a crash leaves the old or the new file.
  int error = 0;
  const int fd = open(FTemp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || (fsync(fd) != 0 && errno != EINVAL)) error = errno;
  if (fd >= 0) close(fd);
  if (error == 0 && rename(FTemp.c_str(), FTarget.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    throw platform::EInOutError(SysErrorText(error) + u" [" + platform::Utf8ToString(FTarget) + u"]", error);
  }
  FTemp.clear();
  ReleaseLock();
}

}  // namespace base
