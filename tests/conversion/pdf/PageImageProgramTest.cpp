// Page images through the page-image program: the same files, lines and answers as
// rendering in this process, and a program that breaks is reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/xFileUtil.h"
#include "conversion/xPDF7.h"
#include "conversion/xWebNotices.h"
#include "platform/imaging/ImagePack.h"
#include "platform/rtl/Exception.h"
#include "tests/conversion/pdf/PdfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace conversion;
using tests::pdf::U16;
namespace fs = std::filesystem;

const String kBeside = base::ExeDir() + kPageImageProgramName;

// Everything a conversion leaves: its answer, its decision lines (without their
// times) and every file it wrote, by name, with its bytes.
struct Outcome {
  bool result = false;
  std::vector<std::u16string> lines;
  std::map<std::string, std::string> files;
};

void KeepLine(void* data, const String&, const String& line) {
  static_cast<Outcome*>(data)->lines.push_back(line.substr(0, line.rfind(u" ms=")));
}

class PageImageProgramTest : public ::testing::Test {
 protected:
  // Notices an earlier test left queued are no notices of these conversions.
  void SetUp() override {
    const auto old = SetNoticeSink(nullptr);
    FlushDeferredNotices();
    SetNoticeSink(old);
  }
  void TearDown() override {
    UseDefaultPageImageProgram();
    SetThreadPdfLog({});
    unsetenv("PDFRENDER_REFUSE_PAGES");
  }

  // Converts source into a fresh folder named folder, with program ("" renders here).
  Outcome Convert(const String& program, const fs::path& source, const std::string& folder, const std::string& target,
                  int32_t maxPages, int32_t dpi) {
    SetPageImageProgram(program);
    Outcome outcome;
    SetThreadPdfLog({KeepLine, &outcome});
    fs::create_directories(dir / folder);
    outcome.result = Convert_PDF_to_Image(U16(source), U16(dir / folder / target), false, maxPages, dpi);
    SetThreadPdfLog({});
    for (const auto& e : fs::directory_iterator(dir / folder))
      outcome.files[e.path().filename().string()] = tests::ReadFileText(e.path());
    return outcome;
  }

  // A shell script standing in for the program.
  String Script(const std::string& name, const std::string& body) {
    const fs::path file = dir / name;
    tests::WriteFileText(file, "#!/bin/sh\n" + body + "\n");
    fs::permissions(file, fs::perms::owner_all);
    return U16(file);
  }

  tests::TempDir dir;
};

TEST_F(PageImageProgramTest, TheProgramLiesBesideTheTestsAndIsChosen) {
  struct stat st {};
  ASSERT_EQ(stat(platform::StringToUtf8(kBeside).c_str(), &st), 0) << "build the target tessivo_pageimage";
  EXPECT_EQ(PageImageProgram(), kBeside);
  SetPageImageProgram(String());
  EXPECT_EQ(PageImageProgram(), String());
  // A wrapper that notes each start shows that the conversion runs the program.
  const String wrapper = Script("wrapper", "echo started >> '" + (dir / "starts").string() + "'\nexec '" +
                                               platform::StringToUtf8(kBeside) + "' \"$@\"");
  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  const Outcome outcome = Convert(wrapper, dir / "in.pdf", "out", "a.png", 0, 20);
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(tests::ReadFileText(dir / "starts"), "started\n");
  EXPECT_EQ(outcome.files.size(), 2u);
  // Metafile, TIFF and converted formats stay in this process.
  Convert(wrapper, dir / "in.pdf", "tiff", "a.tif", 0, 20);
  Convert(wrapper, dir / "in.pdf", "eps", "a.eps", 0, 20);
  EXPECT_EQ(tests::ReadFileText(dir / "starts"), "started\n");
}

struct RouteCase {
  const char* name;
  int pages;             // pages of the source made by MakePdf; 0: the rich two-page file
  bool shading;          // page 1 holds a shading pattern: the second engine renders
  const char* target;    // "" : a target without extension that asks for PNG by name
  int32_t maxPages;
  int32_t dpi;
  const char* refuse;    // PDFRENDER_REFUSE_PAGES, or null
};

// The pixels, names, decision lines and answers are the same, byte for byte, as
// when the pages are rendered in this process.
TEST_F(PageImageProgramTest, PagesAreTheSameAsRenderedInThisProcess) {
  const RouteCase cases[] = {
      {"png, three pages", 3, false, "x.png", 0, 40, nullptr},
      {"bmp", 3, false, "x.bmp", 0, 30, nullptr},
      {"jpeg", 2, false, "my.report.jpeg", 0, 50, nullptr},
      {"gif", 2, false, "x.gif", 0, 30, nullptr},
      {"rich png", 0, false, "rich.png", 0, 110, nullptr},
      {"second engine png", 3, true, "s.png", 0, 40, nullptr},
      {"second engine gif", 2, true, "s.gif", 0, 30, nullptr},
      {"second engine refuses page 2", 3, true, "r.png", 0, 30, "2"},
      {"max pages 1 writes the target", 3, false, "one.png", 1, 30, nullptr},
      {"max pages 2 of 3", 3, true, "two.jpg", 2, 30, nullptr},
      {"requested format by name", 2, false, "", 0, 30, nullptr},
      // 49 million pixels asked for: both sides lower the resolution to 40 million.
      {"pixel limit", 1, false, "big.jpg", 0, 7000, nullptr},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = dir / (std::string(c.name) + ".pdf");
    if (c.pages == 0)
      tests::pdf::MakePdf(source, std::vector<tests::pdf::PageSpec>{{600.5, 400.3}, {595, 842}}, false);
    else if (std::string(c.name) == "pixel limit")
      tests::pdf::MakePdf(source, std::vector<tests::pdf::PageSpec>{{72, 72}}, false);
    else
      tests::pdf::MakePdf(source, c.pages, c.shading);
    if (c.refuse) setenv("PDFRENDER_REFUSE_PAGES", c.refuse, 1);
    const std::string target = *c.target ? c.target : "named";
    if (!*c.target) {
      SetThreadPdfTarget(U16(dir / "here" / target));
      SetThreadPdfRequestedFormat(u"PNG");
    }
    const Outcome here = Convert(String(), source, "here", target, c.maxPages, c.dpi);
    if (!*c.target) SetThreadPdfTarget(U16(dir / "there" / target));
    const Outcome there = Convert(kBeside, source, "there", target, c.maxPages, c.dpi);
    SetThreadPdfTarget(u"");
    SetThreadPdfRequestedFormat(u"");
    unsetenv("PDFRENDER_REFUSE_PAGES");

    EXPECT_TRUE(here.result);
    EXPECT_EQ(there.result, here.result);
    EXPECT_EQ(there.lines, here.lines);
    ASSERT_FALSE(here.files.empty());
    std::vector<std::string> hereNames, thereNames;
    for (const auto& [name, bytes] : here.files) hereNames.push_back(name);
    for (const auto& [name, bytes] : there.files) thereNames.push_back(name);
    ASSERT_EQ(thereNames, hereNames);
    for (const auto& [name, bytes] : here.files) EXPECT_TRUE(there.files.at(name) == bytes) << name << " differs";
    if (!*c.target) {
      EXPECT_EQ(platform::imaging::DetectFileFormat((dir / "there" / "named_1.").string()),
                platform::imaging::TImageFormat::Png);
    }
    if (std::string(c.name) == "pixel limit") {
      platform::imaging::TImageIO io;
      io.LoadFromFile((dir / "there" / "big.jpg").string());
      ASSERT_FALSE(io.Aborted);
      EXPECT_EQ(io.Bitmap().Width(), 6324);  // 1 inch at the highest resolution the limit allows
      EXPECT_LE(int64_t(io.Bitmap().Width()) * io.Bitmap().Height(), 40000000);
    }
    fs::remove_all(dir / "here");
    fs::remove_all(dir / "there");
  }
}

TEST_F(PageImageProgramTest, ASourceThatDoesNotLoadFailsTheSameWay) {
  const Outcome here = Convert(String(), dir / "none.pdf", "here", "x.png", 0, 30);
  const Outcome there = Convert(kBeside, dir / "none.pdf", "there", "x.png", 0, 30);
  EXPECT_FALSE(there.result);
  EXPECT_EQ(there.result, here.result);
  EXPECT_TRUE(there.files.empty());
}

std::vector<std::pair<std::u16string, std::u16string>> gNotices;
void KeepNotice(std::u16string_view text, std::u16string_view target) { gNotices.emplace_back(text, target); }

struct BrokenCase {
  const char* name;
  const char* body;  // the stand-in program's script
};

// A program that ends without its report fails the conversion with a notice; the
// source is still deleted when asked. A program that cannot be started leaves the
// pages to this process.
TEST_F(PageImageProgramTest, AProgramThatBreaksIsReported) {
  const BrokenCase cases[] = {
      {"exits without a report", "exit 0"},
      {"fails", "exit 3"},
      {"is killed", "kill -9 $$"},
      {"writes a report not ours", "printf 'hello' > \"$2\""},
      {"writes half a report", "printf 'result\\0' > \"$2\""},
  };
  const auto old = SetNoticeSink(KeepNotice);
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    tests::pdf::MakePdf(dir / "in.pdf", 2, false);
    const String program = Script("broken", c.body);
    SetPageImageProgram(program);
    const String target = U16(dir / "out" / "x.png");
    fs::create_directories(dir / "out");
    EXPECT_FALSE(Convert_PDF_to_Image(U16(dir / "in.pdf"), target, true, 0, 30));
    EXPECT_FALSE(fs::exists(dir / "in.pdf"));
    gNotices.clear();
    FlushDeferredNotices();
    EXPECT_EQ(gNotices, (std::vector<std::pair<std::u16string, std::u16string>>{
                            {u"Sorry, the result could not be saved as PNG.", target}}));
    fs::remove_all(dir / "out");
  }
  SetNoticeSink(old);

  tests::pdf::MakePdf(dir / "in.pdf", 2, false);
  const Outcome fallback = Convert(U16(dir / "no-such-program"), dir / "in.pdf", "fallback", "x.png", 0, 30);
  EXPECT_TRUE(fallback.result);
  EXPECT_EQ(fallback.files.size(), 2u);
}

// An error the conversion raised in the program is raised here, and the program's
// decision line and written files reach this thread's sinks.
TEST_F(PageImageProgramTest, TheReportReachesTheCaller) {
  tests::pdf::MakePdf(dir / "in.pdf", 1, false);
  SetPageImageProgram(Script("raises", "printf 'log\\0t\\0a line\\0error\\0Out of paper\\0result\\0' > \"$2\""));
  Outcome outcome;
  SetThreadPdfLog({KeepLine, &outcome});
  try {
    Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "x.png"), false, 0, 30);
    ADD_FAILURE() << "no error raised";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Out of paper");
  }
  SetThreadPdfLog({});
  EXPECT_EQ(outcome.lines, std::vector<std::u16string>{u"a line"});

  struct Heard {
    std::vector<std::u16string> files;
    static void Sink(void* d, const String& f) { static_cast<Heard*>(d)->files.push_back(f); }
  } heard;
  SetPageImageProgram(kBeside);
  SetThreadPdfFileWritten({Heard::Sink, &heard});
  EXPECT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "w.png"), false, 0, 20));
  // Converted again, the page is written beside the target, which it does not replace.
  EXPECT_TRUE(Convert_PDF_to_Image(U16(dir / "in.pdf"), U16(dir / "w.png"), false, 0, 20));
  SetThreadPdfFileWritten({});
  EXPECT_EQ(heard.files, (std::vector<std::u16string>{U16(dir / "w.png"), U16(dir / "w1.png")}));
}

}  // namespace
