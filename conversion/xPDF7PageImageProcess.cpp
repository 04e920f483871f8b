// Page images rendered in the page-image program: both ends of the hand-over. The
// conversion starts the program, which renders in a process that maps only the
// libraries its road uses and hands its pages' memory back to the system when it
// ends; a document that crashes the renderer ends only that process. What the
// conversion would have told its caller (the decision line, the files written, an
// error) comes back in a report file.
//
// The report is a list of fields, each ended by a NUL byte: "result" then "0" or
// "1" (first, so that a cut report still answers); "log", target, line; "written",
// file; "error", message.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/xFileUtil.h"
#include "conversion/xPDF7.h"
#include "conversion/xPdfEngine.h"
#include "platform/process/Process.h"
#include "platform/rtl/Exception.h"

namespace conversion {

using platform::StringToUtf8;
using platform::Utf8ToString;

namespace {

// A report holds a line or two and the names of the files written: a few hundred
// thousand pages' names fit. What lies beyond is not read.
constexpr std::streamsize kReportLimit = 1 << 24;

std::mutex gProgramLock;
std::optional<String> gProgram;  // unset: the program beside this one, when it is there

bool IsExecutableFile(const String& path) {
  const std::string name = StringToUtf8(path);
  struct stat st {};
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(name.c_str(), X_OK) == 0;
}

// ---- the program's side ----

struct TReport {
  std::string bytes;
  void Add(std::initializer_list<std::string> fields) {
    for (const std::string& f : fields) {
      bytes += f;
      bytes += '\0';
    }
  }
};

void ReportLogLine(void* data, const String& target, const String& line) {
  static_cast<TReport*>(data)->Add({"log", StringToUtf8(target), StringToUtf8(line)});
}

void ReportFileWritten(void* data, const String& fileName) {
  static_cast<TReport*>(data)->Add({"written", StringToUtf8(fileName)});
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --report FILE [--target-name NAME] [--requested-format NAME] [--note-written] -- "
               "SOURCE.pdf TARGET MAXPAGES DPI\n",
               program);
  return 2;
}

bool ParseInt(const char* text, int32_t& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// ---- the conversion's side ----

std::vector<std::string> ReadFields(const String& file) {
  std::ifstream in(StringToUtf8(file), std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  std::string bytes(static_cast<size_t>(std::clamp<std::streamoff>(size, 0, kReportLimit)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    fields.push_back(bytes.substr(start, end - start));
  return fields;
}

}  // namespace

void SetPageImageProgram(const String& path) {
  std::lock_guard<std::mutex> lock(gProgramLock);
  gProgram = path;
}

void UseDefaultPageImageProgram() {
  std::lock_guard<std::mutex> lock(gProgramLock);
  gProgram.reset();
}

String PageImageProgram() {
  std::optional<String> chosen;
  {
    std::lock_guard<std::mutex> lock(gProgramLock);
    chosen = gProgram;
  }
  if (chosen) return *chosen;
  const String beside = base::ExeDir() + kPageImageProgramName;
  return IsExecutableFile(beside) ? beside : String();
}

TPageImageRun ConvertInPageImageProgram(const String& Program, const String& Source, const String& Target,
                                        int32_t MaxPages, int32_t DPI, bool& Result) {
  Result = false;
  namespace process = platform::process;
  const base::ScopedTempBaseName reserved;
  const String report = reserved.Name() + u"_report";
  process::SpawnRequest request;
  request.Argv = {StringToUtf8(Program), "--report", StringToUtf8(report)};
  if (!detail::ThreadPdfTarget().empty())
    request.Argv.insert(request.Argv.end(), {"--target-name", StringToUtf8(detail::ThreadPdfTarget())});
  if (!detail::ThreadPdfRequestedFormat().empty())
    request.Argv.insert(request.Argv.end(), {"--requested-format", StringToUtf8(detail::ThreadPdfRequestedFormat())});
  const TPdfFileWrittenProc& sink = detail::ThreadPdfFileWritten();
  if (sink.IsSet()) request.Argv.push_back("--note-written");
  // Names after "--" are never read as options, whatever they begin with.
  request.Argv.insert(request.Argv.end(), {"--", StringToUtf8(Source), StringToUtf8(Target),
                                           std::to_string(MaxPages), std::to_string(DPI)});
  request.InJob = process::Job::Create();  // ends with this program, however it ends
  int error = 0;
  std::unique_ptr<process::ChildProcess> child = process::Spawn(request, error);
  if (!child) return TPageImageRun::NotStarted;

  int32_t code = -1;
  const bool ended = child->Wait(-1) == process::ChildProcess::WaitResult::Ended && child->ExitCode(code);
  if (!ended) child->Terminate();
  const std::vector<std::string> fields = ended && code == 0 ? ReadFields(report) : std::vector<std::string>();
  detail::RemoveFile(report);

  std::optional<bool> written;
  std::vector<String> files;
  std::optional<String> failure;
  for (size_t i = 0; i < fields.size();) {
    const std::string& kind = fields[i];
    const size_t left = fields.size() - i - 1;
    if (kind == "result" && left >= 1) {
      written = fields[i + 1] == "1";
      i += 2;
    } else if (kind == "log" && left >= 2) {
      DeliverPdfLogLine(Utf8ToString(fields[i + 1]), Utf8ToString(fields[i + 2]));
      i += 3;
    } else if (kind == "written" && left >= 1) {
      files.push_back(Utf8ToString(fields[i + 1]));
      i += 2;
    } else if (kind == "error" && left >= 1) {
      failure = Utf8ToString(fields[i + 1]);
      i += 2;
    } else {
      break;  // not a report of ours: the rest is not read
    }
  }
  // The conversion raised an error there; it is raised here, as it would have been.
  if (failure) throw platform::Exception(*failure);
  // Ended without a report: a crash, a kill, or a program that is not ours.
  if (!written) return TPageImageRun::Broken;
  if (sink.IsSet())
    for (const String& file : files) sink.Code(sink.Data, file);
  Result = *written;
  return TPageImageRun::Done;
}

int PageImageProgramMain(int argc, char** argv) {
  String reportFile, targetName, requestedFormat;
  bool noteWritten = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--note-written") {
      noteWritten = true;
    } else if (i + 1 < argc && (arg == "--report" || arg == "--target-name" || arg == "--requested-format")) {
      const String value = Utf8ToString(argv[++i]);
      (arg == "--report" ? reportFile : arg == "--target-name" ? targetName : requestedFormat) = value;
    } else {
      return Usage(argv[0]);
    }
  }
  int32_t maxPages = 0, dpi = 0;
  if (reportFile.empty() || argc - i != 4 || !ParseInt(argv[i + 2], maxPages) || !ParseInt(argv[i + 3], dpi))
    return Usage(argv[0]);

  // This process is where the pages are rendered.
  SetPageImageProgram(String());
  SetThreadPdfTarget(targetName);
  SetThreadPdfRequestedFormat(requestedFormat);
  TReport report;
  SetThreadPdfLog({ReportLogLine, &report});
  if (noteWritten) SetThreadPdfFileWritten({ReportFileWritten, &report});
  bool result = false;
  try {
    result = Convert_PDF_to_Image(Utf8ToString(argv[i]), Utf8ToString(argv[i + 1]), false, maxPages, dpi);
  } catch (const std::exception& e) {
    report.Add({"error", e.what()});
  }
  SetThreadPdfLog({});
  SetThreadPdfFileWritten({});
  TReport answer;
  answer.Add({"result", result ? "1" : "0"});
  std::ofstream out(StringToUtf8(reportFile), std::ios::binary | std::ios::trunc);
  out.write(answer.bytes.data(), static_cast<std::streamsize>(answer.bytes.size()));
  out.write(report.bytes.data(), static_cast<std::streamsize>(report.bytes.size()));
  out.close();
  return out ? 0 : 1;
}

}  // namespace conversion
