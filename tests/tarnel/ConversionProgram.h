// The conversion program (bench_HtmlToPdf) run as the real-document tests run it: one
// source to one destination under a time limit, with its exit code and standard error.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

#ifdef HTML_TO_PDF_PROGRAM
namespace tarnel::tests {

// A path as one word of a shell command.
inline std::string Quote(const std::filesystem::path& P) {
  std::string out = "'";
  for (char c : P.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct TRun {
  int Exit = -1;
  std::string Error;
};

// The limits are hang guards. The thread-sanitizer build runs the program five to fifteen
// times slower (a table-heavy package took 92 s there against a limit of 90): eight times longer.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kTimeLimitScale = 8;
#else
inline constexpr int kTimeLimitScale = 1;
#endif

// Exit code 124 when the time limit ended it; Dir takes its standard error. Wrapper,
// when given, is a command (with its arguments, shell words) that runs the program.
inline TRun Convert(const std::filesystem::path& Source, const std::filesystem::path& Destination,
                    const ::tests::TempDir& Dir, int TimeLimitSeconds, const std::string& Wrapper = "") {
  const std::filesystem::path err = Dir / "stderr.txt";
  const std::string out = ::tests::CommandOutput("timeout " + std::to_string(TimeLimitSeconds * kTimeLimitScale) +
                                                 " " + Wrapper +
                                                 (Wrapper.empty() ? "" : " ") + Quote(HTML_TO_PDF_PROGRAM) + " " + Quote(Source) + " " +
                                                 Quote(Destination) + " >/dev/null 2>" + Quote(err) + "; echo $?");
  TRun run;
  run.Exit = std::atoi(out.c_str());
  run.Error = std::filesystem::exists(err) ? ::tests::ReadFileText(err) : std::string();
  return run;
}

inline bool Has(const char* Program) {
  return !::tests::CommandOutput(std::string("command -v ") + Program).empty();
}

}  // namespace tarnel::tests
#endif
