// The XLS workbook reader on streams built here: how the workbook stream is found, the
// record list and its CONTINUE chains, RC4 decryption and the refusals of other
// protections, and the parts, HTML, text and styles of the workbook.
#include "vyk/htoffice/sheets/ExcelDocument.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/CompoundFileBuilder.h"
#include "tests/vyk/htoffice/sheets/BiffBuilder.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace tests::sheets {
namespace {

// The password [MS-OFFCRYPTO] publishes for workbooks encrypted without one.
constexpr char16_t kPublishedDefaultPassword[] = u"VelvetSweatshop";

TBytes InCompoundFile(const std::u16string& StreamName, const TBytes& Stream) {
  tests::office::TCompoundFileBuilder cfb;
  cfb.Add(StreamName, Stream);
  return cfb.Build();
}

std::unique_ptr<vyk::TExcelDocument> Load(const TBytes& Bytes) {
  auto doc = std::make_unique<vyk::TExcelDocument>();
  doc->SetTextMode(true);
  doc->LoadFromBytes(Bytes);
  return doc;
}

std::vector<std::string> SheetNames(const vyk::TExcelDocument& Doc) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < Doc.SheetCount(); ++i) names.push_back(platform::StringToUtf8(Doc.Sheets(i).FName));
  return names;
}

// The error class and message a load raises, "" when it reads.
std::string Refusal(const TBytes& Bytes) {
  // The prefix keeps the two error classes apart when messages are compared. An exception that is
  // neither is not caught here, so it fails the calling test.
  try {
    Load(Bytes);
    return "";
  } catch (const vyk::EHtOfficeFileEncrypted& e) {
    return std::string("encrypted: ") + e.what();
  } catch (const vyk::EHtOfficeFileCorrupted& e) {
    return std::string("corrupted: ") + e.what();
  }
}

TEST(ExcelDocument, FindsTheWorkbookStream) {
  const TBytes biff8 = Workbook({}, {"One", "Two"}, BlankCells(2));
  const TBytes biff5 = Workbook({}, {"Alt"}, BlankCells(1), 0x0500);
  struct {
    const char* Name;
    TBytes Input;
    bool Biff8;
    std::vector<std::string> Sheets;
  } cases[] = {
      {"Workbook stream", InCompoundFile(u"Workbook", biff8), true, {"One", "Two"}},
      {"only a Book stream", InCompoundFile(u"Book", biff5), false, {"Alt"}},
      {"a Workbook stream named in capitals", InCompoundFile(u"WORKBOOK", biff8), true, {"One", "Two"}},
      {"bare BIFF stream", biff5, false, {"Alt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto doc = Load(c.Input);
    EXPECT_EQ(doc->FIsBiff8, c.Biff8);
    EXPECT_EQ(SheetNames(*doc), c.Sheets);
    // Read whole: the last record is the last worksheet's EOF.
    ASSERT_GT(doc->FRecords.Count(), 0);
    EXPECT_EQ(vyk::RecordAt(doc->FRecords, doc->FRecords.Count() - 1).Id, 0x000A);
  }
}

TEST(ExcelDocument, RefusesWhatIsNoWorkbook) {
  // The first input begins with the ZIP signature, so it is neither a compound file nor a stream
  // that opens with a BOF. Empty input gets the same message.
  EXPECT_EQ(Refusal(Ascii("PK\x03\x04 not a workbook")), "corrupted: Excel file is corrupted");
  EXPECT_EQ(Refusal({}), "corrupted: Excel file is corrupted");
  EXPECT_EQ(Refusal(InCompoundFile(u"Other", Workbook({}, {"A"}))), "corrupted: DirEntry Book not found");
}

TEST(ExcelDocument, ContinueRecordsChainToTheRecordTheyFollow) {
  vyk::TExcelDocument doc;
  // ReadRecords is run straight on FWorkbook, without the container or the other steps of a load.
  // Two 0x003C records follow 0x00FC, and the 0x0031 after them must end the chain.
  doc.FWorkbook = Cat({Bof(5), Rec(0x00FC, {0, 0, 0, 0, 0, 0, 0, 0}), Rec(0x003C, {1}), Rec(0x003C, {2, 3}),
                       Rec(0x0031, {}), Eof()});
  doc.ReadRecords();
  ASSERT_EQ(doc.FRecords.Count(), 6);
  const vyk::TExcelRecord& sst = vyk::RecordAt(doc.FRecords, 1);
  ASSERT_NE(sst.Continue, nullptr);
  EXPECT_EQ(sst.Continue->Index, 2);
  // The second CONTINUE hangs from the first and not from record 1, so code that reads long data
  // has to follow the links one by one.
  ASSERT_NE(sst.Continue->Continue, nullptr);
  EXPECT_EQ(sst.Continue->Continue->Index, 3);
  EXPECT_EQ(sst.Continue->Continue->Data, (TBytes{2, 3}));
  EXPECT_EQ(sst.Continue->Continue->Continue, nullptr);
  // Offset is where the record's header starts. BOF takes 4 + 16 bytes, 0x00FC takes 4 + 8, and
  // the CONTINUE records take 4 + 1 and 4 + 2, so record 4 starts at 43.
  EXPECT_EQ(vyk::RecordAt(doc.FRecords, 4).Offset, 20 + 12 + 5 + 6);
}

TEST(ExcelDocument, AStreamEndingInsideARecordLeavesItShort) {
  vyk::TExcelDocument doc;
  doc.FWorkbook = Cat({Bof(5), Rec(0x0031, TBytes(10, 7))});
  doc.FWorkbook.resize(doc.FWorkbook.size() - 4);
  doc.ReadRecords();
  ASSERT_EQ(doc.FRecords.Count(), 2);
  EXPECT_EQ(vyk::RecordAt(doc.FRecords, 1).Size, 6);
  EXPECT_EQ(vyk::RecordAt(doc.FRecords, 1).Data, TBytes(6, 7));
  // A header cut short.
  doc.FWorkbook = Cat({Bof(5), TBytes{0x31, 0}});
  // The count of 2 below also shows that a second read replaces the earlier list instead of adding
  // to it. The id is complete but its two size bytes are missing, which gives a record with an
  // empty body.
  doc.ReadRecords();
  ASSERT_EQ(doc.FRecords.Count(), 2);
  EXPECT_EQ(vyk::RecordAt(doc.FRecords, 1).Id, 0x0031);
  EXPECT_TRUE(vyk::RecordAt(doc.FRecords, 1).Data.empty());
}

TEST(ExcelDocument, RefusesProtectionsItCannotOpen) {
  // The first word is 0 where FilePassRc4 writes 1, which marks the XOR method. The name ends in
  // an underscore because xor is an operator token in C++.
  TBytes xor_ = Rec(0x002F, {0, 0, 0x12, 0x34, 0x56, 0x78});
  struct {
    const char* Name;
    TBytes FilePass;
    std::u16string Password;
    std::string Refusal;
  } cases[] = {
      {"XOR obfuscation", xor_, u"", "encrypted: Unsupported XOR encryption"},
      {"CryptoAPI RC4", FilePassRc4(kPublishedDefaultPassword, 2), kPublishedDefaultPassword,
       "encrypted: Unsupported CryptoAPI encryption"},
      {"a password of its own", FilePassRc4(u"secret"), u"secret", "encrypted: File is password protected"},
      {"the default password", FilePassRc4(kPublishedDefaultPassword), kPublishedDefaultPassword, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Workbook puts the FILEPASS right after the globals BOF, so the records behind it get
    // encrypted. The XOR case goes through RC4 as well, which does no harm because a refusal is
    // expected anyway. The "secret" workbook is encrypted correctly and is refused only for not
    // using the published default password.
    const TBytes stream = EncryptAfterFilePass(Workbook(c.FilePass, {"Sheet1"}), c.Password);
    EXPECT_EQ(Refusal(InCompoundFile(u"Workbook", stream)), c.Refusal);
  }
}

TEST(ExcelDocument, DecryptsEveryBodyAcrossBlockBoundaries) {
  // Bodies of many sizes, one crossing the 1024- and 2048-byte boundaries: every body
  // decrypts only when each block has its own key and the key stream under the record
  // headers (and under the BOF bodies left in clear) is consumed.
  TBytes globals = FilePassRc4(kPublishedDefaultPassword);
  std::vector<TBytes> bodies;
  // The BOF takes 20 bytes and the FILEPASS 58, so these records start at 78. The 1500-byte body's
  // record runs from 398 to 1902, over 1024, and the 900-byte body's from 1908 to 2812, over 2048.
  // The empty body checks that a record without data does not upset the key stream.
  for (size_t size : {1, 7, 300, 1500, 2, 900, 0, 33}) {
    TBytes body(size);
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(i * 31 + size);
    bodies.push_back(body);
    globals = Cat({globals, Rec(0x0800, body)});
  }
  // Encryption keeps the length of each record, so the sheet positions computed for the plain
  // stream stay valid in the encrypted one.
  const TBytes plain = Workbook(globals, {"A", "B"}, BlankCells(2));
  const auto doc = Load(InCompoundFile(u"Workbook", EncryptAfterFilePass(plain, kPublishedDefaultPassword)));
  EXPECT_TRUE(doc->FEncrypted);
  std::vector<TBytes> read;
  int32_t crossing = -1;
  for (int32_t i = 0; i < doc->FRecords.Count(); ++i) {
    const vyk::TExcelRecord& r = vyk::RecordAt(doc->FRecords, i);
    if (r.Id != 0x0800) continue;
    read.push_back(r.Data);
    if (r.Offset / 1024 != (r.Offset + 4 + r.Size) / 1024) crossing = i;
  }
  EXPECT_EQ(read, bodies);
  // Guards the test's own input: if the sizes were changed so that no record crossed a block, the
  // comparison above could still pass without trying a change of key inside a record.
  EXPECT_GE(crossing, 0);
  EXPECT_EQ(SheetNames(*doc), (std::vector<std::string>{"A", "B"}));
}

TEST(ExcelDocument, ASmallPreviewLengthKeepsTheFirstSheetOnly) {
  const TBytes input =
      InCompoundFile(u"Workbook", Workbook({}, {"S1", "S2", "S3"}, {LabelAtA1("a"), LabelAtA1("b"), LabelAtA1("c")}));
  vyk::TExcelDocument doc;
  doc.SetTextMode(true);
  // One character is less than the first sheet needs, yet that sheet must still appear: the cap
  // holds back the later sheets and does not empty the preview. The part count stays 3.
  doc.MaxHtmlChars = 1;
  doc.LoadFromBytes(input);
  ASSERT_EQ(doc.GetPartCount(), 3);
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  // The page element of the first sheet's margins (an XLS worksheet's 1in and 0.75in),
  // then its part alone.
  const std::string section = "<doc-section margins=\"64px 32px 96px 32px\"></doc-section>";
  EXPECT_EQ(html.find(section + "<div class=\"part sheet\">"), 0u) << html;
  // The search starts one character past the first part's opening tag, so a hit could only be a
  // second sheet.
  EXPECT_EQ(html.find("<div class=\"part sheet\">", section.size() + 1), std::string::npos) << html;
  EXPECT_TRUE(doc.Truncated);
  // Without the cap every sheet is a part.
  const auto whole = Load(input);
  const std::string all = platform::StringToUtf8(whole->GetHTML());
  size_t parts = 0;
  for (size_t at = all.find("part sheet"); at != std::string::npos; at = all.find("part sheet", at + 1)) ++parts;
  EXPECT_EQ(parts, 3u);
  EXPECT_FALSE(whole->Truncated);
  // GetPart hands out the same object as Sheets, compared here by address, not a copy. Index 3 is
  // one past the last part and throws.
  EXPECT_EQ(whole->GetPart(2), &whole->Sheets(2));
  EXPECT_THROW(whole->GetPart(3), vyk::EHtOfficeException);
  // Each sheet's one cell, followed by a blank.
  EXPECT_EQ(platform::StringToUtf8(whole->AsText(nullptr)), "a \r\nb \r\nc \r\n");
}

TEST(ExcelDocument, StylesAreTheFixedTextAndOneClassPerXF) {
  const std::string fixed =
      ".sheet {font-size: 11px; min-width: 210mm; padding: 16px; margin: 16px; vertical-align: top;color: black; "
      "background: white;} .sheettable td{white-space:pre-wrap;overflow:hidden;vertical-align: "
      "bottom;word-break:break-word}.sheettable .xa{position:relative}.xg td{border:thin solid #000000}"
      ".sheettable .xp{white-space:pre;overflow:visible}.sheettable "
      ".xr{text-align:right}.sheettable .xhp{overflow:hidden;white-space:pre}.sheettable "
      ".xhr{text-align:right}.sheettable .xhpr{white-space:pre;text-align:right}.sheettable "
      ".xpr{white-space:pre;overflow:visible;text-align:right}"
      ".sheettable .xfl{text-align:left;white-space:pre}.sheettable .xfr{text-align:right;white-space:pre}"
      ".sheettable .xfs{display:inline-block;overflow:hidden;vertical-align:top}.sheettable .xpad{visibility:hidden;line-height:0}.sheettable .xpn{white-space:pre;line-height:0;word-break:normal}";
  EXPECT_EQ(platform::StringToUtf8(Load(Workbook({}, {"A"}))->GetStyles()), fixed);
  const auto doc = Load(Workbook(Cat({Rec(0x00E0, TBytes(20)), Rec(0x00E0, TBytes(20))}), {"A"}));
  // An XF of zeros aligns to the top and does not wrap.
  EXPECT_EQ(platform::StringToUtf8(doc->GetStyles()),
            fixed + ".sheettable .x0{vertical-align:top;white-space:nowrap;}\r\n.sheettable "
                    ".x1{vertical-align:top;white-space:nowrap;}\r\n");
  ASSERT_NE(doc->XFRecord(1), nullptr);
  EXPECT_EQ(doc->XFRecord(1)->Id, 0x00E0);
  EXPECT_EQ(doc->XFRecord(2), nullptr);
  EXPECT_EQ(doc->XFRecord(-1), nullptr);
}

TEST(ExcelDocument, FontIndexFourIsNeverWritten) {
  TBytes fonts;
  for (uint16_t w = 100; w <= 700; w += 100) fonts = Cat({fonts, Font(w)});
  const auto doc = Load(Workbook(fonts, {"A"}));
  // Word(6) is the weight, which follows the height, flags and colour of two bytes each. A result
  // of 0 stands for an index without a font.
  const auto weight = [&](int32_t I) { return doc->FontByIndex(I) ? doc->FontByIndex(I)->Word(6) : 0; };
  EXPECT_EQ(weight(3), 400);
  // The seven records sit at positions 0 to 6 with weights 100 to 700. Above 4 an index is one
  // ahead of its position, so 5 means position 4, weight 500; index 4 itself must give that record
  // too. Index 8 would be position 7, past the end, hence null.
  EXPECT_EQ(weight(4), 500);
  EXPECT_EQ(weight(5), 500);
  EXPECT_EQ(weight(6), 600);
  EXPECT_EQ(weight(0), 100);
  EXPECT_EQ(doc->FontByIndex(8), nullptr);
  EXPECT_EQ(doc->FontByIndex(-1), nullptr);
}

TEST(ExcelDocument, XFExtRecordsAreFoundByTheirXF) {
  TBytes ext1(20, 0), ext2(20, 0);
  // Byte 14 is the low byte of the XF index the record belongs to. The values 3 and 7 differ from
  // the records' positions 0 and 1, so a lookup by position would fail, and 0x55 in byte 0 tells
  // the second record from the first.
  ext1[14] = 3, ext2[14] = 7, ext2[0] = 0x55;
  const auto doc = Load(Workbook(Cat({Rec(0x087D, ext1), Rec(0x087D, ext2)}), {"A"}));
  ASSERT_NE(doc->XFExtRecord(7), nullptr);
  EXPECT_EQ(doc->XFExtRecord(7)->Byte(0), 0x55);
  EXPECT_NE(doc->XFExtRecord(3), nullptr);
  EXPECT_EQ(doc->XFExtRecord(4), nullptr);
}

}  // namespace
}  // namespace tests::sheets
