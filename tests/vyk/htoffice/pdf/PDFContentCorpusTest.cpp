// The real files' content streams: every page of every corpus PDF and installed manual
// that opens runs its content through the processor. A page whose content cannot be
// interpreted is left empty only for the reader's damaged-file error (a name with a bad
// escape, a stream that does not decode); no other failure ends a page any more: unknown
// operators and short operand lists are skipped with a page warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace tests::pdf {
namespace {

using namespace vyk;
namespace fs = std::filesystem;

std::vector<std::string> PageWarnings;
void KeepPageWarning(const String& Text) { PageWarnings.push_back(platform::StringToUtf8(Text)); }

TEST(PDFContentCorpus, EveryPageRunsItsContentOrFailsWithTheReadersError) {
  const std::vector<fs::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  const TPdfWarningProc saved = PdfPageWarningSink;
  PdfPageWarningSink = KeepPageWarning;
  size_t pages = 0, drawn = 0, skipped = 0, empty = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    TPDFDocument doc;
    try {
      doc.LoadFromBytes(*data);
    } catch (const EHtOfficeFileCorrupted&) {
      continue;
    } catch (const EHtOfficeFileEncrypted&) {
      continue;
    }
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      PageWarnings.clear();
      ++pages;
      const std::string html = platform::StringToUtf8(doc.Pages(i)->GetHTML());
      if (html.find("<path") != std::string::npos) ++drawn;
      for (const std::string& warning : PageWarnings) {
        if (warning.find("it is skipped with its operands") != std::string::npos) ++skipped;
        if (warning.find("its content cannot be interpreted") == std::string::npos) continue;
        ++empty;
        EXPECT_NE(warning.find("(EHtOfficeFileCorrupted: "), std::string::npos) << warning;
      }
    }
  }
  PdfPageWarningSink = saved;
  std::printf("%zu pages: %zu with paths, %zu operators skipped, %zu left empty as damaged\n", pages, drawn, skipped,
              empty);
  EXPECT_GT(drawn, 50u);
}

}  // namespace
}  // namespace tests::pdf
