#include "platform/process/Process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <time.h>

extern char** environ;

namespace platform::process {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// ---- the job -------------------------------------------------------------

// Fixed slots so that a signal handler can walk them without locks.
constexpr size_t kJobSlots = 1024;
std::atomic<pid_t> gJobSlots[kJobSlots];

// Signals that end the program by default; a handler is installed only where the
// disposition is still the default, and it restores that default before re-raising.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
std::atomic<bool> gHandled[65];

void KillMembers() {
  for (std::atomic<pid_t>& slot : gJobSlots) {
    pid_t group = slot.load(std::memory_order_acquire);
    if (group > 0) kill(-group, SIGKILL);
  }
}

// ---- the watcher ----
// Exit handlers and signal handlers do not run when the program is killed outright
// (SIGKILL, the out-of-memory killer). A small process of its own therefore holds
// the other end of a socket and keeps its own copy of the job's groups; when the
// socket closes, however the program ended, it kills every group still listed.

// Our end of the socket; -1 without a watcher.
std::atomic<int> gWatcherFd{-1};

struct WatchMessage {
  int32_t Op;  // kWatchAdd or kWatchRemove
  int32_t Group;
};
constexpr int32_t kWatchAdd = 1;
constexpr int32_t kWatchRemove = 2;

void TellWatcher(int32_t op, pid_t group) {
  const int fd = gWatcherFd.load(std::memory_order_acquire);
  if (fd < 0) return;
  const WatchMessage message{op, group};
  // A datagram socket keeps each message whole; a watcher that died cannot
  // raise SIGPIPE here.
  while (send(fd, &message, sizeof message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

// In the watcher after fork: only async-signal-safe calls.
[[noreturn]] void RunWatcher(int fd) {
  setsid();  // no terminal signals, no group of ours
  for (int sig = 1; sig < 65; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    signal(sig, sig == SIGINT || sig == SIGQUIT || sig == SIGHUP || sig == SIGPIPE ? SIG_IGN : SIG_DFL);
  }
  prctl(PR_SET_NAME, "tessivo-watch");
  // Hold nothing of the program's: a pipe kept open here would keep its reader
  // waiting for the watcher.
  if (fd > 3) close_range(3, static_cast<unsigned>(fd) - 1, 0);
  close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO && null != fd) close(null);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // The groups at the time of the fork, then what the program tells us.
  pid_t groups[kJobSlots];
  for (size_t i = 0; i < kJobSlots; ++i) groups[i] = gJobSlots[i].load(std::memory_order_relaxed);
  for (;;) {
    WatchMessage message;
    ssize_t got = recv(fd, &message, sizeof message, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the program is gone
    if (got != static_cast<ssize_t>(sizeof message) || message.Group <= 0) continue;
    if (message.Op == kWatchAdd) {
      bool listed = false;
      for (pid_t g : groups) listed = listed || g == message.Group;
      for (size_t i = 0; !listed && i < kJobSlots; ++i) {
        if (groups[i] == 0) {
          groups[i] = message.Group;
          listed = true;
        }
      }
    } else if (message.Op == kWatchRemove) {
      for (pid_t& g : groups) {
        if (g == message.Group) g = 0;
      }
    }
  }
  for (pid_t g : groups) {
    if (g > 0) kill(-g, SIGKILL);
  }
  _exit(0);
}

// Starts the watcher; without one the job still ends its groups on every ending
// the program itself sees.
void StartWatcher() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunWatcher(fds[1]);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  gWatcherFd.store(fds[0], std::memory_order_release);
}

// The watcher starts with the first group put in the job: until then it would have
// nothing to kill, and every program that runs no child is spared the fork.
void StartWatcherOnce() {
  static std::once_flag once;
  std::call_once(once, StartWatcher);
}

void OnExit() { KillMembers(); }

void OnEndingSignal(int sig) {
  int saved = errno;
  KillMembers();
  errno = saved;
  // SA_RESETHAND put the default back; the signal is blocked until we return, and
  // then ends the program as it would have without us.
  raise(sig);
}

// ---- starting --------------------------------------------------------------

struct ExecImage {
  std::string Path;
  std::vector<char*> Argv;
  std::vector<char*> Envp;
  char** EnvpPtr = nullptr;
};

// Everything the child needs is prepared before fork: after it only
// async-signal-safe calls are allowed.
int PrepareImage(const SpawnRequest& request, ExecImage& image) {
  if (request.Argv.empty() || request.Argv[0].empty()) return EINVAL;
  const std::string& name = request.Argv[0];
  image.Path = name.find('/') != std::string::npos ? name : FindProgram(name);
  if (image.Path.empty()) return ENOENT;
  // A relative program path means the caller's folder, not the child's WorkDir
  // (the child changes folder before exec).
  if (image.Path[0] != '/' && !request.WorkDir.empty()) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return errno;
    image.Path = std::string(cwd) + "/" + image.Path;
  }
  for (const std::string& arg : request.Argv) image.Argv.push_back(const_cast<char*>(arg.c_str()));
  image.Argv.push_back(nullptr);
  if (request.Environment != nullptr) {
    for (const std::string& entry : *request.Environment) image.Envp.push_back(const_cast<char*>(entry.c_str()));
    image.Envp.push_back(nullptr);
    image.EnvpPtr = image.Envp.data();
  } else {
    image.EnvpPtr = environ;
  }
  return 0;
}

// In the child after fork: set up and exec; reports errno through the pipe.
[[noreturn]] void RunChild(const ExecImage& image, const SpawnRequest& request, const sigset_t& mask, int errorPipe) {
  for (int sig : kEndingSignals) {
    if (gHandled[sig].load(std::memory_order_relaxed)) signal(sig, SIG_DFL);
  }
  if (request.OutputFd >= 0) {
    if (dup2(request.OutputFd, STDOUT_FILENO) < 0 || dup2(request.OutputFd, STDERR_FILENO) < 0) {
      int e = errno;
      (void)!write(errorPipe, &e, sizeof e);
      _exit(127);
    }
  }
  // Only the standard handles go to the program; every other descriptor of ours
  // closes on exec (the error pipe already does).
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (!request.WorkDir.empty() && chdir(request.WorkDir.c_str()) != 0) {
    int e = errno;
    (void)!write(errorPipe, &e, sizeof e);
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  execve(image.Path.c_str(), image.Argv.data(), image.EnvpPtr);
  int e = errno;
  (void)!write(errorPipe, &e, sizeof e);
  _exit(127);
}

// Reads the child's exec report: 0 when the program started.
int ReadExecReport(int readEnd) {
  int error = 0;
  ssize_t got;
  do got = read(readEnd, &error, sizeof error);
  while (got < 0 && errno == EINTR);
  close(readEnd);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Same steps as CommandLineToArgvW (the Wine project documents them case by case):
// a run of quotes counts modulo 3, and the third quote of a run is a literal one.
std::vector<String> SplitCommandLine(std::u16string_view s) {
  std::vector<String> args;
  // The system reads a command line as a NUL-terminated string: it ends at a NUL.
  s = s.substr(0, s.find(u'\0'));
  const size_t n = s.size();
  if (n == 0) return args;
  size_t i = 0;
  String arg;
  if (s[0] == u'"') {
    for (i = 1; i < n; ++i) {
      if (s[i] == u'"') {
        ++i;
        break;
      }
      arg.push_back(s[i]);
    }
  } else {
    while (i < n && !IsBlank(s[i])) arg.push_back(s[i++]);
  }
  args.push_back(std::move(arg));
  while (i < n && IsBlank(s[i])) ++i;
  if (i >= n) return args;

  arg.clear();
  int quotes = 0;
  size_t backslashes = 0;
  while (i < n) {
    char16_t c = s[i];
    if (IsBlank(c) && quotes == 0) {
      args.push_back(std::move(arg));
      arg.clear();
      backslashes = 0;
      while (i < n && IsBlank(s[i])) ++i;
      if (i >= n) return args;
    } else if (c == u'\\') {
      arg.push_back(c);
      ++backslashes;
      ++i;
    } else if (c == u'"') {
      if (backslashes % 2 == 0) {
        arg.resize(arg.size() - backslashes / 2);
        ++quotes;
      } else {
        arg.resize(arg.size() - backslashes / 2 - 1);
        arg.push_back(u'"');
      }
      backslashes = 0;
      ++i;
      while (i < n && s[i] == u'"') {
        if (++quotes == 3) {
          arg.push_back(u'"');
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
    } else {
      arg.push_back(c);
      backslashes = 0;
      ++i;
    }
  }
  args.push_back(std::move(arg));
  return args;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  const char* path = getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // Deliberately no empty entries: they would mean the current folder.
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::unique_ptr<ChildProcess> Spawn(const SpawnRequest& request, int& error) {
  ExecImage image;
  error = PrepareImage(request, image);
  if (error != 0) return nullptr;
  // Started before this child's pipes exist, the watcher holds none of them.
  if (request.InJob != nullptr) StartWatcherOnce();
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = errno;
    return nullptr;
  }
  // A child that joins the job waits for our word before it runs the program, so
  // that it can start nothing the job does not know of yet.
  int goFds[2] = {-1, -1};
  if (request.InJob != nullptr && pipe2(goFds, O_CLOEXEC) != 0) {
    error = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    return nullptr;
  }
  // No signal handler of ours may run in the child before exec.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const int watcher = gWatcherFd.load(std::memory_order_relaxed);
    if (watcher >= 0) close(watcher);
    setpgid(0, 0);
    // Its own group makes the child a background job on our terminal, which would
    // stop it for reading from or setting up the terminal it shares with us.
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the parent is already gone
    if (goFds[0] >= 0) {
      close(goFds[1]);
      char go = 0;
      ssize_t got;
      do got = read(goFds[0], &go, 1);
      while (got < 0 && errno == EINTR);
      if (got != 1) _exit(127);  // the parent went before the child was in the job
      close(goFds[0]);
    }
    RunChild(image, request, old, pipeFds[1]);
  }
  int forkError = errno;
  if (pid > 0) {
    setpgid(pid, pid);  // also from this side, so the group exists before we go on
    if (request.InJob != nullptr) request.InJob->Assign(pid);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(pipeFds[1]);
  if (goFds[0] >= 0) {
    close(goFds[0]);
    if (pid > 0) {
      const char go = 1;
      while (write(goFds[1], &go, 1) < 0 && errno == EINTR) {
      }
    }
    close(goFds[1]);
  }
  if (pid < 0) {
    close(pipeFds[0]);
    error = forkError;
    return nullptr;
  }
  error = ReadExecReport(pipeFds[0]);
  if (error != 0) {
    if (request.InJob != nullptr) request.InJob->Remove(pid);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pidFd, request.InJob));
}

int SpawnDetached(const SpawnRequest& request) {
  ExecImage image;
  int error = PrepareImage(request, image);
  if (error != 0) return error;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pid_t middle = fork();
  if (middle == 0) {
    close(pipeFds[0]);
    pid_t pid = fork();
    if (pid == 0) RunChild(image, request, old, pipeFds[1]);
    if (pid < 0) {
      int e = errno;
      (void)!write(pipeFds[1], &e, sizeof e);
    }
    _exit(0);  // the program's child is adopted by the system
  }
  int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  close(pipeFds[1]);
  if (middle < 0) {
    close(pipeFds[0]);
    return forkError;
  }
  int status;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return ReadExecReport(pipeFds[0]);
}

// ---- ChildProcess --------------------------------------------------------

ChildProcess::~ChildProcess() {
  if (FPidFd >= 0) close(FPidFd);
  if (FReaped) return;
  // Still running: it stays in the job; someone must still reap it.
  pid_t pid = FPid;
  Job* job = FJob;
  std::thread([pid, job] {
    siginfo_t info;
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (job != nullptr) job->Remove(pid);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

ChildProcess::WaitResult ChildProcess::Wait(int timeoutMs) {
  if (FReaped) return WaitResult::Ended;
  const int64_t deadline = timeoutMs < 0 ? -1 : MonotonicMs() + timeoutMs;
  auto remaining = [&]() -> int {
    if (deadline < 0) return -1;
    int64_t left = deadline - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
  };
  siginfo_t info;
  for (;;) {
    if (FPidFd >= 0) {
      pollfd p{FPidFd, POLLIN, 0};
      int r = poll(&p, 1, remaining());
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return WaitResult::Failed;
      if (r == 0) return WaitResult::TimedOut;
      break;
    }
    // Without pidfds: look every few milliseconds.
    info.si_pid = 0;
    if (waitid(P_PID, FPid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return WaitResult::Failed;
    }
    if (info.si_pid != 0) break;
    int left = remaining();
    if (left == 0) return WaitResult::TimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 || left > 5 ? 5 : left));
  }
  // The zombie keeps its pid until reaped, so the group leaves the job first and
  // can never be confused with a newcomer that reuses the number.
  if (FJob != nullptr) FJob->Remove(FPid);
  int status;
  pid_t got;
  do got = waitpid(FPid, &status, 0);
  while (got < 0 && errno == EINTR);
  if (got != FPid) return WaitResult::Failed;
  FReaped = true;
  FStatus = status;
  return WaitResult::Ended;
}

bool ChildProcess::ExitCode(int32_t& code) const {
  if (!FReaped) return false;
  if (WIFEXITED(FStatus)) {
    code = WEXITSTATUS(FStatus);
    return true;
  }
  if (WIFSIGNALED(FStatus)) {
    code = 128 + WTERMSIG(FStatus);
    return true;
  }
  return false;
}

bool ChildProcess::Terminate() {
  if (FReaped) return false;
  // The whole group goes: helpers the child started would otherwise be orphaned and
  // outlive the program, since the group leaves the job once the child is reaped.
  // The unreaped leader keeps the group's number from being reused.
  if (kill(-FPid, SIGKILL) == 0) return true;
  return kill(FPid, SIGKILL) == 0;
}

int64_t ChildProcess::CpuTime() const { return ProcessCpuTime(FPid); }

uint64_t TickCount64() {
  timespec ts;
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t ProcessCpuTime(pid_t pid) {
  std::string file = "/proc/" + std::to_string(pid) + "/stat";
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[1024];
  ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return -1;
  buffer[got] = 0;
  // The command name may hold blanks and parentheses: fields follow the last ")".
  const char* p = strrchr(buffer, ')');
  if (p == nullptr) return -1;
  ++p;
  // utime and stime are fields 14 and 15; the state after ")" is field 3.
  unsigned long long utime = 0, stime = 0;
  int field = 2;
  while (*p != 0 && field < 15) {
    while (*p == ' ') ++p;
    ++field;
    char* end;
    if (field == 14) utime = strtoull(p, &end, 10);
    else if (field == 15) stime = strtoull(p, &end, 10);
    while (*p != 0 && *p != ' ') ++p;
  }
  if (field < 15) return -1;
  long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return -1;
  return static_cast<int64_t>((utime + stime) * (10000000ULL / static_cast<unsigned long long>(ticks)));
}

bool ProcessRunsSince(pid_t pid, int64_t since) {
  if (pid <= 0) return false;
  std::string file = "/proc/" + std::to_string(pid) + "/stat";
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  ssize_t got = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (got <= 0) return false;
  buffer[got] = 0;
  // "pid (comm) state ppid ...": comm may hold anything, so fields count from the
  // last ")".
  const char* p = strrchr(buffer, ')');
  if (p == nullptr) return true;
  ++p;
  // The state is field 3, the start time (clock ticks after boot) field 22.
  int field = 2;
  char state = 0;
  unsigned long long startTicks = 0;
  bool haveStart = false;
  while (*p != 0 && field < 22) {
    while (*p == ' ') ++p;
    if (*p == 0) break;
    ++field;
    if (field == 3) state = *p;
    if (field == 22) {
      char* end;
      errno = 0;
      startTicks = strtoull(p, &end, 10);
      haveStart = end != p && errno == 0;
    }
    while (*p != 0 && *p != ' ') ++p;
  }
  if (state == 'Z' || state == 'X') return false;  // ended, waiting to be reaped
  const long hz = sysconf(_SC_CLK_TCK);
  timespec real{}, boot{};
  if (!haveStart || hz <= 0 || clock_gettime(CLOCK_REALTIME, &real) != 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
    return true;
  constexpr int64_t kUnitsPerSecond = 10000000;
  const int64_t bootedAt = (static_cast<int64_t>(real.tv_sec) - boot.tv_sec) * kUnitsPerSecond +
                           (static_cast<int64_t>(real.tv_nsec) - boot.tv_nsec) / 100;
  const int64_t started = bootedAt + static_cast<int64_t>(startTicks) * kUnitsPerSecond / hz;
  // The start is known to a clock tick and the boot time through two clocks read apart,
  // and a file's times come from a coarse clock: a second's allowance, so that a live
  // owner never looks like a later process that took its id. The cost is the other way
  // and harmless: a file of an ended process whose id came back within that second
  // stays until that process ends.
  constexpr int64_t kAllowance = kUnitsPerSecond;
  return started <= since + kAllowance;
}

// ---- Job -----------------------------------------------------------------

Job* Job::Create() {
  static Job job;
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    if (atexit(OnExit) != 0) return;
    for (int sig : kEndingSignals) {
      struct sigaction current;
      if (sigaction(sig, nullptr, &current) != 0) continue;
      if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = OnEndingSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND;
      gHandled[sig].store(true);
      if (sigaction(sig, &action, nullptr) != 0) gHandled[sig].store(false);
    }
    ready = true;
  });
  return ready ? &job : nullptr;
}

bool Job::Assign(pid_t processGroup) {
  if (processGroup <= 0) return false;
  for (std::atomic<pid_t>& slot : gJobSlots) {
    if (slot.load(std::memory_order_relaxed) == processGroup) return true;
  }
  for (std::atomic<pid_t>& slot : gJobSlots) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, processGroup, std::memory_order_acq_rel)) {
      // A watcher started now lists the group from the start; the message then repeats it.
      StartWatcherOnce();
      TellWatcher(kWatchAdd, processGroup);
      return true;
    }
  }
  return false;
}

void Job::Remove(pid_t processGroup) {
  for (std::atomic<pid_t>& slot : gJobSlots) {
    pid_t expected = processGroup;
    if (slot.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
      TellWatcher(kWatchRemove, processGroup);
      return;
    }
  }
}

void Job::KillAll() { KillMembers(); }

}  // namespace platform::process
