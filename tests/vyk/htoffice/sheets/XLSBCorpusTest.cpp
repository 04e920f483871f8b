// Every file of the corpus's xlsb folder through the workbook reader, as HTML and in
// text mode: each reads, or is refused with an office reader's error.
// xlsb-corpus-manifest.txt holds one row per file with what it gives (its sheet count,
// text and HTML lengths, or the refusal), so a file that starts to pass or to fail shows
// as a changed row; TESSIVO_WRITE_MANIFEST=1 rewrites it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/rtl/ZipArchive.h"
#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

std::string Outcome(const fs::path& File, std::string& Text) {
  const platform::String name = platform::Utf8ToString(File.string());
  try {
    vyk::TXLSXDocument html;
    html.LoadFromFile(name);
    const size_t htmlLength = html.GetHTML().size() + html.GetStyles().size();
    vyk::TXLSXDocument text;
    text.SetTextMode(true);
    text.LoadFromFile(name);
    Text = platform::StringToUtf8(text.AsText(nullptr));
    return "sheets " + std::to_string(html.SheetCount()) + " text " + std::to_string(Text.size()) + " html " +
           std::to_string(htmlLength);
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return "refused encrypted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return "refused corrupted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeTooLarge& e) {
    return "refused too large: " + std::string(e.what());
  }
}

TEST(XLSBCorpus, EveryWorkbookReadsOrIsRefusedClearly) {
  const fs::path dir = CorpusDir() / "xlsb";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".xlsb") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::ostringstream rows;
  int read = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string outcome, text;
    EXPECT_NO_THROW(outcome = Outcome(file, text));
    if (outcome.starts_with("sheets ")) ++read;
    rows << file.filename().string() << "\t" << outcome << "\n";
  }
  const fs::path manifest = DataDir() / "office" / "xlsb" / "xlsb-corpus-manifest.txt";
  if (const char* write = std::getenv("TESSIVO_WRITE_MANIFEST"); write && std::string(write) == "1") {
    fs::create_directories(manifest.parent_path());
    std::ofstream(manifest) << rows.str();
  }
  EXPECT_EQ(rows.str(), ReadFileText(manifest));
  EXPECT_GE(read, 7);
}

}  // namespace
}  // namespace tests::sheets
