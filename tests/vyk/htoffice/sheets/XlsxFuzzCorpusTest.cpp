// Replays the XLSX fuzz corpora (scripts/generate/xlsx_fuzz_corpus.py) through the fuzz
// targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/XlsbFuzzEntry.h"
#include "fuzz/XlsxFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

TEST(XlsxFuzzCorpus, EveryPackageKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xlsx", fuzz::XlsxForFuzzing), 11);
}

TEST(XlsbFuzzCorpus, EveryPartKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xlsb", fuzz::XlsbForFuzzing), 9);
}

// The seeds reach the builders: the sheet seed's cells and the strings seed's spans.
TEST(XlsbFuzzCorpus, TheSeedsReachTheSheetModel) {
  const auto load = [](const char* Name) {
    auto doc = std::make_unique<fuzz::TFuzzXlsbWorkbook>();
    doc->Part = ReadFileText(DataDir() / "fuzz" / "xlsb" / Name);
    doc->LoadFromBytes({0});
    return doc;
  };
  const auto doc = load("sheet");
  const vyk::TExcelSheet& s = doc->Sheet(0);
  EXPECT_EQ(platform::StringToUtf8(s.FindCell(0, 1)->Text), "123.45");
  // Covered by the merge from A1, and in a hidden column: out of the text.
  EXPECT_TRUE(s.FindCell(0, 1)->Covered);
  EXPECT_TRUE(s.ColHidden(3));
  const std::string text = platform::StringToUtf8(doc->AsText(nullptr));
  EXPECT_NE(text.find("-1 TRUE st"), std::string::npos) << text;
  EXPECT_NE(text.find("#N/A"), std::string::npos) << text;
  EXPECT_EQ(text.find("123.45"), std::string::npos) << text;
  const auto strings = load("strings");
  ASSERT_EQ(strings->FSharedStrings.size(), 4u);
  EXPECT_TRUE(strings->FSharedStrings[1].IsHtml);
  EXPECT_THROW(load("record-past-part"), vyk::EHtOfficeFileCorrupted);
}

TEST(XlsxSheetFuzzCorpus, EveryWorksheetKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xlsx-sheets", fuzz::XlsxSheetForFuzzing), 5);
}

// A style part whose indexes and colours lie writes its classes with what holds, and
// nothing of its DOCTYPE's entity; one whose applied number format is no integer
// raises the conversion error.
TEST(XlsxFuzzCorpus, TheStyleSeedsReachTheCellFormats) {
  const auto load = [](const char* Name) {
    const std::string seed = ReadFileText(DataDir() / "fuzz" / "xlsx" / Name);
    auto doc = std::make_unique<vyk::TXLSXDocument>();
    doc->LoadFromBytes(std::vector<uint8_t>(seed.begin(), seed.end()));
    return doc;
  };
  const auto doc = load("styles-lie");
  const std::string styles = platform::StringToUtf8(doc->GetStyles());
  EXPECT_NE(styles.find(".sheettable .x2{"), std::string::npos) << styles;
  EXPECT_EQ(styles.find("url("), std::string::npos) << styles;
  EXPECT_EQ(styles.find("1px;}"), std::string::npos) << styles;
  ASSERT_EQ(doc->FIndexedColors.size(), 3u);
  EXPECT_EQ(platform::StringToUtf8(doc->IndexedColor(0)), "#ff0000");
  EXPECT_THROW(load("styles-bad-number")->GetStyles(), platform::EConvertError);
}

// The drawing seeds reach the drawings: pictures, shapes and group members are drawn;
// picture targets that leave the package or name other places are never read, and the
// hostile seed's far anchors neither raise nor grow the sheet past its bound.
TEST(XlsxFuzzCorpus, TheDrawingSeedsReachTheDrawings) {
  const auto load = [](const char* Name, bool Embed) {
    const std::string seed = ReadFileText(DataDir() / "fuzz" / "xlsx" / Name);
    auto doc = std::make_unique<vyk::TXLSXDocument>();
    doc->EmbedImages = Embed;
    doc->LoadFromBytes(std::vector<uint8_t>(seed.begin(), seed.end()));
    return doc;
  };
  const auto count = [](const std::string& Text, const std::string& Piece) {
    size_t n = 0;
    for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
    return n;
  };
  const std::string html = platform::StringToUtf8(load("drawing", true)->GetHTML());
  EXPECT_EQ(count(html, "src=\"data:image/png;base64,iVBORw0KGgo"), 2u) << html;
  EXPECT_EQ(count(html, "src=\"data:image/gif;base64,"), 1u) << html;
  EXPECT_NE(html.find("overflow:hidden;\"><img"), std::string::npos) << html;
  EXPECT_NE(html.find("shape text"), std::string::npos);
  EXPECT_NE(html.find("kept"), std::string::npos);
  // The lone picture stands in a shape of its own too, at its size.
  EXPECT_EQ(count(html, "class=\"shape\""), 7u) << html;
  for (const bool embed : {true, false}) {
    const auto hostile = load("drawing-hostile", embed);
    const std::string out = platform::StringToUtf8(hostile->GetHTML());
    EXPECT_EQ(out.find("passwd"), std::string::npos);
    EXPECT_EQ(out.find("cm9vd"), std::string::npos);
    EXPECT_EQ(out.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(out.find("file:"), std::string::npos);
    EXPECT_LT(hostile->Sheet(0).FRowCount, 100);
    if (!embed) {
      EXPECT_NE(out.find("src=\"a&quot;&lt;b.png\""), std::string::npos) << out;
    }
  }
}

// The seeds reach the reader: the cells seed fills a sheet whose text holds its strings.
TEST(XlsxSheetFuzzCorpus, TheSeedsReachTheSheetModel) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "xlsx-sheets" / "cells");
  fuzz::TFuzzWorkbook doc;
  const size_t nul = seed.find('\0');
  doc.Strings = seed.substr(0, nul);
  doc.Sheet = seed.substr(nul + 1);
  doc.SetTextMode(true);
  doc.LoadFromBytes({0});
  ASSERT_EQ(doc.SheetCount(), 1);
  const std::string text = platform::StringToUtf8(doc.AsText(nullptr));
  EXPECT_NE(text.find("plain & text"), std::string::npos) << text;
  EXPECT_NE(text.find("beforerun"), std::string::npos) << text;
  EXPECT_EQ(text.find("ph"), std::string::npos) << text;
  EXPECT_NE(text.find("1.23456789"), std::string::npos) << text;
  EXPECT_EQ(fuzz::XlsxSheetForFuzzing(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), "");
}

}  // namespace
}  // namespace tests::sheets
