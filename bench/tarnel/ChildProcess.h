// Whole-process benchmarks: programs run as children with their output thrown away,
// their peak memory and processor time as GNU time reports them, and the pages of the
// PDF files they write.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Drops File's pages from the page cache (written out first). A program the linker has
// just written sits there in large pages that each run maps whole, which shows as about
// 500 kB more peak memory than the same program read back from disk; the whole-process
// benchmarks evict their program once before they measure it.
inline void EvictFromPageCache(const std::filesystem::path& File) {
  const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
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

// Runs Command once an iteration, Written removed before each run, and reports the
// last run's peak_MB and cpu_s and the size of Written as SizeCounter (kB); skips the
// case when a run writes nothing. Scratch takes GNU time's report.
inline void TimedWritingRuns(benchmark::State& State, const std::vector<std::string>& Command,
                             const std::filesystem::path& Written, const std::filesystem::path& Scratch,
                             const char* SizeCounter) {
  TChildFigures figures;
  for (auto _ : State) {
    std::error_code ec;
    std::filesystem::remove(Written, ec);
    figures = TimedRun(Command, Scratch / "time.txt");
    if (!std::filesystem::exists(Written)) return State.SkipWithError("nothing written");
  }
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.counters[SizeCounter] = double(std::filesystem::file_size(Written)) / 1024;
}

// File as a plain file: a gzip-compressed one is unpacked into Folder once (under its
// name without ".gz"), any other is answered as it is.
inline std::filesystem::path PlainCopy(const std::filesystem::path& File, const std::filesystem::path& Folder) {
  if (File.extension() != ".gz") return File;
  const std::filesystem::path plain = Folder / File.stem();
  if (!std::filesystem::exists(plain))
    Spawn({"sh", "-c", "gzip -dc '" + File.string() + "' > '" + plain.string() + "'"});
  return plain;
}

// A scratch folder of this process (Prefix and its id under the temporary folder), made
// at once and removed with what it holds when the program ends.
class TScratchFolder {
 public:
  explicit TScratchFolder(const std::string& Prefix)
      : FDir(std::filesystem::temp_directory_path() / (Prefix + std::to_string(getpid()))) {
    std::filesystem::create_directories(FDir);
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::filesystem::path& Dir() const { return FDir; }

 private:
  std::filesystem::path FDir;
};

// LibreOffice converting Src to PDF into OutDir, with the profile of Work's folder.
inline std::vector<std::string> LibreOfficeToPdf(const TScratchFolder& Work, const std::filesystem::path& Src,
                                                 const std::filesystem::path& OutDir) {
  return {"soffice", "-env:UserInstallation=file://" + (Work.Dir() / "lo-profile").string(),
          "--headless", "--convert-to", "pdf", "--outdir", OutDir.string(), Src.string()};
}

// One measured conversion of Src to PDF, by Ours (the program given) or by LibreOffice
// (its profile made by a warm-up run before the first measured one): the wall time is the
// benchmark's, the counters pages, peak_MB and cpu_s; the label names the converter and Name.
inline void PdfBesideLibreOffice(benchmark::State& State, const TScratchFolder& Work, const std::string& Ours,
                                 const std::filesystem::path& Src, bool UseOurs, const char* Name) {
  if (!std::filesystem::exists(Src)) return State.SkipWithError("source missing");
  if (!UseOurs) {
    if (!ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    static const bool profiled = [&] {
      Spawn(LibreOfficeToPdf(Work, Src, Work.Dir() / "warm-up"));
      return true;
    }();
    (void)profiled;
  }
  const std::filesystem::path outDir = Work.Dir() / "out";
  const std::filesystem::path dst = outDir / (Src.stem().string() + ".pdf");
  const std::filesystem::path report = Work.Dir() / "time.txt";
  TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    std::filesystem::remove(dst, ec);
    std::filesystem::create_directories(outDir);
    const std::vector<std::string> command =
        UseOurs ? std::vector<std::string>{Ours, Src.string(), dst.string()} : LibreOfficeToPdf(Work, Src, outDir);
    figures = TimedRun(command, report);
    State.PauseTiming();
    pages = PageCount(dst, Work.Dir() / "pdfinfo.txt");
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(std::string(UseOurs ? "ours " : "LibreOffice ") + Name);
}

// Every one of Sources converted to PDF in one measured run: LibreOffice as one soffice
// for all the files (its profile warmed by one conversion first), Ours as one process a
// file one after the other (the figures are the sums of the cpu times and the largest
// peak; the wall time is the benchmark's). Counters pages (the sum), peak_MB and cpu_s.
inline void PdfBatchBesideLibreOffice(benchmark::State& State, const TScratchFolder& Work, const std::string& Ours,
                                      const std::vector<std::filesystem::path>& Sources, bool UseOurs) {
  for (const std::filesystem::path& s : Sources)
    if (!std::filesystem::exists(s)) return State.SkipWithError("source missing");
  const std::filesystem::path outDir = Work.Dir() / "batch";
  const std::filesystem::path report = Work.Dir() / "batch-time.txt";
  if (!UseOurs) {
    if (!ProgramExists("soffice")) return State.SkipWithError("no LibreOffice");
    Spawn(LibreOfficeToPdf(Work, Sources[0], Work.Dir() / "warm-up"));
  }
  TChildFigures figures;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    std::filesystem::remove_all(outDir, ec);
    std::filesystem::create_directories(outDir);
    figures = {};
    if (UseOurs) {
      for (const std::filesystem::path& s : Sources) {
        const TChildFigures one = TimedRun({Ours, s.string(), (outDir / (s.stem().string() + ".pdf")).string()}, report);
        figures.PeakMB = std::max(figures.PeakMB, one.PeakMB);
        figures.CpuSeconds += one.CpuSeconds;
      }
    } else {
      std::vector<std::string> command = LibreOfficeToPdf(Work, Sources[0], outDir);
      command.pop_back();
      for (const std::filesystem::path& s : Sources) command.push_back(s.string());
      figures = TimedRun(command, report);
    }
    State.PauseTiming();
    pages = 0;
    for (const std::filesystem::path& s : Sources) {
      const int n = PageCount(outDir / (s.stem().string() + ".pdf"), Work.Dir() / "pdfinfo.txt");
      if (n == 0) return State.SkipWithError("a PDF was not written");
      pages += n;
    }
    State.ResumeTiming();
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = figures.PeakMB;
  State.counters["cpu_s"] = figures.CpuSeconds;
  State.SetLabel(UseOurs ? "ours, a process a file" : "LibreOffice, one soffice");
}

}  // namespace bench
