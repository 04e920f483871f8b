#include "vyk/htoffice/rtf/RTFTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFParaWriter.h"

namespace tests::rtf {
namespace {

#define TABLE_ "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" >"
#define P_(text) "<p class=\"MsoNormal\" style=\"\"><span>" text "</span></p>"

TEST(RTFTables, CellWithoutRightEdgeIsDropped) {
  // The second cell has a width but no \cellx; its paragraph joins the first cell.
  EXPECT_EQ(BodyHtml("{\\rtf1\\trowd\\cellx1440\\clwWidth100\\intbl a\\cell b\\cell\\row\\pard after\\par}"),
            TABLE_ "<tr><td width=\"96\">" P_("a") P_("b") "</td></tr></table>" P_("after"));
}

TEST(RTFTables, NearEdgesShareABoundary) {
  const std::string html = BodyHtml(
      "{\\rtf1\\trowd\\cellx1440\\cellx2880\\intbl a\\cell b\\cell\\row"
      "\\trowd\\cellx1470\\cellx2880\\intbl c\\cell d\\cell\\row"
      "\\trowd\\cellx2880\\intbl e\\cell\\row}");
  EXPECT_EQ(html, TABLE_ "<tr><td width=\"96\">" P_("a") "</td><td width=\"96\">" P_("b") "</td></tr>"
                  "<tr><td width=\"98\">" P_("c") "</td><td width=\"94\">" P_("d") "</td></tr>"
                  "<tr><td colspan=\"2\" width=\"192\">" P_("e") "</td></tr></table>");
}

TEST(RTFTables, VerticallyMergedCellsBecomeRowSpans) {
  const std::string html = BodyHtml(
      "{\\rtf1\\trowd\\clvmgf\\cellx1440\\cellx2880\\intbl a\\cell b\\cell\\row"
      "\\trowd\\clvmrg\\cellx1440\\cellx2880\\intbl hidden\\cell d\\cell\\row"
      "\\trowd\\clvmrg\\cellx1440\\cellx2880\\intbl hidden\\cell f\\cell\\row}");
  EXPECT_EQ(html, TABLE_ "<tr><td rowspan=\"3\" width=\"96\">" P_("a") "</td><td width=\"96\">" P_("b") "</td></tr>"
                  "<tr><td width=\"96\">" P_("d") "</td></tr><tr><td width=\"96\">" P_("f") "</td></tr></table>");
}

TEST(RTFTables, WidthsAndAlignment) {
  EXPECT_EQ(BodyHtml("{\\rtf1\\trowd\\trqr\\clftsWidth2\\clwWidth5000\\cellx1440\\clftsWidth3\\clwWidth1500"
                     "\\cellx2880\\intbl a\\cell b\\cell\\row}"),
            "<div align=\"right\">" TABLE_ "<tr><td width=\"100\">" P_("a") "</td><td width=\"100\">" P_("b")
            "</td></tr></table></div>");
  EXPECT_EQ(BodyHtml("{\\rtf1\\trowd\\trqc\\clftsWidth2\\clwWidth2525\\cellx1440\\intbl a\\cell\\row}"),
            "<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\"  align=\"center\">"
            "<tr><td width=\"50.5\">" P_("a") "</td></tr></table>");
  EXPECT_EQ(BodyHtml("{\\rtf1\\trowd\\trql\\clftsWidth1\\clwWidth99\\cellx1440\\intbl a\\cell\\row}"),
            TABLE_ "<tr><td>" P_("a") "</td></tr></table>");
}

TEST(RTFTables, CellStyleAndBorders) {
  EXPECT_EQ(BodyHtml("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\clcbpat1\\clbrdrb\\brdrs\\brdrw15"
                     "\\cellx1440\\intbl a\\cell\\row}"),
            TABLE_ "<tr><td style=\"background-color:#ff0000;border-bottom:solid #000000 1px;\" width=\"96\">"
            P_("a") "</td></tr></table>");
}

TEST(RTFTables, EmptyRow) { EXPECT_EQ(BodyHtml("{\\rtf1\\trowd\\row}"), TABLE_ "<tr></tr></table>"); }

TEST(RTFTables, LastRowEndsTheTable) {
  const std::string html = BodyHtml(
      "{\\rtf1\\trowd\\lastrow\\cellx1440\\intbl a\\cell\\row\\trowd\\cellx1440\\intbl b\\cell\\row}");
  EXPECT_EQ(html, TABLE_ "<tr><td width=\"96\">" P_("a") "</td></tr></table>" TABLE_ "<tr><td width=\"96\">" P_("b")
                  "</td></tr></table>");
}

TEST(RTFTables, GridOperations) {
  vyk::TOfficeTable t;
  for (double x : {100.0, 0.0, 50.0, 101.5, 48.0, 200.0, 52.5}) t.AddColumn(x);
  std::string cols;
  for (const vyk::TOfficeTableCol& c : t.Cols) cols += std::to_string(static_cast<int>(c.Pos * 10)) + " ";
  EXPECT_EQ(cols, "0 500 525 1000 2000 ");
  int32_t start = -1, span = -1;
  t.ColumnSpan(50, 150, start, span);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(span, 3);
  // The right edge must lie strictly within 2 px.
  t.ColumnSpan(0, 98, start, span);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(span, 1);
  t.ColumnSpan(300, 10, start, span);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(span, 1);
  EXPECT_EQ(t.CellAtColumn(0, 0), nullptr);
}

// Limits keep a huge table near linear: many rows of merged cells, and a row of more
// cells than the limit.
TEST(RTFTables, LargeTablesStayBounded) {
  std::string rtf = "{\\rtf1";
  for (int r = 0; r < 10000; ++r)
    rtf += std::string("\\trowd") + (r ? "\\clvmrg" : "") +
           "\\cellx1440\\cellx2880\\cellx4320\\intbl x\\cell y\\cell z\\cell\\row";
  rtf += "\\trowd";
  for (int c = 1; c <= 5000; ++c) rtf += "\\cellx" + std::to_string(c * 30);
  rtf += "\\intbl w\\cell\\row}";
  const std::string html = BodyHtml(rtf);
  EXPECT_EQ(Count(html, "<tr>"), 10001u);
  EXPECT_EQ(Count(html, "rowspan=\"10000\""), 1u);
  EXPECT_LE(Count(html, "<td"), 10000u * 2 + 1 + vyk::kRTFMaxRowCells);
}

// The corpus's tables: every element closes, and each \row of the error-code table
// is one table row.
TEST(RTFTables, CorpusTablesAreWellFormed) {
  for (const char* name : {"rtf_table_nested", "rtf_table_error_codes", "writer"}) {
    SCOPED_TRACE(name);
    const auto file = CorpusDir() / "rtf" / (std::string(name) + ".rtf");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus at " << CorpusDir();
    vyk::TRTFDocument doc;
    doc.LoadFromFile(platform::Utf8ToString(file.string()));
    const std::string html = platform::StringToUtf8(doc.GetHTML());
    EXPECT_EQ(Count(html, "<table"), Count(html, "</table>"));
    EXPECT_EQ(Count(html, "<tr>"), Count(html, "</tr>"));
    EXPECT_EQ(Count(html, "<td"), Count(html, "</td>"));
    if (std::string(name) == "rtf_table_error_codes") {
      const std::string rtf = ReadFileText(file);
      EXPECT_EQ(Count(html, "<tr>"), Count(rtf, "\\row"));
      EXPECT_EQ(Count(html, "<table"), 1u);
      EXPECT_NE(html.find("<span>PandocAppError</span>"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tests::rtf
