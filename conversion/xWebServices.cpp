// The browser-profile sweep, the module's start-up and shut-down, and its log.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "base/xFileUtil.h"
#include "conversion/FolderEmptying.h"
#include "conversion/xWeb.h"
#include "conversion/xWebInternal.h"
#include "platform/imaging/ImagePack.h"
#include "conversion/xWebNotices.h"
#include "platform/process/Process.h"
#include "platform/rtl/Switches.h"

namespace conversion {

namespace {

using platform::StringToUtf8;

std::atomic<detail::TWebLogHook> gLogHook{nullptr};

std::mutex gProfilesLock;
std::vector<String>* gProfiles = nullptr;  // guarded by gProfilesLock

bool Gone(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

namespace detail {

void WebLog(std::u16string_view text) {
  base::ConsoleLog(text, false);
  if (TWebLogHook hook = gLogHook.load()) hook(u"log", text);
}

void WebNote(std::u16string_view text) {
  WriteInfoNote(text, u"!Info.txt");
  if (TWebLogHook hook = gLogHook.load()) hook(u"note", text);
}

void SetWebLogHook(TWebLogHook Hook) { gLogHook.store(Hook); }

void SweepBrowserProfiles() {
  std::vector<String>* list;
  {
    std::lock_guard guard(gProfilesLock);
    list = gProfiles;
    gProfiles = nullptr;
  }
  if (list == nullptr) return;
  for (const String& folder : *list) {
    try {
      if (!ProfileStillLocked(folder)) DeleteProfileTree(folder, 0);
    } catch (...) {
    }
  }
  delete list;
}

}  // namespace detail

// Unlike the browser's own platform, an open file can always be deleted here, so a
// held profile is recognised by the lock the browser keeps on its lock file.
bool ProfileStillLocked(std::u16string_view Folder) {
  if (platform::SwitchIsSet("CHROMEPROFILELEAK")) return false;
  const std::string lockFile = StringToUtf8(base::DelPathDelim(Folder)) + "/lockfile";
  int fd = open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) {
      // A write-lock probe: any lock another process holds, shared or not, conflicts.
      struct flock probe{};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      held = fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    }
    close(fd);  // also drops our own flock
    if (held) return true;
  }
  if (unlink(lockFile.c_str()) == 0) return false;
  return errno == EACCES || errno == EPERM || errno == EBUSY;
}

bool DeleteProfileTree(std::u16string_view Folder, uint64_t DeadlineTick) {
  std::string path = StringToUtf8(Folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    // Files lose their read-only mode; links go as links, never entered.
    EmptyFolderAt(fd, {.DeadlineTick = DeadlineTick, .MakeWritable = true});
    close(fd);
  }
  rmdir(path.c_str());
  return Gone(path);
}

int32_t PdfTimeLimitMS() { return 0; }

void AddBrowserProfile(std::u16string_view Folder) {
  std::lock_guard guard(gProfilesLock);
  if (gProfiles == nullptr) gProfiles = new std::vector<String>;
  gProfiles->emplace_back(Folder);
}

void InitializeWeb() {
  ImageMagickProc = ImageMagickEntry;
  {
    std::lock_guard guard(gProfilesLock);
    if (gProfiles == nullptr) gProfiles = new std::vector<String>;
  }
  // Camera thumbnails are JPEG files. (Nothing to set for the XML document
  // factory: this program's XML layer never resolves a DTD.)
  static std::once_flag thm;
  std::call_once(thm, [] { platform::imaging::AddFormatExtension(platform::imaging::TImageFormat::Jpeg, "thm"); });
}

void FinalizeWeb() {
  FlushDeferredNotices();
  detail::ClearEncoderCache();
  detail::SweepBrowserProfiles();
  ImageMagickProc = nullptr;
}

}  // namespace conversion
