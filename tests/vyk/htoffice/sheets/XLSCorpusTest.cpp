// Every file of the corpus's xls folder through the XLS reader, as HTML and in text
// mode: each reads (its records, shared strings and sheet names), or is refused with an
// office reader's error. xls-corpus-manifest.txt holds one row per file with what it
// gives (its record, string and sheet counts and the sheet names, or the refusal), so a
// file that starts to pass or to fail shows as a changed row; TESSIVO_WRITE_MANIFEST=1
// rewrites it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

std::string Outcome(const fs::path& File) {
  const platform::String name = platform::Utf8ToString(File.string());
  try {
    vyk::TExcelDocument html;
    html.LoadFromFile(name);
    const size_t htmlLength = html.GetHTML().size() + html.GetStyles().size();
    vyk::TExcelDocument text;
    text.SetTextMode(true);
    text.LoadFromFile(name);
    text.AsText(nullptr);
    std::string out = std::string(html.FIsBiff8 ? "biff8" : "biff5") + " records " +
                      std::to_string(html.FRecords.Count()) + " strings " + std::to_string(html.FSST.size()) +
                      " html " + std::to_string(htmlLength) + " sheets";
    for (int32_t i = 0; i < html.SheetCount(); ++i) out += " [" + platform::StringToUtf8(html.Sheets(i).FName) + "]";
    return out;
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return "refused encrypted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return "refused corrupted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeTooLarge& e) {
    return "refused too large: " + std::string(e.what());
  }
}

TEST(XLSCorpus, EveryWorkbookReadsOrIsRefusedClearly) {
  const fs::path dir = CorpusDir() / "xls";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::ostringstream rows;
  int read = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string outcome;
    EXPECT_NO_THROW(outcome = Outcome(file));
    if (!outcome.starts_with("refused")) ++read;
    rows << file.filename().string() << "\t" << outcome << "\n";
  }
  const fs::path manifest = DataDir() / "office" / "xls" / "xls-corpus-manifest.txt";
  if (const char* write = std::getenv("TESSIVO_WRITE_MANIFEST"); write && std::string(write) == "1") {
    std::ofstream(manifest) << rows.str();
  }
  EXPECT_EQ(rows.str(), ReadFileText(manifest));
  EXPECT_GE(read, 100);
}

}  // namespace
}  // namespace tests::sheets
