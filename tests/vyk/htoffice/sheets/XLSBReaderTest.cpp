// The XLSB parts: record headers and wide strings held to their bytes, the workbook and
// style parts as SpreadsheetML trees, the shared strings with their runs, and worksheet
// records into the sheet model (cells of every kind, rows with the row cap, columns,
// dimensions, merges). Packages are built here record by record (XlsbTestBook.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/sheets/XlsbTestBook.h"
#include "vyk/htimage/ImageConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSBParts.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::sheets {
namespace {

using vyk::TXlsbCursor;
using vyk::TXLSXDocument;

std::string U8(const std::u16string& S) { return platform::StringToUtf8(S); }

class TXlsbReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vyk::THtDocumentConverter::ImageConverter()) vyk::InitializeImageConverter();
  }
  static std::unique_ptr<TXLSXDocument> Load(const std::vector<TZipTestEntry>& Entries, int32_t MaxRows = INT32_MAX) {
    auto doc = std::make_unique<TXLSXDocument>();
    doc->MaxRows = MaxRows;
    const std::string zip = ZipArchiveBytes(Entries);
    doc->LoadFromBytes(std::vector<uint8_t>(zip.begin(), zip.end()));
    return doc;
  }
  static std::string Xml(const std::string& Bytes, bool Styles) {
    platform::TMemoryStream stream(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    const auto tree = Styles ? vyk::XlsbStylesToXml(stream) : vyk::XlsbWorkbookToXml(stream);
    return U8(tree->Code());
  }
};

TEST(XlsbRecords, HeadersTakeOneOrTwoTypeBytesAndOneToFourSizeBytes) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    int32_t Type;
    uint32_t Size;
  } cases[] = {
      {{0x00, 0x05}, 0, 5},
      {{0x9C, 0x01, 0x25}, 156, 37},
      {{0xE9, 0x04, 0x80, 0x01}, 617, 128},
      {{0x2B, 0xFF, 0xFF, 0x03}, 43, 65535},
      {{0x13, 0xFF, 0xFF, 0xFF, 0x7F}, 19, 0x0FFFFFFF},
      // A fourth size byte ends the size whatever its high bit says.
      {{0x01, 0x81, 0x80, 0x80, 0x80, 0x42}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TXlsbCursor cursor(c.Bytes.data(), c.Bytes.size());
    int32_t type = -1;
    uint32_t size = 0;
    ASSERT_TRUE(vyk::XlsbReadRecordHeader(cursor, type, size));
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(size, c.Size);
  }
  const std::vector<uint8_t> none;
  TXlsbCursor empty(none.data(), 0);
  int32_t type;
  uint32_t size;
  EXPECT_FALSE(vyk::XlsbReadRecordHeader(empty, type, size));
  const std::vector<uint8_t> cut = {0x9C};
  TXlsbCursor cutCursor(cut.data(), cut.size());
  EXPECT_THROW(vyk::XlsbReadRecordHeader(cutCursor, type, size), vyk::EHtOfficeFileCorrupted);
}

TEST(XlsbRecords, WideStringsAreHeldToTheBytesOfTheirRecord) {
  const std::string ab = TXlsbBody{}.Wide(u"ab").Bytes;
  TXlsbCursor abCursor(reinterpret_cast<const uint8_t*>(ab.data()), ab.size());
  EXPECT_EQ(U8(vyk::XlsbReadWideString(abCursor)), "ab");
  EXPECT_TRUE(abCursor.AtEnd());
  // A count of 0x7FFFFFFF in a 10-byte record reads nothing and reserves nothing.
  const std::string huge = TXlsbBody{}.U32(0x7FFFFFFF).U16('a').U16('b').U16('c').Bytes;
  ASSERT_EQ(huge.size(), 10u);
  TXlsbCursor hugeCursor(reinterpret_cast<const uint8_t*>(huge.data()), huge.size());
  EXPECT_EQ(vyk::XlsbReadWideString(hugeCursor), u"");
  EXPECT_TRUE(hugeCursor.AtEnd());
  const std::string null = TXlsbBody{}.U32(0xFFFFFFFF).U16('x').Bytes;
  TXlsbCursor nullCursor(reinterpret_cast<const uint8_t*>(null.data()), null.size());
  EXPECT_EQ(vyk::XlsbReadWideString(nullCursor), u"");
  EXPECT_EQ(nullCursor.Left(), 2u);
}

TEST_F(TXlsbReader, TheWorkbookPartListsItsSheetsInRecordOrder) {
  const std::string bytes = XlsbRecord(131, "") + XlsbRecord(156, TXlsbBody{}.U32(0).U32(3).Wide(u"rId2").Wide(u"B")) +
                            XlsbRecord(156, TXlsbBody{}.U32(1).U32(1).Wide(u"rId1").Wide(u"A&")) +
                            XlsbRecord(156, TXlsbBody{}.U32(2).U32(4).Wide(u"rId3").Wide(u"C")) +
                            XlsbRecord(156, TXlsbBody{}.U32(7).U32(5).Wide(u"rId4").Wide(u"D")) +
                            // Four bytes more before strRelID, as some writers put them;
                            // then one whose strings do not end the record, read as the
                            // format lays it out.
                            XlsbRecord(156, TXlsbBody{}.U32(0).U32(6).U32(6).Wide(u"rId5").Wide(u"E")) +
                            XlsbRecord(156, TXlsbBody{}.U32(0).U32(7).Wide(u"rId6").Wide(u"F").U16(0)) +
                            XlsbRecord(132, "");
  // hsState is not read: hidden sheets are written like the others.
  EXPECT_EQ(Xml(bytes, false),
            "<workbook><sheets><sheet name=\"B\" r:id=\"rId2\" sheetId=\"3\"/>"
            "<sheet name=\"A&amp;\" r:id=\"rId1\" sheetId=\"1\"/>"
            "<sheet name=\"C\" r:id=\"rId3\" sheetId=\"4\"/>"
            "<sheet name=\"D\" r:id=\"rId4\" sheetId=\"5\"/>"
            "<sheet name=\"E\" r:id=\"rId5\" sheetId=\"6\"/>"
            "<sheet name=\"F\" r:id=\"rId6\" sheetId=\"7\"/></sheets></workbook>");
}

// A hidden sheet is written like the others, as in the other workbook formats.
TEST_F(TXlsbReader, HiddenSheetsAreWrittenLikeTheOthers) {
  const auto book = [](uint32_t FirstState, uint32_t SecondState) {
    auto entries = XlsbBook(XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"a")));
    entries[0].Data = XlsbRecord(156, TXlsbBody{}.U32(FirstState).U32(1).Wide(u"rId1").Wide(u"A")) +
                      XlsbRecord(156, TXlsbBody{}.U32(SecondState).U32(2).Wide(u"rId2").Wide(u"B"));
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    entries[1].Data =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + rels + "/worksheet\" Target=\"worksheets/sheet1.bin\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + rels + "/worksheet\" Target=\"worksheets/sheet2.bin\"/></Relationships>";
    entries.push_back({"xl/worksheets/sheet2.bin", XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"b"))});
    return entries;
  };
  const struct {
    uint32_t First, Second;
    std::vector<std::string> Names;
  } kCases[] = {{0, 0, {"A", "B"}}, {0, 1, {"A", "B"}}, {2, 0, {"A", "B"}}, {1, 2, {"A", "B"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.First) + " " + std::to_string(c.Second));
    const auto doc = Load(book(c.First, c.Second));
    std::vector<std::string> names;
    for (int32_t i = 0; i < doc->SheetCount(); ++i) names.push_back(platform::StringToUtf8(doc->Sheet(i).FName));
    EXPECT_EQ(names, c.Names);
  }
}

TEST_F(TXlsbReader, ColoursBecomeTheAttributesOfTheirType) {
  struct TCase {
    TXlsbBody Color;
    std::string Xml;
  } cases[] = {
      {TXlsbBody{}.Color(1, 10), "<c indexed=\"10\"/>"},
      {TXlsbBody{}.Color(3, 4, -16384), "<c theme=\"4\" tint=\"-.500015\"/>"},
      {TXlsbBody{}.Color(2, 0, 0, 0xFF12AB0C), "<c rgb=\"FF12AB0C\"/>"},
      // Automatic and unknown types set nothing, a tint neither.
      {TXlsbBody{}.Color(0, 5, 100), "<c/>"},
      {TXlsbBody{}.Color(5, 5, 100), "<c/>"},
  };
  for (const TCase& c : cases) {
    vyk::THtXMLNode node;
    node.LoadXML(u"<c/>");
    vyk::XlsbColorAttrs(node, TXlsbCursor(reinterpret_cast<const uint8_t*>(c.Color.Bytes.data()), 8));
    EXPECT_EQ(U8(node.Code()), c.Xml);
  }
}

std::string FontRecord(uint16_t Twips, uint16_t Grbit, uint16_t Bls, uint8_t Uls, const std::u16string& Name,
                       const TXlsbBody& Color) {
  TXlsbBody b;
  b.U16(Twips).U16(Grbit).U16(Bls).U16(0).U8(Uls).U8(2).U8(1).U8(0);
  b.Bytes += Color.Bytes;
  b.U8(0).Wide(Name);
  return XlsbRecord(43, b);
}

// An xf: number format, font, fill, border, the alignment word and the xfGrbitAtr word.
// Trot is the text rotation byte before the indent.
std::string XfRecord(uint16_t Fmt, uint16_t Font, uint16_t Fill, uint16_t Border, uint16_t Align, uint16_t Atr,
                     uint8_t Trot = 0) {
  return XlsbRecord(47,
                    TXlsbBody{}.U16(0).U16(Fmt).U16(Font).U16(Fill).U16(Border).U8(Trot).U8(0).U16(Align).U16(Atr));
}

TEST_F(TXlsbReader, TheStylePartBecomesAStyleSheetTree) {
  TXlsbBody fill;
  fill.U32(1).Color(2, 0, 0, 0xFFFF0000).Color(1, 64);
  fill.Bytes += std::string(48, '\0');
  TXlsbBody border;
  border.U8(0).U8(1).U8(0).Color(2, 0, 0, 0xFF00FF00);  // top: thin, green
  border.U8(0).U8(0).Color(0, 0);                        // bottom: none
  border.U8(14).U8(0).Color(0, 0);                       // left: past the styles, no colour
  border.U8(6).U8(0).Color(0, 0);                        // right: double
  border.U8(0).U8(0).Color(0, 0);
  const std::string bytes =
      FontRecord(220, 0x0A, 700, 1, u"Arial", TXlsbBody{}.Color(3, 1, 0)) +
      FontRecord(200, 0, 400, 0, u"Cal", TXlsbBody{}.Color(1, 8)) +
      XlsbRecord(44, TXlsbBody{}.U16(164).Wide(u"0.0%")) + XlsbRecord(45, fill) + XlsbRecord(46, border) +
      // A style xf whose number-format and fill bits are set applies the others.
      XfRecord(0, 0, 0, 0, 0, 0x11) + XlsbRecord(617, TXlsbBody{}.U32(1)) +
      // horizontal 2 center, vertical 1 center, wrap.
      XfRecord(164, 1, 0, 0, 2 | (1 << 3) | 0x40, 0x1F, 180) + XfRecord(0, 0, 0, 0, 6 | (7 << 3), 0) +
      XlsbRecord(626, "") + XfRecord(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Xml(bytes, true),
            "<styleSheet><numFmts><numFmt formatCode=\"0.0%\" numFmtId=\"164\"/></numFmts>"
            "<fonts><font><b/><i/><strike/><u/><sz val=\"11\"/><color theme=\"1\"/><name val=\"Arial\"/>"
            "<family val=\"2\"/><charset val=\"1\"/></font>"
            "<font><sz val=\"10\"/><color indexed=\"8\"/><name val=\"Cal\"/><family val=\"2\"/><charset val=\"1\"/>"
            "</font></fonts>"
            "<fills><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor indexed=\"64\"/>"
            "</patternFill></fill></fills>"
            "<borders><border><top style=\"thin\"><color rgb=\"FF00FF00\"/></top><left/>"
            "<right style=\"double\"/></border></borders>"
            // Attributes are written in name order.
            "<cellStyleXfs><xf applyAlignment=\"1\" applyBorder=\"1\" applyFont=\"1\" borderId=\"0\" fillId=\"0\" "
            "fontId=\"0\" numFmtId=\"0\"><alignment vertical=\"top\"/></xf>"
            "<xf applyAlignment=\"1\" applyBorder=\"1\" applyFill=\"1\" applyFont=\"1\" applyNumberFormat=\"1\" "
            "borderId=\"0\" fillId=\"0\" fontId=\"0\" numFmtId=\"0\"><alignment vertical=\"top\"/></xf></cellStyleXfs>"
            "<cellXfs><xf applyAlignment=\"1\" applyBorder=\"1\" applyFill=\"1\" applyFont=\"1\" applyNumberFormat=\"1\" "
            "borderId=\"0\" fillId=\"0\" fontId=\"1\" numFmtId=\"164\"><alignment horizontal=\"center\" "
            "textRotation=\"180\" vertical=\"center\" wrapText=\"true\"/></xf>"
            "<xf applyAlignment=\"1\" applyBorder=\"1\" applyFill=\"1\" applyFont=\"1\" applyNumberFormat=\"1\" "
            "borderId=\"0\" fillId=\"0\" fontId=\"0\" numFmtId=\"0\"><alignment/></xf></cellXfs><cellStyles/>"
            "</styleSheet>");
}

TEST_F(TXlsbReader, CellRecordsOfEveryKindReachTheSheet) {
  const std::string sst = XlsbRecord(19, TXlsbBody{}.U8(0).Wide(u"shared"));
  const std::string sheet =
      XlsbRow(0) + XlsbRecord(2, XlsbCell(0).U32(0xFFFFFFFE)) +      // RK integer -1
      XlsbRecord(2, XlsbCell(1).U32((12345u << 2) | 3)) +            // RK integer x 100
      XlsbRecord(2, XlsbCell(2).U32(0x3FF80000)) +                   // RK double 1.5
      XlsbRecord(5, XlsbCell(3).F64(2.0 / 3)) + XlsbRecord(3, XlsbCell(4).U8(0x07)) +
      XlsbRecord(4, XlsbCell(5).U8(1)) + XlsbRecord(6, XlsbCell(6).Wide(u"text")) +
      XlsbRecord(7, XlsbCell(7).U32(0)) + XlsbRecord(7, XlsbCell(8).U32(9)) +
      XlsbRow(1) + XlsbRecord(9, XlsbCell(0).F64(42).U16(0)) + XlsbRecord(11, XlsbCell(1).U8(0x2A)) +
      XlsbRecord(10, XlsbCell(2).U8(0)) + XlsbRecord(8, XlsbCell(3).Wide(u"f")) +
      XlsbRecord(62, XlsbCell(4).U8(0).Wide(u"rich")) + XlsbRecord(1, XlsbCell(5, 3)) +
      XlsbRecord(3, XlsbCell(6).U8(0x99)) + XlsbRecord(4, XlsbCell(7).U8(7));
  auto doc = Load(XlsbBook(sheet, "", sst));
  ASSERT_EQ(doc->SheetCount(), 1);
  const vyk::TExcelSheet& s = doc->Sheet(0);
  EXPECT_EQ(U8(s.FName), "S");
  struct TCase {
    int32_t Row, Col;
    std::string Text;
    int32_t Kind;
    double Value;
  } cases[] = {
      {0, 0, "-1", 1, -1},        {0, 1, "123.45", 1, 123.45}, {0, 2, "1.5", 1, 1.5},
      {0, 3, "0.666666667", 1, 2.0 / 3}, {0, 4, "#DIV/0!", 3, 0}, {0, 5, "TRUE", 2, 0},
      {0, 6, "text", 0, 0},       {0, 7, "shared", 0, 0},      {0, 8, "", 0, 0},
      {1, 0, "42", 1, 42},        {1, 1, "#N/A", 3, 0},        {1, 2, "FALSE", 2, 0},
      {1, 3, "f", 0, 0},          {1, 4, "rich", 0, 0},        {1, 5, "", 0, 0},
      {1, 6, "", 3, 0},           {1, 7, "", 2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
    const vyk::TExcelCell* cell = s.FindCell(c.Row, c.Col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(U8(cell->Text), c.Text);
    EXPECT_EQ(cell->Kind, c.Kind);
    EXPECT_DOUBLE_EQ(cell->Value, c.Value);
  }
  EXPECT_EQ(s.FindCell(1, 5)->XF, 3);
  EXPECT_EQ(s.FRowCount, 2);
  EXPECT_NE(U8(doc->GetHTML()).find("123.45"), std::string::npos);
}

TEST_F(TXlsbReader, NumbersShowThroughTheirCellsNumberFormat) {
  const std::string styles = XlsbRecord(44, TXlsbBody{}.U16(164).Wide(u"0.000")) +
                             XlsbRecord(44, TXlsbBody{}.U16(165).Wide(u"0.0000000000")) + XlsbRecord(617, "") +
                             XfRecord(0, 0, 0, 0, 0, 0) + XfRecord(10, 0, 0, 0, 0, 0) +
                             XfRecord(164, 0, 0, 0, 0, 0) + XfRecord(165, 0, 0, 0, 0, 0);
  const std::string sheet = XlsbRow(0) + XlsbRecord(5, XlsbCell(0, 1).F64(0.5)) +
                            XlsbRecord(2, XlsbCell(1, 2).U32(0x3FF80000)) + XlsbRecord(5, XlsbCell(2, 0).F64(0.25)) +
                            XlsbRecord(5, XlsbCell(3, 3).F64(2.0 / 3));
  auto doc = Load(XlsbBook(sheet, styles));
  const vyk::TExcelSheet& s = doc->Sheet(0);
  EXPECT_EQ(U8(s.FindCell(0, 0)->Text), "50.00%");
  EXPECT_EQ(U8(s.FindCell(0, 1)->Text), "1.500");
  EXPECT_EQ(U8(s.FindCell(0, 2)->Text), "0.25");
  // The format sees the whole value, not its six decimals.
  EXPECT_EQ(U8(s.FindCell(0, 3)->Text), "0.6666666667");
  EXPECT_DOUBLE_EQ(s.FindCell(0, 0)->Value, 0.5);
}

TEST_F(TXlsbReader, RichSharedStringsBecomeSpansOfTheirFonts) {
  const std::string styles = FontRecord(220, 0, 400, 0, u"Arial", TXlsbBody{}.Color(0, 0)) +
                             FontRecord(240, 0, 700, 0, u"Times", TXlsbBody{}.Color(2, 0, 0, 0xFFFF0000)) +
                             FontRecord(200, 2, 400, 0, u"A\"b", TXlsbBody{}.Color(0, 0));
  const std::string runs = TXlsbBody{}.U8(1).Wide(u"abcdef").U32(2).U16(0).U16(1).U16(3).U16(2).Bytes;
  // A run inside the surrogate pair starts after it; a count past the bytes is cut.
  const std::string pair = TXlsbBody{}.U8(1).Wide(u"a\U0001F600b").U32(99).U16(0).U16(0).U16(2).U16(1).Bytes;
  // No run inside the text: the text stays plain.
  const std::string plain = TXlsbBody{}.U8(1).Wide(u"x<y").U32(1).U16(5).U16(1).Bytes;
  const std::string sst = XlsbRecord(159, TXlsbBody{}.U32(3).U32(3)) + XlsbRecord(19, runs) +
                          XlsbRecord(19, pair) + XlsbRecord(19, plain) + XlsbRecord(19, TXlsbBody{}.U8(1).Wide(u"z"));
  auto doc = Load(XlsbBook(XlsbRow(0) + XlsbRecord(7, XlsbCell(0).U32(0)), styles, sst));
  ASSERT_EQ(doc->FSharedStrings.size(), 4u);
  const std::string arial = "font-size:11pt;font-family:'Arial';color:#000000;font-weight:normal;font-style:normal;";
  const std::string bold = "font-weight:bold;font-size:12pt;color:#FF0000;font-family:'Times';font-style:normal;";
  // Fonts 1 and 2; the quote of a font name is escaped for CSS, so the attribute holds.
  EXPECT_EQ(U8(doc->FSharedStrings[0].Text),
            "<span style=\"" + bold + "\">abc</span><span style=\"font-style:italic;font-size:10pt;"
            "font-family:'A\\22 b';color:#000000;font-weight:normal;\">def</span>");
  EXPECT_TRUE(doc->FSharedStrings[0].IsHtml);
  EXPECT_EQ(U8(doc->FSharedStrings[1].Text),
            "<span style=\"" + arial + "\">a&#x01F600;</span><span style=\"" + bold + "\">b</span>");
  EXPECT_EQ(U8(doc->FSharedStrings[2].Text), "x<y");
  EXPECT_FALSE(doc->FSharedStrings[2].IsHtml);
  EXPECT_EQ(U8(doc->FSharedStrings[3].Text), "z");
  EXPECT_TRUE(doc->Sheet(0).FindCell(0, 0)->IsHtml);
  // A font name is escaped for the attribute it stands in.
  EXPECT_EQ(U8(doc->XlsbFontCss(2)).find('"'), std::string::npos);
  EXPECT_EQ(doc->XlsbFontCss(3), u"");
  EXPECT_EQ(doc->XlsbFontCss(-1), u"");
}

TEST_F(TXlsbReader, ColumnsComeFromCellsDimensionsAndColumnRecords) {
  const std::string cell = XlsbRow(0) + XlsbRecord(1, XlsbCell(2));
  EXPECT_EQ(Load(XlsbBook(cell))->Sheet(0).FCols.size(), 3u);
  const std::string dim = XlsbRecord(148, TXlsbBody{}.U32(0).U32(0).U32(0).U32(5));
  EXPECT_EQ(Load(XlsbBook(dim + cell))->Sheet(0).FCols.size(), 6u);
  const std::string cols = XlsbRecord(60, TXlsbBody{}.U32(0).U32(1).U32(256 * 20).U32(0).U16(0)) +
                           XlsbRecord(60, TXlsbBody{}.U32(2).U32(2).U32(256 * 10).U32(0).U16(1));
  auto doc = Load(XlsbBook(cols + cell));
  const vyk::TExcelSheet& s = doc->Sheet(0);
  ASSERT_EQ(s.FCols.size(), 3u);
  EXPECT_FLOAT_EQ(s.FCols[0].Width, 140);
  EXPECT_FLOAT_EQ(s.FCols[1].Width, 140);
  EXPECT_TRUE(s.FCols[2].Hidden);
}

TEST_F(TXlsbReader, TheRowCapCountsVisibleRowsAndTruncates) {
  std::string sheet;
  for (uint32_t r : {0u, 1u, 2u, 3u, 4u}) {
    sheet += XlsbRow(r, r == 1 || r == 4 ? 0x1000 : 0) + XlsbRecord(6, XlsbCell(0).Wide(u"r" + std::u16string(1, u'0' + r)));
  }
  auto doc = Load(XlsbBook(sheet), 2);
  const vyk::TExcelSheet& s = doc->Sheet(0);
  EXPECT_TRUE(doc->Truncated);
  EXPECT_EQ(U8(s.FindCell(0, 0)->Text), "r0");
  EXPECT_EQ(U8(s.FindCell(1, 0)->Text), "r1");
  EXPECT_TRUE(s.RowIsHidden(1));
  EXPECT_EQ(U8(s.FindCell(2, 0)->Text), "r2");
  EXPECT_EQ(s.FindCell(3, 0), nullptr);
  EXPECT_EQ(s.FindCell(4, 0), nullptr);
  EXPECT_EQ(s.FRowCount, 3);
  auto all = Load(XlsbBook(sheet));
  EXPECT_FALSE(all->Truncated);
  EXPECT_EQ(U8(all->Sheet(0).FindCell(4, 0)->Text), "r4");
}

TEST_F(TXlsbReader, RowsPastTheGridAndCellsBeforeAnyRowAreSkipped) {
  const std::string sheet = XlsbRecord(6, XlsbCell(0).Wide(u"early")) + XlsbRow(1048576) +
                            XlsbRecord(6, XlsbCell(0).Wide(u"far")) + XlsbRow(1) +
                            XlsbRecord(6, XlsbCell(0xFFFFFFFF).Wide(u"neg")) + XlsbRecord(6, XlsbCell(1).Wide(u"ok"));
  auto doc = Load(XlsbBook(sheet));
  const vyk::TExcelSheet& s = doc->Sheet(0);
  EXPECT_EQ(s.FRowCount, 2);
  EXPECT_EQ(s.FindCell(0, 0), nullptr);
  EXPECT_EQ(U8(s.FindCell(1, 1)->Text), "ok");
  EXPECT_EQ(U8(doc->AsText(nullptr)).find("far"), std::string::npos);
}

TEST_F(TXlsbReader, MergesSpanTheirFirstCellAndCoverTheRest) {
  const std::string sheet = XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"m")) + XlsbRow(1) + XlsbRow(2) +
                            XlsbRecord(176, TXlsbBody{}.U32(0).U32(1).U32(0).U32(2)) +
                            // Ends past the cap (3 rows): cut to it.
                            XlsbRecord(176, TXlsbBody{}.U32(2).U32(900).U32(4).U32(4)) +
                            XlsbRecord(176, TXlsbBody{}.U32(3).U32(4).U32(0).U32(0));
  auto doc = Load(XlsbBook(sheet), 3);
  const vyk::TExcelSheet& s = doc->Sheet(0);
  const vyk::TExcelCell* first = s.FindCell(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ColSpan, 3);
  EXPECT_EQ(first->RowSpan, 2);
  EXPECT_TRUE(s.FindCell(1, 2)->Covered);
  EXPECT_TRUE(s.FindCell(0, 1)->Covered);
  EXPECT_EQ(s.FindCell(2, 4)->RowSpan, 1);
  EXPECT_EQ(s.FindCell(3, 0), nullptr);
}

TEST_F(TXlsbReader, TheFormatInfoSetsTheDefaultRowHeightAndHiddenRows) {
  const std::string sheet = XlsbRecord(485, TXlsbBody{}.U32(0).U16(8).U16(600).U16(2)) + XlsbRow(0) +
                            XlsbRecord(6, XlsbCell(0).Wide(u"a"));
  auto doc = Load(XlsbBook(sheet));
  EXPECT_EQ(doc->Sheet(0).FDefRowHeight, 40);
  EXPECT_TRUE(doc->Sheet(0).FRowsHidden);
  // The plain column width: dxGCol in 1/256 characters with the padding, unless it is 0
  // or all ones, else cchDefColWidth characters; a cell's column takes it.
  const struct {
    uint32_t DxGCol;
    uint16_t Chars;
    float Width;
  } kCases[] = {{0, 8, 64}, {0xFFFFFFFF, 10, 78}, {12 * 256, 10, 89}, {0, 0, 64}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.DxGCol);
    const auto book = Load(XlsbBook(XlsbRecord(485, TXlsbBody{}.U32(c.DxGCol).U16(c.Chars).U16(300).U16(0)) +
                                    XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"a"))));
    ASSERT_FALSE(book->Sheet(0).FCols.empty());
    EXPECT_EQ(book->Sheet(0).FCols[0].Width, c.Width);
  }
}

// BrtPageSetup as the corpus's workbooks write it: eight four-byte fields (paper, scale,
// resolutions, copies, first page, pages to fit across and down), the flags (bit 1
// landscape) and the printer settings' relationship id. A record too short for the
// flags sets nothing.
TEST_F(TXlsbReader, ThePageSetupGivesThePaperOrientationAndScale) {
  const auto setup = [](uint32_t Paper, uint32_t Scale, uint16_t Flags) {
    return XlsbRecord(478, TXlsbBody{}.U32(Paper).U32(Scale).U32(600).U32(600).U32(1).U32(1).U32(2).U32(0).U16(Flags)
                               .U32(0xFFFFFFFF));
  };
  struct {
    std::string Record;
    const char* Page;
    int32_t Scale, FitWidth, FitHeight;
  } cases[] = {
      {setup(1, 100, 0), "8.5in 11in portrait", 100, 2, 0},
      {setup(9, 63, 0x02), "A4 landscape", 63, 2, 0},
      {setup(0, 0, 0), " portrait", 100, 2, 0},
      {setup(400, 1000, 0x02), " landscape", 400, 2, 0},
      {XlsbRecord(478, TXlsbBody{}.U32(9).U32(50)), "", 100, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Page);
    auto doc = Load(XlsbBook(XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"a")) + c.Record));
    const vyk::TExcelSheet& s = doc->Sheet(0);
    EXPECT_EQ(platform::StringToUtf8(s.FPageSize), c.Page);
    EXPECT_EQ(s.FPrintScale, c.Scale);
    EXPECT_EQ(s.FFitWidth, c.FitWidth);
    EXPECT_EQ(s.FFitHeight, c.FitHeight);
  }
}

// BrtPrintOptions: bit 2 prints the row and column headings, bit 3 the grid lines (the
// corpus's files write 0x0010, the unused bit); a record too short sets nothing.
TEST_F(TXlsbReader, PrintOptionsAskForHeadingsAndGridLines) {
  const struct {
    std::string Record;
    bool Headings, Grid;
  } cases[] = {
      {XlsbRecord(477, TXlsbBody{}.U16(0x0010)), false, false},
      {XlsbRecord(477, TXlsbBody{}.U16(0x0014)), true, false},
      {XlsbRecord(477, TXlsbBody{}.U16(0x000C)), true, true},
      {XlsbRecord(477, TXlsbBody{}.U8(0x0C)), false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    auto doc = Load(XlsbBook(XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"a")) + c.Record));
    EXPECT_EQ(doc->Sheet(0).FShowHeaders, c.Headings) << c.Record.size();
    EXPECT_EQ(doc->Sheet(0).FGridLines, c.Grid) << c.Record.size();
  }
}

// BrtName of "_xlnm.Print_Area" local to the sheet (itab 0) gives the sheet its areas,
// rows 4 bytes wide, and "_xlnm.Print_Titles" its title rows; a workbook-wide one, another name, and names cut short give none
// and refuse nothing.
TEST_F(TXlsbReader, ThePrintAreaNameReachesItsSheet) {
  const auto name = [](uint32_t Itab, const std::u16string& Name, const TXlsbBody& Tokens, bool Whole = true) {
    TXlsbBody b = TXlsbBody{}.U32(0x20).U8(0).U32(Itab).Wide(Name);
    if (!Whole) return XlsbRecord(39, b);
    b.U32(static_cast<uint32_t>(Tokens.Bytes.size()));
    b.Bytes += Tokens.Bytes;
    return XlsbRecord(39, b.U32(0));
  };
  // A 3-D area: ixti, rows first and last, columns first and last.
  const auto area = [](uint32_t Row1, uint32_t Row2, uint16_t Col1, uint16_t Col2) {
    return TXlsbBody{}.U8(0x3B).U16(0).U32(Row1).U32(Row2).U16(Col1).U16(Col2);
  };
  auto entries = XlsbBook(XlsbRow(0) + XlsbRecord(6, XlsbCell(0).Wide(u"a")));
  TXlsbBody two = area(1, 199999, 0, 3);
  two.Bytes += area(0, 0, 6, 6).Bytes;
  entries[0].Data += name(0xFFFFFFFF, u"_xlnm.Print_Area", area(0, 0, 0, 0)) + name(0, u"Other", area(0, 0, 0, 0)) +
                     name(0, u"_xlnm.Print_Area", two) + name(0, u"_xlnm.Print_Area", {}, false) +
                     name(0, u"_xlnm.Print_Titles", area(1, 2, 0, 16383)) +
                     XlsbRecord(39, TXlsbBody{}.U32(0x20));
  auto doc = Load(entries);
  const std::vector<vyk::TSheetArea>& areas = doc->Sheet(0).FPrintAreas;
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].FirstRow, 1);
  EXPECT_EQ(areas[0].LastRow, 199999);
  EXPECT_EQ(areas[0].LastCol, 3);
  EXPECT_EQ(areas[1].FirstCol, 6);
  EXPECT_EQ(areas[1].LastRow, 0);
  // _xlnm.Print_Titles of whole rows: the rows that head every page.
  EXPECT_EQ(doc->Sheet(0).FTitleFirstRow, 1);
  EXPECT_EQ(doc->Sheet(0).FTitleLastRow, 2);
}

TEST_F(TXlsbReader, DamagedPartsAreRefusedWithTheReadersError) {
  const std::string row = XlsbRow(0);
  const std::vector<std::string> damaged = {
      // A record claims more bytes than its part has.
      row + XlsbRecord(6, XlsbCell(0).Wide(u"a")).substr(0, 8),
      // A cell record too short for its fields.
      row + XlsbRecord(5, XlsbCell(0).U32(1)),
      // A header cut off by the end of the part.
      row + "\x9C",
  };
  for (const std::string& sheet : damaged) EXPECT_THROW(Load(XlsbBook(sheet)), vyk::EHtOfficeFileCorrupted);
  // A sheet the relationships name but the package lacks.
  auto entries = XlsbBook(row);
  entries.pop_back();
  EXPECT_THROW(Load(entries), vyk::EHtOfficeFileCorrupted);
}

}  // namespace
}  // namespace tests::sheets
