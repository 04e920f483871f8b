// Whole-process benchmarks: programs run as children with their output thrown away,
// their peak memory and processor time as GNU time reports them, and the pages of the
// PDF files they write.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// Runs a program with its output thrown away; true when it exited.
inline bool Spawn(const std::vector<std::string>& Args, int* ExitCode = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return false;
  if (ExitCode) *ExitCode = WEXITSTATUS(status);
  return true;
}

inline bool ProgramExists(const std::string& Name) {
  int code = 1;
  return Spawn({"sh", "-c", "command -v " + Name}, &code) && code == 0;
}

inline std::string ReadText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TChildFigures {
  double PeakMB = 0;
  double CpuSeconds = 0;  // user and system time
};

// Runs Command under GNU time, which reports the child's own peak (a child of this
// process would inherit its high-water mark at exec otherwise); Report is its scratch file.
inline TChildFigures TimedRun(const std::vector<std::string>& Command, const std::filesystem::path& Report) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M %U %S", "-o", Report.string()};
  timed.insert(timed.end(), Command.begin(), Command.end());
  Spawn(timed);
  // A child that exits with a code gets a line of its own before the figures.
  std::string figures, line;
  for (std::istringstream lines(ReadText(Report)); std::getline(lines, line);)
    if (!line.empty()) figures = line;
  std::istringstream in(figures);
  long kib = 0;
  double user = 0, system = 0;
  in >> kib >> user >> system;
  return {double(kib) / 1024, user + system};
}

// The pages pdfinfo reads in a PDF file; Scratch takes its report.
inline int PageCount(const std::filesystem::path& Pdf, const std::filesystem::path& Scratch) {
  if (!Spawn({"sh", "-c", "pdfinfo '" + Pdf.string() + "' > '" + Scratch.string() + "' 2>/dev/null"})) return 0;
  std::istringstream in(ReadText(Scratch));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return 0;
}

}  // namespace bench
