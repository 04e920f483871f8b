// The worksheet records of the XLS reader on streams built here: cell values in their
// built-in number formats, formula results, labels, Booleans and errors, rows and the
// row cap, columns, merges, page setup, chart substreams kept out, and which
// worksheets make sheets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/sheets/BiffBuilder.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"

namespace tests::sheets {
namespace {

TBytes Cell(uint16_t Id, uint16_t Row, uint16_t Col, uint16_t XF, const TBytes& Rest) {
  TBytes b;
  Put16(b, Row);
  Put16(b, Col);
  Put16(b, XF);
  b.insert(b.end(), Rest.begin(), Rest.end());
  return Rec(Id, b);
}
TBytes F64(double V) {
  uint64_t bits;
  std::memcpy(&bits, &V, sizeof bits);
  TBytes b;
  Put32(b, static_cast<uint32_t>(bits));
  Put32(b, static_cast<uint32_t>(bits >> 32));
  return b;
}
TBytes Rk(uint16_t Row, uint16_t Col, uint16_t XF, uint32_t Value) {
  TBytes v;
  Put32(v, Value);
  return Cell(0x027E, Row, Col, XF, v);
}
TBytes Number(uint16_t Row, uint16_t Col, uint16_t XF, double V) { return Cell(0x0203, Row, Col, XF, F64(V)); }
// An RK word holding a float whose low 32 bits are zero.
uint32_t RkFloat(double V) {
  uint64_t bits;
  std::memcpy(&bits, &V, sizeof bits);
  return static_cast<uint32_t>(bits >> 32);
}
TBytes Label(uint16_t Row, uint16_t Col, const std::string& Text) {
  TBytes b;
  Put16(b, static_cast<uint32_t>(Text.size()));
  b.push_back(0);
  const TBytes t = Ascii(Text);
  b.insert(b.end(), t.begin(), t.end());
  return Cell(0x0204, Row, Col, 15, b);
}
// A BIFF8 XF record of a number format.
TBytes XF(uint16_t Format) {
  TBytes b;
  Put16(b, 0);
  Put16(b, Format);
  b.resize(20, 0);
  return Rec(0x00E0, b);
}
// XF 0 .. Count - 1 in the general format, then XF Count in Format.
TBytes XFs(int Count, uint16_t Format) {
  TBytes b;
  for (int i = 0; i < Count; ++i) b = Cat({b, XF(0)});
  return Cat({b, XF(Format)});
}
TBytes Row(uint16_t Rw, uint16_t ColMac, uint16_t Flags, uint16_t Height = 300) {
  TBytes b;
  Put16(b, Rw);
  Put16(b, 0);
  Put16(b, ColMac);
  Put16(b, Height);
  Put32(b, 0);
  Put16(b, Flags);
  Put16(b, 15);
  return Rec(0x0208, b);
}
TBytes Merge(std::initializer_list<std::array<uint16_t, 4>> Ranges) {
  TBytes b;
  Put16(b, static_cast<uint32_t>(Ranges.size()));
  for (const auto& r : Ranges)
    for (uint16_t v : r) Put16(b, v);
  return Rec(0x00E5, b);
}
TBytes PageSetup(uint16_t Paper, uint16_t Flags) {
  TBytes b;
  Put16(b, Paper);
  b.resize(10, 0);
  Put16(b, Flags);
  b.resize(34, 0);
  return Rec(0x00A1, b);
}

// A BIFF8 workbook: its stream in a compound file (a bare stream reads as BIFF5).
std::unique_ptr<vyk::TExcelDocument> Load(const TBytes& Stream, int32_t MaxRows = INT32_MAX) {
  tests::office::TCompoundFileBuilder cfb;
  cfb.Add(u"Workbook", Stream);
  auto doc = std::make_unique<vyk::TExcelDocument>();
  doc->SetTextMode(true);
  doc->MaxRows = MaxRows;
  doc->LoadFromBytes(cfb.Build());
  return doc;
}

std::string Text(const vyk::TExcelSheet& S, int32_t R, int32_t C) {
  const vyk::TExcelCell* cell = S.FindCell(R, C);
  return cell ? platform::StringToUtf8(cell->Text) : "<none>";
}

TEST(ExcelSheetRecords, CellValuesInTheirFormats) {
  // XF 16 is format 9 (0%), 17 format 14, 18 format 18, 19 format 3, 20 format 11.
  const TBytes globals = Cat({XFs(16, 9), XF(14), XF(18), XF(3), XF(11)});
  const TBytes body = Cat({
      Rk(0, 0, 15, 0x00000C8B),                     // 802 / 100
      Rk(1, 0, 16, RkFloat(0.25)), Number(1, 1, 16, 0.25),
      Rk(2, 0, 17, (45123u << 2) | 2),              // an integer RK in the short date
      Rk(3, 0, 18, RkFloat(0.75)),                  // 6 PM, not lower-cased
      Cell(0x0006, 4, 0, 18, Cat({F64(0.75), TBytes(8, 0)})),  // a formula: lower-cased
      Rk(5, 0, 19, (1234567u << 2) | 2),
      Rk(6, 0, 99, RkFloat(2.5)),                   // no such XF
      Number(7, 0, 15, 1.0 / 3),
  });
  const auto doc = Load(Workbook(globals, {"S"}, {body}));
  ASSERT_EQ(doc->SheetCount(), 1);
  const vyk::TExcelSheet& s = doc->Sheets(0);
  EXPECT_EQ(Text(s, 0, 0), "8.02");
  EXPECT_EQ(Text(s, 1, 0), "25%");
  EXPECT_EQ(s.FindCell(1, 0)->Value, 25);
  // A NUMBER is shown in its format as an RK is (where a plain reading leaves it 0.25).
  EXPECT_EQ(Text(s, 1, 1), "25%");
  EXPECT_EQ(s.FindCell(1, 1)->Kind, vyk::kFormatNumber);
  EXPECT_EQ(Text(s, 2, 0), "7/16/2023");
  EXPECT_EQ(s.FindCell(2, 0)->Kind, vyk::kFormatDate);
  EXPECT_EQ(Text(s, 3, 0), "6:00 PM");
  EXPECT_EQ(Text(s, 4, 0), "6:00 pm");
  EXPECT_EQ(s.FindCell(4, 0)->Kind, vyk::kFormatTime);
  EXPECT_EQ(Text(s, 5, 0), "1,234,567");
  EXPECT_EQ(Text(s, 6, 0), "2.5");
  EXPECT_EQ(s.FindCell(6, 0)->Kind, vyk::kFormatNumber);
  EXPECT_EQ(Text(s, 7, 0), "0.333333333");
}

TEST(ExcelSheetRecords, FormulaResultsLabelsBooleansAndErrors) {
  TBytes stringResult = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  TBytes str;
  Put16(str, 5);
  str.push_back(0);
  str = Cat({str, Ascii("later")});
  TBytes emptyResult = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  const TBytes body = Cat({
      Cell(0x0006, 0, 0, 15, Cat({stringResult, TBytes(6, 0)})), Rec(0x04BC, TBytes(10, 0)), Rec(0x0207, str),
      Cell(0x0006, 1, 0, 15, Cat({emptyResult, TBytes(6, 0)})),
      Cell(0x0006, 1, 1, 15, Cat({TBytes{1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, TBytes(6, 0)})),
      Cell(0x0006, 1, 2, 15, Cat({TBytes{2, 0, 0x2A, 0, 0, 0, 0xFF, 0xFF}, TBytes(6, 0)})),
      Cell(0x0205, 2, 0, 15, {0x07, 1}), Cell(0x0205, 2, 1, 15, {1, 0}), Cell(0x0205, 2, 2, 15, {0, 0}),
      Cell(0x0205, 2, 3, 15, {0x55, 1}),
      Label(3, 0, "plain"),
      // A count past the body gives what the body holds.
      Cell(0x0204, 3, 1, 15, {50, 0, 0, 'a', 'b'}),
  });
  const auto doc = Load(Workbook({}, {"S"}, {body}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  EXPECT_EQ(Text(s, 0, 0), "later");
  EXPECT_EQ(Text(s, 1, 0), "");
  // Boolean and error results read as BOOLERR cells do.
  EXPECT_EQ(Text(s, 1, 1), "TRUE");
  EXPECT_EQ(Text(s, 1, 2), "#N/A");
  EXPECT_EQ(Text(s, 2, 0), "#DIV/0!");
  EXPECT_EQ(Text(s, 2, 1), "TRUE");
  EXPECT_EQ(Text(s, 2, 2), "FALSE");
  EXPECT_EQ(Text(s, 2, 3), "");
  EXPECT_EQ(Text(s, 3, 0), "plain");
  EXPECT_EQ(Text(s, 3, 1), "ab");
}

TEST(ExcelSheetRecords, ChartSubstreamsStayOut) {
  const TBytes body = Cat({Label(0, 0, "before"), Bof(0x0020), Label(5, 5, "chart"), PageSetup(9, 0), Bof(0x0020),
                           Label(6, 6, "nested"), Eof(), Label(7, 7, "outer chart"), Eof(), Label(1, 0, "after")});
  const auto doc = Load(Workbook({}, {"S"}, {body}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  EXPECT_EQ(Text(s, 0, 0), "before");
  EXPECT_EQ(Text(s, 1, 0), "after");
  EXPECT_EQ(s.FRowCount, 2);
  EXPECT_EQ(Text(s, 5, 5), "<none>");
  EXPECT_TRUE(s.FPageSize.empty());
}

// The records of a macro sheet's substream (BOF dt 0x0040) and a module's (0x0006),
// which follow the worksheet in the stream, stay out of it, as a chart's do; the
// worksheet's own cells stand.
TEST(ExcelSheetRecords, AMacroSheetsCellsStayOutOfTheWorksheet) {
  const TBytes book = Workbook({}, {"Sheet"}, {Cat({Label(0, 0, "title"), Label(1, 0, "id")})});
  for (const uint16_t dt : {uint16_t{0x0040}, uint16_t{0x0006}}) {
    SCOPED_TRACE(dt);
    const TBytes stream =
        Cat({book, Bof(dt), Label(0, 0, "Macro1"), Label(1, 0, "Auto_Open"), Number(2, 0, 0, 7), Eof()});
    const auto doc = Load(stream);
    ASSERT_EQ(doc->SheetCount(), 1);
    EXPECT_EQ(Text(doc->Sheets(0), 0, 0), "title");
    EXPECT_EQ(Text(doc->Sheets(0), 1, 0), "id");
    EXPECT_EQ(Text(doc->Sheets(0), 2, 0), "<none>");
  }
}

// An XF's trot byte (after its alignment byte) is the cell format's text rotation:
// degrees counterclockwise up to 90, clockwise past them, 255 stacked; other values
// and a missing XF turn nothing.
TEST(ExcelSheetRecords, AnXFsTrotIsItsTextRotation) {
  const auto xf = [](uint8_t Trot) {
    TBytes b;
    Put16(b, 0);
    Put16(b, 0);
    b.resize(20, 0);
    b[7] = Trot;
    return Rec(0x00E0, b);
  };
  const auto doc = Load(Workbook(Cat({xf(0), xf(90), xf(180), xf(255), xf(200)}), {"S"}, {Label(0, 0, "a")}));
  EXPECT_EQ(doc->TextRotation(0), 0);
  EXPECT_EQ(doc->TextRotation(1), 90);
  EXPECT_EQ(doc->TextRotation(2), 180);
  EXPECT_EQ(doc->TextRotation(3), 255);
  EXPECT_EQ(doc->TextRotation(4), 0);
  EXPECT_EQ(doc->TextRotation(9), 0);
}

// The first BOF's version tells the records' layout, whatever the stream's name: BIFF8
// records in a "Book" stream (as in "BOOK") read as BIFF8, their labels whole.
TEST(ExcelSheetRecords, TheBofVersionSaysWhichRecordsFollow) {
  struct TCase {
    const char16_t* Stream;
    uint16_t Version;
    bool Biff8;
  } kCases[] = {{u"Workbook", 0x0600, true}, {u"Book", 0x0600, true}, {u"BOOK", 0x0600, true}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Stream));
    tests::office::TCompoundFileBuilder cfb;
    cfb.Add(c.Stream, Workbook({}, {"S"}, {Label(0, 0, "Exposures")}, c.Version));
    auto doc = std::make_unique<vyk::TExcelDocument>();
    doc->SetTextMode(true);
    doc->LoadFromBytes(cfb.Build());
    EXPECT_EQ(doc->FIsBiff8, c.Biff8);
    ASSERT_EQ(doc->SheetCount(), 1);
    EXPECT_EQ(platform::StringToUtf8(doc->Sheets(0).FName), "S");
    EXPECT_EQ(Text(doc->Sheets(0), 0, 0), "Exposures");
  }
}

TEST(ExcelSheetRecords, AnEmptyWorksheetLeavesItsSheetToTheNext) {
  const auto doc = Load(Workbook({}, {"A", "Empty", "C"}, {Label(0, 0, "a"), {}, Label(0, 0, "c")}));
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_EQ(platform::StringToUtf8(doc->Sheets(0).FName), "A");
  EXPECT_EQ(platform::StringToUtf8(doc->Sheets(1).FName), "C");
  EXPECT_EQ(Text(doc->Sheets(1), 0, 0), "c");
}

// The stream with the hidden state of its Sheet-th BOUNDSHEET (from 0) set to State.
TBytes WithSheetState(TBytes Stream, size_t Sheet, uint8_t State) {
  size_t seen = 0;
  for (size_t at = 0; at + 4 <= Stream.size();) {
    const uint16_t id = static_cast<uint16_t>(Stream[at] | Stream[at + 1] << 8);
    const size_t size = static_cast<size_t>(Stream[at + 2] | Stream[at + 3] << 8);
    if (id == 0x0085 && seen++ == Sheet) Stream[at + 4 + 4] = State;
    at += 4 + size;
  }
  return Stream;
}

// HORIZONTALPAGEBREAKS: each break's row below it, sorted and once; a break above the
// first row breaks nothing, and a count past the record's entries reads what is there.
TEST(ExcelSheetRecords, ManualRowBreaksAreRead) {
  const auto breaks = [](const std::vector<uint16_t>& Rows, uint16_t Count) {
    TBytes b;
    Put16(b, Count);
    for (const uint16_t row : Rows) {
      Put16(b, row);
      Put16(b, 0);
      Put16(b, 255);
    }
    return Rec(0x001B, b);
  };
  const auto doc = Load(Workbook({}, {"S", "T"},
                                 {Cat({breaks({40, 10, 0, 10}, 4), Label(0, 0, "a")}),
                                  Cat({breaks({7, 9}, 9), Label(0, 0, "b")})}));
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_EQ(doc->Sheets(0).FRowBreaks, (std::vector<int32_t>{10, 40}));
  EXPECT_EQ(doc->Sheets(1).FRowBreaks, (std::vector<int32_t>{7, 9}));
}

// Hidden and very hidden sheets are written like the others, in their places (the
// workbook's sheet list holds them all). An empty hidden sheet is reused by the next.
TEST(ExcelSheetRecords, HiddenSheetsAreWrittenLikeTheOthers) {
  const TBytes book = Workbook({}, {"A", "H", "V", "C"},
                               {Label(0, 0, "a"), Label(0, 0, "h"), Label(0, 0, "v"), Label(0, 0, "c")});
  const auto doc = Load(WithSheetState(WithSheetState(book, 1, 1), 2, 2));
  ASSERT_EQ(doc->SheetCount(), 4);
  const char* kNames[] = {"A", "H", "V", "C"};
  const char* kTexts[] = {"a", "h", "v", "c"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(platform::StringToUtf8(doc->Sheets(i).FName), kNames[i]);
    EXPECT_EQ(doc->Sheets(i).FIndex, i);
    EXPECT_EQ(Text(doc->Sheets(i), 0, 0), kTexts[i]);
  }
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  EXPECT_LT(html.find(">h<"), html.find(">v<"));

  const TBytes gap = Workbook({}, {"A", "Empty", "C"}, {Label(0, 0, "a"), {}, Label(0, 0, "c")});
  const auto reused = Load(WithSheetState(gap, 1, 1));
  ASSERT_EQ(reused->SheetCount(), 2);
  EXPECT_EQ(platform::StringToUtf8(reused->Sheets(1).FName), "C");
}

// A BIFF8 NAME of a built-in name (its one character Builtin) local to sheet Itab (from 1).
TBytes BuiltinName(uint8_t Builtin, uint16_t Itab, const TBytes& Tokens) {
  TBytes b;
  Put16(b, 0x0020);
  b.push_back(0);  // chKey
  b.push_back(1);  // one character
  Put16(b, static_cast<uint32_t>(Tokens.size()));
  Put16(b, 0);
  Put16(b, Itab);
  Put32(b, 0);
  b.push_back(0);  // one byte per character
  b.push_back(Builtin);
  return Rec(0x0018, Cat({b, Tokens}));
}
// A 3-D area token (ptgArea3d) of rows and columns from 0, BIFF8 widths.
TBytes Area3d(uint8_t Ptg, uint16_t Row1, uint16_t Row2, uint16_t Col1, uint16_t Col2) {
  TBytes b{Ptg};
  Put16(b, 0);  // ixti
  Put16(b, Row1);
  Put16(b, Row2);
  Put16(b, Col1 | 0xC000);  // relative flags set: only the low bits name the column
  Put16(b, Col2);
  return b;
}

// The built-in print area (NAME 0x06) reaches the sheet of its itab, counted over every
// BOUNDSHEET, also when an empty worksheet before it makes no sheet; two areas joined
// in a memory-function token both count; an error area, a print-titles name (0x07), a
// workbook-wide name and a name of a sheet past the end give none.
TEST(ExcelSheetRecords, ThePrintAreaNameReachesItsSheet) {
  const TBytes two = Cat({TBytes{0x29, 23, 0}, Area3d(0x3B, 0, 4, 0, 2), Area3d(0x3B, 9, 9, 5, 5), TBytes{0x10}});
  const TBytes globals = Cat({BuiltinName(0x06, 3, two), BuiltinName(0x06, 1, Area3d(0x3D, 0, 1, 0, 1)),
                              BuiltinName(0x07, 1, Area3d(0x3B, 0, 0, 0, 255)), BuiltinName(0x06, 0, Area3d(0x3B, 0, 0, 0, 0)),
                              BuiltinName(0x06, 9, Area3d(0x3B, 0, 0, 0, 0))});
  const auto doc = Load(Workbook(globals, {"A", "Empty", "C"}, {Label(0, 0, "a"), {}, Label(0, 0, "c")}));
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_TRUE(doc->Sheets(0).FPrintAreas.empty());
  const std::vector<vyk::TSheetArea>& areas = doc->Sheets(1).FPrintAreas;
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].FirstRow, 0);
  EXPECT_EQ(areas[0].LastRow, 4);
  EXPECT_EQ(areas[0].FirstCol, 0);
  EXPECT_EQ(areas[0].LastCol, 2);
  EXPECT_EQ(areas[1].FirstRow, 9);
  EXPECT_EQ(areas[1].LastCol, 5);
  // The empty worksheet's sheet, reused by the next, took no area of an earlier one.
  const auto empty = Load(Workbook(BuiltinName(0x06, 2, Area3d(0x3B, 0, 0, 0, 0)), {"A", "Empty", "C"},
                                   {Label(0, 0, "a"), {}, Label(0, 0, "c")}));
  EXPECT_TRUE(empty->Sheets(1).FPrintAreas.empty());
}

// The built-in print titles (NAME 0x07) of whole rows, in a union with a title column,
// give their sheet the rows that head its pages; a sheet reusing an empty one's keeps
// none of them.
TEST(ExcelSheetRecords, ThePrintTitlesNameGivesTheRowsThatHeadEveryPage) {
  const TBytes both = Cat({TBytes{0x29, 23, 0}, Area3d(0x3B, 0, 0xFFFF, 2, 2), Area3d(0x3B, 0, 1, 0, 255), TBytes{0x10}});
  const auto doc = Load(Workbook(Cat({BuiltinName(0x07, 1, both), BuiltinName(0x07, 2, Area3d(0x3B, 4, 4, 0, 255))}),
                                 {"A", "Empty", "C"}, {Label(0, 0, "a"), {}, Label(0, 0, "c")}));
  ASSERT_EQ(doc->SheetCount(), 2);
  EXPECT_EQ(doc->Sheets(0).FTitleFirstRow, 0);
  EXPECT_EQ(doc->Sheets(0).FTitleLastRow, 1);
  EXPECT_TRUE(doc->Sheets(0).FPrintAreas.empty());
  EXPECT_EQ(doc->Sheets(1).FTitleFirstRow, -1);
  EXPECT_EQ(doc->Sheets(1).FTitleLastRow, -1);
}

// LEFTMARGIN .. BOTTOMMARGIN give the sheet's margins in inches, held to 0 .. 4; one
// that is no number is passed over; a worksheet without them has 1in above and below
// and 0.75in at the sides.
TEST(ExcelSheetRecords, MarginRecordsGiveThePageMargins) {
  const auto margin = [](uint16_t Id, double Inches) { return Rec(Id, F64(Inches)); };
  const auto doc = Load(Workbook({}, {"A", "B"},
                                 {Cat({Label(0, 0, "a"), margin(0x26, 0.25), margin(0x28, std::nan("")),
                                       margin(0x29, 99), margin(0x27, -1)}),
                                  Label(0, 0, "b")}));
  ASSERT_EQ(doc->SheetCount(), 2);
  const std::array<double, 4> first{1, 0, 4, 0.25}, second{1, 0.75, 1, 0.75};
  EXPECT_EQ(doc->Sheets(0).FMargins, first);
  EXPECT_EQ(doc->Sheets(1).FMargins, second);
}

TEST(ExcelSheetRecords, PageSetupRecords) {
  struct {
    uint16_t Paper, Flags;
    const char* Expected;
  } cases[] = {
      {9, 0, "A4 landscape"},         {9, 0x02, "A4 portrait"}, {9, 0x40, "A4 portrait"},
      {9, 0x04, ""},                  {1, 0x02, "8.5in 11in portrait"},
      {36, 0, "110mm 230mm landscape"}, {77, 0x02, " portrait"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    const auto doc = Load(Workbook({}, {"S"}, {Cat({Label(0, 0, "x"), PageSetup(c.Paper, c.Flags)})}));
    EXPECT_EQ(platform::StringToUtf8(doc->Sheets(0).FPageSize), c.Expected);
  }
}

// SETUP's scale and pages to fit, and WSBOOL's fit-to-page flag (bit 8).
TEST(ExcelSheetRecords, PrintScaleAndFitToPage) {
  const auto setup = [](uint16_t Scale, uint16_t FitWidth, uint16_t FitHeight, uint16_t Flags) {
    TBytes b;
    Put16(b, 9);
    Put16(b, Scale);
    Put16(b, 1);
    Put16(b, FitWidth);
    Put16(b, FitHeight);
    Put16(b, Flags);
    b.resize(34, 0);
    return Rec(0x00A1, b);
  };
  const auto wsbool = [](uint16_t Bits) {
    TBytes b;
    Put16(b, Bits);
    return Rec(0x0081, b);
  };
  struct {
    TBytes Records;
    int32_t Scale, FitWidth, FitHeight;
    bool Fit;
  } cases[] = {
      {Cat({setup(63, 1, 0, 0x02)}), 63, 1, 0, false},
      {Cat({wsbool(0x05C1), setup(100, 2, 3, 0)}), 100, 2, 3, true},
      {Cat({wsbool(0x00C1), setup(0, 1, 1, 0)}), 100, 1, 1, false},
      // fNoPls: the scale is the printer's, not read; the pages to fit are.
      {Cat({wsbool(0x0100), setup(40, 1, 0, 0x04)}), 100, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scale * 100 + c.FitWidth * 10 + c.FitHeight);
    const auto doc = Load(Workbook({}, {"S"}, {Cat({Label(0, 0, "x"), c.Records})}));
    const vyk::TExcelSheet& s = doc->Sheets(0);
    EXPECT_EQ(s.FPrintScale, c.Scale);
    EXPECT_EQ(s.FFitWidth, c.FitWidth);
    EXPECT_EQ(s.FFitHeight, c.FitHeight);
    EXPECT_EQ(s.FFitToPage, c.Fit);
  }
}

TEST(ExcelSheetRecords, MergedCells) {
  const TBytes body = Cat({Label(0, 0, "x"), Label(4, 3, "y"), Merge({{2, 4, 1, 3}})});
  const auto doc = Load(Workbook({}, {"S"}, {body}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  const vyk::TExcelCell* first = s.FindCell(2, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ColSpan, 3);
  EXPECT_EQ(first->RowSpan, 3);
  EXPECT_FALSE(first->Covered);
  int covered = 0;
  for (int r = 2; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c)
      if (const vyk::TExcelCell* cell = s.FindCell(r, c); cell && cell->Covered) ++covered;
  EXPECT_EQ(covered, 8);
}

TEST(ExcelSheetRecords, HugeRowsAndMergesMakeNoGrid) {
  // colMac 65535 on every row and a merge over the whole grid: cells come from cell
  // records only, and the merge covers the sheet's own rows within 256 columns.
  TBytes rows;
  for (uint16_t r = 0; r < 200; ++r) rows = Cat({rows, Row(r, 65535, 0)});
  const TBytes body = Cat({rows, Label(3, 1, "z"), Rec(0x00D7, {}), Merge({{0, 65535, 0, 65535}})});
  const auto doc = Load(Workbook({}, {"S"}, {body}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  EXPECT_EQ(s.FRowCount, 200);
  EXPECT_EQ(s.FRows.Find(3)->LastCol, 65535);
  EXPECT_EQ(s.FRows.Find(150)->Cells.StoredCount(), 256);
  EXPECT_EQ(s.FMaxCol, 255);
  EXPECT_EQ(s.FindCell(0, 0)->ColSpan, 256);
}

TEST(ExcelSheetRecords, CellsInFarCornersAreWrittenWithTheEmptyGridBetweenCollapsed) {
  // Four cells span the whole BIFF8 grid, 65536 x 256 table cells: the sheet was refused
  // as too large. The rows and columns between them hold nothing and are collapsed.
  const TBytes corners =
      Cat({Label(0, 0, "north-west"), Label(0, 255, "north-east"), Label(65535, 0, "south-west"),
           Label(65535, 255, "south-east")});
  const auto doc = Load(Workbook({}, {"S"}, {corners}));
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  size_t at = 0;
  for (const char* text : {"north-west", "north-east", "south-west", "south-east"}) {
    at = html.find(text, at);
    ASSERT_NE(at, std::string::npos) << text;
  }
  EXPECT_LT(html.size(), 100000u);
  // A sheet of 2048 rows by 256 columns is written.
  const auto fits = Load(Workbook({}, {"S"}, {Cat({Label(0, 0, "a"), Label(2047, 255, "d")})}));
  EXPECT_FALSE(fits->GetHTML().empty());
}

TEST(ExcelSheetRecords, ColumnsAndRows) {
  TBytes col;
  Put16(col, 2);
  Put16(col, 65535);
  Put16(col, 2560);
  Put16(col, 15);
  Put16(col, 1);
  TBytes defWidth;
  Put16(defWidth, 10);
  const TBytes body = Cat({Rec(0x0055, defWidth), Rec(0x007D, col), Row(0, 4, 0x20, 600), Row(1, 4, 0, 255),
                           Row(2, 4, 0, 0x8007), Row(3, 4, 0, 9000), Label(0, 0, "h"), Label(1, 0, "v"),
                           Rec(0x00D7, {})});
  const auto doc = Load(Workbook({}, {"S"}, {body}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  ASSERT_EQ(s.FCols.size(), 256u);
  EXPECT_EQ(s.FCols[0].Width, 80);
  EXPECT_EQ(s.FCols[2].Width, 70);
  EXPECT_TRUE(s.FCols[255].Hidden);
  EXPECT_TRUE(s.RowIsHidden(0));
  EXPECT_FALSE(s.RowIsHidden(1));
  EXPECT_EQ(s.FRows.Find(0)->Height, 600);
  // The default-height flag of older writers, and a height past the format's tallest row.
  EXPECT_EQ(s.FRows.Find(2)->Height, 0);
  EXPECT_EQ(s.FRows.Find(3)->Height, 8192);
  EXPECT_EQ(Text(s, 1, 0), "v");
}

// A sheet without DEFCOLWIDTH has columns 8 characters wide (a pixel each more, 64 px
// without a font), the format's default; a later sheet keeps the width of the one
// before until it gives its own.
TEST(ExcelSheetRecords, WithoutADefaultWidthAColumnIsEightCharacters) {
  TBytes defWidth;
  Put16(defWidth, 10);
  const auto doc = Load(Workbook({}, {"A", "B", "C"},
                                 {Cat({Label(0, 2, "x")}), Cat({Label(0, 1, "y")}),
                                  Cat({Rec(0x0055, defWidth), Label(0, 1, "z")})}));
  ASSERT_EQ(doc->SheetCount(), 3);
  for (int32_t i = 0; i < 2; ++i) {
    const vyk::TExcelSheet& s = doc->Sheets(i);
    EXPECT_EQ(s.FDefColWidth, 64) << i;
    ASSERT_GE(s.FCols.size(), 2u) << i;
    EXPECT_EQ(s.FCols[0].Width, 64) << i;
  }
  EXPECT_EQ(doc->Sheets(2).FCols[0].Width, 80);
}

// Column widths count characters of the first font's widest digit: 7 px in 10 pt Arial
// and 11 pt Calibri (and without a font), 9 px in 12 pt Arial; DEFCOLWIDTH's characters
// take a pixel more each.
TEST(ExcelSheetRecords, ColumnWidthsCountDigitsOfTheFirstFont) {
  TBytes col;
  Put16(col, 1);
  Put16(col, 1);
  Put16(col, 2560);  // ten characters
  Put16(col, 15);
  Put16(col, 0);
  TBytes defWidth;
  Put16(defWidth, 8);
  const TBytes body = Cat({Rec(0x0055, defWidth), Rec(0x007D, col), Label(0, 0, "x"), Rec(0x00D7, {})});
  const struct {
    uint16_t Twips;
    const char* Name;
    float Col, Plain;
  } kCases[] = {{0, "", 70, 64},          {200, "Arial", 70, 64},   {220, "Calibri", 70, 64},
                {240, "Arial", 90, 80},   {240, "SimSun", 90, 80},  {320, "Calibri", 110, 96}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.Twips) + " " + c.Name);
    const TBytes fonts = c.Twips ? Font(400, false, 0, c.Twips, c.Name) : TBytes{};
    const auto doc = Load(Workbook(fonts, {"S"}, {body}));
    const vyk::TExcelSheet& s = doc->Sheets(0);
    ASSERT_GE(s.FCols.size(), 2u);
    EXPECT_EQ(s.FCols[1].Width, c.Col);
    EXPECT_EQ(s.FCols[0].Width, c.Plain);
  }
}

// DEFAULTROWHEIGHT sizes the rows without a ROW record (LibreOffice prints them at that
// height); with rows hidden by default its field is the hidden rows' height, not read,
// and the rows are LibreOffice's plain 12.75 points, as in a sheet without the record.
TEST(ExcelSheetRecords, TheDefaultRowHeightSizesRowsWithoutARowRecord) {
  struct {
    uint16_t Flags, Twips;
    int32_t Px;
    bool Hidden;
  } cases[] = {{0, 1026, 68, false}, {0x01, 255, 17, false}, {0x02, 300, 17, true}, {0, 9000, 546, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Twips);
    TBytes def;
    Put16(def, c.Flags);
    Put16(def, c.Twips);
    const auto doc = Load(Workbook({}, {"S"}, {Cat({Rec(0x0225, def), Label(0, 0, "x")})}));
    const vyk::TExcelSheet& s = doc->Sheets(0);
    EXPECT_EQ(s.FDefRowHeight, c.Px);
    EXPECT_EQ(s.FRowsHidden, c.Hidden);
  }
  TBytes def;
  Put16(def, 0);
  Put16(def, 1026);
  const auto doc = Load(Workbook({}, {"S"}, {Cat({Rec(0x0225, def), Label(0, 0, "x"), Label(1, 0, "y")})}));
  EXPECT_NE(platform::StringToUtf8(doc->Sheets(0).GetHTML()).find("#sheet0 tr {height:68px}"), std::string::npos);
  // No record at all; the empty first sheet that the second reuses passes its height on
  // to neither.
  const auto plain = Load(Workbook({}, {"S", "T"}, {Rec(0x0225, def), Label(0, 0, "x")}));
  ASSERT_EQ(plain->SheetCount(), 1);
  EXPECT_EQ(plain->Sheets(0).FDefRowHeight, 17);
  EXPECT_NE(platform::StringToUtf8(plain->Sheets(0).GetHTML()).find("#sheet0 tr {height:17px}"), std::string::npos);
}

TEST(ExcelSheetRecords, TheRowCapSkipsRowsPastItButNotHiddenOnes) {
  TBytes body;
  for (uint16_t r = 0; r < 6; ++r) body = Cat({body, Row(r, 1, r == 1 ? 0x20 : 0)});
  for (uint16_t r = 0; r < 6; ++r) body = Cat({body, Label(r, 0, "r" + std::to_string(r))});
  body = Cat({body, Rec(0x00D7, {})});
  const auto doc = Load(Workbook({}, {"S"}, {body}), 3);
  const vyk::TExcelSheet& s = doc->Sheets(0);
  // Row 1 is hidden and does not count: rows 0, 2 and 3 are the three shown.
  EXPECT_EQ(Text(s, 0, 0), "r0");
  EXPECT_EQ(Text(s, 1, 0), "r1");
  EXPECT_EQ(Text(s, 3, 0), "r3");
  EXPECT_EQ(Text(s, 4, 0), "<none>");
  EXPECT_EQ(s.FRowCount, 4);
  EXPECT_TRUE(doc->Truncated);
  EXPECT_FALSE(Load(Workbook({}, {"S"}, {body}))->Truncated);
}

TEST(ExcelSheetRecords, DatesOfThe1904SystemAndFormatRecords) {
  TBytes mode;
  Put16(mode, 1);
  TBytes format;
  Put16(format, 164);
  Put16(format, 8);
  format.push_back(0);
  format = Cat({format, Ascii("yyyy-mmm")});
  const TBytes globals = Cat({Rec(0x0022, mode), Rec(0x041E, format), XFs(16, 14), XF(164), XF(46)});
  const auto doc = Load(Workbook(globals, {"S"}, {Cat({Rk(0, 0, 16, (43661u << 2) | 2), Rk(0, 1, 17, (7u << 2) | 2),
                                                       Number(0, 2, 18, 1.5)})}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  // 43661 days after 1904-01-01.
  EXPECT_EQ(Text(s, 0, 0), "7/16/2023");
  // Elapsed hours count no epoch.
  EXPECT_EQ(Text(s, 0, 2), "36:00:00");
  // A custom date format counts from the 1904 epoch too: 7 days after 1904-01-01.
  EXPECT_EQ(Text(s, 0, 1), "1904-Jan");
  EXPECT_EQ(platform::StringToUtf8(doc->NumberFormatCode(17)), "yyyy-mmm");
  EXPECT_EQ(platform::StringToUtf8(doc->NumberFormatCode(16)), "M/d/yyyy");
}

TEST(ExcelSheetRecords, CustomFormatRecordsRenderTheirCells) {
  const auto formatRecord = [](uint16_t Id, const std::string& Code) {
    TBytes format;
    Put16(format, Id);
    Put16(format, static_cast<uint16_t>(Code.size()));
    format.push_back(0);
    return Rec(0x041E, Cat({format, Ascii(Code)}));
  };
  // An id with a built-in code keeps it whatever a FORMAT record says; one without
  // (the accounting ids 41 to 44) takes the record's.
  const TBytes globals = Cat({formatRecord(165, "dd/mm/yyyy"), formatRecord(166, "0.00;(0.00)"),
                              formatRecord(4, "0.0000"),
                              formatRecord(41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"), XFs(16, 14),
                              XF(165), XF(166), XF(4), XF(41), XF(37), XF(38)});
  const auto doc = Load(Workbook(
      globals, {"S"},
      {Cat({Rk(0, 0, 17, (43845u << 2) | 2), Number(0, 1, 18, -5), Number(0, 2, 19, 1234.5), Number(1, 0, 20, 65535),
            Number(1, 1, 20, -4000000), Number(1, 2, 20, 0), Number(2, 0, 21, -1234), Number(2, 1, 22, -1234),
            Number(2, 2, 22, 1234)})}));
  const vyk::TExcelSheet& s = doc->Sheets(0);
  EXPECT_EQ(Text(s, 0, 0), "15/01/2020");
  EXPECT_EQ(Text(s, 0, 1), "(5.00)");
  EXPECT_EQ(Text(s, 0, 2), "1,234.50");
  // Padding ("_(", "_)") keeps its character after the pad mark, drawn as a blank of its
  // width; the cell says it holds pads.
  const std::string pad = "\x1C";
  EXPECT_EQ(Text(s, 1, 0), pad + "(65,535" + pad + ")");
  EXPECT_EQ(Text(s, 1, 1), pad + "((4,000,000)");
  EXPECT_EQ(Text(s, 1, 2), pad + "(-" + pad + ")");
  EXPECT_TRUE(s.FRows.Find(1)->Cells[0].Padded);
  EXPECT_FALSE(s.FRows.Find(0)->Cells[0].Padded);
  // Built-in codes are read by their sections too, padding included, and id 38 keeps
  // its red negative section.
  EXPECT_EQ(Text(s, 2, 0), "(1,234)");
  EXPECT_EQ(Text(s, 2, 1), "(1,234)");
  EXPECT_EQ(Text(s, 2, 2), "1,234" + pad + ")");
  // Every one is a number, whatever its format: it stands at the right.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_TRUE(s.FRows.Find(r)->Cells[c].Numeric) << r << " " << c;
}

TEST(ExcelSheetRecords, Biff5LabelsInTheWorkbooksCodePage) {
  TBytes codePage;
  Put16(codePage, 1251);
  TBytes label;
  Put16(label, 6);
  label = Cat({label, {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}});
  TBytes rstring;
  Put16(rstring, 2);
  rstring = Cat({rstring, {0xC4, 0xE0}, TBytes(4, 0)});
  // A bare stream reads as BIFF5.
  vyk::TExcelDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(Workbook(Rec(0x0042, codePage), {"S"}, {Cat({Cell(0x0204, 0, 0, 15, label),
                                                                 Cell(0x00D6, 0, 1, 15, rstring)})}, 0x0500));
  EXPECT_FALSE(doc.FIsBiff8);
  EXPECT_EQ(Text(doc.Sheets(0), 0, 0), "Привет");
  EXPECT_EQ(Text(doc.Sheets(0), 0, 1), "Да");
}

TEST(ExcelSheetRecords, BuiltinNumberFormats) {
  struct {
    int32_t Id;
    const char* Text;
    uint8_t Kind;
  } cases[] = {
      {0, "", 0},          {1, "0", 1},         {3, "#,##0", 1},         {9, "0%", 1},
      {11, "0.00E+00", 1}, {13, "# ?\?/??", 1}, {14, "M/d/yyyy", 4},     {17, "mmm-yy", 4},
      {18, "h:mm AM/PM", 5}, {22, "m/d/yyyy h:mm", 6}, {23, "", 0},      {27, "[$-404]e/m/d", 4},
      {46, "[h]:mm:ss", 5}, {55, "yyyy/mm/dd", 4}, {57, "[$-404]e/m/d", 4}, {70, "t# ?\?/??", 1},
      {71, "", 0},         {164, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(platform::StringToUtf8(vyk::BuiltinNumberFormat(c.Id)), c.Text);
    EXPECT_EQ(vyk::BuiltinNumberFormatKind(c.Id), c.Kind);
  }
}

TEST(ExcelSheetRecords, NumbersToText) {
  struct {
    const char16_t* Format;
    double Value;
    const char* Text;
  } cases[] = {
      {u"", 8.02, "8.02"},        {u"", 1e-7, "0.0000001"},           {u"0.00", 3.14159, "3.14"},
      {u"0.00%", 0.1234, "12.34%"}, {u"#,##0.00", 1234.5, "1,234.50"}, {u"0.00E+00", 12345, "1.23E+04"},
      {u"d-mmm-yy", 45123, "16-Jul-23"}, {u"h:mm:ss", 0.5, "12:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    double v = c.Value;
    EXPECT_EQ(platform::StringToUtf8(vyk::SheetNumberText(c.Format, v)), c.Text);
  }
}

}  // namespace
}  // namespace tests::sheets
