#include "conversion/TempStageSweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "base/Tokens.h"
#include "base/xFileUtil.h"
#include "conversion/FolderEmptying.h"
#include "platform/process/Process.h"
#include "platform/rtl/Switches.h"

namespace conversion {

namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

constexpr const char kRootName[] = "zv_magick";
constexpr const char kStampName[] = "zv_magick_sweep.stamp";
constexpr uint64_t kSweepIntervalMs = 600000;             // one sweep per process every 10 minutes
constexpr int64_t kStampMinAge = 1200000000;              // 120 s between sweeps of all processes
constexpr int kSweepBudgetMs = 200;
constexpr size_t kMaxCandidates = 4096;
constexpr int64_t kUnitsPerSecond = 10000000;             // 100-ns units

uint64_t SystemTick() { return platform::process::TickCount64(); }

int64_t SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kUnitsPerSecond + ts.tv_nsec / 100;
}

const detail::TStageClock kSystemClock{SystemTick, SystemNow};
std::atomic<const detail::TStageClock*> gClock{&kSystemClock};

uint64_t Tick() { return gClock.load()->Tick(); }
int64_t Now() { return gClock.load()->SystemTime(); }

// The module's one lock: the folder list, the last-sweep tick and the stamp.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::vector<String> gDirList;  // TMagickDirList
uint64_t gLastSweepTick = 0;
std::atomic<uint64_t> gDirCounter{0};
String gRootOverride;  // guarded by Lock()

thread_local String tCurrentStage;

String Decimal(uint64_t value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return platform::AsciiToString(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

std::string WithoutSlash(std::u16string_view folder) {
  std::string path = StringToUtf8(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

int64_t ToUnits(const statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * kUnitsPerSecond + t.tv_nsec / 100;
}

// A real folder (not a link) that we own and nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

void RemoveAllStageDirs() {
  std::vector<String> taken;
  {
    std::lock_guard guard(Lock());
    taken.swap(gDirList);
  }
  for (const String& folder : taken) {
    try {
      DeleteTreeDepth(folder, 2);
    } catch (...) {
    }
  }
}

}  // namespace

bool MagickStagingDisabled() { return platform::SwitchIsSet("MAGICKTEMPDIR"); }

String MagickTempRoot() {
  {
    std::lock_guard guard(Lock());
    if (!gRootOverride.empty()) return gRootOverride;
  }
  // The root sits in the per-user temporary folder (mode 0700), so no other user
  // can plant or swap folders in it.
  try {
    String temp = base::TempDir();
    if (temp.empty()) return {};
    if (temp.back() != u'/') temp.push_back(u'/');
    return temp + platform::AsciiToString(kRootName) + u"/";
  } catch (...) {
    return {};
  }
}

String CreateMagickStageDir() {
  const String root = MagickTempRoot();
  if (root.empty()) return {};
  const std::string rootPath = WithoutSlash(root);
  if (mkdir(rootPath.c_str(), 0700) != 0 && errno != EEXIST) return {};
  if (!IsPrivateFolder(rootPath)) return {};
  const uint64_t n = gDirCounter.fetch_add(1) + 1;
  const String folder = root + Decimal(static_cast<uint32_t>(getpid())) + u"_" + Decimal(Tick()) + u"_" + Decimal(n);
  // mkdir fails on any existing name, so the folder is ours alone.
  if (mkdir(StringToUtf8(folder).c_str(), 0700) != 0) return {};
  String withDelim = folder + u"/";
  std::lock_guard guard(Lock());
  gDirList.push_back(withDelim);
  return withDelim;
}

void RemoveMagickStageDir(std::u16string_view Folder) {
  try {
    DeleteTreeDepth(Folder, 2);
  } catch (...) {
  }
  std::lock_guard guard(Lock());
  std::erase_if(gDirList, [&](const String& entry) { return platform::SameText(entry, Folder); });
}

String BeginMagickStage() {
  String saved = tCurrentStage;
  if (MagickStagingDisabled()) return saved;
  try {
    tCurrentStage = CreateMagickStageDir();
  } catch (...) {
    tCurrentStage = saved;  // the run goes on without a folder of its own
  }
  return saved;
}

void EndMagickStage(std::u16string_view Saved) {
  String taken = std::move(tCurrentStage);
  tCurrentStage = String(Saved);
  if (!taken.empty() && !platform::SameText(taken, Saved)) RemoveMagickStageDir(taken);
}

String CurrentMagickStageDir() { return tCurrentStage; }

String MagickTmpDirEnvEntry() {
  if (tCurrentStage.empty()) return {};
  return u"MAGICK_TMPDIR=" + base::DelPathDelim(tCurrentStage);
}

bool SweepMagickTemp(uint32_t& Checked, uint32_t& Deleted, uint32_t& Kept) {
  Checked = Deleted = Kept = 0;
  try {
    if (MagickStagingDisabled()) return false;
    const String root = MagickTempRoot();
    if (root.empty()) return false;
    const std::string rootPath = WithoutSlash(root);
    struct stat st;
    if (lstat(rootPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;

    std::lock_guard guard(Lock());
    const uint64_t tick = Tick();
    if (gLastSweepTick != 0 && tick - gLastSweepTick < kSweepIntervalMs) return false;

    // The stamp, held with an exclusive lock, keeps two processes from sweeping at
    // once; its last-write time is the time of the last sweep of any process.
    const std::string stampPath = rootPath + "/" + kStampName;
    bool existed = false;
    int fd = open(stampPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      existed = true;
      fd = open(stampPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return false;
    struct StampCloser {
      int fd;
      ~StampCloser() { close(fd); }
    } closer{fd};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    const int64_t now = Now();
    if (existed) {
      struct stat stamp;
      if (fstat(fd, &stamp) == 0) {
        const int64_t written = static_cast<int64_t>(stamp.st_mtim.tv_sec) * kUnitsPerSecond + stamp.st_mtim.tv_nsec / 100;
        // A process's first sweep runs whatever the stamp says: the run killed just
        // before this start left its folder (and ImageMagick's cache) behind.
        if (gLastSweepTick != 0 && now - written < kStampMinAge) return false;
      }
    }
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(now / kUnitsPerSecond);
    times[1].tv_nsec = static_cast<long>((now % kUnitsPerSecond) * 100);
    futimens(fd, times);
    gLastSweepTick = tick;
    detail::SweepStaleStageDirs(root, kSweepBudgetMs, Checked, Deleted, Kept);
    return true;
  } catch (...) {
    Checked = Deleted = Kept = 0;
    return false;
  }
}

bool DeleteTreeDepth(std::u16string_view Folder, int Depth) {
  const std::string path = WithoutSlash(Folder);
  if (path.empty()) return false;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  EmptyFolderAt(fd, {.Depth = std::max(Depth, 0), .KeepFolderLinks = true});
  close(fd);
  return rmdir(path.c_str()) == 0;
}

void InitializeTempStageSweep() {}

void FinalizeTempStageSweep() {
  try {
    RemoveAllStageDirs();
  } catch (...) {
  }
}

namespace detail {

void SetStageClock(const TStageClock* Clock) { gClock.store(Clock != nullptr ? Clock : &kSystemClock); }

void SetMagickTempRootOverride(std::u16string_view Root) {
  std::lock_guard guard(Lock());
  gRootOverride = String(Root);
}

void ResetSweepState() {
  std::lock_guard guard(Lock());
  gLastSweepTick = 0;
}

size_t StageDirCount() {
  std::lock_guard guard(Lock());
  return gDirList.size();
}

bool ParseStageDirName(std::u16string_view Name, TStageDirName& Parsed) {
  Parsed = TStageDirName{};
  int64_t fields[3];
  size_t pos = 0;
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      if (pos >= Name.size() || Name[pos] != u'_') return false;
      ++pos;
    }
    size_t start = pos;
    uint64_t value = 0;
    bool overflow = false;
    while (pos < Name.size() && Name[pos] >= u'0' && Name[pos] <= u'9') {
      const uint64_t digit = static_cast<uint64_t>(Name[pos] - u'0');
      if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) overflow = true;
      if (!overflow) value = value * 10 + digit;
      ++pos;
    }
    const size_t digits = pos - start;
    if (digits < 1 || digits > 20) return false;
    fields[f] = overflow ? -1 : static_cast<int64_t>(value);
  }
  if (pos != Name.size()) return false;
  if (fields[0] < 1 || fields[0] > 4294967295LL) return false;
  Parsed.Pid = fields[0];
  Parsed.Tick = fields[1];
  return true;
}

bool StageOwnerAlive(int64_t Pid, int64_t FolderCreated) {
  if (Pid <= 0 || Pid > std::numeric_limits<pid_t>::max()) return false;
  return platform::process::ProcessRunsSince(static_cast<pid_t>(Pid), FolderCreated);
}

int64_t FileCreationTime(std::u16string_view Path) {
  struct statx sx{};
  if (statx(AT_FDCWD, WithoutSlash(Path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &sx) != 0)
    return 0;
  // Without a birth time the change time stands in: never earlier than creation.
  return (sx.stx_mask & STATX_BTIME) != 0 ? ToUnits(sx.stx_btime) : ToUnits(sx.stx_ctime);
}

// Whether a folder's owner still runs decides, not its age: the folder of a run
// killed a minute ago holds a copy of its source and ImageMagick's cache.
void SweepStaleStageDirs(std::u16string_view Root, int BudgetMs, uint32_t& Checked, uint32_t& Deleted,
                         uint32_t& Kept) {
  const uint64_t deadline = Tick() + static_cast<uint64_t>(BudgetMs);

  struct Candidate {
    String Name;
    int64_t Pid;
    int64_t Created;
  };
  std::vector<Candidate> candidates;
  const std::string rootPath = WithoutSlash(Root);
  String rootWithDelim = String(Root);
  if (rootWithDelim.empty() || rootWithDelim.back() != u'/') rootWithDelim.push_back(u'/');
  int rootFd = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (rootFd < 0) return;
  DIR* dir = fdopendir(rootFd);
  if (dir == nullptr) {
    close(rootFd);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    if (candidates.size() >= kMaxCandidates || Tick() > deadline) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct statx sx{};
    if (statx(rootFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_BTIME |
                                                             STATX_CTIME, &sx) != 0)
      continue;
    if (!S_ISDIR(sx.stx_mode) || (sx.stx_mode & S_IWUSR) == 0) continue;  // links are not S_ISDIR here
    const String uname = Utf8ToString(name);
    TStageDirName parsed;
    if (!ParseStageDirName(uname, parsed)) continue;
    const int64_t created = (sx.stx_mask & STATX_BTIME) != 0 ? ToUnits(sx.stx_btime) : ToUnits(sx.stx_ctime);
    candidates.push_back({uname, parsed.Pid, created});
  }
  closedir(dir);

  for (size_t i = 0; i < candidates.size(); ++i) {
    if (Tick() > deadline) {
      Kept += static_cast<uint32_t>(candidates.size() - i);
      break;
    }
    ++Checked;
    const Candidate& c = candidates[i];
    if (StageOwnerAlive(c.Pid, c.Created)) {
      ++Kept;
    } else if (DeleteTreeDepth(rootWithDelim + c.Name, 2)) {
      ++Deleted;
    } else {
      ++Kept;
    }
  }
}

}  // namespace detail

}  // namespace conversion
