// The cells holding a number in a built-in or custom format, in a named sample of
// corpus workbooks (XLS and XLSX), beside what gnumeric's ssconvert shows of the same
// cell (scripts/generate/number_format_peers.sh): at least 95% of them read the same.
// Both group thousands with commas. TESSIVO_LIST_DIFFERENCES=1 prints the cells that differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/CsvText.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

// S (as it reads: its pads left out) without the blanks around it, of any width (the peer pads fills with figure and
// no-break spaces), and with the peer's minus sign U+2212 as a hyphen.
std::string Normalized(const std::string& S) {
  static const std::vector<std::string> kBlanks = {" ", "\xC2\xA0", "\xE2\x80\x87", "\xE2\x80\x88",
                                                   "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xAF"};
  std::string out;
  for (size_t i = 0; i < S.size();) {
    if (S.compare(i, 3, "\xE2\x88\x92") == 0) {
      out += '-';
      i += 3;
    } else {
      out += S[i++];
    }
  }
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (const std::string& b : kBlanks) {
      if (out.starts_with(b)) out.erase(0, b.size()), trimmed = true;
      if (out.ends_with(b)) out.erase(out.size() - b.size()), trimmed = true;
    }
  }
  return out;
}

struct TTally {
  int Compared = 0;
  int Same = 0;
  std::vector<std::string> Differences;
};

using TCsv = std::vector<std::vector<std::string>>;

std::string PeerCell(const TCsv& Peer, int64_t Row, int64_t Col) {
  if (Row < 0 || Col < 0 || static_cast<size_t>(Row) >= Peer.size()) return {};
  const std::vector<std::string>& row = Peer[static_cast<size_t>(Row)];
  return static_cast<size_t>(Col) < row.size() ? Normalized(row[static_cast<size_t>(Col)]) : std::string();
}

// The peer writes a sheet from the top left of what it counts as used: the rows and
// columns it leaves out before that, found as the shift under which most of our
// texts are the peer's.
std::pair<int32_t, int32_t> PeerOrigin(const vyk::TExcelSheet& Sheet, const TCsv& Peer) {
  std::pair<int32_t, int32_t> best{0, 0};
  int bestSame = -1;
  for (int32_t dr = 0; dr < 8; ++dr) {
    for (int32_t dc = 0; dc < 8; ++dc) {
      int same = 0;
      Sheet.FRows.ForEachIn(0, Sheet.RowExtent(), [&](int32_t R, const vyk::TExcelRow& Row) {
        for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
          const std::string ours = Normalized(platform::StringToUtf8(vyk::WithoutPads(Row.Cells.Stored(k).Text)));
          if (!ours.empty() && ours == PeerCell(Peer, R - dr, Row.Cells.StoredCol(k) - dc)) ++same;
        }
      });
      if (same > bestSame) bestSame = same, best = {dr, dc};
    }
  }
  return best;
}

// Sheet Sheet's formatted numbers beside the CSV rows of the peer.
void CompareSheet(const std::string& Where, const vyk::TExcelSheet& Sheet, const TCsv& Peer,
                  const std::function<bool(const vyk::TExcelCell&)>& Formatted, TTally& Tally) {
  const auto [dr, dc] = PeerOrigin(Sheet, Peer);
  Sheet.FRows.ForEachIn(0, Sheet.RowExtent(), [&](int32_t R, const vyk::TExcelRow& Row) {
    for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
      const vyk::TExcelCell& cell = Row.Cells.Stored(k);
      if (cell.Covered || !Formatted(cell)) continue;
      const int32_t c = Row.Cells.StoredCol(k);
      const std::string peer = PeerCell(Peer, R - dr, c - dc);
      const std::string ours = Normalized(platform::StringToUtf8(vyk::WithoutPads(cell.Text)));
      ++Tally.Compared;
      if (ours == peer) {
        ++Tally.Same;
      } else {
        Tally.Differences.push_back(Where + " r" + std::to_string(R + 1) + "c" + std::to_string(c + 1) + " [" +
                                    platform::StringToUtf8(cell.Format) + "] ours \"" + ours + "\" peer \"" + peer +
                                    "\"");
      }
    }
  });
}

// The peer's sheets of a workbook by name.
std::map<std::string, TCsv> PeerSheets(const fs::path& Folder) {
  std::map<std::string, TCsv> sheets;
  for (const auto& entry : fs::directory_iterator(Folder)) {
    const std::string file = entry.path().filename().string();
    const size_t blank = file.find(' ');
    const std::string name = file.substr(blank + 1, file.size() - blank - 1 - 4);
    sheets.emplace(name, CsvRows(ReadFileText(entry.path())));
  }
  return sheets;
}

TEST(NumberFormatPeer, FormattedNumbersReadAsSsconvertShowsThem) {
  const fs::path peers = DataDir() / "office" / "number-formats";
  const fs::path corpus = CorpusDir();
  if (!fs::is_directory(corpus / "xlsx")) GTEST_SKIP() << "no corpus at " << corpus;
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  TTally tally;
  int workbooks = 0;
  for (const auto& entry : fs::directory_iterator(peers)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto peer = PeerSheets(entry.path());
    const bool xls = name.ends_with(".xls");
    const platform::String file = platform::Utf8ToString((corpus / (xls ? "xls" : "xlsx") / name).string());
    if (xls) {
      vyk::TExcelDocument doc;
      doc.LoadFromFile(file);
      for (int32_t i = 0; i < doc.SheetCount(); ++i) {
        const vyk::TExcelSheet& sheet = doc.Sheets(i);
        const auto found = peer.find(platform::StringToUtf8(sheet.FName));
        if (found == peer.end()) continue;
        // A number cell of a format other than General keeps its format's code.
        CompareSheet(name + " " + found->first, sheet, found->second,
                     [](const vyk::TExcelCell& Cell) { return !Cell.Format.empty() && Cell.Format != u"general"; },
                     tally);
      }
    } else {
      vyk::TXLSXDocument doc;
      doc.LoadFromFile(file);
      for (int32_t i = 0; i < doc.SheetCount(); ++i) {
        const vyk::TExcelSheet& sheet = doc.Sheet(i);
        const auto found = peer.find(platform::StringToUtf8(sheet.FName));
        if (found == peer.end()) continue;
        CompareSheet(name + " " + found->first, sheet, found->second,
                     [&](const vyk::TExcelCell& Cell) {
                       return Cell.Numeric && Cell.XF != vyk::kNoCellXF && doc.CellNumFmtId(Cell.XF) != 0;
                     },
                     tally);
      }
    }
    ++workbooks;
  }
  if (const char* list = std::getenv("TESSIVO_LIST_DIFFERENCES"); list && *list == '1')
    for (const std::string& d : tally.Differences) std::cout << d << "\n";
  EXPECT_EQ(workbooks, 21);
  ASSERT_GT(tally.Compared, 150);
  EXPECT_GE(tally.Same * 100, tally.Compared * 95)
      << tally.Same << " of " << tally.Compared << " cells read as ssconvert shows them";
  std::cout << tally.Same << " of " << tally.Compared << " formatted cells read as ssconvert shows them\n";
}

}  // namespace
}  // namespace tests::sheets
