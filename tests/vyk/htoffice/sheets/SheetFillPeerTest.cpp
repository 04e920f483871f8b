// The background colours of the cells of a few corpus workbooks beside those of
// LibreOffice's HTML export of the same files (sheet-fill-peers.txt, written by
// scripts/generate/sheet_fill_peers.py): each cell LibreOffice writes has, through its
// cell format's class, the same background as LibreOffice gives it, or none when it
// gives none. LibreOffice's table starts at the sheet's used area, so the test first
// finds the shift of rows and columns under which the most texts with letters agree;
// under it every such text agrees, which shows that the two grids line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetHtml.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Colors.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

struct TPeerCell {
  int32_t Row, Col;
  std::string Background;  // "#rrggbb" or "-"
  std::string Text;
};

std::map<std::string, std::vector<TPeerCell>> PeerCells() {
  std::map<std::string, std::vector<TPeerCell>> out;
  std::ifstream in(DataDir() / "office" / "sheet-fill-peers.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, row, col, bg, text;
    std::getline(fields, file, '\t');
    std::getline(fields, row, '\t');
    std::getline(fields, col, '\t');
    std::getline(fields, bg, '\t');
    std::getline(fields, text);
    out[file].push_back({std::stoi(row), std::stoi(col), bg, text});
  }
  return out;
}

bool HasLetter(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); });
}

std::string Collapsed(const std::string& S) {
  std::istringstream words(S);
  std::string w, out;
  while (words >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

TEST(SheetFillPeers, CellBackgroundsAreLibreOffices) {
  const auto peers = PeerCells();
  ASSERT_EQ(peers.size(), 5u);
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  for (const auto& [file, cells] : peers) {
    SCOPED_TRACE(file);
    const bool xls = file.ends_with(".xls");
    const fs::path path = CorpusDir() / (xls ? "xls" : "xlsx") / file;
    if (!fs::exists(path)) GTEST_SKIP() << "no corpus at " << path;
    std::unique_ptr<vyk::THtOfficeDocument> doc;
    if (xls)
      doc = std::make_unique<vyk::TExcelDocument>();
    else
      doc = std::make_unique<vyk::TXLSXDocument>();
    doc->LoadFromFile(platform::Utf8ToString(path.string()));
    const vyk::TExcelSheet& sheet =
        xls ? static_cast<vyk::TExcelDocument&>(*doc).Sheets(0) : static_cast<vyk::TXLSXDocument&>(*doc).Sheet(0);
    auto* workbook = dynamic_cast<vyk::ISheetWorkbook*>(doc.get());
    ASSERT_NE(workbook, nullptr);
    const auto textAt = [&](int32_t Row, int32_t Col) -> std::string {
      const vyk::TExcelCell* cell = sheet.FindCell(Row, Col);
      if (!cell) return {};
      return Collapsed(platform::StringToUtf8(cell->IsHtml ? vyk::HtmlInnerText(cell->Text) : cell->Text));
    };
    int32_t shiftRow = 0, shiftCol = 0, best = -1;
    for (int32_t dr = 0; dr <= 8; ++dr)
      for (int32_t dc = 0; dc <= 8; ++dc) {
        int32_t agree = 0;
        for (const TPeerCell& peer : cells) agree += HasLetter(peer.Text) && textAt(peer.Row + dr, peer.Col + dc) == peer.Text;
        if (agree > best) best = agree, shiftRow = dr, shiftCol = dc;
      }
    int32_t texts = 0, filled = 0;
    for (const TPeerCell& peer : cells) {
      const int32_t row = peer.Row + shiftRow, col = peer.Col + shiftCol;
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col) + " " + peer.Text);
      vyk::TCSSStyleSet css;
      workbook->CellFormatCss(sheet.CellXF(row, col, true), css);
      const platform::String bg = css.GetValue(u"background-color");
      const std::string ours =
          bg.empty() ? "-" : "#" + platform::StringToUtf8(vyk::HtColorToHex6(vyk::HtParseColor(bg)));
      EXPECT_EQ(ours, peer.Background);
      filled += peer.Background != "-";
      const std::string text = textAt(row, col);
      if (!HasLetter(peer.Text) || !HasLetter(text)) continue;
      EXPECT_EQ(text, peer.Text);
      ++texts;
    }
    EXPECT_GT(texts, 0);
    RecordProperty(file + " cells", static_cast<int>(cells.size()));
    RecordProperty(file + " filled", filled);
  }
}

}  // namespace
}  // namespace tests::sheets
