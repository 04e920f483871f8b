// Real PDF manuals from this machine's documentation rendered to page images at
// 150 dpi, through our road and through its peers on the same files:
//
//   Ours_Png            Convert_PDF_to_Image to "page.png" in this process: the pack
//                       renders each page with poppler onto a cairo surface and the
//                       image pack writes it straight from the surface (RGB, 8 bits,
//                       pHYs 150 dpi, rows unfiltered or Paeth for continuous tone,
//                       deflate level 6 through libdeflate).
//   PopplerLibpng_Png   in this process, poppler-glib renders each page onto a cairo
//                       surface of the same size and libpng writes it straight from
//                       the surface: RGB, 8 bits, pHYs, filters None and Paeth chosen
//                       per row by libpng, zlib level 6 (our writer's deflate level).
//   OursProcess_Png     Ours_Png as a whole process: the page-image program
//                       (engines/pageimage), which Convert_PDF_to_Image starts for
//                       BMP, JPEG, PNG and GIF pages, with the arguments it passes.
//   Mutool_Png          `mutool draw -q -r 150 -o page%d.png`, a whole process.
//   Pdftoppm_Png        `pdftoppm -r 150 -png`, a whole process (libpng, its own
//                       compression settings).
//   OursProcess_Bmp     the page-image program writing "page.bmp": raw rendering, the
//                       pixels written as they are (24-bit BMP rows, bottom-up).
//   Mutool_Pnm          `mutool draw -q -r 150 -c rgb -o page%d.pnm`: raw RGB PPM.
//   Pdftoppm_Ppm        `pdftoppm -r 150`, a whole process writing raw PPM.
//   Ours_Tiff           Convert_PDF_to_Image to "all.tif": one multi-page TIFF, LZW
//                       without predictor, strips of 16 rows, RGB, 150 dpi (the fixed
//                       resolution of that target).
//   Pdftoppm_TiffLzw    `pdftoppm -r 150 -tiff -tiffcompression lzw`, a whole process:
//                       one LZW TIFF per page.
//   Ours_Gif            Convert_PDF_to_Image to "page.gif": the page's own colours
//                       when it has at most 256, else giflib's median-cut palette.
//   PopplerGiflib_Gif   in this process, poppler-glib renders and giflib writes each
//                       page: always giflib's median-cut palette of 256 colours.
//
// Every process renders with one thread. The goals read side by side: raw rendering
// (OursProcess_Bmp) no slower than pdftoppm's (Pdftoppm_Ppm), and the PNG process's
// peak (OursProcess_Png) no higher than mutool's (Mutool_Png) plus one page.
//
// Counters: pages, kB_per_page (the output files' size), page_MB (one page of 4-byte
// pixels at the source's largest page size), peak_MB (whole processes: the child's
// maximum resident size, as GNU time reports it) and cpu_s (the child's user and
// system time; on a busy machine steadier than the wall time), or peak_added_MB (in
// this process: the resident high-water mark above the size before the run). Every
// case runs once per source file; compare cases on the same file. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=3 for
// interleaved runs.
//
// Sources (gzip-compressed ones are unpacked into the work folder first):
//   0 fontconfig/fontconfig-user.pdf.gz           15 pages, A4-like
//   1 shared-mime-info/shared-mime-info-spec.pdf  17 pages, Letter-like
//   2 zlib1g-dev/crc-doc.1.0.pdf.gz                29 pages, Letter
//   3 libtasn1-doc/libtasn1.pdf                    36 pages, Letter
//   4 bzip2-doc (bzip2/manual.pdf.gz)              38 pages, Letter
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <malloc.h>
#include <png.h>
#include <poppler.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "conversion/Units.h"
#include "conversion/xPDF7.h"
#include "platform/rtl/Startup.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 150;

struct Source {
  const char* path;
  const char* name;
};

const Source kSources[] = {
    {"/usr/share/doc/fontconfig/fontconfig-user.pdf.gz", "fontconfig-user"},
    {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf", "shared-mime-info-spec"},
    {"/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz", "crc-doc"},
    {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "libtasn1"},
    {"/usr/share/doc/bzip2/manual.pdf.gz", "bzip2-manual"},
};
constexpr int kSourceCount = static_cast<int>(std::size(kSources));

void StartConversionUnits() {
  static const bool started = [] {
    auto* list = new platform::StartupList();  // never finalised: the program ends after the run
    list->Add(conversion::StartupUnits());
    list->Initialize();
    conversion::SetPageImageProgram(platform::String());  // the in-process cases render here
    return true;
  }();
  (void)started;
}

// ---- processes ----

struct ChildResult {
  bool ok = false;
  int64_t maxResidentKiB = 0;
  double cpuSeconds = 0;
};

// Runs a program with its output thrown away; stdoutFile, when given, takes its
// standard output instead.
bool Spawn(const std::vector<std::string>& args, const std::string& stdoutFile = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program under GNU time, which reports its peak resident size. A child
// started straight from here would not do: at exec a child inherits the high-water
// mark of the memory it shared with this (large) process.
ChildResult RunMeasured(const std::vector<std::string>& args, const fs::path& report) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M %U %S", "-o", report.string()};
  timed.insert(timed.end(), args.begin(), args.end());
  ChildResult result;
  result.ok = Spawn(timed);
  std::ifstream in(report);
  double user = 0, system = 0;
  in >> result.maxResidentKiB >> user >> system;
  result.cpuSeconds = user + system;
  return result;
}

bool ProgramExists(const char* name) {
  return Spawn({"sh", "-c", std::string("command -v ") + name});
}

// ---- memory in this process ----

int64_t StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  return 0;
}

// Resets the resident high-water mark; answers the resident size now. Large blocks
// go straight to and from the kernel and freed memory is handed back first, so that
// memory a case frees does not hide what the next one needs.
int64_t StartResidentPeak() {
  static const bool largeBlocksMapped = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
  (void)largeBlocksMapped;
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKiB("VmRSS:");
}

// ---- the work folder ----

struct Fixture {
  fs::path dir;
  std::vector<fs::path> pdfs;  // empty path: the source is not installed
  std::vector<int> pages;
  std::vector<double> pageMiB;  // one page of 4-byte pixels at the largest page size
  Fixture() {
    dir = fs::temp_directory_path() / ("pdf_render_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Source& s : kSources) {
      fs::path pdf = dir / (std::string(s.name) + ".pdf");
      const std::string path = s.path;
      bool ok = fs::exists(path);
      if (ok && path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0)
        ok = Spawn({"gzip", "-dc", path}, pdf.string());
      else if (ok)
        fs::copy_file(path, pdf, fs::copy_options::overwrite_existing);
      int count = 0;
      double largest = 0;
      if (ok) {
        gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
        if (PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, nullptr)) {
          count = poppler_document_get_n_pages(doc);
          for (int i = 0; i < count; ++i) {
            PopplerPage* page = poppler_document_get_page(doc, i);
            double w = 0, h = 0;
            poppler_page_get_size(page, &w, &h);
            largest = std::max(largest, 4 * std::ceil(w * kDpi / 72 - 0.001) * std::ceil(h * kDpi / 72 - 0.001));
            g_object_unref(page);
          }
          g_object_unref(doc);
        }
        g_free(uri);
      }
      pdfs.push_back(count > 0 ? pdf : fs::path());
      pages.push_back(count);
      pageMiB.push_back(largest / (1024 * 1024));
    }
  }
  ~Fixture() { fs::remove_all(dir); }
  fs::path Output() const { return dir / "out"; }
  void ClearOutput() const {
    fs::remove_all(Output());
    fs::create_directories(Output());
  }
  uintmax_t OutputBytes() const {
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(Output())) total += e.file_size();
    return total;
  }
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

enum class Peak { Process, AddedHere };

// Runs one case over one source file per iteration: work answers false on failure,
// and for whole processes reports the child's peak and processor time through child.
template <class Work>
void RunCase(benchmark::State& state, Peak peak, Work&& work) {
  const Fixture& f = TheFixture();
  const int index = static_cast<int>(state.range(0));
  if (f.pdfs[static_cast<size_t>(index)].empty()) {
    state.SkipWithError((std::string(kSources[index].path) + " is not installed").c_str());
    return;
  }
  state.SetLabel(std::string(kSources[index].name) + ", " + std::to_string(f.pages[static_cast<size_t>(index)]) +
                 " pages");
  int64_t peakKiB = 0;
  double cpuSeconds = 0;
  uintmax_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.ClearOutput();
    const int64_t before = peak == Peak::AddedHere ? StartResidentPeak() : 0;
    state.ResumeTiming();
    ChildResult child;
    if (!work(f.pdfs[static_cast<size_t>(index)], f.Output(), child)) {
      state.SkipWithError("the run failed");
      break;
    }
    state.PauseTiming();
    peakKiB = std::max(peakKiB, peak == Peak::AddedHere ? StatusKiB("VmHWM:") - before : child.maxResidentKiB);
    cpuSeconds += child.cpuSeconds;
    bytes = f.OutputBytes();
    state.ResumeTiming();
  }
  const double pages = f.pages[static_cast<size_t>(index)];
  state.counters["pages"] = pages;
  state.counters["kB_per_page"] = static_cast<double>(bytes) / 1000.0 / pages;
  state.counters["page_MB"] = f.pageMiB[static_cast<size_t>(index)];
  state.counters[peak == Peak::AddedHere ? "peak_added_MB" : "peak_MB"] = static_cast<double>(peakKiB) / 1024.0;
  if (peak == Peak::Process)
    state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
}

// ---- our road ----

bool OursInProcess(const fs::path& pdf, const fs::path& target) {
  StartConversionUnits();
  return conversion::Convert_PDF_to_Image(platform::Utf8ToString(pdf.string()),
                                          platform::Utf8ToString(target.string()), false, 0, kDpi);
}

void BM_Ours_Png(benchmark::State& state) {
  RunCase(state, Peak::AddedHere,
          [](const fs::path& pdf, const fs::path& out, ChildResult&) { return OursInProcess(pdf, out / "page.png"); });
}

void BM_Ours_Tiff(benchmark::State& state) {
  RunCase(state, Peak::AddedHere,
          [](const fs::path& pdf, const fs::path& out, ChildResult&) { return OursInProcess(pdf, out / "all.tif"); });
}

void BM_Ours_Gif(benchmark::State& state) {
  RunCase(state, Peak::AddedHere,
          [](const fs::path& pdf, const fs::path& out, ChildResult&) { return OursInProcess(pdf, out / "page.gif"); });
}

// ---- poppler in this process ----

// Renders every page as our pack does (white page, the size rounded up to whole
// pixels) and hands the surface to write.
template <class Write>
bool PopplerPages(const fs::path& pdf, const fs::path& out, const char* ext, Write&& write) {
  gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  PopplerDocument* doc = poppler_document_new_from_file(uri, nullptr, nullptr);
  g_free(uri);
  if (doc == nullptr) return false;
  bool ok = true;
  const int count = poppler_document_get_n_pages(doc);
  for (int i = 0; ok && i < count; ++i) {
    PopplerPage* page = poppler_document_get_page(doc, i);
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    const int pw = static_cast<int>(std::ceil(w * kDpi / 72 - 0.001));
    const int ph = static_cast<int>(std::ceil(h * kDpi / 72 - 0.001));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, kDpi / 72.0, kDpi / 72.0);
    poppler_page_render(page, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const fs::path file = out / ("page-" + std::to_string(i + 1) + ext);
    ok = write(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), pw, ph, file);
    cairo_surface_destroy(surface);
    g_object_unref(page);
  }
  g_object_unref(doc);
  return ok;
}

bool WritePngWithLibpng(const unsigned char* data, int stride, int w, int h, const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto perMetre = static_cast<png_uint_32>(std::lround(kDpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_PAETH);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // the surface's fourth byte is dropped
    for (int y = 0; y < h; ++y) png_write_row(png, data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

bool WriteGifWithGiflib(const unsigned char* data, int stride, int w, int h, const fs::path& file) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<GifByteType> r(n), g(n), b(n), indexes(n);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      b[i] = row[x * 4];
      g[i] = row[x * 4 + 1];
      r[i] = row[x * 4 + 2];
    }
  }
  int colours = 256;
  GifColorType palette[256] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &colours, r.data(), g.data(), b.data(),
                        indexes.data(), palette) == GIF_ERROR)
    return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
  if (gif == nullptr) return false;
  ColorMapObject* map = GifMakeMapObject(256, palette);
  bool ok = map != nullptr && EGifPutScreenDesc(gif, w, h, 8, 0, map) != GIF_ERROR &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * w, w) != GIF_ERROR;
  GifFreeMapObject(map);
  return EGifCloseFile(gif, &error) != GIF_ERROR && ok;
}

void BM_PopplerLibpng_Png(benchmark::State& state) {
  RunCase(state, Peak::AddedHere, [](const fs::path& pdf, const fs::path& out, ChildResult&) {
    return PopplerPages(pdf, out, ".png", WritePngWithLibpng);
  });
}

void BM_PopplerGiflib_Gif(benchmark::State& state) {
  RunCase(state, Peak::AddedHere, [](const fs::path& pdf, const fs::path& out, ChildResult&) {
    return PopplerPages(pdf, out, ".gif", WriteGifWithGiflib);
  });
}

// ---- tools as whole processes ----

template <class Args>
void RunTool(benchmark::State& state, const char* program, Args&& args) {
  for (const char* needed : {program, "/usr/bin/time"})
    if (!ProgramExists(needed)) {
      state.SkipWithError((std::string(needed) + " is not installed").c_str());
      return;
    }
  RunCase(state, Peak::Process, [&](const fs::path& pdf, const fs::path& out, ChildResult& child) {
    child = RunMeasured(args(pdf.string(), out.string()), TheFixture().dir / "time.txt");
    return child.ok;
  });
}

// The page-image program with the arguments Convert_PDF_to_Image starts it with.
std::vector<std::string> PageImageProgramArgs(const std::string& pdf, const std::string& target) {
  return {PAGE_IMAGE_PROGRAM, "--report", (TheFixture().dir / "report").string(), "--", pdf, target, "0",
          std::to_string(kDpi)};
}

void BM_OursProcess_Png(benchmark::State& state) {
  RunTool(state, PAGE_IMAGE_PROGRAM, [](const std::string& pdf, const std::string& out) {
    return PageImageProgramArgs(pdf, out + "/page.png");
  });
}

void BM_OursProcess_Bmp(benchmark::State& state) {
  RunTool(state, PAGE_IMAGE_PROGRAM, [](const std::string& pdf, const std::string& out) {
    return PageImageProgramArgs(pdf, out + "/page.bmp");
  });
}

void BM_Mutool_Png(benchmark::State& state) {
  RunTool(state, "mutool", [](const std::string& pdf, const std::string& out) {
    return std::vector<std::string>{"mutool", "draw", "-q", "-r", std::to_string(kDpi), "-o", out + "/page%d.png", pdf};
  });
}

void BM_Mutool_Pnm(benchmark::State& state) {
  RunTool(state, "mutool", [](const std::string& pdf, const std::string& out) {
    return std::vector<std::string>{"mutool", "draw", "-q", "-r", std::to_string(kDpi), "-c", "rgb", "-o",
                                    out + "/page%d.pnm", pdf};
  });
}

void BM_Pdftoppm_Png(benchmark::State& state) {
  RunTool(state, "pdftoppm", [](const std::string& pdf, const std::string& out) {
    return std::vector<std::string>{"pdftoppm", "-r", std::to_string(kDpi), "-png", pdf, out + "/page"};
  });
}

void BM_Pdftoppm_Ppm(benchmark::State& state) {
  RunTool(state, "pdftoppm", [](const std::string& pdf, const std::string& out) {
    return std::vector<std::string>{"pdftoppm", "-r", std::to_string(kDpi), pdf, out + "/page"};
  });
}

void BM_Pdftoppm_TiffLzw(benchmark::State& state) {
  RunTool(state, "pdftoppm", [](const std::string& pdf, const std::string& out) {
    return std::vector<std::string>{"pdftoppm", "-r", std::to_string(kDpi), "-tiff", "-tiffcompression", "lzw",
                                    pdf, out + "/page"};
  });
}

#define PAGE_IMAGE_BENCHMARK(name) \
  BENCHMARK(name)->DenseRange(0, kSourceCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime()

PAGE_IMAGE_BENCHMARK(BM_Ours_Png);
PAGE_IMAGE_BENCHMARK(BM_PopplerLibpng_Png);
PAGE_IMAGE_BENCHMARK(BM_OursProcess_Png);
PAGE_IMAGE_BENCHMARK(BM_Mutool_Png);
PAGE_IMAGE_BENCHMARK(BM_Pdftoppm_Png);
PAGE_IMAGE_BENCHMARK(BM_OursProcess_Bmp);
PAGE_IMAGE_BENCHMARK(BM_Mutool_Pnm);
PAGE_IMAGE_BENCHMARK(BM_Pdftoppm_Ppm);
PAGE_IMAGE_BENCHMARK(BM_Ours_Tiff);
PAGE_IMAGE_BENCHMARK(BM_Pdftoppm_TiffLzw);
PAGE_IMAGE_BENCHMARK(BM_Ours_Gif);
PAGE_IMAGE_BENCHMARK(BM_PopplerGiflib_Gif);

}  // namespace
