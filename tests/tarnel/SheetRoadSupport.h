// The spreadsheet roads' corpus walk, shared by the XLS, XLSX, XLSB and SXC road tests:
// the files of a corpus folder with the outcome each must give, shared out over
// shards that run side by side. A file that converts gives a PDF that qpdf finds sound
// with at least one page, and an HTML file that starts as the reader's tables do; a
// file that does not is refused with a message that names a cause. No file takes
// longer than a hang would.
#pragma once

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {

// A file that takes longer than this on one road is a hang, not a slow conversion (the
// slowest workbook takes about 20 s; about 130 s in the thread-sanitizer build, whose
// checks slow the program five to fifteen times). Counted in the process's processor
// time, which a machine busy with other work does not stretch as it stretches the clock's.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kSheetHangSeconds = 120 * 8;
#else
inline constexpr double kSheetHangSeconds = 120;
#endif
// The files of each folder are shared out over this many tests.
inline constexpr int kSheetShards = 4;

struct TSheetRoadFile {
  std::string Name;
  // Converts on both roads; else both refuse it.
  bool Converts = false;
};

// The rows of a reader's corpus manifest ("name<TAB>outcome"), each converting when
// Reads(outcome) holds and the name is not among Protected (no password is given here).
inline std::vector<TSheetRoadFile> SheetManifestFiles(const std::filesystem::path& Manifest,
                                                      const std::function<bool(const std::string&)>& Reads,
                                                      const std::vector<std::string>& Protected = {}) {
  std::vector<TSheetRoadFile> out;
  std::istringstream rows(::tests::ReadFileText(Manifest));
  for (std::string row; std::getline(rows, row);) {
    const size_t tab = row.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = row.substr(0, tab);
    bool reads = Reads(row.substr(tab + 1));
    for (const std::string& p : Protected)
      if (p == name) reads = false;
    out.push_back({name, reads});
  }
  return out;
}

inline int SheetRoadConverts(const std::vector<TSheetRoadFile>& Files) {
  int n = 0;
  for (const TSheetRoadFile& f : Files) n += f.Converts ? 1 : 0;
  return n;
}

// Shard Shard of kSheetShards of Files, read from Dir; HtmlStart is how the HTML of a
// converted file begins.
inline void CheckSheetRoadShard(const std::filesystem::path& Dir, const std::vector<TSheetRoadFile>& Files, int Shard,
                                const std::string& HtmlStart) {
  namespace fs = std::filesystem;
  const auto u16 = [](const fs::path& Path) { return platform::Utf8ToString(Path.string()); };
  const auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  const auto secondsSince = [&](double Start) { return cpuNow() - Start; };
  const ::tests::TempDir work;
  for (size_t i = static_cast<size_t>(Shard); i < Files.size(); i += kSheetShards) {
    const TSheetRoadFile& f = Files[i];
    SCOPED_TRACE(f.Name);
    const fs::path file = Dir / f.Name;
    ASSERT_TRUE(fs::exists(file));
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);
    double start = cpuNow();
    EXPECT_EQ(conversion::HtmlToPdfProc(u16(file), u16(pdf)), f.Converts);
    EXPECT_LT(secondsSince(start), kSheetHangSeconds);
    const std::string pdfFailure = platform::StringToUtf8(HtmlToPdfFailure());
    start = cpuNow();
    EXPECT_EQ(ConvertDocumentToHTML(u16(file), u16(html)), f.Converts);
    EXPECT_LT(secondsSince(start), kSheetHangSeconds);
    if (!f.Converts) {
      EXPECT_FALSE(pdfFailure.empty());
      EXPECT_EQ(pdfFailure.find("ssert"), std::string::npos) << pdfFailure;
      continue;
    }
    EXPECT_EQ(QpdfProblems(pdf), "");
    const std::string info = ::tests::CommandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    const size_t pages = info.find("\nPages:");
    EXPECT_TRUE(pages != std::string::npos && std::atoi(info.c_str() + pages + 7) >= 1) << info;
    EXPECT_TRUE(::tests::ReadFileText(html).starts_with(HtmlStart));
  }
}

}  // namespace tarnel::tests
