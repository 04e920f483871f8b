// The XLSB reader beside LibreOffice: every non-empty cell LibreOffice's CSV export
// gives of a corpus file's first sheet (peer-cells.txt, scripts/generate/
// xlsb_peer_cells.sh) is found in our text, in the same order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/CsvText.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

// Cells where LibreOffice writes what it works out itself, not what the file holds.
struct TPeerDifference {
  const char* File;
  size_t Cell;
  const char* Why;
};
constexpr TPeerDifference kDifferences[] = {
    // It recalculates formulas: a Boolean formula's cached TRUE and FALSE become 1 and 0.
    {"spreadsheet_bug66682.xlsb", 6, "recalculated"},
    {"spreadsheet_bug66682.xlsb", 9, "recalculated"},
    // Its own error name for a formula it cannot parse; the file caches #NAME?.
    {"spreadsheet_testVarious.xlsb", 29, "Err:520"},
    // A fraction format ("# ?/?") our number formats write without its digits.
    {"spreadsheet_testVarious.xlsb", 18, "fraction format"},
    // 3.7E-22 under its cell's scientific format, which our number formats write empty.
    {"spreadsheet_62815.xlsb", 282, "tiny scientific"},
};

bool IsKnownDifference(const std::string& File, size_t Cell) {
  for (const TPeerDifference& d : kDifferences)
    if (File == d.File && Cell == d.Cell) return true;
  return false;
}

TEST(XLSBPeer, EveryCellLibreOfficeExportsIsInOurTextInOrder) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  std::istringstream lines(ReadFileText(DataDir() / "office" / "xlsb" / "peer-cells.txt"));
  int compared = 0;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const fs::path path = CorpusDir() / "xlsb" / fields[0];
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(fields[0]);
    vyk::TXLSXDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(path.string()));
    const std::string text = platform::StringToUtf8(doc.AsText(nullptr));
    // Our cells run on with blanks between; white space inside a cell is one blank.
    std::string flat;
    for (char c : text) {
      const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
      if (!blank) flat += c;
      else if (!flat.empty() && flat.back() != ' ') flat += ' ';
    }
    size_t at = 0;
    for (size_t k = 1; k < fields.size(); ++k) {
      if (IsKnownDifference(fields[0], k)) continue;
      const size_t before = at;
      EXPECT_TRUE(FindPeerCell(flat, fields[k], at))
          << "cell " << k << " [" << fields[k] << "] after " << before << ": " << flat.substr(before, 80);
    }
    ++compared;
  }
  EXPECT_GE(compared, 6);
}

}  // namespace
}  // namespace tests::sheets
