#include "base/xWinExec.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/xFileUtil.h"
#include "platform/process/Process.h"
#include "platform/rtl/Exception.h"

extern char** environ;

namespace base {

namespace {

using platform::process::ChildProcess;
using platform::process::TickCount64;

platform::process::Job* gJob = nullptr;

constexpr size_t kMaxCommandLine = 32767;

// Unlike Windows, this system tells environment names apart by case ("Path" and
// "PATH" are two variables): names compare exactly, code unit by code unit.
int CompareNames(std::u16string_view a, std::u16string_view b) { return a.compare(b) < 0 ? -1 : a == b ? 0 : 1; }

std::u16string_view TrimControls(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  return text.substr(b, e - b);
}

// The trace points of the runner; nothing listens to them in this program.
void Trace(const String&) {}

String Decimal(int64_t value) { return platform::AsciiToString(std::to_string(value)); }

// The captured output as lines: a byte-order mark picks UTF-8 or UTF-16, else the
// bytes are taken as UTF-8, the encoding programs here write.
std::vector<String> LoadLines(std::u16string_view fileName) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  String text;
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool little = bytes[0] == 0xFF;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]));
  } else {
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    text = platform::Utf8ToString(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
  }
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text, start, String::npos);
  return lines;
}

}  // namespace

platform::process::Job* CreateKillOnCloseJob() { return platform::process::Job::Create(); }

void InitializeProcessRunner() {
  if (gJob == nullptr) gJob = CreateKillOnCloseJob();
}

void AssignToJob(const ChildProcess& process) {
  if (gJob != nullptr) gJob->Assign(process.Pid());
}

int64_t ProcessCpuTime(const ChildProcess& process) { return process.CpuTime(); }

String MergeEnvironmentBlock(std::span<const String> overrides) {
  struct Override {
    std::u16string_view Entry, Name;
    bool Written = false;
  };
  std::vector<Override> sorted;
  for (const String& entry : overrides) {
    size_t eq = entry.find(u'=');
    if (eq == String::npos || eq == 0) return {};
    sorted.push_back({entry, std::u16string_view(entry).substr(0, eq)});
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Override& a, const Override& b) { return CompareNames(a.Name, b.Name) < 0; });
  if (environ == nullptr) return {};
  String block;
  auto append = [&block](std::u16string_view entry) {
    block += entry;
    block.push_back(u'\0');
  };
  for (char** e = environ; *e != nullptr; ++e) {
    String entry = platform::Utf8ToString(*e);
    size_t eq = entry.size() > 1 ? entry.find(u'=', 1) : String::npos;
    std::u16string_view name = std::u16string_view(entry).substr(0, eq);
    bool replaced = std::any_of(sorted.begin(), sorted.end(),
                                [&](const Override& o) { return CompareNames(o.Name, name) == 0; });
    if (replaced) continue;
    for (Override& o : sorted) {
      if (!o.Written && CompareNames(o.Name, name) < 0) {
        append(o.Entry);
        o.Written = true;
      }
    }
    append(entry);
  }
  for (Override& o : sorted) {
    if (!o.Written) append(o.Entry);
  }
  block.push_back(u'\0');
  return block;
}

int32_t xWinExec(std::u16string_view App, std::u16string_view Params, std::u16string_view Dir, int,
                 bool Wait, int32_t TimeoutMs, const std::atomic<uint8_t>* AbortFlag,
                 std::vector<String>* StderrList, int32_t StallMs, std::u16string_view EnvEntry) {
  return detail::xWinExecTimed(App, Params, Dir, Wait, TimeoutMs, AbortFlag, StderrList, StallMs, EnvEntry,
                               detail::ExecTiming{});
}

namespace detail {

int32_t xWinExecTimed(std::u16string_view App, std::u16string_view Params, std::u16string_view Dir, bool Wait,
                      int32_t TimeoutMs, const std::atomic<uint8_t>* AbortFlag, std::vector<String>* StderrList,
                      int32_t StallMs, std::u16string_view EnvEntry, const ExecTiming& timing) {
  const String app(TrimControls(App));
  const String commandLine(TrimControls(app + u" " + String(Params)));
  ConsoleLog(u"xWinExec: " + commandLine, false);
  if (commandLine.size() > kMaxCommandLine) throw platform::Exception(u"Command line exceeds maximum allowed length.");

  platform::process::SpawnRequest request;
  for (const String& arg : platform::process::SplitCommandLine(commandLine))
    request.Argv.push_back(platform::StringToUtf8(arg));
  request.WorkDir = platform::StringToUtf8(Dir);

  // Capture into a private temporary file; no file, no capture.
  String captureName;
  int captureFd = -1;
  if (Wait && StderrList != nullptr) {
    try {
      captureName = TempFileWithExt(u".stderr");
      captureFd = open(platform::StringToUtf8(captureName).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    } catch (const platform::Exception&) {
    }
    if (captureFd < 0 && !captureName.empty()) {
      detail::DeleteTempFile(captureName);
      captureName.clear();
    }
  }
  request.OutputFd = captureFd;

  std::vector<std::string> environment;
  if (!EnvEntry.empty()) {
    const String entry(EnvEntry);
    String block = MergeEnvironmentBlock(std::span<const String>(&entry, 1));
    if (!block.empty()) {
      size_t start = 0;
      for (size_t end; (end = block.find(u'\0', start)) != String::npos && end > start; start = end + 1)
        environment.push_back(platform::StringToUtf8(std::u16string_view(block).substr(start, end - start)));
      request.Environment = &environment;
    }
  }

  if (!Wait) {
    int error = platform::process::SpawnDetached(request);
    if (error != 0) throw EOSError(error);
    return 0;
  }

  request.InJob = gJob;  // joins before the program runs
  int error = 0;
  std::unique_ptr<ChildProcess> child = platform::process::Spawn(request, error);
  if (captureFd >= 0) close(captureFd);
  if (child == nullptr) {
    if (!captureName.empty()) detail::DeleteTempFile(captureName);
    throw EOSError(error);
  }

  int32_t result = kExitCodeUnknown;
  try {
    if (TimeoutMs < 1) {
      child->Wait(-1);
      if (!child->ExitCode(result)) result = kExitCodeUnknown;
    } else {
      Trace(app + u" WaitForSingleObject " + Decimal(TimeoutMs) + u" ms");
      if (AbortFlag == nullptr && StallMs <= 0) {
        child->Wait(TimeoutMs);
      } else {
        const uint64_t deadline = TickCount64() + static_cast<uint64_t>(TimeoutMs);
        int64_t lastCpu = -1;
        uint64_t lastSample = TickCount64(), lastChange = lastSample;
        bool stalled = false;
        for (;;) {
          ChildProcess::WaitResult wait = child->Wait(timing.PollMs);
          if (wait == ChildProcess::WaitResult::TimedOut && StallMs > 0 &&
              TickCount64() - lastSample >= static_cast<uint64_t>(timing.SampleMs)) {
            lastSample = TickCount64();
            int64_t cpu = child->CpuTime();
            if (cpu < 0) {
              lastChange = lastSample;
            } else if (cpu != lastCpu) {
              lastCpu = cpu;
              lastChange = lastSample;
            } else if (lastSample - lastChange > static_cast<uint64_t>(StallMs)) {
              stalled = true;
            }
          }
          if (wait != ChildProcess::WaitResult::TimedOut) break;
          if (TickCount64() >= deadline || stalled) break;
          if (AbortFlag != nullptr && AbortFlag->load(std::memory_order_relaxed) != 0) break;
        }
        if (stalled) Trace(app + u" stalled: no CPU time for " + Decimal(StallMs) + u" ms, terminating");
      }
      // A child that was not reaped is still active.
      if (!child->ExitCode(result)) result = kStillActive;
      if (result == kStillActive) {
        Trace(u"TerminateProcess begin");
        child->Terminate();
        child->Wait(timing.TerminateWaitMs);
        Trace(u"TerminateProcess end");
        result = kStillActive;
      }
    }
    if (!captureName.empty()) {
      try {
        *StderrList = LoadLines(captureName);
      } catch (...) {
      }
    }
  } catch (...) {
    if (!captureName.empty()) detail::DeleteTempFile(captureName);
    throw;
  }
  if (!captureName.empty()) detail::DeleteTempFile(captureName);
  return result;
}

}  // namespace detail

}  // namespace base
