#include "tests/tarnel/CorpusRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "tarnel/xVyk.h"
#include "tests/tarnel/ConversionProgram.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htmldraw/document/ManualText.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace tarnel::tests {

namespace fs = std::filesystem;

std::vector<std::string> Words(const platform::String& Text) {
  std::vector<std::string> out;
  platform::String word;
  const auto flush = [&] {
    if (!word.empty()) out.push_back(platform::StringToUtf8(word));
    word.clear();
  };
  for (char16_t c : vyk::AnsiLowerCase(Text))
    if (c <= u' ' || c == 0xA0 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200A))
      flush();
    else if (c != 0x200B)  // a zero-width space (a reader's placeholder run) draws nothing pdftotext gives
      word += c;
  flush();
  return out;
}

std::vector<std::string> HtmlWords(const fs::path& Html) {
  const platform::String path = platform::Utf8ToString(Html.string());
  vyk::THtDocument doc(RecordingCanvasFor(path), false);
  doc.LoadfromFile(path);
  doc.CalcSize(794, 0);
  doc.GeneratePagesForPrint(0, 0, false, 0);
  if (!doc.Body()) return {};
  return Words(vyk::tests::MarkupText(doc));
}

std::vector<std::string> PdfWords(const fs::path& Pdf) {
  return Words(platform::Utf8ToString(RunTool("pdftotext -raw -enc UTF-8 '" + Pdf.string() + "' - 2>/dev/null")));
}

namespace {

// The length of the longest common subsequence of A and B, bit-parallel over A (a zero
// bit of V marks a position of A that ends a longer common subsequence): a long
// document against a text far from it costs |A| x |B| / 64 steps, not |A| x edits.
int64_t CommonWordCount(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  const size_t words = (A.size() + 63) / 64;
  std::unordered_map<std::string_view, std::vector<uint64_t>> matches;
  for (size_t i = 0; i < A.size(); ++i) {
    std::vector<uint64_t>& m = matches[A[i]];
    m.resize(words);
    m[i / 64] |= uint64_t(1) << (i % 64);
  }
  std::vector<uint64_t> v(words, ~uint64_t(0));
  for (const std::string& w : B) {
    const auto found = matches.find(w);
    if (found == matches.end()) continue;
    const std::vector<uint64_t>& m = found->second;
    uint64_t carry = 0;
    for (size_t k = 0; k < words; ++k) {
      const uint64_t u = v[k] & m[k];
      const uint64_t sum = v[k] + u;
      const uint64_t next = sum + carry;
      const uint64_t out = uint64_t(sum < v[k]) | uint64_t(next < sum);
      v[k] = next | (v[k] & ~m[k]);
      carry = out;
    }
  }
  int64_t common = 0;
  for (size_t i = 0; i < A.size(); ++i) common += !((v[i / 64] >> (i % 64)) & 1);
  return common;
}

}  // namespace

double InOrder(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  if (A.empty()) return 1.0;
  // The largest k with at least k% of A's words in order.
  return double(100 * CommonWordCount(A, B) / int64_t(A.size())) / 100.0;
}

const TRefusal* FindRefusal(const TCorpusRules& Rules, const std::string& File) {
  for (const TRefusal& r : Rules.Refused)
    if (File == r.File) return &r;
  return nullptr;
}

namespace {

// Where any run may look: the loader and the system's libraries, the time zone, the
// fonts with fontconfig's configuration and caches (system-wide and the user's), the
// program itself through /proc and its private temporary folder.
std::vector<std::string> SystemPlaces() {
  std::vector<std::string> places = {"/lib/", "/lib64/", "/usr/lib/", "/etc/ld.so.", "/etc/localtime",
                                     "/usr/share/zoneinfo/", "/proc/self/", "/dev/null", "/dev/urandom",
                                     "/usr/share/fonts", "/usr/local/share/fonts", "/usr/share/fontconfig",
                                     "/etc/fonts", "/var/cache/fontconfig"};
#if defined(__SANITIZE_ADDRESS__)
  // The address-sanitizer build keeps every library a linked object refers to, and their
  // start-up reads with them (gnutls's configuration, libselinux's probes), whatever the
  // document: the ordinary build, which loads neither, holds the road to them.
  for (const char* start : {"/etc/gnutls/config", "/etc/selinux/config", "/proc/filesystems", "/sys/fs/selinux",
                            "/selinux"})
    places.push_back(start);
#endif
  if (const char* home = std::getenv("HOME"); home && *home)
    for (const char* under : {"/.fontconfig", "/.cache/fontconfig", "/.config/fontconfig", "/.local/share/fonts",
                              "/.fonts"})
      places.push_back(std::string(home) + under);
  const char* tmp = std::getenv("TMPDIR");
  const std::string temp = tmp && *tmp == '/' ? tmp : "/tmp";
  places.push_back(temp + "/tessivo-");
#if defined(__SANITIZE_THREAD__)
  // The thread-sanitizer runtime maps its read-only data through a temporary file of its
  // own, unlinked at once.
  places.push_back(temp + "/tsan.rodata.");
#endif
  return places;
}

// The thread-sanitizer runtime reads the link of a library the program opens by its
// bare name (the platform layer opens some libraries the first time they are needed).
bool SanitizerLibraryLink([[maybe_unused]] const std::string& Line, [[maybe_unused]] const std::string& Path) {
#if defined(__SANITIZE_THREAD__)
  return Path.starts_with("lib") && Path.find(".so") != std::string::npos && Path.find('/') == std::string::npos &&
         Line.find(" readlink(\"") != std::string::npos;
#else
  return false;
#endif
}

double MinWordsInOrder(const TCorpusRules& Rules, const std::string& File) {
  for (const TTextShortfall& s : Rules.Shortfalls)
    if (File == s.File) return s.Min;
  return Rules.MinWordsInOrder;
}

}  // namespace

std::vector<std::string> TraceStrays(const fs::path& Log, const std::vector<std::string>& Allowed) {
  static const std::vector<std::string> system = SystemPlaces();
  const auto allowed = [&](const std::string& Path) {
    // "": a call on an open descriptor; fontconfig names its included files relative to its folder.
    if (Path.empty() || Path.starts_with("../conf.avail/")) return true;
    // A place, or a folder on the way to one (a path resolved folder by folder).
    const std::string folder = Path.ends_with("/") ? Path : Path + "/";
    for (const std::vector<std::string>* list : {&system, &Allowed})
      for (const std::string& place : *list)
        if (Path.starts_with(place) || place.starts_with(folder)) return true;
    return false;
  };
  std::vector<std::string> strays;
  std::istringstream lines(::tests::ReadFileText(Log));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" connect(") != std::string::npos || line.find("]connect(") != std::string::npos) {
      strays.push_back(line);
      continue;
    }
    // The program's own start: its argument list names the source and the destination.
    const bool start = line.find(" execve(") != std::string::npos;
    for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
      size_t close = open + 1;
      while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
      if (close >= line.size()) break;
      const std::string path = line.substr(open + 1, close - open - 1);
      // A bare name on a folder the program opened (whose own path was checked there),
      // as its sweep of the private temporary folder stats each entry; and the owner's
      // /proc/<pid>/stat the sweep reads to see whether an entry is still in use.
      const bool onFolder = path.find('/') == std::string::npos && open >= 2 && line[open - 2] == ',' &&
                            std::isdigit(static_cast<unsigned char>(line[open - 3]));
      static const std::regex kOwnerStat("/proc/[0-9]+/stat");
      const bool ownerStat = std::regex_match(path, kOwnerStat);
      const bool known = allowed(path) || onFolder || ownerStat || SanitizerLibraryLink(line, path);
      if (!known) strays.push_back(line);
      open = close;
      if (start || !known) break;
    }
  }
  return strays;
}

std::string TracedAsanOptions(const char* Inherited) {
  const std::string kept = Inherited ? Inherited : "";
  return kept.empty() ? "detect_leaks=0" : kept + ":detect_leaks=0";
}

std::string TracedSanitizerEnv() {
#if defined(__SANITIZE_ADDRESS__)
  return Quote("ASAN_OPTIONS=" + TracedAsanOptions(std::getenv("ASAN_OPTIONS"))) + " ";
#else
  return "";
#endif
}

#ifdef HTML_TO_PDF_PROGRAM
std::string TraceWrapper(const fs::path& Log) {
  const std::string options = TracedSanitizerEnv();
  return (options.empty() ? "" : "env " + options) + "strace -f -qq -s 4096 -e trace=%file,connect -o " + Quote(Log);
}

void CheckCorpusFile(const fs::path& File, const ::tests::TempDir& Dir, const TCorpusRules& Rules) {
  const std::string name = File.filename().string();
  SCOPED_TRACE(name);
  const fs::path pdf = Dir / "out.pdf", html = Dir / "out.html";
  fs::remove(pdf);
  fs::remove(html);
  const fs::path htmlLog = Dir / "html.strace", pdfLog = Dir / "pdf.strace";
  const auto wrapper = [&](const fs::path& Log) {
    return Rules.Traced ? TraceWrapper(Log) : std::string();
  };
  const TRun toHtml = Convert(File, html, Dir, Rules.BudgetSeconds, wrapper(htmlLog));
  const TRun toPdf = Convert(File, pdf, Dir, Rules.BudgetSeconds, wrapper(pdfLog));
  if (Rules.Traced) {
    // The source, the destinations in Dir (and their replacing files), the program.
    const std::vector<std::string> mine = {File.string(), fs::absolute(File).string(), Dir.Path().string() + "/",
                                           HTML_TO_PDF_PROGRAM};
    for (const fs::path& log : {htmlLog, pdfLog}) {
      ASSERT_TRUE(fs::exists(log)) << "strace wrote no log";
      const std::vector<std::string> strays = TraceStrays(log, mine);
      EXPECT_TRUE(strays.empty()) << log.filename() << ":\n" << ::testing::PrintToString(strays);
    }
  }
  ASSERT_NE(toHtml.Exit, 124) << "over the budget to HTML";
  ASSERT_NE(toPdf.Exit, 124) << "over the budget to PDF";
  for (const TRun* run : {&toHtml, &toPdf}) {
    EXPECT_EQ(run->Error.find("ssert"), std::string::npos) << run->Error;
    // A sanitizer build's reports: "AddressSanitizer", "LeakSanitizer" and the like, and
    // undefined behaviour's "runtime error:".
    EXPECT_EQ(run->Error.find("Sanitizer"), std::string::npos) << run->Error;
    EXPECT_EQ(run->Error.find("runtime error:"), std::string::npos) << run->Error;
  }
  const TRefusal* refusal = FindRefusal(Rules, name);
  if (refusal) {
    EXPECT_NE(toPdf.Exit, 0);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_NE(toPdf.Error.find(name + " was not converted: " + refusal->Cause), std::string::npos) << toPdf.Error;
    if (refusal->Outcome != EOutcome::NothingToShow) {
      // The HTML road refuses it with the same reader's error.
      EXPECT_NE(toHtml.Exit, 0);
      EXPECT_FALSE(fs::exists(html));
      EXPECT_NE(toHtml.Error.find(name + " was not converted: " + refusal->Cause), std::string::npos) << toHtml.Error;
      return;
    }
    EXPECT_EQ(toHtml.Exit, 0) << toHtml.Error;
    EXPECT_NO_THROW(HtmlWords(html));
    return;
  }
  ASSERT_EQ(toHtml.Exit, 0) << toHtml.Error;
  ASSERT_EQ(toPdf.Exit, 0) << toPdf.Error;
  EXPECT_EQ(QpdfProblems(pdf), "");
  for (const TPdfFontRow& font : PdfFontRows(pdf)) EXPECT_TRUE(font.Embedded) << font.Name << " not embedded";
  std::vector<std::string> markup;
  ASSERT_NO_THROW(markup = HtmlWords(html));
  const std::vector<std::string> printed = PdfWords(pdf);
  const double share = InOrder(markup, printed);
  const double min = MinWordsInOrder(Rules, name);
  EXPECT_GE(share, min) << markup.size() << " words in the HTML, " << printed.size() << " in the PDF";
  if (min < Rules.MinWordsInOrder) {
    std::printf("known shortfall: %s: %.2f of the HTML's words in order\n", name.c_str(), share);
    EXPECT_LT(share, Rules.MinWordsInOrder) << "now agrees: its row of the shortfalls can go";
  }
}
#endif

void CheckRulesNameFiles(const std::vector<fs::path>& Files, const TCorpusRules& Rules) {
  const auto has = [&](const std::string& Name) {
    return std::any_of(Files.begin(), Files.end(), [&](const fs::path& F) { return F.filename() == Name; });
  };
  for (const TRefusal& r : Rules.Refused) EXPECT_TRUE(has(r.File)) << r.File;
  for (const TTextShortfall& s : Rules.Shortfalls) {
    EXPECT_TRUE(has(s.File)) << s.File;
    EXPECT_FALSE(FindRefusal(Rules, s.File)) << s.File;
  }
}

std::vector<fs::path> CorpusFilesIn(std::initializer_list<const char*> Folders) {
  std::vector<fs::path> files;
  for (const char* folder : Folders) {
    const fs::path dir = ::tests::CorpusDir() / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace tarnel::tests
