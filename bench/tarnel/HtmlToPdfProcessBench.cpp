// HTML files converted to A4 PDF files by whole processes, ours beside two outside
// converters on the same files:
//
//   Ours         bench_HtmlToPdf <src> <dst>: start-up, then HtmlToPdfProc (load, lay
//                out at 794 px, page, export through the "PDF" exporter), shut-down.
//   Wkhtmltopdf  wkhtmltopdf -q --page-size A4 --disable-javascript <src> <dst>
//                (JavaScript off: ours runs none).
//   WeasyPrint   weasyprint <src> <dst> (A4 is its default page).
//
// Counters: pages (of the file written), peak_MB (the child's maximum resident size as
// GNU time reports it) and cpu_s (its user and system time; steadier than the wall
// time on a busy machine). The wall time is the benchmark's own (real time). Each case
// runs once per document; compare cases on the same document. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3 for
// interleaved runs. A peer that is not installed is skipped.
//
// Documents (manuals Debian packages install; the CJK one is made in the work folder):
//   0 small          zlib1g-dev/examples/zlib_how.html        30 kB
//   1 image-heavy    libxslt1-dev/html/internals.html         29 kB, 11 pictures
//   2 table-heavy    nodejs/api/os.html                       76 kB, ~390 cells
//   3 long manual    nettle-dev/nettle.html                  548 kB
//   4 CJK            the tests' Chinese and Japanese documents, their paragraphs
//                    repeated to about 100 pages (no CJK manual is installed)
//   5-7 paragraphs   plain paragraphs of about 110 characters, 1, 4 and 16 MB: the
//                    time of a run grows with the document, not with its square
//   8-13 shapes      nested spans, small left floats and flex items, each at two
//                    counts, the second twice the first: twice the time, not four times
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/tarnel/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct TDocument {
  const char* Name;
  const char* Path;  // empty: made in the work folder
};

constexpr TDocument kDocuments[] = {
    {"small", "/usr/share/doc/zlib1g-dev/examples/zlib_how.html"},
    {"images", "/usr/share/doc/libxslt1-dev/html/internals.html"},
    {"tables", "/usr/share/doc/nodejs/api/os.html"},
    {"manual", "/usr/share/doc/nettle-dev/nettle.html"},
    {"cjk", ""},
    {"paragraphs-1MB", ""},
    {"paragraphs-4MB", ""},
    {"paragraphs-16MB", ""},
    {"spans-20000", ""},
    {"spans-40000", ""},
    {"floats-20000", ""},
    {"floats-40000", ""},
    {"flex-50000", ""},
    {"flex-100000", ""},
};

using bench::ProgramExists;
using bench::ReadText;
using bench::Spawn;

// Paragraphs of about 110 characters up to Megabytes of markup.
std::string Paragraphs(int Megabytes) {
  std::string body;
  const size_t wanted = size_t(Megabytes) << 20;
  for (int i = 0; body.size() < wanted; ++i)
    body += "<p>Paragraph " + std::to_string(i) +
            " lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore.</p>\n";
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

// Count nested spans, small left floats or flex items (Shape "spans", "floats", "flex").
std::string Shapes(std::string_view Shape, int Count) {
  std::string body;
  if (Shape == "spans") {
    body = "<p>";
    for (int i = 0; i < Count; ++i) body += "<span>span " + std::to_string(i) + " ";
    for (int i = 0; i < Count; ++i) body += "</span>";
    body += "</p>";
  } else if (Shape == "floats") {
    for (int i = 0; i < Count; ++i)
      body += "<div style=\"float:left; width:60px; height:20px\">" + std::to_string(i) + "</div>\n";
  } else {
    body = "<div style=\"display:flex; flex-wrap:wrap\">";
    for (int i = 0; i < Count; ++i) body += "<div>item " + std::to_string(i) + "</div>\n";
    body += "</div>";
  }
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

// The body of an HTML file: what lies between its <body> tag and </body>.
std::string BodyOf(const std::string& Html) {
  const size_t open = Html.find("<body>"), close = Html.rfind("</body>");
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return Html.substr(open + 6, close - open - 6);
}

struct TWorkFolder {
  fs::path Dir;
  std::vector<fs::path> Sources;  // empty path: not installed
  TWorkFolder() {
    Dir = fs::temp_directory_path() / ("html_to_pdf_bench_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    const fs::path data = fs::path(TESSIVO_SOURCE_DIR) / "tests" / "data" / "tarnel" / "scripts";
    for (const TDocument& d : kDocuments) {
      if (*d.Path) {
        Sources.push_back(fs::exists(d.Path) ? fs::path(d.Path) : fs::path());
        continue;
      }
      const std::string name = d.Name;
      const size_t dash = name.find('-');
      if (name.starts_with("paragraphs-")) {
        const fs::path file = Dir / (name + ".html");
        std::ofstream(file) << Paragraphs(std::stoi(name.substr(11)));
        Sources.push_back(file);
        continue;
      }
      if (name != "cjk" && dash != std::string::npos) {
        const fs::path file = Dir / (name + ".html");
        std::ofstream(file) << Shapes(std::string_view(name).substr(0, dash), std::stoi(name.substr(dash + 1)));
        Sources.push_back(file);
        continue;
      }
      std::string body;
      const std::string zh = BodyOf(ReadText(data / "chinese.html")), ja = BodyOf(ReadText(data / "japanese.html"));
      for (int i = 0; i < 400; ++i) body += zh + ja;
      const fs::path cjk = Dir / "cjk.html";
      std::ofstream(cjk) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" << body
                         << "</body></html>";
      Sources.push_back(cjk);
    }
  }
  ~TWorkFolder() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TWorkFolder& Work() {
  static TWorkFolder work;
  return work;
}

int PageCount(const fs::path& Pdf) { return bench::PageCount(Pdf, Work().Dir / "pdfinfo.txt"); }

enum TConverter { cOurs, cWkhtmltopdf, cWeasyPrint };

std::vector<std::string> CommandLine(TConverter Converter, const fs::path& Src, const fs::path& Dst) {
  switch (Converter) {
    case cOurs:
      return {HTML_TO_PDF_PROGRAM, Src.string(), Dst.string()};
    case cWkhtmltopdf:
      return {"wkhtmltopdf", "-q", "--page-size", "A4", "--disable-javascript", Src.string(), Dst.string()};
    case cWeasyPrint:
      return {"weasyprint", Src.string(), Dst.string()};
  }
  return {};
}

void Convert(benchmark::State& State, TConverter Converter) {
  const size_t index = size_t(State.range(0));
  const fs::path& src = Work().Sources.at(index);
  if (src.empty()) return State.SkipWithError("document not installed");
  if (Converter == cWkhtmltopdf && !ProgramExists("wkhtmltopdf")) return State.SkipWithError("no wkhtmltopdf");
  if (Converter == cWeasyPrint && !ProgramExists("weasyprint")) return State.SkipWithError("no weasyprint");
  const fs::path dst = Work().Dir / "out.pdf", report = Work().Dir / "time.txt";
  double peakMB = 0, cpu = 0;
  int pages = 0;
  for (auto _ : State) {
    std::error_code ec;
    fs::remove(dst, ec);
    const bench::TChildFigures figures = bench::TimedRun(CommandLine(Converter, src, dst), report);
    State.PauseTiming();
    peakMB = figures.PeakMB;
    cpu = figures.CpuSeconds;
    pages = PageCount(dst);
    State.ResumeTiming();
    if (pages == 0) return State.SkipWithError("no PDF written");
  }
  State.counters["pages"] = pages;
  State.counters["peak_MB"] = peakMB;
  State.counters["cpu_s"] = cpu;
  State.SetLabel(kDocuments[index].Name);
}

void Documents(benchmark::internal::Benchmark* B) {
  for (int i = 0; i < int(std::size(kDocuments)); ++i) B->Arg(i);
  B->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_Ours(benchmark::State& State) { Convert(State, cOurs); }
void BM_Wkhtmltopdf(benchmark::State& State) { Convert(State, cWkhtmltopdf); }
void BM_WeasyPrint(benchmark::State& State) { Convert(State, cWeasyPrint); }

BENCHMARK(BM_Ours)->Apply(Documents);
BENCHMARK(BM_Wkhtmltopdf)->Apply(Documents);
BENCHMARK(BM_WeasyPrint)->Apply(Documents);

}  // namespace
