// The style sheet of every converted corpus package parses as CSS: the reader's HTML
// of each package of the corpus's docx folder is written out, and tinycss2 reads the
// whole text of each of its <style> elements, rule by rule and declaration by
// declaration, without a parse error (tests/support/style_css_check.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/CorpusRoad.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/DocumentConverter.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

fs::path SupportScript(const std::string& Name) { return ::tests::DataDir().parent_path() / "support" / Name; }

// The packages converted: the corpus less those the reader refuses (no zip archive, a
// password), which the corpus suite checks.
size_t WriteCorpusHtml(const fs::path& Folder) {
  const auto converter = vyk::THtDocumentConverter::GetConverter(u"docx");
  if (!converter) throw std::runtime_error("no DOCX converter");
  size_t written = 0;
  for (const fs::path& file : CorpusFilesIn({"docx"})) {
    platform::String html;
    try {
      html = converter->FiletoHTML(platform::Utf8ToString(file.string()), [](auto*, platform::String&) { return false; });
    } catch (const std::exception&) {
      continue;
    }
    std::ofstream out(Folder / (file.stem().string() + ".html"), std::ios::binary);
    out << "\xEF\xBB\xBF" << platform::StringToUtf8(html);
    ++written;
  }
  return written;
}

TEST(DocxStyleCss, EveryCorpusStyleSheetParsesInTinycss2) {
  if (CorpusFilesIn({"docx"}).empty()) GTEST_SKIP() << "no corpus";
  if (RunTool("/usr/bin/python3 -c 'import tinycss2'").find("exit status") != std::string::npos)
    GTEST_SKIP() << "python3-tinycss2 is not installed (scripts/setup.sh)";
  const ::tests::TempDir work;
  const size_t written = WriteCorpusHtml(work.Path());
  // 151 packages, 10 refused.
  EXPECT_GE(written, 140u);
  const std::string report =
      RunTool("/usr/bin/python3 '" + SupportScript("style_css_check.py").string() + "' '" + work.Path().string() + "'");
  EXPECT_EQ(report.find("exit status"), std::string::npos) << report;
  // Every file has its style sheet, none is empty.
  const std::string counts = "checked " + std::to_string(written) + " files, " + std::to_string(written) + " style texts";
  EXPECT_NE(report.find(counts), std::string::npos) << report;
}

// The check finds what a broken sheet gets wrong: a declaration without its colon, in a
// rule, in @page and inside @media, and a stray closing brace.
TEST(DocxStyleCss, TheCheckReportsBrokenSheets) {
  if (RunTool("/usr/bin/python3 -c 'import tinycss2'").find("exit status") != std::string::npos)
    GTEST_SKIP() << "python3-tinycss2 is not installed (scripts/setup.sh)";
  const ::tests::TempDir work;
  const struct {
    const char* Name;
    const char* Css;
    bool Fine;
  } cases[] = {
      {"fine", ".docpara {margin-top: 0; margin-bottom: 0} @page{size:A4 portrait;margin:10mm 3mm;}", true},
      {"rule", ".s_X {font-weight bold}", false},
      {"page", "@page{size:A4;margin 3mm}", false},
      {"media", "@media print{.c{x:1} .d{y}}", false},
      {"brace", ".a{color:red}} .b{color:blue}", false},
  };
  for (const auto& c : cases) {
    const fs::path folder = work / c.Name;
    fs::create_directories(folder);
    std::ofstream(folder / "x.html") << "<html><head><style>" << c.Css << "</style></head><body></body></html>";
    const std::string report =
        RunTool("/usr/bin/python3 '" + SupportScript("style_css_check.py").string() + "' '" + folder.string() + "'");
    EXPECT_EQ(report.find("exit status") == std::string::npos, c.Fine) << c.Name << ": " << report;
    EXPECT_NE(report.find("checked 1 files, 1 style texts"), std::string::npos) << c.Name << ": " << report;
  }
}

}  // namespace
}  // namespace tarnel::tests
