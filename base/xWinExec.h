// The process runner: starts a program from a command line, optionally waits for it
// under a time limit, and answers its exit code.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/String.h"

namespace platform::process {
class ChildProcess;
class Job;
}  // namespace platform::process

namespace base {

using platform::String;

// The child was still running when the wait ended and was terminated.
constexpr int32_t kStillActive = 259;
// The exit code could not be read.
constexpr int32_t kExitCodeUnknown = 2147483647;

// Starts App (trimmed) followed by a blank and Params. The command line is split
// into arguments by the Windows quoting rules and the program is started directly,
// never through a shell; a name without "/" is looked for on PATH.
//  - Wait false: the child is left to the system and 0 comes back at once.
//  - Wait true: the child joins the kill-on-close job and is waited for; TimeoutMs
//    below 1 waits without limit. A child still running at the end of a limited
//    wait (time limit, AbortFlag turned non-zero, or no CPU progress for StallMs)
//    is killed and kStillActive comes back. StderrList, when given, receives what
//    the child wrote to standard output and error, one string per line.
//  - EnvEntry "NAME=value" adds to or replaces (same name, same case) one entry of
//    the child's environment; an invalid entry leaves it inherited.
// Raises platform::Exception for a command line over 32767 characters, EOSError
// when the program cannot be started. ShowCmd has no meaning here and is ignored.
int32_t xWinExec(std::u16string_view App, std::u16string_view Params, std::u16string_view Dir, int ShowCmd,
                 bool Wait, int32_t TimeoutMs, const std::atomic<uint8_t>* AbortFlag = nullptr,
                 std::vector<String>* StderrList = nullptr, int32_t StallMs = 0, std::u16string_view EnvEntry = {});

// The process-wide job; null when it cannot be set up (children then run outside).
platform::process::Job* CreateKillOnCloseJob();
// Puts a child in the module's job when there is one; failures are ignored.
void AssignToJob(const platform::process::ChildProcess& process);
// Kernel plus user time in 100-nanosecond units, -1 when unreadable.
int64_t ProcessCpuTime(const platform::process::ChildProcess& process);
// The current environment with the overrides (NAME=value) put in: entries of the
// same name (compared exactly: names differ by case here) replaced, new ones
// inserted in name order. Entries are followed by one NUL each, the block by one
// more. Empty when an override has no name.
String MergeEnvironmentBlock(std::span<const String> overrides);

// Called by the module's start-up: creates the job.
void InitializeProcessRunner();

namespace detail {
// The runner's pacing; tests shorten it.
struct ExecTiming {
  int PollMs = 250;            // one wait of the polling loop
  int SampleMs = 1000;         // least time between two CPU samples
  int TerminateWaitMs = 3000;  // wait for a killed child to go
};
int32_t xWinExecTimed(std::u16string_view App, std::u16string_view Params, std::u16string_view Dir, bool Wait,
                      int32_t TimeoutMs, const std::atomic<uint8_t>* AbortFlag, std::vector<String>* StderrList,
                      int32_t StallMs, std::u16string_view EnvEntry, const ExecTiming& timing);
}  // namespace detail

}  // namespace base
