// The heights rows of a banded sheet keep in every band: a cell's text measured by its
// lines, and each band that does not hold a row's tallest cell writing its height.
#include "vyk/htoffice/sheets/BandRowHeights.h"

#include <gtest/gtest.h>

#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

using vyk::TExcelSheet;

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

TEST(BandRowHeights, ACellsTextTakesItsLines) {
  // A line is ceil(1.2 x the font size) tall, and the cell adds 2 pixels; a character is
  // 0.55 of the font size wide, and the cell's width loses 2 pixels.
  struct {
    const char* Text;
    double FontPx;
    bool Wraps, Breaks;
    double WidthPx;
    int32_t Px;
  } cases[] = {
      {"x", 11, true, true, 100, 16},
      {"", 11, true, true, 100, 16},
      {"a\nb\nc", 11, false, true, 100, 44},
      // nowrap: the line feeds do not break.
      {"a\nb\nc", 11, false, false, 100, 16},
      // 40 characters of 6.05 pixels over 98: three lines when wrapping, one otherwise.
      {"0123456789012345678901234567890123456789", 11, true, true, 100, 44},
      {"0123456789012345678901234567890123456789", 11, false, true, 100, 16},
      {"x", 22, true, true, 100, 29},
      // A column without width does not wrap.
      {"0123456789012345678901234567890123456789", 11, true, true, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(vyk::CellTextHeightPx(U16(c.Text), c.FontPx, c.Wraps, c.Breaks, c.WidthPx), c.Px);
  }
}

// Twelve columns of 100 pixels print in two bands of six on A4 portrait. Row 1's cell in
// the first band has three lines, row 2's cell in the second band a 22-pixel font (XF 1);
// row 3 has a height of its own and row 0 nothing taller than a plain row. Row 4's long
// text wraps to three lines in a format that wraps (XF 2); row 5's, in a format that
// names no wrapping, overflows in print and grows nothing.
TEST(BandRowHeights, EveryBandWritesTheRowsTallestCell) {
  TTestWorkbook book;
  book.FormatCss[1] = u"font-size:22px;white-space:nowrap";
  book.FormatCss[2] = u"white-space:pre-wrap";
  TExcelSheet sheet(&book);
  for (int32_t r = 0; r < 6; ++r)
    for (int32_t c = 0; c < 12; ++c) SetText(sheet, r, c, U16("c" + std::to_string(c)));
  for (vyk::TExcelCol& col : sheet.FCols) col.Width = 100;
  SetText(sheet, 1, 2, u"a\nb\nc");
  SetText(sheet, 2, 8, u"big").XF = 1;
  SetText(sheet, 3, 0, u"x\ny\nz");
  vyk::SetRowHeightPx(sheet.FRows.Ensure(3), 20);
  const String longText = u"0123456789012345678901234567890123456789";
  SetText(sheet, 4, 1, longText).XF = 2;
  SetText(sheet, 5, 1, longText);
  const std::string html = U8(sheet.GetHTML());
  const size_t second = html.find("<table ", html.find("<table ") + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string first = html.substr(0, second), other = html.substr(second);
  // Row 1 is as tall in the second band as its three lines make it in the first.
  EXPECT_EQ(first.find("height:44px"), std::string::npos);
  EXPECT_NE(other.find("<tr style=\"height:44px\">\r\n<td class=\"x0\">c6</td>"), std::string::npos) << other;
  EXPECT_NE(other.find("<tr style=\"height:44px\">\r\n<td class=\"x0\">c6</td>",
                       other.find("<tr style=\"height:44px\">\r\n<td class=\"x0\">c6</td>") + 1),
            std::string::npos)
      << other;
  // Row 2's big font is in the second band: the first band writes its height.
  EXPECT_NE(first.find("<tr style=\"height:29px\">\r\n<td class=\"x0\">c0</td>"), std::string::npos) << first;
  EXPECT_EQ(other.find("height:29px"), std::string::npos);
  // The row of its own height keeps it in both bands.
  EXPECT_EQ(Occurrences(html, "<tr style=\"height:20px\">"), 2u);
  EXPECT_EQ(Occurrences(html, "<tr >"), 7u);
}

}  // namespace
}  // namespace tests::sheets
