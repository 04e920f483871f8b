/*
 * Supplies file, path, temporary-name, command-line and console helpers on Linux for callers that
 * may still pass Windows-style paths. Text comes in as UTF-16 and is turned into UTF-8 just before
 * a system call. Temporary names are created exclusively in a private folder and recorded in one
 * locked state; FinalizeFileUtil deletes them, and InitializeFileUtil sweeps up what dead
 * processes left behind. Whole-file writes go through a temporary file and a rename where the
 * target allows it, and otherwise straight into the target. Errors come back as errno codes from
 * the lower helpers and become exceptions in the outer ones.
 */
#include "base/xFileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/xWinExec.h"
#include "platform/process/Process.h"

// ShellOpen hands this on, so the opener starts with the environment of this process.
extern char** environ;

namespace base {

namespace {

// Both separators count, because names may come in either style.
bool IsDelim(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

String ExeDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link the current folder stands in, so callers get a usable prefix in any
  // case.
  if (ec) return String(u"./");
  String dir = platform::Utf8ToString(exe.parent_path().string());
  if (dir.empty() || dir.back() != u'/') dir.push_back(u'/');
  return dir;
}

String AddPathDelim(std::u16string_view path) {
  if (path.empty() || IsDelim(path.back())) return String(path);
  // A single character is taken for a drive letter: "C" becomes "C:\".
  if (path.size() == 1) return String(path) + u":\\";
  // Follows the style already in the path: "a/b" gets "/", while "ab", which has no separator at
  // all, gets "\".
  return String(path) + (path.find(u'/') != std::u16string_view::npos ? u'/' : u'\\');
}

String DelPathDelim(std::u16string_view path) {
  // A lone "/" is the root and must stay. Only one separator is taken off: "a//" becomes "a/".
  if (path.size() <= 1 || !IsDelim(path.back())) return String(path);
  // "C:\" keeps its separator, since "C:" alone means the current folder of that drive on Windows.
  if (path.size() == 3 && IsAsciiLetter(path[0]) && path[1] == u':') return String(path);
  return String(path.substr(0, path.size() - 1));
}

String SysErrorText(int code) {
  // Zero asks for the last error, so call this before anything else can change errno.
  if (code == 0) code = errno;
  // Gives a null pointer for a code it does not know, which becomes an empty text below.
  const char* text = strerrordesc_np(code);
  if (text == nullptr) return {};
  return platform::Utf8ToString(text);
}

int ShellOpen(std::u16string_view file, std::u16string_view parameters, std::u16string_view folder, int) {
  std::vector<std::string> args = {"xdg-open", platform::StringToUtf8(file)};
  // All parameters travel as one argument. No shell is involved, so blanks and quotes in them have
  // no special meaning.
  if (!parameters.empty()) args.push_back(platform::StringToUtf8(parameters));
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change until the spawn is
  // done.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The runner's search: PATH's folders only, never the current folder.
  const std::string program = platform::process::FindProgram("xdg-open");
  if (program.empty()) return 2;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir = platform::StringToUtf8(folder);
  // Changes the folder in the child only; the current folder of this process stays as it is.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 2;  // the handler is missing: "file not found" in the shell's codes
  // The opener exits on its own; reap it without holding up the caller.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return 42;
}

// ---------------------------------------------------------------------------
// Module state

std::atomic<bool> VerboseLog{false};

namespace {

using platform::StringToUtf8;
using platform::Utf8ToString;

std::string U8(std::u16string_view text) { return StringToUtf8(text); }

// Only A to Z are changed, by adding 32 (65 becomes 97); accented letters stay as they are,
// whatever the locale.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Trimming as the runtime does it: characters up to the blank go at both ends.
std::u16string_view TrimControls(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  // A view into the caller's text, not a copy, so that text must outlive it. Text made only of
  // blanks gives an empty view.
  return text.substr(b, e - b);
}

String Decimal(uint64_t value) { return platform::AsciiToString(std::to_string(value)); }

// Temporary folder and the files and folders made there, deleted at shut-down.
struct TempState {
  // Guards all the members below. It is not recursive, so do not call TempDir, RandomNumber or
  // RememberIfTemp while holding it.
  std::mutex Lock;
  std::string Folder;  // with trailing "/", empty until first asked for
  // Decides whether shut-down may remove the whole folder; a folder that other runs share has to
  // stay.
  bool FolderIsOurs = false;  // made with mkdtemp for this process only
  std::set<std::string> Files;
  std::mt19937 Random;
  bool Seeded = false;
};

TempState& Temp() {
  // Created on first use, which makes it independent of the order in which other static objects
  // are built.
  static TempState state;
  return state;
}

uint32_t RandomNumber() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.Lock);
  if (!t.Seeded) {
    std::random_device device;
    t.Random.seed(device() ^ static_cast<uint32_t>(platform::process::TickCount64()) ^ static_cast<uint32_t>(getpid()));
    t.Seeded = true;
  }
  // The largest value has ten digits, which is the limit ParseReservationName sets for the first
  // field.
  return std::uniform_int_distribution<uint32_t>(0, 2147483646)(t.Random);
}

// A folder we may keep private files in: a real folder (not a link), ours, closed
// to everybody else.
bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat looks at the name itself, so a link to a folder is refused even when its target would
  // do.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // 077 covers all rights of group and others. Mode 0755 leaves 055, so the folder is closed to
  // 0700; it is refused if that fails.
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// The caller must hold t.Lock. The choice is made once and kept, so later changes of TMPDIR have
// no effect.
std::string PrivateTempFolder(TempState& t) {
  if (!t.Folder.empty()) return t.Folder;
  const char* env = getenv("TMPDIR");
  // A relative TMPDIR is ignored, as its meaning would change with the current folder.
  std::string base = env != nullptr && env[0] == '/' ? env : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // The user id keeps users who share the same base folder apart.
  std::string mine = base + "/tessivo-" + std::to_string(geteuid());
  // An existing folder is accepted only after IsPrivateFolder has checked it; other mkdir errors
  // go on to the second way.
  if (mkdir(mine.c_str(), 0700) == 0 || (errno == EEXIST && IsPrivateFolder(mine))) {
    t.Folder = mine + "/";
    return t.Folder;
  }
  // Somebody else holds the name: a folder of our own for this process only.
  std::string pattern = mine + "-XXXXXX";
  // mkdtemp replaces the X characters in the string itself, so pattern holds the real name
  // afterwards.
  if (mkdtemp(pattern.data()) != nullptr) {
    t.Folder = pattern + "/";
    t.FolderIsOurs = true;
    return t.Folder;
  }
  throw platform::EInOutError("Cannot create a private temporary folder in " + base, errno);
}

// Creates the file exclusively; answers the errno code, 0 on success.
int CreateExclusive(const std::string& path) {
  // O_EXCL makes an existing name fail with EEXIST, a link included, so success means that this
  // call made the file. 0600 keeps other users out.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

void RememberIfTemp(const std::string& path) {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.Lock);
  // Folder ends in "/", so a neighbouring folder whose name merely begins the same does not match.
  // Files outside the temporary folder are not recorded and thus not deleted at shut-down.
  if (!t.Folder.empty() && path.compare(0, t.Folder.size(), t.Folder) == 0) t.Files.insert(path);
}

bool FileOrFolderExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link whose target is missing counts as not existing.
  return stat(path.c_str(), &st) == 0;
}

// AddPathDelim for real folders here: "/" is the only separator the system knows.
String WithSlash(std::u16string_view folder) {
  String result(folder);
  if (!result.empty() && result.back() != u'/') result.push_back(u'/');
  return result;
}

bool HasDrivePart(std::u16string_view path) { return path.size() >= 2 && path[1] == u':'; }

// The parts of a "?" pattern.
struct NumberedPattern {
  String Prefix;  // "\\?\" set aside
  String Before, After;
  size_t Width = 0;

  // Fills up with zeros to Width but never cuts: with Width 3, counter 7 gives "007" and 1000
  // gives "1000", so names go on past the pattern's digits.
  String Candidate(uint64_t counter) const {
    std::string digits = std::to_string(counter);
    String name = Prefix + Before;
    if (digits.size() < Width) name.append(Width - digits.size(), u'0');
    name += platform::AsciiToString(digits) + After;
    // Only names with a drive part and no prefix yet are handed to ToLongPath, once they reach 260
    // characters.
    if (Prefix.empty() && name.size() >= 260 && HasDrivePart(name)) name = ToLongPath(name);
    return name;
  }
};

// False when the pattern holds no counter.
bool ParsePattern(std::u16string_view pattern, NumberedPattern& out) {
  std::u16string_view rest = pattern;
  // The prefix holds a "?" of its own, which would otherwise be taken for the counter.
  if (rest.substr(0, 4) == u"\\\\?\\") {
    out.Prefix = u"\\\\?\\";
    rest.remove_prefix(4);
  }
  size_t first = rest.find(u'?');
  if (rest.empty() || first == std::u16string_view::npos) return false;
  out.Before = String(rest.substr(0, first));
  // All question marks are counted, but the number goes where the first one stood: "a?b?.txt"
  // gives Before "a", After "b.txt" and Width 2, hence "a00b.txt".
  for (size_t i = first; i < rest.size(); ++i) {
    if (rest[i] == u'?') ++out.Width;
    else out.After.push_back(rest[i]);
  }
  return true;
}

// ---- console ----
std::atomic<bool> gConsoleAttempted{false};
std::atomic<bool> gHasStdOut{false};
// Set after the first failed write; from then on ConsoleLog gives up at once instead of trying
// again.
std::atomic<bool> gConsoleBroken{false};

// Writes all bytes to standard output without letting a closed pipe end the program.
bool WriteStdOut(const std::string& bytes) {
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  // Remembers whether a SIGPIPE was already waiting, because that one is not ours to take away.
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  // While the signal is blocked in this thread, writing to a closed pipe fails with EPIPE instead
  // of ending the process.
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  bool ok = true;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    // Interrupted before anything was written: try again with the same rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!ok && errno == EPIPE && !wasPending) {
    timespec zero{0, 0};
    // Takes the signal our own write raised, without waiting. Left pending, it would strike as
    // soon as the old mask is restored on the next line.
    sigtimedwait(&pipeOnly, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

// Windows-1252 for the code points 0x80 to 0x9F; 0 where the code page leaves a
// hole (those bytes map to the C1 control of the same value).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string ToCp1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // These code points have the same value as their byte in the code page.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // The holes pass straight through, so 0x81 is written as byte 0x81. A code point such as 0x80,
    // whose byte has another meaning, ends up as "?" below.
    if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] == 0) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const char16_t* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
    if (hit != std::end(kCp1252High) && c != 0) {
      // The place in the table gives the byte: 0x20AC is entry 0 and becomes 0x80.
      out.push_back(static_cast<char>(0x80 + (hit - std::begin(kCp1252High))));
      continue;
    }
    // Skips the second half of a surrogate pair, so one character outside the basic plane gives
    // one "?" and not two.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out.push_back('?');
  }
  return out;
}

String ExpandedName(std::u16string_view fileName) {
  std::error_code ec;
  // Builds on the current folder and then removes "." and ".." in the text alone; links are not
  // resolved and the file need not exist.
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(U8(fileName)), ec);
  if (ec) return String(fileName);
  return Utf8ToString(p.lexically_normal().string());
}

// Writes all bytes; 0 or the errno code.
int WriteFully(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // write may take only part of the bytes, so the loop goes on with the rest.
    done += static_cast<size_t>(n);
  }
  return 0;
}

// The old way, for targets that cannot be replaced: create or truncate, then write.
int WriteInPlace(const std::string& path, std::string_view bytes, TFileWriteStep& failedStep) {
  // Tells the caller how far it got: a failure during Create means that nothing was written.
  failedStep = TFileWriteStep::Create;
  // O_TRUNC empties an existing file at once, so a later write error leaves it short. That is why
  // WriteWholeFile prefers the rename.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  failedStep = TFileWriteStep::Write;
  int error = WriteFully(fd, bytes);
  // Some file systems report a failed write only at close; an earlier error keeps its place.
  if (close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Gives each replacement in this process its own temporary name, even when several threads write
// at the same time.
std::atomic<uint32_t> gReplaceCounter{0};

}  // namespace

// The code is shown unsigned: -1 appears as 4294967295.
EOSError::EOSError(int errorCode)
    : Exception(u"System Error.  Code: " + Decimal(static_cast<uint32_t>(errorCode)) + u".\n" + SysErrorText(errorCode)),
      ErrorCode(errorCode) {}

void InitializeFileUtil() {
  InitializeProcessRunner();
  // Reservations of runs that were killed, or of test programs that ended without
  // their shut-down, would otherwise pile up.
  try {
    // A platform::Exception raised here, as when no private folder can be made, is dropped:
    // start-up goes on without the sweep.
    detail::SweepStaleReservations(TempDir());
  } catch (const platform::Exception&) {
  }
}

void FinalizeFileUtil() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.Lock);
  // Files already gone make unlink fail, which does no harm here.
  for (const std::string& file : t.Files) unlink(file.c_str());
  t.Files.clear();
  if (t.FolderIsOurs) {
    std::error_code ec;
    std::filesystem::remove_all(t.Folder, ec);
    // Cleared so that a later TempDir picks a folder again instead of naming the removed one.
    t.Folder.clear();
    t.FolderIsOurs = false;
  }
}

namespace {

// "<random>_<pid>_<tick>", decimal fields: the shape of a TempBaseName. False
// leaves pid 0.
// A reservation's name, or with Derived the name of a file made from one: the
// reservation's name followed by '_' or '.' and anything (a killed run's page
// bitmaps); Length is the reservation's part.
bool ParseReservationName(std::string_view name, pid_t& pid, bool Derived = false, size_t* Length = nullptr) {
  pid = 0;
  // Enough digits for two 32-bit numbers and a 64-bit tick. A longer run of digits stops at the
  // limit and then fails on the separator or the end.
  constexpr size_t kMaxDigits[3] = {10, 10, 20};
  uint64_t fields[3] = {};
  size_t pos = 0;
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      if (pos >= name.size() || name[pos] != '_') return false;
      ++pos;
    }
    const size_t start = pos;
    while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9' && pos - start < kMaxDigits[f])
      fields[f] = fields[f] * 10 + static_cast<uint64_t>(name[pos++] - '0');
    if (pos == start) return false;
  }
  const bool whole = pos == name.size();
  // "5_77_900" passes as a reservation of process 77. With Derived a tail is required:
  // "5_77_900_p1.bmp" passes with Length 8, and the bare name is refused.
  if (Derived ? whole || (name[pos] != '_' && name[pos] != '.') : !whole) return false;
  // Tested before the cast, so that a number too large for pid_t cannot turn into some other
  // process.
  if (fields[1] < 1 || fields[1] > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  pid = static_cast<pid_t>(fields[1]);
  if (Length != nullptr) *Length = pos;
  return true;
}

// Counts in steps of 100 ns: 2 s and 500 ns give 20000005.
int64_t ToUnits(const statx_timestamp& t) { return static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100; }

}  // namespace

// For a name from TempBaseName that is no longer needed. An empty name is ignored, so it may be
// called without having reserved one.
void ReleaseTempBaseName(std::u16string_view name) {
  if (!name.empty()) detail::DeleteTempFile(name);
}

namespace detail {
void DeleteTempFile(std::u16string_view fileName) {
  std::string path = U8(fileName);
  unlink(path.c_str());
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.Lock);
  // Forgotten after the deletion, so that shut-down does not delete a file made later under the
  // same name.
  t.Files.erase(path);
}

size_t SweepStaleReservations(std::u16string_view folder) {
  const std::string path = U8(folder);
  // The folder is opened once, and the calls below work relative to dirFd, so they stay in this
  // folder even if its path changes meanwhile.
  int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    // Needed only here: once fdopendir succeeds, the handle belongs to dir and closedir closes it.
    close(dirFd);
    return 0;
  }
  size_t looked = 0, deleted = 0;
  std::set<std::string> stale;
  auto ours = [&](const char* name, bool empty, int64_t* created) {
    struct statx sx {};
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_UID | STATX_BTIME | STATX_CTIME, &sx) != 0)
      return false;
    // Limits deletion to regular files of this user; links, folders and files of others stay.
    if (!S_ISREG(sx.stx_mode) || (empty && sx.stx_size != 0) || sx.stx_uid != geteuid()) return false;
    // Without a birth time the change time stands in: never earlier than creation.
    if (created != nullptr)
      *created = (sx.stx_mask & STATX_BTIME) != 0 ? ToUnits(sx.stx_btime) : ToUnits(sx.stx_ctime);
    return true;
  };
  while (dirent* entry = readdir(dir)) {
    // Counts every entry, not only the matching ones, so a crowded folder cannot hold up start-up
    // for long.
    if (++looked > kMaxSweptReservations) break;
    pid_t pid = 0;
    if (!ParseReservationName(entry->d_name, pid)) continue;
    // Only what a reservation is: an empty file of ours.
    int64_t created = 0;
    if (!ours(entry->d_name, true, &created)) continue;
    // The creation time goes along with the pid because a pid may have been given to another
    // process since.
    if (platform::process::ProcessRunsSince(pid, created)) continue;
    if (unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++deleted;
      // Remembers the deleted reservation so that the second pass can find what was made from it.
      stale.insert(entry->d_name);
    }
  }
  // Files a killed run made from its reservations (page bitmaps of tens of MB) go
  // with them.
  if (!stale.empty()) {
    // A second pass is needed because a folder has no fixed order: a derived file may be listed
    // before its reservation.
    rewinddir(dir);
    looked = 0;
    while (dirent* entry = readdir(dir)) {
      if (++looked > kMaxSweptReservations) break;
      pid_t pid = 0;
      size_t length = 0;
      if (!ParseReservationName(entry->d_name, pid, true, &length)) continue;
      // Only files of reservations deleted in this sweep qualify, so those of running processes
      // stay. They need not be empty.
      if (!stale.contains(std::string(entry->d_name, length)) || !ours(entry->d_name, false, nullptr)) continue;
      if (unlinkat(dirFd, entry->d_name, 0) == 0) ++deleted;
    }
  }
  closedir(dir);
  return deleted;
}
}  // namespace detail

// ---- paths and names ----

String FileExtLower(std::u16string_view fileName) {
  size_t dot = fileName.find_last_of(u".\\/:");
  // A dot counts only after the last separator: "a.b/c" has no extension, while "a/c.TXT" gives
  // "txt".
  if (dot == std::u16string_view::npos || fileName[dot] != u'.') return {};
  String ext(fileName.substr(dot + 1));
  for (char16_t& c : ext) c = AsciiLower(c);
  return ext;
}

String FileNameNoExt(std::u16string_view fileName, bool KeepPath) {
  size_t dot = fileName.find_last_of(u".\\/:");
  std::u16string_view name = fileName;
  // "C:\a.b\c.txt" becomes "C:\a.b\c" with KeepPath and "c" without. A dot in a folder name is
  // left alone, because the search stops at the separator.
  if (dot != std::u16string_view::npos && fileName[dot] == u'.') name = fileName.substr(0, dot);
  if (!KeepPath) {
    size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) name = name.substr(slash + 1);
  }
  return String(name);
}

String ExtractFileNameAny(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  // A path that ends in a separator gives an empty name.
  return String(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

String TempDir() {
  TempState& t = Temp();
  std::lock_guard<std::mutex> guard(t.Lock);
  // The first call creates the folder and raises when none can be had. The result ends in "/".
  return Utf8ToString(PrivateTempFolder(t));
}

String TempBaseName() {
  const String folder = TempDir();
  const String pid = Decimal(static_cast<uint32_t>(getpid()));
  String name;
  for (int attempt = 0; attempt < 65536; ++attempt) {
    // The pid in the middle is what the sweep reads back to learn whose reservation it is, so keep
    // this shape and ParseReservationName in step.
    name = folder + Decimal(RandomNumber()) + u"_" + pid + u"_" + Decimal(platform::process::TickCount64());
    std::string path = U8(name);
    int error = CreateExclusive(path);
    if (error == 0) {
      // The empty file stays in place to hold the name until ReleaseTempBaseName or shut-down
      // removes it.
      RememberIfTemp(path);
      return name;
    }
    if (error != EEXIST) break;  // the caller's own create will report it
  }
  return name;
}

String TempFileWithExt(std::u16string_view extension) { return UniqueTempName(TempDir(), extension); }

String UniqueTempName(std::u16string_view folder, std::u16string_view extension) {
  String ext(extension);
  // "txt" becomes ".txt", ".txt" stays, and an extension made of blanks is dropped on the next
  // line.
  if (!TrimControls(ext).empty() && ext[0] != u'.') ext.insert(ext.begin(), u'.');
  if (TrimControls(ext).empty()) ext.clear();
  String pattern = WithSlash(folder) + Decimal(RandomNumber()) + u"_" +
                   Decimal(platform::process::TickCount64()) + u"_???" + ext;
  NumberedPattern parts;
  ParsePattern(pattern, parts);
  // Deliberately created here and exclusively: a name that is merely free could be
  // taken by someone else before the caller creates it.
  for (uint64_t counter = 0;; ++counter) {
    String name = parts.Candidate(counter);
    std::string path = U8(name);
    int error = CreateExclusive(path);
    if (error == 0) {
      RememberIfTemp(path);
      return name;
    }
    // For errors other than a taken name, more numbers would not help. The name is returned
    // although no file was made, and the caller's own create meets the error.
    if (error != EEXIST) return name;
  }
}

String UniqueNumberedName(std::u16string_view pattern) {
  NumberedPattern parts;
  // Without a "?" there is nothing to count, so the text comes back unchanged even if such a file
  // exists.
  if (!ParsePattern(pattern, parts)) return String(pattern);
  for (uint64_t counter = 0;; ++counter) {
    String name = parts.Candidate(counter);
    // This only looks and creates nothing, so someone else may take the name before the caller
    // does. UniqueTempName closes that gap by creating the file.
    if (!FileOrFolderExists(U8(name))) return name;
  }
}

String ToLongPath(std::u16string_view path) {
  String result(path);
  if (path.size() >= 255 && path.substr(0, 4) != u"\\\\?\\" && path.substr(0, 4) != u"http") {
    // Of the two leading backslashes one is dropped: "\\server\share" becomes
    // "\\?\UNC\server\share".
    if (path.substr(0, 2) == u"\\\\") result = u"\\\\?\\UNC" + String(path.substr(1));
    else result = u"\\\\?\\" + String(path);
  }
  // Done for short paths as well, so the result may differ from the input even below 255
  // characters.
  return EscapeDeviceNames(result);
}

String EscapeDeviceNames(std::u16string_view path) {
  static constexpr std::u16string_view kDevices[] = {
      u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6", u"COM7",
      u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3", u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9",
  };
  String result;
  result.reserve(path.size());
  size_t start = 0;
  for (;;) {
    size_t end = path.find(u'\\', start);
    // Only "\" divides the parts, and a whole part has to match: "C:\con\x" becomes "C:\_con_\x",
    // while "con.txt" stays.
    std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? end : end - start);
    bool device = std::any_of(std::begin(kDevices), std::end(kDevices),
                              [&](std::u16string_view d) { return SameTextAscii(part, d); });
    if (device) result += u"_" + String(part) + u"_";
    else result += part;
    if (end == std::u16string_view::npos) break;
    result.push_back(u'\\');
    start = end + 1;
  }
  return result;
}

// Answers true only when the current folder was this one or lay below it and the move to the
// parent worked.
bool LeaveDirIfCurrent(std::u16string_view folder) {
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec) return false;
  std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(U8(folder)), ec);
  if (ec) return false;
  target = target.lexically_normal();
  std::string targetText = target.string();
  while (targetText.size() > 1 && targetText.back() == '/') targetText.pop_back();
  // Without its trailing "/", parent_path gives the real parent; for "/a/b/" it would answer
  // "/a/b".
  target = targetText;
  std::string currentText = current.string();
  if (currentText.back() != '/') currentText.push_back('/');
  // With "/" at the end of both, "/a/bc" is not taken for a folder inside "/a/b".
  if (targetText.back() != '/') targetText.push_back('/');
  // Unlike Windows, Linux names are case-sensitive, and so is this test.
  if (currentText.compare(0, targetText.size(), targetText) != 0) return false;
  std::filesystem::path parent = target.parent_path();
  // The root has no parent to go to.
  if (parent.empty() || parent == target) return false;
  // The current folder belongs to the whole process, so other threads see the change as well.
  return chdir(parent.c_str()) == 0;
}

// ---- files and folders ----

int64_t FileSizeByName(std::u16string_view path) {
  std::filesystem::path full = std::filesystem::path(U8(ExpandedName(path)));
  std::string last = full.filename().string();
  struct stat st;
  // Wildcards are honoured only in the last part of the path. A plain name gives its size, 0 for a
  // folder and -1 when it is missing.
  if (last.find_first_of("*?") == std::string::npos) {
    if (stat(full.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  }
  DIR* dir = opendir(full.parent_path().c_str());
  if (dir == nullptr) return -1;
  int64_t size = -1;
  while (dirent* entry = readdir(dir)) {
    // With FNM_PERIOD a "*" does not match names that begin with a dot, which also keeps "." and
    // ".." out.
    if (fnmatch(last.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
    std::string found = (full.parent_path() / entry->d_name).string();
    if (stat(found.c_str(), &st) != 0) continue;
    size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    // The first match in the folder's own order wins, and that order is not sorted.
    break;
  }
  closedir(dir);
  return size;
}

TNoAtimeFileStream::~TNoAtimeFileStream() {
  if (FHandle >= 0) close(FHandle);
}

// May deliver fewer bytes than asked for; 0 means the end of the file, or a count of zero or less.
int64_t TNoAtimeFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  ssize_t n;
  do n = read(FHandle, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  if (n < 0) throw platform::EInOutError(u"Stream read error. " + SysErrorText(errno), errno);
  return n;
}

int64_t TNoAtimeFileStream::Seek(int64_t offset, Origin origin) {
  int whence = origin == Origin::Beginning ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  // A failed seek answers -1 and does not raise, unlike Read.
  return lseek(FHandle, offset, whence);
}

int64_t TNoAtimeFileStream::Size() const {
  struct stat st;
  return fstat(FHandle, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

int64_t TNoAtimeFileStream::Position() const { return lseek(FHandle, 0, SEEK_CUR); }

std::unique_ptr<TNoAtimeFileStream> OpenNoAtime(std::u16string_view fileName) {
  std::string path = U8(fileName);
  // O_NOATIME is refused (EPERM) on files of other users; then open plainly and
  // let the access time follow the mount's rules.
  int fd = open(path.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because preparing the name for the message may change errno.
    int e = errno;
    platform::RaiseFileOpenError(U8(ExpandedName(fileName)), e);
  }
  return std::unique_ptr<TNoAtimeFileStream>(new TNoAtimeFileStream(fd));
}

std::vector<uint8_t> ReadFileBytes(std::u16string_view fileName, int64_t MaxCount) {
  if (fileName.empty()) return {};
  struct stat st;
  // A missing file or a folder gives no bytes and no error; a file that exists but cannot be
  // opened raises in OpenNoAtime.
  if (stat(U8(fileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  std::unique_ptr<TNoAtimeFileStream> stream = OpenNoAtime(fileName);
  int64_t size = stream->Size();
  // A negative MaxCount means the whole file. The size is taken once, so bytes appended during the
  // read are left out.
  if (MaxCount >= 0 && MaxCount < size) size = MaxCount;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    int64_t n = stream->Read(bytes.data() + done, size - done);
    if (n == 0) break;  // shrank while we read
    done += n;
  }
  // Cuts off the unread end when the file became shorter meanwhile.
  bytes.resize(static_cast<size_t>(done));
  return bytes;
}

int WriteWholeFile(std::u16string_view fileName, std::string_view bytes, TFileWriteStep& failedStep) {
  failedStep = TFileWriteStep::Create;
  std::string target = U8(fileName);
  if (target.empty()) return ENOENT;
  // A link is followed: the file it names gets the new content, the link stays.
  struct stat st;
  bool exists = lstat(target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    char* real = realpath(target.c_str(), nullptr);
    if (real == nullptr) return WriteInPlace(target, bytes, failedStep);  // dangling: created as before
    target = real;
    // realpath allocated the buffer, and the string now has its own copy.
    free(real);
    exists = stat(target.c_str(), &st) == 0;
  }
  // A device, a pipe or a folder must not be replaced by a regular file, so it is opened as it is.
  if (exists && !S_ISREG(st.st_mode)) return WriteInPlace(target, bytes, failedStep);

  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The temporary file goes into the target's own folder because rename works only within one
    // file system.
    temp = (slash == std::string::npos ? std::string() : folder) + ".tessivo-" + std::to_string(getpid()) + "-" +
           std::to_string(gReplaceCounter.fetch_add(1)) + ".tmp";
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a taken name is worth another number; other errors would come back each time.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error = errno;
    // A folder that takes no new files may still hold a file we may write.
    if (exists && (error == EACCES || error == EPERM) && access(target.c_str(), W_OK) == 0)
      return WriteInPlace(target, bytes, failedStep);
    return error;
  }
  // Takes the error as a value, so that close and unlink cannot overwrite it.
  auto drop = [&](int error) {
    close(fd);
    unlink(temp.c_str());
    return error;
  };
  if (exists) {
    // The new file takes over the old one's mode before it holds any content.
    fchmod(fd, st.st_mode & 07777);
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give away: the file becomes the writer's, as a new one would.
    }
  }
  failedStep = TFileWriteStep::Write;
  if (int error = WriteFully(fd, bytes)) return drop(error);
  // On disk before the name moves, so that a crash leaves the old or the new file.
  if (fsync(fd) != 0 && errno != EINVAL) return drop(errno);
  // Does not go through drop, because the handle must not be closed twice.
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return error;
  }
  // The rename swaps the file in one step, so readers find either the old content or the new,
  // never a part of it.
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    failedStep = TFileWriteStep::Create;
    return error;
  }
  return 0;
}

void WriteFileBytes(const std::vector<uint8_t>& bytes, std::u16string_view fileName) {
  TFileWriteStep step;
  const int error = WriteWholeFile(
      fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), step);
  if (error == 0) return;
  // A failure to create has its own kind of error with the full path; a failure while writing
  // gives the system's text and the name as passed.
  if (step == TFileWriteStep::Create) platform::RaiseFileCreateError(U8(ExpandedName(fileName)), error);
  throw platform::EInOutError(SysErrorText(error) + u" [" + String(fileName) + u"]", error);
}

void SaveTextFile(std::u16string_view text, std::u16string_view fileName, bool AsUTF8) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(U8(fileName)).parent_path();
  // The error is not looked at here: if the folder is still missing, the write below fails and
  // reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // UTF-8 text gets a byte order mark in front. In the other form, characters the code page lacks
  // become "?".
  const std::string bytes = AsUTF8 ? "\xEF\xBB\xBF" + StringToUtf8(text) : ToCp1252(text);
  TFileWriteStep step;
  const int error = WriteWholeFile(fileName, bytes, step);
  if (error == 0) return;
  if (AsUTF8 && step == TFileWriteStep::Create) platform::RaiseFileCreateError(U8(ExpandedName(fileName)), error);
  throw platform::EInOutError(SysErrorText(error) + u" [" + String(fileName) + u"]", error);
}

bool DeleteDirTree(std::u16string_view folder, bool RemoveSelf, bool Recurse) {
  // Refuses a blank name before it can be taken for a real folder.
  if (TrimControls(folder).empty()) return false;
  const std::string path = U8(folder);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  const String base = WithSlash(folder);
  bool result = true;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const String child = base + Utf8ToString(name);
    const std::string childPath = U8(child);
    // lstat shows a link as a link, so a link to a folder does not pass for a folder and is not
    // descended into.
    if (lstat(childPath.c_str(), &st) != 0) {
      result = false;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      // RemoveSelf goes down too: when it is false, subfolders are emptied but stay. Without
      // Recurse they are left untouched.
      if (Recurse) result = DeleteDirTree(child, RemoveSelf, true) && result;
    } else if (S_ISLNK(st.st_mode) && stat(childPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      continue;  // a link to a folder is never entered (nor followed)
    } else {
      struct stat own;
      // Links are left out, because chmod would change the file they point to.
      if (lstat(childPath.c_str(), &own) == 0 && !S_ISLNK(own.st_mode) && (own.st_mode & S_IWUSR) == 0)
        chmod(childPath.c_str(), (own.st_mode & 07777) | S_IWUSR);
      result = unlink(childPath.c_str()) == 0 && result;
    }
    // Stops at the first failure; what was deleted before that stays deleted.
    if (!result) break;
  }
  closedir(dir);
  if (!result || !RemoveSelf) return result;
  // A bare drive such as "C:" can be emptied but is not a folder to remove.
  if (folder.size() == 2 && folder[1] == u':') return result;
  // Linux lets a process remove the folder it stands in; step out first so the
  // current folder never dangles.
  LeaveDirIfCurrent(folder);
  if (rmdir(path.c_str()) == 0) return true;
  // A second try makes sense only if the current folder really was inside and could be left.
  return LeaveDirIfCurrent(folder) && rmdir(path.c_str()) == 0;
}

// ---- system and console ----

bool CmdSwitchPresent(std::u16string_view switchName) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // Arguments are separated by NUL characters here, so blanks inside an argument do not split it.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = all.find('\0');  // skip the program itself
  while (start != std::string::npos && start + 1 < all.size()) {
    size_t end = all.find('\0', start + 1);
    // When no further NUL is found, the length comes out huge and substr cuts it to the end of the
    // text.
    String arg = Utf8ToString(std::string_view(all).substr(start + 1, end - start - 1));
    // The whole argument after "-" or "/" must match, letter case aside: "-Log" and "/log" match
    // "log", "-log=1" does not.
    if (arg.size() >= 1 && (arg[0] == u'-' || arg[0] == u'/') &&
        SameTextAscii(std::u16string_view(arg).substr(1), switchName))
      return true;
    start = end;
  }
  return false;
}

void AttachConsoleOutput() {
  // exchange lets only the first caller go on; later calls return at once.
  if (gConsoleAttempted.exchange(true)) return;
  // There is no console to attach to or allocate here: standard output is what
  // the parent gave us, a terminal, a file or a pipe, or nothing at all.
  struct stat st;
  // fstat fails when the handle is closed, which is how "nothing at all" shows.
  gHasStdOut = fstat(STDOUT_FILENO, &st) == 0;
}

void ConsoleLog(std::u16string_view text, bool Force) {
  if (gConsoleBroken.load()) return;
  // Force passes over the VerboseLog setting only; a missing or broken output still keeps the text
  // back.
  if (!Force && !VerboseLog.load()) return;
  AttachConsoleOutput();
  if (!gHasStdOut.load()) return;
  if (!WriteStdOut(StringToUtf8(text) + "\n")) gConsoleBroken = true;
}

}  // namespace base
