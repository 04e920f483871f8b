// Every file of the corpus's xlsx folder through the workbook reader, as HTML and in
// text mode: each reads, or is refused with an office reader's error (or the zip
// layer's, for bytes that are no zip archive). xlsx-corpus-manifest.txt holds one row
// per file with what it gives (its sheet count, text and HTML with style sheet lengths,
// or the refusal), so a file that starts
// to pass or to fail shows as a changed row; TESSIVO_WRITE_MANIFEST=1 rewrites it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/rtl/ZipArchive.h"
#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

// The corpus's password-protected workbooks and their passwords (its README names them).
std::u16string PasswordOf(const std::string& Name) {
  static const std::map<std::string, std::u16string> passwords = {
      {"spreadsheet_protected_passtika.xlsx", u"tika"},
      {"poifs_60320-protected.xlsx", u"Test001!!"},
      {"poifs_extenxls_pwd123.xlsx", u"pwd123"},
  };
  const auto found = passwords.find(Name);
  return found == passwords.end() ? std::u16string() : found->second;
}

// "sheets N text T html H" for a file that reads, "refused <class>: <message>" else.
std::string Outcome(const fs::path& File) {
  const platform::String name = platform::Utf8ToString(File.string());
  const std::u16string password = PasswordOf(File.filename().string());
  try {
    vyk::TXLSXDocument html;
    html.Password = password;
    html.LoadFromFile(name);
    const size_t htmlLength = html.GetHTML().size() + html.GetStyles().size();
    vyk::TXLSXDocument text;
    text.Password = password;
    text.SetTextMode(true);
    text.LoadFromFile(name);
    const size_t textLength = text.AsText(nullptr).size();
    return "sheets " + std::to_string(html.SheetCount()) + " text " + std::to_string(textLength) + " html " +
           std::to_string(htmlLength);
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return "refused encrypted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return "refused corrupted: " + std::string(e.what());
  } catch (const vyk::EHtOfficeTooLarge& e) {
    return "refused too large: " + std::string(e.what());
  } catch (const platform::EZipError& e) {
    return "refused zip: " + std::string(e.what());
  }
}

TEST(XLSXCorpus, EveryWorkbookReadsOrIsRefusedClearly) {
  const fs::path dir = CorpusDir() / "xlsx";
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
    if (outcome.starts_with("sheets ")) ++read;
    rows << file.filename().string() << "\t" << outcome << "\n";
  }
  const fs::path manifest = DataDir() / "office" / "xlsx" / "xlsx-corpus-manifest.txt";
  if (const char* write = std::getenv("TESSIVO_WRITE_MANIFEST"); write && std::string(write) == "1") {
    std::ofstream(manifest) << rows.str();
  }
  EXPECT_EQ(rows.str(), ReadFileText(manifest));
  EXPECT_GE(read, 150);
}

}  // namespace
}  // namespace tests::sheets
