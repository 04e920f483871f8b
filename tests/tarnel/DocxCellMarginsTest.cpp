// Table cells of cell-margins-beside-peer.docx on paper beside LibreOffice's PDF of it
// (soffice --headless --convert-to pdf, then pdftotext -bbox): where words of one table
// stand against each other, so that the page margin and the font's line gap (ours 1.2,
// LibreOffice's the font's own) do not count. Side margins of a cell's own and widths
// that hold the side margins place the columns; paragraphs in cells keep their spacing,
// and a table style's spacing wins over the document defaults but not over a paragraph
// style.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/PdfWordBoxes.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

TEST(DocxCellMargins, CellsStandAndSpaceAsThePeerPlacesThem) {
  const ::tests::TempDir work;
  const fs::path source = ::tests::DataDir() / "office" / "docx" / "cell-margins-beside-peer.docx";
  const fs::path pdf = work.Path() / "cells.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  const std::vector<TWord> words = Words(pdf);
  struct TCase {
    const char* What;
    const char* From;
    int32_t FromN;
    const char* To;
    int32_t ToN;
    bool Across;  // x apart, else y apart
    double Peer;  // LibreOffice's distance in points
    double Slack;
  };
  const TCase cases[] = {
      // The second column starts one grid column (144 pt) on, and its cell's own start
      // margin of 720 twips moves its text 36 pt in, where the table's 5.4 pt was.
      {"a cell's own start margin", "Alpha", 1, "Bravo", 1, true, 246.7 - 72.1, 2},
      {"a margin without a type is in twips", "Delta", 1, "Foxtrot", 1, true, 260.7 - 72.1, 2},
      {"the third column: cell widths hold their side margins", "Alpha", 1, "Charlie", 1, true, 360.1 - 72.1, 2.5},
      // Charlie's 133.2 pt break where the peer's do: those lines start the column.
      {"the cell's text width", "Charlie", 1, "width", 1, true, 0, 0.5},
      {"the cell's text width", "Charlie", 1, "away", 1, true, 0, 0.5},
      // Spacing before (6 pt) at the top of a cell.
      {"spacing before in a cell", "Bravo", 1, "Alpha", 1, false, 101.2 - 95.2, 1},
      // One line (14.4 pt ours, 13.8 the peer's) and 12 pt after.
      {"spacing after in a cell", "Alpha", 1, "Alpha", 2, false, 127.0 - 101.2, 1},
      // The table style's after 0 and single lines over the defaults' after 8 pt and 1.08.
      {"the table style's spacing", "Echo", 1, "Echo", 2, false, 244.4 - 230.6, 1},
      // The paragraph style's after 24 pt over the table style's 0.
      {"a paragraph style's spacing", "Hotel", 1, "Hotel", 2, false, 268.4 - 230.6, 1},
  };
  for (const TCase& c : cases) {
    const TWord* from = Find(words, c.From, c.FromN);
    const TWord* to = Find(words, c.To, c.ToN);
    ASSERT_TRUE(from && to) << c.What;
    const double distance = c.Across ? to->X - from->X : to->Y - from->Y;
    EXPECT_NEAR(distance, c.Peer, c.Slack) << c.What << ": " << c.From << " to " << c.To;
  }
}

}  // namespace
}  // namespace tarnel::tests
