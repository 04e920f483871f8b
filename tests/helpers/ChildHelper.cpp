// A small program the process-runner tests start as a child:
//   argv ARGS...          prints each argument as [arg], one a line
//   env NAMES...          prints NAME=value (or NAME unset) for each name
//   switch NAME ARGS...   prints "yes" when CmdSwitchPresent(NAME), else "no"
//   fds                   prints the number of open descriptors above 2
//   out                   writes a line to standard output and one to standard error, exits 3
//   orphan MODE WAITED DETACHED
//                         starts a waited-for child and a detached child (each writes
//                         its pid to the named file and sleeps ten minutes, past
//                         ctest's limit, so that only the job can end it in time),
//                         then ends by MODE:
//                         exit, throw (uncaught exception), signal (SIGTERM) or
//                         sigkill (SIGKILL, no exit handlers at all)
//   grandchild FILE       waits for a child that starts a helper of its own (the
//                         helper writes its pid to FILE and sleeps ten minutes, as
//                         above); the test then
//                         kills this program
//   watcher               prints how many watcher processes of its own it has after the
//                         process runner started, and after it ran a waited-for child
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/xFileUtil.h"
#include "base/xWinExec.h"

namespace {

bool HasPid(const std::string& file) {
  std::ifstream in(file);
  long pid = 0;
  return static_cast<bool>(in >> pid) && pid > 0;
}

int Orphan(const std::string& mode, const std::string& waitedFile, const std::string& detachedFile) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  base::InitializeFileUtil();
  auto script = [](const std::string& file) {
    return platform::Utf8ToString("-c \"echo $$ > " + file + "; exec sleep 600\"");
  };
  // The thread outlives this frame: it gets its own copy of the command.
  std::thread([command = script(waitedFile)] { base::xWinExec(u"sh", command, u"", 0, true, 0); }).detach();
  base::xWinExec(u"sh", script(detachedFile), u"", 0, false, 0);
  // Both children run before the helper ends, however long starting them takes.
  while (!(HasPid(waitedFile) && HasPid(detachedFile))) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (mode == "throw") throw std::runtime_error("uncaught on purpose");
  if (mode == "signal") raise(SIGTERM);
  if (mode == "sigkill") raise(SIGKILL);
  return 0;
}

int Grandchild(const std::string& file) {
  base::InitializeFileUtil();
  return base::xWinExec(u"sh", platform::Utf8ToString("-c \"sleep 600 & echo $! > " + file + "; wait\""), u"", 0, true,
                        0);
}

// Children of this program named as the process runner names its watcher.
int WatcherCount() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  const std::string parent = std::to_string(getpid());
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // not a process
    // read(2), not a stream: a process that ends while it is read fails the read
    // (ESRCH), which a stream turns into an exception.
    const int fd = open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[512];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0) continue;
    const std::string text(buffer, static_cast<size_t>(got));
    // "pid (comm) state ppid ..."
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) continue;
    const std::string name = text.substr(open + 1, close - open - 1);
    const std::string rest = text.substr(close + 4);
    if (name == "tessivo-watch" && rest.substr(0, rest.find(' ')) == parent) ++count;
  }
  closedir(proc);
  return count;
}

int Watcher() {
  base::InitializeFileUtil();
  std::printf("%d ", WatcherCount());
  base::xWinExec(u"sh", u"-c true", u"", 0, true, 0);
  base::xWinExec(u"sh", u"-c true", u"", 0, true, 0);
  // The watcher names itself after the fork; on a loaded machine that can come
  // after both children ended, so wait for the name (a second watcher would still
  // show as 2).
  int count = WatcherCount();
  for (int i = 0; i < 500 && count == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = WatcherCount();
  }
  std::printf("%d\n", count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  std::string command = argv[1];
  if (command == "argv") {
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    return 0;
  }
  if (command == "env") {
    for (int i = 2; i < argc; ++i) {
      const char* value = std::getenv(argv[i]);
      if (value != nullptr) std::printf("%s=%s\n", argv[i], value);
      else std::printf("%s unset\n", argv[i]);
    }
    return 0;
  }
  if (command == "switch" && argc >= 3) {
    std::puts(base::CmdSwitchPresent(platform::Utf8ToString(argv[2])) ? "yes" : "no");
    return 0;
  }
  if (command == "fds") {
    int open = 0;
    for (int fd = 3; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
    std::printf("%d\n", open);
    return 0;
  }
  if (command == "out") {
    std::fputs("to stdout\n", stdout);
    std::fflush(stdout);
    std::fputs("to stderr\n", stderr);
    return 3;
  }
  if (command == "orphan" && argc == 5) return Orphan(argv[2], argv[3], argv[4]);
  if (command == "grandchild" && argc == 3) return Grandchild(argv[2]);
  if (command == "watcher") return Watcher();
  return 64;
}
