// The first sheet of a named sample of corpus workbooks beside xlsx2csv's CSV of it
// (scripts/generate/xlsx_peers.sh): every non-empty cell xlsx2csv writes is a cell of
// ours, in the same order (numbers compared as numbers, to the 6 significant digits
// General shows).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/CsvText.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

// The fields of a CSV text, row after row.
std::vector<std::string> CsvCells(const std::string& Text) {
  std::vector<std::string> cells;
  for (const std::vector<std::string>& row : CsvRows(Text)) cells.insert(cells.end(), row.begin(), row.end());
  return cells;
}

// Strips only spaces and tabs, so a line break at either end stays. A text of nothing but blanks
// becomes empty, which the test below uses to pass over blank cells on both sides.
std::string Trimmed(const std::string& S) {
  const size_t first = S.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return S.substr(first, S.find_last_not_of(" \t") - first + 1);
}

bool SameCell(const std::string& Peer, const std::string& Ours) {
  if (Trimmed(Peer) == Trimmed(Ours)) return true;
  double a, b;
  if (!vyk::StrictStrToFloat(platform::Utf8ToString(Trimmed(Peer)), a) ||
      !vyk::StrictStrToFloat(platform::Utf8ToString(Trimmed(Ours)), b))
    return false;
  // The allowance scales with the peer's value but never falls below 5e-6. 123456.7 against a
  // shown 123457 differs by 0.3, within 0.617; 1.23456789 against 1.23457 differs by about 2e-6,
  // within 6.2e-6.
  return std::fabs(a - b) <= 5e-6 * std::max(std::fabs(a), 1.0);
}

TEST(XLSXPeers, TheFirstSheetsCellsAreXlsx2csvsInOrder) {
  const fs::path peers = DataDir() / "office" / "xlsx" / "peers";
  const fs::path corpus = CorpusDir() / "xlsx";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::istringstream pages(ReadFileText(peers / "pages.txt"));
  int files = 0;
  for (std::string row; std::getline(pages, row);) {
    // The name ends at the first tab; a row without a tab is a name as a whole.
    const std::string name = row.substr(0, row.find('\t'));
    SCOPED_TRACE(name);
    vyk::TXLSXDocument doc;
    doc.SetTextMode(true);
    doc.LoadFromFile(platform::Utf8ToString((corpus / (name + ".xlsx")).string()));
    ASSERT_GE(doc.SheetCount(), 1);
    std::vector<std::string> ours;
    const vyk::TExcelSheet& sheet = doc.Sheet(0);
    sheet.FRows.ForEachIn(0, sheet.RowExtent(), [&](int32_t, const vyk::TExcelRow& Row) {
      for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
        const std::string text = Trimmed(platform::StringToUtf8(Row.Cells.Stored(k).Text));
        if (!text.empty()) ours.push_back(text);
      }
    });
    size_t at = 0, compared = 0;
    for (const std::string& cell : CsvCells(ReadFileText(peers / (name + ".xlsx2csv.csv")))) {
      if (Trimmed(cell).empty()) continue;
      while (at < ours.size() && !SameCell(cell, ours[at])) ++at;
      ASSERT_LT(at, ours.size()) << "xlsx2csv's cell \"" << cell << "\" is not among ours in order";
      ++at;
      ++compared;
    }
    // A CSV without any non-blank cell would pass the loop above without comparing anything.
    EXPECT_GT(compared, 0u);
    ++files;
  }
  // Catches a list that was shortened or read as empty; update it together with pages.txt.
  EXPECT_EQ(files, 9);
}

}  // namespace
}  // namespace tests::sheets
