// Child processes: command-line splitting, starting a program directly (never
// through a shell), waiting with a time limit, process times, and the kill-on-close
// job that ends waited-for children together with the program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace platform::process {

class Job;

// Splits a command line into arguments by the Windows rules (CommandLineToArgvW):
// the program name ends at the closing quote or the first blank, untouched; in the
// arguments blanks and tabs separate outside quotes, 2n backslashes before a quote
// give n backslashes and toggle quoting, 2n+1 give n backslashes and a literal
// quote, other backslashes are literal, and a doubled quote inside quotes gives one
// literal quote.
std::vector<String> SplitCommandLine(std::u16string_view commandLine);

// Where a program name without a "/" is found: the folders of PATH, in order.
// Answers the path, or an empty text when nothing executable is found.
std::string FindProgram(const std::string& name);

// What starting a child needs.
struct SpawnRequest {
  std::vector<std::string> Argv;  // Argv[0] names the program
  std::string WorkDir;            // empty: the caller's current folder
  // The child's whole environment as NAME=value entries; null: inherit the caller's.
  const std::vector<std::string>* Environment = nullptr;
  int OutputFd = -1;  // when >= 0, becomes the child's standard output and error
  // When given, the child's group joins this job before the program starts running:
  // the child waits for that before it runs the program.
  Job* InJob = nullptr;
};

// A started child that the caller waits for. Created only by Spawn.
class ChildProcess {
 public:
  enum class WaitResult { Ended, TimedOut, Failed };

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  // Waits up to timeoutMs milliseconds (below 0: no limit) and reaps the child
  // when it ended.
  WaitResult Wait(int timeoutMs);
  // The exit status once the child was reaped: the exit code, or 128 + signal for
  // a child ended by a signal. False while it runs or when it could not be read.
  bool ExitCode(int32_t& code) const;
  // Ends the child at once (SIGKILL), with whatever else still runs in its group.
  bool Terminate();
  // Kernel plus user time in 100-nanosecond units, -1 when unreadable.
  int64_t CpuTime() const;

 private:
  friend std::unique_ptr<ChildProcess> Spawn(const SpawnRequest&, int&);
  ChildProcess(pid_t pid, int pidFd, Job* job) : FPid(pid), FPidFd(pidFd), FJob(job) {}

  pid_t FPid;
  int FPidFd;
  Job* FJob;
  bool FReaped = false;
  int FStatus = 0;
};

// Starts a child that will be waited for. It runs in a process group of its own
// and is killed when the thread that started it goes (PR_SET_PDEATHSIG), the
// safety net for a program that dies without running its exit handlers. Answers
// null and an errno code in error when the program cannot be started.
std::unique_ptr<ChildProcess> Spawn(const SpawnRequest& request, int& error);

// Starts a child that nobody waits for: it is handed to the system (double fork),
// so it neither stays a zombie nor dies with the program. Answers 0 or an errno code.
int SpawnDetached(const SpawnRequest& request);

// Milliseconds since the system started, including time spent suspended.
uint64_t TickCount64();

// Kernel plus user time of any process in 100-nanosecond units, -1 when unreadable.
int64_t ProcessCpuTime(pid_t pid);

// True while the process runs and was started no later than the given time (100-ns
// units since 1970-01-01 UTC), within a second: a process started later merely reuses
// the id. A
// missing or ended process (a zombie) does not run; details that cannot be read
// count as running.
bool ProcessRunsSince(pid_t pid, int64_t since);

// The kill-on-close job: process groups of waited-for children, killed when the
// program ends, however it ends. Exit and signal handlers cover the endings the
// program sees; a watcher process that outlives it covers the others (SIGKILL, the
// out-of-memory killer).
class Job {
 public:
  // The process-wide job; the first call installs the exit and signal handlers. The
  // watcher starts with the first group assigned. Null when the handlers cannot be
  // installed.
  static Job* Create();
  // Puts the child's process group in the job; false when the job is full.
  bool Assign(pid_t processGroup);
  // Takes a group out once its leader was reaped.
  void Remove(pid_t processGroup);
  // Kills every group in the job (async-signal-safe).
  static void KillAll();
};

}  // namespace platform::process
