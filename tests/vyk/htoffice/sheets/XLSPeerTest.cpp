// Workbooks made by LibreOffice (plain and RC4-encrypted) and gnumeric
// (scripts/generate/xls_fixtures.sh), and the sheet names gnumeric's ssconvert gives for
// them and for a named sample of the corpus (peer-sheet-names.txt): ours are among them,
// in the same order (ssconvert names its empty sheets too, which make no sheets of ours).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/sheets/CsvText.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<vyk::TExcelDocument> Load(const fs::path& File) {
  auto doc = std::make_unique<vyk::TExcelDocument>();
  doc->SetTextMode(true);
  doc->LoadFromFile(platform::Utf8ToString(File.string()));
  return doc;
}

std::vector<std::string> Names(const vyk::TExcelDocument& Doc) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < Doc.SheetCount(); ++i) names.push_back(platform::StringToUtf8(Doc.Sheets(i).FName));
  return names;
}

std::vector<std::string> Strings(const vyk::TExcelDocument& Doc) {
  std::vector<std::string> out;
  for (const auto& e : Doc.FSST) out.push_back(platform::StringToUtf8(e.Text));
  return out;
}

TEST(XLSFixtures, ALibreOfficeWorkbook) {
  const auto doc = Load(DataDir() / "office" / "xls" / "workbook.xls");
  EXPECT_TRUE(doc->FIsBiff8);
  EXPECT_EQ(Names(*doc), (std::vector<std::string>{"Données", "Лист2", "Third sheet"}));
  const std::vector<std::string> strings = Strings(*doc);
  EXPECT_NE(std::find(strings.begin(), strings.end(), "Café & crème"), strings.end());
  EXPECT_NE(std::find(strings.begin(), strings.end(), "Привет"), strings.end());
  // The rich string: two runs.
  const auto rich = std::find_if(doc->FSST.begin(), doc->FSST.end(), [](const auto& E) { return E.IsHtml; });
  ASSERT_NE(rich, doc->FSST.end());
  const std::string html = platform::StringToUtf8(rich->Text);
  EXPECT_NE(html.find(">Hello </span><span"), std::string::npos) << html;
  EXPECT_NE(html.find(">World</span>"), std::string::npos) << html;
}

TEST(XLSFixtures, TheConverterClassWritesEverySheetAsAPart) {
  if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  const platform::String file = platform::Utf8ToString((DataDir() / "office" / "xls" / "workbook.xls").string());
  const std::string html = platform::StringToUtf8(vyk::TExcelDocument::ClassInfo.FiletoHTML(file, nullptr));
  size_t parts = 0;
  for (size_t at = html.find("<div class=\"part sheet\""); at != std::string::npos;
       at = html.find("<div class=\"part sheet\"", at + 1))
    ++parts;
  EXPECT_EQ(parts, 3u) << html.substr(0, 400);
  // Each sheet after the first starts a page.
  const std::string paged = "<div class=\"part sheet\" style=\"page-break-before: always\">";
  EXPECT_NE(html.find(paged, html.find(paged) + 1), std::string::npos);
}

TEST(XLSFixtures, LibreOfficeEncryptionUnderTheDefaultPasswordReads) {
  const auto doc = Load(DataDir() / "office" / "xls" / "workbook-default-password.xls");
  EXPECT_TRUE(doc->FEncrypted);
  const auto plain = Load(DataDir() / "office" / "xls" / "workbook.xls");
  EXPECT_EQ(Names(*doc), Names(*plain));
  EXPECT_EQ(Strings(*doc), Strings(*plain));
  // Any other password keeps the workbook shut.
  try {
    Load(DataDir() / "office" / "xls" / "workbook-password.xls");
    ADD_FAILURE() << "a workbook with a password of its own opened";
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    EXPECT_STREQ(e.what(), "File is password protected");
  }
}

TEST(XLSFixtures, AGnumericBiff5WorkbookInUtf16) {
  // gnumeric's BIFF5 names its code page 1200 and writes its names in UTF-16.
  const auto doc = Load(DataDir() / "office" / "xls" / "workbook-biff5.xls");
  EXPECT_FALSE(doc->FIsBiff8);
  EXPECT_EQ(doc->FCodePage, 1200);
  // The third name gnumeric writes as one byte per character under that code page
  // all the same: it decodes as UTF-16 as the code page says, so it is not compared.
  const std::vector<std::string> names = Names(*doc);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Données");
  EXPECT_EQ(names[1], "Лист2");
  EXPECT_TRUE(doc->FSST.empty());
}

TEST(XLSPeer, SheetNamesAreThoseSsconvertGives) {
  std::istringstream lines(ReadFileText(DataDir() / "office" / "xls" / "peer-sheet-names.txt"));
  int compared = 0;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const std::string file = fields[0];
    SCOPED_TRACE(file);
    fs::path path = DataDir() / "office" / "xls" / file;
    if (!fs::exists(path)) path = CorpusDir() / "xls" / file;
    if (!fs::exists(path)) continue;
    const auto doc = Load(path);
    size_t next = 1;
    for (int32_t i = 0; i < doc->SheetCount(); ++i) {
      const vyk::TExcelSheet& sheet = doc->Sheets(i);
      // A sheet left without cells after the first is the unnamed rest of empty worksheets.
      if (i > 0 && sheet.FRows.Count() == 0) {
        EXPECT_TRUE(sheet.FName.empty());
        continue;
      }
      const std::string name = platform::StringToUtf8(sheet.FName);
      while (next < fields.size() && fields[next] != name) ++next;
      EXPECT_LT(next, fields.size()) << "sheet " << name << " out of ssconvert's order";
      ++next;
    }
    ++compared;
  }
  EXPECT_GE(compared, 1);
}

// The cells, rows and merges of a worksheet LibreOffice wrote (scripts/generate/
// xls_sheet_fixture.py): one line per stored cell with its text, format kind, the code
// of its number format, spans and cover, and the hidden rows; against a checked-in dump (VYK_UPDATE_DUMPS=1 writes it
// afresh after a deliberate change).
TEST(XLSFixtures, ALibreOfficeSheetOfValuesDumps) {
  const auto doc = Load(DataDir() / "office" / "xls" / "sheet-values.xls");
  std::string dump;
  for (int32_t i = 0; i < doc->SheetCount(); ++i) {
    const vyk::TExcelSheet& sheet = doc->Sheets(i);
    dump += "== " + platform::StringToUtf8(sheet.FName) + " rows " + std::to_string(sheet.FRowCount) + " page [" +
            platform::StringToUtf8(sheet.FPageSize) + "]\n";
    sheet.FRows.ForEachIn(0, sheet.FRows.Extent(), [&](int32_t R, const vyk::TExcelRow& Row) {
      if (Row.Hidden()) dump += "row " + std::to_string(R) + " hidden\n";
      for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
        const vyk::TExcelCell& cell = Row.Cells.Stored(k);
        if (cell.Text.empty() && !cell.Covered && cell.ColSpan <= 1 && cell.RowSpan <= 1) continue;
        dump += std::to_string(R) + "," + std::to_string(Row.Cells.StoredCol(k)) + " [" +
                platform::StringToUtf8(cell.Text) + "] kind " + std::to_string(cell.Kind);
        if (!cell.Format.empty()) dump += " format " + platform::StringToUtf8(cell.Format);
        // The code of the cell format's number format, built in or from a FORMAT record.
        if (const platform::String code = doc->NumberFormatCode(cell.XF); !code.empty() && code != u"General")
          dump += " code " + platform::StringToUtf8(code);
        if (cell.ColSpan > 1 || cell.RowSpan > 1)
          dump += " span " + std::to_string(cell.ColSpan) + "x" + std::to_string(cell.RowSpan);
        if (cell.Covered) dump += " covered";
        dump += "\n";
      }
    });
  }
  const fs::path expected = DataDir() / "office" / "xls" / "sheet-values.dump";
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1') WriteFileText(expected, dump);
  EXPECT_EQ(dump, ReadFileText(expected));
}

TEST(XLSPeer, EveryCellSsconvertExportsIsInOurTextInOrder) {
  std::istringstream lines(ReadFileText(DataDir() / "office" / "xls" / "peer-cells.txt"));
  int compared = 0;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
      const size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const fs::path path = CorpusDir() / "xls" / fields[0];
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(fields[0]);
    const std::string text = platform::StringToUtf8(Load(path)->AsText(nullptr));
    // Our cells run on with blanks between; white space inside a cell is one blank on
    // both sides.
    std::string flat;
    for (char c : text) {
      const bool blank = c == '\r' || c == '\n' || c == '\t' || c == ' ';
      if (!blank) flat += c;
      else if (!flat.empty() && flat.back() != ' ') flat += ' ';
    }
    size_t at = 0;
    for (size_t k = 1; k < fields.size(); ++k)
      EXPECT_TRUE(FindPeerCell(flat, fields[k], at)) << "cell " << k << " [" << fields[k] << "] after " << at;
    ++compared;
  }
  EXPECT_GE(compared, 1);
}

}  // namespace
}  // namespace tests::sheets
