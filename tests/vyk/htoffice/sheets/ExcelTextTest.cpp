// Text of XLS workbooks: code pages of BIFF5 workbooks, sheet names and their pairing
// with worksheets, STRING records, and the shared string table across CONTINUE
// records with its changes of form and its rich-text runs.
#include "vyk/htoffice/sheets/ExcelText.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/sheets/BiffBuilder.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelRecords.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

using platform::StringToUtf8;

constexpr char16_t kPublishedDefaultPassword[] = u"VelvetSweatshop";

// A document whose records are Stream, read.
struct TRead {
  vyk::TExcelDocument Doc;
  explicit TRead(TBytes Stream) {
    Doc.FWorkbook = std::move(Stream);
    Doc.ReadRecords();
  }
};

// An SST record: cstTotal, cstUnique, then Data.
TBytes Sst(uint32_t Unique, const TBytes& Data) {
  TBytes b;
  Put32(b, Unique);
  Put32(b, Unique);
  return Rec(0x00FC, Cat({b, Data}));
}
// A string header: cch and flags (with cRun and cbExtRst when the flags say so).
TBytes StrHead(uint16_t Cch, uint8_t Flags, uint16_t Runs = 0, uint32_t ExtRst = 0) {
  TBytes b;
  Put16(b, Cch);
  b.push_back(Flags);
  if (Flags & 8) Put16(b, Runs);
  if (Flags & 4) Put32(b, ExtRst);
  return b;
}

std::vector<std::string> Texts(const vyk::TExcelDocument& Doc) {
  std::vector<std::string> out;
  for (const auto& e : Doc.FSST) out.push_back(StringToUtf8(e.Text));
  return out;
}

TEST(ExcelSst, CompressedCharactersContinueAsUtf16) {
  // Ten characters: six compressed, then a CONTINUE whose flag byte is 1 with four UTF-16.
  TRead r(Cat({Bof(5), Sst(2, Cat({StrHead(10, 0), Ascii("abcdef")})),
               Rec(0x003C, Cat({TBytes{1}, Utf16(u"\u0416\u0436gh"), StrHead(2, 0), Ascii("ok")})), Eof()}));
  EXPECT_EQ(Texts(r.Doc), (std::vector<std::string>{"abcdef\u0416\u0436gh", "ok"}));
}

TEST(ExcelSst, Utf16CharactersContinueCompressed) {
  TRead r(Cat({Bof(5), Sst(2, Cat({StrHead(5, 1), Utf16(u"\u0416b")})),
               Rec(0x003C, Cat({TBytes{0}, Ascii("cd\xE9"), StrHead(1, 1), Utf16(u"z")})), Eof()}));
  EXPECT_EQ(Texts(r.Doc), (std::vector<std::string>{"\u0416bcd\u00E9", "z"}));
}

TEST(ExcelSst, CompressedBytesDecodeInWindows1252AndTheRestAsItStands) {
  // Compressed (0x80 is the euro sign in 1252), UTF-16, then compressed again: after
  // the change to UTF-16 the bytes are widened.
  TRead r(Cat({Bof(5), Sst(1, Cat({StrHead(5, 0), TBytes{0x80, 'a'}})), Rec(0x003C, Cat({TBytes{1}, Utf16(u"\u0401")})),
               Rec(0x003C, TBytes{0, 0x80, 'b'}), Eof()}));
  EXPECT_EQ(Texts(r.Doc), (std::vector<std::string>{"\u20ACa\u0401\u0080b"}));
}

TEST(ExcelSst, TheDeclaredCountIsCappedByTheData) {
  // cstUnique 1000 over 30 data bytes (8 of them the counts): at most (30 - 8) / 3 entries.
  TBytes data;
  for (int i = 0; i < 7; ++i) data = Cat({data, StrHead(0, 0)});
  data.push_back(0);
  TRead r(Cat({Bof(5), Sst(1000, data), Eof()}));
  EXPECT_EQ(r.Doc.FSST.size(), 7u);
}

TEST(ExcelSst, ATableEndingInsideAStringKeepsWhatWasRead) {
  TRead r(Cat({Bof(5), Sst(4, Cat({StrHead(2, 0), Ascii("ab"), StrHead(9, 0), Ascii("cde"), TBytes(20, 'x')})),
               Eof()}));
  // The second string takes 9 of the 23 bytes; the third runs past the table.
  ASSERT_EQ(r.Doc.FSST.size(), 4u);
  EXPECT_EQ(StringToUtf8(r.Doc.FSST[0].Text), "ab");
  EXPECT_EQ(StringToUtf8(r.Doc.FSST[1].Text), "cdexxxxxx");
  EXPECT_EQ(StringToUtf8(r.Doc.FSST[2].Text), "");
  EXPECT_EQ(StringToUtf8(r.Doc.FSST[3].Text), "");
}

TEST(ExcelSst, AHugePhoneticBlockEndsTheTableInsteadOfWrapping) {
  // cbExtRst near 2^32: a 32-bit position would wrap back into the data and reread it.
  TRead r(Cat({Bof(5), Sst(3, Cat({StrHead(1, 4, 0, 0xFFFFFFF0u), Ascii("a"), StrHead(1, 0), Ascii("b"),
                                   StrHead(1, 0), Ascii("c")})),
               Eof()}));
  EXPECT_EQ(Texts(r.Doc), (std::vector<std::string>{"a", "", ""}));
}

TEST(ExcelSst, PhoneticBlocksAreSkippedAcrossRecords) {
  TRead r(Cat({Bof(5), Sst(2, Cat({StrHead(1, 4, 0, 6), Ascii("a"), TBytes(3, 0xEE)})),
               Rec(0x003C, Cat({TBytes(3, 0xEE), StrHead(1, 0), Ascii("b")})), Eof()}));
  EXPECT_EQ(Texts(r.Doc), (std::vector<std::string>{"a", "b"}));
}

// Fonts give their weight and italic flag as CSS, as the cell-style reader will.
class TFontWorkbook : public vyk::TExcelDocument {
 public:
  void FontToCss(const vyk::TExcelRecord& Font, vyk::TCSSStyleSet& Css) override {
    if (Font.Word(6) >= 700) Css.SetValue(u"font-weight", u"bold");
    if (Font.Word(2) & 2) Css.SetValue(u"font-style", u"italic");
  }
};

TEST(ExcelSst, RichTextRunsBecomeSpans) {
  // Eleven characters, runs at 0 (font 5: bold) and 6 (font 6: italic) and a run in a
  // string whose font does not exist.
  TBytes runs;
  for (uint16_t v : {0, 5, 6, 6}) Put16(runs, v);
  TBytes missing;
  for (uint16_t v : {1, 40}) Put16(missing, v);
  TFontWorkbook doc;
  doc.FWorkbook = Cat({Bof(5), Font(), Font(), Font(), Font(), Font(700), Font(400, true),
                       Sst(2, Cat({StrHead(11, 8, 2), Ascii("Hello <you>"), runs, StrHead(3, 8, 1), Ascii("a&b"),
                                   missing})),
                       Eof()});
  doc.ReadRecords();
  ASSERT_EQ(doc.FSST.size(), 2u);
  EXPECT_TRUE(doc.FSST[0].IsHtml);
  EXPECT_EQ(StringToUtf8(doc.FSST[0].Text),
            "<span style=\"color:#000000;font-style:normal;font-weight:bold;text-decoration:none;\">Hello </span>"
            "<span style=\"color:#000000;font-style:italic;font-weight:normal;text-decoration:none;\">&lt;you&gt;"
            "</span>");
  EXPECT_EQ(StringToUtf8(doc.FSST[1].Text), "a<span style=\"\">&amp;b</span>");
}

TEST(ExcelSst, ThePaletteIsReadFirst) {
  TRead r(Cat({Bof(5), Rec(0x0092, TBytes{2, 0, 0x11, 0x22, 0x33, 0, 0xAA, 0xBB, 0xCC, 0}), Sst(0, {}), Eof()}));
  EXPECT_EQ(r.Doc.FPalette, (std::vector<uint32_t>{0xFF112233u, 0xFFAABBCCu}));
}

TEST(ExcelCodePage, FromTheCodePageRecordOrTheFonts) {
  struct {
    const char* Name;
    TBytes Stream;
    int32_t CodePage, FontCodePage;
  } cases[] = {
      {"CODEPAGE 1251", Cat({Bof(5, 0x0500), Rec(0x0042, {0xE3, 0x04}), Eof()}), 1251, 0},
      {"Macintosh", Cat({Bof(5, 0x0500), Rec(0x0042, {0x00, 0x80}), Eof()}), 10000, 0},
      {"0x8001", Cat({Bof(5, 0x0500), Rec(0x0042, {0x01, 0x80}), Eof()}), 1252, 0},
      {"after the EOF", Cat({Bof(5, 0x0500), Eof(), Rec(0x0042, {0xE3, 0x04})}), 0, 0},
      {"fonts mostly 204", Cat({Bof(5, 0x0500), Font(400, false, 238), Font(400, false, 204), Font(400, false, 204), Eof()}),
       0, 1251},
      {"a tie takes the lowest set", Cat({Bof(5, 0x0500), Font(400, false, 238), Font(400, false, 204), Eof()}), 0,
       1251},
      {"unknown sets", Cat({Bof(5, 0x0500), Font(400, false, 0), Font(400, false, 1), Eof()}), 0, 0},
      {"BIFF3 fonts are not counted", Cat({Bof(5, 0x0300), Font(400, false, 204), Eof()}), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRead r(c.Stream);
    EXPECT_EQ(r.Doc.FRecords.CodePage(), c.CodePage);
    EXPECT_EQ(r.Doc.FRecords.FontCodePage(), c.FontCodePage);
  }
  EXPECT_EQ(vyk::CharsetCodePage(128), 932);
  EXPECT_EQ(vyk::CharsetCodePage(222), 874);
  EXPECT_EQ(vyk::CharsetCodePage(0), 0);
}

TEST(ExcelCodePage, ABiff5WorkbookWithCyrillicFontsNamesItsSheetsIn1251) {
  // "Лист1" in windows-1251; no CODEPAGE record.
  const TBytes name{0xCB, 0xE8, 0xF1, 0xF2, '1'};
  TBytes globals = Cat({Font(400, false, 204), Font(400, false, 204), Font(400, false, 0)});
  TBytes head = Cat({Bof(5, 0x0500), globals});
  const uint32_t sheetPos = static_cast<uint32_t>(head.size() + 4 + 7 + name.size() + 4);
  const TBytes stream = Cat({head, BoundSheet5(sheetPos, name), Eof(), Bof(0x10, 0x0500), Eof()});
  vyk::TExcelDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(stream);
  EXPECT_EQ(doc.FCodePage, 1251);
  ASSERT_EQ(doc.SheetCount(), 1);
  EXPECT_EQ(StringToUtf8(doc.Sheets(0).FName), "\u041B\u0438\u0441\u04421");
  // A BIFF5 STRING record decodes in the same code page.
  vyk::TExcelRecord label;
  label.Data = {4, 0, 0xCB, 0xE8, 0xF1, 0xF2, 0xFF};
  EXPECT_EQ(StringToUtf8(vyk::BiffStringRecord5(label, doc.FCodePage)), "\u041B\u0438\u0441\u0442");
}

TEST(ExcelText, BytesDecodeInTheirCodePageElseInAnsi) {
  const TBytes bytes{0xC0, 0x80};
  EXPECT_EQ(StringToUtf8(vyk::DecodeXlsBytes(bytes, 1251)), "\u0410\u0402");
  EXPECT_EQ(StringToUtf8(vyk::DecodeXlsBytes(bytes, 0)), "\u00C0\u20AC");
  EXPECT_EQ(StringToUtf8(vyk::DecodeXlsBytes(bytes, 99999)), "\u00C0\u20AC");
  EXPECT_EQ(vyk::DecodeXlsBytes({}, 1251), u"");
  EXPECT_EQ(StringToUtf8(vyk::XlsByteString(bytes, 1, 5, true, 0)), "\u0080");
  EXPECT_EQ(vyk::XlsByteString(bytes, 2, 5, true, 0), u"");
  EXPECT_EQ(vyk::XlsByteString(bytes, -1, 5, true, 0), u"");
}

TEST(ExcelText, BoundSheetNames) {
  vyk::TExcelRecord r;
  const auto body = [&](TBytes Head, TBytes Name) {
    r.Data = Cat({Head, Name});
    r.Size = static_cast<uint16_t>(r.Data.size());
  };
  body({0, 0, 0, 0, 0, 0, 3, 1}, Utf16(u"\u0416ab"));
  EXPECT_EQ(StringToUtf8(vyk::BoundSheetName(r, true, 0)), "\u0416ab");
  body({0, 0, 0, 0, 0, 0, 9, 1}, Utf16(u"ab"));  // the count runs past the body
  EXPECT_EQ(StringToUtf8(vyk::BoundSheetName(r, true, 0)), "ab");
  body({0, 0, 0, 0, 0, 0, 3, 0}, TBytes{0xE9, 'x', 'y', 'z'});
  EXPECT_EQ(StringToUtf8(vyk::BoundSheetName(r, true, 1251)), "\u00E9xy");
  body({0, 0, 0, 0, 0, 0, 2}, TBytes{0xE9, 'x'});
  EXPECT_EQ(StringToUtf8(vyk::BoundSheetName(r, false, 1251)), "\u0439x");
  body({0, 0, 0, 0, 0, 0, 2}, {});
  EXPECT_EQ(vyk::BoundSheetName(r, false, 1251), u"");
}

TEST(ExcelText, StringRecordsFollowTheirChain) {
  vyk::TExcelRecord head, more, last;
  head.Data = Cat({TBytes{7, 0, 0}, Ascii("abc")});
  more.Data = Cat({TBytes{1}, Utf16(u"\u0416d")});
  last.Data = Cat({TBytes{0}, Ascii("ef")});
  head.Continue = &more;
  more.Continue = &last;
  EXPECT_EQ(StringToUtf8(vyk::StringRecordText(head)), "abc\u0416def");
  // A count past the chain gives what the chain holds.
  head.Data[0] = 200;
  EXPECT_EQ(StringToUtf8(vyk::StringRecordText(head)), "abc\u0416def");
  more.Continue = nullptr;
  EXPECT_EQ(StringToUtf8(vyk::StringRecordText(head)), "abc\u0416d");
  head.Data = {2, 0, 1, 'x', 0, 'y', 0};
  EXPECT_EQ(StringToUtf8(vyk::StringRecordText(head)), "xy");
  head.Data = {2};
  head.Continue = nullptr;
  EXPECT_EQ(vyk::StringRecordText(head), u"");
}

TEST(ExcelSheetNames, AreFoundByPositionThenInOrder) {
  // Worksheet BOUNDSHEETs "A" and "B" point at the wrong BOFs' positions; "C" at none;
  // a chart sheet's BOUNDSHEET is no worksheet.
  TBytes chart = BoundSheet8(0, "Chart");
  chart[4 + 5] = 2;
  const TBytes bofs = Cat({Bof(0x10), Eof(), Bof(0x10), Eof(), Bof(0x20), Eof(), Bof(0x10), Eof()});
  const TBytes head = Cat({Bof(5), chart});
  const size_t bounds = 3 * (4 + 8 + 1) + 4;
  const uint32_t first = static_cast<uint32_t>(head.size() + bounds), second = first + 24;
  TRead r(Cat({head, BoundSheet8(second, "A"), BoundSheet8(first, "B"), BoundSheet8(999, "C"), Eof(), bofs}));
  const vyk::TExcelSheetNames names = vyk::CollectSheetNames(r.Doc.FRecords, true, 0);
  ASSERT_EQ(names.Offsets.size(), 3u);
  EXPECT_EQ(names.Offsets[0], static_cast<int32_t>(first));
  std::vector<std::string> got;
  for (const auto& n : names.Names) got.push_back(StringToUtf8(n));
  EXPECT_EQ(got, (std::vector<std::string>{"B", "A", "C"}));
}

TEST(ExcelSheetNames, AnEncryptedWorkbookNamesItsSheetsInOrder) {
  // The positions are written in clear but decrypted with the rest of the BOUNDSHEET
  // bodies, so none matches.
  const TBytes plain = Workbook(FilePassRc4(kPublishedDefaultPassword), {"First", "Second", "Third"}, BlankCells(3));
  tests::office::TCompoundFileBuilder cfb;
  cfb.Add(u"Workbook", EncryptAfterFilePass(plain, kPublishedDefaultPassword));
  vyk::TExcelDocument doc;
  doc.SetTextMode(true);
  doc.LoadFromBytes(cfb.Build());
  std::vector<std::string> got;
  for (int32_t i = 0; i < doc.SheetCount(); ++i) got.push_back(StringToUtf8(doc.Sheets(i).FName));
  EXPECT_EQ(got, (std::vector<std::string>{"First", "Second", "Third"}));
  // The positions did not match: the names came in order.
  const vyk::TExcelSheetNames names = vyk::CollectSheetNames(doc.FRecords, true, 0);
  for (int32_t i = 0; i < doc.FRecords.Count(); ++i) {
    const vyk::TExcelRecord& rec = vyk::RecordAt(doc.FRecords, i);
    if (rec.Id == 0x0085) {
      EXPECT_NE(rec.Long(0), static_cast<uint32_t>(names.Offsets[0]));
    }
  }
}

}  // namespace
}  // namespace tests::sheets
